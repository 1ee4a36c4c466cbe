/*
 * Checks how the quad, two-sample interleave and quad-quad switches program the card, by comparing
 * the exact order of register writes. A switch first sets or clears mode bits and then, when
 * turned on, copies one channel's video format to the channels it gangs. CopyWrites builds the
 * expected text of that copy for one channel, and Start chooses the device features and whether
 * channels work independently. Further tests cover refused accesses, devices without the modes and
 * the multiplexer sync bits.
 */
#include <gtest/gtest.h>

#include "tests/regapi/videofixture.h"
#include "vyxqrx4/src/registers/qrx4registertables.h"

namespace {

const uint32_t kRegGlobalControl2 = 267;
const uint32_t kRegGlobalControl3 = 108;
const uint32_t kVRegVideoFormatCh1 = 10401;
const uint32_t kIndependentBit = 0x10000;

// Takes the bit's position and its unshifted value, so Bit267(12, 1) expects mask 0x1000, shift 12
// and value 1.
std::string Bit267(uint32_t bit, uint32_t value) { return W(kRegGlobalControl2, 1u << bit, bit, value); }

// The six writes of one channel's format fields, in the copy's order.
std::vector<std::string> CopyWrites(uint32_t reg, const QRX4RegisterField& linkB, uint32_t channel, uint32_t standard,
                                    uint32_t rate, uint32_t geometry, uint32_t linkBValue, uint32_t format) {
    // The rate is split over two fields: its low three bits go to bits 0-2 and the rest to bit 22.
    // Rate 8 is therefore written as 0 and 1, rate 5 as 5 and 0.
    return {W(reg, 0x380, 7, standard),           W(reg, 0x7, 0, rate & 7),
            W(reg, 0x400000, 22, rate >> 3),      W(linkB.reg, linkB.mask, linkB.shift, linkBValue),
            W(reg, 0x78, 3, geometry),            W(kVRegVideoFormatCh1 + channel, 0xFFFFFFFF, 0, format)};
}

// The two channels of a pair share one link B bit, so copying to both writes the same field twice.
// For the first pair it sits in register 0, even when the second channel's other fields go to 377.
const QRX4RegisterField kLinkB01 = {0, 0x8000, 15};
const QRX4RegisterField kLinkB23 = {267, 0x2000, 13};
const QRX4RegisterField kLinkB45 = {267, 0x4000, 14};

class QuadModes : public VideoTest {
protected:
    void Start(const std::vector<uint32_t>& features, bool independent) {
        OpenModel(kEvIP, Kinds(features), {{2009, 8}, {2025, 8}});
        if (independent) {
            // Independent mode needs both the device feature and the bit in register 267; the
            // tests set them together.
            card->boolFeatures[34] = true;
            SimPoke(kRegGlobalControl2, kIndependentBit);
        }
        Mark();
    }
};

TEST_F(QuadModes, PerChannelTwoSampleInterleaveGangsAllFourAndCopiesTheFormat) {
    Start({7, 79}, false);
    SimPoke(0, (1u << 7) | (1u << 3) | 5);  // 720, 1280x720, rate 5
    SimPoke(kVRegVideoFormatCh1, 17);
    Mark();
    ASSERT_TRUE(card->SetQuadFrameEnable(true, 0));
    // The square bits 3 and 12 are cleared first, then bits 20-23, and only then is bit 24 set in
    // the first four channel registers.
    std::vector<std::string> want = {Bit267(3, 0),  Bit267(12, 0), Bit267(20, 0), Bit267(21, 0), Bit267(22, 0),
                                     Bit267(23, 0), W(0, 0x1000000, 24, 1), W(377, 0x1000000, 24, 1),
                                     W(378, 0x1000000, 24, 1), W(379, 0x1000000, 24, 1)};
    const uint32_t regs[8] = {0, 377, 378, 379, 380, 381, 382, 383};
    const QRX4RegisterField linkB[8] = {kLinkB01, kLinkB01, kLinkB23, kLinkB23, kLinkB45, kLinkB45,
                                        {267, 0x8000, 15}, {267, 0x8000, 15}};
    // The copy starts at channel 0, so the source channel is written with its own values as well,
    // giving 8 * 6 = 48 writes after the ten mode writes.
    for (uint32_t c = 0; c < 8; ++c)
        for (const std::string& w : CopyWrites(regs[c], linkB[c], c, 1, 5, 1, 0, 17))
            want.push_back(w);
    EXPECT_EQ(want, Writes());
}

TEST_F(QuadModes, PairTwoSampleInterleaveInIndependentModeGangsThePair) {
    Start({6, 7}, true);
    // The source is the channel passed in, index 5 in register 381, and not the first of its pair.
    // Both 380 and 381 then receive its format, and the other pairs stay untouched.
    SimPoke(381, (1u << 7) | (1u << 3) | 5);  // channel 6: 720, 1280x720, rate 5
    SimPoke(kVRegVideoFormatCh1 + 5, 17);
    Mark();
    ASSERT_TRUE(card->SetTsiFrameEnable(true, 5));
    std::vector<std::string> want = {Bit267(22, 1), Bit267(12, 0)};
    for (uint32_t c : {4u, 5u})
        for (const std::string& w : CopyWrites(380 + c - 4, kLinkB45, c, 1, 5, 1, 0, 17))
            want.push_back(w);
    EXPECT_EQ(want, Writes());
}

TEST_F(QuadModes, QuadQuadOfTheUpperChannelsInIndependentModeCopiesToChannelsThreeAndFour) {
    Start({7, 82}, true);
    // Rate 8 has only its high bit set, so this case shows that bit 22 is carried along with the
    // low rate bits.
    SimPoke(382, (4u << 7) | (1u << 22));  // channel 7: 1080p, 1920x1080, rate 8
    SimPoke(kVRegVideoFormatCh1 + 6, 355);
    Mark();
    ASSERT_TRUE(card->SetQuadQuadFrameEnable(true, 6));
    std::vector<std::string> want = {W(kRegGlobalControl3, 0x8, 3, 1)};
    for (uint32_t c : {2u, 3u})
        for (const std::string& w : CopyWrites(378 + c - 2, kLinkB23, c, 4, 8, 0, 0, 355))
            want.push_back(w);
    EXPECT_EQ(want, Writes());
}

TEST_F(QuadModes, SquareQuadModeClearsTheInterleaveBits) {
    Start({7}, false);
    ASSERT_TRUE(card->SetQuadModeEnable(true, 2));
    const std::vector<std::string> w = Writes();
    // Ten mode writes and 48 copy writes; the assertion also keeps begin() + 10 below within the
    // vector.
    ASSERT_EQ(10u + 8 * 6, w.size());
    EXPECT_EQ((std::vector<std::string>{Bit267(3, 1), Bit267(12, 1), Bit267(20, 0), Bit267(21, 0), Bit267(22, 0),
                                        Bit267(23, 0), W(0, 0x1000000, 24, 0), W(377, 0x1000000, 24, 0),
                                        W(378, 0x1000000, 24, 0), W(379, 0x1000000, 24, 0)}),
              std::vector<std::string>(w.begin(), w.begin() + 10));
    bool quad = false;
    // The mode was set through index 2 but reads as on through index 6, since without independent
    // mode it covers the whole card.
    ASSERT_TRUE(card->GetQuadModeEnable(quad, 6));
    EXPECT_TRUE(quad);
    Mark();
    ASSERT_TRUE(card->SetQuadModeEnable(false, 2));
    // Turning the mode off clears just the two square bits and copies no format.
    EXPECT_EQ((std::vector<std::string>{Bit267(3, 0), Bit267(12, 0)}), Writes());
}

TEST_F(QuadModes, ASwitchStopsAtTheFirstRefusedWrite) {
    Start({7}, false);
    // Two writes to register 267 pass and the third is refused. The refused write still shows in
    // the log, and neither the remaining mode bits nor the copy may follow it.
    Fail(RegFile::kWrite, kRegGlobalControl2, 2, 1);
    EXPECT_FALSE(card->SetQuadModeEnable(true, 0));
    EXPECT_EQ((std::vector<std::string>{Bit267(3, 1), Bit267(12, 1), W(kRegGlobalControl2, 1u << 20, 20, 0, true)}),
              Writes());
}

TEST_F(QuadModes, CopyWithAnEmptyRangeOnlyReads) {
    Start({}, false);
    SimPoke(0, 0x0040ABCD);
    SimPoke(kVRegVideoFormatCh1, 23);
    Mark();
    // First channel 4 lies after last channel 3, so there is nothing to write and the call
    // succeeds. From 0x0040ABCD come standard 7, low rate 5, high rate 1, geometry 9 and link B 1.
    // Geometry is read before link B, though the copy writes them the other way round.
    EXPECT_TRUE(card->CopyVideoFormat(0, 4, 3));
    EXPECT_EQ((std::vector<std::string>{R(0, 0x380, 7, 7), R(0, 0x7, 0, 5), R(0, 0x400000, 22, 1), R(0, 0x78, 3, 9),
                                        R(0, 0x8000, 15, 1), R(kVRegVideoFormatCh1, 0xFFFFFFFF, 0, 23)}),
              Log());
}

TEST_F(QuadModes, CopyStopsAfterAChannelNotFullyWritten) {
    Start({}, false);
    // The second write to 378, the low rate bits of channel 3, fails. The copy still finishes that
    // channel's fields and stops only before the next one.
    Fail(RegFile::kWrite, 378, 1, 1);
    EXPECT_FALSE(card->CopyVideoFormat(0, 0, 3));
    const std::vector<std::string> w = Writes();
    ASSERT_EQ(18u, w.size());  // channels 1 and 2 whole, all six of channel 3, nothing of channel 4
    EXPECT_EQ(W(10403, 0xFFFFFFFF, 0, 0), w.back());
    // A failed read of the source must end the copy before its first write, so no channel gets a
    // partly read format.
    Fail(RegFile::kRead, kVRegVideoFormatCh1, 0, 1);
    Mark();
    EXPECT_FALSE(card->CopyVideoFormat(0, 0, 3));
    EXPECT_TRUE(Writes().empty());
}

TEST_F(QuadModes, DevicesWithoutTheModes) {
    Start({}, false);
    bool on = true;
    // Unlike the other calls here, this getter succeeds without the feature and reports the mode
    // as off.
    EXPECT_TRUE(card->GetQuadQuadFrameEnable(on, 0));
    EXPECT_FALSE(on);
    EXPECT_FALSE(card->SetQuadFrameEnable(true, 0));
    EXPECT_FALSE(card->SetQuadModeEnable(true, 0));
    EXPECT_FALSE(card->SetTsiFrameEnable(true, 0));
    EXPECT_FALSE(card->SetQuadQuadFrameEnable(true, 0));
    EXPECT_FALSE(card->SetQuadQuadSquaresEnable(true));
    EXPECT_FALSE(card->GetQuadQuadSquaresEnable(on));
    EXPECT_FALSE(card->GetTsiFrameEnable(on, 0));
    EXPECT_TRUE(Log().empty());
}

TEST_F(QuadModes, QuadQuadSquaresGangEverythingFirst) {
    Start({7, 82}, false);
    ASSERT_TRUE(card->SetQuadQuadSquaresEnable(true));
    EXPECT_EQ(W(kRegGlobalControl3, 0x10, 4, 1), Writes().back());
    // Bits 2, 3 and 4 must all be set at the end. The write of bit 4 has to come last, after the
    // ganging it builds on.
    EXPECT_EQ(0x1Cu, SimPeek(kRegGlobalControl3) & 0x1C);
    Mark();
    ASSERT_TRUE(card->SetQuadQuadSquaresEnable(false));
    // Switching off writes only bit 4, so bits 2 and 3 stay set.
    EXPECT_EQ(std::vector<std::string>{W(kRegGlobalControl3, 0x10, 4, 0)}, Writes());
}

TEST_F(QuadModes, MultiplexerSyncFailures) {
    Start({6}, false);
    // Multiplexer n reports in bit 16 + n, so 0x00050000 marks 0 and 2 as failed.
    SimPoke(232, 0x00050000);
    const bool want[8] = {true, false, true, false, false, false, false, false};
    for (uint32_t mux = 0; mux < 8; ++mux) {
        // Starting from the opposite of the expected value proves that the getter stores its
        // answer.
        bool failed = !want[mux];
        EXPECT_TRUE(card->GetTsiMuxSyncFail(failed, mux));
        EXPECT_EQ(want[mux], failed) << mux;
    }
    bool failed = true;
    // Index 8 is past the last multiplexer: the call fails and also sets the output to false.
    EXPECT_FALSE(card->GetTsiMuxSyncFail(failed, 8));
    EXPECT_FALSE(failed);
}

}  // namespace
