#pragma once

#include <QString>

#include "nmos/resource.h"
#include "vyxqrx4/src/vocab/qrx4videodefines.h"

// The essence of one stream that a card sends.
class Source : public Resource {
public:
    // `index` is the 1-based stream number, `channel` the card.
    Source(const QString& description, const QString& id, ResourceFormat format, const QString& deviceId, int index,
           int channel, HWInterface* hw);

    QString registrationBody(int version) override;
    bool update() override;
    QJsonObject toJson(int version) override;

private:
    QString deviceId;
    QRX4VideoFormat videoFormat = QRX4_FORMAT_UNKNOWN;
    int channelCount = 0;
};
