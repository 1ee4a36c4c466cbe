/*
 * Checks what VYXDebug writes into its shared memory block by reading the fields back through a
 * debugview::Viewer. In the fixture tests the viewer opens the block, a client is counted and a
 * unit switched on, and then reports are made and their slots and counters compared. Message n
 * lies in slot n & 0xFFF, so the first message of a new block is read from slot 1. The last two
 * groups do without that fixture: one has a forked process attach by name, the other puts a
 * prepared block in place before VYXDebug attaches.
 */
#include "vyxbase/vyxdebug.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <thread>

#include "tests/base/debugviewer.h"
#include "vyxbase/system/vyxthread.h"

namespace {

using namespace debugview;

// gtest builds a new fixture for each test, so each gets its own Viewer. TearDown runs before that
// member is destroyed, so the process detaches while the viewer still has the block mapped.
class VYXDebugTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(viewer.ok()); }
    void TearDown() override { VYXDebug::Close(false); }

    // One client and the unit on: the normal recording state.
    void record(uint32_t unit)
    {
        viewer.addClient();
        // With 0x5 instead of 1, a slot that copied the whole flag word can be told from one that
        // merely noted "on".
        viewer.setUnit(unit, 0x5);
    }

    Viewer viewer;
};

TEST_F(VYXDebugTest, HeaderOfANewBlock)
{
    EXPECT_EQ(0x44425547u, viewer.u32(kMagic));
    // The word is stored little-endian: 0x44425547 lies in memory as 47 55 42 44.
    EXPECT_EQ(0x47, viewer.block()[0]);  // "GUBD" in memory order
    EXPECT_EQ(0x44, viewer.block()[3]);
    EXPECT_EQ(110u, viewer.u32(kVersion));
    EXPECT_EQ(0u, viewer.u64(kMessageCounter));
    EXPECT_EQ(0, viewer.i32(kClientCount));
    EXPECT_EQ(4096u, viewer.u32(kSlotCount));
    EXPECT_EQ(512u, viewer.u32(kFileFieldSize));
    EXPECT_EQ(512u, viewer.u32(kTextFieldSize));
    EXPECT_EQ(65536u, viewer.u32(kUnitCount));
    EXPECT_EQ(256u, viewer.u32(kStatSlotCount));
    EXPECT_EQ(0u, viewer.u64(kWritten));
    EXPECT_EQ(0u, viewer.u64(kDropped));
    // Unit 1 starts on with flag word 2; every other unit starts off.
    EXPECT_EQ(2u, viewer.u32(kUnitFlags + 4 * 1));
    EXPECT_EQ(0u, viewer.u32(kUnitFlags + 4 * 0));
    // The last of the 65536 flag words, 4 bytes each.
    EXPECT_EQ(0u, viewer.u32(kUnitFlags + 4 * 65535));
    EXPECT_GE(viewer.mappedSize(), kTotalSize);
    // 4706304 is 1149 times 4096, a whole number of 4 KiB pages, so the mapping may reach past
    // kTotalSize.
    EXPECT_EQ(4706304u, viewer.mappedSize());
    // The last statistics byte is inside the mapping and zero.
    EXPECT_EQ(0, viewer.block()[kTotalSize - 1]);
}

