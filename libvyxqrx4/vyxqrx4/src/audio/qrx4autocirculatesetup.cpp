// AutoCirculate set-up: argument and range checks, the search for free frame
// memory, the init command, and the warnings that follow a successful init.

#include "vyxqrx4/src/card/qrx4card.h"

#include <cinttypes>
#include <cstdio>
#include <string>

#include "vyxbase/system/vyxlock.h"
#include "vyxbase/vyxlog.h"
#include "vyxbase/vyxstringutils.h"
#include "vyxqrx4/src/audio/qrx4aclog.h"
#include "vyxqrx4/src/card/qrx4framememoryauditor.h"
#include "vyxqrx4/src/devices/qrx4featurenumbers.h"
#include "vyxqrx4/src/driver/records/qrx4autocirculatecommand.h"
#include "vyxqrx4/src/driver/records/qrx4autocirculatestatusmessage.h"
#include "vyxqrx4/src/vocab/qrx4channelutils.h"
#include "vyxqrx4/src/vocab/qrx4videoutils.h"

// Creates a ring: both public entries feed AutoCirculateInit, which validates the arguments,
// settles on a frame range, packs everything into one command and sends it. When the caller gives
// no range, FindUnallocatedFrames picks one from the auditor's view of frame memory. The shared
// lock is held from before that search until the init returns, because the frames count as taken
// only once the driver has the ring. After a successful init, the memory audit and the audio
// buffer estimate can only add warnings; they do not change the result.
VYX_LOG_FILE("qrx4autocirculatesetup");

namespace {

// One lock for every card and channel of the process: frame memory is
// handed out under it so two set-ups cannot pick the same free frames.
VYXLock FBAllocLock("com.vyx.qrx4.mutex.FBAlloc");

// Audio systems are numbered 0-7, so 8 stands for none and has to pass the range check in
// AutoCirculateInit.
const uint32_t kNoAudio = 8;
const uint32_t kNoChannel = 8;
// The highest frame number, not a count: 511 is accepted and 512 refused.
const uint32_t kMaxFrame = 511;
const uint32_t kAudioBufferBytes = 0x400000;
// The union of the three flags that AutoCirculateInit adds to the audio system in lVal3. It must
// be masked off before the value is compared with kNoAudio or used as an index.
const uint32_t kMultiLinkBits = 0x70000;

// Three digits is a minimum width: 7 gives "007", while 1234 stays whole.
std::string Pad3(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "%03u", value);
    return text;
}

// "Frm  007" for one, "Frms 007-009" for more.
std::string RegionText(uint32_t first, uint32_t count) {
    return count < 2 ? "Frm  " + Pad3(first) : "Frms " + Pad3(first) + "-" + Pad3(first + count - 1);
}

// These ranges and those of IsQuadQuad do not overlap, so a format is never both.
bool IsQuad(uint32_t format) { return (format >= 80 && format <= 109) || (format >= 200 && format <= 307); }
bool IsQuadQuad(uint32_t format) { return (format >= 350 && format <= 360) || (format >= 400 && format <= 414); }

}  // namespace

// Hands out the address of the process-wide lock, so code elsewhere can exclude set-ups while it
// works on frame memory. The caller must not delete it.
VYXLock* CQRX4Card::GetFBAllocLock() { return &FBAllocLock; }

// The direction comes from the entry point called and decides the crosspoint of the init command;
// the channel's current mode is not consulted for it.
bool CQRX4Card::AutoCirculateInitForInput(uint32_t inChannel, uint16_t inFrameCount, uint32_t inAudioSystem,
                                          uint32_t inOptions, uint8_t inNumChannels, uint16_t inStartFrame,
                                          uint16_t inEndFrame) {
    return AutoCirculateInit(true, inChannel, inFrameCount, inAudioSystem, inOptions, inNumChannels, inStartFrame,
                             inEndFrame);
}

