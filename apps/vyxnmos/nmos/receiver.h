#pragma once

#include <QList>
#include <QString>

#include "nmos/hwinterface.h"
#include "nmos/resource.h"

class QJsonArray;

// One received stream: IS-04 Receiver, its subscription and IS-05 constraints.
class Receiver : public Resource {
public:
    // `index` is the 1-based stream number, `channel` the card.
    Receiver(const QString& description, const QString& id, ResourceFormat format, const QString& deviceId,
             int index, int channel, HWInterface* hw);

    QString registrationBody(int version) override;
    // One leg object per leg in use; "interface_ip" lists that leg's address.
    QString constraintsJson() override;
    QJsonObject toJson(int version) override;

    // The sender id is kept only while active; renews the version.
    void setSubscription(const QString& senderId, bool active);
    bool isDualPath() const { return dualPath; }

protected:
    void readAnswers() override;
    bool applyAnswers() override;

private:
    QJsonArray bindings() const;

    QString deviceId;
    QList<NetworkInterfaceInfo> interfaces;
    QString subscriptionSenderId;
    bool subscriptionActive = false;
    bool dualPath;
    struct {
        QString label;
        bool dualPath = false;
    } read;
};
