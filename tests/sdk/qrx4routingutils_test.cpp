/*
 * Pins the texts that three lookups return for routing IDs: input crosspoints, output crosspoints
 * and widgets. Each ID has a compact label for display and a full identifier, chosen by a bool,
 * and a number without an entry gives an empty string for both. Thin wrappers give the three
 * lookups one signature, so the same table-driven loops can run on any of them. Hand-written rows
 * cover single entries and edges, pattern tables expand numbered families, and a final sweep
 * counts the non-empty results to catch entries that no row names.
 */
#include "vyxqrx4/src/vocab/qrx4routingutils.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One expected entry: the raw ID with both of its texts. Empty strings in a row mean that the ID
// must have no text.
struct TextRow {
    int32_t value;
    const char* compact;
    const char* identifier;
};

// Takes a plain integer so that tests can also ask for numbers with no entry, such as 133 or -2.
// True selects the compact label and false the identifier. The signature must stay the same as
// that of the two wrappers below, since all three are passed as one function pointer type.
std::string In(int32_t v, bool c) { return QRX4InputCrosspointIDToString(static_cast<QRX4InputCrosspointID>(v), c); }
std::string Out(int32_t v, bool c) {
    return QRX4OutputCrosspointIDToString(static_cast<QRX4OutputCrosspointID>(v), c);
}
std::string Wgt(int32_t v, bool c) { return QRX4WidgetIDToString(static_cast<QRX4WidgetID>(v), c); }

// Looks up each row in both forms. EXPECT_EQ lets the loop go on after a mismatch, so one run
// reports all wrong rows, and the trace adds the ID to each failure. The expected side is a C
// string, but the result is a std::string, so the contents are compared and not the pointers.
void Check(const std::vector<TextRow>& rows, std::string (*fn)(int32_t, bool)) {
    for (const TextRow& row : rows) {
        SCOPED_TRACE(row.value);
        EXPECT_EQ(row.compact, fn(row.value, true));
        EXPECT_EQ(row.identifier, fn(row.value, false));
    }
}

TEST(RoutingTexts, InputCrosspoints) {
    Check({{-1, "???", "QRX4_INPUT_CROSSPOINT_INVALID"},
           {0, "", ""},
           {1, "FB 1", "QRX4_XptFrameBuffer1Input"},
           {2, "FB 1 B", "QRX4_XptFrameBuffer1DS2Input"},
           {15, "FB 8", "QRX4_XptFrameBuffer8Input"},
           {16, "FB 8 B", "QRX4_XptFrameBuffer8DS2Input"},
           {17, "CSC 1 Vid", "QRX4_XptCSC1VidInput"},
           {18, "CSC 1 Key", "QRX4_XptCSC1KeyInput"},
           {31, "CSC 8 Vid", "QRX4_XptCSC8VidInput"},
           {32, "CSC 8 Key", "QRX4_XptCSC8KeyInput"},
           {33, "LUT 1", "QRX4_XptLUT1Input"},
           {40, "LUT 8", "QRX4_XptLUT8Input"},
           {41, "ML Out 1", "QRX4_XptMultiLinkOut1Input"},
           {42, "ML Out 1 DS2", "QRX4_XptMultiLinkOut1InputDS2"},
           {43, "ML Out 2", "QRX4_XptMultiLinkOut2Input"},
           {44, "ML Out 2 DS2", "QRX4_XptMultiLinkOut2InputDS2"},
           {45, "SDI Out 1", "QRX4_XptSDIOut1Input"},
           {46, "SDI Out 1 DS2", "QRX4_XptSDIOut1InputDS2"},
           {59, "SDI Out 8", "QRX4_XptSDIOut8Input"},
           {60, "SDI Out 8 DS2", "QRX4_XptSDIOut8InputDS2"},
           {61, "DL In 1", "QRX4_XptDualLinkIn1Input"},
           {62, "DL In 1 DS", "QRX4_XptDualLinkIn1DSInput"},
           {75, "DL In 8", "QRX4_XptDualLinkIn8Input"},
           {76, "DL In 8 DS", "QRX4_XptDualLinkIn8DSInput"},
           {77, "DL Out 1", "QRX4_XptDualLinkOut1Input"},
           {84, "DL Out 8", "QRX4_XptDualLinkOut8Input"},
           {85, "Mixer 1 BG Key", "QRX4_XptMixer1BGKeyInput"},
           {86, "Mixer 1 BG Vid", "QRX4_XptMixer1BGVidInput"},
           {87, "Mixer 1 FG Key", "QRX4_XptMixer1FGKeyInput"},
           {88, "Mixer 1 FG Vid", "QRX4_XptMixer1FGVidInput"},
           {97, "Mixer 4 BG Key", "QRX4_XptMixer4BGKeyInput"},
           {100, "Mixer 4 FG Vid", "QRX4_XptMixer4FGVidInput"},
           {101, "HDMI Out", "QRX4_XptHDMIOutInput"},
           {102, "HDMI Out Q2", "QRX4_XptHDMIOutQ2Input"},
           {104, "HDMI Out Q4", "QRX4_XptHDMIOutQ4Input"},
           {105, "4K DownConv Q1", "QRX4_Xpt4KDCQ1Input"},
           {108, "4K DownConv Q4", "QRX4_Xpt4KDCQ4Input"},
           {109, "425Mux 1A", "QRX4_Xpt425Mux1AInput"},
           {110, "425Mux 1B", "QRX4_Xpt425Mux1BInput"},
           {115, "425Mux 4A", "QRX4_Xpt425Mux4AInput"},
           {116, "425Mux 4B", "QRX4_Xpt425Mux4BInput"},
           {117, "Analog Out", "QRX4_XptAnalogOutInput"},
           {118, "3D LUT 1", "QRX4_Xpt3DLUT1Input"},
           {119, "Analog Composite Out", "QRX4_XptAnalogOutCompositeOut"},
           {120, "Stereo Left", "QRX4_XptStereoLeftInput"},
           {121, "Stereo Right", "QRX4_XptStereoRightInput"},
           {122, "Pro Amp", "QRX4_XptProAmpInput"},
           {123, "IICT1", "QRX4_XptIICT1Input"},
           {124, "Water Marker 1", "QRX4_XptWaterMarker1Input"},
           {125, "Water Marker 2", "QRX4_XptWaterMarker2Input"},
           {126, "Update Register", "QRX4_XptUpdateRegister"},
           {127, "OE", "QRX4_XptOEInput"},
           {128, "Compression Module", "QRX4_XptCompressionModInput"},
           {129, "Conversion Module", "QRX4_XptConversionModInput"},
           {130, "CSC 1 Key From In 2", "QRX4_XptCSC1KeyFromInput2"},
           {131, "FrameSync2", "QRX4_XptFrameSync2Input"},
           {132, "FrameSync1", "QRX4_XptFrameSync1Input"},
           {133, "", ""},
           {-2, "", ""}},
          In);
}

