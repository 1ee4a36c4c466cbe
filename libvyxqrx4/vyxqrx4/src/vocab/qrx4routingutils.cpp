/*
 * Turns the numbers of crosspoint inputs, crosspoint outputs and widgets into text, using three
 * constant tables that are private to this file. Each converter hands QRX4TextPair::Pick its
 * table, the row count, the value as row index and the caller's compact flag. The input converter
 * first settles negative values itself, because they cannot serve as an index. In a named row the
 * identifier-style text comes first and the short label second. Nothing here changes after
 * start-up, so the converters can be called in any order and do not affect one another.
 */
#include "vyxqrx4/src/vocab/qrx4routingutils.h"

#include "vyxqrx4/src/vocab/qrx4textpair.h"

namespace {

// Index = value; unnamed values hold null texts.
const QRX4TextPair kInputCrosspointTexts[133] = {
    {nullptr, nullptr},  // 0
    {"QRX4_XptFrameBuffer1Input", "FB 1"},  // 1
    {"QRX4_XptFrameBuffer1DS2Input", "FB 1 B"},  // 2
    {"QRX4_XptFrameBuffer2Input", "FB 2"},  // 3
    {"QRX4_XptFrameBuffer2DS2Input", "FB 2 B"},  // 4
    {"QRX4_XptFrameBuffer3Input", "FB 3"},  // 5
    {"QRX4_XptFrameBuffer3DS2Input", "FB 3 B"},  // 6
    {"QRX4_XptFrameBuffer4Input", "FB 4"},  // 7
    {"QRX4_XptFrameBuffer4DS2Input", "FB 4 B"},  // 8
    {"QRX4_XptFrameBuffer5Input", "FB 5"},  // 9
    {"QRX4_XptFrameBuffer5DS2Input", "FB 5 B"},  // 10
    {"QRX4_XptFrameBuffer6Input", "FB 6"},  // 11
    {"QRX4_XptFrameBuffer6DS2Input", "FB 6 B"},  // 12
    {"QRX4_XptFrameBuffer7Input", "FB 7"},  // 13
    {"QRX4_XptFrameBuffer7DS2Input", "FB 7 B"},  // 14
    {"QRX4_XptFrameBuffer8Input", "FB 8"},  // 15
    {"QRX4_XptFrameBuffer8DS2Input", "FB 8 B"},  // 16
    {"QRX4_XptCSC1VidInput", "CSC 1 Vid"},  // 17
    {"QRX4_XptCSC1KeyInput", "CSC 1 Key"},  // 18
    {"QRX4_XptCSC2VidInput", "CSC 2 Vid"},  // 19
    {"QRX4_XptCSC2KeyInput", "CSC 2 Key"},  // 20
    {"QRX4_XptCSC3VidInput", "CSC 3 Vid"},  // 21
    {"QRX4_XptCSC3KeyInput", "CSC 3 Key"},  // 22
    {"QRX4_XptCSC4VidInput", "CSC 4 Vid"},  // 23
    {"QRX4_XptCSC4KeyInput", "CSC 4 Key"},  // 24
    {"QRX4_XptCSC5VidInput", "CSC 5 Vid"},  // 25
    {"QRX4_XptCSC5KeyInput", "CSC 5 Key"},  // 26
    {"QRX4_XptCSC6VidInput", "CSC 6 Vid"},  // 27
    {"QRX4_XptCSC6KeyInput", "CSC 6 Key"},  // 28
    {"QRX4_XptCSC7VidInput", "CSC 7 Vid"},  // 29
    {"QRX4_XptCSC7KeyInput", "CSC 7 Key"},  // 30
    {"QRX4_XptCSC8VidInput", "CSC 8 Vid"},  // 31
    {"QRX4_XptCSC8KeyInput", "CSC 8 Key"},  // 32
    {"QRX4_XptLUT1Input", "LUT 1"},  // 33
    {"QRX4_XptLUT2Input", "LUT 2"},  // 34
    {"QRX4_XptLUT3Input", "LUT 3"},  // 35
    {"QRX4_XptLUT4Input", "LUT 4"},  // 36
    {"QRX4_XptLUT5Input", "LUT 5"},  // 37
    {"QRX4_XptLUT6Input", "LUT 6"},  // 38
    {"QRX4_XptLUT7Input", "LUT 7"},  // 39
    {"QRX4_XptLUT8Input", "LUT 8"},  // 40
    {"QRX4_XptMultiLinkOut1Input", "ML Out 1"},  // 41
    {"QRX4_XptMultiLinkOut1InputDS2", "ML Out 1 DS2"},  // 42
    {"QRX4_XptMultiLinkOut2Input", "ML Out 2"},  // 43
    {"QRX4_XptMultiLinkOut2InputDS2", "ML Out 2 DS2"},  // 44
    {"QRX4_XptSDIOut1Input", "SDI Out 1"},  // 45
    {"QRX4_XptSDIOut1InputDS2", "SDI Out 1 DS2"},  // 46
    {"QRX4_XptSDIOut2Input", "SDI Out 2"},  // 47
    {"QRX4_XptSDIOut2InputDS2", "SDI Out 2 DS2"},  // 48
    {"QRX4_XptSDIOut3Input", "SDI Out 3"},  // 49
    {"QRX4_XptSDIOut3InputDS2", "SDI Out 3 DS2"},  // 50
    {"QRX4_XptSDIOut4Input", "SDI Out 4"},  // 51
    {"QRX4_XptSDIOut4InputDS2", "SDI Out 4 DS2"},  // 52
    {"QRX4_XptSDIOut5Input", "SDI Out 5"},  // 53
    {"QRX4_XptSDIOut5InputDS2", "SDI Out 5 DS2"},  // 54
    {"QRX4_XptSDIOut6Input", "SDI Out 6"},  // 55
    {"QRX4_XptSDIOut6InputDS2", "SDI Out 6 DS2"},  // 56
    {"QRX4_XptSDIOut7Input", "SDI Out 7"},  // 57
    {"QRX4_XptSDIOut7InputDS2", "SDI Out 7 DS2"},  // 58
    {"QRX4_XptSDIOut8Input", "SDI Out 8"},  // 59
    {"QRX4_XptSDIOut8InputDS2", "SDI Out 8 DS2"},  // 60
    {"QRX4_XptDualLinkIn1Input", "DL In 1"},  // 61
    {"QRX4_XptDualLinkIn1DSInput", "DL In 1 DS"},  // 62
    {"QRX4_XptDualLinkIn2Input", "DL In 2"},  // 63
    {"QRX4_XptDualLinkIn2DSInput", "DL In 2 DS"},  // 64
    {"QRX4_XptDualLinkIn3Input", "DL In 3"},  // 65
    {"QRX4_XptDualLinkIn3DSInput", "DL In 3 DS"},  // 66
    {"QRX4_XptDualLinkIn4Input", "DL In 4"},  // 67
    {"QRX4_XptDualLinkIn4DSInput", "DL In 4 DS"},  // 68
    {"QRX4_XptDualLinkIn5Input", "DL In 5"},  // 69
    {"QRX4_XptDualLinkIn5DSInput", "DL In 5 DS"},  // 70
    {"QRX4_XptDualLinkIn6Input", "DL In 6"},  // 71
    {"QRX4_XptDualLinkIn6DSInput", "DL In 6 DS"},  // 72
    {"QRX4_XptDualLinkIn7Input", "DL In 7"},  // 73
    {"QRX4_XptDualLinkIn7DSInput", "DL In 7 DS"},  // 74
    {"QRX4_XptDualLinkIn8Input", "DL In 8"},  // 75
    {"QRX4_XptDualLinkIn8DSInput", "DL In 8 DS"},  // 76
    {"QRX4_XptDualLinkOut1Input", "DL Out 1"},  // 77
    {"QRX4_XptDualLinkOut2Input", "DL Out 2"},  // 78
    {"QRX4_XptDualLinkOut3Input", "DL Out 3"},  // 79
    {"QRX4_XptDualLinkOut4Input", "DL Out 4"},  // 80
    {"QRX4_XptDualLinkOut5Input", "DL Out 5"},  // 81
    {"QRX4_XptDualLinkOut6Input", "DL Out 6"},  // 82
    {"QRX4_XptDualLinkOut7Input", "DL Out 7"},  // 83
    {"QRX4_XptDualLinkOut8Input", "DL Out 8"},  // 84
    {"QRX4_XptMixer1BGKeyInput", "Mixer 1 BG Key"},  // 85
    {"QRX4_XptMixer1BGVidInput", "Mixer 1 BG Vid"},  // 86
    {"QRX4_XptMixer1FGKeyInput", "Mixer 1 FG Key"},  // 87
    {"QRX4_XptMixer1FGVidInput", "Mixer 1 FG Vid"},  // 88
    {"QRX4_XptMixer2BGKeyInput", "Mixer 2 BG Key"},  // 89
    {"QRX4_XptMixer2BGVidInput", "Mixer 2 BG Vid"},  // 90
    {"QRX4_XptMixer2FGKeyInput", "Mixer 2 FG Key"},  // 91
    {"QRX4_XptMixer2FGVidInput", "Mixer 2 FG Vid"},  // 92
    {"QRX4_XptMixer3BGKeyInput", "Mixer 3 BG Key"},  // 93
    {"QRX4_XptMixer3BGVidInput", "Mixer 3 BG Vid"},  // 94
    {"QRX4_XptMixer3FGKeyInput", "Mixer 3 FG Key"},  // 95
    {"QRX4_XptMixer3FGVidInput", "Mixer 3 FG Vid"},  // 96
    {"QRX4_XptMixer4BGKeyInput", "Mixer 4 BG Key"},  // 97
    {"QRX4_XptMixer4BGVidInput", "Mixer 4 BG Vid"},  // 98
    {"QRX4_XptMixer4FGKeyInput", "Mixer 4 FG Key"},  // 99
    {"QRX4_XptMixer4FGVidInput", "Mixer 4 FG Vid"},  // 100
    {"QRX4_XptHDMIOutInput", "HDMI Out"},  // 101
    {"QRX4_XptHDMIOutQ2Input", "HDMI Out Q2"},  // 102
    {"QRX4_XptHDMIOutQ3Input", "HDMI Out Q3"},  // 103
    {"QRX4_XptHDMIOutQ4Input", "HDMI Out Q4"},  // 104
    {"QRX4_Xpt4KDCQ1Input", "4K DownConv Q1"},  // 105
    {"QRX4_Xpt4KDCQ2Input", "4K DownConv Q2"},  // 106
    {"QRX4_Xpt4KDCQ3Input", "4K DownConv Q3"},  // 107
    {"QRX4_Xpt4KDCQ4Input", "4K DownConv Q4"},  // 108
    {"QRX4_Xpt425Mux1AInput", "425Mux 1A"},  // 109
    {"QRX4_Xpt425Mux1BInput", "425Mux 1B"},  // 110
    {"QRX4_Xpt425Mux2AInput", "425Mux 2A"},  // 111
    {"QRX4_Xpt425Mux2BInput", "425Mux 2B"},  // 112
    {"QRX4_Xpt425Mux3AInput", "425Mux 3A"},  // 113
    {"QRX4_Xpt425Mux3BInput", "425Mux 3B"},  // 114
    {"QRX4_Xpt425Mux4AInput", "425Mux 4A"},  // 115
    {"QRX4_Xpt425Mux4BInput", "425Mux 4B"},  // 116
    {"QRX4_XptAnalogOutInput", "Analog Out"},  // 117
    {"QRX4_Xpt3DLUT1Input", "3D LUT 1"},  // 118
    {"QRX4_XptAnalogOutCompositeOut", "Analog Composite Out"},  // 119
    {"QRX4_XptStereoLeftInput", "Stereo Left"},  // 120
    {"QRX4_XptStereoRightInput", "Stereo Right"},  // 121
    {"QRX4_XptProAmpInput", "Pro Amp"},  // 122
    {"QRX4_XptIICT1Input", "IICT1"},  // 123
    {"QRX4_XptWaterMarker1Input", "Water Marker 1"},  // 124
    {"QRX4_XptWaterMarker2Input", "Water Marker 2"},  // 125
    {"QRX4_XptUpdateRegister", "Update Register"},  // 126
    {"QRX4_XptOEInput", "OE"},  // 127
    {"QRX4_XptCompressionModInput", "Compression Module"},  // 128
    {"QRX4_XptConversionModInput", "Conversion Module"},  // 129
    {"QRX4_XptCSC1KeyFromInput2", "CSC 1 Key From In 2"},  // 130
    {"QRX4_XptFrameSync2Input", "FrameSync2"},  // 131
    {"QRX4_XptFrameSync1Input", "FrameSync1"},  // 132
};

// Row position is the only link between a value and its texts; the numbers in the trailing
// comments are not checked by the compiler. A new name therefore replaces the null row at its
// value instead of being inserted, which would shift the rows after it. Where a source has both a
// YUV or unmarked row and an RGB row, the RGB one lies 128 higher: FB 1 YUV is 8 and FB 1 RGB is
// 136. Key outputs have no RGB row, so 14 is CSC 1 Key YUV while 142 is null. The last eight rows,
// 256 to 263, need more than 8 bits.
const QRX4TextPair kOutputCrosspointTexts[264] = {
    {"QRX4_XptBlack", "Black"},  // 0
    {"QRX4_XptSDIIn1", "SDI In 1"},  // 1
    {"QRX4_XptSDIIn2", "SDI In 2"},  // 2
    {nullptr, nullptr},  // 3
    {"QRX4_XptLUT1YUV", "LUT 1 YUV"},  // 4
    {"QRX4_XptCSC1VidYUV", "CSC 1 Vid YUV"},  // 5
    {"QRX4_XptConversionModule", "Conversion Module"},  // 6
    {"QRX4_XptCompressionModule", "Compression Module"},  // 7
    {"QRX4_XptFrameBuffer1YUV", "FB 1 YUV"},  // 8
    {"QRX4_XptFrameSync1YUV", "FrameSync 1 YUV"},  // 9
    {"QRX4_XptFrameSync2YUV", "FrameSync 2 YUV"},  // 10
    {"QRX4_XptDuallinkOut1", "DL Out 1"},  // 11
    {"QRX4_XptAlphaOut", "Alpha Out"},  // 12
    {nullptr, nullptr},  // 13
    {"QRX4_XptCSC1KeyYUV", "CSC 1 Key YUV"},  // 14
    {"QRX4_XptFrameBuffer2YUV", "FB 2 YUV"},  // 15
    {"QRX4_XptCSC2VidYUV", "CSC 2 Vid YUV"},  // 16
    {"QRX4_XptCSC2KeyYUV", "CSC 2 Key YUV"},  // 17
    {"QRX4_XptMixer1VidYUV", "Mixer 1 Vid YUV"},  // 18
    {"QRX4_XptMixer1KeyYUV", "Mixer 1 Key YUV"},  // 19
    {"QRX4_XptMultiLinkOut1DS1", "Multi-Link Out 1 DS1"},  // 20
    {"QRX4_XptMultiLinkOut1DS2", "Multi-Link Out 1 DS2"},  // 21
    {"QRX4_XptAnalogIn", "Analog In"},  // 22
    {"QRX4_XptHDMIIn1", "HDMI In 1"},  // 23
    {"QRX4_XptMultiLinkOut1DS3", "Multi-Link Out 1 DS3"},  // 24
    {"QRX4_XptMultiLinkOut1DS4", "Multi-Link Out 1 DS4"},  // 25
    {"QRX4_XptMultiLinkOut2DS1", "Multi-Link Out 2 DS1"},  // 26
    {"QRX4_XptMultiLinkOut2DS2", "Multi-Link Out 2 DS2"},  // 27
    {"QRX4_XptDuallinkOut2", "DL Out 2"},  // 28
    {"QRX4_XptTestPatternYUV", "Test Pattern YUV"},  // 29
    {"QRX4_XptSDIIn1DS2", "SDI In 1 DS2"},  // 30
    {"QRX4_XptSDIIn2DS2", "SDI In 2 DS2"},  // 31
    {"QRX4_XptMixer2VidYUV", "Mixer 2 Vid YUV"},  // 32
    {"QRX4_XptMixer2KeyYUV", "Mixer 2 Key YUV"},  // 33
    {"QRX4_XptOEOutYUV", "OE Out YUV"},  // 34
    {"QRX4_XptStereoCompressorOut", "Stereo Compressor Out"},  // 35
    {"QRX4_XptFrameBuffer3YUV", "FB 3 YUV"},  // 36
    {"QRX4_XptFrameBuffer4YUV", "FB 4 YUV"},  // 37
    {"QRX4_XptDuallinkOut1DS2", "DL Out 1 DS2"},  // 38
    {"QRX4_XptDuallinkOut2DS2", "DL Out 2 DS2"},  // 39
    {nullptr, nullptr},  // 40
    {nullptr, nullptr},  // 41
    {nullptr, nullptr},  // 42
    {nullptr, nullptr},  // 43
    {"QRX4_XptCSC5VidYUV", "CSC 5 Vid YUV"},  // 44
    {"QRX4_XptCSC5KeyYUV", "CSC 5 Key YUV"},  // 45
    {"QRX4_XptMultiLinkOut2DS3", "Multi-Link Out 2 DS3"},  // 46
    {"QRX4_XptMultiLinkOut2DS4", "Multi-Link Out 2 DS4"},  // 47
    {"QRX4_XptSDIIn3", "SDI In 3"},  // 48
    {"QRX4_XptSDIIn4", "SDI In 4"},  // 49
    {"QRX4_XptSDIIn3DS2", "SDI In 3 DS2"},  // 50
    {"QRX4_XptSDIIn4DS2", "SDI In 4 DS2"},  // 51
    {nullptr, nullptr},  // 52
    {nullptr, nullptr},  // 53
    {"QRX4_XptDuallinkOut3", "DL Out 3"},  // 54
    {"QRX4_XptDuallinkOut3DS2", "DL Out 3 DS2"},  // 55
    {"QRX4_XptDuallinkOut4", "DL Out 4"},  // 56
    {"QRX4_XptDuallinkOut4DS2", "DL Out 4 DS2"},  // 57
    {"QRX4_XptCSC3VidYUV", "CSC 3 Vid YUV"},  // 58
    {"QRX4_XptCSC3KeyYUV", "CSC 3 Key YUV"},  // 59
    {"QRX4_XptCSC4VidYUV", "CSC 4 Vid YUV"},  // 60
    {"QRX4_XptCSC4KeyYUV", "CSC 4 Key YUV"},  // 61
    {"QRX4_XptDuallinkOut5", "DL Out 5"},  // 62
    {"QRX4_XptDuallinkOut5DS2", "DL Out 5 DS2"},  // 63
    {"QRX4_Xpt3DLUT1YUV", "3D LUT 1 YUV"},  // 64
    {"QRX4_XptHDMIIn1Q2", "HDMI In 1 Q2"},  // 65
    {"QRX4_XptHDMIIn1Q3", "HDMI In 1 Q3"},  // 66
    {"QRX4_XptHDMIIn1Q4", "HDMI In 1 Q4"},  // 67
    {"QRX4_Xpt4KDownConverterOut", "4K DownConv Out"},  // 68
    {"QRX4_XptSDIIn5", "SDI In 5"},  // 69
    {"QRX4_XptSDIIn6", "SDI In 6"},  // 70
    {"QRX4_XptSDIIn5DS2", "SDI In 5 DS2"},  // 71
    {"QRX4_XptSDIIn6DS2", "SDI In 6 DS2"},  // 72
    {"QRX4_XptSDIIn7", "SDI In 7"},  // 73
    {"QRX4_XptSDIIn8", "SDI In 8"},  // 74
    {"QRX4_XptSDIIn7DS2", "SDI In 7 DS2"},  // 75
    {"QRX4_XptSDIIn8DS2", "SDI In 8 DS2"},  // 76
    {nullptr, nullptr},  // 77
    {nullptr, nullptr},  // 78
    {nullptr, nullptr},  // 79
    {nullptr, nullptr},  // 80
    {"QRX4_XptFrameBuffer5YUV", "FB 5 YUV"},  // 81
    {"QRX4_XptFrameBuffer6YUV", "FB 6 YUV"},  // 82
    {"QRX4_XptFrameBuffer7YUV", "FB 7 YUV"},  // 83
    {"QRX4_XptFrameBuffer8YUV", "FB 8 YUV"},  // 84
    {"QRX4_XptMixer3VidYUV", "Mixer 3 Vid YUV"},  // 85
    {"QRX4_XptMixer3KeyYUV", "Mixer 3 Key YUV"},  // 86
    {"QRX4_XptMixer4VidYUV", "Mixer 4 Vid YUV"},  // 87
    {"QRX4_XptMixer4KeyYUV", "Mixer 4 Key YUV"},  // 88
    {"QRX4_XptCSC6VidYUV", "CSC 6 Vid YUV"},  // 89
    {"QRX4_XptCSC6KeyYUV", "CSC 6 Key YUV"},  // 90
    {"QRX4_XptCSC7VidYUV", "CSC 7 Vid YUV"},  // 91
    {"QRX4_XptCSC7KeyYUV", "CSC 7 Key YUV"},  // 92
    {"QRX4_XptCSC8VidYUV", "CSC 8 Vid YUV"},  // 93
    {"QRX4_XptCSC8KeyYUV", "CSC 8 Key YUV"},  // 94
    {nullptr, nullptr},  // 95
    {nullptr, nullptr},  // 96
    {nullptr, nullptr},  // 97
    {"QRX4_XptDuallinkOut6", "DL Out 6"},  // 98
    {"QRX4_XptDuallinkOut6DS2", "DL Out 6 DS2"},  // 99
    {"QRX4_XptDuallinkOut7", "DL Out 7"},  // 100
    {"QRX4_XptDuallinkOut7DS2", "DL Out 7 DS2"},  // 101
    {"QRX4_XptDuallinkOut8", "DL Out 8"},  // 102
    {"QRX4_XptDuallinkOut8DS2", "DL Out 8 DS2"},  // 103
    {"QRX4_Xpt425Mux1AYUV", "425Mux 1a YUV"},  // 104
    {"QRX4_Xpt425Mux1BYUV", "425Mux 1b YUV"},  // 105
    {"QRX4_Xpt425Mux2AYUV", "425Mux 2a YUV"},  // 106
    {"QRX4_Xpt425Mux2BYUV", "425Mux 2b YUV"},  // 107
    {"QRX4_Xpt425Mux3AYUV", "425Mux 3a YUV"},  // 108
    {"QRX4_Xpt425Mux3BYUV", "425Mux 3b YUV"},  // 109
    {"QRX4_Xpt425Mux4AYUV", "425Mux 4a YUV"},  // 110
    {"QRX4_Xpt425Mux4BYUV", "425Mux 4b YUV"},  // 111
    {"QRX4_XptFrameBuffer1_DS2YUV", "FB 1 DS2 YUV"},  // 112
    {"QRX4_XptFrameBuffer2_DS2YUV", "FB 2 DS2 YUV"},  // 113
    {"QRX4_XptFrameBuffer3_DS2YUV", "FB 3 DS2 YUV"},  // 114
    {"QRX4_XptFrameBuffer4_DS2YUV", "FB 4 DS2 YUV"},  // 115
    {"QRX4_XptFrameBuffer5_DS2YUV", "FB 5 DS2 YUV"},  // 116
    {"QRX4_XptFrameBuffer6_DS2YUV", "FB 6 DS2 YUV"},  // 117
    {"QRX4_XptFrameBuffer7_DS2YUV", "FB 7 DS2 YUV"},  // 118
    {"QRX4_XptFrameBuffer8_DS2YUV", "FB 8 DS2 YUV"},  // 119
    {"QRX4_XptHDMIIn2", "HDMI In 2"},  // 120
    {"QRX4_XptHDMIIn2Q2", "HDMI In 2 Q2"},  // 121
    {"QRX4_XptHDMIIn2Q3", "HDMI In 2 Q3"},  // 122
    {"QRX4_XptHDMIIn2Q4", "HDMI In 2 Q4"},  // 123
    {"QRX4_XptHDMIIn3", "HDMI In 3"},  // 124
    {"QRX4_XptHDMIIn4", "HDMI In 4"},  // 125
    {nullptr, nullptr},  // 126
    {nullptr, nullptr},  // 127
    {nullptr, nullptr},  // 128
    {nullptr, nullptr},  // 129
    {nullptr, nullptr},  // 130
    {"QRX4_XptDuallinkIn1", "DL In 1"},  // 131
    {"QRX4_XptLUT1Out", "LUT 1"},  // 132
    {"QRX4_XptCSC1VidRGB", "CSC 1 Vid RGB"},  // 133
    {nullptr, nullptr},  // 134
    {nullptr, nullptr},  // 135
    {"QRX4_XptFrameBuffer1RGB", "FB 1 RGB"},  // 136
    {"QRX4_XptFrameSync1RGB", "FrameSync 1 RGB"},  // 137
    {"QRX4_XptFrameSync2RGB", "FrameSync 2 RGB"},  // 138
    {nullptr, nullptr},  // 139
    {nullptr, nullptr},  // 140
    {"QRX4_XptLUT2Out", "LUT 2"},  // 141
    {nullptr, nullptr},  // 142
    {"QRX4_XptFrameBuffer2RGB", "FB 2 RGB"},  // 143
    {"QRX4_XptCSC2VidRGB", "CSC 2 Vid RGB"},  // 144
    {nullptr, nullptr},  // 145
    {"QRX4_XptMixer1VidRGB", "Mixer 1 Vid RGB"},  // 146
    {nullptr, nullptr},  // 147
    {"QRX4_XptWaterMarkerRGB", "WaterMarker 1 RGB"},  // 148
    {"QRX4_XptIICTRGB", "IICT RGB"},  // 149
    {nullptr, nullptr},  // 150
    {"QRX4_XptHDMIIn1RGB", "HDMI In 1 RGB"},  // 151
    {nullptr, nullptr},  // 152
    {nullptr, nullptr},  // 153
    {"QRX4_XptWaterMarker2RGB", "WaterMarker 2 RGB"},  // 154
    {"QRX4_XptIICT2RGB", "IICT 2 RGB"},  // 155
    {nullptr, nullptr},  // 156
    {nullptr, nullptr},  // 157
    {nullptr, nullptr},  // 158
    {nullptr, nullptr},  // 159
    {"QRX4_XptMixer2VidRGB", "Mixer 2 Vid RGB"},  // 160
    {nullptr, nullptr},  // 161
    {"QRX4_XptOEOutRGB", "OE Out RGB"},  // 162
    {nullptr, nullptr},  // 163
    {"QRX4_XptFrameBuffer3RGB", "FB 3 RGB"},  // 164
    {"QRX4_XptFrameBuffer4RGB", "FB 4 RGB"},  // 165
    {nullptr, nullptr},  // 166
    {nullptr, nullptr},  // 167
    {"QRX4_XptDuallinkIn2", "DL In 2"},  // 168
    {"QRX4_XptLUT3Out", "LUT 3"},  // 169
    {"QRX4_XptLUT4Out", "LUT 4"},  // 170
    {"QRX4_XptLUT5Out", "LUT 5"},  // 171
    {"QRX4_XptCSC5VidRGB", "CSC 5 Vid RGB"},  // 172
    {nullptr, nullptr},  // 173
    {nullptr, nullptr},  // 174
    {nullptr, nullptr},  // 175
    {nullptr, nullptr},  // 176
    {nullptr, nullptr},  // 177
    {nullptr, nullptr},  // 178
    {nullptr, nullptr},  // 179
    {"QRX4_XptDuallinkIn3", "DL In 3"},  // 180
    {"QRX4_XptDuallinkIn4", "DL In 4"},  // 181
    {nullptr, nullptr},  // 182
    {nullptr, nullptr},  // 183
    {nullptr, nullptr},  // 184
    {nullptr, nullptr},  // 185
    {"QRX4_XptCSC3VidRGB", "CSC 3 Vid RGB"},  // 186
    {nullptr, nullptr},  // 187
    {"QRX4_XptCSC4VidRGB", "CSC 4 Vid RGB"},  // 188
    {nullptr, nullptr},  // 189
    {nullptr, nullptr},  // 190
    {nullptr, nullptr},  // 191
    {"QRX4_Xpt3DLUT1RGB", "3D LUT 1 RGB"},  // 192
    {"QRX4_XptHDMIIn1Q2RGB", "HDMI In 1 Q2 RGB"},  // 193
    {"QRX4_XptHDMIIn1Q3RGB", "HDMI In 1 Q3 RGB"},  // 194
    {"QRX4_XptHDMIIn1Q4RGB", "HDMI In 1 Q4 RGB"},  // 195
    {"QRX4_Xpt4KDownConverterOutRGB", "4K DownConv Out RGB"},  // 196
    {nullptr, nullptr},  // 197
    {nullptr, nullptr},  // 198
    {nullptr, nullptr},  // 199
    {nullptr, nullptr},  // 200
    {nullptr, nullptr},  // 201
    {nullptr, nullptr},  // 202
    {nullptr, nullptr},  // 203
    {nullptr, nullptr},  // 204
    {"QRX4_XptDuallinkIn5", "DL In 5"},  // 205
    {"QRX4_XptDuallinkIn6", "DL In 6"},  // 206
    {"QRX4_XptDuallinkIn7", "DL In 7"},  // 207
    {"QRX4_XptDuallinkIn8", "DL In 8"},  // 208
    {"QRX4_XptFrameBuffer5RGB", "FB 5 RGB"},  // 209
    {"QRX4_XptFrameBuffer6RGB", "FB 6 RGB"},  // 210
    {"QRX4_XptFrameBuffer7RGB", "FB 7 RGB"},  // 211
    {"QRX4_XptFrameBuffer8RGB", "FB 8 RGB"},  // 212
    {"QRX4_XptMixer3VidRGB", "Mixer 3 Vid RGB"},  // 213
    {nullptr, nullptr},  // 214
    {"QRX4_XptMixer4VidRGB", "Mixer 4 Vid RGB"},  // 215
    {nullptr, nullptr},  // 216
    {"QRX4_XptCSC6VidRGB", "CSC 6 Vid RGB"},  // 217
    {nullptr, nullptr},  // 218
    {"QRX4_XptCSC7VidRGB", "CSC 7 Vid RGB"},  // 219
    {nullptr, nullptr},  // 220
    {"QRX4_XptCSC8VidRGB", "CSC 8 Vid RGB"},  // 221
    {nullptr, nullptr},  // 222
    {"QRX4_XptLUT6Out", "LUT 6"},  // 223
    {"QRX4_XptLUT7Out", "LUT 7"},  // 224
    {"QRX4_XptLUT8Out", "LUT 8"},  // 225
    {nullptr, nullptr},  // 226
    {nullptr, nullptr},  // 227
    {nullptr, nullptr},  // 228
    {nullptr, nullptr},  // 229
    {nullptr, nullptr},  // 230
    {nullptr, nullptr},  // 231
    {"QRX4_Xpt425Mux1ARGB", "425Mux 1a RGB"},  // 232
    {"QRX4_Xpt425Mux1BRGB", "425Mux 1b RGB"},  // 233
    {"QRX4_Xpt425Mux2ARGB", "425Mux 2a RGB"},  // 234
    {"QRX4_Xpt425Mux2BRGB", "425Mux 2b RGB"},  // 235
    {"QRX4_Xpt425Mux3ARGB", "425Mux 3a RGB"},  // 236
    {"QRX4_Xpt425Mux3BRGB", "425Mux 3b RGB"},  // 237
    {"QRX4_Xpt425Mux4ARGB", "425Mux 4a RGB"},  // 238
    {"QRX4_Xpt425Mux4BRGB", "425Mux 4b RGB"},  // 239
    {"QRX4_XptFrameBuffer1_DS2RGB", "FB 1 DS2 RGB"},  // 240
    {"QRX4_XptFrameBuffer2_DS2RGB", "FB 2 DS2 RGB"},  // 241
    {"QRX4_XptFrameBuffer3_DS2RGB", "FB 3 DS2 RGB"},  // 242
    {"QRX4_XptFrameBuffer4_DS2RGB", "FB 4 DS2 RGB"},  // 243
    {"QRX4_XptFrameBuffer5_DS2RGB", "FB 5 DS2 RGB"},  // 244
    {"QRX4_XptFrameBuffer6_DS2RGB", "FB 6 DS2 RGB"},  // 245
    {"QRX4_XptFrameBuffer7_DS2RGB", "FB 7 DS2 RGB"},  // 246
    {"QRX4_XptFrameBuffer8_DS2RGB", "FB 8 DS2 RGB"},  // 247
    {"QRX4_XptHDMIIn2RGB", "HDMI In 2 RGB"},  // 248
    {"QRX4_XptHDMIIn2Q2RGB", "HDMI In 2 Q2 RGB"},  // 249
    {"QRX4_XptHDMIIn2Q3RGB", "HDMI In 2 Q3 RGB"},  // 250
    {"QRX4_XptHDMIIn2Q4RGB", "HDMI In 2 Q4 RGB"},  // 251
    {"QRX4_XptHDMIIn3RGB", "HDMI In 3 RGB"},  // 252
    {"QRX4_XptHDMIIn4RGB", "HDMI In 4 RGB"},  // 253
    {nullptr, nullptr},  // 254
    {"QRX4_XptRuntimeCalc", "Runtime Calc"},  // 255
    {"QRX4_XptDuallinkIn1DS2", "DL In 1 DS2"},  // 256
    {"QRX4_XptDuallinkIn2DS2", "DL In 2 DS2"},  // 257
    {"QRX4_XptDuallinkIn3DS2", "DL In 3 DS2"},  // 258
    {"QRX4_XptDuallinkIn4DS2", "DL In 4 DS2"},  // 259
    {"QRX4_XptDuallinkIn5DS2", "DL In 5 DS2"},  // 260
    {"QRX4_XptDuallinkIn6DS2", "DL In 6 DS2"},  // 261
    {"QRX4_XptDuallinkIn7DS2", "DL In 7 DS2"},  // 262
    {"QRX4_XptDuallinkIn8DS2", "DL In 8 DS2"},  // 263
};

// Every row has text here, and the last one, 117, carries question marks in both forms. Widgets of
// one family are not always adjacent: FB1 to FB4 are 0 to 3, but FB5 to FB8 are 88 to 91, so a
// value cannot be computed from a widget's number within its family. Generations of a block are
// separate widgets: DLIn1 is 24 and DLv2In1 is 25. The two texts can differ in more than length,
// as with row 8, where the identifier says FrameSync1 and the label WZ1, so neither text can be
// derived from the other.
const QRX4TextPair kWidgetTexts[118] = {
    {"QRX4_WgtFrameBuffer1", "FB1"},  // 0
    {"QRX4_WgtFrameBuffer2", "FB2"},  // 1
    {"QRX4_WgtFrameBuffer3", "FB3"},  // 2
    {"QRX4_WgtFrameBuffer4", "FB4"},  // 3
    {"QRX4_WgtCSC1", "CSC1"},  // 4
    {"QRX4_WgtCSC2", "CSC2"},  // 5
    {"QRX4_WgtLUT1", "LUT1"},  // 6
    {"QRX4_WgtLUT2", "LUT2"},  // 7
    {"QRX4_WgtFrameSync1", "WZ1"},  // 8
    {"QRX4_WgtFrameSync2", "WZ2"},  // 9
    {"QRX4_WgtSDIIn1", "SDIIn1"},  // 10
    {"QRX4_WgtSDIIn2", "SDIIn2"},  // 11
    {"QRX4_Wgt3GSDIIn1", "3GSDIIn1"},  // 12
    {"QRX4_Wgt3GSDIIn2", "3GSDIIn2"},  // 13
    {"QRX4_Wgt3GSDIIn3", "3GSDIIn3"},  // 14
    {"QRX4_Wgt3GSDIIn4", "3GSDIIn4"},  // 15
    {"QRX4_WgtSDIOut1", "SDIOut1"},  // 16
    {"QRX4_WgtSDIOut2", "SDIOut2"},  // 17
    {"QRX4_WgtSDIOut3", "SDIOut3"},  // 18
    {"QRX4_WgtSDIOut4", "SDIOut4"},  // 19
    {"QRX4_Wgt3GSDIOut1", "3GSDIOut1"},  // 20
    {"QRX4_Wgt3GSDIOut2", "3GSDIOut2"},  // 21
    {"QRX4_Wgt3GSDIOut3", "3GSDIOut3"},  // 22
    {"QRX4_Wgt3GSDIOut4", "3GSDIOut4"},  // 23
    {"QRX4_WgtDualLinkIn1", "DLIn1"},  // 24
    {"QRX4_WgtDualLinkV2In1", "DLv2In1"},  // 25
    {"QRX4_WgtDualLinkV2In2", "DLv2In2"},  // 26
    {"QRX4_WgtDualLinkOut1", "DLOut1"},  // 27
    {"QRX4_WgtDualLinkOut2", "DLOut2"},  // 28
    {"QRX4_WgtDualLinkV2Out1", "DLv2Out1"},  // 29
    {"QRX4_WgtDualLinkV2Out2", "DLv2Out2"},  // 30
    {"QRX4_WgtAnalogIn1", "AnlgIn1"},  // 31
    {"QRX4_WgtAnalogOut1", "AnlgOut1"},  // 32
    {"QRX4_WgtAnalogCompositeOut1", "AnlgCompOut1"},  // 33
    {"QRX4_WgtHDMIIn1", "HDMIIn1"},  // 34
    {"QRX4_WgtHDMIOut1", "HDMIOut1"},  // 35
    {"QRX4_WgtUpDownConverter1", "UDC1"},  // 36
    {"QRX4_WgtUpDownConverter2", "UDC2"},  // 37
    {"QRX4_WgtMixer1", "Mixer1"},  // 38
    {"QRX4_WgtCompression1", "Compress1"},  // 39
    {"QRX4_WgtProcAmp1", "ProcAmp1"},  // 40
    {"QRX4_WgtWaterMarker1", "WaterMrkr1"},  // 41
    {"QRX4_WgtWaterMarker2", "WaterMrkr2"},  // 42
    {"QRX4_WgtIICT1", "IICT1"},  // 43
    {"QRX4_WgtIICT2", "IICT2"},  // 44
    {"QRX4_WgtTestPattern1", "TestPat1"},  // 45
    {"QRX4_WgtGenLock", "GenLock"},  // 46
    {"QRX4_WgtDCIMixer1", "DCIMixer1"},  // 47
    {"QRX4_WgtMixer2", "Mixer2"},  // 48
    {"QRX4_WgtStereoCompressor", "StereoComp"},  // 49
    {"QRX4_WgtLUT3", "LUT3"},  // 50
    {"QRX4_WgtLUT4", "LUT4"},  // 51
    {"QRX4_WgtDualLinkV2In3", "DLv2In3"},  // 52
    {"QRX4_WgtDualLinkV2In4", "DLv2In4"},  // 53
    {"QRX4_WgtDualLinkV2Out3", "DLv2Out3"},  // 54
    {"QRX4_WgtDualLinkV2Out4", "DLv2Out4"},  // 55
    {"QRX4_WgtCSC3", "CSC3"},  // 56
    {"QRX4_WgtCSC4", "CSC4"},  // 57
    {"QRX4_WgtHDMIIn1v2", "HDMIv2In1"},  // 58
    {"QRX4_WgtHDMIOut1v2", "HDMIv2Out1"},  // 59
    {"QRX4_WgtSDIMonOut1", "SDIMonOut1"},  // 60
    {"QRX4_WgtCSC5", "CSC5"},  // 61
    {"QRX4_WgtLUT5", "LUT5"},  // 62
    {"QRX4_WgtDualLinkV2Out5", "DLv2Out5"},  // 63
    {"QRX4_Wgt4KDownConverter", "4KDC"},  // 64
    {"QRX4_Wgt3GSDIIn5", "3GSDIIn5"},  // 65
    {"QRX4_Wgt3GSDIIn6", "3GSDIIn6"},  // 66
    {"QRX4_Wgt3GSDIIn7", "3GSDIIn7"},  // 67
    {"QRX4_Wgt3GSDIIn8", "3GSDIIn8"},  // 68
    {"QRX4_Wgt3GSDIOut5", "3GSDIOut5"},  // 69
    {"QRX4_Wgt3GSDIOut6", "3GSDIOut6"},  // 70
    {"QRX4_Wgt3GSDIOut7", "3GSDIOut7"},  // 71
    {"QRX4_Wgt3GSDIOut8", "3GSDIOut8"},  // 72
    {"QRX4_WgtDualLinkV2In5", "DLv2In5"},  // 73
    {"QRX4_WgtDualLinkV2In6", "DLv2In6"},  // 74
    {"QRX4_WgtDualLinkV2In7", "DLv2In7"},  // 75
    {"QRX4_WgtDualLinkV2In8", "DLv2In8"},  // 76
    {"QRX4_WgtDualLinkV2Out6", "DLv2Out6"},  // 77
    {"QRX4_WgtDualLinkV2Out7", "DLv2Out7"},  // 78
    {"QRX4_WgtDualLinkV2Out8", "DLv2Out8"},  // 79
    {"QRX4_WgtCSC6", "CSC6"},  // 80
    {"QRX4_WgtCSC7", "CSC7"},  // 81
    {"QRX4_WgtCSC8", "CSC8"},  // 82
    {"QRX4_WgtLUT6", "LUT6"},  // 83
    {"QRX4_WgtLUT7", "LUT7"},  // 84
    {"QRX4_WgtLUT8", "LUT8"},  // 85
    {"QRX4_WgtMixer3", "Mixer3"},  // 86
    {"QRX4_WgtMixer4", "Mixer4"},  // 87
    {"QRX4_WgtFrameBuffer5", "FB5"},  // 88
    {"QRX4_WgtFrameBuffer6", "FB6"},  // 89
    {"QRX4_WgtFrameBuffer7", "FB7"},  // 90
    {"QRX4_WgtFrameBuffer8", "FB8"},  // 91
    {"QRX4_WgtHDMIIn1v3", "HDMIv3In1"},  // 92
    {"QRX4_WgtHDMIOut1v3", "HDMIv3Out1"},  // 93
    {"QRX4_Wgt425Mux1", "425Mux1"},  // 94
    {"QRX4_Wgt425Mux2", "425Mux2"},  // 95
    {"QRX4_Wgt425Mux3", "425Mux3"},  // 96
    {"QRX4_Wgt425Mux4", "425Mux4"},  // 97
    {"QRX4_Wgt12GSDIIn1", "12GSDIIn1"},  // 98
    {"QRX4_Wgt12GSDIIn2", "12GSDIIn2"},  // 99
    {"QRX4_Wgt12GSDIIn3", "12GSDIIn3"},  // 100
    {"QRX4_Wgt12GSDIIn4", "12GSDIIn4"},  // 101
    {"QRX4_Wgt12GSDIOut1", "12GSDIOut1"},  // 102
    {"QRX4_Wgt12GSDIOut2", "12GSDIOut2"},  // 103
    {"QRX4_Wgt12GSDIOut3", "12GSDIOut3"},  // 104
    {"QRX4_Wgt12GSDIOut4", "12GSDIOut4"},  // 105
    {"QRX4_WgtHDMIIn1v4", "HDMIv4In1"},  // 106
    {"QRX4_WgtHDMIIn2v4", "HDMIv4In2"},  // 107
    {"QRX4_WgtHDMIIn3v4", "HDMIv4In3"},  // 108
    {"QRX4_WgtHDMIIn4v4", "HDMIv4In4"},  // 109
    {"QRX4_WgtHDMIOut1v4", "HDMIv4Out1"},  // 110
    {"QRX4_WgtHDMIOut1v5", "HDMIv5Out1"},  // 111
    {"QRX4_WgtMultiLinkOut1", "MultiLinkOut1"},  // 112
    {"QRX4_Wgt3DLUT1", "3DLUT1"},  // 113
    {"QRX4_WgtMultiLinkOut2", "MultiLinkOut2"},  // 114
    {"QRX4_WgtOE1", "OE1"},  // 115
    {"QRX4_WgtHDMIIn1v5", "HDMIv5In1"},  // 116
    {"???", "???"},  // 117
};

}  // namespace

