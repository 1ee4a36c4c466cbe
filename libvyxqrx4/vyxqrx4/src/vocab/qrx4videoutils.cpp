/*
 * Translates among the numeric vocabularies for video: formats, standards, geometries, frame
 * rates, VANC modes and conversion modes. Constant tables carry most of the knowledge. A video
 * format number indexes a row giving its standard, geometry, rate and name, while separate range
 * lists add the properties that such a row cannot express, such as segmented-frame or level B.
 * Other functions step between a picture size and its quad or quarter size, or search the formats
 * for one matching given properties. Nothing here changes state, so calls need no particular
 * order.
 */
#include "vyxqrx4/src/vocab/qrx4videoutils.h"

#include "vyxqrx4/src/vocab/qrx4formatdescriptor.h"
#include "vyxqrx4/src/vocab/qrx4textpair.h"

namespace {

// Rows follow the numeric order of the standards, because the value is used directly as the index.
// The last row, 16, is the no-standard value and has an empty compact text.
const QRX4TextPair kStandardTexts[] = {
    {"QRX4_STANDARD_1080", "1080i"},
    {"QRX4_STANDARD_720", "720p"},
    {"QRX4_STANDARD_525", "525i"},
    {"QRX4_STANDARD_625", "625i"},
    {"QRX4_STANDARD_1080p", "1080p"},
    {"QRX4_STANDARD_2K", "2K"},
    {"QRX4_STANDARD_2Kx1080p", "2K1080p"},
    {"QRX4_STANDARD_2Kx1080i", "2K1080i"},
    {"QRX4_STANDARD_3840x2160p", "UHD"},
    {"QRX4_STANDARD_4096x2160p", "4K"},
    {"QRX4_STANDARD_3840HFR", "UHD HFR"},
    {"QRX4_STANDARD_4096HFR", "4K HFR"},
    {"QRX4_STANDARD_7680", "UHD2"},
    {"QRX4_STANDARD_8192", "8K"},
    {"QRX4_STANDARD_3840i", "UHDsf"},
    {"QRX4_STANDARD_4096i", "4Ksf"},
    {"QRX4_STANDARD_INVALID", ""},
};

// The index is the geometry value. The compact text of a quad geometry gives the full picture
// size, so 4x1920x1080 reads "3840x2160". No row exists for the invalid geometry, which therefore
// gives empty text.
const QRX4TextPair kFrameGeometryTexts[] = {
    {"QRX4_FG_1920x1080", "1920x1080"},
    {"QRX4_FG_1280x720", "1280x720"},
    {"QRX4_FG_720x486", "720x486"},
    {"QRX4_FG_720x576", "720x576"},
    {"QRX4_FG_1920x1114", "1920x1114"},
    {"QRX4_FG_2048x1114", "2048x1114"},
    {"QRX4_FG_720x508", "720x508"},
    {"QRX4_FG_720x598", "720x598"},
    {"QRX4_FG_1920x1112", "1920x1112"},
    {"QRX4_FG_1280x740", "1280x740"},
    {"QRX4_FG_2048x1080", "2048x1080"},
    {"QRX4_FG_2048x1556", "2048x1556"},
    {"QRX4_FG_2048x1588", "2048x1588"},
    {"QRX4_FG_2048x1112", "2048x1112"},
    {"QRX4_FG_720x514", "720x514"},
    {"QRX4_FG_720x612", "720x612"},
    {"QRX4_FG_4x1920x1080", "3840x2160"},
    {"QRX4_FG_4x2048x1080", "4096x2160"},
    {"QRX4_FG_4x3840x2160", "7680x4320"},
    {"QRX4_FG_4x4096x2160", "8192x4320"},
};

// Row order has to match kFrameRateTimes100 below, since the same rate value indexes both.
const QRX4TextPair kFrameRateTexts[] = {
    {"QRX4_FRAMERATE_UNKNOWN", "Unknown"},
    {"QRX4_FRAMERATE_6000", "60.00"},
    {"QRX4_FRAMERATE_5994", "59.94"},
    {"QRX4_FRAMERATE_3000", "30.00"},
    {"QRX4_FRAMERATE_2997", "29.97"},
    {"QRX4_FRAMERATE_2500", "25.00"},
    {"QRX4_FRAMERATE_2400", "24.00"},
    {"QRX4_FRAMERATE_2398", "23.98"},
    {"QRX4_FRAMERATE_5000", "50.00"},
    {"QRX4_FRAMERATE_4800", "48.00"},
    {"QRX4_FRAMERATE_4795", "47.95"},
    {"QRX4_FRAMERATE_12000", "120.00"},
    {"QRX4_FRAMERATE_11988", "119.88"},
    {"QRX4_FRAMERATE_1500", "15.00"},
    {"QRX4_FRAMERATE_1498", "14.98"},
    {"QRX4_FRAMERATE_1900", "19.00"},
    {"QRX4_FRAMERATE_1898", "18.98"},
    {"QRX4_FRAMERATE_1800", "18.00"},
    {"QRX4_FRAMERATE_1798", "17.98"},
};

// Frames per second in hundredths, by rate value: entry 5 is 2500 for 25.00. The fractional rates
// are rounded to two decimals, so 2997 is not the exact 30000/1001 and drifts if used for
// long-term timing.
const uint32_t kFrameRateTimes100[] = {0, 6000, 5994, 3000, 2997, 2500, 2400, 2398, 5000, 4800, 4795, 12000, 11988, 1500, 1498, 1900, 1898, 1800, 1798};

// Indexed by pixel format value, so a new format must be added at its own number and the count
// given in QRX4FrameBufferFormatToString raised with it.
const QRX4TextPair kFrameBufferFormatTexts[] = {
    {"QRX4_FBF_10BIT_YCBCR", "YUV-10"},
    {"QRX4_FBF_8BIT_YCBCR", "YUV-8"},
    {"QRX4_FBF_ARGB", "RGBA-8"},
    {"QRX4_FBF_RGBA", "ARGB-8"},
    {"QRX4_FBF_10BIT_RGB", "RGB-10"},
    {"QRX4_FBF_8BIT_YCBCR_YUY2", "YUY2-8"},
    {"QRX4_FBF_ABGR", "ABGR-8"},
    {"QRX4_FBF_10BIT_DPX", "RGB-10DPX"},
    {"QRX4_FBF_10BIT_YCBCR_DPX", "YUV-10DPX"},
    {"QRX4_FBF_8BIT_DVCPRO", "DVCProHD"},
    {"QRX4_FBF_8BIT_YCBCR_420PL3", "YUV-P420"},
    {"QRX4_FBF_8BIT_HDV", "HDV"},
    {"QRX4_FBF_24BIT_RGB", "RGB-8"},
    {"QRX4_FBF_24BIT_BGR", "BGR-8"},
    {"QRX4_FBF_10BIT_YCBCRA", "YUVA-10"},
    {"QRX4_FBF_10BIT_DPX_LE", "RGB-10LDPX"},
    {"QRX4_FBF_48BIT_RGB", "RGB-12"},
    {"QRX4_FBF_12BIT_RGB_PACKED", "RGB-12P"},
    {"QRX4_FBF_PRORES_DVCPRO", "ProRes-DVC"},
    {"QRX4_FBF_PRORES_HDV", "ProRes-HDV"},
    {"QRX4_FBF_10BIT_RGB_PACKED", "RGB-P10"},
    {"QRX4_FBF_10BIT_ARGB", "ARGB-10"},
    {"QRX4_FBF_16BIT_ARGB", "ARGB-16"},
    {"QRX4_FBF_8BIT_YCBCR_422PL3", "YUV-P8"},
    {"QRX4_FBF_10BIT_RAW_RGB", "RAW-RGB10"},
    {"QRX4_FBF_10BIT_RAW_YCBCR", "RAW-YUV10"},
    {"QRX4_FBF_10BIT_YCBCR_420PL3_LE", "YUV-P420-L10"},
    {"QRX4_FBF_10BIT_YCBCR_422PL3_LE", "YUV-P-L10"},
    {"QRX4_FBF_10BIT_YCBCR_420PL2", "YUV-P420-10"},
    {"QRX4_FBF_10BIT_YCBCR_422PL2", "YUV-P-10"},
    {"QRX4_FBF_8BIT_YCBCR_420PL2", "YUV-P420-8"},
    {"QRX4_FBF_8BIT_YCBCR_422PL2", "YUV-P-8"},
    {"QRX4_FBF_INVALID", "Unknown"},
};

const QRX4TextPair kVancModeTexts[] = {
    {"QRX4_VANCMODE_OFF", "off"},
    {"QRX4_VANCMODE_TALL", "tall"},
    {"QRX4_VANCMODE_TALLER", "taller"},
    {"QRX4_VANCMODE_INVALID", ""},
};

// Per video format: standard, geometry, frame rate, display name. Index = value.
struct FormatRow {
    // A QRX4Standard value, 16 meaning none. The level B rows of the UHD and larger sizes also
    // hold 16, so a usable format can lack a standard.
    uint8_t standard;
    // A QRX4FrameGeometry value without VANC lines; 20 in the filler rows means none.
    uint8_t geometry;
    // A QRX4FrameRate value counting whole frames, not fields: 1080i50 holds 5, which is 25.00.
    // Level B rows hold half the rate in their name, so 1080p50b also holds 5.
    uint8_t rate;
    // Null in the filler rows, which is how the name lookup recognises them.
    const char* name;
};

// Position is meaning here: filler rows keep unused numbers occupied so that later formats stay at
// their own index, and removing one would shift everything after it. The columns do not identify a
// format by themselves. Rows 80, 83, 200 and 203 all hold standard 8, geometry 16 and rate 7; the
// range lists below tell segmented from progressive, and the number itself tells the two quad
// families apart.
const FormatRow kFormats[QRX4_FORMAT_END] = {
    {16, 20, 0, nullptr},  // 0
    {0, 0, 5, "1080i50"},  // 1
    {0, 0, 4, "1080i59.94"},  // 2
    {0, 0, 3, "1080i60"},  // 3
    {1, 1, 2, "720p59.94"},  // 4
    {1, 1, 1, "720p60"},  // 5
    {0, 0, 7, "1080sf23.98"},  // 6
    {0, 0, 6, "1080sf24"},  // 7
    {4, 0, 4, "1080p29.97"},  // 8
    {4, 0, 3, "1080p30"},  // 9
    {4, 0, 5, "1080p25"},  // 10
    {4, 0, 7, "1080p23.98"},  // 11
    {4, 0, 6, "1080p24"},  // 12
    {6, 10, 7, "2Kp23.98"},  // 13
    {6, 10, 6, "2Kp24"},  // 14
    {7, 10, 7, "2Ksf23.98"},  // 15
    {7, 10, 6, "2Ksf24"},  // 16
    {1, 1, 8, "720p50"},  // 17
    {0, 0, 5, "1080p50b"},  // 18
    {0, 0, 4, "1080p59.94b"},  // 19
    {0, 0, 3, "1080p60b"},  // 20
    {1, 1, 7, "720p23.98"},  // 21
    {1, 1, 5, "720p25"},  // 22
    {4, 0, 8, "1080p50a"},  // 23
    {4, 0, 2, "1080p59.94a"},  // 24
    {4, 0, 1, "1080p60a"},  // 25
    {6, 10, 5, "2Kp25"},  // 26
    {7, 10, 5, "2Ksf25"},  // 27
    {0, 0, 5, "1080sf25"},  // 28
    {0, 0, 4, "1080sf29.97"},  // 29
    {0, 0, 3, "1080sf30"},  // 30
    {16, 20, 0, nullptr},  // 31
    {2, 2, 4, "525i59.94"},  // 32
    {3, 3, 5, "625i50"},  // 33
    {2, 2, 7, "525i23.98"},  // 34
    {2, 2, 6, "525i24"},  // 35
    {2, 2, 4, "525sf29.97"},  // 36
    {3, 3, 5, "625sf25"},  // 37
    {16, 20, 0, nullptr},  // 38
    {16, 20, 0, nullptr},  // 39
    {16, 20, 0, nullptr},  // 40
    {16, 20, 0, nullptr},  // 41
    {16, 20, 0, nullptr},  // 42
    {16, 20, 0, nullptr},  // 43
    {16, 20, 0, nullptr},  // 44
    {16, 20, 0, nullptr},  // 45
    {16, 20, 0, nullptr},  // 46
    {16, 20, 0, nullptr},  // 47
    {16, 20, 0, nullptr},  // 48
    {16, 20, 0, nullptr},  // 49
    {16, 20, 0, nullptr},  // 50
    {16, 20, 0, nullptr},  // 51
    {16, 20, 0, nullptr},  // 52
    {16, 20, 0, nullptr},  // 53
    {16, 20, 0, nullptr},  // 54
    {16, 20, 0, nullptr},  // 55
    {16, 20, 0, nullptr},  // 56
    {16, 20, 0, nullptr},  // 57
    {16, 20, 0, nullptr},  // 58
    {16, 20, 0, nullptr},  // 59
    {16, 20, 0, nullptr},  // 60
    {16, 20, 0, nullptr},  // 61
    {16, 20, 0, nullptr},  // 62
    {16, 20, 0, nullptr},  // 63
    {5, 11, 14, "2Kx1556sf14.98"},  // 64
    {5, 11, 13, "2Kx1556sf15"},  // 65
    {5, 11, 7, "2Kx1556sf23.98"},  // 66
    {5, 11, 6, "2Kx1556sf24"},  // 67
    {5, 11, 5, "2Kx1556sf25"},  // 68
    {16, 20, 0, nullptr},  // 69
    {16, 20, 0, nullptr},  // 70
    {16, 20, 0, nullptr},  // 71
    {16, 20, 0, nullptr},  // 72
    {16, 20, 0, nullptr},  // 73
    {16, 20, 0, nullptr},  // 74
    {16, 20, 0, nullptr},  // 75
    {16, 20, 0, nullptr},  // 76
    {16, 20, 0, nullptr},  // 77
    {16, 20, 0, nullptr},  // 78
    {16, 20, 0, nullptr},  // 79
    {8, 16, 7, "UHDsf23.98"},  // 80
    {8, 16, 6, "UHDsf24"},  // 81
    {8, 16, 5, "UHDsf25"},  // 82
    {8, 16, 7, "UHDp23.98"},  // 83
    {8, 16, 6, "UHDp24"},  // 84
    {8, 16, 5, "UHDp25"},  // 85
    {9, 17, 7, "4Ksf23.98"},  // 86
    {9, 17, 6, "4Ksf24"},  // 87
    {9, 17, 5, "4Ksf25"},  // 88
    {9, 17, 7, "4Kp23.98"},  // 89
    {9, 17, 6, "4Kp24"},  // 90
    {9, 17, 5, "4Kp25"},  // 91
    {8, 16, 4, "UHDp29.97"},  // 92
    {8, 16, 3, "UHDp30"},  // 93
    {8, 16, 4, "UHDsf29.97"},  // 94
    {8, 16, 3, "UHDsf30"},  // 95
    {9, 17, 4, "4Kp29.97"},  // 96
    {9, 17, 3, "4Kp30"},  // 97
    {9, 17, 4, "4Ksf29.97"},  // 98
    {9, 17, 3, "4Ksf30"},  // 99
    {10, 16, 8, "UHDp50"},  // 100
    {10, 16, 2, "UHDp59.94"},  // 101
    {10, 16, 1, "UHDp60"},  // 102
    {11, 17, 8, "4Kp50"},  // 103
    {11, 17, 2, "4Kp59.94"},  // 104
    {11, 17, 1, "4Kp60"},  // 105
    {9, 17, 10, "4Kp47.95"},  // 106
    {9, 17, 9, "4Kp48"},  // 107
    {11, 17, 12, "4Kp119"},  // 108
    {11, 17, 11, "4Kp120"},  // 109
    {6, 10, 1, "2Kp60a"},  // 110
    {6, 10, 2, "2Kp59.94a"},  // 111
    {6, 10, 4, "2Kp29.97"},  // 112
    {6, 10, 3, "2Kp30"},  // 113
    {6, 10, 8, "2Kp50a"},  // 114
    {6, 10, 10, "2Kp47.95a"},  // 115
    {6, 10, 9, "2Kp48a"},  // 116
    {0, 10, 7, "2Kp47.95b"},  // 117
    {0, 10, 6, "2Kp48b"},  // 118
    {0, 10, 5, "2Kp50b"},  // 119
    {0, 10, 4, "2Kp59.94b"},  // 120
    {0, 10, 3, "2Kp60b"},  // 121
    {16, 20, 0, nullptr},  // 122
    {16, 20, 0, nullptr},  // 123
    {16, 20, 0, nullptr},  // 124
    {16, 20, 0, nullptr},  // 125
    {16, 20, 0, nullptr},  // 126
    {16, 20, 0, nullptr},  // 127
    {16, 20, 0, nullptr},  // 128
    {16, 20, 0, nullptr},  // 129
    {16, 20, 0, nullptr},  // 130
    {16, 20, 0, nullptr},  // 131
    {16, 20, 0, nullptr},  // 132
    {16, 20, 0, nullptr},  // 133
    {16, 20, 0, nullptr},  // 134
    {16, 20, 0, nullptr},  // 135
    {16, 20, 0, nullptr},  // 136
    {16, 20, 0, nullptr},  // 137
    {16, 20, 0, nullptr},  // 138
    {16, 20, 0, nullptr},  // 139
    {16, 20, 0, nullptr},  // 140
    {16, 20, 0, nullptr},  // 141
    {16, 20, 0, nullptr},  // 142
    {16, 20, 0, nullptr},  // 143
    {16, 20, 0, nullptr},  // 144
    {16, 20, 0, nullptr},  // 145
    {16, 20, 0, nullptr},  // 146
    {16, 20, 0, nullptr},  // 147
    {16, 20, 0, nullptr},  // 148
    {16, 20, 0, nullptr},  // 149
    {16, 20, 0, nullptr},  // 150
    {16, 20, 0, nullptr},  // 151
    {16, 20, 0, nullptr},  // 152
    {16, 20, 0, nullptr},  // 153
    {16, 20, 0, nullptr},  // 154
    {16, 20, 0, nullptr},  // 155
    {16, 20, 0, nullptr},  // 156
    {16, 20, 0, nullptr},  // 157
    {16, 20, 0, nullptr},  // 158
    {16, 20, 0, nullptr},  // 159
    {16, 20, 0, nullptr},  // 160
    {16, 20, 0, nullptr},  // 161
    {16, 20, 0, nullptr},  // 162
    {16, 20, 0, nullptr},  // 163
    {16, 20, 0, nullptr},  // 164
    {16, 20, 0, nullptr},  // 165
    {16, 20, 0, nullptr},  // 166
    {16, 20, 0, nullptr},  // 167
    {16, 20, 0, nullptr},  // 168
    {16, 20, 0, nullptr},  // 169
    {16, 20, 0, nullptr},  // 170
    {16, 20, 0, nullptr},  // 171
    {16, 20, 0, nullptr},  // 172
    {16, 20, 0, nullptr},  // 173
    {16, 20, 0, nullptr},  // 174
    {16, 20, 0, nullptr},  // 175
    {16, 20, 0, nullptr},  // 176
    {16, 20, 0, nullptr},  // 177
    {16, 20, 0, nullptr},  // 178
    {16, 20, 0, nullptr},  // 179
    {16, 20, 0, nullptr},  // 180
    {16, 20, 0, nullptr},  // 181
    {16, 20, 0, nullptr},  // 182
    {16, 20, 0, nullptr},  // 183
    {16, 20, 0, nullptr},  // 184
    {16, 20, 0, nullptr},  // 185
    {16, 20, 0, nullptr},  // 186
    {16, 20, 0, nullptr},  // 187
    {16, 20, 0, nullptr},  // 188
    {16, 20, 0, nullptr},  // 189
    {16, 20, 0, nullptr},  // 190
    {16, 20, 0, nullptr},  // 191
    {16, 20, 0, nullptr},  // 192
    {16, 20, 0, nullptr},  // 193
    {16, 20, 0, nullptr},  // 194
    {16, 20, 0, nullptr},  // 195
    {16, 20, 0, nullptr},  // 196
    {16, 20, 0, nullptr},  // 197
    {16, 20, 0, nullptr},  // 198
    {16, 20, 0, nullptr},  // 199
    {8, 16, 7, "UHDsf23.98"},  // 200
    {8, 16, 6, "UHDsf24"},  // 201
    {8, 16, 5, "UHDsf25"},  // 202
    {8, 16, 7, "UHDp23.98"},  // 203
    {8, 16, 6, "UHDp24"},  // 204
    {8, 16, 5, "UHDp25"},  // 205
    {8, 16, 4, "UHDp29.97"},  // 206
    {8, 16, 3, "UHDp30"},  // 207
    {8, 16, 4, "UHDsf29.97"},  // 208
    {8, 16, 3, "UHDsf30"},  // 209
    {10, 16, 8, "UHDp50"},  // 210
    {10, 16, 2, "UHDp59.94"},  // 211
    {10, 16, 1, "UHDp60"},  // 212
    {16, 16, 5, "UHDp50b"},  // 213
    {16, 16, 4, "UHDp59.94b"},  // 214
    {16, 16, 3, "UHDp60b"},  // 215
    {16, 20, 0, nullptr},  // 216
    {16, 20, 0, nullptr},  // 217
    {16, 20, 0, nullptr},  // 218
    {16, 20, 0, nullptr},  // 219
    {16, 20, 0, nullptr},  // 220
    {16, 20, 0, nullptr},  // 221
    {16, 20, 0, nullptr},  // 222
    {16, 20, 0, nullptr},  // 223
    {16, 20, 0, nullptr},  // 224
    {16, 20, 0, nullptr},  // 225
    {16, 20, 0, nullptr},  // 226
    {16, 20, 0, nullptr},  // 227
    {16, 20, 0, nullptr},  // 228
    {16, 20, 0, nullptr},  // 229
    {16, 20, 0, nullptr},  // 230
    {16, 20, 0, nullptr},  // 231
    {16, 20, 0, nullptr},  // 232
    {16, 20, 0, nullptr},  // 233
    {16, 20, 0, nullptr},  // 234
    {16, 20, 0, nullptr},  // 235
    {16, 20, 0, nullptr},  // 236
    {16, 20, 0, nullptr},  // 237
    {16, 20, 0, nullptr},  // 238
    {16, 20, 0, nullptr},  // 239
    {16, 20, 0, nullptr},  // 240
    {16, 20, 0, nullptr},  // 241
    {16, 20, 0, nullptr},  // 242
    {16, 20, 0, nullptr},  // 243
    {16, 20, 0, nullptr},  // 244
    {16, 20, 0, nullptr},  // 245
    {16, 20, 0, nullptr},  // 246
    {16, 20, 0, nullptr},  // 247
    {16, 20, 0, nullptr},  // 248
    {16, 20, 0, nullptr},  // 249
    {9, 17, 7, "4Ksf23.98"},  // 250
    {9, 17, 6, "4Ksf24"},  // 251
    {9, 17, 5, "4Ksf25"},  // 252
    {9, 17, 7, "4Kp23.98"},  // 253
    {9, 17, 6, "4Kp24"},  // 254
    {9, 17, 5, "4Kp25"},  // 255
    {9, 17, 4, "4Kp29.97"},  // 256
    {9, 17, 3, "4Kp30"},  // 257
    {9, 17, 4, "4Ksf29.97"},  // 258
    {9, 17, 3, "4Ksf30"},  // 259
    {9, 17, 10, "4Kp47.95"},  // 260
    {9, 17, 9, "4Kp48"},  // 261
    {11, 17, 8, "4Kp50"},  // 262
    {11, 17, 2, "4Kp59.94"},  // 263
    {11, 17, 1, "4Kp60"},  // 264
    {11, 17, 12, "4Kp119"},  // 265
    {11, 17, 11, "4Kp120"},  // 266
    {16, 17, 7, "4Kp47.95b"},  // 267
    {16, 17, 6, "4Kp48b"},  // 268
    {16, 17, 5, "4Kp50b"},  // 269
    {16, 17, 4, "4Kp59.94b"},  // 270
    {16, 17, 3, "4Kp60b"},  // 271
    {16, 20, 0, nullptr},  // 272
    {16, 20, 0, nullptr},  // 273
    {16, 20, 0, nullptr},  // 274
    {16, 20, 0, nullptr},  // 275
    {16, 20, 0, nullptr},  // 276
    {16, 20, 0, nullptr},  // 277
    {16, 20, 0, nullptr},  // 278
    {16, 20, 0, nullptr},  // 279
    {16, 20, 0, nullptr},  // 280
    {16, 20, 0, nullptr},  // 281
    {16, 20, 0, nullptr},  // 282
    {16, 20, 0, nullptr},  // 283
    {16, 20, 0, nullptr},  // 284
    {16, 20, 0, nullptr},  // 285
    {16, 20, 0, nullptr},  // 286
    {16, 20, 0, nullptr},  // 287
    {16, 20, 0, nullptr},  // 288
    {16, 20, 0, nullptr},  // 289
    {16, 20, 0, nullptr},  // 290
    {16, 20, 0, nullptr},  // 291
    {16, 20, 0, nullptr},  // 292
    {16, 20, 0, nullptr},  // 293
    {16, 20, 0, nullptr},  // 294
    {16, 20, 0, nullptr},  // 295
    {16, 20, 0, nullptr},  // 296
    {16, 20, 0, nullptr},  // 297
    {16, 20, 0, nullptr},  // 298
    {16, 20, 0, nullptr},  // 299
    {16, 16, 5, "UHDp50b"},  // 300
    {16, 16, 4, "UHDp59.94b"},  // 301
    {16, 16, 3, "UHDp60b"},  // 302
    {16, 17, 5, "4Kp50b"},  // 303
    {16, 17, 4, "4Kp59.94b"},  // 304
    {16, 17, 3, "4Kp60b"},  // 305
    {16, 17, 7, "4Kp47.95b"},  // 306
    {16, 17, 6, "4Kp48b"},  // 307
    {16, 20, 0, nullptr},  // 308
    {16, 20, 0, nullptr},  // 309
    {16, 20, 0, nullptr},  // 310
    {16, 20, 0, nullptr},  // 311
    {16, 20, 0, nullptr},  // 312
    {16, 20, 0, nullptr},  // 313
    {16, 20, 0, nullptr},  // 314
    {16, 20, 0, nullptr},  // 315
    {16, 20, 0, nullptr},  // 316
    {16, 20, 0, nullptr},  // 317
    {16, 20, 0, nullptr},  // 318
    {16, 20, 0, nullptr},  // 319
    {16, 20, 0, nullptr},  // 320
    {16, 20, 0, nullptr},  // 321
    {16, 20, 0, nullptr},  // 322
    {16, 20, 0, nullptr},  // 323
    {16, 20, 0, nullptr},  // 324
    {16, 20, 0, nullptr},  // 325
    {16, 20, 0, nullptr},  // 326
    {16, 20, 0, nullptr},  // 327
    {16, 20, 0, nullptr},  // 328
    {16, 20, 0, nullptr},  // 329
    {16, 20, 0, nullptr},  // 330
    {16, 20, 0, nullptr},  // 331
    {16, 20, 0, nullptr},  // 332
    {16, 20, 0, nullptr},  // 333
    {16, 20, 0, nullptr},  // 334
    {16, 20, 0, nullptr},  // 335
    {16, 20, 0, nullptr},  // 336
    {16, 20, 0, nullptr},  // 337
    {16, 20, 0, nullptr},  // 338
    {16, 20, 0, nullptr},  // 339
    {16, 20, 0, nullptr},  // 340
    {16, 20, 0, nullptr},  // 341
    {16, 20, 0, nullptr},  // 342
    {16, 20, 0, nullptr},  // 343
    {16, 20, 0, nullptr},  // 344
    {16, 20, 0, nullptr},  // 345
    {16, 20, 0, nullptr},  // 346
    {16, 20, 0, nullptr},  // 347
    {16, 20, 0, nullptr},  // 348
    {16, 20, 0, nullptr},  // 349
    {12, 18, 7, "UHD2p23.98"},  // 350
    {12, 18, 6, "UHD2p24"},  // 351
    {12, 18, 5, "UHD2p25"},  // 352
    {12, 18, 4, "UHD2p29.97"},  // 353
    {12, 18, 3, "UHD2p30"},  // 354
    {12, 18, 8, "UHD2p50"},  // 355
    {12, 18, 2, "UHD2p59.94"},  // 356
    {12, 18, 1, "UHD2p60"},  // 357
    {16, 18, 5, "UHD2p50b"},  // 358
    {16, 18, 4, "UHD2p59.94b"},  // 359
    {16, 18, 3, "UHD2p60b"},  // 360
    {16, 20, 0, nullptr},  // 361
    {16, 20, 0, nullptr},  // 362
    {16, 20, 0, nullptr},  // 363
    {16, 20, 0, nullptr},  // 364
    {16, 20, 0, nullptr},  // 365
    {16, 20, 0, nullptr},  // 366
    {16, 20, 0, nullptr},  // 367
    {16, 20, 0, nullptr},  // 368
    {16, 20, 0, nullptr},  // 369
    {16, 20, 0, nullptr},  // 370
    {16, 20, 0, nullptr},  // 371
    {16, 20, 0, nullptr},  // 372
    {16, 20, 0, nullptr},  // 373
    {16, 20, 0, nullptr},  // 374
    {16, 20, 0, nullptr},  // 375
    {16, 20, 0, nullptr},  // 376
    {16, 20, 0, nullptr},  // 377
    {16, 20, 0, nullptr},  // 378
    {16, 20, 0, nullptr},  // 379
    {16, 20, 0, nullptr},  // 380
    {16, 20, 0, nullptr},  // 381
    {16, 20, 0, nullptr},  // 382
    {16, 20, 0, nullptr},  // 383
    {16, 20, 0, nullptr},  // 384
    {16, 20, 0, nullptr},  // 385
    {16, 20, 0, nullptr},  // 386
    {16, 20, 0, nullptr},  // 387
    {16, 20, 0, nullptr},  // 388
    {16, 20, 0, nullptr},  // 389
    {16, 20, 0, nullptr},  // 390
    {16, 20, 0, nullptr},  // 391
    {16, 20, 0, nullptr},  // 392
    {16, 20, 0, nullptr},  // 393
    {16, 20, 0, nullptr},  // 394
    {16, 20, 0, nullptr},  // 395
    {16, 20, 0, nullptr},  // 396
    {16, 20, 0, nullptr},  // 397
    {16, 20, 0, nullptr},  // 398
    {16, 20, 0, nullptr},  // 399
    {13, 19, 7, "8Kp23.98"},  // 400
    {13, 19, 6, "8Kp24"},  // 401
    {13, 19, 5, "8Kp25"},  // 402
    {13, 19, 4, "8Kp29.97"},  // 403
    {13, 19, 3, "8Kp30"},  // 404
    {13, 19, 10, "8Kp47.95"},  // 405
    {13, 19, 9, "8Kp48"},  // 406
    {13, 19, 8, "8Kp50"},  // 407
    {13, 19, 2, "8Kp59.94"},  // 408
    {13, 19, 1, "8Kp60"},  // 409
    {16, 19, 7, "8Kp47.95b"},  // 410
    {16, 19, 6, "8Kp48b"},  // 411
    {16, 19, 5, "8Kp50b"},  // 412
    {16, 19, 4, "8Kp59.94b"},  // 413
    {16, 19, 3, "8Kp60b"},  // 414
};

// Gives the row accessors one place for the upper bound, so they can read a column without a check
// of their own. The reference points into the constant table and stays usable for the life of the
// program.
const FormatRow& Row(QRX4VideoFormat value) {
    // Values past the table read row 0 (no format).
    return value < QRX4_FORMAT_END ? kFormats[value] : kFormats[0];
}

// A run of consecutive format numbers with both ends included; a single number is written with
// equal ends, as in {31, 31}.
struct ValueRange {
    uint16_t first;
    uint16_t last;
};

// Linear search, so the ranges need no sorting. The count must be the table's true length, which
// callers derive with sizeof so that adding a range needs no second edit.
bool InRanges(const ValueRange* ranges, size_t count, uint32_t value) {
    for (size_t i = 0; i < count; ++i)
        if (value >= ranges[i].first && value <= ranges[i].last)
            return true;
    return false;
}

// Formats treated as progressive segmented frame. The list is needed because the standard does not
// tell: 80 (UHDsf23.98) and 83 (UHDp23.98) both have standard 8.
const ValueRange kPsFFormats[] = {
    {6, 7}, {15, 16}, {27, 30}, {36, 37}, {80, 82}, {86, 88}, {94, 95}, {98, 99},
    {200, 202}, {208, 209}, {250, 252}, {258, 259},
};

// These are the formats whose names end in "b". Their table rows carry half the named rate, so
// code that works out timing from the rate must ask for this property too.
const ValueRange kLevelBFormats[] = {
    {18, 20}, {117, 121}, {213, 215}, {267, 271}, {300, 307}, {358, 360}, {410, 414},
};

// Number runs that QRX4IsValidVideoFormat refuses. A format given a number inside one of them has
// to be cut out of the run as well as added to kFormats.
const ValueRange kReservedGaps[] = {
    {31, 31}, {38, 63}, {69, 79}, {122, 199}, {308, 349}, {361, 399},
};

// One HD or 2K format with its four-times counterpart in both quad families. Format 9 (1080p30)
// has 207 and 93, both UHDp30; format 110 (2Kp60a) has 264 and 105, both 4Kp60.
struct QuadRow {
    uint16_t input;
    uint16_t interleaved;     // flag clear: 200-271 family
    uint16_t squareDivision;  // flag set: 80-109 / 300-307 family
};

// 1, 29 and 30 have no entry although their sisters do; callers get them back.
const QuadRow kQuadFormats[] = {
    {2, 208, 94},    {3, 209, 95},    {6, 200, 80},    {7, 201, 81},    {8, 206, 92},
    {9, 207, 93},    {10, 205, 85},   {11, 203, 83},   {12, 204, 84},   {13, 253, 89},
    {14, 254, 90},   {15, 250, 86},   {16, 251, 87},   {18, 213, 300},  {19, 214, 301},
    {20, 215, 302},  {23, 210, 100},  {24, 211, 101},  {25, 212, 102},  {26, 255, 91},
    {27, 252, 88},   {28, 202, 82},   {110, 264, 105}, {111, 263, 104}, {112, 256, 96},
    {113, 257, 97},  {114, 262, 103}, {115, 260, 106}, {116, 261, 107}, {117, 267, 306},
    {118, 268, 307}, {119, 269, 303}, {120, 270, 304}, {121, 271, 305},
};

// UHD and 4K interleaved formats to eight-times, each range in order.
struct EightTimesRange {
    // First input of a run whose outputs rise in step with it.
    uint16_t first;
    uint16_t last;
    // Output for the first input; the others are offset from it. In {210, 215, 355}, input 213
    // (UHDp50b) is 3 further on and gives 358 (UHD2p50b). This works just as long as both sides
    // list their rates in the same order.
    uint16_t target;
};

const EightTimesRange kEightTimesFormats[] = {
    {203, 207, 350}, {210, 215, 355}, {253, 257, 400}, {260, 264, 405}, {267, 271, 410},
};

// Input and output video format of one converter mode; 0 on both sides marks a mode without
// formats.
struct ConversionRow {
    uint16_t input;
    uint16_t output;
};

// Indexed by conversion mode: mode 0 is {2, 32}, 1080i59.94 to 525i59.94. Modes 13 to 16 are the
// zero pairs and must stay to hold the later modes in place. An input does not identify a mode, as
// 2 also appears with outputs 4 and 29, so a reverse search needs both columns.
const ConversionRow kConversionModes[] = {
    {2, 32},  {1, 33},  {4, 32},  {17, 33}, {32, 2},  {32, 4}, {33, 1}, {33, 17},
    {17, 1},  {4, 2},   {5, 3},   {6, 34},  {6, 32},  {0, 0},  {0, 0},  {0, 0},
    {0, 0},   {1, 17},  {2, 4},   {3, 5},   {6, 21},  {21, 6}, {34, 6}, {32, 32},
    {33, 33}, {32, 36}, {33, 37}, {1, 28},  {2, 29},  {3, 30}, {9, 5},
};

}  // namespace

