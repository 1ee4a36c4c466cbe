#pragma once

#include "nmos/webrequesthandler.h"

class Nmos;

// GET /sdp/<sender id>: the sender's SDP file.
class SdpRequestHandler : public WebRequestHandler {
public:
    SdpRequestHandler(const char* urlPrefix, Nmos* node) : WebRequestHandler(urlPrefix), nmos(node) {}
    bool handle(HttpdRequest* request) override;

private:
    Nmos* nmos;
};
