/*
 * Passes body reads through to the socket and counts the bytes delivered, so that a body of known
 * length never runs into what follows it on the connection.
 */
#include "httpd/httpdrawreceiver.h"

#include "httpd/httpdtcpsocket.h"

HttpdRawReceiver::HttpdRawReceiver(HttpdTcpSocket* socket, bool hasLength, uint64_t length)
    : socket_(socket), hasLength_(hasLength), length_(length)
{
}

HttpdResult HttpdRawReceiver::read(void* buffer, size_t* length, int timeoutSeconds)
{
    if (hasLength_) {
        uint64_t left = length_ - received_;
        if (left == 0)
            return kHttpdIoError;
        // With 10 bytes left, a request for 64 asks the socket for 10.
        if (*length > left)
            *length = static_cast<size_t>(left);
    }
    HttpdResult r = socket_->read(buffer, length, timeoutSeconds);
    if (r == kHttpdOk)
        received_ += *length;
    return r;
}

HttpdResult HttpdRawReceiver::readExactly(void* buffer, size_t length, int timeoutSeconds)
{
    if (hasLength_ && length > length_ - received_)
        return kHttpdIoError;
    HttpdResult r = socket_->readExactly(buffer, length, timeoutSeconds);
    if (r == kHttpdOk)
        received_ += length;
    return r;
}

bool HttpdRawReceiver::more(int)
{
    // Without a length this stays true; the end shows only as a failed read.
    return !hasLength_ || received_ < length_;
}