// The count 17 is the sole guard on the table index, so it must follow the table's length. Value
// 16 still gives an identifier, but its compact text is empty, just like that of an out-of-range
// value.
std::string QRX4StandardToString(QRX4Standard value, bool compact) {
    return QRX4TextPair::Pick(kStandardTexts, 17, value, compact);
}

// With 20 rows, a value of 20 or more gives an empty string in either style.
std::string QRX4FrameGeometryToString(QRX4FrameGeometry value, bool compact) {
    return QRX4TextPair::Pick(kFrameGeometryTexts, 20, value, compact);
}

// Rate 0 gives "Unknown", whereas a value of 19 or more gives an empty string; a caller that tests
// for failure has to expect both.
std::string QRX4FrameRateToString(QRX4FrameRate value, bool compact) {
    return QRX4TextPair::Pick(kFrameRateTexts, 19, value, compact);
}

// The count includes the closing invalid row, so that value reads "Unknown" in compact style
// instead of coming back empty.
std::string QRX4FrameBufferFormatToString(QRX4FrameBufferFormat value, bool compact) {
    return QRX4TextPair::Pick(kFrameBufferFormatTexts, 33, value, compact);
}

std::string QRX4VANCModeToString(QRX4VANCMode value, bool compact) {
    return QRX4TextPair::Pick(kVancModeTexts, 4, value, compact);
}

