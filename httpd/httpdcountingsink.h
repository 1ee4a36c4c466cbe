#pragma once

#include <cstdint>

#include "httpd/httpdwritable.h"

// Counts what is written and sends nothing (bodies of HEAD answers).
class HttpdCountingSink : public HttpdWritable {
public:
    HttpdResult write(size_t length, const void*) override {
        total_ += length;
        return kHttpdOk;
    }
    uint64_t total() const { return total_; }

private:
    uint64_t total_ = 0;
};