// Output IDs differ from input IDs in two ways that matter here: 0 is a real entry, "Black", and
// the numbering has holes such as 3 and 13. Families are also split up, for example multi-link
// output 1 has DS4 at 25 because 22 and 23 belong to the analog and first HDMI inputs. The two
// texts can differ in more than spacing: 104 is "1a" in the label but "1A" in the identifier, and
// the label of 148 has a block number that its identifier lacks. 264 is the first number past the
// last entry, 263.
TEST(RoutingTexts, OutputCrosspoints) {
    Check({{0, "Black", "QRX4_XptBlack"},
           {1, "SDI In 1", "QRX4_XptSDIIn1"},
           {2, "SDI In 2", "QRX4_XptSDIIn2"},
           {3, "", ""},
           {4, "LUT 1 YUV", "QRX4_XptLUT1YUV"},
           {5, "CSC 1 Vid YUV", "QRX4_XptCSC1VidYUV"},
           {6, "Conversion Module", "QRX4_XptConversionModule"},
           {7, "Compression Module", "QRX4_XptCompressionModule"},
           {8, "FB 1 YUV", "QRX4_XptFrameBuffer1YUV"},
           {9, "FrameSync 1 YUV", "QRX4_XptFrameSync1YUV"},
           {10, "FrameSync 2 YUV", "QRX4_XptFrameSync2YUV"},
           {11, "DL Out 1", "QRX4_XptDuallinkOut1"},
           {12, "Alpha Out", "QRX4_XptAlphaOut"},
           {13, "", ""},
           {14, "CSC 1 Key YUV", "QRX4_XptCSC1KeyYUV"},
           {15, "FB 2 YUV", "QRX4_XptFrameBuffer2YUV"},
           {20, "Multi-Link Out 1 DS1", "QRX4_XptMultiLinkOut1DS1"},
           {25, "Multi-Link Out 1 DS4", "QRX4_XptMultiLinkOut1DS4"},
           {22, "Analog In", "QRX4_XptAnalogIn"},
           {23, "HDMI In 1", "QRX4_XptHDMIIn1"},
           {29, "Test Pattern YUV", "QRX4_XptTestPatternYUV"},
           {30, "SDI In 1 DS2", "QRX4_XptSDIIn1DS2"},
           {34, "OE Out YUV", "QRX4_XptOEOutYUV"},
           {35, "Stereo Compressor Out", "QRX4_XptStereoCompressorOut"},
           {44, "CSC 5 Vid YUV", "QRX4_XptCSC5VidYUV"},
           {45, "CSC 5 Key YUV", "QRX4_XptCSC5KeyYUV"},
           {47, "Multi-Link Out 2 DS4", "QRX4_XptMultiLinkOut2DS4"},
           {64, "3D LUT 1 YUV", "QRX4_Xpt3DLUT1YUV"},
           {65, "HDMI In 1 Q2", "QRX4_XptHDMIIn1Q2"},
           {67, "HDMI In 1 Q4", "QRX4_XptHDMIIn1Q4"},
           {68, "4K DownConv Out", "QRX4_Xpt4KDownConverterOut"},
           {76, "SDI In 8 DS2", "QRX4_XptSDIIn8DS2"},
           {88, "Mixer 4 Key YUV", "QRX4_XptMixer4KeyYUV"},
           {104, "425Mux 1a YUV", "QRX4_Xpt425Mux1AYUV"},
           {105, "425Mux 1b YUV", "QRX4_Xpt425Mux1BYUV"},
           {111, "425Mux 4b YUV", "QRX4_Xpt425Mux4BYUV"},
           {112, "FB 1 DS2 YUV", "QRX4_XptFrameBuffer1_DS2YUV"},
           {119, "FB 8 DS2 YUV", "QRX4_XptFrameBuffer8_DS2YUV"},
           {123, "HDMI In 2 Q4", "QRX4_XptHDMIIn2Q4"},
           {125, "HDMI In 4", "QRX4_XptHDMIIn4"},
           {132, "LUT 1", "QRX4_XptLUT1Out"},
           {136, "FB 1 RGB", "QRX4_XptFrameBuffer1RGB"},
           {146, "Mixer 1 Vid RGB", "QRX4_XptMixer1VidRGB"},
           {148, "WaterMarker 1 RGB", "QRX4_XptWaterMarkerRGB"},
           {149, "IICT RGB", "QRX4_XptIICTRGB"},
           {151, "HDMI In 1 RGB", "QRX4_XptHDMIIn1RGB"},
           {154, "WaterMarker 2 RGB", "QRX4_XptWaterMarker2RGB"},
           {155, "IICT 2 RGB", "QRX4_XptIICT2RGB"},
           {162, "OE Out RGB", "QRX4_XptOEOutRGB"},
           {171, "LUT 5", "QRX4_XptLUT5Out"},
           {172, "CSC 5 Vid RGB", "QRX4_XptCSC5VidRGB"},
           {192, "3D LUT 1 RGB", "QRX4_Xpt3DLUT1RGB"},
           {195, "HDMI In 1 Q4 RGB", "QRX4_XptHDMIIn1Q4RGB"},
           {196, "4K DownConv Out RGB", "QRX4_Xpt4KDownConverterOutRGB"},
           {225, "LUT 8", "QRX4_XptLUT8Out"},
           {232, "425Mux 1a RGB", "QRX4_Xpt425Mux1ARGB"},
           {239, "425Mux 4b RGB", "QRX4_Xpt425Mux4BRGB"},
           {247, "FB 8 DS2 RGB", "QRX4_XptFrameBuffer8_DS2RGB"},
           {249, "HDMI In 2 Q2 RGB", "QRX4_XptHDMIIn2Q2RGB"},
           {253, "HDMI In 4 RGB", "QRX4_XptHDMIIn4RGB"},
           {255, "Runtime Calc", "QRX4_XptRuntimeCalc"},
           {264, "", ""}},
          Out);
}

