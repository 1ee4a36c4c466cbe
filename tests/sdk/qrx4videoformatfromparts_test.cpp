/*
 * Checks how QRX4VideoFormatFromParts combines a frame rate, geometry, standard, link-B value, psf
 * flag and quad flag into one video format number. A list of named cases covers each group of
 * standards together with the refused combinations, and two table tests then run through the
 * progressive and interlaced groups cell by cell for each of their standards. The output starts at
 * 999, a value none of the expectations use, so a result that was never written is noticed. A last
 * test covers a null output pointer.
 */
#include "vyxqrx4/src/vocab/qrx4videoformatfromparts.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The fields are plain integers so that a case can also hold numbers with no enumerator, such as
// standard 0xFFFFFFFF; the test casts them at the call.
struct PartsCase {
    const char* name;
    uint32_t rate;
    uint32_t geometry;
    uint32_t standard;
    // Any non-zero value counts as link B: the case i2997_linkb passes 5 and expects the same 19
    // as a 1 would give.
    uint32_t linkB;
    uint8_t psf;
    // Selects between the two formats of geometries 16 and 17, for example 209 with 0 and 95 with
    // 1 for geometry 16 at rate 3 in the interlaced group. It does not change the result for the
    // other geometries.
    uint8_t quad;
    // Kept apart from want, because a true answer can come with format 0, as in the 120 and 119.88
    // cases. A caller cannot take 0 alone as a refusal.
    bool ok;
    uint32_t want;
};