TEST_F(VYXDebugTest, MessageSlotFieldsAtTheirOffsets)
{
    record(VYX_DebugUnit_Persistence);
    // Taken before the report, so the stored time in whole seconds cannot be smaller. The 5
    // seconds above it leave room for a slow machine.
    const time_t before = time(nullptr);
    VYXDebug::Report(VYX_DebugUnit_Persistence, VYX_DebugSeverity_Info, "src/unit.cpp", 321, "hello");
    EXPECT_EQ(1u, viewer.u64(kMessageCounter));
    EXPECT_EQ(1u, viewer.u64(kWritten));
    EXPECT_EQ(1u, viewer.slotU64(1, kMsgSequence));
    EXPECT_NE(0u, viewer.slotU64(1, kMsgTimeStamp));
    const int64_t wall = static_cast<int64_t>(viewer.slotU64(1, kMsgWallClock));
    EXPECT_GE(wall, before);
    EXPECT_LE(wall, before + 5);
    EXPECT_EQ(36u, viewer.slotU32(1, kMsgUnit));
    EXPECT_EQ(0x5u, viewer.slotU32(1, kMsgFlags));  // the unit's word, copied
    EXPECT_EQ(6u, viewer.slotU32(1, kMsgSeverity));
    EXPECT_EQ(321u, viewer.slotU32(1, kMsgLine));
    EXPECT_EQ(static_cast<uint64_t>(getpid()), viewer.slotU64(1, kMsgPid));
    EXPECT_EQ(static_cast<uint64_t>(VYXThread::GetThreadId()), viewer.slotU64(1, kMsgTid));
    EXPECT_EQ("src/unit.cpp", viewer.slotText(1, kMsgFile));
    EXPECT_EQ("hello", viewer.slotText(1, kMsgText));
    // The message went to slot 1, so its neighbours on both sides must still be untouched.
    EXPECT_EQ(0u, viewer.slotU64(0, kMsgSequence));
    EXPECT_EQ(0u, viewer.slotU64(2, kMsgSequence));
}

TEST_F(VYXDebugTest, WithoutAClientNothingChanges)
{
    // Only the missing client stops the first report, as its unit is on. The second would count a
    // drop if the unit were looked at first.
    viewer.setUnit(VYX_DebugUnit_Persistence, 1);
    VYXDebug::Report(VYX_DebugUnit_Persistence, 6, __FILE__, __LINE__, "nobody reads this");
    VYXDebug::Report(VYX_DebugUnit_NMOS, 6, __FILE__, __LINE__, "unit off too");
    EXPECT_EQ(0u, viewer.u64(kMessageCounter));
    EXPECT_EQ(0u, viewer.u64(kWritten));
    EXPECT_EQ(0u, viewer.u64(kDropped)) << "the client check comes before the unit check";
    EXPECT_EQ(0u, viewer.slotU64(1, kMsgSequence));
}

TEST_F(VYXDebugTest, UnitOffOnlyCountsADrop)
{
    viewer.addClient();
    VYXDebug::Report(VYX_DebugUnit_Persistence, 6, __FILE__, __LINE__, "dropped");
    VYXDebug::ReportFormatted(VYX_DebugUnit_Persistence, 6, __FILE__, __LINE__, "dropped %d", 2);
    // One drop for each of the two entry points. No sequence number is used up, so dropped reports
    // leave no gaps in the ring.
    EXPECT_EQ(2u, viewer.u64(kDropped));
    EXPECT_EQ(0u, viewer.u64(kMessageCounter));
    EXPECT_EQ(0u, viewer.u64(kWritten));
    EXPECT_EQ(0u, viewer.slotU64(1, kMsgSequence));
}

TEST_F(VYXDebugTest, RingSlotsFollowTheSequenceNumber)
{
    record(VYX_DebugUnit_Persistence);
    // One message more than the ring has slots: 4096 & 0xFFF is 0 and 4097 & 0xFFF is 1. Slot 1
    // therefore loses message 1, while slots 2 to 4095 keep their first message.
    for (int n = 1; n <= 4097; ++n)
        VYXDebug::ReportFormatted(VYX_DebugUnit_Persistence, 7, __FILE__, __LINE__, "message %d", n);
    EXPECT_EQ(4097u, viewer.u64(kMessageCounter));
    EXPECT_EQ(4097u, viewer.u64(kWritten));
    EXPECT_EQ(4096u, viewer.slotU64(0, kMsgSequence)) << "slot 0 is first used by message 4096";
    EXPECT_EQ("message 4096", viewer.slotText(0, kMsgText));
    EXPECT_EQ(4097u, viewer.slotU64(1, kMsgSequence)) << "4097 overwrites the oldest slot";
    EXPECT_EQ("message 4097", viewer.slotText(1, kMsgText));
    EXPECT_EQ(2u, viewer.slotU64(2, kMsgSequence));
    EXPECT_EQ(4095u, viewer.slotU64(4095, kMsgSequence));
}

// One report and the slot it must leave behind: unit, severity, nullFile and text go in, the want
// fields are what the viewer reads back.
struct StoredCase {
    const char* name;
    uint32_t unit;
    int32_t severity;
    bool nullFile;
    std::string text;
    uint32_t wantUnit;
    uint32_t wantSeverity;
    std::string wantFile;
    std::string wantText;
};

