/*
 * Builds the JSON that senders and receivers have in common and keeps the values behind it up to
 * date. The Role supplies the member names and flags that differ, so the code has no branch on the
 * kind. A refresh takes two steps: readAnswers fills `read`, and applyAnswers then moves changed
 * values into the members.
 */
#include "nmos/connectable.h"

#include <QJsonArray>

namespace {

QJsonObject portRange()
{
    QJsonObject o;
    o.insert(QStringLiteral("maximum"), 50000);
    o.insert(QStringLiteral("minimum"), 5000);
    return o;
}

}  // namespace

// The role is kept by reference and must outlive this object. The port list is fetched once, here,
// while dualPath is asked again by readAnswers.
Connectable::Connectable(const Role& connectableRole, ResourceFormat connectableFormat, const QString& connectableId,
                         const QString& connectableDescription, const QString& parentDeviceId, int streamIndex,
                         int streamChannel, HWInterface* hwInterface)
    : Resource(connectableRole.type, connectableFormat, connectableId, connectableDescription, streamIndex,
               streamChannel, hwInterface),
      role(connectableRole),
      deviceId(parentDeviceId),
      interfaces(hwInterface->getInterfaces(streamChannel, connectableRole.portOrder)),
      dualPath(hwInterface->isDualPath(streamChannel, streamIndex, connectableRole.transmit))
{
}

QString Connectable::registrationBody(int apiVersion)
{
    return registrationBodyFor(role.type, apiVersion);
}

QJsonArray Connectable::bindings() const
{
    // Stream 3 gives first = 1, so the second port leads; with dual path, 1 - 1 = 0 adds the first
    // port after it.
    const int first = index <= 2 ? 0 : 1;
    QJsonArray names;
    // A card with fewer ports than expected gives a shorter or empty list, not a read past its
    // end.
    if (first < interfaces.size())
        names.append(interfaces.at(first).name);
    if (dualPath && 1 - first < interfaces.size())
        names.append(interfaces.at(1 - first).name);
    return names;
}

QJsonObject Connectable::connectableJson() const
{
    QJsonObject o = baseJson();
    o.insert(QStringLiteral("device_id"), deviceId);
    o.insert(QStringLiteral("transport"), QStringLiteral("urn:x-nmos:transport:rtp.mcast"));
    o.insert(QStringLiteral("interface_bindings"), bindings());
    QJsonObject subscription;
    // Without a peer the member is still present, as null rather than an empty string.
    subscription.insert(QLatin1String(role.peerKey),
                        subscriptionPeerId.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(subscriptionPeerId));
    subscription.insert(QStringLiteral("active"), subscriptionActive);
    o.insert(QStringLiteral("subscription"), subscription);
    return o;
}

QString Connectable::constraintsJson()
{
    QJsonObject leg;
    for (const char* key : role.openKeys)
        if (key)
            leg.insert(QLatin1String(key), QJsonObject());
    for (const char* key : role.portKeys)
        if (key)
            leg.insert(QLatin1String(key), portRange());
    QJsonArray legs;
    // One object serves both legs: append takes a copy, and the next insert replaces the address
    // under the same key.
    for (int i = 0; i < (dualPath ? 2 : 1); ++i) {
        // The address each leg really has: what a controller sends back.
        leg.insert(QLatin1String(role.addressKey),
                   QJsonObject{{QStringLiteral("enum"), QJsonArray{hw->getSfpAddress(channel, int(format), index, i)}}});
        legs.append(leg);
    }
    return compactJson(legs);
}

void Connectable::setSubscription(const QString& peerId, bool active)
{
    subscriptionActive = active;
    subscriptionPeerId = active ? peerId : QString();
    setPosted(false);
}

void Connectable::readAnswers()
{
    read.label = hw->getDeviceLabel(channel) + QLatin1String(role.labelTag) + labelWord(format) +
                 QString::number(index);
    read.dualPath = hw->isDualPath(channel, index, role.transmit);
}

bool Connectable::applyAnswers()
{
    bool changed = applyOwnAnswers();
    // The store stands left of || so that it runs even after an earlier change; the other way
    // round, short-circuiting would skip it.
    changed = storeIfChanged(label, read.label) || changed;
    changed = storeIfChanged(dualPath, read.dualPath) || changed;
    if (changed)
        renewVersionAtReadTime();
    return changed;
}
