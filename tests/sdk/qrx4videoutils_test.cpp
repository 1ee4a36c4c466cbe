/*
 * Checks the video enum helpers against hand-written tables of raw numbers and expected texts or
 * codes. The numbers are cast to the enum types on the way in, so the numeric values themselves
 * are pinned and values outside the enums can be passed too. Format names come from one text list
 * that is parsed at run time, while standards, geometries and rates come from range lists that are
 * expanded into maps. The broad sweeps run from 0 to 420, past the highest named format at 414, so
 * the gaps between blocks are checked as well. The tables are constant and each test builds its
 * own maps, so the tests can run in any order.
 */
#include "vyxqrx4/src/vocab/qrx4videoutils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <regex>
#include <string>
#include <vector>

namespace {

// These casts let a table row hold a plain number, including one with no enumerator, such as 17
// for a standard or 0xFFFFFFFF for a format.
QRX4Standard Std(uint32_t v) { return static_cast<QRX4Standard>(v); }
QRX4FrameGeometry Geo(uint32_t v) { return static_cast<QRX4FrameGeometry>(v); }
QRX4FrameRate Rate(uint32_t v) { return static_cast<QRX4FrameRate>(v); }
QRX4FrameBufferFormat Fbf(uint32_t v) { return static_cast<QRX4FrameBufferFormat>(v); }
QRX4VideoFormat Vf(uint32_t v) { return static_cast<QRX4VideoFormat>(v); }

// One enum value with both of its texts: `identifier` is expected when the helper's bool is false,
// `compact` when it is true. An empty string is a real expectation here, not a row to skip.
struct TextRow {
    uint32_t value;
    const char* identifier;
    const char* compact;
};

// `fn` is a plain function pointer, so the lambdas passed in must not capture anything; each one
// casts the number to its own enum and forwards the bool. Because `fn` returns a std::string, the
// comparison with the `const char*` is by content and not by address.
void CheckTexts(const std::vector<TextRow>& rows, std::string (*fn)(uint32_t, bool)) {
    for (const TextRow& row : rows) {
        SCOPED_TRACE(row.value);
        EXPECT_EQ(row.identifier, fn(row.value, false));
        EXPECT_EQ(row.compact, fn(row.value, true));
    }
}

// The value 16 still has an identifier but its compact text is empty, while 17 and anything above
// it give an empty string for both. A caller therefore can't tell 16 from an unknown value by the
// compact text alone.
TEST(VideoTexts, Standard) {
    CheckTexts({{0, "QRX4_STANDARD_1080", "1080i"},
                {1, "QRX4_STANDARD_720", "720p"},
                {2, "QRX4_STANDARD_525", "525i"},
                {3, "QRX4_STANDARD_625", "625i"},
                {4, "QRX4_STANDARD_1080p", "1080p"},
                {5, "QRX4_STANDARD_2K", "2K"},
                {6, "QRX4_STANDARD_2Kx1080p", "2K1080p"},
                {7, "QRX4_STANDARD_2Kx1080i", "2K1080i"},
                {8, "QRX4_STANDARD_3840x2160p", "UHD"},
                {9, "QRX4_STANDARD_4096x2160p", "4K"},
                {10, "QRX4_STANDARD_3840HFR", "UHD HFR"},
                {11, "QRX4_STANDARD_4096HFR", "4K HFR"},
                {12, "QRX4_STANDARD_7680", "UHD2"},
                {13, "QRX4_STANDARD_8192", "8K"},
                {14, "QRX4_STANDARD_3840i", "UHDsf"},
                {15, "QRX4_STANDARD_4096i", "4Ksf"},
                {16, "QRX4_STANDARD_INVALID", ""},
                {17, "", ""},
                {0xFFFFFFFF, "", ""}},
               [](uint32_t v, bool c) { return QRX4StandardToString(Std(v), c); });
}

// A quad label doubles both tile dimensions: 16 is named 4x1920x1080 and labelled 3840x2160.
// Unlike the standards, the invalid geometry 20 has no identifier text either, so it reads the
// same as the out-of-range 21.
TEST(VideoTexts, FrameGeometry) {
    // The quad geometries are named after their tile but labelled with their full size.
    CheckTexts({{0, "QRX4_FG_1920x1080", "1920x1080"},     {1, "QRX4_FG_1280x720", "1280x720"},
                {2, "QRX4_FG_720x486", "720x486"},         {3, "QRX4_FG_720x576", "720x576"},
                {4, "QRX4_FG_1920x1114", "1920x1114"},     {5, "QRX4_FG_2048x1114", "2048x1114"},
                {6, "QRX4_FG_720x508", "720x508"},         {7, "QRX4_FG_720x598", "720x598"},
                {8, "QRX4_FG_1920x1112", "1920x1112"},     {9, "QRX4_FG_1280x740", "1280x740"},
                {10, "QRX4_FG_2048x1080", "2048x1080"},    {11, "QRX4_FG_2048x1556", "2048x1556"},
                {12, "QRX4_FG_2048x1588", "2048x1588"},    {13, "QRX4_FG_2048x1112", "2048x1112"},
                {14, "QRX4_FG_720x514", "720x514"},        {15, "QRX4_FG_720x612", "720x612"},
                {16, "QRX4_FG_4x1920x1080", "3840x2160"},  {17, "QRX4_FG_4x2048x1080", "4096x2160"},
                {18, "QRX4_FG_4x3840x2160", "7680x4320"},  {19, "QRX4_FG_4x4096x2160", "8192x4320"},
                {20, "", ""},                              {21, "", ""}},
               [](uint32_t v, bool c) { return QRX4FrameGeometryToString(Geo(v), c); });
}

// The codes follow no numeric order (7 is 23.98, 8 is 50.00), so rates must be compared through
// the times-100 value and not through the enum. That value is 0 both for the named unknown rate
// and for codes past 18; only the texts tell those two apart.
TEST(VideoTexts, FrameRateAndTimes100) {
    struct Row {
        uint32_t value;
        const char* identifier;
        const char* compact;
        // Hundredths of a frame per second, which keeps the comparison in whole numbers: 23.98 is
        // 2398.
        uint32_t times100;
    };
    const Row rows[] = {
        {0, "QRX4_FRAMERATE_UNKNOWN", "Unknown", 0}, {1, "QRX4_FRAMERATE_6000", "60.00", 6000},
        {2, "QRX4_FRAMERATE_5994", "59.94", 5994},   {3, "QRX4_FRAMERATE_3000", "30.00", 3000},
        {4, "QRX4_FRAMERATE_2997", "29.97", 2997},   {5, "QRX4_FRAMERATE_2500", "25.00", 2500},
        {6, "QRX4_FRAMERATE_2400", "24.00", 2400},   {7, "QRX4_FRAMERATE_2398", "23.98", 2398},
        {8, "QRX4_FRAMERATE_5000", "50.00", 5000},   {9, "QRX4_FRAMERATE_4800", "48.00", 4800},
        {10, "QRX4_FRAMERATE_4795", "47.95", 4795},  {11, "QRX4_FRAMERATE_12000", "120.00", 12000},
        {12, "QRX4_FRAMERATE_11988", "119.88", 11988}, {13, "QRX4_FRAMERATE_1500", "15.00", 1500},
        {14, "QRX4_FRAMERATE_1498", "14.98", 1498},  {15, "QRX4_FRAMERATE_1900", "19.00", 1900},
        {16, "QRX4_FRAMERATE_1898", "18.98", 1898},  {17, "QRX4_FRAMERATE_1800", "18.00", 1800},
        {18, "QRX4_FRAMERATE_1798", "17.98", 1798},  {19, "", "", 0},
        {1000, "", "", 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.value);
        EXPECT_EQ(row.identifier, QRX4FrameRateToString(Rate(row.value), false));
        EXPECT_EQ(row.compact, QRX4FrameRateToString(Rate(row.value), true));
        EXPECT_EQ(row.times100, QRX4FrameRateTimes100(Rate(row.value)));
    }
}

// Compact labels can't be built from the identifiers by rule; for example 12 counts 24 bits per
// pixel in its identifier and 8 per component in its label. The invalid value 32 is labelled
// "Unknown", where the invalid standard and VANC mode give an empty compact text, and 33 gives
// nothing in either form.
TEST(VideoTexts, FrameBufferFormat) {
    // 2 and 3: the compact labels name the byte order opposite to the identifiers.
    CheckTexts({{0, "QRX4_FBF_10BIT_YCBCR", "YUV-10"},
                {1, "QRX4_FBF_8BIT_YCBCR", "YUV-8"},
                {2, "QRX4_FBF_ARGB", "RGBA-8"},
                {3, "QRX4_FBF_RGBA", "ARGB-8"},
                {4, "QRX4_FBF_10BIT_RGB", "RGB-10"},
                {5, "QRX4_FBF_8BIT_YCBCR_YUY2", "YUY2-8"},
                {6, "QRX4_FBF_ABGR", "ABGR-8"},
                {7, "QRX4_FBF_10BIT_DPX", "RGB-10DPX"},
                {8, "QRX4_FBF_10BIT_YCBCR_DPX", "YUV-10DPX"},
                {9, "QRX4_FBF_8BIT_DVCPRO", "DVCProHD"},
                {10, "QRX4_FBF_8BIT_YCBCR_420PL3", "YUV-P420"},
                {11, "QRX4_FBF_8BIT_HDV", "HDV"},
                {12, "QRX4_FBF_24BIT_RGB", "RGB-8"},
                {13, "QRX4_FBF_24BIT_BGR", "BGR-8"},
                {14, "QRX4_FBF_10BIT_YCBCRA", "YUVA-10"},
                {15, "QRX4_FBF_10BIT_DPX_LE", "RGB-10LDPX"},
                {16, "QRX4_FBF_48BIT_RGB", "RGB-12"},
                {17, "QRX4_FBF_12BIT_RGB_PACKED", "RGB-12P"},
                {18, "QRX4_FBF_PRORES_DVCPRO", "ProRes-DVC"},
                {19, "QRX4_FBF_PRORES_HDV", "ProRes-HDV"},
                {20, "QRX4_FBF_10BIT_RGB_PACKED", "RGB-P10"},
                {21, "QRX4_FBF_10BIT_ARGB", "ARGB-10"},
                {22, "QRX4_FBF_16BIT_ARGB", "ARGB-16"},
                {23, "QRX4_FBF_8BIT_YCBCR_422PL3", "YUV-P8"},
                {24, "QRX4_FBF_10BIT_RAW_RGB", "RAW-RGB10"},
                {25, "QRX4_FBF_10BIT_RAW_YCBCR", "RAW-YUV10"},
                {26, "QRX4_FBF_10BIT_YCBCR_420PL3_LE", "YUV-P420-L10"},
                {27, "QRX4_FBF_10BIT_YCBCR_422PL3_LE", "YUV-P-L10"},
                {28, "QRX4_FBF_10BIT_YCBCR_420PL2", "YUV-P420-10"},
                {29, "QRX4_FBF_10BIT_YCBCR_422PL2", "YUV-P-10"},
                {30, "QRX4_FBF_8BIT_YCBCR_420PL2", "YUV-P420-8"},
                {31, "QRX4_FBF_8BIT_YCBCR_422PL2", "YUV-P-8"},
                {32, "QRX4_FBF_INVALID", "Unknown"},
                {33, "", ""}},
               [](uint32_t v, bool c) { return QRX4FrameBufferFormatToString(Fbf(v), c); });
}

// As with the standards, the invalid mode 3 keeps its identifier and has an empty compact text; 4
// has neither.
TEST(VideoTexts, VancMode) {
    CheckTexts({{0, "QRX4_VANCMODE_OFF", "off"},
                {1, "QRX4_VANCMODE_TALL", "tall"},
                {2, "QRX4_VANCMODE_TALLER", "taller"},
                {3, "QRX4_VANCMODE_INVALID", ""},
                {4, "", ""}},
               [](uint32_t v, bool c) { return QRX4VANCModeToString(static_cast<QRX4VANCMode>(v), c); });
}

// The display names as the format list gives them, block by block.
const char* const kFormatNameList = R"(
- 1 to 30: 1 "1080i50", 2 "1080i59.94", 3 "1080i60", 4 "720p59.94", 5 "720p60", 6 "1080sf23.98", 7 "1080sf24", 8 "1080p29.97", 9 "1080p30", 10 "1080p25", 11 "1080p23.98", 12 "1080p24", 13 "2Kp23.98", 14 "2Kp24", 15 "2Ksf23.98", 16 "2Ksf24", 17 "720p50", 18 "1080p50b", 19 "1080p59.94b", 20 "1080p60b", 21 "720p23.98", 22 "720p25", 23 "1080p50a", 24 "1080p59.94a", 25 "1080p60a", 26 "2Kp25", 27 "2Ksf25", 28 "1080sf25", 29 "1080sf29.97", 30 "1080sf30".
- 32 to 37: 32 "525i59.94", 33 "625i50", 34 "525i23.98", 35 "525i24", 36 "525sf29.97", 37 "625sf25".
- 64 to 68: 64 "2Kx1556sf14.98", 65 "2Kx1556sf15", 66 "2Kx1556sf23.98", 67 "2Kx1556sf24", 68 "2Kx1556sf25".
- 80 to 121: 80 "UHDsf23.98", 81 "UHDsf24", 82 "UHDsf25", 83 "UHDp23.98", 84 "UHDp24", 85 "UHDp25", 86 "4Ksf23.98", 87 "4Ksf24", 88 "4Ksf25", 89 "4Kp23.98", 90 "4Kp24", 91 "4Kp25", 92 "UHDp29.97", 93 "UHDp30", 94 "UHDsf29.97", 95 "UHDsf30", 96 "4Kp29.97", 97 "4Kp30", 98 "4Ksf29.97", 99 "4Ksf30", 100 "UHDp50", 101 "UHDp59.94", 102 "UHDp60", 103 "4Kp50", 104 "4Kp59.94", 105 "4Kp60", 106 "4Kp47.95", 107 "4Kp48", 108 "4Kp119", 109 "4Kp120", 110 "2Kp60a", 111 "2Kp59.94a", 112 "2Kp29.97", 113 "2Kp30", 114 "2Kp50a", 115 "2Kp47.95a", 116 "2Kp48a", 117 "2Kp47.95b", 118 "2Kp48b", 119 "2Kp50b", 120 "2Kp59.94b", 121 "2Kp60b".
- 200 to 215: 200 "UHDsf23.98", 201 "UHDsf24", 202 "UHDsf25", 203 "UHDp23.98", 204 "UHDp24", 205 "UHDp25", 206 "UHDp29.97", 207 "UHDp30", 208 "UHDsf29.97", 209 "UHDsf30", 210 "UHDp50", 211 "UHDp59.94", 212 "UHDp60", 213 "UHDp50b", 214 "UHDp59.94b", 215 "UHDp60b".
- 250 to 271: 250 "4Ksf23.98", 251 "4Ksf24", 252 "4Ksf25", 253 "4Kp23.98", 254 "4Kp24", 255 "4Kp25", 256 "4Kp29.97", 257 "4Kp30", 258 "4Ksf29.97", 259 "4Ksf30", 260 "4Kp47.95", 261 "4Kp48", 262 "4Kp50", 263 "4Kp59.94", 264 "4Kp60", 265 "4Kp119", 266 "4Kp120", 267 "4Kp47.95b", 268 "4Kp48b", 269 "4Kp50b", 270 "4Kp59.94b", 271 "4Kp60b".
- 300 to 307: 300 "UHDp50b", 301 "UHDp59.94b", 302 "UHDp60b", 303 "4Kp50b", 304 "4Kp59.94b", 305 "4Kp60b", 306 "4Kp47.95b", 307 "4Kp48b".
- 350 to 360: 350 "UHD2p23.98", 351 "UHD2p24", 352 "UHD2p25", 353 "UHD2p29.97", 354 "UHD2p30", 355 "UHD2p50", 356 "UHD2p59.94", 357 "UHD2p60", 358 "UHD2p50b", 359 "UHD2p59.94b", 360 "UHD2p60b".
- 400 to 414: 400 "8Kp23.98", 401 "8Kp24", 402 "8Kp25", 403 "8Kp29.97", 404 "8Kp30", 405 "8Kp47.95", 406 "8Kp48", 407 "8Kp50", 408 "8Kp59.94", 409 "8Kp60", 410 "8Kp47.95b", 411 "8Kp48b", 412 "8Kp50b", 413 "8Kp59.94b", 414 "8Kp60b".


)";

