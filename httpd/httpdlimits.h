#pragma once

#include <cstdint>

#include "httpd/httpdrequest.h"

// What one server may hold at once, so that no client and no small group of
// clients can take it from the others. Every number is named here only.
struct HttpdLimits {
    // A connection costs its socket and one wake event.
    static constexpr int kDescriptorsPerConnection = 2;
    // Left for the rest of the process: registration, discovery, stores, logs.
    static constexpr int kReservedDescriptors = 256;
    static constexpr int kMinConnections = 8;
    // Each connection holds a worker thread; far more than a node is asked by.
    static constexpr int kMaxConnections = 1024;
    // The request-line budget plus one header-line budget.
    static constexpr uint32_t kHeadTimeoutMs =
        HttpdRequest::kRequestLineTimeoutMs + HttpdRequest::kHeaderLineTimeoutMs;
    // Request bodies held at once over all connections, beyond what each
    // request may hold without counting.
    static constexpr uint64_t kBodyBudgetBytes = 32u * 1024u * 1024u;
    // So that a small body is never refused because large ones fill the budget.
    static constexpr uint64_t kUncountedBodyBytes = 64u * 1024u;

    int maxConnections = kMinConnections;
    uint32_t headTimeoutMs = kHeadTimeoutMs;
    uint64_t bodyBudgetBytes = kBodyBudgetBytes;
    uint64_t uncountedBodyBytes = kUncountedBodyBytes;

    // The connection bound from the open-file soft limit as it stands now.
    static HttpdLimits forDescriptorLimit();
    static int connectionsFor(uint64_t openFileLimit);
};

// Raises the open-file soft limit to the hard limit; false when it could not.
bool httpdRaiseOpenFileLimit();