bool CQRX4Card::AutoCirculateInitForOutput(uint32_t inChannel, uint16_t inFrameCount, uint32_t inAudioSystem,
                                           uint32_t inOptions, uint8_t inNumChannels, uint16_t inStartFrame,
                                           uint16_t inEndFrame) {
    return AutoCirculateInit(false, inChannel, inFrameCount, inAudioSystem, inOptions, inNumChannels, inStartFrame,
                             inEndFrame);
}

// Returns false at the first check that fails, before any command is sent. Conditions that are
// merely doubtful are logged as warnings and set-up carries on.
bool CQRX4Card::AutoCirculateInit(bool capture, uint32_t inChannel, uint16_t inFrameCount, uint32_t inAudioSystem,
                                  uint32_t inOptions, uint8_t inNumChannels, uint16_t inStartFrame,
                                  uint16_t inEndFrame) {
    const char* method = capture ? "CQRX4Card::AutoCirculateInitForInput" : "CQRX4Card::AutoCirculateInitForOutput";
    const std::string ch = std::to_string(inChannel + 1);
    const std::string d = (capture ? "Input Ch" : "Output Ch") + ch;
    if (inChannel > 7) {
        VYX_LOG(AutoCirculate, Error, QRX4ACLogText(this, method, "Ch" + ch + " is illegal channel value"));
        return false;
    }
    if (inNumChannels < 1 || inNumChannels > 8) {
        VYX_LOG(AutoCirculate, Error,
                QRX4ACLogText(this, method,
                              d + ": illegal 'inNumChannels' value '" + std::to_string(inNumChannels) +
                                  "' -- must be 1-8"));
        return false;
    }
    if (!FBAllocLock.IsValid()) {
        VYX_LOG(AutoCirculate, Error, QRX4ACLogText(this, method, d + ": FBAllocLock mutex not ready"));
        return false;
    }
    // Held until the function returns, on every path. Released right after the search, it would
    // let a second set-up find the same frames before this init reached the driver.
    VYXAutoLock hold(&FBAllocLock);

    int32_t start = inStartFrame, end = inEndFrame;
    // One nonzero end is enough to select the explicit range, so 0-9 works as given. Only 0/0
    // falls through to the search, which means frame 0 alone cannot be asked for.
    if (inStartFrame || inEndFrame) {
        if (inFrameCount)
            VYX_LOG(AutoCirculate, Warning,
                    QRX4ACLogText(this, method,
                                  d + ": FrameCount " + std::to_string(inFrameCount) + " ignored -- using start/end " +
                                      std::to_string(start) + "/" + std::to_string(end) + " frame numbers"));
    } else if (!inFrameCount) {
        VYX_LOG(AutoCirculate, Error, QRX4ACLogText(this, method, d + ": Zero frames requested"));
        return false;
    } else if (!FindUnallocatedFrames(inFrameCount, start, end, inChannel)) {
        // No log line here, since FindUnallocatedFrames has already given the reason.
        return false;
    }
    const std::string range = std::to_string(start) + "-" + std::to_string(end);
    if (end < start) {
        VYX_LOG(AutoCirculate, Error,
                QRX4ACLogText(this, method,
                              d + ": EndFrame(" + std::to_string(end) + ") precedes StartFrame(" +
                                  std::to_string(start) + ")"));
        return false;
    }
    // This also refuses a requested count of 1: the search may find frame 12, but the range 12-12
    // stops here.
    if (end == start) {
        VYX_LOG(AutoCirculate, Error, QRX4ACLogText(this, method, d + ": Frames " + range + " < 2 frames"));
        return false;
    }
    if (uint32_t(start) > kMaxFrame || uint32_t(end) > kMaxFrame) {
        const bool first = uint32_t(start) > kMaxFrame;
        VYX_LOG(AutoCirculate, Error,
                QRX4ACLogText(this, method,
                              d + (first ? ": Start frame " : ": End frame ") + std::to_string(first ? start : end) +
                                  " exceeds max " + std::to_string(kMaxFrame)));
        return false;
    }
    // Only a warning: the three option bits still go into lVal3 below.
    if ((inOptions & (0x400 | 0x800 | 0x1000)) && !IsFeatureSupported(kFeatureMultiLinkAudio))
        VYX_LOG(AutoCirculate, Warning,
                QRX4ACLogText(this, method, d + ": MultiLink Audio requested, but device doesn't support it"));
    const uint32_t maxSystems = uint16_t(GetFeatureValue(kFeatureAudioSystemCount));
    // A system count of 0 turns the check off. With 4 systems, 0-3 pass and 4 is refused; 8 passes
    // as no audio. The 0xFFFF mask keeps flags in the upper half out of the comparison.
    if (inAudioSystem != kNoAudio && maxSystems && (inAudioSystem & 0xFFFF) >= maxSystems) {
        VYX_LOG(AutoCirculate, Error,
                QRX4ACLogText(this, method,
                              "Invalid audio system specified: AudSys" + std::to_string(inAudioSystem + 1) +
                                  " -- exceeds max legal AudSys" + std::to_string(maxSystems)));
        return false;
    }
    if (!capture && (inOptions & 0x40)) {
        QRX4VANCMode mode = QRX4_VANCMODE_OFF;
        if (GetVANCMode(mode, inChannel) && (uint32_t(mode) == 1 || uint32_t(mode) == 2))
            VYX_LOG(AutoCirculate, Warning,
                    QRX4ACLogText(this, method,
                                  d + "AUTOCIRCULATE_WITH_ANC set, but also has " + QRX4VANCModeToString(mode) +
                                      " set -- this may cause anc insertion problems"));
    }

    const QRX4Channel channel = QRX4Channel(inChannel);
    QRX4AutoCirculateCommand init(QRX4AutoCirculateCommand::kInit,
                                  capture ? uint32_t(QRX4ChannelToInputChannelCrosspoint(channel))
                                          : uint32_t(QRX4ChannelToOutputChannelCrosspoint(channel)));
    init.lVal1 = uint32_t(start);
    init.lVal2 = uint32_t(end);
    // The options 0x400, 0x800 and 0x1000 move up to bits 16-18, beside the system number: system
    // 2 with 0x400 and 0x1000 gives 0x50002.
    init.lVal3 = inAudioSystem | (inOptions & 0x400 ? 0x10000 : 0) | (inOptions & 0x800 ? 0x20000 : 0) |
                 (inOptions & 0x1000 ? 0x40000 : 0);
    init.lVal4 = inNumChannels;
    init.lVal5 = 0;
    init.lVal6 = inOptions & 0x300;
    // Set when a real audio system is named and option 0x80 is absent. A system of 0x10002 counts
    // as 2 and sets it; 8 clears it.
    init.bVal1 = uint8_t((inAudioSystem & ~kMultiLinkBits) < kNoAudio && !(inOptions & 0x80));
    // The option bits do not map in order: bit 0 goes to bVal2, bits 2-6 to bVal3-bVal7, and bit 1
    // to bVal8. Options 0x45 thus set bVal2, bVal3 and bVal7.
    init.bVal2 = uint8_t(inOptions & 0x1);
    init.bVal3 = uint8_t((inOptions >> 2) & 1);
    init.bVal4 = uint8_t((inOptions >> 3) & 1);
    init.bVal5 = uint8_t((inOptions >> 4) & 1);
    init.bVal6 = uint8_t((inOptions >> 5) & 1);
    init.bVal7 = uint8_t((inOptions >> 6) & 1);
    init.bVal8 = uint8_t((inOptions >> 1) & 1);
    // Has to follow the assignment of bVal7 above, which would otherwise undo it. inOptions itself
    // stays unchanged.
    if (!capture && IsFeatureSupported(kFeatureST2110) && (inOptions & 0x1) && !(inOptions & 0x40)) {
        init.bVal7 = 1;
        VYX_LOG(AutoCirculate, Warning,
                QRX4ACLogText(this, method,
                              d + ": AUTOCIRCULATE_WITH_RP188 requested without AUTOCIRCULATE_WITH_ANC -- enabled "
                                  "AUTOCIRCULATE_WITH_ANC anyway"));
    }
    if (!AutoCirculate(init)) {
        VYX_LOG(AutoCirculate, Error, QRX4ACLogText(this, method, d + " initialization failed"));
        return false;
    }

    // Built after the init, so that the audit can take the new ring into account.
    CQRX4FrameMemoryAuditor auditor(*this);
    CQRX4FrameMemoryAuditor::Regions conflicts;
    auditor.GetConflictRegions(conflicts);
    // A region packs its first block in the upper 16 bits and its block count in the lower 16:
    // 0x00050003 is blocks 5-7. The tags are taken from the first block only.
    for (uint32_t region : conflicts) {
        CQRX4FrameMemoryAuditor::Tags tags;
        auditor.GetTagsForBlock(uint16_t(region >> 16), tags);
        const std::string joined = VYXJoinStringSet(tags, ", ");
        // Conflicts that do not name this channel's ring are passed over.
        if (joined.find("AC" + ch) != std::string::npos)
            VYX_LOG(AutoCirculate, Warning,
                    QRX4ACLogText(this, method,
                                  d + ": memory overlap/interference: " + RegionText(region >> 16, region & 0xFFFF) +
                                      ": " + joined));
    }

    QRX4AutoCirculateStatusMessage status;
    if (AutoCirculateGetStatus(inChannel, status) && status.state != 0 &&
        (status.audioSystem & ~kMultiLinkBits) < kNoAudio) {
        const uint32_t system = status.audioSystem & ~kMultiLinkBits;
        uint32_t channels = 0, audioRate = 0;
        QRX4FrameRate frameRate = QRX4FrameRate(0);
        // The result may be ignored: if the call leaves channels at 0, the bytes per frame come to
        // 0 and no warning follows.
        GetNumberAudioChannels(channels, system);
        // Both rates are range-checked before the conversions below, which also guards the
        // division by the frame rate.
        if (GetFrameRate(frameRate, inChannel) && GetAudioRate(audioRate, system) && uint32_t(frameRate) >= 1 &&
            uint32_t(frameRate) <= 14 && audioRate <= 2) {
            // Four bytes per sample: 48000 samples a second on 16 channels at 30 frames a second
            // make 102400 bytes a frame. The 0x400000-byte buffer then holds 40 whole frames, so a
            // ring of 41 draws the warning.
            const double perFrame = QRX4AudioRateToSampleRate(QRX4AudioRate(audioRate)) * 4 * channels /
                                    (QRX4FrameRateTimes100(frameRate) / 100.0);
            const uint32_t bytes = uint32_t(perFrame);
            // Zero bytes per frame would divide by zero; the largest value stands for no limit.
            const uint32_t capacity = bytes ? kAudioBufferBytes / bytes : UINT32_MAX;
            const uint32_t count = status.endFrame - status.startFrame + 1;
            if (capacity < count)
                VYX_LOG(AutoCirculate, Warning,
                        QRX4ACLogText(this, method,
                                      d + ":  " + std::to_string(count) + " frames (" +
                                          std::to_string(status.startFrame) + "-" + std::to_string(status.endFrame) +
                                          ") exceeds " + std::to_string(capacity) +
                                          "-frame max buffer capacity of AudSys" + std::to_string(system + 1)));
        }
    }
    VYX_LOG(AutoCirculate, Info, QRX4ACLogText(this, method, d + " initialized using frames " + range));
    return true;
}

