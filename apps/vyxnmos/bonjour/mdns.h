#pragma once
// The node's mDNS front end: browses for registration services, reports each
// usable registry, and publishes the node's own service with its TXT records.
// One instance per process, called and reporting on the GUI thread; its dns_sd
// calls run there too unless useThreadOfItsOwn was called.

#include "bonjour/qzeroconf.h"

#include <QObject>
#include <QStringList>

class Mdns : public QObject
{
    Q_OBJECT
public:
    // Created on first use, never destroyed.
    static Mdns* instance();

    // From the next setup on, the dns_sd calls run on a thread of their own: each waits on the
    // daemon over the bus, up to 25 s when it does not answer, and the caller's thread must
    // not wait with them. Before the first setup.
    void useThreadOfItsOwn();
    // Ends that thread once the calls asked before are done; false when it has not ended
    // within boundMs (a call still waits on the daemon), and it is left running then.
    bool endThread(int boundMs);

    // Derives the advertised host name and creates a fresh zero-configuration
    // object; every later browse and publication goes through it.
    void setup(const char* serial, const char* model, const char* hostName);
    void browse(const char* serviceType);
    void stopBrowse();
    // Instances the running browse found are still being resolved or wait for it.
    bool resolving() const;
    // Replaces any publication by instance "VYX_NMOS" in domain "local". When
    // that name is taken on the link the next free one is used, "VYX_NMOS (2)",
    // "VYX_NMOS (3)" ..., and kept for later publications.
    void publish(const char* serviceType, int port, QStringList txtRecords);
    void unpublish();
    // The instance name the node publishes under.
    static QString instanceName();

    // True for the error text of a browse that failed (the others are the
    // publication's).
    static bool isBrowseFailure(const char* text);

    // The name derived by the last setup (empty before it).
    static QString advertisedHostName();
    // The zero-configuration object of the last setup, or null.
    QZeroConf* zeroConf() const;

signals:
    void error(const char* text);
    // address is dotted IPv4 text, valid only during the call.
    void foundRegistry(char* address, int port, int pri, int version);
    // A registry reported by foundRegistry was withdrawn.
    void registryWithdrawn(char* address, int port);

public slots:
    void error(QZeroConf::error_t code);
    void serviceAdded(QZeroConfService service);
    void serviceRemoved(QZeroConfService service);
    void ipChanged();
    void nameChanged();
    void servicePublished();

private:
    Mdns() = default;
};
