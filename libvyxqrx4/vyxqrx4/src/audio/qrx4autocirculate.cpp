// AutoCirculate control and status: thin wrappers that address one command
// to the crosspoint the channel's mode selects and report the outcome.

#include "vyxqrx4/src/card/qrx4card.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>

#include "vyxbase/vyxlog.h"
#include "vyxqrx4/src/audio/qrx4aclog.h"
#include "vyxqrx4/src/driver/records/qrx4autocirculatecommand.h"
#include "vyxqrx4/src/driver/records/qrx4autocirculatestatusmessage.h"
#include "vyxqrx4/src/driver/records/qrx4framestampmessage.h"
#include "vyxqrx4/src/vocab/qrx4channelutils.h"

// Drives a ring that set-up has already created and asks the driver about it. Most control calls
// fill in a command without a crosspoint and leave it to SendToChannelCrosspoint to translate the
// zero-based channel, send and log. Stopping goes its own way: it addresses both crosspoints,
// waits for a field and reads the status back. The raw queries at the end take a crosspoint from
// the caller and ignore the mode. No mode is cached here, so each translation reads it anew.
VYX_LOG_FILE("qrx4autocirculate");

namespace {

const uint32_t kNoCrosspoint = QRX4AutoCirculateCommand::kNoChannel;
const uint32_t kModeCapture = 1;
const uint32_t kModeDisplay = 0;

std::string Ch(uint32_t channel) { return "Ch" + std::to_string(channel + 1); }

}  // namespace

// Writes kNoCrosspoint first, so a caller that gets false never sees a stale value. Any mode but
// display, not just capture, selects the input crosspoint.
bool CQRX4Card::GetChannelCrosspoint(uint32_t inChannel, uint32_t& outCrosspoint) {
    outCrosspoint = kNoCrosspoint;
    uint32_t mode = 0;
    if (!IsOpen() || inChannel > 7 || !GetMode(inChannel, mode))
        return false;
    const QRX4Channel channel = QRX4Channel(inChannel);
    outCrosspoint = mode != kModeDisplay ? uint32_t(QRX4ChannelToInputChannelCrosspoint(channel))
                                         : uint32_t(QRX4ChannelToOutputChannelCrosspoint(channel));
    return true;
}

// Overwrites the command's channelSpec, so callers leave it unset. When no crosspoint can be
// chosen it returns false without a log line; the two texts serve only a command that was sent.
bool CQRX4Card::SendToChannelCrosspoint(QRX4AutoCirculateCommand& command, uint32_t channel, const char* method,
                                        const std::string& done, const std::string& failed) {
    uint32_t crosspoint = kNoCrosspoint;
    if (!GetChannelCrosspoint(channel, crosspoint))
        return false;
    command.channelSpec = crosspoint;
    const bool ok = AutoCirculate(command);
    VYX_LOG_AS(VYX_DebugUnit_AutoCirculate, ok ? VYX_DebugSeverity_Info : VYX_DebugSeverity_Error,
               QRX4ACLogText(this, method, ok ? done : failed));
    return ok;
}

// A zero time selects the plain start. Otherwise the 64 bits are split into high and low words:
// 0x0000000100000002 gives lVal1 = 1 and lVal2 = 2.
bool CQRX4Card::AutoCirculateStart(uint32_t inChannel, uint64_t inStartTime) {
    QRX4AutoCirculateCommand c(inStartTime ? QRX4AutoCirculateCommand::kStartAtTime : QRX4AutoCirculateCommand::kStart);
    if (inStartTime) {
        c.lVal1 = uint32_t(inStartTime >> 32);
        c.lVal2 = uint32_t(inStartTime);
    }
    return SendToChannelCrosspoint(c, inChannel, "CQRX4Card::AutoCirculateStart", "Started " + Ch(inChannel),
                                   "Failed to start " + Ch(inChannel));
}

