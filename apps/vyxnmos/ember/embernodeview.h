#pragma once

#include <QString>
#include <QStringList>

// What the Ember+ provider reads from the node and writes to it. The node
// controller implements it and starts the provider, which knows nothing else
// of the node; "" / false for an unknown id.
class EmberNodeView {
public:
    virtual QStringList getSenderIds() const = 0;
    virtual QStringList getReceiverIds() const = 0;
    virtual bool isVideo(const QString& id) const = 0;
    // The SDP of a sender or receiver.
    virtual QString getTransportFile(const QString& id) const = 0;
    // A consumer's SDP for a receiver: taken only when it passes the checks
    // of an IS-05 transport file; false, nothing changed, when refused.
    virtual bool writeReceiverSdp(const QString& id, const QString& sdp) = 0;
    // The card's identity as the device node shows it.
    virtual void getDeviceInfo(QString& softwareVersion, QString& serialNumber, QString& hardwareName,
                               QString& deviceName) const = 0;

protected:
    ~EmberNodeView() = default;
};
