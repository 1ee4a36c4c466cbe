#pragma once

#include <cstddef>
#include <cstdint>
#include <tuple>

#include "nmos/dnsquery.h"

// What an answer may change in the record it answers.
inline auto dnsRecordState(const DnsQueryRecord& r)
{
    return std::make_tuple(r.service, r.instance, r.hostName, r.address, r.port, r.version, r.priority, r.type,
                           r.id, r.sent, r.state, r.deadline);
}

// The id the fed query has in flight, and the layout of an input: byte 0
// picks the question (bits 0-1: PTR, SRV, TXT, A), the sender (bits 2-3: the
// server's port 53 unless 2, another port, or 3, another address) and whether
// the SRV target is a literal address (bit 4); the rest is the datagram.
constexpr uint16_t kDnsFuzzId = 0x1234;
constexpr const char* kDnsFuzzServer = "127.0.0.153";

// Hands one datagram to DnsQuery::parseAnswer for a query in flight and checks
// what it may do: an answer the header already refuses changes nothing,
// only TXT and A answers report a registry, names and new queries stay
// within the datagram. Aborts on a broken invariant. Shared by the bounded
// random test and the libFuzzer target.
void dnsQueryFeedFuzzInput(const uint8_t* data, size_t size);
