#pragma once

#include <QBasicTimer>
#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>

#include "applog/applog.h"

class QTcpSocket;
class QTimerEvent;
class Resource;
class RegistryReply;

// The node's Registration API client: resource registrations and deletions
// to one registry, one request at a time (heartbeats go on their own thread,
// Heartbeat, through a RegistryReply of theirs). A send asked for while a
// request is in flight is dropped without a signal; the caller's own request
// state keeps that from happening. Every result comes back as postSucceeded
// (a 2xx answer) or postFailed (status 0: no HTTP answer at all); an answer
// over kMaxAnswerBytes fails with its status. GUI thread only.
class HttpPost : public QObject {
    Q_OBJECT
public:
    // What the client takes of one answer, its head and its body each. A
    // registration answer is the resource echoed back (the largest the node
    // registers is a few KiB); more is no answer of a registry, and the
    // exchange is aborted as failed.
    static constexpr qint64 kMaxAnswerBytes = 64 * 1024;
    // What the debug log shows of an answer.
    static constexpr int kLoggedAnswerBytes = 4 * 1024;
    // How long the registry has to answer.
    static constexpr int kRegistrationTimeoutMs = 4000;
    static constexpr int kShortTimeoutMs = 2000;  // heartbeat and deletion

    // The single client, created on first call; the application owns it.
    static HttpPost* instance();
    ~HttpPost() override;

    void setRegistry(const QString& host, int port);
    // `version` 12 selects the v1.2 paths, 13 and above v1.3.
    void postResource(Resource* resource, const QString& body, int version);
    void deleteResource(const QString& pluralType, const QString& id, int version);

    // True while a request is in flight.
    bool isBusy() const;

    // "<kind> <format> <index>" of a resource, as the registration logs show it.
    static QString describe(const Resource* resource);
    // Why the last request failed ("status 400", "Connection refused", ...) and the body its
    // answer came with; both read in the result's slot, before the next request.
    const QString& failureReason() const;
    const QByteArray& failureBody() const;
    // The registry's "error" and "debug" of an error answer's body, as one text; the status
    // alone when the body has neither.
    static QString refusalText(int status, const QByteArray& body);

signals:
    void postSucceeded(QString id, int status);
    void postFailed(QString id, int status);

public slots:
    void onFinished(RegistryReply* reply);

private:
    HttpPost() = default;
    // Claims the client for one request; false (nothing to do) while busy.
    bool begin(const QString& requestId);
    // Starts the exchange, logs `didText` and only then starts its time-out,
    // so the time from that line to a time-out is never less than timeoutMs.
    void send(const char* method, const QUrl& url, bool json, const QByteArray& body, int timeoutMs,
              AppLog::Kind didKind, const QString& didText);
};

// One exchange with the registry over a connection of its own: the request,
// then the answer read up to `maxBytes` (head and body each; the socket holds
// no more either) and framed by its Content-Length, its chunks or the peer's
// close. With `identityOnly` it asks for the body as it is and fails an answer
// in any content coding. Finishes once: answered, failed or aborted.
class RegistryReply : public QObject {
    Q_OBJECT
public:
    RegistryReply(const char* method, const QUrl& url, bool json, const QByteArray& body, QObject* parent,
                  qint64 maxBytes = HttpPost::kMaxAnswerBytes, bool identityOnly = false);
    ~RegistryReply() override;
    void start();
    // Ends the exchange as failed, keeping the status when one came.
    void abort();
    // A host name lookup of an exchange (of any thread) has not ended yet: the lookup itself
    // goes on after an abort, on a thread the exit of the application would wait for.
    static bool lookupsRunning();

    bool isRunning() const { return running; }
    // The HTTP status; 0 when no status line came.
    int status() const { return statusCode; }
    // The whole answer arrived and was well formed.
    bool answered() const { return complete; }
    // Why the exchange failed; empty when answered.
    const QString& failure() const { return reason; }
    const QByteArray& body() const { return answerBody; }

signals:
    void finished(RegistryReply* reply);

private:
    void lookUp(const QString& name, quint16 port);
    // Takes back a lookup still queued, once the exchange no longer needs it.
    void dropLookup();
    void readAnswer();
    bool parseHead(int end, int endLength);
    bool takeBody();
    void fail(const QString& why);
    void failOverCap(const QString& why);
    void finish();

    QTcpSocket* socket = nullptr;
    int lookupId = -1;  // the name lookup under way, -1 for none
    QByteArray request;
    QUrl target;
    qint64 cap;
    bool identity;
    bool headOnly = false;  // an answer without a body (204, 304)
    bool running = false;
    bool complete = false;
    bool headDone = false;
    bool chunked = false;
    qint64 length = -1;          // Content-Length; -1 until the close
    qint64 chunkLeft = -1;       // of the current chunk; -1 at a size line
    int statusCode = 0;
    QByteArray input;            // received, not yet taken
    QByteArray answerBody;
    QString reason;
};

// Aborts the exchange it is a child of once its time runs out; the abort ends
// it as failed, with no HTTP status when none came. Goes with the exchange.
class ReplyTimeout : public QObject {
    Q_OBJECT
public:
    ReplyTimeout(RegistryReply* reply, int timeoutMs);

protected:
    void timerEvent(QTimerEvent* e) override;

private:
    QBasicTimer timer;
};