// Unit 70000 must end at 0 and not at 4464, which wrapping at 65536 would give. Severities outside
// the range become 4, while 0 is valid and stays. The text field has 512 bytes, one of them for
// the terminator, so 511 of the 600 characters remain.
const StoredCase kStoredCases[] = {
    {"unit_70000_is_unit_0", 70000, 6, false, "x", 0, 6, "f.cpp", "x"},
    {"unit_65536_is_unit_0", 65536, 6, false, "x", 0, 6, "f.cpp", "x"},
    {"unit_65535_kept", 65535, 6, false, "x", 65535, 6, "f.cpp", "x"},
    {"severity_9_is_warning", 36, 9, false, "x", 36, 4, "f.cpp", "x"},
    {"severity_minus_1_is_warning", 36, -1, false, "x", 36, 4, "f.cpp", "x"},
    {"severity_0_kept", 36, 0, false, "x", 36, 0, "f.cpp", "x"},
    {"long_text_cut_to_511", 36, 7, false, std::string(600, 't'), 36, 7, "f.cpp", std::string(511, 't')},
    {"null_file_is_unknown", 36, 7, true, "x", 36, 7, "unknown", "x"},
};

class DebugStored : public VYXDebugTest, public ::testing::WithParamInterface<StoredCase> {};

TEST_P(DebugStored, AsTheViewerReadsIt)
{
    const StoredCase& c = GetParam();
    // Switches on the unit the report ends up in, not the one passed in: for 70000 the flag of
    // unit 0 decides whether the message is stored.
    record(c.wantUnit);
    VYXDebug::Report(c.unit, c.severity, c.nullFile ? nullptr : "f.cpp", 1, c.text);
    // Stops here when nothing was stored, since the other fields would then mean nothing.
    ASSERT_EQ(1u, viewer.slotU64(1, kMsgSequence));
    EXPECT_EQ(c.wantUnit, viewer.slotU32(1, kMsgUnit));
    EXPECT_EQ(c.wantSeverity, viewer.slotU32(1, kMsgSeverity));
    EXPECT_EQ(c.wantFile, viewer.slotText(1, kMsgFile));
    EXPECT_EQ(c.wantText, viewer.slotText(1, kMsgText));
}

// The case name becomes part of the test name, so it must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(VYXDebug, DebugStored, ::testing::ValuesIn(kStoredCases),
                         [](const auto& tc) { return std::string(tc.param.name); });

TEST_F(VYXDebugTest, UnitAbove65535IsDroppedWhileUnitZeroIsOff)
{
    record(VYX_DebugUnit_Persistence);
    // Looked up as unit 0, which is off because record() switched on unit 36 alone. The call
    // therefore counts a drop instead of storing a message.
    VYXDebug::Report(70000, 6, __FILE__, __LINE__, "x");
    EXPECT_EQ(0u, viewer.u64(kMessageCounter));
    EXPECT_EQ(1u, viewer.u64(kDropped));
}

TEST_F(VYXDebugTest, LongPathAndFormattedTextAreCut)
{
    record(VYX_DebugUnit_NMOS);
    const std::string path(700, 'p');
    // The formatted text would be 602 characters long; the cut at 511 falls inside the run of f,
    // so the "|5" at the end is lost.
    VYXDebug::ReportFormatted(VYX_DebugUnit_NMOS, 7, path.c_str(), 1, "%s|%d", std::string(600, 'f').c_str(), 5);
    EXPECT_EQ(std::string(511, 'p'), viewer.slotText(1, kMsgFile));
    EXPECT_EQ(std::string(511, 'f'), viewer.slotText(1, kMsgText));
    // A null format still makes a message and takes number 2, which is why the next one is read
    // from slot 3.
    VYXDebug::ReportFormatted(VYX_DebugUnit_NMOS, 7, "f.cpp", 1, nullptr);
    EXPECT_EQ("no message", viewer.slotText(2, kMsgText));
    VYXDebug::ReportFormatted(VYX_DebugUnit_NMOS, 7, "f.cpp", 1, "n=%d s=%s", 12, "ok");
    EXPECT_EQ("n=12 s=ok", viewer.slotText(3, kMsgText));
}

