#pragma once

#include "httpd/httpddatasource.h"

// A read-only file mapped whole into memory.
class HttpdNativeDataSource : public HttpdDataSource {
public:
    ~HttpdNativeDataSource() override;
    // 4 when offset + length lies beyond the file.
    HttpdResult read(void* destination, size_t length, uint64_t offset) override;
    const void* view(uint64_t offset, size_t length) override;
    uint32_t size() const { return size_; }

private:
    friend HttpdResult httpdOpenFileSource(const char* path, HttpdNativeDataSource** source);
    HttpdNativeDataSource() = default;
    const unsigned char* data_ = nullptr;
    uint32_t size_ = 0;
    size_t mappedBytes_ = 0;
};

// Opens and maps `path`; on success *source is the caller's, to release with
// httpdCloseFileSource. On failure *source is null and the mapped errno is returned.
HttpdResult httpdOpenFileSource(const char* path, HttpdNativeDataSource** source);
void httpdCloseFileSource(HttpdNativeDataSource* source);
