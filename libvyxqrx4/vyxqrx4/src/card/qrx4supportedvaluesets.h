#ifndef VYXQRX4_SRC_CARD_QRX4SUPPORTEDVALUESETS_H
#define VYXQRX4_SRC_CARD_QRX4SUPPORTEDVALUESETS_H

#include <cstdint>
#include <set>

#include "vyxqrx4/src/devices/qrx4deviceids.h"

// What a model supports of one kind, as an ascending set built from the device
// tables. Each builder empties the set first. DEVICE_ID_NOTFOUND stands for no
// particular model where a builder allows it. False when the set cannot grow
// (it is then empty); the source and destination builders also fail for a kind
// mask other than 1 (SDI), 2 (HDMI), 4 (analog) or 255 (all).
typedef std::set<uint32_t> QRX4ValueSet;

bool QRX4GetSupportedVideoFormats(QRX4DeviceID id, QRX4ValueSet& outSet);
bool QRX4GetSupportedStandards(QRX4DeviceID id, QRX4ValueSet& outSet);
bool QRX4GetSupportedPixelFormats(QRX4DeviceID id, QRX4ValueSet& outSet);
bool QRX4GetSupportedGeometries(QRX4DeviceID id, QRX4ValueSet& outSet);
bool QRX4GetSupportedFrameRates(QRX4DeviceID id, QRX4ValueSet& outSet);
bool QRX4GetSupportedInputSources(QRX4DeviceID id, QRX4ValueSet& outSet, uint32_t kindMask);
bool QRX4GetSupportedOutputDestinations(QRX4DeviceID id, QRX4ValueSet& outSet, uint32_t kindMask);

#endif