// Succeeds in sending if at least one crosspoint accepts the command. A plain stop then checks the
// ring and falls back on an abort; an abort returns before that check, which keeps the recursion
// to one level.
bool CQRX4Card::AutoCirculateStop(uint32_t inChannel, bool inAbort) {
    if (inChannel > 7)
        return false;
    const char* method = "CQRX4Card::AutoCirculateStop";
    const QRX4Channel channel = QRX4Channel(inChannel);
    const uint32_t number = inAbort ? QRX4AutoCirculateCommand::kAbort : QRX4AutoCirculateCommand::kStop;
    // The ring may be on either crosspoint whatever the mode says now: both are asked.
    QRX4AutoCirculateCommand input(number, QRX4ChannelToInputChannelCrosspoint(channel));
    QRX4AutoCirculateCommand output(number, QRX4ChannelToOutputChannelCrosspoint(channel));
    // Both results are stored before they are tested: joining the calls with || would skip the
    // output crosspoint once the input one had succeeded.
    const bool inputOk = AutoCirculate(input);
    const bool outputOk = AutoCirculate(output);
    if (!inputOk && !outputOk) {
        VYX_LOG(AutoCirculate, Error, QRX4ACLogText(this, method, "Failed to stop " + Ch(inChannel)));
        return false;
    }
    if (inAbort) {
        VYX_LOG(AutoCirculate, Info, QRX4ACLogText(this, method, "Aborted " + Ch(inChannel)));
        return true;
    }
    // 2 is neither capture nor display, so an unreadable mode skips both waits below.
    uint32_t mode = 2;
    const bool modeOk = GetMode(inChannel, mode);
    if (!modeOk)
        mode = 2;
    // The driver ends the ring at the next vertical: wait for it before asking.
    if (mode == kModeCapture)
        WaitForInputFieldID(0, inChannel);
    else if (mode == kModeDisplay)
        WaitForOutputFieldID(0, inChannel);
    QRX4AutoCirculateStatusMessage status;
    // Only a status that was read and shows a nonzero state leads to the abort; a failed read does
    // not.
    if (AutoCirculateGetStatus(inChannel, status) && status.state != 0) {
        VYX_LOG(AutoCirculate, Warning,
                QRX4ACLogText(this, method, "Failed to stop " + Ch(inChannel) + " -- retrying with ABORT"));
        return AutoCirculateStop(inChannel, true);
    }
    VYX_LOG(AutoCirculate, Info, QRX4ACLogText(this, method, "Stopped " + Ch(inChannel)));
    // False here means the mode could not be read, not that the stop command was refused.
    return modeOk;
}

// A failure does not end the loop, so the remaining channels are still stopped. An empty set
// returns true.
bool CQRX4Card::AutoCirculateStopChannels(const QRX4ChannelSet& inChannels, bool inAbort) {
    bool ok = true;
    for (QRX4Channel channel : inChannels)
        if (!AutoCirculateStop(channel, inAbort))
            ok = false;
    return ok;
}

bool CQRX4Card::AutoCirculatePause(uint32_t inChannel) {
    QRX4AutoCirculateCommand c(QRX4AutoCirculateCommand::kPauseResume);
    // Pause and resume share one command number; bVal1 tells them apart, 0 here and 1 in
    // AutoCirculateResume.
    c.bVal1 = 0;
    return SendToChannelCrosspoint(c, inChannel, "CQRX4Card::AutoCirculatePause", "Paused " + Ch(inChannel),
                                   "Failed to pause " + Ch(inChannel));
}

bool CQRX4Card::AutoCirculateResume(uint32_t inChannel, bool inClearDropCount) {
    QRX4AutoCirculateCommand c(QRX4AutoCirculateCommand::kPauseResume);
    c.bVal1 = 1;
    c.bVal2 = inClearDropCount ? 1 : 0;
    return SendToChannelCrosspoint(c, inChannel, "CQRX4Card::AutoCirculateResume", "Resumed " + Ch(inChannel),
                                   "Failed to resume " + Ch(inChannel));
}

