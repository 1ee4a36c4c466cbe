/*
 * Holds two constant tables that tie firmware design names to devices: one name per device, and
 * extra alias names. The bitfile code searches the first by device ID, taking the first row that
 * fits, and indexes the second by QRX4DesignAlias. Both are constant data, so they can be read
 * during static start-up and need no lock. The array sizes come from the header: a new device row
 * needs kQRX4DesignNameCount raised with it, and a count above the rows given would leave entries
 * with a null name, which the readers turn into a std::string without a test.
 */
#include "vyxqrx4/src/firmware/qrx4designnames.h"

#include "vyxqrx4/src/devices/qrx4deviceids.h"

// ---------------------------------------------------------------------------
// PLACEHOLDER NAMES. Every name below was made up for this tree: distinct
// identifiers of letters, digits and '_', one per device. Real firmware files
// may carry other names; replace these rows with the names the FPGA builds
// write when they are known. Nothing else depends on the texts themselves.
// ---------------------------------------------------------------------------

const QRX4DesignNameRow kQRX4DesignNames[kQRX4DesignNameCount] = {
    {DEVICE_ID_PELKOR1, "pelkor1"},
    {DEVICE_ID_OVRATZI, "ovratzi"},
    {DEVICE_ID_EVEXPRESS, "evexpress"},
    {DEVICE_ID_PELKOR22, "pelkor22"},
    {DEVICE_ID_OVRA3G, "ovra3g"},
    {DEVICE_ID_PELKOR3G, "pelkor3g"},
    {DEVICE_ID_OVRA3GQUAD, "ovra3gquad"},
    {DEVICE_ID_OVRATZEPLUS, "ovratzeplus"},
    {DEVICE_ID_EVXT, "evxt"},
    {DEVICE_ID_PELKOR24, "pelkor24"},
    {DEVICE_ID_QVEL, "qvel"},
    {DEVICE_ID_EV4K, "ev4k"},
    {DEVICE_ID_EV4KUFC, "ev4kufc"},
    {DEVICE_ID_OVRA4, "ovra4"},
    {DEVICE_ID_OVRA4UFC, "ovra4ufc"},
    {DEVICE_ID_PELKOR88, "pelkor88"},
    {DEVICE_ID_PELKOR44, "pelkor44"},
    {DEVICE_ID_PELKORHEVC, "pelkorhevc"},
    {DEVICE_ID_OVRAIP_2110, "ovraip_2110"},
    {DEVICE_ID_OVRAIP_2110_RGB12, "ovraip_2110_rgb12"},
    {DEVICE_ID_PELKORHBR, "pelkorhbr"},
    {DEVICE_ID_EV4KPLUS, "ev4kplus"},
    {DEVICE_ID_EVIP_2022, "evip_2022"},
    {DEVICE_ID_EVIP_2110, "evip_2110"},
    {DEVICE_ID_EVIP_2110_RGB12, "evip_2110_rgb12"},
    {DEVICE_ID_OVRA1, "ovra1"},
    {DEVICE_ID_OVRAHDMI, "ovrahdmi"},
    {DEVICE_ID_OVRA5, "ovra5"},
    {DEVICE_ID_OVRA5_8KMK, "ovra5_8kmk"},
    {DEVICE_ID_OVRA5_8K, "ovra5_8k"},
    {DEVICE_ID_OVRA5_2X4K, "ovra5_2x4k"},
    {DEVICE_ID_OVRA5_3DLUT, "ovra5_3dlut"},
    {DEVICE_ID_OVRA5_OE1, "ovra5_oe1"},
    {DEVICE_ID_OVRA5_OE2, "ovra5_oe2"},
    {DEVICE_ID_OVRA5_OE3, "ovra5_oe3"},
    {DEVICE_ID_OVRA5_OE4, "ovra5_oe4"},
    {DEVICE_ID_OVRA5_OE5, "ovra5_oe5"},
    {DEVICE_ID_OVRA5_OE6, "ovra5_oe6"},
    {DEVICE_ID_OVRA5_OE7, "ovra5_oe7"},
    {DEVICE_ID_OVRA5_OE8, "ovra5_oe8"},
    {DEVICE_ID_OVRA5_OE9, "ovra5_oe9"},
    {DEVICE_ID_OVRA5_OE10, "ovra5_oe10"},
    {DEVICE_ID_OVRA5_OE11, "ovra5_oe11"},
    {DEVICE_ID_OVRA5_OE12, "ovra5_oe12"},
    {DEVICE_ID_OVRA5_8K_MV_TX, "ovra5_8k_mv_tx"},
    {DEVICE_ID_PELKOR44_8KMK, "pelkor44_8kmk"},
    {DEVICE_ID_PELKOR44_8K, "pelkor44_8k"},
    {DEVICE_ID_PELKOR44_2X4K, "pelkor44_2x4k"},
    {DEVICE_ID_PELKOR44_PLNR, "pelkor44_plnr"},
    {DEVICE_ID_QVEL_PRO, "qvel_pro"},
    {DEVICE_ID_EVX3, "evx3"},
    {DEVICE_ID_YULK_3DLUT, "yulk_3dlut"},
    {DEVICE_ID_YULK_OE1, "yulk_oe1"},
    {DEVICE_ID_YULK_OE2, "yulk_oe2"},
    {DEVICE_ID_YULK_OE3, "yulk_oe3"},
    {DEVICE_ID_YULK_OE4, "yulk_oe4"},
    {DEVICE_ID_YULK_OE5, "yulk_oe5"},
    {DEVICE_ID_YULK_OE6, "yulk_oe6"},
    {DEVICE_ID_YULK_OE7, "yulk_oe7"},
    {DEVICE_ID_YULK_DIAGS, "yulk_diags"},
    {DEVICE_ID_OVRAXM, "ovraxm"},
    {DEVICE_ID_OVRAX, "ovrax"},
};

// The position is the meaning: entry i belongs to enumerator i of QRX4DesignAlias, so index 3 is
// kAlias2Capitals, "Ovra3GQuad_Legacy", and index 6 is kAlias4, "pelkor88_rev2". Inserting or
// moving a text without the same change to the enum would give the later aliases to the wrong
// devices, and the compiler would not object. Names are compared with case, which is why a pair
// needs both of its forms here. The last two texts stand for whole groups of devices, though the
// name lookup maps each to a single device of its group.
const char* const kQRX4DesignAliases[kQRX4DesignAliasCount] = {
    "ovra3g_legacy",     "Ovra3G_Legacy",      // DEVICE_ID_OVRA3G
    "ovra3gquad_legacy", "Ovra3GQuad_Legacy",  // DEVICE_ID_OVRA3GQUAD
    "pelkor88_legacy",   "Pelkor88_Legacy",    // DEVICE_ID_PELKOR88
    "pelkor88_rev2",                           // DEVICE_ID_PELKOR88
    "pelkor44_rev2",                           // DEVICE_ID_PELKOR44
    "pelkorhbr_legacy",  "PelkorHBR_Legacy",   // DEVICE_ID_PELKORHBR
    "ovrahdmi_rev2",                           // DEVICE_ID_OVRAHDMI
    "ovra5_family",                            // the compatible family
    "pelkor44_8k_family",                      // DEVICE_ID_PELKOR44_8KMK to DEVICE_ID_PELKOR44_PLNR
};
