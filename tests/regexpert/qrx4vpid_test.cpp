/*
 * Checks CQRX4VPID, a wrapper around one 32-bit payload word, from single bit fields up to whole
 * video formats and printed text. The field tests fix where each value sits in the word, and the
 * later tests rely on that layout when they build words, turn them back into formats or print
 * them. The standard in the top byte steers much of the rest, since it decides which bits hold the
 * aspect and colorimetry. Most tests run from tables in which a row gives an input and the exact
 * word, format or code expected.
 */
#include "vyxqrx4/src/routing/qrx4vpid.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

// The first byte lands in the top bits, so Bytes(0x85, 0x05, 0x20, 0x01) is 0x85052001. Arguments
// must stay below 256, because a larger one would spill into the byte above it.
uint32_t Bytes(uint32_t b1, uint32_t b2, uint32_t b3, uint32_t b4) { return (b1 << 24) | (b2 << 16) | (b3 << 8) | b4; }

// Standard 133, interlaced, rate code 5, aspect in bit 13 and bit depth code 1; the tests below
// reuse it as their ordinary valid word.
const uint32_t k1080i50 = Bytes(0x85, 0x05, 0x20, 0x01);

// One word and the raw codes its getters must return. These are field codes rather than display
// values: rate 5 prints as 25.00 and channel 0 prints as 1.
struct FieldCase {
    const char* name;
    uint32_t word;
    uint32_t standard;
    bool transport;
    bool picture;
    uint32_t rate;
    bool aspect16x9;
    uint32_t colorimetry;
    uint32_t sampling;
    uint32_t channel;
    uint32_t dualLinkChannel;
    uint32_t bitDepth;
};
// The two rows with bytes C9 80 01 differ just in the standard, and that alone turns bit 15 from
// the aspect flag into the high bit of colorimetry. In the low byte 0xA3 the channel is bits 7 to
// 6 (binary 10, so 2), while the dual-link channel is bits 7 to 5 (binary 101, so 5); they overlap
// and cannot be set independently.
const FieldCase kFieldCases[] = {
    {"zero", 0, 0, false, false, 0, false, 0, 0, 0, 0, 0},
    {"1080i50", k1080i50, 133, false, false, 5, true, 0, 0, 0, 0, 1},
    {"standard_137_aspect_in_bit_15", Bytes(0x89, 0xC9, 0x80, 0x01), 137, true, true, 9, true, 0, 0, 0, 0, 1},
    {"standard_133_bit_15_is_colorimetry", Bytes(0x85, 0xC9, 0x80, 0x01), 133, true, true, 9, false, 2, 0, 0, 0, 1},
    {"channel_overlaps_dual_link_channel", Bytes(0x89, 0x00, 0x02, 0xA3), 137, false, false, 0, false, 0, 2, 2, 5, 3},
    {"standard_150_colorimetry_low_and_high", Bytes(0x96, 0x00, 0x90, 0x00), 150, false, false, 0, false, 3, 0, 0, 0, 0},
};
class VPIDFields : public ::testing::TestWithParam<FieldCase> {};
TEST_P(VPIDFields, ReadFromTheirBits) {
    const FieldCase& c = GetParam();
    const CQRX4VPID vpid(c.word);
    EXPECT_EQ(c.word, vpid.GetVPID());
    EXPECT_EQ(c.standard, vpid.GetStandard());
    // The version is the top bit of the standard byte: 133 >> 7 is 1, and any standard below 128
    // gives 0.
    EXPECT_EQ(c.standard >> 7, vpid.GetVersion());
    EXPECT_EQ(c.standard >= 128, vpid.IsVersion1());
    EXPECT_EQ(c.transport, vpid.GetProgressiveTransport());
    EXPECT_EQ(c.picture, vpid.GetProgressivePicture());
    EXPECT_EQ(c.rate, vpid.GetPictureRate());
    EXPECT_EQ(c.aspect16x9, vpid.GetImageAspect16x9());
    EXPECT_EQ(c.colorimetry, vpid.GetColorimetry());
    EXPECT_EQ(c.sampling, vpid.GetSampling());
    EXPECT_EQ(c.channel, vpid.GetChannel());
    EXPECT_EQ(c.dualLinkChannel, vpid.GetDualLinkChannel());
    EXPECT_EQ(c.bitDepth, vpid.GetBitDepth());
}
// The row name becomes part of the test name, so it must be unique within its table and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(VPID, VPIDFields, ::testing::ValuesIn(kFieldCases),
                         [](const auto& tc) { return std::string(tc.param.name); });

