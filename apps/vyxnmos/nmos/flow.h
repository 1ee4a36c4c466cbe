#pragma once

#include <QString>

#include "nmos/resource.h"
#include "vyxqrx4/src/vocab/qrx4videodefines.h"

// How one stream's essence is carried: raster, audio sampling or anc data.
class Flow : public Resource {
public:
    // `index` is the 1-based stream number, `channel` the card.
    Flow(const QString& description, const QString& id, ResourceFormat format, const QString& deviceId,
         const QString& sourceId, int index, int channel, HWInterface* hw);

    QString registrationBody(int version) override;
    QJsonObject toJson(int version) override;

    // The result of the last update: the stream's Sender is renewed with it.
    bool isChanged() const { return changed; }

    // The field-interleaved formats 1080i50/59.94/60, 525i59.94 and 625i50.
    // Segmented-frame formats are not among them.
    static bool isInterlaced(QRX4VideoFormat vf);

protected:
    void readAnswers() override;
    bool applyAnswers() override;

private:
    QString deviceId;
    QString sourceId;
    QRX4VideoFormat videoFormat = QRX4_FORMAT_UNKNOWN;
    bool changed = false;
    struct {
        QString label;
        QRX4VideoFormat videoFormat = QRX4_FORMAT_UNKNOWN;
    } read;
};
