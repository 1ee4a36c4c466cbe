#include "nmos/receiver.h"

#include <QJsonArray>

Receiver::Receiver(const QString& receiverDescription, const QString& receiverId, ResourceFormat receiverFormat,
                   const QString& parentDeviceId, int receiverIndex, int receiverChannel, HWInterface* hwInterface)
    : Resource(ResourceType::Receiver, receiverFormat, receiverId, receiverDescription, receiverIndex,
               receiverChannel, hwInterface),
      deviceId(parentDeviceId),
      interfaces(hwInterface->getInterfaces(receiverChannel, 3)),
      dualPath(hwInterface->isDualPath(receiverChannel, receiverIndex, false))
{
}

QString Receiver::registrationBody(int apiVersion)
{
    return registrationBodyFor(ResourceType::Receiver, apiVersion);
}

QJsonArray Receiver::bindings() const
{
    return bindingNames(interfaces, index, dualPath);
}

QJsonObject Receiver::toJson(int)
{
    QJsonObject o = baseJson();
    o.insert(QStringLiteral("device_id"), deviceId);
    o.insert(QStringLiteral("transport"), QStringLiteral("urn:x-nmos:transport:rtp.mcast"));
    o.insert(QStringLiteral("interface_bindings"), bindings());
    o.insert(QStringLiteral("subscription"),
             subscriptionJson(QStringLiteral("sender_id"), subscriptionSenderId, subscriptionActive));
    QJsonArray mediaTypes;
    switch (format) {
    case ResourceFormat::Video:
        mediaTypes.append(QStringLiteral("video/raw"));
        break;
    case ResourceFormat::Audio:
        mediaTypes.append(QStringLiteral("audio/L24"));
        break;
    case ResourceFormat::Anc:
        mediaTypes.append(QStringLiteral("video/smpte291"));
        break;
    default:
        break;
    }
    QJsonObject caps;
    caps.insert(QStringLiteral("media_types"), mediaTypes);
    o.insert(QStringLiteral("caps"), caps);
    if (!mediaTypes.isEmpty())
        o.insert(QStringLiteral("format"), Resource::formatUrn(format));
    return o;
}

QString Receiver::constraintsJson()
{
    QJsonObject leg;
    leg.insert(QStringLiteral("source_ip"), QJsonObject());
    leg.insert(QStringLiteral("multicast_ip"), QJsonObject());
    leg.insert(QStringLiteral("destination_port"), portRange());
    leg.insert(QStringLiteral("rtp_enabled"), QJsonObject());
    return legConstraints(leg, QStringLiteral("interface_ip"), dualPath);
}

void Receiver::setSubscription(const QString& senderId, bool active)
{
    subscriptionActive = active;
    subscriptionSenderId = active ? senderId : QString();
    setPosted(false);
}

void Receiver::readAnswers()
{
    read.label = hw->getDeviceLabel(channel) + QStringLiteral("-Rx") + labelWord(format) + QString::number(index);
    read.dualPath = hw->isDualPath(channel, index, false);
}

bool Receiver::applyAnswers()
{
    bool changed = storeIfChanged(label, read.label);
    if (read.dualPath != dualPath) {
        dualPath = read.dualPath;
        changed = true;
    }
    if (changed)
        renewVersionAtReadTime();
    return changed;
}
