#include "vyxqrx4/src/devices/qrx4devicefeatures.h"

#include "vyxqrx4/src/devices/qrx4devicegroups.h"

#include <iterator>

namespace {

const uint32_t kMB = 0x100000;

// Every model ID the SDK knows, ascending.
// clang-format off
const QRX4DeviceID kAllDevices[] = {
    DEVICE_ID_PELKOR1, DEVICE_ID_OVRATZI, DEVICE_ID_OVRATZIDVI, DEVICE_ID_EVEXPRESS, DEVICE_ID_PELKOR22,
    DEVICE_ID_OVRA3G, DEVICE_ID_PELKOR3G, DEVICE_ID_OVRA3GQUAD, DEVICE_ID_OVRATZEPLUS, DEVICE_ID_EVXT,
    DEVICE_ID_PELKOR24, DEVICE_ID_QVEL, DEVICE_ID_EV4K, DEVICE_ID_EV4KUFC, DEVICE_ID_OVRA4, DEVICE_ID_OVRA4UFC,
    DEVICE_ID_PELKOR88, DEVICE_ID_PELKOR44, DEVICE_ID_PELKORHEVC, DEVICE_ID_OVRAIP_2022, DEVICE_ID_OVRAIP_4CH_2SFP,
    DEVICE_ID_OVRAIP_1RX_1TX_1SFP_J2K, DEVICE_ID_OVRAIP_2TX_1SFP_J2K, DEVICE_ID_OVRAIP_1RX_1TX_2110,
    DEVICE_ID_OVRAIP_2110, DEVICE_ID_OVRAIP_2110_RGB12, DEVICE_ID_PELKORHBR, DEVICE_ID_EV4KPLUS,
    DEVICE_ID_EVIP_2022, DEVICE_ID_EVIP_2110, DEVICE_ID_EVIP_2110_RGB12, DEVICE_ID_OVRA1, DEVICE_ID_OVRAHDMI,
    DEVICE_ID_OVRA5, DEVICE_ID_OVRA5_8KMK, DEVICE_ID_OVRA5_8K, DEVICE_ID_OVRA5_2X4K, DEVICE_ID_OVRA5_3DLUT,
    DEVICE_ID_OVRA5_OE1, DEVICE_ID_OVRA5_OE2, DEVICE_ID_OVRA5_OE3, DEVICE_ID_OVRA5_OE4, DEVICE_ID_OVRA5_OE5,
    DEVICE_ID_OVRA5_OE6, DEVICE_ID_OVRA5_OE7, DEVICE_ID_OVRA5_OE8, DEVICE_ID_OVRA5_OE9, DEVICE_ID_OVRA5_OE10,
    DEVICE_ID_OVRA5_OE11, DEVICE_ID_OVRA5_OE12, DEVICE_ID_OVRA5_8K_MV_TX, DEVICE_ID_PELKOR44_8KMK,
    DEVICE_ID_PELKOR44_8K, DEVICE_ID_PELKOR44_2X4K, DEVICE_ID_PELKOR44_PLNR, DEVICE_ID_QVEL_PRO, DEVICE_ID_EVX3,
    DEVICE_ID_YULK_3DLUT, DEVICE_ID_YULK_OE1, DEVICE_ID_YULK_OE2, DEVICE_ID_YULK_OE3, DEVICE_ID_YULK_OE4,
    DEVICE_ID_YULK_OE5, DEVICE_ID_YULK_OE6, DEVICE_ID_YULK_OE7, DEVICE_ID_YULK_DIAGS, DEVICE_ID_OVRAXM,
    DEVICE_ID_OVRAX,
};
// clang-format on
static_assert(std::size(kAllDevices) == kQRX4DeviceIDCount, "one entry per model");

template <size_t N>
bool IsOneOf(QRX4DeviceID id, const QRX4DeviceID (&list)[N]) {
    for (QRX4DeviceID listed : list)
        if (listed == id)
            return true;
    return false;
}

// "All devices except": an unknown ID is never in the complement.
template <size_t N>
bool AllExcept(QRX4DeviceID id, const QRX4DeviceID (&list)[N]) {
    return QRX4DeviceIsKnown(id) && !IsOneOf(id, list);
}

// The value for the models no row names; unknown IDs get 0.
uint32_t Otherwise(QRX4DeviceID id, uint32_t value) {
    return QRX4DeviceIsKnown(id) ? value : 0;
}

}  // namespace

bool QRX4DeviceIsKnown(QRX4DeviceID id) {
    return IsOneOf(id, kAllDevices);
}

bool QRX4DeviceBoolFeature0(QRX4DeviceID id) {
    static const QRX4DeviceID kExcept[] = {DEVICE_ID_PELKORHBR, DEVICE_ID_OVRA1};
    return AllExcept(id, kExcept);
}

bool QRX4DeviceBoolFeature2(QRX4DeviceID id) {
    static const QRX4DeviceID kDevices[] = {DEVICE_ID_OVRA3G};
    return IsOneOf(id, kDevices);
}

bool QRX4DeviceBoolFeature3(QRX4DeviceID id) {
    static const QRX4DeviceID kDevices[] = {DEVICE_ID_OVRA3G, DEVICE_ID_OVRA3GQUAD};
    return IsOneOf(id, kDevices);
}

bool QRX4DeviceSupports3GLevelConversion(QRX4DeviceID id) {
    static const QRX4DeviceID kExcept[] = {DEVICE_ID_PELKOR1,
                                           QRX4_TZI_PAIR,
                                           DEVICE_ID_EVEXPRESS,
                                           DEVICE_ID_PELKOR22,
                                           DEVICE_ID_OVRA3G,
                                           DEVICE_ID_PELKOR3G,
                                           DEVICE_ID_OVRA3GQUAD,
                                           DEVICE_ID_OVRATZEPLUS,
                                           DEVICE_ID_EVXT,
                                           DEVICE_ID_PELKOR24,
                                           DEVICE_ID_QVEL,
                                           DEVICE_ID_OVRAIP_1RX_1TX_1SFP_J2K,
                                           DEVICE_ID_OVRAIP_2TX_1SFP_J2K,
                                           DEVICE_ID_PELKORHBR,
                                           DEVICE_ID_OVRAHDMI};
    return AllExcept(id, kExcept);
}

bool QRX4DeviceBoolFeature5(QRX4DeviceID id) {
    static const QRX4DeviceID kExcept[] = {DEVICE_ID_PELKOR1,
                                           QRX4_TZI_PAIR,
                                           DEVICE_ID_EVEXPRESS,
                                           DEVICE_ID_PELKOR22,
                                           DEVICE_ID_OVRA3G,
                                           DEVICE_ID_PELKOR3G,
                                           DEVICE_ID_OVRA3GQUAD,
                                           DEVICE_ID_OVRATZEPLUS,
                                           DEVICE_ID_EVXT,
                                           DEVICE_ID_PELKOR24,
                                           DEVICE_ID_QVEL,
                                           DEVICE_ID_PELKORHEVC,
                                           DEVICE_ID_OVRAIP_1RX_1TX_1SFP_J2K,
                                           DEVICE_ID_OVRAIP_2TX_1SFP_J2K,
                                           DEVICE_ID_PELKORHBR,
                                           DEVICE_ID_OVRAHDMI,
                                           DEVICE_ID_PELKOR44_8KMK,
                                           DEVICE_ID_PELKOR44_PLNR};
    return AllExcept(id, kExcept);
}

bool QRX4DeviceSupports2SI(QRX4DeviceID id) {
    static const QRX4DeviceID kDevices[] = {
        DEVICE_ID_EV4K,       DEVICE_ID_OVRA4,       DEVICE_ID_PELKOR88,          DEVICE_ID_PELKOR44,
        DEVICE_ID_PELKORHEVC, DEVICE_ID_OVRAIP_2110, DEVICE_ID_OVRAIP_2110_RGB12, DEVICE_ID_EV4KPLUS,
        DEVICE_ID_EVIP_2022,  DEVICE_ID_EVIP_2110,   DEVICE_ID_EVIP_2110_RGB12,   DEVICE_ID_OVRAHDMI,
        DEVICE_ID_OVRA5};
    return IsOneOf(id, kDevices);
}

bool QRX4DeviceSupportsQuadFrames(QRX4DeviceID id) {
    static const QRX4DeviceID kExcept[] = {DEVICE_ID_PELKOR1,
                                           QRX4_TZI_PAIR,
                                           DEVICE_ID_EVEXPRESS,
                                           DEVICE_ID_PELKOR22,
                                           DEVICE_ID_OVRA3G,
                                           DEVICE_ID_PELKOR3G,
                                           DEVICE_ID_OVRATZEPLUS,
                                           DEVICE_ID_EVXT,
                                           DEVICE_ID_QVEL,
                                           DEVICE_ID_EV4KUFC,
                                           DEVICE_ID_OVRA4UFC,
                                           DEVICE_ID_OVRAIP_2022,
                                           DEVICE_ID_OVRAIP_4CH_2SFP,
                                           DEVICE_ID_OVRAIP_1RX_1TX_1SFP_J2K,
                                           DEVICE_ID_OVRAIP_2TX_1SFP_J2K,
                                           DEVICE_ID_OVRAIP_1RX_1TX_2110,
                                           DEVICE_ID_EVIP_2022,
                                           DEVICE_ID_OVRA1,
                                           DEVICE_ID_EVX3};
    return AllExcept(id, kExcept);
}

bool QRX4DeviceHasAnalogAudioInput(QRX4DeviceID id) {
    static const QRX4DeviceID kDevices[] = {
        QRX4_TZI_PAIR,      DEVICE_ID_EVEXPRESS, DEVICE_ID_OVRA3G,    DEVICE_ID_OVRA3GQUAD,      DEVICE_ID_OVRATZEPLUS,
        DEVICE_ID_EVXT,     DEVICE_ID_EV4K,      DEVICE_ID_EV4KUFC,   DEVICE_ID_OVRA4,           DEVICE_ID_OVRA4UFC,
        DEVICE_ID_EV4KPLUS, DEVICE_ID_EVIP_2022, DEVICE_ID_EVIP_2110, DEVICE_ID_EVIP_2110_RGB12, DEVICE_ID_EVX3,
        DEVICE_ID_OVRAX};
    return IsOneOf(id, kDevices);
}

bool QRX4DeviceBoolFeature10(QRX4DeviceID id) {
    static const QRX4DeviceID kDevices[] = {QRX4_TZI_PAIR, DEVICE_ID_OVRATZEPLUS};
    return IsOneOf(id, kDevices);
}

bool QRX4DeviceBoolFeature11(QRX4DeviceID id) {
    static const QRX4DeviceID kDevices[] = {QRX4_TZI_PAIR,        DEVICE_ID_EVEXPRESS,   DEVICE_ID_OVRA3G,
                                            DEVICE_ID_OVRA3GQUAD, DEVICE_ID_OVRATZEPLUS, DEVICE_ID_EVXT,
                                            DEVICE_ID_OVRA4,      DEVICE_ID_OVRA4UFC};
    return IsOneOf(id, kDevices);
}

bool QRX4DeviceSupports96kAudio(QRX4DeviceID id) {
    static const QRX4DeviceID kDevices[] = {QRX4_TZI_PAIR,
                                            DEVICE_ID_EVEXPRESS,
                                            DEVICE_ID_OVRA3G,
                                            DEVICE_ID_OVRA3GQUAD,
                                            DEVICE_ID_EVXT,
                                            DEVICE_ID_PELKOR24,
                                            DEVICE_ID_QVEL,
                                            DEVICE_ID_EV4K,
                                            DEVICE_ID_EV4KUFC,
                                            DEVICE_ID_OVRA4,
                                            DEVICE_ID_OVRA4UFC,
                                            DEVICE_ID_PELKOR88,
                                            DEVICE_ID_PELKOR44,
                                            DEVICE_ID_OVRAIP_2022,
                                            DEVICE_ID_OVRAIP_4CH_2SFP,
                                            DEVICE_ID_OVRAIP_1RX_1TX_2110,
                                            DEVICE_ID_PELKORHBR,
                                            DEVICE_ID_EV4KPLUS,
                                            DEVICE_ID_EVIP_2022,
                                            DEVICE_ID_EVIP_2110,
                                            DEVICE_ID_EVX3};
    return IsOneOf(id, kDevices);
}

bool QRX4DeviceSupportsAudioDelay(QRX4DeviceID id) {
    static const QRX4DeviceID kExcept[] = {
        DEVICE_ID_PELKOR1,  QRX4_TZI_PAIR,        DEVICE_ID_EVEXPRESS,   DEVICE_ID_PELKOR22, DEVICE_ID_OVRA3G,
        DEVICE_ID_PELKOR3G, DEVICE_ID_OVRA3GQUAD, DEVICE_ID_OVRATZEPLUS, DEVICE_ID_EVXT,     DEVICE_ID_PELKOR24,
        DEVICE_ID_QVEL,     DEVICE_ID_PELKORHBR,  DEVICE_ID_OVRAHDMI};
    return AllExcept(id, kExcept);
}

bool QRX4DeviceBoolFeature17(QRX4DeviceID id) {
    static const QRX4DeviceID kExcept[] = {DEVICE_ID_PELKOR1,
                                           DEVICE_ID_EVEXPRESS,
                                           DEVICE_ID_PELKOR22,
                                           DEVICE_ID_PELKOR3G,
                                           DEVICE_ID_EVXT,
                                           DEVICE_ID_PELKOR24,
                                           DEVICE_ID_QVEL,
                                           DEVICE_ID_EV4K,
                                           DEVICE_ID_EV4KUFC,
                                           DEVICE_ID_PELKOR88,
                                           DEVICE_ID_PELKOR44,
                                           DEVICE_ID_PELKORHEVC,
                                           DEVICE_ID_OVRAIP_2022,
                                           DEVICE_ID_OVRAIP_4CH_2SFP,
                                           DEVICE_ID_OVRAIP_1RX_1TX_1SFP_J2K,
                                           DEVICE_ID_OVRAIP_2TX_1SFP_J2K,
                                           DEVICE_ID_OVRAIP_1RX_1TX_2110,
                                           DEVICE_ID_OVRAIP_2110,
                                           DEVICE_ID_OVRAIP_2110_RGB12,
                                           DEVICE_ID_PELKORHBR,
                                           DEVICE_ID_EV4KPLUS,
                                           DEVICE_ID_EVIP_2022,
                                           DEVICE_ID_EVIP_2110,
                                           DEVICE_ID_EVIP_2110_RGB12,
                                           DEVICE_ID_OVRA1,
                                           DEVICE_ID_OVRAHDMI,
                                           DEVICE_ID_PELKOR44_8KMK,
                                           DEVICE_ID_PELKOR44_8K,
                                           DEVICE_ID_PELKOR44_PLNR,
                                           DEVICE_ID_QVEL_PRO,
                                           DEVICE_ID_EVX3,
                                           DEVICE_ID_OVRAXM,
                                           DEVICE_ID_OVRAX};
    return AllExcept(id, kExcept);
}

bool QRX4DeviceSupportsAncExtractInsert(QRX4DeviceID id) {
    static const QRX4DeviceID kExcept[] = {DEVICE_ID_PELKOR1,
                                           QRX4_TZI_PAIR,
                                           DEVICE_ID_EVEXPRESS,
                                           DEVICE_ID_PELKOR22,
                                           DEVICE_ID_OVRA3G,
                                           DEVICE_ID_PELKOR3G,
                                           DEVICE_ID_OVRA3GQUAD,
                                           DEVICE_ID_OVRATZEPLUS,
                                           DEVICE_ID_EVXT,
                                           DEVICE_ID_PELKOR24,
                                           DEVICE_ID_QVEL,
                                           DEVICE_ID_OVRAIP_1RX_1TX_1SFP_J2K,
                                           DEVICE_ID_OVRAIP_2TX_1SFP_J2K,
                                           DEVICE_ID_PELKORHBR};
    return AllExcept(id, kExcept);
}