// The output dual-link identifiers are "Duallink" (lower-case l); the inputs say "DualLink".
TEST(RoutingTexts, DualLinkOutputFamiliesInFull) {
    // Entry n - 1 belongs to link n. The IDs follow no fixed step, so they are written out, and
    // sorting or regrouping them would attach the wrong number to a text.
    const int32_t out[8] = {11, 28, 54, 56, 62, 98, 100, 102};
    // From link 3 on, the DS2 ID is the plain ID plus one, as with 54 and 55. Links 1 and 2 break
    // that rule with 11 and 38, and 28 and 39, so it cannot replace this table.
    const int32_t outDs2[8] = {38, 39, 55, 57, 63, 99, 101, 103};
    const int32_t in[8] = {131, 168, 180, 181, 205, 206, 207, 208};
    for (int n = 1; n <= 8; ++n) {
        SCOPED_TRACE(n);
        const std::string s = std::to_string(n);
        EXPECT_EQ("DL Out " + s, Out(out[n - 1], true));
        EXPECT_EQ("QRX4_XptDuallinkOut" + s, Out(out[n - 1], false));
        EXPECT_EQ("DL Out " + s + " DS2", Out(outDs2[n - 1], true));
        EXPECT_EQ("QRX4_XptDuallinkOut" + s + "DS2", Out(outDs2[n - 1], false));
        EXPECT_EQ("DL In " + s, Out(in[n - 1], true));
        EXPECT_EQ("QRX4_XptDuallinkIn" + s, Out(in[n - 1], false));
        // The second streams of the dual-link inputs are the one contiguous group here: 256 for
        // link 1 up to 263 for link 8, directly after "Runtime Calc" at 255.
        EXPECT_EQ("DL In " + s + " DS2", Out(255 + n, true));
        EXPECT_EQ("QRX4_XptDuallinkIn" + s + "DS2", Out(255 + n, false));
    }
}

