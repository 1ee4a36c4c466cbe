// Firmware registers, the main-flash programming call, mappings and the RP188
// controls.

#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "tests/base/debugviewer.h"
#include "tests/flash/flashfixture.h"
#include "tests/regapi/regapifixture.h"
#include "vyxbase/vyxdebug.h"
#include "vyxqrx4/src/linux/sim/qrx4simflash.h"

namespace {

// Holds the date as decimal digits in hex nibbles, 0xYYYYMMDD; the time register below uses
// 0x00HHMMSS.
const uint32_t kRegBitfileDate = 88;
const uint32_t kRegBitfileTime = 89;

class DeviceInfo : public RegApiTest {
protected:
    void SetUp() override {
        Open(kEvIP);
        // The date and time calls need this feature; one test turns it off again.
        card->boolFeatures[95] = true;
    }
};

struct DateCase {
    const char* name;
    uint32_t reg;
    // Year, month and day in the date table, or hours, minutes and seconds in the time table.
    uint16_t a, b, c;
    bool ok;
};

// A refused date is still decoded and handed out: 0x20231301 returns false with 2023, 13 and 1.
// Only the return value tells the caller not to use it.
const DateCase kDates[] = {
    {"plausible", 0x20230915, 2023, 9, 15, true},
    {"before_2011", 0x20100101, 2010, 1, 1, false},
    {"first_year", 0x20110101, 2011, 1, 1, true},
    {"month_13", 0x20231301, 2023, 13, 1, false},
    {"month_0", 0x20230001, 2023, 0, 1, false},
    {"day_31", 0x20231231, 2023, 12, 31, true},
    {"day_0", 0x20231200, 2023, 12, 0, false},
    {"day_32", 0x20231232, 2023, 12, 32, false},
};

// Each limit is probed with the first value past it. The top byte takes no part, so 0xFF080503 is
// a valid 08:05:03.
const DateCase kTimes[] = {
    {"last_second", 0x00235959, 23, 59, 59, true},
    {"hour_24", 0x00240000, 24, 0, 0, false},
    {"minute_60", 0x00006000, 0, 60, 0, false},
    {"second_60", 0x00000060, 0, 0, 60, false},
    {"midnight", 0x00000000, 0, 0, 0, true},
    {"high_byte_ignored", 0xFF080503, 8, 5, 3, true},
};

class FirmwareDate : public DeviceInfo, public ::testing::WithParamInterface<DateCase> {};
class FirmwareTime : public DeviceInfo, public ::testing::WithParamInterface<DateCase> {};

TEST_P(FirmwareDate, DecodesBCDAndJudgesIt) {
    SimPoke(kRegBitfileDate, GetParam().reg);
    // Starting from 1 shows that a decoded 0, as in the month_0 row, is really stored.
    uint16_t year = 1, month = 1, day = 1;
    EXPECT_EQ(GetParam().ok, card->GetRunningFirmwareDate(year, month, day));
    EXPECT_EQ(GetParam().a, year);
    EXPECT_EQ(GetParam().b, month);
    EXPECT_EQ(GetParam().c, day);
}

TEST_P(FirmwareTime, DecodesBCDAndJudgesIt) {
    SimPoke(kRegBitfileTime, GetParam().reg);
    uint16_t hours = 1, minutes = 1, seconds = 1;
    EXPECT_EQ(GetParam().ok, card->GetRunningFirmwareTime(hours, minutes, seconds));
    EXPECT_EQ(GetParam().a, hours);
    EXPECT_EQ(GetParam().b, minutes);
    EXPECT_EQ(GetParam().c, seconds);
}

INSTANTIATE_TEST_SUITE_P(RegApi, FirmwareDate, ::testing::ValuesIn(kDates),
                         [](const auto& tc) { return std::string(tc.param.name); });
INSTANTIATE_TEST_SUITE_P(RegApi, FirmwareTime, ::testing::ValuesIn(kTimes),
                         [](const auto& tc) { return std::string(tc.param.name); });

TEST_F(DeviceInfo, DateTextsAreZeroFilled) {
    SimPoke(kRegBitfileDate, 0x20230105);
    SimPoke(kRegBitfileTime, 0x080503);
    std::string date = "x", time = "y";
    ASSERT_TRUE(card->GetRunningFirmwareDate(date, time));
    EXPECT_EQ("2023/01/05", date);
    EXPECT_EQ("08:05:03", time);
    SimPoke(kRegBitfileTime, 0x240000);  // a bad time spoils both
    EXPECT_FALSE(card->GetRunningFirmwareDate(date, time));
    EXPECT_EQ("", date);
    EXPECT_EQ("", time);
}

TEST_F(DeviceInfo, DateNeedsItsFeatureAndAReadableRegister) {
    SimPoke(kRegBitfileDate, 0x20230915);
    card->boolFeatures[95] = false;
    uint16_t year = 9, month = 9, day = 9;
    EXPECT_FALSE(card->GetRunningFirmwareDate(year, month, day));
    // The OR is 0 only if all three values are, so the preset 9s must have been cleared, although
    // the missing feature ends the call before the register is read.
    EXPECT_EQ(0u, year | month | day);
    EXPECT_TRUE(Log().empty());
    card->boolFeatures[95] = true;
    Fail(RegFile::kRead, kRegBitfileDate, 0, 1);
    EXPECT_FALSE(card->GetRunningFirmwareDate(year, month, day));
    EXPECT_EQ(0u, year | month | day);
}

// The revision is the upper byte of the low half of register 48, so 0xAB42 gives 0xAB. The package
// revision is a whole register that only IP cards have; elsewhere the call must fail without a
// read and clear the caller's value.
TEST_F(DeviceInfo, RevisionsAndProgramControl) {
    SimPoke(48, 0xAB42);
    SimPoke(0x4000B, 0x01020304);
    SimPoke(17, 0x200);
    uint16_t revision = 0;
    uint32_t package = 0;
    EXPECT_TRUE(card->GetRunningFirmwareRevision(revision));
    EXPECT_EQ(0xABu, revision);
    EXPECT_TRUE(card->GetRunningFirmwarePackageRevision(package));
    EXPECT_EQ(0x01020304u, package);
    EXPECT_TRUE(card->IsFlashProgramBit9Set());
    // All bits below bit 9 are set here, so a test for any nonzero value would wrongly report
    // true.
    SimPoke(17, 0x1FF);
    EXPECT_FALSE(card->IsFlashProgramBit9Set());

    Open(kRelayModel);  // not an IP card
    package = 5;
    EXPECT_FALSE(card->GetRunningFirmwarePackageRevision(package));
    EXPECT_EQ(0u, package);
    EXPECT_TRUE(Log().empty());
}

TEST_F(DeviceInfo, PCIDeviceIDFamilies) {
    struct {
        uint32_t id;
        bool a, b;
    } const cases[] = {{60171, true, false}, {60172, true, true}, {60174, true, true}, {60175, false, false},
                       {56071, true, true},  {56072, true, true}, {56073, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        SimPoke(10371, c.id);
        EXPECT_EQ(c.a, card->IsIPCardPCIDeviceIDA());
        EXPECT_EQ(c.b, card->IsIPCardPCIDeviceIDB());
    }
    // An unreadable ID has to count as no match.
    Fail(RegFile::kRead, 10371);
    EXPECT_FALSE(card->IsIPCardPCIDeviceIDA());
}

TEST_F(DeviceInfo, ProgramStatusNeverFails) {
    SimPoke(10368, 129);
    SimPoke(10369, 64);
    SimPoke(10370, 4);
    CQRX4Card::ProgramStatus status;
    ASSERT_TRUE(card->GetProgramStatus(status));
    EXPECT_EQ(129u, status.size);
    EXPECT_EQ(64u, status.status);
    EXPECT_EQ(4u, status.state);
    for (uint32_t reg : {10368u, 10369u, 10370u})
        Fail(RegFile::kRead, reg);
    // The call returns true even when all three reads fail. The caller then sees 0 for size and
    // status and 5 for the state, so these defaults are the only sign of trouble.
    EXPECT_TRUE(card->GetProgramStatus(status));
    EXPECT_EQ(0u, status.size);
    EXPECT_EQ(0u, status.status);
    EXPECT_EQ(5u, status.state);
}

TEST_F(DeviceInfo, FrameAddressPastTheLastFrameIsFrameZero) {
    uint32_t* base = nullptr;
    ASSERT_TRUE(card->GetBaseAddress(base));
    ASSERT_NE(nullptr, base);
    const uint32_t frames = card->GetNumFrameBuffers();
    // Frame 1 has to exist for the first half of the test; otherwise it would fall back to frame 0
    // as well.
    ASSERT_GT(frames, 1u);
    uint32_t* address = nullptr;
    SimPoke(6, 1);  // channel 2's host-access frame
    ASSERT_TRUE(card->GetChannelFrameAddress(1, address));
    // The size is in bytes, so the addition is done on byte pointers; on uint32_t pointers it
    // would go four times too far.
    EXPECT_EQ(reinterpret_cast<uint8_t*>(base) + card->GetFrameBufferSize(), reinterpret_cast<uint8_t*>(address));
    // The count itself is the first frame number that does not exist, and it must give the base
    // address with a true result. A channel index of 8 is an error instead.
    SimPoke(6, frames);
    ASSERT_TRUE(card->GetChannelFrameAddress(1, address));
    EXPECT_EQ(base, address);
    EXPECT_FALSE(card->GetChannelFrameAddress(8, address));
    uint32_t* reg = nullptr;
    EXPECT_FALSE(card->GetRegisterAddress(0, reg));  // no register window on this card
    EXPECT_EQ(nullptr, reg);
}

// --- RP188 ---

TEST_F(DeviceInfo, BypassSourceCodesByChannelHalf) {
    // Named because both the reading part and the setter part below use the register of channel
    // index 5.
    const uint32_t dbb5 = 418;
    // Codes 1 and 2 are swapped against the source numbers, while 0 and 3 map to themselves.
    // Channels 4 to 7 add 4: code 1 on channel 5 is source 2 + 4 = 6.
    struct {
        uint32_t channel, code;
        uint16_t source;
    } const cases[] = {{0, 1, 2}, {0, 2, 1}, {3, 3, 3}, {5, 1, 6}, {4, 0, 4}, {7, 2, 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.channel * 10 + c.code);
        const uint32_t reg = c.channel == 5 ? dbb5 : (c.channel == 0 ? 29 : c.channel == 3 ? 273 : c.channel == 4 ? 342 : 436);
        SimPoke(reg, c.code << 21);
        uint16_t source = 99;
        ASSERT_TRUE(card->GetRP188BypassSource(c.channel, source));
        EXPECT_EQ(c.source, source);
    }
    Mark();
    // The way back: source 6 on channel 5 becomes code 1 in bits 21 and 22. The two calls after
    // it, with a source and a channel of 8, must add nothing to the log.
    ASSERT_TRUE(card->SetRP188BypassSource(5, 6));
    EXPECT_FALSE(card->SetRP188BypassSource(5, 8));
    EXPECT_FALSE(card->SetRP188BypassSource(8, 0));
    EXPECT_EQ(std::vector<std::string>{W(dbb5, 0x600000, 21, 1)}, Log());
}

TEST_F(DeviceInfo, RP188DataWritesInOrderAndRefusesTheInvalidValue) {
    // The invalid value is recognized before the first write, so the registers keep their old
    // contents.
    EXPECT_FALSE(card->SetRP188Data(1, QRX4RP188Value::Invalid()));
    EXPECT_TRUE(Log().empty());
    QRX4RP188Value v;
    v.dbb = 0xFFFFFF12;
    v.low = 0x01020304;
    v.high = 0x05060708;
    // The order is dbb, low, high. A failure at the second register stops the call, so dbb is
    // already new while high is still old.
    Fail(RegFile::kWrite, 65, 0, 1);
    EXPECT_FALSE(card->SetRP188Data(1, v));
    EXPECT_EQ((std::vector<std::string>{W(64, 0xFF, 0, 0xFFFFFF12), W(65, 0xFFFFFFFF, 0, 0x01020304, true)}), Log());

    ASSERT_TRUE(card->SetRP188Data(1, v));
    QRX4RP188Value got;
    ASSERT_TRUE(card->GetRP188Data(1, got));
    // Only the low byte of dbb reaches the register, so 0xFFFFFF12 comes back as 0x12.
    EXPECT_EQ(0x12u, got.dbb);
    EXPECT_EQ(v.low, got.low);
    EXPECT_EQ(v.high, got.high);
    Fail(RegFile::kRead, 65, 0, 1);
    EXPECT_FALSE(card->GetRP188Data(1, got));
    EXPECT_EQ(0x12u, got.dbb);
    // After a failed read of the low word, both time code words are all ones, so neither can be
    // mistaken for a real one; dbb keeps its 0x12.
    EXPECT_EQ(0xFFFFFFFFu, got.low);
    EXPECT_EQ(0xFFFFFFFFu, got.high);
}

TEST_F(DeviceInfo, BypassFilterAndOutputEnable) {
    ASSERT_TRUE(card->EnableRP188Bypass(2));
    ASSERT_TRUE(card->SetRP188SourceFilter(2, 0x5A));
    bool enabled = false;
    uint16_t filter = 0;
    ASSERT_TRUE(card->IsRP188BypassEnabled(2, enabled));
    ASSERT_TRUE(card->GetRP188SourceFilter(2, filter));
    EXPECT_TRUE(enabled);
    EXPECT_EQ(0x5Au, filter);
    // The bypass flag is bit 23 and the filter fills bits 24 to 31 of the same register:
    // 0x5A000000 plus 0x800000. Switching the bypass off must leave the filter alone.
    EXPECT_EQ(0x5A800000u, SimPeek(268));
    ASSERT_TRUE(card->DisableRP188Bypass(2));
    EXPECT_EQ(0x5A000000u, SimPeek(268));

    ASSERT_TRUE(card->SetRP188OutputEnable(6, true));
    EXPECT_EQ(0x4000000u, SimPeek(267) & 0x4000000);
    uint32_t out = 0;
    Fail(RegFile::kRead, 267, 0, 1);
    EXPECT_FALSE(card->GetRP188OutputEnable(6, out));
    // The enable is a single bit, so 2 cannot be a real reading; it marks the failure.
    EXPECT_EQ(2u, out);
    Mark();
    EXPECT_FALSE(card->EnableRP188Bypass(8));
    EXPECT_FALSE(card->GetRP188OutputEnable(8, out));
    EXPECT_TRUE(Log().empty());
}

TEST_F(DeviceInfo, PlainFields) {
    ASSERT_TRUE(card->SetLEDState(0x1F));
    ASSERT_TRUE(card->SetGlobalControlBit27(true));
    ASSERT_TRUE(card->SetAnalogOutControlBits0To4(0xFF));
    ASSERT_TRUE(card->SetSDIOut2ControlBits24To31(0x1AB));
    // The log shows the arguments as passed, while the register takes only what fits the mask:
    // 0x1F in the four LED bits leaves 0xF0000, and 0x1AB in the top byte reads back as 0xAB.
    const std::vector<std::string> want = {W(0, 0xF0000, 16, 0x1F), W(0, 0x8000000, 27, 1), W(128, 0x1F, 0, 0xFF),
                                           W(130, 0xFF000000, 24, 0x1AB)};
    EXPECT_EQ(want, Log());
    EXPECT_EQ(0x080F0000u, SimPeek(0) & 0x080F0000);
    EXPECT_EQ(0x1Fu, SimPeek(128));
    uint32_t value = 0;
    ASSERT_TRUE(card->GetSDIOut2ControlBits24To31(&value));
    EXPECT_EQ(0xABu, value);
    // A null result pointer must be refused, not written through.
    EXPECT_FALSE(card->GetSDIOut1ControlBits24To31(nullptr));
    bool bit23 = true;
    Fail(RegFile::kRead, 0, 0, 1);
    EXPECT_FALSE(card->GetGlobalControlBit23(bit23));
    // A failed read stores false over the preset true.
    EXPECT_FALSE(bit23);
}

// --- Main flash ---

const uint32_t kFlashModel = 0x10294700;  // no bank commands, no reload
// The chip ID given to the simulated flash; the programmer knows this one, unlike the 0x123456
// used for the refusals.
const uint32_t kChip = 0x012018;

// Opens a card with a simulated main flash and reads back both the flash contents and the failure
// messages that ProgramMainFlash puts in the shared debug log. SetUp attaches the viewer and
// enables the message unit before the card is opened.
class MainFlash : public RegApiTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(viewer.ok());
        viewer.addClient();
        viewer.setUnit(VYX_DebugUnit_UserGeneric, 1);
        OpenWithFlash(kFlashModel, kChip);
    }
    void TearDown() override {
        VYXDebug::Close(false);
        RegApiTest::TearDown();
    }
    // Replaces the simulated card with one of the given model whose register kRegMainChipID is
    // preset to the chip ID. Tests call it again to swap the card in mid-test.
    void OpenWithFlash(uint32_t model, uint32_t chip) {
        char members[160];
        std::snprintf(members, sizeof members,
                      "\"deviceId\": \"0x%08X\", \"serial\": \"1A234567\", \"registers\": {\"0x%08X\": \"0x%06X\"}",
                      model, QRX4SimFlash::kRegMainChipID, chip);
        // The old card object goes first, so that it is not open while the simulated cards are
        // configured anew.
        card.reset();
        ConfigureCards({members});
        card.reset(new FeatureCard(0));
        ASSERT_TRUE(card->IsOpen());
        // Both marks leave out what opening the card caused, so later checks see only the test's
        // own accesses and messages.
        Mark();
        MarkLog();
    }
    // Takes the bytes from the simulator itself, starting at offset 0, and so does not depend on
    // the card's own flash reading.
    std::vector<uint8_t> Flash(uint32_t count) {
        std::vector<uint8_t> out;
        QRX4SimDriver::Instance().WithCard(0, [&](QRX4SimCard& c) { out = QRX4SimFlash::Contents(c, false, 0, count); });
        return out;
    }
    // This card's flash-programming failure lines.
    std::vector<std::string> Failures() const {
        // Diagnostics start with the card object's address, which tells this card's lines from
        // others in the shared log; the prefix is cut off the returned texts.
        char prefix[80];
        std::snprintf(prefix, sizeof prefix, "0x%016" PRIXPTR "::CQRX4Card::ProgramMainFlash: ",
                      reinterpret_cast<uintptr_t>(card.get()));
        std::vector<std::string> out;
        const uint64_t last = viewer.u64(debugview::kMessageCounter);
        for (uint64_t seq = since + 1; seq <= last; ++seq) {
            // The log is a ring of 4096 slots addressed by the low twelve bits of the sequence
            // number: message 4097 is in slot 1.
            const uint32_t index = uint32_t(seq & 0xFFF);
            // A slot whose number differs holds another message, for instance a newer one that has
            // overwritten it, and is passed over.
            if (viewer.slotU64(index, debugview::kMsgSequence) != seq)
                continue;
            const std::string t = viewer.slotText(index, debugview::kMsgText);
            if (t.compare(0, std::strlen(prefix), prefix) == 0)
                out.push_back(t.substr(std::strlen(prefix)));
        }
        return out;
    }
    // Only lines after this count: a later card object may get an earlier one's address.
    void MarkLog() { since = viewer.u64(debugview::kMessageCounter); }
    uint64_t since = 0;
    debugview::Viewer viewer;
    TempFolder folder;
};

