// DMA between host memory and the card's frame memory, host buffer locks,
// and the arithmetic between frame numbers and frame-memory addresses.
#include "vyxqrx4/src/card/qrx4card.h"

#include <algorithm>

#include "vyxqrx4/src/devices/qrx4devicefeatures.h"
#include "vyxqrx4/src/devices/qrx4featurenumbers.h"
#include "vyxqrx4/src/driver/records/qrx4bufferlockmessage.h"
#include "vyxqrx4/src/registers/qrx4ancblocks.h"
#include "vyxqrx4/src/registers/qrx4registertables.h"
#include "vyxqrx4/src/vocab/qrx4bytebuffer.h"
#include "vyxqrx4/src/vocab/qrx4channelutils.h"

namespace {

// Goes to DmaTransfer for the host memory transfers here; the peer-to-peer calls pass 0 or the
// caller's engine instead.
const uint32_t kEngine = 7;
const uint32_t kHighestFrameStore = 7;
// The unit of blockIndex in DMAWriteFrameBlock: 256 KiB, so block 3 starts 0xC0000 bytes into its
// frame.
const uint32_t kBlockBytes = 0x40000;
// AudioTransfer takes this, 8 MiB, as the end of one audio system's buffer.
const uint32_t kAudioRegionBytes = 0x800000;
const uint32_t kTemporaryAncBytes = 2048;

using QRX4AncBlocks::InFrameMemory;
using QRX4AncBlocks::kWireLimit;

// A two-bit code in bits 20 and 21, which BaseFrameBytes turns into a size.
const uint32_t kBaseSizeMask = 0x300000;
const uint32_t kBaseSizeShift = 20;
const uint32_t kSizeOverrideBit = 29;

// The frame size of a channel as the transfers compute it: a failed size
// read gives 0, failed mode queries count as not set.
uint64_t ChannelFrameBytes(CQRX4Card& card, uint32_t channel) {
    // GetFrameBufferSizeCode leaves 16 as well when it fails; real codes are 0 to 3.
    uint32_t code = 16;
    card.GetFrameBufferSizeCode(channel, code);
    uint64_t bytes = QRX4FramesizeToByteCount(static_cast<QRX4Framesize>(code));
    bool quad = false, quadQuad = false;
    // The two factors multiply: an 8 MB frame becomes 32 MB with quad frames on and 128 MB with
    // both flags on.
    if (card.GetQuadFrameEnable(quad, channel) && quad)
        bytes *= 4;
    if (card.GetQuadQuadFrameEnable(quadQuad, channel) && quadQuad)
        bytes *= 4;
    return bytes;
}

// Where frame n of a channel starts when the channel's frames are laid end to
// end; false when the frame size is unknown (every frame would land on frame
// 0) or the `span` bytes from there cannot be reached.
bool ChannelFrameOffset(CQRX4Card& card, uint32_t frame, uint32_t channel, uint64_t span, uint64_t& outOffset) {
    const uint64_t frameBytes = ChannelFrameBytes(card, channel);
    if (frameBytes == 0)
        return false;
    // Widened before multiplying, because frame 600 of 8 MB frames starts at 0x12C000000, past 32
    // bits.
    outOffset = uint64_t(frame) * frameBytes;
    // The end of the span is tested, not its start, so a transfer that begins inside memory but
    // runs past it is refused.
    return InFrameMemory(card, outOffset + span);
}

// A whole frame of a channel, addressed from the start of frame memory.
bool ChannelFrameTransfer(CQRX4Card& card, bool read, uint32_t frame, const void* hostBuffer, uint32_t byteCount,
                          uint32_t channel) {
    uint64_t offset = 0;
    if (!ChannelFrameOffset(card, frame, channel, byteCount, offset))
        return false;
    // Frame 0 is passed because the offset already counts from the start of frame memory; passing
    // the frame number too would add its distance twice.
    return card.DmaTransfer(kEngine, read, 0, hostBuffer, uint32_t(offset), byteCount, true);
}

// Channel 1's base frame size: 2, 4, 8 or 16 MB; 2 MB when unreadable.
uint32_t BaseFrameBytes(CQRX4Card& card) {
    uint32_t code = 0;
    if (!card.ReadRegister(kQRX4ChannelControlRegs[0], code, kBaseSizeMask, kBaseSizeShift))
        code = 0;
    // Each step of the code doubles the size: code 2 gives 2 MB << 2 = 8 MB.
    return (2u << 20) << code;
}

// An unreadable register counts as not overridden, which sends the callers to the table size.
bool SizeOverridden(CQRX4Card& card) {
    bool overridden = false;
    return card.ReadRegisterBool(kQRX4ChannelControlRegs[0], overridden, 1u << kSizeOverrideBit, kSizeOverrideBit) &&
           overridden;
}

// The frame size the tables give for channel 0's geometry and format.
uint64_t TableFrameBytes(CQRX4Card& card) {
    QRX4FrameGeometry geometry = QRX4FrameGeometry(20);
    QRX4FrameBufferFormat format = QRX4FrameBufferFormat(0);
    // The results of both queries are ignored, so the starting values above go into the lookup
    // wherever a query leaves them unchanged.
    card.GetFrameGeometry(geometry, 0);
    card.GetFrameBufferFormat(0, format);
    return QRX4DeviceFrameBufferSizeFor(card.GetDeviceID(), geometry, format);
}

bool IsEmpty(const QRX4ByteBuffer& buffer) { return !buffer.IsAllocated(); }

}  // namespace

