/*
 * Defines the numeric codes that stand for channels, audio layouts, signal sources and conversion
 * choices. They are unscoped enums, so a value turns into an integer without a cast, while the way
 * back from a register field needs one and checks nothing. Except for QRX4AncRegion, each enum has
 * an invalid member above its valid values. That member is not always a sufficient upper bound,
 * because some enums have gaps. Several number their connectors in separate runs, so a code should
 * not be computed from a connector number without looking at the runs.
 */
#ifndef VYXQRX4_SRC_VOCAB_QRX4CHANNELDEFINES_H
#define VYXQRX4_SRC_VOCAB_QRX4CHANNELDEFINES_H

#include <cstdint>
#include <set>

// Channels, audio, time code, reference, HDMI, mixer and conversion settings.
// Fixed 32-bit types: register fields cast to them whatever their value.

// Frame stores; channel n is value n-1.
enum QRX4Channel : uint32_t {
    QRX4_CHANNEL1 = 0,
    QRX4_CHANNEL2 = 1,
    QRX4_CHANNEL3 = 2,
    QRX4_CHANNEL4 = 3,
    QRX4_CHANNEL5 = 4,
    QRX4_CHANNEL6 = 5,
    QRX4_CHANNEL7 = 6,
    QRX4_CHANNEL8 = 7,
    // Equals the number of channels, so it also works as the bound of a loop or the size of a
    // table indexed by channel.
    QRX4_CHANNEL_INVALID = 8,
};

// Numbered like QRX4Channel, system n being n-1, so a channel and the audio system of the same
// number share one value.
enum QRX4AudioSystem : uint32_t {
    QRX4_AUDIOSYSTEM_1 = 0,
    QRX4_AUDIOSYSTEM_2 = 1,
    QRX4_AUDIOSYSTEM_3 = 2,
    QRX4_AUDIOSYSTEM_4 = 3,
    QRX4_AUDIOSYSTEM_5 = 4,
    QRX4_AUDIOSYSTEM_6 = 5,
    QRX4_AUDIOSYSTEM_7 = 6,
    QRX4_AUDIOSYSTEM_8 = 7,
    QRX4_AUDIOSYSTEM_INVALID = 8,
};

// Pair p covers channels 2p+1 and 2p+2: value 20 is channels 41 and 42. The 64 pairs cover 128
// channels.
enum QRX4AudioChannelPair : uint32_t {
    QRX4_AudioChannel1_2 = 0,
    QRX4_AudioChannel3_4 = 1,
    QRX4_AudioChannel5_6 = 2,
    QRX4_AudioChannel7_8 = 3,
    QRX4_AudioChannel9_10 = 4,
    QRX4_AudioChannel11_12 = 5,
    QRX4_AudioChannel13_14 = 6,
    QRX4_AudioChannel15_16 = 7,
    QRX4_AudioChannel17_18 = 8,
    QRX4_AudioChannel19_20 = 9,
    QRX4_AudioChannel21_22 = 10,
    QRX4_AudioChannel23_24 = 11,
    QRX4_AudioChannel25_26 = 12,
    QRX4_AudioChannel27_28 = 13,
    QRX4_AudioChannel29_30 = 14,
    QRX4_AudioChannel31_32 = 15,
    QRX4_AudioChannel33_34 = 16,
    QRX4_AudioChannel35_36 = 17,
    QRX4_AudioChannel37_38 = 18,
    QRX4_AudioChannel39_40 = 19,
    QRX4_AudioChannel41_42 = 20,
    QRX4_AudioChannel43_44 = 21,
    QRX4_AudioChannel45_46 = 22,
    QRX4_AudioChannel47_48 = 23,
    QRX4_AudioChannel49_50 = 24,
    QRX4_AudioChannel51_52 = 25,
    QRX4_AudioChannel53_54 = 26,
    QRX4_AudioChannel55_56 = 27,
    QRX4_AudioChannel57_58 = 28,
    QRX4_AudioChannel59_60 = 29,
    QRX4_AudioChannel61_62 = 30,
    QRX4_AudioChannel63_64 = 31,
    QRX4_AudioChannel65_66 = 32,
    QRX4_AudioChannel67_68 = 33,
    QRX4_AudioChannel69_70 = 34,
    QRX4_AudioChannel71_72 = 35,
    QRX4_AudioChannel73_74 = 36,
    QRX4_AudioChannel75_76 = 37,
    QRX4_AudioChannel77_78 = 38,
    QRX4_AudioChannel79_80 = 39,
    QRX4_AudioChannel81_82 = 40,
    QRX4_AudioChannel83_84 = 41,
    QRX4_AudioChannel85_86 = 42,
    QRX4_AudioChannel87_88 = 43,
    QRX4_AudioChannel89_90 = 44,
    QRX4_AudioChannel91_92 = 45,
    QRX4_AudioChannel93_94 = 46,
    QRX4_AudioChannel95_96 = 47,
    QRX4_AudioChannel97_98 = 48,
    QRX4_AudioChannel99_100 = 49,
    QRX4_AudioChannel101_102 = 50,
    QRX4_AudioChannel103_104 = 51,
    QRX4_AudioChannel105_106 = 52,
    QRX4_AudioChannel107_108 = 53,
    QRX4_AudioChannel109_110 = 54,
    QRX4_AudioChannel111_112 = 55,
    QRX4_AudioChannel113_114 = 56,
    QRX4_AudioChannel115_116 = 57,
    QRX4_AudioChannel117_118 = 58,
    QRX4_AudioChannel119_120 = 59,
    QRX4_AudioChannel121_122 = 60,
    QRX4_AudioChannel123_124 = 61,
    QRX4_AudioChannel125_126 = 62,
    QRX4_AudioChannel127_128 = 63,
    QRX4_AUDIO_CHANNEL_PAIR_INVALID = 64,
};

