#pragma once

#include <QBasicTimer>
#include <QObject>
#include <QString>

#include <functional>

class QNetworkAccessManager;
class QNetworkReply;
class QTimerEvent;
class Resource;

// The node's Registration API client: resource registrations, heartbeats and
// deletions to one registry, one request at a time. A send asked for while a
// request is in flight is dropped without a signal; the caller's own request
// state keeps that from happening. Every result comes back as postSucceeded
// or postFailed (status 0: no HTTP answer at all). GUI thread only.
class HttpPost : public QObject {
    Q_OBJECT
public:
    // The single client, created on first call; the application owns it, so it
    // ends (and its network thread with it) before the process's statics do.
    static HttpPost* instance();
    ~HttpPost() override;

    // How long the registry has to answer.
    static constexpr int kRegistrationTimeoutMs = 4000;
    static constexpr int kShortTimeoutMs = 2000;  // heartbeat and deletion

    // A manager fit to send on: `manager` itself, or, when it is null or
    // reports the network as not accessible (a manager that once saw no
    // network keeps refusing), a new child of `owner` put in its place and
    // handed to `made` first. Nothing may be in flight on the old one.
    static QNetworkAccessManager* usableManager(QNetworkAccessManager*& manager, QObject* owner,
                                                const std::function<void(QNetworkAccessManager*)>& made);

    void setRegistry(const QString& host, int port);
    // `version` 12 selects the v1.2 paths, 13 and above v1.3.
    void postResource(Resource* resource, const QString& body, int version);
    void postHeartbeat(Resource* node, int version);
    void deleteResource(const QString& pluralType, const QString& id, int version);

    // True while a request is in flight.
    bool isBusy() const;

    // "<kind> <format> <index>" of a resource, as the registration logs show it.
    static QString describe(const Resource* resource);

signals:
    void postSucceeded(QString id, int status);
    void postFailed(QString id, int status);

public slots:
    void onFinished(QNetworkReply* reply);

private:
    HttpPost() = default;
    // Claims the client for one request; false (nothing to do) while busy.
    bool begin(const QString& requestId);
    QNetworkAccessManager* manager();
};

// Aborts the reply it is a child of once its time runs out; the abort ends
// the reply with an error and no HTTP status. Goes with the reply.
class ReplyTimeout : public QObject {
    Q_OBJECT
public:
    ReplyTimeout(QNetworkReply* reply, int timeoutMs);

protected:
    void timerEvent(QTimerEvent* e) override;

private:
    QBasicTimer timer;
};