// Interlaced names normally quote the field rate. With useFrameRate set, five of them quote the
// frame rate instead, so 1080i50 becomes 1080i25; the remaining formats keep their table name.
std::string QRX4VideoFormatToString(QRX4VideoFormat value, bool useFrameRate) {
    if (useFrameRate) {
        switch (value) {
        case QRX4_FORMAT_1080i50: return "1080i25";
        case QRX4_FORMAT_1080i59_94: return "1080i29.97";
        case QRX4_FORMAT_1080i60: return "1080i30";
        case QRX4_FORMAT_525i59_94: return "525i29.97";
        case QRX4_FORMAT_625i50: return "625i25";
        default: break;
        }
    }
    const char* name = Row(value).name;
    // The null test is required, because building a std::string from a null pointer is undefined.
    // Filler rows and numbers past the table both come out as "Unknown".
    return name ? name : "Unknown";
}

uint32_t QRX4FrameRateTimes100(QRX4FrameRate value) {
    // An unknown or out-of-range rate gives 0, so test the result before dividing by it.
    return value < QRX4_FRAMERATE_END ? kFrameRateTimes100[value] : 0;
}

// Checks the outer bounds 1 and 414 first, then the reserved runs: 40 lies in {38, 63} and is
// refused, 80 lies in none and is accepted. The kFormats rows are not consulted, so the two tables
// have to be kept in step by hand.
bool QRX4IsValidVideoFormat(QRX4VideoFormat value) {
    if (value < 1 || value > 414)
        return false;
    return !InRanges(kReservedGaps, sizeof(kReservedGaps) / sizeof(kReservedGaps[0]), value);
}

