/*
 * Answers GET and PUT requests below kPrefix with JSON taken from the nmos object. A GET walks the
 * path segments: version, then resource kind, then id. A PUT hands a new target to one receiver.
 * Returning false means the request was not answered here, and each handler's result is passed
 * straight back through handle.
 */
#include "nmos/noderequesthandler.h"

#include <cstring>

#include "applog/applog.h"
#include "httpd/httpdrequest.h"
#include "nmos/manifestfetch.h"
#include "nmos/nmos.h"
#include "nmos/patchcheck.h"
#include "nmos/resource.h"
#include "nmos/webserver.h"

// Methods are compared exactly, in upper case; others are declined just like a foreign path.
bool NodeRequestHandler::handle(HttpdRequest* request)
{
    if (!prefixMatch(request->path, kPrefix))
        return false;
    APP_LOG(AppLog::Debug, QStringLiteral("Node Request Handler %1: %2")
                               .arg(QString::fromUtf8(request->method), QString::fromUtf8(request->path)));
    if (strcmp(request->method, "GET") == 0)
        return handleGet(request);
    if (strcmp(request->method, "PUT") == 0)
        return handlePut(request);
    return false;
}

bool NodeRequestHandler::handleGet(HttpdRequest* request)
{
    const QByteArray rest = restOfPath(request->path, lengthOf(kPrefix));
    QStringList seg = segments(rest);
    // This default reaches no resource lookup: without a valid version segment, seg is empty and
    // only the version list or the 404 remains.
    int version = 12;
    if (!seg.isEmpty()) {
        if (seg[0] == QLatin1String("v1.2"))
            version = 12;
        else if (seg[0] == QLatin1String("v1.3"))
            version = 13;
        else
            seg.clear();  // unlike the Connection API, a lone bad version is refused too
    }

    // An empty body serves as the "not found" mark: branches that find nothing leave it empty, and
    // the check after them turns that into a 404.
    QByteArray body;
    const int n = seg.size();
    // rest tells a bare prefix from a refused version. For "v9/self" seg was cleared, so n is 0,
    // but rest still holds text; no branch matches and the answer is 404.
    if (n == 0 && rest.isEmpty()) {
        body = listBody({QStringLiteral("v1.2/"), QStringLiteral("v1.3/")});
    } else if (n == 1) {
        body = listBody({QStringLiteral("self/"), QStringLiteral("sources/"), QStringLiteral("flows/"),
                         QStringLiteral("devices/"), QStringLiteral("senders/"), QStringLiteral("receivers/")});
    } else if (n == 2 && seg[1] == QLatin1String("self")) {
        // Has to come before the general branch, where "self" names no list and would end as a
        // 404. A longer path such as "self/x" does go there and is refused.
        body = nmos->getResourceJson(nmos->getNodeId(), version).toUtf8();
    } else if (n == 2 || n == 3) {
        ResourceType type = ResourceType::Node;  // stays so for a word that names no list
        const QString& kind = seg[1];
        if (kind == QLatin1String("devices"))
            type = ResourceType::Device;
        else if (kind == QLatin1String("flows"))
            type = ResourceType::Flow;
        else if (kind == QLatin1String("sources"))
            type = ResourceType::Source;
        else if (kind == QLatin1String("receivers"))
            type = ResourceType::Receiver;
        else if (kind == QLatin1String("senders"))
            type = ResourceType::Sender;
        // Two segments, as in "v1.3/flows", ask for the whole list; a third is taken as the id of
        // one resource.
        if (type != ResourceType::Node && n == 2)
            body = nmos->resourceListBytes(type, version);
        else if (type != ResourceType::Node)
            body = nmos->resourceJsonBytes(type, seg[2], version);
    }

    int status = 200;
    if (body.isEmpty()) {
        body = errorBody(404, "not supported");
        status = 404;
        APP_LOG(AppLog::Debug, QStringLiteral("unknown url: %1").arg(QString::fromUtf8(rest)));
    }
    APP_LOG(AppLog::Debug, responseText("response: %1", body));
    return answer(request, status, body, Body::Json);
}

// The path and the receiver are checked before the body is read, so a declined request still has
// its body unread. Once the receiver is known, each outcome is answered here: 400 for a body that
// is incomplete or refused, 202 otherwise.
bool NodeRequestHandler::handlePut(HttpdRequest* request)
{
    // The version segment is taken by its length and not examined.
    const QStringList seg = segments(restOfPath(request->path, lengthOf(kPrefix) + lengthOf(kVersionSegment)));
    // The size is tested first because the indexes after it rely on three segments, as in
    // "receivers/<id>/target".
    if (seg.size() != 3 || seg[0] != QLatin1String("receivers") || seg[2] != QLatin1String("target"))
        return false;
    if (!nmos->getReceiverIds().contains(seg[1]))
        return false;
    // Echoed as received: a round trip through UTF-8 would replace any
    // invalid byte.
    QByteArray bytes;
    if (!readBodyBytes(request, bytes))
        return answer(request, 400, errorBody(400, kBodyNotWhole), Body::Json);
    APP_LOG(AppLog::Debug, QStringLiteral("Json: %1").arg(indented(bytes, QString())));
    // Checked here, as a PATCH body is, so that nothing the node would not take reaches it.
    const QString why = ManifestFetch::targetError(bytes);
    // An empty reason means the body was accepted; otherwise the text goes into the refusal and
    // requestTarget is not called.
    if (!why.isEmpty()) {
        const QByteArray refusal = PatchCheck::refusalBody(why);
        APP_LOG(AppLog::Debug, QStringLiteral("response: %1").arg(QString::fromUtf8(refusal)));
        return answer(request, 400, refusal, Body::Json);
    }
    // Taken at once: the node fetches the manifest on its own time.
    nmos->requestTarget(seg[1], QString::fromUtf8(bytes));
    APP_LOG(AppLog::Debug, QStringLiteral("response: %1").arg(indented(bytes, QString())));
    // The reply carries the raw bytes while requestTarget was given the decoded text, so the two
    // can differ where a byte was not valid UTF-8.
    return answer(request, 202, bytes, Body::Json);
}
