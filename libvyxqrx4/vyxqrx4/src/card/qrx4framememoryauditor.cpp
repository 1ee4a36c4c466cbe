/*
 * Keeps a map from 8 MiB block number to the tags of its current users and turns it into free,
 * single-user and shared runs. AssessDevice resets all state, creates an entry per block, then
 * lets the audio pass and the channel pass add tags through MarkRegion. The channel pass also sets
 * fFrameSize, which TranslateRegions divides by, so an assessment has to come before a
 * translation. Queries read only the stored map, so they describe the card as it was at the last
 * assessment. Questions to the card go through the small virtual forwarders at the end.
 */
#include "vyxqrx4/src/card/qrx4framememoryauditor.h"

#include <string>

#include "vyxbase/vyxlog.h"
#include "vyxqrx4/src/card/qrx4card.h"
#include "vyxqrx4/src/devices/qrx4devicefeatures.h"
#include "vyxqrx4/src/devices/qrx4featurenumbers.h"
#include "vyxqrx4/src/driver/records/qrx4autocirculatestatusmessage.h"
#include "vyxqrx4/src/vocab/qrx4channelutils.h"

namespace {

const uint32_t kBlockSize = 0x800000;
const uint32_t kInputCrosspoints = 0x3C30C;  // bit n: crosspoint n is an input channel
const uint32_t kDefaultFrameSizeCode = 2;
const uint32_t kModeInput = 1;

}  // namespace

// This assessment runs while only the base part exists, so the virtual card calls reach the
// versions in this class. A subclass has to call AssessDevice again for its replacements to be
// used.
CQRX4FrameMemoryAuditor::CQRX4FrameMemoryAuditor(CQRX4Card& card)
    : fDeviceID(DEVICE_ID_NOTFOUND), fBlocks(), fBlockSize(kBlockSize), fBlockCount(0), fFrameSize(0) {
    AssessDevice(card, false);
}

bool CQRX4FrameMemoryAuditor::AssessDevice(CQRX4Card& card, bool ignoreIdleAudio) {
    fBlocks.clear();
    fDeviceID = DEVICE_ID_NOTFOUND;
    fBlockCount = 0;
    fFrameSize = 0;
    if (!card.IsOpen())
        return false;
    fDeviceID = card.GetDeviceID();
    const uint32_t memory = ActiveMemorySize(fDeviceID);
    uint32_t count = memory / fBlockSize;
    // A tail smaller than a block still gets an entry: 20 MiB gives 2 whole blocks with 4 MiB
    // over, so 3 blocks.
    if (const uint32_t leftover = memory % fBlockSize) {
        ++count;
        VYX_LOG_ECHO(VideoGeneric, Warning,
                     std::to_string(leftover) + " leftover/spare bytes -- last frame is partial frame");
    }
    // Set before the marking passes because MarkRegion compares against it. A 32-bit size holds at
    // most 512 blocks, so the cast loses nothing.
    fBlockCount = uint16_t(count);
    // Indexing creates the entry with an empty tag set; without it an unused block would be absent
    // and never be reported as free.
    for (uint32_t b = 0; b < fBlockCount; ++b)
        fBlocks[uint16_t(b)];
    MarkAudioSystems(card, ignoreIdleAudio);
    MarkChannels(card);
    return true;
}

bool CQRX4FrameMemoryAuditor::MarkRegion(uint32_t address, uint32_t length, const std::string& tag) {
    // A zero length passes this test, marks nothing and returns true.
    if (address % fBlockSize || length % fBlockSize || tag.empty())
        return false;
    const uint32_t first = address / fBlockSize;
    // Address 0x1000000 with length 0x1000000 tags blocks 2 and 3.
    for (uint32_t b = first; b < first + length / fBlockSize; ++b) {
        Tags& tags = fBlocks[uint16_t(b)];
        tags.insert(tag);
        // The lookup above has already added an entry past the end of memory. With this second
        // tag, GetRegions lists it among the shared runs.
        if (b >= fBlockCount)
            tags.insert("Invalid");
    }
    return true;
}

void CQRX4FrameMemoryAuditor::MarkAudioSystems(CQRX4Card& card, bool ignoreIdleAudio) {
    const uint32_t systems = card.GetFeatureValue(kFeatureAudioSystemsWithMixer);
    for (uint32_t n = 0; n < systems; ++n) {
        uint32_t address = 0;
        if (!GetAudioMemoryOffset(card, 0, address, n, false))
            continue;
        bool reading = false, writing = false;
        IsAudioOutputRunning(card, n, reading);
        IsAudioInputRunning(card, n, writing);
        if (ignoreIdleAudio && !reading && !writing)
            continue;
        std::string tag = "Aud" + std::to_string(n + 1);
        // A system that plays and captures gets one tag, such as "Aud1 Read Write", so it counts
        // as one user of its block, not two.
        if (reading)
            tag += " Read";
        if (writing)
            tag += " Write";
        MarkRegion(address, fBlockSize, tag);  // a buffer off the block grid is left out
    }
}