// Returns value 16 for formats without a standard, including level B ones such as 213 (UHDp50b),
// so callers must not take that as proof that the format does not exist.
QRX4Standard QRX4VideoFormatToStandard(QRX4VideoFormat value) {
    return static_cast<QRX4Standard>(Row(value).standard);
}

QRX4FrameGeometry QRX4VideoFormatToFrameGeometry(QRX4VideoFormat value) {
    return static_cast<QRX4FrameGeometry>(Row(value).geometry);
}

// For level B formats this is the rate of the table row: 18 (1080p50b) answers 25.00. Double it
// when the picture rate is wanted.
QRX4FrameRate QRX4VideoFormatToFrameRate(QRX4VideoFormat value) {
    return static_cast<QRX4FrameRate>(Row(value).rate);
}

// Answers by exclusion: 1 to 3, 32 and 33 are the interlaced pictures and everything else is true.
// Segmented-frame formats count as progressive pictures, and so do 0 and numbers without a format,
// so validity has to be checked separately.
bool QRX4VideoFormatIsProgressivePicture(QRX4VideoFormat value) {
    return !(value >= 1 && value <= 3) && value != 32 && value != 33;
}

bool QRX4VideoFormatIsPsF(QRX4VideoFormat value) {
    return InRanges(kPsFFormats, sizeof(kPsFFormats) / sizeof(kPsFFormats[0]), value);
}

