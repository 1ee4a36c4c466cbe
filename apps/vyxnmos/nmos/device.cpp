/*
 * Describes one card as a device in JSON, with links to its connection API. The stream ids are
 * gathered from the shared resource list on each toJson call, so the device keeps no list of its
 * own to update. Label, host and port are refreshed in two steps, by readAnswers into `read` and
 * by applyAnswers into the members that toJson uses.
 */
#include "nmos/device.h"

#include <QJsonArray>

#include "nmos/connectionrequesthandler.h"
#include "nmos/hwinterface.h"

// Asks the hardware for the port but not the host; hostAddress stays empty until a first
// readAnswers and applyAnswers.
Device::Device(const QString& deviceDescription, const QString& deviceId, const QString& parentNodeId,
               int deviceIndex, int deviceChannel, HWInterface* hwInterface)
    : Resource(ResourceType::Device, ResourceFormat::None, deviceId, deviceDescription, deviceIndex, deviceChannel,
               hwInterface),
      nodeId(parentNodeId),
      httpPort(hwInterface->getHttpPort())
{
}

QString Device::registrationBody(int apiVersion)
{
    return registrationBodyFor(ResourceType::Device, apiVersion);
}

QJsonObject Device::toJson(int apiVersion)
{
    // Only this card's streams: a controller must not see another card's
    // senders under this device.
    QJsonArray kinds[4];
    // The position in this array is also the position in kinds, and the inserts below rely on it:
    // 0 senders, 1 receivers, 2 sources, 3 flows.
    const ResourceType order[4] = {ResourceType::Sender, ResourceType::Receiver, ResourceType::Source,
                                   ResourceType::Flow};
    for (Resource* r : Resource::all()) {
        if (r->getChannel() != channel)
            continue;
        for (int k = 0; k < 4; ++k) {
            // Other types, such as the device itself, match no entry and are left out.
            if (r->getType() == order[k])
                kinds[k].append(r->getId());
        }
    }

    QJsonArray controls;
    const char* const versions[2] = {"v1.0", "v1.1"};
    for (const char* v : versions) {
        QJsonObject c;
        // kPrefix brings its own leading slash, so none stands before %3: port 8080 and v1.1 end
        // in ":8080/x-nmos/connection/v1.1/".
        c.insert(QStringLiteral("href"), QStringLiteral("http://%1:%2%3/%4/")
                                             .arg(hostAddress)
                                             .arg(httpPort)
                                             .arg(QLatin1String(ConnectionRequestHandler::kPrefix), QLatin1String(v)));
        c.insert(QStringLiteral("type"), QStringLiteral("urn:x-nmos:control:sr-ctrl/") + QLatin1String(v));
        if (apiVersion >= 13)
            c.insert(QStringLiteral("authorization"), false);
        controls.append(c);
    }

    QJsonObject o = baseJson();
    o.insert(QStringLiteral("type"), QStringLiteral("urn:x-nmos:device:pipeline"));
    o.insert(QStringLiteral("node_id"), nodeId);
    o.insert(QStringLiteral("senders"), kinds[0]);
    o.insert(QStringLiteral("receivers"), kinds[1]);
    o.insert(QStringLiteral("sources"), kinds[2]);
    o.insert(QStringLiteral("flows"), kinds[3]);
    o.insert(QStringLiteral("controls"), controls);
    return o;
}

void Device::readAnswers()
{
    // The label counts from 1 although the index is the 0-based card number.
    read.label = hw->getDeviceLabel(channel) + QStringLiteral("-Device") + QString::number(index + 1);
    read.hostAddress = hw->getHostAddress();
    read.httpPort = hw->getHttpPort();
}

bool Device::applyAnswers()
{
    bool changed = storeIfChanged(label, read.label);
    // The store comes before ||, so an earlier change does not keep the remaining values from
    // being stored.
    changed = storeIfChanged(hostAddress, read.hostAddress) || changed;
    changed = storeIfChanged(httpPort, read.httpPort) || changed;
    if (changed)
        renewVersionAtReadTime();
    return changed;
}
