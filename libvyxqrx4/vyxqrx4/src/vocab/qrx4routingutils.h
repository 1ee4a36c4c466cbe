#ifndef VYXQRX4_SRC_VOCAB_QRX4ROUTINGUTILS_H
#define VYXQRX4_SRC_VOCAB_QRX4ROUTINGUTILS_H

#include "vyxqrx4/src/vocab/qrx4routingdefines.h"

#include <string>

// Compact set gives the short label, clear the identifier text; values
// without text give an empty string.
std::string QRX4InputCrosspointIDToString(QRX4InputCrosspointID value, bool compact = false);
std::string QRX4OutputCrosspointIDToString(QRX4OutputCrosspointID value, bool compact = false);
std::string QRX4WidgetIDToString(QRX4WidgetID value, bool compact = false);

#endif
