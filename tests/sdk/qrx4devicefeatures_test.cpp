/*
 * Holds the device-feature functions to tables that state, per function, which models answer true
 * or which number each model gives. The wording of a row is parsed into a set or map of device
 * IDs, and a parameterised test then asks the function about each probed ID, so a wrong answer
 * shows up whether or not the model is listed. Further tables pin the frame counts, which come
 * from memory size less an audio reserve, and the buffer size and count for a given geometry and
 * format. Unknown IDs run through the same checks and must answer false or zero, except where an
 * index wraps or a default size applies.
 */
#include "vyxqrx4/src/devices/qrx4devicefeatures.h"

#include "tests/sdk/support/devicelists.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

// Each row: the feature numbers and function, and which models answer true,
// worded as the product's capability table words it.
struct BoolCase {
    // Becomes the last part of the test's name, so it must be unique in the table and hold only
    // letters, digits and underscores; GoogleTest rejects other characters.
    const char* name;
    // A plain pointer suffices because the functions share this signature. The call goes straight
    // to the function, with no lookup by feature number in between.
    bool (*function)(QRX4DeviceID id);
    // Read by ParseDevices, so a model name or group phrase has to be spelt the way that helper
    // knows it.
    const char* trueFor;
};

// GoogleTest finds this through argument-dependent lookup, so it has to stay in the same namespace
// as the struct. Without it the parameter would be printed as raw bytes, including pointer values
// that can change from run to run.
void PrintTo(const BoolCase& c, std::ostream* os) {
    *os << c.name;
}