bool QRX4VideoFormatIsLevelB(QRX4VideoFormat value) {
    return InRanges(kLevelBFormats, sizeof(kLevelBFormats) / sizeof(kLevelBFormats[0]), value);
}

// Describes how the standard is carried, not the picture: 1080sf25 has standard 1080 and gives
// false here, though its picture is progressive. The range test relies on the six standards from
// 3840x2160p to 8192 having consecutive values; 3840i and 4096i follow them and stay outside.
bool QRX4StandardIsProgressive(QRX4Standard value) {
    return value == QRX4_STANDARD_720 || value == QRX4_STANDARD_1080p || value == QRX4_STANDARD_2Kx1080p
        || (value >= QRX4_STANDARD_3840x2160p && value <= QRX4_STANDARD_8192);
}

// Moves a format one size up, from HD or 2K to four-times and from four-times to eight-times.
// Applying it twice with squareDivision false takes 9 (1080p30) to 207 (UHDp30) and then 354
// (UHD2p30). With the flag set, 9 gives 93, which has no further step and comes back unchanged.
QRX4VideoFormat QRX4VideoFormatToQuadFormat(QRX4VideoFormat value, bool squareDivision) {
    for (const QuadRow& row : kQuadFormats)
        if (row.input == value)
            return static_cast<QRX4VideoFormat>(squareDivision ? row.squareDivision : row.interleaved);
    // The flag has no effect in this step, and only the interleaved four-times numbers have an
    // entry.
    for (const EightTimesRange& range : kEightTimesFormats)
        if (value >= range.first && value <= range.last)
            return static_cast<QRX4VideoFormat>(range.target + (value - range.first));
    // An unchanged result means that no larger format is listed, so compare it with the input to
    // detect that case.
    return value;
}

