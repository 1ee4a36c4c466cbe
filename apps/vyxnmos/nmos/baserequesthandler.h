#pragma once

#include "nmos/webrequesthandler.h"

// GET of the API root "/x-nmos".
class BaseRequestHandler : public WebRequestHandler {
public:
    explicit BaseRequestHandler(const char* urlPrefix) : WebRequestHandler(urlPrefix) {}
    bool handle(HttpdRequest* request) override;
};