// Rows do not depend on each other or on their order. A row that starts with "all devices except"
// lists the models that answer false, the others list those that answer true, so read the opening
// words before editing. Lists that look alike can still differ: f51 holds three models that f50
// lacks, OVRAIP_2110, OVRAIP_2110_RGB12 and EVIP_2110_RGB12. Phrases such as "the OE group" stand
// for several models at once.
const BoolCase kBoolCases[] = {
    {"f0_BoolFeature0", QRX4DeviceBoolFeature0,
     "all devices except PELKORHBR, OVRA1"},
    {"f1_29_47_62_67_68_70_71_IsKnown", QRX4DeviceIsKnown,
     "all devices"},
    {"f2_BoolFeature2", QRX4DeviceBoolFeature2,
     "OVRA3G"},
    {"f3_BoolFeature3", QRX4DeviceBoolFeature3,
     "OVRA3G, OVRA3GQUAD"},
    {"f4_Supports3GLevelConversion", QRX4DeviceSupports3GLevelConversion,
     "all devices except PELKOR1, the TZI pair, EVEXPRESS, PELKOR22, OVRA3G, PELKOR3G, OVRA3GQUAD, "
         "OVRATZEPLUS, EVXT, PELKOR24, QVEL, OVRAIP_1RX_1TX_1SFP_J2K, OVRAIP_2TX_1SFP_J2K, PELKORHBR, "
         "OVRAHDMI"},
    {"f5_BoolFeature5", QRX4DeviceBoolFeature5,
     "all devices except PELKOR1, the TZI pair, EVEXPRESS, PELKOR22, OVRA3G, PELKOR3G, OVRA3GQUAD, "
         "OVRATZEPLUS, EVXT, PELKOR24, QVEL, PELKORHEVC, OVRAIP_1RX_1TX_1SFP_J2K, OVRAIP_2TX_1SFP_J2K, "
         "PELKORHBR, OVRAHDMI, PELKOR44_8KMK, PELKOR44_PLNR"},
    {"f6_Supports2SI", QRX4DeviceSupports2SI,
     "EV4K, OVRA4, PELKOR88, PELKOR44, PELKORHEVC, OVRAIP_2110, OVRAIP_2110_RGB12, EV4KPLUS, "
         "EVIP_2022, EVIP_2110, EVIP_2110_RGB12, OVRAHDMI, OVRA5"},
    {"f7_SupportsQuadFrames", QRX4DeviceSupportsQuadFrames,
     "all devices except PELKOR1, the TZI pair, EVEXPRESS, PELKOR22, OVRA3G, PELKOR3G, OVRATZEPLUS, "
         "EVXT, QVEL, EV4KUFC, OVRA4UFC, OVRAIP_2022, OVRAIP_4CH_2SFP, OVRAIP_1RX_1TX_1SFP_J2K, "
         "OVRAIP_2TX_1SFP_J2K, OVRAIP_1RX_1TX_2110, EVIP_2022, OVRA1, EVX3"},
    {"f9_HasAnalogAudioInput", QRX4DeviceHasAnalogAudioInput,
     "the TZI pair, EVEXPRESS, OVRA3G, OVRA3GQUAD, OVRATZEPLUS, EVXT, EV4K, EV4KUFC, OVRA4, OVRA4UFC, "
         "EV4KPLUS, EVIP_2022, EVIP_2110, EVIP_2110_RGB12, EVX3, OVRAX"},
    {"f10_BoolFeature10", QRX4DeviceBoolFeature10,
     "the TZI pair, OVRATZEPLUS"},
    {"f11_BoolFeature11", QRX4DeviceBoolFeature11,
     "the TZI pair, EVEXPRESS, OVRA3G, OVRA3GQUAD, OVRATZEPLUS, EVXT, OVRA4, OVRA4UFC"},
    {"f15_Supports96kAudio", QRX4DeviceSupports96kAudio,
     "the TZI pair, EVEXPRESS, OVRA3G, OVRA3GQUAD, EVXT, PELKOR24, QVEL, EV4K, EV4KUFC, OVRA4, "
         "OVRA4UFC, PELKOR88, PELKOR44, OVRAIP_2022, OVRAIP_4CH_2SFP, OVRAIP_1RX_1TX_2110, PELKORHBR, "
         "EV4KPLUS, EVIP_2022, EVIP_2110, EVX3"},
    {"f16_76_SupportsAudioDelay", QRX4DeviceSupportsAudioDelay,
     "all devices except PELKOR1, the TZI pair, EVEXPRESS, PELKOR22, OVRA3G, PELKOR3G, OVRA3GQUAD, "
         "OVRATZEPLUS, EVXT, PELKOR24, QVEL, PELKORHBR, OVRAHDMI"},
    {"f17_BoolFeature17", QRX4DeviceBoolFeature17,
     "all devices except PELKOR1, EVEXPRESS, PELKOR22, PELKOR3G, EVXT, PELKOR24, QVEL, EV4K, EV4KUFC, "
         "PELKOR88, PELKOR44, PELKORHEVC, OVRAIP_2022, OVRAIP_4CH_2SFP, OVRAIP_1RX_1TX_1SFP_J2K, "
         "OVRAIP_2TX_1SFP_J2K, OVRAIP_1RX_1TX_2110, OVRAIP_2110, OVRAIP_2110_RGB12, PELKORHBR, EV4KPLUS, "
         "EVIP_2022, EVIP_2110, EVIP_2110_RGB12, OVRA1, OVRAHDMI, PELKOR44_8KMK, PELKOR44_8K, "
         "PELKOR44_PLNR, QVEL_PRO, EVX3, OVRAXM, OVRAX"},
    {"f20_SupportsAncExtractInsert", QRX4DeviceSupportsAncExtractInsert,
     "all devices except PELKOR1, the TZI pair, EVEXPRESS, PELKOR22, OVRA3G, PELKOR3G, OVRA3GQUAD, "
         "OVRATZEPLUS, EVXT, PELKOR24, QVEL, OVRAIP_1RX_1TX_1SFP_J2K, OVRAIP_2TX_1SFP_J2K, PELKORHBR"},
    {"f21_BoolFeature21", QRX4DeviceBoolFeature21,
     "the TZI pair, OVRA3G, PELKOR3G, OVRA3GQUAD, EVXT, PELKOR24, EV4K, EV4KUFC, OVRA4, OVRA4UFC, "
         "OVRAIP_2022, OVRAIP_4CH_2SFP, OVRAIP_1RX_1TX_1SFP_J2K, OVRAIP_2TX_1SFP_J2K, "
         "OVRAIP_1RX_1TX_2110, OVRAIP_2110, OVRAIP_2110_RGB12, EV4KPLUS, EVIP_2022, EVIP_2110, "
         "EVIP_2110_RGB12, OVRA1, OVRA5, OVRA5_2X4K, PELKOR44_2X4K, EVX3, OVRAX"},
    {"f22_BoolFeature22", QRX4DeviceBoolFeature22,
     "all devices except PELKOR1, the TZI pair, EVEXPRESS, PELKOR22, PELKOR3G, OVRATZEPLUS, PELKOR24, "
         "QVEL, PELKORHEVC, OVRAIP_1RX_1TX_1SFP_J2K, OVRAIP_2TX_1SFP_J2K, OVRAIP_2110, PELKORHBR, "
         "EVIP_2110, OVRAHDMI, PELKOR44_PLNR"},
    {"f23_BoolFeature23", QRX4DeviceBoolFeature23,
     "the TZI pair, EVEXPRESS, OVRA3G, OVRA3GQUAD, OVRATZEPLUS, EVXT, QVEL, EV4KUFC, OVRA4UFC"},
    {"f24_BoolFeature24", QRX4DeviceBoolFeature24,
     "PELKOR88, PELKOR44, the 3DLUT group, the OE group, OVRAXM, OVRAX"},
    {"f25_BoolFeature25", QRX4DeviceBoolFeature25,
     "all devices except PELKOR1, PELKORHBR, OVRAHDMI"},
    {"f27_BoolFeature27", QRX4DeviceBoolFeature27,
     "all devices except PELKOR1, the TZI pair, EVEXPRESS, PELKOR22, PELKOR3G, OVRATZEPLUS, PELKOR24, "
         "QVEL, EV4K, PELKOR88, PELKOR44, PELKORHEVC, PELKORHBR, EV4KPLUS, EVIP_2022, EVIP_2110, OVRA1, "
         "OVRAHDMI, PELKOR44_8KMK, PELKOR44_8K, PELKOR44_PLNR, QVEL_PRO, EVX3, OVRAXM, OVRAX"},
    {"f28_BoolFeature28", QRX4DeviceBoolFeature28,
     "the TZI pair, EVEXPRESS, OVRA3G, OVRATZEPLUS, EVXT, QVEL, EV4KUFC, OVRA4UFC"},
    {"f30_BoolFeature30", QRX4DeviceBoolFeature30,
     "the TZI pair, OVRA3G, EVXT, EV4KUFC, OVRA4UFC"},
    {"f31_BoolFeature31", QRX4DeviceBoolFeature31,
     "all devices except QVEL, OVRAIP_2022, OVRAIP_4CH_2SFP, OVRAIP_1RX_1TX_2110, OVRAIP_2110, "
         "OVRAIP_2110_RGB12, PELKORHBR, OVRAHDMI, the 3DLUT group, the OE group, QVEL_PRO"},
    {"f32_SharesReferenceAndLTCInput", QRX4DeviceSharesReferenceAndLTCInput,
     "PELKOR1, the TZI pair, EVEXPRESS, PELKOR3G, EVXT, PELKOR24, EV4K, EV4KUFC, PELKOR88, PELKOR44, "
         "PELKORHEVC, OVRAIP_1RX_1TX_1SFP_J2K, OVRAIP_2TX_1SFP_J2K, EV4KPLUS, EVIP_2022, EVIP_2110, "
         "EVIP_2110_RGB12, OVRA1, OVRA5, OVRA5_8KMK, OVRA5_8K, OVRA5_2X4K, OVRA5_8K_MV_TX, PELKOR44_8KMK, "
         "PELKOR44_8K, PELKOR44_2X4K, PELKOR44_PLNR, OVRAXM, OVRAX"},
    {"f33_BoolFeature33", QRX4DeviceBoolFeature33,
     "all devices except PELKOR1, the TZI pair, EVEXPRESS, PELKOR22, OVRA3G, PELKOR3G, OVRA3GQUAD, "
         "OVRATZEPLUS, PELKOR24"},
    {"f34_SupportsIndependentChannelMode", QRX4DeviceSupportsIndependentChannelMode,
     "all devices except PELKOR1, the TZI pair, EVEXPRESS, PELKOR22, OVRA3G, PELKOR3G, OVRA3GQUAD, "
         "OVRATZEPLUS, EVXT, PELKOR24, QVEL, EV4KUFC, OVRA4UFC, PELKORHBR, OVRA1, QVEL_PRO"},
    {"f35_SupportsPCMControl", QRX4DeviceSupportsPCMControl,
     "all devices except PELKOR1, the TZI pair, EVEXPRESS, PELKOR22, OVRA3G, PELKOR3G, OVRA3GQUAD, "
         "OVRATZEPLUS, EVXT, PELKOR24, QVEL, PELKORHEVC, OVRAIP_1RX_1TX_1SFP_J2K, OVRAIP_2TX_1SFP_J2K, "
         "PELKORHBR, OVRAHDMI"},
    {"f36_HasSDIInputAudioPairStatus", QRX4DeviceHasSDIInputAudioPairStatus,
     "all devices except PELKOR1, the TZI pair, EVEXPRESS, PELKOR22, OVRA3G, PELKOR3G, OVRA3GQUAD, "
         "OVRATZEPLUS, EVXT, PELKOR24, QVEL, EV4K, EV4KUFC, OVRA4UFC, PELKORHEVC, OVRAIP_2022, "
         "OVRAIP_4CH_2SFP, OVRAIP_1RX_1TX_1SFP_J2K, OVRAIP_2TX_1SFP_J2K, OVRAIP_1RX_1TX_2110, "
         "OVRAIP_2110, OVRAIP_2110_RGB12, PELKORHBR, EV4KPLUS, EVIP_2022, EVIP_2110, EVIP_2110_RGB12, "
         "OVRAHDMI, QVEL_PRO, EVX3"},
    {"f40_SupportsRS422Settings", QRX4DeviceSupportsRS422Settings,
     "EV4K, EV4KUFC, OVRA4, OVRA4UFC, PELKOR88, PELKOR44, EV4KPLUS, OVRA5, OVRA5_8KMK, OVRA5_8K, "
         "OVRA5_2X4K, OVRA5_8K_MV_TX, PELKOR44_8KMK, PELKOR44_8K, PELKOR44_2X4K, PELKOR44_PLNR, EVX3, "
         "OVRAXM, OVRAX"},
    {"f43_BoolFeature43", QRX4DeviceBoolFeature43,
     "all devices except PELKOR1, PELKOR22, PELKOR24, PELKORHEVC, PELKORHBR, OVRAHDMI"},
    {"f45_BoolFeature45", QRX4DeviceBoolFeature45,
     "all devices except PELKOR1, the TZI pair, EVEXPRESS, QVEL, PELKORHEVC, PELKORHBR, OVRA5_8K, "
         "OVRA5_8K_MV_TX, PELKOR44_8KMK, PELKOR44_8K, PELKOR44_PLNR, QVEL_PRO, OVRAXM"},
    {"f46_CanPlayout", QRX4DeviceCanPlayout,
     "all devices except PELKORHBR, OVRAHDMI"},
    {"f48_SupportsSDIErrorChecks", QRX4DeviceSupportsSDIErrorChecks,
     "PELKOR88, PELKOR44, OVRA1, OVRA5_8KMK, OVRA5_8K, OVRA5_8K_MV_TX, PELKOR44_8KMK, PELKOR44_8K, "
         "PELKOR44_2X4K, PELKOR44_PLNR, OVRAXM, OVRAX"},
    {"f49_FrameCountFromMemory", QRX4DeviceFrameCountFromMemory,
     "all devices except PELKOR1, the TZI pair, EVEXPRESS, PELKOR22, OVRA3G, PELKOR3G, OVRATZEPLUS, "
         "EVXT, QVEL"},
    {"f50_BoolFeature50", QRX4DeviceBoolFeature50,
     "PELKOR22, OVRA3G, OVRA3GQUAD, EVXT, PELKOR24, EV4K, EV4KUFC, OVRA4, OVRA4UFC, PELKOR88, "
         "PELKOR44, OVRAIP_2022, OVRAIP_4CH_2SFP, OVRAIP_1RX_1TX_2110, EV4KPLUS, EVIP_2022, EVIP_2110, "
         "OVRA5, OVRA5_8KMK, OVRA5_8K, OVRA5_2X4K, OVRA5_8K_MV_TX, PELKOR44_8KMK, PELKOR44_8K, "
         "PELKOR44_2X4K, PELKOR44_PLNR, EVX3, OVRAXM, OVRAX"},
    {"f51_BoolFeature51", QRX4DeviceBoolFeature51,
     "PELKOR22, OVRA3G, OVRA3GQUAD, EVXT, PELKOR24, EV4K, EV4KUFC, OVRA4, OVRA4UFC, PELKOR88, "
         "PELKOR44, OVRAIP_2022, OVRAIP_4CH_2SFP, OVRAIP_1RX_1TX_2110, OVRAIP_2110, OVRAIP_2110_RGB12, "
         "EV4KPLUS, EVIP_2022, EVIP_2110, EVIP_2110_RGB12, OVRA5, OVRA5_8KMK, OVRA5_8K, OVRA5_2X4K, "
         "OVRA5_8K_MV_TX, PELKOR44_8KMK, PELKOR44_8K, PELKOR44_2X4K, PELKOR44_PLNR, EVX3, OVRAXM, OVRAX"},
    {"f52_BoolFeature52", QRX4DeviceBoolFeature52,
     "EVXT, QVEL, EV4K, EV4KUFC, EV4KPLUS, EVIP_2022, EVIP_2110, EVIP_2110_RGB12, EVX3"},
    {"f53_BoolFeature53", QRX4DeviceBoolFeature53,
     "all devices except PELKOR1, EVEXPRESS, QVEL, PELKORHEVC, PELKORHBR, OVRAHDMI, OVRA5_8KMK, "
         "OVRA5_8K, OVRA5_2X4K, OVRA5_8K_MV_TX, PELKOR44_8KMK, PELKOR44_8K, PELKOR44_2X4K, PELKOR44_PLNR, "
         "QVEL_PRO, OVRAXM"},
    {"f54_BoolFeature54", QRX4DeviceBoolFeature54,
     "all devices except QVEL"},
    {"f55_BoolFeature55", QRX4DeviceBoolFeature55,
     "all devices except PELKOR1, the TZI pair, EVEXPRESS, PELKOR22, OVRA3G, PELKOR3G, OVRA3GQUAD, "
         "OVRATZEPLUS"},
    {"f56_HasBiDirectionalSDI", QRX4DeviceHasBiDirectionalSDI,
     "all devices except PELKOR1, the TZI pair, EVEXPRESS, PELKOR22, OVRA3G, PELKOR3G, OVRATZEPLUS, "
         "EVXT, QVEL, EV4KUFC, OVRA4UFC, PELKORHEVC, OVRAIP_1RX_1TX_1SFP_J2K, OVRAIP_2TX_1SFP_J2K, "
         "OVRAIP_2110_RGB12, PELKORHBR, EVIP_2022, EVIP_2110_RGB12, OVRA1, OVRAHDMI, QVEL_PRO"},
    {"f58_BoolFeature58", QRX4DeviceBoolFeature58,
     "OVRA3G, OVRA3GQUAD, EVXT, PELKOR24, QVEL, EV4K, EV4KUFC, OVRA4, OVRA4UFC, PELKOR88, PELKOR44, "
         "PELKORHEVC, OVRAIP_2022, OVRAIP_4CH_2SFP, OVRAIP_1RX_1TX_1SFP_J2K, OVRAIP_2TX_1SFP_J2K, "
         "OVRAIP_1RX_1TX_2110, OVRAIP_2110, OVRAIP_2110_RGB12, PELKORHBR, OVRA1"},
    {"f59_BoolFeature59", QRX4DeviceBoolFeature59,
     "OVRA3G, OVRA3GQUAD, OVRATZEPLUS, EVXT, PELKOR24, QVEL, EV4K, EV4KUFC, OVRA4, OVRA4UFC, "
         "PELKOR88, PELKOR44, PELKORHEVC, OVRAIP_2022, OVRAIP_4CH_2SFP, OVRAIP_1RX_1TX_1SFP_J2K, "
         "OVRAIP_2TX_1SFP_J2K, OVRAIP_1RX_1TX_2110, OVRAIP_2110, OVRAIP_2110_RGB12, PELKORHBR, "
         "EVIP_2110_RGB12, OVRA1, EVX3"},
    {"f60_BoolFeature60", QRX4DeviceBoolFeature60,
     "all devices except PELKOR1, PELKOR22, PELKOR3G, PELKOR24, PELKOR88, PELKOR44, PELKORHEVC, "
         "OVRA5_8KMK, OVRA5_8K, OVRA5_8K_MV_TX, PELKOR44_8KMK, PELKOR44_8K, PELKOR44_PLNR, QVEL_PRO, "
         "OVRAXM"},
    {"f61_HasSDIBypassRelays", QRX4DeviceHasSDIBypassRelays,
     "PELKOR24"},
    {"f63_BoolFeature63", QRX4DeviceBoolFeature63,
     "all devices except PELKOR1, the TZI pair, EVEXPRESS, PELKOR22, PELKOR3G, OVRAIP_2022, "
         "OVRAIP_4CH_2SFP, OVRAIP_1RX_1TX_1SFP_J2K, OVRAIP_2TX_1SFP_J2K, OVRAIP_1RX_1TX_2110, "
         "OVRAIP_2110, OVRAIP_2110_RGB12"},
    {"f69_BoolFeature69", QRX4DeviceBoolFeature69,
     "EVEXPRESS, EVXT, QVEL, EV4K, EV4KUFC, EV4KPLUS, EVIP_2022, EVIP_2110, EVIP_2110_RGB12, EVX3"},
    {"f72_SupportsFrameSizeOverride", QRX4DeviceSupportsFrameSizeOverride,
     "all devices except PELKOR1, the TZI pair, EVEXPRESS, PELKOR22, PELKOR3G, OVRA3GQUAD, "
         "OVRATZEPLUS, QVEL"},
    {"f73_BoolFeature73", QRX4DeviceBoolFeature73,
     "EV4K, EV4KUFC, EV4KPLUS, EVIP_2022, EVIP_2110, EVIP_2110_RGB12, OVRA1, EVX3"},
    {"f74_SupportsHEVC", QRX4DeviceSupportsHEVC,
     "PELKORHEVC"},
    {"f77_SupportsHDMIHDROut", QRX4DeviceSupportsHDMIHDROut,
     "all devices except PELKOR1, the TZI pair, EVEXPRESS, PELKOR22, OVRA3G, PELKOR3G, OVRA3GQUAD, "
         "OVRATZEPLUS, EVXT, PELKOR24, QVEL, EV4KUFC, OVRA4UFC, PELKOR88, PELKOR44, PELKORHEVC, "
         "PELKORHBR, OVRA1, OVRAHDMI, PELKOR44_8KMK, PELKOR44_8K, PELKOR44_PLNR, OVRAXM"},
    {"f78_SupportsJ2K", QRX4DeviceSupportsJ2K,
     "OVRAIP_1RX_1TX_1SFP_J2K, OVRAIP_2TX_1SFP_J2K"},
    {"f79_HasPerOutput12GControl", QRX4DeviceHasPerOutput12GControl,
     "OVRA5_8KMK, OVRA5_8K, OVRA5_2X4K, the 3DLUT group, the OE group, OVRA5_8K_MV_TX, PELKOR44_8KMK, "
         "PELKOR44_8K, PELKOR44_2X4K, PELKOR44_PLNR, QVEL_PRO, OVRAXM, OVRAX"},
    {"f80_Supports12GSDI", QRX4DeviceSupports12GSDI,
     "all devices except PELKOR1, the TZI pair, EVEXPRESS, PELKOR22, OVRA3G, PELKOR3G, OVRA3GQUAD, "
         "OVRATZEPLUS, EVXT, PELKOR24, QVEL, EV4K, EV4KUFC, OVRA4, OVRA4UFC, PELKOR88, PELKOR44, "
         "PELKORHEVC, OVRAIP_2022, OVRAIP_4CH_2SFP, OVRAIP_1RX_1TX_1SFP_J2K, OVRAIP_2TX_1SFP_J2K, "
         "OVRAIP_1RX_1TX_2110, OVRAIP_2110, OVRAIP_2110_RGB12, PELKORHBR, EVIP_2022, EVIP_2110, "
         "EVIP_2110_RGB12, OVRA1, OVRAHDMI, EVX3"},
    {"f81_SupportsST2110", QRX4DeviceSupportsST2110,
     "OVRAIP_1RX_1TX_2110, OVRAIP_2110, OVRAIP_2110_RGB12, EVIP_2110, EVIP_2110_RGB12"},
    {"f82_SupportsQuadQuadFrames", QRX4DeviceSupportsQuadQuadFrames,
     "OVRA5_8KMK, OVRA5_8K, OVRA5_2X4K, OVRA5_8K_MV_TX, PELKOR44_8KMK, PELKOR44_8K, PELKOR44_2X4K, "
         "OVRAXM"},
    {"f83_Supports192kAudio", QRX4DeviceSupports192kAudio,
     "EV4KPLUS, OVRA5, OVRA5_8KMK, OVRA5_8K, OVRA5_2X4K, the 3DLUT group, the OE group, "
         "OVRA5_8K_MV_TX, EVX3, OVRAX"},
    {"f85_SupportsAuxExtractor", QRX4DeviceSupportsAuxExtractor,
     "OVRAHDMI"},
    {"f87_SupportsFramePulse", QRX4DeviceSupportsFramePulse,
     "EV4KPLUS"},
    {"f88_HasMRSupport", QRX4DeviceHasMRSupport,
     "OVRA5, OVRA5_8KMK, OVRA5_8K, OVRA5_2X4K, the 3DLUT group, OVRA5_8K_MV_TX, EVX3"},
    {"f90_BoolFeature90", QRX4DeviceBoolFeature90,
     "all devices except PELKOR1, the TZI pair, EVEXPRESS, PELKOR22, OVRA3G, PELKOR3G, OVRA3GQUAD, "
         "OVRATZEPLUS, EVXT, PELKOR24, QVEL, EV4K, EV4KUFC, OVRA4UFC, PELKORHEVC, OVRAIP_2022, "
         "OVRAIP_4CH_2SFP, OVRAIP_1RX_1TX_1SFP_J2K, OVRAIP_2TX_1SFP_J2K, OVRAIP_1RX_1TX_2110, "
         "OVRAIP_2110, OVRAIP_2110_RGB12, PELKORHBR, EVIP_2022, EVIP_2110, EVIP_2110_RGB12, OVRA1, "
         "OVRAHDMI, PELKOR44_8KMK"},
    {"f91_IsIPDevice", QRX4DeviceIsIPDevice,
     "OVRAIP_2022, OVRAIP_4CH_2SFP, OVRAIP_1RX_1TX_1SFP_J2K, OVRAIP_2TX_1SFP_J2K, "
         "OVRAIP_1RX_1TX_2110, OVRAIP_2110, OVRAIP_2110_RGB12, EVIP_2022, EVIP_2110, EVIP_2110_RGB12"},
    {"f92_SupportsMultiLinkAudio", QRX4DeviceSupportsMultiLinkAudio,
     "PELKOR88, PELKOR44, OVRA5, OVRA5_8KMK, OVRA5_8K, OVRA5_2X4K, the 3DLUT group, OVRA5_8K_MV_TX"},
    {"f93_SupportsForceReload", QRX4DeviceSupportsForceReload,
     "all devices except PELKOR1, the TZI pair, EVEXPRESS, PELKOR22, OVRA3G, PELKOR3G, OVRA3GQUAD, "
         "OVRATZEPLUS, EVXT, PELKOR24, QVEL, EV4K, EV4KUFC, OVRA4UFC, PELKORHEVC, OVRAIP_2022, "
         "OVRAIP_4CH_2SFP, OVRAIP_1RX_1TX_1SFP_J2K, OVRAIP_2TX_1SFP_J2K, OVRAIP_1RX_1TX_2110, "
         "OVRAIP_2110, OVRAIP_2110_RGB12, PELKORHBR, EV4KPLUS, EVIP_2022, EVIP_2110, EVIP_2110_RGB12, "
         "OVRA1, OVRAHDMI, EVX3"},
    {"f94_HasFailSafeBitfile", QRX4DeviceHasFailSafeBitfile,
     "OVRA5, OVRA5_8KMK, OVRA5_8K, OVRA5_2X4K, the 3DLUT group, the OE group, OVRA5_8K_MV_TX, "
         "PELKOR44_8KMK, PELKOR44_8K, PELKOR44_2X4K, PELKOR44_PLNR, QVEL_PRO, OVRAXM, OVRAX"},
    {"f95_HasBitfileDateRegisters", QRX4DeviceHasBitfileDateRegisters,
     "all devices except PELKOR1, the TZI pair, EVEXPRESS, PELKOR22, OVRA3G, PELKOR3G, OVRA3GQUAD, "
         "OVRATZEPLUS, EVXT, PELKOR24, QVEL, PELKORHEVC, PELKORHBR"},
    {"f96_BoolFeature96", QRX4DeviceBoolFeature96,
     "EVEXPRESS, EV4K, EV4KUFC, OVRA5"},
    {"f97_HasBiDirectionalAnalogAudio", QRX4DeviceHasBiDirectionalAnalogAudio,
     "EV4KPLUS, EVIP_2022, EVIP_2110, EVX3"},
    {"f100_BoolFeature100", QRX4DeviceBoolFeature100,
     "EVEXPRESS, EVXT, EV4K, EV4KUFC, EV4KPLUS, EVIP_2022, EVIP_2110, EVIP_2110_RGB12, EVX3"},
    {"f101_BoolFeature101", QRX4DeviceBoolFeature101,
     "EVXT, EV4K, EV4KUFC, EV4KPLUS, EVIP_2022, EVIP_2110, EVIP_2110_RGB12, EVX3"},
    {"f102_HasHeadphoneOutput", QRX4DeviceHasHeadphoneOutput,
     "QVEL_PRO"},
    {"f104_BoolFeature104", QRX4DeviceBoolFeature104,
     "all devices except PELKOR1, the TZI pair, EVEXPRESS, PELKOR22, OVRA3G, PELKOR3G, OVRA3GQUAD, "
         "OVRATZEPLUS, EVXT, PELKOR24, QVEL, EV4K, EV4KUFC, OVRA4, OVRA4UFC, PELKOR88, PELKOR44, "
         "PELKORHEVC, OVRAIP_2022, OVRAIP_4CH_2SFP, OVRAIP_1RX_1TX_1SFP_J2K, OVRAIP_2TX_1SFP_J2K, "
         "OVRAIP_1RX_1TX_2110, OVRAIP_2110, OVRAIP_2110_RGB12, PELKORHBR, OVRA1"},
    {"f106_SupportsBreakoutBoard", QRX4DeviceSupportsBreakoutBoard,
     "OVRAX"},
    {"f114_118_HasIDSwitchLEDsAndFan", QRX4DeviceHasIDSwitchLEDsAndFan,
     "OVRAXM, OVRAX"},
    {"direct_CanCapture", QRX4DeviceCanCapture,
     "all devices except QVEL, OVRAIP_2TX_1SFP_J2K, OVRAIP_2110_RGB12, EVIP_2110_RGB12, QVEL_PRO"},
};