// Quad q covers channels 4q+1 to 4q+4, which are the pairs 2q and 2q+1. Value 11 is channels 45 to
// 48, made up of pairs 22 and 23.
enum QRX4AudioChannelQuad : uint32_t {
    QRX4_AudioChannel1_4 = 0,
    QRX4_AudioChannel5_8 = 1,
    QRX4_AudioChannel9_12 = 2,
    QRX4_AudioChannel13_16 = 3,
    QRX4_AudioChannel17_20 = 4,
    QRX4_AudioChannel21_24 = 5,
    QRX4_AudioChannel25_28 = 6,
    QRX4_AudioChannel29_32 = 7,
    QRX4_AudioChannel33_36 = 8,
    QRX4_AudioChannel37_40 = 9,
    QRX4_AudioChannel41_44 = 10,
    QRX4_AudioChannel45_48 = 11,
    QRX4_AudioChannel49_52 = 12,
    QRX4_AudioChannel53_56 = 13,
    QRX4_AudioChannel57_60 = 14,
    QRX4_AudioChannel61_64 = 15,
    QRX4_AudioChannel65_68 = 16,
    QRX4_AudioChannel69_72 = 17,
    QRX4_AudioChannel73_76 = 18,
    QRX4_AudioChannel77_80 = 19,
    QRX4_AudioChannel81_84 = 20,
    QRX4_AudioChannel85_88 = 21,
    QRX4_AudioChannel89_92 = 22,
    QRX4_AudioChannel93_96 = 23,
    QRX4_AudioChannel97_100 = 24,
    QRX4_AudioChannel101_104 = 25,
    QRX4_AudioChannel105_108 = 26,
    QRX4_AudioChannel109_112 = 27,
    QRX4_AudioChannel113_116 = 28,
    QRX4_AudioChannel117_120 = 29,
    QRX4_AudioChannel121_124 = 30,
    QRX4_AudioChannel125_128 = 31,
    QRX4_AUDIO_CHANNEL_QUAD_INVALID = 32,
};

enum QRX4AudioFormat : uint32_t {
    QRX4_AUDIO_FORMAT_LPCM = 0,
    QRX4_AUDIO_FORMAT_DOLBY = 1,
    QRX4_AUDIO_FORMAT_INVALID = 2,
};

// The valid codes are powers of two over 48 kHz: 48 shifted left by 0, 1 or 2 gives 48, 96 or 192.
// The invalid code would yield 384, so it has to be excluded before such a shift.
enum QRX4AudioRate : uint32_t {
    QRX4_AUDIO_48K = 0,
    QRX4_AUDIO_96K = 1,
    QRX4_AUDIO_192K = 2,
    QRX4_AUDIO_RATE_INVALID = 3,
};