// --- Plain, segmented and peer-to-peer transfers ---

bool CQRX4Card::DMARead(uint32_t frame, void* hostBuffer, uint32_t cardOffset, uint32_t byteCount) {
    return DmaTransfer(kEngine, true, frame, hostBuffer, cardOffset, byteCount, true);
}

bool CQRX4Card::DMAWrite(uint32_t frame, const void* hostBuffer, uint32_t cardOffset, uint32_t byteCount) {
    return DmaTransfer(kEngine, false, frame, hostBuffer, cardOffset, byteCount, true);
}

// Without a channel, placing the frame is left to DmaTransfer; the overload with a channel works
// out the address from that channel's own frame size.
bool CQRX4Card::DMAReadFrame(uint32_t frame, void* hostBuffer, uint32_t byteCount) {
    return DmaTransfer(kEngine, true, frame, hostBuffer, 0, byteCount, true);
}

bool CQRX4Card::DMAWriteFrame(uint32_t frame, const void* hostBuffer, uint32_t byteCount) {
    return DmaTransfer(kEngine, false, frame, hostBuffer, 0, byteCount, true);
}

bool CQRX4Card::DMAReadFrame(uint32_t frame, void* hostBuffer, uint32_t byteCount, uint32_t channel) {
    // A channel above 7 is not an error here: the call falls back to the overload that takes no
    // channel.
    if (channel > kHighestFrameStore)
        return DMAReadFrame(frame, hostBuffer, byteCount);
    return ChannelFrameTransfer(*this, true, frame, hostBuffer, byteCount, channel);
}

bool CQRX4Card::DMAWriteFrame(uint32_t frame, const void* hostBuffer, uint32_t byteCount, uint32_t channel) {
    if (channel > kHighestFrameStore)
        return DMAWriteFrame(frame, hostBuffer, byteCount);
    return ChannelFrameTransfer(*this, false, frame, hostBuffer, byteCount, channel);
}

bool CQRX4Card::DMAReadSegments(uint32_t frame, void* hostBuffer, uint32_t cardOffset, uint32_t bytesPerSegment,
                                uint32_t segmentCount, uint32_t hostPitch, uint32_t cardPitch) {
    // Host pitch goes before card pitch. Both are uint32_t, so swapping them would still compile.
    return DmaTransfer(kEngine, true, frame, hostBuffer, cardOffset, bytesPerSegment, segmentCount, hostPitch,
                       cardPitch, true);
}

bool CQRX4Card::DMAWriteSegments(uint32_t frame, const void* hostBuffer, uint32_t cardOffset,
                                 uint32_t bytesPerSegment, uint32_t segmentCount, uint32_t hostPitch,
                                 uint32_t cardPitch) {
    return DmaTransfer(kEngine, false, frame, hostBuffer, cardOffset, bytesPerSegment, segmentCount, hostPitch,
                       cardPitch, true);
}

bool CQRX4Card::DmaP2PTargetFrame(uint32_t channel, uint32_t frame, uint32_t cardOffset,
                                  CHANNEL_P2P_STRUCT*& inOutP2PData) {
    // The target side names a channel and passes zeros for the byte count, segments and pitches;
    // DmaP2PTransferFrame passes channel 0 and the real sizes. The structure pointer goes by
    // reference, so a call can replace it.
    return DmaTransfer(0, channel, true, frame, cardOffset, 0, 0, 0, 0, inOutP2PData);
}

