/*
 * Supplies the type code and full record size of a stream channel message.
 */
#include "vyxqrx4/src/qrx4streamchannelmessage.h"

QRX4StreamChannelMessage::QRX4StreamChannelMessage()
    : header(kQRX4TypeStreamChannel, sizeof(QRX4StreamChannelMessage)), trailer() {}
