#include "nmos/sender.h"

#include <QJsonArray>

#include "nmos/flow.h"

Sender::Sender(const QString& senderDescription, const QString& senderId, ResourceFormat senderFormat,
               const QString& parentDeviceId, const QString& streamFlowId, int senderIndex, int senderChannel,
               HWInterface* hwInterface)
    : Resource(ResourceType::Sender, senderFormat, senderId, senderDescription, senderIndex, senderChannel,
               hwInterface),
      deviceId(parentDeviceId),
      flowId(streamFlowId),
      hostAddress(hwInterface->getHostAddress()),
      httpPort(hwInterface->getHttpPort()),
      interfaces(hwInterface->getInterfaces(senderChannel, 2)),
      dualPath(hwInterface->isDualPath(senderChannel, senderIndex, true))
{
    buildManifestHref();
}

void Sender::buildManifestHref()
{
    manifestHref = QStringLiteral("http://") + hostAddress + QString::asprintf(":%d/sdp/", httpPort) + id;
}

QString Sender::registrationBody(int apiVersion)
{
    return registrationBodyFor(ResourceType::Sender, apiVersion);
}

QJsonArray Sender::bindings() const
{
    return bindingNames(interfaces, index, dualPath);
}

QJsonObject Sender::toJson(int)
{
    QJsonObject o = baseJson();
    o.insert(QStringLiteral("flow_id"), flowId);
    o.insert(QStringLiteral("transport"), QStringLiteral("urn:x-nmos:transport:rtp.mcast"));
    o.insert(QStringLiteral("device_id"), deviceId);
    o.insert(QStringLiteral("manifest_href"), manifestHref);
    o.insert(QStringLiteral("interface_bindings"), bindings());
    o.insert(QStringLiteral("subscription"),
             subscriptionJson(QStringLiteral("receiver_id"), subscriptionReceiverId, subscriptionActive));
    return o;
}

QString Sender::constraintsJson()
{
    QJsonObject leg;
    leg.insert(QStringLiteral("destination_ip"), QJsonObject());
    leg.insert(QStringLiteral("source_port"), portRange());
    leg.insert(QStringLiteral("destination_port"), portRange());
    leg.insert(QStringLiteral("rtp_enabled"), QJsonObject());
    return legConstraints(leg, QStringLiteral("source_ip"), dualPath);
}

void Sender::setSubscription(const QString& receiverId, bool active)
{
    subscriptionActive = active;
    subscriptionReceiverId = active ? receiverId : QString();
    setPosted(false);
}

void Sender::readAnswers()
{
    read.label = hw->getDeviceLabel(channel) + QStringLiteral("-Tx") + labelWord(format) + QString::number(index);
    read.hostAddress = hw->getHostAddress();
    read.dualPath = hw->isDualPath(channel, index, true);
}

bool Sender::applyAnswers()
{
    // The Flow is updated first (list order), so its result is this round's.
    const Flow* flow = dynamic_cast<const Flow*>(Resource::findById(flowId));
    bool changed = flow && flow->isChanged();
    changed = storeIfChanged(label, read.label) || changed;
    if (storeIfChanged(hostAddress, read.hostAddress)) {
        buildManifestHref();
        changed = true;
    }
    if (read.dualPath != dualPath) {
        dualPath = read.dualPath;
        changed = true;
    }
    if (changed)
        renewVersionAtReadTime();
    return changed;
}
