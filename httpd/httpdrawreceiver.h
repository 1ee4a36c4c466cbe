#pragma once

#include <cstdint>

#include "httpd/httpdreceiver.h"

class HttpdTcpSocket;

// A body of a known length, or (no length) until the peer closes.
class HttpdRawReceiver : public HttpdReceiver {
public:
    HttpdRawReceiver(HttpdTcpSocket* socket, bool hasLength, uint64_t length);
    HttpdResult read(void* buffer, size_t* length, int timeoutSeconds) override;
    HttpdResult readExactly(void* buffer, size_t length, int timeoutSeconds) override;
    bool more(int timeoutSeconds) override;
    uint64_t received() const { return received_; }

private:
    HttpdTcpSocket* socket_;
    bool hasLength_;
    uint64_t length_;
    uint64_t received_ = 0;
};