// The interlaced cases show an order of precedence. Link B comes first, so rate 5 with geometry 16
// and link B gives 18 and not 202 or 82. Geometries 16 and 17 come next, then the 2K geometries at
// the three slowest rates, and psf is looked at last. In the 625 group the rate is ignored, so
// even rate 0 gives 33, while the 525 group refuses rates it has no format for.
const PartsCase kCases[] = {
    // Interlaced group (1080, 3840i, 4096i).
    {"i30", 3, 0, 0, 0, 0, 0, true, 3},
    {"i30_psf", 3, 0, 0, 0, 1, 0, true, 30},
    {"i30_linkb", 3, 0, 0, 1, 0, 0, true, 20},
    {"i30_linkb_2k", 3, 10, 0, 1, 0, 0, true, 121},
    {"i30_linkb_2k_tall_is_not_2k_link", 3, 13, 0, 1, 0, 0, true, 20},
    {"i30_g16", 3, 16, 0, 0, 0, 0, true, 209},
    {"i30_g16_quad", 3, 16, 0, 0, 0, 1, true, 95},
    {"i30_g17", 3, 17, 14, 0, 0, 0, true, 259},
    {"i30_g17_quad", 3, 17, 15, 0, 0, 1, true, 99},
    {"i30_g2k_as_otherwise", 3, 10, 0, 0, 1, 0, true, 30},
    {"i2997", 4, 0, 0, 0, 0, 0, true, 2},
    {"i2997_psf", 4, 8, 0, 0, 1, 0, true, 29},
    {"i2997_linkb", 4, 0, 0, 5, 0, 0, true, 19},
    {"i2997_linkb_2k", 4, 10, 0, 1, 0, 0, true, 120},
    {"i2997_g16_quad", 4, 16, 14, 0, 0, 1, true, 94},
    {"i2997_g17", 4, 17, 0, 0, 0, 0, true, 258},
    {"i25", 5, 0, 0, 0, 0, 0, true, 1},
    {"i25_psf", 5, 0, 0, 0, 1, 0, true, 28},
    {"i25_g2k", 5, 10, 0, 0, 0, 0, true, 27},
    {"i25_g2k_psf_ignored", 5, 5, 0, 0, 1, 0, true, 27},
    {"i25_linkb_2k", 5, 10, 0, 1, 0, 0, true, 119},
    {"i25_linkb", 5, 0, 0, 1, 0, 0, true, 18},
    {"i25_linkb_wins_over_g16", 5, 16, 0, 1, 0, 1, true, 18},
    {"i25_g16", 5, 16, 0, 0, 0, 0, true, 202},
    {"i25_g17_quad", 5, 17, 0, 0, 0, 1, true, 88},
    {"i24", 6, 0, 0, 0, 0, 0, true, 7},
    {"i24_psf_same", 6, 0, 0, 0, 1, 0, true, 7},
    {"i24_linkb", 6, 0, 0, 1, 0, 0, true, 118},
    {"i24_g2k", 6, 13, 0, 0, 0, 0, true, 16},
    {"i24_g16_quad", 6, 16, 0, 0, 0, 1, true, 81},
    {"i24_g17", 6, 17, 0, 0, 0, 0, true, 251},
    {"i2398", 7, 0, 0, 0, 0, 0, true, 6},
    {"i2398_linkb", 7, 10, 0, 1, 0, 0, true, 117},
    {"i2398_g2k", 7, 10, 0, 0, 0, 0, true, 15},
    {"i2398_g16", 7, 16, 0, 0, 0, 0, true, 200},
    {"i2398_g17_quad", 7, 17, 0, 0, 0, 1, true, 86},
    {"i60_none", 1, 0, 0, 0, 0, 0, false, 0},
    {"i50_none", 8, 0, 0, 0, 0, 0, false, 0},
    // 720.
    {"p720_60", 1, 1, 1, 0, 0, 0, true, 5},
    {"p720_5994", 2, 9, 1, 1, 1, 1, true, 4},
    {"p720_25", 5, 1, 1, 0, 0, 0, true, 22},
    {"p720_2398", 7, 1, 1, 0, 0, 0, true, 21},
    {"p720_50", 8, 1, 1, 0, 0, 0, true, 17},
    {"p720_30_none", 3, 1, 1, 0, 0, 0, false, 0},
    // 525 and 625.
    {"ntsc", 4, 2, 2, 0, 0, 0, true, 32},
    {"ntsc_psf", 4, 2, 2, 0, 1, 0, true, 36},
    {"ntsc_24", 6, 2, 2, 0, 0, 0, true, 35},
    {"ntsc_2398", 7, 2, 2, 0, 0, 0, true, 34},
    {"ntsc_25_none", 5, 2, 2, 0, 0, 0, false, 0},
    {"pal", 5, 3, 3, 0, 0, 0, true, 33},
    {"pal_psf", 5, 3, 3, 0, 1, 0, true, 37},
    {"pal_rate_0", 0, 3, 3, 0, 0, 0, true, 33},
    {"pal_rate_60", 1, 3, 3, 0, 0, 0, true, 33},
    // Progressive group, every rate row.
    {"p60", 1, 0, 4, 0, 0, 0, true, 25},
    {"p60_g16", 1, 16, 8, 0, 0, 0, true, 212},
    {"p60_g16_quad", 1, 16, 10, 0, 0, 1, true, 102},
    {"p60_g17", 1, 17, 11, 0, 0, 0, true, 264},
    {"p60_g17_quad", 1, 17, 11, 0, 0, 1, true, 105},
    {"p60_g2k", 1, 10, 4, 0, 0, 0, true, 110},
    {"p60_g18", 1, 18, 12, 0, 0, 0, true, 357},
    {"p60_g19", 1, 19, 13, 0, 0, 0, true, 409},
    {"p5994", 2, 0, 4, 0, 0, 0, true, 24},
    {"p5994_g16_quad", 2, 16, 4, 0, 0, 1, true, 101},
    {"p5994_g17", 2, 17, 4, 0, 0, 0, true, 263},
    {"p5994_g2k", 2, 5, 4, 0, 0, 0, true, 111},
    {"p5994_g18", 2, 18, 4, 0, 0, 0, true, 356},
    {"p5994_g19", 2, 19, 4, 0, 0, 0, true, 408},
    {"p30", 3, 0, 4, 0, 0, 0, true, 9},
    {"p30_g16", 3, 16, 8, 0, 0, 0, true, 207},
    {"p30_g17_quad", 3, 17, 9, 0, 0, 1, true, 97},
    {"p30_g2k", 3, 10, 4, 0, 0, 0, true, 113},
    {"p30_g18", 3, 18, 4, 0, 0, 0, true, 354},
    {"p30_g19", 3, 19, 4, 0, 0, 0, true, 404},
    {"p2997", 4, 0, 4, 0, 0, 0, true, 8},
    {"p2997_g16_quad", 4, 16, 4, 0, 0, 1, true, 92},
    {"p2997_g17", 4, 17, 4, 0, 0, 0, true, 256},
    {"p2997_g2k", 4, 13, 4, 0, 0, 0, true, 112},
    {"p2997_g18", 4, 18, 4, 0, 0, 0, true, 353},
    {"p2997_g19", 4, 19, 4, 0, 0, 0, true, 403},
    {"p25", 5, 0, 4, 0, 0, 0, true, 10},
    {"p25_g16", 5, 16, 4, 0, 0, 0, true, 205},
    {"p25_g16_quad", 5, 16, 4, 0, 0, 1, true, 85},
    {"p25_g17", 5, 17, 4, 0, 0, 0, true, 255},
    {"p25_g17_quad", 5, 17, 4, 0, 0, 1, true, 91},
    {"p25_g2k", 5, 10, 4, 0, 0, 0, true, 26},
    {"p25_g18", 5, 18, 4, 0, 0, 0, true, 352},
    {"p25_g19", 5, 19, 4, 0, 0, 0, true, 402},
    {"p24", 6, 0, 4, 0, 0, 0, true, 12},
    {"p24_g16_quad", 6, 16, 4, 0, 0, 1, true, 84},
    {"p24_g17", 6, 17, 4, 0, 0, 0, true, 254},
    {"p24_g17_quad", 6, 17, 4, 0, 0, 1, true, 90},
    {"p24_g2k", 6, 10, 4, 0, 0, 0, true, 14},
    {"p24_g18", 6, 18, 4, 0, 0, 0, true, 351},
    {"p24_g19", 6, 19, 4, 0, 0, 0, true, 401},
    {"p2398", 7, 0, 4, 0, 0, 0, true, 11},
    {"p2398_g16", 7, 16, 4, 0, 0, 0, true, 203},
    {"p2398_g16_quad", 7, 16, 4, 0, 0, 1, true, 83},
    {"p2398_g17", 7, 17, 4, 0, 0, 0, true, 253},
    {"p2398_g17_quad", 7, 17, 4, 0, 0, 1, true, 89},
    {"p2398_g2k", 7, 10, 4, 0, 0, 0, true, 13},
    {"p2398_g18", 7, 18, 4, 0, 0, 0, true, 350},
    {"p2398_g19", 7, 19, 4, 0, 0, 0, true, 400},
    {"p50", 8, 0, 4, 0, 0, 0, true, 23},
    {"p50_g16", 8, 16, 4, 0, 0, 0, true, 210},
    {"p50_g16_quad", 8, 16, 4, 0, 0, 1, true, 100},
    {"p50_g17", 8, 17, 4, 0, 0, 0, true, 262},
    {"p50_g17_quad", 8, 17, 4, 0, 0, 1, true, 103},
    {"p50_g2k", 8, 10, 4, 0, 0, 0, true, 114},
    {"p50_g18", 8, 18, 4, 0, 0, 0, true, 355},
    {"p50_g19", 8, 19, 4, 0, 0, 0, true, 407},
    // 48 and 47.95: only the 2K formats outside 4096-wide quad and 8K.
    {"p48_2k_format_on_1080", 9, 0, 4, 0, 0, 0, true, 116},
    {"p48_g16", 9, 16, 4, 0, 0, 1, true, 116},
    {"p48_g17", 9, 17, 9, 0, 0, 0, true, 261},
    {"p48_g17_quad", 9, 17, 9, 0, 0, 1, true, 107},
    {"p48_g18", 9, 18, 4, 0, 0, 0, true, 116},
    {"p48_g19", 9, 19, 13, 0, 0, 0, true, 406},
    {"p4795", 10, 0, 4, 0, 0, 0, true, 115},
    {"p4795_g2k", 10, 10, 4, 0, 0, 0, true, 115},
    {"p4795_g17", 10, 17, 4, 0, 0, 0, true, 260},
    {"p4795_g17_quad", 10, 17, 4, 0, 0, 1, true, 106},
    {"p4795_g19", 10, 19, 4, 0, 0, 0, true, 405},
    // 120 and 119.88 answer true with no format except on 4096-wide quad.
    {"p120_true_with_0", 11, 0, 4, 0, 0, 0, true, 0},
    {"p120_g16_true_with_0", 11, 16, 10, 0, 0, 1, true, 0},
    {"p120_g16_two_sample_true_with_0", 11, 16, 10, 0, 0, 0, true, 0},  // quad mode 0 was unchecked
    {"p11988_g18_true_with_0", 12, 18, 12, 0, 0, 0, true, 0},
    {"p120_g19_true_with_0", 11, 19, 13, 0, 0, 0, true, 0},
    {"p120_g17", 11, 17, 11, 0, 0, 0, true, 266},
    {"p120_g17_quad", 11, 17, 11, 0, 0, 1, true, 109},
    {"p11988_true_with_0", 12, 10, 4, 0, 0, 0, true, 0},
    {"p11988_g17", 12, 17, 11, 0, 0, 0, true, 265},
    {"p11988_g17_quad", 12, 17, 11, 0, 0, 1, true, 108},
    {"p_rate0_none", 0, 0, 4, 0, 0, 0, false, 0},
    {"p_rate15_none", 13, 0, 4, 0, 0, 0, false, 0},
    {"p_linkb_psf_ignored", 5, 0, 4, 1, 1, 0, true, 10},
    // 2K x 1556.
    {"2k1556_25", 5, 11, 5, 0, 0, 0, true, 68},
    {"2k1556_24", 6, 11, 5, 0, 0, 0, true, 67},
    {"2k1556_2398", 7, 11, 5, 0, 0, 0, true, 66},
    {"2k1556_15", 13, 11, 5, 0, 0, 0, true, 65},
    {"2k1556_1498", 14, 11, 5, 0, 0, 0, true, 64},
    {"2k1556_30_none", 3, 11, 5, 0, 0, 0, false, 0},
    // Standards without formats here.
    {"std6_none", 5, 10, 6, 0, 0, 0, false, 0},
    {"std7_none", 5, 10, 7, 1, 1, 1, false, 0},
    {"std16_none", 5, 0, 16, 0, 0, 0, false, 0},
    {"std_huge_none", 5, 0, 0xFFFFFFFF, 0, 0, 0, false, 0},
};