// Sweeps every possible standard byte, so a standard added to or dropped from the special group
// fails here under its own number.
TEST(VPID, AspectBitMovesForExactlyFiveStandards) {
    for (uint32_t standard = 0; standard < 256; ++standard) {
        SCOPED_TRACE(standard);
        const bool moved = standard == 133 || standard == 135 || standard == 138 || standard == 150 || standard == 152;
        // With standard 133, bit 13 is the aspect flag and colorimetry reads 0. With 137 the same
        // bit is the high half of a two-bit colorimetry, which reads 2. The bit 15 word behaves
        // the other way round.
        CQRX4VPID bit13(Bytes(standard, 0, 0x20, 0));
        CQRX4VPID bit15(Bytes(standard, 0, 0x80, 0));
        EXPECT_EQ(moved, bit13.GetImageAspect16x9());
        EXPECT_EQ(!moved, bit15.GetImageAspect16x9());
        EXPECT_EQ(moved ? 0u : 2u, bit13.GetColorimetry());
        EXPECT_EQ(moved ? 2u : 0u, bit15.GetColorimetry());
        // Setters follow the same rule.
        CQRX4VPID set(Bytes(standard, 0, 0, 0));
        set.SetImageAspect16x9(true);
        // The low half starts at zero, so this also shows that the setter touched no other bit
        // there.
        EXPECT_EQ(moved ? 0x2000u : 0x8000u, set.GetVPID() & 0xFFFF);
    }
}

TEST(VPID, ColorimetrySetterFollowsTheStandard) {
    CQRX4VPID moved(Bytes(133, 0, 0, 0));
    moved.SetColorimetry(3);
    // Colorimetry 3 is split for standard 133: the high bit goes to bit 15 and the low bit to bit
    // 12, giving 0x8000 + 0x1000. For 137 below, the two bits are neighbours at 13 and 12, giving
    // 0x3000.
    EXPECT_EQ(0x9000u, moved.GetVPID() & 0xFFFF);
    EXPECT_EQ(3u, moved.GetColorimetry());
    CQRX4VPID moved13(Bytes(133, 0, 0x20, 0));
    moved13.SetColorimetry(0);
    EXPECT_EQ(0x2000u, moved13.GetVPID() & 0xFFFF) << "bit 13 is the aspect there and stays";
    CQRX4VPID plain(Bytes(137, 0, 0, 0));
    plain.SetColorimetry(3);
    EXPECT_EQ(0x3000u, plain.GetVPID() & 0xFFFF);
    EXPECT_EQ(3u, plain.GetColorimetry());
}

