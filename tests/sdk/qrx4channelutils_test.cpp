/*
 * Compares text converters and enum lookups for channels, audio, timecode, references, HDMI,
 * mixers and conversions with tables of literal answers. The converters take different enum types,
 * so a template wraps them behind one integer signature and a single loop checks the compact and
 * the identifier text of each row. Pair and quad labels are also recomputed over their full range,
 * and enum-to-enum lookups are compared as plain integers. Numbers outside an enum are cast in as
 * well, which fixes the fallback answers along with the regular ones.
 */
#include "vyxqrx4/src/vocab/qrx4channelutils.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

// One expectation, with the enumerator held as a plain integer so that a row can also use a number
// the enum does not define. An empty string means the converter must return empty text.
struct TextRow {
    uint32_t value;
    const char* compact;
    const char* identifier;
};

// Ties a converter to its rows. The name reaches only the failure trace, so it may be free text.
struct ConverterCase {
    const char* name;
    std::function<std::string(uint32_t, bool)> fn;
    std::vector<TextRow> rows;
};

// Hides the enum type so that converters for different enums fit in one vector. E is deduced from
// the function pointer, so a converter must have exactly this signature. The lambda copies the
// pointer, and the result therefore stays valid after this call.
template <typename E>
std::function<std::string(uint32_t, bool)> Fn(std::string (*f)(E, bool)) {
    return [f](uint32_t v, bool c) { return f(static_cast<E>(v), c); };
}

