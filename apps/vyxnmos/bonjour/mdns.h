#pragma once
// The node's mDNS front end: browses for registration services, reports each
// usable registry, and publishes the node's own service with its TXT records.
// One instance per process; everything runs on the GUI thread.

#include "bonjour/qzeroconf.h"

#include <QObject>
#include <QStringList>

class Mdns : public QObject
{
    Q_OBJECT
public:
    // Created on first use, never destroyed.
    static Mdns* instance();

    // Derives the advertised host name and creates a fresh zero-configuration
    // object; every later browse and publication goes through it.
    void setup(const char* serial, const char* model, const char* hostName);
    void browse(const char* serviceType);
    void stopBrowse();
    // Replaces any publication by instance "VYX_NMOS" in domain "local".
    void publish(const char* serviceType, int port, QStringList txtRecords);
    void unpublish();

    // The name derived by the last setup (empty before it).
    static QString advertisedHostName();
    // The zero-configuration object of the last setup, or null.
    QZeroConf* zeroConf() const;

signals:
    void error(const char* text);
    // address is dotted IPv4 text, valid only during the call.
    void foundRegistry(char* address, int port, int pri, int version);

public slots:
    void error(QZeroConf::error_t code);
    void serviceAdded(QZeroConfService service);
    void ipChanged();
    void nameChanged();
    void servicePublished();

private:
    Mdns() = default;
};
