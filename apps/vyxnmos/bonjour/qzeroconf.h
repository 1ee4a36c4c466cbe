#pragma once
// A small mDNS service publisher and browser over the dns_sd API (Avahi's
// compatibility library here). Every request is driven from the Qt event loop
// through a socket notifier on the request's descriptor, never by blocking.

#include "bonjour/qzeroconfservice.h"

#include <QAbstractSocket>
#include <QByteArray>
#include <QList>
#include <QHash>
#include <QObject>
#include <QString>
#include <QTimer>

#include <atomic>
#include <cstdint>
#include <functional>

class QZeroConfRequest;

class QZeroConf : public QObject
{
    Q_OBJECT
public:
    enum error_t {
        noError = 0,
        serviceRegistrationFailed = -1,
        serviceNameCollision = -2,
        browserFailed = -3,
    };
    Q_ENUM(error_t)

    explicit QZeroConf(QObject* parent = nullptr);
    ~QZeroConf() override;

    // Publication: TXT records are added one whole "key=value" text each and
    // go out with the next startServicePublish.
    void startServicePublish(const char* name, const char* type, const char* domain, quint16 port);
    void stopServicePublish();
    bool publishExists() const;
    void addServiceTxtRecord(const QString& record);
    void clearServiceTxtRecords();

    // Browsing resolves every instance found to its IPv4 address before it is
    // reported; only IPv4 is supported. Each dns_sd request costs the compat
    // library a thread and a bus connection, so at most kMaxResolvesInFlight
    // run at once, each for at most kResolveTimeoutMs; the other instances
    // wait their turn, once each. An instance's TXT record comes first (the
    // daemon mostly has it cached); the resolves, which wait for an address
    // that may never come, go in the order the rank function gives to the
    // TXT records (lowest first; unset: as found).
    void startBrowser(const QString& type,
                      QAbstractSocket::NetworkLayerProtocol protocol = QAbstractSocket::IPv4Protocol);
    void stopBrowser();
    bool browserExists() const;
    void setAddressRank(std::function<int(const QMap<QByteArray, QByteArray>& txt)> rank);

    static constexpr int kMaxResolvesInFlight = 8;
    // A record the daemon has cached answers at once and a responder on the
    // link within a second; one that never comes must not hold its place.
    static constexpr int kResolveTimeoutMs = 3000;
    // Tests only: the time-out of each resolve step started from now on.
    void setResolveTimeoutForTest(int ms) { m_resolveTimeoutMs = ms; }
    // Resolve and address steps running, and instances waiting for one.
    int resolvesInFlight() const { return m_resolves.size(); }
    int resolvesWaiting() const { return m_waiting.size() + m_ranked.size() + m_awaitingAddress.size(); }
    // Their sum as of the object's last event: safe to read from any thread.
    int resolvesPending() const { return m_pending.load(); }

    // The TXT rdata the next publication will carry (length-prefixed strings).
    QByteArray txtRecordData() const;

signals:
    void error(QZeroConf::error_t);
    void serviceAdded(QZeroConfService);
    // An instance reported by serviceAdded was withdrawn.
    void serviceRemoved(QZeroConfService);
    void servicePublished();
    // The daemon published under another name than asked (its own choice after a collision
    // once established).
    void servicePublishedAs(QString name);

private:
    friend class QZeroConfRequest;
    void requestFailed(QZeroConfRequest* request, int code);
    void resolved(QZeroConfRequest* request);
    struct Instance {
        uint32_t interfaceIndex = 0;
        QString name;
        QByteArray type;
        QByteArray domain;
        QString key() const;
    };
    void found(const Instance& instance);
    void withdrawn(const Instance& instance);
    // Starts waiting steps while there is room: the address steps of resolved
    // instances, then the resolves by rank, in at most half the room while TXT
    // records wait; TXT records in the rest.
    void startWaiting();
    void startText(const Instance& instance);
    void startResolve(QZeroConfRequest* request);
    void startAddress(QZeroConfRequest* request);
    // Runs a request just made with dns_sd result `err`, or drops it.
    void track(QZeroConfRequest* request, int err);
    void expireResolves();
    void dropResolves();

    QList<QByteArray> m_txt;
    QString m_publishedName;
    QZeroConfRequest* m_publish = nullptr;
    QZeroConfRequest* m_browse = nullptr;
    QList<QZeroConfRequest*> m_resolves;         // resolve and address steps running
    QList<Instance> m_waiting;                   // found, their TXT record not yet asked for
    QList<QZeroConfRequest*> m_ranked;           // TXT known, waiting to resolve, best rank first
    QList<QZeroConfRequest*> m_awaitingAddress;  // resolved, waiting for their address step
    QHash<QString, QZeroConfService> m_reported;  // by instance key, since the browse started
    std::function<int(const QMap<QByteArray, QByteArray>&)> m_rank;
    int m_resolveTimeoutMs = kResolveTimeoutMs;
    QTimer m_expiry;
    quint64 m_browseGeneration = 0;       // bumped by every stop: stale results are dropped
    std::atomic<int> m_pending{0};
};

Q_DECLARE_METATYPE(QZeroConf::error_t)