// The static local is built on the first call and lives until the program ends, so returning a
// reference to it is valid.
const std::vector<ConverterCase>& Converters() {
    // Fallbacks differ between converters: audio systems 8 and 100 both give NoAudio, while
    // channel 8 gives n/a and 9 gives empty text. For ANC regions 0xFFFF is a real value and its
    // neighbour 0xFFFE must stay empty. The aspect labels are split after the multiplication sign
    // because a hex escape swallows any hex digit that follows, so a joined 9 or 3 would be read
    // as part of the escape.
    static const std::vector<ConverterCase> cases = {
        {"channel", Fn(QRX4ChannelToString),
         {{0, "Ch1", "QRX4_CHANNEL1"}, {3, "Ch4", "QRX4_CHANNEL4"}, {7, "Ch8", "QRX4_CHANNEL8"},
          {8, "n/a", "QRX4_CHANNEL_INVALID"}, {9, "", ""}}},
        {"audio_system", Fn(QRX4AudioSystemToString),
         {{0, "AudSys1", "QRX4_AUDIOSYSTEM_1"}, {7, "AudSys8", "QRX4_AUDIOSYSTEM_8"},
          {8, "NoAudio", "QRX4_AUDIOSYSTEM_INVALID"}, {100, "NoAudio", "QRX4_AUDIOSYSTEM_INVALID"}}},
        {"audio_pair", Fn(QRX4AudioChannelPairToString),
         {{0, "1-2", "QRX4_AudioChannel1_2"}, {4, "9-10", "QRX4_AudioChannel9_10"},
          {63, "127-128", "QRX4_AudioChannel127_128"}, {64, "", "QRX4_AUDIO_CHANNEL_PAIR_INVALID"},
          {1000, "", "QRX4_AUDIO_CHANNEL_PAIR_INVALID"}}},
        {"audio_quad", Fn(QRX4AudioChannelQuadToString),
         {{0, "1-4", "QRX4_AudioChannel1_4"}, {2, "9-12", "QRX4_AudioChannel9_12"},
          {31, "125-128", "QRX4_AudioChannel125_128"}, {32, "", "QRX4_AUDIO_CHANNEL_QUAD_INVALID"}}},
        {"audio_format", Fn(QRX4AudioFormatToString),
         {{0, "LPCM", "QRX4_AUDIO_FORMAT_LPCM"}, {1, "Dolby", "QRX4_AUDIO_FORMAT_DOLBY"}, {2, "", ""}}},
        {"audio_rate", Fn(QRX4AudioRateToString),
         {{0, "48 kHz", "QRX4_AUDIO_48K"}, {1, "96 kHz", "QRX4_AUDIO_96K"}, {2, "192 kHz", "QRX4_AUDIO_192K"},
          {3, "???", "QRX4_AUDIO_RATE_INVALID"}, {4, "", ""}}},
        {"tc_index", Fn(QRX4TCIndexToString),
         {{0, "DEFAULT", "QRX4_TCINDEX_DEFAULT"},     {1, "SDI1-VITC", "QRX4_TCINDEX_SDI1"},
          {2, "SDI2-VITC", "QRX4_TCINDEX_SDI2"},      {3, "SDI3-VITC", "QRX4_TCINDEX_SDI3"},
          {4, "SDI4-VITC", "QRX4_TCINDEX_SDI4"},      {5, "SDI1-LTC", "QRX4_TCINDEX_SDI1_LTC"},
          {6, "SDI2-LTC", "QRX4_TCINDEX_SDI2_LTC"},   {7, "LTC1", "QRX4_TCINDEX_LTC1"},
          {8, "LTC2", "QRX4_TCINDEX_LTC2"},           {9, "SDI5-VITC", "QRX4_TCINDEX_SDI5"},
          {10, "SDI6-VITC", "QRX4_TCINDEX_SDI6"},     {11, "SDI7-VITC", "QRX4_TCINDEX_SDI7"},
          {12, "SDI8-VITC", "QRX4_TCINDEX_SDI8"},     {13, "SDI3-LTC", "QRX4_TCINDEX_SDI3_LTC"},
          {14, "SDI4-LTC", "QRX4_TCINDEX_SDI4_LTC"},  {15, "SDI5-LTC", "QRX4_TCINDEX_SDI5_LTC"},
          {16, "SDI6-LTC", "QRX4_TCINDEX_SDI6_LTC"},  {17, "SDI7-LTC", "QRX4_TCINDEX_SDI7_LTC"},
          {18, "SDI8-LTC", "QRX4_TCINDEX_SDI8_LTC"},  {19, "SDI1-VITC2", "QRX4_TCINDEX_SDI1_2"},
          {20, "SDI2-VITC2", "QRX4_TCINDEX_SDI2_2"},  {21, "SDI3-VITC2", "QRX4_TCINDEX_SDI3_2"},
          {22, "SDI4-VITC2", "QRX4_TCINDEX_SDI4_2"},  {23, "SDI5-VITC2", "QRX4_TCINDEX_SDI5_2"},
          {24, "SDI6-VITC2", "QRX4_TCINDEX_SDI6_2"},  {25, "SDI7-VITC2", "QRX4_TCINDEX_SDI7_2"},
          {26, "SDI8-VITC2", "QRX4_TCINDEX_SDI8_2"},  {27, "", "QRX4_TCINDEX_INVALID"},
          {28, "", ""}}},
        {"reference", Fn(QRX4ReferenceSourceToString),
         {{0, "Reference In", "QRX4_REFERENCE_EXTERNAL"},    {1, "SDI In 1", "QRX4_REFERENCE_INPUT1"},
          {2, "SDI In 2", "QRX4_REFERENCE_INPUT2"},          {3, "Free Run", "QRX4_REFERENCE_FREERUN"},
          {4, "Analog In", "QRX4_REFERENCE_ANALOG_INPUT1"},  {5, "HDMI In 1", "QRX4_REFERENCE_HDMI_INPUT1"},
          {6, "SDI In 3", "QRX4_REFERENCE_INPUT3"},          {7, "SDI In 4", "QRX4_REFERENCE_INPUT4"},
          {8, "SDI In 5", "QRX4_REFERENCE_INPUT5"},          {9, "SDI In 6", "QRX4_REFERENCE_INPUT6"},
          {10, "SDI In 7", "QRX4_REFERENCE_INPUT7"},         {11, "SDI In 8", "QRX4_REFERENCE_INPUT8"},
          {12, "SFP 1 PTP", "QRX4_REFERENCE_SFP1_PTP"},      {13, "SFP 1 PCR", "QRX4_REFERENCE_SFP1_PCR"},
          {14, "SFP 2 PTP", "QRX4_REFERENCE_SFP2_PTP"},      {15, "SFP 2 PCR", "QRX4_REFERENCE_SFP2_PCR"},
          {16, "HDMI In 2", "QRX4_REFERENCE_HDMI_INPUT2"},   {17, "HDMI In 3", "QRX4_REFERENCE_HDMI_INPUT3"},
          {18, "HDMI In 4", "QRX4_REFERENCE_HDMI_INPUT4"},   {19, "", ""}}},
        {"hdmi_audio_channels", Fn(QRX4HDMIAudioChannelsToString),
         {{0, "2-chl", "QRX4_HDMIAudio2Channels"}, {1, "8-chl", "QRX4_HDMIAudio8Channels"}, {2, "", ""}}},
        {"hdmi_bit_depth", Fn(QRX4HDMIBitDepthToString),
         {{0, "8-bit", "QRX4_HDMI8Bit"}, {1, "10-bit", "QRX4_HDMI10Bit"}, {2, "12-bit", "QRX4_HDMI12Bit"},
          {3, "", ""}}},
        {"hdmi_color_space", Fn(QRX4HDMIColorSpaceToString),
         {{0, "Auto", "QRX4_HDMIColorSpaceAuto"}, {1, "RGB", "QRX4_HDMIColorSpaceRGB"},
          {2, "YCbCr", "QRX4_HDMIColorSpaceYCbCr"}, {3, "", ""}}},
        {"hdmi_protocol", Fn(QRX4HDMIProtocolToString),
         {{0, "HDMI", "QRX4_HDMIProtocolHDMI"}, {1, "DVI", "QRX4_HDMIProtocolDVI"}, {2, "", ""}}},
        {"hdmi_range", Fn(QRX4HDMIRangeToString),
         {{0, "SMPTE", "QRX4_HDMIRangeSMPTE"}, {1, "Full", "QRX4_HDMIRangeFull"}, {2, "", ""}}},
        {"mixer_mode", Fn(QRX4MixerModeToString),
         {{0, "FGOn", "QRX4MIXERMODE_FOREGROUND_ON"}, {1, "Mix", "QRX4MIXERMODE_MIX"},
          {2, "Split", "QRX4MIXERMODE_SPLIT"}, {3, "FGOff", "QRX4MIXERMODE_FOREGROUND_OFF"},
          {4, "", "QRX4MIXERMODE_INVALID"}, {5, "", ""}}},
        {"mixer_input_control", Fn(QRX4MixerInputControlToString),
         {{0, "FullRaster", "QRX4MIXERINPUTCONTROL_FULLRASTER"}, {1, "Shaped", "QRX4MIXERINPUTCONTROL_SHAPED"},
          {2, "Unshaped", "QRX4MIXERINPUTCONTROL_UNSHAPED"}, {3, "", "QRX4MIXERINPUTCONTROL_INVALID"},
          {4, "", ""}}},
        // The aspect labels carry U+00D7 (multiplication sign) as UTF-8: C3 97.
        {"down_convert", Fn(QRX4DownConvertModeToString),
         {{0, "Letterbox", "QRX4_DownConvertLetterbox"}, {1, "Cropped", "QRX4_DownConvertCrop"},
          {2, "Anamorphic", "QRX4_DownConvertAnamorphic"}, {3, "Zoomed 14\xC3\x97" "9", "QRX4_DownConvert14x9"},
          {4, "", ""}}},
        {"up_convert", Fn(QRX4UpConvertModeToString),
         {{0, "Anamorphic", "QRX4_UpConvertAnamorphic"}, {1, "4\xC3\x97" "3 Pillar Box", "QRX4_UpConvertPillarbox4x3"},
          {2, "Zoomed 14\xC3\x97" "9", "QRX4_UpConvertZoom14x9"}, {3, "Zoomed Letterbox", "QRX4_UpConvertZoomLetterbox"},
          {4, "Zoomed Wide", "QRX4_UpConvertZoomWide"}, {5, "", ""}}},
        {"iso_convert", Fn(QRX4IsoConvertModeToString),
         {{0, "Letterbox", "QRX4_IsoLetterBox"}, {1, "Horiz Cropped", "QRX4_IsoHCrop"},
          {2, "Pillar Box", "QRX4_IsoPillarBox"}, {3, "Vert Cropped", "QRX4_IsoVCrop"},
          {4, "14\xC3\x97" "9", "QRX4_Iso14x9"}, {5, "Pass-Through", "QRX4_IsoPassThrough"}, {6, "", ""}}},
        {"video_limiting", Fn(QRX4VideoLimitingToString),
         {{0, "LegalSDI", "QRX4_VIDEOLIMITING_LEGALSDI"}, {1, "Off", "QRX4_VIDEOLIMITING_OFF"},
          {2, "LegalBroadcast", "QRX4_VIDEOLIMITING_LEGALBROADCAST"}, {3, "", "QRX4_VIDEOLIMITING_INVALID"},
          {4, "", ""}}},
        {"register_write", Fn(QRX4RegisterWriteModeToString),
         {{0, "Sync To Field", "QRX4_REGWRITE_SYNCTOFIELD"}, {1, "Sync To Frame", "QRX4_REGWRITE_SYNCTOFRAME"},
          {2, "Immediate", "QRX4_REGWRITE_IMMEDIATE"}, {3, "", ""}}},
        {"anc_region", Fn(QRX4AncRegionToString),
         {{0, "AncF1", "QRX4_AncRgn_Field1"}, {1, "AncF2", "QRX4_AncRgn_Field2"},
          {2, "MonAncF1", "QRX4_AncRgn_MonField1"}, {3, "MonAncF2", "QRX4_AncRgn_MonField2"}, {4, "", ""},
          {0xFFFE, "", ""}, {0xFFFF, "AncAll", "QRX4_AncRgn_All"}}},
    };
    return cases;
}