// One setter call on a word of all ones: changedBits is the field's mask and newBits is what must
// stand in it afterwards.
struct SetterCase {
    const char* name;
    // A lambda without captures converts to this plain function pointer, which lets setters with
    // different argument types share one table.
    CQRX4VPID& (*set)(CQRX4VPID&);
    uint32_t changedBits;
    uint32_t newBits;
};
// Most arguments are too wide for their field on purpose, and the excess must be dropped rather
// than leak into neighbours. Picture rate 0x12 keeps its low four bits, 2, and lands as
// 0x00020000; channel 5 keeps two bits, 1, and lands as 0x40; version 2 keeps one bit, 0.
const SetterCase kSetterCases[] = {
    {"version", [](CQRX4VPID& v) -> CQRX4VPID& { return v.SetVersion(2); }, 0x80000000, 0},
    {"standard", [](CQRX4VPID& v) -> CQRX4VPID& { return v.SetStandard(0x105); }, 0xFF000000, 0x05000000},
    {"transport", [](CQRX4VPID& v) -> CQRX4VPID& { return v.SetProgressiveTransport(false); }, 0x00800000, 0},
    {"picture", [](CQRX4VPID& v) -> CQRX4VPID& { return v.SetProgressivePicture(false); }, 0x00400000, 0},
    {"transfer", [](CQRX4VPID& v) -> CQRX4VPID& { return v.SetTransferCharacteristics(6); }, 0x00300000, 0x00200000},
    {"picture_rate", [](CQRX4VPID& v) -> CQRX4VPID& { return v.SetPictureRate(0x12); }, 0x000F0000, 0x00020000},
    {"sampling", [](CQRX4VPID& v) -> CQRX4VPID& { return v.SetSampling(0x11); }, 0x00000F00, 0x00000100},
    {"channel", [](CQRX4VPID& v) -> CQRX4VPID& { return v.SetChannel(5); }, 0x000000C0, 0x00000040},
    {"dual_link_channel", [](CQRX4VPID& v) -> CQRX4VPID& { return v.SetDualLinkChannel(9); }, 0x000000E0, 0x00000020},
    {"luminance", [](CQRX4VPID& v) -> CQRX4VPID& { return v.SetLuminance(2); }, 0x00000010, 0},
    {"bit_depth", [](CQRX4VPID& v) -> CQRX4VPID& { return v.SetBitDepth(6); }, 0x00000003, 0x00000002},
    {"make_invalid", [](CQRX4VPID& v) -> CQRX4VPID& { return v.MakeInvalid(); }, 0xFFFFFFFF, 0},
};
class VPIDSetters : public ::testing::TestWithParam<SetterCase> {};
TEST_P(VPIDSetters, ChangeOnlyTheirFieldWithTheArgumentMasked) {
    CQRX4VPID vpid(0xFFFFFFFF);
    // A setter returns the object it was called on, which is what makes chained calls work.
    EXPECT_EQ(&vpid, &GetParam().set(vpid));
    // Starting from all ones, any bit outside the mask that the setter clears shows up as a
    // difference.
    EXPECT_EQ((0xFFFFFFFF & ~GetParam().changedBits) | GetParam().newBits, vpid.GetVPID());
}
INSTANTIATE_TEST_SUITE_P(VPID, VPIDSetters, ::testing::ValuesIn(kSetterCases),
                         [](const auto& tc) { return std::string(tc.param.name); });

// Version and standard share bit 31, so writing a standard below 128 also turns a version 1 word
// into version 0.
TEST(VPID, StandardWithoutTopBitClearsVersion) {
    CQRX4VPID vpid(k1080i50);
    vpid.SetStandard(0x05);
    EXPECT_FALSE(vpid.IsVersion1());
    EXPECT_EQ(0u, vpid.GetVersion());
}

