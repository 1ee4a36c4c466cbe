#pragma once

#include <QList>
#include <QString>

#include "nmos/hwinterface.h"
#include "nmos/resource.h"

// The IS-04 Node: the host, its HTTP API, the cards' ports and the clock.
// Always the first resource of the list, on channel 0.
class Node : public Resource {
public:
    Node(const QString& description, const QString& id, const QString& hostName,
         const QList<NetworkInterfaceInfo>& interfaces, HWInterface* hw);

    QString registrationBody(int version) override;
    QJsonObject toJson(int version) override;

protected:
    void readAnswers() override;
    bool applyAnswers() override;
    // The clock asks the hardware for its grandmaster on every rendering.
    bool rendersLive() const override { return true; }

private:
    QJsonObject clockJson() const;

    QString hostAddress;
    int httpPort;
    QString hostName;
    QList<NetworkInterfaceInfo> interfaces;
    struct {
        QString hostName;
        QString label;
        QString hostAddress;
        int httpPort = 0;
        QList<NetworkInterfaceInfo> interfaces;
    } read;
};