TEST(ChannelTexts, EveryConverter) {
    for (const ConverterCase& c : Converters())
        for (const TextRow& row : c.rows) {
            // Rows share the two checks below, so without this trace a failure would not say which
            // converter and value it came from.
            SCOPED_TRACE(testing::Message() << c.name << " " << row.value);
            EXPECT_EQ(row.compact, c.fn(row.value, true));
            EXPECT_EQ(row.identifier, c.fn(row.value, false));
        }
}

// The table samples only a few pairs and quads. Deriving each label from its number catches a
// single wrong entry in the middle of the range; 64 pairs and 32 quads both cover 128 channels.
TEST(ChannelTexts, EveryAudioPairAndQuadIsNumbered) {
    for (uint32_t n = 0; n < 64; ++n) {
        SCOPED_TRACE(n);
        // Channels count from one: pair 5 gives 2 * 5 + 1 = 11 and 2 * 5 + 2 = 12, hence 11-12.
        const std::string a = std::to_string(2 * n + 1), b = std::to_string(2 * n + 2);
        EXPECT_EQ(a + "-" + b, QRX4AudioChannelPairToString(static_cast<QRX4AudioChannelPair>(n), true));
        EXPECT_EQ("QRX4_AudioChannel" + a + "_" + b,
                  QRX4AudioChannelPairToString(static_cast<QRX4AudioChannelPair>(n), false));
    }
    for (uint32_t n = 0; n < 32; ++n) {
        SCOPED_TRACE(n);
        // A quad names only its first and last channel: quad 5 gives 21 and 24.
        const std::string a = std::to_string(4 * n + 1), b = std::to_string(4 * n + 4);
        EXPECT_EQ(a + "-" + b, QRX4AudioChannelQuadToString(static_cast<QRX4AudioChannelQuad>(n), true));
        EXPECT_EQ("QRX4_AudioChannel" + a + "_" + b,
                  QRX4AudioChannelQuadToString(static_cast<QRX4AudioChannelQuad>(n), false));
    }
}

