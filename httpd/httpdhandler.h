#pragma once

class HttpdRequest;

// Base of request handlers. The base owns `prefix` (a copy, freed by the base
// destructor; derived classes never free it). The server tries handlers
// longest prefix first; handle() runs on worker threads, several at once, so a
// handler keeps no per-request state in its fields.
class HttpdHandler {
public:
    HttpdHandler();
    explicit HttpdHandler(const char* prefix);
    virtual ~HttpdHandler();
    HttpdHandler(const HttpdHandler&) = delete;
    HttpdHandler& operator=(const HttpdHandler&) = delete;

    // True when the handler has answered the request.
    virtual bool handle(HttpdRequest* request) = 0;

    // The rest of `path` after `prefix` (path "%xx" decoded while matching), or
    // null. No segment boundary: "/sdpx" matches "/sdp" with rest "x".
    static const char* prefixMatch(const char* path, const char* prefix);
    // As prefixMatch, but the rest must be empty or begin with "/"; "/" matches all.
    static const char* pathMatch(const char* path, const char* prefix);

    HttpdHandler* next = nullptr;
    char* prefix = nullptr;
};
