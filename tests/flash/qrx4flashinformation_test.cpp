// The installed bitfile's header as the driver interface reads it from the
// simulated card's main flash, and the bitstream control requests.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tests/card/cardfixture.h"
#include "tests/driver/simfixture.h"
#include "tests/flash/flashfixture.h"
#include "vyxqrx4/src/card/qrx4card.h"
#include "vyxqrx4/src/driver/qrx4bitfileinfo.h"
#include "vyxqrx4/src/linux/sim/qrx4simcard.h"
#include "vyxqrx4/src/linux/sim/qrx4simdriver.h"
#include "vyxqrx4/src/linux/sim/qrx4simflash.h"

namespace {

// The request log prints register numbers in decimal, so reads of this one appear as "R 262146".
const uint32_t kRegFlashReady = 0x40002;

struct HeaderCase {
    const char* name;
    uint32_t device, chip;
    int64_t flashReady;  // register 0x40002; -1: left alone
    // Expected even when no header can be parsed, so it does not depend on the flash contents.
    uint32_t project;
    bool parsed;
    std::vector<std::string> firstAccesses;  // writes and flash-ready reads up to the first word
};
const std::vector<std::string> kFirstWord = {"W 59=0", "W 58=11"};
const std::vector<std::string> kBankZeroFirst = {"W 59=0", "W 58=23", "W 59=0", "W 58=11"};
// The two version 4 rows differ only in the ready register. With 1 the read goes on to select bank
// 0 and fetch the first word. With 0 it ends after that single register read, without a write to
// the flash registers.
const HeaderCase kHeaderCases[] = {
    {"version2_reads_at_once", 0x10294700, 0x012018, -1, 24, true, kFirstWord},
    {"version5_selects_bank_0_first", 0x10710851, 0x010220, -1, 52, true, kBankZeroFirst},
    {"version4_once_the_flash_is_ready", 0x10646706, 0x010219, 1, 53, true,
     {"R 262146", "W 59=0", "W 58=23", "W 59=0", "W 58=11"}},
    {"version4_flash_not_ready", 0x10646706, 0x010219, 0, 53, false, {"R 262146"}},
};

class FlashHeader : public SimCardTest, public ::testing::WithParamInterface<HeaderCase> {};

TEST_P(FlashHeader, RecordFromTheHeaderInFlash) {
    const HeaderCase& c = GetParam();
    std::string registers = "\"" + Hex8(QRX4SimFlash::kRegMainChipID) + "\": \"" + Hex8(c.chip) + "\"";
    if (c.flashReady >= 0)
        registers += ", \"" + Hex8(kRegFlashReady) + "\": \"" + Hex8(uint32_t(c.flashReady)) + "\"";
    ConfigureCards({"\"deviceId\": \"" + Hex8(c.device) + "\", \"registers\": {" + registers + "}"});
    BitSpec spec;
    spec.programLength = 0x123456;  // the header's word, not the bytes that follow
    ASSERT_LT(BitHeader(spec).size() + 24, 256u) << "the sync word must lie in the first 256 bytes";
    const std::vector<uint8_t> bitfile = BitBytes(spec);
    // The flash is filled through the simulator before the card object opens.
    QRX4SimDriver::Instance().WithCard(0, [&](QRX4SimCard& card) { QRX4SimFlash::Load(card, false, 0, bitfile); });
    CQRX4Card card(0);
    ASSERT_TRUE(card.IsOpen());
    QRX4BitFileInfo info;
    // Filling the record with 0xEE exposes a field the call forgets to set, since an empty text or
    // a zero length would then fail to compare.
    std::memset(&info, 0xEE, sizeof info);
    ASSERT_TRUE(card.DriverGetBitFileInformation(info, 0));
    EXPECT_EQ(0u, SimPeek(QRX4SimFlash::kRegRefused));
    EXPECT_EQ(1108u, info.structSize);
    EXPECT_EQ(c.project, info.projectNumber);
    if (c.parsed) {
        EXPECT_STREQ("2024/05/06", info.dateText);
        EXPECT_STREQ("12:34:56", info.timeText);
        EXPECT_STREQ("ovra5.bit", info.designName);  // cut at the ';' of the User ID
        EXPECT_STREQ("xc7k160tffg676", info.partName);
        EXPECT_EQ(0x123456u, info.programStreamLength);
    } else {
        // The extension is added to whatever name was found, so an unread header leaves just
        // ".bit".
        EXPECT_STREQ(".bit", info.designName);
        EXPECT_STREQ("", info.dateText);
        EXPECT_EQ(0u, info.programStreamLength);
    }
    std::string date;
    uint32_t design = 0;
    std::string time;
    ASSERT_TRUE(card.GetInstalledBitfileInfo(design, date, time));
    // The call succeeds without a header as well, and an empty date is then the only sign.
    EXPECT_EQ(c.parsed ? "2024/05/06" : "", date);

    // What comes before the first word, seen with the data register failing
    // (the log would not hold a whole header's accesses).
    FailReads(61);
    const uint64_t from = SimLogCount();
    EXPECT_FALSE(card.ParseFlashHeader(info));
    std::vector<std::string> accesses;
    // Other reads are dropped, which leaves just the steps listed in firstAccesses.
    for (const std::string& a : DescribeSince(from))
        if (a[0] == 'W' || a == "R 262146")
            accesses.push_back(a);
    EXPECT_EQ(c.firstAccesses, accesses);
}

INSTANTIATE_TEST_SUITE_P(CQRX4DriverInterface, FlashHeader, ::testing::ValuesIn(kHeaderCases),
                         [](const auto& tc) { return std::string(tc.param.name); });

class FlashHeaderCard : public CardObjectTest {
protected:
    // The flash is loaded before OpenCard. The device is the one whose header is read at once,
    // with no ready register or bank selection involved.
    void Open(const std::vector<uint8_t>& flash) {
        ConfigureCards({"\"deviceId\": \"0x10294700\", \"registers\": {\"" + Hex8(QRX4SimFlash::kRegMainChipID) +
                        "\": \"0x00012018\"}"});
        QRX4SimDriver::Instance().WithCard(0, [&](QRX4SimCard& c) { QRX4SimFlash::Load(c, false, 0, flash); });
        OpenCard();
    }
};

TEST_F(FlashHeaderCard, DesignNameEndsAtTheFirstCharacterOutsideWords) {
    BitSpec spec;
    spec.design = "main_v2-final;UserID=0x1";
    Open(BitBytes(spec));
    QRX4BitFileInfo info;
    ASSERT_TRUE(card->ParseFlashHeader(info));
    // The '-' ends the name before the ';' is reached. ParseFlashHeader gives the bare name, while
    // DriverGetBitFileInformation returns it with ".bit" added.
    EXPECT_STREQ("main_v2", info.designName);
}

TEST_F(FlashHeaderCard, FlashThatStaysBusyGivesNoHeader) {
    Open(BitBytes(BitSpec()));
    // Set after a valid bitfile is in the flash, so the busy state is the only reason for the
    // failure.
    SimPoke(QRX4SimFlash::kRegStuckBusy, 1);
    QRX4BitFileInfo info;
    std::memset(&info, 0, sizeof info);
    EXPECT_FALSE(card->ParseFlashHeader(info));
    // The record is still made, without the header's texts.
    ASSERT_TRUE(card->DriverGetBitFileInformation(info, 0));
    EXPECT_STREQ(".bit", info.designName);
    EXPECT_EQ(24u, info.projectNumber);
}

TEST_F(FlashHeaderCard, ErasedFlashIsNoHeader) {
    Open({});
    QRX4BitFileInfo info;
    // Zeroed beforehand, so the empty date below shows that the failed parse put no text there.
    std::memset(&info, 0, sizeof info);
    EXPECT_FALSE(card->ParseFlashHeader(info));
    EXPECT_STREQ("", info.dateText);
}

// Three 32-bit words from this offset, bytes 32 to 43, describe the buffer. A control request
// leaves them zero.
const uint32_t kBitstreamBufferAt = 32;
const uint32_t kBitstreamFlagsAt = 56;

struct ControlCase {
    const char* name;
    bool controlA, first, second;
    // The two arguments each set one bit: 0x40 and 0x80 for control A, 0x08 and 0x10 for control
    // B. Both together are combined, as in 0x40 | 0x80 = 0xC0.
    uint32_t flags;
};
const ControlCase kControlCases[] = {
    {"a_first", true, true, false, 0x40},  {"a_second", true, false, true, 0x80},
    {"a_both", true, true, true, 0xC0},    {"a_neither", true, false, false, 0},
    {"b_first", false, true, false, 0x08}, {"b_second", false, false, true, 0x10},
    {"b_both", false, true, true, 0x18},
};

class BitstreamControl : public OpenCardTest, public ::testing::WithParamInterface<ControlCase> {
protected:
    bool Send() {
        const ControlCase& c = GetParam();
        return c.controlA ? card->BitstreamControlA(c.first, c.second) : card->BitstreamControlB(c.first, c.second);
    }
};

TEST_P(BitstreamControl, OneRecordWithItsFlagsAndNoBuffer) {
    const uint64_t from = SimLogCount();
    ASSERT_TRUE(Send());
    const std::vector<QRX4SimLogEntry> log = SimLogSince(from);
    // Exactly one request is expected even when both arguments are false. That case still sends a
    // record, with flags 0.
    ASSERT_EQ(1u, log.size());
    EXPECT_EQ(kCodeMessage, log[0].code);
    EXPECT_EQ(FourCC("btst"), LoggedU32(log[0], 4));
    EXPECT_EQ(GetParam().flags, LoggedU32(log[0], kBitstreamFlagsAt));
    // Joining the three words with | gives 0 only if each of them is 0.
    EXPECT_EQ(0u, LoggedU32(log[0], kBitstreamBufferAt) | LoggedU32(log[0], kBitstreamBufferAt + 4) |
                      LoggedU32(log[0], kBitstreamBufferAt + 8));
    RefuseRecord("btst");
    EXPECT_FALSE(Send());  // the driver's answer is the result
}

INSTANTIATE_TEST_SUITE_P(CQRX4DriverInterface, BitstreamControl, ::testing::ValuesIn(kControlCases),
                         [](const auto& tc) { return std::string(tc.param.name); });

}  // namespace