bool QRX4DeviceBoolFeature21(QRX4DeviceID id) {
    static const QRX4DeviceID kDevices[] = {QRX4_TZI_PAIR,
                                            DEVICE_ID_OVRA3G,
                                            DEVICE_ID_PELKOR3G,
                                            DEVICE_ID_OVRA3GQUAD,
                                            DEVICE_ID_EVXT,
                                            DEVICE_ID_PELKOR24,
                                            DEVICE_ID_EV4K,
                                            DEVICE_ID_EV4KUFC,
                                            DEVICE_ID_OVRA4,
                                            DEVICE_ID_OVRA4UFC,
                                            DEVICE_ID_OVRAIP_2022,
                                            DEVICE_ID_OVRAIP_4CH_2SFP,
                                            DEVICE_ID_OVRAIP_1RX_1TX_1SFP_J2K,
                                            DEVICE_ID_OVRAIP_2TX_1SFP_J2K,
                                            DEVICE_ID_OVRAIP_1RX_1TX_2110,
                                            DEVICE_ID_OVRAIP_2110,
                                            DEVICE_ID_OVRAIP_2110_RGB12,
                                            DEVICE_ID_EV4KPLUS,
                                            DEVICE_ID_EVIP_2022,
                                            DEVICE_ID_EVIP_2110,
                                            DEVICE_ID_EVIP_2110_RGB12,
                                            DEVICE_ID_OVRA1,
                                            DEVICE_ID_OVRA5,
                                            DEVICE_ID_OVRA5_2X4K,
                                            DEVICE_ID_PELKOR44_2X4K,
                                            DEVICE_ID_EVX3,
                                            DEVICE_ID_OVRAX};
    return IsOneOf(id, kDevices);
}

bool QRX4DeviceBoolFeature22(QRX4DeviceID id) {
    static const QRX4DeviceID kExcept[] = {DEVICE_ID_PELKOR1,
                                           QRX4_TZI_PAIR,
                                           DEVICE_ID_EVEXPRESS,
                                           DEVICE_ID_PELKOR22,
                                           DEVICE_ID_PELKOR3G,
                                           DEVICE_ID_OVRATZEPLUS,
                                           DEVICE_ID_PELKOR24,
                                           DEVICE_ID_QVEL,
                                           DEVICE_ID_PELKORHEVC,
                                           DEVICE_ID_OVRAIP_1RX_1TX_1SFP_J2K,
                                           DEVICE_ID_OVRAIP_2TX_1SFP_J2K,
                                           DEVICE_ID_OVRAIP_2110,
                                           DEVICE_ID_PELKORHBR,
                                           DEVICE_ID_EVIP_2110,
                                           DEVICE_ID_OVRAHDMI,
                                           DEVICE_ID_PELKOR44_PLNR};
    return AllExcept(id, kExcept);
}

bool QRX4DeviceBoolFeature23(QRX4DeviceID id) {
    static const QRX4DeviceID kDevices[] = {QRX4_TZI_PAIR,        DEVICE_ID_EVEXPRESS,   DEVICE_ID_OVRA3G,
                                            DEVICE_ID_OVRA3GQUAD, DEVICE_ID_OVRATZEPLUS, DEVICE_ID_EVXT,
                                            DEVICE_ID_QVEL,       DEVICE_ID_EV4KUFC,     DEVICE_ID_OVRA4UFC};
    return IsOneOf(id, kDevices);
}

bool QRX4DeviceBoolFeature24(QRX4DeviceID id) {
    static const QRX4DeviceID kDevices[] = {DEVICE_ID_PELKOR88, DEVICE_ID_PELKOR44, QRX4_3DLUT_GROUP,
                                            QRX4_OE_GROUP,      DEVICE_ID_OVRAXM,   DEVICE_ID_OVRAX};
    return IsOneOf(id, kDevices);
}

bool QRX4DeviceBoolFeature25(QRX4DeviceID id) {
    static const QRX4DeviceID kExcept[] = {DEVICE_ID_PELKOR1, DEVICE_ID_PELKORHBR, DEVICE_ID_OVRAHDMI};
    return AllExcept(id, kExcept);
}

bool QRX4DeviceBoolFeature27(QRX4DeviceID id) {
    static const QRX4DeviceID kExcept[] = {
        DEVICE_ID_PELKOR1,       QRX4_TZI_PAIR,         DEVICE_ID_EVEXPRESS,     DEVICE_ID_PELKOR22,
        DEVICE_ID_PELKOR3G,      DEVICE_ID_OVRATZEPLUS, DEVICE_ID_PELKOR24,      DEVICE_ID_QVEL,
        DEVICE_ID_EV4K,          DEVICE_ID_PELKOR88,    DEVICE_ID_PELKOR44,      DEVICE_ID_PELKORHEVC,
        DEVICE_ID_PELKORHBR,     DEVICE_ID_EV4KPLUS,    DEVICE_ID_EVIP_2022,     DEVICE_ID_EVIP_2110,
        DEVICE_ID_OVRA1,         DEVICE_ID_OVRAHDMI,    DEVICE_ID_PELKOR44_8KMK, DEVICE_ID_PELKOR44_8K,
        DEVICE_ID_PELKOR44_PLNR, DEVICE_ID_QVEL_PRO,    DEVICE_ID_EVX3,          DEVICE_ID_OVRAXM,
        DEVICE_ID_OVRAX};
    return AllExcept(id, kExcept);
}

bool QRX4DeviceBoolFeature28(QRX4DeviceID id) {
    static const QRX4DeviceID kDevices[] = {QRX4_TZI_PAIR,         DEVICE_ID_EVEXPRESS, DEVICE_ID_OVRA3G,
                                            DEVICE_ID_OVRATZEPLUS, DEVICE_ID_EVXT,      DEVICE_ID_QVEL,
                                            DEVICE_ID_EV4KUFC,     DEVICE_ID_OVRA4UFC};
    return IsOneOf(id, kDevices);
}

bool QRX4DeviceBoolFeature30(QRX4DeviceID id) {
    static const QRX4DeviceID kDevices[] = {QRX4_TZI_PAIR, DEVICE_ID_OVRA3G, DEVICE_ID_EVXT, DEVICE_ID_EV4KUFC,
                                            DEVICE_ID_OVRA4UFC};
    return IsOneOf(id, kDevices);
}

bool QRX4DeviceBoolFeature31(QRX4DeviceID id) {
    static const QRX4DeviceID kExcept[] = {DEVICE_ID_QVEL,
                                           DEVICE_ID_OVRAIP_2022,
                                           DEVICE_ID_OVRAIP_4CH_2SFP,
                                           DEVICE_ID_OVRAIP_1RX_1TX_2110,
                                           DEVICE_ID_OVRAIP_2110,
                                           DEVICE_ID_OVRAIP_2110_RGB12,
                                           DEVICE_ID_PELKORHBR,
                                           DEVICE_ID_OVRAHDMI,
                                           QRX4_3DLUT_GROUP,
                                           QRX4_OE_GROUP,
                                           DEVICE_ID_QVEL_PRO};
    return AllExcept(id, kExcept);
}

bool QRX4DeviceSharesReferenceAndLTCInput(QRX4DeviceID id) {
    static const QRX4DeviceID kDevices[] = {DEVICE_ID_PELKOR1,
                                            QRX4_TZI_PAIR,
                                            DEVICE_ID_EVEXPRESS,
                                            DEVICE_ID_PELKOR3G,
                                            DEVICE_ID_EVXT,
                                            DEVICE_ID_PELKOR24,
                                            DEVICE_ID_EV4K,
                                            DEVICE_ID_EV4KUFC,
                                            DEVICE_ID_PELKOR88,
                                            DEVICE_ID_PELKOR44,
                                            DEVICE_ID_PELKORHEVC,
                                            DEVICE_ID_OVRAIP_1RX_1TX_1SFP_J2K,
                                            DEVICE_ID_OVRAIP_2TX_1SFP_J2K,
                                            DEVICE_ID_EV4KPLUS,
                                            DEVICE_ID_EVIP_2022,
                                            DEVICE_ID_EVIP_2110,
                                            DEVICE_ID_EVIP_2110_RGB12,
                                            DEVICE_ID_OVRA1,
                                            DEVICE_ID_OVRA5,
                                            DEVICE_ID_OVRA5_8KMK,
                                            DEVICE_ID_OVRA5_8K,
                                            DEVICE_ID_OVRA5_2X4K,
                                            DEVICE_ID_OVRA5_8K_MV_TX,
                                            DEVICE_ID_PELKOR44_8KMK,
                                            DEVICE_ID_PELKOR44_8K,
                                            DEVICE_ID_PELKOR44_2X4K,
                                            DEVICE_ID_PELKOR44_PLNR,
                                            DEVICE_ID_OVRAXM,
                                            DEVICE_ID_OVRAX};
    return IsOneOf(id, kDevices);
}

bool QRX4DeviceBoolFeature33(QRX4DeviceID id) {
    static const QRX4DeviceID kExcept[] = {DEVICE_ID_PELKOR1,    QRX4_TZI_PAIR,         DEVICE_ID_EVEXPRESS,
                                           DEVICE_ID_PELKOR22,   DEVICE_ID_OVRA3G,      DEVICE_ID_PELKOR3G,
                                           DEVICE_ID_OVRA3GQUAD, DEVICE_ID_OVRATZEPLUS, DEVICE_ID_PELKOR24};
    return AllExcept(id, kExcept);
}

bool QRX4DeviceSupportsIndependentChannelMode(QRX4DeviceID id) {
    static const QRX4DeviceID kExcept[] = {
        DEVICE_ID_PELKOR1,  QRX4_TZI_PAIR,       DEVICE_ID_EVEXPRESS,  DEVICE_ID_PELKOR22,
        DEVICE_ID_OVRA3G,   DEVICE_ID_PELKOR3G,  DEVICE_ID_OVRA3GQUAD, DEVICE_ID_OVRATZEPLUS,
        DEVICE_ID_EVXT,     DEVICE_ID_PELKOR24,  DEVICE_ID_QVEL,       DEVICE_ID_EV4KUFC,
        DEVICE_ID_OVRA4UFC, DEVICE_ID_PELKORHBR, DEVICE_ID_OVRA1,      DEVICE_ID_QVEL_PRO};
    return AllExcept(id, kExcept);
}

bool QRX4DeviceSupportsPCMControl(QRX4DeviceID id) {
    static const QRX4DeviceID kExcept[] = {DEVICE_ID_PELKOR1,
                                           QRX4_TZI_PAIR,
                                           DEVICE_ID_EVEXPRESS,
                                           DEVICE_ID_PELKOR22,
                                           DEVICE_ID_OVRA3G,
                                           DEVICE_ID_PELKOR3G,
                                           DEVICE_ID_OVRA3GQUAD,
                                           DEVICE_ID_OVRATZEPLUS,
                                           DEVICE_ID_EVXT,
                                           DEVICE_ID_PELKOR24,
                                           DEVICE_ID_QVEL,
                                           DEVICE_ID_PELKORHEVC,
                                           DEVICE_ID_OVRAIP_1RX_1TX_1SFP_J2K,
                                           DEVICE_ID_OVRAIP_2TX_1SFP_J2K,
                                           DEVICE_ID_PELKORHBR,
                                           DEVICE_ID_OVRAHDMI};
    return AllExcept(id, kExcept);
}

bool QRX4DeviceHasSDIInputAudioPairStatus(QRX4DeviceID id) {
    static const QRX4DeviceID kExcept[] = {DEVICE_ID_PELKOR1,
                                           QRX4_TZI_PAIR,
                                           DEVICE_ID_EVEXPRESS,
                                           DEVICE_ID_PELKOR22,
                                           DEVICE_ID_OVRA3G,
                                           DEVICE_ID_PELKOR3G,
                                           DEVICE_ID_OVRA3GQUAD,
                                           DEVICE_ID_OVRATZEPLUS,
                                           DEVICE_ID_EVXT,
                                           DEVICE_ID_PELKOR24,
                                           DEVICE_ID_QVEL,
                                           DEVICE_ID_EV4K,
                                           DEVICE_ID_EV4KUFC,
                                           DEVICE_ID_OVRA4UFC,
                                           DEVICE_ID_PELKORHEVC,
                                           DEVICE_ID_OVRAIP_2022,
                                           DEVICE_ID_OVRAIP_4CH_2SFP,
                                           DEVICE_ID_OVRAIP_1RX_1TX_1SFP_J2K,
                                           DEVICE_ID_OVRAIP_2TX_1SFP_J2K,
                                           DEVICE_ID_OVRAIP_1RX_1TX_2110,
                                           DEVICE_ID_OVRAIP_2110,
                                           DEVICE_ID_OVRAIP_2110_RGB12,
                                           DEVICE_ID_PELKORHBR,
                                           DEVICE_ID_EV4KPLUS,
                                           DEVICE_ID_EVIP_2022,
                                           DEVICE_ID_EVIP_2110,
                                           DEVICE_ID_EVIP_2110_RGB12,
                                           DEVICE_ID_OVRAHDMI,
                                           DEVICE_ID_QVEL_PRO,
                                           DEVICE_ID_EVX3};
    return AllExcept(id, kExcept);
}

bool QRX4DeviceSupportsRS422Settings(QRX4DeviceID id) {
    static const QRX4DeviceID kDevices[] = {
        DEVICE_ID_EV4K,          DEVICE_ID_EV4KUFC,     DEVICE_ID_OVRA4,         DEVICE_ID_OVRA4UFC,
        DEVICE_ID_PELKOR88,      DEVICE_ID_PELKOR44,    DEVICE_ID_EV4KPLUS,      DEVICE_ID_OVRA5,
        DEVICE_ID_OVRA5_8KMK,    DEVICE_ID_OVRA5_8K,    DEVICE_ID_OVRA5_2X4K,    DEVICE_ID_OVRA5_8K_MV_TX,
        DEVICE_ID_PELKOR44_8KMK, DEVICE_ID_PELKOR44_8K, DEVICE_ID_PELKOR44_2X4K, DEVICE_ID_PELKOR44_PLNR,
        DEVICE_ID_EVX3,          DEVICE_ID_OVRAXM,      DEVICE_ID_OVRAX};
    return IsOneOf(id, kDevices);
}

bool QRX4DeviceBoolFeature43(QRX4DeviceID id) {
    static const QRX4DeviceID kExcept[] = {DEVICE_ID_PELKOR1,    DEVICE_ID_PELKOR22,  DEVICE_ID_PELKOR24,
                                           DEVICE_ID_PELKORHEVC, DEVICE_ID_PELKORHBR, DEVICE_ID_OVRAHDMI};
    return AllExcept(id, kExcept);
}

bool QRX4DeviceBoolFeature45(QRX4DeviceID id) {
    static const QRX4DeviceID kExcept[] = {
        DEVICE_ID_PELKOR1,       QRX4_TZI_PAIR,         DEVICE_ID_EVEXPRESS,     DEVICE_ID_QVEL,
        DEVICE_ID_PELKORHEVC,    DEVICE_ID_PELKORHBR,   DEVICE_ID_OVRA5_8K,      DEVICE_ID_OVRA5_8K_MV_TX,
        DEVICE_ID_PELKOR44_8KMK, DEVICE_ID_PELKOR44_8K, DEVICE_ID_PELKOR44_PLNR, DEVICE_ID_QVEL_PRO,
        DEVICE_ID_OVRAXM};
    return AllExcept(id, kExcept);
}

bool QRX4DeviceCanPlayout(QRX4DeviceID id) {
    static const QRX4DeviceID kExcept[] = {DEVICE_ID_PELKORHBR, DEVICE_ID_OVRAHDMI};
    return AllExcept(id, kExcept);
}

bool QRX4DeviceSupportsSDIErrorChecks(QRX4DeviceID id) {
    static const QRX4DeviceID kDevices[] = {DEVICE_ID_PELKOR88,      DEVICE_ID_PELKOR44,    DEVICE_ID_OVRA1,
                                            DEVICE_ID_OVRA5_8KMK,    DEVICE_ID_OVRA5_8K,    DEVICE_ID_OVRA5_8K_MV_TX,
                                            DEVICE_ID_PELKOR44_8KMK, DEVICE_ID_PELKOR44_8K, DEVICE_ID_PELKOR44_2X4K,
                                            DEVICE_ID_PELKOR44_PLNR, DEVICE_ID_OVRAXM,      DEVICE_ID_OVRAX};
    return IsOneOf(id, kDevices);
}

