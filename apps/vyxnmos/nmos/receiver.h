#pragma once

#include <QString>

#include "nmos/connectable.h"

// One received stream: IS-04 Receiver, its subscription and IS-05 constraints.
class Receiver : public Connectable {
public:
    // `index` is the 1-based stream number, `channel` the card.
    Receiver(const QString& description, const QString& id, ResourceFormat format, const QString& deviceId,
             int index, int channel, HWInterface* hw);

    QJsonObject toJson(int version) override;
};