void CQRX4FrameMemoryAuditor::MarkChannels(CQRX4Card& card) {
    const uint32_t channels = card.GetFeatureValue(kFeatureFrameStoreCount) + (card.HasMultiRasterWidget() ? 1 : 0);
    std::set<uint32_t> passedOver;
    for (uint32_t i = 0; i < channels; ++i) {
        if (passedOver.count(i))
            continue;
        FrameInfo last;
        QRX4AutoCirculateStatusMessage status;
        if (AutoCirculateGetStatus(card, i, status) && status.state != 0) {
            FrameInfo start, end;
            GetDeviceFrameInfo(card, status.startFrame, i, start);
            // Each active channel overwrites the frame size, so the last one visited decides what
            // TranslateRegions works with.
            fFrameSize = start.frameSize;
            GetDeviceFrameInfo(card, status.endFrame, i, end);
            fFrameSize = end.frameSize;
            last = end;
            // The bound keeps the shift within 32 bits. Spec 8 shifts the mask to 0x3C3, whose low
            // bit is set, so it is an input and writes memory; spec 4 gives 0x3C30 and reads.
            const bool input = status.channelSpec < 32 && (kInputCrosspoints >> status.channelSpec) & 1;
            // The ring runs from the start of its first frame to the end of its last: 0x3800000 to
            // 0x6800000 plus 0x800000 is 7 blocks.
            MarkRegion(start.address, end.address + end.size - start.address,
                       "AC" + std::to_string(i + 1) + (input ? " Write" : " Read"));
        } else {
            bool enabled = false;
            if (IsChannelEnabled(card, i, enabled) && enabled) {
                // Starts as something other than kModeInput, so a mode read that fails and leaves
                // it alone counts as output.
                uint32_t mode = 2;
                GetMode(card, i, mode);
                uint32_t frame = 0;
                if (mode == kModeInput)
                    GetInputFrame(card, i, frame);
                else
                    GetOutputFrame(card, i, frame);
                GetDeviceFrameInfo(card, frame, i, last);
                fFrameSize = last.frameSize;
                MarkRegion(last.address, last.size,
                           std::string(card.IsMultiRasterChannel(i) ? "MR" : "Ch") + std::to_string(i + 1) +
                               (mode == kModeInput ? " Write" : " Read"));
            }
        }
        // The leading channel of a quad group has already marked the whole frame, so its partners
        // are skipped rather than reported as further users. A disabled channel leaves these flags
        // false and skips nobody.
        if (last.quadMode) {
            if (i == 0)
                passedOver.insert({1, 2, 3});
            else if (i == 4)
                passedOver.insert({5, 6, 7});
            continue;
        }
        // Here two channels share the frame: channel index 2 covers index 3.
        if (last.quad && !last.quadQuad && last.twoSI && i % 2 == 0 && i < 8)
            passedOver.insert(i + 1);
    }
    // No active channel gave a size, so the setting of channel 0 is used, or the default code if
    // that cannot be read.
    if (fFrameSize == 0) {
        uint32_t code = kDefaultFrameSizeCode;
        if (!card.GetFrameBufferSizeCode(0, code))
            code = kDefaultFrameSizeCode;
        fFrameSize = QRX4FramesizeToByteCount(QRX4Framesize(code));
    }
}

// A free block returns true with no tags, which differs from the false for an unknown block.
bool CQRX4FrameMemoryAuditor::GetTagsForBlock(uint16_t block, Tags& outTags) const {
    outTags.clear();
    auto it = fBlocks.find(block);
    if (it == fBlocks.end())
        return false;
    outTags = it->second;
    return true;
}

bool CQRX4FrameMemoryAuditor::GetRegions(Regions& outFree, Regions& outSingle, Regions& outMulti) const {
    outFree.clear();
    outSingle.clear();
    outMulti.clear();
    // Map order makes the runs ascending, and a run ends where the tag set changes. Seven blocks
    // from block 7 with equal tags pack to 0x00070007.
    for (auto it = fBlocks.begin(); it != fBlocks.end();) {
        auto run = it;
        uint16_t last = it->first;
        for (++it; it != fBlocks.end() && it->second == run->second; ++it)
            last = it->first;
        const uint32_t region = (uint32_t(run->first) << 16) | uint32_t(last - run->first + 1);
        Regions& to = run->second.empty() ? outFree : run->second.size() == 1 ? outSingle : outMulti;
        to.push_back(region);
    }
    return true;
}