// Adds no state of its own. It exists to give the suite a name and a parameter type, and each row
// of the table runs as a separate test with a fresh fixture.
class BoolFeatureTable : public ::testing::TestWithParam<BoolCase> {};

// Checks both directions: a listed model that answers false fails, and so does an unlisted ID that
// answers true. Checking the listed models alone would miss a feature granted to too many devices.
TEST_P(BoolFeatureTable, AnswersExactlyTheListedModels) {
    // Parsed once per row, ahead of the loop, since the expected set is the same for each probed
    // ID.
    const std::set<QRX4DeviceID> expected = ParseDevices(GetParam().trueFor);
    for (QRX4DeviceID id : ProbeIDs()) {
        // The check in this loop runs for many IDs from one source line, so the trace is what
        // tells a reader which device failed.
        SCOPED_TRACE(ProbeName(id));
        // A set holds an ID at most once, so the count is 0 or 1 and the comparison turns it into
        // a bool to match the function's answer. EXPECT rather than ASSERT lets the loop go on, so
        // one run reports each model that is wrong.
        EXPECT_EQ(expected.count(id) == 1, GetParam().function(id));
    }
}

// The lambda replaces GoogleTest's default numeric suffix with the row's name, giving for example
// Devices/BoolFeatureTable.AnswersExactlyTheListedModels/f2_BoolFeature2. A single feature can
// then be picked with a test filter, and inserting a row does not rename the others.
INSTANTIATE_TEST_SUITE_P(Devices, BoolFeatureTable, ::testing::ValuesIn(kBoolCases),
                         [](const auto& c) { return std::string(c.param.name); });

