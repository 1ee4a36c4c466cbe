#pragma once
// Unicast DNS-SD browse for NMOS registries: PTR, then SRV and TXT of each
// instance, then A of its host, asked of every configured DNS server over
// UDP port 53 with datagrams of our own. Runs in a thread of its own
// (process() blocks it, polling once a second) and reports by queued signals.
// Its owner ends it early with requestInterruption() and quit() on that
// thread: what is still asked is then dropped, and finished() follows.

#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class QUdpSocket;

struct DnsServer
{
    QString address;             // as configured
    QUdpSocket* socket = nullptr;  // made by process(), child of the query
};

struct DnsQueryRecord
{
    QString service;    // PTR name: the type, alone or with "." and a search domain
    QString instance;   // from the PTR answer; asked in SRV and TXT queries
    QString hostName;   // SRV target; asked in the A query
    QString address;    // from the A answer
    quint16 port = 0;
    quint16 version = 0;     // 12, 13, or 0 for none
    quint16 priority = 200;  // "pri", 200 when absent
    qint32 type = 12;        // asked next: 12 PTR, 33 SRV, 16 TXT, 1 A
    qint32 id = 0;
    qint32 sent = 0;         // 0: to be sent in the next pass
    qint32 state = 0;        // 0 new, 100 sent, 101 failed, 102 done
    qint64 deadline = 0;     // ms since the epoch; 0 until first sent
    DnsServer* server = nullptr;
};

class DnsQuery : public QObject
{
    Q_OBJECT
public:
    enum State { StateNew = 0, StateSent = 100, StateFailed = 101, StateDone = 102 };

    DnsQuery();
    ~DnsQuery() override;

    // Adds one PTR query per server for the type alone and for the type in
    // each search domain. False when no DNS server is configured.
    bool addQuery(const QString& serviceType);

    // Reads the name servers and search domains: "nameserver", "search" and
    // "domain" lines of the resolver file ($VYX_RESOLV_CONF, else /etc/resolv.conf).
    void loadConfiguration();

    // Handles one datagram received from `from`:`fromPort`. Only a reply
    // (QR set) from the asked server's port 53 with a pending query's id and
    // that query's question (name, type, class) is taken, and of its records
    // only those of the type asked; anything else, malformed included, is
    // dropped without reading past its end and changes nothing.
    void parseAnswer(const QByteArray& datagram, const QHostAddress& from, quint16 fromPort);

    // The resolver file ($VYX_RESOLV_CONF, else /etc/resolv.conf), read without blocking: only
    // a regular file of at most kMaxResolverFileBytes. Missing gives the empty text. Refused
    // gives the empty text too and an Error: line naming the file, once for each new reason.
    static QByteArray readResolverFile();
    static const int kMaxResolverFileBytes = 256 * 1024;

    // Builds the query datagram of a name and type (empty when the name
    // cannot be encoded: a label over 63 bytes or over 2048 bytes in all).
    static QByteArray buildQuery(quint16 id, const QString& name, int type);

    // Tests only: the time-out of each question sent from now on, by every
    // query (2 s unless set). Returns the one it replaces.
    static qint64 setQueryTimeoutForTest(qint64 ms);

    const QList<DnsServer*>& serverList() const { return servers; }
    const QStringList& searchDomainList() const { return searchDomains; }
    const QList<DnsQueryRecord*>& queryList() const { return queries; }

signals:
    void browseSucceeded(QString addr, int port, int pri, int version);
    void browseFailed(QString errMsg);
    void finished();

public slots:
    void process();

private:
    void sendQuery(DnsQueryRecord* record);
    // Emits browseSucceeded for the record at `address`, unless that is no
    // place for a registry (logged then, and the record failed).
    void report(DnsQueryRecord* record, const QString& address);
    void clearQueries();

    QList<DnsServer*> servers;
    QStringList searchDomains;
    QList<DnsQueryRecord*> queries;
    bool configured = false;
    qint32 lastId = 0;  // the id drawn last; ids are random, unique among queries in flight
};