// Tries the formats from 1 upwards and returns the first that agrees on all properties, or format
// 0 when none does. The rate is matched against the table row, so a level B format is found by
// half its named rate: 1080p50b needs 25.00 with levelB set.
QRX4VideoFormat QRX4FindVideoFormat(QRX4FrameRate rate, uint16_t activeLines, uint16_t pixelsPerLine,
                                    bool interlaced, bool levelB, bool psf) {
    // Ascending order decides between the two four-times families.
    for (uint32_t v = 1; v < QRX4_FORMAT_END; ++v) {
        const QRX4VideoFormat vf = static_cast<QRX4VideoFormat>(v);
        // The plain table test comes first, so a descriptor is built just for the formats that
        // already have the right rate.
        if (QRX4VideoFormatToFrameRate(vf) != rate)
            continue;
        const QRX4FormatDescriptor fd(vf, QRX4_FBF_8BIT_YCBCR, QRX4_VANCMODE_OFF);
        // Lines before the first active one are subtracted, so activeLines must be the picture
        // height without blanking or VANC lines. The descriptor's pixel format is fixed, as the
        // caller gives none.
        if (fd.lines - fd.firstActiveLine != activeLines || fd.pixelsPerLine != pixelsPerLine)
            continue;
        // The interlaced argument refers to the standard, not the picture. To find 28 (1080sf25),
        // whose standard is 1080, a caller passes interlaced and psf both true; to find 10
        // (1080p25), both false.
        if (!QRX4StandardIsProgressive(QRX4VideoFormatToStandard(vf)) != interlaced)
            continue;
        // Both properties have to match exactly, so a false argument excludes such formats instead
        // of meaning "do not care".
        if (QRX4VideoFormatIsPsF(vf) != psf || QRX4VideoFormatIsLevelB(vf) != levelB)
            continue;
        // For progressive UHD at 30.00 the loop meets 93 before 207, so the square-division number
        // is returned. The interleaved one has to be obtained through QRX4VideoFormatToQuadFormat.
        return vf;
    }
    return QRX4_FORMAT_UNKNOWN;
}