// The numeric counterpart of BoolCase: instead of one list of models, the row splits the models
// into groups by the value they give.
struct NumericCase {
    const char* name;
    uint32_t (*function)(QRX4DeviceID id);
    // Groups are separated by semicolons and each starts with its value and a colon. In "2:
    // OVRAIP_4CH_2SFP; 0: all other devices" one model gives 2 and the remaining known models give
    // 0. Unknown IDs belong to no group, not even to "all other devices".
    const char* values;
};

// Needed separately from the overload for BoolCase because the two structs are unrelated types;
// otherwise numeric rows would print as bytes.
void PrintTo(const NumericCase& c, std::ostream* os) {
    *os << c.name;
}

// Values may be decimal, hexadecimal as in f2007, or carry a unit as in f2000, and the parser has
// to read all three forms. Several rows depend on each other in meaning and should be changed
// together. The two models with no SDI output in f2039 are the two exceptions of f46, and the
// models that cannot capture are those with neither SDI inputs in f2038 nor HDMI inputs in f2029.
// Memory size and audio system count also feed the frame counts tested further down.
const NumericCase kNumericCases[] = {
    {"f2000_ActiveMemorySize", QRX4DeviceActiveMemorySize,
     "128 MB: OVRATZEPLUS, QVEL; 192 MB: EVXT; 256 MB: PELKOR1, the TZI pair, EVEXPRESS, "
         "PELKOR3G; 512 MB: PELKOR22, OVRA3G, OVRA3GQUAD, PELKOR24, PELKORHBR; 888 MB: EV4K, EV4KUFC, "
         "OVRA4, OVRA4UFC, OVRAIP_2022, OVRAIP_4CH_2SFP, OVRAIP_1RX_1TX_1SFP_J2K, OVRAIP_2TX_1SFP_J2K, "
         "OVRAIP_1RX_1TX_2110, OVRAIP_2110, OVRAIP_2110_RGB12; 1024 MB: PELKOR88, PELKOR44, PELKORHEVC, "
         "OVRA1, QVEL_PRO, EVX3; 1920 MB: OVRAX; 2048 MB: EV4KPLUS, EVIP_2022, EVIP_2110, "
         "EVIP_2110_RGB12, OVRAHDMI, OVRA5; 3968 MB: all other devices"},
    {"f2001_NumericFeature2001", QRX4DeviceNumericFeature2001,
     "2: the TZI pair, EVEXPRESS, OVRA3G, OVRA3GQUAD, OVRATZEPLUS, EVXT, OVRA4, "
         "OVRA4UFC; 0: all other devices"},
    {"f2002_NumericFeature2002", QRX4DeviceNumericFeature2002,
     "1: the TZI pair, OVRA3G, OVRATZEPLUS, EVXT, EV4KUFC, OVRA4UFC; 0: all other devices"},
    {"f2003_HDMIVersion", QRX4DeviceHDMIVersion,
     "0: PELKOR1, PELKOR22, PELKOR3G, OVRATZEPLUS, PELKOR24, PELKOR88, PELKOR44, PELKORHEVC, OVRA1, "
         "PELKOR44_8KMK, PELKOR44_8K, PELKOR44_2X4K, PELKOR44_PLNR; 1: the TZI pair, EVEXPRESS, OVRA3G, "
         "OVRA3GQUAD, EVXT, QVEL; 2: EV4K, OVRA4, OVRAIP_4CH_2SFP, OVRAIP_2110, OVRAIP_2110_RGB12, "
         "PELKORHBR, EVX3; 3: EV4KUFC, OVRA4UFC, OVRAIP_2022, OVRAIP_1RX_1TX_1SFP_J2K, "
         "OVRAIP_2TX_1SFP_J2K, OVRAIP_1RX_1TX_2110; 5: OVRAXM, OVRAX; 4: all other devices"},
    {"f2004_LUTVersion", QRX4DeviceLUTVersion,
     "0: PELKORHEVC, OVRA5_8KMK, PELKOR44_8KMK, PELKOR44_8K, PELKOR44_PLNR, OVRAXM; 1: PELKOR1, "
         "the TZI pair, EVEXPRESS, PELKOR22, OVRA3G, PELKOR3G, OVRA3GQUAD, OVRATZEPLUS, EVXT, PELKOR24, "
         "QVEL, EV4K, EV4KUFC, OVRA4, OVRA4UFC, OVRAIP_2022, OVRAIP_4CH_2SFP, OVRAIP_1RX_1TX_1SFP_J2K, "
         "OVRAIP_2TX_1SFP_J2K, OVRAIP_1RX_1TX_2110, OVRAIP_2110, PELKORHBR, EVX3; 2: all other devices"},
    {"f2005_MaxAudioChannels", QRX4DeviceMaxAudioChannels,
     "8: the TZI pair, EVEXPRESS, OVRATZEPLUS, QVEL; 16: all other devices"},
    {"f2006_MaxRegisterNumber", QRX4DeviceMaxRegisterNumber,
     "151: PELKOR1; 235: the TZI pair, EVEXPRESS, "
         "QVEL; 239: OVRATZEPLUS; 251: PELKOR3G; 255: PELKOR22, OVRA3G, "
         "EVXT; 313: PELKOR24; 319: OVRA3GQUAD; 358: OVRA4UFC; 375: EV4KUFC; 511: all other devices"},
    {"f2007_NumericFeature2007", QRX4DeviceNumericFeature2007,
     "0x1FFFFF: all devices"},
    {"f2008_NumericFeature2008", QRX4DeviceNumericFeature2008,
     "3: the TZI pair, PELKOR22; 2: all other devices"},
    {"f2009_NumericFeature2009", QRX4DeviceNumericFeature2009,
     "1: EVEXPRESS, QVEL, QVEL_PRO; 4: OVRA3GQUAD, PELKOR24, EV4K, OVRA4, PELKOR44, OVRAIP_2022, "
         "OVRAIP_4CH_2SFP, OVRAIP_1RX_1TX_2110, OVRAIP_2110, OVRAIP_2110_RGB12, PELKORHBR, EV4KPLUS, "
         "EVIP_2110_RGB12, OVRAHDMI, OVRA5, OVRA5_8KMK, OVRA5_8K, OVRA5_2X4K, OVRA5_8K_MV_TX, "
         "PELKOR44_8KMK, PELKOR44_8K, PELKOR44_2X4K, PELKOR44_PLNR, EVX3, OVRAXM; 8: PELKOR88, "
         "PELKORHEVC, EVIP_2022, EVIP_2110; 2: all other devices"},
    {"f2010_NumericFeature2010", QRX4DeviceNumericFeature2010,
     "524288: PELKOR1, PELKOR22, PELKOR3G, OVRA1; 65536: all other devices"},
    {"f2011_UpDownConverterCount", QRX4DeviceUpDownConverterCount,
     "1: the TZI pair, EVEXPRESS, OVRA3G, OVRATZEPLUS, EVXT; 2: EV4KUFC, "
         "OVRA4UFC; 0: all other devices"},
    {"f2012_NumericFeature2012", QRX4DeviceNumericFeature2012,
     "0: PELKOR1, the TZI pair, EVEXPRESS, PELKOR22, OVRA3G, PELKOR3G, OVRA3GQUAD, OVRATZEPLUS, EVXT, "
         "PELKOR24, QVEL, EV4KUFC, OVRA4UFC, PELKOR88, PELKOR44, PELKORHEVC, OVRAIP_2022, "
         "OVRAIP_1RX_1TX_1SFP_J2K, OVRAIP_2TX_1SFP_J2K, OVRAIP_1RX_1TX_2110, OVRAIP_2110, "
         "OVRAIP_2110_RGB12, OVRA1, OVRAHDMI, PELKOR44_8KMK, PELKOR44_8K, PELKOR44_PLNR, QVEL_PRO, EVX3, "
         "OVRAXM, OVRAX; 1: all other devices"},
    {"f2013_NumericFeature2013", QRX4DeviceNumericFeature2013,
     "0: PELKOR1, PELKOR22, PELKOR3G, EVXT, PELKOR24, QVEL, EV4K, EV4KUFC, PELKOR88, PELKOR44, "
         "PELKORHEVC, OVRAIP_2022, OVRAIP_4CH_2SFP, OVRAIP_1RX_1TX_2110, OVRAIP_2110, OVRAIP_2110_RGB12, "
         "EV4KPLUS, EVIP_2022, EVIP_2110, EVIP_2110_RGB12, OVRA1, OVRAHDMI, PELKOR44_8KMK, PELKOR44_8K, "
         "PELKOR44_PLNR, QVEL_PRO, EVX3, OVRAXM; 2: the TZI pair, EVEXPRESS, OVRATZEPLUS, "
         "PELKORHBR; 16: OVRA3G, OVRA3GQUAD, OVRA4, OVRA4UFC, OVRAIP_1RX_1TX_1SFP_J2K, "
         "OVRAIP_2TX_1SFP_J2K; 8: all other devices"},
    {"f2014_NumericFeature2014", QRX4DeviceNumericFeature2014,
     "2: the TZI pair, EVEXPRESS, OVRATZEPLUS; 8: OVRA5, OVRA5_8KMK, OVRA5_8K, OVRA5_2X4K, "
         "the 3DLUT group, the OE group, OVRA5_8K_MV_TX, PELKOR44_2X4K, OVRAX; 16: OVRA3G, OVRA3GQUAD, "
         "EV4KUFC, OVRA4, OVRA4UFC; 0: all other devices"},
    {"f2015_NumericFeature2015", QRX4DeviceNumericFeature2015,
     "2: the TZI pair, OVRATZEPLUS, OVRAX; 8: EV4KPLUS, EVIP_2022, EVIP_2110, "
         "EVX3; 0: all other devices"},
    {"f2016_NumericFeature2016", QRX4DeviceNumericFeature2016,
     "2: the TZI pair, EVEXPRESS, OVRATZEPLUS, OVRAX; 8: EVXT, EV4K, EV4KUFC, PELKORHBR, EV4KPLUS, "
         "EVIP_2022, EVIP_2110, EVIP_2110_RGB12, EVX3; 0: all other devices"},
    {"f2017_AnalogVideoInputCount", QRX4DeviceAnalogVideoInputCount,
     "1: the TZI pair, OVRATZEPLUS; 0: all other devices"},
    {"f2018_AnalogVideoOutputCount", QRX4DeviceAnalogVideoOutputCount,
     "1: the TZI pair, EVEXPRESS, OVRA3G, OVRA3GQUAD, OVRATZEPLUS, EVXT, OVRA4, "
         "OVRA4UFC; 0: all other devices"},
    {"f2019_AudioSystemCount", QRX4DeviceAudioSystemCount,
     "2: PELKOR22, OVRA3G, EVXT, EV4KUFC, OVRA4UFC, OVRA1, OVRA5_2X4K, PELKOR44_2X4K, "
         "OVRAX; 4: OVRA3GQUAD, PELKOR24, EV4K, OVRA4, PELKOR44, PELKORHEVC, OVRAIP_2022, "
         "OVRAIP_4CH_2SFP, OVRAIP_1RX_1TX_1SFP_J2K, OVRAIP_2TX_1SFP_J2K, OVRAIP_1RX_1TX_2110, "
         "OVRAIP_2110, OVRAIP_2110_RGB12, EV4KPLUS, EVIP_2022, EVIP_2110, EVIP_2110_RGB12, OVRAHDMI, "
         "OVRA5, OVRA5_8KMK, OVRA5_8K, OVRA5_8K_MV_TX, PELKOR44_8KMK, PELKOR44_8K, PELKOR44_PLNR, EVX3, "
         "OVRAXM; 8: PELKOR88; 1: all other devices"},
    {"f2020_2037_NumericFeature2020", QRX4DeviceNumericFeature2020,
     "1: the TZI pair, OVRA3G, EVXT, EV4KUFC, OVRA4UFC; 0: all other devices"},
    {"f2021_CSCCount", QRX4DeviceCSCCount,
     "0: PELKOR1, EVEXPRESS, QVEL, OVRA5_8K, OVRA5_8K_MV_TX, PELKOR44_8K, "
         "PELKOR44_PLNR; 1: OVRATZEPLUS, QVEL_PRO; 2: the TZI pair, PELKOR22, OVRA3G, PELKOR3G, EVXT, "
         "OVRA4UFC, OVRAIP_1RX_1TX_1SFP_J2K, OVRAIP_2TX_1SFP_J2K, OVRA1, OVRA5_8KMK, OVRA5_2X4K, "
         "PELKOR44_2X4K; 3: EV4KUFC, PELKOR44_8KMK, OVRAXM, OVRAX; 5: EV4K, OVRA4, OVRAIP_2022, "
         "OVRAIP_4CH_2SFP, EV4KPLUS, EVIP_2022, EVIP_2110, EVIP_2110_RGB12, OVRA5; 8: PELKOR88, "
         "OVRAHDMI; 4: all other devices"},
    {"f2022_2031_NumericFeature2022", QRX4DeviceNumericFeature2022,
     "1: the TZI pair, EVEXPRESS, OVRA3G, OVRATZEPLUS, EVXT, EV4KUFC, OVRA4UFC; 0: all other devices"},
    {"f2023_EmbeddedAudioInputChannels", QRX4DeviceEmbeddedAudioInputChannels,
     "0: QVEL, OVRAIP_2110_RGB12, PELKORHBR, EVIP_2110_RGB12, OVRAHDMI; 8: the TZI pair, EVEXPRESS, "
         "OVRATZEPLUS; 16: all other devices"},
    {"f2024_EmbeddedAudioOutputChannels", QRX4DeviceEmbeddedAudioOutputChannels,
     "0: PELKORHEVC, PELKORHBR, OVRAHDMI; 8: the TZI pair, EVEXPRESS, OVRATZEPLUS, "
         "QVEL; 16: all other devices"},
    {"f2025_NumericFeature2025", QRX4DeviceNumericFeature2025,
     "1: EVEXPRESS, QVEL, QVEL_PRO; 4: OVRA3GQUAD, PELKOR24, EV4K, OVRA4, PELKOR44, OVRAIP_2022, "
         "OVRAIP_4CH_2SFP, OVRAIP_1RX_1TX_1SFP_J2K, OVRAIP_2TX_1SFP_J2K, OVRAIP_1RX_1TX_2110, "
         "OVRAIP_2110, PELKORHBR, EV4KPLUS, EVIP_2022, EVIP_2110, OVRAHDMI, OVRA5, OVRA5_8KMK, OVRA5_8K, "
         "OVRA5_8K_MV_TX, PELKOR44_8KMK, PELKOR44_8K, PELKOR44_PLNR, EVX3, OVRAXM; 8: PELKOR88, "
         "PELKORHEVC; 2: all other devices"},
    {"f2027_HDMIAudioInputChannels", QRX4DeviceHDMIAudioInputChannels,
     "8: the TZI pair, EVEXPRESS, EVXT, EV4K, EV4KUFC, PELKORHBR, EV4KPLUS, OVRAHDMI, EVX3, OVRAXM, "
         "OVRAX; 0: all other devices"},
    {"f2028_HDMIAudioOutputChannels", QRX4DeviceHDMIAudioOutputChannels,
     "0: PELKOR1, PELKOR22, PELKOR3G, OVRATZEPLUS, PELKOR24, PELKOR88, PELKOR44, PELKORHEVC, "
         "PELKORHBR, OVRA1, OVRAHDMI, PELKOR44_8KMK, PELKOR44_8K, PELKOR44_2X4K, "
         "PELKOR44_PLNR; 8: all other devices"},
    {"f2029_HDMIVideoInputCount", QRX4DeviceHDMIVideoInputCount,
     "1: the TZI pair, EVEXPRESS, EVXT, EV4K, EV4KUFC, PELKORHBR, EV4KPLUS, EVX3, OVRAXM, "
         "OVRAX; 4: OVRAHDMI; 0: all other devices"},
    {"f2030_HDMIVideoOutputCount", QRX4DeviceHDMIVideoOutputCount,
     "0: PELKOR1, PELKOR22, PELKOR3G, OVRATZEPLUS, PELKOR24, PELKOR88, PELKOR44, PELKORHEVC, "
         "PELKORHBR, OVRA1, OVRAHDMI, PELKOR44_8KMK, PELKOR44_8K, PELKOR44_2X4K, "
         "PELKOR44_PLNR; 1: all other devices"},
    {"f2032_LUTCount", QRX4DeviceLUTCount,
     "1: OVRATZEPLUS, QVEL_PRO; 2: the TZI pair, OVRA3G, EVXT, OVRA4UFC, OVRAIP_1RX_1TX_1SFP_J2K, "
         "OVRAIP_2TX_1SFP_J2K, OVRA1, OVRA5_2X4K, PELKOR44_2X4K, OVRAX; 3: EV4KUFC; 4: OVRA3GQUAD, "
         "PELKOR24, PELKOR44, OVRAIP_1RX_1TX_2110, OVRAIP_2110, OVRAIP_2110_RGB12, PELKORHBR, "
         "the 3DLUT group, EVX3; 5: EV4K, OVRA4, OVRAIP_2022, OVRAIP_4CH_2SFP, EV4KPLUS, EVIP_2022, "
         "EVIP_2110, EVIP_2110_RGB12, OVRA5; 8: PELKOR88, OVRAHDMI; 0: all other devices"},
    {"f2033_MixerCount", QRX4DeviceMixerCount,
     "0: PELKOR1, EVEXPRESS, QVEL, OVRAIP_2110_RGB12, PELKORHBR, EVIP_2110_RGB12, OVRAHDMI, OVRA5_8K, "
         "OVRA5_8K_MV_TX, PELKOR44_8K, PELKOR44_PLNR, QVEL_PRO; 2: PELKOR22, OVRA3G, OVRA3GQUAD, "
         "PELKOR24, EV4K, EV4KUFC, OVRA4, OVRA4UFC, PELKOR44, OVRAIP_2022, OVRAIP_4CH_2SFP, "
         "OVRAIP_1RX_1TX_1SFP_J2K, OVRAIP_2TX_1SFP_J2K, OVRAIP_1RX_1TX_2110, OVRAIP_2110, EV4KPLUS, "
         "EVIP_2022, EVIP_2110, OVRA5, PELKOR44_8KMK, EVX3; 4: PELKOR88, PELKORHEVC; 1: all other devices"},
    {"f2034_NumericFeature2034", QRX4DeviceNumericFeature2034,
     "1: the TZI pair, EVEXPRESS, OVRA3G, OVRATZEPLUS, EVXT, EV4KUFC, OVRA4, "
         "OVRA4UFC; 0: all other devices"},
    {"f2035_ReferenceInputCount", QRX4DeviceReferenceInputCount,
     "0: QVEL, OVRAIP_2110_RGB12, PELKORHBR, EVIP_2110_RGB12, OVRAHDMI, the 3DLUT group, "
         "the OE group, QVEL_PRO; 1: all other devices"},
    {"f2036_SerialPortCount", QRX4DeviceSerialPortCount,
     "1: PELKOR1, the TZI pair, EVEXPRESS, PELKOR3G, OVRATZEPLUS, EVXT, EV4K, EV4KUFC, OVRA4, "
         "OVRA4UFC, PELKOR88, PELKOR44, EV4KPLUS, OVRA1, OVRA5, OVRA5_8KMK, OVRA5_8K, OVRA5_2X4K, "
         "OVRA5_8K_MV_TX, PELKOR44_8KMK, PELKOR44_8K, PELKOR44_2X4K, PELKOR44_PLNR, EVX3, "
         "OVRAX; 2: PELKOR22, OVRA3G, OVRA3GQUAD, PELKOR24; 0: all other devices"},
    {"f2038_SDIVideoInputCount", QRX4DeviceSDIVideoInputCount,
     "0: QVEL, OVRAIP_2TX_1SFP_J2K, OVRAIP_2110_RGB12, PELKORHBR, EVIP_2110_RGB12, OVRAHDMI, "
         "QVEL_PRO; 1: PELKOR1, the TZI pair, EVEXPRESS, PELKOR3G, OVRATZEPLUS, OVRAIP_1RX_1TX_1SFP_J2K, "
         "OVRA1, OVRA5_8K_MV_TX; 4: OVRA3GQUAD, PELKOR24, EV4K, OVRA4, PELKOR44, PELKORHEVC, OVRAIP_2022, "
         "OVRAIP_4CH_2SFP, OVRAIP_1RX_1TX_2110, OVRAIP_2110, EV4KPLUS, EVIP_2022, EVIP_2110, OVRA5, "
         "OVRA5_8KMK, OVRA5_8K, OVRA5_2X4K, PELKOR44_8KMK, PELKOR44_8K, PELKOR44_2X4K, PELKOR44_PLNR, "
         "EVX3; 8: PELKOR88; 2: all other devices"},
    {"f2039_SDIVideoOutputCount", QRX4DeviceSDIVideoOutputCount,
     "0: PELKORHBR, OVRAHDMI; 1: PELKOR1, the TZI pair, EVEXPRESS, PELKOR3G, QVEL, "
         "OVRAIP_1RX_1TX_1SFP_J2K, OVRA1, PELKOR44_PLNR, QVEL_PRO; 3: EV4KUFC; 4: OVRA3GQUAD, PELKOR24, "
         "OVRA4, PELKOR44, OVRAIP_2022, OVRAIP_4CH_2SFP, OVRAIP_1RX_1TX_2110, OVRAIP_2110, "
         "OVRAIP_2110_RGB12, OVRA5, OVRA5_8KMK, OVRA5_8K, OVRA5_2X4K, OVRA5_8K_MV_TX, PELKOR44_8KMK, "
         "PELKOR44_8K, PELKOR44_2X4K, EVX3; 5: EV4K, EV4KPLUS, EVIP_2022, EVIP_2110, "
         "EVIP_2110_RGB12; 8: PELKOR88, PELKORHEVC; 2: all other devices"},
    {"f2040_NumericFeature2040", QRX4DeviceNumericFeature2040,
     "2: OVRAIP_4CH_2SFP, OVRAIP_1RX_1TX_1SFP_J2K, OVRAIP_2TX_1SFP_J2K; 4: OVRAIP_2022, "
         "OVRAIP_1RX_1TX_2110, OVRAIP_2110, OVRAIP_2110_RGB12, EVIP_2022, EVIP_2110, "
         "EVIP_2110_RGB12; 0: all other devices"},
    {"f2041_NumericFeature2041", QRX4DeviceNumericFeature2041,
     "2: OVRAIP_4CH_2SFP; 0: all other devices"},
    {"f2042_LTCInputCount", QRX4DeviceLTCInputCount,
     "1: PELKOR1, the TZI pair, EVEXPRESS, PELKOR3G, EVXT, EV4K, EV4KUFC, PELKORHEVC, EV4KPLUS, "
         "EVIP_2022, EVIP_2110, EVIP_2110_RGB12, OVRA1, EVX3, OVRAX; 2: PELKOR22, OVRA3G, OVRA3GQUAD, "
         "PELKOR24, OVRA4, OVRA4UFC, PELKOR88, PELKOR44, OVRA5, OVRA5_8KMK, OVRA5_8K, OVRA5_2X4K, "
         "OVRA5_8K_MV_TX, PELKOR44_8KMK, PELKOR44_8K, PELKOR44_2X4K, PELKOR44_PLNR, "
         "OVRAXM; 0: all other devices"},
    {"f2043_LTCOutputCount", QRX4DeviceLTCOutputCount,
     "1: the TZI pair, EVEXPRESS, EVXT, EV4K, EV4KUFC, PELKOR88, PELKOR44, EV4KPLUS, EVX3, "
         "OVRAX; 2: PELKOR22, OVRA3G, OVRA3GQUAD, PELKOR24, OVRA4, OVRA4UFC, OVRA5, OVRA5_8KMK, OVRA5_8K, "
         "OVRA5_2X4K, OVRA5_8K_MV_TX, PELKOR44_8KMK, PELKOR44_8K, PELKOR44_2X4K; 0: all other devices"},
    {"f2049_SPIFlashVersion", QRX4DeviceSPIFlashVersion,
     "0: PELKOR22; 1: PELKOR1, the TZI pair, EVEXPRESS, PELKOR3G; 2: OVRA3G, OVRA3GQUAD, OVRATZEPLUS, "
         "EVXT, PELKOR24, QVEL; 3: EV4K, EV4KUFC, OVRA4, OVRA4UFC, PELKOR88, PELKOR44, PELKORHEVC, "
         "PELKORHBR, OVRA1, OVRAHDMI, QVEL_PRO, EVX3; 4: OVRAIP_2022, OVRAIP_4CH_2SFP, "
         "OVRAIP_1RX_1TX_1SFP_J2K, OVRAIP_2TX_1SFP_J2K, OVRAIP_1RX_1TX_2110, OVRAIP_2110, "
         "OVRAIP_2110_RGB12; 6: OVRAXM, OVRAX; 5: all other devices"},
    {"direct_Feature98Level", QRX4DeviceFeature98Level,
     "0: PELKOR22, OVRAHDMI; 1: PELKOR1, the TZI pair, EVEXPRESS, OVRA3G, PELKOR3G, OVRA3GQUAD, "
         "OVRATZEPLUS, EVXT, PELKOR24, QVEL, EV4K, EV4KUFC, OVRA4, OVRA4UFC, PELKOR88, PELKOR44, "
         "PELKORHEVC, OVRAIP_2022, OVRAIP_4CH_2SFP, OVRAIP_1RX_1TX_1SFP_J2K, OVRAIP_2TX_1SFP_J2K, "
         "OVRAIP_1RX_1TX_2110, OVRAIP_2110, OVRAIP_2110_RGB12, PELKORHBR, OVRA1, QVEL_PRO, "
         "EVX3; 2: EV4KPLUS, EVIP_2022, EVIP_2110, EVIP_2110_RGB12; 3: all other devices"},
};

