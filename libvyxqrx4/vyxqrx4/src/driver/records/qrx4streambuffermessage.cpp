/*
 * Starts a stream buffer command with zeroed fields between a filled header and trailer.
 */
#include "vyxqrx4/src/driver/records/qrx4streambuffermessage.h"

QRX4StreamBufferMessage::QRX4StreamBufferMessage()
    : header(kQRX4TypeStreamBuffer, sizeof(QRX4StreamBufferMessage)), channel(0), flags(0), streamState(0),
      unset1(0), buffer(), unset2(), value(0), trailer() {}
