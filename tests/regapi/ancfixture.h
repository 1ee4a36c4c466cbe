// For the anc tests: eight SDI extractors (register 4096) and inserters (4608),
// four HDMI auxiliary extractors (7616, model 0x10767400) and the anc regions at
// the end of each frame. Region addresses are computed in 64 bits and refused when
// the frame ends past 4 GB or past the model's frame memory (numeric feature 2000;
// where that reads 0, 4 GB is the only bound, as for DMA), or when the field 1
// offset is below the field 2 offset or larger than the frame. Firmware whose
// inserter lacks control bit 29 (no HANC, main field-ID and cutoff lines) is made
// with QRX4SimRegisterFile::SetMissingBits; the driver versions that hide the
// monitor regions are set with the card configuration's "driverVersion".

#ifndef TESTS_REGAPI_ANCFIXTURE_H
#define TESTS_REGAPI_ANCFIXTURE_H

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tests/regapi/regapifixture.h"

// Models with ancillary blocks: the IP card (kEvIP: 4 SDI inputs and outputs,
// monitor regions, 2 GB of frame memory), a card without IP (888 MB) and the
// card with four HDMI auxiliary extractors and no SDI input (2 GB).
const uint32_t kNonIPModel = 0x10518400;
const uint32_t kAuxModel = 0x10767400;

const uint32_t kVRegField1Offset = 10392;
const uint32_t kVRegField2Offset = 10393;
const uint32_t kVRegMonField1Offset = 10389;
const uint32_t kVRegMonField2Offset = 10390;

const uint32_t kCode8MB = 2;
const uint32_t kCode16MB = 3;
const uint32_t kCode32MB = 15;
const uint64_t kMB = 0x100000;

inline uint32_t InserterReg(uint32_t output, uint32_t offset) { return 4608 + 64 * output + offset; }
inline uint32_t ExtractorReg(uint32_t input, uint32_t offset) { return 4096 + 64 * input + offset; }
inline uint32_t AuxReg(uint32_t index, uint32_t offset) { return 7616 + 64 * index + offset; }

// A card whose quad and quad-quad frame modes a test may set without the
// register writes that switching them takes.
class AncCard : public FeatureCard {
public:
    explicit AncCard(uint16_t index) : FeatureCard(index) {}
    int quad = -1;      // -1: ask the card
    int quadQuad = -1;  // -1: ask the card

    bool GetQuadFrameEnable(bool& outEnable, uint32_t channel) override {
        if (quad < 0)
            return FeatureCard::GetQuadFrameEnable(outEnable, channel);
        outEnable = quad == 1;
        return true;
    }
    bool GetQuadQuadFrameEnable(bool& outEnable, uint32_t channel) override {
        if (quadQuad < 0)
            return FeatureCard::GetQuadQuadFrameEnable(outEnable, channel);
        outEnable = quadQuad == 1;
        return true;
    }
};

class AncTest : public RegApiTest {
protected:
    void OpenModel(uint32_t deviceId, const std::string& extraFields = std::string()) {
        char id[32];
        std::snprintf(id, sizeof id, "\"deviceId\": \"0x%08X\"", deviceId);
        ConfigureCards({(extraFields.empty() ? "" : extraFields + ", ") + id + ", \"serial\": \"1A234567\""});
        card.reset(new AncCard(0));
        ASSERT_TRUE(card->IsOpen());
        Mark();
    }
    AncCard& ac() { return static_cast<AncCard&>(*card); }

    // The field offsets as the driver keeps them, set behind the code under test.
    void SetOffsets(uint32_t f1, uint32_t f2) {
        ASSERT_TRUE(card->WriteRegister(kVRegField1Offset, f1));
        ASSERT_TRUE(card->WriteRegister(kVRegField2Offset, f2));
        Mark();
    }
    // Out values for operations a gate test calls.
    struct Outs {
        bool flag = false;
        uint32_t bytes = 0;
        uint64_t a = 0, b = 0, c = 0, d = 0;
        QRX4DIDSet dids;
    };
    // Each operation refused, none of them touching the card.
    void ExpectRefusedUntouched(const std::vector<std::function<bool()>>& ops) {
        for (size_t n = 0; n < ops.size(); ++n) {
            SCOPED_TRACE(n);
            EXPECT_FALSE(ops[n]());
            EXPECT_TRUE(Log().empty());
        }
    }
    // Firmware whose inserter `output` lacks control bit 29.
    static void WithoutInserterBit29(uint32_t output) {
        RegFile::SetMissingBits(0, InserterReg(output, 1), 1u << 29);
    }
};

#endif
