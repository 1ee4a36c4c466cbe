/*
 * Gives callers two ways to ask what a card model can do: numbered features for the driver's
 * boolean and numeric queries, and free functions that answer from the model ID alone. The number
 * beside a function ties the two together, so a value obtained by either route can be traced to
 * the same table entry. The functions at the end deal with frame memory, turning a model, and
 * where needed a raster and pixel format, into buffer sizes, frame counts and last indexes. No
 * setup call or open device is needed for the functions, since the ID is their whole input apart
 * from the raster and format.
 */
#ifndef VYXQRX4_SRC_DEVICES_QRX4DEVICEFEATURES_H
#define VYXQRX4_SRC_DEVICES_QRX4DEVICEFEATURES_H

#include "vyxqrx4/src/devices/qrx4deviceids.h"
#include "vyxqrx4/src/vocab/qrx4videodefines.h"

#include <cstdint>

// Feature numbers of the driver's boolean query. Most have no meaning of their
// own in this program and are named by number; the functions below say which
// answers which. 26 and numbers above 118 make the query fail.
enum QRX4BoolFeatureID : uint32_t {
    // The values are written out because they are the numbers the query receives. With explicit
    // values an enumerator can be added or removed without shifting the ones after it, which would
    // silently make callers ask for a different feature.
    QRX4_BoolFeature0 = 0,
    QRX4_BoolFeature1 = 1,
    QRX4_BoolFeature2 = 2,
    QRX4_BoolFeature3 = 3,
    QRX4_BoolFeature4 = 4,
    QRX4_BoolFeature5 = 5,
    QRX4_BoolFeature6 = 6,
    QRX4_BoolFeature7 = 7,
    QRX4_BoolFeature8 = 8,
    QRX4_BoolFeature9 = 9,
    QRX4_BoolFeature10 = 10,
    QRX4_BoolFeature11 = 11,
    QRX4_BoolFeature12 = 12,
    QRX4_BoolFeature13 = 13,
    QRX4_BoolFeature14 = 14,
    QRX4_BoolFeature15 = 15,
    QRX4_BoolFeature16 = 16,
    QRX4_BoolFeature17 = 17,
    QRX4_BoolFeature18 = 18,
    QRX4_BoolFeature19 = 19,
    QRX4_BoolFeature20 = 20,
    QRX4_BoolFeature21 = 21,
    QRX4_BoolFeature22 = 22,
    QRX4_BoolFeature23 = 23,
    QRX4_BoolFeature24 = 24,
    QRX4_BoolFeature25 = 25,
    // Kept so that the numbering has no hole, although asking for it fails. A caller looping over
    // 0 to 118 therefore has to look at whether the query succeeded, and not only at the boolean
    // it filled in.
    QRX4_BoolFeature26 = 26,
    QRX4_BoolFeature27 = 27,
    QRX4_BoolFeature28 = 28,
    QRX4_BoolFeature29 = 29,
    QRX4_BoolFeature30 = 30,
    QRX4_BoolFeature31 = 31,
    QRX4_BoolFeature32 = 32,
    QRX4_BoolFeature33 = 33,
    QRX4_BoolFeature34 = 34,
    QRX4_BoolFeature35 = 35,
    QRX4_BoolFeature36 = 36,
    // 37, 41, 42, 44, 57, 75, 84, 86, 89, 105, 107, 108 and 110 stand beside no function below and
    // are not in its list of computed features. By that note they fall to the driver as
    // register-backed or constant false, so editing a model's table row does not change their
    // answer.
    QRX4_BoolFeature37 = 37,
    QRX4_BoolFeature38 = 38,
    QRX4_BoolFeature39 = 39,
    QRX4_BoolFeature40 = 40,
    QRX4_BoolFeature41 = 41,
    QRX4_BoolFeature42 = 42,
    QRX4_BoolFeature43 = 43,
    QRX4_BoolFeature44 = 44,
    QRX4_BoolFeature45 = 45,
    QRX4_BoolFeature46 = 46,
    QRX4_BoolFeature47 = 47,
    QRX4_BoolFeature48 = 48,
    QRX4_BoolFeature49 = 49,
    QRX4_BoolFeature50 = 50,
    QRX4_BoolFeature51 = 51,
    QRX4_BoolFeature52 = 52,
    QRX4_BoolFeature53 = 53,
    QRX4_BoolFeature54 = 54,
    QRX4_BoolFeature55 = 55,
    QRX4_BoolFeature56 = 56,
    QRX4_BoolFeature57 = 57,
    QRX4_BoolFeature58 = 58,
    QRX4_BoolFeature59 = 59,
    QRX4_BoolFeature60 = 60,
    QRX4_BoolFeature61 = 61,
    QRX4_BoolFeature62 = 62,
    QRX4_BoolFeature63 = 63,
    QRX4_BoolFeature64 = 64,
    QRX4_BoolFeature65 = 65,
    QRX4_BoolFeature66 = 66,
    QRX4_BoolFeature67 = 67,
    QRX4_BoolFeature68 = 68,
    QRX4_BoolFeature69 = 69,
    QRX4_BoolFeature70 = 70,
    QRX4_BoolFeature71 = 71,
    QRX4_BoolFeature72 = 72,
    QRX4_BoolFeature73 = 73,
    QRX4_BoolFeature74 = 74,
    QRX4_BoolFeature75 = 75,
    QRX4_BoolFeature76 = 76,
    QRX4_BoolFeature77 = 77,
    QRX4_BoolFeature78 = 78,
    QRX4_BoolFeature79 = 79,
    QRX4_BoolFeature80 = 80,
    QRX4_BoolFeature81 = 81,
    QRX4_BoolFeature82 = 82,
    QRX4_BoolFeature83 = 83,
    QRX4_BoolFeature84 = 84,
    QRX4_BoolFeature85 = 85,
    QRX4_BoolFeature86 = 86,
    QRX4_BoolFeature87 = 87,
    QRX4_BoolFeature88 = 88,
    QRX4_BoolFeature89 = 89,
    QRX4_BoolFeature90 = 90,
    QRX4_BoolFeature91 = 91,
    QRX4_BoolFeature92 = 92,
    QRX4_BoolFeature93 = 93,
    QRX4_BoolFeature94 = 94,
    QRX4_BoolFeature95 = 95,
    QRX4_BoolFeature96 = 96,
    QRX4_BoolFeature97 = 97,
    QRX4_BoolFeature98 = 98,
    QRX4_BoolFeature99 = 99,
    QRX4_BoolFeature100 = 100,
    QRX4_BoolFeature101 = 101,
    QRX4_BoolFeature102 = 102,
    QRX4_BoolFeature103 = 103,
    QRX4_BoolFeature104 = 104,
    QRX4_BoolFeature105 = 105,
    QRX4_BoolFeature106 = 106,
    QRX4_BoolFeature107 = 107,
    QRX4_BoolFeature108 = 108,
    QRX4_BoolFeature109 = 109,
    QRX4_BoolFeature110 = 110,
    QRX4_BoolFeature111 = 111,
    QRX4_BoolFeature112 = 112,
    QRX4_BoolFeature113 = 113,
    QRX4_BoolFeature114 = 114,
    QRX4_BoolFeature115 = 115,
    QRX4_BoolFeature116 = 116,
    QRX4_BoolFeature117 = 117,
    // The last valid boolean number. The underlying type is fixed as uint32_t, so a larger number
    // cast to this enum keeps its value and reaches the query unchanged, where it fails. Adding a
    // feature 119 means extending that limit together with this list.
    QRX4_BoolFeature118 = 118,
};