// The depth is the code set before the range is asked for, and wantDepth is the code left
// afterwards.
struct RangeCase {
    const char* name;
    uint32_t sampling;
    uint32_t depth;
    uint32_t range;
    uint32_t wantDepth;
};
// Range has no field of its own but is folded into the depth code: 1 is 10-bit narrow, 0 is 10-bit
// full, 2 is 12-bit narrow and 3 is 12-bit full. Asking for full with GBR turns 1 into 0 and 2
// into 3. With sampling 0 the request is overruled, so even a full code such as 3 comes back as 2.
const RangeCase kRangeCases[] = {
    {"ycbcr_full_asked_stays_narrow", 0, 0, 1, 1},
    {"ycbcr_12_bit_full_asked_stays_narrow", 0, 3, 1, 2},
    {"gbr_10_bit_full", 2, 1, 1, 0},
    {"gbr_12_bit_full", 2, 2, 1, 3},
    {"gbra_narrow", 6, 0, 0, 1},
    {"gbrd_12_bit_narrow", 10, 3, 0, 2},
};
class VPIDRange : public ::testing::TestWithParam<RangeCase> {};
TEST_P(VPIDRange, FullRangeOnlyForRGB) {
    CQRX4VPID vpid(Bytes(0x89, 0, 0, 0));
    // The order matters: setting the range looks at the sampling and rewrites the depth code, so a
    // depth set afterwards would overwrite the range again.
    vpid.SetSampling(GetParam().sampling).SetBitDepth(GetParam().depth).SetRGBRange(GetParam().range);
    EXPECT_EQ(GetParam().wantDepth, vpid.GetBitDepth());
    // In this table sampling 0 is the one that is not RGB, and it must report narrow whatever was
    // asked.
    EXPECT_EQ(GetParam().sampling != 0 && GetParam().range ? 1u : 0u, vpid.GetRGBRange());
}
INSTANTIATE_TEST_SUITE_P(VPID, VPIDRange, ::testing::ValuesIn(kRangeCases),
                         [](const auto& tc) { return std::string(tc.param.name); });

TEST(VPID, CopyAndAssignKeepTheWord) {
    CQRX4VPID a(k1080i50);
    CQRX4VPID b(a);
    CQRX4VPID c;
    c = b;
    // Assigning the object to itself must leave the word intact.
    c = c;
    EXPECT_EQ(k1080i50, b.GetVPID());
    EXPECT_EQ(k1080i50, c.GetVPID());
}

