#pragma once

#include <QList>
#include <QString>

#include "nmos/hwinterface.h"
#include "nmos/resource.h"

class QJsonArray;

// One transmitted stream: IS-04 Sender, its subscription and IS-05 constraints.
class Sender : public Resource {
public:
    // `index` is the 1-based stream number, `channel` the card.
    Sender(const QString& description, const QString& id, ResourceFormat format, const QString& deviceId,
           const QString& flowId, int index, int channel, HWInterface* hw);

    QString registrationBody(int version) override;
    // One leg object per leg in use; "source_ip" lists that leg's address.
    QString constraintsJson() override;
    QJsonObject toJson(int version) override;

    // The receiver id is kept only while active; renews the version.
    void setSubscription(const QString& receiverId, bool active);
    QString getManifestHref() const { return manifestHref; }
    bool isDualPath() const { return dualPath; }

protected:
    void readAnswers() override;
    bool applyAnswers() override;

private:
    QJsonArray bindings() const;
    void buildManifestHref();

    QString deviceId;
    QString flowId;
    QString hostAddress;
    int httpPort;
    QList<NetworkInterfaceInfo> interfaces;
    QString manifestHref;
    bool dualPath;
    bool subscriptionActive = false;
    QString subscriptionReceiverId;
    struct {
        QString label;
        QString hostAddress;
        bool dualPath = false;
    } read;
};
