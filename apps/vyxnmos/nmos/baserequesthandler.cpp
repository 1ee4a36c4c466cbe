#include "nmos/baserequesthandler.h"

#include <cstring>

#include "httpd/httpdrequest.h"

bool BaseRequestHandler::handle(HttpdRequest* request)
{
    if (!prefixMatch(request->path, "/x-nmos"))
        return false;
    log(QStringLiteral("Base Request Handler %1: %2")
            .arg(QString::fromUtf8(request->method), QString::fromUtf8(request->path)),
        __LINE__);
    if (strcmp(request->method, "GET") != 0)
        return false;
    const QByteArray rest = restOfPath(request->path, 7);
    if (!rest.isEmpty()) {
        // Declined: later handlers, then the server's own 404.
        log(QStringLiteral("unknown url: %1").arg(QString::fromUtf8(rest)), __LINE__);
        return false;
    }
    const QByteArray body = listBody({QStringLiteral("node/"), QStringLiteral("connection/")});
    logResponse("response: %1", body, __LINE__);
    return answer(request, 200, body, Body::Json);
}