// Feature numbers of the driver's numeric query; 2045 makes it fail.
enum QRX4NumericFeatureID : uint32_t {
    // Numeric features start at 2000, well clear of the boolean range that ends at 118. A bare
    // number is therefore enough to tell which of the two queries it belongs to: 49 is boolean,
    // 2049 is numeric.
    QRX4_NumericFeature2000 = 2000,
    QRX4_NumericFeature2001 = 2001,
    QRX4_NumericFeature2002 = 2002,
    QRX4_NumericFeature2003 = 2003,
    QRX4_NumericFeature2004 = 2004,
    QRX4_NumericFeature2005 = 2005,
    QRX4_NumericFeature2006 = 2006,
    QRX4_NumericFeature2007 = 2007,
    QRX4_NumericFeature2008 = 2008,
    QRX4_NumericFeature2009 = 2009,
    QRX4_NumericFeature2010 = 2010,
    QRX4_NumericFeature2011 = 2011,
    QRX4_NumericFeature2012 = 2012,
    QRX4_NumericFeature2013 = 2013,
    QRX4_NumericFeature2014 = 2014,
    QRX4_NumericFeature2015 = 2015,
    QRX4_NumericFeature2016 = 2016,
    QRX4_NumericFeature2017 = 2017,
    QRX4_NumericFeature2018 = 2018,
    QRX4_NumericFeature2019 = 2019,
    QRX4_NumericFeature2020 = 2020,
    QRX4_NumericFeature2021 = 2021,
    QRX4_NumericFeature2022 = 2022,
    QRX4_NumericFeature2023 = 2023,
    QRX4_NumericFeature2024 = 2024,
    QRX4_NumericFeature2025 = 2025,
    // No function below carries this number, nor 2044, and neither is in the list of computed
    // features, so the answer has to come from the driver's numeric query and not from a table
    // function.
    QRX4_NumericFeature2026 = 2026,
    QRX4_NumericFeature2027 = 2027,
    QRX4_NumericFeature2028 = 2028,
    QRX4_NumericFeature2029 = 2029,
    QRX4_NumericFeature2030 = 2030,
    QRX4_NumericFeature2031 = 2031,
    QRX4_NumericFeature2032 = 2032,
    QRX4_NumericFeature2033 = 2033,
    QRX4_NumericFeature2034 = 2034,
    QRX4_NumericFeature2035 = 2035,
    QRX4_NumericFeature2036 = 2036,
    QRX4_NumericFeature2037 = 2037,
    QRX4_NumericFeature2038 = 2038,
    QRX4_NumericFeature2039 = 2039,
    QRX4_NumericFeature2040 = 2040,
    QRX4_NumericFeature2041 = 2041,
    QRX4_NumericFeature2042 = 2042,
    QRX4_NumericFeature2043 = 2043,
    QRX4_NumericFeature2044 = 2044,
    QRX4_NumericFeature2045 = 2045,
    QRX4_NumericFeature2046 = 2046,
    QRX4_NumericFeature2047 = 2047,
    QRX4_NumericFeature2048 = 2048,
    QRX4_NumericFeature2049 = 2049,
};

