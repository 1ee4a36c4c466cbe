/*
 * Answers a GET of the bare prefix with the two API names found below it. A false return leaves
 * the request to another handler.
 */
#include "nmos/baserequesthandler.h"

#include <cstring>

#include "applog/applog.h"
#include "httpd/httpdrequest.h"

bool BaseRequestHandler::handle(HttpdRequest* request)
{
    // Checked before the log line, so requests for other paths leave no trace here.
    if (!prefixMatch(request->path, kPrefix))
        return false;
    APP_LOG(AppLog::Debug, QStringLiteral("Base Request Handler %1: %2")
                               .arg(QString::fromUtf8(request->method), QString::fromUtf8(request->path)));
    if (strcmp(request->method, "GET") != 0)
        return false;
    const QByteArray rest = restOfPath(request->path, lengthOf(kPrefix));
    if (!rest.isEmpty()) {
        // Declined: later handlers, then the server's own 404.
        APP_LOG(AppLog::Debug, QStringLiteral("unknown url: %1").arg(QString::fromUtf8(rest)));
        return false;
    }
    // The names are relative to the root, so they carry no prefix.
    const QByteArray body = listBody({QStringLiteral("node/"), QStringLiteral("connection/")});
    APP_LOG(AppLog::Debug, responseText("response: %1", body));
    return answer(request, 200, body, Body::Json);
}
