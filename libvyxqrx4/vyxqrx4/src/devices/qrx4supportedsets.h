#ifndef VYXQRX4_SRC_DEVICES_QRX4SUPPORTEDSETS_H
#define VYXQRX4_SRC_DEVICES_QRX4SUPPORTEDSETS_H

#include "vyxqrx4/src/devices/qrx4deviceids.h"
#include "vyxqrx4/src/vocab/qrx4channeldefines.h"
#include "vyxqrx4/src/vocab/qrx4routingdefines.h"
#include "vyxqrx4/src/vocab/qrx4videodefines.h"

#include <cstdint>
#include <set>

// Output connectors a model can drive.
enum QRX4OutputDestination : uint32_t {
    QRX4_OUTPUTDEST_ANALOG = 0,
    QRX4_OUTPUTDEST_HDMI = 1,
    QRX4_OUTPUTDEST_SDI1 = 2,
    QRX4_OUTPUTDEST_SDI2 = 3,
    QRX4_OUTPUTDEST_SDI3 = 4,
    QRX4_OUTPUTDEST_SDI4 = 5,
    QRX4_OUTPUTDEST_SDI5 = 6,
    QRX4_OUTPUTDEST_SDI6 = 7,
    QRX4_OUTPUTDEST_SDI7 = 8,
    QRX4_OUTPUTDEST_SDI8 = 9,
    QRX4_OUTPUTDEST_INVALID = 13,
};

// Membership of a value in what a model supports. Exact selection on the model
// ID; DEVICE_ID_NOTFOUND and unlisted IDs support nothing, except that time-code
// index 0 (the default) holds for any ID. Values outside the enumeration's
// walked range are never supported. Pure, callable from any thread.
bool QRX4DeviceSupportsVideoFormat(QRX4DeviceID id, QRX4VideoFormat format);
bool QRX4DeviceSupportsPixelFormat(QRX4DeviceID id, QRX4FrameBufferFormat format);
bool QRX4DeviceHasWidget(QRX4DeviceID id, QRX4WidgetID widget);  // boolean feature 57 is widget 5
bool QRX4DeviceSupportsInputSource(QRX4DeviceID id, QRX4InputSource source);
bool QRX4DeviceSupportsOutputDest(QRX4DeviceID id, QRX4OutputDestination dest);
// Rules over the SDI and LTC connector counts, not tables.
bool QRX4DeviceSupportsInputTCIndex(QRX4DeviceID id, QRX4TCIndex index);
bool QRX4DeviceSupportsOutputTCIndex(QRX4DeviceID id, QRX4TCIndex index);
bool QRX4DeviceSupportsConversionMode(QRX4DeviceID id, QRX4ConversionMode mode);

// Replaces the set with the widgets 0-116 the model has; empty (false) for unknown IDs.
bool GetWidgetIDs(QRX4DeviceID id, std::set<QRX4WidgetID>& widgets);

// Whether the first valid video format (ascending) with this rate, geometry
// (VANC lines stripped) and standard is one the model supports. Later formats
// with the same properties are not consulted; no match gives false.
bool QRX4DeviceSupportsRateGeometryStandard(QRX4DeviceID id, QRX4FrameRate rate, QRX4FrameGeometry geometry,
                                            QRX4Standard standard);

#endif