TEST_F(MainFlash, WritesTheBitfileAndPublishesItsProgress) {
    const std::vector<uint8_t> file = BitBytes(BitSpec());
    const std::string path = folder.Write("design.bit", file);
    ASSERT_TRUE(card->ProgramMainFlash(path, false, true));
    EXPECT_EQ(file, Flash(uint32_t(file.size())));
    EXPECT_EQ(0u, SimPeek(QRX4SimFlash::kRegRefused));
    CQRX4Card::ProgramStatus status;
    ASSERT_TRUE(card->GetProgramStatus(status));
    EXPECT_EQ(4u, status.state);  // verify, the last phase
    // The size is counted in 32-bit words, always with at least one to spare: a file of 100 bytes
    // gives 26, and so does one of 103.
    EXPECT_EQ((file.size() + 4) / 4, status.size);
    EXPECT_TRUE(Failures().empty());
}

TEST_F(MainFlash, UnusableBitfileIsLoggedAndNothingIsErased) {
    const std::string missing = folder.File("missing.bit");
    EXPECT_FALSE(card->ProgramMainFlash(missing, false, true));
    EXPECT_EQ(std::vector<std::string>{"Cannot open bitfile '" + missing + "'"}, Failures());
    // An erased flash also reads as 0xFF, so this alone cannot show that nothing was erased; the
    // search for the erase command in the log does that.
    EXPECT_EQ(std::vector<uint8_t>(256, 0xFF), Flash(256));
    for (const std::string& a : Log())
        EXPECT_EQ(std::string::npos, a.find("W 58 0xFFFFFFFF/0 =0xD8")) << "erased";

    OpenWithFlash(kFlashModel, 0x123456);  // a chip the programmer does not know
    const std::string path = folder.Write("design.bit", BitBytes(BitSpec()));
    EXPECT_FALSE(card->ProgramMainFlash(path, false, true));
    EXPECT_EQ(std::vector<std::string>{"Device not recognized"}, Failures());
}