bool CQRX4Card::DmaP2PTransferFrame(uint32_t engine, uint32_t frame, uint32_t cardOffset, uint32_t byteCount,
                                    uint32_t segmentCount, uint32_t hostPitch, uint32_t cardPitch,
                                    CHANNEL_P2P_STRUCT*& inOutP2PData) {
    return DmaTransfer(engine, 0, false, frame, cardOffset, byteCount, segmentCount, hostPitch, cardPitch,
                       inOutP2PData);
}

bool CQRX4Card::DMAWriteFrameBlock(uint32_t frame, const void* hostBuffer, uint32_t blockIndex, uint32_t byteCount) {
    if (!hostBuffer)
        return false;
    uint64_t offset = 0;
    // The span runs from the start of the frame to the end of the block, so one check covers the
    // whole write. Block 3 with 0x1000 bytes gives a span of 0xC1000. The frame size used is that
    // of channel 0.
    if (!ChannelFrameOffset(*this, frame, 0, uint64_t(blockIndex) * kBlockBytes + byteCount, offset))
        return false;
    // ChannelFrameOffset returned the start of the frame only, so the distance to the block is
    // added here.
    offset += uint64_t(blockIndex) * kBlockBytes;
    return DmaTransfer(kEngine, false, 0, hostBuffer, uint32_t(offset), byteCount, true);
}

// --- Audio buffers ---

namespace {

bool AudioTransfer(CQRX4Card& card, bool read, uint32_t audioSystem, const void* hostBuffer, uint32_t offset,
                   uint32_t byteCount) {
    // Zero bytes is a failure here, unlike in FieldTransfer, where it counts as done.
    if (!hostBuffer || byteCount == 0)
        return false;
    // The next system's buffer (or the frames) lie right after this one.
    if (uint64_t(offset) + byteCount > kAudioRegionBytes)
        return false;
    uint32_t address = 0;
    // The offset goes into this query, so the address that comes back is already the place to
    // transfer and nothing more is added to it.
    if (!card.GetAudioMemoryOffset(offset, address, audioSystem, false))
        return false;
    if (!InFrameMemory(card, uint64_t(address) + byteCount))
        return false;
    // Frame 0 again, as the address counts from the start of frame memory.
    return card.DmaTransfer(kEngine, read, 0, hostBuffer, address, byteCount, true);
}

}  // namespace

bool CQRX4Card::DMAReadAudio(uint32_t audioSystem, void* hostBuffer, uint32_t offset, uint32_t byteCount) {
    return AudioTransfer(*this, true, audioSystem, hostBuffer, offset, byteCount);
}

bool CQRX4Card::DMAWriteAudio(uint32_t audioSystem, const void* hostBuffer, uint32_t offset, uint32_t byteCount) {
    return AudioTransfer(*this, false, audioSystem, hostBuffer, offset, byteCount);
}

// --- Ancillary regions ---

namespace {

// The two field regions of a frame: their distances from its end and the
// frame size. False when they do not fit in the frame as the card lays
// them out (field 1 above field 2, both inside the frame).
struct AncLayout {
    // A distance back from the end of the frame: 0x4000 in a frame of 0x800000 bytes puts the
    // start of the region at 0x7FC000.
    uint32_t field1 = 0;
    uint32_t field2 = 0;
    uint64_t frameBytes = 0;
};

// Collects what FieldTransfer needs and refuses the call unless the card has the feature, both
// offsets can be read, at least one buffer is given and the regions fit. The output may be partly
// filled when the result is false.
bool ReadAncLayout(CQRX4Card& card, const QRX4ByteBuffer& field1, const QRX4ByteBuffer& field2, uint32_t channel,
                   AncLayout& out) {
    if (!card.IsFeatureSupported(kFeatureAncExtractInsert))
        return false;
    if (!card.ReadRegister(kVRegAncField1Offset, out.field1) || !card.ReadRegister(kVRegAncField2Offset, out.field2))
        return false;
    if (IsEmpty(field1) && IsEmpty(field2))
        return false;
    uint32_t code = 16;
    // ChannelFrameBytes does not report a failed size read, so the code is queried here first to
    // turn that failure into a refusal.
    if (!card.GetFrameBufferSizeCode(channel, code))
        return false;
    out.frameBytes = ChannelFrameBytes(card, channel);
    // Field 1 is bounded by the frame and field 2 by field 1, so frameBytes - distance cannot go
    // below zero in FieldTransfer. The limit on the frame size is tested before that difference is
    // narrowed to 32 bits.
    return out.field1 >= out.field2 && out.field1 <= out.frameBytes && out.frameBytes < kWireLimit;
}

// Field n's count bytes at its distance from the frame's end; nothing for 0 bytes.
bool FieldTransfer(CQRX4Card& card, bool read, uint32_t frame, const QRX4ByteBuffer& buffer, uint32_t distance,
                   uint64_t frameBytes) {
    // Capped at the distance so that the transfer stops at the end of the frame: a buffer of
    // 0x6000 bytes at distance 0x4000 moves 0x4000 bytes. A field without a buffer counts 0 and
    // succeeds.
    const uint32_t count = IsEmpty(buffer) ? 0 : std::min(distance, buffer.GetByteCount());
    if (count == 0)
        return true;
    return card.DmaTransfer(kEngine, read, frame, buffer.GetHostPointer(), uint32_t(frameBytes - distance), count,
                            true);
}

bool WriteFields(CQRX4Card& card, uint32_t frame, const QRX4ByteBuffer& field1, const QRX4ByteBuffer& field2,
                 const AncLayout& layout) {
    // The order matters when the field 1 buffer is longer than its region. With distances 0x4000
    // and 0x2000, a buffer of 0x4000 bytes also covers field 2, and the second transfer then puts
    // field 2's own data there.
    return FieldTransfer(card, false, frame, field1, layout.field1, layout.frameBytes) &&
           FieldTransfer(card, false, frame, field2, layout.field2, layout.frameBytes);
}

}  // namespace