// Per-model capabilities, answered from the model's row in the device table
// (qrx4devicetable.cpp). Each is an exact selection on the model ID: no ranges
// or masks, so a new ID answers false (or 0) until it has a row.
// DEVICE_ID_NOTFOUND and any value without a row give false or 0. Pure, no
// state, callable from any thread.
//
// Only the table functions live here. The features the driver query computes
// from other features (8, 12-14, 18, 19, 38, 39, 64-66, 98, 99, 103, 109,
// 111-113, 115-117 and 2046-2048), the register-backed ones and the constant
// false ones belong to the driver's GetBoolFeature/GetNumericFeature.

// Boolean features; the comment gives the feature numbers each one answers.
bool QRX4DeviceBoolFeature0(QRX4DeviceID id);  // 0
// Tells an unknown model from a known one that lacks a capability, which the other functions
// cannot do because they return false or 0 in both cases. It also backs eight feature numbers, so
// giving a new model its row turns all eight on at once. A feature in that group that must differ
// for some model needs a function of its own.
bool QRX4DeviceIsKnown(QRX4DeviceID id);  // 1, 29, 47, 62, 67, 68, 70, 71
bool QRX4DeviceBoolFeature2(QRX4DeviceID id);  // 2
bool QRX4DeviceBoolFeature3(QRX4DeviceID id);  // 3
bool QRX4DeviceSupports3GLevelConversion(QRX4DeviceID id);  // 4
bool QRX4DeviceBoolFeature5(QRX4DeviceID id);  // 5
bool QRX4DeviceSupports2SI(QRX4DeviceID id);  // 6
bool QRX4DeviceSupportsQuadFrames(QRX4DeviceID id);  // 7
bool QRX4DeviceHasAnalogAudioInput(QRX4DeviceID id);  // 9
bool QRX4DeviceBoolFeature10(QRX4DeviceID id);  // 10
bool QRX4DeviceBoolFeature11(QRX4DeviceID id);  // 11
bool QRX4DeviceSupports96kAudio(QRX4DeviceID id);  // 15
// Two feature numbers share this answer: whatever a model's row says for 16 also holds for 76.
// Changing the row for the sake of one changes the other.
bool QRX4DeviceSupportsAudioDelay(QRX4DeviceID id);  // 16, 76
bool QRX4DeviceBoolFeature17(QRX4DeviceID id);  // 17
bool QRX4DeviceSupportsAncExtractInsert(QRX4DeviceID id);  // 20
bool QRX4DeviceBoolFeature21(QRX4DeviceID id);  // 21
bool QRX4DeviceBoolFeature22(QRX4DeviceID id);  // 22
bool QRX4DeviceBoolFeature23(QRX4DeviceID id);  // 23
bool QRX4DeviceBoolFeature24(QRX4DeviceID id);  // 24
bool QRX4DeviceBoolFeature25(QRX4DeviceID id);  // 25
bool QRX4DeviceBoolFeature27(QRX4DeviceID id);  // 27
bool QRX4DeviceBoolFeature28(QRX4DeviceID id);  // 28
bool QRX4DeviceBoolFeature30(QRX4DeviceID id);  // 30
bool QRX4DeviceBoolFeature31(QRX4DeviceID id);  // 31
bool QRX4DeviceSharesReferenceAndLTCInput(QRX4DeviceID id);  // 32
bool QRX4DeviceBoolFeature33(QRX4DeviceID id);  // 33
bool QRX4DeviceSupportsIndependentChannelMode(QRX4DeviceID id);  // 34
bool QRX4DeviceSupportsPCMControl(QRX4DeviceID id);  // 35
bool QRX4DeviceHasSDIInputAudioPairStatus(QRX4DeviceID id);  // 36
bool QRX4DeviceSupportsRS422Settings(QRX4DeviceID id);  // 40
bool QRX4DeviceBoolFeature43(QRX4DeviceID id);  // 43
bool QRX4DeviceBoolFeature45(QRX4DeviceID id);  // 45
bool QRX4DeviceCanPlayout(QRX4DeviceID id);  // 46
bool QRX4DeviceSupportsSDIErrorChecks(QRX4DeviceID id);  // 48
bool QRX4DeviceFrameCountFromMemory(QRX4DeviceID id);  // 49
bool QRX4DeviceBoolFeature50(QRX4DeviceID id);  // 50
bool QRX4DeviceBoolFeature51(QRX4DeviceID id);  // 51
bool QRX4DeviceBoolFeature52(QRX4DeviceID id);  // 52
bool QRX4DeviceBoolFeature53(QRX4DeviceID id);  // 53
bool QRX4DeviceBoolFeature54(QRX4DeviceID id);  // 54
bool QRX4DeviceBoolFeature55(QRX4DeviceID id);  // 55
bool QRX4DeviceHasBiDirectionalSDI(QRX4DeviceID id);  // 56
bool QRX4DeviceBoolFeature58(QRX4DeviceID id);  // 58
bool QRX4DeviceBoolFeature59(QRX4DeviceID id);  // 59
bool QRX4DeviceBoolFeature60(QRX4DeviceID id);  // 60
bool QRX4DeviceHasSDIBypassRelays(QRX4DeviceID id);  // 61
bool QRX4DeviceBoolFeature63(QRX4DeviceID id);  // 63
bool QRX4DeviceBoolFeature69(QRX4DeviceID id);  // 69
bool QRX4DeviceSupportsFrameSizeOverride(QRX4DeviceID id);  // 72
bool QRX4DeviceBoolFeature73(QRX4DeviceID id);  // 73
bool QRX4DeviceSupportsHEVC(QRX4DeviceID id);  // 74
bool QRX4DeviceSupportsHDMIHDROut(QRX4DeviceID id);  // 77
bool QRX4DeviceSupportsJ2K(QRX4DeviceID id);  // 78
bool QRX4DeviceHasPerOutput12GControl(QRX4DeviceID id);  // 79
bool QRX4DeviceSupports12GSDI(QRX4DeviceID id);  // 80
bool QRX4DeviceSupportsST2110(QRX4DeviceID id);  // 81
bool QRX4DeviceSupportsQuadQuadFrames(QRX4DeviceID id);  // 82
bool QRX4DeviceSupports192kAudio(QRX4DeviceID id);  // 83
bool QRX4DeviceSupportsAuxExtractor(QRX4DeviceID id);  // 85
bool QRX4DeviceSupportsFramePulse(QRX4DeviceID id);  // 87
bool QRX4DeviceHasMRSupport(QRX4DeviceID id);  // 88
bool QRX4DeviceBoolFeature90(QRX4DeviceID id);  // 90
bool QRX4DeviceIsIPDevice(QRX4DeviceID id);  // 91
bool QRX4DeviceSupportsMultiLinkAudio(QRX4DeviceID id);  // 92
bool QRX4DeviceSupportsForceReload(QRX4DeviceID id);  // 93
bool QRX4DeviceHasFailSafeBitfile(QRX4DeviceID id);  // 94
bool QRX4DeviceHasBitfileDateRegisters(QRX4DeviceID id);  // 95
bool QRX4DeviceBoolFeature96(QRX4DeviceID id);  // 96
bool QRX4DeviceHasBiDirectionalAnalogAudio(QRX4DeviceID id);  // 97
bool QRX4DeviceBoolFeature100(QRX4DeviceID id);  // 100
bool QRX4DeviceBoolFeature101(QRX4DeviceID id);  // 101
bool QRX4DeviceHasHeadphoneOutput(QRX4DeviceID id);  // 102
bool QRX4DeviceBoolFeature104(QRX4DeviceID id);  // 104
bool QRX4DeviceSupportsBreakoutBoard(QRX4DeviceID id);  // 106
// 114 and 118 cannot differ for a model while both are answered here.
bool QRX4DeviceHasIDSwitchLEDsAndFan(QRX4DeviceID id);  // 114, 118
// Has no feature number, so code that only holds a number cannot reach it through the query.
bool QRX4DeviceCanCapture(QRX4DeviceID id);  // (direct use only)
// SPI-flash version 3 to 6.
bool QRX4DeviceSPIFlashIsV3OrLater(QRX4DeviceID id);

