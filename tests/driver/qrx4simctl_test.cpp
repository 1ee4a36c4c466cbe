// qrx4sim-ctl and this test are two processes on one card: what one changes
// through the shared state, the other must see.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <tuple>

#include "tests/driver/simfixture.h"
#include "tests/driver/simstatefile.h"
#include "vyxqrx4/src/card/qrx4card.h"
#include "vyxqrx4/src/vocab/qrx4registernumbers.h"
#include "vyxqrx4/src/win/qrx4windriverinterface.h"

namespace {

// Gives every test one configured card backed by a state file. That file is what the tool's
// process and this one have in common, so the tests can change the card on one side and check it
// on the other.
class SimCtl : public SimStateFileTest {
protected:
    void SetUp() override { ConfigureWithStateFile("{\"deviceId\": \"0x10646706\", \"serial\": \"1A234567\"}"); }
};

TEST_F(SimCtl, ToolSeesTheRequestsThatOpenedTheCard) {
    CQRX4WinDriverInterface card;
    ASSERT_TRUE(card.Open(0));
    EXPECT_EQ(0x10646706, int32_t(card.GetDeviceID()));
    std::string out;
    ASSERT_EQ(0, Ctl("log 0 50", &out)) << out;
    // Opening the card reads registers 50 and 10000, so both must already be in the log without
    // any request from the test itself. The 40 bytes in and out are the size of one register
    // request.
    EXPECT_NE(std::string::npos, out.find("code=0x221800 in=40 out=40 ok read reg=50 ")) << out;
    EXPECT_NE(std::string::npos, out.find("read reg=10000 ")) << out;
    ASSERT_EQ(0, Ctl("list", &out)) << out;
    EXPECT_NE(std::string::npos, out.find("card 0: deviceId=0x10646706 serial=1A234567")) << out;
}

TEST_F(SimCtl, PokeFromTheToolIsReadByTheProgram) {
    CQRX4WinDriverInterface card;
    ASSERT_TRUE(card.Open(0));
    // Link 1 is bit 30 of this register and link 2 is bit 31. The poke leaves only link 2 up;
    // bringing link 1 up must then add its bit and keep the other: 0x80000000 | 0x40000000 =
    // 0xC0000000.
    ASSERT_EQ(0, Ctl("poke 0 0x4001A 0x80000000"));
    uint32_t v = 0;
    ASSERT_TRUE(card.ReadRegister(0x4001A, v));
    EXPECT_EQ(0x80000000u, v);
    ASSERT_EQ(0, Ctl("link 0 1 up"));
    ASSERT_TRUE(card.ReadRegister(0x4001A, v));
    EXPECT_EQ(0xC0000000u, v);
}

TEST_F(SimCtl, WriteFromTheProgramIsPeekedByTheTool) {
    CQRX4WinDriverInterface card;
    ASSERT_TRUE(card.Open(0));
    // The program writes through a driver request while the tool looks at the shared state, so a
    // value kept only in this process would not show up.
    ASSERT_TRUE(card.WriteRegister(10189, 0x5));
    std::string out;
    ASSERT_EQ(0, Ctl("peek 0 10189", &out));
    EXPECT_NE(std::string::npos, out.find("= 0x00000005")) << out;
}

TEST_F(SimCtl, FaultInjectedByTheToolRefusesTheProgramsRequest) {
    CQRX4WinDriverInterface card;
    ASSERT_TRUE(card.Open(0));
    // The fault lives in the shared state, so it takes effect on a card that is already open, and
    // clearing it restores the same register without opening the card again.
    ASSERT_EQ(0, Ctl("fault 0 fail-read 600"));
    uint32_t v = 0;
    EXPECT_FALSE(card.ReadRegister(600, v));
    ASSERT_EQ(0, Ctl("fault 0 clear"));
    EXPECT_TRUE(card.ReadRegister(600, v));
    // A misspelt fault must end in a failing exit status; otherwise a test would go on believing
    // that its fault was set.
    EXPECT_NE(0, Ctl("fault 0 no-such-fault"));
}

// Link 1's transmit destination port, banked, and its source port beside it.
const uint32_t kHungReg = kRegTxVideoBlockLink1 + kRegTxBlockDestPort;
const uint32_t kOtherReg = kRegTxVideoBlockLink1 + kRegTxBlockSourcePort;
// Every wait in the hang tests is bounded by half of this, 10 s. An answer that came only because
// the 20 s hang ran out would therefore arrive too late to pass.
const uint32_t kHangMs = 20000;

// One of the card library's ways of reading a register, each a request of its own.
struct ReadPathCase {
    // Becomes the first half of the test's name, so it may hold only letters, digits and
    // underscores.
    const char* name;
    // Reads reg on this path; false when the read failed.
    bool (*read)(CQRX4Card& card, uint32_t reg, uint32_t& value);
    std::string logged;  // how the tool's log shows the request
};

// The lambdas capture nothing, which lets them convert to the plain function pointer in the case.
// A single read is logged with its register number, while the list and banked reads are looked for
// by the type of their record.
const ReadPathCase kReadPaths[] = {
    {"register", [](CQRX4Card& card, uint32_t reg, uint32_t& value) { return card.ReadRegister(reg, value); },
     "read reg=" + std::to_string(kHungReg)},
    {"list",
     [](CQRX4Card& card, uint32_t reg, uint32_t& value) {
         // The register under test stands second, behind one that is not hung, so a hang must hold
         // the whole list even when it does not start with the hung register.
         QRX4RegisterRecords records = {QRX4RegisterRecord(kRegBoardID, 0), QRX4RegisterRecord(reg, 0)};
         const bool ok = card.ReadRegisters(records);
         value = records[1].value;
         return ok;
     },
     "'regR'"},
    {"banked",
     [](CQRX4Card& card, uint32_t reg, uint32_t& value) {
         // The bank selection and the read travel in one request, and the answer comes back in the
         // value field of target. Bank 0 is selected.
         QRX4RegisterRecord target(reg, 0);
         const bool ok =
             card.BankSelectReadRegister(QRX4RegisterRecord(kRegTxVideoBlockLink1 + kRegTxBlockBank, 0), target);
         value = target.value;
         return ok;
     },
     "'bnkS'"},
};

// What the tool does to a hang-read fault that holds a read.
struct ReleaseCase {
    // Becomes the second half of the test's name, after the read path's.
    const char* name;
    std::string fault;  // the arguments after "fault CARD"
};

// Three ways for the fault to stop applying to the hung register: switched off, moved to another
// register, or cleared together with all other faults. Each must let the waiting read go.
const ReleaseCase kReleases[] = {
    {"off", "hang-read none"},
    {"another_in_its_place", "hang-read " + std::to_string(kOtherReg) + " " + std::to_string(kHangMs)},
    {"all_cleared", "clear"},
};

// Combines each read path with each release, 3 * 3 = 9 tests, because the paths are separate
// requests and each has to notice every kind of release.
class SimHangRead : public SimCtl,
                    public ::testing::WithParamInterface<std::tuple<ReadPathCase, ReleaseCase>> {};

// A read of the hung register is answered only once the fault changes, with what the card held
// when asked; another register's read is not held.
TEST_P(SimHangRead, IsAnsweredOnceTheFaultChangesWithTheValueAskedFor) {
    const ReadPathCase& path = std::get<0>(GetParam());
    CQRX4Card card(0);
    ASSERT_TRUE(card.IsOpen());
    const std::string hung = std::to_string(kHungReg);
    // 6100 is what the card holds when the read is asked. It is changed to 7200 while the read
    // waits, so the final value tells which moment the answer was taken from.
    ASSERT_EQ(0, Ctl("poke 0 " + hung + " 6100"));
    ASSERT_EQ(0, Ctl("fault 0 hang-read " + hung + " " + std::to_string(kHangMs)));
    uint32_t value = 0;
    // Shows that the fault is tied to one register: the neighbour's read has to return in under 10
    // s, although the fault is already set.
    const auto otherAsked = std::chrono::steady_clock::now();
    EXPECT_TRUE(path.read(card, kOtherReg, value));
    EXPECT_LT(std::chrono::steady_clock::now() - otherAsked, std::chrono::milliseconds(kHangMs / 2));

    // Taken after the read of the other register and before the thread starts, so the next growth
    // of the log comes from the hung read.
    const uint64_t before = SimLogCount();
    std::mutex answerMutex;  // guards answered and ok
    std::condition_variable answerWake;
    bool answered = false, ok = false;
    // The read blocks, so it needs a thread of its own. The thread uses the test's locals by
    // reference, and therefore must be joined before the test returns.
    std::thread reader([&] {
        const bool read = path.read(card, kHungReg, value);
        // Locked only after the read has returned. Taking the mutex earlier would keep the test
        // from looking at answered while the read is held.
        std::lock_guard<std::mutex> lock(answerMutex);
        ok = read;
        answered = true;
        answerWake.notify_all();
    });
    // Logged under the card's lock before the late answer: the read is at the card.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // The deadline keeps a read that never reaches the card from stopping the test here for good;
    // the checks that follow then report it.
    while (SimLogCount() == before && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::string log;
    // From here until the join the checks are EXPECT and not ASSERT. An ASSERT would leave the
    // function with the thread still joinable, and destroying such a std::thread ends the whole
    // program.
    EXPECT_EQ(0, Ctl("log 0 1", &log));
    EXPECT_NE(std::string::npos, log.find(path.logged)) << log;
    // The tool shows the read held, so a test can wait for it.
    std::string list;
    EXPECT_EQ(0, Ctl("list", &list));
    EXPECT_NE(std::string::npos, list.find(" late=1 ")) << list;
    // Changes the register under the waiting read. An answer computed at release time would bring
    // back 7200 and fail the comparison with 6100.
    EXPECT_EQ(0, Ctl("poke 0 " + hung + " 7200"));
    {
        // By now the read was logged, listed as late and overtaken by a poke, and it still must
        // not have returned.
        std::lock_guard<std::mutex> lock(answerMutex);
        EXPECT_FALSE(answered);
    }
    // Only now does the fault change, in the way this case describes.
    EXPECT_EQ(0, Ctl("fault 0 " + std::get<1>(GetParam()).fault));
    {
        std::unique_lock<std::mutex> lock(answerMutex);
        // The predicate covers an answer that arrived before the wait began, whose notification
        // would otherwise be missed.
        EXPECT_TRUE(answerWake.wait_for(lock, std::chrono::milliseconds(kHangMs / 2), [&] { return answered; }));
    }
    // The reader writes value without holding answerMutex, so the join is what makes it correct to
    // read value below.
    reader.join();
    EXPECT_TRUE(ok);
    EXPECT_EQ(6100u, value);
    // The count of held answers has to fall back to 0 once the read is answered, or a later test
    // waiting for late=1 would be misled.
    EXPECT_EQ(0, Ctl("list", &list));
    EXPECT_NE(std::string::npos, list.find(" late=0 ")) << list;
}

INSTANTIATE_TEST_SUITE_P(SimCtl, SimHangRead, ::testing::Combine(::testing::ValuesIn(kReadPaths),
                                                                 ::testing::ValuesIn(kReleases)),
                         [](const auto& param) {
                             // Joins the two names, as in "register_off" or "banked_all_cleared".
                             return std::string(std::get<0>(param.param).name) + "_" +
                                    std::get<1>(param.param).name;
                         });

TEST_F(SimCtl, TransmitBlockMadeBusyByTheToolStaysBusy) {
    CQRX4WinDriverInterface card;
    ASSERT_TRUE(card.Open(0));
    // The tool takes the first register of link 2's video block; the status register read below is
    // the one after it, with the busy flag in bit 1.
    ASSERT_EQ(0, Ctl("fault 0 tx-busy 0x84C00"));
    uint32_t v = 0;
    // Read twice because an ordinary stop shows busy for a single status read. Only the second
    // busy answer proves that the fault keeps the block busy.
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(card.ReadRegister(0x84C01, v));
        EXPECT_EQ(2u, v & 2);
    }
    // Link 1's video block has to stay idle, since the fault names one block and not all of them.
    ASSERT_TRUE(card.ReadRegister(0x84001, v));
    EXPECT_EQ(0u, v & 2);
    ASSERT_EQ(0, Ctl("fault 0 tx-busy none"));
    ASSERT_TRUE(card.ReadRegister(0x84C01, v));
    EXPECT_EQ(0u, v & 2);
    // Only the blocks' first registers name them.
    EXPECT_NE(0, Ctl("fault 0 tx-busy 0x84C01"));
    // Without a block or "none" the command is incomplete and must fail.
    EXPECT_NE(0, Ctl("fault 0 tx-busy"));
}

TEST_F(SimCtl, VirtualDataRoundTripsBetweenProcesses) {
    // The data is given as hexadecimal digits, so "0a1b2c" is stored as 3 bytes.
    ASSERT_EQ(0, Ctl("vdata-set 0 nt13 0a1b2c"));
    CQRX4WinDriverInterface card;
    ASSERT_TRUE(card.Open(0));
    std::string out;
    ASSERT_EQ(0, Ctl("vdata 0", &out));
    // The tag is shown as text and as a number with the first character in the highest byte: 'n'
    // 6e, 't' 74, '1' 31, '3' 33.
    EXPECT_NE(std::string::npos, out.find("'nt13' 0x6e743133 3 bytes")) << out;
    ASSERT_EQ(0, Ctl("vdata-dump 0 nt13", &out));
    EXPECT_EQ("0a1b2c\n", out);
    // Nothing was stored under this tag, which must be reported as a failure and not dumped as an
    // empty block.
    EXPECT_NE(0, Ctl("vdata-dump 0 rv13"));
}

TEST_F(SimCtl, CardKeepsItsStateAcrossAProgramRestart) {
    {
        // The inner block destroys the interface before the driver is configured again, so the
        // first program's use of the card is over.
        CQRX4WinDriverInterface card;
        ASSERT_TRUE(card.Open(0));
        ASSERT_TRUE(card.WriteRegister(10189, 0x9));
    }
    std::string error;
    // Configuring again with the same file must take up the existing state and not reset the card,
    // or the 9 written above would be lost.
    ASSERT_TRUE(QRX4SimDriver::Instance().Configure(config, error)) << error;  // as a new start would
    CQRX4WinDriverInterface card;
    ASSERT_TRUE(card.Open(0));
    uint32_t v = 0;
    ASSERT_TRUE(card.ReadRegister(10189, v));
    EXPECT_EQ(9u, v);
}

TEST_F(SimCtl, RebootRestartsTheReadinessDelay) {
    CQRX4WinDriverInterface card;
    ASSERT_TRUE(card.Open(0));
    ASSERT_TRUE(card.IsDeviceReady(true));
    // A delay of 60 s is far longer than the test takes, so the card cannot become ready by itself
    // between the reboot and the check after it.
    ASSERT_EQ(0, Ctl("fault 0 ready-after 60000"));
    ASSERT_EQ(0, Ctl("reboot 0"));
    EXPECT_FALSE(card.IsDeviceReady(true));
    // Readiness is worked out from the present delay, so setting it to 0 makes the card ready
    // without another reboot.
    ASSERT_EQ(0, Ctl("fault 0 ready-after 0"));
    EXPECT_TRUE(card.IsDeviceReady(true));
}

// peek showed 0 and poke had no effect for the identity registers, which the
// card answers from its identity rather than from its register table.
TEST_F(SimCtl, IdentityRegistersPeekAndPokeAsTheCardAnswers) {
    std::string out;
    ASSERT_EQ(0, Ctl("peek 0 50", &out));
    EXPECT_NE(std::string::npos, out.find("= 0x10646706")) << out;
    ASSERT_EQ(0, Ctl("peek 0 10000", &out));
    EXPECT_NE(std::string::npos, out.find("= 0x04410129")) << out;
    CQRX4WinDriverInterface card;
    ASSERT_TRUE(card.Open(0));
    // The poked identity differs from the configured one in its last digit, enough to show that
    // the open card answers with the new value.
    ASSERT_EQ(0, Ctl("poke 0 50 0x10646707"));
    EXPECT_EQ(0x10646707, int32_t(card.GetDeviceID()));  // read again on every call
}

TEST_F(SimCtl, UnknownCardAndMissingStateFail) {
    // Only card 0 is configured.
    EXPECT_NE(0, Ctl("peek 3 50"));
    std::string out;
    // Runs the tool directly because this case needs a state path of its own, one where no file
    // exists.
    const std::string cmd = std::string(QRX4SIM_CTL_PATH) + " --state " + folder + "/none list 2>&1";
    EXPECT_NE(0, system(cmd.c_str()));
}

}  // namespace