// Time-code sources.
enum QRX4TCIndex : uint32_t {
    // The SDI sources do not follow one run. Plain SDI 1 to 4 equal their connector number, but
    // value 5 is already SDI1_LTC.
    QRX4_TCINDEX_DEFAULT = 0,
    QRX4_TCINDEX_SDI1 = 1,
    QRX4_TCINDEX_SDI2 = 2,
    QRX4_TCINDEX_SDI3 = 3,
    QRX4_TCINDEX_SDI4 = 4,
    QRX4_TCINDEX_SDI1_LTC = 5,
    QRX4_TCINDEX_SDI2_LTC = 6,
    QRX4_TCINDEX_LTC1 = 7,
    QRX4_TCINDEX_LTC2 = 8,
    // Plain SDI 5 to 8 continue here as connector number plus 4, so SDI5 is 9.
    QRX4_TCINDEX_SDI5 = 9,
    QRX4_TCINDEX_SDI6 = 10,
    QRX4_TCINDEX_SDI7 = 11,
    QRX4_TCINDEX_SDI8 = 12,
    // The LTC codes of SDI 3 to 8 are connector number plus 10, while those of SDI 1 and 2 are 5
    // and 6.
    QRX4_TCINDEX_SDI3_LTC = 13,
    QRX4_TCINDEX_SDI4_LTC = 14,
    QRX4_TCINDEX_SDI5_LTC = 15,
    QRX4_TCINDEX_SDI6_LTC = 16,
    QRX4_TCINDEX_SDI7_LTC = 17,
    QRX4_TCINDEX_SDI8_LTC = 18,
    // This group is unbroken: the code is connector number plus 18, from 19 for SDI1_2 to 26 for
    // SDI8_2.
    QRX4_TCINDEX_SDI1_2 = 19,
    QRX4_TCINDEX_SDI2_2 = 20,
    QRX4_TCINDEX_SDI3_2 = 21,
    QRX4_TCINDEX_SDI4_2 = 22,
    QRX4_TCINDEX_SDI5_2 = 23,
    QRX4_TCINDEX_SDI6_2 = 24,
    QRX4_TCINDEX_SDI7_2 = 25,
    QRX4_TCINDEX_SDI8_2 = 26,
    QRX4_TCINDEX_INVALID = 27,
};

// Inputs 1 and 2 equal their number, but inputs 3 to 8 are number plus 3, because 3 to 5 are free
// run, analog and the first HDMI input. HDMI inputs 2 to 4 are number plus 14, so HDMI input 2 is
// 16.
enum QRX4ReferenceSource : uint32_t {
    QRX4_REFERENCE_EXTERNAL = 0,
    QRX4_REFERENCE_INPUT1 = 1,
    QRX4_REFERENCE_INPUT2 = 2,
    QRX4_REFERENCE_FREERUN = 3,
    QRX4_REFERENCE_ANALOG_INPUT1 = 4,
    QRX4_REFERENCE_HDMI_INPUT1 = 5,
    QRX4_REFERENCE_INPUT3 = 6,
    QRX4_REFERENCE_INPUT4 = 7,
    QRX4_REFERENCE_INPUT5 = 8,
    QRX4_REFERENCE_INPUT6 = 9,
    QRX4_REFERENCE_INPUT7 = 10,
    QRX4_REFERENCE_INPUT8 = 11,
    QRX4_REFERENCE_SFP1_PTP = 12,
    QRX4_REFERENCE_SFP1_PCR = 13,
    QRX4_REFERENCE_SFP2_PTP = 14,
    QRX4_REFERENCE_SFP2_PCR = 15,
    QRX4_REFERENCE_HDMI_INPUT2 = 16,
    QRX4_REFERENCE_HDMI_INPUT3 = 17,
    QRX4_REFERENCE_HDMI_INPUT4 = 18,
    QRX4_REFERENCE_INVALID = 19,
};

// These are codes and not channel counts: eight channels are stored as 1.
enum QRX4HDMIAudioChannels : uint32_t {
    QRX4_HDMIAudio2Channels = 0,
    QRX4_HDMIAudio8Channels = 1,
    QRX4_HDMIAudioInvalid = 2,
};

// The depth in bits is 8 plus twice the code, so code 2 means 12 bits.
enum QRX4HDMIBitDepth : uint32_t {
    QRX4_HDMI8Bit = 0,
    QRX4_HDMI10Bit = 1,
    QRX4_HDMI12Bit = 2,
    QRX4_HDMIBitDepthInvalid = 3,
};

