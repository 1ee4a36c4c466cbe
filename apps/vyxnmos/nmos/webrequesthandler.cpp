#include "nmos/webrequesthandler.h"

#include <QJsonDocument>

#include <cstring>

#include "httpd/httpd.h"
#include "httpd/httpddynamicoutput.h"
#include "httpd/httpdfifo.h"
#include "httpd/httpdrequest.h"
#include "nmos/patchcheck.h"
#include "nmos/webserver.h"

namespace {

// The JSON and SDP answers carry all of these; the OPTIONS answer drops the first.
const char* const kCorsHeaders[][2] = {
    {"Access-Control-Allow-Origin", "*"},
    {"Access-Control-Allow-Methods", "GET, PUT, POST, HEAD, OPTIONS, PATCH, DELETE"},
    {"Access-Control-Allow-Headers", "Content-Type, Accept"},
    {"Access-Control-Max-Age", "3600"},
};

void writeStatus(HttpdRequest* request, int code)
{
    // The server's 200 path and the bare status line of the other codes: an
    // error answer here has its own JSON body, never the HTML page.
    if (code == 200)
        request->server->sendStatus(request, 200);
    else
        request->sendStatus(code);
}

void indentBy(QByteArray& out, int depth)
{
    out.append(4 * depth, ' ');
}

}  // namespace

QByteArray WebRequestHandler::restOfPath(const char* path, int drop)
{
    const size_t length = strlen(path);
    QByteArray rest = size_t(drop) < length ? QByteArray(path + drop, int(length - drop)) : QByteArray();
    WebServer::trimSlashes(rest);
    return rest;
}

QStringList WebRequestHandler::segments(const QByteArray& rest)
{
    QStringList out;
    if (rest.isEmpty())
        return out;
    for (const QByteArray& part : rest.split('/'))
        out.append(QString::fromUtf8(part));
    return out;
}

QByteArray WebRequestHandler::listBody(const QStringList& items)
{
    QByteArray body("[");
    for (int i = 0; i < items.size(); ++i) {
        if (i)
            body += ',';
        body += '"';
        body += items[i].toUtf8();
        body += '"';
    }
    body += ']';
    return body;
}

QByteArray WebRequestHandler::errorBody(int code, const char* error)
{
    return QByteArray("{\"code\":") + QByteArray::number(code) + ",\"debug\":null,\"error\":\"" + error + "\"}";
}

QString WebRequestHandler::indented(const QByteArray& body, const QString& otherwise)
{
    // Qt's reader leaks on a repeated member name: such a body is not shown.
    if (!PatchCheck::bodyError(body).isEmpty())
        return otherwise;
    const QJsonDocument doc = QJsonDocument::fromJson(body);
    if (doc.isObject() || doc.isArray())
        return QString::fromUtf8(doc.toJson(QJsonDocument::Indented));
    return otherwise;
}

QByteArray WebRequestHandler::indentedCompact(const QByteArray& compact)
{
    // Only white space is added, where Qt's indented writer puts it, so the
    // result is what parsing and writing the text again would give.
    if (compact.isEmpty() || (compact[0] != '{' && compact[0] != '['))
        return QByteArray();
    QByteArray out;
    out.reserve(compact.size() * 2 + 2);
    const char* p = compact.constData();
    const int n = compact.size();
    int depth = 0;
    bool inString = false;
    for (int i = 0; i < n; ++i) {
        const char c = p[i];
        if (inString) {
            out += c;
            if (c == '\\' && i + 1 < n)
                out += p[++i];
            else if (c == '"')
                inString = false;
            continue;
        }
        switch (c) {
        case '{':
        case '[':
            out += c;
            out += '\n';
            if (i + 1 < n && (p[i + 1] == '}' || p[i + 1] == ']')) {
                // Empty: the closing bracket alone on the next line.
                indentBy(out, depth);
                out += p[++i];
            } else {
                indentBy(out, ++depth);
            }
            break;
        case '}':
        case ']':
            out += '\n';
            indentBy(out, --depth);
            out += c;
            break;
        case ',':
            out += ",\n";
            indentBy(out, depth);
            break;
        case ':':
            out += ": ";
            break;
        default:
            out += c;
            inString = c == '"';
            break;
        }
    }
    out += '\n';
    return out;
}

QString WebRequestHandler::responseText(const char* label, const QByteArray& body)
{
    // The node's own compact answers: indented without being parsed again.
    const QByteArray shown = indentedCompact(body);
    return QString::fromLatin1(label).arg(QString::fromUtf8(shown.isEmpty() ? body : shown));
}

bool WebRequestHandler::answer(HttpdRequest* request, int code, const QByteArray& body, Body kind,
                               bool statusFirst)
{
    if (statusFirst)
        request->sendStatus(code);
    HttpdDynamicOutput out(request);
    if (!statusFirst)
        writeStatus(request, code);
    if (kind != Body::None)
        out.addHeader("Cache-Control", "no-cache");
    for (const auto& header : kCorsHeaders)
        out.addHeader(header[0], header[1]);
    if (kind != Body::None)
        out.addHeader("Content-Type", kind == Body::Sdp ? "application/sdp" : "application/json");
    out.endHeaders();
    if (!body.isEmpty())
        out.body()->write(size_t(body.size()), body.constData());
    if (kind == Body::Json)
        out.body()->write(1, "\n");
    out.finish();
    return true;
}

const char WebRequestHandler::kBodyNotWhole[] = "the request body did not arrive whole";

bool WebRequestHandler::readBodyBytes(HttpdRequest* request, QByteArray& out)
{
    out.clear();
    HttpdFifo fifo(0, HttpdFifo::kNoMaximum);
    // No wait of its own: the server's body pace bounds every wait. A cut
    // body may still parse (a JSON object followed by the missing padding),
    // so what arrived of it is never used.
    if (request->readBody(&fifo, -1) != kHttpdOk)
        return false;
    if (fifo.count())
        out = QByteArray(fifo.data(), int(fifo.count()));
    return true;
}

QString WebRequestHandler::readBody(HttpdRequest* request)
{
    QByteArray bytes;
    readBodyBytes(request, bytes);
    return QString::fromUtf8(bytes);
}
