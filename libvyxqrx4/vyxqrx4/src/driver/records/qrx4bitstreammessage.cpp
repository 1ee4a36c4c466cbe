#include "vyxqrx4/src/driver/records/qrx4bitstreammessage.h"

QRX4BitstreamMessage::QRX4BitstreamMessage(const QRX4ByteBuffer& source, uint32_t requestFlags)
    : header(kQRX4TypeBitstream, sizeof(QRX4BitstreamMessage)), buffer(), flags(requestFlags), reserved(0),
      trailer() {
    buffer.Set(source.GetHostPointer(), source.GetByteCount());
}

// The buffer field is a view: its own destructor only clears it.
QRX4BitstreamMessage::~QRX4BitstreamMessage() {}
