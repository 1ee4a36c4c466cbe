/*
 * Decides whether an advertised address and port may be used as a registry, and words the log line
 * for one that may not. The checks run in a fixed order and the first that matches gives the
 * reason; an empty string means none did.
 */
#include "bonjour/registryaddress.h"

#include <QNetworkInterface>

namespace {

bool isBroadcast(const QHostAddress& a)
{
    if (a == QHostAddress(QHostAddress::Broadcast))
        return true;
    for (const QNetworkInterface& i : QNetworkInterface::allInterfaces())
        for (const QNetworkAddressEntry& e : i.addressEntries())
            if (!e.broadcast().isNull() && e.broadcast() == a)
                return true;
    return false;
}

}  // namespace

QString registryAddressRefusal(const QHostAddress& given, int port, bool onLoopback)
{
    QHostAddress address = given;
    bool mapped = false;
    const quint32 v4 = given.toIPv4Address(&mapped);
    if (mapped)
        address = QHostAddress(v4);
    if (address.isNull())
        return QStringLiteral("no address");
    if (port <= 0 || port > 65535)
        return QStringLiteral("port %1").arg(port);
    if (address == QHostAddress(QHostAddress::AnyIPv4) || address == QHostAddress(QHostAddress::AnyIPv6))
        return QStringLiteral("unspecified address");
    if (address.isMulticast())
        return QStringLiteral("multicast address");
    if (isBroadcast(address))
        return QStringLiteral("broadcast address");
    if (address.isLoopback() && !onLoopback)
        return QStringLiteral("loopback address not found on the loopback interface");
    return QString();
}

QString registrySkippedLine(const QString& address, int port, const QString& reason)
{
    return QStringLiteral("skipping registry at %1:%2: %3").arg(address).arg(port).arg(reason);
}