// Kept apart from BoolFeatureTable because a fixture class is bound to one parameter type.
class NumericFeatureTable : public ::testing::TestWithParam<NumericCase> {};

// Compares the function with a full map of models, then demands zero for any probed ID that the
// map does not hold.
TEST_P(NumericFeatureTable, GivesTheListedValueAndZeroForUnknownIDs) {
    // The map is const, so the loop below can only search it and cannot add a model by accident.
    const std::map<QRX4DeviceID, uint32_t> expected = ParseValues(GetParam().values);
    // A row must place each of the 68 models. A model left out of its list would otherwise be
    // treated as unknown and expected to give zero, which blames the function for a mistake in the
    // table. ASSERT therefore ends the test before the loop starts.
    ASSERT_EQ(68u, expected.size());
    for (QRX4DeviceID id : ProbeIDs()) {
        SCOPED_TRACE(ProbeName(id));
        // Uses find because operator[] would insert missing IDs and does not compile on a const
        // map.
        const auto it = expected.find(id);
        // Zero is expected for unknown IDs even where the common value is something else: f2005
        // gives 16 for most models, yet an unknown ID must give 0. A function that returns its
        // common value by default would fail here.
        EXPECT_EQ(it == expected.end() ? 0u : it->second, GetParam().function(id));
    }
}