TEST_F(VYXDebugTest, ClientCountAcrossOpenAndClose)
{
    // Starts at -1 so that the 0 expected below must have been written by the call.
    int32_t count = -1;
    EXPECT_EQ(VYX_STATUS_SUCCESS, VYXDebug::GetClientReferenceCount(count));
    EXPECT_EQ(0, count);
    // Already attached (by the viewer): the flag is not honoured again.
    EXPECT_EQ(VYX_STATUS_SUCCESS, VYXDebug::Open(true));
    EXPECT_EQ(0, viewer.i32(kClientCount));
    // Closing as a client on a count of 0 keeps it at 0.
    EXPECT_EQ(VYX_STATUS_SUCCESS, VYXDebug::Close(true));
    EXPECT_EQ(0, viewer.i32(kClientCount));
    // Close(true) has also detached the process, so the query fails, while the viewer can still
    // read the block.
    EXPECT_EQ(VYX_STATUS_INITIALIZE, VYXDebug::GetClientReferenceCount(count));
    EXPECT_EQ(0, count);

    // Now the process really attaches, so the flag counts: the client count goes from 0 to 1, and
    // Close(true) takes it back to 0.
    EXPECT_EQ(VYX_STATUS_SUCCESS, VYXDebug::Open(true));
    EXPECT_EQ(1, viewer.i32(kClientCount));
    EXPECT_EQ(VYX_STATUS_SUCCESS, VYXDebug::GetClientReferenceCount(count));
    EXPECT_EQ(1, count);
    EXPECT_EQ(VYX_STATUS_SUCCESS, VYXDebug::Close(true));
    EXPECT_EQ(0, viewer.i32(kClientCount));
}

TEST_F(VYXDebugTest, DetachedReportsAndQueriesDoNothing)
{
    record(VYX_DebugUnit_NMOS);
    EXPECT_TRUE(VYXDebug::IsActive(VYX_DebugUnit_NMOS));
    // The client count and the unit flag stay set in the block, so the detached state alone must
    // stop the calls that follow.
    ASSERT_EQ(VYX_STATUS_SUCCESS, VYXDebug::Close(false));
    EXPECT_FALSE(VYXDebug::IsActive(VYX_DebugUnit_NMOS));
    VYXDebug::Report(VYX_DebugUnit_NMOS, 6, __FILE__, __LINE__, "detached");
    // A detached report does not count as a drop either; the viewer's mapping outlives Close and
    // can show that.
    EXPECT_EQ(0u, viewer.u64(kMessageCounter));
    EXPECT_EQ(0u, viewer.u64(kDropped));
}

TEST_F(VYXDebugTest, IsActiveLooksAtTheUnitFlagOnly)
{
    // No client registered: IsActive does not look at the count.
    viewer.setUnit(VYX_DebugUnit_NMOS, 8);
    // The flag word is 8 here and 2 for the critical unit, so a unit can be on without its lowest
    // bit being set.
    EXPECT_TRUE(VYXDebug::IsActive(VYX_DebugUnit_NMOS));
    EXPECT_TRUE(VYXDebug::IsActive(VYX_DebugUnit_Critical));  // on from the start
    EXPECT_FALSE(VYXDebug::IsActive(VYX_DebugUnit_Persistence));
    EXPECT_FALSE(VYXDebug::IsActive(65536));  // not mapped to unit 0 here
}

TEST_F(VYXDebugTest, OpenRefusesAnotherVersion)
{
    // On an attached process Open succeeds without counting a client again, so the process must
    // detach first for the next call to attach anew.
    ASSERT_EQ(VYX_STATUS_SUCCESS, VYXDebug::Close(false));
    viewer.setU32(kVersion, 109);  // the viewer keeps the block mapped
    // Asks to be counted as a client, so the zero count checked below shows that a refused attach
    // adds none.
    EXPECT_EQ(VYX_STATUS_FAIL, VYXDebug::Open(true));
    EXPECT_EQ(109u, viewer.u32(kVersion)) << "a foreign block is left untouched";
    EXPECT_EQ(0, viewer.i32(kClientCount));
    int32_t count = -1;
    EXPECT_EQ(VYX_STATUS_INITIALIZE, VYXDebug::GetClientReferenceCount(count));
    viewer.setU32(kVersion, 110);
}

