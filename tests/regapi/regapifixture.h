#ifndef TESTS_REGAPI_REGAPIFIXTURE_H
#define TESTS_REGAPI_REGAPIFIXTURE_H

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tests/card/cardfixture.h"
#include "vyxqrx4/src/card/qrx4card.h"
#include "vyxqrx4/src/linux/sim/qrx4simregisterfile.h"

typedef QRX4SimRegisterFile RegFile;

// A card whose feature answers a test may replace: the device tables answer
// above the driver, so the simulated card cannot change them itself.
class FeatureCard : public CQRX4Card {
public:
    explicit FeatureCard(uint16_t index) : CQRX4Card(index) {}
    std::map<uint32_t, bool> boolFeatures;
    std::map<uint32_t, uint32_t> numericFeatures;

    bool IsFeatureSupported(uint32_t feature) override {
        auto it = boolFeatures.find(feature);
        return it != boolFeatures.end() ? it->second : CQRX4Card::IsFeatureSupported(feature);
    }
    uint32_t GetFeatureValue(uint32_t feature) override {
        auto it = numericFeatures.find(feature);
        return it != numericFeatures.end() ? it->second : CQRX4Card::GetFeatureValue(feature);
    }
};

// Models the tests run on.
const uint32_t kEvIP = 0x10710851;       // the IP card: every classic register, no relays
const uint32_t kRelayModel = 0x10402100; // bypass relays; LTC select reads inverted; registers up to 313
const uint32_t kHostOrderVPIDModel = 0x10266400;
const uint32_t kRegBoardID = 50;

// One access in a form a test can compare: "R 21 0x20000/17 =1",
// "W 313 0xFFFFFFFF/0 =0x51524B32", "M regW"; "!" marks a refused access.
inline std::string Describe(const RegFile::Access& a) {
    char text[96];
    if (a.kind == RegFile::kMessage)
        std::snprintf(text, sizeof text, "M %c%c%c%c%s", char(a.reg >> 24), char(a.reg >> 16), char(a.reg >> 8),
                      char(a.reg), a.error ? "!" : "");
    else
        std::snprintf(text, sizeof text, "%c %u 0x%X/%u =0x%X%s", char(a.kind), a.reg, a.mask, a.shift, a.value,
                      a.error ? "!" : "");
    return text;
}

// One card of a model, opened at index 0; the access log is read from `Mark`.
class RegApiTest : public ::testing::Test {
protected:
    void Open(uint32_t deviceId) {
        char id[32];
        std::snprintf(id, sizeof id, "\"deviceId\": \"0x%08X\"", deviceId);
        ConfigureCards({std::string(id) + ", \"serial\": \"1A234567\""});
        card.reset(new FeatureCard(0));
        ASSERT_TRUE(card->IsOpen());
        Mark();
    }
    void TearDown() override {
        card.reset();
        QRX4SimDriver::Instance().Unconfigure();
    }
    // Accesses from here on are the ones Log returns.
    void Mark() { mark = RegFile::LogCount(0); }
    // Feature queries read the model's ID from register 50 on the way; those
    // reads are left out.
    std::vector<std::string> Log() const {
        std::vector<std::string> out;
        for (const RegFile::Access& a : RegFile::LogSince(mark, 0))
            if (!(a.kind == RegFile::kRead && a.reg == kRegBoardID))
                out.push_back(Describe(a));
        return out;
    }
    // Only the writes of the log, as W gives them.
    std::vector<std::string> Writes() const {
        std::vector<std::string> out;
        for (const std::string& a : Log())
            if (a[0] == 'W')
                out.push_back(a);
        return out;
    }
    bool Logged(const std::string& access) const {
        for (const std::string& a : Log())
            if (a == access)
                return true;
        return false;
    }
    // The next `times` accesses of that kind to reg fail, after `skip` that pass.
    static void Fail(RegFile::Kind kind, uint32_t reg, uint32_t skip = 0, uint32_t times = 0) {
        RegFile::AddFault(RegFile::Fault{kind, reg, skip, times, 31}, 0);
    }

    std::unique_ptr<FeatureCard> card;
    uint64_t mark = 0;
};

// Text of a write as Describe gives it, for expected logs.
inline std::string W(uint32_t reg, uint32_t mask, uint32_t shift, uint32_t value, bool refused = false) {
    return Describe(RegFile::Access{0, RegFile::kWrite, reg, mask, shift, value, refused ? 31u : 0u});
}
inline std::string R(uint32_t reg, uint32_t mask, uint32_t shift, uint32_t value, bool refused = false) {
    return Describe(RegFile::Access{0, RegFile::kRead, reg, mask, shift, value, refused ? 31u : 0u});
}

#endif