// The input numbers run in family blocks whose inner order differs, so take a neighbour's number
// from the table and not by analogy. CSC blocks put video before key (17, then 18), while mixer
// blocks put key before video (85, then 86). Frame buffers take two values each, FB n at 2n - 1
// and its B input at 2n, so FB 3 is 5 and FB 3 B is 6. The frame syncs at the end run backwards,
// with FrameSync2 at 131 and FrameSync1 at 132. Value 0 has no name here, although 0 is Black
// among the outputs.
std::string QRX4InputCrosspointIDToString(QRX4InputCrosspointID value, bool compact) {
    // The invalid marker -1 has no table row, so its two texts are written out here. This test has
    // to stay ahead of the general negative test below; the other way round, -1 would give an
    // empty string and neither of these texts could be returned. The short form equals the label
    // of widget row 117, so this text alone does not tell which kind of number was converted. Both
    // literals decay to const char* in the conditional, and the std::string is built from the
    // chosen one on return.
    if (value == -1)
        return compact ? "???" : "QRX4_INPUT_CROSSPOINT_INVALID";
    // Negative values other than -1 end here with an empty string, whichever form was asked for.
    // They must not reach the cast below, because conversion to an unsigned type wraps modulo 2 to
    // the 32nd: -2 would become 4294967294 and be passed on as a row index. A caller that wants to
    // show something for such a number has to handle the empty result itself.
    if (value < 0)
        return std::string();
    // The value is zero or more at this point, so the cast keeps it unchanged. The count 133
    // repeats the array's declared bound and covers rows 0 to 132; change both together when the
    // table grows. An initializer list longer than the bound does not compile, but a shorter one
    // does, and the rows left over at the end are then filled with null pointers. As an example,
    // 33 selects the row with QRX4_XptLUT1Input and LUT 1, while 0 selects the row whose two texts
    // are null.
    return QRX4TextPair::Pick(kInputCrosspointTexts, 133, static_cast<uint32_t>(value), compact);
}