// Gives the picture geometry without VANC lines. Several standards share one: 1080 and 1080p both
// give 1920x1080, and 3840x2160p, 3840HFR and 3840i all give 4x1920x1080, so the standard cannot
// be recovered from the result.
QRX4FrameGeometry QRX4StandardToFrameGeometry(QRX4Standard value) {
    static const uint8_t kGeometries[16] = {0, 1, 2, 3, 0, 11, 10, 10, 16, 17, 16, 17, 18, 19, 16, 17};
    return value < 16 ? static_cast<QRX4FrameGeometry>(kGeometries[value]) : QRX4_FG_INVALID;
}

// Reduces a taller VANC geometry to its plain picture geometry. Plain and quad geometries return
// themselves, which makes a second call harmless.
QRX4FrameGeometry QRX4FrameGeometryWithoutVanc(QRX4FrameGeometry value) {
    switch (value) {
    case QRX4_FG_1920x1114:
    case QRX4_FG_1920x1112: return QRX4_FG_1920x1080;
    case QRX4_FG_2048x1114:
    case QRX4_FG_2048x1112: return QRX4_FG_2048x1080;
    case QRX4_FG_720x508:
    case QRX4_FG_720x514: return QRX4_FG_720x486;
    case QRX4_FG_720x598:
    case QRX4_FG_720x612: return QRX4_FG_720x576;
    case QRX4_FG_1280x740: return QRX4_FG_1280x720;
    case QRX4_FG_2048x1588: return QRX4_FG_2048x1556;
    default: break;
    }
    // Out-of-range numbers are folded into the one invalid value, so callers can compare for
    // equality.
    return value >= QRX4_FG_INVALID ? QRX4_FG_INVALID : value;
}