// The fields from isRGB to channel are passed on in the order they stand here; want is the
// complete word, with 0 for a combination that has none.
struct FromFormatCase {
    const char* name;
    uint32_t format;
    bool isRGB;
    bool is48Bit;
    bool levelB;
    bool tsi;
    uint32_t channel;
    uint32_t want;
};
// Level B can change more than the standard. For format 23 it turns 0x89 into 0x8A (138), which
// belongs to the group with the moved aspect, so the third byte goes from 0x80 to 0x20. RGB turns
// 0x85 into 0x87 and adds sampling 2, and 48-bit raises the depth code from 1 to 2. In the level B
// row for channel 2, the low byte 0x45 reads as channel code 1 but dual-link channel 2.
const FromFormatCase kFromFormatCases[] = {
    {"1080i50", 1, false, false, false, false, 0, Bytes(0x85, 0x05, 0x20, 0x01)},
    {"1080p50a_is_level_a", 23, false, false, false, false, 0, Bytes(0x89, 0xC9, 0x80, 0x01)},
    {"1080p50a_as_level_b", 23, false, false, true, false, 0, Bytes(0x8A, 0xC9, 0x20, 0x01)},
    {"1080p50b_interlaced_transport", 18, false, false, false, false, 0, Bytes(0x89, 0x49, 0x80, 0x01)},
    {"1080p50b_as_level_b", 18, false, false, true, false, 0, Bytes(0x8A, 0x49, 0x20, 0x01)},
    {"720p59_94", 4, false, false, false, false, 0, Bytes(0x84, 0x4A, 0x00, 0x01)},
    {"720p59_94_level_b", 4, false, false, true, false, 0, Bytes(0x8B, 0xCA, 0x00, 0x01)},
    {"uhdp50_two_sample_interleave", 100, false, false, false, true, 0, Bytes(0x97, 0xC9, 0x80, 0x05)},
    {"uhdp50_tsi_level_b_channel_2", 100, false, false, true, true, 2, Bytes(0x98, 0x49, 0x20, 0x45)},
    {"1080i50_rgb", 1, true, false, false, false, 0, Bytes(0x87, 0x05, 0x22, 0x01)},
    {"1080i50_rgb_48_bit", 1, true, true, false, false, 0, Bytes(0x87, 0x05, 0x22, 0x02)},
    {"1080i50_channel_3", 1, false, false, false, false, 3, Bytes(0x85, 0x05, 0x20, 0xC1)},
    {"625i50", 33, false, false, false, false, 0, Bytes(0x81, 0x05, 0x00, 0x01)},
    {"2kp24_has_2048_bit", 14, false, false, false, false, 0, Bytes(0x85, 0xC3, 0x40, 0x01)},
    {"1080sf25_segmented", 28, false, false, false, false, 0, Bytes(0x85, 0x45, 0x20, 0x01)},
    // The zero-word formats.
    {"no_format", 0, false, false, false, false, 0, 0},
    {"720p23_98", 21, false, false, false, false, 0, 0},
    {"720p25", 22, false, false, false, false, 0, 0},
    {"525i23_98", 34, false, false, false, false, 0, 0},
    {"525i24", 35, false, false, false, false, 0, 0},
    {"uhdsf29_97", 94, false, false, false, false, 0, 0},
    {"uhdsf30", 95, false, false, false, false, 0, 0},
    {"4ksf29_97", 98, false, false, false, false, 0, 0},
    {"4ksf30", 99, false, false, false, false, 0, 0},
    {"4kp119", 108, false, false, false, false, 0, 0},
    {"4kp120", 109, false, false, false, false, 0, 0},
    {"2kp47_95b", 117, false, false, false, false, 0, 0},
    {"2kp48b", 118, false, false, false, false, 0, 0},
    {"past_the_formats", 415, false, false, false, false, 0, 0},
    {"far_past_the_formats", 0xFFFFFFFF, false, false, false, false, 0, 0},
    {"ycbcr_48_bit", 1, false, true, false, false, 0, 0},
};
class VPIDFromFormat : public ::testing::TestWithParam<FromFormatCase> {};
TEST_P(VPIDFromFormat, BuildsThePayloadBytes) {
    const FromFormatCase& c = GetParam();
    // Starts from a word full of stray bits, so anything the builder fails to overwrite shows in
    // the result.
    CQRX4VPID vpid(0xDEADBEEF);
    // The call succeeds even for formats without a payload, so callers must look for a zero word
    // rather than a false return.
    EXPECT_TRUE(vpid.SetVPIDForFormat(static_cast<QRX4VideoFormat>(c.format), c.isRGB, c.is48Bit, c.levelB, c.tsi,
                                      c.channel));
    EXPECT_EQ(c.want, vpid.GetVPID()) << std::hex << vpid.GetVPID();
}
INSTANTIATE_TEST_SUITE_P(VPID, VPIDFromFormat, ::testing::ValuesIn(kFromFormatCases),
                         [](const auto& tc) { return std::string(tc.param.name); });

TEST(VPID, VariantTakesRGBAndDepthFromThePixelFormat) {
    CQRX4VPID vpid;
    // Both flags are true here, yet the word equals the 1080i50_rgb_48_bit row above, which was
    // built with them false.
    ASSERT_TRUE(vpid.SetVPIDForFormatVariant(static_cast<QRX4VideoFormat>(1), QRX4_FBF_48BIT_RGB, true, true, 0));
    EXPECT_EQ(Bytes(0x87, 0x05, 0x22, 0x02), vpid.GetVPID());
    // Only RGB and 48-bit pass on: an alpha format still gives GBR 4:4:4.
    ASSERT_TRUE(vpid.SetVPIDForFormatVariant(static_cast<QRX4VideoFormat>(1), QRX4_FBF_ARGB, false, false, 1));
    EXPECT_EQ(Bytes(0x87, 0x05, 0x22, 0x41), vpid.GetVPID());
    ASSERT_TRUE(vpid.SetVPIDForFormatVariant(static_cast<QRX4VideoFormat>(1), QRX4_FBF_8BIT_YCBCR, false, false, 0));
    EXPECT_EQ(k1080i50, vpid.GetVPID());
}

