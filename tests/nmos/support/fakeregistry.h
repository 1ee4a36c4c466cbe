#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class QTcpServer;
class QTcpSocket;

// Scripted Registration APIs on 127.0.0.1 (one ephemeral port per registry),
// served on the calling thread's event loop. It keeps every request with its arrival and
// end times, answers each as the script says (a status and body, or no answer
// at all until the client gives up) and counts every request that arrives,
// on any of its ports, while an earlier one is still unanswered and open.
class FakeRegistry : public QObject {
public:
    struct Request {
        QString method;
        QString path;
        QByteArray body;
        QByteArray contentType;
        int port = 0;           // the registry asked
        qint64 receivedMs = 0;  // since the registry was built
        qint64 endedMs = -1;    // answered or closed by the client; -1 still open
        int status = 0;         // what was answered; 0 none (hung)
        qint64 bodyBytesSent = 0;  // of a streamed answer's body
    };
    struct Answer {
        int status = 201;
        QByteArray body;
        bool hang = false;
        // The body goes in chunks; with `endless`, `body` is sent again and
        // again for as long as the client reads (under a Content-Length of
        // 999999999999 when not chunked).
        bool chunked = false;
        bool endless = false;
        // The answer goes this long after the request came (a slow registry).
        int delayMs = 0;
    };
    using Script = std::function<Answer(const Request& request, int index)>;

    explicit FakeRegistry(Script script, QObject* parent = nullptr);
    ~FakeRegistry() override;

    // Opens one more registry; its port, or 0 when none could be bound.
    int listen();
    void setScript(Script script);

    const QList<Request>& requests() const { return log; }
    // The requests one registry got, in order of arrival.
    QList<Request> requestsTo(int port) const;
    // How many resource registrations (POSTs to .../resource) arrived.
    int resourcePosts() const;
    // "METHOD path" of every request, in order of arrival.
    QStringList lines() const;
    // Requests that arrived while another one was open, with what was open.
    const QStringList& overlaps() const { return overlapped; }
    qint64 elapsedMs() const { return clock.elapsed(); }

    // Runs the event loop until `done` holds or `timeoutMs` passes.
    static bool waitUntil(const std::function<bool()>& done, int timeoutMs);

    // Answers in a few fixed shapes.
    static Answer reply(int status, const QByteArray& body = "{}");
    static Answer hangUp();
    static Answer after(int delayMs, int status, const QByteArray& body = "{}");
    static Answer stream(int status, bool chunked, bool endless, const QByteArray& body);

private:
    struct Connection {
        QByteArray buffer;
        int open = -1;  // index of the request this connection still owes an answer
    };
    void accept(QTcpServer* server);
    void readFrom(QTcpSocket* socket);
    void closed(QTcpSocket* socket);
    void checkOverlap(QTcpSocket* socket, int index);
    void answerStreamed(QTcpSocket* socket, int index, const Answer& a);

    QList<QTcpServer*> servers;
    Script script;
    QElapsedTimer clock;
    QList<Request> log;
    QHash<QTcpSocket*, Connection> connections;
    QStringList overlapped;
};
