/*
 * Gives tests a simulated card to open, ways to steer its microcontroller, and views of what the
 * driver side asked of it. The fixture configures the simulator from a field string and then opens
 * the card on it. The steering helpers go through SimMcu and write straight into the state the
 * simulator keeps. The log helpers build on RegAccessesSince, which decodes the simulator's log.
 * They take a mark, a log sequence number read before the step under test, so earlier traffic
 * stays out of the result.
 */
#ifndef TESTS_ST2110_ST2110FIXTURE_H
#define TESTS_ST2110_ST2110FIXTURE_H

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "tests/driver/simfixture.h"
#include "vyxqrx4/src/card/qrx4card.h"
#include "vyxqrx4/src/linux/sim/qrx4simmcu.h"

// The simulated IP card used by these tests: two links up, a gateway and a
// receiver in the microcontroller's address table.
inline std::string IpCardFields(const std::string& extra = std::string()) {
    // Extra fields go in front with their own separator, so an empty extra leaves no stray comma.
    // The result has no outer braces.
    return (extra.empty() ? "" : extra + ", ") +
           std::string(
               "\"links\": [{\"ip\": \"192.168.10.21\", \"mask\": \"255.255.255.0\", \"gateway\": \"192.168.10.1\"},"
               "            {\"ip\": \"192.168.20.21\", \"mask\": \"255.255.255.0\", \"gateway\": \"192.168.20.1\"}],"
               "\"ptp\": {\"domain\": 127, \"clockIdentity\": \"02005efffe8a100002005efffe8a1021\", \"status\": 5},"
               "\"mcu\": {\"lldpNeighbors\": [{\"chassisId\": \"sw-a\", \"portId\": \"Eth1/7\"},"
               "                              {\"chassisId\": \"sw-b\", \"portId\": \"Eth2/7\"}],"
               "          \"addresses\": [{\"ip\": \"192.168.10.1\", \"link\": 0, \"mac\": \"02:00:00:0a:00:01\"},"
               "                          {\"ip\": \"192.168.20.1\", \"link\": 1, \"mac\": \"02:00:00:14:00:01\"},"
               "                          {\"ip\": \"192.168.10.77\", \"link\": 0, \"mac\": \"02:00:00:0a:00:4d\","
               "                           \"pendingFirst\": true}]}");
}

// Changes the card's microcontroller state under the card's lock.
inline void SimMcu(const std::function<void(QRX4SimMcuState&)>& fn, uint32_t card = 0) {
    QRX4SimDriver::Instance().WithCard(card, [&](QRX4SimCard& c) { fn(c.State()->mcu); });
}

// The fault and its count are set under one lock, so a reply can't see one without the other.
inline void SimMcuReply(uint32_t fault, uint32_t times = 1) {
    SimMcu([&](QRX4SimMcuState& m) {
        m.replyFault = fault;
        m.replyFaultTimes = times;
    });
}

// The next reply to command (0xFFFFFFFF: any) is text, times replies long (0: until changed).
inline void SimMcuOverride(uint32_t command, const std::string& text, uint32_t times = 1) {
    SimMcu([&](QRX4SimMcuState& m) {
        // Clearing first and copying at most size - 1 bytes keeps the text zero-terminated and
        // free of an earlier, longer override. Text that doesn't fit is cut short.
        std::memset(m.overrideText, 0, sizeof(m.overrideText));
        std::memcpy(m.overrideText, text.data(), std::min(text.size(), sizeof(m.overrideText) - 1));
        m.overrideCommand = command;
        m.overrideTimes = times;
        m.overrideUsed = 1;
    });
}

// The transmit FIFO takes words more words, then reports full.
inline void SimFifoAccept(uint32_t words) {
    SimMcu([&](QRX4SimMcuState& m) {
        m.txLimitOn = 1;
        m.txLimitWords = words;
    });
}

inline std::vector<std::string> SimCommandLog() {
    std::vector<std::string> out;
    QRX4SimDriver::Instance().WithCard(0, [&](QRX4SimCard& c) { out = QRX4SimMcu(c.State()).CommandLog(); });
    return out;
}

// A running number: compare two readings to see whether a step sent commands.
inline uint64_t SimCommandCount() {
    uint64_t n = 0;
    SimMcu([&](QRX4SimMcuState& m) { n = m.commandSeq; });
    return n;
}

struct RegAccess {
    bool write;
    uint32_t reg;
    uint32_t value;
    // Value counts for reads too, so an expected read must carry 0.
    bool operator==(const RegAccess& o) const { return write == o.write && reg == o.reg && value == o.value; }
};
inline std::ostream& operator<<(std::ostream& os, const RegAccess& a) {
    // Returns the stream to decimal, so later numbers in a test message aren't printed in hex. A
    // write of 1 to 0x4001A shows as "W 0x4001a=0x1".
    return os << (a.write ? "W 0x" : "R 0x") << std::hex << a.reg << "=0x" << a.value << std::dec;
}

// The register requests the card logged after mark (reads carry the value asked with: 0).
inline std::vector<RegAccess> RegAccessesSince(uint64_t mark) {
    std::vector<RegAccess> out;
    for (const QRX4SimLogEntry& e : SimLog()) {
        // The five words start at byte 20 and end at byte 40, so a shorter copy can't be decoded.
        // An entry numbered exactly mark counts as before it.
        if (e.seq <= mark || e.code != 0x221800 || e.copied < 40)
            continue;
        uint32_t w[5];
        std::memcpy(w, e.data + 20, sizeof(w));
        // The first word is 2 for a write; other values count as reads.
        out.push_back(RegAccess{w[0] == 2, w[1], w[2]});
    }
    return out;
}

inline std::vector<RegAccess> WritesSince(uint64_t mark) {
    std::vector<RegAccess> out;
    for (const RegAccess& a : RegAccessesSince(mark))
        if (a.write)
            out.push_back(a);
    return out;
}

// Values written to one register after mark, in order.
inline std::vector<uint32_t> WritesTo(uint32_t reg, uint64_t mark) {
    std::vector<uint32_t> out;
    for (const RegAccess& a : WritesSince(mark))
        if (a.reg == reg)
            out.push_back(a.value);
    return out;
}

inline size_t ReadsOf(uint32_t reg, uint64_t mark) {
    size_t n = 0;
    for (const RegAccess& a : RegAccessesSince(mark))
        if (!a.write && a.reg == reg)
            ++n;
    return n;
}

// One open card over the simulator per test.
class IpCardTest : public ::testing::Test {
protected:
    void SetUp() override { Configure(IpCardFields()); }
    void Configure(const std::string& fields) {
        // The old card goes before the simulator is reconfigured beneath it, which lets a test
        // call Configure again with other fields.
        card.reset();
        ConfigureOneCard(fields);
        card.reset(new CQRX4Card(0));
        ASSERT_TRUE(card->IsOpen());
    }
    std::unique_ptr<CQRX4Card> card;
};

#endif