TEST_F(VYXDebugTest, ReopenKeepsTheBlockOthersStillMap)
{
    record(VYX_DebugUnit_NMOS);
    VYXDebug::Report(VYX_DebugUnit_NMOS, 6, __FILE__, __LINE__, "before");
    ASSERT_EQ(VYX_STATUS_SUCCESS, VYXDebug::Close(false));
    ASSERT_EQ(VYX_STATUS_SUCCESS, VYXDebug::Open(false));
    // Version 110 found: no second initialisation wipes counters or flags.
    EXPECT_EQ(1u, viewer.u64(kMessageCounter));
    // The client from record() is still counted: neither Close(false) nor Open(false) changes the
    // number.
    EXPECT_EQ(1, viewer.i32(kClientCount));
    VYXDebug::Report(VYX_DebugUnit_NMOS, 6, __FILE__, __LINE__, "after");
    // Numbering goes on at 2. The unit flag must have survived too, or this report would have been
    // dropped.
    EXPECT_EQ("after", viewer.slotText(2, kMsgText));
}

TEST_F(VYXDebugTest, UnitNamesAndSeverityNames)
{
    const std::vector<std::string> names = VYXDebug::GetUnitNames();
    // The index is the unit number, so a missing or extra entry shifts the names checked below.
    // The 85 names have indexes 0 to 84.
    ASSERT_EQ(85u, names.size());
    EXPECT_EQ("VYX_DebugUnit_Unknown", names[0]);
    EXPECT_EQ("VYX_DebugUnit_Critical", names[1]);
    EXPECT_EQ("VYX_DebugUnit_CC708ServiceBlockQueue", names[27]);
    EXPECT_EQ("VYX_DebugUnit_Persistence", names[36]);
    EXPECT_EQ("VYX_DebugUnit_NMOS", names[40]);
    EXPECT_EQ("VYX_DebugUnit_Stream", names[60]);
    EXPECT_EQ("VYX_DebugUnit_Unused_61", names[61]);
    EXPECT_EQ("VYX_DebugUnit_Unused_84", names[84]);
    EXPECT_EQ("emergency", VYXDebug::GetSeverityName(0));
    EXPECT_EQ("assert", VYXDebug::GetSeverityName(2));
    EXPECT_EQ("debug", VYXDebug::GetSeverityName(7));
    // Gives an empty string for 8, whereas Report stores the out-of-range severity 9 as 4.
    EXPECT_EQ("", VYXDebug::GetSeverityName(8));
}

// A reader takes a slot as complete when its sequence holds the expected
// number; the text must then be the one of that message. Written the other
// way round, the reader sees a matching number over a half-written slot.
TEST_F(VYXDebugTest, ReaderNeverSeesASequenceBeforeItsText)
{
    record(VYX_DebugUnit_NMOS);
    const int kMessages = 4000;  // under one ring turn: no slot is reused
    std::atomic<bool> done{false};
    std::thread writer([&] {
        for (int n = 1; n <= kMessages; ++n)
            VYXDebug::ReportFormatted(VYX_DebugUnit_NMOS, 7, "w.cpp", n, "message %d", n);
        done = true;
    });
    int checked = 0;
    int mismatches = 0;
    uint64_t next = 1;
    // Reads along while the writer runs, taking the messages in order. next moves on only when its
    // slot holds exactly that number, so an unfinished slot is looked at again.
    while (next <= static_cast<uint64_t>(kMessages)) {
        const uint32_t index = static_cast<uint32_t>(next & 0xFFF);
        if (viewer.slotU64(index, kMsgSequence) == next) {
            // The writer passes n as the line too, so both text and line must belong to the number
            // just seen.
            if (viewer.slotText(index, kMsgText) != "message " + std::to_string(next) ||
                viewer.slotU32(index, kMsgLine) != next)
                ++mismatches;
            ++checked;
            ++next;
        } else if (done && viewer.slotU64(index, kMsgSequence) != next) {
            // The slot was read a second time after done was seen, because the writer may have
            // filled it between the first look and its end. If the number is still missing it will
            // not come, and the loop ends instead of spinning forever.
            break;
        }
    }
    writer.join();
    EXPECT_EQ(0, mismatches);
    // After an early break mismatches could still be 0; this count makes the test fail then.
    EXPECT_EQ(kMessages, checked);
}

