#pragma once

#include <cstdint>

#include "httpd/httpdwritable.h"

// Sends a body in chunks of 1024 data bytes, each size line, data and CR LF
// in one socket write. After a failed write every call returns 5.
class HttpdChunkedSink : public HttpdWritable {
public:
    static constexpr size_t kDataBytes = 1024;

    explicit HttpdChunkedSink(HttpdWritable* target) : target_(target) {}
    ~HttpdChunkedSink() override;
    HttpdChunkedSink(const HttpdChunkedSink&) = delete;
    HttpdChunkedSink& operator=(const HttpdChunkedSink&) = delete;

    bool allocate();
    bool hasBuffer() const { return chunk_ != nullptr; }
    HttpdResult write(size_t length, const void* data) override;
    // Sends the partial chunk and the last chunk "0\r\n\r\n".
    HttpdResult finish();
    void release();

private:
    HttpdResult sendChunk();

    char* chunk_ = nullptr;
    uint64_t fill_ = 0;
    HttpdWritable* target_;
};