// Whole-number rates are exact as doubles, so no tolerance is needed. Zero stands for an invalid
// or undefined rate, and a caller that divides by the result has to test for it first.
TEST(ChannelLookups, SampleRates) {
    EXPECT_EQ(48000.0, QRX4AudioRateToSampleRate(QRX4_AUDIO_48K));
    EXPECT_EQ(96000.0, QRX4AudioRateToSampleRate(QRX4_AUDIO_96K));
    EXPECT_EQ(192000.0, QRX4AudioRateToSampleRate(QRX4_AUDIO_192K));
    EXPECT_EQ(0.0, QRX4AudioRateToSampleRate(QRX4_AUDIO_RATE_INVALID));
    EXPECT_EQ(0.0, QRX4AudioRateToSampleRate(static_cast<QRX4AudioRate>(77)));
}

TEST(ChannelLookups, CrosspointsAndTimecodes) {
    struct Row {
        uint32_t out, in, vitc, vitc2, ltc;
    };
    // Indexed by the zero-based channel. Channel 4 expects timecodes 9, 23 and 15, which the text
    // table calls SDI5-VITC, SDI5-VITC2 and SDI5-LTC. The VITC numbers jump from 4 to 9 after the
    // fourth channel, so a plain offset would not do.
    const Row rows[8] = {{0, 2, 1, 19, 5},    {1, 3, 2, 20, 6},    {6, 8, 3, 21, 13},   {7, 9, 4, 22, 14},
                         {10, 14, 9, 23, 15}, {11, 15, 10, 24, 16}, {12, 16, 11, 25, 17}, {13, 17, 12, 26, 18}};
    for (uint32_t ch = 0; ch < 8; ++ch) {
        SCOPED_TRACE(ch);
        const QRX4Channel c = static_cast<QRX4Channel>(ch);
        EXPECT_EQ(rows[ch].out, uint32_t(QRX4ChannelToOutputChannelCrosspoint(c)));
        EXPECT_EQ(rows[ch].in, uint32_t(QRX4ChannelToInputChannelCrosspoint(c)));
        EXPECT_EQ(rows[ch].vitc, uint32_t(QRX4ChannelToTimecodeIndex(c, false, false)));
        EXPECT_EQ(rows[ch].vitc2, uint32_t(QRX4ChannelToTimecodeIndex(c, false, true)));
        EXPECT_EQ(rows[ch].ltc, uint32_t(QRX4ChannelToTimecodeIndex(c, true, false)));
        EXPECT_EQ(rows[ch].ltc, uint32_t(QRX4ChannelToTimecodeIndex(c, true, true)));  // LTC wins
        const std::set<QRX4TCIndex> want = {static_cast<QRX4TCIndex>(rows[ch].vitc),
                                            static_cast<QRX4TCIndex>(rows[ch].vitc2),
                                            static_cast<QRX4TCIndex>(rows[ch].ltc)};
        EXPECT_EQ(want, QRX4ChannelToTimecodeIndexes(c));
    }
    // 8 is the number whose identifier is QRX4_CHANNEL_INVALID, 9 has no text at all, and the last
    // is the largest 32-bit number, so a lookup that indexes by channel has to bound it first.
    for (uint32_t ch : {8u, 9u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(ch);
        const QRX4Channel c = static_cast<QRX4Channel>(ch);
        EXPECT_EQ(18u, uint32_t(QRX4ChannelToOutputChannelCrosspoint(c)));
        EXPECT_EQ(18u, uint32_t(QRX4ChannelToInputChannelCrosspoint(c)));
        EXPECT_EQ(27u, uint32_t(QRX4ChannelToTimecodeIndex(c, true, true)));
        // The set is empty rather than holding the invalid index 27, so a caller can loop over it
        // without filtering.
        EXPECT_TRUE(QRX4ChannelToTimecodeIndexes(c).empty());
    }
}

TEST(ChannelLookups, InputSources) {
    // Indexed by input source. Source 5 gives reference 1, SDI In 1 in the text table, and source
    // 12 gives 11, SDI In 8. Source 13 gives 19, one past the last reference that has a text.
    const uint32_t reference[14] = {4, 5, 16, 17, 18, 1, 2, 6, 7, 8, 9, 10, 11, 19};
    // Sources 1 to 4 share audio source 3 and sources 5 to 12 share 0, so this lookup cannot be
    // reversed.
    const uint32_t audio[14] = {2, 3, 3, 3, 3, 0, 0, 0, 0, 0, 0, 0, 0, 5};
    for (uint32_t s = 0; s < 14; ++s) {
        SCOPED_TRACE(s);
        const QRX4InputSource src = static_cast<QRX4InputSource>(s);
        EXPECT_EQ(reference[s], uint32_t(QRX4InputSourceToReferenceSource(src)));
        EXPECT_EQ(audio[s], uint32_t(QRX4InputSourceToAudioSource(src)));
    }
    EXPECT_EQ(19u, uint32_t(QRX4InputSourceToReferenceSource(static_cast<QRX4InputSource>(1000))));
    EXPECT_EQ(5u, uint32_t(QRX4InputSourceToAudioSource(static_cast<QRX4InputSource>(1000))));
}

TEST(ChannelLookups, FramesizeByteCounts) {
    // Indexed by code, in MiB. Codes 0 to 3 double from 2 to 16, then the even sizes left out
    // follow in order, so a larger code need not mean a larger frame: code 3 is 16 and code 4 is
    // 6.
    const uint32_t mib[16] = {2, 4, 8, 16, 6, 10, 12, 14, 18, 20, 22, 24, 26, 28, 30, 32};
    for (uint32_t code = 0; code < 16; ++code) {
        SCOPED_TRACE(code);
        EXPECT_EQ(mib[code] * 1048576u, QRX4FramesizeToByteCount(static_cast<QRX4Framesize>(code)));
    }
    // Codes 3 and 4 are repeated as literal byte counts, independent of the table and its
    // multiplier, at the point where the sizes stop rising.
    EXPECT_EQ(16777216u, QRX4FramesizeToByteCount(static_cast<QRX4Framesize>(3)));
    EXPECT_EQ(6291456u, QRX4FramesizeToByteCount(static_cast<QRX4Framesize>(4)));
    EXPECT_EQ(0u, QRX4FramesizeToByteCount(static_cast<QRX4Framesize>(16)));
}

}  // namespace