TEST(RoutingTexts, EightWideOutputFamiliesInFull) {
    struct Family {
        const char* identifier;  // {n} replaced by the block number
        const char* compact;
        // Indexed by block number minus one. The array size is fixed and the loop below reads
        // eight entries, so a shorter list would be filled up with zeros and compare against
        // "Black".
        int32_t values[8];
    };
    // The order of the values carries the block number and is not always ascending: the video
    // output of CSC 5 is 44, although CSC 3 and CSC 4 have 58 and 60. In the families listed in
    // both colour forms, each RGB value is the YUV value plus 128, for example 44 and 172 for CSC
    // 5.
    const Family families[] = {
        {"QRX4_XptSDIIn{n}", "SDI In {n}", {1, 2, 48, 49, 69, 70, 73, 74}},
        {"QRX4_XptSDIIn{n}DS2", "SDI In {n} DS2", {30, 31, 50, 51, 71, 72, 75, 76}},
        {"QRX4_XptFrameBuffer{n}YUV", "FB {n} YUV", {8, 15, 36, 37, 81, 82, 83, 84}},
        {"QRX4_XptFrameBuffer{n}RGB", "FB {n} RGB", {136, 143, 164, 165, 209, 210, 211, 212}},
        {"QRX4_XptCSC{n}VidYUV", "CSC {n} Vid YUV", {5, 16, 58, 60, 44, 89, 91, 93}},
        {"QRX4_XptCSC{n}KeyYUV", "CSC {n} Key YUV", {14, 17, 59, 61, 45, 90, 92, 94}},
        {"QRX4_XptCSC{n}VidRGB", "CSC {n} Vid RGB", {133, 144, 186, 188, 172, 217, 219, 221}},
        {"QRX4_XptLUT{n}Out", "LUT {n}", {132, 141, 169, 170, 171, 223, 224, 225}},
    };
    for (const Family& f : families)
        for (int n = 1; n <= 8; ++n) {
            SCOPED_TRACE(testing::Message() << f.compact << " " << n);
            // Takes the pattern by value, so the edit works on a copy and the table stays as it
            // is. With n = 5, "CSC {n} Key YUV" becomes "CSC 5 Key YUV". A pattern must contain
            // {n}: without it find returns npos, and replace throws std::out_of_range.
            auto fill = [n](std::string s) { return s.replace(s.find("{n}"), 3, std::to_string(n)); };
            EXPECT_EQ(fill(f.identifier), Out(f.values[n - 1], false));
            EXPECT_EQ(fill(f.compact), Out(f.values[n - 1], true));
        }
}

// Every member of every numbered family, not only its ends: one wrong
// literal in the middle of a family (widget 1 "FB2", output 138) went unseen.
struct NumberedFamily {
    // Names the wrapper to query, so families of inputs, outputs and widgets can share one table
    // and one loop.
    std::string (*fn)(int32_t, bool);
    const char* identifier;  // {n} replaced by the block number
    const char* compact;
    // Block number of the first value. It is 2 for the HDMI quadrants, since the first quadrant
    // has no "Q1" entry: "HDMI Out" is 101 and "HDMI Out Q2" is 102.
    int firstN;
    std::vector<int32_t> values;  // for n = firstN, firstN + 1, ...
};