bool QRX4DeviceFrameCountFromMemory(QRX4DeviceID id) {
    static const QRX4DeviceID kExcept[] = {DEVICE_ID_PELKOR1,     QRX4_TZI_PAIR,    DEVICE_ID_EVEXPRESS,
                                           DEVICE_ID_PELKOR22,    DEVICE_ID_OVRA3G, DEVICE_ID_PELKOR3G,
                                           DEVICE_ID_OVRATZEPLUS, DEVICE_ID_EVXT,   DEVICE_ID_QVEL};
    return AllExcept(id, kExcept);
}

bool QRX4DeviceBoolFeature50(QRX4DeviceID id) {
    static const QRX4DeviceID kDevices[] = {DEVICE_ID_PELKOR22,
                                            DEVICE_ID_OVRA3G,
                                            DEVICE_ID_OVRA3GQUAD,
                                            DEVICE_ID_EVXT,
                                            DEVICE_ID_PELKOR24,
                                            DEVICE_ID_EV4K,
                                            DEVICE_ID_EV4KUFC,
                                            DEVICE_ID_OVRA4,
                                            DEVICE_ID_OVRA4UFC,
                                            DEVICE_ID_PELKOR88,
                                            DEVICE_ID_PELKOR44,
                                            DEVICE_ID_OVRAIP_2022,
                                            DEVICE_ID_OVRAIP_4CH_2SFP,
                                            DEVICE_ID_OVRAIP_1RX_1TX_2110,
                                            DEVICE_ID_EV4KPLUS,
                                            DEVICE_ID_EVIP_2022,
                                            DEVICE_ID_EVIP_2110,
                                            DEVICE_ID_OVRA5,
                                            DEVICE_ID_OVRA5_8KMK,
                                            DEVICE_ID_OVRA5_8K,
                                            DEVICE_ID_OVRA5_2X4K,
                                            DEVICE_ID_OVRA5_8K_MV_TX,
                                            DEVICE_ID_PELKOR44_8KMK,
                                            DEVICE_ID_PELKOR44_8K,
                                            DEVICE_ID_PELKOR44_2X4K,
                                            DEVICE_ID_PELKOR44_PLNR,
                                            DEVICE_ID_EVX3,
                                            DEVICE_ID_OVRAXM,
                                            DEVICE_ID_OVRAX};
    return IsOneOf(id, kDevices);
}

bool QRX4DeviceBoolFeature51(QRX4DeviceID id) {
    static const QRX4DeviceID kDevices[] = {DEVICE_ID_PELKOR22,        DEVICE_ID_OVRA3G,
                                            DEVICE_ID_OVRA3GQUAD,      DEVICE_ID_EVXT,
                                            DEVICE_ID_PELKOR24,        DEVICE_ID_EV4K,
                                            DEVICE_ID_EV4KUFC,         DEVICE_ID_OVRA4,
                                            DEVICE_ID_OVRA4UFC,        DEVICE_ID_PELKOR88,
                                            DEVICE_ID_PELKOR44,        DEVICE_ID_OVRAIP_2022,
                                            DEVICE_ID_OVRAIP_4CH_2SFP, DEVICE_ID_OVRAIP_1RX_1TX_2110,
                                            DEVICE_ID_OVRAIP_2110,     DEVICE_ID_OVRAIP_2110_RGB12,
                                            DEVICE_ID_EV4KPLUS,        DEVICE_ID_EVIP_2022,
                                            DEVICE_ID_EVIP_2110,       DEVICE_ID_EVIP_2110_RGB12,
                                            DEVICE_ID_OVRA5,           DEVICE_ID_OVRA5_8KMK,
                                            DEVICE_ID_OVRA5_8K,        DEVICE_ID_OVRA5_2X4K,
                                            DEVICE_ID_OVRA5_8K_MV_TX,  DEVICE_ID_PELKOR44_8KMK,
                                            DEVICE_ID_PELKOR44_8K,     DEVICE_ID_PELKOR44_2X4K,
                                            DEVICE_ID_PELKOR44_PLNR,   DEVICE_ID_EVX3,
                                            DEVICE_ID_OVRAXM,          DEVICE_ID_OVRAX};
    return IsOneOf(id, kDevices);
}

bool QRX4DeviceBoolFeature52(QRX4DeviceID id) {
    static const QRX4DeviceID kDevices[] = {
        DEVICE_ID_EVXT,     DEVICE_ID_QVEL,      DEVICE_ID_EV4K,      DEVICE_ID_EV4KUFC,
        DEVICE_ID_EV4KPLUS, DEVICE_ID_EVIP_2022, DEVICE_ID_EVIP_2110, DEVICE_ID_EVIP_2110_RGB12,
        DEVICE_ID_EVX3};
    return IsOneOf(id, kDevices);
}

bool QRX4DeviceBoolFeature53(QRX4DeviceID id) {
    static const QRX4DeviceID kExcept[] = {
        DEVICE_ID_PELKOR1,       DEVICE_ID_EVEXPRESS,      DEVICE_ID_QVEL,          DEVICE_ID_PELKORHEVC,
        DEVICE_ID_PELKORHBR,     DEVICE_ID_OVRAHDMI,       DEVICE_ID_OVRA5_8KMK,    DEVICE_ID_OVRA5_8K,
        DEVICE_ID_OVRA5_2X4K,    DEVICE_ID_OVRA5_8K_MV_TX, DEVICE_ID_PELKOR44_8KMK, DEVICE_ID_PELKOR44_8K,
        DEVICE_ID_PELKOR44_2X4K, DEVICE_ID_PELKOR44_PLNR,  DEVICE_ID_QVEL_PRO,      DEVICE_ID_OVRAXM};
    return AllExcept(id, kExcept);
}

bool QRX4DeviceBoolFeature54(QRX4DeviceID id) {
    static const QRX4DeviceID kExcept[] = {DEVICE_ID_QVEL};
    return AllExcept(id, kExcept);
}

bool QRX4DeviceBoolFeature55(QRX4DeviceID id) {
    static const QRX4DeviceID kExcept[] = {DEVICE_ID_PELKOR1,    QRX4_TZI_PAIR,        DEVICE_ID_EVEXPRESS,
                                           DEVICE_ID_PELKOR22,   DEVICE_ID_OVRA3G,     DEVICE_ID_PELKOR3G,
                                           DEVICE_ID_OVRA3GQUAD, DEVICE_ID_OVRATZEPLUS};
    return AllExcept(id, kExcept);
}

bool QRX4DeviceHasBiDirectionalSDI(QRX4DeviceID id) {
    static const QRX4DeviceID kExcept[] = {DEVICE_ID_PELKOR1,
                                           QRX4_TZI_PAIR,
                                           DEVICE_ID_EVEXPRESS,
                                           DEVICE_ID_PELKOR22,
                                           DEVICE_ID_OVRA3G,
                                           DEVICE_ID_PELKOR3G,
                                           DEVICE_ID_OVRATZEPLUS,
                                           DEVICE_ID_EVXT,
                                           DEVICE_ID_QVEL,
                                           DEVICE_ID_EV4KUFC,
                                           DEVICE_ID_OVRA4UFC,
                                           DEVICE_ID_PELKORHEVC,
                                           DEVICE_ID_OVRAIP_1RX_1TX_1SFP_J2K,
                                           DEVICE_ID_OVRAIP_2TX_1SFP_J2K,
                                           DEVICE_ID_OVRAIP_2110_RGB12,
                                           DEVICE_ID_PELKORHBR,
                                           DEVICE_ID_EVIP_2022,
                                           DEVICE_ID_EVIP_2110_RGB12,
                                           DEVICE_ID_OVRA1,
                                           DEVICE_ID_OVRAHDMI,
                                           DEVICE_ID_QVEL_PRO};
    return AllExcept(id, kExcept);
}

bool QRX4DeviceBoolFeature58(QRX4DeviceID id) {
    static const QRX4DeviceID kDevices[] = {DEVICE_ID_OVRA3G,
                                            DEVICE_ID_OVRA3GQUAD,
                                            DEVICE_ID_EVXT,
                                            DEVICE_ID_PELKOR24,
                                            DEVICE_ID_QVEL,
                                            DEVICE_ID_EV4K,
                                            DEVICE_ID_EV4KUFC,
                                            DEVICE_ID_OVRA4,
                                            DEVICE_ID_OVRA4UFC,
                                            DEVICE_ID_PELKOR88,
                                            DEVICE_ID_PELKOR44,
                                            DEVICE_ID_PELKORHEVC,
                                            DEVICE_ID_OVRAIP_2022,
                                            DEVICE_ID_OVRAIP_4CH_2SFP,
                                            DEVICE_ID_OVRAIP_1RX_1TX_1SFP_J2K,
                                            DEVICE_ID_OVRAIP_2TX_1SFP_J2K,
                                            DEVICE_ID_OVRAIP_1RX_1TX_2110,
                                            DEVICE_ID_OVRAIP_2110,
                                            DEVICE_ID_OVRAIP_2110_RGB12,
                                            DEVICE_ID_PELKORHBR,
                                            DEVICE_ID_OVRA1};
    return IsOneOf(id, kDevices);
}

bool QRX4DeviceBoolFeature59(QRX4DeviceID id) {
    static const QRX4DeviceID kDevices[] = {DEVICE_ID_OVRA3G,
                                            DEVICE_ID_OVRA3GQUAD,
                                            DEVICE_ID_OVRATZEPLUS,
                                            DEVICE_ID_EVXT,
                                            DEVICE_ID_PELKOR24,
                                            DEVICE_ID_QVEL,
                                            DEVICE_ID_EV4K,
                                            DEVICE_ID_EV4KUFC,
                                            DEVICE_ID_OVRA4,
                                            DEVICE_ID_OVRA4UFC,
                                            DEVICE_ID_PELKOR88,
                                            DEVICE_ID_PELKOR44,
                                            DEVICE_ID_PELKORHEVC,
                                            DEVICE_ID_OVRAIP_2022,
                                            DEVICE_ID_OVRAIP_4CH_2SFP,
                                            DEVICE_ID_OVRAIP_1RX_1TX_1SFP_J2K,
                                            DEVICE_ID_OVRAIP_2TX_1SFP_J2K,
                                            DEVICE_ID_OVRAIP_1RX_1TX_2110,
                                            DEVICE_ID_OVRAIP_2110,
                                            DEVICE_ID_OVRAIP_2110_RGB12,
                                            DEVICE_ID_PELKORHBR,
                                            DEVICE_ID_EVIP_2110_RGB12,
                                            DEVICE_ID_OVRA1,
                                            DEVICE_ID_EVX3};
    return IsOneOf(id, kDevices);
}

bool QRX4DeviceBoolFeature60(QRX4DeviceID id) {
    static const QRX4DeviceID kExcept[] = {DEVICE_ID_PELKOR1,        DEVICE_ID_PELKOR22,      DEVICE_ID_PELKOR3G,
                                           DEVICE_ID_PELKOR24,       DEVICE_ID_PELKOR88,      DEVICE_ID_PELKOR44,
                                           DEVICE_ID_PELKORHEVC,     DEVICE_ID_OVRA5_8KMK,    DEVICE_ID_OVRA5_8K,
                                           DEVICE_ID_OVRA5_8K_MV_TX, DEVICE_ID_PELKOR44_8KMK, DEVICE_ID_PELKOR44_8K,
                                           DEVICE_ID_PELKOR44_PLNR,  DEVICE_ID_QVEL_PRO,      DEVICE_ID_OVRAXM};
    return AllExcept(id, kExcept);
}

bool QRX4DeviceHasSDIBypassRelays(QRX4DeviceID id) {
    static const QRX4DeviceID kDevices[] = {DEVICE_ID_PELKOR24};
    return IsOneOf(id, kDevices);
}

bool QRX4DeviceBoolFeature63(QRX4DeviceID id) {
    static const QRX4DeviceID kExcept[] = {DEVICE_ID_PELKOR1,
                                           QRX4_TZI_PAIR,
                                           DEVICE_ID_EVEXPRESS,
                                           DEVICE_ID_PELKOR22,
                                           DEVICE_ID_PELKOR3G,
                                           DEVICE_ID_OVRAIP_2022,
                                           DEVICE_ID_OVRAIP_4CH_2SFP,
                                           DEVICE_ID_OVRAIP_1RX_1TX_1SFP_J2K,
                                           DEVICE_ID_OVRAIP_2TX_1SFP_J2K,
                                           DEVICE_ID_OVRAIP_1RX_1TX_2110,
                                           DEVICE_ID_OVRAIP_2110,
                                           DEVICE_ID_OVRAIP_2110_RGB12};
    return AllExcept(id, kExcept);
}

bool QRX4DeviceBoolFeature69(QRX4DeviceID id) {
    static const QRX4DeviceID kDevices[] = {DEVICE_ID_EVEXPRESS, DEVICE_ID_EVXT,      DEVICE_ID_QVEL,
                                            DEVICE_ID_EV4K,      DEVICE_ID_EV4KUFC,   DEVICE_ID_EV4KPLUS,
                                            DEVICE_ID_EVIP_2022, DEVICE_ID_EVIP_2110, DEVICE_ID_EVIP_2110_RGB12,
                                            DEVICE_ID_EVX3};
    return IsOneOf(id, kDevices);
}

bool QRX4DeviceSupportsFrameSizeOverride(QRX4DeviceID id) {
    static const QRX4DeviceID kExcept[] = {DEVICE_ID_PELKOR1,     QRX4_TZI_PAIR,      DEVICE_ID_EVEXPRESS,
                                           DEVICE_ID_PELKOR22,    DEVICE_ID_PELKOR3G, DEVICE_ID_OVRA3GQUAD,
                                           DEVICE_ID_OVRATZEPLUS, DEVICE_ID_QVEL};
    return AllExcept(id, kExcept);
}

bool QRX4DeviceBoolFeature73(QRX4DeviceID id) {
    static const QRX4DeviceID kDevices[] = {DEVICE_ID_EV4K,      DEVICE_ID_EV4KUFC,   DEVICE_ID_EV4KPLUS,
                                            DEVICE_ID_EVIP_2022, DEVICE_ID_EVIP_2110, DEVICE_ID_EVIP_2110_RGB12,
                                            DEVICE_ID_OVRA1,     DEVICE_ID_EVX3};
    return IsOneOf(id, kDevices);
}

bool QRX4DeviceSupportsHEVC(QRX4DeviceID id) {
    static const QRX4DeviceID kDevices[] = {DEVICE_ID_PELKORHEVC};
    return IsOneOf(id, kDevices);
}

bool QRX4DeviceSupportsHDMIHDROut(QRX4DeviceID id) {
    static const QRX4DeviceID kExcept[] = {
        DEVICE_ID_PELKOR1,     QRX4_TZI_PAIR,           DEVICE_ID_EVEXPRESS,  DEVICE_ID_PELKOR22,
        DEVICE_ID_OVRA3G,      DEVICE_ID_PELKOR3G,      DEVICE_ID_OVRA3GQUAD, DEVICE_ID_OVRATZEPLUS,
        DEVICE_ID_EVXT,        DEVICE_ID_PELKOR24,      DEVICE_ID_QVEL,       DEVICE_ID_EV4KUFC,
        DEVICE_ID_OVRA4UFC,    DEVICE_ID_PELKOR88,      DEVICE_ID_PELKOR44,   DEVICE_ID_PELKORHEVC,
        DEVICE_ID_PELKORHBR,   DEVICE_ID_OVRA1,         DEVICE_ID_OVRAHDMI,   DEVICE_ID_PELKOR44_8KMK,
        DEVICE_ID_PELKOR44_8K, DEVICE_ID_PELKOR44_PLNR, DEVICE_ID_OVRAXM};
    return AllExcept(id, kExcept);
}

bool QRX4DeviceSupportsJ2K(QRX4DeviceID id) {
    static const QRX4DeviceID kDevices[] = {DEVICE_ID_OVRAIP_1RX_1TX_1SFP_J2K, DEVICE_ID_OVRAIP_2TX_1SFP_J2K};
    return IsOneOf(id, kDevices);
}