// Picks each number that is followed by one space and a quoted text out of the list. The block
// headings drop out by themselves: in `1 to 30: 1 "1080i50"` neither 1 nor 30 is followed by a
// quote, so the first entry is 1 with 1080i50. A number listed twice would keep its last name.
std::map<uint32_t, std::string> FormatNames() {
    std::map<uint32_t, std::string> names;
    // The regex iterators point into this string, so it has to be a named local that outlives the
    // loop.
    const std::string list(kFormatNameList);
    const std::regex entry("(\\d+) \"([^\"]+)\"");
    // A default-constructed sregex_iterator is the end marker.
    for (auto it = std::sregex_iterator(list.begin(), list.end(), entry); it != std::sregex_iterator(); ++it)
        names[std::stoul((*it)[1].str())] = (*it)[2].str();
    return names;
}

// Every number absent from the list must answer "Unknown", which covers 0, the gaps between blocks
// and the tail up to 420.
TEST(VideoFormatNames, EveryValueHasItsNameOrUnknown) {
    const std::map<uint32_t, std::string> names = FormatNames();
    // The blocks add up as 30 + 6 + 5 + 42 + 16 + 22 + 8 + 11 + 15 = 155. This stops the test at
    // once if the list or the pattern changes so that entries are lost; otherwise each lost entry
    // would merely turn into an expected "Unknown".
    ASSERT_EQ(155u, names.size());
    for (uint32_t v = 0; v <= 420; ++v) {
        SCOPED_TRACE(v);
        const auto it = names.find(v);
        const std::string want = it == names.end() ? "Unknown" : it->second;
        EXPECT_EQ(want, QRX4VideoFormatToString(Vf(v), false));
    }
    // The largest 32-bit value lies far outside the sweep and must get the same answer as a gap.
    EXPECT_EQ("Unknown", QRX4VideoFormatToString(Vf(0xFFFFFFFF), false));
}

