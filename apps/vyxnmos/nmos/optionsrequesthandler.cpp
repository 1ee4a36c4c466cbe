/*
 * Answers an OPTIONS request with status 200 and an empty body; for another method it only logs
 * the request and returns false.
 */
#include "nmos/optionsrequesthandler.h"

#include <cstring>

#include "applog/applog.h"
#include "httpd/httpdrequest.h"

bool OptionsRequestHandler::handle(HttpdRequest* request)
{
    APP_LOG(AppLog::Debug, QStringLiteral("Options Request Handler %1: %2")
                               .arg(QString::fromUtf8(request->method), QString::fromUtf8(request->path)));
    if (strcmp(request->method, "OPTIONS") != 0)
        return false;
    return answer(request, 200, QByteArray(), Body::None);
}
