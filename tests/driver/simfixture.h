#ifndef TESTS_DRIVER_SIMFIXTURE_H
#define TESTS_DRIVER_SIMFIXTURE_H

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "vyxqrx4/src/linux/sim/qrx4simcard.h"
#include "vyxqrx4/src/linux/sim/qrx4simdriver.h"
#include "vyxqrx4/src/linux/sim/qrx4simstate.h"

// One in-process simulated card (no state file) per test; cardFields are
// extra JSON members of the card.
inline void ConfigureOneCard(const std::string& cardFields = std::string(), const std::string& top = std::string()) {
    // The first member of a name wins, so the caller's fields go first.
    std::string text = "{" + top + (top.empty() ? "" : ",") + "\"cards\": [{" +
                       (cardFields.empty() ? "" : cardFields + ", ") +
                       "\"deviceId\": \"0x10646706\", \"serial\": \"1A234567\"}]}";
    std::string error;
    ASSERT_TRUE(QRX4SimDriver::Instance().ConfigureText(text, error)) << error;
}

inline QRX4SimCardState* SimState(uint32_t card = 0) { return QRX4SimDriver::Instance().Store().Card(card); }

// Copies of the card's logged requests, oldest first.
inline std::vector<QRX4SimLogEntry> SimLog(uint32_t card = 0) {
    std::vector<QRX4SimLogEntry> out;
    QRX4SimDriver::Instance().WithCard(card, [&](QRX4SimCard& c) {
        const QRX4SimCardState* s = c.State();
        uint64_t first = s->logSeq > kQRX4SimLogEntries ? s->logSeq - kQRX4SimLogEntries : 0;
        for (uint64_t seq = first + 1; seq <= s->logSeq; ++seq)
            out.push_back(s->log[(seq - 1) % kQRX4SimLogEntries]);
    });
    return out;
}

inline uint64_t SimLogCount(uint32_t card = 0) {
    uint64_t n = 0;
    QRX4SimDriver::Instance().WithCard(card, [&](QRX4SimCard& c) { n = c.State()->logSeq; });
    return n;
}

inline void SimPoke(uint32_t reg, uint32_t value, uint32_t card = 0) {
    QRX4SimDriver::Instance().WithCard(card, [&](QRX4SimCard& c) { c.Poke(reg, value); });
}

inline uint32_t SimPeek(uint32_t reg, uint32_t card = 0) {
    uint32_t v = 0;
    QRX4SimDriver::Instance().WithCard(card, [&](QRX4SimCard& c) { v = c.Peek(reg); });
    return v;
}

inline void SimFaults(const std::function<void(QRX4SimFaults&)>& fn, uint32_t card = 0) {
    QRX4SimDriver::Instance().WithCard(card, [&](QRX4SimCard& c) { fn(c.State()->faults); });
}

inline uint32_t FourCC(const char* s) {
    return (uint32_t(uint8_t(s[0])) << 24) | (uint32_t(uint8_t(s[1])) << 16) | (uint32_t(uint8_t(s[2])) << 8) |
           uint32_t(uint8_t(s[3]));
}

// The bytes of a register request as the driver expects them, written out
// from the request's table: GUID, number 0, flags, register, value, mask, shift.
inline std::vector<uint8_t> RegisterRequestBytes(uint32_t flags, uint32_t reg, uint32_t value, uint32_t mask,
                                                 uint32_t shift) {
    std::vector<uint8_t> b = {0xe5, 0x39, 0x4b, 0x84, 0x8e, 0xc9, 0xa1, 0x45,
                              0x84, 0xde, 0x3b, 0xaf, 0x3f, 0x4f, 0x9f, 0x14};
    for (uint32_t w : {0u, flags, reg, value, mask, shift})
        for (int i = 0; i < 4; ++i)
            b.push_back(uint8_t(w >> (8 * i)));
    return b;
}

#endif