TEST_F(MainFlash, FailedVerifyIsLoggedWithItsReason) {
    const std::vector<uint8_t> file = BitBytes(BitSpec());
    const std::string path = folder.Write("design.bit", file);
    // Data-out reads: two chip identifications, then the verify's.
    Fail(RegFile::kRead, 61, 2);
    // Keeps the stderr output of the failing call out of the test report. The captured text is
    // fetched only to end the capture and is then dropped.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(card->ProgramMainFlash(path, false, true));
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::vector<std::string>{"Program Didn't Verify"}, Failures());
}

TEST_F(MainFlash, MicrocontrollerIsResetEvenWhenTheBitfileIsRefused) {
    // Two things are wrong at once, an unknown chip and a missing file, and still the two reset
    // writes must appear.
    OpenWithFlash(kEvIP, 0x123456);
    EXPECT_FALSE(card->ProgramMainFlash(folder.File("missing.bit"), true, true));
    std::vector<std::string> resets;
    // The nine characters include the space after the register number, so a longer number with the
    // same first digits does not match.
    for (const std::string& a : Log())
        if (a.compare(0, 9, "W 262144 ") == 0 || a.compare(0, 9, "W 262146 ") == 0)
            resets.push_back(a);
    EXPECT_EQ((std::vector<std::string>{W(0x40000, 0xFFFFFFFF, 0, 2), W(0x40002, 0xFFFFFFFF, 0, 1)}), resets);
    // Only the first problem met is logged, not one line for each.
    EXPECT_EQ(1u, Failures().size());
}

}  // namespace
