/*
 * Checks the log macros by what reaches the debug block: a viewer switches units on, the macros
 * log, and the viewer's counters and message slots show the outcome. A message for a unit that is
 * off must cost no formatting and still count as dropped, so the tests build texts through
 * Counted(), which records each evaluation. Other tests check the recorded file and line, the text
 * of each call form, and the echo to stderr.
 */
#include "vyxbase/vyxlog.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/base/debugviewer.h"

namespace {

using namespace debugview;

class VYXLogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The assert returns on failure, so no client is added to a viewer that is not ok.
        ASSERT_TRUE(viewer.ok());
        viewer.addClient();
    }
    void TearDown() override { VYXDebug::Close(false); }

    // The newest message's slot.
    uint32_t newest() const { return static_cast<uint32_t>(viewer.u64(kMessageCounter) & 0xFFF); }

    Viewer viewer;
};

// Counts how often the message was built.
std::string Counted(int& calls, const std::string& text)
{
    // This side effect tells a message that was skipped from one that was built and then thrown
    // away.
    ++calls;
    return text;
}

TEST_F(VYXLogTest, MessageOfAUnitThatIsOffIsNeitherBuiltNorKeptButCountedAsDropped)
{
    int calls = 0;
    // Covers both the lone text and the format form; neither may evaluate its arguments, yet each
    // adds one drop.
    VYX_LOG(Persistence, Info, Counted(calls, "off"));
    VYX_LOG(Persistence, Info, "%s %d", Counted(calls, "off").c_str(), 2);
    EXPECT_EQ(0, calls);
    EXPECT_EQ(2u, viewer.u64(kDropped)) << "as many drops as VYXDebug::Report counts";
    EXPECT_EQ(0u, viewer.u64(kMessageCounter));

    // The same kind of call gets through once the unit is on, so the switch takes effect without a
    // restart of logging.
    viewer.setUnit(VYX_DebugUnit_Persistence, 1);
    VYX_LOG(Persistence, Info, Counted(calls, "on"));
    EXPECT_EQ(1, calls);
    EXPECT_EQ(1u, viewer.u64(kWritten));
    EXPECT_EQ("on", viewer.lastText());
}

TEST_F(VYXLogTest, RecordCarriesTheCallersFileAndLine)
{
    viewer.setUnit(VYX_DebugUnit_DriverInterface, 1);
    // The log call has to stay on the very next line; anything put between the two breaks the
    // expected number.
    const int line = __LINE__ + 1;
    VYX_LOG(DriverInterface, Error, "here");
    // newest() keeps the low 12 bits of the message counter, so a counter of 4097 would mean slot
    // 1.
    EXPECT_EQ(static_cast<uint32_t>(line), viewer.slotU32(newest(), kMsgLine));
    EXPECT_EQ(std::string(__FILE__), viewer.slotText(newest(), kMsgFile));
    EXPECT_EQ(uint32_t(VYX_DebugUnit_DriverInterface), viewer.slotU32(newest(), kMsgUnit));
    EXPECT_EQ(uint32_t(VYX_DebugSeverity_Error), viewer.slotU32(newest(), kMsgSeverity));
}

// Logs for its callers, as the SDK's log helpers do.
void LogFor(const VYXLogSite& site, int& calls, const std::string& text)
{
    // The site comes from the caller, as a line taken here would be the same for all callers. The
    // text goes through "%s", so a percent sign in it is not read as a format, and Counted()
    // stands among the arguments so that it is skipped while the unit is off.
    VYX_LOG_AT(site, VYX_DebugUnit_Firmware, VYX_DebugSeverity_Notice, "%s", Counted(calls, text).c_str());
}

TEST_F(VYXLogTest, HelperRecordCarriesItsCallersLineAndCountsItsDrop)
{
    int calls = 0;
    LogFor(VYX_LOG_SITE, calls, "off");
    EXPECT_EQ(0, calls);
    EXPECT_EQ(1u, viewer.u64(kDropped));

    viewer.setUnit(VYX_DebugUnit_Firmware, 1);
    // The next three lines must stay together: the first call is expected at line, the second at
    // line + 2.
    const int line = __LINE__ + 1;
    LogFor(VYX_LOG_SITE, calls, "first");
    const uint32_t first = newest();
    LogFor(VYX_LOG_SITE, calls, "second");
    EXPECT_EQ(2, calls);
    // The first message's slot was saved before the second call, which moved newest() on.
    EXPECT_EQ("first", viewer.slotText(first, kMsgText));
    EXPECT_EQ(static_cast<uint32_t>(line), viewer.slotU32(first, kMsgLine));
    EXPECT_EQ(static_cast<uint32_t>(line + 2), viewer.slotU32(newest(), kMsgLine)) << "each call its own line";
    EXPECT_EQ(std::string(__FILE__), viewer.slotText(newest(), kMsgFile));
    EXPECT_EQ(uint32_t(VYX_DebugUnit_Firmware), viewer.slotU32(newest(), kMsgUnit));
    EXPECT_EQ(uint32_t(VYX_DebugSeverity_Notice), viewer.slotU32(newest(), kMsgSeverity));
    EXPECT_EQ(1u, viewer.u64(kDropped));
}

// Each form the call sites use, and what the viewer reads.
TEST_F(VYXLogTest, EveryMessageFormKeepsItsText)
{
    viewer.setUnit(VYX_DebugUnit_Firmware, 1);
    // Read as a format, the "%d" in this name would ask for an argument that was not passed.
    const std::string path = "/tmp/a%d.bit";
    const char* const lone = "100% done";
    VYX_LOG(Firmware, Debug, "plain");
    EXPECT_EQ("plain", viewer.lastText());
    VYX_LOG(Firmware, Debug, lone);
    EXPECT_EQ("100% done", viewer.lastText()) << "a lone text is never read as a format";
    VYX_LOG(Firmware, Debug, "open " + path);
    EXPECT_EQ("open /tmp/a%d.bit", viewer.lastText());
    VYX_LOG(Firmware, Debug, "bank %u of %s", 3u, "four");
    EXPECT_EQ("bank 3 of four", viewer.lastText());
    // VYX_LOG takes bare names such as Firmware; this form takes values held in variables.
    const uint32_t unit = VYX_DebugUnit_Firmware;
    const int32_t severity = VYX_DebugSeverity_Warning;
    VYX_LOG_AS(unit, severity, "held");
    EXPECT_EQ("held", viewer.lastText());
    EXPECT_EQ(uint32_t(VYX_DebugSeverity_Warning), viewer.slotU32(newest(), kMsgSeverity));
}

TEST_F(VYXLogTest, EchoWritesStderrEvenWhileTheUnitIsOffAndRecordsWhenOn)
{
    ::testing::internal::CaptureStderr();
    // The echo does not depend on the unit, but the record does: this message reaches stderr and
    // is still counted as dropped.
    VYX_LOG_ECHO(VideoGeneric, Warning, std::string("first"));
    viewer.setUnit(VYX_DebugUnit_VideoGeneric, 1);
    VYX_LOG_ECHO(VideoGeneric, Warning, std::string("second"), "## WARNING: ");
    EXPECT_EQ("first\n## WARNING: second\n", ::testing::internal::GetCapturedStderr());
    EXPECT_EQ(1u, viewer.u64(kDropped));
    EXPECT_EQ(1u, viewer.u64(kWritten));
    EXPECT_EQ("second", viewer.lastText()) << "the prefix goes to the stream only";
}

}  // namespace
