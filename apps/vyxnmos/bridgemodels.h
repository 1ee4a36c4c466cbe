#ifndef APPS_VYXNMOS_BRIDGEMODELS_H
#define APPS_VYXNMOS_BRIDGEMODELS_H

#include <QString>

#include "vyxqrx4/src/devices/qrx4deviceids.h"

// The names the node gives one family of the models the bridge serves.
struct BridgeFamily {
    const char* modelName;     // the node's model name and device description
    const char* hardwareName;  // the node's hardware name
};

// One card model the bridge serves.
struct BridgeModel {
    QRX4DeviceID id;
    const BridgeFamily* family;
    bool rgb12;  // an RGB12 model: it sends, and has no receivers

    // The family's model name, with " RGB12" for such a model: the startup log's name.
    QString foundName() const;
};

// True for a model the bridge serves.
bool isBridgeModel(QRX4DeviceID id);
// The model's entry; any other ID gets the last one's (the EvIP RGB12).
const BridgeModel& bridgeModel(QRX4DeviceID id);

#endif