// Zero is the automatic choice, so a cleared field does not force RGB or YCbCr.
enum QRX4HDMIColorSpace : uint32_t {
    QRX4_HDMIColorSpaceAuto = 0,
    QRX4_HDMIColorSpaceRGB = 1,
    QRX4_HDMIColorSpaceYCbCr = 2,
    QRX4_HDMIColorSpaceInvalid = 3,
};

enum QRX4HDMIProtocol : uint32_t {
    QRX4_HDMIProtocolHDMI = 0,
    QRX4_HDMIProtocolDVI = 1,
    QRX4_HDMIProtocolInvalid = 2,
};

enum QRX4HDMIRange : uint32_t {
    QRX4_HDMIRangeSMPTE = 0,
    QRX4_HDMIRangeFull = 1,
    QRX4_HDMIRangeInvalid = 2,
};

// Foreground on is 0 and foreground off is 3, so the value must not be tested as a yes-or-no flag.
enum QRX4MixerMode : uint32_t {
    QRX4MIXERMODE_FOREGROUND_ON = 0,
    QRX4MIXERMODE_MIX = 1,
    QRX4MIXERMODE_SPLIT = 2,
    QRX4MIXERMODE_FOREGROUND_OFF = 3,
    QRX4MIXERMODE_INVALID = 4,
};

enum QRX4MixerInputControl : uint32_t {
    QRX4MIXERINPUTCONTROL_FULLRASTER = 0,
    QRX4MIXERINPUTCONTROL_SHAPED = 1,
    QRX4MIXERINPUTCONTROL_UNSHAPED = 2,
    QRX4MIXERINPUTCONTROL_INVALID = 3,
};

// The three conversion enums below number similar shapes differently. Anamorphic is 2 here and 0
// in QRX4UpConvertMode, and 14x9 is 3 here, 2 there and 4 in QRX4IsoConvertMode, so a value cannot
// be cast from one to another.
enum QRX4DownConvertMode : uint32_t {
    QRX4_DownConvertLetterbox = 0,
    QRX4_DownConvertCrop = 1,
    QRX4_DownConvertAnamorphic = 2,
    QRX4_DownConvert14x9 = 3,
    QRX4_DownConvertInvalid = 4,
};

enum QRX4UpConvertMode : uint32_t {
    QRX4_UpConvertAnamorphic = 0,
    QRX4_UpConvertPillarbox4x3 = 1,
    QRX4_UpConvertZoom14x9 = 2,
    QRX4_UpConvertZoomLetterbox = 3,
    QRX4_UpConvertZoomWide = 4,
    QRX4_UpConvertInvalid = 5,
};

enum QRX4IsoConvertMode : uint32_t {
    QRX4_IsoLetterBox = 0,
    QRX4_IsoHCrop = 1,
    QRX4_IsoPillarBox = 2,
    QRX4_IsoVCrop = 3,
    QRX4_Iso14x9 = 4,
    QRX4_IsoPassThrough = 5,
    QRX4_IsoInvalid = 6,
};

// Off is 1, not 0: a cleared field selects legal SDI limiting.
enum QRX4VideoLimiting : uint32_t {
    QRX4_VIDEOLIMITING_LEGALSDI = 0,
    QRX4_VIDEOLIMITING_OFF = 1,
    QRX4_VIDEOLIMITING_LEGALBROADCAST = 2,
    QRX4_VIDEOLIMITING_INVALID = 3,
};

// A cleared field means synchronized to the field; immediate writing has to be requested with 2.
enum QRX4RegisterWriteMode : uint32_t {
    QRX4_REGWRITE_SYNCTOFIELD = 0,
    QRX4_REGWRITE_SYNCTOFRAME = 1,
    QRX4_REGWRITE_IMMEDIATE = 2,
    QRX4_REGWRITE_INVALID = 3,
};

// The first four values are positions, not bits: combining Field1 and Field2 with OR gives just
// Field2. All regions together have their own value, 65535, which must be handled before the value
// is used as a table index.
enum QRX4AncRegion : uint32_t {
    QRX4_AncRgn_Field1 = 0,
    QRX4_AncRgn_Field2 = 1,
    QRX4_AncRgn_MonField1 = 2,
    QRX4_AncRgn_MonField2 = 3,
    QRX4_AncRgn_All = 65535,
};

// Ancillary DIDs or HDMI packet types an extractor ignores (ascending, no duplicates).
typedef std::set<uint8_t> QRX4DIDSet;

