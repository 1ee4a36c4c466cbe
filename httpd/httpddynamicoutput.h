#pragma once

#include "httpd/httpdchunkedsink.h"
#include "httpd/httpdcontentsink.h"
#include "httpd/httpdcountingsink.h"

class HttpdRequest;

// Response writer of one answer. Order of use: construct, send the status line
// (HttpdRequest::sendStatus or Httpd::sendStatus), addHeader..., endHeaders,
// write the body into body() (httpdPrintf), let it go out of scope.
// It picks chunked coding (HTTP/1.1), a buffered body with Content-length
// (HTTP/1.0 keep-alive), or a body ended by closing the connection.
class HttpdDynamicOutput {
public:
    HttpdDynamicOutput(HttpdRequest* request, bool headOnly = false);
    ~HttpdDynamicOutput();
    HttpdDynamicOutput(const HttpdDynamicOutput&) = delete;
    HttpdDynamicOutput& operator=(const HttpdDynamicOutput&) = delete;

    HttpdResult addHeader(const char* name, const char* value);
    HttpdResult endHeaders();
    // Ends the response; runs once (the destructor calls it too).
    void finish();
    // Where the body goes.
    HttpdWritable* body() { return &proxy; }
    HttpdResult error() const { return error_; }

    class HttpdProxyOutput : public HttpdWritable {
    public:
        explicit HttpdProxyOutput(HttpdDynamicOutput* owner) : owner_(owner) {}
        HttpdResult write(size_t length, const void* data) override;

    private:
        HttpdDynamicOutput* owner_;
    };

    HttpdProxyOutput proxy;

private:
    HttpdResult bodyWrite(size_t length, const void* data);

    HttpdRequest* request_;
    bool headOnly_;
    bool finished_ = false;
    HttpdCountingSink counter_;
    HttpdChunkedSink chunked_;
    HttpdContentSink content_;
    HttpdWritable* current_ = nullptr;
    HttpdResult error_ = kHttpdOk;
};
