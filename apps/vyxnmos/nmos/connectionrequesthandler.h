#pragma once

#include "nmos/webrequesthandler.h"

class Nmos;
class WebServer;

// IS-05 Connection API v1.0/v1.1: listings, staged/active reads, PATCH of one
// sender or receiver and the bulk POST.
class ConnectionRequestHandler : public WebRequestHandler {
public:
    static constexpr char kPrefix[] = "/x-nmos/connection";

    ConnectionRequestHandler(Nmos* node, WebServer* web) : WebRequestHandler(kPrefix), nmos(node), webServer(web) {}
    bool handle(HttpdRequest* request) override;

private:
    bool handleGet(HttpdRequest* request);
    bool handlePatch(HttpdRequest* request);
    bool handlePost(HttpdRequest* request);
    // 400 with the reason as debug; nothing reaches the node.
    bool refuseBody(HttpdRequest* request, const QString& why, bool statusFirst);

    Nmos* nmos;
    WebServer* webServer;
};
