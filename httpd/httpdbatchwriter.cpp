/*
 * Collects small writes in one heap batch and passes it to the target when it overflows, keeping
 * the bytes in order. The destructor only frees, so flush() must be called to send the tail.
 */
#include "httpd/httpdbatchwriter.h"

#include <cstring>

#include "httpd/httpdmemory.h"

HttpdBatchWriter::~HttpdBatchWriter()
{
    release();
}

HttpdResult HttpdBatchWriter::write(size_t length, const void* data)
{
    const char* p = static_cast<const char*>(data);
    // Only with nothing buffered may a large piece skip the batch; otherwise it would overtake
    // earlier bytes.
    if (fill_ == 0 && length >= kBatchBytes)
        return target_->write(length, p);
    if (!batch_) {
        batch_ = static_cast<char*>(httpdAlloc(kBatchBytes));
        if (!batch_)
            return kHttpdNoMemory;
    }
    size_t room = kBatchBytes - static_cast<size_t>(fill_);
    if (length <= room) {
        std::memcpy(batch_ + fill_, p, length);
        fill_ += length;
        return kHttpdOk;
    }
    // With 1000 bytes held and 100 written, 24 complete the batch and 76 start the next.
    std::memcpy(batch_ + fill_, p, room);
    // Emptied before the write, so a failed batch is not sent again by flush().
    fill_ = 0;
    HttpdResult r = target_->write(kBatchBytes, batch_);
    if (r != kHttpdOk)
        return r;
    p += room;
    length -= room;
    if (length >= kBatchBytes)
        return target_->write(length, p);
    std::memcpy(batch_, p, length);
    fill_ = length;
    return kHttpdOk;
}

HttpdResult HttpdBatchWriter::flush()
{
    if (!batch_)
        return kHttpdOk;
    HttpdResult r = fill_ ? target_->write(static_cast<size_t>(fill_), batch_) : kHttpdOk;
    release();
    return r;
}

void HttpdBatchWriter::release()
{
    httpdFree(batch_);
    batch_ = nullptr;
    fill_ = 0;
}
