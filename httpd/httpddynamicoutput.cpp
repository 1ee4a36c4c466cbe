/*
 * Sends one answer's headers through the request's writer and its body through a sink chosen once
 * in the constructor. Body writes arrive by the proxy at bodyWrite(), which passes them to
 * current_; finish() then completes whatever framing that sink needs. error_ is shared by all
 * steps: after the first lasting failure nothing more is sent, and finish() marks the connection
 * to close.
 */
#include "httpd/httpddynamicoutput.h"

#include "httpd/httpdprintf.h"
#include "httpd/httpdrequest.h"
#include "httpd/httpdtcpsocket.h"

HttpdDynamicOutput::HttpdDynamicOutput(HttpdRequest* request, bool headOnly)
    : proxy(this), request_(request), headOnly_(headOnly), chunked_(request->socket)
{
    // The order matters: HEAD counts, HTTP/1.1 chunks, HTTP/0.9 ends with the
    // connection, HTTP/1.0 buffers for a Content-length when it can.
    if (headOnly_) {
        current_ = &counter_;
    } else if (request_->version >= 0x101 && chunked_.allocate()) {
        // An HTTP/1.1 request whose chunk buffer could not be allocated falls through to the cases
        // below instead of failing.
        current_ = &chunked_;
    } else if (!request_->hasVersion()) {
        current_ = &request_->writer;
        request_->setClose();
    } else if (!request_->close() || request_->statusSent()) {
        current_ = &content_;
    } else {
        current_ = &request_->writer;
    }
}

HttpdDynamicOutput::~HttpdDynamicOutput()
{
    finish();
}

HttpdResult HttpdDynamicOutput::addHeader(const char* name, const char* value)
{
    if (error_ == kHttpdOk && request_->hasVersion())
        error_ = httpdPrintf(&request_->writer, "%s: %s\r\n", name, value);
    return error_;
}

HttpdResult HttpdDynamicOutput::endHeaders()
{
    // For HEAD the header block stays open, since finish() adds the length once the body has been
    // counted.
    if (error_ != kHttpdOk || !request_->hasVersion() || headOnly_)
        return error_;
    if (current_ == &chunked_)
        error_ = httpdPrintf(&request_->writer, "%s: %s\r\n", "Transfer-encoding", "chunked");
    // With content_ the blank line waits too: Content-length is unknown until the body is
    // complete.
    if (error_ == kHttpdOk && current_ != &content_) {
        error_ = request_->writer.write(2, "\r\n");
        // The headers must leave before the first chunk, which bypasses the batch.
        if (error_ == kHttpdOk && current_ == &chunked_)
            error_ = request_->writer.flush();
    }
    return error_;
}

HttpdResult HttpdDynamicOutput::HttpdProxyOutput::write(size_t length, const void* data)
{
    return owner_->bodyWrite(length, data);
}

HttpdResult HttpdDynamicOutput::bodyWrite(size_t length, const void* data)
{
    if (error_ == kHttpdOk)
        error_ = current_->write(length, data);
    // A failed content_ write keeps the earlier blocks and stores nothing of this piece, so
    // sending the blocks and then `data` neither loses nor repeats a byte.
    if (error_ == kHttpdNoMemory && current_ == &content_) {
        // Out of memory while buffering: send what we have and go on without a
        // length; the end of the body is then the end of the connection.
        HttpdResult r = request_->writer.write(2, "\r\n");
        // The blocks go straight to the socket, so headers still batched in the writer must leave
        // first or the body would overtake them.
        if (r == kHttpdOk)
            r = request_->writer.flush();
        if (r == kHttpdOk)
            r = content_.sendTo(request_->socket);
        content_.release();
        if (r == kHttpdOk)
            r = request_->writer.write(length, data);
        if (r == kHttpdOk) {
            request_->setClose();
            current_ = &request_->writer;
            // Clearing the error lets later writes continue, now directly through the writer.
            error_ = kHttpdOk;
        } else {
            error_ = r;
        }
    }
    return error_;
}

void HttpdDynamicOutput::finish()
{
    if (finished_)
        return;
    // Set before the work, so the destructor's call does nothing after an explicit finish().
    finished_ = true;
    if (headOnly_) {
        if (error_ == kHttpdOk && request_->hasVersion()) {
            // A HEAD answer whose body wrote nothing gets just the blank line, with no
            // Content-length.
            if (counter_.total() != 0)
                error_ = httpdPrintf(&request_->writer, "%s: %t\r\n\r\n", "Content-length",
                                     static_cast<unsigned>(counter_.total()));
            else
                error_ = request_->writer.write(2, "\r\n");
        }
    } else if (error_ == kHttpdOk) {
        if (current_ == &chunked_) {
            error_ = chunked_.finish();
        } else if (current_ == &content_) {
            if (request_->hasVersion())
                error_ = httpdPrintf(&request_->writer, "%s: %t\r\n\r\n", "Content-length",
                                     static_cast<unsigned>(content_.total()));
            // Same order as in bodyWrite(): batched headers first, then the blocks on the socket.
            if (error_ == kHttpdOk)
                error_ = request_->writer.flush();
            if (error_ == kHttpdOk)
                error_ = content_.sendTo(request_->socket);
        }
    }
    // After a failure the peer cannot tell where this answer ends, so the connection must not
    // carry another one.
    if (error_ != kHttpdOk)
        request_->setClose();
    chunked_.release();
    content_.release();
}