bool QRX4DeviceHasPerOutput12GControl(QRX4DeviceID id) {
    static const QRX4DeviceID kDevices[] = {DEVICE_ID_OVRA5_8KMK,    DEVICE_ID_OVRA5_8K,    DEVICE_ID_OVRA5_2X4K,
                                            QRX4_3DLUT_GROUP,        QRX4_OE_GROUP,         DEVICE_ID_OVRA5_8K_MV_TX,
                                            DEVICE_ID_PELKOR44_8KMK, DEVICE_ID_PELKOR44_8K, DEVICE_ID_PELKOR44_2X4K,
                                            DEVICE_ID_PELKOR44_PLNR, DEVICE_ID_QVEL_PRO,    DEVICE_ID_OVRAXM,
                                            DEVICE_ID_OVRAX};
    return IsOneOf(id, kDevices);
}

bool QRX4DeviceSupports12GSDI(QRX4DeviceID id) {
    static const QRX4DeviceID kExcept[] = {DEVICE_ID_PELKOR1,
                                           QRX4_TZI_PAIR,
                                           DEVICE_ID_EVEXPRESS,
                                           DEVICE_ID_PELKOR22,
                                           DEVICE_ID_OVRA3G,
                                           DEVICE_ID_PELKOR3G,
                                           DEVICE_ID_OVRA3GQUAD,
                                           DEVICE_ID_OVRATZEPLUS,
                                           DEVICE_ID_EVXT,
                                           DEVICE_ID_PELKOR24,
                                           DEVICE_ID_QVEL,
                                           DEVICE_ID_EV4K,
                                           DEVICE_ID_EV4KUFC,
                                           DEVICE_ID_OVRA4,
                                           DEVICE_ID_OVRA4UFC,
                                           DEVICE_ID_PELKOR88,
                                           DEVICE_ID_PELKOR44,
                                           DEVICE_ID_PELKORHEVC,
                                           DEVICE_ID_OVRAIP_2022,
                                           DEVICE_ID_OVRAIP_4CH_2SFP,
                                           DEVICE_ID_OVRAIP_1RX_1TX_1SFP_J2K,
                                           DEVICE_ID_OVRAIP_2TX_1SFP_J2K,
                                           DEVICE_ID_OVRAIP_1RX_1TX_2110,
                                           DEVICE_ID_OVRAIP_2110,
                                           DEVICE_ID_OVRAIP_2110_RGB12,
                                           DEVICE_ID_PELKORHBR,
                                           DEVICE_ID_EVIP_2022,
                                           DEVICE_ID_EVIP_2110,
                                           DEVICE_ID_EVIP_2110_RGB12,
                                           DEVICE_ID_OVRA1,
                                           DEVICE_ID_OVRAHDMI,
                                           DEVICE_ID_EVX3};
    return AllExcept(id, kExcept);
}

bool QRX4DeviceSupportsST2110(QRX4DeviceID id) {
    static const QRX4DeviceID kDevices[] = {DEVICE_ID_OVRAIP_1RX_1TX_2110, DEVICE_ID_OVRAIP_2110,
                                            DEVICE_ID_OVRAIP_2110_RGB12, DEVICE_ID_EVIP_2110,
                                            DEVICE_ID_EVIP_2110_RGB12};
    return IsOneOf(id, kDevices);
}

bool QRX4DeviceSupportsQuadQuadFrames(QRX4DeviceID id) {
    static const QRX4DeviceID kDevices[] = {DEVICE_ID_OVRA5_8KMK,     DEVICE_ID_OVRA5_8K,      DEVICE_ID_OVRA5_2X4K,
                                            DEVICE_ID_OVRA5_8K_MV_TX, DEVICE_ID_PELKOR44_8KMK, DEVICE_ID_PELKOR44_8K,
                                            DEVICE_ID_PELKOR44_2X4K,  DEVICE_ID_OVRAXM};
    return IsOneOf(id, kDevices);
}

bool QRX4DeviceSupports192kAudio(QRX4DeviceID id) {
    static const QRX4DeviceID kDevices[] = {
        DEVICE_ID_EV4KPLUS, DEVICE_ID_OVRA5, DEVICE_ID_OVRA5_8KMK,     DEVICE_ID_OVRA5_8K, DEVICE_ID_OVRA5_2X4K,
        QRX4_3DLUT_GROUP,   QRX4_OE_GROUP,   DEVICE_ID_OVRA5_8K_MV_TX, DEVICE_ID_EVX3,     DEVICE_ID_OVRAX};
    return IsOneOf(id, kDevices);
}

bool QRX4DeviceSupportsAuxExtractor(QRX4DeviceID id) {
    static const QRX4DeviceID kDevices[] = {DEVICE_ID_OVRAHDMI};
    return IsOneOf(id, kDevices);
}

bool QRX4DeviceSupportsFramePulse(QRX4DeviceID id) {
    static const QRX4DeviceID kDevices[] = {DEVICE_ID_EV4KPLUS};
    return IsOneOf(id, kDevices);
}

bool QRX4DeviceHasMRSupport(QRX4DeviceID id) {
    static const QRX4DeviceID kDevices[] = {DEVICE_ID_OVRA5,      DEVICE_ID_OVRA5_8KMK, DEVICE_ID_OVRA5_8K,
                                            DEVICE_ID_OVRA5_2X4K, QRX4_3DLUT_GROUP,     DEVICE_ID_OVRA5_8K_MV_TX,
                                            DEVICE_ID_EVX3};
    return IsOneOf(id, kDevices);
}

bool QRX4DeviceBoolFeature90(QRX4DeviceID id) {
    static const QRX4DeviceID kExcept[] = {DEVICE_ID_PELKOR1,
                                           QRX4_TZI_PAIR,
                                           DEVICE_ID_EVEXPRESS,
                                           DEVICE_ID_PELKOR22,
                                           DEVICE_ID_OVRA3G,
                                           DEVICE_ID_PELKOR3G,
                                           DEVICE_ID_OVRA3GQUAD,
                                           DEVICE_ID_OVRATZEPLUS,
                                           DEVICE_ID_EVXT,
                                           DEVICE_ID_PELKOR24,
                                           DEVICE_ID_QVEL,
                                           DEVICE_ID_EV4K,
                                           DEVICE_ID_EV4KUFC,
                                           DEVICE_ID_OVRA4UFC,
                                           DEVICE_ID_PELKORHEVC,
                                           DEVICE_ID_OVRAIP_2022,
                                           DEVICE_ID_OVRAIP_4CH_2SFP,
                                           DEVICE_ID_OVRAIP_1RX_1TX_1SFP_J2K,
                                           DEVICE_ID_OVRAIP_2TX_1SFP_J2K,
                                           DEVICE_ID_OVRAIP_1RX_1TX_2110,
                                           DEVICE_ID_OVRAIP_2110,
                                           DEVICE_ID_OVRAIP_2110_RGB12,
                                           DEVICE_ID_PELKORHBR,
                                           DEVICE_ID_EVIP_2022,
                                           DEVICE_ID_EVIP_2110,
                                           DEVICE_ID_EVIP_2110_RGB12,
                                           DEVICE_ID_OVRA1,
                                           DEVICE_ID_OVRAHDMI,
                                           DEVICE_ID_PELKOR44_8KMK};
    return AllExcept(id, kExcept);
}

bool QRX4DeviceIsIPDevice(QRX4DeviceID id) {
    static const QRX4DeviceID kDevices[] = {
        DEVICE_ID_OVRAIP_2022,         DEVICE_ID_OVRAIP_4CH_2SFP,     DEVICE_ID_OVRAIP_1RX_1TX_1SFP_J2K,
        DEVICE_ID_OVRAIP_2TX_1SFP_J2K, DEVICE_ID_OVRAIP_1RX_1TX_2110, DEVICE_ID_OVRAIP_2110,
        DEVICE_ID_OVRAIP_2110_RGB12,   DEVICE_ID_EVIP_2022,           DEVICE_ID_EVIP_2110,
        DEVICE_ID_EVIP_2110_RGB12};
    return IsOneOf(id, kDevices);
}

bool QRX4DeviceSupportsMultiLinkAudio(QRX4DeviceID id) {
    static const QRX4DeviceID kDevices[] = {DEVICE_ID_PELKOR88,   DEVICE_ID_PELKOR44,      DEVICE_ID_OVRA5,
                                            DEVICE_ID_OVRA5_8KMK, DEVICE_ID_OVRA5_8K,      DEVICE_ID_OVRA5_2X4K,
                                            QRX4_3DLUT_GROUP,     DEVICE_ID_OVRA5_8K_MV_TX};
    return IsOneOf(id, kDevices);
}

bool QRX4DeviceSupportsForceReload(QRX4DeviceID id) {
    static const QRX4DeviceID kExcept[] = {DEVICE_ID_PELKOR1,
                                           QRX4_TZI_PAIR,
                                           DEVICE_ID_EVEXPRESS,
                                           DEVICE_ID_PELKOR22,
                                           DEVICE_ID_OVRA3G,
                                           DEVICE_ID_PELKOR3G,
                                           DEVICE_ID_OVRA3GQUAD,
                                           DEVICE_ID_OVRATZEPLUS,
                                           DEVICE_ID_EVXT,
                                           DEVICE_ID_PELKOR24,
                                           DEVICE_ID_QVEL,
                                           DEVICE_ID_EV4K,
                                           DEVICE_ID_EV4KUFC,
                                           DEVICE_ID_OVRA4UFC,
                                           DEVICE_ID_PELKORHEVC,
                                           DEVICE_ID_OVRAIP_2022,
                                           DEVICE_ID_OVRAIP_4CH_2SFP,
                                           DEVICE_ID_OVRAIP_1RX_1TX_1SFP_J2K,
                                           DEVICE_ID_OVRAIP_2TX_1SFP_J2K,
                                           DEVICE_ID_OVRAIP_1RX_1TX_2110,
                                           DEVICE_ID_OVRAIP_2110,
                                           DEVICE_ID_OVRAIP_2110_RGB12,
                                           DEVICE_ID_PELKORHBR,
                                           DEVICE_ID_EV4KPLUS,
                                           DEVICE_ID_EVIP_2022,
                                           DEVICE_ID_EVIP_2110,
                                           DEVICE_ID_EVIP_2110_RGB12,
                                           DEVICE_ID_OVRA1,
                                           DEVICE_ID_OVRAHDMI,
                                           DEVICE_ID_EVX3};
    return AllExcept(id, kExcept);
}

bool QRX4DeviceHasFailSafeBitfile(QRX4DeviceID id) {
    static const QRX4DeviceID kDevices[] = {DEVICE_ID_OVRA5,          DEVICE_ID_OVRA5_8KMK,    DEVICE_ID_OVRA5_8K,
                                            DEVICE_ID_OVRA5_2X4K,     QRX4_3DLUT_GROUP,        QRX4_OE_GROUP,
                                            DEVICE_ID_OVRA5_8K_MV_TX, DEVICE_ID_PELKOR44_8KMK, DEVICE_ID_PELKOR44_8K,
                                            DEVICE_ID_PELKOR44_2X4K,  DEVICE_ID_PELKOR44_PLNR, DEVICE_ID_QVEL_PRO,
                                            DEVICE_ID_OVRAXM,         DEVICE_ID_OVRAX};
    return IsOneOf(id, kDevices);
}

bool QRX4DeviceHasBitfileDateRegisters(QRX4DeviceID id) {
    static const QRX4DeviceID kExcept[] = {
        DEVICE_ID_PELKOR1,  QRX4_TZI_PAIR,        DEVICE_ID_EVEXPRESS,   DEVICE_ID_PELKOR22, DEVICE_ID_OVRA3G,
        DEVICE_ID_PELKOR3G, DEVICE_ID_OVRA3GQUAD, DEVICE_ID_OVRATZEPLUS, DEVICE_ID_EVXT,     DEVICE_ID_PELKOR24,
        DEVICE_ID_QVEL,     DEVICE_ID_PELKORHEVC, DEVICE_ID_PELKORHBR};
    return AllExcept(id, kExcept);
}

bool QRX4DeviceBoolFeature96(QRX4DeviceID id) {
    static const QRX4DeviceID kDevices[] = {DEVICE_ID_EVEXPRESS, DEVICE_ID_EV4K, DEVICE_ID_EV4KUFC, DEVICE_ID_OVRA5};
    return IsOneOf(id, kDevices);
}

bool QRX4DeviceHasBiDirectionalAnalogAudio(QRX4DeviceID id) {
    static const QRX4DeviceID kDevices[] = {DEVICE_ID_EV4KPLUS, DEVICE_ID_EVIP_2022, DEVICE_ID_EVIP_2110,
                                            DEVICE_ID_EVX3};
    return IsOneOf(id, kDevices);
}

bool QRX4DeviceBoolFeature100(QRX4DeviceID id) {
    static const QRX4DeviceID kDevices[] = {
        DEVICE_ID_EVEXPRESS, DEVICE_ID_EVXT,      DEVICE_ID_EV4K,      DEVICE_ID_EV4KUFC,
        DEVICE_ID_EV4KPLUS,  DEVICE_ID_EVIP_2022, DEVICE_ID_EVIP_2110, DEVICE_ID_EVIP_2110_RGB12,
        DEVICE_ID_EVX3};
    return IsOneOf(id, kDevices);
}

bool QRX4DeviceBoolFeature101(QRX4DeviceID id) {
    static const QRX4DeviceID kDevices[] = {
        DEVICE_ID_EVXT,      DEVICE_ID_EV4K,      DEVICE_ID_EV4KUFC,         DEVICE_ID_EV4KPLUS,
        DEVICE_ID_EVIP_2022, DEVICE_ID_EVIP_2110, DEVICE_ID_EVIP_2110_RGB12, DEVICE_ID_EVX3};
    return IsOneOf(id, kDevices);
}

bool QRX4DeviceHasHeadphoneOutput(QRX4DeviceID id) {
    static const QRX4DeviceID kDevices[] = {DEVICE_ID_QVEL_PRO};
    return IsOneOf(id, kDevices);
}

bool QRX4DeviceBoolFeature104(QRX4DeviceID id) {
    static const QRX4DeviceID kExcept[] = {DEVICE_ID_PELKOR1,
                                           QRX4_TZI_PAIR,
                                           DEVICE_ID_EVEXPRESS,
                                           DEVICE_ID_PELKOR22,
                                           DEVICE_ID_OVRA3G,
                                           DEVICE_ID_PELKOR3G,
                                           DEVICE_ID_OVRA3GQUAD,
                                           DEVICE_ID_OVRATZEPLUS,
                                           DEVICE_ID_EVXT,
                                           DEVICE_ID_PELKOR24,
                                           DEVICE_ID_QVEL,
                                           DEVICE_ID_EV4K,
                                           DEVICE_ID_EV4KUFC,
                                           DEVICE_ID_OVRA4,
                                           DEVICE_ID_OVRA4UFC,
                                           DEVICE_ID_PELKOR88,
                                           DEVICE_ID_PELKOR44,
                                           DEVICE_ID_PELKORHEVC,
                                           DEVICE_ID_OVRAIP_2022,
                                           DEVICE_ID_OVRAIP_4CH_2SFP,
                                           DEVICE_ID_OVRAIP_1RX_1TX_1SFP_J2K,
                                           DEVICE_ID_OVRAIP_2TX_1SFP_J2K,
                                           DEVICE_ID_OVRAIP_1RX_1TX_2110,
                                           DEVICE_ID_OVRAIP_2110,
                                           DEVICE_ID_OVRAIP_2110_RGB12,
                                           DEVICE_ID_PELKORHBR,
                                           DEVICE_ID_OVRA1};
    return AllExcept(id, kExcept);
}

bool QRX4DeviceSupportsBreakoutBoard(QRX4DeviceID id) {
    static const QRX4DeviceID kDevices[] = {DEVICE_ID_OVRAX};
    return IsOneOf(id, kDevices);
}

bool QRX4DeviceHasIDSwitchLEDsAndFan(QRX4DeviceID id) {
    static const QRX4DeviceID kDevices[] = {DEVICE_ID_OVRAXM, DEVICE_ID_OVRAX};
    return IsOneOf(id, kDevices);
}

bool QRX4DeviceCanCapture(QRX4DeviceID id) {
    static const QRX4DeviceID kExcept[] = {DEVICE_ID_QVEL, DEVICE_ID_OVRAIP_2TX_1SFP_J2K, DEVICE_ID_OVRAIP_2110_RGB12,
                                           DEVICE_ID_EVIP_2110_RGB12, DEVICE_ID_QVEL_PRO};
    return AllExcept(id, kExcept);
}

