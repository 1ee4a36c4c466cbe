/*
 * Turns model IDs and bitfile types into text and picks the models that match a capability mask,
 * all by walking constant tables. The model table serves two purposes: it supplies the names, and
 * its rows are the candidates for the capability query. A model without a row there therefore gets
 * the fallback name and is also missing from every query result. For a query, each candidate goes
 * through a second table that pairs mask bits with predicates, most of them taken from the device
 * feature functions. Nothing here is modified after initialization, and no call depends on an
 * earlier one.
 */
#include "vyxqrx4/src/devices/qrx4devicenames.h"

#include <iterator>

#include "vyxqrx4/src/devices/qrx4devicefeatures.h"

namespace {

// One row of the model table. Both texts must be non-null, because the lookup builds a std::string
// directly from whichever one is chosen.
struct ModelName {
    QRX4DeviceID id;
    // Can differ from the standard form by more than spacing: DEVICE_ID_EV4KPLUS has "Bervo QmxIV"
    // here and "Ev4KPlus" there. For some models, such as the OvraIP ones, the two are identical.
    const char* retail;
    const char* standard;
};

// The supported-device table: every model the SDK drives, ascending, closed by
// an end entry that is never reported.
const ModelName kModelNames[] = {
    {DEVICE_ID_PELKOR1, "Pelkor 1", "Pelkor"},
    {DEVICE_ID_OVRATZI, "OVRA Tzi", "OvraTzi"},
    {DEVICE_ID_OVRATZIDVI, "OVRA Tzi DVI", "OvraTziDVI"},
    {DEVICE_ID_EVEXPRESS, "EvExpress", "EvExpress"},
    {DEVICE_ID_PELKOR22, "Pelkor 22", "Pelkor22"},
    {DEVICE_ID_OVRA3G, "OVRA 3G", "Ovra3G"},
    {DEVICE_ID_PELKOR3G, "Pelkor 3G", "Pelkor3G"},
    {DEVICE_ID_OVRA3GQUAD, "OVRA 3G QUAD", "Ovra3GQuad"},
    {DEVICE_ID_OVRATZEPLUS, "OVRA Tze+", "OvraTze+"},
    {DEVICE_ID_EVXT, "EvXT", "EvXT"},
    {DEVICE_ID_PELKOR24, "Pelkor 24", "Pelkor24"},
    {DEVICE_ID_QVEL, "Q-VEL", "Qvel"},
    {DEVICE_ID_EV4K, "Ev4K", "Ev4K"},
    {DEVICE_ID_EV4KUFC, "Ev4K UFC", "Ev4KUfc"},
    {DEVICE_ID_OVRA4, "OVRA 4", "Ovra4"},
    {DEVICE_ID_OVRA4UFC, "OVRA 4 UFC", "Ovra4Ufc"},
    {DEVICE_ID_PELKOR88, "Pelkor 88", "Pelkor88"},
    {DEVICE_ID_PELKOR44, "Pelkor 44", "Pelkor44"},
    {DEVICE_ID_PELKORHEVC, "Pelkor HEVC", "PelkorHEVC"},
    {DEVICE_ID_OVRAIP_2022, "OvraIP s2022", "OvraIP s2022"},
    {DEVICE_ID_OVRAIP_4CH_2SFP, "OvraIP s2022 2+2", "OvraIP s2022 2+2"},
    {DEVICE_ID_OVRAIP_1RX_1TX_1SFP_J2K, "OvraIP J2K 1I 1O", "OvraIP J2K 1I 1O"},
    {DEVICE_ID_OVRAIP_2TX_1SFP_J2K, "OvraIP J2K 2O", "OvraIP J2K 2O"},
    {DEVICE_ID_OVRAIP_1RX_1TX_2110, "OvraIP s2110 1I 1O", "OvraIP s2110 1I 1O"},
    {DEVICE_ID_OVRAIP_2110, "OvraIP s2110", "OvraIP s2110"},
    {DEVICE_ID_OVRAIP_2110_RGB12, "OvraIP s2110 RGB12", "OvraIP s2110 RGB12"},
    {DEVICE_ID_PELKORHBR, "Pelkor HB-R", "PelkorHBR"},
    {DEVICE_ID_EV4KPLUS, "Bervo QmxIV", "Ev4KPlus"},
    {DEVICE_ID_EVIP_2022, "Bervo QmxIP s2022", "EvIP-s2022"},
    {DEVICE_ID_EVIP_2110, "Bervo QmxIP s2110", "EvIP-s2110"},
    {DEVICE_ID_EVIP_2110_RGB12, "Bervo QmxIP s2110_RGB12", "EvIP-s2110_RGB12"},
    {DEVICE_ID_OVRA1, "Ovra 1", "Ovra1"},
    {DEVICE_ID_OVRAHDMI, "Ovra HDMI", "OvraHDMI"},
    {DEVICE_ID_OVRA5, "OVRA 5", "Ovra5"},
    {DEVICE_ID_OVRA5_8KMK, "OVRA 5 8KMK", "Ovra5-8KMK"},
    {DEVICE_ID_OVRA5_8K, "OVRA 5 8K", "Ovra5-8K"},
    {DEVICE_ID_OVRA5_2X4K, "OVRA 5 (12-Bit)", "Ovra5-12Bit"},
    {DEVICE_ID_OVRA5_3DLUT, "OVRA 5 3DLUT", "Ovra5-3DLUT"},
    {DEVICE_ID_OVRA5_OE1, "Ovra5-OE1", "Ovra5-OE1"},
    {DEVICE_ID_OVRA5_OE2, "Ovra5-OE2", "Ovra5-OE2"},
    {DEVICE_ID_OVRA5_OE3, "Ovra5-OE3", "Ovra5-OE3"},
    {DEVICE_ID_OVRA5_OE4, "Ovra5-OE4", "Ovra5-OE4"},
    {DEVICE_ID_OVRA5_OE5, "Ovra5-OE5", "Ovra5-OE5"},
    {DEVICE_ID_OVRA5_OE6, "Ovra5-OE6", "Ovra5-OE6"},
    {DEVICE_ID_OVRA5_OE7, "Ovra5-OE7", "Ovra5-OE7"},
    {DEVICE_ID_OVRA5_OE8, "Ovra5-OE8", "Ovra5-OE8"},
    {DEVICE_ID_OVRA5_OE9, "Ovra5-OE9", "Ovra5-OE9"},
    {DEVICE_ID_OVRA5_OE10, "Ovra5-OE10", "Ovra5-OE10"},
    {DEVICE_ID_OVRA5_OE11, "Ovra5-OE11", "Ovra5-OE11"},
    {DEVICE_ID_OVRA5_OE12, "Ovra5-OE12", "Ovra5-OE12"},
    {DEVICE_ID_OVRA5_8K_MV_TX, "OVRA 5 8K MV TX", "Ovra5-8K-MV-TX"},
    {DEVICE_ID_PELKOR44_8KMK, "Pelkor 44 8KMK", "Pelkor44-8KMK"},
    {DEVICE_ID_PELKOR44_8K, "Pelkor 44 8K", "Pelkor44-8K"},
    {DEVICE_ID_PELKOR44_2X4K, "Pelkor 44 2x4K", "Pelkor44-2x4K"},
    {DEVICE_ID_PELKOR44_PLNR, "Pelkor 44 PLNR", "Pelkor44-PLNR"},
    {DEVICE_ID_QVEL_PRO, "Q-VEL Pro", "QvelPro"},
    {DEVICE_ID_EVX3, "EvX3", "EvX3"},
    {DEVICE_ID_YULK_3DLUT, "YULK-3DLUT", "YULK-3DLUT"},
    {DEVICE_ID_YULK_OE1, "YULK-OE1", "YULK-OE1"},
    {DEVICE_ID_YULK_OE2, "YULK-OE2", "YULK-OE2"},
    {DEVICE_ID_YULK_OE3, "YULK-OE3", "YULK-OE3"},
    {DEVICE_ID_YULK_OE4, "YULK-OE4", "YULK-OE4"},
    {DEVICE_ID_YULK_OE5, "YULK-OE5", "YULK-OE5"},
    {DEVICE_ID_YULK_OE6, "YULK-OE6", "YULK-OE6"},
    {DEVICE_ID_YULK_OE7, "YULK-OE7", "YULK-OE7"},
    {DEVICE_ID_YULK_DIAGS, "YULK-DIAGS", "YULK-DIAGS"},
    {DEVICE_ID_OVRAXM, "OVRA XM", "OvraXM"},
    {DEVICE_ID_OVRAX, "OVRA X", "OvraX"},
    {DEVICE_ID_NOTFOUND, "VYX Device", "(Not Found)"},
};

// One row of the bitfile table. The type is held as a plain uint32_t, which matches the underlying
// type of QRX4BitfileType, so the lookup can compare the two without a cast.
struct BitfileName {
    uint32_t type;
    const char* display;
    const char* identifier;
};

// Rows are found by comparing the type, not by indexing, so the gaps in the numbering need no
// filler rows. Both end values have rows of their own: 0 gives "(Invalid)" and 93 gives
// "(Illegal)", while a gap such as 25 matches nothing and ends in the lookup's fallback text.
const BitfileName kBitfileNames[] = {
    {0, "(Invalid)", "QRX4_BITFILE_TYPE_INVALID"},
    {22, "Pelkor1 Main", "QRX4_BITFILE_PELKOR1_MAIN"},
    {23, "Pelkor22 Main", "QRX4_BITFILE_PELKOR22_MAIN"},
    {24, "Ovra 3G Main", "QRX4_BITFILE_OVRA3G_MAIN"},
    {27, "Tzi Main", "QRX4_BITFILE_TZI_MAIN"},
    {28, "EvExpress Main", "QRX4_BITFILE_EVEXPRESS_MAIN"},
    {29, "Pelkor3G Main", "QRX4_BITFILE_PELKOR3G_MAIN"},
    {30, "Ovra 3G Quad", "QRX4_BITFILE_OVRA3G_QUAD"},
    {31, "Ovra Tze+", "QRX4_BITFILE_OVRATZE_PLUS"},
    {32, "EvXT Main", "QRX4_BITFILE_EVXT_MAIN"},
    {33, "Pelkor24 Main", "QRX4_BITFILE_PELKOR24_MAIN"},
    {35, "Q-Vel Main", "QRX4_BITFILE_QVEL_MAIN"},
    {36, "Tzi T Main", "QRX4_BITFILE_TZI_T_MAIN"},
    {37, "Ev4K Main", "QRX4_BITFILE_EV4K_MAIN"},
    {38, "Ev4K UFC", "QRX4_BITFILE_EV4KUFC_MAIN"},
    {39, "Ovra4 Main", "QRX4_BITFILE_OVRA4_MAIN"},
    {40, "Ovra4 UFC", "QRX4_BITFILE_OVRA4UFC_MAIN"},
    {41, "Pelkor88 Main", "QRX4_BITFILE_PELKOR88"},
    {42, "Pelkor44 Main", "QRX4_BITFILE_PELKOR44"},
    {43, "Pelkor HEVC", "QRX4_BITFILE_PELKORHEVC"},
    {44, "OvraIP 2022", "QRX4_BITFILE_OVRAIP_2022"},
    {45, "OvraIP 4CH 2SFP", "QRX4_BITFILE_OVRAIP_4CH_2SFP"},
    {46, "OvraIP 1Rx 1Tx 1SFP J2K", "QRX4_BITFILE_OVRAIP_1RX_1TX_1SFP_J2K"},
    {47, "OvraIP 2Tx 1SFP J2K", "QRX4_BITFILE_OVRAIP_2TX_1SFP_J2K"},
    {49, "OvraIP 1Rx 1Tx 2110", "QRX4_BITFILE_OVRAIP_1RX_1TX_2110"},
    {50, "Ev4K Plus", "QRX4_BITFILE_EV4KPLUS_MAIN"},
    {51, "EvIP 2022", "QRX4_BITFILE_EVIP_2022"},
    {52, "EvIP 2110", "QRX4_BITFILE_EVIP_2110"},
    {53, "OvraIP 2110", "QRX4_BITFILE_OVRAIP_2110"},
    {54, "Ovra1", "QRX4_BITFILE_OVRA1"},
    {55, "Ovra HDMI", "QRX4_BITFILE_OVRAHDMI"},
    {56, "Ovra5", "QRX4_BITFILE_OVRA5_MAIN"},
    {57, "Ovra5 8KMK", "QRX4_BITFILE_OVRA5_8KMK_MAIN"},
    {58, "Pelkor44 8KMK", "QRX4_BITFILE_PELKOR44_8KMK_MAIN"},
    {59, "Ovra5 8K", "QRX4_BITFILE_OVRA5_8K_MAIN"},
    {60, "Pelkor44 8K", "QRX4_BITFILE_PELKOR44_8K_MAIN"},
    {61, "Q-Vel Pro Main", "QRX4_BITFILE_QVEL_PRO_MAIN"},
    {62, "Ovra5 2x4K Main", "QRX4_BITFILE_OVRA5_2X4K_MAIN"},
    {63, "Pelkor44 2x4K Main", "QRX4_BITFILE_PELKOR44_2X4K_MAIN"},
    {64, "Ovra5 3D LUT Main", "QRX4_BITFILE_OVRA5_3DLUT_MAIN"},
    {65, "Pelkor44 Planar Main", "QRX4_BITFILE_PELKOR44_PLNR_MAIN"},
    {66, "EvX3 Main", "QRX4_BITFILE_EVX3_MAIN"},
    {67, "Ovra5 OE1 Main", "QRX4_BITFILE_OVRA5_OE1_MAIN"},
    {68, "Ovra5 OE2 Main", "QRX4_BITFILE_OVRA5_OE2_MAIN"},
    {69, "Ovra5 OE3 Main", "QRX4_BITFILE_OVRA5_OE3_MAIN"},
    {70, "Ovra5 OE4 Main", "QRX4_BITFILE_OVRA5_OE4_MAIN"},
    {71, "Ovra5 OE5 Main", "QRX4_BITFILE_OVRA5_OE5_MAIN"},
    {72, "Ovra5 OE6 Main", "QRX4_BITFILE_OVRA5_OE6_MAIN"},
    {73, "Ovra5 OE7 Main", "QRX4_BITFILE_OVRA5_OE7_MAIN"},
    {74, "Ovra5 OE8 Main", "QRX4_BITFILE_OVRA5_OE8_MAIN"},
    {75, "Ovra5 OE9 Main", "QRX4_BITFILE_OVRA5_OE9_MAIN"},
    {76, "Ovra5 OE10 Main", "QRX4_BITFILE_OVRA5_OE10_MAIN"},
    {77, "Ovra5 OE11 Main", "QRX4_BITFILE_OVRA5_OE11_MAIN"},
    {78, "Ovra5 OE12 Main", "QRX4_BITFILE_OVRA5_OE12_MAIN"},
    {79, "OvraIP 2110 RGB12", "QRX4_BITFILE_OVRAIP_2110_RGB12"},
    {80, "EvIP 2110 RGB12", "QRX4_BITFILE_EVIP_2110_RGB12"},
    {81, "YULK OE1 Main", "QRX4_BITFILE_YULK_OE1_MAIN"},
    {82, "YULK OE2 Main", "QRX4_BITFILE_YULK_OE2_MAIN"},
    {83, "YULK OE3 Main", "QRX4_BITFILE_YULK_OE3_MAIN"},
    {84, "YULK OE4 Main", "QRX4_BITFILE_YULK_OE4_MAIN"},
    {85, "YULK OE5 Main", "QRX4_BITFILE_YULK_OE5_MAIN"},
    {86, "YULK OE6 Main", "QRX4_BITFILE_YULK_OE6_MAIN"},
    {87, "YULK OE7 Main", "QRX4_BITFILE_YULK_OE7_MAIN"},
    {88, "YULK 3DLUT Main", "QRX4_BITFILE_YULK_3DLUT_MAIN"},
    {89, "Ovra5 8K MV TX", "QRX4_BITFILE_OVRA5_8K_MV_TX_MAIN"},
    {90, "YULK DIAGS Main", "QRX4_BITFILE_YULK_DIAGS_MAIN"},
    {91, "OvraX", "QRX4_BITFILE_OVRAX"},
    {92, "OvraXM", "QRX4_BITFILE_OVRAXM"},
    {93, "(Illegal)", "QRX4_BITFILE_NUMBITFILETYPES"},
};

// Ties one mask bit to the predicate that decides it. The predicate must take just the model ID
// and return bool, which is why features known only as input and output counts need the small
// wrappers below.
struct CapabilityTest {
    uint32_t bit;
    bool (*test)(QRX4DeviceID id);
};

// Adds inputs and outputs so that a model with just one direction still qualifies: 0 inputs and 2
// outputs give 2, which passes, and only 0 + 0 fails.
bool HasSDIVideo(QRX4DeviceID id) {
    return QRX4DeviceSDIVideoInputCount(id) + QRX4DeviceSDIVideoOutputCount(id) != 0;
}

// Same rule as for SDI: either direction is enough, so an input-only or output-only HDMI model
// passes.
bool HasHDMIVideo(QRX4DeviceID id) {
    return QRX4DeviceHDMIVideoInputCount(id) + QRX4DeviceHDMIVideoOutputCount(id) != 0;
}

// Either direction is enough here too; a model fails only when both analog counts add up to zero.
bool HasAnalogVideo(QRX4DeviceID id) {
    return QRX4DeviceAnalogVideoInputCount(id) + QRX4DeviceAnalogVideoOutputCount(id) != 0;
}

// Bits without an entry select nothing.
const CapabilityTest kCapabilityTests[] = {
    {kQRX4DeviceCanCapture, QRX4DeviceCanCapture},
    {kQRX4DeviceCanPlayout, QRX4DeviceCanPlayout},
    {kQRX4DeviceHasSDIVideo, HasSDIVideo},
    {kQRX4DeviceHasHDMIVideo, HasHDMIVideo},
    {kQRX4DeviceHasAnalogVideo, HasAnalogVideo},
    {kQRX4DeviceIsIPDevice, QRX4DeviceIsIPDevice},
    {kQRX4DeviceBoolFeature69, QRX4DeviceBoolFeature69},
    {kQRX4DeviceQuadFrames, QRX4DeviceSupportsQuadFrames},
    {kQRX4Device12GSDI, QRX4DeviceSupports12GSDI},
    {kQRX4Device12GSDIAlias, QRX4DeviceSupports12GSDI},
    {kQRX4DeviceAncExtractInsert, QRX4DeviceSupportsAncExtractInsert},
    {kQRX4DeviceSDIBypassRelays, QRX4DeviceHasSDIBypassRelays},
};

// Combines the selected tests with OR, not AND. Mask 0x000C picks the SDI and HDMI rows, so a
// model with HDMI but no SDI passes. The first success ends the walk.
bool PassesMask(QRX4DeviceID id, uint32_t mask) {
    // The bit is checked before the predicate is called, so tests that the mask does not select
    // are never run for the model.
    for (const CapabilityTest& entry : kCapabilityTests)
        if ((mask & entry.bit) != 0 && entry.test(id))
            return true;
    // Reached when every selected test failed, or when no row matched the mask at all, as with
    // 0x0300.
    return false;
}

}  // namespace

