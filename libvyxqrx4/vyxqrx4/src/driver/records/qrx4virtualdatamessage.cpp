/*
 * Wraps caller memory in a tagged virtual data request, with the direction stored as 1 or 0.
 */
#include "vyxqrx4/src/driver/records/qrx4virtualdatamessage.h"

QRX4VirtualDataMessage::QRX4VirtualDataMessage(uint32_t tag, void* pointer, uint64_t byteCount, bool isWrite)
    : header(kQRX4TypeVirtualData, sizeof(QRX4VirtualDataMessage)), dataTag(tag), writeFlag(isWrite ? 1 : 0),
      buffer(pointer, byteCount), trailer() {}
