/*
 * Exports one function that returns a fixed string literal, never null.
 */
#include "qrx4testcompanion.h"

const char* QRX4TestCompanionWord() {
    return "companion";
}
