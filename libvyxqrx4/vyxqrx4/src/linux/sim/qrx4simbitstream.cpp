#include "vyxqrx4/src/linux/sim/qrx4simbitstream.h"

#include <algorithm>
#include <cstring>

#include "vyxqrx4/src/linux/sim/qrx4simbytes.h"
#include "vyxqrx4/src/linux/sim/qrx4simcard.h"
#include "vyxqrx4/src/vocab/qrx4registernumbers.h"

namespace QRX4SimBitstream {

namespace {

const uint32_t kErrorGenFailure = 31;
const uint32_t kErrorInvalidParameter = 87;

// Record layout: header 32 bytes, buffer {u64 pointer, u32 count, u32 flags,
// u64 reserved}, flags, reserved, six status words.
const uint32_t kBufferAt = 32;
const uint32_t kFlagsAt = 56;
const uint32_t kStatusAt = 64;
const uint32_t kRecordSize = 264;

const uint32_t kFlagWrite = 0x01;
const uint32_t kFlagStatus = 0x20;
const uint32_t kWriteClear = 0x07;
const uint32_t kWritePartial = 0x05;

const uint8_t kSync[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xAA, 0x99, 0x55, 0x66};
const uint32_t kSyncSearchBytes = 1000;

// The offset after the sync pattern, 0 when the stream has none.
uint32_t AfterSync(const uint8_t* bytes, uint32_t count) {
    for (uint32_t at = 0; at < kSyncSearchBytes && at + sizeof kSync <= count; ++at)
        if (std::memcmp(bytes + at, kSync, sizeof kSync) == 0)
            return at + uint32_t(sizeof kSync);
    return 0;
}

uint32_t WriteStream(QRX4SimCard& card, uint32_t flags, const uint8_t* bytes, uint32_t count) {
    if (flags != kWriteClear && flags != kWritePartial)
        return kErrorInvalidParameter;
    if (!bytes || count == 0)
        return kErrorInvalidParameter;
    const bool clear = flags == kWriteClear;
    if (card.Peek(kRegRefuse) & (clear ? 1u : 2u))
        return kErrorGenFailure;
    // The FPGA takes nothing that does not start with the sync word.
    const uint32_t body = AfterSync(bytes, count);
    if (body == 0)
        return kErrorGenFailure;
    const uint32_t state = card.Peek(kRegState);
    if (clear) {
        card.Poke(kRegState, state | 1);
        return 0;
    }
    if (!(state & 1))
        return kErrorGenFailure;  // a partial region loads only after it was cleared
    card.Poke(kRegState, state & ~1u);
    if (body + 4 <= count) {
        const uint32_t id = (uint32_t(bytes[body]) << 24) | (uint32_t(bytes[body + 1]) << 16) |
                            (uint32_t(bytes[body + 2]) << 8) | bytes[body + 3];
        if (id)
            card.Poke(kRegBoardID, id);
    }
    return 0;
}

}  // namespace

bool IsBitstreamRegister(uint32_t reg) { return reg == kRegCPLDVersion; }

uint32_t Write(QRX4SimCard& card, uint32_t reg, uint32_t value) {
    if (reg == kRegCPLDVersion && (value & kForceReloadBit)) {
        const uint32_t base = card.Peek(kVRegBaseFirmwareDeviceID);
        if (base)
            card.Poke(kRegBoardID, base);
        card.Poke(kRegState, 0);
        value &= ~kForceReloadBit;  // the bit clears itself once the reload starts
    }
    card.Poke(reg, value);
    return 0;
}

uint32_t Message(QRX4SimCard& card, uint8_t* buf, uint32_t inLength, std::vector<uint8_t>& aux) {
    if (inLength != kRecordSize)
        return kErrorInvalidParameter;
    const uint32_t flags = QRX4SimBytes::U32(buf, kFlagsAt);
    if (flags & kFlagStatus) {
        for (uint32_t i = 0; i < 6; ++i)
            QRX4SimBytes::PutU32(buf, kStatusAt + 4 * i, card.Peek(kRegStatusWords + i));
        return 0;
    }
    if (!(flags & kFlagWrite))
        return 0;  // the control requests: taken, no effect on this card
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(uintptr_t(QRX4SimBytes::U64(buf, kBufferAt)));
    const uint32_t count = QRX4SimBytes::U32(buf, kBufferAt + 8);
    if (bytes && count)
        aux.insert(aux.end(), bytes, bytes + std::min<uint32_t>(count, 64));
    return WriteStream(card, flags, bytes, count);
}

}  // namespace QRX4SimBitstream