// With the flag set, an interlaced name carries frames instead of fields per second: 1 changes
// from 1080i50 to 1080i25. Level-B names such as 1080p50b keep their number although their rate
// code is 25.00, and 34 and 35 keep theirs because 23.98 and 24 already count frames.
TEST(VideoFormatNames, FrameRateFlagRenamesOnlyTheInterlacedFive) {
    const std::map<uint32_t, std::string> names = FormatNames();
    const std::map<uint32_t, std::string> byFrameRate = {
        {1, "1080i25"}, {2, "1080i29.97"}, {3, "1080i30"}, {32, "525i29.97"}, {33, "625i25"}};
    for (uint32_t v = 0; v <= 420; ++v) {
        SCOPED_TRACE(v);
        std::string want = "Unknown";
        // The five renamed formats are in the full list as well, so this lookup has to come first.
        if (byFrameRate.count(v))
            want = byFrameRate.at(v);
        else if (names.count(v))
            want = names.at(v);
        EXPECT_EQ(want, QRX4VideoFormatToString(Vf(v), true));
    }
}

// A name is not a unique key: 80 and 200 are different formats with one text, so a format can't be
// recovered from its name. The first four calls leave out the flag and so also depend on its
// default argument.
TEST(VideoFormatNames, FamiliesShareNames) {
    EXPECT_EQ("UHDsf23.98", QRX4VideoFormatToString(Vf(80)));
    EXPECT_EQ("UHDsf23.98", QRX4VideoFormatToString(Vf(200)));
    EXPECT_EQ("4Kp47.95b", QRX4VideoFormatToString(Vf(267)));
    EXPECT_EQ("4Kp47.95b", QRX4VideoFormatToString(Vf(306)));
    EXPECT_EQ("720p59.94", QRX4VideoFormatToString(Vf(4), true));
}