TEST(VPID, SpecBuilderRefusesNullPointersAndLeavesTheWord) {
    QRX4VPIDSpec spec;
    spec.videoFormat = 1;
    uint32_t word = 0x1234;
    // The two refusals run first, so the check of 0x1234 covers both of them.
    EXPECT_FALSE(QRX4SetVPIDFromSpec(nullptr, &spec));
    EXPECT_FALSE(QRX4SetVPIDFromSpec(&word, nullptr));
    EXPECT_EQ(0x1234u, word);
    EXPECT_TRUE(QRX4SetVPIDFromSpec(&word, &spec));
    // The old 0x1234 is replaced whole, not merged. Bits 7 to 6 are already clear in the expected
    // word, so the mask spells out the channel rule without changing the number.
    EXPECT_EQ(Bytes(0x85, 0x05, 0x20, 0x01) & ~0xC0u, word) << "no channel unless asked for";
}

TEST(VPID, FromFormatCarriesTransferColorimetryLuminanceAndRange) {
    uint32_t word = 0;
    // Byte 0xE9 is both progressive bits (0xC0), transfer 2 (0x20) and rate code 9. In the last
    // byte 0x10 is the luminance bit, and the low two bits are 0, the code for 10-bit full range.
    ASSERT_TRUE(QRX4SetVPIDFromFormat(&word, static_cast<QRX4VideoFormat>(100), true, false, false, true, 1, true,
                                      false, true, 2, 2, 1, 1));
    // 12G single link: channel 0, aspect 0x80 and colorimetry high bit 0x20, full range.
    EXPECT_EQ(Bytes(206, 0xE9, 0xA2, 0x14), word);
}

// The reverse direction: a payload word and the number of the video format it names, where 0 means
// none.
struct ToFormatCase {
    const char* name;
    uint32_t word;
    uint32_t want;
};
// The first three rows show what separates similar words: 1080p50a and 1080p50b differ in the
// progressive transport bit alone (0xC9 against 0x49). Bit 14 selects the 2048-wide formats and
// has no interlaced match. The two directions are not symmetric: word 0x88C20001 reads as format
// 21, although building from 21 gives a zero word.
const ToFormatCase kToFormatCases[] = {
    {"1080i50", k1080i50, 1},
    {"1080p50a", Bytes(0x89, 0xC9, 0x80, 0x01), 23},
    {"1080p50b", Bytes(0x89, 0x49, 0x80, 0x01), 18},
    {"2kp24", Bytes(0x85, 0xC3, 0x40, 0x01), 14},
    {"625i50", Bytes(0x81, 0x05, 0x00, 0x01), 33},
    {"525i59_94", Bytes(0x81, 0x06, 0x00, 0x01), 32},
    {"720p59_94", Bytes(0x84, 0x4A, 0x00, 0x01), 4},
    {"720_3g_23_98", Bytes(0x88, 0xC2, 0x00, 0x01), 21},
    {"720_single_23_98_has_none", Bytes(0x84, 0xC2, 0x00, 0x01), 0},
    {"uhdp50_quad", Bytes(0x97, 0xC9, 0x80, 0x05), 100},
    {"4kp25_single_12g", Bytes(0xCE, 0xC5, 0x40, 0x01), 255},
    {"uhd2p60", Bytes(0xD0, 0xCB, 0x80, 0x01), 357},
    {"8kp48", Bytes(0xD2, 0xC8, 0xC0, 0x01), 406},
    {"interlaced_2048_has_none", Bytes(0x85, 0x05, 0x40, 0x01), 0},
    {"rate_code_0", Bytes(0x85, 0xC0, 0x00, 0x01), 0},
    {"rate_code_1", Bytes(0x85, 0xC1, 0x00, 0x01), 0},
    {"rate_code_12", Bytes(0x85, 0xCC, 0x00, 0x01), 0},
    {"standard_without_rule", Bytes(0x86, 0xC5, 0x00, 0x01), 0},
};
class VPIDToFormat : public ::testing::TestWithParam<ToFormatCase> {};
TEST_P(VPIDToFormat, NamesTheVideoFormat) {
    // The cast lets the enum be compared with the table's plain number.
    EXPECT_EQ(GetParam().want, uint32_t(CQRX4VPID(GetParam().word).GetVideoFormat()));
}
INSTANTIATE_TEST_SUITE_P(VPID, VPIDToFormat, ::testing::ValuesIn(kToFormatCases),
                         [](const auto& tc) { return std::string(tc.param.name); });