// Builds evenly spaced IDs: Stride(85, 4, 4) gives 85, 89, 93 and 97. A count of zero or less
// gives an empty list.
std::vector<int32_t> Stride(int32_t first, int32_t step, int count) {
    std::vector<int32_t> v;
    for (int i = 0; i < count; ++i)
        v.push_back(first + step * i);
    return v;
}

// Both ends are included, hence the + 1: Span(33, 40) asks for 8 values. With the arguments
// swapped the list is empty, and a family using it would pass without checking anything.
std::vector<int32_t> Span(int32_t first, int32_t last) { return Stride(first, 1, last - first + 1); }

TEST(RoutingTexts, EveryNumberedFamilyMember) {
    // Generated lists are used only where the IDs are evenly spaced; elsewhere they are spelled
    // out, because later blocks were given numbers far from the first ones. Widget frame buffers,
    // for instance, are 0 to 3 and then 88 to 91, and multi-link widgets 112 and 114 have the 3D
    // LUT at 113 between them. The list length decides how many blocks are checked, so a new block
    // needs its ID added at the end of its family.
    const NumberedFamily families[] = {
        {In, "QRX4_XptFrameBuffer{n}Input", "FB {n}", 1, Stride(1, 2, 8)},
        {In, "QRX4_XptFrameBuffer{n}DS2Input", "FB {n} B", 1, Stride(2, 2, 8)},
        {In, "QRX4_XptCSC{n}VidInput", "CSC {n} Vid", 1, Stride(17, 2, 8)},
        {In, "QRX4_XptCSC{n}KeyInput", "CSC {n} Key", 1, Stride(18, 2, 8)},
        {In, "QRX4_XptLUT{n}Input", "LUT {n}", 1, Span(33, 40)},
        {In, "QRX4_XptMultiLinkOut{n}Input", "ML Out {n}", 1, {41, 43}},
        {In, "QRX4_XptMultiLinkOut{n}InputDS2", "ML Out {n} DS2", 1, {42, 44}},
        {In, "QRX4_XptSDIOut{n}Input", "SDI Out {n}", 1, Stride(45, 2, 8)},
        {In, "QRX4_XptSDIOut{n}InputDS2", "SDI Out {n} DS2", 1, Stride(46, 2, 8)},
        {In, "QRX4_XptDualLinkIn{n}Input", "DL In {n}", 1, Stride(61, 2, 8)},
        {In, "QRX4_XptDualLinkIn{n}DSInput", "DL In {n} DS", 1, Stride(62, 2, 8)},
        {In, "QRX4_XptDualLinkOut{n}Input", "DL Out {n}", 1, Span(77, 84)},
        {In, "QRX4_XptMixer{n}BGKeyInput", "Mixer {n} BG Key", 1, Stride(85, 4, 4)},
        {In, "QRX4_XptMixer{n}BGVidInput", "Mixer {n} BG Vid", 1, Stride(86, 4, 4)},
        {In, "QRX4_XptMixer{n}FGKeyInput", "Mixer {n} FG Key", 1, Stride(87, 4, 4)},
        {In, "QRX4_XptMixer{n}FGVidInput", "Mixer {n} FG Vid", 1, Stride(88, 4, 4)},
        {In, "QRX4_XptHDMIOutQ{n}Input", "HDMI Out Q{n}", 2, Span(102, 104)},
        {In, "QRX4_Xpt4KDCQ{n}Input", "4K DownConv Q{n}", 1, Span(105, 108)},
        {In, "QRX4_Xpt425Mux{n}AInput", "425Mux {n}A", 1, Stride(109, 2, 4)},
        {In, "QRX4_Xpt425Mux{n}BInput", "425Mux {n}B", 1, Stride(110, 2, 4)},
        {Out, "QRX4_XptFrameBuffer{n}_DS2YUV", "FB {n} DS2 YUV", 1, Span(112, 119)},
        {Out, "QRX4_XptFrameBuffer{n}_DS2RGB", "FB {n} DS2 RGB", 1, Span(240, 247)},
        {Out, "QRX4_XptFrameSync{n}YUV", "FrameSync {n} YUV", 1, {9, 10}},
        {Out, "QRX4_XptFrameSync{n}RGB", "FrameSync {n} RGB", 1, {137, 138}},
        {Out, "QRX4_XptMixer{n}VidYUV", "Mixer {n} Vid YUV", 1, {18, 32, 85, 87}},
        {Out, "QRX4_XptMixer{n}KeyYUV", "Mixer {n} Key YUV", 1, {19, 33, 86, 88}},
        {Out, "QRX4_XptMixer{n}VidRGB", "Mixer {n} Vid RGB", 1, {146, 160, 213, 215}},
        {Out, "QRX4_XptMultiLinkOut1DS{n}", "Multi-Link Out 1 DS{n}", 1, {20, 21, 24, 25}},
        {Out, "QRX4_XptMultiLinkOut2DS{n}", "Multi-Link Out 2 DS{n}", 1, {26, 27, 46, 47}},
        {Out, "QRX4_XptHDMIIn{n}", "HDMI In {n}", 1, {23, 120, 124, 125}},
        {Out, "QRX4_XptHDMIIn{n}RGB", "HDMI In {n} RGB", 1, {151, 248, 252, 253}},
        {Out, "QRX4_XptHDMIIn1Q{n}", "HDMI In 1 Q{n}", 2, {65, 66, 67}},
        {Out, "QRX4_XptHDMIIn2Q{n}", "HDMI In 2 Q{n}", 2, {121, 122, 123}},
        {Out, "QRX4_XptHDMIIn1Q{n}RGB", "HDMI In 1 Q{n} RGB", 2, {193, 194, 195}},
        {Out, "QRX4_XptHDMIIn2Q{n}RGB", "HDMI In 2 Q{n} RGB", 2, {249, 250, 251}},
        {Out, "QRX4_Xpt425Mux{n}AYUV", "425Mux {n}a YUV", 1, Stride(104, 2, 4)},
        {Out, "QRX4_Xpt425Mux{n}BYUV", "425Mux {n}b YUV", 1, Stride(105, 2, 4)},
        {Out, "QRX4_Xpt425Mux{n}ARGB", "425Mux {n}a RGB", 1, Stride(232, 2, 4)},
        {Out, "QRX4_Xpt425Mux{n}BRGB", "425Mux {n}b RGB", 1, Stride(233, 2, 4)},
        {Wgt, "QRX4_WgtFrameBuffer{n}", "FB{n}", 1, {0, 1, 2, 3, 88, 89, 90, 91}},
        {Wgt, "QRX4_WgtCSC{n}", "CSC{n}", 1, {4, 5, 56, 57, 61, 80, 81, 82}},
        {Wgt, "QRX4_WgtLUT{n}", "LUT{n}", 1, {6, 7, 50, 51, 62, 83, 84, 85}},
        {Wgt, "QRX4_WgtFrameSync{n}", "WZ{n}", 1, {8, 9}},
        {Wgt, "QRX4_WgtSDIIn{n}", "SDIIn{n}", 1, {10, 11}},
        {Wgt, "QRX4_Wgt3GSDIIn{n}", "3GSDIIn{n}", 1, {12, 13, 14, 15, 65, 66, 67, 68}},
        {Wgt, "QRX4_WgtSDIOut{n}", "SDIOut{n}", 1, Span(16, 19)},
        {Wgt, "QRX4_Wgt3GSDIOut{n}", "3GSDIOut{n}", 1, {20, 21, 22, 23, 69, 70, 71, 72}},
        {Wgt, "QRX4_WgtDualLinkIn{n}", "DLIn{n}", 1, {24}},
        {Wgt, "QRX4_WgtDualLinkV2In{n}", "DLv2In{n}", 1, {25, 26, 52, 53, 73, 74, 75, 76}},
        {Wgt, "QRX4_WgtDualLinkOut{n}", "DLOut{n}", 1, {27, 28}},
        {Wgt, "QRX4_WgtDualLinkV2Out{n}", "DLv2Out{n}", 1, {29, 30, 54, 55, 63, 77, 78, 79}},
        {Wgt, "QRX4_WgtUpDownConverter{n}", "UDC{n}", 1, {36, 37}},
        {Wgt, "QRX4_WgtMixer{n}", "Mixer{n}", 1, {38, 48, 86, 87}},
        {Wgt, "QRX4_WgtWaterMarker{n}", "WaterMrkr{n}", 1, {41, 42}},
        {Wgt, "QRX4_WgtIICT{n}", "IICT{n}", 1, {43, 44}},
        {Wgt, "QRX4_Wgt425Mux{n}", "425Mux{n}", 1, Span(94, 97)},
        {Wgt, "QRX4_Wgt12GSDIIn{n}", "12GSDIIn{n}", 1, Span(98, 101)},
        {Wgt, "QRX4_Wgt12GSDIOut{n}", "12GSDIOut{n}", 1, Span(102, 105)},
        {Wgt, "QRX4_WgtHDMIIn{n}v4", "HDMIv4In{n}", 1, Span(106, 109)},
        {Wgt, "QRX4_WgtMultiLinkOut{n}", "MultiLinkOut{n}", 1, {112, 114}},
    };
    for (const NumberedFamily& f : families)
        for (size_t i = 0; i < f.values.size(); ++i) {
            // The position in the list gives the block number: in the "HDMI In 1 Q{n}" family, 66
            // is at index 1 and firstN is 2, so it must read Q3.
            const int n = f.firstN + int(i);
            SCOPED_TRACE(testing::Message() << f.identifier << " n=" << n << " value " << f.values[i]);
            // Only the first {n} is replaced, which is enough because each pattern holds exactly
            // one.
            auto fill = [n](std::string s) { return s.replace(s.find("{n}"), 3, std::to_string(n)); };
            EXPECT_EQ(fill(f.identifier), f.fn(f.values[i], false));
            EXPECT_EQ(fill(f.compact), f.fn(f.values[i], true));
        }
}

