#pragma once
// Whether an address that DNS-SD advertises for a registry may be one. Any
// host on the link may advertise; what it names must still be somewhere the
// node can register, and not a service of the node's own host by accident.

#include <QHostAddress>
#include <QString>

// Why `address`:`port` cannot be a registry, "" when it may be. `onLoopback`:
// the service was found on the loopback interface (mDNS), or asked of a DNS
// server there (unicast): only then is a loopback address the same host's
// registry and not a redirection to the node's own.
QString registryAddressRefusal(const QHostAddress& address, int port, bool onLoopback);

// The log line of a refused registry.
QString registrySkippedLine(const QString& address, int port, const QString& reason);