bool QRX4DeviceSPIFlashIsV3OrLater(QRX4DeviceID id) {
    const uint32_t version = QRX4DeviceSPIFlashVersion(id);
    return version >= 3 && version <= 6;
}

uint32_t QRX4DeviceActiveMemorySize(QRX4DeviceID id) {
    static const QRX4DeviceID k128MB[] = {DEVICE_ID_OVRATZEPLUS, DEVICE_ID_QVEL};
    static const QRX4DeviceID k192MB[] = {DEVICE_ID_EVXT};
    static const QRX4DeviceID k256MB[] = {DEVICE_ID_PELKOR1, QRX4_TZI_PAIR, DEVICE_ID_EVEXPRESS, DEVICE_ID_PELKOR3G};
    static const QRX4DeviceID k512MB[] = {DEVICE_ID_PELKOR22, DEVICE_ID_OVRA3G, DEVICE_ID_OVRA3GQUAD,
                                          DEVICE_ID_PELKOR24, DEVICE_ID_PELKORHBR};
    static const QRX4DeviceID k888MB[] = {DEVICE_ID_EV4K,
                                          DEVICE_ID_EV4KUFC,
                                          DEVICE_ID_OVRA4,
                                          DEVICE_ID_OVRA4UFC,
                                          DEVICE_ID_OVRAIP_2022,
                                          DEVICE_ID_OVRAIP_4CH_2SFP,
                                          DEVICE_ID_OVRAIP_1RX_1TX_1SFP_J2K,
                                          DEVICE_ID_OVRAIP_2TX_1SFP_J2K,
                                          DEVICE_ID_OVRAIP_1RX_1TX_2110,
                                          DEVICE_ID_OVRAIP_2110,
                                          DEVICE_ID_OVRAIP_2110_RGB12};
    static const QRX4DeviceID k1024MB[] = {DEVICE_ID_PELKOR88, DEVICE_ID_PELKOR44, DEVICE_ID_PELKORHEVC,
                                           DEVICE_ID_OVRA1,    DEVICE_ID_QVEL_PRO, DEVICE_ID_EVX3};
    static const QRX4DeviceID k1920MB[] = {DEVICE_ID_OVRAX};
    static const QRX4DeviceID k2048MB[] = {DEVICE_ID_EV4KPLUS,        DEVICE_ID_EVIP_2022, DEVICE_ID_EVIP_2110,
                                           DEVICE_ID_EVIP_2110_RGB12, DEVICE_ID_OVRAHDMI,  DEVICE_ID_OVRA5};
    if (IsOneOf(id, k128MB))
        return 128u * kMB;
    if (IsOneOf(id, k192MB))
        return 192u * kMB;
    if (IsOneOf(id, k256MB))
        return 256u * kMB;
    if (IsOneOf(id, k512MB))
        return 512u * kMB;
    if (IsOneOf(id, k888MB))
        return 888u * kMB;
    if (IsOneOf(id, k1024MB))
        return 1024u * kMB;
    if (IsOneOf(id, k1920MB))
        return 1920u * kMB;
    if (IsOneOf(id, k2048MB))
        return 2048u * kMB;
    return Otherwise(id, 3968u * kMB);
}

uint32_t QRX4DeviceNumericFeature2001(QRX4DeviceID id) {
    static const QRX4DeviceID k2[] = {QRX4_TZI_PAIR,        DEVICE_ID_EVEXPRESS,   DEVICE_ID_OVRA3G,
                                      DEVICE_ID_OVRA3GQUAD, DEVICE_ID_OVRATZEPLUS, DEVICE_ID_EVXT,
                                      DEVICE_ID_OVRA4,      DEVICE_ID_OVRA4UFC};
    if (IsOneOf(id, k2))
        return 2;
    return Otherwise(id, 0);
}

uint32_t QRX4DeviceNumericFeature2002(QRX4DeviceID id) {
    static const QRX4DeviceID k1[] = {QRX4_TZI_PAIR,  DEVICE_ID_OVRA3G,  DEVICE_ID_OVRATZEPLUS,
                                      DEVICE_ID_EVXT, DEVICE_ID_EV4KUFC, DEVICE_ID_OVRA4UFC};
    if (IsOneOf(id, k1))
        return 1;
    return Otherwise(id, 0);
}

uint32_t QRX4DeviceHDMIVersion(QRX4DeviceID id) {
    static const QRX4DeviceID k0[] = {DEVICE_ID_PELKOR1,       DEVICE_ID_PELKOR22,    DEVICE_ID_PELKOR3G,
                                      DEVICE_ID_OVRATZEPLUS,   DEVICE_ID_PELKOR24,    DEVICE_ID_PELKOR88,
                                      DEVICE_ID_PELKOR44,      DEVICE_ID_PELKORHEVC,  DEVICE_ID_OVRA1,
                                      DEVICE_ID_PELKOR44_8KMK, DEVICE_ID_PELKOR44_8K, DEVICE_ID_PELKOR44_2X4K,
                                      DEVICE_ID_PELKOR44_PLNR};
    static const QRX4DeviceID k1[] = {QRX4_TZI_PAIR,        DEVICE_ID_EVEXPRESS, DEVICE_ID_OVRA3G,
                                      DEVICE_ID_OVRA3GQUAD, DEVICE_ID_EVXT,      DEVICE_ID_QVEL};
    static const QRX4DeviceID k2[] = {DEVICE_ID_EV4K,
                                      DEVICE_ID_OVRA4,
                                      DEVICE_ID_OVRAIP_4CH_2SFP,
                                      DEVICE_ID_OVRAIP_2110,
                                      DEVICE_ID_OVRAIP_2110_RGB12,
                                      DEVICE_ID_PELKORHBR,
                                      DEVICE_ID_EVX3};
    static const QRX4DeviceID k3[] = {DEVICE_ID_EV4KUFC,
                                      DEVICE_ID_OVRA4UFC,
                                      DEVICE_ID_OVRAIP_2022,
                                      DEVICE_ID_OVRAIP_1RX_1TX_1SFP_J2K,
                                      DEVICE_ID_OVRAIP_2TX_1SFP_J2K,
                                      DEVICE_ID_OVRAIP_1RX_1TX_2110};
    static const QRX4DeviceID k5[] = {DEVICE_ID_OVRAXM, DEVICE_ID_OVRAX};
    if (IsOneOf(id, k0))
        return 0;
    if (IsOneOf(id, k1))
        return 1;
    if (IsOneOf(id, k2))
        return 2;
    if (IsOneOf(id, k3))
        return 3;
    if (IsOneOf(id, k5))
        return 5;
    return Otherwise(id, 4);
}

uint32_t QRX4DeviceLUTVersion(QRX4DeviceID id) {
    static const QRX4DeviceID k0[] = {DEVICE_ID_PELKORHEVC,  DEVICE_ID_OVRA5_8KMK,    DEVICE_ID_PELKOR44_8KMK,
                                      DEVICE_ID_PELKOR44_8K, DEVICE_ID_PELKOR44_PLNR, DEVICE_ID_OVRAXM};
    static const QRX4DeviceID k1[] = {DEVICE_ID_PELKOR1,
                                      QRX4_TZI_PAIR,
                                      DEVICE_ID_EVEXPRESS,
                                      DEVICE_ID_PELKOR22,
                                      DEVICE_ID_OVRA3G,
                                      DEVICE_ID_PELKOR3G,
                                      DEVICE_ID_OVRA3GQUAD,
                                      DEVICE_ID_OVRATZEPLUS,
                                      DEVICE_ID_EVXT,
                                      DEVICE_ID_PELKOR24,
                                      DEVICE_ID_QVEL,
                                      DEVICE_ID_EV4K,
                                      DEVICE_ID_EV4KUFC,
                                      DEVICE_ID_OVRA4,
                                      DEVICE_ID_OVRA4UFC,
                                      DEVICE_ID_OVRAIP_2022,
                                      DEVICE_ID_OVRAIP_4CH_2SFP,
                                      DEVICE_ID_OVRAIP_1RX_1TX_1SFP_J2K,
                                      DEVICE_ID_OVRAIP_2TX_1SFP_J2K,
                                      DEVICE_ID_OVRAIP_1RX_1TX_2110,
                                      DEVICE_ID_OVRAIP_2110,
                                      DEVICE_ID_PELKORHBR,
                                      DEVICE_ID_EVX3};
    if (IsOneOf(id, k0))
        return 0;
    if (IsOneOf(id, k1))
        return 1;
    return Otherwise(id, 2);
}

uint32_t QRX4DeviceMaxAudioChannels(QRX4DeviceID id) {
    static const QRX4DeviceID k8[] = {QRX4_TZI_PAIR, DEVICE_ID_EVEXPRESS, DEVICE_ID_OVRATZEPLUS, DEVICE_ID_QVEL};
    if (IsOneOf(id, k8))
        return 8;
    return Otherwise(id, 16);
}

uint32_t QRX4DeviceMaxRegisterNumber(QRX4DeviceID id) {
    static const QRX4DeviceID k151[] = {DEVICE_ID_PELKOR1};
    static const QRX4DeviceID k235[] = {QRX4_TZI_PAIR, DEVICE_ID_EVEXPRESS, DEVICE_ID_QVEL};
    static const QRX4DeviceID k239[] = {DEVICE_ID_OVRATZEPLUS};
    static const QRX4DeviceID k251[] = {DEVICE_ID_PELKOR3G};
    static const QRX4DeviceID k255[] = {DEVICE_ID_PELKOR22, DEVICE_ID_OVRA3G, DEVICE_ID_EVXT};
    static const QRX4DeviceID k313[] = {DEVICE_ID_PELKOR24};
    static const QRX4DeviceID k319[] = {DEVICE_ID_OVRA3GQUAD};
    static const QRX4DeviceID k358[] = {DEVICE_ID_OVRA4UFC};
    static const QRX4DeviceID k375[] = {DEVICE_ID_EV4KUFC};
    if (IsOneOf(id, k151))
        return 151;
    if (IsOneOf(id, k235))
        return 235;
    if (IsOneOf(id, k239))
        return 239;
    if (IsOneOf(id, k251))
        return 251;
    if (IsOneOf(id, k255))
        return 255;
    if (IsOneOf(id, k313))
        return 313;
    if (IsOneOf(id, k319))
        return 319;
    if (IsOneOf(id, k358))
        return 358;
    if (IsOneOf(id, k375))
        return 375;
    return Otherwise(id, 511);
}

uint32_t QRX4DeviceNumericFeature2007(QRX4DeviceID id) {
    return Otherwise(id, 0x1FFFFF);
}

uint32_t QRX4DeviceNumericFeature2008(QRX4DeviceID id) {
    static const QRX4DeviceID k3[] = {QRX4_TZI_PAIR, DEVICE_ID_PELKOR22};
    if (IsOneOf(id, k3))
        return 3;
    return Otherwise(id, 2);
}

uint32_t QRX4DeviceNumericFeature2009(QRX4DeviceID id) {
    static const QRX4DeviceID k1[] = {DEVICE_ID_EVEXPRESS, DEVICE_ID_QVEL, DEVICE_ID_QVEL_PRO};
    static const QRX4DeviceID k4[] = {DEVICE_ID_OVRA3GQUAD,
                                      DEVICE_ID_PELKOR24,
                                      DEVICE_ID_EV4K,
                                      DEVICE_ID_OVRA4,
                                      DEVICE_ID_PELKOR44,
                                      DEVICE_ID_OVRAIP_2022,
                                      DEVICE_ID_OVRAIP_4CH_2SFP,
                                      DEVICE_ID_OVRAIP_1RX_1TX_2110,
                                      DEVICE_ID_OVRAIP_2110,
                                      DEVICE_ID_OVRAIP_2110_RGB12,
                                      DEVICE_ID_PELKORHBR,
                                      DEVICE_ID_EV4KPLUS,
                                      DEVICE_ID_EVIP_2110_RGB12,
                                      DEVICE_ID_OVRAHDMI,
                                      DEVICE_ID_OVRA5,
                                      DEVICE_ID_OVRA5_8KMK,
                                      DEVICE_ID_OVRA5_8K,
                                      DEVICE_ID_OVRA5_2X4K,
                                      DEVICE_ID_OVRA5_8K_MV_TX,
                                      DEVICE_ID_PELKOR44_8KMK,
                                      DEVICE_ID_PELKOR44_8K,
                                      DEVICE_ID_PELKOR44_2X4K,
                                      DEVICE_ID_PELKOR44_PLNR,
                                      DEVICE_ID_EVX3,
                                      DEVICE_ID_OVRAXM};
    static const QRX4DeviceID k8[] = {DEVICE_ID_PELKOR88, DEVICE_ID_PELKORHEVC, DEVICE_ID_EVIP_2022,
                                      DEVICE_ID_EVIP_2110};
    if (IsOneOf(id, k1))
        return 1;
    if (IsOneOf(id, k4))
        return 4;
    if (IsOneOf(id, k8))
        return 8;
    return Otherwise(id, 2);
}

uint32_t QRX4DeviceNumericFeature2010(QRX4DeviceID id) {
    static const QRX4DeviceID k524288[] = {DEVICE_ID_PELKOR1, DEVICE_ID_PELKOR22, DEVICE_ID_PELKOR3G, DEVICE_ID_OVRA1};
    if (IsOneOf(id, k524288))
        return 524288;
    return Otherwise(id, 65536);
}

uint32_t QRX4DeviceUpDownConverterCount(QRX4DeviceID id) {
    static const QRX4DeviceID k1[] = {QRX4_TZI_PAIR, DEVICE_ID_EVEXPRESS, DEVICE_ID_OVRA3G, DEVICE_ID_OVRATZEPLUS,
                                      DEVICE_ID_EVXT};
    static const QRX4DeviceID k2[] = {DEVICE_ID_EV4KUFC, DEVICE_ID_OVRA4UFC};
    if (IsOneOf(id, k1))
        return 1;
    if (IsOneOf(id, k2))
        return 2;
    return Otherwise(id, 0);
}

uint32_t QRX4DeviceNumericFeature2012(QRX4DeviceID id) {
    static const QRX4DeviceID k0[] = {DEVICE_ID_PELKOR1,
                                      QRX4_TZI_PAIR,
                                      DEVICE_ID_EVEXPRESS,
                                      DEVICE_ID_PELKOR22,
                                      DEVICE_ID_OVRA3G,
                                      DEVICE_ID_PELKOR3G,
                                      DEVICE_ID_OVRA3GQUAD,
                                      DEVICE_ID_OVRATZEPLUS,
                                      DEVICE_ID_EVXT,
                                      DEVICE_ID_PELKOR24,
                                      DEVICE_ID_QVEL,
                                      DEVICE_ID_EV4KUFC,
                                      DEVICE_ID_OVRA4UFC,
                                      DEVICE_ID_PELKOR88,
                                      DEVICE_ID_PELKOR44,
                                      DEVICE_ID_PELKORHEVC,
                                      DEVICE_ID_OVRAIP_2022,
                                      DEVICE_ID_OVRAIP_1RX_1TX_1SFP_J2K,
                                      DEVICE_ID_OVRAIP_2TX_1SFP_J2K,
                                      DEVICE_ID_OVRAIP_1RX_1TX_2110,
                                      DEVICE_ID_OVRAIP_2110,
                                      DEVICE_ID_OVRAIP_2110_RGB12,
                                      DEVICE_ID_OVRA1,
                                      DEVICE_ID_OVRAHDMI,
                                      DEVICE_ID_PELKOR44_8KMK,
                                      DEVICE_ID_PELKOR44_8K,
                                      DEVICE_ID_PELKOR44_PLNR,
                                      DEVICE_ID_QVEL_PRO,
                                      DEVICE_ID_EVX3,
                                      DEVICE_ID_OVRAXM,
                                      DEVICE_ID_OVRAX};
    if (IsOneOf(id, k0))
        return 0;
    return Otherwise(id, 1);
}