// The rows sit on both sides of each block edge, such as 30, 31, 32 and 307, 308. Numbers between
// the named blocks from 200 to 307, such as 216 and 299, count as valid although they have no
// name, so validity must not be taken to mean that a format has a standard, geometry or rate.
TEST(VideoFormatValidity, GapsAndUnnamedValues) {
    struct Row {
        uint32_t value;
        bool valid;
    };
    const Row rows[] = {{0, false},   {1, true},    {30, true},   {31, false},  {32, true},  {37, true},
                        {38, false},  {63, false},  {64, true},   {68, true},   {69, false}, {79, false},
                        {80, true},   {121, true},  {122, false}, {199, false}, {200, true}, {216, true},
                        {249, true},  {272, true},  {299, true},  {307, true},  {308, false}, {349, false},
                        {350, true},  {360, true},  {361, false}, {399, false}, {400, true}, {414, true},
                        {415, false}, {0xFFFFFFFF, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.value);
        EXPECT_EQ(row.valid, QRX4IsValidVideoFormat(Vf(row.value)));
    }
    // Valid yet without properties: answered as for 0.
    for (uint32_t v : {216u, 249u, 272u, 299u}) {
        SCOPED_TRACE(v);
        EXPECT_EQ(QRX4_STANDARD_INVALID, QRX4VideoFormatToStandard(Vf(v)));
        EXPECT_EQ(QRX4_FG_INVALID, QRX4VideoFormatToFrameGeometry(Vf(v)));
        EXPECT_EQ(QRX4_FRAMERATE_UNKNOWN, QRX4VideoFormatToFrameRate(Vf(v)));
        EXPECT_EQ("Unknown", QRX4VideoFormatToString(Vf(v)));
    }
}

}  // namespace