bool CQRX4Card::AutoCirculateFlush(uint32_t inChannel, bool inClearDropCount) {
    QRX4AutoCirculateCommand c(QRX4AutoCirculateCommand::kFlush);
    // The drop-count flag travels in bVal1 for a flush but in bVal2 for a resume.
    c.bVal1 = inClearDropCount ? 1 : 0;
    return SendToChannelCrosspoint(
        c, inChannel, "CQRX4Card::AutoCirculateFlush",
        "Flushed " + Ch(inChannel) + ", " + (inClearDropCount ? "cleared" : "retained") + " drop count",
        "Failed to flush " + Ch(inChannel));
}

bool CQRX4Card::AutoCirculatePreRoll(uint32_t inChannel, int32_t inPrerollFrames) {
    QRX4AutoCirculateCommand c(QRX4AutoCirculateCommand::kPreroll);
    // Negative counts are not refused: -1 goes out as 0xFFFFFFFF, while the log text shows -1.
    c.lVal1 = uint32_t(inPrerollFrames);
    const std::string what = std::to_string(inPrerollFrames) + " frame(s) on " + Ch(inChannel);
    return SendToChannelCrosspoint(c, inChannel, "CQRX4Card::AutoCirculatePreRoll", "Prerolled " + what,
                                   "Failed to preroll " + what);
}

bool CQRX4Card::AutoCirculateSetActiveFrame(uint32_t inChannel, int32_t inActiveFrame) {
    QRX4AutoCirculateCommand c(QRX4AutoCirculateCommand::kSetActiveFrame);
    c.lVal1 = uint32_t(inActiveFrame);
    const std::string what = " active frame to " + std::to_string(inActiveFrame) + " on " + Ch(inChannel);
    return SendToChannelCrosspoint(c, inChannel, "CQRX4Card::AutoCirculateSetActiveFrame", "Set" + what,
                                   "Failed to set" + what);
}

// Clears the record first, so nothing the caller put in it survives. If no crosspoint can be
// chosen, channelSpec is left at kNoCrosspoint and nothing is logged.
bool CQRX4Card::AutoCirculateGetStatus(uint32_t inChannel, QRX4AutoCirculateStatusMessage& inOutStatus) {
    inOutStatus.Clear();
    uint32_t crosspoint = kNoCrosspoint;
    const bool chosen = GetChannelCrosspoint(inChannel, crosspoint);
    inOutStatus.channelSpec = crosspoint;
    if (!chosen)
        return false;
    if (QRX4Message(&inOutStatus))
        return true;
    VYX_LOG(AutoCirculate, Error,
            QRX4ACLogText(this, "CQRX4Card::AutoCirculateGetStatus", "Failed to get status on " + Ch(inChannel)));
    return false;
}

bool CQRX4Card::AutoCirculateGetFrameStamp(int32_t inChannel, uint32_t inFrame, QRX4FrameStampMessage& inOutStamp) {
    // The channel number itself is sent, not a crosspoint as in AutoCirculateGetStatus.
    inOutStamp.channel = int64_t(inChannel);
    inOutStamp.frame = inFrame;
    return QRX4Message(&inOutStamp);
}

bool CQRX4Card::GetAutoCirculate(uint32_t crosspoint, void* outRecord) {
    if (!IsOpen())
        return false;
    if (outRecord)
        std::memcpy(outRecord, &crosspoint, 4);
    QRX4AutoCirculateCommand c(QRX4AutoCirculateCommand::kGetStatus, crosspoint);
    c.pvVal1 = outRecord;
    return AutoCirculate(c);
}

bool CQRX4Card::GetFrameStamp(uint32_t crosspoint, uint32_t frame, void* inOutRecord) {
    if (!IsOpen())
        return false;
    // The crosspoint goes into bytes 0-3 and the frame into bytes 16-19, so a record that is not
    // null must hold at least 20 bytes. A null one skips the copies, and the command is still
    // sent.
    if (inOutRecord) {
        std::memcpy(inOutRecord, &crosspoint, 4);
        std::memcpy(static_cast<uint8_t*>(inOutRecord) + 16, &frame, 4);
    }
    QRX4AutoCirculateCommand c(QRX4AutoCirculateCommand::kGetFrameStamp, crosspoint);
    c.lVal1 = frame;
    c.pvVal1 = inOutRecord;
    return AutoCirculate(c);
}
