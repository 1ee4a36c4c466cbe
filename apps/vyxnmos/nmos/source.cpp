/*
 * Keeps a cached picture of one source (label, video format, channel count) and renders it as
 * JSON. The constructor takes the first values from the hardware interface. Later refreshes come
 * in two steps: readAnswers() fills `read` from the card, and applyAnswers() moves the differences
 * into the cached members and renews the version if something differed. toJson() takes its format
 * details from those members, so a change on the card shows after applyAnswers().
 */
#include "nmos/source.h"

#include <QJsonArray>

#include "nmos/hwinterface.h"
#include "vyxqrx4/src/vocab/qrx4videoutils.h"

namespace {
struct GrainRate {
    int numerator;
    int denominator;
};

// Indexed by QRX4FrameRate; rates past the table have no grain rate.
const GrainRate kGrainRates[] = {
    {0, 1},       {60, 1},     {60000, 1001}, {30, 1},  {30000, 1001},  {25, 1},  {24, 1},      {24000, 1001},
    {50, 1},      {48, 1},     {48000, 1001}, {120, 1}, {120000, 1001}, {15, 1},  {15000, 1001},
};

GrainRate grainRateOf(QRX4VideoFormat vf)
{
    // The bound is worked out from the table, so rows can be appended without touching the test,
    // while moving a row would shift rates. Index 4 gives 30000/1001, about 29.97 grains a second.
    const uint32_t rate = QRX4VideoFormatToFrameRate(vf);
    if (rate < sizeof(kGrainRates) / sizeof(kGrainRates[0]))
        return kGrainRates[rate];
    return {0, 1};
}
}  // namespace

Source::Source(const QString& sourceDescription, const QString& sourceId, ResourceFormat sourceFormat,
               const QString& parentDeviceId, int sourceIndex, int sourceChannel, HWInterface* hwInterface)
    : Resource(ResourceType::Source, sourceFormat, sourceId, sourceDescription, sourceIndex, sourceChannel,
               hwInterface),
      deviceId(parentDeviceId)
{
    if (format == ResourceFormat::Audio) {
        int packetTime = 0;
        hw->getAudioFormat(channel, index, channelCount, packetTime);
    } else if (format == ResourceFormat::Video) {
        videoFormat = hw->getVideoFormat(channel, index);
    }
}

QString Source::registrationBody(int apiVersion)
{
    return registrationBodyFor(ResourceType::Source, apiVersion);
}

QJsonObject Source::toJson(int)
{
    QJsonObject o = baseJson();
    o.insert(QStringLiteral("caps"), QJsonObject());
    o.insert(QStringLiteral("device_id"), deviceId);
    o.insert(QStringLiteral("parents"), QJsonArray());
    o.insert(QStringLiteral("clock_name"), QStringLiteral("clk0"));
    if (format == ResourceFormat::Video) {
        const GrainRate g = grainRateOf(videoFormat);
        QJsonObject rate;
        rate.insert(QStringLiteral("numerator"), g.numerator);
        rate.insert(QStringLiteral("denominator"), g.denominator);
        o.insert(QStringLiteral("grain_rate"), rate);
    } else if (format == ResourceFormat::Audio) {
        QJsonObject left;
        left.insert(QStringLiteral("label"), QStringLiteral("Left audio source channel"));
        left.insert(QStringLiteral("symbol"), QStringLiteral("L"));
        QJsonObject right;
        right.insert(QStringLiteral("label"), QStringLiteral("Right audio source channel"));
        right.insert(QStringLiteral("symbol"), QStringLiteral("R"));
        QJsonArray channels;
        // Channels are listed in left/right pairs: a count of 8 runs this four times and gives
        // eight entries, a count of 0 leaves the array empty.
        for (int pair = 0; pair < channelCount / 2; ++pair) {
            channels.append(left);
            channels.append(right);
        }
        o.insert(QStringLiteral("channels"), channels);
    }
    o.insert(QStringLiteral("format"), Resource::formatUrn(format));
    return o;
}

void Source::readAnswers()
{
    read.label = hw->getDeviceLabel(channel) + QStringLiteral("-Src-") + labelWord(format) + QString::number(index);
    // Starting from the current count makes a source that is not audio compare equal in
    // applyAnswers().
    read.channelCount = channelCount;
    if (format == ResourceFormat::Audio) {
        int packetTime = 0;
        hw->getAudioFormat(channel, index, read.channelCount, packetTime);
    }
    // Audio and anc sources compare the video format of their stream number too.
    read.videoFormat = hw->getVideoFormat(channel, index);
}

bool Source::applyAnswers()
{
    bool changed = storeIfChanged(label, read.label);
    if (read.channelCount != channelCount) {
        channelCount = read.channelCount;
        changed = true;
    }
    if (read.videoFormat != videoFormat) {
        videoFormat = read.videoFormat;
        changed = true;
    }
    // One new version covers all fields that differ in this pass; an unchanged reading keeps the
    // old version.
    if (changed)
        renewVersionAtReadTime();
    return changed;
}
