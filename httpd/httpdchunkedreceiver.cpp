/*
 * Decodes a chunked body from the socket, handing out data without its framing. Both read() and
 * more() advance the same state: a size line opens a chunk, its data is counted in received_, and
 * its closing CR LF must be consumed before the next size line. Once more() has returned true,
 * read() goes straight to the data. A chunk of size zero ends the body.
 */
#include "httpd/httpdchunkedreceiver.h"

#include "httpd/httpdreadexactly.h"
#include "httpd/httpdtcpsocket.h"

HttpdChunkedReceiver::HttpdChunkedReceiver(HttpdTcpSocket* socket) : socket_(socket) {}

// Reads one byte at a time so that nothing behind the line's CR LF is taken from the socket. For
// "1a;x" the digits give 1 * 16 + 10 = 26 and the semicolon ends the number.
HttpdResult HttpdChunkedReceiver::readSizeLine(int timeoutSeconds)
{
    char line[16];
    size_t stored = 0;
    for (;;) {
        // The 16 bytes include CR LF, so at most 14 characters can precede it.
        if (stored == sizeof line)
            return kHttpdLimit;
        HttpdResult r = socket_->readExactly(&line[stored], 1, timeoutSeconds);
        if (r != kHttpdOk)
            return r;
        ++stored;
        if (stored >= 3 && line[stored - 2] == '\r' && line[stored - 1] == '\n')
            break;
    }
    // Hex digits up to the first other character: extensions are ignored. A
    // size beyond 32 bits would wrap and desynchronise the framing: refuse it.
    uint64_t size = 0;
    size_t digits = 0;
    for (size_t i = 0; i + 2 < stored; ++i, ++digits) {
        char c = line[i];
        int v = (c >= '0' && c <= '9') ? c - '0'
              : (c >= 'a' && c <= 'f') ? c - 'a' + 10
              : (c >= 'A' && c <= 'F') ? c - 'A' + 10 : -1;
        if (v < 0)
            break;
        size = size * 16 + static_cast<uint64_t>(v);
        // Checked after each digit, so the 64-bit sum cannot wrap however many digits follow.
        if (size > 0xFFFFFFFFu)
            return kHttpdInvalid;
    }
    // A line without a leading hex digit is refused rather than taken as size zero, which would
    // end the body.
    if (digits == 0)
        return kHttpdInvalid;
    chunkLength_ = static_cast<uint32_t>(size);
    received_ = 0;
    if (chunkLength_ != 0) {
        chunkState_ = kInChunk;
        return kHttpdOk;
    }
    // Set before the final CR LF is read, so the body counts as ended even if that read fails.
    chunkState_ = kDone;
    return readChunkEnd(timeoutSeconds);
}

HttpdResult HttpdChunkedReceiver::readChunkEnd(int timeoutSeconds)
{
    char end[2];
    HttpdResult r = socket_->readExactly(&end[0], 1, timeoutSeconds);
    if (r == kHttpdOk)
        r = socket_->readExactly(&end[1], 1, timeoutSeconds);
    if (r != kHttpdOk)
        return r;
    return end[0] == '\r' && end[1] == '\n' ? kHttpdOk : kHttpdInvalid;
}

HttpdResult HttpdChunkedReceiver::read(void* buffer, size_t* length, int timeoutSeconds)
{
    HttpdResult r = kHttpdOk;
    if (chunkState_ == kExpectSize) {
        r = readSizeLine(timeoutSeconds);
    } else if (chunkState_ == kInChunk && received_ == chunkLength_) {
        r = readChunkEnd(timeoutSeconds);
        if (r == kHttpdOk)
            r = readSizeLine(timeoutSeconds);
    }
    if (r != kHttpdOk)
        return r;
    // The end of the body gives the same code as a socket failure; a caller that asks more() first
    // can tell them apart through failure().
    if (chunkState_ == kDone)
        return kHttpdIoError;
    uint64_t left = chunkLength_ - received_;
    // One read never crosses a chunk border: with 300 bytes left, a request for 1000 is cut to
    // 300.
    if (*length > left)
        *length = static_cast<size_t>(left);
    r = socket_->read(buffer, length, timeoutSeconds);
    if (r == kHttpdOk)
        received_ += *length;
    return r;
}

HttpdResult HttpdChunkedReceiver::readExactly(void* buffer, size_t length, int timeoutSeconds)
{
    return httpdReadExactly(this, buffer, length, timeoutSeconds);
}

bool HttpdChunkedReceiver::more(int timeoutSeconds)
{
    if (chunkState_ == kDone)
        return false;
    if (chunkState_ == kInChunk && received_ < chunkLength_)
        return true;
    HttpdResult r = kHttpdOk;
    // Here the open chunk is used up, so its CR LF is due; before the first chunk there is none to
    // read.
    if (chunkState_ == kInChunk)
        r = readChunkEnd(timeoutSeconds);
    if (r == kHttpdOk)
        r = readSizeLine(timeoutSeconds);
    if (r != kHttpdOk) {
        // A broken body ends here; remember it so no later call reads on.
        failed_ = r;
        chunkState_ = kDone;
        return false;
    }
    // A zero size line has set kDone by now, which gives false with failed_ still clear.
    return chunkState_ != kDone;
}
