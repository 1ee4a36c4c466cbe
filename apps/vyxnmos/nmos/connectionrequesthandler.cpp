/*
 * Routes requests below the connection prefix by method and path segments. GET collects a body
 * from the node and treats an empty one as not found. PATCH and POST first match the path, then
 * read and check the raw body, and only then pass the text to the node, which returns a status and
 * fills the reply. A false return declines the request, while answer sends a response.
 */
#include "nmos/connectionrequesthandler.h"

#include <cstring>

#include "applog/applog.h"
#include "httpd/httpdrequest.h"
#include "nmos/nmos.h"
#include "nmos/patchcheck.h"
#include "nmos/resource.h"
#include "nmos/webserver.h"

bool ConnectionRequestHandler::handle(HttpdRequest* request)
{
    if (!prefixMatch(request->path, kPrefix))
        return false;
    APP_LOG(AppLog::Debug, QStringLiteral("Conn Request Handler %1: %2")
                               .arg(QString::fromUtf8(request->method), QString::fromUtf8(request->path)));
    if (strcmp(request->method, "GET") == 0)
        return handleGet(request);
    if (strcmp(request->method, "PATCH") == 0)
        return handlePatch(request);
    if (strcmp(request->method, "POST") == 0)
        return handlePost(request);
    return false;
}

// Answers unknown paths itself with a JSON 404, unlike PATCH and POST, which return false for a
// path they do not know.
bool ConnectionRequestHandler::handleGet(HttpdRequest* request)
{
    // Trimmed before the prefix is dropped: once the leading slash has gone,
    // the prefix and the slash after it are as long as the prefix was.
    QByteArray whole(request->path);
    WebServer::trimSlashes(whole);
    // The prefix has 18 characters. "/x-nmos/connection/v1.0/" is trimmed to
    // "x-nmos/connection/v1.0", where 17 characters and a slash come before "v1.0". For the bare
    // prefix 17 are left, and mid then gives an empty result.
    const QByteArray rest = whole.mid(lengthOf(kPrefix));
    QStringList seg = segments(rest);
    bool noRoute = false;
    if (seg.size() >= 2 && seg[0] != QLatin1String("v1.0") && seg[0] != QLatin1String("v1.1")) {
        // Cleared segments look like the bare prefix (n == 0), so noRoute is needed to keep this
        // path from getting the version listing.
        seg.clear();
        noRoute = true;
    }

    QByteArray body;
    bool sdp = false;
    int status = 200;
    const int n = seg.size();
    const bool v10 = n > 0 && seg[0] == QLatin1String("v1.0");
    if (noRoute) {
        // no route matches
    } else if (n == 0) {
        body = listBody({QStringLiteral("v1.0/"), QStringLiteral("v1.1/")});
    } else if (n == 1) {
        body = listBody({QStringLiteral("bulk/"), QStringLiteral("single/")});
    } else if (n == 2 && (seg[1] == QLatin1String("single") || seg[1] == QLatin1String("bulk"))) {
        body = listBody({QStringLiteral("senders/"), QStringLiteral("receivers/")});
    } else if (n == 3 && seg[1] == QLatin1String("bulk") &&
               (seg[2] == QLatin1String("senders") || seg[2] == QLatin1String("receivers"))) {
        // The path exists but is served by POST, hence 405. The body is not empty, so the 404 step
        // below leaves this status alone.
        body = errorBody(405, "not supported");
        status = 405;
    } else if (n >= 3 && seg[1] == QLatin1String("single") &&
               (seg[2] == QLatin1String("receivers") || seg[2] == QLatin1String("senders"))) {
        const bool senders = seg[2] == QLatin1String("senders");
        // The kind named in the path goes into the lookup with the id, so an id is looked for
        // among resources of that kind.
        const ResourceType type = senders ? ResourceType::Sender : ResourceType::Receiver;
        if (n == 3) {
            QStringList items;
            for (const QString& id : senders ? nmos->getSenderIds() : nmos->getReceiverIds())
                items.append(id + QLatin1Char('/'));
            body = listBody(items);
        } else if (nmos->hasResource(type, seg[3])) {
            const QString& id = seg[3];
            if (n == 4) {
                QStringList items{QStringLiteral("constraints/"), QStringLiteral("staged/"),
                                  QStringLiteral("active/")};
                if (senders)
                    items.append(QStringLiteral("transportfile/"));
                if (!v10)
                    items.append(QStringLiteral("transporttype/"));
                body = listBody(items);
            } else if (n == 5) {
                const QString& endpoint = seg[4];
                if (endpoint == QLatin1String("constraints")) {
                    body = nmos->getConstraints(id).toUtf8();
                } else if (endpoint == QLatin1String("staged")) {
                    body = nmos->stagedTransportBytes(id);
                } else if (endpoint == QLatin1String("active")) {
                    body = nmos->activeTransportBytes(id);
                } else if (endpoint == QLatin1String("transportfile") && senders) {
                    body = nmos->getTransportFile(id).toUtf8();
                    // Marks the body as SDP text for the answer; the other endpoints return JSON.
                    sdp = true;
                } else if (endpoint == QLatin1String("transporttype")) {
                    body = QByteArrayLiteral("\"urn:x-nmos:transport:rtp\"");
                }
            }
        }
    }

    // Catches unmatched paths and also known endpoints for which the node returned nothing, such
    // as an empty transport file.
    if (body.isEmpty()) {
        body = errorBody(404, "not supported");
        status = 404;
        // The error body is JSON, so a transport file request that failed must not go out as SDP.
        sdp = false;
        APP_LOG(AppLog::Debug, QStringLiteral("unknown url: %1").arg(QString::fromUtf8(rest)));
    }
    APP_LOG(AppLog::Debug, responseText("response: %1", body));
    return answer(request, status, body, sdp ? Body::Sdp : Body::Json);
}

