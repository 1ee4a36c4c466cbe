#include "vyxqrx4/src/driver/records/qrx4bufferlockmessage.h"

QRX4BufferLockMessage::QRX4BufferLockMessage()
    : header(kQRX4TypeBufferLock, sizeof(QRX4BufferLockMessage)), buffer(), flags(0), reserved(0), value(0),
      trailer() {}

QRX4BufferLockMessage::QRX4BufferLockMessage(const QRX4ByteBuffer& source, uint32_t requestFlags)
    : QRX4BufferLockMessage() {
    buffer.Set(source.GetHostPointer(), source.GetByteCount());
    flags = requestFlags;
}

// The buffer field is a view: its own destructor only clears it.
QRX4BufferLockMessage::~QRX4BufferLockMessage() {}