// Numeric rows are named in the same way as the bool rows, so names need to be unique within this
// table only; the suite name keeps the two tables apart.
INSTANTIATE_TEST_SUITE_P(Devices, NumericFeatureTable, ::testing::ValuesIn(kNumericCases),
                         [](const auto& c) { return std::string(c.param.name); });

// Picks out IDs next to real ones. These would be answered wrongly by code that treats a group as
// a numeric range and takes in one ID too many, or that falls through to a default.
TEST(DeviceFeatures, GroupsAnswerAsOneAndGapsAsNoDevice) {
    // The IP series skips 0x10646704 and the OE series ends at 0x10798410:
    // neither neighbour may borrow a model's answers.
    EXPECT_TRUE(QRX4DeviceIsKnown(DEVICE_ID_OVRA5_OE12));
    // Pins the number behind the enumerator. 0x1079840A lies six below 0x10798410, the end of the
    // OE series, so a shift in the numbering would show here.
    EXPECT_EQ(0x1079840Au, static_cast<uint32_t>(DEVICE_ID_OVRA5_OE6));
    // One past the end of the OE series, where an upper bound that is off by one would still
    // answer true.
    EXPECT_FALSE(QRX4DeviceIsKnown(static_cast<QRX4DeviceID>(0x10798411)));
    // The hole inside the IP series, which a range test from its first to its last ID would
    // wrongly include.
    EXPECT_FALSE(QRX4DeviceIsKnown(static_cast<QRX4DeviceID>(0x10646704)));
    // Several IP models support ST 2110, so a true answer here would mean that the gap took over a
    // neighbour's feature.
    EXPECT_FALSE(QRX4DeviceSupportsST2110(static_cast<QRX4DeviceID>(0x10646704)));
    // The numeric functions have to treat the gap as no device too: zero, not the 888 MB of the
    // OVRAIP models.
    EXPECT_EQ(0u, QRX4DeviceActiveMemorySize(static_cast<QRX4DeviceID>(0x10646704)));
    // BoolFeature0 is true for nearly all models and is worded by its exceptions. Code that tested
    // only for those exceptions would return true for this unknown ID.
    EXPECT_FALSE(QRX4DeviceBoolFeature0(static_cast<QRX4DeviceID>(0x10798411)));
}

