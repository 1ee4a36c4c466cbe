#ifndef TESTS_CARD_CARDFIXTURE_H
#define TESTS_CARD_CARDFIXTURE_H

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/driver/simfixture.h"
#include "vyxqrx4/src/card/qrx4card.h"
#include "vyxqrx4/src/linux/sim/qrx4simcard.h"
#include "vyxqrx4/src/linux/sim/qrx4simdriver.h"
#include "vyxqrx4/src/linux/sim/qrx4simstate.h"

// In-process simulated cards (no state file). Each card is a JSON object's
// members, for example "\"deviceId\": \"0x10710851\", \"serial\": \"1A234567\"".
inline void ConfigureCards(const std::vector<std::string>& cards) {
    std::string text = "{\"cards\": [";
    for (size_t i = 0; i < cards.size(); ++i)
        text += (i ? ", {" : "{") + cards[i] + "}";
    text += "]}";
    std::string error;
    ASSERT_TRUE(QRX4SimDriver::Instance().ConfigureText(text, error)) << error;
}

// One EvIP card; extra members go first so that they win.
inline void ConfigureEvIP(const std::string& extra = std::string()) {
    ConfigureCards({(extra.empty() ? "" : extra + ", ") + "\"deviceId\": \"0x10710851\", \"serial\": \"1A234567\""});
}

inline void RefuseRecord(const char* type, uint32_t card = 0) {
    SimFaults([&](QRX4SimFaults& f) { f.refusedTypes[f.refusedTypeCount++] = FourCC(type); }, card);
}

inline void FailWrites(uint32_t reg, uint32_t card = 0) {
    SimFaults([&](QRX4SimFaults& f) { f.failWriteRegs[f.failWriteCount++] = reg; }, card);
}

inline void FailReads(uint32_t reg, uint32_t card = 0) {
    SimFaults([&](QRX4SimFaults& f) { f.failReadRegs[f.failReadCount++] = reg; }, card);
}

// The requests logged after position `from`, oldest first.
inline std::vector<QRX4SimLogEntry> SimLogSince(uint64_t from, uint32_t card = 0) {
    std::vector<QRX4SimLogEntry> out;
    QRX4SimDriver::Instance().WithCard(card, [&](QRX4SimCard& c) {
        const QRX4SimCardState* s = c.State();
        const uint64_t oldest = s->logSeq > kQRX4SimLogEntries ? s->logSeq - kQRX4SimLogEntries : 0;
        for (uint64_t seq = std::max(from, oldest) + 1; seq <= s->logSeq; ++seq)
            out.push_back(s->log[(seq - 1) % kQRX4SimLogEntries]);
    });
    return out;
}

inline uint32_t LoggedU32(const QRX4SimLogEntry& e, uint32_t at) {
    uint32_t v = 0;
    if (at + 4 <= e.copied)
        std::memcpy(&v, e.data + at, 4);
    return v;
}

const uint32_t kCodeRegister = 0x221800;
const uint32_t kCodeInterruptConfig = 0x22180C;
const uint32_t kCodeEvent = 0x22182C;
const uint32_t kCodeBitfileInfo = 0x221844;
const uint32_t kCodeMessage = 0x221850;

// One logged request in a form a test can compare: a register access
// "R 10459" / "W 58=11", a tagged record "M bnkS" (refused: "M bnkS!"), or
// another code "C 0x22182c".
inline std::string Describe(const QRX4SimLogEntry& e) {
    char buf[64];
    if (e.code == kCodeRegister) {
        if (LoggedU32(e, 20) == 1)
            std::snprintf(buf, sizeof buf, "R %u", LoggedU32(e, 24));
        else
            std::snprintf(buf, sizeof buf, "W %u=%u", LoggedU32(e, 24), LoggedU32(e, 28));
    } else if (e.code == kCodeMessage) {
        const uint32_t t = LoggedU32(e, 4);
        std::snprintf(buf, sizeof buf, "M %c%c%c%c%s", char(t >> 24), char(t >> 16), char(t >> 8), char(t),
                      e.result ? "" : "!");
    } else {
        std::snprintf(buf, sizeof buf, "C 0x%x", e.code);
    }
    return buf;
}

inline std::vector<std::string> DescribeSince(uint64_t from, uint32_t card = 0) {
    std::vector<std::string> out;
    for (const QRX4SimLogEntry& e : SimLogSince(from, card))
        out.push_back(Describe(e));
    return out;
}

// A getter of one whole register: the register's value once the read
// succeeds; false, with the caller's value untouched, when it fails.
inline void ExpectWholeRegisterGetter(uint32_t reg, uint32_t value, const std::function<bool(uint32_t&)>& get) {
    SimPoke(reg, value);
    uint32_t got = value + 1;
    ASSERT_TRUE(get(got));
    EXPECT_EQ(value, got);
    FailReads(reg);
    got = value + 1;
    EXPECT_FALSE(get(got));
    EXPECT_EQ(value + 1, got);
}

// Unconfigures the simulator after each test so no card leaks into the next.
class SimCardTest : public ::testing::Test {
protected:
    void TearDown() override { QRX4SimDriver::Instance().Unconfigure(); }
};

// A test's card object, opened by the test at index 0.
class CardObjectTest : public SimCardTest {
protected:
    void OpenCard() {
        card.reset(new CQRX4Card(0));
        ASSERT_TRUE(card->IsOpen());
    }
    // The card closes (and ends its subscriptions) while its driver is still there.
    void TearDown() override {
        card.reset();
        SimCardTest::TearDown();
    }
    std::unique_ptr<CQRX4Card> card;
};

// One EvIP card, opened at index 0.
class OpenCardTest : public CardObjectTest {
protected:
    void SetUp() override {
        ConfigureEvIP();
        OpenCard();
    }
};

#endif
