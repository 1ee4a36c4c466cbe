/*
 * Answers a GET for a sender's SDP with the text that the node supplies. Each check that fails
 * returns false before anything is answered, and a request that passes them all returns the result
 * of answer.
 */
#include "nmos/sdprequesthandler.h"

#include <cstring>

#include "applog/applog.h"
#include "httpd/httpdrequest.h"
#include "nmos/nmos.h"

bool SdpRequestHandler::handle(HttpdRequest* request)
{
    const char* after = prefixMatch(request->path, kPrefix);
    if (!after)
        return false;
    APP_LOG(AppLog::Debug, QStringLiteral("Sdp Request Handler %1: %2")
                               .arg(QString::fromUtf8(request->method), QString::fromUtf8(request->path)));
    if (strcmp(request->method, "GET") != 0)
        return false;
    // Only "/sdp/<id>": "/sdpX<id>" is no path of ours.
    if (*after != '/')
        return false;
    const QByteArray rest = restOfPath(request->path, lengthOf(kPrefix) + lengthOf("/"));
    const QStringList parts = segments(rest);
    // Exactly one segment is taken as the id, so "/sdp/a/b" is declined.
    if (parts.size() != 1)
        return false;
    // Checked first, so the node is asked for a transport file only for an id it lists.
    if (!nmos->getSenderIds().contains(parts[0])) {
        APP_LOG(AppLog::Debug, QStringLiteral("unknown url: %1").arg(QString::fromUtf8(rest)));
        return false;
    }
    const QString sdp = nmos->getTransportFile(parts[0]);
    APP_LOG(AppLog::Debug, QStringLiteral("sending SDP:%1").arg(sdp));
    return answer(request, 200, sdp.toUtf8(), Body::Sdp);
}