namespace {

// "a-b, c" lists as the property tables write them.
std::vector<uint32_t> Expand(const std::string& list) {
    std::vector<uint32_t> out;
    size_t pos = 0;
    while (pos < list.size()) {
        size_t end = list.find(',', pos);
        if (end == std::string::npos)
            end = list.size();
        const std::string item = list.substr(pos, end - pos);
        const size_t dash = item.find('-');
        // Without a dash, `dash` is npos and substr takes the whole item. std::stoul skips the
        // blank that follows a comma, so items need no trimming.
        const uint32_t first = std::stoul(item.substr(0, dash));
        const uint32_t last = dash == std::string::npos ? first : std::stoul(item.substr(dash + 1));
        for (uint32_t v = first; v <= last; ++v)
            out.push_back(v);
        // For the last item `end` is the list size, so `pos` moves one past it and the loop ends.
        pos = end + 1;
    }
    return out;
}

// One result code, as the raw value of the property's enum, with the formats that have it written
// as a list for Expand.
struct PropertyRow {
    uint32_t result;
    const char* formats;
};

// Expands a property table; formats it does not list get `otherwise`.
std::map<uint32_t, uint32_t> PropertyMap(const std::vector<PropertyRow>& rows) {
    // A format in no row stays out of the map; the test that reads the map supplies the code
    // expected for it.
    std::map<uint32_t, uint32_t> map;
    for (const PropertyRow& row : rows)
        for (uint32_t v : Expand(row.formats)) {
            // This must run before the assignment below, which would make the count 1 every time.
            // It is an EXPECT because gtest's ASSERT macros can't be used in a function that
            // returns a value; after a repeat the later row wins and the test is already marked as
            // failed.
            EXPECT_EQ(0u, map.count(v)) << "listed twice: " << v;
            map[v] = row.result;
        }
    return map;
}

// The level-B formats 18-20 and 117-121 fall under the interlaced 1080 standard despite the "p" in
// their names. The larger level-B formats, such as 213-215, 300-307 and 410-414, are left out on
// purpose of the check: they are expected to have no standard. UHD and 4K segmented formats such
// as 80 and 86 share the progressive codes 8 and 9, so codes 14 and 15 have no row.
const std::vector<PropertyRow> kStandardRows = {
    {0, "1-3, 6-7, 18-20, 28-30, 117-121"},
    {1, "4-5, 17, 21-22"},
    {2, "32, 34-36"},
    {3, "33, 37"},
    {4, "8-12, 23-25"},
    {5, "64-68"},
    {6, "13-14, 26, 110-116"},
    {7, "15-16, 27"},
    {8, "80-85, 92-95, 200-209"},
    {9, "86-91, 96-99, 106-107, 250-261"},
    {10, "100-102, 210-212"},
    {11, "103-105, 108-109, 262-266"},
    {12, "350-357"},
    {13, "400-409"},
};

// Every named format has a geometry, including the level-B ones that have no standard. The taller
// geometries 4-9 and 12-15 have no row, since a format maps to its plain picture size.
const std::vector<PropertyRow> kGeometryRows = {
    {0, "1-3, 6-12, 18-20, 23-25, 28-30"},
    {1, "4-5, 17, 21-22"},
    {2, "32, 34-36"},
    {3, "33, 37"},
    {10, "13-16, 26-27, 110-121"},
    {11, "64-68"},
    {16, "80-85, 92-95, 100-102, 200-215, 300-302"},
    {17, "86-91, 96-99, 103-109, 250-271, 303-307"},
    {18, "350-360"},
    {19, "400-414"},
};

// Rows go by frame rate, not by the number in the name. 1080i50 (1) and 1080p50b (18) are both
// under 5, which is 25.00, while the level-A 1080p50a (23) is under 8, which is 50.00.
const std::vector<PropertyRow> kRateRows = {
    {1, "5, 25, 102, 105, 110, 212, 264, 357, 409"},
    {2, "4, 24, 101, 104, 111, 211, 263, 356, 408"},
    {3, "3, 9, 20, 30, 93, 95, 97, 99, 113, 121, 207, 209, 215, 257, 259, 271, 302, 305, 354, 360, 404, 414"},
    {4, "2, 8, 19, 29, 32, 36, 92, 94, 96, 98, 112, 120, 206, 208, 214, 256, 258, 270, 301, 304, 353, 359, 403, 413"},
    {5, "1, 10, 18, 22, 26-28, 33, 37, 68, 82, 85, 88, 91, 119, 202, 205, 213, 252, 255, 269, 300, 303, 352, 358, 402, 412"},
    {6, "7, 12, 14, 16, 35, 67, 81, 84, 87, 90, 118, 201, 204, 251, 254, 268, 307, 351, 401, 411"},
    {7, "6, 11, 13, 15, 21, 34, 66, 80, 83, 86, 89, 117, 200, 203, 250, 253, 267, 306, 350, 400, 410"},
    {8, "17, 23, 100, 103, 114, 210, 262, 355, 407"},
    {9, "107, 116, 261, 406"},
    {10, "106, 115, 260, 405"},
    {11, "109, 266"},
    {12, "108, 265"},
    {13, "65"},
    {14, "64"},
};

// Formats missing from a table are expected to give 16 for the standard, 20 for the geometry and 0
// for the rate. The tables are looked up separately because a format can miss one and be in the
// others: 213 is expected to give standard 16 (none), geometry 16 (4x1920x1080) and rate 5.
TEST(VideoFormatProperties, TablesForEveryValue) {
    const std::map<uint32_t, uint32_t> standards = PropertyMap(kStandardRows);
    const std::map<uint32_t, uint32_t> geometries = PropertyMap(kGeometryRows);
    const std::map<uint32_t, uint32_t> rates = PropertyMap(kRateRows);
    for (uint32_t v = 0; v <= 420; ++v) {
        SCOPED_TRACE(v);
        EXPECT_EQ(standards.count(v) ? standards.at(v) : 16u, uint32_t(QRX4VideoFormatToStandard(Vf(v))));
        EXPECT_EQ(geometries.count(v) ? geometries.at(v) : 20u, uint32_t(QRX4VideoFormatToFrameGeometry(Vf(v))));
        EXPECT_EQ(rates.count(v) ? rates.at(v) : 0u, uint32_t(QRX4VideoFormatToFrameRate(Vf(v))));
    }
}

// A second, independent reading: the rate is the number in the name, halved
// for "i" and level-B names (not 525i23.98/525i24); the raster family names
// the geometry. Catches a row that disagrees with its own name.
TEST(VideoFormatProperties, RateAndGeometryAgreeWithTheName) {
    // The names shorten 119.88 to 119, so the key "119" stands for rate code 12.
    const std::map<std::string, uint32_t> rateByNumber = {
        {"60", 1}, {"59.94", 2}, {"30", 3}, {"29.97", 4}, {"25", 5}, {"24", 6}, {"23.98", 7},
        {"50", 8}, {"48", 9}, {"47.95", 10}, {"120", 11}, {"119", 12}, {"15", 13}, {"14.98", 14}};
    // The halves are kept as text, so no rounding enters: 47.95 leads to the string 23.98, which
    // is then looked up in the rate table above.
    const std::map<std::string, std::string> halved = {
        {"50", "25"}, {"59.94", "29.97"}, {"60", "30"}, {"47.95", "23.98"}, {"48", "24"}};
    const std::map<std::string, uint32_t> geometryByFamily = {
        {"1080", 0}, {"720", 1}, {"525", 2}, {"625", 3}, {"2K", 10}, {"2Kx1556", 11},
        {"UHD", 16}, {"4K", 17}, {"UHD2", 18}, {"8K", 19}};
    // The groups are raster family, scan, number and optional level letter. 1080p59.94b splits
    // into 1080, p, 59.94 and b; the b halves the number to 29.97, which is rate code 4.
    const std::regex parts("(1080|720|525|625|2Kx1556|2K|UHD2|UHD|4K|8K)(i|p|sf)([0-9.]+)(a|b)?");
    for (const auto& entry : FormatNames()) {
        SCOPED_TRACE(entry.second);
        std::smatch m;
        // An ASSERT, because the groups read below mean nothing if the name did not match.
        ASSERT_TRUE(std::regex_match(entry.second, m, parts));
        std::string number = m[3].str();
        // 525i23.98 and 525i24 already state frames per second. Without this exception the lookup
        // in `halved` would fail, as it has no entry for either number.
        const bool keepsFrameRate = entry.first == 34 || entry.first == 35;
        // A missing level letter compares as an empty string, so only "b" triggers the halving;
        // "a" names keep their number.
        if ((m[2] == "i" || m[4] == "b") && !keepsFrameRate) {
            ASSERT_EQ(1u, halved.count(number));
            number = halved.at(number);
        }
        ASSERT_EQ(1u, rateByNumber.count(number));
        EXPECT_EQ(rateByNumber.at(number), uint32_t(QRX4VideoFormatToFrameRate(Vf(entry.first))));
        // The family needs no count check first: the pattern admits exactly the ten families that
        // are keys of the map.
        EXPECT_EQ(geometryByFamily.at(m[1].str()), uint32_t(QRX4VideoFormatToFrameGeometry(Vf(entry.first))));
    }
}

// Each list is complete for the sweep: a number outside it, gaps and 0 included, must give the
// opposite answer. The three properties overlap, so a segmented format such as 6 is also a
// progressive picture.
TEST(VideoFormatProperties, ScanSets) {
    // Only these five count as interlaced pictures. 34 and 35 are named 525i yet are expected to
    // be progressive, and so are the level-B formats.
    const std::vector<uint32_t> interlaced = Expand("1-3, 32-33");
    const std::vector<uint32_t> psf = Expand("6, 7, 15, 16, 27-30, 36, 37, 80-82, 86-88, 94, 95, 98, 99, 200-202, 208, 209, 250-252, 258, 259");
    const std::vector<uint32_t> levelB = Expand("18-20, 117-121, 213-215, 267-271, 300-307, 358-360, 410-414");
    auto in = [](const std::vector<uint32_t>& set, uint32_t v) {
        return std::find(set.begin(), set.end(), v) != set.end();
    };
    for (uint32_t v = 0; v <= 420; ++v) {
        SCOPED_TRACE(v);
        EXPECT_EQ(!in(interlaced, v), QRX4VideoFormatIsProgressivePicture(Vf(v)));
        EXPECT_EQ(in(psf, v), QRX4VideoFormatIsPsF(Vf(v)));
        EXPECT_EQ(in(levelB, v), QRX4VideoFormatIsLevelB(Vf(v)));
    }
    // The 2Kx1556 "sf" formats are not segmented frames.
    EXPECT_FALSE(QRX4VideoFormatIsPsF(Vf(64)));
    for (uint32_t s = 0; s <= 17; ++s) {
        SCOPED_TRACE(s);
        // Standards answer differently from formats here: the segmented quad standards 14 and 15,
        // the 2K standard 5 and the invalid 16 and 17 are all not progressive, whereas an unknown
        // format is reported as a progressive picture.
        const bool progressive = s == 1 || s == 4 || s == 6 || (s >= 8 && s <= 13);
        EXPECT_EQ(progressive, QRX4StandardIsProgressive(Std(s)));
    }
}

// Ties the raw numbers to the enumerator names and shows the two 1080p50 levels side by side: 18
// is level B and gives the 1080 standard at 25.00, 23 is level A and gives 1080p at 50.00. 213 has
// a geometry and a rate but no standard.
TEST(VideoFormatProperties, NamedEdgeCases) {
    EXPECT_EQ(QRX4_STANDARD_1080, QRX4VideoFormatToStandard(Vf(18)));
    EXPECT_EQ(QRX4_FG_1920x1080, QRX4VideoFormatToFrameGeometry(Vf(18)));
    EXPECT_EQ(QRX4_FRAMERATE_2500, QRX4VideoFormatToFrameRate(Vf(18)));
    EXPECT_EQ(QRX4_STANDARD_1080p, QRX4VideoFormatToStandard(Vf(23)));
    EXPECT_EQ(QRX4_FRAMERATE_5000, QRX4VideoFormatToFrameRate(Vf(23)));
    EXPECT_EQ(QRX4_STANDARD_INVALID, QRX4VideoFormatToStandard(Vf(213)));
    EXPECT_EQ(QRX4_FG_4x1920x1080, QRX4VideoFormatToFrameGeometry(Vf(213)));
    EXPECT_EQ(QRX4_FRAMERATE_2500, QRX4VideoFormatToFrameRate(Vf(213)));
    EXPECT_FALSE(QRX4VideoFormatIsProgressivePicture(Vf(33)));
    EXPECT_TRUE(QRX4VideoFormatIsProgressivePicture(Vf(36)));
    EXPECT_TRUE(QRX4VideoFormatIsProgressivePicture(Vf(0)));
}

// One raw input code and the code expected for it. The conversion-mode test uses it differently:
// there both members are expected results and the row's index is the input.
struct MapCase {
    uint32_t in;
    uint32_t out;
};

// Several standards share a geometry, so the mapping can't be reversed: 8, 10 and 14 all give 16.
// Both the invalid standard and numbers beyond it give the invalid geometry 20.
TEST(GeometryConversions, StandardToGeometry) {
    const MapCase cases[] = {{0, 0},   {1, 1},   {2, 2},   {3, 3},   {4, 0},   {5, 11},  {6, 10},
                             {7, 10},  {8, 16},  {9, 17},  {10, 16}, {11, 17}, {12, 18}, {13, 19},
                             {14, 16}, {15, 17}, {16, 20}, {17, 20}, {100, 20}};
    for (const MapCase& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(c.out, uint32_t(QRX4StandardToFrameGeometry(Std(c.in))));
    }
}

// A taller geometry falls back to its plain picture, for example 4 (1920x1114) to 0 (1920x1080).
// Plain geometries map to themselves, so a second call changes nothing, and values past the end
// give 20.
TEST(GeometryConversions, WithoutVanc) {
    const MapCase cases[] = {{0, 0},   {1, 1},   {2, 2},   {3, 3},   {4, 0},   {5, 10},  {6, 2},
                             {7, 3},   {8, 0},   {9, 1},   {10, 10}, {11, 11}, {12, 11}, {13, 10},
                             {14, 2},  {15, 3},  {16, 16}, {17, 17}, {18, 18}, {19, 19}, {20, 20},
                             {21, 20}, {500, 20}};
    for (const MapCase& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(c.out, uint32_t(QRX4FrameGeometryWithoutVanc(Geo(c.in))));
    }
}

// The input may be any height of a raster, not just the plain one, so rows 0, 4 and 8 are equal.
// Where only one taller size exists, tall and taller give the same result, as for 1 and 11; the
// quad geometries have none and stay as they are in all modes.
TEST(GeometryConversions, ForVancModeEveryGeometry) {
    // Per geometry: off, tall, taller.
    const uint32_t want[20][3] = {
        {0, 8, 4},   {1, 9, 9},    {2, 6, 14},   {3, 7, 15},   {0, 8, 4},    {10, 13, 5},  {2, 6, 14},
        {3, 7, 15},  {0, 8, 4},    {1, 9, 9},    {10, 13, 5},  {11, 12, 12}, {11, 12, 12}, {10, 13, 5},
        {2, 6, 14},  {3, 7, 15},   {16, 16, 16}, {17, 17, 17}, {18, 18, 18}, {19, 19, 19},
    };
    for (uint32_t g = 0; g < 20; ++g)
        for (uint32_t m = 0; m < 3; ++m) {
            SCOPED_TRACE(testing::Message() << "geometry " << g << " mode " << m);
            EXPECT_EQ(want[g][m], uint32_t(QRX4FrameGeometryForVancMode(Geo(g), static_cast<QRX4VANCMode>(m))));
        }
    // An invalid mode yields the invalid geometry even when the input geometry is good; it is not
    // treated as off.
    EXPECT_EQ(QRX4_FG_INVALID, QRX4FrameGeometryForVancMode(Geo(3), QRX4_VANCMODE_INVALID));
    EXPECT_EQ(QRX4_FG_INVALID, QRX4FrameGeometryForVancMode(Geo(20), QRX4_VANCMODE_OFF));
}

// Asking from any member must return the whole family, the member itself included. An invalid
// geometry gives an empty family rather than one holding just itself.
TEST(GeometryConversions, Family) {
    const std::vector<std::set<uint32_t>> families = {{0, 4, 8}, {1, 9}, {2, 6, 14}, {3, 7, 15},
                                                      {5, 10, 13}, {11, 12}, {16}, {17}, {18}, {19}};
    for (const auto& family : families)
        for (uint32_t g : family) {
            SCOPED_TRACE(g);
            // Collected into a set, so the order in which the family is returned is not checked.
            std::set<uint32_t> got;
            for (QRX4FrameGeometry m : QRX4FrameGeometryFamily(Geo(g)))
                got.insert(m);
            EXPECT_EQ(family, got);
        }
    EXPECT_TRUE(QRX4FrameGeometryFamily(Geo(20)).empty());
    EXPECT_TRUE(QRX4FrameGeometryFamily(Geo(99)).empty());
}

// One step doubles or halves both dimensions: 0 (1920x1080) goes to 16 (3840x2160), and 16 goes on
// to 18 (7680x4320). Geometries without a counterpart come back unchanged, among them the taller
// 4, so an unchanged result is the only sign that nothing was converted.
TEST(GeometryConversions, QuadAndQuarter) {
    const MapCase quad[] = {{0, 16}, {10, 17}, {16, 18}, {17, 19}, {1, 1}, {4, 4}, {18, 18}, {20, 20}};
    for (const MapCase& c : quad) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(c.out, uint32_t(QRX4FrameGeometryToQuadGeometry(Geo(c.in))));
    }
    const MapCase quarter[] = {{16, 0}, {17, 10}, {18, 16}, {19, 17}, {0, 0}, {10, 10}, {20, 20}};
    for (const MapCase& c : quarter) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(c.out, uint32_t(QRX4QuadGeometryToQuarterGeometry(Geo(c.in))));
    }
}