class VideoFormatFromParts : public ::testing::TestWithParam<PartsCase> {};

// Compares both the returned flag and the written format for each case, since either can be wrong
// while the other is right.
TEST_P(VideoFormatFromParts, CombinesFields) {
    const PartsCase& c = GetParam();
    QRX4VideoFormat vf = static_cast<QRX4VideoFormat>(999);  // must be cleared on every call
    EXPECT_EQ(c.ok, QRX4VideoFormatFromParts(&vf, static_cast<QRX4FrameRate>(c.rate),
                                             static_cast<QRX4FrameGeometry>(c.geometry),
                                             static_cast<QRX4Standard>(c.standard), c.linkB, c.psf, c.quad));
    // Refused cases want 0, so this also requires the function to overwrite the 999 when it
    // returns false.
    EXPECT_EQ(c.want, uint32_t(vf));
}

INSTANTIATE_TEST_SUITE_P(VideoUtils, VideoFormatFromParts, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<PartsCase>& p) { return std::string(p.param.name); });

// Every cell of the two rate tables, for every standard of each group; the
// rows above pick single cells (the 29.97 4x2048 square-division cell went unseen).
// A pair {a, b} is the format for quad mode 0 and non-zero; 0 in a cell of the
// 120 and 119.88 rows is "true with format 0".
struct Cell {
    uint32_t a, b;
};

