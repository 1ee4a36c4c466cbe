#pragma once

#include <cstdint>

#include "httpd/httpdwritable.h"

// Holds a body in 512-byte blocks until its length is known.
class HttpdContentSink : public HttpdWritable {
public:
    static constexpr size_t kBlockBytes = 512;

    HttpdContentSink() = default;
    ~HttpdContentSink() override;
    HttpdContentSink(const HttpdContentSink&) = delete;
    HttpdContentSink& operator=(const HttpdContentSink&) = delete;

    // 7 (old content intact) when the new blocks cannot be allocated.
    HttpdResult write(size_t length, const void* data) override;
    // Writes every block in order; stops at the first failure.
    HttpdResult sendTo(HttpdWritable* target);
    void release();
    uint64_t total() const { return total_; }

private:
    struct Block;
    Block* first_ = nullptr;
    Block* last_ = nullptr;
    size_t lastFill_ = kBlockBytes;
    uint64_t total_ = 0;
};