// Looks at the f2006 row from another side, by counting models and bounding the values, so an
// error in the wording of that row does not carry over to this test.
TEST(DeviceFeatures, MaxRegisterNumberIs511ForAllButFourteenModels) {
    int full = 0;
    // Walks the known models only, because the lower bound below would fail for an unknown ID,
    // whose answer is zero.
    for (const TestModel& model : TestModels()) {
        const uint32_t value = QRX4DeviceMaxRegisterNumber(static_cast<QRX4DeviceID>(model.id));
        SCOPED_TRACE(model.name);
        // 151 is PELKOR1's value and the lowest in the table; 511 is the highest. The bounds are
        // inclusive at both ends.
        EXPECT_GE(value, 151u);
        EXPECT_LE(value, 511u);
        if (value == 511)
            ++full;
    }
    // 68 models less the 14 with a smaller register range. A new model changes this number if it
    // gives 511; otherwise the count of exceptions in the test's name changes.
    EXPECT_EQ(54, full);
    // An unknown device has no registers, so a caller that compares a register number with this
    // limit must treat zero as no device rather than as permission to use register 0.
    EXPECT_EQ(0u, QRX4DeviceMaxRegisterNumber(DEVICE_ID_NOTFOUND));
}

// The yes-or-no function and the version function have to agree, and this test ties them together
// for each probed ID instead of keeping a second list of models.
TEST(DeviceFeatures, SPIFlashV3OrLaterFollowsTheVersion) {
    for (QRX4DeviceID id : ProbeIDs()) {
        SCOPED_TRACE(ProbeName(id));
        // Unknown IDs give version 0, as does PELKOR22, so both fall below the range and must
        // answer false.
        const uint32_t version = QRX4DeviceSPIFlashVersion(id);
        // The upper bound of 6 is the highest version in the f2049 row. A device with version 7
        // would be expected to answer false here until this range is widened along with the
        // function.
        EXPECT_EQ(version >= 3 && version <= 6, QRX4DeviceSPIFlashIsV3OrLater(id));
    }
    // The loop takes its expectation from the version function itself and would still pass if both
    // functions answered as if no device were known. These two fixed models anchor the answer on
    // either side of the threshold.
    EXPECT_FALSE(QRX4DeviceSPIFlashIsV3OrLater(DEVICE_ID_OVRA3G));  // version 2
    EXPECT_TRUE(QRX4DeviceSPIFlashIsV3OrLater(DEVICE_ID_OVRAX));    // version 6
}

// One device with its total frame count and the count left once the audio reserve is taken off.
// Both are 16 bits wide, like the results they are compared with, which matters for the wrapped
// indexes.
struct FrameCountCase {
    const char* name;
    QRX4DeviceID id;
    // The number of whole buffers the device offers, either a fixed figure or one derived from its
    // memory size.
    uint16_t frames;
    // The frames value less one buffer per audio system. OVRA4 has 4 systems, so 107 becomes 103,
    // while PELKOR22 has 2, so 64 becomes 62.
    uint16_t lessReserve;
};

// Shows the row's name in listings and failures, as for the other case structs.
void PrintTo(const FrameCountCase& c, std::ostream* os) {
    *os << c.name;
}

// The first ten rows are the models for which f49 answers false, so their counts cannot be worked
// out from f2000. For the others, memory is divided into 8 MB buffers and one buffer is taken off
// per audio system, or four per system on devices with per-output 12G control. OVRA4: 888 / 8 =
// 111, less 4, is 107. OVRAX: 1920 / 8 = 240, less 2 * 4, is 232. EVX3 and OVRA5_8K_MV_TX lose six
// more. The last two rows show that unknown IDs count zero.
const FrameCountCase kFrameCountCases[] = {
    // Fixed counts of the models that do not size frames from memory.
    {"pelkor1", DEVICE_ID_PELKOR1, 32, 31},
    {"tzi", DEVICE_ID_OVRATZI, 32, 31},
    {"tzi_dvi", DEVICE_ID_OVRATZIDVI, 32, 31},
    {"pelkor3g", DEVICE_ID_PELKOR3G, 32, 31},
    {"evexpress", DEVICE_ID_EVEXPRESS, 16, 15},
    {"ovratzeplus", DEVICE_ID_OVRATZEPLUS, 16, 15},
    {"qvel", DEVICE_ID_QVEL, 16, 15},
    {"pelkor22", DEVICE_ID_PELKOR22, 64, 62},
    {"ovra3g", DEVICE_ID_OVRA3G, 56, 54},
    {"evxt", DEVICE_ID_EVXT, 24, 22},
    // 888 MB = 111 buffers, 4 audio systems.
    {"ovra4", DEVICE_ID_OVRA4, 107, 103},
    {"ovraip_2110", DEVICE_ID_OVRAIP_2110, 107, 103},
    // 3968 MB = 496, one audio system reserving 4 buffers (per-output 12G).
    {"oe_group", DEVICE_ID_YULK_OE3, 492, 491},
    // 1024 MB = 128, 4 audio systems, 6 more.
    {"evx3", DEVICE_ID_EVX3, 118, 114},
    // 496 - 4 * 4 - 6.
    {"ovra5_8k_mv_tx", DEVICE_ID_OVRA5_8K_MV_TX, 474, 470},
    // 2048 MB = 256, 4 audio systems.
    {"evip_2110", DEVICE_ID_EVIP_2110, 252, 248},
    // 1920 MB = 240, 2 audio systems times 4.
    {"ovrax", DEVICE_ID_OVRAX, 232, 230},
    {"notfound", DEVICE_ID_NOTFOUND, 0, 0},
    {"gap", static_cast<QRX4DeviceID>(0x10646704), 0, 0},
};

// The plain test further down reuses this name. Parameterised tests are registered under
// Devices/FrameCount, so the two form separate suites and the names do not clash.
class FrameCount : public ::testing::TestWithParam<FrameCountCase> {};

// Checks three functions against the same row, so the total, the reduced count and the index
// cannot drift apart for a device.
TEST_P(FrameCount, CountsBuffersLessTheAudioReserve) {
    EXPECT_EQ(GetParam().frames, QRX4DeviceFrameCount(GetParam().id));
    EXPECT_EQ(GetParam().lessReserve, QRX4DeviceFrameCountLessReserve(GetParam().id));
    // The last video frame index lies two below the count: with 107 frames the highest index is
    // 106 and the last video frame is 105. The subtraction is done in int, so the cast is needed
    // to wrap it like the function's result: a count of 0 gives -2, which becomes 65534.
    EXPECT_EQ(static_cast<uint16_t>(GetParam().frames - 2), QRX4DeviceLastVideoFrameIndex(GetParam().id));
}

// Row names here describe devices, so a failure reads for example as the ovrax case rather than a
// position in the array.
INSTANTIATE_TEST_SUITE_P(Devices, FrameCount, ::testing::ValuesIn(kFrameCountCases),
                         [](const auto& c) { return std::string(c.param.name); });

