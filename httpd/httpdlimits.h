#pragma once

#include <cstdint>

#include "httpd/httpdrequest.h"

// What one server may hold at once, and for how long in each phase of an
// exchange, so that no client and no small group of clients can take it from
// the others. Every number is named here only.
struct HttpdLimits {
    // A connection costs its socket and one wake event.
    static constexpr int kDescriptorsPerConnection = 2;
    // Left for the rest of the process: registration, discovery, stores, logs.
    static constexpr int kReservedDescriptors = 256;
    // Of that reserve, the receivers' manifest fetches: one socket each, one per receiver at
    // most, so never more than a node of five cards has receivers.
    static constexpr int kManifestFetchDescriptors = 64;
    static constexpr int kMinConnections = 8;
    // Below this open-file limit the reserve and the fewest connections do not both fit: the
    // server, registration or manifest fetches can run short of descriptors.
    static constexpr int kLeastOpenFiles = kReservedDescriptors + kMinConnections * kDescriptorsPerConnection;
    // Far more than a node is asked by; a connection between requests holds no thread.
    static constexpr int kMaxConnections = 1024;
    // The request workers of the whole process, whatever the servers and their
    // connections: a worker is held from a whole request head to its answer
    // (or by a body or an answer the peer is slow with, within their bounds),
    // so a few keep every core busy, and the process's threads stay far below
    // 64 beside its own (about 20) and the servers' waiting rooms.
    static constexpr int kRequestWorkers = 16;
    // After an answer, while no request waits for a worker, the worker looks
    // this long for the connection's next request before it gives it to the
    // waiting room: a client that asks again at once (keep-alive, one request
    // after another) costs no trip through the room and its thread, which
    // made such a request several times dearer on a busy machine.
    static constexpr int kNextRequestLingerMs = 1;
    // Connections asked to close for new ones and not yet gone, beyond the
    // bound: a new client does not wait for a slow one's end. They take their
    // descriptors from the reserve.
    static constexpr int kClosingConnections = 8;
    // The request-line budget plus one header-line budget.
    static constexpr uint32_t kHeadTimeoutMs =
        HttpdRequest::kRequestLineTimeoutMs + HttpdRequest::kHeaderLineTimeoutMs;
    // Request bodies held at once over all connections, beyond what each
    // request may hold without counting.
    static constexpr uint64_t kBodyBudgetBytes = 32u * 1024u * 1024u;
    // So that a small body is never refused because large ones fill the budget.
    static constexpr uint64_t kUncountedBodyBytes = 64u * 1024u;
    // A request body keeps this rate from its first read, as a well-kept
    // server asks: far below any real link, far above a byte now and then.
    static constexpr uint32_t kBodyBytesPerSecond = 500;
    // How far a body may fall behind that rate before its connection closes:
    // room for a few lost segments of a client that sends at once.
    static constexpr uint32_t kBodyGraceMs = 10000;
    // Bytes beyond the rate are counted for this long at most, so that a body
    // sent at once but for its last byte cannot hold its place for hours. A
    // body of N bytes is thus whole within the grace and N at the rate.
    static constexpr uint32_t kBodyWindowMs = 10000;
    // The largest body a real client of the node's APIs sends: a single
    // PATCH is a few KiB, a bulk request of every sender or receiver with its
    // transport file tens of KiB. A larger body is answered 413, before any
    // of it is read when its length is declared.
    static constexpr uint32_t kLargestClientBodyBytes = 64 * 1024;
    // A body that keeps the pace is still whole by then, from its first read:
    // the largest a real client sends, at the pace, with the grace. Without
    // it one body of the largest size allowed kept its place for hours.
    static constexpr uint32_t kBodyDeadlineMs =
        kBodyGraceMs + static_cast<uint32_t>(uint64_t{kLargestClientBodyBytes} * 1000 / kBodyBytesPerSecond);
    // A peer that takes no byte of an answer for this long is gone or hostile.
    static constexpr uint32_t kAnswerStallMs = 30000;
    // What the kernel may hold of answers for one peer: one that pipelines
    // requests and takes no answer gets this much before the server waits
    // (and the stall runs), not its own megabytes of answers made for nothing.
    // Far more than an answer of the node's.
    static constexpr int kAnswerBufferBytes = 64 * 1024;

    int maxConnections = kMinConnections;
    uint32_t headTimeoutMs = kHeadTimeoutMs;
    uint64_t bodyBudgetBytes = kBodyBudgetBytes;
    uint64_t uncountedBodyBytes = kUncountedBodyBytes;
    uint32_t bodyBytesPerSecond = kBodyBytesPerSecond;
    uint32_t bodyGraceMs = kBodyGraceMs;
    uint32_t bodyWindowMs = kBodyWindowMs;
    uint32_t bodyDeadlineMs = kBodyDeadlineMs;
    uint32_t answerStallMs = kAnswerStallMs;

    // The connection bound from the open-file soft limit as it stands now.
    static HttpdLimits forDescriptorLimit();
    static int connectionsFor(uint64_t openFileLimit);
};

// Raises the open-file soft limit to the hard limit; false when it could not.
bool httpdRaiseOpenFileLimit();
// The open-file soft limit as it stands now: UINT64_MAX for none, 1024 (the usual default)
// should it be unreadable.
uint64_t httpdOpenFileLimit();