// The flag picks between the 3840 and 4096 widths and matters only for the 1080-line inputs 0 and
// 4. Going up and back down is not always a round trip: the high-frame-rate 10 becomes 12, which
// returns as 8, and 0 with the flag set becomes 15, which returns as 7 and not 0.
TEST(StandardConversions, QuadAndQuarter) {
    struct QuadCase {
        uint32_t in;
        uint32_t narrow;
        uint32_t wide;
    };
    const QuadCase quad[] = {{0, 14, 15}, {4, 8, 9},  {8, 12, 12}, {10, 12, 12}, {9, 13, 13}, {11, 13, 13},
                             {5, 5, 5},   {1, 1, 1},  {12, 12, 12}, {16, 16, 16}};
    for (const QuadCase& c : quad) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(c.narrow, uint32_t(QRX4StandardToQuadStandard(Std(c.in), false)));
        EXPECT_EQ(c.wide, uint32_t(QRX4StandardToQuadStandard(Std(c.in), true)));
    }
    const MapCase quarter[] = {{8, 4},  {10, 4}, {9, 6}, {11, 6}, {12, 8}, {13, 9},
                               {14, 0}, {15, 7}, {0, 0}, {5, 5},  {16, 16}};
    for (const MapCase& c : quarter) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(c.out, uint32_t(QRX4QuadStandardToQuarterStandard(Std(c.in))));
    }
}

