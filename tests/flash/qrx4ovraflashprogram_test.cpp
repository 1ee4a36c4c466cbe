// The main-flash programmer against a simulated card whose flash keeps NOR
// rules and refuses commands out of order.

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "tests/card/cardfixture.h"
#include "tests/driver/simfixture.h"
#include "tests/flash/flashfixture.h"
#include "vyxqrx4/src/firmware/qrx4ovraflashprogram.h"
#include "vyxqrx4/src/linux/sim/qrx4simcard.h"
#include "vyxqrx4/src/linux/sim/qrx4simdriver.h"
#include "vyxqrx4/src/linux/sim/qrx4simflash.h"

namespace {

const uint32_t kOvra3G = 0x10294700;   // SPI flash version 2, no force reload
const uint32_t kOvra4 = 0x10518400;    // version 3: bank commands, force reload
const uint32_t kPelkor1 = 0x10244800;  // version 1
const uint32_t kVersion5 = 0x10798400;
// FlashRun puts this value in register 10640 and expects it in register 50 after a run on a device
// that reloads.
const uint32_t kReloadedID = 0x10518450;

// One progress report. In the runs below a failed erase ends in state 0, state 3 counts pages and
// state 4 counts 32-bit words.
struct Step {
    uint32_t state, done, size;
    bool operator==(const Step& o) const { return state == o.state && done == o.done && size == o.size; }
};

class RecordingProgress : public CQRX4FlashProgress {
public:
    bool Progress(uint32_t state, uint32_t done, uint32_t size) override {
        steps.push_back(Step{state, done, size});
        return true;
    }
    // Runs of the same state shrink to one entry, so reports in states 0, 0, 3, 3, 4 give 0, 3, 4.
    // A state that came back later would appear a second time.
    std::vector<uint32_t> States() const {
        std::vector<uint32_t> out;
        for (const Step& s : steps)
            if (out.empty() || out.back() != s.state)
                out.push_back(s.state);
        return out;
    }
    // Repeated reports of the same count shrink to one, so the result does not depend on how often
    // a position is reported.
    std::vector<uint32_t> DoneIn(uint32_t state) const {
        std::vector<uint32_t> out;
        for (const Step& s : steps)
            if (s.state == state && (out.empty() || out.back() != s.done))
                out.push_back(s.done);
        return out;
    }
    std::vector<Step> steps;
};

std::vector<uint8_t> Contents(uint32_t address, uint32_t count) {
    std::vector<uint8_t> out;
    // The lambda fills out by reference while WithCard runs it, so the bytes are a copy and stay
    // valid after the card changes.
    QRX4SimDriver::Instance().WithCard(0, [&](QRX4SimCard& c) { out = QRX4SimFlash::Contents(c, false, address, count); });
    return out;
}

// A bitfile of exactly length bytes.
std::vector<uint8_t> BitfileOf(size_t length) {
    BitSpec spec;
    const size_t header = BitHeader(spec).size();
    spec.program = SyncProgram(0, 64);
    // The length has to cover the header and the 64 bytes of the sync program: with less, resize
    // would cut that program, and below the header size the unsigned subtraction would wrap.
    spec.program.resize(length - header, 0x3C);
    // Bytes from index 64 on get a changing pattern in place of the constant fill; index 64 gives
    // 449 modulo 256, which is 0xC1. Data written to the wrong word then shows in a comparison.
    for (size_t i = 64; i < spec.program.size(); ++i)
        spec.program[i] = uint8_t(i * 7 + 1);
    std::vector<uint8_t> bytes = BitBytes(spec);
    // The header was measured with an empty program, so this confirms that its size did not change
    // with the program.
    EXPECT_EQ(length, bytes.size());
    return bytes;
}

class FlashProgram : public SimCardTest {
protected:
    void TearDown() override {
        // The programmer goes first, while the simulated card it has open still exists.
        program.reset();
        SimCardTest::TearDown();
    }
    // Sets up card 0 with the given device and chip and opens a programmer on it. The text of
    // extra is placed inside the registers object behind the chip ID, so it has to start with a
    // comma.
    void Open(uint32_t deviceID, uint32_t chip, const std::string& extra = std::string()) {
        // The old programmer is released before the cards are configured anew.
        program.reset();
        ConfigureCards({"\"deviceId\": \"" + Hex8(deviceID) + "\", \"serial\": \"5A234567\", \"registers\": {\"" +
                        Hex8(QRX4SimFlash::kRegMainChipID) + "\": \"" + Hex8(chip) + "\"" + extra + "}"});
        program.reset(new CQRX4OvraFlashProgram(0));
        ASSERT_TRUE(program->IsOpen());
        program->SetQuietMode();
        // The programmer keeps a pointer to a member of the fixture, and TearDown releases the
        // programmer before that member is destroyed.
        program->SetProgress(&progress);
    }
    TempFolder folder;
    RecordingProgress progress;
    std::unique_ptr<CQRX4OvraFlashProgram> program;
};

// Expected layout of one chip: block 0 is the main block, block 1 the fail-safe block. In the
// first row 128 sectors of 0x10000 bytes make 0x800000, just where the fail-safe block starts; its
// 124 sectors leave the last 0x40000 bytes out. In the version 3 row both blocks have offset 0, so
// the offset alone does not tell them apart.
struct LayoutCase {
    const char* name;
    uint32_t device, chip;
    uint32_t mainCount, failSafeCount, failSafeBase, sectorSize;
};
const LayoutCase kLayouts[] = {
    {"Version2Chip012018", kOvra3G, 0x012018, 128, 124, 0x800000, 0x10000},
    {"Version2Chip202018", kOvra3G, 0x202018, 32, 31, 0x800000, 0x40000},
    {"Version1ChipEF4018", kPelkor1, 0xEF4018, 64, 63, 0xC00000, 0x10000},
    {"Version3Chip010219", kOvra4, 0x010219, 256, 252, 0, 0x10000},
};

class FlashLayout : public FlashProgram, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(FlashLayout, IdentifiedChipGivesTheBlocks) {
    const LayoutCase& c = GetParam();
    Open(c.device, c.chip);
    EXPECT_EQ(c.chip, program->FlashID());
    EXPECT_EQ(c.sectorSize, program->SectorSize());
    EXPECT_EQ(0u, program->BlockBaseOffset(0));
    EXPECT_EQ(c.mainCount, program->BlockSectorCount(0));
    EXPECT_EQ(c.failSafeBase, program->BlockBaseOffset(1));
    EXPECT_EQ(c.failSafeCount, program->BlockSectorCount(1));
    // A block number other than 0 and 1 gives a count of one sector.
    EXPECT_EQ(1u, program->BlockSectorCount(5));
}

// The generator takes the test name from the table. GoogleTest wants such names unique and made of
// letters and digits, which is why the names in these tables have no underscores.
INSTANTIATE_TEST_SUITE_P(Chips, FlashLayout, ::testing::ValuesIn(kLayouts),
                         [](const ::testing::TestParamInfo<LayoutCase>& i) { return std::string(i.param.name); });

TEST_F(FlashProgram, UnknownChipIsNotRecognized) {
    Open(kOvra3G, 0x123456);
    EXPECT_EQ(0u, program->FlashSize());
    // The bitfile itself is valid, so the refusal can come from the unknown chip alone.
    const std::string path = folder.Write("design.bit", BitfileOf(512));
    std::ostringstream messages;
    EXPECT_FALSE(program->SetBitFile(path, messages, 0));
    EXPECT_EQ("Device not recognized", messages.str());
}

struct Run {
    const char* name;
    uint32_t device;
    bool reloads;
};
const Run kRuns[] = {{"Version2", kOvra3G, false}, {"Version3WithBankCommands", kOvra4, true}};

class FlashRun : public FlashProgram, public ::testing::WithParamInterface<Run> {};

TEST_P(FlashRun, BitfileIsWrittenVerifiedAndProtected) {
    Open(GetParam().device, 0x012018, ", \"10640\": \"" + Hex8(kReloadedID) + "\"");
    const std::vector<uint8_t> file = BitfileOf(512);
    const std::string path = folder.Write("design.bit", file);
    std::ostringstream messages;
    ASSERT_TRUE(program->SetBitFile(path, messages, 0)) << messages.str();
    EXPECT_EQ(0u, program->FlashBlock());

    // Program answers with an empty string on success and with the error text otherwise. It needs
    // a bitfile accepted by SetBitFile first.
    EXPECT_EQ("", program->Program(false));
    // The simulated flash counts refused commands here, so 0 means that the programmer kept the
    // command order throughout.
    EXPECT_EQ(0u, SimPeek(QRX4SimFlash::kRegRefused));
    // Three pages: the file's two and one of 0xFF after it.
    EXPECT_EQ(file, Contents(0, 512));
    EXPECT_EQ(std::vector<uint8_t>(256, 0xFF), Contents(512, 256));
    EXPECT_EQ((std::vector<uint32_t>{0, 3, 4}), progress.States());
    // 512 bytes are two pages of 256, and the extra page makes three, counted 0, 1 and 2.
    EXPECT_EQ((std::vector<uint32_t>{0, 1, 2}), progress.DoneIn(3));
    // The short verify goes forward by 64 words, or 256 bytes, and so looks at one word in each of
    // the three pages.
    EXPECT_EQ((std::vector<uint32_t>{0, 64, 128}), progress.DoneIn(4));
    EXPECT_EQ(4u, SimPeek(10370));
    EXPECT_EQ(129u, SimPeek(10368));
    uint32_t board = 0;
    ASSERT_TRUE(program->ReadRegister(50, board));
    // After a forced reload the board reports the ID of the new design; without one the old device
    // ID stays.
    EXPECT_EQ(GetParam().reloads ? kReloadedID : GetParam().device, board);

    // Protected again: an erase now is refused.
    ASSERT_TRUE(program->WriteRegister(58, 0x06));
    ASSERT_TRUE(program->WaitForFlashIdle());
    ASSERT_TRUE(program->WriteRegister(59, 0));
    EXPECT_FALSE(program->WriteRegister(58, 0xD8));
    EXPECT_EQ(file, Contents(0, 512));
}

INSTANTIATE_TEST_SUITE_P(Devices, FlashRun, ::testing::ValuesIn(kRuns),
                         [](const ::testing::TestParamInfo<Run>& i) { return std::string(i.param.name); });

TEST_F(FlashProgram, FullVerifyReadsEveryWordAndAMismatchFails) {
    Open(kOvra3G, 0x012018);
    const std::vector<uint8_t> file = BitfileOf(512);
    const std::string path = folder.Write("design.bit", file);
    std::ostringstream messages;
    ASSERT_TRUE(program->SetBitFile(path, messages, 0));
    ASSERT_EQ("", program->Program(true));
    // The full verify reads words 0 to 128: the 128 words of the file and the first word of the
    // 0xFF page.
    EXPECT_EQ(129u, progress.DoneIn(4).size());

    // The flash now holds other bits in word 100: both verifies see it only
    // where they look.
    QRX4SimDriver::Instance().WithCard(0, [&](QRX4SimCard& c) { QRX4SimFlash::Load(c, false, 400, {0, 0, 0, 0}); });
    testing::internal::CaptureStderr();
    EXPECT_TRUE(program->VerifyBlock(0, false));
    EXPECT_FALSE(program->VerifyBlock(0, true));
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_NE(std::string::npos, errors.find("Error 100 E(")) << errors;
    // No error for the next word shows that the mismatch is reported for the changed word alone.
    EXPECT_EQ(std::string::npos, errors.find("Error 101")) << errors;
}

// Block 2 leaves the choice to the file name: "_fs" in "design_fs_v2.bit" selects the fail-safe
// block, while "designfs.bit" without the underscore goes to the main block. Block 1 is taken as
// asked, whatever the name.
struct BlockCase {
    const char* name;
    const char* file;
    uint32_t block;
    bool ok;
    uint32_t chosen;
    const char* message;
};
const BlockCase kBlocks[] = {
    {"FailSafeByName", "design_fs_v2.bit", 2, true, 1, ""},
    {"MainByName", "designfs.bit", 2, true, 0, ""},
    {"FailSafeAsked", "design.bit", 1, true, 1, ""},
    {"InvalidBlock", "design.bit", 3, false, 0, "Invalid flash block ID 3"},
};

class BlockChoice : public FlashProgram, public ::testing::WithParamInterface<BlockCase> {};

TEST_P(BlockChoice, PathAndBlockChooseTheTarget) {
    const BlockCase& c = GetParam();
    Open(kOvra3G, 0x012018);
    const std::string path = folder.Write(c.file, BitfileOf(512));
    std::ostringstream messages;
    EXPECT_EQ(c.ok, program->SetBitFile(path, messages, c.block));
    EXPECT_EQ(c.message, messages.str());
    // A refused file has no chosen block to compare, so the value in the InvalidBlock row is not
    // used.
    if (c.ok) {
        EXPECT_EQ(c.chosen, program->FlashBlock());
    }
}

INSTANTIATE_TEST_SUITE_P(Paths, BlockChoice, ::testing::ValuesIn(kBlocks),
                         [](const ::testing::TestParamInfo<BlockCase>& i) { return std::string(i.param.name); });

TEST_F(FlashProgram, MissingFileAndEmptyBufferAreReported) {
    Open(kOvra3G, 0x012018);
    EXPECT_EQ("Bitfile not open", program->Program(false));
    std::ostringstream messages;
    const std::string path = folder.File("none.bit");
    EXPECT_FALSE(program->SetBitFile(path, messages, 0));
    EXPECT_EQ("Cannot open bitfile '" + path + "'", messages.str());
    // A failed SetBitFile leaves the programmer without a bitfile, as before the first call.
    EXPECT_EQ("Bitfile not open", program->Program(false));
}

// The fail-safe block of chip 0x012018 on version 2 holds 124 sectors; the
// pages written run one past the file.
TEST_F(FlashProgram, FileThatDoesNotFitItsBlockIsRefused) {
    Open(kOvra3G, 0x012018);
    // This is 8126464 bytes. A file 256 bytes shorter fills the block exactly with its extra page;
    // a file of the full size would fit by itself but not with that page.
    const uint32_t room = 124 * 0x10000;
    std::ostringstream fits, tooLong;
    EXPECT_TRUE(program->SetBitFile(folder.Write("fits.bit", BitfileOf(room - 256)), fits, 1)) << fits.str();
    EXPECT_FALSE(program->SetBitFile(folder.Write("long.bit", BitfileOf(room)), tooLong, 1));
    EXPECT_EQ("Bitfile of 8126464 bytes does not fit flash block 1 of 8126464 bytes", tooLong.str());
    // The file accepted first is gone as well: the refusal leaves nothing to program.
    EXPECT_EQ("Bitfile not open", program->Program(false));
}

struct FailureCase {
    const char* name;
    uint32_t failingReg;  // 0: none
    bool stuckBusy;
    const char* answer;
};
const FailureCase kFailures[] = {
    {"CommandWriteFails", 58, false, "Flash erase failed"},
    {"AddressWriteFails", 59, false, "Flash erase failed"},
    {"FlashStaysBusy", 0, true, "Flash busy time-out"},
};

class FlashFailure : public FlashProgram, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(FlashFailure, IsReportedAndNothingIsWritten) {
    const FailureCase& c = GetParam();
    Open(kOvra3G, 0x012018);
    const std::string path = folder.Write("design.bit", BitfileOf(512));
    std::ostringstream messages;
    ASSERT_TRUE(program->SetBitFile(path, messages, 0));
    // The two marker bytes show any change, since an erase would turn them into 0xFF. The faults
    // are set after SetBitFile has succeeded, so they strike during Program.
    QRX4SimDriver::Instance().WithCard(0, [&](QRX4SimCard& card) { QRX4SimFlash::Load(card, false, 0, {0x12, 0x34}); });
    if (c.failingReg)
        FailWrites(c.failingReg);
    if (c.stuckBusy) {
        // A short limit keeps the test from waiting for the regular time-out.
        program->SetBusyTimeLimitMs(20);
        SimPoke(QRX4SimFlash::kRegStuckBusy, 1);
    }
    EXPECT_EQ(c.answer, program->Program(false));
    EXPECT_EQ((std::vector<uint8_t>{0x12, 0x34}), Contents(0, 2));
    // The run ends in the erase state and does not reach the page writes of state 3.
    EXPECT_EQ((std::vector<uint32_t>{0}), progress.States());
}

INSTANTIATE_TEST_SUITE_P(Faults, FlashFailure, ::testing::ValuesIn(kFailures),
                         [](const ::testing::TestParamInfo<FailureCase>& i) { return std::string(i.param.name); });

// Version 5 with a 64 MiB chip: blocks run across two banks of 16 MiB.
struct BankCase {
    // The erased addresses are the first and last byte of the block's part in each bank, and the
    // kept ones lie outside the block. The fail-safe block ends at 0x3FBFFFF, so the last 0x40000
    // bytes of the chip stay as they are.
    const char* name;
    uint32_t block;
    std::vector<uint32_t> erased, kept;  // flash byte addresses
};
const BankCase kBanks[] = {
    {"MainInBanks0And1", 0, {0, 0xFFFFFF, 0x1000000, 0x1FFFFFF}, {0x2000000, 0x3000000}},
    {"FailSafeInBanks2And3", 1, {0x2000000, 0x2FFFFFF, 0x3000000, 0x3FBFFFF}, {0x1FFFFFF, 0x3FC0000, 0x3FFFFFF}},
};

class BankSwitch : public FlashProgram, public ::testing::WithParamInterface<BankCase> {};

TEST_P(BankSwitch, EraseSwitchesBankHalfway) {
    const BankCase& c = GetParam();
    Open(kVersion5, 0x9D6019);
    // 512 sectors of 64 KiB are 32 MiB, which is two banks of 0x1000000 bytes.
    EXPECT_EQ(512u, program->BlockSectorCount(0));
    QRX4SimDriver::Instance().WithCard(0, [&](QRX4SimCard& card) {
        // Every address gets the same marker before the erase, so afterwards 0xFF means erased and
        // 0x5A untouched. Without the right bank command the erase would hit the same offsets in
        // another bank.
        for (uint32_t a : c.erased)
            QRX4SimFlash::Load(card, false, a, {0x5A});
        for (uint32_t a : c.kept)
            QRX4SimFlash::Load(card, false, a, {0x5A});
    });
    ASSERT_TRUE(program->EraseBlock(c.block));
    EXPECT_EQ(0u, SimPeek(QRX4SimFlash::kRegRefused));
    for (uint32_t a : c.erased)
        EXPECT_EQ((std::vector<uint8_t>{0xFF}), Contents(a, 1)) << std::hex << a;
    for (uint32_t a : c.kept)
        EXPECT_EQ((std::vector<uint8_t>{0x5A}), Contents(a, 1)) << std::hex << a;
}

INSTANTIATE_TEST_SUITE_P(Blocks, BankSwitch, ::testing::ValuesIn(kBanks),
                         [](const ::testing::TestParamInfo<BankCase>& i) { return std::string(i.param.name); });

// The simulated flash itself: a programmer that breaks the command order
// must see its writes fail and the flash unchanged.
struct Op {
    uint32_t reg;  // 0: wait until the flash is idle
    uint32_t value;
};
// One command sequence. Each row is built so that its last operation, and no earlier one, breaks a
// rule of the flash.
struct OrderCase {
    const char* name;
    uint32_t chip;
    std::vector<Op> ops;  // all taken but the last
    std::vector<uint8_t> left;  // bytes 0-3 after the run
};
// A page is 64 writes of one 32-bit word to register 60, which makes 256 bytes. They come before
// the address and the program command 2.
std::vector<Op> Page(uint32_t word) { return std::vector<Op>(64, Op{60, word}); }
std::vector<Op> Join(std::vector<std::vector<Op>> parts) {
    std::vector<Op> out;
    for (auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}
// Write enable, wait, status value 0, write status, wait. The status write uses up the write
// enable, so a following erase or program needs its own. Both sequences stand above kOrders
// because objects in one source file are initialized from top to bottom.
const std::vector<Op> kUnprotect = {{58, 6}, {0, 0}, {60, 0}, {58, 1}, {0, 0}};
const std::vector<Op> kEraseSector0 = {{58, 6}, {0, 0}, {59, 0}, {58, 0xD8}, {0, 0}};
// Programming can clear bits but not set them. Over the unerased page 0x12 & 0x0F leaves 0x02 and
// 0x34 & 0x0F leaves 0x04, so that row expects changed bytes although the command counts as
// refused. The first row expects 0xFF because its sector was erased before the failing command.
const OrderCase kOrders[] = {
    {"ProgramWithoutWriteEnable", 0x012018, Join({kUnprotect, kEraseSector0, Page(0x11223344), {{59, 0}, {58, 2}}}),
     {0xFF, 0xFF, 0xFF, 0xFF}},
    {"EraseWithoutWriteEnable", 0x012018, Join({kUnprotect, {{59, 0}, {58, 0xD8}}}), {0x12, 0x34, 0x56, 0x78}},
    {"EraseWhileProtected", 0x012018, {{58, 6}, {0, 0}, {60, 0x1C}, {58, 1}, {0, 0}, {58, 6}, {0, 0}, {59, 0}, {58, 0xD8}},
     {0x12, 0x34, 0x56, 0x78}},
    {"CommandWhileBusy", 0x012018, {{58, 6}, {58, 6}}, {0x12, 0x34, 0x56, 0x78}},
    {"ProgramOverUnerasedPage", 0x012018,
     Join({kUnprotect, {{58, 6}, {0, 0}}, Page(0x0F0F0F0F), {{59, 0}, {58, 2}}}), {0x02, 0x04, 0x06, 0x08}},
    {"PlainWriteStatusOnExtendedChip", 0x20BA20, {{58, 6}, {0, 0}, {60, 0}, {58, 1}}, {0x12, 0x34, 0x56, 0x78}},
    {"ExtendedBankWriteOnPlainChip", 0x012018, {{58, 6}, {0, 0}, {59, 0}, {58, 0xC5}}, {0x12, 0x34, 0x56, 0x78}},
    {"ExtendedBankWriteWithoutWriteEnable", 0x20BA20, {{59, 0}, {58, 0xC5}}, {0x12, 0x34, 0x56, 0x78}},
    {"UnknownCommand", 0x012018, {{58, 0x03}}, {0x12, 0x34, 0x56, 0x78}},
};

class FlashOrder : public FlashProgram, public ::testing::WithParamInterface<OrderCase> {};

TEST_P(FlashOrder, CommandOutOfOrderIsRefused) {
    const OrderCase& c = GetParam();
    Open(kOvra3G, c.chip);
    QRX4SimDriver::Instance().WithCard(0, [&](QRX4SimCard& card) {
        QRX4SimFlash::Load(card, false, 0, {0x12, 0x34, 0x56, 0x78});
    });
    for (size_t i = 0; i < c.ops.size(); ++i) {
        SCOPED_TRACE(i);
        const Op& op = c.ops[i];
        // The waits matter: a command sent while the previous one is still running is refused,
        // which is what the CommandWhileBusy row does on purpose.
        if (op.reg == 0)
            ASSERT_TRUE(program->WaitForFlashIdle());
        else
            EXPECT_EQ(i + 1 < c.ops.size(), program->WriteRegister(op.reg, op.value));
    }
    // Exactly one refusal, matching the one failed write at the end of the sequence.
    EXPECT_EQ(1u, SimPeek(QRX4SimFlash::kRegRefused));
    EXPECT_EQ(c.left, Contents(0, 4));
}

INSTANTIATE_TEST_SUITE_P(Commands, FlashOrder, ::testing::ValuesIn(kOrders),
                         [](const ::testing::TestParamInfo<OrderCase>& i) { return std::string(i.param.name); });

}  // namespace