std::string Printed(const CQRX4VPID& vpid) {
    std::ostringstream os;
    vpid.Print(os);
    return os.str();
}

std::string PrintedPretty(const CQRX4VPID& vpid) {
    std::ostringstream os;
    vpid.PrintPretty(os);
    return os.str();
}

// Version 0 stops the listing after the version, since the remaining fields are reported for
// version 1 words.
TEST(VPIDText, WordZeroShowsRawValueAndVersionOnly) {
    const CQRX4VPID vpid(0);
    VYXLabelValuePairs info = {{"Before", "x"}};
    vpid.GetInfo(info);
    // The earlier pair is still in front: GetInfo appends to the list it is given and does not
    // clear it.
    EXPECT_EQ((VYXLabelValuePairs{{"Before", "x"}, {"Raw Value", "0x00000000"}, {"Version", "0"}}), info);
    EXPECT_EQ("VPID 0x00000000: v0", Printed(vpid));
    EXPECT_EQ("VPID 0x00000000\nVersion = 0\n", PrintedPretty(vpid));
    EXPECT_EQ("VPID 0x00000000: v0", vpid.AsString(false));
}

TEST(VPIDText, PrintIsOneLine) {
    // The channel is printed one higher than its code: code 0 shows as chan=1, and low byte 0x85
    // in the second word has code 2 and shows as chan=3.
    EXPECT_EQ("VPID 0x85052001: v1 1080 Single Link 1080i50 rate=25.00 samp=YCbCr 4:2:2 chan=1 links=1 bitd=10 "
              "3Ga=N tsi=N 16x9=Y xfer=SDR colo=Rec709 lumi=YCbCr rng=Narrow",
              Printed(CQRX4VPID(k1080i50)));
    // Without an argument, AsString gives the one-line form.
    EXPECT_EQ(Printed(CQRX4VPID(k1080i50)), CQRX4VPID(k1080i50).AsString());
    EXPECT_EQ("VPID 0x97C98085: v1 2160 Quad Link 3Ga UHDp50 rate=50.00 samp=YCbCr 4:2:2 chan=3 links=mult "
              "bitd=10 3Ga=Y tsi=Y 16x9=Y xfer=SDR colo=Rec709 lumi=YCbCr rng=Narrow",
              Printed(CQRX4VPID(Bytes(0x97, 0xC9, 0x80, 0x85))));
}

TEST(VPIDText, PrintPrettyIsOneLinePerField) {
    // The uneven spacing and the tab after some labels are part of the expected text, so tidying
    // the printer's labels breaks this comparison.
    EXPECT_EQ("VPID 0x85052001\nVersion = 1\nStandard =\t1080 Single Link\nFormat =  1080i50\nFrame Rate = 25.00\n"
              "Sampling = YCbCr 4:2:2\nChannel = 1\nLinks = 1\nBit Depth =10\n3Ga= N\nTSI = N\n16x9 = Y\n"
              "Xfer Char = SDR\nColorimetry =Rec709\nLuminance = YCbCr\nRGB Range = Narrow\n",
              PrintedPretty(CQRX4VPID(k1080i50)));
}