namespace {

// The state file steers the cards a program drives and is written through its mapping: one
// that another user (uid 65534 here) can change or swap is not used, by the program nor the
// tool.
struct ForeignStateCase {
    // Becomes the test's name.
    const char* name;
    // Changes the state file (in its folder) as the other user could; outside is a root-only
    // folder of the test's.
    bool (*change)(const std::string& folder, const std::string& state, const std::string& outside);
    // Text that both the driver's error and the tool's output must contain, so that a refusal for
    // some other reason does not pass.
    const char* why;
};

// Each row spoils one property and leaves the others acceptable, so each check has to work by
// itself. The functions return false when a system call fails, which stops the test before it
// judges an unchanged file.
const ForeignStateCase kForeignStates[] = {
    {"folder_owned_by_another_user",
     [](const std::string& folder, const std::string&, const std::string&) {
         return chown(folder.c_str(), 65534, 65534) == 0;
     },
     "is owned by uid 65534"},
    {"folder_sticky_and_writable_by_all",
     [](const std::string& folder, const std::string&, const std::string&) {
         // The sticky bit keeps users from removing or renaming each other's files in the folder,
         // but the folder must be refused nevertheless.
         return chmod(folder.c_str(), 01777) == 0;
     },
     "is writable by group or others"},
    {"state_owned_by_another_user",
     [](const std::string&, const std::string& state, const std::string&) {
         return chown(state.c_str(), 65534, 65534) == 0;
     },
     "is owned by uid 65534"},
    {"state_writable_by_others",
     [](const std::string&, const std::string& state, const std::string&) { return chmod(state.c_str(), 0666) == 0; },
     "is writable by group or others"},
    {"state_a_link_to_a_root_only_file",
     [](const std::string&, const std::string& state, const std::string& outside) {
         // The real state file moves to a folder that only root can enter and keeps its owner and
         // mode. A check that followed the link would find nothing wrong, so the link itself has
         // to be noticed.
         const std::string target = outside + "/cards.state";
         return std::rename(state.c_str(), target.c_str()) == 0 && symlink(target.c_str(), state.c_str()) == 0 &&
                lchown(state.c_str(), 65534, 65534) == 0;
     },
     "is a symbolic link"},
    {"state_a_fifo",
     [](const std::string&, const std::string& state, const std::string&) {
         // The FIFO is created with mode 0600 by the running user, so its owner and permissions
         // pass and only its type is left to refuse.
         return std::remove(state.c_str()) == 0 && mkfifo(state.c_str(), 0600) == 0;
     },
     "is not a regular file"},
};

class SimForeignState : public SimStateFileTest, public ::testing::WithParamInterface<ForeignStateCase> {};

TEST_P(SimForeignState, IsRefusedByTheDriverAndTheTool) {
    const ForeignStateCase& c = GetParam();
    if (geteuid() != 0)
        GTEST_SKIP() << "giving a file to another user needs root";
    // Leaves a valid state file for the case to change. Unconfigure then ends the driver's use of
    // it, so the Configure below has to judge the file as it stands after the change.
    ConfigureWithStateFile("{\"deviceId\": \"0x10646706\", \"serial\": \"1A234567\"}");
    QRX4SimDriver::Instance().Unconfigure();
    // mkdtemp overwrites the X characters in place, so this must be a writable array. The folder
    // it makes is open to its owner alone.
    char outside[] = "/tmp/qrx4simctl-outside-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(outside));
    ASSERT_TRUE(c.change(folder, state, outside));
    std::string error;
    EXPECT_FALSE(QRX4SimDriver::Instance().Configure(config, error));
    EXPECT_NE(std::string::npos, error.find(c.why)) << error;
    // The message must name the state file too, even when the folder is what was refused.
    EXPECT_NE(std::string::npos, error.find(state)) << error;
    EXPECT_EQ(0u, QRX4SimDriver::Instance().ConfiguredCardCount());
    std::string out;
    EXPECT_NE(0, Ctl("list", &out)) << out;
    EXPECT_NE(std::string::npos, out.find(c.why)) << out;
    // Only the link case puts a file here; for the others the removal fails harmlessly. The folder
    // has to be empty before rmdir can delete it.
    const std::string target = std::string(outside) + "/cards.state";
    std::remove(target.c_str());
    rmdir(outside);
    // Undoes the mode 01777 that one of the cases gives the folder.
    chmod(folder.c_str(), 0700);
}

INSTANTIATE_TEST_SUITE_P(SimCtl, SimForeignState, ::testing::ValuesIn(kForeignStates),
                         [](const auto& param) { return std::string(param.param.name); });

// A relative state file is the configuration's own: found beside it, from whatever folder a
// program or the tool starts in.
TEST_F(SimCtl, ARelativeStateFileIsBesideItsConfiguration) {
    // Drops the fixture's configuration before its file is rewritten with a relative state path.
    QRX4SimDriver::Instance().Unconfigure();
    std::ofstream(config) << "{\"stateFile\": \"beside.state\", \"cards\": [{\"deviceId\": \"0x10646706\", "
                             "\"serial\": \"1A234567\"}]}";
    char elsewhere[] = "/tmp/qrx4simctl-cwd-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(elsewhere));
    char cwd[4096];
    ASSERT_NE(nullptr, getcwd(cwd, sizeof cwd));
    // Moves away from the configuration's folder, so that a state file resolved against the
    // working directory would appear here and give itself away.
    ASSERT_EQ(0, chdir(elsewhere));
    std::string error;
    const bool configured = QRX4SimDriver::Instance().Configure(config, error);
    // Has to be asked before going back, because the name is relative to the working directory.
    const bool inCwd = access("beside.state", F_OK) == 0;
    // The working directory belongs to the whole process. It is restored before the results are
    // checked, so a failed check cannot leave later tests in a folder that is about to go.
    ASSERT_EQ(0, chdir(cwd));
    EXPECT_TRUE(configured) << error;
    EXPECT_FALSE(inCwd);
    const std::string beside = folder + "/beside.state";
    EXPECT_EQ(0, access(beside.c_str(), F_OK));
    // The tool gets only the configuration's path and must work out the same state file from it by
    // itself.
    const std::string cmd = std::string(QRX4SIM_CTL_PATH) + " --config " + config + " list 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(nullptr, p);
    char buf[4096];
    // One byte is kept back for the terminating zero, since the buffer is searched as a C string.
    const size_t n = fread(buf, 1, sizeof buf - 1, p);
    buf[n] = '\0';
    EXPECT_EQ(0, WEXITSTATUS(pclose(p))) << buf;
    EXPECT_NE(nullptr, std::strstr(buf, "card 0: deviceId=0x10646706")) << buf;
    std::remove(beside.c_str());
    // Exists only if the path was resolved wrongly; removing it lets rmdir succeed in that case as
    // well.
    std::remove((std::string(elsewhere) + "/beside.state").c_str());
    rmdir(elsewhere);
}

}  // namespace
