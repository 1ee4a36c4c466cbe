#pragma once

#include <cstdint>

#include "httpd/httpdwritable.h"

// Gathers status line, headers and small bodies into 1024-byte socket writes.
class HttpdBatchWriter : public HttpdWritable {
public:
    static constexpr size_t kBatchBytes = 1024;

    explicit HttpdBatchWriter(HttpdWritable* target = nullptr) : target_(target) {}
    ~HttpdBatchWriter() override;
    HttpdBatchWriter(const HttpdBatchWriter&) = delete;
    HttpdBatchWriter& operator=(const HttpdBatchWriter&) = delete;

    HttpdResult write(size_t length, const void* data) override;
    // Sends what is buffered and releases the batch.
    HttpdResult flush();
    // Drops what is buffered and the batch.
    void release();
    void setTarget(HttpdWritable* target) { target_ = target; }
    uint64_t fill() const { return fill_; }

private:
    uint64_t fill_ = 0;
    HttpdWritable* target_;
    char* batch_ = nullptr;
};
