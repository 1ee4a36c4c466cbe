#pragma once

#include "nmos/webrequesthandler.h"

class Nmos;

// GET /sdp/<sender id>: the sender's SDP file.
class SdpRequestHandler : public WebRequestHandler {
public:
    static constexpr char kPrefix[] = "/sdp";

    explicit SdpRequestHandler(Nmos* node) : WebRequestHandler(kPrefix), nmos(node) {}
    bool handle(HttpdRequest* request) override;

private:
    Nmos* nmos;
};
