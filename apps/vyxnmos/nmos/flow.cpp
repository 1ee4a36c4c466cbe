/*
 * Describes one stream as a flow resource in JSON and tracks whether its label or video format has
 * changed. An update has two steps: readAnswers() collects the hardware's answers in `read`, then
 * applyAnswers() compares them with the stored values and takes over what differs. toJson() works
 * from the stored format, so it shows a new one only after the second step.
 */
#include "nmos/flow.h"

#include <QJsonArray>

#include "nmos/hwinterface.h"
#include "vyxqrx4/src/vocab/qrx4formatdescriptor.h"

namespace {
// Interlaced rasters below this height are standard definition.
const uint32_t kSdLinesBelow = 700;

QJsonObject component(const char* name, uint32_t width, uint32_t height)
{
    QJsonObject c;
    c.insert(QStringLiteral("name"), QLatin1String(name));
    c.insert(QStringLiteral("width"), int(width));
    c.insert(QStringLiteral("height"), int(height));
    // Must agree with the 10-bit pixel format toJson() builds its descriptor with.
    c.insert(QStringLiteral("bit_depth"), 10);
    return c;
}
}  // namespace

Flow::Flow(const QString& flowDescription, const QString& flowId, ResourceFormat flowFormat,
           const QString& parentDeviceId, const QString& parentSourceId, int flowIndex, int flowChannel,
           HWInterface* hwInterface)
    : Resource(ResourceType::Flow, flowFormat, flowId, flowDescription, flowIndex, flowChannel, hwInterface),
      deviceId(parentDeviceId),
      sourceId(parentSourceId)
{
    if (format == ResourceFormat::Video)
        videoFormat = hw->getVideoFormat(channel, index);
}

bool Flow::isInterlaced(QRX4VideoFormat vf)
{
    switch (vf) {
    case QRX4_FORMAT_1080i50:
    case QRX4_FORMAT_1080i59_94:
    case QRX4_FORMAT_1080i60:
    case QRX4_FORMAT_525i59_94:
    case QRX4_FORMAT_625i50:
        return true;
    default:
        return false;
    }
}

QString Flow::registrationBody(int apiVersion)
{
    return registrationBodyFor(ResourceType::Flow, apiVersion);
}

// The version argument is ignored: the flow's own fields are the same for every API version.
QJsonObject Flow::toJson(int)
{
    QJsonObject o = baseJson();
    o.insert(QStringLiteral("source_id"), sourceId);
    o.insert(QStringLiteral("device_id"), deviceId);
    o.insert(QStringLiteral("parents"), QJsonArray());
    o.insert(QStringLiteral("format"), Resource::formatUrn(format));
    if (format == ResourceFormat::Video) {
        const QRX4FormatDescriptor fd(videoFormat, QRX4_FBF_10BIT_YCBCR, QRX4_VANCMODE_OFF);
        const uint32_t w = fd.pixelsPerLine;
        const uint32_t h = fd.lines;
        const bool interlaced = isInterlaced(videoFormat);
        // Height alone does not decide: a progressive raster below the limit still gets BT709.
        const bool sd = interlaced && h < kSdLinesBelow;
        o.insert(QStringLiteral("frame_width"), int(w));
        o.insert(QStringLiteral("frame_height"), int(h));
        o.insert(QStringLiteral("interlace_mode"), sd           ? QStringLiteral("interlaced_bff")
                                                   : interlaced ? QStringLiteral("interlaced_tff")
                                                                : QStringLiteral("progressive"));
        o.insert(QStringLiteral("colorspace"), sd ? QStringLiteral("BT601") : QStringLiteral("BT709"));
        o.insert(QStringLiteral("media_type"), QStringLiteral("video/raw"));
        // Chroma has half the width and the full height (4:2:2): a 1920x1080 raster gives Y
        // 1920x1080, Cb and Cr 960x1080.
        o.insert(QStringLiteral("components"),
                 QJsonArray{component("Y", w, h), component("Cb", w / 2, h), component("Cr", w / 2, h)});
    } else if (format == ResourceFormat::Audio) {
        QJsonObject rate;
        // No denominator is written; IS-04 takes a missing one as 1.
        rate.insert(QStringLiteral("numerator"), 48000);
        o.insert(QStringLiteral("sample_rate"), rate);
        o.insert(QStringLiteral("media_type"), QStringLiteral("audio/L24"));
        o.insert(QStringLiteral("bit_depth"), 24);
    } else {
        o.insert(QStringLiteral("media_type"), QStringLiteral("video/smpte291"));
    }
    return o;
}

void Flow::readAnswers()
{
    read.label = hw->getDeviceLabel(channel) + QStringLiteral("-Flow-") + labelWord(format) + QString::number(index);
    // Asked whatever the flow's format, so a new video format on this stream marks its audio or
    // data flow changed too.
    read.videoFormat = hw->getVideoFormat(channel, index);
}

bool Flow::applyAnswers()
{
    // Label and format are compared in separate steps, so a changed label does not keep a new
    // format from being stored.
    bool now = storeIfChanged(label, read.label);
    if (read.videoFormat != videoFormat) {
        videoFormat = read.videoFormat;
        now = true;
    }
    // Overwritten by each update, so isChanged() falls back to false after one that found nothing
    // new, and the version is then left alone.
    changed = now;
    if (changed)
        renewVersionAtReadTime();
    return changed;
}
