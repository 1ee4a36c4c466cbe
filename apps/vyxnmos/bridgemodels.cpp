/*
 * Maps card device IDs to the names the node shows, through one constant table that both public
 * lookups search. Two rows share each family, and differ only in the RGB12 flag.
 */
#include "bridgemodels.h"

namespace {

const BridgeFamily kOvraIP = {"VYX OvraIP S2110", "OVRA IP"};
const BridgeFamily kEvIP = {"VYX EvIP S2110", "EV IP"};

const BridgeModel kModels[] = {
    {DEVICE_ID_OVRAIP_2110, &kOvraIP, false},
    {DEVICE_ID_OVRAIP_2110_RGB12, &kOvraIP, true},
    {DEVICE_ID_EVIP_2110, &kEvIP, false},
    {DEVICE_ID_EVIP_2110_RGB12, &kEvIP, true},
};

const BridgeModel* findModel(QRX4DeviceID id)
{
    for (const BridgeModel& m : kModels)
        if (m.id == id)
            return &m;
    return nullptr;
}

}  // namespace

QString BridgeModel::foundName() const
{
    return QLatin1String(family->modelName) + (rgb12 ? QStringLiteral(" RGB12") : QString());
}

bool isBridgeModel(QRX4DeviceID id)
{
    return findModel(id) != nullptr;
}

const BridgeModel& bridgeModel(QRX4DeviceID id)
{
    const BridgeModel* m = findModel(id);
    // The fallback is whichever row stands last, so a row appended to the table changes what
    // unknown IDs get.
    return m ? *m : kModels[sizeof kModels / sizeof kModels[0] - 1];
}