// The flag changes the result only for codes 4 and 8, where it picks 1080p over 1080. Unassigned
// codes, 0 and 255 among them, give the invalid standard 16.
TEST(StandardConversions, ScanGeometry) {
    struct Case {
        // Kept at 32 bits and narrowed at the call, since a uint8_t streamed into the trace would
        // print as a character.
        uint32_t code;
        uint32_t interlaced;
        uint32_t progressive;
    };
    const Case cases[] = {{0, 16, 16}, {1, 2, 2}, {2, 3, 3}, {3, 1, 1},  {4, 0, 4},    {5, 16, 16},
                          {6, 16, 16}, {7, 16, 16}, {8, 0, 4}, {9, 5, 5}, {10, 16, 16}, {255, 16, 16}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(c.interlaced, uint32_t(QRX4ScanGeometryToStandard(uint8_t(c.code), false)));
        EXPECT_EQ(c.progressive, uint32_t(QRX4ScanGeometryToStandard(uint8_t(c.code), true)));
    }
}

// The position in the table is the conversion mode, so rows must not be moved or dropped; the {0,
// 0} rows hold the place of modes that have no formats. Mode 0, for instance, goes from 2
// (1080i59.94) to 32 (525i59.94).
TEST(ConversionModes, InputAndOutputFormats) {
    const MapCase modes[] = {
        {2, 32}, {1, 33}, {4, 32},  {17, 33}, {32, 2},  {32, 4},  {33, 1},  {33, 17}, {17, 1},  {4, 2},  {5, 3},
        {6, 34}, {6, 32}, {0, 0},   {0, 0},   {0, 0},   {0, 0},   {1, 17},  {2, 4},   {3, 5},   {6, 21}, {21, 6},
        {34, 6}, {32, 32}, {33, 33}, {32, 36}, {33, 37}, {1, 28},  {2, 29},  {3, 30},  {9, 5},   {0, 0},  {0, 0},
    };
    for (uint32_t m = 0; m < sizeof(modes) / sizeof(modes[0]); ++m) {
        SCOPED_TRACE(m);
        const QRX4ConversionMode mode = static_cast<QRX4ConversionMode>(m);
        EXPECT_EQ(modes[m].in, uint32_t(QRX4ConversionModeToInputFormat(mode)));
        EXPECT_EQ(modes[m].out, uint32_t(QRX4ConversionModeToOutputFormat(mode)));
    }
    EXPECT_EQ(QRX4_FORMAT_UNKNOWN, QRX4ConversionModeToInputFormat(static_cast<QRX4ConversionMode>(0xFFFFFFFF)));
}