// Takes the first region that is long enough, not the best fit. Both outputs are -1 whenever it
// returns false. It takes no lock itself, so a caller that means to use the frames should hold
// FBAllocLock, as AutoCirculateInit does.
bool CQRX4Card::FindUnallocatedFrames(uint16_t inFrameCount, int32_t& outStartFrame, int32_t& outEndFrame,
                                      uint32_t inChannel) {
    const char* method = "CQRX4Card::FindUnallocatedFrames";
    outStartFrame = outEndFrame = -1;
    if (!IsOpen()) {
        VYX_LOG(AutoCirculate, Error, QRX4ACLogText(this, method, "Not open"));
        return false;
    }
    if (!inFrameCount) {
        VYX_LOG(AutoCirculate, Error, QRX4ACLogText(this, method, "Must request at least one frame"));
        return false;
    }
    QRX4ChannelSet target;
    bool quad = false, quadQuad = false;
    if (inChannel != kNoChannel) {
        // Looks at the channel and at most the next one, which joins only if the first has a quad
        // or quad-quad format and it is itself enabled. Channel 2 in a quad format with channel 3
        // enabled gives the target {2, 3}.
        for (uint32_t c = inChannel; c <= inChannel + 1; ++c) {
            bool enabled = false;
            if (!IsChannelEnabled(c, enabled) || !enabled)
                break;
            target.insert(QRX4Channel(c));
            if (c == inChannel) {
                QRX4VideoFormat format = QRX4VideoFormat(0);
                if (GetVideoFormat(format, inChannel)) {
                    quad = IsQuad(uint32_t(format));
                    quadQuad = IsQuadQuad(uint32_t(format));
                }
                if (!quad && !quadQuad)
                    break;
            }
        }
        DisableChannels(target);
    }
    // Assessed with the target's own channels off, so their current frames count as free.
    CQRX4FrameMemoryAuditor auditor(*this);
    // Switched back on right after the auditor is built, so that none of the returns below leaves
    // a channel off. Channels found disabled never entered the target and stay off.
    if (!target.empty())
        EnableChannels(target, false);
    CQRX4FrameMemoryAuditor::Regions freeBlocks, single, multi, frames;
    auditor.GetRegions(freeBlocks, single, multi);
    if (freeBlocks.empty()) {
        VYX_LOG(AutoCirculate, Error, QRX4ACLogText(this, method, "No free regions"));
        return false;
    }
    // The auditor's free regions count 8MB blocks; this restates them in frames of the target's
    // size, which the quad flags select.
    if (!auditor.TranslateRegions(frames, freeBlocks, quad, quadQuad)) {
        VYX_LOG(AutoCirculate, Error, QRX4ACLogText(this, method, "TranslateRegions failed"));
        return false;
    }
    if (frames.empty()) {
        VYX_LOG(AutoCirculate, Error, QRX4ACLogText(this, method, "No free regions after translation"));
        return false;
    }
    const std::string kind = quad ? " quad" : quadQuad ? " quad-quad" : "";
    for (uint32_t region : frames) {
        // For 7 frames, a region of 4 at frame 0 is passed over and one of 8 at frame 10 gives
        // 10-16.
        if ((region & 0xFFFF) >= inFrameCount) {
            outStartFrame = int32_t(region >> 16);
            outEndFrame = outStartFrame + inFrameCount - 1;
            VYX_LOG(AutoCirculate, Info,
                    QRX4ACLogText(this, method,
                                  "Found requested " + std::to_string(inFrameCount) + " contiguous" + kind +
                                      " frames (" + std::to_string(outStartFrame) + "-" + std::to_string(outEndFrame) +
                                      ")"));
            return true;
        }
    }
    std::string list = std::to_string(frames.size()) + " free region(s):\n    Tgt Frms   8MB Frms\n";
    // Pairing by index relies on TranslateRegions keeping one entry per free region, in the same
    // order.
    for (size_t i = 0; i < frames.size(); ++i) {
        const uint32_t first = frames[i] >> 16, count = frames[i] & 0xFFFF;
        const uint32_t block = freeBlocks[i] >> 16, blocks = freeBlocks[i] & 0xFFFF;
        // The differing gaps line up the second column: "Frm  007" plus 7 spaces and "Frms
        // 007-009" plus 3 both come to 15 characters.
        list += RegionText(first, count) + (count < 2 ? "       " : "   ") +
                (blocks < 2 ? Pad3(block) : Pad3(block) + "-" + Pad3(block + blocks - 1)) + "\n";
    }
    VYX_LOG(AutoCirculate, Error,
            QRX4ACLogText(this, method,
                          "Cannot find " + std::to_string(inFrameCount) + " contiguous" + kind + " frames in these " +
                              list));
    return false;
}
