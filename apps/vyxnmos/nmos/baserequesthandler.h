/*
 * Ties the shared request-handler base to the API root's prefix, which handle matches again.
 */
#pragma once

#include "nmos/webrequesthandler.h"

// GET of the API root.
class BaseRequestHandler : public WebRequestHandler {
public:
    static constexpr char kPrefix[] = "/x-nmos";

    BaseRequestHandler() : WebRequestHandler(kPrefix) {}
    bool handle(HttpdRequest* request) override;
};