bool CQRX4FrameMemoryAuditor::GetRegions(Regions& outMulti) const {
    Regions freeRegions, single;
    return GetRegions(freeRegions, single, outMulti);
}

bool CQRX4FrameMemoryAuditor::TranslateRegions(Regions& outFrames, const Regions& blockRegions, bool quad,
                                               bool quadQuad) const {
    outFrames.clear();
    if (quad && quadQuad)
        return false;
    // Tested before the frame size, so an empty list succeeds even when no size is known. The
    // output was cleared above, so it must not be the same vector as the input.
    if (blockRegions.empty())
        return true;
    uint32_t perFrame = fFrameSize / fBlockSize;
    if (quad)
        perFrame *= 4;
    if (quadQuad)
        perFrame *= 16;
    // Also keeps the divisions below from dividing by zero.
    if (perFrame == 0)
        return false;
    if (perFrame == 1) {
        outFrames = blockRegions;
        return true;
    }
    for (uint32_t region : blockRegions) {
        const uint32_t first = region >> 16, count = region & 0xFFFF;
        // The start rounds up and the end rounds down. With 2 blocks per frame, blocks 3 to 8 give
        // first frame 2 and end 4, so 2 frames; blocks 3 and 8 are dropped.
        const uint32_t firstFrame = (first + perFrame - 1) / perFrame;
        const uint32_t endFrame = (first + count) / perFrame;
        const uint32_t frames = endFrame > firstFrame ? endFrame - firstFrame : 0;
        // A run too short for a whole frame is still pushed, with count 0, so entries keep
        // matching the input by position.
        outFrames.push_back((firstFrame << 16) | (frames & 0xFFFF));
    }
    return true;
}

// An unknown ID gives 0 bytes and therefore no blocks, so whatever is marked is tagged "Invalid"
// too.
uint32_t CQRX4FrameMemoryAuditor::ActiveMemorySize(QRX4DeviceID deviceID) { return QRX4DeviceActiveMemorySize(deviceID); }

bool CQRX4FrameMemoryAuditor::GetAudioMemoryOffset(CQRX4Card& card, uint32_t offset, uint32_t& outAddress,
                                                   uint32_t audioSystem, bool capture) {
    return card.GetAudioMemoryOffset(offset, outAddress, audioSystem, capture);
}
bool CQRX4FrameMemoryAuditor::IsAudioOutputRunning(CQRX4Card& card, uint32_t audioSystem, bool& outRunning) {
    return card.IsAudioOutputRunning(audioSystem, outRunning);
}
bool CQRX4FrameMemoryAuditor::IsAudioInputRunning(CQRX4Card& card, uint32_t audioSystem, bool& outRunning) {
    return card.IsAudioInputRunning(audioSystem, outRunning);
}
bool CQRX4FrameMemoryAuditor::AutoCirculateGetStatus(CQRX4Card& card, uint32_t channel,
                                                     QRX4AutoCirculateStatusMessage& outStatus) {
    return card.AutoCirculateGetStatus(channel, outStatus);
}
bool CQRX4FrameMemoryAuditor::GetDeviceFrameInfo(CQRX4Card& card, uint32_t frame, uint32_t channel,
                                                 FrameInfo& outInfo) {
    // Address and size are filled only after the range check, so a failure leaves both 0 and
    // marking that single frame does nothing.
    outInfo = FrameInfo();
    uint64_t address = 0, frameBytes = 0;
    if (!card.GetDeviceFrameInfo(frame, channel, outInfo.frameSize, outInfo.independent, outInfo.quad,
                                 outInfo.quadQuad, outInfo.quadMode, outInfo.twoSI, address, frameBytes))
        return false;
    // The auditor's blocks are 32-bit addresses; the card refuses anything
    // past its frame memory, which fits them.
    if (address > 0xFFFFFFFFu || frameBytes > 0xFFFFFFFFu - address)
        return false;
    outInfo.address = uint32_t(address);
    outInfo.size = uint32_t(frameBytes);
    return true;
}
bool CQRX4FrameMemoryAuditor::IsChannelEnabled(CQRX4Card& card, uint32_t channel, bool& outEnabled) {
    return card.IsChannelEnabled(channel, outEnabled);
}
bool CQRX4FrameMemoryAuditor::GetMode(CQRX4Card& card, uint32_t channel, uint32_t& outMode) {
    return card.GetMode(channel, outMode);
}
bool CQRX4FrameMemoryAuditor::GetInputFrame(CQRX4Card& card, uint32_t channel, uint32_t& outFrame) {
    return card.GetInputFrame(channel, outFrame);
}
bool CQRX4FrameMemoryAuditor::GetOutputFrame(CQRX4Card& card, uint32_t channel, uint32_t& outFrame) {
    return card.GetOutputFrame(channel, outFrame);
}