uint32_t QRX4DeviceNumericFeature2013(QRX4DeviceID id) {
    static const QRX4DeviceID k0[] = {DEVICE_ID_PELKOR1,
                                      DEVICE_ID_PELKOR22,
                                      DEVICE_ID_PELKOR3G,
                                      DEVICE_ID_EVXT,
                                      DEVICE_ID_PELKOR24,
                                      DEVICE_ID_QVEL,
                                      DEVICE_ID_EV4K,
                                      DEVICE_ID_EV4KUFC,
                                      DEVICE_ID_PELKOR88,
                                      DEVICE_ID_PELKOR44,
                                      DEVICE_ID_PELKORHEVC,
                                      DEVICE_ID_OVRAIP_2022,
                                      DEVICE_ID_OVRAIP_4CH_2SFP,
                                      DEVICE_ID_OVRAIP_1RX_1TX_2110,
                                      DEVICE_ID_OVRAIP_2110,
                                      DEVICE_ID_OVRAIP_2110_RGB12,
                                      DEVICE_ID_EV4KPLUS,
                                      DEVICE_ID_EVIP_2022,
                                      DEVICE_ID_EVIP_2110,
                                      DEVICE_ID_EVIP_2110_RGB12,
                                      DEVICE_ID_OVRA1,
                                      DEVICE_ID_OVRAHDMI,
                                      DEVICE_ID_PELKOR44_8KMK,
                                      DEVICE_ID_PELKOR44_8K,
                                      DEVICE_ID_PELKOR44_PLNR,
                                      DEVICE_ID_QVEL_PRO,
                                      DEVICE_ID_EVX3,
                                      DEVICE_ID_OVRAXM};
    static const QRX4DeviceID k2[] = {QRX4_TZI_PAIR, DEVICE_ID_EVEXPRESS, DEVICE_ID_OVRATZEPLUS, DEVICE_ID_PELKORHBR};
    static const QRX4DeviceID k16[] = {DEVICE_ID_OVRA3G,
                                       DEVICE_ID_OVRA3GQUAD,
                                       DEVICE_ID_OVRA4,
                                       DEVICE_ID_OVRA4UFC,
                                       DEVICE_ID_OVRAIP_1RX_1TX_1SFP_J2K,
                                       DEVICE_ID_OVRAIP_2TX_1SFP_J2K};
    if (IsOneOf(id, k0))
        return 0;
    if (IsOneOf(id, k2))
        return 2;
    if (IsOneOf(id, k16))
        return 16;
    return Otherwise(id, 8);
}

uint32_t QRX4DeviceNumericFeature2014(QRX4DeviceID id) {
    static const QRX4DeviceID k2[] = {QRX4_TZI_PAIR, DEVICE_ID_EVEXPRESS, DEVICE_ID_OVRATZEPLUS};
    static const QRX4DeviceID k8[] = {DEVICE_ID_OVRA5,          DEVICE_ID_OVRA5_8KMK,    DEVICE_ID_OVRA5_8K,
                                      DEVICE_ID_OVRA5_2X4K,     QRX4_3DLUT_GROUP,        QRX4_OE_GROUP,
                                      DEVICE_ID_OVRA5_8K_MV_TX, DEVICE_ID_PELKOR44_2X4K, DEVICE_ID_OVRAX};
    static const QRX4DeviceID k16[] = {DEVICE_ID_OVRA3G, DEVICE_ID_OVRA3GQUAD, DEVICE_ID_EV4KUFC, DEVICE_ID_OVRA4,
                                       DEVICE_ID_OVRA4UFC};
    if (IsOneOf(id, k2))
        return 2;
    if (IsOneOf(id, k8))
        return 8;
    if (IsOneOf(id, k16))
        return 16;
    return Otherwise(id, 0);
}

uint32_t QRX4DeviceNumericFeature2015(QRX4DeviceID id) {
    static const QRX4DeviceID k2[] = {QRX4_TZI_PAIR, DEVICE_ID_OVRATZEPLUS, DEVICE_ID_OVRAX};
    static const QRX4DeviceID k8[] = {DEVICE_ID_EV4KPLUS, DEVICE_ID_EVIP_2022, DEVICE_ID_EVIP_2110, DEVICE_ID_EVX3};
    if (IsOneOf(id, k2))
        return 2;
    if (IsOneOf(id, k8))
        return 8;
    return Otherwise(id, 0);
}

uint32_t QRX4DeviceNumericFeature2016(QRX4DeviceID id) {
    static const QRX4DeviceID k2[] = {QRX4_TZI_PAIR, DEVICE_ID_EVEXPRESS, DEVICE_ID_OVRATZEPLUS, DEVICE_ID_OVRAX};
    static const QRX4DeviceID k8[] = {
        DEVICE_ID_EVXT,      DEVICE_ID_EV4K,      DEVICE_ID_EV4KUFC,         DEVICE_ID_PELKORHBR, DEVICE_ID_EV4KPLUS,
        DEVICE_ID_EVIP_2022, DEVICE_ID_EVIP_2110, DEVICE_ID_EVIP_2110_RGB12, DEVICE_ID_EVX3};
    if (IsOneOf(id, k2))
        return 2;
    if (IsOneOf(id, k8))
        return 8;
    return Otherwise(id, 0);
}

uint32_t QRX4DeviceAnalogVideoInputCount(QRX4DeviceID id) {
    static const QRX4DeviceID k1[] = {QRX4_TZI_PAIR, DEVICE_ID_OVRATZEPLUS};
    if (IsOneOf(id, k1))
        return 1;
    return Otherwise(id, 0);
}

uint32_t QRX4DeviceAnalogVideoOutputCount(QRX4DeviceID id) {
    static const QRX4DeviceID k1[] = {QRX4_TZI_PAIR,        DEVICE_ID_EVEXPRESS,   DEVICE_ID_OVRA3G,
                                      DEVICE_ID_OVRA3GQUAD, DEVICE_ID_OVRATZEPLUS, DEVICE_ID_EVXT,
                                      DEVICE_ID_OVRA4,      DEVICE_ID_OVRA4UFC};
    if (IsOneOf(id, k1))
        return 1;
    return Otherwise(id, 0);
}

uint32_t QRX4DeviceAudioSystemCount(QRX4DeviceID id) {
    static const QRX4DeviceID k2[] = {DEVICE_ID_PELKOR22,   DEVICE_ID_OVRA3G,        DEVICE_ID_EVXT,
                                      DEVICE_ID_EV4KUFC,    DEVICE_ID_OVRA4UFC,      DEVICE_ID_OVRA1,
                                      DEVICE_ID_OVRA5_2X4K, DEVICE_ID_PELKOR44_2X4K, DEVICE_ID_OVRAX};
    static const QRX4DeviceID k4[] = {DEVICE_ID_OVRA3GQUAD,
                                      DEVICE_ID_PELKOR24,
                                      DEVICE_ID_EV4K,
                                      DEVICE_ID_OVRA4,
                                      DEVICE_ID_PELKOR44,
                                      DEVICE_ID_PELKORHEVC,
                                      DEVICE_ID_OVRAIP_2022,
                                      DEVICE_ID_OVRAIP_4CH_2SFP,
                                      DEVICE_ID_OVRAIP_1RX_1TX_1SFP_J2K,
                                      DEVICE_ID_OVRAIP_2TX_1SFP_J2K,
                                      DEVICE_ID_OVRAIP_1RX_1TX_2110,
                                      DEVICE_ID_OVRAIP_2110,
                                      DEVICE_ID_OVRAIP_2110_RGB12,
                                      DEVICE_ID_EV4KPLUS,
                                      DEVICE_ID_EVIP_2022,
                                      DEVICE_ID_EVIP_2110,
                                      DEVICE_ID_EVIP_2110_RGB12,
                                      DEVICE_ID_OVRAHDMI,
                                      DEVICE_ID_OVRA5,
                                      DEVICE_ID_OVRA5_8KMK,
                                      DEVICE_ID_OVRA5_8K,
                                      DEVICE_ID_OVRA5_8K_MV_TX,
                                      DEVICE_ID_PELKOR44_8KMK,
                                      DEVICE_ID_PELKOR44_8K,
                                      DEVICE_ID_PELKOR44_PLNR,
                                      DEVICE_ID_EVX3,
                                      DEVICE_ID_OVRAXM};
    static const QRX4DeviceID k8[] = {DEVICE_ID_PELKOR88};
    if (IsOneOf(id, k2))
        return 2;
    if (IsOneOf(id, k4))
        return 4;
    if (IsOneOf(id, k8))
        return 8;
    return Otherwise(id, 1);
}

uint32_t QRX4DeviceNumericFeature2020(QRX4DeviceID id) {
    static const QRX4DeviceID k1[] = {QRX4_TZI_PAIR, DEVICE_ID_OVRA3G, DEVICE_ID_EVXT, DEVICE_ID_EV4KUFC,
                                      DEVICE_ID_OVRA4UFC};
    if (IsOneOf(id, k1))
        return 1;
    return Otherwise(id, 0);
}

uint32_t QRX4DeviceCSCCount(QRX4DeviceID id) {
    static const QRX4DeviceID k0[] = {DEVICE_ID_PELKOR1,      DEVICE_ID_EVEXPRESS,      DEVICE_ID_QVEL,
                                      DEVICE_ID_OVRA5_8K,     DEVICE_ID_OVRA5_8K_MV_TX, DEVICE_ID_PELKOR44_8K,
                                      DEVICE_ID_PELKOR44_PLNR};
    static const QRX4DeviceID k1[] = {DEVICE_ID_OVRATZEPLUS, DEVICE_ID_QVEL_PRO};
    static const QRX4DeviceID k2[] = {QRX4_TZI_PAIR,
                                      DEVICE_ID_PELKOR22,
                                      DEVICE_ID_OVRA3G,
                                      DEVICE_ID_PELKOR3G,
                                      DEVICE_ID_EVXT,
                                      DEVICE_ID_OVRA4UFC,
                                      DEVICE_ID_OVRAIP_1RX_1TX_1SFP_J2K,
                                      DEVICE_ID_OVRAIP_2TX_1SFP_J2K,
                                      DEVICE_ID_OVRA1,
                                      DEVICE_ID_OVRA5_8KMK,
                                      DEVICE_ID_OVRA5_2X4K,
                                      DEVICE_ID_PELKOR44_2X4K};
    static const QRX4DeviceID k3[] = {DEVICE_ID_EV4KUFC, DEVICE_ID_PELKOR44_8KMK, DEVICE_ID_OVRAXM, DEVICE_ID_OVRAX};
    static const QRX4DeviceID k5[] = {
        DEVICE_ID_EV4K,     DEVICE_ID_OVRA4,     DEVICE_ID_OVRAIP_2022, DEVICE_ID_OVRAIP_4CH_2SFP,
        DEVICE_ID_EV4KPLUS, DEVICE_ID_EVIP_2022, DEVICE_ID_EVIP_2110,   DEVICE_ID_EVIP_2110_RGB12,
        DEVICE_ID_OVRA5};
    static const QRX4DeviceID k8[] = {DEVICE_ID_PELKOR88, DEVICE_ID_OVRAHDMI};
    if (IsOneOf(id, k0))
        return 0;
    if (IsOneOf(id, k1))
        return 1;
    if (IsOneOf(id, k2))
        return 2;
    if (IsOneOf(id, k3))
        return 3;
    if (IsOneOf(id, k5))
        return 5;
    if (IsOneOf(id, k8))
        return 8;
    return Otherwise(id, 4);
}

uint32_t QRX4DeviceNumericFeature2022(QRX4DeviceID id) {
    static const QRX4DeviceID k1[] = {QRX4_TZI_PAIR,  DEVICE_ID_EVEXPRESS, DEVICE_ID_OVRA3G,  DEVICE_ID_OVRATZEPLUS,
                                      DEVICE_ID_EVXT, DEVICE_ID_EV4KUFC,   DEVICE_ID_OVRA4UFC};
    if (IsOneOf(id, k1))
        return 1;
    return Otherwise(id, 0);
}

uint32_t QRX4DeviceEmbeddedAudioInputChannels(QRX4DeviceID id) {
    static const QRX4DeviceID k0[] = {DEVICE_ID_QVEL, DEVICE_ID_OVRAIP_2110_RGB12, DEVICE_ID_PELKORHBR,
                                      DEVICE_ID_EVIP_2110_RGB12, DEVICE_ID_OVRAHDMI};
    static const QRX4DeviceID k8[] = {QRX4_TZI_PAIR, DEVICE_ID_EVEXPRESS, DEVICE_ID_OVRATZEPLUS};
    if (IsOneOf(id, k0))
        return 0;
    if (IsOneOf(id, k8))
        return 8;
    return Otherwise(id, 16);
}

uint32_t QRX4DeviceEmbeddedAudioOutputChannels(QRX4DeviceID id) {
    static const QRX4DeviceID k0[] = {DEVICE_ID_PELKORHEVC, DEVICE_ID_PELKORHBR, DEVICE_ID_OVRAHDMI};
    static const QRX4DeviceID k8[] = {QRX4_TZI_PAIR, DEVICE_ID_EVEXPRESS, DEVICE_ID_OVRATZEPLUS, DEVICE_ID_QVEL};
    if (IsOneOf(id, k0))
        return 0;
    if (IsOneOf(id, k8))
        return 8;
    return Otherwise(id, 16);
}

uint32_t QRX4DeviceNumericFeature2025(QRX4DeviceID id) {
    static const QRX4DeviceID k1[] = {DEVICE_ID_EVEXPRESS, DEVICE_ID_QVEL, DEVICE_ID_QVEL_PRO};
    static const QRX4DeviceID k4[] = {DEVICE_ID_OVRA3GQUAD,
                                      DEVICE_ID_PELKOR24,
                                      DEVICE_ID_EV4K,
                                      DEVICE_ID_OVRA4,
                                      DEVICE_ID_PELKOR44,
                                      DEVICE_ID_OVRAIP_2022,
                                      DEVICE_ID_OVRAIP_4CH_2SFP,
                                      DEVICE_ID_OVRAIP_1RX_1TX_1SFP_J2K,
                                      DEVICE_ID_OVRAIP_2TX_1SFP_J2K,
                                      DEVICE_ID_OVRAIP_1RX_1TX_2110,
                                      DEVICE_ID_OVRAIP_2110,
                                      DEVICE_ID_PELKORHBR,
                                      DEVICE_ID_EV4KPLUS,
                                      DEVICE_ID_EVIP_2022,
                                      DEVICE_ID_EVIP_2110,
                                      DEVICE_ID_OVRAHDMI,
                                      DEVICE_ID_OVRA5,
                                      DEVICE_ID_OVRA5_8KMK,
                                      DEVICE_ID_OVRA5_8K,
                                      DEVICE_ID_OVRA5_8K_MV_TX,
                                      DEVICE_ID_PELKOR44_8KMK,
                                      DEVICE_ID_PELKOR44_8K,
                                      DEVICE_ID_PELKOR44_PLNR,
                                      DEVICE_ID_EVX3,
                                      DEVICE_ID_OVRAXM};
    static const QRX4DeviceID k8[] = {DEVICE_ID_PELKOR88, DEVICE_ID_PELKORHEVC};
    if (IsOneOf(id, k1))
        return 1;
    if (IsOneOf(id, k4))
        return 4;
    if (IsOneOf(id, k8))
        return 8;
    return Otherwise(id, 2);
}

uint32_t QRX4DeviceHDMIAudioInputChannels(QRX4DeviceID id) {
    static const QRX4DeviceID k8[] = {QRX4_TZI_PAIR,     DEVICE_ID_EVEXPRESS, DEVICE_ID_EVXT,     DEVICE_ID_EV4K,
                                      DEVICE_ID_EV4KUFC, DEVICE_ID_PELKORHBR, DEVICE_ID_EV4KPLUS, DEVICE_ID_OVRAHDMI,
                                      DEVICE_ID_EVX3,    DEVICE_ID_OVRAXM,    DEVICE_ID_OVRAX};
    if (IsOneOf(id, k8))
        return 8;
    return Otherwise(id, 0);
}