// States the wrapped values as literals, where the parameterised tests compute them with the same
// subtraction and cast. A caller that looped from zero to this index without testing the count
// would visit 65535 frames on a device that has none.
TEST(FrameCount, IndexOfAnUnknownDeviceWraps) {
    // Kept as the card code expects it: callers test the count first.
    EXPECT_EQ(0xFFFEu, QRX4DeviceLastVideoFrameIndex(DEVICE_ID_NOTFOUND));
    // The last index lies one below the count, so a zero count wraps to 0xFFFF. The geometry and
    // format play no part, since no divisor changes a count of zero.
    EXPECT_EQ(0xFFFFu, QRX4DeviceLastFrameIndexFor(DEVICE_ID_NOTFOUND, QRX4_FG_1920x1080, QRX4_FBF_10BIT_YCBCR));
    // Two below a zero count, the same value as the form without a raster gives above.
    EXPECT_EQ(0xFFFEu,
              QRX4DeviceLastVideoFrameIndexFor(DEVICE_ID_NOTFOUND, QRX4_FG_1920x1080, QRX4_FBF_10BIT_YCBCR));
}

// 1048576 bytes. Being unsigned and 32 bits wide, it holds the largest product in the table, 256 *
// kMB = 268435456, with room to spare.
const uint32_t kMB = 0x100000;

// A device with one geometry and one format, and the buffer size and frame count expected for
// them. The two results follow separate rules, so neither can be worked out from the other.
struct RasterCase {
    const char* name;
    QRX4DeviceID id;
    // A raw number, cast to the enum in the test, so that a row can use 20, which its name calls
    // an invalid geometry.
    uint32_t geometry;
    // Raw for the same reason. The row names tell which pixel layout each number selects, for
    // instance 16 and 17 for the two 12-bit RGB forms.
    uint32_t format;
    // The size of one buffer, not of the memory used by all frames. Unknown devices still get 8 MB
    // here.
    uint32_t bytes;
    // The count after the divisor for geometry and format, with any remainder dropped: 107 / 4
    // gives 26.
    uint16_t frames;
};

// Case names carry the device class, geometry and format, so the printed name is enough to find
// the row.
void PrintTo(const RasterCase& c, std::ostream* os) {
    *os << c.name;
}

// The divisor works on the count from the frame count table or its rule. For OVRA4, 107 divided by
// 2, 4, 8 and 16 gives the 53, 26, 13 and 6 seen below. The 12-bit RGB formats halve the count
// once more even where the size stays put: HD ARGB16 and HD RGB12 both take 16 MB, yet count 53
// and 26. EVX3 follows the same pattern with smaller steps, 118 / 2 = 59 and 118 / 4 = 29. Do not
// correct one column from the other.
const RasterCase kRasterCases[] = {
    // Large class (OVRA4: 107 buffers).
    {"large_hd_yuv10", DEVICE_ID_OVRA4, 0, 0, 8 * kMB, 107},
    {"large_hd_argb16", DEVICE_ID_OVRA4, 0, 22, 16 * kMB, 53},
    {"large_hd_argb10", DEVICE_ID_OVRA4, 0, 21, 16 * kMB, 53},
    {"large_hd_rgb12_doubles_again", DEVICE_ID_OVRA4, 0, 16, 16 * kMB, 26},
    {"large_hd_rgb12_packed", DEVICE_ID_OVRA4, 0, 17, 16 * kMB, 26},
    {"large_720", DEVICE_ID_OVRA4, 1, 22, 8 * kMB, 107},
    {"large_1114_yuv10", DEVICE_ID_OVRA4, 4, 0, 16 * kMB, 53},
    {"large_2k1114_argb16", DEVICE_ID_OVRA4, 5, 22, 32 * kMB, 26},
    {"large_2k1080_argb10", DEVICE_ID_OVRA4, 10, 21, 16 * kMB, 53},
    {"large_2k1556_rgb12", DEVICE_ID_OVRA4, 11, 16, 16 * kMB, 26},
    // Count and size differ: 64 MB frames counted, 32 MB sized.
    {"large_quadhd_argb16", DEVICE_ID_OVRA4, 16, 22, 32 * kMB, 13},
    {"large_quadhd_yuv10", DEVICE_ID_OVRA4, 16, 0, 32 * kMB, 26},
    {"large_quadhd_argb10", DEVICE_ID_OVRA4, 16, 21, 64 * kMB, 13},
    {"large_quad2k_yuv10", DEVICE_ID_OVRA4, 17, 0, 32 * kMB, 13},
    {"large_quad2k_argb8", DEVICE_ID_OVRA4, 17, 2, 64 * kMB, 13},
    {"large_quad2k_argb16", DEVICE_ID_OVRA4, 17, 22, 32 * kMB, 6},
    {"large_quad2k_rgb12", DEVICE_ID_OVRA4, 17, 16, 64 * kMB, 6},
    // OVRA5_8K: 496 - 16 = 480 buffers.
    {"large_uhd2_yuv10", DEVICE_ID_OVRA5_8K, 18, 0, 128 * kMB, 30},
    {"large_uhd2_rgb12", DEVICE_ID_OVRA5_8K, 18, 16, 256 * kMB, 15},
    {"large_8k_10bit_rgb", DEVICE_ID_OVRA5_8K, 19, 4, 256 * kMB, 30},
    {"large_8k_dpx_le", DEVICE_ID_OVRA5_8K, 19, 15, 256 * kMB, 30},
    {"large_8k_yuv8", DEVICE_ID_OVRA5_8K, 19, 1, 128 * kMB, 30},
    {"large_invalid_geometry", DEVICE_ID_OVRA5_8K, 20, 22, 8 * kMB, 480},
    {"ovrax_is_large", DEVICE_ID_OVRAX, 19, 0, 128 * kMB, 14},
    // Standard class (EVX3: 118 buffers).
    {"standard_hd_argb16", DEVICE_ID_EVX3, 0, 22, 8 * kMB, 118},
    {"standard_1114", DEVICE_ID_EVX3, 4, 0, 8 * kMB, 118},
    {"standard_1112", DEVICE_ID_EVX3, 8, 0, 16 * kMB, 59},
    {"standard_2k1080_rgb12", DEVICE_ID_EVX3, 10, 16, 16 * kMB, 29},
    {"standard_quad", DEVICE_ID_EVX3, 19, 21, 8 * kMB, 118},
    {"standard_hd_rgb12", DEVICE_ID_EVX3, 0, 17, 8 * kMB, 59},
    // Neither class: 8 MB always, divisor only from the 12-bit formats.
    {"ovraxm_8k", DEVICE_ID_OVRAXM, 19, 21, 8 * kMB, 480},
    {"ovraxm_8k_rgb12", DEVICE_ID_OVRAXM, 19, 16, 8 * kMB, 240},
    {"qvel_2k1080", DEVICE_ID_QVEL, 10, 22, 8 * kMB, 16},
    {"notfound", DEVICE_ID_NOTFOUND, 17, 17, 8 * kMB, 0},
};

// The test below the table uses this name as a plain suite, which stays separate because the
// parameterised one is registered with the Devices prefix.
class RasterFrames : public ::testing::TestWithParam<RasterCase> {};

// Reads four results for one row. Size and count are checked against their own columns, while both
// indexes have to follow from the count.
TEST_P(RasterFrames, SizeAndCountFollowTheirOwnRules) {
    // The casts bring the raw numbers into the types the functions take, including a geometry that
    // the row marks as invalid, for which the size falls back to 8 MB and the count stays
    // undivided.
    const auto geometry = static_cast<QRX4FrameGeometry>(GetParam().geometry);
    const auto format = static_cast<QRX4FrameBufferFormat>(GetParam().format);
    // Checked apart from the count because dividing memory by this size would give other numbers.
    // OVRA4 with geometry 17 and format 0 is sized at 32 MB, but its 13 frames are 107 / 8, as if
    // each took 64 MB.
    EXPECT_EQ(GetParam().bytes, QRX4DeviceFrameBufferSizeFor(GetParam().id, geometry, format));
    EXPECT_EQ(GetParam().frames, QRX4DeviceFrameCountFor(GetParam().id, geometry, format));
    // Frames are numbered from zero, so the last index is the count less one: QVEL's 16 frames end
    // at 15. The cast makes the expected value wrap for the notfound row, where 0 - 1 becomes
    // 65535.
    EXPECT_EQ(static_cast<uint16_t>(GetParam().frames - 1),
              QRX4DeviceLastFrameIndexFor(GetParam().id, geometry, format));
    // One below the last index, as with the form that takes no raster, but starting from the
    // divided count: 26 frames give 24.
    EXPECT_EQ(static_cast<uint16_t>(GetParam().frames - 2),
              QRX4DeviceLastVideoFrameIndexFor(GetParam().id, geometry, format));
}

// Several rows share a device, so they are named by class and raster; the device alone would not
// be unique.
INSTANTIATE_TEST_SUITE_P(Devices, RasterFrames, ::testing::ValuesIn(kRasterCases),
                         [](const auto& c) { return std::string(c.param.name); });

// The default size does not depend on the device at all, which sets it apart from the functions
// that answer zero for an unknown ID.
TEST(RasterFrames, DefaultBufferIsEightMegabytesForAnyDevice) {
    // Called without an argument, so the parameter has to stay optional. 0x800000 is 8388608
    // bytes, the 8 MB unit in which the frame counts above are worked out.
    EXPECT_EQ(0x800000u, QRX4DeviceDefaultFrameBufferSize());
    // This device needs up to 256 MB for its largest rasters, yet the default stays at 8 MB; only
    // the form that takes geometry and format scales the size.
    EXPECT_EQ(0x800000u, QRX4DeviceDefaultFrameBufferSize(DEVICE_ID_OVRA5_8K));
    // A nonzero answer here does not mean the device exists, so callers cannot use this function
    // to recognise an unknown ID.
    EXPECT_EQ(0x800000u, QRX4DeviceDefaultFrameBufferSize(DEVICE_ID_NOTFOUND));
}

}  // namespace