// Numeric features. Memory sizes are in bytes.
uint32_t QRX4DeviceActiveMemorySize(QRX4DeviceID id);  // 2000
uint32_t QRX4DeviceNumericFeature2001(QRX4DeviceID id);  // 2001
uint32_t QRX4DeviceNumericFeature2002(QRX4DeviceID id);  // 2002
uint32_t QRX4DeviceHDMIVersion(QRX4DeviceID id);  // 2003
uint32_t QRX4DeviceLUTVersion(QRX4DeviceID id);  // 2004
uint32_t QRX4DeviceMaxAudioChannels(QRX4DeviceID id);  // 2005
// This limit is per model, while QRX4RegisterNumberToName names numbers 0 to 511 without knowing
// the model. Getting a name for a register is therefore no sign that the card at hand goes that
// far.
uint32_t QRX4DeviceMaxRegisterNumber(QRX4DeviceID id);  // 2006
uint32_t QRX4DeviceNumericFeature2007(QRX4DeviceID id);  // 2007
uint32_t QRX4DeviceNumericFeature2008(QRX4DeviceID id);  // 2008
uint32_t QRX4DeviceNumericFeature2009(QRX4DeviceID id);  // 2009
uint32_t QRX4DeviceNumericFeature2010(QRX4DeviceID id);  // 2010
uint32_t QRX4DeviceUpDownConverterCount(QRX4DeviceID id);  // 2011
uint32_t QRX4DeviceNumericFeature2012(QRX4DeviceID id);  // 2012
uint32_t QRX4DeviceNumericFeature2013(QRX4DeviceID id);  // 2013
uint32_t QRX4DeviceNumericFeature2014(QRX4DeviceID id);  // 2014
uint32_t QRX4DeviceNumericFeature2015(QRX4DeviceID id);  // 2015
uint32_t QRX4DeviceNumericFeature2016(QRX4DeviceID id);  // 2016
uint32_t QRX4DeviceAnalogVideoInputCount(QRX4DeviceID id);  // 2017
uint32_t QRX4DeviceAnalogVideoOutputCount(QRX4DeviceID id);  // 2018
uint32_t QRX4DeviceAudioSystemCount(QRX4DeviceID id);  // 2019
// One table value answers both 2020 and 2037, so the two numbers report the same count for a given
// model.
uint32_t QRX4DeviceNumericFeature2020(QRX4DeviceID id);  // 2020, 2037
uint32_t QRX4DeviceCSCCount(QRX4DeviceID id);  // 2021
// 2022 and 2031 share this value in the same way.
uint32_t QRX4DeviceNumericFeature2022(QRX4DeviceID id);  // 2022, 2031
uint32_t QRX4DeviceEmbeddedAudioInputChannels(QRX4DeviceID id);  // 2023
uint32_t QRX4DeviceEmbeddedAudioOutputChannels(QRX4DeviceID id);  // 2024
uint32_t QRX4DeviceNumericFeature2025(QRX4DeviceID id);  // 2025
uint32_t QRX4DeviceHDMIAudioInputChannels(QRX4DeviceID id);  // 2027
uint32_t QRX4DeviceHDMIAudioOutputChannels(QRX4DeviceID id);  // 2028
uint32_t QRX4DeviceHDMIVideoInputCount(QRX4DeviceID id);  // 2029
uint32_t QRX4DeviceHDMIVideoOutputCount(QRX4DeviceID id);  // 2030
uint32_t QRX4DeviceLUTCount(QRX4DeviceID id);  // 2032
uint32_t QRX4DeviceMixerCount(QRX4DeviceID id);  // 2033
uint32_t QRX4DeviceNumericFeature2034(QRX4DeviceID id);  // 2034
uint32_t QRX4DeviceReferenceInputCount(QRX4DeviceID id);  // 2035
uint32_t QRX4DeviceSerialPortCount(QRX4DeviceID id);  // 2036
// A loop bounded by this count does nothing for a model without a row, because the count is then
// 0. Code that computes count - 1 in unsigned arithmetic has to rule out 0 first, or the result
// wraps to 4294967295.
uint32_t QRX4DeviceSDIVideoInputCount(QRX4DeviceID id);  // 2038
uint32_t QRX4DeviceSDIVideoOutputCount(QRX4DeviceID id);  // 2039
uint32_t QRX4DeviceNumericFeature2040(QRX4DeviceID id);  // 2040
uint32_t QRX4DeviceNumericFeature2041(QRX4DeviceID id);  // 2041
uint32_t QRX4DeviceLTCInputCount(QRX4DeviceID id);  // 2042
uint32_t QRX4DeviceLTCOutputCount(QRX4DeviceID id);  // 2043
// QRX4DeviceSPIFlashIsV3OrLater accepts versions 3 to 6 only. A model that brings in a number
// outside that range needs the range looked at as well as its own row, or the two functions will
// group it differently.
uint32_t QRX4DeviceSPIFlashVersion(QRX4DeviceID id);  // 2049
// Two boolean features are derived from this one level, so editing it for a model can switch
// either of them.
uint32_t QRX4DeviceFeature98Level(QRX4DeviceID id);  // (direct use only; boolean features 98 and 99 test it for 2 and 3)

