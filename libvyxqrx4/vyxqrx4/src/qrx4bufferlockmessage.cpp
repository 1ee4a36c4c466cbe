#include "vyxqrx4/src/qrx4bufferlockmessage.h"

QRX4BufferLockMessage::QRX4BufferLockMessage()
    : mHeader(kQRX4TypeBufferLock, sizeof(QRX4BufferLockMessage)), mBuffer(), mFlags(0), mReserved(0), mValue(0),
      mTrailer() {}

QRX4BufferLockMessage::QRX4BufferLockMessage(const QRX4ByteBuffer& buffer, uint32_t flags)
    : QRX4BufferLockMessage() {
    mBuffer.Set(buffer.GetHostPointer(), buffer.GetByteCount());
    mFlags = flags;
}

// The buffer field is a view: this only clears it.
QRX4BufferLockMessage::~QRX4BufferLockMessage() { mBuffer.Deallocate(); }
