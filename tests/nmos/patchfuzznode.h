#pragma once

#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

class Nmos;
class WebApiTestEnv;

// A node over the fake card (one card, four streams of each kind, dual and
// single path) that takes IS-05 PATCHes as the Connection API handler hands
// them on: single and bulk, JSON and SDP bodies. Shared by the bounded random
// test and the libFuzzer target.
//
// Input: byte 0 picks the request (0 sender, 1 receiver, 2 bulk senders,
// 3 bulk receivers, 4 a receiver SDP wrapped in a transport_file), byte 1 the
// sender or receiver (and, with bit 7 set, an immediate activation for an
// SDP); the rest is the body, in which "{s0}".."{s9}" and "{r0}".."{r9}"
// stand for the ids of senders and receivers 0-9.
class PatchFuzzNode {
public:
    PatchFuzzNode();
    ~PatchFuzzNode();

    // Runs one input. "" when the invariants held: a refused PATCH (or
    // refused bulk element) changes no staged GET and sends nothing to the
    // card; otherwise what broke.
    std::string feed(const uint8_t* data, size_t size);

private:
    std::unique_ptr<WebApiTestEnv> env;
    std::unique_ptr<Nmos> nmos;
    QStringList senders;
    QStringList receivers;
    int runs = 0;
};
