#include "vyxqrx4/src/card/qrx4card.h"

namespace {

const uint32_t kVRegAncField1Offset = 10392;
const uint32_t kVRegAncField2Offset = 10393;

// Inserter n's register block starts at 4608 + 64 n; its ST 2110 identity
// sits at offsets 16 (RTP payload type), 17 (SSRC) and 18 (IP channel).
const uint32_t kInserterBase = 4608;
const uint32_t kInserterSpan = 64;
const uint32_t kInsertRtpPayloadID = 16;
const uint32_t kInsertRtpSSRC = 17;
const uint32_t kInsertIPChannel = 18;

}  // namespace

bool CQRX4Card::AncInsertSetIPParams(uint16_t inserter, uint16_t ipChannel, uint32_t payloadType, uint32_t ssrc) {
    // The IP-card gate alone: the inserter index is the caller's stream arithmetic.
    if (!IsFeatureSupported(91) || inserter > 7)
        return false;
    const uint32_t base = kInserterBase + kInserterSpan * inserter;
    if (!WriteRegister(base + kInsertIPChannel, ipChannel))
        return false;
    if (!WriteRegister(base + kInsertRtpPayloadID, payloadType))
        return false;
    return WriteRegister(base + kInsertRtpSSRC, ssrc);
}

bool CQRX4Card::SetAncFieldOffsets(uint32_t field1Size, uint32_t field2Size) {
    if (!IsFeatureSupported(20))
        return false;
    if (!WriteRegister(kVRegAncField1Offset, field1Size + field2Size))
        return false;
    return WriteRegister(kVRegAncField2Offset, field2Size);
}