// Goes through the plain geometry first, so the input may already be a VANC variant: 1920x1112
// with the taller mode gives 1920x1114, not a taller version of a taller frame.
QRX4FrameGeometry QRX4FrameGeometryForVancMode(QRX4FrameGeometry value, QRX4VANCMode mode) {
    if (mode > QRX4_VANCMODE_TALLER || value >= QRX4_FG_INVALID)
        return QRX4_FG_INVALID;
    const QRX4FrameGeometry base = QRX4FrameGeometryWithoutVanc(value);
    if (mode == QRX4_VANCMODE_OFF)
        return base;
    // The off mode has returned already, so false here means the tall mode.
    const bool taller = mode == QRX4_VANCMODE_TALLER;
    switch (base) {
    case QRX4_FG_1920x1080: return taller ? QRX4_FG_1920x1114 : QRX4_FG_1920x1112;
    // There is a single VANC height for 720 lines, so tall and taller give the same geometry;
    // 2048x1556 below behaves likewise.
    case QRX4_FG_1280x720: return QRX4_FG_1280x740;
    case QRX4_FG_720x486: return taller ? QRX4_FG_720x514 : QRX4_FG_720x508;
    case QRX4_FG_720x576: return taller ? QRX4_FG_720x612 : QRX4_FG_720x598;
    case QRX4_FG_2048x1080: return taller ? QRX4_FG_2048x1114 : QRX4_FG_2048x1112;
    case QRX4_FG_2048x1556: return QRX4_FG_2048x1588;
    default: break;
    }
    return value;  // the quad geometries carry no VANC variants
}

// Collects the plain geometry and its VANC variants, starting from whichever member is given. The
// set removes repeats: 1920x1080 yields three members, 1280x720 two because both modes give
// 1280x740, and a quad geometry just itself.
std::set<QRX4FrameGeometry> QRX4FrameGeometryFamily(QRX4FrameGeometry value) {
    if (value >= QRX4_FG_INVALID)
        return {};
    const QRX4FrameGeometry base = QRX4FrameGeometryWithoutVanc(value);
    std::set<QRX4FrameGeometry> family{base};
    family.insert(QRX4FrameGeometryForVancMode(base, QRX4_VANCMODE_TALL));
    family.insert(QRX4FrameGeometryForVancMode(base, QRX4_VANCMODE_TALLER));
    return family;
}

// One step doubles width and height: 1920x1080 to 4x1920x1080, and that to 4x3840x2160. VANC
// variants have no case and return unchanged, so strip the VANC lines first if a quad size is
// needed.
QRX4FrameGeometry QRX4FrameGeometryToQuadGeometry(QRX4FrameGeometry value) {
    switch (value) {
    case QRX4_FG_1920x1080: return QRX4_FG_4x1920x1080;
    case QRX4_FG_2048x1080: return QRX4_FG_4x2048x1080;
    case QRX4_FG_4x1920x1080: return QRX4_FG_4x3840x2160;
    case QRX4_FG_4x2048x1080: return QRX4_FG_4x4096x2160;
    default: return value;
    }
}

// Undoes one step of QRX4FrameGeometryToQuadGeometry. Going from 4x3840x2160 down to 1920x1080
// takes two calls, and a geometry that is not quad returns unchanged.
QRX4FrameGeometry QRX4QuadGeometryToQuarterGeometry(QRX4FrameGeometry value) {
    switch (value) {
    case QRX4_FG_4x1920x1080: return QRX4_FG_1920x1080;
    case QRX4_FG_4x2048x1080: return QRX4_FG_2048x1080;
    case QRX4_FG_4x3840x2160: return QRX4_FG_4x1920x1080;
    case QRX4_FG_4x4096x2160: return QRX4_FG_4x2048x1080;
    default: return value;
    }
}

// The width flag matters only for 1080 and 1080p, which fit both widths. The larger standards
// already fix the width, so 3840x2160p goes to 7680 whatever the flag says. Standards without a
// larger partner return unchanged.
QRX4Standard QRX4StandardToQuadStandard(QRX4Standard value, bool is4096Wide) {
    switch (value) {
    case QRX4_STANDARD_1080: return is4096Wide ? QRX4_STANDARD_4096i : QRX4_STANDARD_3840i;
    case QRX4_STANDARD_1080p: return is4096Wide ? QRX4_STANDARD_4096x2160p : QRX4_STANDARD_3840x2160p;
    case QRX4_STANDARD_3840x2160p:
    case QRX4_STANDARD_3840HFR: return QRX4_STANDARD_7680;
    case QRX4_STANDARD_4096x2160p:
    case QRX4_STANDARD_4096HFR: return QRX4_STANDARD_8192;
    default: return value;
    }
}

// Not an exact inverse of QRX4StandardToQuadStandard, because high-frame-rate standards share a
// quarter with the ordinary ones. 3840HFR comes down to 1080p, which goes back up as 3840x2160p,
// so keep the original value if it will be needed again.
QRX4Standard QRX4QuadStandardToQuarterStandard(QRX4Standard value) {
    switch (value) {
    case QRX4_STANDARD_3840x2160p:
    case QRX4_STANDARD_3840HFR: return QRX4_STANDARD_1080p;
    case QRX4_STANDARD_4096x2160p:
    case QRX4_STANDARD_4096HFR: return QRX4_STANDARD_2Kx1080p;
    case QRX4_STANDARD_7680: return QRX4_STANDARD_3840x2160p;
    case QRX4_STANDARD_8192: return QRX4_STANDARD_4096x2160p;
    case QRX4_STANDARD_3840i: return QRX4_STANDARD_1080;
    case QRX4_STANDARD_4096i: return QRX4_STANDARD_2Kx1080i;
    default: return value;
    }
}

// The progressive flag counts only for the two 1125-line geometries, since the others each map to
// one standard. The 2K one gives the same standards as the HD one, so the wider line is lost and
// has to be carried separately. An unlisted scan geometry gives the invalid standard.
QRX4Standard QRX4ScanGeometryToStandard(uint8_t scanGeometry, bool progressive) {
    switch (scanGeometry) {
    case QRX4_SCANGEOMETRY_525: return QRX4_STANDARD_525;
    case QRX4_SCANGEOMETRY_625: return QRX4_STANDARD_625;
    case QRX4_SCANGEOMETRY_750: return QRX4_STANDARD_720;
    case QRX4_SCANGEOMETRY_1125:
    case QRX4_SCANGEOMETRY_2K_1125: return progressive ? QRX4_STANDARD_1080p : QRX4_STANDARD_1080;
    case QRX4_SCANGEOMETRY_2K_1556: return QRX4_STANDARD_2K;
    default: return QRX4_STANDARD_INVALID;
    }
}

// Modes past the last give format 0, the same answer as the empty pairs of the table, so 0 means
// no input format in both cases.
QRX4VideoFormat QRX4ConversionModeToInputFormat(QRX4ConversionMode mode) {
    return mode <= QRX4_CONVERSIONMODE_LAST ? static_cast<QRX4VideoFormat>(kConversionModes[mode].input)
                                            : QRX4_FORMAT_UNKNOWN;
}

// Reads the other column under the same bound. kConversionModes must have a row for
// QRX4_CONVERSIONMODE_LAST itself, as the comparison lets that value through.
QRX4VideoFormat QRX4ConversionModeToOutputFormat(QRX4ConversionMode mode) {
    return mode <= QRX4_CONVERSIONMODE_LAST ? static_cast<QRX4VideoFormat>(kConversionModes[mode].output)
                                            : QRX4_FORMAT_UNKNOWN;
}