// AutoCirculate crosspoint of either side of a channel.
enum QRX4ChannelCrosspoint : uint32_t {
    // Outputs and inputs alternate in groups, so the direction cannot be read from one bit or one
    // threshold. Outputs are 0, 1, 6, 7 and 10 to 13; inputs are 2, 3, 8, 9 and 14 to 17.
    QRX4_CHANNELXPT_OUT1 = 0,
    QRX4_CHANNELXPT_OUT2 = 1,
    QRX4_CHANNELXPT_IN1 = 2,
    QRX4_CHANNELXPT_IN2 = 3,
    // Values 4 and 5 have no member, so being below the invalid value does not prove that a
    // crosspoint is valid.
    QRX4_CHANNELXPT_OUT3 = 6,
    QRX4_CHANNELXPT_OUT4 = 7,
    QRX4_CHANNELXPT_IN3 = 8,
    QRX4_CHANNELXPT_IN4 = 9,
    QRX4_CHANNELXPT_OUT5 = 10,
    QRX4_CHANNELXPT_OUT6 = 11,
    QRX4_CHANNELXPT_OUT7 = 12,
    QRX4_CHANNELXPT_OUT8 = 13,
    QRX4_CHANNELXPT_IN5 = 14,
    QRX4_CHANNELXPT_IN6 = 15,
    QRX4_CHANNELXPT_IN7 = 16,
    QRX4_CHANNELXPT_IN8 = 17,
    QRX4_CHANNELXPT_INVALID = 18,
};

// HDMI n has the value n and SDI n has n+4. The numbering differs from QRX4ReferenceSource, where
// 5 is the first HDMI input; here 5 is SDI 1.
enum QRX4InputSource : uint32_t {
    QRX4_INPUTSOURCE_ANALOG1 = 0,
    QRX4_INPUTSOURCE_HDMI1 = 1,
    QRX4_INPUTSOURCE_HDMI2 = 2,
    QRX4_INPUTSOURCE_HDMI3 = 3,
    QRX4_INPUTSOURCE_HDMI4 = 4,
    QRX4_INPUTSOURCE_SDI1 = 5,
    QRX4_INPUTSOURCE_SDI2 = 6,
    QRX4_INPUTSOURCE_SDI3 = 7,
    QRX4_INPUTSOURCE_SDI4 = 8,
    QRX4_INPUTSOURCE_SDI5 = 9,
    QRX4_INPUTSOURCE_SDI6 = 10,
    QRX4_INPUTSOURCE_SDI7 = 11,
    QRX4_INPUTSOURCE_SDI8 = 12,
    QRX4_INPUTSOURCE_INVALID = 13,
};

// Values 1 and 4 have no member, so a range test against the invalid value would let them through.
enum QRX4AudioSource : uint32_t {
    QRX4_AUDIO_SOURCE_EMBEDDED = 0,
    QRX4_AUDIO_SOURCE_ANALOG = 2,
    QRX4_AUDIO_SOURCE_HDMI = 3,
    QRX4_AUDIO_SOURCE_INVALID = 5,
};

// Frame-buffer size codes; the first four are the power-of-two sizes.
enum QRX4Framesize : uint32_t {
    // For codes 0 to 3 the size in MB is 2 shifted left by the code: code 3 gives 16.
    QRX4_FRAMESIZE_2MB = 0,
    QRX4_FRAMESIZE_4MB = 1,
    QRX4_FRAMESIZE_8MB = 2,
    QRX4_FRAMESIZE_16MB = 3,
    // From here the codes no longer follow size order: 6 MB has code 4 although 16 MB has code 3.
    // Compare sizes in bytes, not codes.
    QRX4_FRAMESIZE_6MB = 4,
    QRX4_FRAMESIZE_10MB = 5,
    QRX4_FRAMESIZE_12MB = 6,
    QRX4_FRAMESIZE_14MB = 7,
    // From code 8 upward the size in MB is twice the code plus 2, so code 8 is 18 and code 15 is
    // 32.
    QRX4_FRAMESIZE_18MB = 8,
    QRX4_FRAMESIZE_20MB = 9,
    QRX4_FRAMESIZE_22MB = 10,
    QRX4_FRAMESIZE_24MB = 11,
    QRX4_FRAMESIZE_26MB = 12,
    QRX4_FRAMESIZE_28MB = 13,
    QRX4_FRAMESIZE_30MB = 14,
    QRX4_FRAMESIZE_32MB = 15,
    QRX4_FRAMESIZE_INVALID = 16,
};

#endif
