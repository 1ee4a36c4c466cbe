#include "vyxqrx4/src/card/qrx4card.h"

// Stand-ins until the conversion is written: nothing converted, nothing claimed.
bool CQRX4Card::S2110DeviceAncToXferBuffers(uint32_t, QRX4AutoCirculateTransferMessage&) { return false; }
bool CQRX4Card::S2110DeviceAncToBuffers(uint32_t, QRX4ByteBuffer&, QRX4ByteBuffer&) { return false; }
bool CQRX4Card::S2110DeviceAncFromXferBuffers(uint32_t, QRX4AutoCirculateTransferMessage&) { return false; }
bool CQRX4Card::S2110DeviceAncFromBuffers(uint32_t, QRX4ByteBuffer&, QRX4ByteBuffer&) { return false; }
