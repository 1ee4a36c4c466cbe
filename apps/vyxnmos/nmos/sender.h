#pragma once

#include <QString>

#include "nmos/connectable.h"

// One transmitted stream: IS-04 Sender, its subscription and IS-05 constraints.
class Sender : public Connectable {
public:
    // `index` is the 1-based stream number, `channel` the card.
    Sender(const QString& description, const QString& id, ResourceFormat format, const QString& deviceId,
           const QString& flowId, int index, int channel, HWInterface* hw);

    QJsonObject toJson(int version) override;
    QString getManifestHref() const { return manifestHref; }

protected:
    void readAnswers() override;
    bool applyOwnAnswers() override;

private:
    void buildManifestHref();

    QString flowId;
    QString hostAddress;
    int httpPort;
    QString manifestHref;
    QString readHostAddress;  // readAnswers' answers, for applyOwnAnswers
    int readHttpPort = 0;
};
