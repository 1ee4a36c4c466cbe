#pragma once

#include "nmos/webrequesthandler.h"

// CORS preflight answer to OPTIONS on every path; registered with the empty
// prefix so it is offered every request last.
class OptionsRequestHandler : public WebRequestHandler {
public:
    explicit OptionsRequestHandler(const char* urlPrefix) : WebRequestHandler(urlPrefix) {}
    bool handle(HttpdRequest* request) override;
};