uint32_t QRX4DeviceHDMIAudioOutputChannels(QRX4DeviceID id) {
    static const QRX4DeviceID k0[] = {DEVICE_ID_PELKOR1,     DEVICE_ID_PELKOR22,      DEVICE_ID_PELKOR3G,
                                      DEVICE_ID_OVRATZEPLUS, DEVICE_ID_PELKOR24,      DEVICE_ID_PELKOR88,
                                      DEVICE_ID_PELKOR44,    DEVICE_ID_PELKORHEVC,    DEVICE_ID_PELKORHBR,
                                      DEVICE_ID_OVRA1,       DEVICE_ID_OVRAHDMI,      DEVICE_ID_PELKOR44_8KMK,
                                      DEVICE_ID_PELKOR44_8K, DEVICE_ID_PELKOR44_2X4K, DEVICE_ID_PELKOR44_PLNR};
    if (IsOneOf(id, k0))
        return 0;
    return Otherwise(id, 8);
}

uint32_t QRX4DeviceHDMIVideoInputCount(QRX4DeviceID id) {
    static const QRX4DeviceID k1[] = {QRX4_TZI_PAIR,     DEVICE_ID_EVEXPRESS, DEVICE_ID_EVXT,     DEVICE_ID_EV4K,
                                      DEVICE_ID_EV4KUFC, DEVICE_ID_PELKORHBR, DEVICE_ID_EV4KPLUS, DEVICE_ID_EVX3,
                                      DEVICE_ID_OVRAXM,  DEVICE_ID_OVRAX};
    static const QRX4DeviceID k4[] = {DEVICE_ID_OVRAHDMI};
    if (IsOneOf(id, k1))
        return 1;
    if (IsOneOf(id, k4))
        return 4;
    return Otherwise(id, 0);
}

uint32_t QRX4DeviceHDMIVideoOutputCount(QRX4DeviceID id) {
    static const QRX4DeviceID k0[] = {DEVICE_ID_PELKOR1,     DEVICE_ID_PELKOR22,      DEVICE_ID_PELKOR3G,
                                      DEVICE_ID_OVRATZEPLUS, DEVICE_ID_PELKOR24,      DEVICE_ID_PELKOR88,
                                      DEVICE_ID_PELKOR44,    DEVICE_ID_PELKORHEVC,    DEVICE_ID_PELKORHBR,
                                      DEVICE_ID_OVRA1,       DEVICE_ID_OVRAHDMI,      DEVICE_ID_PELKOR44_8KMK,
                                      DEVICE_ID_PELKOR44_8K, DEVICE_ID_PELKOR44_2X4K, DEVICE_ID_PELKOR44_PLNR};
    if (IsOneOf(id, k0))
        return 0;
    return Otherwise(id, 1);
}

uint32_t QRX4DeviceLUTCount(QRX4DeviceID id) {
    static const QRX4DeviceID k1[] = {DEVICE_ID_OVRATZEPLUS, DEVICE_ID_QVEL_PRO};
    static const QRX4DeviceID k2[] = {QRX4_TZI_PAIR,
                                      DEVICE_ID_OVRA3G,
                                      DEVICE_ID_EVXT,
                                      DEVICE_ID_OVRA4UFC,
                                      DEVICE_ID_OVRAIP_1RX_1TX_1SFP_J2K,
                                      DEVICE_ID_OVRAIP_2TX_1SFP_J2K,
                                      DEVICE_ID_OVRA1,
                                      DEVICE_ID_OVRA5_2X4K,
                                      DEVICE_ID_PELKOR44_2X4K,
                                      DEVICE_ID_OVRAX};
    static const QRX4DeviceID k3[] = {DEVICE_ID_EV4KUFC};
    static const QRX4DeviceID k4[] = {DEVICE_ID_OVRA3GQUAD,          DEVICE_ID_PELKOR24,    DEVICE_ID_PELKOR44,
                                      DEVICE_ID_OVRAIP_1RX_1TX_2110, DEVICE_ID_OVRAIP_2110, DEVICE_ID_OVRAIP_2110_RGB12,
                                      DEVICE_ID_PELKORHBR,           QRX4_3DLUT_GROUP,      DEVICE_ID_EVX3};
    static const QRX4DeviceID k5[] = {
        DEVICE_ID_EV4K,     DEVICE_ID_OVRA4,     DEVICE_ID_OVRAIP_2022, DEVICE_ID_OVRAIP_4CH_2SFP,
        DEVICE_ID_EV4KPLUS, DEVICE_ID_EVIP_2022, DEVICE_ID_EVIP_2110,   DEVICE_ID_EVIP_2110_RGB12,
        DEVICE_ID_OVRA5};
    static const QRX4DeviceID k8[] = {DEVICE_ID_PELKOR88, DEVICE_ID_OVRAHDMI};
    if (IsOneOf(id, k1))
        return 1;
    if (IsOneOf(id, k2))
        return 2;
    if (IsOneOf(id, k3))
        return 3;
    if (IsOneOf(id, k4))
        return 4;
    if (IsOneOf(id, k5))
        return 5;
    if (IsOneOf(id, k8))
        return 8;
    return Otherwise(id, 0);
}

uint32_t QRX4DeviceMixerCount(QRX4DeviceID id) {
    static const QRX4DeviceID k0[] = {DEVICE_ID_PELKOR1,           DEVICE_ID_EVEXPRESS,     DEVICE_ID_QVEL,
                                      DEVICE_ID_OVRAIP_2110_RGB12, DEVICE_ID_PELKORHBR,     DEVICE_ID_EVIP_2110_RGB12,
                                      DEVICE_ID_OVRAHDMI,          DEVICE_ID_OVRA5_8K,      DEVICE_ID_OVRA5_8K_MV_TX,
                                      DEVICE_ID_PELKOR44_8K,       DEVICE_ID_PELKOR44_PLNR, DEVICE_ID_QVEL_PRO};
    static const QRX4DeviceID k2[] = {DEVICE_ID_PELKOR22,
                                      DEVICE_ID_OVRA3G,
                                      DEVICE_ID_OVRA3GQUAD,
                                      DEVICE_ID_PELKOR24,
                                      DEVICE_ID_EV4K,
                                      DEVICE_ID_EV4KUFC,
                                      DEVICE_ID_OVRA4,
                                      DEVICE_ID_OVRA4UFC,
                                      DEVICE_ID_PELKOR44,
                                      DEVICE_ID_OVRAIP_2022,
                                      DEVICE_ID_OVRAIP_4CH_2SFP,
                                      DEVICE_ID_OVRAIP_1RX_1TX_1SFP_J2K,
                                      DEVICE_ID_OVRAIP_2TX_1SFP_J2K,
                                      DEVICE_ID_OVRAIP_1RX_1TX_2110,
                                      DEVICE_ID_OVRAIP_2110,
                                      DEVICE_ID_EV4KPLUS,
                                      DEVICE_ID_EVIP_2022,
                                      DEVICE_ID_EVIP_2110,
                                      DEVICE_ID_OVRA5,
                                      DEVICE_ID_PELKOR44_8KMK,
                                      DEVICE_ID_EVX3};
    static const QRX4DeviceID k4[] = {DEVICE_ID_PELKOR88, DEVICE_ID_PELKORHEVC};
    if (IsOneOf(id, k0))
        return 0;
    if (IsOneOf(id, k2))
        return 2;
    if (IsOneOf(id, k4))
        return 4;
    return Otherwise(id, 1);
}

uint32_t QRX4DeviceNumericFeature2034(QRX4DeviceID id) {
    static const QRX4DeviceID k1[] = {QRX4_TZI_PAIR,  DEVICE_ID_EVEXPRESS, DEVICE_ID_OVRA3G, DEVICE_ID_OVRATZEPLUS,
                                      DEVICE_ID_EVXT, DEVICE_ID_EV4KUFC,   DEVICE_ID_OVRA4,  DEVICE_ID_OVRA4UFC};
    if (IsOneOf(id, k1))
        return 1;
    return Otherwise(id, 0);
}

uint32_t QRX4DeviceReferenceInputCount(QRX4DeviceID id) {
    static const QRX4DeviceID k0[] = {DEVICE_ID_QVEL,      DEVICE_ID_OVRAIP_2110_RGB12,
                                      DEVICE_ID_PELKORHBR, DEVICE_ID_EVIP_2110_RGB12,
                                      DEVICE_ID_OVRAHDMI,  QRX4_3DLUT_GROUP,
                                      QRX4_OE_GROUP,       DEVICE_ID_QVEL_PRO};
    if (IsOneOf(id, k0))
        return 0;
    return Otherwise(id, 1);
}

uint32_t QRX4DeviceSerialPortCount(QRX4DeviceID id) {
    static const QRX4DeviceID k1[] = {
        DEVICE_ID_PELKOR1,     QRX4_TZI_PAIR,           DEVICE_ID_EVEXPRESS,      DEVICE_ID_PELKOR3G,
        DEVICE_ID_OVRATZEPLUS, DEVICE_ID_EVXT,          DEVICE_ID_EV4K,           DEVICE_ID_EV4KUFC,
        DEVICE_ID_OVRA4,       DEVICE_ID_OVRA4UFC,      DEVICE_ID_PELKOR88,       DEVICE_ID_PELKOR44,
        DEVICE_ID_EV4KPLUS,    DEVICE_ID_OVRA1,         DEVICE_ID_OVRA5,          DEVICE_ID_OVRA5_8KMK,
        DEVICE_ID_OVRA5_8K,    DEVICE_ID_OVRA5_2X4K,    DEVICE_ID_OVRA5_8K_MV_TX, DEVICE_ID_PELKOR44_8KMK,
        DEVICE_ID_PELKOR44_8K, DEVICE_ID_PELKOR44_2X4K, DEVICE_ID_PELKOR44_PLNR,  DEVICE_ID_EVX3,
        DEVICE_ID_OVRAX};
    static const QRX4DeviceID k2[] = {DEVICE_ID_PELKOR22, DEVICE_ID_OVRA3G, DEVICE_ID_OVRA3GQUAD, DEVICE_ID_PELKOR24};
    if (IsOneOf(id, k1))
        return 1;
    if (IsOneOf(id, k2))
        return 2;
    return Otherwise(id, 0);
}

uint32_t QRX4DeviceSDIVideoInputCount(QRX4DeviceID id) {
    static const QRX4DeviceID k0[] = {DEVICE_ID_QVEL,      DEVICE_ID_OVRAIP_2TX_1SFP_J2K, DEVICE_ID_OVRAIP_2110_RGB12,
                                      DEVICE_ID_PELKORHBR, DEVICE_ID_EVIP_2110_RGB12,     DEVICE_ID_OVRAHDMI,
                                      DEVICE_ID_QVEL_PRO};
    static const QRX4DeviceID k1[] = {DEVICE_ID_PELKOR1,  QRX4_TZI_PAIR,           DEVICE_ID_EVEXPRESS,
                                      DEVICE_ID_PELKOR3G, DEVICE_ID_OVRATZEPLUS,   DEVICE_ID_OVRAIP_1RX_1TX_1SFP_J2K,
                                      DEVICE_ID_OVRA1,    DEVICE_ID_OVRA5_8K_MV_TX};
    static const QRX4DeviceID k4[] = {DEVICE_ID_OVRA3GQUAD,  DEVICE_ID_PELKOR24,        DEVICE_ID_EV4K,
                                      DEVICE_ID_OVRA4,       DEVICE_ID_PELKOR44,        DEVICE_ID_PELKORHEVC,
                                      DEVICE_ID_OVRAIP_2022, DEVICE_ID_OVRAIP_4CH_2SFP, DEVICE_ID_OVRAIP_1RX_1TX_2110,
                                      DEVICE_ID_OVRAIP_2110, DEVICE_ID_EV4KPLUS,        DEVICE_ID_EVIP_2022,
                                      DEVICE_ID_EVIP_2110,   DEVICE_ID_OVRA5,           DEVICE_ID_OVRA5_8KMK,
                                      DEVICE_ID_OVRA5_8K,    DEVICE_ID_OVRA5_2X4K,      DEVICE_ID_PELKOR44_8KMK,
                                      DEVICE_ID_PELKOR44_8K, DEVICE_ID_PELKOR44_2X4K,   DEVICE_ID_PELKOR44_PLNR,
                                      DEVICE_ID_EVX3};
    static const QRX4DeviceID k8[] = {DEVICE_ID_PELKOR88};
    if (IsOneOf(id, k0))
        return 0;
    if (IsOneOf(id, k1))
        return 1;
    if (IsOneOf(id, k4))
        return 4;
    if (IsOneOf(id, k8))
        return 8;
    return Otherwise(id, 2);
}

uint32_t QRX4DeviceSDIVideoOutputCount(QRX4DeviceID id) {
    static const QRX4DeviceID k0[] = {DEVICE_ID_PELKORHBR, DEVICE_ID_OVRAHDMI};
    static const QRX4DeviceID k1[] = {DEVICE_ID_PELKOR1,  QRX4_TZI_PAIR,           DEVICE_ID_EVEXPRESS,
                                      DEVICE_ID_PELKOR3G, DEVICE_ID_QVEL,          DEVICE_ID_OVRAIP_1RX_1TX_1SFP_J2K,
                                      DEVICE_ID_OVRA1,    DEVICE_ID_PELKOR44_PLNR, DEVICE_ID_QVEL_PRO};
    static const QRX4DeviceID k3[] = {DEVICE_ID_EV4KUFC};
    static const QRX4DeviceID k4[] = {DEVICE_ID_OVRA3GQUAD,
                                      DEVICE_ID_PELKOR24,
                                      DEVICE_ID_OVRA4,
                                      DEVICE_ID_PELKOR44,
                                      DEVICE_ID_OVRAIP_2022,
                                      DEVICE_ID_OVRAIP_4CH_2SFP,
                                      DEVICE_ID_OVRAIP_1RX_1TX_2110,
                                      DEVICE_ID_OVRAIP_2110,
                                      DEVICE_ID_OVRAIP_2110_RGB12,
                                      DEVICE_ID_OVRA5,
                                      DEVICE_ID_OVRA5_8KMK,
                                      DEVICE_ID_OVRA5_8K,
                                      DEVICE_ID_OVRA5_2X4K,
                                      DEVICE_ID_OVRA5_8K_MV_TX,
                                      DEVICE_ID_PELKOR44_8KMK,
                                      DEVICE_ID_PELKOR44_8K,
                                      DEVICE_ID_PELKOR44_2X4K,
                                      DEVICE_ID_EVX3};
    static const QRX4DeviceID k5[] = {DEVICE_ID_EV4K, DEVICE_ID_EV4KPLUS, DEVICE_ID_EVIP_2022, DEVICE_ID_EVIP_2110,
                                      DEVICE_ID_EVIP_2110_RGB12};
    static const QRX4DeviceID k8[] = {DEVICE_ID_PELKOR88, DEVICE_ID_PELKORHEVC};
    if (IsOneOf(id, k0))
        return 0;
    if (IsOneOf(id, k1))
        return 1;
    if (IsOneOf(id, k3))
        return 3;
    if (IsOneOf(id, k4))
        return 4;
    if (IsOneOf(id, k5))
        return 5;
    if (IsOneOf(id, k8))
        return 8;
    return Otherwise(id, 2);
}

uint32_t QRX4DeviceNumericFeature2040(QRX4DeviceID id) {
    static const QRX4DeviceID k2[] = {DEVICE_ID_OVRAIP_4CH_2SFP, DEVICE_ID_OVRAIP_1RX_1TX_1SFP_J2K,
                                      DEVICE_ID_OVRAIP_2TX_1SFP_J2K};
    static const QRX4DeviceID k4[] = {DEVICE_ID_OVRAIP_2022,       DEVICE_ID_OVRAIP_1RX_1TX_2110, DEVICE_ID_OVRAIP_2110,
                                      DEVICE_ID_OVRAIP_2110_RGB12, DEVICE_ID_EVIP_2022,           DEVICE_ID_EVIP_2110,
                                      DEVICE_ID_EVIP_2110_RGB12};
    if (IsOneOf(id, k2))
        return 2;
    if (IsOneOf(id, k4))
        return 4;
    return Otherwise(id, 0);
}

uint32_t QRX4DeviceNumericFeature2041(QRX4DeviceID id) {
    static const QRX4DeviceID k2[] = {DEVICE_ID_OVRAIP_4CH_2SFP};
    if (IsOneOf(id, k2))
        return 2;
    return Otherwise(id, 0);
}