TEST(RoutingTexts, RgbOutputIsYuvPlus128) {
    // Lists YUV or unmarked IDs whose partner 128 higher carries the same label in RGB form. The
    // rule does not hold for all outputs, so an ID cannot be added unchecked: "LUT 1 YUV" is 4,
    // but 132 reads "LUT 1" and not "LUT 1 RGB".
    const int32_t yuv[] = {8, 15, 36, 37, 81, 82, 83, 84, 112, 119, 5, 16, 58, 60, 44, 89, 91, 93,
                           9, 10, 18, 32, 85, 87, 23, 120, 124, 125, 65, 66, 67, 121, 122, 123, 104, 111, 34, 64};
    for (int32_t v : yuv) {
        SCOPED_TRACE(v);
        // The expected label is derived from the lookup itself: 8 gives "FB 1 YUV", so 136 must
        // give "FB 1 RGB". For 65 the label is "HDMI In 1 Q2", so 193 must give it with " RGB"
        // appended. This tests only that the two agree; the literal tables above pin the wording.
        std::string want = Out(v, true);
        const size_t at = want.find("YUV");
        if (at == std::string::npos)
            want += " RGB";  // "HDMI In 1" and its quadrants have no "YUV" in the label
        else
            want.replace(at, 3, "RGB");
        EXPECT_EQ(want, Out(v + 128, true));
    }
}

