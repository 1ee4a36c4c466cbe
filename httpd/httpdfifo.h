#pragma once

#include <cstddef>
#include <cstdint>

#include "httpd/httpdwritable.h"

// Byte queue in one growable buffer; the unread bytes are always one run of
// count() bytes at data(). A request body is read into one.
class HttpdFifo : public HttpdWritable {
public:
    static constexpr uint64_t kNoMaximum = UINT64_MAX;

    // A failed first allocation leaves capacity 0.
    explicit HttpdFifo(uint64_t initialCapacity = 0, uint64_t maxCapacity = kNoMaximum);
    ~HttpdFifo() override;
    HttpdFifo(const HttpdFifo&) = delete;
    HttpdFifo& operator=(const HttpdFifo&) = delete;

    // 7 when the buffer would exceed its maximum or cannot grow.
    HttpdResult write(size_t length, const void* data) override;
    // Free room after the data, at least 1024.
    virtual uint64_t freeSpace();
    // Adds `length` bytes written into reserve()'s space.
    virtual HttpdResult commit(uint64_t length);
    virtual HttpdResult finish();

    // Room for `length` bytes at the write position; null above the maximum or out of memory.
    char* reserve(uint64_t length);
    // The capacity reserve(length) would leave.
    uint64_t capacityAfterReserve(uint64_t length) const;
    void consume(uint64_t length);
    uint64_t readInto(void* destination, uint64_t length);
    void releaseIfEmpty();
    uint64_t normalise();

    const char* data() const { return buffer_ ? buffer_ + readOffset_ : nullptr; }
    uint64_t count() const { return count_; }
    uint64_t capacity() const { return capacity_; }
    uint64_t maxCapacity() const { return maxCapacity_; }

private:
    void resetIfEmpty();
    bool grow(uint64_t newCapacity);

    char* buffer_ = nullptr;
    uint64_t readOffset_ = 0;
    uint64_t writeOffset_ = 0;
    uint64_t capacity_ = 0;
    uint64_t maxCapacity_;
    uint64_t count_ = 0;
};
