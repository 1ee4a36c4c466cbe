/*
 * Sets the header and trailer only; the fields between stay uninitialized.
 */
#include "vyxqrx4/src/driver/records/qrx4streamchannelmessage.h"

QRX4StreamChannelMessage::QRX4StreamChannelMessage()
    : header(kQRX4TypeStreamChannel, sizeof(QRX4StreamChannelMessage)), trailer() {}
