#include "vyxqrx4/src/qrx4bitstreammessage.h"

QRX4BitstreamMessage::QRX4BitstreamMessage(const QRX4ByteBuffer& buffer, uint32_t flags)
    : mHeader(kQRX4TypeBitstream, sizeof(QRX4BitstreamMessage)), mBuffer(), mFlags(flags), mReserved(0),
      mTrailer() {
    mBuffer.Set(buffer.GetHostPointer(), buffer.GetByteCount());
}

// The buffer field is a view: this only clears it.
QRX4BitstreamMessage::~QRX4BitstreamMessage() { mBuffer.Deallocate(); }