uint32_t QRX4DeviceLTCInputCount(QRX4DeviceID id) {
    static const QRX4DeviceID k1[] = {DEVICE_ID_PELKOR1,   QRX4_TZI_PAIR,        DEVICE_ID_EVEXPRESS,
                                      DEVICE_ID_PELKOR3G,  DEVICE_ID_EVXT,       DEVICE_ID_EV4K,
                                      DEVICE_ID_EV4KUFC,   DEVICE_ID_PELKORHEVC, DEVICE_ID_EV4KPLUS,
                                      DEVICE_ID_EVIP_2022, DEVICE_ID_EVIP_2110,  DEVICE_ID_EVIP_2110_RGB12,
                                      DEVICE_ID_OVRA1,     DEVICE_ID_EVX3,       DEVICE_ID_OVRAX};
    static const QRX4DeviceID k2[] = {DEVICE_ID_PELKOR22,       DEVICE_ID_OVRA3G,        DEVICE_ID_OVRA3GQUAD,
                                      DEVICE_ID_PELKOR24,       DEVICE_ID_OVRA4,         DEVICE_ID_OVRA4UFC,
                                      DEVICE_ID_PELKOR88,       DEVICE_ID_PELKOR44,      DEVICE_ID_OVRA5,
                                      DEVICE_ID_OVRA5_8KMK,     DEVICE_ID_OVRA5_8K,      DEVICE_ID_OVRA5_2X4K,
                                      DEVICE_ID_OVRA5_8K_MV_TX, DEVICE_ID_PELKOR44_8KMK, DEVICE_ID_PELKOR44_8K,
                                      DEVICE_ID_PELKOR44_2X4K,  DEVICE_ID_PELKOR44_PLNR, DEVICE_ID_OVRAXM};
    if (IsOneOf(id, k1))
        return 1;
    if (IsOneOf(id, k2))
        return 2;
    return Otherwise(id, 0);
}

uint32_t QRX4DeviceLTCOutputCount(QRX4DeviceID id) {
    static const QRX4DeviceID k1[] = {QRX4_TZI_PAIR,     DEVICE_ID_EVEXPRESS, DEVICE_ID_EVXT,     DEVICE_ID_EV4K,
                                      DEVICE_ID_EV4KUFC, DEVICE_ID_PELKOR88,  DEVICE_ID_PELKOR44, DEVICE_ID_EV4KPLUS,
                                      DEVICE_ID_EVX3,    DEVICE_ID_OVRAX};
    static const QRX4DeviceID k2[] = {DEVICE_ID_PELKOR22,    DEVICE_ID_OVRA3G,         DEVICE_ID_OVRA3GQUAD,
                                      DEVICE_ID_PELKOR24,    DEVICE_ID_OVRA4,          DEVICE_ID_OVRA4UFC,
                                      DEVICE_ID_OVRA5,       DEVICE_ID_OVRA5_8KMK,     DEVICE_ID_OVRA5_8K,
                                      DEVICE_ID_OVRA5_2X4K,  DEVICE_ID_OVRA5_8K_MV_TX, DEVICE_ID_PELKOR44_8KMK,
                                      DEVICE_ID_PELKOR44_8K, DEVICE_ID_PELKOR44_2X4K};
    if (IsOneOf(id, k1))
        return 1;
    if (IsOneOf(id, k2))
        return 2;
    return Otherwise(id, 0);
}

uint32_t QRX4DeviceSPIFlashVersion(QRX4DeviceID id) {
    static const QRX4DeviceID k0[] = {DEVICE_ID_PELKOR22};
    static const QRX4DeviceID k1[] = {DEVICE_ID_PELKOR1, QRX4_TZI_PAIR, DEVICE_ID_EVEXPRESS, DEVICE_ID_PELKOR3G};
    static const QRX4DeviceID k2[] = {DEVICE_ID_OVRA3G, DEVICE_ID_OVRA3GQUAD, DEVICE_ID_OVRATZEPLUS,
                                      DEVICE_ID_EVXT,   DEVICE_ID_PELKOR24,   DEVICE_ID_QVEL};
    static const QRX4DeviceID k3[] = {DEVICE_ID_EV4K,     DEVICE_ID_EV4KUFC,  DEVICE_ID_OVRA4,      DEVICE_ID_OVRA4UFC,
                                      DEVICE_ID_PELKOR88, DEVICE_ID_PELKOR44, DEVICE_ID_PELKORHEVC, DEVICE_ID_PELKORHBR,
                                      DEVICE_ID_OVRA1,    DEVICE_ID_OVRAHDMI, DEVICE_ID_QVEL_PRO,   DEVICE_ID_EVX3};
    static const QRX4DeviceID k4[] = {
        DEVICE_ID_OVRAIP_2022,         DEVICE_ID_OVRAIP_4CH_2SFP,     DEVICE_ID_OVRAIP_1RX_1TX_1SFP_J2K,
        DEVICE_ID_OVRAIP_2TX_1SFP_J2K, DEVICE_ID_OVRAIP_1RX_1TX_2110, DEVICE_ID_OVRAIP_2110,
        DEVICE_ID_OVRAIP_2110_RGB12};
    static const QRX4DeviceID k6[] = {DEVICE_ID_OVRAXM, DEVICE_ID_OVRAX};
    if (IsOneOf(id, k0))
        return 0;
    if (IsOneOf(id, k1))
        return 1;
    if (IsOneOf(id, k2))
        return 2;
    if (IsOneOf(id, k3))
        return 3;
    if (IsOneOf(id, k4))
        return 4;
    if (IsOneOf(id, k6))
        return 6;
    return Otherwise(id, 5);
}

uint32_t QRX4DeviceFeature98Level(QRX4DeviceID id) {
    static const QRX4DeviceID k0[] = {DEVICE_ID_PELKOR22, DEVICE_ID_OVRAHDMI};
    static const QRX4DeviceID k1[] = {DEVICE_ID_PELKOR1,
                                      QRX4_TZI_PAIR,
                                      DEVICE_ID_EVEXPRESS,
                                      DEVICE_ID_OVRA3G,
                                      DEVICE_ID_PELKOR3G,
                                      DEVICE_ID_OVRA3GQUAD,
                                      DEVICE_ID_OVRATZEPLUS,
                                      DEVICE_ID_EVXT,
                                      DEVICE_ID_PELKOR24,
                                      DEVICE_ID_QVEL,
                                      DEVICE_ID_EV4K,
                                      DEVICE_ID_EV4KUFC,
                                      DEVICE_ID_OVRA4,
                                      DEVICE_ID_OVRA4UFC,
                                      DEVICE_ID_PELKOR88,
                                      DEVICE_ID_PELKOR44,
                                      DEVICE_ID_PELKORHEVC,
                                      DEVICE_ID_OVRAIP_2022,
                                      DEVICE_ID_OVRAIP_4CH_2SFP,
                                      DEVICE_ID_OVRAIP_1RX_1TX_1SFP_J2K,
                                      DEVICE_ID_OVRAIP_2TX_1SFP_J2K,
                                      DEVICE_ID_OVRAIP_1RX_1TX_2110,
                                      DEVICE_ID_OVRAIP_2110,
                                      DEVICE_ID_OVRAIP_2110_RGB12,
                                      DEVICE_ID_PELKORHBR,
                                      DEVICE_ID_OVRA1,
                                      DEVICE_ID_QVEL_PRO,
                                      DEVICE_ID_EVX3};
    static const QRX4DeviceID k2[] = {DEVICE_ID_EV4KPLUS, DEVICE_ID_EVIP_2022, DEVICE_ID_EVIP_2110,
                                      DEVICE_ID_EVIP_2110_RGB12};
    if (IsOneOf(id, k0))
        return 0;
    if (IsOneOf(id, k1))
        return 1;
    if (IsOneOf(id, k2))
        return 2;
    return Otherwise(id, 3);
}

namespace {

// Frame-buffer sizing sorts the models into a standard class, a large class
// and the rest (QVEL, OVRAXM and unknown IDs), which stay at 8 MB.
const QRX4DeviceID kStandardClass[] = {DEVICE_ID_PELKOR1,  QRX4_TZI_PAIR,      DEVICE_ID_EVEXPRESS,
                                       DEVICE_ID_PELKOR22, DEVICE_ID_PELKOR3G, DEVICE_ID_OVRATZEPLUS,
                                       DEVICE_ID_EVXT,     DEVICE_ID_OVRA1,    DEVICE_ID_EVX3};
const QRX4DeviceID kNotLargeClass[] = {DEVICE_ID_QVEL, DEVICE_ID_OVRAXM};

bool IsLargeClass(QRX4DeviceID id) {
    return AllExcept(id, kStandardClass) && !IsOneOf(id, kNotLargeClass);
}

template <size_t N>
bool IsFormatOneOf(QRX4FrameBufferFormat format, const uint32_t (&list)[N]) {
    for (uint32_t listed : list)
        if (listed == format)
            return true;
    return false;
}

// Geometries of more than 1080 lines or 2048 pixels that take two 8 MB buffers
// on every sizing class.
bool IsTallGeometry(QRX4FrameGeometry geometry) {
    switch (geometry) {
    case QRX4_FG_1920x1112:
    case QRX4_FG_2048x1080:
    case QRX4_FG_2048x1556:
    case QRX4_FG_2048x1588:
    case QRX4_FG_2048x1112:
        return true;
    default:
        return false;
    }
}

// The large class also counts the 1114-line VANC rasters as tall.
bool IsLargeClassTallGeometry(QRX4FrameGeometry geometry) {
    return IsTallGeometry(geometry) || geometry == QRX4_FG_1920x1114 || geometry == QRX4_FG_2048x1114;
}

// Deep formats: 12-bit RGB (16, 17) and 10/16-bit ARGB (21, 22).
const uint32_t kDeepFormats[] = {QRX4_FBF_48BIT_RGB, QRX4_FBF_12BIT_RGB_PACKED, QRX4_FBF_10BIT_ARGB,
                                 QRX4_FBF_16BIT_ARGB};
const uint32_t kQuadHDLargeFormats[] = {QRX4_FBF_48BIT_RGB, QRX4_FBF_12BIT_RGB_PACKED, QRX4_FBF_10BIT_ARGB};
// The 2K-wide quads also double for the four-component and 10-bit RGB formats.
const uint32_t kQuad2KLargeFormats[] = {
    QRX4_FBF_ARGB,         QRX4_FBF_RGBA,      QRX4_FBF_10BIT_RGB,        QRX4_FBF_ABGR,      QRX4_FBF_10BIT_DPX,
    QRX4_FBF_10BIT_DPX_LE, QRX4_FBF_48BIT_RGB, QRX4_FBF_12BIT_RGB_PACKED, QRX4_FBF_10BIT_ARGB};

const uint32_t kFrameBufferBytes = 0x800000;

}  // namespace

uint16_t QRX4DeviceFrameCount(QRX4DeviceID id) {
    if (!QRX4DeviceFrameCountFromMemory(id)) {
        static const QRX4DeviceID k32[] = {DEVICE_ID_PELKOR1, QRX4_TZI_PAIR, DEVICE_ID_PELKOR3G};
        static const QRX4DeviceID k16[] = {DEVICE_ID_EVEXPRESS, DEVICE_ID_OVRATZEPLUS, DEVICE_ID_QVEL};
        if (IsOneOf(id, k32))
            return 32;
        if (IsOneOf(id, k16))
            return 16;
        switch (id) {
        case DEVICE_ID_PELKOR22:
            return 64;
        case DEVICE_ID_OVRA3G:
            return 56;
        case DEVICE_ID_EVXT:
            return 24;
        default:
            return 0;
        }
    }
    uint32_t frames = QRX4DeviceActiveMemorySize(id) >> 23;
    // Audio buffers sit at the top of frame memory.
    const uint32_t audioSystems = QRX4DeviceAudioSystemCount(id);
    frames -= QRX4DeviceHasPerOutput12GControl(id) ? audioSystems * 4 : audioSystems;
    if (id == DEVICE_ID_EVX3 || id == DEVICE_ID_OVRA5_8K_MV_TX)
        frames -= 6;
    return static_cast<uint16_t>(frames);
}

uint16_t QRX4DeviceFrameCountLessReserve(QRX4DeviceID id) {
    return static_cast<uint16_t>(QRX4DeviceFrameCount(id) - QRX4DeviceAudioSystemCount(id));
}

uint16_t QRX4DeviceLastVideoFrameIndex(QRX4DeviceID id) {
    return static_cast<uint16_t>(QRX4DeviceFrameCount(id) - 2);
}

uint32_t QRX4DeviceFrameBufferSizeFor(QRX4DeviceID id, QRX4FrameGeometry geometry, QRX4FrameBufferFormat format) {
    if (IsOneOf(id, kStandardClass))
        return IsTallGeometry(geometry) ? 2 * kFrameBufferBytes : kFrameBufferBytes;
    if (!IsLargeClass(id))
        return kFrameBufferBytes;
    if (geometry == QRX4_FG_1920x1080)
        return IsFormatOneOf(format, kDeepFormats) ? 2 * kFrameBufferBytes : kFrameBufferBytes;
    if (IsLargeClassTallGeometry(geometry))
        return format == QRX4_FBF_16BIT_ARGB ? 4 * kFrameBufferBytes : 2 * kFrameBufferBytes;
    switch (geometry) {
    case QRX4_FG_4x1920x1080:
        return IsFormatOneOf(format, kQuadHDLargeFormats) ? 8 * kFrameBufferBytes : 4 * kFrameBufferBytes;
    case QRX4_FG_4x2048x1080:
        return IsFormatOneOf(format, kQuad2KLargeFormats) ? 8 * kFrameBufferBytes : 4 * kFrameBufferBytes;
    case QRX4_FG_4x3840x2160:
        return IsFormatOneOf(format, kQuadHDLargeFormats) ? 32 * kFrameBufferBytes : 16 * kFrameBufferBytes;
    case QRX4_FG_4x4096x2160:
        return IsFormatOneOf(format, kQuad2KLargeFormats) ? 32 * kFrameBufferBytes : 16 * kFrameBufferBytes;
    default:
        return kFrameBufferBytes;
    }
}

uint16_t QRX4DeviceFrameCountFor(QRX4DeviceID id, QRX4FrameGeometry geometry, QRX4FrameBufferFormat format) {
    // Not derived from the size above: the two disagree for some rasters
    // (large class, 4x2048x1080 at YUV-10 counts 64 MB frames), and the
    // counts are what the card's frame numbering uses.
    uint32_t divisor = 1;
    if (IsOneOf(id, kStandardClass)) {
        if (IsTallGeometry(geometry))
            divisor = 2;
    } else if (IsLargeClass(id)) {
        if (geometry == QRX4_FG_1920x1080 || geometry == QRX4_FG_4x1920x1080)
            divisor = IsFormatOneOf(format, kDeepFormats) ? 2 : 1;
        else if (IsLargeClassTallGeometry(geometry) || geometry == QRX4_FG_4x2048x1080)
            divisor = format == QRX4_FBF_16BIT_ARGB ? 4 : 2;
        if (geometry == QRX4_FG_4x1920x1080 || geometry == QRX4_FG_4x2048x1080)
            divisor *= 4;
        else if (geometry == QRX4_FG_4x3840x2160 || geometry == QRX4_FG_4x4096x2160)
            divisor *= 16;
    }
    if (format == QRX4_FBF_48BIT_RGB || format == QRX4_FBF_12BIT_RGB_PACKED)
        divisor *= 2;
    return static_cast<uint16_t>(QRX4DeviceFrameCount(id) / divisor);
}

uint16_t QRX4DeviceLastFrameIndexFor(QRX4DeviceID id, QRX4FrameGeometry geometry, QRX4FrameBufferFormat format) {
    return static_cast<uint16_t>(QRX4DeviceFrameCountFor(id, geometry, format) - 1);
}

uint16_t QRX4DeviceLastVideoFrameIndexFor(QRX4DeviceID id, QRX4FrameGeometry geometry, QRX4FrameBufferFormat format) {
    return static_cast<uint16_t>(QRX4DeviceFrameCountFor(id, geometry, format) - 2);
}

uint32_t QRX4DeviceDefaultFrameBufferSize(QRX4DeviceID) {
    return kFrameBufferBytes;
}
