/*
 * Describes the host as JSON and keeps that description in step with the hardware. Refreshing
 * takes two steps: readAnswers collects the hardware's answers in read, then applyAnswers compares
 * them with the published fields, takes over what differs and renews the version. toJson renders
 * the published fields, so new answers show only once applied. The clock is the exception: it is
 * asked for during rendering and takes no part in the comparison.
 */
#include "nmos/node.h"

#include <QJsonArray>

#include "applog/applog.h"

namespace {
// A full grandmaster id: eight two-digit bytes joined by "-".
const int kGrandmasterChars = 23;

// The index may lie one past the end of a list. If the old list has two entries and the new one
// has the same two plus a third, i is 2, and the old side is printed from a default entry instead
// of reading out of range.
QString interfaceText(const QList<NetworkInterfaceInfo>& list, int i)
{
    const NetworkInterfaceInfo e = i < list.size() ? list.at(i) : NetworkInterfaceInfo();
    // The four strings go into one arg call so that they are filled in a single pass; chained
    // calls would also replace a "%3" that happened to stand in a name.
    return QStringLiteral("%1: %2 %3 %4 %5").arg(i).arg(e.name, e.macAddress, e.switchChassisId, e.switchPortId);
}
}  // namespace

// hwInterface is dereferenced here and must not be null. hostAddress is not set, so it stays empty
// until applyAnswers first stores one.
Node::Node(const QString& nodeDescription, const QString& nodeId, const QString& nodeHostName,
           const QList<NetworkInterfaceInfo>& nodeInterfaces, HWInterface* hwInterface)
    : Resource(ResourceType::Node, ResourceFormat::None, nodeId, nodeDescription, 0, 0, hwInterface),
      httpPort(hwInterface->getHttpPort()),
      hostName(nodeHostName),
      interfaces(nodeInterfaces)
{
}

QString Node::registrationBody(int apiVersion)
{
    return registrationBodyFor(ResourceType::Node, apiVersion);
}

QJsonObject Node::clockJson() const
{
    QJsonObject clock;
    clock.insert(QStringLiteral("name"), QStringLiteral("clk0"));
    const QString gm = hw->getPtpGrandmaster();
    // Length alone decides between the two clock forms; a shorter or empty answer gives an
    // internal clock without a gmid.
    if (gm.size() >= kGrandmasterChars) {
        const int colon = gm.indexOf(QLatin1Char(':'));
        clock.insert(QStringLiteral("ref_type"), QStringLiteral("ptp"));
        clock.insert(QStringLiteral("traceable"), true);
        clock.insert(QStringLiteral("version"), QStringLiteral("IEEE1588-2008"));
        // Anything from the first colon on is cut off: an id of 23 characters followed by ":0" has
        // its colon at index 23, and left(23) keeps just the id. Without a colon indexOf gives -1
        // and the whole text is used.
        clock.insert(QStringLiteral("gmid"), colon > 0 ? gm.left(colon) : gm);
        clock.insert(QStringLiteral("locked"), true);
    } else {
        clock.insert(QStringLiteral("ref_type"), QStringLiteral("internal"));
    }
    return clock;
}

QJsonObject Node::toJson(int apiVersion)
{
    // Versions are plain numbers, 12 for v1.2 and 13 for v1.3; the keys guarded by v13 are left
    // out for the older one.
    const bool v13 = apiVersion >= 13;
    QJsonObject o = baseJson();
    o.insert(QStringLiteral("href"), QStringLiteral("http://") + hostAddress + QStringLiteral(":") +
                                         QString::number(httpPort));
    o.insert(QStringLiteral("hostname"), hostName);
    o.insert(QStringLiteral("caps"), QJsonObject());
    o.insert(QStringLiteral("services"), QJsonArray());

    QJsonObject endpoint;
    endpoint.insert(QStringLiteral("host"), hostAddress);
    endpoint.insert(QStringLiteral("protocol"), QStringLiteral("http"));
    endpoint.insert(QStringLiteral("port"), httpPort);
    if (v13)
        endpoint.insert(QStringLiteral("authorization"), false);
    QJsonObject api;
    api.insert(QStringLiteral("versions"), QJsonArray{QStringLiteral("v1.2"), QStringLiteral("v1.3")});
    api.insert(QStringLiteral("endpoints"), QJsonArray{endpoint});
    o.insert(QStringLiteral("api"), api);

    QJsonArray ifaces;
    for (const NetworkInterfaceInfo& info : interfaces) {
        QJsonObject i;
        i.insert(QStringLiteral("chassis_id"), info.macAddress);
        i.insert(QStringLiteral("port_id"), info.macAddress);
        i.insert(QStringLiteral("name"), info.name);
        // Both halves of the switch's identity are needed; with either one empty the whole object
        // is omitted.
        if (v13 && !info.switchChassisId.isEmpty() && !info.switchPortId.isEmpty()) {
            QJsonObject attached;
            attached.insert(QStringLiteral("chassis_id"), info.switchChassisId);
            attached.insert(QStringLiteral("port_id"), info.switchPortId);
            i.insert(QStringLiteral("attached_network_device"), attached);
        }
        ifaces.append(i);
    }
    o.insert(QStringLiteral("interfaces"), ifaces);
    o.insert(QStringLiteral("clocks"), QJsonArray{clockJson()});
    return o;
}

// Writes to read alone, so the published fields keep their old values for applyAnswers to compare
// against.
void Node::readAnswers()
{
    read.hostName = hw->getHostName();
    read.label = hw->getHostName() + QStringLiteral("-Node");
    read.hostAddress = hw->getHostAddress();
    read.httpPort = hw->getHttpPort();
    // The loop below appends, so without this each further read would lengthen the list and look
    // like a change.
    read.interfaces.clear();
    const int cards = hw->getDeviceCount();
    for (int card = 0; card < cards; ++card)
        read.interfaces += hw->getInterfaces(card, 0);
}

// Each field is tested in its own statement, not in one short-circuiting condition, so a single
// call takes over all differences.
bool Node::applyAnswers()
{
    bool changed = false;
    if (storeIfChanged(hostName, read.hostName)) {
        changed = true;
        APP_LOG(AppLog::Debug, QStringLiteral("node changed: host name"));
    }
    if (storeIfChanged(label, read.label)) {
        changed = true;
        APP_LOG(AppLog::Debug, QStringLiteral("node changed: label"));
    }
    if (storeIfChanged(hostAddress, read.hostAddress)) {
        changed = true;
        APP_LOG(AppLog::Debug, QStringLiteral("node changed: ip address"));
    }
    if (storeIfChanged(httpPort, read.httpPort)) {
        changed = true;
        APP_LOG(AppLog::Debug, QStringLiteral("node changed: http port"));
    }

    const QList<NetworkInterfaceInfo>& now = read.interfaces;
    if (now != interfaces) {
        APP_LOG(AppLog::Debug, QStringLiteral("node changed: interfaces"));
        // Finds the first position where the lists differ; if one is the beginning of the other,
        // it stops at the shorter one's size.
        int first = 0;
        while (first < now.size() && first < interfaces.size() && now.at(first) == interfaces.at(first))
            ++first;
        // Must run before the assignment below, while interfaces still holds the old list.
        APP_LOG(AppLog::Debug, interfaceText(interfaces, first));
        APP_LOG(AppLog::Debug, interfaceText(now, first));
        interfaces = now;
        changed = true;
    }

    // Renewed once however many fields changed, and not at all when none did.
    if (changed)
        renewVersionAtReadTime();
    return changed;
}
