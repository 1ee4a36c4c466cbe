#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "tests/anc/anclog.h"
#include "tests/anc/ancfuzzinput.h"
#include "vyxanc/src/ancillarydata.h"

namespace {

// Pieces that lead random input past the readers' first checks: GUMP
// starts, packet header words, recognised HDMI types, RTP payload headers.
std::vector<uint8_t> RandomInput(std::mt19937& rng)
{
    std::vector<uint8_t> out{uint8_t(rng())};
    const int pieces = int(rng() % 12);
    for (int p = 0; p < pieces; ++p) {
        switch (rng() % 6) {
        case 0: {  // a valid packet in one of the written forms, then mangled
            VYXAncillaryData packet;
            packet.SetDID(uint8_t(rng()));
            packet.SetSID(uint8_t(rng()));
            std::vector<uint8_t> payload(rng() % 300);
            for (uint8_t& b : payload)
                b = uint8_t(rng());
            if (!payload.empty())
                packet.SetPayloadData(payload.data(), uint32_t(payload.size()));
            packet.SetLocationLineNumber(uint16_t(rng() % 2048));
            if (rng() % 3 == 0)
                packet.SetDataCoding(VYXAncDataCoding_Raw);
            if (rng() % 2) {
                std::vector<uint32_t> words;
                packet.GenerateTransmitData(words);
                const uint8_t* bytes = reinterpret_cast<const uint8_t*>(words.data());
                out.insert(out.end(), bytes, bytes + words.size() * 4);
            } else {
                uint32_t size = 0;
                packet.GetRawPacketSize(size);
                std::vector<uint8_t> gump(size);
                uint32_t written = 0;
                if (size)
                    packet.GenerateTransmitData(gump.data(), size, written);
                out.insert(out.end(), gump.begin(), gump.begin() + written);
            }
            if (!out.empty() && rng() % 2)
                out[rng() % out.size()] ^= uint8_t(1u << (rng() % 8));
            break;
        }
        case 1:
            out.insert(out.end(), {0xFF, uint8_t(rng()), uint8_t(rng()), uint8_t(rng()), uint8_t(rng()),
                                   uint8_t(rng() % 40)});
            break;
        case 2:
            out.insert(out.end(), {uint8_t(rng() % 2 ? 0x82 : 0x02), uint8_t(rng()), uint8_t(rng())});
            break;
        case 3:
            out.insert(out.end(), {0x80, uint8_t(rng() % 128), uint8_t(rng()), uint8_t(rng()), 0, 0, 0, 0, 0, 0, 0,
                                   0, 0, 0, 0, 0, 0, uint8_t(rng()), 0, 0, uint8_t(rng() % 4 << 6), 0, 0});
            break;
        default: {
            const int n = int(rng() % 48);
            for (int i = 0; i < n; ++i)
                out.push_back(uint8_t(rng()));
            break;
        }
        }
    }
    // Cut anywhere: most faults are at the end of a buffer.
    if (out.size() > 1 && rng() % 2)
        out.resize(1 + rng() % (out.size() - 1));
    return out;
}

// A fixed number of inputs, not a time budget: a loaded machine runs fewer
// in a given time, and a count that depends on the load is no result.
void RunRandomInputs(int runs)
{
    std::mt19937 rng(20261216);
    for (int run = 0; run < runs; ++run) {
        const std::vector<uint8_t> input = RandomInput(rng);
        ancFeedFuzzInput(input.data(), input.size());
    }
}

TEST(AncFuzz, RandomInputsStayInsideTheirBuffers)
{
    RunRandomInputs(4000);
}

// The same with the packet units on, so every message text is built too.
class AncFuzzLogged : public AncLogTest {};

TEST_F(AncFuzzLogged, RandomInputsWithMessagesOn)
{
    RunRandomInputs(800);
}

}  // namespace
