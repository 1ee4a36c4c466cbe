#pragma once
// Announces DNS-SD records as another host on the link would: mDNS responses sent from port
// 5353 to 224.0.0.251 over lo, which the namespace's avahi-daemon takes into its cache.

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QString>
#include <QStringList>

struct MdnsRecord {
    QByteArray owner;  // dotted name
    quint16 type = 0;
    QByteArray rdata;
    quint32 ttl = 120;  // 0 withdraws the record
    bool unique = true;  // the cache-flush bit: every type but PTR
};

class MdnsAnnouncer {
public:
    MdnsAnnouncer();
    ~MdnsAnnouncer();
    MdnsAnnouncer(const MdnsAnnouncer&) = delete;
    MdnsAnnouncer& operator=(const MdnsAnnouncer&) = delete;

    // False when the socket could not be made; errorText() says why.
    bool ok() const { return fd >= 0; }
    QString errorText() const { return error; }
    // One response packet with the records as answers.
    bool send(const QList<MdnsRecord>& records);

    // PTR, SRV and TXT of instance `name` of `type` (e.g. "_nmos-register._tcp") in "local",
    // at `host`:`port`, and the host's A record when `address` is given.
    static QList<MdnsRecord> instance(const QString& name, const QString& type, quint16 port, const QString& host,
                                      const QStringList& txt, const QHostAddress& address = QHostAddress(),
                                      quint32 ttl = 120);

    // An instance name as avahi-browse -p writes it, its "\DDD" escapes (a byte in decimal) undone.
    static QString unescapedName(const QString& shown);

private:
    int fd = -1;
    QString error;
};
