// The AXI SPI flash against the simulated card's Quad SPI core and the
// 4-byte-address flash behind it.

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "tests/card/cardfixture.h"
#include "tests/driver/simfixture.h"
#include "tests/flash/flashfixture.h"
#include "vyxqrx4/src/card/qrx4card.h"
#include "vyxqrx4/src/driver/qrx4bitfileinfo.h"
#include "vyxqrx4/src/firmware/qrx4axispiflash.h"
#include "vyxqrx4/src/linux/sim/qrx4simcard.h"
#include "vyxqrx4/src/linux/sim/qrx4simdriver.h"
#include "vyxqrx4/src/linux/sim/qrx4simflash.h"

namespace {

// Drives the AXI flash class through a fixture whose Open configures simulated card 0 with a
// chosen chip identity and then creates the flash object. A test usually puts bytes straight into
// the simulated array, makes one driver call, and checks its result against the array, the
// recorded transactions and the progress registers. Open has to come before the other helpers,
// since they act on the card it configures and flash is null until then. The parameterised suites
// hold the chip, read and erase tables; the last test needs no card and checks the byte comparison
// by itself.
const uint32_t kDevice = 0x10710850;

// Byte i is seed + 13 * i modulo 256, so seed 5 gives 5, 18, 31. As 13 is odd, values repeat after
// 256 bytes and not sooner. Data moved by one 128-byte chunk differs at each position, so swapped
// or repeated chunks show.
std::vector<uint8_t> Pattern(size_t n, uint8_t seed) {
    std::vector<uint8_t> out(n);
    for (size_t i = 0; i < n; ++i)
        out[i] = uint8_t(seed + i * 13);
    return out;
}

// The literals below fill it in the order opcode, address, number of data bytes.
typedef QRX4SimFlash::AxiTransaction Tx;

class AxiFlash : public SimCardTest {
protected:
    void TearDown() override {
        // The flash object goes before the base fixture is torn down, so its destructor runs while
        // the card setup still stands.
        flash.reset();
        SimCardTest::TearDown();
    }
    // id: manufacturer, type and capacity bytes; arch: sector architecture byte.
    void Open(uint32_t id = 0x010219, uint32_t arch = 0x01) {
        // A second Open in one test must drop the old flash object before the cards under it are
        // configured anew.
        flash.reset();
        // The shift binds tighter than the or: arch 0x01 gives 0x181, which places the
        // architecture byte in bits 8 to 15.
        ConfigureCards({"\"deviceId\": \"" + Hex8(kDevice) + "\", \"serial\": \"1A234567\", \"registers\": {\"" +
                        Hex8(QRX4SimFlash::kRegAxiChipID) + "\": \"" + Hex8(id) + "\", \"" +
                        Hex8(QRX4SimFlash::kRegAxiChipArch) + "\": \"" + Hex8(arch << 8 | 0x81) + "\"}"});
        // Created last, so that identification reads the register values just configured.
        flash.reset(new CQRX4AxiSpiFlash(0, false));
    }
    // Gives no result back; callers take what they need out through variables captured by
    // reference.
    template <typename F>
    void WithSim(F fn) {
        QRX4SimDriver::Instance().WithCard(0, [&](QRX4SimCard& c) { fn(c); });
    }
    // Bypasses the driver, so the read tests do not depend on Program working.
    void Load(uint32_t address, const std::vector<uint8_t>& bytes) {
        WithSim([&](QRX4SimCard& c) { QRX4SimFlash::Load(c, true, address, bytes); });
    }
    // Reads the simulated array directly, so a fault in the driver's Read cannot hide one in
    // Program or Erase.
    std::vector<uint8_t> Contents(uint32_t address, uint32_t count) {
        std::vector<uint8_t> out;
        WithSim([&](QRX4SimCard& c) { out = QRX4SimFlash::Contents(c, true, address, count); });
        return out;
    }
    // The finished transactions with opcode op since the flash was opened.
    std::vector<Tx> Sent(uint8_t op) {
        std::vector<Tx> all, out;
        // Takes the whole record first and filters it afterwards, keeping the order of sending.
        // Commands with other opcodes thus do not disturb the expected lists.
        WithSim([&](QRX4SimCard& c) { all = QRX4SimFlash::AxiTransactions(c); });
        for (const Tx& t : all)
            if (t.opcode == op)
                out.push_back(t);
        return out;
    }
    std::unique_ptr<CQRX4AxiSpiFlash> flash;
};

// The opcode is not compared, because Sent has already selected by it.
void ExpectTransactions(const std::vector<Tx>& got, const std::vector<Tx>& want) {
    // Must be fatal: the loop indexes got by want's size. It leaves this helper alone, and the
    // calling test carries on.
    ASSERT_EQ(want.size(), got.size());
    for (size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(want[i].address, got[i].address);
        EXPECT_EQ(want[i].bytes, got[i].bytes);
    }
}

struct IdCase {
    const char* name;
    uint32_t id, arch;
    uint32_t flashSize, sectorSize;
};
// The low id byte gives the flash size: 0x18 is 0x1000000, 0x19 is 0x2000000, 0x20 is 0x4000000,
// and 0x17 is unknown and gives 0. The architecture gives the sector size: 0x01 means 0x10000, and
// 0x00 means 0x40000 except for manufacturer 0x20, which gets 0x10000. Architecture 0x02 gives 0.
// One unknown answer leaves the other size intact.
const IdCase kIds[] = {
    {"Capacity19Arch01", 0x010219, 0x01, 0x2000000, 0x10000},
    {"Maker20Arch00", 0x20BA18, 0x00, 0x1000000, 0x10000},
    {"OtherMakerArch00", 0x010220, 0x00, 0x4000000, 0x40000},
    {"Arch02", 0x010218, 0x02, 0x1000000, 0},
    {"UnknownCapacity", 0x010217, 0x01, 0, 0x10000},
};

class AxiIdentify : public AxiFlash, public ::testing::WithParamInterface<IdCase> {};

TEST_P(AxiIdentify, AnswerGivesTheSizes) {
    Open(GetParam().id, GetParam().arch);
    EXPECT_EQ(GetParam().flashSize, flash->FlashSize());
    EXPECT_EQ(GetParam().sectorSize, flash->SectorSize());
    // Region 6 has the size of the whole flash, so it is 0 too when the capacity is unknown.
    EXPECT_EQ(GetParam().flashSize, flash->Size(6));
}

INSTANTIATE_TEST_SUITE_P(Chips, AxiIdentify, ::testing::ValuesIn(kIds),
                         [](const ::testing::TestParamInfo<IdCase>& i) { return std::string(i.param.name); });

TEST_F(AxiFlash, RegionsAndDevices) {
    Open();
    EXPECT_EQ(0x1F40000u, flash->Offset(3));
    EXPECT_EQ(0x40000u, flash->Size(3));
    // An unknown region has size 0, but its offset is all ones, because 0 is a valid flash
    // address.
    EXPECT_EQ(0xFFFFFFFFu, flash->Offset(7));
    EXPECT_EQ(0u, flash->Size(7));
    EXPECT_TRUE(CQRX4AxiSpiFlash::DeviceSupported(QRX4DeviceID(0x10958501)));
    EXPECT_FALSE(CQRX4AxiSpiFlash::DeviceSupported(QRX4DeviceID(0x10958502)));
}

// The phase is the value expected in register 10370 after the read, and chunks holds the length of
// each expected transaction.
struct ReadCase {
    const char* name;
    uint32_t address, count, phase;
    std::vector<uint32_t> chunks;
};
// 300 bytes split into 128 + 128 + 44. The two address ranges also report different phases, 11 for
// the package region and 8 for the other.
const ReadCase kReads[] = {
    {"PackageRegion", 0x1F40000, 256, 11, {128, 128}},
    {"ShortLastChunk", 0x80000, 300, 8, {128, 128, 44}},
};

class AxiRead : public AxiFlash, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(AxiRead, FastReadsOf128Bytes) {
    const ReadCase& c = GetParam();
    Open();
    const std::vector<uint8_t> stored = Pattern(c.count, 5);
    Load(c.address, stored);
    // The byte already present shows that Read appends to the vector instead of replacing its
    // contents.
    std::vector<uint8_t> bytes{0xAA};
    ASSERT_TRUE(flash->Read(c.address, bytes, c.count));
    ASSERT_EQ(c.count + 1, bytes.size());
    EXPECT_EQ(stored, std::vector<uint8_t>(bytes.begin() + 1, bytes.end()));
    std::vector<Tx> want;
    // Chunk i starts 128 * i bytes in, so the 44-byte chunk of the second case is expected at
    // 0x80100.
    for (size_t i = 0; i < c.chunks.size(); ++i)
        want.push_back(Tx{0x0C, c.address + uint32_t(128 * i), c.chunks[i]});
    ExpectTransactions(Sent(0x0C), want);
    EXPECT_EQ(c.phase, SimPeek(10370));
    // Register 10368 holds the progress size and 10369 the amount done; they are equal once the
    // read is complete.
    EXPECT_EQ(c.count, SimPeek(10368));
    EXPECT_EQ(c.count, SimPeek(10369));
}

INSTANTIATE_TEST_SUITE_P(Ranges, AxiRead, ::testing::ValuesIn(kReads),
                         [](const ::testing::TestParamInfo<ReadCase>& i) { return std::string(i.param.name); });

TEST_F(AxiFlash, ProgramWritesChunksUpToCountAndVerifies) {
    Open();
    // Longer than the count passed to Program, so that the count and not the vector's size must
    // set the end.
    const std::vector<uint8_t> data = Pattern(300, 9);
    ASSERT_TRUE(flash->Program(0x100000, data, 200));
    // 200 bytes go out as 128 at 0x100000 and 72 at 0x100080.
    ExpectTransactions(Sent(0x12), {Tx{0x12, 0x100000, 128}, Tx{0x12, 0x100080, 72}});
    EXPECT_EQ(std::vector<uint8_t>(data.begin(), data.begin() + 200), Contents(0x100000, 200));
    // The 100 surplus bytes of data must not reach the flash, so their place still reads as
    // erased.
    EXPECT_EQ(std::vector<uint8_t>(100, 0xFF), Contents(0x100000 + 200, 100));
    EXPECT_EQ(10u, SimPeek(10370));
    EXPECT_EQ(200u, SimPeek(10369));
    EXPECT_EQ(0u, SimPeek(QRX4SimFlash::kRegRefused));
    EXPECT_TRUE(flash->Verify(0x100000, std::vector<uint8_t>(data.begin(), data.begin() + 200)));
}

TEST_F(AxiFlash, ProgramOverUnerasedBytesFails) {
    Open();
    // Programming can clear bits but not set them. Writing 0xF0 over 0x0F leaves 0x0F & 0xF0 =
    // 0x00, which the simulator counts as refused and Program reports as a failure.
    Load(0x2000, {0x0F});
    EXPECT_FALSE(flash->Program(0x2000, {0xF0}, 1));
    EXPECT_EQ(1u, SimPeek(QRX4SimFlash::kRegRefused));
    EXPECT_EQ((std::vector<uint8_t>{0x00}), Contents(0x2000, 1));
}

struct EraseCase {
    const char* name;
    uint32_t arch;
    std::vector<uint32_t> sectors;
    uint32_t further;  // progress size, 0 when none was written
};
// The same 0x40000-byte range takes one 256K sector or four 64K sectors. The progress size is one
// less than the number of sectors, so a single sector writes no progress.
const EraseCase kErases[] = {
    {"Sectors256K", 0x00, {0x1F00000}, 0},
    {"Sectors64K", 0x01, {0x1F00000, 0x1F10000, 0x1F20000, 0x1F30000}, 3},
};

class AxiErase : public AxiFlash, public ::testing::WithParamInterface<EraseCase> {};

TEST_P(AxiErase, ErasesEverySectorOfTheRange) {
    const EraseCase& c = GetParam();
    Open(0x010219, c.arch);
    // Starts one byte before the range and ends one byte after it, so that an erase reaching too
    // far on either side is noticed.
    Load(0x1F00000 - 1, Pattern(0x40002, 1));
    ASSERT_TRUE(flash->Erase(0x1F00000, 0x40000));
    std::vector<Tx> want;
    for (uint32_t s : c.sectors)
        want.push_back(Tx{0xDC, s, 0});
    ExpectTransactions(Sent(0xDC), want);
    EXPECT_EQ(std::vector<uint8_t>(0x40000, 0xFF), Contents(0x1F00000, 0x40000));
    EXPECT_EQ(Pattern(1, 1), Contents(0x1F00000 - 1, 1));
    // The byte after the range is pattern index 0x40001, which is 1 + 13 = 0x0E and so differs
    // from an erased byte.
    EXPECT_NE(0xFF, Contents(0x1F40000, 1)[0]);
    EXPECT_EQ(c.further, SimPeek(10368));
    // Phase 9 appears only together with a progress size; the single-sector erase leaves the
    // register at 0.
    EXPECT_EQ(c.further ? 9u : 0u, SimPeek(10370));
}

INSTANTIATE_TEST_SUITE_P(Architectures, AxiErase, ::testing::ValuesIn(kErases),
                         [](const ::testing::TestParamInfo<EraseCase>& i) { return std::string(i.param.name); });

TEST_F(AxiFlash, PackageInformationComesFromRegion3) {
    Open();
    const std::string text = "pkg P51 2.1.0\n a NAME b c 2024-05-06";
    Load(0x1F40000, std::vector<uint8_t>(text.begin(), text.end()));
    // The zero ends the text; what follows in the array is erased 0xFF bytes.
    Load(0x1F40000 + uint32_t(text.size()), {0});
    CQRX4Card card(0);
    QRX4PackageInfo info;
    ASSERT_TRUE(card.GetPackageInformation(info));
    // The second line's words are a, NAME, b, c and the date: texts 0 and 1 are its second and
    // fifth words. Texts 2 and 3 are the second and third words of the first line.
    EXPECT_EQ("NAME", info.texts[0]);
    EXPECT_EQ("2024-05-06", info.texts[1]);
    EXPECT_EQ("P51", info.texts[2]);
    EXPECT_EQ("2.1.0", info.texts[3]);
}

TEST_F(AxiFlash, CommandWithoutWriteEnableIsRefused) {
    Open();
    std::vector<uint8_t> none;
    // The command is the opcode followed by a 4-byte address, high byte first: 0, 0, 0x10, 0 is
    // 0x1000. Sent directly, it has no write enable ahead of it, unlike the writes made by
    // Program.
    flash->SendCommand({0x12, 0, 0, 0x10, 0}, {0x00}, none, 1);
    EXPECT_EQ(1u, SimPeek(QRX4SimFlash::kRegRefused));
    EXPECT_EQ((std::vector<uint8_t>{0xFF}), Contents(0x1000, 1));
}

TEST_F(AxiFlash, FlashThatStaysBusyFailsTheErase) {
    Open();
    // Shortens the wait so that the test fails the erase after about 20 ms. The busy state is
    // poked in after Open, which therefore identifies a normal flash.
    flash->SetBusyTimeLimitMs(20);
    SimPoke(QRX4SimFlash::kRegStuckBusy, 2);
    EXPECT_FALSE(flash->Erase(0, 1));
}

TEST(AxiCompare, NamesTheFirstMismatchAndCountsTheOthers) {
    std::vector<uint8_t> data = Pattern(16, 0);
    std::vector<uint8_t> back = data;
    // Three bytes differ, at 3, 7 and 8: the message names index 3 and counts the other two. At
    // index 3 the values are 0x27 and 0x37.
    back[3] ^= 0x10;
    back[7] ^= 1;
    back[8] ^= 1;
    testing::internal::CaptureStdout();
    EXPECT_FALSE(QRX4CompareFlashBytes(data, back, true));
    char expected[256];
    std::snprintf(expected, sizeof expected,
                  "Verifying write of: 16 bytes, failed at byte index: 3, byte written to device should be: 0x%02x, "
                  "byte read back from device is: 0x%02x.\nThere are 2 other mismatches after this.\n",
                  data[3], back[3]);
    EXPECT_EQ(expected, testing::internal::GetCapturedStdout());
    EXPECT_TRUE(QRX4CompareFlashBytes(data, data, true));
    // All 15 bytes present are equal, yet the shorter read-back still counts as a failure.
    EXPECT_FALSE(QRX4CompareFlashBytes(data, std::vector<uint8_t>(data.begin(), data.begin() + 15), false));
}

}  // namespace
