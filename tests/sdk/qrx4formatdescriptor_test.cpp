/*
 * Checks QRX4FormatDescriptor from construction to use. A descriptor is built from a standard or a
 * video format together with a pixel format and a VANC mode, and its raster, bit depths and planes
 * are compared with tables. The later tests use such descriptors to ask for row addresses, plane
 * names, printed text and the mapping between frame offsets and SMPTE lines, which is also run
 * there and back over whole frames. Some tests overwrite fields of a finished descriptor to reach
 * combinations the constructors refuse.
 */
#include "vyxqrx4/src/vocab/qrx4formatdescriptor.h"

#include <gtest/gtest.h>

#include <iomanip>
#include <sstream>
#include <string>
#include <vector>

namespace {

// These casts let the tables hold plain numbers and let tests pass values outside the named ones,
// such as standard 16 or pixel format 32.
QRX4Standard Std(uint32_t v) { return static_cast<QRX4Standard>(v); }
QRX4FrameBufferFormat Fbf(uint32_t v) { return static_cast<QRX4FrameBufferFormat>(v); }
QRX4VANCMode Vanc(uint32_t v) { return static_cast<QRX4VANCMode>(v); }
QRX4VideoFormat Vf(uint32_t v) { return static_cast<QRX4VideoFormat>(v); }

// The state of a descriptor built without arguments, which is also what the constructors must
// leave behind for input they refuse. Note that it has no planes at all, unlike a layout that
// merely lacks a raster.
void ExpectDefault(const QRX4FormatDescriptor& d) {
    EXPECT_FALSE(d.IsValid());
    EXPECT_EQ(0u, d.lines);
    EXPECT_EQ(0u, d.pixelsPerLine);
    EXPECT_EQ(0u, d.wordsPerLine);
    EXPECT_EQ(0u, d.firstActiveLine);
    EXPECT_EQ(QRX4_STANDARD_INVALID, d.standard);
    EXPECT_EQ(QRX4_FORMAT_UNKNOWN, d.videoFormat);
    EXPECT_EQ(QRX4_FBF_INVALID, d.pixelFormat);
    EXPECT_EQ(QRX4_VANCMODE_INVALID, d.vancMode);
    for (uint32_t b : d.bytesPerRow)
        EXPECT_EQ(0u, b);
    EXPECT_EQ(0u, d.numPlanes);
    EXPECT_EQ(QRX4_FG_INVALID, d.frameGeometry);
    // Bit counts are not negative, so a sum of zero means that all three are zero.
    EXPECT_EQ(0u, d.lumaBits + d.chromaBits + d.alphaBits);
}

// One descriptor to build and the values expected in it. A standard and a video format are both
// plain numbers here, so fromFormat decides which constructor the value goes to.
struct LayoutCase {
    const char* name;
    bool fromFormat;  // value is a video format, else a standard
    uint32_t value;
    uint32_t fbf;
    uint32_t vanc;
    uint32_t lines;
    uint32_t pixels;
    // Counted in words of four bytes, so the first plane's bytesPerRow is four times this: 1280
    // words are 5120 bytes.
    uint32_t words;
    // The number of VANC lines above the picture: 1114 lines with 1080 active ones give 34. It is
    // 0 without VANC, and also for UHD in tall mode, where the frame keeps its 2160 lines.
    uint32_t firstActive;
    uint32_t geometry;
    std::vector<uint32_t> bytesPerRow;  // one per plane
    // RGB layouts have a luma depth of 0 and carry their colour depth in chroma.
    uint32_t luma, chroma, alpha;
    // Needs both a raster and a luma or chroma depth. Format 14 has a raster but no depths, and
    // format 24 with standard 0 has a depth but no raster; both are invalid.
    bool valid;
};

const LayoutCase kLayouts[] = {
    {"vf1080i50_yuv10", true, 1, 0, 0, 1080, 1920, 1280, 0, 0, {5120}, 10, 10, 0, true},
    {"vf1080i50_yuv10_taller", true, 1, 0, 2, 1114, 1920, 1280, 34, 4, {5120}, 10, 10, 0, true},
    {"std1080_yuv8_tall", false, 0, 1, 1, 1112, 1920, 960, 32, 8, {3840}, 8, 8, 0, true},
    {"std720_yuv10", false, 1, 0, 0, 720, 1280, 864, 0, 1, {3456}, 10, 10, 0, true},
    {"std720_taller", false, 1, 0, 2, 740, 1280, 864, 20, 9, {3456}, 10, 10, 0, true},
    {"std525_yuv10", false, 2, 0, 0, 486, 720, 480, 0, 2, {1920}, 10, 10, 0, true},
    {"std525_tall", false, 2, 1, 1, 508, 720, 360, 22, 6, {1440}, 8, 8, 0, true},
    {"std625_taller", false, 3, 0, 2, 612, 720, 480, 36, 15, {1920}, 10, 10, 0, true},
    {"std2k_yuv10", false, 5, 0, 0, 1556, 2048, 1376, 0, 11, {5504}, 10, 10, 0, true},
    {"std2k_tall", false, 5, 0, 1, 1588, 2048, 1376, 32, 12, {5504}, 10, 10, 0, true},
    {"std2kx1080p_taller", false, 6, 0, 2, 1114, 2048, 1376, 34, 5, {5504}, 10, 10, 0, true},
    {"std2kx1080i_tall", false, 7, 0, 1, 1112, 2048, 1376, 32, 13, {5504}, 10, 10, 0, true},
    {"uhd_tall_keeps_lines", false, 8, 0, 1, 2160, 3840, 2560, 0, 16, {10240}, 10, 10, 0, true},
    {"uhdsf_as_uhd", false, 14, 0, 0, 2160, 3840, 2560, 0, 16, {10240}, 10, 10, 0, true},
    {"4ksf_as_4k", false, 15, 1, 0, 2160, 4096, 2048, 0, 17, {8192}, 8, 8, 0, true},
    {"uhd2_yuv8", false, 12, 1, 0, 4320, 7680, 3840, 0, 18, {15360}, 8, 8, 0, true},
    {"8k_rgb10", false, 13, 4, 0, 4320, 8192, 8192, 0, 19, {32768}, 0, 10, 2, true},
    {"argb_2k", false, 6, 2, 0, 1080, 2048, 2048, 0, 10, {8192}, 0, 8, 8, true},
    {"rgb24", false, 0, 12, 0, 1080, 1920, 1440, 0, 0, {5760}, 0, 8, 0, true},
    {"rgb48", false, 0, 16, 0, 1080, 1920, 2880, 0, 0, {11520}, 0, 16, 0, true},
    {"rgb12_packed_525", false, 2, 17, 0, 486, 720, 810, 0, 2, {3240}, 0, 12, 0, true},
    {"argb10_720_drops_remainder", false, 1, 21, 0, 720, 1280, 1706, 0, 1, {6824}, 0, 0, 0, false},
    {"argb10_4k_drops_remainder", false, 9, 21, 0, 2160, 4096, 5461, 0, 17, {21844}, 0, 0, 0, false},
    {"argb16", false, 0, 22, 0, 1080, 1920, 3840, 0, 0, {15360}, 0, 0, 0, false},
    {"raw_rgb10_1080p", false, 4, 24, 0, 1080, 1920, 600, 0, 0, {2400}, 0, 10, 0, true},
    {"raw_yuv10_2k", false, 5, 25, 0, 1556, 2048, 640, 0, 11, {2560}, 10, 10, 0, true},
    {"raw_rgb10_not_for_1080i", false, 0, 24, 0, 0, 0, 0, 0, 0, {0}, 0, 10, 0, false},
    {"dvcpro_1080_own_width", false, 0, 9, 0, 1080, 1280, 640, 0, 0, {2560}, 0, 0, 0, false},
    {"dvcpro_720_own_width", false, 1, 9, 0, 720, 960, 480, 0, 1, {1920}, 0, 0, 0, false},
    {"hdv_1080p_own_width", false, 4, 11, 0, 1080, 1440, 720, 0, 0, {2880}, 0, 0, 0, false},
    {"hdv_not_for_525", false, 2, 11, 0, 0, 0, 0, 0, 2, {0}, 0, 0, 0, false},
    {"prores_no_entry", false, 0, 18, 0, 0, 0, 0, 0, 0, {0}, 0, 0, 0, false},
    {"yuva10_entry_but_invalid", false, 0, 14, 0, 1080, 1920, 1920, 0, 0, {7680}, 0, 0, 0, false},
    {"planar420_8bit_525_480_lines", false, 2, 10, 0, 480, 720, 180, 0, 2, {720, 360, 360}, 8, 8, 0, true},
    {"planar422_8bit", false, 0, 23, 0, 1080, 1920, 480, 0, 0, {1920, 960, 960}, 8, 8, 0, true},
    {"planar420_10bit_le", false, 0, 26, 0, 1080, 1920, 960, 0, 0, {3840, 1920, 1920}, 10, 10, 0, true},
    {"planar422_10bit_le_720", false, 1, 27, 0, 720, 1280, 640, 0, 1, {2560, 1280, 1280}, 10, 10, 0, true},
    {"two_plane_420_10bit", false, 0, 28, 0, 1080, 1920, 600, 0, 0, {2400, 2400}, 10, 10, 0, true},
    {"two_plane_422_8bit_525", false, 2, 31, 0, 480, 720, 180, 0, 2, {720, 720}, 8, 8, 0, true},
    // From a format, planar with VANC is built (the standard refuses it).
    {"vf525_planar_tall", true, 32, 10, 1, 508, 720, 180, 28, 6, {720, 360, 360}, 8, 8, 0, true},
    {"vf1080p25_planar_taller", true, 10, 30, 2, 1114, 1920, 480, 34, 4, {1920, 1920}, 8, 8, 0, true},
};

class DescriptorLayout : public ::testing::TestWithParam<LayoutCase> {};

// Builds the descriptor through the constructor the case asks for and compares it field by field.
// The checks are not fatal, so one run shows all the fields in which a layout differs.
TEST_P(DescriptorLayout, MatchesRasterTable) {
    const LayoutCase& c = GetParam();
    const QRX4FormatDescriptor d = c.fromFormat ? QRX4FormatDescriptor(Vf(c.value), Fbf(c.fbf), Vanc(c.vanc))
                                                : QRX4FormatDescriptor(Std(c.value), Fbf(c.fbf), Vanc(c.vanc));
    EXPECT_EQ(c.lines, d.lines);
    EXPECT_EQ(c.pixels, d.pixelsPerLine);
    EXPECT_EQ(c.words, d.wordsPerLine);
    EXPECT_EQ(c.firstActive, d.firstActiveLine);
    EXPECT_EQ(c.geometry, uint32_t(d.frameGeometry));
    // A layout without a raster is listed with one row size of 0, so it still counts as one plane.
    EXPECT_EQ(c.bytesPerRow.size(), d.numPlanes);
    // Also looks at the entries behind the last plane, which must be 0 so that nobody reads a
    // leftover row size for a plane that does not exist.
    for (size_t p = 0; p < 4; ++p)
        EXPECT_EQ(p < c.bytesPerRow.size() ? c.bytesPerRow[p] : 0u, d.bytesPerRow[p]) << "plane " << p;
    EXPECT_EQ(c.luma, d.lumaBits);
    EXPECT_EQ(c.chroma, d.chromaBits);
    EXPECT_EQ(c.alpha, d.alphaBits);
    EXPECT_EQ(c.valid, d.IsValid());
    // The requested pixel format and VANC mode are kept even when the layout turns out invalid.
    // That is the difference from refused input, which resets them.
    EXPECT_EQ(c.fbf, uint32_t(d.pixelFormat));
    EXPECT_EQ(c.vanc, uint32_t(d.vancMode));
    // A descriptor built from a standard does not guess a video format; the field stays 0.
    EXPECT_EQ(c.fromFormat ? c.value : 0u, uint32_t(d.videoFormat));
}

INSTANTIATE_TEST_SUITE_P(FormatDescriptor, DescriptorLayout, ::testing::ValuesIn(kLayouts),
                         [](const ::testing::TestParamInfo<LayoutCase>& p) { return std::string(p.param.name); });

TEST(FormatDescriptor, RefusedInputsGiveTheDefault) {
    SCOPED_TRACE("default");
    ExpectDefault(QRX4FormatDescriptor());
    // Standard 16, pixel format 32 and VANC mode 3 each lie one past the highest value in the
    // layout table (15, 31 and 2). Planar formats with VANC are refused only on the way from a
    // standard. Format 213 has no standard to take a raster from, so it is refused for packed and
    // planar pixel formats alike.
    const struct {
        const char* name;
        QRX4FormatDescriptor d;
    } cases[] = {
        {"standard_16", QRX4FormatDescriptor(Std(16), Fbf(0), Vanc(0))},
        {"pixel_format_32", QRX4FormatDescriptor(Std(0), Fbf(32), Vanc(0))},
        {"vanc_3", QRX4FormatDescriptor(Std(0), Fbf(0), Vanc(3))},
        {"planar_with_vanc_from_standard", QRX4FormatDescriptor(Std(2), Fbf(10), Vanc(1))},
        {"planar_with_taller_from_standard", QRX4FormatDescriptor(Std(0), Fbf(28), Vanc(2))},
        {"format_without_standard", QRX4FormatDescriptor(Vf(213), Fbf(0), Vanc(0))},
        {"format_without_standard_planar", QRX4FormatDescriptor(Vf(213), Fbf(10), Vanc(0))},
        {"unnamed_format", QRX4FormatDescriptor(Vf(216), Fbf(0), Vanc(0))},
        {"format_0", QRX4FormatDescriptor(Vf(0), Fbf(1), Vanc(0))},
        {"format_pixel_format_32", QRX4FormatDescriptor(Vf(1), Fbf(32), Vanc(0))},
        {"format_vanc_3", QRX4FormatDescriptor(Vf(1), Fbf(0), Vanc(3))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectDefault(c.d);
    }
}

// This constructor takes the raster as plain numbers: lines, pixels, words and first active line.
// It knows no pixel format, so it can derive the row size (1280 words * 4 = 5120 bytes) but no
// depths.
TEST(FormatDescriptor, FromLineCounts) {
    const QRX4FormatDescriptor d(1080, 1920, 1280, 5);
    EXPECT_EQ(1080u, d.lines);
    EXPECT_EQ(1920u, d.pixelsPerLine);
    EXPECT_EQ(1280u, d.wordsPerLine);
    EXPECT_EQ(5u, d.firstActiveLine);
    EXPECT_EQ(5120u, d.bytesPerRow[0]);
    EXPECT_EQ(1u, d.numPlanes);
    EXPECT_EQ(QRX4_FBF_INVALID, d.pixelFormat);
    // No bit depths: not valid.
    EXPECT_FALSE(d.IsValid());
}

// Bit depths of every pixel format, one row per group of the bits table; the
// layout cases above reach only a few of them (ABGR's luma went unchecked).
TEST(FormatDescriptor, BitDepthsOfEveryPixelFormat) {
    // A pixel format must stand in exactly one group. The last group holds the formats without
    // depths, which stay invalid although several of them have a raster.
    const struct {
        std::vector<uint32_t> formats;
        uint32_t luma, chroma, alpha;
    } groups[] = {
        {{0, 8, 25, 26, 27, 28, 29}, 10, 10, 0},
        {{1, 5, 10, 23, 30, 31}, 8, 8, 0},
        {{2, 3, 6}, 0, 8, 8},
        {{4}, 0, 10, 2},
        {{7, 15, 24}, 0, 10, 0},
        {{12, 13}, 0, 8, 0},
        {{16}, 0, 16, 0},
        {{17}, 0, 12, 0},
        {{9, 11, 14, 18, 19, 20, 21, 22}, 0, 0, 0},
    };
    size_t seen = 0;
    for (const auto& g : groups)
        for (uint32_t f : g.formats) {
            SCOPED_TRACE(testing::Message() << "pixel format " << f);
            ++seen;
            // 1080p has a raster entry for the raw formats 24 and 25 as well.
            const QRX4FormatDescriptor d(Std(4), Fbf(f));
            EXPECT_EQ(g.luma, d.lumaBits);
            EXPECT_EQ(g.chroma, d.chromaBits);
            EXPECT_EQ(g.alpha, d.alphaBits);
            // Alpha is left out of the sum on purpose: validity rests on the luma and chroma
            // depths, given that the raster exists.
            EXPECT_EQ(g.luma + g.chroma != 0, d.IsValid());  // the last group is never valid
        }
    // Guards the table itself: with a format left out of the groups the loop would still pass, but
    // the count would fall below 32.
    EXPECT_EQ(32u, seen);
}

TEST(FormatDescriptor, PlanarAnd2Kx1080) {
    EXPECT_TRUE(QRX4FormatDescriptor(Std(0), Fbf(10)).IsPlanar());
    EXPECT_TRUE(QRX4FormatDescriptor(Std(0), Fbf(29)).IsPlanar());
    EXPECT_FALSE(QRX4FormatDescriptor(Std(0), Fbf(1)).IsPlanar());

    struct Case {
        uint32_t vf;
        uint32_t std;
        bool want;
    };
    // The video format is looked at first. Formats 1, 12 and 64 give false although standards 6
    // and 7 are 2K ones, and format 13 gives true although standard 16 names nothing. With format
    // 0 the standard decides: 6 and 7 count as 2K, 0 and 16 do not.
    const Case cases[] = {
        {13, 16, true}, {16, 16, true}, {26, 16, true}, {27, 16, true}, {110, 16, true}, {121, 16, true},
        {1, 6, false},  {12, 7, false}, {64, 6, false}, {122, 6, true},  {216, 7, true},  {0, 6, true},
        {0, 7, true},   {0, 0, false},  {0, 16, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "format " << c.vf << " standard " << c.std);
        // The two fields are set by hand because the constructors refuse standard 16 and would not
        // pair a format with a standard that contradicts it.
        QRX4FormatDescriptor d;
        d.videoFormat = Vf(c.vf);
        d.standard = Std(c.std);
        EXPECT_EQ(c.want, d.Is2Kx1080());
    }
    // The same answer must come out when the constructor fills in the fields from a 2K format.
    EXPECT_TRUE(QRX4FormatDescriptor(Vf(117), Fbf(0)).Is2Kx1080());
}

TEST(FormatDescriptor, PlaneComponentNames) {
    EXPECT_EQ("YCbCr", QRX4FormatDescriptor(Std(0), Fbf(0)).GetPlaneComponentName(0));
    EXPECT_EQ("RGBA", QRX4FormatDescriptor(Std(0), Fbf(3)).GetPlaneComponentName(0));
    const QRX4FormatDescriptor three(Std(0), Fbf(26));
    EXPECT_EQ("Y", three.GetPlaneComponentName(0));
    EXPECT_EQ("Cb", three.GetPlaneComponentName(1));
    EXPECT_EQ("Cr", three.GetPlaneComponentName(2));
    // A plane the format does not have gives an empty text, not an error. The same goes for a
    // format without component names, such as 7.
    EXPECT_EQ("", three.GetPlaneComponentName(3));
    EXPECT_EQ("CbCr", QRX4FormatDescriptor(Std(0), Fbf(28)).GetPlaneComponentName(1));
    EXPECT_EQ("", QRX4FormatDescriptor(Std(0), Fbf(7)).GetPlaneComponentName(0));
}

// The whole plane-name table, group by group; plane 4 lies past the table.
TEST(FormatDescriptor, PlaneComponentNamesOfEveryPixelFormat) {
    // Four names per group, one for each plane, with empty texts for planes that do not exist. As
    // with the depths, the groups together must cover all 32 formats, which the count after the
    // loop confirms.
    const struct {
        std::vector<uint32_t> formats;
        const char* planes[4];
    } groups[] = {
        {{0, 1, 5, 8, 25}, {"YCbCr", "", "", ""}},
        {{2, 21, 22}, {"ARGB", "", "", ""}},
        {{3}, {"RGBA", "", "", ""}},
        {{4, 12, 16, 17, 20, 24}, {"RGB", "", "", ""}},
        {{6}, {"ABGR", "", "", ""}},
        {{13}, {"BGR", "", "", ""}},
        {{14}, {"YCbCrA", "", "", ""}},
        {{10, 23, 26, 27}, {"Y", "Cb", "Cr", ""}},
        {{28, 29, 30, 31}, {"Y", "CbCr", "", ""}},
        {{7, 9, 11, 15, 18, 19}, {"", "", "", ""}},
    };
    size_t seen = 0;
    for (const auto& g : groups)
        for (uint32_t f : g.formats) {
            ++seen;
            QRX4FormatDescriptor d;  // the name needs only the pixel format
            d.pixelFormat = Fbf(f);
            for (uint16_t plane = 0; plane < 4; ++plane) {
                SCOPED_TRACE(testing::Message() << "pixel format " << f << " plane " << plane);
                EXPECT_EQ(g.planes[plane], d.GetPlaneComponentName(plane));
            }
            // Plane numbers from 4 on must be caught before the name table is read.
            EXPECT_EQ("", d.GetPlaneComponentName(4)) << f;
        }
    EXPECT_EQ(32u, seen);
    QRX4FormatDescriptor invalid;
    EXPECT_EQ("", invalid.GetPlaneComponentName(0));
}

// A row address is the base plus the sizes of all planes in front of the wanted one, plus the row
// number times that plane's own row size. The expected values are written as such sums, so they
// can be compared with the layout table above.
TEST(FormatDescriptor, RowAddresses) {
    std::vector<uint8_t> frame(1080 * 1920 * 2);
    const uint8_t* base = frame.data();
    // Turns an address into its distance from the start of the frame, which makes the expected
    // values independent of where the buffer lies.
    auto at = [base](const void* p) { return static_cast<const uint8_t*>(p) - base; };

    const QRX4FormatDescriptor p420(Std(0), Fbf(10));
    EXPECT_EQ(0, at(p420.GetRowAddress(base, 0, 0)));
    EXPECT_EQ(3 * 1920, at(p420.GetRowAddress(base, 3, 0)));
    EXPECT_EQ(1080 * 1920, at(p420.GetRowAddress(base, 0, 1)));
    // The luma plane takes 1080 * 1920 = 2073600 bytes; a chroma row takes 960, so row 1 of plane
    // 1 starts at 2074560.
    EXPECT_EQ(1080 * 1920 + 960, at(p420.GetRowAddress(base, 1, 1)));
    // Chroma planes of 4:2:0 hold half the rows.
    EXPECT_EQ(1080 * 1920 + 1080 * 960 / 2, at(p420.GetRowAddress(base, 0, 2)));
    // Both accessors must give the same address. They differ only in whether the caller may write
    // through the result.
    EXPECT_EQ(p420.GetRowAddress(base, 7, 2), p420.GetWriteableRowAddress(frame.data(), 7, 2));

    const QRX4FormatDescriptor p422(Std(0), Fbf(23));
    // 4:2:2 halves the width of the chroma but keeps all rows, so plane 2 starts after a full 1080
    // * 960 bytes: at 3110400, against 2592000 for 4:2:0.
    EXPECT_EQ(1080 * 1920 + 1080 * 960, at(p422.GetRowAddress(base, 0, 2)));

    const QRX4FormatDescriptor two(Std(0), Fbf(30));
    // With two planes Cb and Cr share a row, so the chroma row is as long as the luma row.
    EXPECT_EQ(1080 * 1920 + 2 * 1920, at(two.GetRowAddress(base, 2, 1)));

    const QRX4FormatDescriptor single(Std(0), Fbf(0));
    EXPECT_EQ(1079 * 5120, at(single.GetRowAddress(base, 1079)));
    // Null is the answer to a row past the last line, a plane past the last plane, a null base,
    // and a descriptor without a layout. Callers therefore have to test the result before they use
    // it.
    EXPECT_EQ(nullptr, single.GetRowAddress(base, 1080));
    EXPECT_EQ(nullptr, single.GetRowAddress(base, 0, 1));
    EXPECT_EQ(nullptr, single.GetRowAddress(nullptr, 0));
    EXPECT_EQ(nullptr, single.GetWriteableRowAddress(nullptr, 0));
    EXPECT_EQ(nullptr, p420.GetRowAddress(base, 0, 3));
    EXPECT_EQ(nullptr, QRX4FormatDescriptor().GetRowAddress(base, 0));
}

// One descriptor and the exact text expected for it; detailed adds the plane sizes, names and bit
// depths to the brief form.
struct PrintCase {
    const char* name;
    QRX4FormatDescriptor d;
    bool detailed;
    const char* want;
};

TEST(FormatDescriptor, Print) {
    // The size is lines times bytes per row: 1080 * 5120 = 5529600, printed as 0x00546000. 4:2:0
    // chroma planes count half the lines: 480 * 360 / 2 = 86400, or 0x00015180. The first active
    // line appears only when it is not 0. A descriptor built from a format shows the format's
    // name, one built from a standard the standard's name. Depths are shown as Y when there is
    // luma and otherwise as C, with A added for alpha.
    const PrintCase cases[] = {
        {"brief", QRX4FormatDescriptor(Vf(1), Fbf(0)), false, "lines=1080 px/line=1920 bytes/line=5120"},
        {"detailed_1080i50", QRX4FormatDescriptor(Vf(1), Fbf(0)), true,
         "lines=1080 px/line=1920 bytes/line=5120 bytes=0x00546000 1080i50 QRX4_FBF_10BIT_YCBCR bitsY10"},
        {"detailed_taller", QRX4FormatDescriptor(Vf(1), Fbf(0), Vanc(2)), true,
         "lines=1114 px/line=1920 bytes/line=5120 1stAct=34 bytes=0x00570800 1080i50 TallerVANC "
         "QRX4_FBF_10BIT_YCBCR bitsY10"},
        {"brief_tall_shows_first_active", QRX4FormatDescriptor(Std(0), Fbf(1), Vanc(1)), false,
         "lines=1112 px/line=1920 bytes/line=3840 1stAct=32"},
        {"planar_from_standard", QRX4FormatDescriptor(Std(2), Fbf(10)), true,
         "lines=480 px/line=720 PL0: bytes/line=720 PL1: bytes/line=360 PL2: bytes/line=360 "
         "PL0 bytes=0x00054600 PL1 bytes=0x00015180 PL2 bytes=0x00015180 QRX4_STANDARD_525 "
         "QRX4_FBF_8BIT_YCBCR_420PL3 bitsY8"},
        {"invalid_with_entry", QRX4FormatDescriptor(Std(0), Fbf(14)), true,
         "INVALID: lines=1080 px/line=1920 bytes/line=7680 bytes=0x007E9000 QRX4_STANDARD_1080 "
         "QRX4_FBF_10BIT_YCBCRA bitsC0"},
        {"alpha_and_2k", QRX4FormatDescriptor(Std(6), Fbf(2)), true,
         "lines=1080 px/line=2048 bytes/line=8192 bytes=0x00870000 QRX4_STANDARD_2Kx1080p 2K QRX4_FBF_ARGB bitsC8A8"},
        // Both two-plane 4:2:0 formats halve the size of their chroma plane.
        {"two_plane_420_8bit", QRX4FormatDescriptor(Std(0), Fbf(30)), true,
         "lines=1080 px/line=1920 PL0: bytes/line=1920 PL1: bytes/line=1920 PL0 bytes=0x001FA400 "
         "PL1 bytes=0x000FD200 QRX4_STANDARD_1080 QRX4_FBF_8BIT_YCBCR_420PL2 bitsY8"},
        {"two_plane_420_10bit", QRX4FormatDescriptor(Std(0), Fbf(28)), true,
         "lines=1080 px/line=1920 PL0: bytes/line=2400 PL1: bytes/line=2400 PL0 bytes=0x00278D00 "
         "PL1 bytes=0x0013C680 QRX4_STANDARD_1080 QRX4_FBF_10BIT_YCBCR_420PL2 bitsY10"},
        {"tall_2kx1080i_with_alpha", QRX4FormatDescriptor(Std(7), Fbf(4), Vanc(1)), true,
         "lines=1112 px/line=2048 bytes/line=8192 1stAct=32 bytes=0x008B0000 QRX4_STANDARD_2Kx1080i 2K TallVANC "
         "QRX4_FBF_10BIT_RGB bitsC10A2"},  // the tall marker was unchecked
        {"default", QRX4FormatDescriptor(), true,
         "INVALID: lines=0 px/line=0 bytes/line=0 bytes=0x00000000 QRX4_STANDARD_INVALID bitsC0"},
    };
    for (const PrintCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::ostringstream out;
        // Compares addresses: Print must return the very stream it was given, so that output can
        // be chained behind it.
        EXPECT_EQ(&out, &c.d.Print(out, c.detailed));
        EXPECT_EQ(c.want, out.str());
    }
}

// The detailed text contains zero-padded hexadecimal sizes, and neither setting may stay on in the
// caller's stream.
TEST(FormatDescriptor, PrintLeavesStreamInDecimal) {
    std::ostringstream out;
    // A stream left in hexadecimal would write 255 as ff, and a leftover fill character of 0 would
    // turn the 7 in a width of 3 into 007.
    QRX4FormatDescriptor(Vf(1), Fbf(0)).Print(out, true) << " " << 255 << " " << std::setw(3) << 7;
    const std::string s = out.str();
    // The tail is 8 characters long: a blank, 255, a blank, and the 7 padded with two blanks.
    EXPECT_EQ(" 255   7", s.substr(s.size() - 8));
}

}  // namespace

namespace {

// A SMPTE line and the frame offset it must map to; the offset is what the output argument holds
// after the call, whether or not it succeeded.
struct LineCase {
    const char* name;
    uint32_t std;
    uint32_t vanc;
    uint32_t smpteLine;
    bool ok;
    int32_t offset;
};

const LineCase kLineCases[] = {
    {"i1080_first_field1", 0, 0, 21, true, 0},
    {"i1080_first_field2", 0, 0, 584, true, 1},
    {"i1080_second_field1", 0, 0, 22, true, 2},
    {"i1080_last_field1", 0, 0, 560, true, 1078},
    {"i1080_last_field2", 0, 0, 1123, true, 1079},
    {"i1080_between_fields", 0, 0, 561, false, -1},
    {"i1080_past_field2", 0, 0, 1124, false, -1},
    {"i1080_before_first", 0, 0, 20, false, -1},
    {"i1080_tall", 0, 1, 5, true, 0},
    {"i1080_taller_field2", 0, 2, 567, true, 1},
    {"ntsc_field2_comes_first", 2, 0, 283, true, 0},
    {"ntsc_field1_second", 2, 0, 21, true, 1},
    {"ntsc_last_field1", 2, 0, 263, true, 485},
    {"ntsc_last_field2", 2, 0, 525, true, 484},
    {"ntsc_past_field2", 2, 0, 526, false, -1},
    {"ntsc_taller", 2, 2, 269, true, 0},
    {"pal_first_field2", 3, 0, 336, true, 1},
    {"pal_between_fields", 3, 0, 311, false, -1},
    {"p1080_first", 4, 0, 42, true, 0},
    {"p1080_last", 4, 0, 1121, true, 1079},
    {"p1080_past_last", 4, 0, 1122, false, -1},
    {"p1080_tall", 4, 1, 10, true, 0},
    {"p720_last", 1, 0, 745, true, 719},
    {"p720_past_last", 1, 0, 746, false, -1},
    {"uhd_last", 8, 0, 2201, true, 2159},
    {"uhd_past_last", 8, 0, 2202, false, -1},
    {"uhd2_last", 12, 0, 4361, true, 4319},
    // No upper bound for 2K: the offset is computed, then found outside the frame.
    {"2k_offset_outside_frame", 5, 0, 2000, false, 1599},
    {"2k_field2", 5, 0, 1201, true, 1},
};

class SmpteLineToOffset : public ::testing::TestWithParam<LineCase> {};

TEST_P(SmpteLineToOffset, MapsOrRefuses) {
    const LineCase& c = GetParam();
    const QRX4FormatDescriptor d(Std(c.std), Fbf(0), Vanc(c.vanc));
    // Makes sure that a refusal below is due to the line number and not to an invalid descriptor.
    ASSERT_TRUE(d.IsValid());
    // A start value that no case expects, so the check on the offset proves that the call wrote
    // it, even when it returned false.
    int32_t offset = 12345;
    EXPECT_EQ(c.ok, d.GetLineOffsetFromSMPTELine(c.smpteLine, offset));
    EXPECT_EQ(c.offset, offset);
}

INSTANTIATE_TEST_SUITE_P(FormatDescriptor, SmpteLineToOffset, ::testing::ValuesIn(kLineCases),
                         [](const ::testing::TestParamInfo<LineCase>& p) { return std::string(p.param.name); });

TEST(FormatDescriptor, OffsetToSmpteLine) {
    // Both start values are wrong for the first call, so the call has to set them itself,
    // including field2 for a progressive frame.
    uint32_t line = 99;
    bool field2 = true;
    const QRX4FormatDescriptor p1080(Std(4), Fbf(0));
    EXPECT_TRUE(p1080.GetSMPTELineNumber(5, line, field2));
    EXPECT_EQ(47u, line);
    EXPECT_FALSE(field2);

    const QRX4FormatDescriptor i1080(Std(0), Fbf(0));
    // Offset 3 is odd and so belongs to field 2; half of it, rounded down, is added to that
    // field's first line: 584 + 1 = 585.
    EXPECT_TRUE(i1080.GetSMPTELineNumber(3, line, field2));
    EXPECT_EQ(585u, line);
    EXPECT_TRUE(field2);

    // 525: even offsets are field 2.
    const QRX4FormatDescriptor ntsc(Std(2), Fbf(0));
    EXPECT_TRUE(ntsc.GetSMPTELineNumber(0, line, field2));
    EXPECT_EQ(283u, line);
    EXPECT_TRUE(field2);
    EXPECT_TRUE(ntsc.GetSMPTELineNumber(1, line, field2));
    EXPECT_EQ(21u, line);
    EXPECT_FALSE(field2);

    // 486 is the number of lines, so the last usable offset is 485. A refusal clears both outputs,
    // which still hold values from the call before.
    EXPECT_FALSE(ntsc.GetSMPTELineNumber(486, line, field2));
    EXPECT_EQ(0u, line);
    EXPECT_FALSE(field2);
}

TEST(FormatDescriptor, InvalidDescriptorMapsNoLines) {
    const QRX4FormatDescriptor invalid(Std(0), Fbf(14));  // has a raster entry, no bit depths
    int32_t offset = 7;
    EXPECT_FALSE(invalid.GetLineOffsetFromSMPTELine(21, offset));
    EXPECT_EQ(-1, offset);
    uint32_t line = 7;
    bool field2 = true;
    EXPECT_FALSE(invalid.GetSMPTELineNumber(0, line, field2));
    EXPECT_EQ(0u, line);
    EXPECT_FALSE(field2);

    // Valid layouts whose standard or VANC mode has no line table; each of the
    // two tests refuses on its own.
    QRX4FormatDescriptor vanc3(Std(0), Fbf(0));
    // The descriptor is built with accepted values first and the field is changed afterwards,
    // because the constructor would refuse VANC mode 3, and likewise standard 16 below.
    vanc3.vancMode = Vanc(3);
    QRX4FormatDescriptor std16(Std(4), Fbf(0));
    std16.standard = Std(16);
    for (const QRX4FormatDescriptor* d : {&vanc3, &std16}) {
        SCOPED_TRACE(d->standard);
        // The descriptor must still count as valid, otherwise the early test for validity would
        // refuse and the checks on the standard and the VANC mode would not be reached.
        ASSERT_TRUE(d->IsValid());
        EXPECT_FALSE(d->GetLineOffsetFromSMPTELine(42, offset));
        EXPECT_EQ(-1, offset);
        EXPECT_FALSE(d->GetSMPTELineNumber(0, line, field2));
        EXPECT_EQ(0u, line);
    }
}

// offset -> SMPTE line -> offset for every line of every standard with line
// tables and every VANC mode, built both ways. 3840i and 4096i have no line
// tables (all zero) and are left out.
TEST(FormatDescriptor, SmpteLineRoundTripEveryStandardAndVancMode) {
    // Standards 0 to 13 with three VANC modes and three pixel formats: the packed 10-bit and 8-bit
    // YCbCr and the 10-bit RGB. The line mapping must not depend on the pixel format.
    for (uint32_t s = 0; s <= 13; ++s)
        for (uint32_t v = 0; v <= 2; ++v)
            for (uint32_t fbf : {0u, 1u, 4u}) {
                SCOPED_TRACE(testing::Message() << "standard " << s << " vanc " << v << " fbf " << fbf);
                const QRX4FormatDescriptor d(Std(s), Fbf(fbf), Vanc(v));
                ASSERT_TRUE(d.IsValid());
                // One counter per field, because in an interlaced frame the lines jump between the
                // fields: 1080i gives 21, 584, 22, 585. Zero means that no line of the field has
                // been seen yet, which works because SMPTE lines start at 1.
                uint32_t previousField1 = 0, previousField2 = 0;
                for (uint32_t off = 0; off < d.lines; ++off) {
                    uint32_t line = 0;
                    bool field2 = false;
                    ASSERT_TRUE(d.GetSMPTELineNumber(off, line, field2)) << off;
                    // Lines rise by one within each field.
                    uint32_t& previous = field2 ? previousField2 : previousField1;
                    if (previous != 0) {
                        ASSERT_EQ(previous + 1, line) << off;
                    }
                    previous = line;
                    // The way back gets the line number alone, without the field, so this also
                    // proves that no two offsets of a frame share a line.
                    int32_t back = -1;
                    ASSERT_TRUE(d.GetLineOffsetFromSMPTELine(line, back)) << off << " line " << line;
                    ASSERT_EQ(int32_t(off), back) << "line " << line;
                }
            }
}

// Here the standard is derived from the video format instead of being passed in, so the round trip
// also covers that step. The formats are samples, among them 1080i50 (1) and a 525-line one (32),
// each with all three VANC modes.
TEST(FormatDescriptor, SmpteLineRoundTripFromFormats) {
    for (uint32_t vf : {1u, 4u, 10u, 32u, 33u, 36u, 64u, 83u, 101u, 350u, 400u})
        for (uint32_t v = 0; v <= 2; ++v) {
            SCOPED_TRACE(testing::Message() << "format " << vf << " vanc " << v);
            const QRX4FormatDescriptor d(Vf(vf), Fbf(0), Vanc(v));
            ASSERT_TRUE(d.IsValid());
            for (uint32_t off = 0; off < d.lines; ++off) {
                uint32_t line = 0;
                bool field2 = false;
                // Fatal on purpose: one wrong table entry would otherwise report a failure for
                // nearly each line of the frame.
                ASSERT_TRUE(d.GetSMPTELineNumber(off, line, field2));
                int32_t back = -1;
                ASSERT_TRUE(d.GetLineOffsetFromSMPTELine(line, back));
                ASSERT_EQ(int32_t(off), back);
            }
        }
}

}  // namespace
