#pragma once

#include "nmos/webrequesthandler.h"

class Nmos;

// IS-04 Node API v1.2/v1.3 and the PUT of a receiver's target.
class NodeRequestHandler : public WebRequestHandler {
public:
    static constexpr char kPrefix[] = "/x-nmos/node";

    explicit NodeRequestHandler(Nmos* node) : WebRequestHandler(kPrefix), nmos(node) {}
    bool handle(HttpdRequest* request) override;

private:
    bool handleGet(HttpdRequest* request);
    bool handlePut(HttpdRequest* request);

    Nmos* nmos;
};