TEST_F(VYXDebugTest, ReportsFromManyThreadsAllLand)
{
    record(VYX_DebugUnit_NMOS);
    std::vector<std::thread> threads;
    // 4 threads with 500 reports each make 2000 messages, fewer than the 4096 slots, so none is
    // overwritten before the check.
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < 500; ++i)
                VYXDebug::ReportFormatted(VYX_DebugUnit_NMOS, 7, "t.cpp", t, "t%d-%d", t, i);
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(2000u, viewer.u64(kMessageCounter));
    EXPECT_EQ(2000u, viewer.u64(kWritten));
    // Each slot from 1 to 2000 must hold its own number, so no two threads were given the same one
    // and none was left unwritten.
    for (uint32_t seq = 1; seq <= 2000; ++seq)
        ASSERT_EQ(seq, viewer.slotU64(seq & 0xFFF, kMsgSequence));
}

// A separate process that opens the block by name writes into the same ring.
TEST(VYXDebugProcesses, SecondProcessSeesTheSameBlock)
{
    // Set before the fork, so that the child inherits the same namespace and finds the same block.
    useProcessNamespace();
    VYXDebug::Close(false);  // the child must attach by name, not inherit
    // Holds the child back until the parent has the block open with a client and the unit on. A
    // report made before that would not be recorded.
    int go[2];
    ASSERT_EQ(0, pipe(go));
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // While the child held this end itself, its read could not see end of file if the parent
        // went away.
        close(go[1]);
        char c = 0;
        // The exit codes tell the failed step: 2 for the signal from the parent, 3 for attaching.
        if (read(go[0], &c, 1) != 1)
            _exit(2);
        if (VYXDebug::Open(false) != VYX_STATUS_SUCCESS)
            _exit(3);
        VYXDebug::Report(VYX_DebugUnit_NMOS, 6, "child.cpp", 7, "from the child");
        VYXDebug::Close(false);
        // Leaves without returning into gtest, which would run the remaining tests a second time
        // in the child.
        _exit(0);
    }
    close(go[0]);
    {
        Viewer viewer;
        ASSERT_TRUE(viewer.ok());
        viewer.addClient();
        viewer.setUnit(VYX_DebugUnit_NMOS, 1);
        ASSERT_EQ(1, write(go[1], "g", 1));
        close(go[1]);
        int status = 0;
        ASSERT_EQ(child, waitpid(child, &status, 0));
        // The exit code has a meaning only if the child was not ended by a signal.
        ASSERT_TRUE(WIFEXITED(status));
        ASSERT_EQ(0, WEXITSTATUS(status));
        EXPECT_EQ(1u, viewer.slotU64(1, kMsgSequence));
        EXPECT_EQ("from the child", viewer.slotText(1, kMsgText));
        // The stored process id shows that the child wrote this slot, not the parent.
        EXPECT_EQ(static_cast<uint64_t>(child), viewer.slotU64(1, kMsgPid));
        EXPECT_EQ(1, viewer.i32(kClientCount)) << "the child's attach must not reinitialise the block";
        VYXDebug::Close(false);
    }
}

// A block of this name that was there before the process attached: another
// user's, set up as a viewer would (a client counted, units on) so that what
// this process reports lands where they read it, or this user's own from an
// earlier run. Only the own one is used; without it the process goes on with
// no shared view and its reports go nowhere.
struct EarlierBlockCase {
    // anotherUser gives the block to user id 65534, mode sets its permission bits, and used tells
    // whether Open must accept it.
    const char* name;
    bool anotherUser;
    mode_t mode;
    bool used;
};

// Owner and mode both count: a block of this user's own with mode 0666 is refused as well, and
// just the one that is both own and 0600 is used.
const EarlierBlockCase kEarlierBlockCases[] = {
    {"another_users_open_to_all", true, 0666, false},
    {"another_users_private", true, 0600, false},
    {"own_but_open_to_all", false, 0666, false},
    {"own_from_an_earlier_run", false, 0600, true},
};