// Scans the table from the top and copies the chosen text of the matching row into the returned
// string. DEVICE_ID_NOTFOUND is matched by its own closing row, so it does not reach the fallback.
std::string QRX4DeviceIDToString(QRX4DeviceID id, bool retail) {
    for (const ModelName& row : kModelNames)
        if (row.id == id)
            return retail ? row.retail : row.standard;
    // Covers values that are not in the table, for example 0x10646704, which lies in a gap of the
    // OvraIP series.
    return retail ? "Unknown" : "???";
}

// Works like the model lookup, but the flag picks between display text and enumerator name: type
// 56 gives "Ovra5" with compact set and "QRX4_BITFILE_OVRA5_MAIN" without.
std::string QRX4BitfileTypeToString(QRX4BitfileType type, bool compact) {
    for (const BitfileName& row : kBitfileNames)
        if (row.type == type)
            return compact ? row.display : row.identifier;
    // The same text serves both forms, so a caller cannot tell from it which form was requested.
    return "(bad bitfile type)";
}

// Builds the result by filtering the model table. The order of the returned IDs comes from
// std::set sorting them by value, not from the order of the rows.
std::set<QRX4DeviceID> QRX4GetSupportedDeviceIDs(uint32_t mask) {
    std::set<QRX4DeviceID> ids;
    // Nothing is selected, so no test could succeed; returning here just saves walking the table.
    if (mask == 0)
        return ids;
    for (const ModelName& row : kModelNames) {
        // The closing row exists for the name lookup only. Without this skip, the any-capability
        // mask would insert -1, which would sort ahead of all the real models because the IDs are
        // signed.
        if (row.id == DEVICE_ID_NOTFOUND)
            continue;
        // The any-capability value is compared as a whole and bypasses the tests, so a model that
        // passes none of them is still included. Every other mask is evaluated bit by bit:
        // 0x1FFFF, for instance, is not equal to 0xFFFF and so goes through the tests.
        if (mask == kQRX4DeviceAnyCapability || PassesMask(row.id, mask))
            ids.insert(row.id);
    }
    return ids;
}