// Guards against entries that the tables do not mention. A stray text on an unused ID, or a lost
// one, changes a total even when each listed row still matches.
TEST(RoutingTexts, Counts) {
    int inputs = 0, outputs = 0, widgets = 0;
    // The sweep starts below -1 and runs past 263, the lowest and highest IDs with a text in the
    // tables, so extra entries just outside the known ranges are counted too.
    for (int32_t v = -5; v < 300; ++v) {
        // The negated bool adds 1 for a non-empty identifier and 0 otherwise.
        inputs += !In(v, false).empty();
        outputs += !Out(v, false).empty();
        widgets += !Wgt(v, false).empty();
        // A value has both texts or neither.
        EXPECT_EQ(In(v, false).empty(), In(v, true).empty()) << v;
        EXPECT_EQ(Out(v, false).empty(), Out(v, true).empty()) << v;
    }
    EXPECT_EQ(133, inputs);  // 1-132 and -1
    // Less than the 264 numbers from 0 to 263 because the output numbering has holes. Adding or
    // removing an output crosspoint means changing this total together with the tables.
    EXPECT_EQ(191, outputs);
    EXPECT_EQ(118, widgets);  // 0-116 and the "???" of 117
}

TEST(RoutingTexts, Widgets) {
    Check({{0, "FB1", "QRX4_WgtFrameBuffer1"},
           {3, "FB4", "QRX4_WgtFrameBuffer4"},
           {88, "FB5", "QRX4_WgtFrameBuffer5"},
           {91, "FB8", "QRX4_WgtFrameBuffer8"},
           {4, "CSC1", "QRX4_WgtCSC1"},
           {61, "CSC5", "QRX4_WgtCSC5"},
           {82, "CSC8", "QRX4_WgtCSC8"},
           {6, "LUT1", "QRX4_WgtLUT1"},
           {62, "LUT5", "QRX4_WgtLUT5"},
           {85, "LUT8", "QRX4_WgtLUT8"},
           {8, "WZ1", "QRX4_WgtFrameSync1"},
           {9, "WZ2", "QRX4_WgtFrameSync2"},
           {10, "SDIIn1", "QRX4_WgtSDIIn1"},
           {11, "SDIIn2", "QRX4_WgtSDIIn2"},
           {12, "3GSDIIn1", "QRX4_Wgt3GSDIIn1"},
           {65, "3GSDIIn5", "QRX4_Wgt3GSDIIn5"},
           {68, "3GSDIIn8", "QRX4_Wgt3GSDIIn8"},
           {16, "SDIOut1", "QRX4_WgtSDIOut1"},
           {19, "SDIOut4", "QRX4_WgtSDIOut4"},
           {20, "3GSDIOut1", "QRX4_Wgt3GSDIOut1"},
           {72, "3GSDIOut8", "QRX4_Wgt3GSDIOut8"},
           {24, "DLIn1", "QRX4_WgtDualLinkIn1"},
           {25, "DLv2In1", "QRX4_WgtDualLinkV2In1"},
           {52, "DLv2In3", "QRX4_WgtDualLinkV2In3"},
           {76, "DLv2In8", "QRX4_WgtDualLinkV2In8"},
           {27, "DLOut1", "QRX4_WgtDualLinkOut1"},
           {28, "DLOut2", "QRX4_WgtDualLinkOut2"},
           {29, "DLv2Out1", "QRX4_WgtDualLinkV2Out1"},
           {63, "DLv2Out5", "QRX4_WgtDualLinkV2Out5"},
           {79, "DLv2Out8", "QRX4_WgtDualLinkV2Out8"},
           {31, "AnlgIn1", "QRX4_WgtAnalogIn1"},
           {32, "AnlgOut1", "QRX4_WgtAnalogOut1"},
           {33, "AnlgCompOut1", "QRX4_WgtAnalogCompositeOut1"},
           {34, "HDMIIn1", "QRX4_WgtHDMIIn1"},
           {35, "HDMIOut1", "QRX4_WgtHDMIOut1"},
           {36, "UDC1", "QRX4_WgtUpDownConverter1"},
           {37, "UDC2", "QRX4_WgtUpDownConverter2"},
           {38, "Mixer1", "QRX4_WgtMixer1"},
           {48, "Mixer2", "QRX4_WgtMixer2"},
           {87, "Mixer4", "QRX4_WgtMixer4"},
           {39, "Compress1", "QRX4_WgtCompression1"},
           {40, "ProcAmp1", "QRX4_WgtProcAmp1"},
           {41, "WaterMrkr1", "QRX4_WgtWaterMarker1"},
           {42, "WaterMrkr2", "QRX4_WgtWaterMarker2"},
           {43, "IICT1", "QRX4_WgtIICT1"},
           {44, "IICT2", "QRX4_WgtIICT2"},
           {45, "TestPat1", "QRX4_WgtTestPattern1"},
           {46, "GenLock", "QRX4_WgtGenLock"},
           {47, "DCIMixer1", "QRX4_WgtDCIMixer1"},
           {49, "StereoComp", "QRX4_WgtStereoCompressor"},
           {58, "HDMIv2In1", "QRX4_WgtHDMIIn1v2"},
           {59, "HDMIv2Out1", "QRX4_WgtHDMIOut1v2"},
           {60, "SDIMonOut1", "QRX4_WgtSDIMonOut1"},
           {64, "4KDC", "QRX4_Wgt4KDownConverter"},
           {92, "HDMIv3In1", "QRX4_WgtHDMIIn1v3"},
           {93, "HDMIv3Out1", "QRX4_WgtHDMIOut1v3"},
           {94, "425Mux1", "QRX4_Wgt425Mux1"},
           {97, "425Mux4", "QRX4_Wgt425Mux4"},
           {98, "12GSDIIn1", "QRX4_Wgt12GSDIIn1"},
           {101, "12GSDIIn4", "QRX4_Wgt12GSDIIn4"},
           {102, "12GSDIOut1", "QRX4_Wgt12GSDIOut1"},
           {105, "12GSDIOut4", "QRX4_Wgt12GSDIOut4"},
           {106, "HDMIv4In1", "QRX4_WgtHDMIIn1v4"},
           {109, "HDMIv4In4", "QRX4_WgtHDMIIn4v4"},
           {110, "HDMIv4Out1", "QRX4_WgtHDMIOut1v4"},
           {111, "HDMIv5Out1", "QRX4_WgtHDMIOut1v5"},
           {112, "MultiLinkOut1", "QRX4_WgtMultiLinkOut1"},
           {113, "3DLUT1", "QRX4_Wgt3DLUT1"},
           {114, "MultiLinkOut2", "QRX4_WgtMultiLinkOut2"},
           {115, "OE1", "QRX4_WgtOE1"},
           {116, "HDMIv5In1", "QRX4_WgtHDMIIn1v5"},
           {117, "???", "???"},
           {118, "", ""}},
          Wgt);
}

}  // namespace