// Has no Viewer, because the prepared block must exist before anything attaches under its name.
// The test reads it through a mapping of its own.
class EarlierBlock : public ::testing::TestWithParam<EarlierBlockCase> {
protected:
    void SetUp() override
    {
        useProcessNamespace();
        VYXDebug::Close(false);
        processNamespace = std::getenv("VYX_SHM_NAMESPACE");
        // The suffix gives these cases a block name apart from the one the other tests of this
        // process use.
        setenv("VYX_SHM_NAMESPACE", (processNamespace + "-earlier").c_str(), 1);
        // Worked out after the namespace is changed, so that it names the object Open will look
        // for. On Linux, shared memory objects appear as files in /dev/shm.
        path = "/dev/shm" + objectName("vyx-shm-debug");
    }
    void TearDown() override
    {
        VYXDebug::Close(false);
        // Still null when the case was skipped before the mapping was made.
        if (block)
            munmap(block, kTotalSize);
        unlink(path.c_str());
        // The environment outlives the fixture, so later tests need the old namespace back.
        setenv("VYX_SHM_NAMESPACE", processNamespace.c_str(), 1);
    }

    std::string processNamespace;
    std::string path;
    uint8_t* block = nullptr;
};

TEST_P(EarlierBlock, IsUsedOnlyWhenItIsThisUsersOwn)
{
    const EarlierBlockCase& c = GetParam();
    if (c.anotherUser && geteuid() != 0)
        GTEST_SKIP() << "giving a block to another user needs root";
    // O_EXCL makes the test fail on a leftover object instead of quietly using it.
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0) << strerror(errno);
    // The size HeaderOfANewBlock expects. The new file reads as zeros, so the written counter
    // starts at 0.
    ASSERT_EQ(0, ftruncate(fd, 4706304));
    block = static_cast<uint8_t*>(mmap(nullptr, kTotalSize, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0));
    ASSERT_NE(MAP_FAILED, static_cast<void*>(block));
    // Magic and version are those of a valid block, so a refusal cannot come from the version
    // check.
    const uint32_t header[] = {0x44425547u, 110};
    memcpy(block, header, sizeof header);
    const int32_t oneClient = 1;
    memcpy(block + kClientCount, &oneClient, 4);
    const uint32_t on = 1;
    // With a client counted and this unit on, a report that did get through would raise the
    // written counter.
    memcpy(block + kUnitFlags + 4 * VYX_DebugUnit_NMOS, &on, 4);
    ASSERT_TRUE(!c.anotherUser || fchown(fd, 65534, 65534) == 0);
    // Set explicitly because the mode given to open() is reduced by the umask, which often takes
    // write access away from others.
    ASSERT_EQ(0, fchmod(fd, c.mode));
    // The mapping stays valid without the descriptor.
    close(fd);

    // A refusal is announced on stderr, while attaching to the own block must print nothing.
    testing::internal::CaptureStderr();
    const VYXStatus opened = VYXDebug::Open(false);
    const std::string err = testing::internal::GetCapturedStderr();
    VYXDebug::Report(VYX_DebugUnit_NMOS, 6, "store.cpp", 1, "store at /root/.config/VYX/");
    // Read from the test's own mapping, which shows the block whether or not VYXDebug attached to
    // it.
    const uint64_t written = __atomic_load_n(reinterpret_cast<uint64_t*>(block + kWritten), __ATOMIC_SEQ_CST);
    if (c.used) {
        EXPECT_EQ(VYX_STATUS_SUCCESS, opened);
        EXPECT_EQ(1u, written);
        EXPECT_EQ("", err);
        return;
    }
    EXPECT_EQ(VYX_STATUS_FAIL, opened);
    EXPECT_EQ(0u, written) << "a report must not reach a block someone else may read";
    EXPECT_FALSE(VYXDebug::IsActive(VYX_DebugUnit_NMOS));
    // The message must name the refused object; the reason that follows "it " is not compared.
    EXPECT_NE(std::string::npos, err.find("'" + path + "' refused: it ")) << err;
}

INSTANTIATE_TEST_SUITE_P(VYXDebug, EarlierBlock, ::testing::ValuesIn(kEarlierBlockCases),
                         [](const auto& param) { return std::string(param.param.name); });

}  // namespace
