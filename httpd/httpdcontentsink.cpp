/*
 * Holds a body in memory as a list of fixed-size blocks, of which only the last may be partly
 * filled. write() either appends everything or changes nothing, and sendTo() replays the list
 * without consuming it, so the content stays until release().
 */
#include "httpd/httpdcontentsink.h"

#include <cstring>

#include "httpd/httpdmemory.h"

struct HttpdContentSink::Block {
    Block* next;
    char data[kBlockBytes];
};

HttpdContentSink::~HttpdContentSink()
{
    release();
}

void HttpdContentSink::release()
{
    for (Block* b = first_; b;) {
        Block* next = b->next;
        httpdFree(b);
        b = next;
    }
    first_ = last_ = nullptr;
    lastFill_ = kBlockBytes;
    total_ = 0;
}

HttpdResult HttpdContentSink::write(size_t length, const void* data)
{
    const char* p = static_cast<const char*>(data);
    size_t room = last_ ? kBlockBytes - lastFill_ : 0;
    // With 10 bytes free in the last block and 25 to write, 10 go there and 15 into new blocks.
    size_t rest = length > room ? length - room : 0;
    // Allocate every new block first so a failure leaves the old content whole.
    Block* newFirst = nullptr;
    Block* newLast = nullptr;
    for (size_t left = rest; left > 0; left -= left < kBlockBytes ? left : kBlockBytes) {
        Block* b = static_cast<Block*>(httpdAlloc(sizeof(Block)));
        if (!b) {
            // Only the new chain is freed; it is not yet linked to the old content.
            for (Block* f = newFirst; f;) {
                Block* next = f->next;
                httpdFree(f);
                f = next;
            }
            return kHttpdNoMemory;
        }
        b->next = nullptr;
        if (newLast)
            newLast->next = b;
        else
            newFirst = b;
        newLast = b;
    }
    // Nothing from here on can fail, so the existing list may now be changed.
    size_t n = length < room ? length : room;
    if (n) {
        std::memcpy(last_->data + lastFill_, p, n);
        lastFill_ += n;
        p += n;
    }
    for (Block* b = newFirst; b; b = b->next) {
        size_t part = rest < kBlockBytes ? rest : kBlockBytes;
        std::memcpy(b->data, p, part);
        p += part;
        rest -= part;
        // Ends as the fill of the final new block, since those before it are filled whole.
        lastFill_ = part;
    }
    if (newFirst) {
        if (last_)
            last_->next = newFirst;
        else
            first_ = newFirst;
        last_ = newLast;
    }
    total_ += length;
    return kHttpdOk;
}

HttpdResult HttpdContentSink::sendTo(HttpdWritable* target)
{
    for (Block* b = first_; b; b = b->next) {
        size_t n = b == last_ ? lastFill_ : kBlockBytes;
        HttpdResult r = target->write(n, b->data);
        // Blocks before the failing one have already gone to the target, so another call would
        // send them again.
        if (r != kHttpdOk)
            return r;
    }
    return kHttpdOk;
}