bool CQRX4Card::DMAReadAnc(uint32_t frame, QRX4ByteBuffer& field1, QRX4ByteBuffer& field2, uint32_t channel) {
    AncLayout layout;
    if (!ReadAncLayout(*this, field1, field2, channel, layout))
        return false;
    // The fields are read one after the other, so a failure on field 2 leaves field 1 already
    // filled.
    if (!FieldTransfer(*this, true, frame, field1, layout.field1, layout.frameBytes))
        return false;
    if (!FieldTransfer(*this, true, frame, field2, layout.field2, layout.frameBytes))
        return false;
    // What the conversion makes of the regions does not change the transfer's result.
    if (IsFeatureSupported(kFeatureST2110))
        S2110DeviceAncFromBuffers(channel, field1, field2);
    return true;
}

bool CQRX4Card::DMAWriteAnc(uint32_t frame, QRX4ByteBuffer& field1, QRX4ByteBuffer& field2, uint32_t channel) {
    AncLayout layout;
    // Tested with the caller's own buffers, before any temporary one exists, so a call with two
    // empty buffers is still refused.
    if (!ReadAncLayout(*this, field1, field2, channel, layout))
        return false;
    // The conversion writes the packets the card adds (VPID, time code) even
    // where the caller gave no buffer, so such a field gets a temporary one.
    bool temporary1 = false, temporary2 = false;
    if (IsFeatureSupported(kFeatureST2110) && channel <= kHighestFrameStore) {
        // The flag remembers that the buffer was allocated here; only such buffers are released
        // below, while the caller's own stay allocated.
        if (IsEmpty(field1))
            temporary1 = field1.Allocate(kTemporaryAncBytes);
        if (IsEmpty(field2))
            temporary2 = field2.Allocate(kTemporaryAncBytes);
        S2110DeviceAncToBuffers(channel, field1, field2);
    }
    // The result is kept rather than returned at once, so that the temporary buffers are released
    // after a failed transfer as well.
    const bool ok = WriteFields(*this, frame, field1, field2, layout);
    if (temporary1)
        field1.Deallocate();
    if (temporary2)
        field2.Deallocate();
    return ok;
}

bool CQRX4Card::DMAClearAncRegion(uint16_t firstFrame, uint16_t lastFrame, QRX4AncRegion region, uint32_t channel) {
    if (!IsFeatureSupported(kFeatureAncExtractInsert))
        return false;
    uint32_t offset = 0, size = 0;
    if (!GetAncRegionOffsetAndSize(offset, size, region))
        return false;
    // One buffer of zeros serves both fields, since FieldTransfer cuts it to each field's own
    // distance from the end of the frame.
    QRX4ByteBuffer zeros(size);
    if (IsEmpty(zeros))
        return false;
    // Zeros go out as they are: through the ST 2110 conversion they would
    // come back as the card's VPID and time-code packets. A 32-bit counter,
    // so that a last frame of 65535 ends the loop.
    for (uint32_t frame = firstFrame; frame <= lastFrame; ++frame) {
        // The layout is read afresh for each frame. The first failure ends the call and leaves the
        // frames before it cleared.
        AncLayout layout;
        if (!ReadAncLayout(*this, zeros, zeros, channel, layout) || !WriteFields(*this, frame, zeros, zeros, layout))
            return false;
    }
    // Also reached when lastFrame is below firstFrame, in which case no frame is written.
    return true;
}