// For 1080-line and 2K inputs the flag picks the target family: 11 (1080p23.98) gives 203 when
// clear and 83 when set, both named UHDp23.98. Level-B inputs stay level B, as 18 does with 213
// and 300. An input without an entry is returned as it is, so a caller that needs to know whether
// a larger format exists must compare the result with the input.
TEST(QuadFormat, BothFamiliesAndEightTimes) {
    struct Case {
        uint32_t in;
        uint32_t clear;
        uint32_t set;
    };
    const Case cases[] = {
        {2, 208, 94},    {3, 209, 95},    {6, 200, 80},    {7, 201, 81},    {8, 206, 92},    {9, 207, 93},
        {10, 205, 85},   {11, 203, 83},   {12, 204, 84},   {13, 253, 89},   {14, 254, 90},   {15, 250, 86},
        {16, 251, 87},   {18, 213, 300},  {19, 214, 301},  {20, 215, 302},  {23, 210, 100},  {24, 211, 101},
        {25, 212, 102},  {110, 264, 105}, {111, 263, 104}, {112, 256, 96},  {113, 257, 97},  {114, 262, 103},
        {115, 260, 106}, {116, 261, 107}, {117, 267, 306}, {118, 268, 307}, {119, 269, 303}, {120, 270, 304},
        {121, 271, 305}, {26, 255, 91},   {27, 252, 88},   {28, 202, 82},
        // No entry: back unchanged, also where the other family has a counterpart.
        {1, 1, 1},       {29, 29, 29},    {30, 30, 30},    {80, 80, 80},    {200, 200, 200}, {0, 0, 0},
        {4, 4, 4},       {350, 350, 350}, {216, 216, 216},
        // Interleaved UHD and 4K to UHD2 and 8K whatever the flag.
        {203, 350, 350}, {204, 351, 351}, {205, 352, 352}, {206, 353, 353}, {207, 354, 354},
        {210, 355, 355}, {211, 356, 356}, {212, 357, 357}, {213, 358, 358}, {214, 359, 359}, {215, 360, 360},
        {253, 400, 400}, {254, 401, 401}, {255, 402, 402}, {256, 403, 403}, {257, 404, 404},
        {260, 405, 405}, {261, 406, 406}, {262, 407, 407}, {263, 408, 408}, {264, 409, 409},
        {267, 410, 410}, {268, 411, 411}, {269, 412, 412}, {270, 413, 413}, {271, 414, 414},
        {208, 208, 208}, {258, 258, 258}, {265, 265, 265},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(c.clear, uint32_t(QRX4VideoFormatToQuadFormat(Vf(c.in), false)));
        EXPECT_EQ(c.set, uint32_t(QRX4VideoFormatToQuadFormat(Vf(c.in), true)));
    }
}

// One search and its expected answer. `rate` is a frame-rate code, so level-B 1080p50 is asked for
// with 5 (25.00) and not 8 (50.00). `want` is 0 when no format fits.
struct FindCase {
    // Becomes part of the test's name, so it has to be unique and may hold only letters, digits
    // and underscores.
    const char* name;
    uint32_t rate;
    uint16_t activeLines;
    uint16_t pixels;
    // Describes the format's standard, not its picture. 1080sf25 needs true because its standard
    // is 1080, while UHDsf23.98 needs false because its standard is a progressive one; passing
    // true there finds nothing.
    bool interlaced;
    bool levelB;
    bool psf;
    uint32_t want;
};

// Where two families hold the same format, the lower number is expected: 3840x2160 at 23.98 gives
// 83 and not 203. Width, height and rate must all fit, so 1080 lines with 1280 pixels gives 0, as
// does the unknown rate. UHD level B is also expected to give 0, although 213 and 300 have that
// name and rate.
const FindCase kFindCases[] = {
    {"p25", 5, 1080, 1920, false, false, false, 10},
    {"i50", 5, 1080, 1920, true, false, false, 1},
    {"sf25", 5, 1080, 1920, true, false, true, 28},
    {"p50b", 5, 1080, 1920, true, true, false, 18},
    {"p50a", 8, 1080, 1920, false, false, false, 23},
    {"uhd_p2398_first_family_wins", 7, 2160, 3840, false, false, false, 83},
    {"uhd_sf2398_progressive_standard", 7, 2160, 3840, false, false, true, 80},
    {"uhd_sf2398_as_interlaced_not_found", 7, 2160, 3840, true, false, true, 0},
    {"4k_p60_hfr", 1, 2160, 4096, false, false, false, 105},
    {"uhd_p50b_not_found", 5, 2160, 3840, true, true, false, 0},
    {"p720_5994", 2, 720, 1280, false, false, false, 4},
    {"ntsc", 4, 486, 720, true, false, false, 32},
    {"ntsc_psf", 4, 486, 720, true, false, true, 36},
    {"pal", 5, 576, 720, true, false, false, 33},
    {"2k_p24", 6, 1080, 2048, false, false, false, 14},
    {"2k_sf24", 6, 1080, 2048, true, false, true, 16},
    {"2kx1556_sf24_interlaced_standard", 6, 1556, 2048, true, false, false, 67},
    {"uhd2_p60", 1, 4320, 7680, false, false, false, 357},
    {"8k_p4795", 10, 4320, 8192, false, false, false, 405},
    {"wrong_width", 5, 1080, 1280, false, false, false, 0},
    {"unknown_rate", 0, 1080, 1920, false, false, false, 0},
};

// Needs no members of its own; it only gives the parameterised test its row type.
class FindVideoFormat : public ::testing::TestWithParam<FindCase> {};

TEST_P(FindVideoFormat, GivesFirstMatch) {
    const FindCase& c = GetParam();
    EXPECT_EQ(c.want, uint32_t(QRX4FindVideoFormat(Rate(c.rate), c.activeLines, c.pixels, c.interlaced, c.levelB,
                                                   c.psf)));
}

// The lambda replaces gtest's default numbering with the row's name, so a failing search shows up
// as, say, `ntsc_psf` instead of an index.
INSTANTIATE_TEST_SUITE_P(VideoUtils, FindVideoFormat, ::testing::ValuesIn(kFindCases),
                         [](const ::testing::TestParamInfo<FindCase>& c) { return std::string(c.param.name); });

}  // namespace