// Checks one table cell with quad 0 and then quad 1. It expects success both times, so it cannot
// be used for combinations that are refused; those belong in kCases.
void ExpectCell(uint32_t standard, uint32_t rate, uint32_t geometry, uint32_t linkB, uint8_t psf, Cell want) {
    for (uint8_t quad = 0; quad < 2; ++quad) {
        // Names the full combination, because the many calls from the nested loops all fail at the
        // same source lines and could not be told apart otherwise.
        SCOPED_TRACE(testing::Message() << "standard " << standard << " rate " << rate << " geometry " << geometry
                                        << " linkB " << linkB << " psf " << int(psf) << " quad " << int(quad));
        QRX4VideoFormat vf = static_cast<QRX4VideoFormat>(999);
        EXPECT_TRUE(QRX4VideoFormatFromParts(&vf, static_cast<QRX4FrameRate>(rate),
                                             static_cast<QRX4FrameGeometry>(geometry), static_cast<QRX4Standard>(standard),
                                             linkB, psf, quad));
        EXPECT_EQ(quad ? want.b : want.a, uint32_t(vf));
    }
}

// Runs 7 standards, 12 rates and 12 geometries with both quad modes, which makes 2016 calls. The
// seven standards must give identical results, as the table has no column for the standard.
TEST(VideoFormatFromPartsTables, ProgressiveGroupEveryCell) {
    const struct {
        uint32_t rate;
        // Columns stand for geometries: g16 to g19 for that number, g2k for 5, 10 and 13, and
        // otherwise for the rest that are tried. Only g16 and g17 have pairs whose halves differ.
        // Where a rate has no format of its own for a geometry it repeats the otherwise value, as
        // rate 9 does with 116 for geometries 16 and 18.
        Cell g16, g17, g2k, g18, g19, otherwise;
    } rows[] = {
        {1, {212, 102}, {264, 105}, {110, 110}, {357, 357}, {409, 409}, {25, 25}},
        {2, {211, 101}, {263, 104}, {111, 111}, {356, 356}, {408, 408}, {24, 24}},
        {3, {207, 93}, {257, 97}, {113, 113}, {354, 354}, {404, 404}, {9, 9}},
        {4, {206, 92}, {256, 96}, {112, 112}, {353, 353}, {403, 403}, {8, 8}},
        {5, {205, 85}, {255, 91}, {26, 26}, {352, 352}, {402, 402}, {10, 10}},
        {6, {204, 84}, {254, 90}, {14, 14}, {351, 351}, {401, 401}, {12, 12}},
        {7, {203, 83}, {253, 89}, {13, 13}, {350, 350}, {400, 400}, {11, 11}},
        {8, {210, 100}, {262, 103}, {114, 114}, {355, 355}, {407, 407}, {23, 23}},
        {9, {116, 116}, {261, 107}, {116, 116}, {116, 116}, {406, 406}, {116, 116}},
        {10, {115, 115}, {260, 106}, {115, 115}, {115, 115}, {405, 405}, {115, 115}},
        {11, {0, 0}, {266, 109}, {0, 0}, {0, 0}, {0, 0}, {0, 0}},
        {12, {0, 0}, {265, 108}, {0, 0}, {0, 0}, {0, 0}, {0, 0}},
    };
    // Standard 5 is left out because it has its own short list of formats and refuses other rates;
    // kCases covers it.
    for (uint32_t standard : {4u, 8u, 9u, 10u, 11u, 12u, 13u})
        for (const auto& r : rows) {
            ExpectCell(standard, r.rate, 16, 0, 0, r.g16);
            ExpectCell(standard, r.rate, 17, 0, 0, r.g17);
            // The three geometries share one column, so splitting them in the function would need
            // a new column here.
            for (uint32_t g : {5u, 10u, 13u})
                ExpectCell(standard, r.rate, g, 0, 0, r.g2k);
            ExpectCell(standard, r.rate, 18, 0, 0, r.g18);
            ExpectCell(standard, r.rate, 19, 0, 0, r.g19);
            for (uint32_t g : {0u, 1u, 4u, 8u, 11u})
                ExpectCell(standard, r.rate, g, 1, 1, r.otherwise);  // link B and psf are ignored here
        }
}

