#pragma once

#include "nmos/webrequesthandler.h"

class Nmos;
class WebServer;

// IS-04 Node API v1.2/v1.3 and the PUT of a receiver's target.
class NodeRequestHandler : public WebRequestHandler {
public:
    static constexpr char kPrefix[] = "/x-nmos/node";

    NodeRequestHandler(Nmos* node, WebServer* web) : WebRequestHandler(kPrefix), nmos(node), webServer(web) {}
    bool handle(HttpdRequest* request) override;

private:
    bool handleGet(HttpdRequest* request);
    bool handlePut(HttpdRequest* request);

    Nmos* nmos;
    WebServer* webServer;
};