// Short labels are not unique across the two crosspoint tables, so text shown or stored without
// its kind can be ambiguous: LUT 1 is output 132 and also input 33, and DL In 1 is output 131 and
// also input 61. The long texts of these pairs do differ, for example QRX4_XptLUT1Out against
// QRX4_XptLUT1Input. Spelling varies between the tables as well: this one writes Duallink where
// the input and widget tables write DualLink, and 425Mux 1a where the input label has 425Mux 1A.
// An exact text comparison across tables must allow for that.
std::string QRX4OutputCrosspointIDToString(QRX4OutputCrosspointID value, bool compact) {
    // There is no branch for special values as in the input converter; whatever the caller passes
    // goes on as the index, including the numbers whose rows are null, such as 3 or 254. The count
    // must stay equal to the bound of the output table, whose last row is 263. With 136 the
    // selected row is QRX4_XptFrameBuffer1RGB with the label FB 1 RGB, and with 8 it is the YUV
    // row of the same frame buffer.
    return QRX4TextPair::Pick(kOutputCrosspointTexts, 264, value, compact);
}

// Widget labels are written without spaces, unlike most crosspoint labels: the widget is LUT1, its
// input LUT 1. Versioned HDMI widgets also order their parts differently in the two forms. The
// identifier ends with the version, as in QRX4_WgtHDMIIn1v2, while the label puts it before the
// direction, as in HDMIv2In1. Code that searches for a widget by text therefore has to know which
// form it was given.
std::string QRX4WidgetIDToString(QRX4WidgetID value, bool compact) {
    // The count covers the closing question-mark row, so 117 is looked up like any other widget
    // and gives that text in either form. A widget added after it needs a larger array bound and
    // the same new count here; if only the bound grew, Pick would still be told that the table
    // ends at 117. For example, 58 selects QRX4_WgtHDMIIn1v2 with the label HDMIv2In1.
    return QRX4TextPair::Pick(kWidgetTexts, 118, value, compact);
}