// Frame memory counted in 8 MB frame buffers. The index helpers subtract from
// the count without a check: for a device with no frames they wrap (0xFFFE,
// 0xFFFF), so a caller must test the count before using an index.
uint16_t QRX4DeviceFrameCount(QRX4DeviceID id);
// Widen before turning frames into bytes. 256 frames of 0x800000 bytes make 0x80000000, which fits
// in 32 bits, but 512 frames make 0x100000000, and a uint32_t product wraps to 0.
uint16_t QRX4DeviceFrameCountLessReserve(QRX4DeviceID id);
// The result is unsigned, so a caller cannot spot the empty case by testing for a negative index:
// 0 - 1 comes back as 65535 and 0 - 2 as 65534, both of which look like very high frames.
uint16_t QRX4DeviceLastVideoFrameIndex(QRX4DeviceID id);
// Bytes per frame buffer for that raster and pixel format.
uint32_t QRX4DeviceFrameBufferSizeFor(QRX4DeviceID id, QRX4FrameGeometry geometry, QRX4FrameBufferFormat format);
// Frames of that raster; the divisor follows its own rules, not the size above.
uint16_t QRX4DeviceFrameCountFor(QRX4DeviceID id, QRX4FrameGeometry geometry, QRX4FrameBufferFormat format);
// Counts in frames of the given raster and format, not in 8 MB buffers, so the index must not be
// mixed with one from QRX4DeviceLastVideoFrameIndex. Test QRX4DeviceFrameCountFor with the same
// three arguments before relying on it.
uint16_t QRX4DeviceLastFrameIndexFor(QRX4DeviceID id, QRX4FrameGeometry geometry, QRX4FrameBufferFormat format);
// Pass the same geometry and format that the frames are laid out with. A different pair can change
// the divisor, and with it which frame counts as the last one.
uint16_t QRX4DeviceLastVideoFrameIndexFor(QRX4DeviceID id, QRX4FrameGeometry geometry, QRX4FrameBufferFormat format);
// 0x800000 whatever the device.
uint32_t QRX4DeviceDefaultFrameBufferSize(QRX4DeviceID id = DEVICE_ID_NOTFOUND);

#endif
