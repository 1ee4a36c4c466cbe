/*
 * Binds readable names to the numbered feature enumerators, so a caller asks for an answer by its
 * meaning while the query still receives the plain number. Each constant keeps the type of its
 * enumerator: boolean names go to IsFeatureSupported, numeric ones to GetFeatureValue. Being
 * inline constexpr, they are compile-time constants with one definition however many sources
 * include them. They hold no answers; what a model has is kept in the rows of QRX4DeviceFacts.
 */
#ifndef VYXQRX4_SRC_DEVICES_QRX4FEATURENUMBERS_H
#define VYXQRX4_SRC_DEVICES_QRX4FEATURENUMBERS_H

#include "vyxqrx4/src/devices/qrx4devicefeatures.h"

// What the feature numbers the SDK asks about stand for. The query takes the
// numbered enumerators; these names say which answer a caller wants, and each
// is defined from its enumerator so the number stays written once.

// Boolean features (IsFeatureSupported).
inline constexpr QRX4BoolFeatureID kFeature3GLevelConversion = QRX4_BoolFeature4;
// The table keeps this one under its number, as feature5, so searching the rows for the name used
// here finds nothing.
inline constexpr QRX4BoolFeatureID kFeatureSDIOutControlBit22 = QRX4_BoolFeature5;
inline constexpr QRX4BoolFeatureID kFeatureAESDetect = QRX4_BoolFeature8;
// Also decides time-code indexes: SupportsTCIndex refuses QRX4_TCINDEX_SDI1_2 and everything above
// it to models without audio delay.
inline constexpr QRX4BoolFeatureID kFeatureAudioDelay = QRX4_BoolFeature16;
inline constexpr QRX4BoolFeatureID kFeatureHasVideoInput = QRX4_BoolFeature18;
inline constexpr QRX4BoolFeatureID kFeatureAncExtractInsert = QRX4_BoolFeature20;
// Stored as feature24 in the table, false unless the row sets it.
inline constexpr QRX4BoolFeatureID kFeatureEnhancedCSC = QRX4_BoolFeature24;
inline constexpr QRX4BoolFeatureID kFeatureIndependentChannels = QRX4_BoolFeature34;
inline constexpr QRX4BoolFeatureID kFeaturePCMControl = QRX4_BoolFeature35;
inline constexpr QRX4BoolFeatureID kFeatureInputPairStatus = QRX4_BoolFeature36;
inline constexpr QRX4BoolFeatureID kFeatureHasVideoOutput = QRX4_BoolFeature38;
inline constexpr QRX4BoolFeatureID kFeatureRS422Settings = QRX4_BoolFeature40;
inline constexpr QRX4BoolFeatureID kFeatureSDIErrorChecks = QRX4_BoolFeature48;
// Where this is false, the row's fixedFrameCount gives the number of frames instead of a division
// of memory.
inline constexpr QRX4BoolFeatureID kFeatureFrameCountFromMemory = QRX4_BoolFeature49;
// Stored as feature55 in the table, false unless the row sets it.
inline constexpr QRX4BoolFeatureID kFeatureQuadFrameSizing = QRX4_BoolFeature55;
inline constexpr QRX4BoolFeatureID kFeatureBiDirectionalSDI = QRX4_BoolFeature56;
inline constexpr QRX4BoolFeatureID kFeatureSDIBypassRelays = QRX4_BoolFeature61;
inline constexpr QRX4BoolFeatureID kFeatureHDMIHDROut = QRX4_BoolFeature77;
inline constexpr QRX4BoolFeatureID kFeaturePerOutput12G = QRX4_BoolFeature79;
inline constexpr QRX4BoolFeatureID kFeatureST2110 = QRX4_BoolFeature81;
inline constexpr QRX4BoolFeatureID kFeatureMixer = QRX4_BoolFeature84;
inline constexpr QRX4BoolFeatureID kFeatureAuxExtractor = QRX4_BoolFeature85;
// The driver interface asks the same question of the model before it waits on the MCU registers;
// other models count as ready at once.
inline constexpr QRX4BoolFeatureID kFeatureIPDevice = QRX4_BoolFeature91;
inline constexpr QRX4BoolFeatureID kFeatureMultiLinkAudio = QRX4_BoolFeature92;
inline constexpr QRX4BoolFeatureID kFeatureBiDirectionalAnalog = QRX4_BoolFeature97;
inline constexpr QRX4BoolFeatureID kFeatureHeadphone = QRX4_BoolFeature102;
inline constexpr QRX4BoolFeatureID kFeatureBreakoutBoard = QRX4_BoolFeature106;
inline constexpr QRX4BoolFeatureID kFeatureStartOnVBI = QRX4_BoolFeature108;
inline constexpr QRX4BoolFeatureID kFeatureRouteROM = QRX4_BoolFeature110;

// Numeric features (GetFeatureValue).
inline constexpr QRX4NumericFeatureID kFeatureActiveMemoryBytes = QRX4_NumericFeature2000;
inline constexpr QRX4NumericFeatureID kFeatureHDMIVersion = QRX4_NumericFeature2003;
inline constexpr QRX4NumericFeatureID kFeatureLUTVersion = QRX4_NumericFeature2004;
// 16 for a row that does not set maxAudioChannels.
inline constexpr QRX4NumericFeatureID kFeatureMaxAudioChannels = QRX4_NumericFeature2005;
inline constexpr QRX4NumericFeatureID kFeatureMaxRegister = QRX4_NumericFeature2006;
// Stored as feature2009 in the table; a row that leaves it out has 4, not 0.
inline constexpr QRX4NumericFeatureID kFeatureFrameStoreCount = QRX4_NumericFeature2009;
inline constexpr QRX4NumericFeatureID kFeatureUpDownConverterCount = QRX4_NumericFeature2011;
inline constexpr QRX4NumericFeatureID kFeatureAESOutputCount = QRX4_NumericFeature2014;
// Excludes the mixer and host systems, which the last two names below add. A row that leaves it
// out has 4.
inline constexpr QRX4NumericFeatureID kFeatureAudioSystemCount = QRX4_NumericFeature2019;
inline constexpr QRX4NumericFeatureID kFeatureCSCCount = QRX4_NumericFeature2021;
inline constexpr QRX4NumericFeatureID kFeatureHDMIInputCount = QRX4_NumericFeature2029;
inline constexpr QRX4NumericFeatureID kFeatureLUTCount = QRX4_NumericFeature2032;
inline constexpr QRX4NumericFeatureID kFeatureMixerCount = QRX4_NumericFeature2033;
inline constexpr QRX4NumericFeatureID kFeatureSerialPortCount = QRX4_NumericFeature2036;
inline constexpr QRX4NumericFeatureID kFeatureSDIInputCount = QRX4_NumericFeature2038;
inline constexpr QRX4NumericFeatureID kFeatureSDIOutputCount = QRX4_NumericFeature2039;
inline constexpr QRX4NumericFeatureID kFeatureLTCInputCount = QRX4_NumericFeature2042;
inline constexpr QRX4NumericFeatureID kFeatureLTCOutputCount = QRX4_NumericFeature2043;
// The audio systems with one more for the mixer, or two more for the mixer
// and the host audio, where the card has a mixer.
inline constexpr QRX4NumericFeatureID kFeatureAudioSystemsWithMixer = QRX4_NumericFeature2047;
// The numbers run against the sizes: 2046 is the larger count, 2047 the smaller. With 4 audio
// systems and a mixer, this one gives 6 and 2047 gives 5.
inline constexpr QRX4NumericFeatureID kFeatureAudioSystemsWithMixerAndHost = QRX4_NumericFeature2046;

#endif
