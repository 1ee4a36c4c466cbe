/*
 * Frames a body as chunks, gathering data in a buffer with spare room at both ends so that the
 * framing goes around it without another copy. The order is allocate(), then write() as often as
 * needed, then finish(). The buffer also serves as the state: without one, write() and finish()
 * fail.
 */
#include "httpd/httpdchunkedsink.h"

#include <cstring>

#include "httpd/httpdmemory.h"

namespace {
// Room in front of the data for the size line, and CR LF behind it.
constexpr size_t kFront = 18;
// The front holds the 16 hex digits a 64-bit size can need, plus CR LF.
constexpr size_t kChunkBytes = kFront + HttpdChunkedSink::kDataBytes + 2;
} // namespace

HttpdChunkedSink::~HttpdChunkedSink()
{
    release();
}

bool HttpdChunkedSink::allocate()
{
    if (!chunk_)
        chunk_ = static_cast<char*>(httpdAlloc(kChunkBytes));
    fill_ = 0;
    return chunk_ != nullptr;
}

void HttpdChunkedSink::release()
{
    httpdFree(chunk_);
    chunk_ = nullptr;
    fill_ = 0;
}

// For a full chunk of 1024 bytes the line is "400" and CR LF, so start lies 5 bytes before the
// data and 1031 bytes are sent. Callers make sure fill_ is not 0, as a zero size would end the
// body.
HttpdResult HttpdChunkedSink::sendChunk()
{
    // The size line in lower-case hexadecimal, written backwards right before the data.
    char* start = chunk_ + kFront;
    *--start = '\n';
    *--start = '\r';
    uint64_t size = fill_;
    do {
        *--start = "0123456789abcdef"[size & 0xf];
        size >>= 4;
    } while (size != 0);
    char* end = chunk_ + kFront + fill_;
    end[0] = '\r';
    end[1] = '\n';
    HttpdResult r = target_->write(static_cast<size_t>(end + 2 - start), start);
    fill_ = 0;
    if (r != kHttpdOk) {
        // Dropping the buffer is what makes later calls fail.
        release();
        return kHttpdIoError;
    }
    return kHttpdOk;
}

HttpdResult HttpdChunkedSink::write(size_t length, const void* data)
{
    if (!chunk_)
        return kHttpdIoError;
    const char* p = static_cast<const char*>(data);
    while (length > 0) {
        size_t room = kDataBytes - static_cast<size_t>(fill_);
        size_t n = length < room ? length : room;
        std::memcpy(chunk_ + kFront + fill_, p, n);
        fill_ += n;
        p += n;
        length -= n;
        // Sent as soon as it is full, so each pass of the loop finds room.
        if (fill_ == kDataBytes) {
            HttpdResult r = sendChunk();
            if (r != kHttpdOk)
                return r;
        }
    }
    return kHttpdOk;
}

HttpdResult HttpdChunkedSink::finish()
{
    if (!chunk_)
        return kHttpdIoError;
    if (fill_ > 0) {
        HttpdResult r = sendChunk();
        if (r != kHttpdOk)
            return r;
    }
    HttpdResult r = target_->write(5, "0\r\n\r\n");
    if (r != kHttpdOk) {
        release();
        return kHttpdIoError;
    }
    return kHttpdOk;
}
