#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>

#include <functional>

// A raw HTTP/1.x exchange with a server on 127.0.0.1, for the API tests.
struct WebResponse {
    bool ok = false;              // a whole response arrived
    QByteArray statusLine;        // "HTTP/1.1 200 OK"
    int status = 0;
    QList<QPair<QByteArray, QByteArray>> headers;  // in arrival order
    QByteArray body;              // chunked coding removed
    QByteArray raw;

    QByteArray header(const QByteArray& name) const;
    // Names of the headers the handlers add (server's own ones dropped).
    QList<QByteArray> handlerHeaderNames() const;
};

// Sends `request` as given and reads one response until the server closes or
// the response is complete. `request` should ask for "Connection: close".
// `timeoutMs` is how long to wait for the answer, not a bound on the server:
// under ThreadSanitizer on a busy machine an answer can take several seconds.
// With `endWrites` the client ends its side once the request is sent: a body
// shorter than its Content-Length then never arrives whole.
WebResponse webExchange(int port, const QByteArray& request, int timeoutMs = 30000, bool endWrites = false);
// Sends `head` and, only once the server answered "100 Continue" (kept in
// `interim`), `body`; the final answer as webExchange reads it. Without a 100
// the first answer is the final one and `body` is never sent.
WebResponse webExchangeAfterContinue(int port, const QByteArray& head, const QByteArray& body,
                                     QByteArray* interim, int timeoutMs = 30000);
// GET/PATCH/... with HTTP/1.1 and Connection: close.
QByteArray webRequest(const QByteArray& method, const QByteArray& path, const QByteArray& body = QByteArray());

// Runs `work` on a plain thread while the calling (GUI) thread keeps serving
// its Qt events, as the node's blocking queued calls need.
void runWhileServingEvents(const std::function<void()>& work);
