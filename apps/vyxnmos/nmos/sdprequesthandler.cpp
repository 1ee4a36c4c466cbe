#include "nmos/sdprequesthandler.h"

#include <cstring>

#include "httpd/httpdrequest.h"
#include "nmos/nmos.h"

bool SdpRequestHandler::handle(HttpdRequest* request)
{
    if (!prefixMatch(request->path, "/sdp"))
        return false;
    log(QStringLiteral("Sdp Request Handler %1: %2")
            .arg(QString::fromUtf8(request->method), QString::fromUtf8(request->path)),
        __LINE__);
    if (strcmp(request->method, "GET") != 0)
        return false;
    const QByteArray rest = restOfPath(request->path, 5);
    const QStringList parts = segments(rest);
    if (parts.size() != 1)
        return false;
    if (!nmos->getSenderIds().contains(parts[0])) {
        log(QStringLiteral("unknown url: %1").arg(QString::fromUtf8(rest)), __LINE__);
        return false;
    }
    const QString sdp = nmos->getTransportFile(parts[0]);
    log(QStringLiteral("sending SDP:%1").arg(sdp), __LINE__);
    return answer(request, 200, sdp.toUtf8(), Body::Sdp);
}