// --- Host buffer locks and DMA stream control ---

namespace {

// The one path for lock, unlock and stream requests: the flags tell them apart, and the buffer is
// empty for requests that concern no particular one. Only a stream start passes a value; the
// others send 0.
bool SendBufferLock(CQRX4Card& card, const QRX4ByteBuffer& buffer, uint32_t flags, uint64_t value = 0) {
    QRX4BufferLockMessage message(buffer, flags);
    message.value = value;
    return card.QRX4Message(&message);
}

}  // namespace

bool CQRX4Card::DMABufferLock(const void* hostBuffer, uint32_t byteCount, bool map, bool rdma) {
    return DMABufferLock(QRX4ByteBuffer(hostBuffer, byteCount), map, rdma);
}

bool CQRX4Card::DMABufferLock(const QRX4ByteBuffer& buffer, bool map, bool rdma) {
    if (!IsOpen() || IsEmpty(buffer))
        return false;
    // The lock flag is set in each case, and mapping and RDMA are added to it, so neither can be
    // requested alone through this method.
    const uint32_t flags = (rdma ? uint32_t(QRX4BufferLockMessage::kFlagRDMA) : 0u) |
                           (map ? uint32_t(QRX4BufferLockMessage::kFlagMap) : 0u) |
                           uint32_t(QRX4BufferLockMessage::kFlagLock);
    return SendBufferLock(*this, buffer, flags);
}

bool CQRX4Card::DMABufferUnlock(const void* hostBuffer, uint32_t byteCount) {
    return DMABufferUnlock(QRX4ByteBuffer(hostBuffer, byteCount));
}

bool CQRX4Card::DMABufferUnlock(const QRX4ByteBuffer& buffer) {
    if (!IsOpen() || IsEmpty(buffer))
        return false;
    return SendBufferLock(*this, buffer, QRX4BufferLockMessage::kFlagUnlock);
}

bool CQRX4Card::DMABufferUnlockAll() {
    if (!IsOpen())
        return false;
    // The empty buffer is intended here, so this method leaves out the test for an empty buffer
    // that DMABufferUnlock makes.
    return SendBufferLock(*this, QRX4ByteBuffer(), QRX4BufferLockMessage::kFlagUnlockAll);
}

bool CQRX4Card::DMAStreamControl(bool enable, bool map, uint64_t value) {
    if (!IsOpen())
        return false;
    // A stop request carries neither the map flag nor the value.
    if (!enable)
        return SendBufferLock(*this, QRX4ByteBuffer(), QRX4BufferLockMessage::kFlagStreamStop);
    const uint32_t flags =
        uint32_t(QRX4BufferLockMessage::kFlagStreamStart) | (map ? uint32_t(QRX4BufferLockMessage::kFlagMap) : 0u);
    return SendBufferLock(*this, QRX4ByteBuffer(), flags, value);
}

// --- Frame geometry ---

