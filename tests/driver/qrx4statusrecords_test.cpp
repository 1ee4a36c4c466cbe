// HDMI output status decoding and text, the SDI statistics record's entries,
// and the word printer.

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <type_traits>

#include "vyxqrx4/src/driver/records/qrx4hdmioutputstatus.h"
#include "vyxqrx4/src/driver/records/qrx4sdistatistics.h"
#include "vyxqrx4/src/vocab/qrx4printuwords.h"

namespace {

// Returns everything Print writes, so a test can compare the whole text and notice a missing line,
// a wrong order or an unwanted final newline.
std::string Text(const QRX4HDMIOutputStatus& s) {
    std::ostringstream out;
    s.Print(out);
    return out.str();
}

// An all-zero word is a case of its own and is not decoded field by field. In a nonzero word a
// zero standard field reads as 1080i, but here the standard becomes 16, one of several values with
// no name. The call still returns true.
TEST(QRX4HDMIOutputStatus, ZeroRegisterIsADisabledOutput) {
    QRX4HDMIOutputStatus s;
    // Set beforehand so that the check below proves the decoder clears the flag, not that it
    // started out false.
    s.enabled = true;
    ASSERT_TRUE(s.SetFromRegister(0));
    EXPECT_FALSE(s.enabled);
    EXPECT_EQ(3u, s.colorSpace);
    EXPECT_EQ(16u, s.videoStandard);
    EXPECT_EQ(0u, s.frameRate);
    EXPECT_EQ(2u, s.rgbRange);
    EXPECT_EQ(3u, s.bitDepth);
    EXPECT_EQ(3u, s.audioRate);
    // No 4:2:0 or colour-space lines; the invalid values have no names.
    EXPECT_EQ("Enabled: N\nProtocol: \nVideo Standard: \nFrame Rate: Unknown\nBit Depth: \nAudio Format: \n"
              "Audio Rate: ???\nAudio Channels: ",
              Text(s));
}

TEST(QRX4HDMIOutputStatus, EnabledRgbOutputShowsItsRange) {
    // Standard 0 (1080i), rate 5 (25), 10-bit, RGB, full range, DVI, 4:2:0,
    // LPCM at 96 kHz on eight channels.
    const uint32_t value = 0x0 | (5u << 4) | (1u << 8) | (1u << 12) | (1u << 13) | (1u << 14) | (1u << 15) |
                           (0u << 16) | (1u << 20) | (1u << 24);
    // The value adds up to 0x0110F150: 5 in bits 4 to 7 gives 25.00, and 1 in bits 8, 20 and 24
    // gives 10-bit, 96 kHz and eight channels.
    QRX4HDMIOutputStatus s;
    ASSERT_TRUE(s.SetFromRegister(value));
    EXPECT_TRUE(s.enabled);
    EXPECT_TRUE(s.is420);
    EXPECT_EQ(5u, s.frameRate);
    EXPECT_EQ(1u, s.colorSpace);
    EXPECT_EQ("Enabled: Y\nIs 4:2:0: Y\nColor Space: RGB\nRGB Range: Full\nProtocol: DVI\nVideo Standard: 1080i\n"
              "Frame Rate: 25.00\nBit Depth: 10-bit\nAudio Format: LPCM\nAudio Rate: 96 kHz\nAudio Channels: 8-chl",
              Text(s));
}

TEST(QRX4HDMIOutputStatus, YCbCrOutputHasNoRangeLine) {
    const uint32_t value = (2u << 4) | (2u << 8) | (2u << 20);  // 59.94, 12-bit, 192 kHz, YCbCr
    // The word is 0x00200220. Fields left at zero still decode to real choices because the word as
    // a whole is nonzero: 1080i, HDMI, LPCM and two channels.
    QRX4HDMIOutputStatus s;
    ASSERT_TRUE(s.SetFromRegister(value));
    EXPECT_EQ("Enabled: Y\nIs 4:2:0: N\nColor Space: YCbCr\nProtocol: HDMI\nVideo Standard: 1080i\n"
              "Frame Rate: 59.94\nBit Depth: 12-bit\nAudio Format: LPCM\nAudio Rate: 192 kHz\nAudio Channels: 2-chl",
              Text(s));
}

TEST(QRX4HDMIOutputStatus, RangeLineFollowsTheColourSpaceEvenWhenDisabled) {
    QRX4HDMIOutputStatus s;
    s.colorSpace = 1;
    s.rgbRange = 0;
    // Finding the string at position 0 means the text starts with it, so no colour-space line sits
    // between the enabled line and the range line.
    EXPECT_EQ(0u, Text(s).find("Enabled: N\nRGB Range: SMPTE\nProtocol: "));
}

class SDIStatistics : public ::testing::Test {
protected:
    // Fills the new buffer with 0xA5 so that a word the record never wrote reads 0xA5A5A5A5 and
    // can be told from one it set to zero.
    void Give(uint32_t bytes) {
        stats.entries.Allocate(bytes);
        std::memset(stats.entries.GetHostPointer(), 0xA5, bytes);
    }
    QRX4SDIStatistics stats;
};

TEST_F(SDIStatistics, EntriesOfAWholeBuffer) {
    // 256 bytes hold exactly eight 32-byte entries. Entry 7 is the last and starts at byte 224;
    // comparing addresses shows that GetEntry refers into the buffer and does not return a copy.
    Give(256);
    const QRX4SDIStatisticsEntry& e = stats.GetEntry(7);
    EXPECT_EQ(static_cast<const uint8_t*>(stats.entries.GetHostPointer()) + 7 * 32,
              reinterpret_cast<const uint8_t*>(&e));
    // Zero-initialised, so its unset word is 0. If SetEntry copied the entry whole, the 0xA5
    // pattern in the buffer would be lost.
    QRX4SDIStatisticsEntry in = {};
    in.crcErrorCountA = 1, in.crcErrorCountB = 2, in.status = 3, in.frameRefCount = 4, in.freeRunningClock = 5;
    in.statusBit24 = 1;
    ASSERT_TRUE(stats.SetEntry(2, in));
    EXPECT_EQ(3u, stats.GetEntry(2).status);
    EXPECT_EQ(0xA5A5A5A5u, stats.GetEntry(2).unset);  // the unset word stays as it was
    stats.Clear();
    for (uint32_t i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        const QRX4SDIStatisticsEntry& c = stats.GetEntry(i);
        // The OR of several fields is zero only when each of them is zero, so one check covers the
        // group.
        EXPECT_EQ(0u, c.crcErrorCountA | c.crcErrorCountB | c.status);
        EXPECT_EQ(0u, c.frameRefCount | c.freeRunningClock);
        EXPECT_EQ(0u, c.statusBit24 | c.statusBit16 | c.statusBit20 | c.statusBit21);
        EXPECT_EQ(0xA5A5A5A5u, c.unset);
    }
}

struct ShortCase {
    const char* name;
    uint32_t bytes;
    uint32_t index;
};
// Index 8 would start at byte 256, just past the end. Sizes 224 and 288 are seven and nine
// entries; index 0 would fit in both, yet it is refused because the buffer must be exactly eight
// entries long.
const ShortCase kShort[] = {
    {"index_8", 256, 8},
    {"buffer_224", 224, 0},
    {"buffer_288", 288, 0},
    {"no_buffer", 0, 0},
};
class SDIStatisticsZeroEntry : public SDIStatistics, public ::testing::WithParamInterface<ShortCase> {};
TEST_P(SDIStatisticsZeroEntry, GivesTheSharedZeroEntry) {
    // With zero bytes nothing is allocated, so the record is used just as it was constructed.
    if (GetParam().bytes)
        Give(GetParam().bytes);
    const QRX4SDIStatisticsEntry& e = stats.GetEntry(GetParam().index);
    EXPECT_EQ(0u, e.status | e.crcErrorCountA | e.unset);
    EXPECT_EQ(0u, e.frameRefCount);
    QRX4SDIStatisticsEntry in = {};
    in.status = 9;
    // The write must be reported as failed, and the next read shows that the 9 did not end up in
    // the shared zero entry.
    EXPECT_FALSE(stats.SetEntry(GetParam().index, in));
    EXPECT_EQ(0u, stats.GetEntry(GetParam().index).status);
    stats.Clear();  // a buffer that is not eight whole entries stays as it was
    // The 256-byte case is left out because its buffer is valid and Clear does change it; the case
    // without a buffer has no byte to look at.
    if (GetParam().bytes && GetParam().bytes != 256) {
        EXPECT_EQ(0xA5u, static_cast<const uint8_t*>(stats.entries.GetHostPointer())[0]);
    }
}
// The case names become part of the test names, where GoogleTest accepts only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(QRX4SDIStatistics, SDIStatisticsZeroEntry, ::testing::ValuesIn(kShort),
                         [](const auto& tc) { return std::string(tc.param.name); });

// A caller holding the zero entry cannot change what every other caller reads.
static_assert(std::is_const<std::remove_reference<decltype(QRX4SDIStatistics().GetEntry(0))>::type>::value,
              "the shared zero entry is read-only");

// Each word prints as four upper-case hex digits, so 1 becomes 0001, with a space between words
// and none after the last. An empty list still prints the count and the heading.
TEST(QRX4PrintUWords, CountThenWords) {
    std::ostringstream empty, two;
    QRX4PrintUWords(empty, {});
    EXPECT_EQ("0 UWords: ", empty.str());
    QRX4PrintUWords(two, {1, 0xABCD});
    EXPECT_EQ("2 UWords: 0001 ABCD", two.str());
}

}  // namespace
