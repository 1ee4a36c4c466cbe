#pragma once

#include "nmos/webrequesthandler.h"

class Nmos;

// IS-05 Connection API v1.0/v1.1: listings, staged/active reads, PATCH of one
// sender or receiver and the bulk POST.
class ConnectionRequestHandler : public WebRequestHandler {
public:
    static constexpr char kPrefix[] = "/x-nmos/connection";

    explicit ConnectionRequestHandler(Nmos* node) : WebRequestHandler(kPrefix), nmos(node) {}
    bool handle(HttpdRequest* request) override;

private:
    bool handleGet(HttpdRequest* request);
    bool handlePatch(HttpdRequest* request);
    bool handlePost(HttpdRequest* request);
    // 400 with the reason as debug; nothing reaches the node.
    bool refuseBody(HttpdRequest* request, const QString& why, bool statusFirst);

    Nmos* nmos;
};