bool ConnectionRequestHandler::handlePatch(HttpdRequest* request)
{
    // The version segment is taken by its length and not examined.
    const QByteArray rest = restOfPath(request->path, lengthOf(kPrefix) + lengthOf(kVersionSegment));
    const QStringList seg = segments(rest);
    // Accepts exactly single/senders/<id>/staged or single/receivers/<id>/staged after the
    // version: four segments, with the id third.
    if (seg.size() != 4 || seg[0] != QLatin1String("single") || seg[3] != QLatin1String("staged"))
        return false;
    const bool sender = seg[1] == QLatin1String("senders");
    if (!sender && seg[1] != QLatin1String("receivers"))
        return false;
    if (!nmos->hasResource(sender ? ResourceType::Sender : ResourceType::Receiver, seg[2]))
        return false;
    const QString& id = seg[2];

    // Up to here a mismatch declines the request with its body unread. From here on the client
    // gets an answer, with the reason when the body is refused.
    QByteArray bytes;
    if (!readBodyBytes(request, bytes))
        return refuseBody(request, QString::fromLatin1(kBodyNotWhole), sender);
    // On the bytes as they came, before any decoding or JSON reading.
    const QString refused = PatchCheck::stagedBodyError(bytes);
    if (!refused.isEmpty())
        return refuseBody(request, refused, sender);
    const QString data = QString::fromUtf8(bytes);
    if (sender)
        APP_LOG(AppLog::Debug, QStringLiteral("Json: <%1> %2").arg(id, indented(data.toUtf8(), QString())));
    else
        APP_LOG(AppLog::Debug, QStringLiteral("Json: %1").arg(indented(data.toUtf8(), QString())));

    QString reply;
    // The node receives the text after the byte checks have passed, and its status is used as long
    // as it also supplies a reply.
    int status = nmos->requestPatch(id, data, &reply);
    QByteArray body = reply.toUtf8();
    // An empty reply overrides the status from requestPatch: the client gets 400 and a JSON error
    // instead of an empty body.
    if (body.isEmpty()) {
        body = errorBody(400, "bad parameters");
        status = 400;
        APP_LOG(AppLog::Debug, QStringLiteral("unknown url: %1").arg(QString::fromUtf8(rest)));
    }
    APP_LOG(AppLog::Debug, responseText("Response: %1", body));
    // Senders write the status line before the output is opened, so an HTTP/1.0
    // closing request gets a buffered body with a Content-length.
    return answer(request, status, body, Body::Json, sender);
}

bool ConnectionRequestHandler::handlePost(HttpdRequest* request)
{
    const QStringList seg = segments(restOfPath(request->path, lengthOf(kPrefix) + lengthOf(kVersionSegment)));
    // Two segments after the version, bulk and the kind; a bulk path with an id after it is
    // declined.
    if (seg.size() != 2 || seg[0] != QLatin1String("bulk") ||
        (seg[1] != QLatin1String("senders") && seg[1] != QLatin1String("receivers")))
        return false;
    const bool senders = seg[1] == QLatin1String("senders");
    QByteArray bytes;
    if (!readBodyBytes(request, bytes))
        return refuseBody(request, QString::fromLatin1(kBodyNotWhole), false);
    // Here, before the node's thread sees it: that thread also writes the card and sends
    // the heartbeat, and a request may hold it only as long as the node's own resources cost.
    const int most = senders ? nmos->getSenderIds().size() : nmos->getReceiverIds().size();
    // The limit follows the node's present resources of the addressed kind: with 8 senders, most
    // is 8 for bulk/senders, however many receivers there are.
    const QString refused = PatchCheck::bulkBodyError(bytes, most, senders ? QStringLiteral("senders")
                                                                           : QStringLiteral("receivers"));
    if (!refused.isEmpty())
        return refuseBody(request, refused, false);
    const QString data = QString::fromUtf8(bytes);
    APP_LOG(AppLog::Debug, QStringLiteral("Json: %1").arg(indented(bytes, QString())));
    QString reply;
    int status = nmos->requestBulk(senders, data, &reply);
    QByteArray body = reply.toUtf8();
    if (body.isEmpty()) {
        // Not a JSON array: a client must be told, not handed an empty 200.
        body = PatchCheck::refusalBody(QStringLiteral("body: not a JSON array"));
        status = 400;
    }
    APP_LOG(AppLog::Debug, responseText("Response: %1", body));
    return answer(request, status, body, Body::Json);
}

// statusFirst must equal what the caller's normal answer uses, so that refused and accepted
// requests are framed alike: true for a sender's PATCH, false for a receiver's PATCH and for bulk.
bool ConnectionRequestHandler::refuseBody(HttpdRequest* request, const QString& why, bool statusFirst)
{
    const QByteArray body = PatchCheck::refusalBody(why);
    APP_LOG(AppLog::Debug, responseText("Response: %1", body));
    return answer(request, 400, body, Body::Json, statusFirst);
}
