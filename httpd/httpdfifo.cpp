/*
 * Queues bytes in one buffer with a read and a write offset, where writeOffset_ - readOffset_
 * equals count_. Data enters either by write(), which copies, or by reserve() followed by
 * commit(), which lets the caller fill the space itself; it leaves by consume() or readInto().
 * Offsets go back to the start only when the queue is empty or write() compacts it.
 */
#include "httpd/httpdfifo.h"

#include <cstring>

#include "httpd/httpdmemory.h"

HttpdFifo::HttpdFifo(uint64_t initialCapacity, uint64_t maxCapacity) : maxCapacity_(maxCapacity)
{
    if (initialCapacity > 0) {
        buffer_ = static_cast<char*>(httpdAlloc(initialCapacity));
        if (buffer_)
            capacity_ = initialCapacity;
    }
}

HttpdFifo::~HttpdFifo()
{
    httpdFree(buffer_);
}

void HttpdFifo::resetIfEmpty()
{
    if (count_ == 0)
        readOffset_ = writeOffset_ = 0;
}

// On failure the old buffer and its bytes stay valid. Success may move the buffer, so earlier
// data() and reserve() pointers are then stale.
bool HttpdFifo::grow(uint64_t newCapacity)
{
    char* grown = static_cast<char*>(httpdRealloc(buffer_, newCapacity));
    if (!grown)
        return false;
    buffer_ = grown;
    capacity_ = newCapacity;
    return true;
}

HttpdResult HttpdFifo::write(size_t length, const void* data)
{
    resetIfEmpty();
    // Returning here also keeps memcpy away from a null buffer.
    if (length == 0)
        return kHttpdOk;
    for (;;) {
        if (capacity_ - writeOffset_ >= length) {
            std::memcpy(buffer_ + writeOffset_, data, length);
            writeOffset_ += length;
            count_ += length;
            return kHttpdOk;
        }
        // Enough room in total, but part of it lies before the unread bytes. With capacity 100,
        // offsets 50 and 90 and 30 bytes to write, the 40 unread bytes move to the front and the
        // next pass copies to offset 40.
        if (capacity_ - count_ >= length) {
            std::memmove(buffer_, buffer_ + readOffset_, count_);
            readOffset_ = 0;
            writeOffset_ = count_;
            continue;
        }
        if (length > maxCapacity_ || capacity_ > maxCapacity_ - length)
            return kHttpdNoMemory;
        // Grows by half of `length` extra to spare later reallocations: capacity 100 and length 40
        // give 160. A sum that wraps round or passes the maximum becomes the maximum, which the
        // check above proved sufficient.
        uint64_t wanted = capacity_ + length + length / 2;
        if (wanted > maxCapacity_ || wanted < capacity_)
            wanted = maxCapacity_;
        if (!grow(wanted))
            return kHttpdNoMemory;
    }
}

uint64_t HttpdFifo::freeSpace()
{
    resetIfEmpty();
    uint64_t room = capacity_ - writeOffset_;
    // The floor of 1024 can exceed the room really present; reserve() makes it real.
    return room > 1024 ? room : 1024;
}

HttpdResult HttpdFifo::commit(uint64_t length)
{
    // Nothing is checked here: `length` must not exceed what the preceding reserve() granted.
    writeOffset_ += length;
    count_ += length;
    return kHttpdOk;
}

HttpdResult HttpdFifo::finish()
{
    return kHttpdOk;
}

char* HttpdFifo::reserve(uint64_t length)
{
    resetIfEmpty();
    // Unlike write(), this never compacts; it grows to exactly the size needed.
    if (capacity_ - writeOffset_ < length) {
        if (length > maxCapacity_ || writeOffset_ > maxCapacity_ - length)
            return nullptr;
        if (!grow(writeOffset_ + length))
            return nullptr;
    }
    return buffer_ + writeOffset_;
}

uint64_t HttpdFifo::capacityAfterReserve(uint64_t length) const
{
    // Mirrors resetIfEmpty() without changing state. Capacity 100, write offset 90 and length 30
    // give 120, but 100 when the queue is empty.
    const uint64_t writeOffset = count_ == 0 ? 0 : writeOffset_;
    return capacity_ - writeOffset >= length ? capacity_ : writeOffset + length;
}

void HttpdFifo::consume(uint64_t length)
{
    if (length > count_)
        length = count_;
    // The offsets are not reset even when this empties the queue; the next write(), reserve(),
    // freeSpace() or normalise() does that.
    readOffset_ += length;
    count_ -= length;
}

uint64_t HttpdFifo::readInto(void* destination, uint64_t length)
{
    uint64_t n = length < count_ ? length : count_;
    if (n)
        std::memcpy(destination, buffer_ + readOffset_, n);
    consume(n);
    return n;
}

void HttpdFifo::releaseIfEmpty()
{
    if (count_ != 0)
        return;
    // A later write() or reserve() allocates anew from capacity 0.
    httpdFree(buffer_);
    buffer_ = nullptr;
    readOffset_ = writeOffset_ = capacity_ = 0;
}

uint64_t HttpdFifo::normalise()
{
    resetIfEmpty();
    return writeOffset_;
}