bool CQRX4Card::GetDeviceFrameInfo(uint32_t frame, uint32_t channel, uint32_t& outBaseFrameBytes,
                                   bool& outIndependent, bool& outQuadFrame, bool& outQuadQuadFrame,
                                   bool& outQuadMode, bool& outTsiMode, uint64_t& outAddress,
                                   uint64_t& outFrameBytes) {
    // Three steps follow: choose the channel whose settings apply, derive the frame size, then
    // test the frame against active memory. If it does not fit, the result is false and outAddress
    // stays 0, but the size and the flags are filled in all the same.
    const bool multiRaster = IsMultiRasterChannel(channel);
    outBaseFrameBytes = 0;
    outIndependent = outQuadFrame = outQuadQuadFrame = outQuadMode = outTsiMode = false;
    outAddress = outFrameBytes = 0;

    // The caller's channel is kept only on a card with independent channels, and there only if
    // that mode is on, cannot be read, or the channel is the multi-raster one. Otherwise channel
    // 0's settings apply to all.
    uint32_t use = channel;
    if (!IsFeatureSupported(kFeatureIndependentChannels))
        use = 0;
    else if (GetIndependentChannelMode(outIndependent) && !outIndependent && !multiRaster)
        use = 0;

    const uint32_t base = BaseFrameBytes(*this);
    outBaseFrameBytes = base;
    uint64_t bytes = 0;
    if (IsFeatureSupported(kFeatureQuadFrameSizing)) {
        GetQuadFrameEnable(outQuadFrame, use);
        GetQuadQuadFrameEnable(outQuadQuadFrame, use);
        const uint64_t factor = outQuadFrame ? 4 : 1;
        // Quad mode and TSI mode are asked for only with enlarged frames; for plain frames both
        // are reported as false.
        if (outQuadQuadFrame || factor > 1) {
            GetQuadModeEnable(outQuadMode, use);
            GetTsiFrameEnable(outTsiMode, use);
        }
        // Quad-quad outranks quad instead of multiplying with it: a base of 8 MB gives 128 MB with
        // quad-quad on, 32 MB with quad alone and 8 MB with neither.
        bytes = outQuadQuadFrame ? uint64_t(base) * 16 : factor * base;
    } else if (QRX4DeviceSupportsFrameSizeOverride(GetDeviceID())) {
        const bool overridden = SizeOverridden(*this);
        // Only an overridden size without quad frames is settled in this branch; otherwise bytes
        // stays 0 and the table decides below.
        GetQuadFrameEnable(outQuadFrame, use);
        if (outQuadFrame)
            GetQuadModeEnable(outQuadMode, use);
        else if (overridden)
            bytes = base;
    }
    if (bytes == 0)
        bytes = TableFrameBytes(*this);
    outFrameBytes = bytes;
    const uint64_t address = uint64_t(frame) * bytes;
    const uint64_t memory = GetFeatureValue(kFeatureActiveMemoryBytes);
    // A memory size of 0 switches the limit off. Otherwise the whole frame has to fit: with 8 MB
    // frames in 64 MB, frame 7 passes and frame 8 fails.
    if (memory != 0 && address + bytes > memory)
        return false;
    outAddress = address;
    return true;
}

bool CQRX4Card::GetDeviceFrameInfo(uint32_t frame, uint32_t channel, uint64_t& outAddress, uint64_t& outFrameBytes) {
    uint32_t base = 0;
    bool independent = false, quadFrame = false, quadQuadFrame = false, quadMode = false, tsi = false;
    return GetDeviceFrameInfo(frame, channel, base, independent, quadFrame, quadQuadFrame, quadMode, tsi, outAddress,
                              outFrameBytes);
}

// Divides the address by the frame size, so an address anywhere inside a frame gives that frame:
// 0x1800010 with 8 MB frames is frame 3.
bool CQRX4Card::DeviceAddressToFrameNumber(uint64_t address, uint16_t& outFrame, uint32_t channel) {
    outFrame = 0;
    uint32_t use = channel;
    bool independent = false;
    // A failed mode query keeps the caller's channel; only a mode that was read as off moves it to
    // channel 0.
    if (!IsFeatureSupported(kFeatureIndependentChannels) || (GetIndependentChannelMode(independent) && !independent))
        use = 0;

    const uint64_t base = BaseFrameBytes(*this);
    uint64_t bytes = 0;
    bool quad = false, quadQuad = false;
    if (IsFeatureSupported(kFeatureQuadFrameSizing)) {
        // The factors GetDeviceFrameInfo sizes a frame with, so both agree.
        uint64_t factor = 1;
        if (GetQuadFrameEnable(quad, use) && quad)
            factor = 4;
        if (GetQuadQuadFrameEnable(quadQuad, use) && quadQuad)
            factor = 16;
        bytes = factor * base;
    } else if (QRX4DeviceSupportsFrameSizeOverride(GetDeviceID())) {
        GetQuadFrameEnable(quad, use);
        if (!quad && SizeOverridden(*this))
            bytes = base;
    }
    if (bytes == 0)
        bytes = TableFrameBytes(*this);
    // This keeps the division below from dividing by zero when neither the registers nor the table
    // gave a size.
    if (bytes == 0)
        return false;
    const uint64_t memory = GetFeatureValue(kFeatureActiveMemoryBytes);
    const uint64_t frame = address / bytes;
    // Memory ends just before address memory, so that address itself is refused. The second test
    // guards the narrowing to 16 bits, where frame 65536 would turn into 0.
    if ((memory != 0 && address >= memory) || frame > 0xFFFF)
        return false;
    outFrame = uint16_t(frame);
    return true;
}
