#ifndef VYXQRX4_SRC_DEVICES_QRX4DEVICENAMES_H
#define VYXQRX4_SRC_DEVICES_QRX4DEVICENAMES_H

#include "vyxqrx4/src/devices/qrx4deviceids.h"

#include <cstdint>
#include <set>
#include <string>

// FPGA bitfile kinds; the gaps (1-21, 25, 26, 34, 48) are not bitfile types.
enum QRX4BitfileType : uint32_t {
    QRX4_BITFILE_TYPE_INVALID = 0,
    QRX4_BITFILE_PELKOR1_MAIN = 22,
    QRX4_BITFILE_PELKOR22_MAIN = 23,
    QRX4_BITFILE_OVRA3G_MAIN = 24,
    QRX4_BITFILE_TZI_MAIN = 27,
    QRX4_BITFILE_EVEXPRESS_MAIN = 28,
    QRX4_BITFILE_PELKOR3G_MAIN = 29,
    QRX4_BITFILE_OVRA3G_QUAD = 30,
    QRX4_BITFILE_OVRATZE_PLUS = 31,
    QRX4_BITFILE_EVXT_MAIN = 32,
    QRX4_BITFILE_PELKOR24_MAIN = 33,
    QRX4_BITFILE_QVEL_MAIN = 35,
    QRX4_BITFILE_TZI_T_MAIN = 36,
    QRX4_BITFILE_EV4K_MAIN = 37,
    QRX4_BITFILE_EV4KUFC_MAIN = 38,
    QRX4_BITFILE_OVRA4_MAIN = 39,
    QRX4_BITFILE_OVRA4UFC_MAIN = 40,
    QRX4_BITFILE_PELKOR88 = 41,
    QRX4_BITFILE_PELKOR44 = 42,
    QRX4_BITFILE_PELKORHEVC = 43,
    QRX4_BITFILE_OVRAIP_2022 = 44,
    QRX4_BITFILE_OVRAIP_4CH_2SFP = 45,
    QRX4_BITFILE_OVRAIP_1RX_1TX_1SFP_J2K = 46,
    QRX4_BITFILE_OVRAIP_2TX_1SFP_J2K = 47,
    QRX4_BITFILE_OVRAIP_1RX_1TX_2110 = 49,
    QRX4_BITFILE_EV4KPLUS_MAIN = 50,
    QRX4_BITFILE_EVIP_2022 = 51,
    QRX4_BITFILE_EVIP_2110 = 52,
    QRX4_BITFILE_OVRAIP_2110 = 53,
    QRX4_BITFILE_OVRA1 = 54,
    QRX4_BITFILE_OVRAHDMI = 55,
    QRX4_BITFILE_OVRA5_MAIN = 56,
    QRX4_BITFILE_OVRA5_8KMK_MAIN = 57,
    QRX4_BITFILE_PELKOR44_8KMK_MAIN = 58,
    QRX4_BITFILE_OVRA5_8K_MAIN = 59,
    QRX4_BITFILE_PELKOR44_8K_MAIN = 60,
    QRX4_BITFILE_QVEL_PRO_MAIN = 61,
    QRX4_BITFILE_OVRA5_2X4K_MAIN = 62,
    QRX4_BITFILE_PELKOR44_2X4K_MAIN = 63,
    QRX4_BITFILE_OVRA5_3DLUT_MAIN = 64,
    QRX4_BITFILE_PELKOR44_PLNR_MAIN = 65,
    QRX4_BITFILE_EVX3_MAIN = 66,
    QRX4_BITFILE_OVRA5_OE1_MAIN = 67,
    QRX4_BITFILE_OVRA5_OE2_MAIN = 68,
    QRX4_BITFILE_OVRA5_OE3_MAIN = 69,
    QRX4_BITFILE_OVRA5_OE4_MAIN = 70,
    QRX4_BITFILE_OVRA5_OE5_MAIN = 71,
    QRX4_BITFILE_OVRA5_OE6_MAIN = 72,
    QRX4_BITFILE_OVRA5_OE7_MAIN = 73,
    QRX4_BITFILE_OVRA5_OE8_MAIN = 74,
    QRX4_BITFILE_OVRA5_OE9_MAIN = 75,
    QRX4_BITFILE_OVRA5_OE10_MAIN = 76,
    QRX4_BITFILE_OVRA5_OE11_MAIN = 77,
    QRX4_BITFILE_OVRA5_OE12_MAIN = 78,
    QRX4_BITFILE_OVRAIP_2110_RGB12 = 79,
    QRX4_BITFILE_EVIP_2110_RGB12 = 80,
    QRX4_BITFILE_YULK_OE1_MAIN = 81,
    QRX4_BITFILE_YULK_OE2_MAIN = 82,
    QRX4_BITFILE_YULK_OE3_MAIN = 83,
    QRX4_BITFILE_YULK_OE4_MAIN = 84,
    QRX4_BITFILE_YULK_OE5_MAIN = 85,
    QRX4_BITFILE_YULK_OE6_MAIN = 86,
    QRX4_BITFILE_YULK_OE7_MAIN = 87,
    QRX4_BITFILE_YULK_3DLUT_MAIN = 88,
    QRX4_BITFILE_OVRA5_8K_MV_TX_MAIN = 89,
    QRX4_BITFILE_YULK_DIAGS_MAIN = 90,
    QRX4_BITFILE_OVRAX = 91,
    QRX4_BITFILE_OVRAXM = 92,
    QRX4_BITFILE_NUMBITFILETYPES = 93,
};

// Model name: the retail form with retail set, the standard form without.
// -1 gives "VYX Device" / "(Not Found)", any other unlisted ID "Unknown" / "???".
std::string QRX4DeviceIDToString(QRX4DeviceID id, bool retail = false);
// Display name with compact set, identifier text without; values that are no
// bitfile type give "(bad bitfile type)" in both forms.
std::string QRX4BitfileTypeToString(QRX4BitfileType type, bool compact = false);

// Capability bits of QRX4GetSupportedDeviceIDs.
const uint32_t kQRX4DeviceCanCapture = 0x0001;
const uint32_t kQRX4DeviceCanPlayout = 0x0002;
const uint32_t kQRX4DeviceHasSDIVideo = 0x0004;
const uint32_t kQRX4DeviceHasHDMIVideo = 0x0008;
const uint32_t kQRX4DeviceHasAnalogVideo = 0x0010;
const uint32_t kQRX4DeviceIsIPDevice = 0x0020;
const uint32_t kQRX4DeviceBoolFeature69 = 0x0040;
const uint32_t kQRX4DeviceQuadFrames = 0x0080;
const uint32_t kQRX4Device12GSDI = 0x0400;
const uint32_t kQRX4Device12GSDIAlias = 0x0800;  // the same test as 0x0400
const uint32_t kQRX4DeviceAncExtractInsert = 0x1000;
const uint32_t kQRX4DeviceSDIBypassRelays = 0x2000;
// Takes every model without testing.
const uint32_t kQRX4DeviceAnyCapability = 0xFFFF;

// The SDK's model IDs, ascending, that pass at least one test selected by the
// mask. 0 and masks made only of bits without a test give the empty set.
std::set<QRX4DeviceID> QRX4GetSupportedDeviceIDs(uint32_t mask);

#endif
