#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include "httpd/httpdhandler.h"

class HttpdRequest;

// What the NMOS handlers share: path segments, log lines, the fixed headers
// and the error and list bodies.
class WebRequestHandler : public HttpdHandler {
public:
    explicit WebRequestHandler(const char* urlPrefix) : HttpdHandler(urlPrefix) {}

    enum class Body { Json, Sdp, None };

    // A version segment as the routes that do not read it skip it: by its
    // length alone.
    static constexpr char kVersionSegment[] = "/v1.3";
    // Bytes of a path literal: how far a handler skips to pass it.
    static constexpr int lengthOf(const char* text)
    {
        int n = 0;
        while (text[n])
            ++n;
        return n;
    }
    // Path with `drop` leading bytes removed, one slash trimmed at each end.
    static QByteArray restOfPath(const char* path, int drop);
    // Split at every "/", empty parts kept; an empty rest gives no segments.
    static QStringList segments(const QByteArray& rest);
    // ["a","b"] with no spaces.
    static QByteArray listBody(const QStringList& items);
    // {"code":N,"debug":null,"error":"..."}
    static QByteArray errorBody(int code, const char* error);

    // "response: %1" with the body indented when it is a JSON object or
    // array. `body` is compact JSON as Qt's writer makes it (every answer the
    // node renders), or any text that starts with neither "{" nor "[".
    static QString responseText(const char* label, const QByteArray& body);
    // Qt's indented form of such compact JSON; "" when it starts with neither.
    static QByteArray indentedCompact(const QByteArray& compact);
    // The body in indented form when it parses as JSON, else `otherwise`.
    static QString indented(const QByteArray& body, const QString& otherwise);
    // Status line, headers, body and (for JSON) a line feed. The output is
    // opened first unless `statusFirst`. Returns true: the request is answered.
    static bool answer(HttpdRequest* request, int code, const QByteArray& body, Body kind,
                       bool statusFirst = false);
    // Reads the whole body into `out`, the bytes as received, for answers
    // that echo them. False when it did not arrive whole (cut for its pace,
    // peer gone, over a limit): `out` is then empty, nothing of it may be
    // acted on, and the connection closes after the answer.
    static bool readBodyBytes(HttpdRequest* request, QByteArray& out);
    // The same decoded as UTF-8; "" when it did not arrive whole.
    static QString readBody(HttpdRequest* request);
    // The text a request gets whose body did not arrive whole.
    static const char kBodyNotWhole[];
};