TEST(VPIDText, InfoListsEveryFieldOfAVersion1Word) {
    VYXLabelValuePairs info;
    // Standard 150 has the moved aspect, so bit 15 in 0x82 counts towards colorimetry (2, UHDTV)
    // and the clear bit 13 gives 4x3. Byte 0xE9 holds transfer 2, PQ. Byte 0x13 holds the
    // luminance bit and depth code 3, which yields both "12 Full" and the full RGB range.
    CQRX4VPID(Bytes(0x96, 0xE9, 0x82, 0x13)).GetInfo(info);
    const VYXLabelValuePairs want = {
        {"Raw Value", "0x96E98213"},
        {"Version", "1"},
        {"Standard", "2160 Dual Link"},
        {"Video Format", "UHDp50"},
        {"Progressive Transport", "Yes"},
        {"Progressive Picture", "Yes"},
        {"Frame Rate", "50.00"},
        {"Sampling", "GBR 4:4:4"},
        {"Channel", "1"},
        {"Links", "multiple"},
        {"Bit Depth", "12 Full"},
        {"3Ga", "No"},
        {"Two Sample Interleave", "Yes"},
        {"Aspect Ratio", "4x3"},
        {"Xfer Characteristics", "PQ"},
        {"Colorimetry", "UHDTV"},
        {"Luminance", "ICtCp"},
        {"RGB Range", "Full"},
    };
    // The comparison covers the order of the pairs as well as their text.
    EXPECT_EQ(want, info);
}

TEST(VPIDText, VerboseTextIsTheInfoInTwoColumns) {
    const std::string text = CQRX4VPID(k1080i50).AsString(true);
    // The longest label ("Progressive Transport") sets the column: 22 wide, then three blanks.
    EXPECT_EQ(0u, text.find("Raw Value:               0x85052001\nVersion:                 1\n")) << text;
    // The leading newline ties the match to the start of a line.
    EXPECT_NE(std::string::npos, text.find("\nProgressive Transport:   No\n")) << text;
    // One line for each of the 18 pairs, the last one ended by a newline too.
    EXPECT_EQ(18, std::count(text.begin(), text.end(), '\n'));
}

TEST(VPIDText, UnlistedStandardAndReservedRatesHaveTheirNames) {
    // A standard without an entry gives an empty string, while 0 has an entry of its own that
    // reads "Unknown".
    EXPECT_EQ("", CQRX4VPID::VPIDStandardToString(200));
    EXPECT_EQ("Unknown", CQRX4VPID::VPIDStandardToString(0));
    EXPECT_EQ("4320_QuadLink_12Gb", CQRX4VPID::VPIDStandardToString(210));
    EXPECT_EQ("", CQRX4VPID::VPIDStandardToString(211));
    // The empty standard name leaves two blanks after v1. A find result of 0 means the text starts
    // this way; what follows is left unchecked.
    EXPECT_EQ(0u, Printed(CQRX4VPID(Bytes(200, 0x01, 0, 0))).find("VPID 0xC8010000: v1  Unknown rate=Reserved1 "));
    EXPECT_NE(std::string::npos, Printed(CQRX4VPID(Bytes(0x85, 0x00, 0, 0))).find(" rate=None "));
}

// Most checks pair a standard that belongs with a neighbour that does not, such as 148 and 149, so
// a range test that is off by one at that edge fails.
TEST(VPID, LinkAndClassTests) {
    EXPECT_TRUE(CQRX4VPID::IsSingleLinkStandard(133));
    EXPECT_FALSE(CQRX4VPID::IsSingleLinkStandard(135));
    EXPECT_TRUE(CQRX4VPID(Bytes(148, 0, 0, 0)).IsStandard3Ga());
    EXPECT_FALSE(CQRX4VPID(Bytes(149, 0, 0, 0)).IsStandard3Ga());
    EXPECT_TRUE(CQRX4VPID(Bytes(210, 0, 0, 0)).IsStandard4320());
    EXPECT_FALSE(CQRX4VPID(Bytes(209, 0, 0, 0)).IsStandard4320());
    EXPECT_TRUE(CQRX4VPID(Bytes(152, 0, 0, 0)).IsStandardMultiLink2160());
    EXPECT_FALSE(CQRX4VPID(Bytes(153, 0, 0, 0)).IsStandardMultiLink2160());
}

}  // namespace
