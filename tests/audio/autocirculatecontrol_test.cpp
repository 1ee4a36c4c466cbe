// AutoCirculate control and status over the simulated driver's rings: the
// command block each operation sends, the crosspoint the channel's mode
// chooses, the stop's checks and retry, and the lines each one logs.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "tests/audio/audiofixture.h"
#include "vyxqrx4/src/driver/records/qrx4autocirculatecommand.h"
#include "vyxqrx4/src/driver/records/qrx4autocirculatestatusmessage.h"
#include "vyxqrx4/src/driver/records/qrx4framestampmessage.h"
#include "vyxqrx4/src/registers/qrx4registertables.h"

namespace {

// Drives a card's transport calls and judges them by the requests logged since Mark, the lines
// logged and the state of the simulated ring. A test first puts rings, modes and refusals in place
// and then calls Mark where set-up requests would otherwise join the comparison. These two codes
// pick the control blocks and the frame-stamp messages out of the request log, whose words are
// then read at fixed byte offsets.
const uint32_t kControl = Code(6);
const uint32_t kMessage = Code(20);
// Channel 1's crosspoints, and channel 2's.
const uint32_t kIn1 = 2, kOut1 = 0, kIn2 = 3, kOut2 = 1;

class AutoCirculateControl : public AudioTest {
protected:
    // A ring as the set-up leaves it: initialised in the driver.
    void InitRing(uint32_t crosspoint, uint32_t start = 4, uint32_t end = 9, uint32_t audio = 8) {
        // Goes straight to the driver command, not through the set-up methods, so the ring holds
        // exactly the range given. A failed ASSERT in here leaves only this helper; the calling
        // test runs on.
        QRX4AutoCirculateCommand init(QRX4AutoCirculateCommand::kInit, crosspoint);
        init.lVal1 = start;
        init.lVal2 = end;
        init.lVal3 = audio;
        init.lVal4 = 1;
        ASSERT_TRUE(card->AutoCirculate(init));
        ASSERT_EQ(1u, Streams::RingOf(0, crosspoint).state);
    }
    // Mode 1 makes the channel use its input crosspoint. Tests that skip this leave it in display
    // mode and expect the output crosspoint.
    void Capture(uint32_t channel) { ASSERT_TRUE(card->SetMode(channel, 1)); }
    // Command and crosspoint of each control request since Mark.
    std::vector<std::pair<uint32_t, uint32_t>> Commands() const {
        // The block starts at byte 24 of the request, so its first word is the command and the
        // next, at 28, the crosspoint. Send order is kept, which the stop tests rely on.
        std::vector<std::pair<uint32_t, uint32_t>> out;
        for (const QRX4SimLogEntry& e : Requests(kControl))
            out.push_back({At(e, 24), At(e, 28)});
        return out;
    }
    // The leading digit is the line's level: 6 for success, 3 for failure, and 4 for the warnings
    // written out in the tests.
    std::string Info(const char* method, const std::string& text) const { return "6 " + Prefix(method) + text; }
    std::string Error(const char* method, const std::string& text) const { return "3 " + Prefix(method) + text; }
};

// Inside EXPECT_EQ a braced Sent needs its own parentheses, because the preprocessor splits macro
// arguments at commas within braces.
typedef std::vector<std::pair<uint32_t, uint32_t>> Sent;

TEST_F(AutoCirculateControl, StartSendsCommandOneOrCommandTenWithTheTimeHalves) {
    struct Case {
        const char* name;
        uint64_t startTime;
        uint32_t command, high, low;
    };
    // A zero time means start now and sends command 1 with empty halves. Any other time selects
    // command 10, with the upper 32 bits at +8 and the lower at +12: 0x123456789ABCDEF0 goes out
    // as 0x12345678, then 0x9ABCDEF0.
    const Case cases[] = {{"now", 0, 1, 0, 0}, {"at_time", 0x123456789ABCDEF0ull, 10, 0x12345678, 0x9ABCDEF0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Marking in each pass keeps the first case's request out of the second's count of one.
        Mark();
        ASSERT_TRUE(card->AutoCirculateStart(0, c.startTime));
        const std::vector<QRX4SimLogEntry> sent = Requests(kControl);
        ASSERT_EQ(1u, sent.size());
        EXPECT_EQ(c.command, At(sent[0], 24));
        EXPECT_EQ(kOut1, At(sent[0], 28));  // display mode: the output crosspoint
        EXPECT_EQ(c.high, At(sent[0], 32));
        EXPECT_EQ(c.low, At(sent[0], 36));
        // Log lines count channels from one, so index 0 reads Ch1. Both commands log the same
        // text.
        EXPECT_EQ(std::vector<std::string>{Info("CQRX4Card::AutoCirculateStart", "Started Ch1")}, Lines());
    }
}

// One row feeds all three parameterised tests below. Each row must act on channel index 1, since
// those tests prepare or refuse channel 2's crosspoints and control register.
struct CommandCase {
    const char* name;
    std::function<bool(CQRX4Card&)> call;
    uint32_t command;
    uint32_t value1;     // at +8 of the block
    uint8_t flag1, flag2;  // bytes at +32 and +33
    const char* method;
    const char* done;
    const char* failed;
};

// Pause and resume share command 3 and differ in the first flag: 0 pauses, 1 resumes, and the
// second flag then asks for the drop count to be cleared. For flush the first flag itself means
// clear. A preroll of -3 travels as its two's complement, 0xFFFFFFFD.
const CommandCase kCommands[] = {
    {"pause", [](CQRX4Card& c) { return c.AutoCirculatePause(1); }, 3, 0, 0, 0, "CQRX4Card::AutoCirculatePause",
     "Paused Ch2", "Failed to pause Ch2"},
    {"resume_keeping_drops", [](CQRX4Card& c) { return c.AutoCirculateResume(1, false); }, 3, 0, 1, 0,
     "CQRX4Card::AutoCirculateResume", "Resumed Ch2", "Failed to resume Ch2"},
    {"resume_clearing_drops", [](CQRX4Card& c) { return c.AutoCirculateResume(1, true); }, 3, 0, 1, 1,
     "CQRX4Card::AutoCirculateResume", "Resumed Ch2", "Failed to resume Ch2"},
    {"flush_clearing", [](CQRX4Card& c) { return c.AutoCirculateFlush(1, true); }, 6, 0, 1, 0,
     "CQRX4Card::AutoCirculateFlush", "Flushed Ch2, cleared drop count", "Failed to flush Ch2"},
    {"flush_retaining", [](CQRX4Card& c) { return c.AutoCirculateFlush(1, false); }, 6, 0, 0, 0,
     "CQRX4Card::AutoCirculateFlush", "Flushed Ch2, retained drop count", "Failed to flush Ch2"},
    {"preroll", [](CQRX4Card& c) { return c.AutoCirculatePreRoll(1, -3); }, 7, 0xFFFFFFFD, 0, 0,
     "CQRX4Card::AutoCirculatePreRoll", "Prerolled -3 frame(s) on Ch2", "Failed to preroll -3 frame(s) on Ch2"},
    {"active_frame", [](CQRX4Card& c) { return c.AutoCirculateSetActiveFrame(1, 6); }, 15, 6, 0, 0,
     "CQRX4Card::AutoCirculateSetActiveFrame", "Set active frame to 6 on Ch2",
     "Failed to set active frame to 6 on Ch2"},
};

class AutoCirculateCommand : public AutoCirculateControl, public ::testing::WithParamInterface<CommandCase> {};

TEST_P(AutoCirculateCommand, GoesToTheCrosspointOfTheModeWithItsParameters) {
    const CommandCase& c = GetParam();
    // Capture mode is what moves the command to crosspoint 3; left in display mode, the channel
    // would use crosspoint 1.
    Capture(1);
    InitRing(kIn2);
    Mark();
    ASSERT_TRUE(c.call(*card));
    const std::vector<QRX4SimLogEntry> sent = Requests(kControl);
    ASSERT_EQ(1u, sent.size());
    EXPECT_EQ(c.command, At(sent[0], 24));
    EXPECT_EQ(kIn2, At(sent[0], 28));
    EXPECT_EQ(c.value1, At(sent[0], 32));
    // This request carries the flag bytes at 44 and 45, not at 24 + 32 = 56, so block offsets
    // cannot simply be added for them.
    EXPECT_EQ(c.flag1, sent[0].data[44]);
    EXPECT_EQ(c.flag2, sent[0].data[45]);
    EXPECT_EQ(std::vector<std::string>{Info(c.method, c.done)}, Lines());
}

TEST_P(AutoCirculateCommand, DriverRefusalIsReportedAsAnError) {
    const CommandCase& c = GetParam();
    // The mode was not changed, so the refusal has to sit on the output crosspoint to meet the
    // command.
    Streams::SetRefusedCrosspoint(0, kOut2, true);
    EXPECT_FALSE(c.call(*card));
    EXPECT_EQ(std::vector<std::string>{Error(c.method, c.failed)}, Lines());
}

TEST_P(AutoCirculateCommand, UnreadableModeSendsNothingAndSaysNothing) {
    const CommandCase& c = GetParam();
    // The mode lives in this register. Without it no crosspoint can be chosen, so the call must
    // return before it sends or logs anything.
    Fail(RegFile::kRead, kQRX4ChannelControlRegs[1]);
    EXPECT_FALSE(c.call(*card));
    EXPECT_TRUE(Requests(kControl).empty());
    EXPECT_TRUE(Lines().empty());
}

// The row names become part of the test names, so they must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Commands, AutoCirculateCommand, ::testing::ValuesIn(kCommands),
                         [](const ::testing::TestParamInfo<CommandCase>& p) { return p.param.name; });

// Channel indexes run from 0 to 7, making 8 the first one refused. The second card is never
// opened, and its calls must fail just as quietly.
TEST_F(AutoCirculateControl, ChannelAboveSevenOrClosedCardSendsNothing) {
    EXPECT_FALSE(card->AutoCirculateStart(8));
    EXPECT_FALSE(card->AutoCirculateStop(8));
    EXPECT_FALSE(card->AutoCirculatePause(8));
    CQRX4Card closed;
    EXPECT_FALSE(closed.AutoCirculateStart(0));
    EXPECT_FALSE(closed.GetAutoCirculate(kIn1, nullptr));
    EXPECT_FALSE(closed.GetFrameStamp(kIn1, 0, nullptr));
    EXPECT_TRUE(Requests(kControl).empty());
    EXPECT_TRUE(Lines().empty());
}

// A stop does not depend on the mode to pick a crosspoint: command 2 goes to both. Only the output
// ring exists here, and the idle input side must not turn the result into a failure.
TEST_F(AutoCirculateControl, StopAsksBothCrosspointsInputFirstAndEndsTheRing) {
    InitRing(kOut1);
    Mark();
    EXPECT_TRUE(card->AutoCirculateStop(0));
    EXPECT_EQ((Sent{{2, kIn1}, {2, kOut1}}), Commands());
    EXPECT_EQ(0u, Streams::RingOf(0, kOut1).state);
    EXPECT_EQ(std::vector<std::string>{Info("CQRX4Card::AutoCirculateStop", "Stopped Ch1")}, Lines());
}

TEST_F(AutoCirculateControl, StopAcceptedOnOneCrosspointCountsAsAccepted) {
    Capture(0);
    InitRing(kIn1);
    // The refusal is on the side with no ring. One acceptance is enough, so the two answers are
    // combined as an or.
    Streams::SetRefusedCrosspoint(0, kOut1, true);
    Mark();
    EXPECT_TRUE(card->AutoCirculateStop(0));
    EXPECT_EQ(0u, Streams::RingOf(0, kIn1).state);
    EXPECT_EQ(std::vector<std::string>{Info("CQRX4Card::AutoCirculateStop", "Stopped Ch1")}, Lines());
}

TEST_F(AutoCirculateControl, StopRefusedOnBothCrosspointsFails) {
    Streams::SetRefusedCrosspoint(0, kIn1, true);
    Streams::SetRefusedCrosspoint(0, kOut1, true);
    EXPECT_FALSE(card->AutoCirculateStop(0));
    // The error is the only line: a stop refused on both sides is not retried as an abort.
    EXPECT_EQ(std::vector<std::string>{Error("CQRX4Card::AutoCirculateStop", "Failed to stop Ch1")}, Lines());
}

TEST_F(AutoCirculateControl, LingeringStateAfterStopIsRetriedAsAnAbort) {
    InitRing(kOut1);
    // The driver now accepts command 2 but leaves the ring's state non-zero, which only the status
    // check after the stop can notice.
    Streams::SetStopLingers(0, true);
    Mark();
    EXPECT_TRUE(card->AutoCirculateStop(0));
    // Command 9 follows on the same two crosspoints in the same order, and the ring reaches state
    // 0 through it.
    EXPECT_EQ((Sent{{2, kIn1}, {2, kOut1}, {9, kIn1}, {9, kOut1}}), Commands());
    EXPECT_EQ(0u, Streams::RingOf(0, kOut1).state);
    const std::vector<std::string> want = {
        "4 " + Prefix("CQRX4Card::AutoCirculateStop") + "Failed to stop Ch1 -- retrying with ABORT",
        Info("CQRX4Card::AutoCirculateStop", "Aborted Ch1")};
    EXPECT_EQ(want, Lines());
}

TEST_F(AutoCirculateControl, AbortNeitherWaitsNorChecks) {
    InitRing(kOut1);
    Streams::SetStopLingers(0, true);
    Mark();
    // With the second argument true, command 9 is sent at once and command 2 is skipped. The
    // lingering state set above would show up as a retry if the status were checked.
    EXPECT_TRUE(card->AutoCirculateStop(0, true));
    EXPECT_EQ((Sent{{9, kIn1}, {9, kOut1}}), Commands());
    for (const std::string& a : Log())
        EXPECT_EQ(std::string::npos, a.find("M stat")) << "an abort reads no status";
    EXPECT_EQ(std::vector<std::string>{Info("CQRX4Card::AutoCirculateStop", "Aborted Ch1")}, Lines());
}

TEST_F(AutoCirculateControl, StopWithUnreadableModeLogsStoppedButFails) {
    InitRing(kOut1);
    Fail(RegFile::kRead, kQRX4ChannelControlRegs[0]);
    Mark();
    // The stop commands need no mode, so the ring ends and the line is logged. The failure comes
    // from the unreadable mode, so a caller must go by the return value and not by the log.
    EXPECT_FALSE(card->AutoCirculateStop(0));
    EXPECT_EQ(0u, Streams::RingOf(0, kOut1).state);
    EXPECT_EQ(std::vector<std::string>{Info("CQRX4Card::AutoCirculateStop", "Stopped Ch1")}, Lines());
}

TEST_F(AutoCirculateControl, StopChannelsStopsEveryChannelAfterAFailure) {
    // An empty set succeeds without sending anything.
    EXPECT_TRUE(card->AutoCirculateStopChannels(QRX4ChannelSet()));
    EXPECT_TRUE(Commands().empty());
    Streams::SetRefusedCrosspoint(0, kIn1, true);
    Streams::SetRefusedCrosspoint(0, kOut1, true);
    InitRing(kOut2);
    Mark();
    // Channel 1 fails first, yet channel 2 still gets both its commands. One failure is enough to
    // make the whole result false.
    EXPECT_FALSE(card->AutoCirculateStopChannels({QRX4_CHANNEL1, QRX4_CHANNEL2}));
    EXPECT_EQ((Sent{{2, kIn1}, {2, kOut1}, {2, kIn2}, {2, kOut2}}), Commands());
    EXPECT_EQ(0u, Streams::RingOf(0, kOut2).state);
}

TEST_F(AutoCirculateControl, StatusOfAnInvalidChannelIsClearedWithCrosspoint18) {
    QRX4AutoCirculateStatusMessage status;
    // Non-zero values go in first so that a field left untouched would be noticed. Crosspoint 18
    // marks no valid channel, and audio system 8 stands for no audio.
    status.channelSpec = 3;
    status.state = 7;
    status.startFrame = 1;
    status.audioSystem = 2;
    EXPECT_FALSE(card->AutoCirculateGetStatus(8, status));
    EXPECT_EQ(18u, status.channelSpec);
    EXPECT_EQ(0u, status.state);
    EXPECT_EQ(0u, status.startFrame);
    EXPECT_EQ(8u, status.audioSystem);
    EXPECT_TRUE(Lines().empty());
}

TEST_F(AutoCirculateControl, StatusOfACaptureChannelComesFromItsInputCrosspoint) {
    Capture(1);
    // Range and audio system differ from the helper's defaults, so matching values can only come
    // from this ring.
    InitRing(kIn2, 10, 19, 3);
    QRX4AutoCirculateStatusMessage status;
    ASSERT_TRUE(card->AutoCirculateGetStatus(1, status));
    EXPECT_EQ(kIn2, status.channelSpec);
    EXPECT_NE(0u, status.state);
    EXPECT_EQ(10u, status.startFrame);
    EXPECT_EQ(19u, status.endFrame);
    EXPECT_EQ(3u, status.audioSystem);
}

TEST_F(AutoCirculateControl, RefusedStatusIsReported) {
    RefuseRecord("stat");
    QRX4AutoCirculateStatusMessage status;
    EXPECT_FALSE(card->AutoCirculateGetStatus(1, status));
    EXPECT_EQ(std::vector<std::string>{Error("CQRX4Card::AutoCirculateGetStatus", "Failed to get status on Ch2")},
              Lines());
}

TEST_F(AutoCirculateControl, FrameStampCarriesTheSignExtendedChannelAndTheFrame) {
    QRX4FrameStampMessage stamp;
    // Channel -1 widens to 64 bits, filling the words at 32 and 36 with ones. Zero extension would
    // leave the second word 0.
    ASSERT_TRUE(card->AutoCirculateGetFrameStamp(-1, 7, stamp));
    const std::vector<QRX4SimLogEntry> sent = Requests(kMessage);
    ASSERT_EQ(1u, sent.size());
    EXPECT_EQ(0xFFFFFFFFu, At(sent[0], 32));
    EXPECT_EQ(0xFFFFFFFFu, At(sent[0], 36));
    EXPECT_EQ(7u, At(sent[0], 40));
}

TEST_F(AutoCirculateControl, LegacyReadsNameTheCrosspointInTheRecord) {
    InitRing(kIn1, 4, 9);
    Mark();
    uint32_t record[20];
    // The filler shows that the call writes the crosspoint into word 0 itself; the caller does not
    // supply it.
    std::memset(record, 0xEE, sizeof record);
    ASSERT_TRUE(card->GetAutoCirculate(kIn1, record));
    EXPECT_EQ(kIn1, record[0]);
    EXPECT_EQ(1u, record[1]);  // the driver's state
    EXPECT_EQ(4u, record[2]);
    EXPECT_EQ(9u, record[3]);

    uint8_t stamp[128] = {};
    ASSERT_TRUE(card->GetFrameStamp(kIn1, 5, stamp));
    const std::vector<QRX4SimLogEntry> sent = Requests(Code(8));
    ASSERT_EQ(1u, sent.size());
    // Command and frame number are both 5 here, so the offset tells them apart: the command is at
    // 24, the frame at 32. The record begins at 40, which puts its byte 16 at 56.
    EXPECT_EQ(5u, At(sent[0], 24));  // command 5
    EXPECT_EQ(kIn1, At(sent[0], 28));
    EXPECT_EQ(5u, At(sent[0], 32));
    EXPECT_EQ(kIn1, At(sent[0], 40));  // the record's first word
    EXPECT_EQ(5u, At(sent[0], 56));    // and its word at byte 16
    EXPECT_TRUE(Lines().empty());
}

}  // namespace
