/*
 * Answers whether a model supports a given format, widget, connector, conversion or time-code
 * index. Most questions go through InSet, which finds the model's row and tests one of its value
 * sets; time-code indexes are worked out from connector counts instead. The widget list and the
 * rate, geometry and standard lookup are loops over these single-value tests. Nothing is cached or
 * changed between calls.
 */
#include "vyxqrx4/src/devices/qrx4supportedsets.h"

#include "vyxqrx4/src/devices/qrx4devicefeatures.h"
#include "vyxqrx4/src/devices/qrx4devicetable.h"
#include "vyxqrx4/src/vocab/qrx4videoutils.h"

namespace {

// Whether that set of the model's row holds the value; false for an unknown ID.
bool InSet(QRX4DeviceID id, QRX4ValueSet QRX4DeviceFacts::*set, uint32_t value) {
    // Null when the model has no row, so it has to be tested before the member pointer is applied.
    const QRX4DeviceFacts* facts = QRX4FindDeviceFacts(id);
    return facts && (facts->*set).Contains(value);
}

// Shared rule of the input and output time-code indexes over the SDI and LTC
// connector counts of that direction.
bool SupportsTCIndex(QRX4DeviceID id, QRX4TCIndex index, uint32_t sdi, uint32_t ltc) {
    // Keeps values past the last index out of the default case below, which would take them for
    // SDI 6-8.
    if (index > QRX4_TCINDEX_SDI8_2)
        return false;
    // The second index of each SDI connector needs audio delay as well as the connector itself, so
    // this comes before the counts are looked at.
    if (index >= QRX4_TCINDEX_SDI1_2 && !QRX4DeviceSupportsAudioDelay(id))
        return false;
    switch (index) {
    case QRX4_TCINDEX_DEFAULT:
        return true;  // even for unknown IDs
    case QRX4_TCINDEX_SDI1:
    case QRX4_TCINDEX_SDI1_LTC:
    case QRX4_TCINDEX_SDI1_2:
        // All three kinds of index need only their SDI connector; the LTC count matters to LTC1
        // and LTC2 alone. With 4 connectors, SDI4_LTC holds and SDI5 does not.
        return sdi >= 1;
    case QRX4_TCINDEX_SDI2:
    case QRX4_TCINDEX_SDI2_LTC:
    case QRX4_TCINDEX_SDI2_2:
        return sdi >= 2;
    case QRX4_TCINDEX_SDI3:
    case QRX4_TCINDEX_SDI3_LTC:
    case QRX4_TCINDEX_SDI3_2:
        return sdi >= 3;
    case QRX4_TCINDEX_SDI4:
    case QRX4_TCINDEX_SDI4_LTC:
    case QRX4_TCINDEX_SDI4_2:
        return sdi >= 4;
    case QRX4_TCINDEX_SDI5:
    case QRX4_TCINDEX_SDI5_LTC:
    case QRX4_TCINDEX_SDI5_2:
        return sdi >= 5;
    case QRX4_TCINDEX_LTC1:
        return ltc >= 1;
    case QRX4_TCINDEX_LTC2:
        return ltc >= 2;
    default:
        // SDI 6-8: no model has 6 or 7 connectors, so more than 5 means 8.
        return sdi > 5;
    }
}

}  // namespace

bool QRX4DeviceSupportsVideoFormat(QRX4DeviceID id, QRX4VideoFormat format) {
    return InSet(id, &QRX4DeviceFacts::videoFormats, format);
}

bool QRX4DeviceSupportsPixelFormat(QRX4DeviceID id, QRX4FrameBufferFormat format) {
    return InSet(id, &QRX4DeviceFacts::pixelFormats, format);
}

bool QRX4DeviceHasWidget(QRX4DeviceID id, QRX4WidgetID widget) {
    return InSet(id, &QRX4DeviceFacts::widgets, widget);
}

bool QRX4DeviceSupportsInputSource(QRX4DeviceID id, QRX4InputSource source) {
    return InSet(id, &QRX4DeviceFacts::inputSources, source);
}

bool QRX4DeviceSupportsOutputDest(QRX4DeviceID id, QRX4OutputDestination dest) {
    return InSet(id, &QRX4DeviceFacts::outputDests, dest);
}

bool QRX4DeviceSupportsInputTCIndex(QRX4DeviceID id, QRX4TCIndex index) {
    return SupportsTCIndex(id, index, QRX4DeviceSDIVideoInputCount(id), QRX4DeviceLTCInputCount(id));
}

// Judged by output connectors only, so a model can accept an index for input and refuse it for
// output.
bool QRX4DeviceSupportsOutputTCIndex(QRX4DeviceID id, QRX4TCIndex index) {
    return SupportsTCIndex(id, index, QRX4DeviceSDIVideoOutputCount(id), QRX4DeviceLTCOutputCount(id));
}

bool QRX4DeviceSupportsConversionMode(QRX4DeviceID id, QRX4ConversionMode mode) {
    return InSet(id, &QRX4DeviceFacts::conversionModes, mode);
}

bool GetWidgetIDs(QRX4DeviceID id, std::set<QRX4WidgetID>& widgets) {
    // Cleared first so that widgets from an earlier call cannot survive when the model has none.
    widgets.clear();
    for (uint32_t w = 0; w < QRX4_WIDGET_INVALID; ++w)
        if (QRX4DeviceHasWidget(id, static_cast<QRX4WidgetID>(w)))
            widgets.insert(static_cast<QRX4WidgetID>(w));
    return !widgets.empty();
}

bool QRX4DeviceSupportsRateGeometryStandard(QRX4DeviceID id, QRX4FrameRate rate, QRX4FrameGeometry geometry,
                                            QRX4Standard standard) {
    // Formats are compared by their geometry without VANC, so a taller VANC raster is judged by
    // the format it extends.
    const QRX4FrameGeometry bare = QRX4FrameGeometryWithoutVanc(geometry);
    for (uint32_t f = 1; f < QRX4_FORMAT_END; ++f) {
        const QRX4VideoFormat format = static_cast<QRX4VideoFormat>(f);
        // The enumeration has gaps; numbers that are no format are skipped before their properties
        // are asked for.
        if (!QRX4IsValidVideoFormat(format))
            continue;
        // The first match decides, even when a later format of the same
        // properties would be supported.
        if (QRX4VideoFormatToFrameRate(format) == rate && QRX4VideoFormatToFrameGeometry(format) == bare &&
            QRX4VideoFormatToStandard(format) == standard)
            return QRX4DeviceSupportsVideoFormat(id, format);
    }
    return false;
}
