#pragma once

#include <cstdint>

#include "httpd/httpdreceiver.h"

class HttpdTcpSocket;

// A body in chunked transfer coding. Trailer lines are not accepted.
class HttpdChunkedReceiver : public HttpdReceiver {
public:
    enum ChunkState { kExpectSize = 0, kInChunk = 1, kDone = 2 };

    explicit HttpdChunkedReceiver(HttpdTcpSocket* socket);
    // 4 for a size line of 16 bytes without CR LF, 8 for a chunk without its
    // CR LF, 5 after the last chunk or on a socket failure.
    HttpdResult read(void* buffer, size_t* length, int timeoutSeconds) override;
    HttpdResult readExactly(void* buffer, size_t length, int timeoutSeconds) override;
    // A failure while looking for the next chunk ends the body (false, see failure()).
    bool more(int timeoutSeconds) override;
    ChunkState chunkState() const { return chunkState_; }
    // Why more() ended the body early (0 when the last chunk was read).
    HttpdResult failure() const { return failed_; }

private:
    HttpdResult readSizeLine(int timeoutSeconds);
    HttpdResult readChunkEnd(int timeoutSeconds);

    HttpdTcpSocket* socket_;
    ChunkState chunkState_ = kExpectSize;
    uint32_t chunkLength_ = 0;
    uint64_t received_ = 0;
    HttpdResult failed_ = kHttpdOk;
};
