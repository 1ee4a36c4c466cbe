/*
 * Builds a tagged virtual data message from a pointer and byte count, storing the direction as 1
 * for write, 0 for read.
 */
#include "vyxqrx4/src/qrx4virtualdatamessage.h"

QRX4VirtualDataMessage::QRX4VirtualDataMessage(uint32_t tag, void* pointer, uint64_t byteCount, bool isWrite)
    : mHeader(kQRX4TypeVirtualData, sizeof(QRX4VirtualDataMessage)), mTag(tag), mIsWrite(isWrite ? 1 : 0),
      mBuffer(pointer, byteCount), mTrailer() {}
