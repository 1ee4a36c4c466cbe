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
    QJsonObject toJson(int version) override;

protected:
    void readAnswers() override;
    bool applyAnswers() override;

private:
    QString deviceId;
    QRX4VideoFormat videoFormat = QRX4_FORMAT_UNKNOWN;
    int channelCount = 0;
    struct {
        QString label;
        int channelCount = 0;
        QRX4VideoFormat videoFormat = QRX4_FORMAT_UNKNOWN;
    } read;
};
