#pragma once

#include <QString>

#include "nmos/resource.h"

// One card as an IS-04 Device, with the two IS-05 control endpoints.
class Device : public Resource {
public:
    // `index` and `channel` are both the card number.
    Device(const QString& description, const QString& id, const QString& nodeId, int index, int channel,
           HWInterface* hw);

    QString registrationBody(int version) override;
    QJsonObject toJson(int version) override;

protected:
    void readAnswers() override;
    bool applyAnswers() override;

private:
    QString nodeId;
    QString hostAddress;
    int httpPort;
    struct {
        QString label;
        QString hostAddress;
        int httpPort = 0;
    } read;
};