// The interlaced group has formats for rates 3 to 7 only, so the table has five rows; rates 1 and
// 8 are refused and appear in kCases as i60_none and i50_none.
TEST(VideoFormatFromPartsTables, InterlacedGroupEveryCell) {
    const struct {
        uint32_t rate;
        // The first number applies to geometry 10 alone and the second to the other geometries, 5
        // and 13 included. At rates 6 and 7 both are the same, so the distinction shows only at
        // rates 3 to 5.
        uint32_t linkBOn2048x1080, linkB;
        Cell g16, g17;
        uint32_t g2k;  // 0: as otherwise
        // The psf and interlaced numbers are equal at rates 6 and 7, where the flag makes no
        // difference: rate 6 gives 7 either way.
        uint32_t psf, interlaced;
    } rows[] = {
        {3, 121, 20, {209, 95}, {259, 99}, 0, 30, 3},
        {4, 120, 19, {208, 94}, {258, 98}, 0, 29, 2},
        {5, 119, 18, {202, 82}, {252, 88}, 27, 28, 1},
        {6, 118, 118, {201, 81}, {251, 87}, 16, 7, 7},
        {7, 117, 117, {200, 80}, {250, 86}, 15, 6, 6},
    };
    for (uint32_t standard : {0u, 14u, 15u})
        for (const auto& r : rows) {
            // Both halves of the cell are the same because quad mode has no effect once link B is
            // set.
            ExpectCell(standard, r.rate, 10, 1, 0, {r.linkBOn2048x1080, r.linkBOn2048x1080});
            // Geometries 16 and 17 are included, and psf is set, to show that link B overrides
            // both: rate 3 gives 20, not 209, 95 or 30.
            for (uint32_t g : {0u, 5u, 13u, 16u, 17u})
                ExpectCell(standard, r.rate, g, 1, 1, {r.linkB, r.linkB});
            // Passes psf as 1 where the next call passes 0. These two geometries depend on quad
            // mode alone, so the flag must not change the result.
            ExpectCell(standard, r.rate, 16, 0, 1, r.g16);
            ExpectCell(standard, r.rate, 17, 0, 0, r.g17);
            for (uint32_t g : {5u, 10u, 13u})
                for (uint8_t psf = 0; psf < 2; ++psf) {
                    const uint32_t otherwise = psf ? r.psf : r.interlaced;
                    // A 2K format, where the rate has one, wins over psf: rate 5 with geometry 10
                    // and psf set gives 27, not 28. Rate 3 has 0 in that column, so the same call
                    // gives 30.
                    const uint32_t want = r.g2k ? r.g2k : otherwise;
                    ExpectCell(standard, r.rate, g, 0, psf, {want, want});
                }
            // Geometries 0 and 8 take the plain path, one without psf and one with it, so at rate
            // 4 they give 2 and 29.
            ExpectCell(standard, r.rate, 0, 0, 0, {r.interlaced, r.interlaced});
            ExpectCell(standard, r.rate, 8, 0, 1, {r.psf, r.psf});
        }
}

// The other arguments form a valid combination, 1080i50, so the refusal can only come from the
// pointer. The function has to test it before clearing the output, as that first write would go
// through null.
TEST(VideoFormatFromPartsNull, NullPointerRefused) {
    EXPECT_FALSE(QRX4VideoFormatFromParts(nullptr, QRX4_FRAMERATE_2500, QRX4_FG_1920x1080, QRX4_STANDARD_1080, 0, 0, 0));
}

}  // namespace
