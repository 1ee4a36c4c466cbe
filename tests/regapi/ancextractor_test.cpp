/*
 * Runs the card's ancillary data calls against simulated registers and checks three things: the
 * return value, the register contents and the ordered log of writes. A typical test opens a model,
 * presets registers or makes one access fail, makes the call, then compares. Mark() separates the
 * writes of an earlier step from those under test, and refused calls are mostly expected to leave
 * no write behind. Where only the numbers differ, one test body runs over a table of cases. The
 * tables for unknown memory and for gates also cover inserter calls, and the former an auxiliary
 * extractor.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/regapi/ancfixture.h"

namespace {

// Mask of a write that replaces the whole 32-bit register, hence its shift of 0.
const uint32_t kAll = 0xFFFFFFFF;
// Sixteen DIDs at four per register fill four of the five list registers, so after initialisation
// the fifth must read 0.
const QRX4DIDSet kDefaultIgnore = {0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7,
                                   0xE0, 0xE1, 0xE2, 0xE3, 0xE4, 0xE5, 0xE6, 0xE7};

class AncExtractor : public AncTest {
protected:
    struct Regions {
        uint64_t f1Start = 0, f1End = 0, f2Start = 0, f2End = 0;
    };
    // Uses EXPECT because gtest's ASSERT macros need a function returning void; after a failed
    // read the test goes on with whatever the call left in the regions.
    Regions Read(uint16_t input) {
        Regions r;
        EXPECT_TRUE(card->AncExtractGetWriteInfo(input, r.f1Start, r.f1End, r.f2Start, r.f2End));
        return r;
    }
};

// --- Region spans ---

// Frame n of a frame size, quad factors and field offsets: where the two
// regions start and end, or refused with nothing written.
struct SpanCase {
    // Becomes the last part of the test name, so it has to be unique in the table and hold only
    // letters, digits and underscores.
    const char* name;
    uint32_t frame, code;
    // Each factor that is on multiplies the frame size by 4: an 8 MB frame becomes 32 MB with quad
    // and 128 MB with both.
    int quad, quadQuad;
    // Offsets count back from the end of the frame, so the larger one starts earlier in memory.
    uint32_t f1, f2;
    bool ok;
    uint64_t end;  // the address just past the frame
};
// The end is (frame + 1) * size * factor. Frame 63 of 32 MB ends at 2048 MB, exactly the end of
// memory, and is still accepted; frame 64 would end at 2080 MB. Frame 127, and frame 31 with quad,
// end at 4096 MB, which is 0 in 32 bits. An offset of 0x800000 equals the 8 MB frame and puts
// field 1 at its very start, while one byte more is refused. Field 1 must also start before field
// 2, or its region would end before it began.
const SpanCase kSpans[] = {
    {"frame3_8mb", 3, kCode8MB, 0, 0, 0x4000, 0x2000, true, 4 * 8 * kMB},
    {"frame0_16mb", 0, kCode16MB, 0, 0, 0x4000, 0x2000, true, 16 * kMB},
    {"quad_4x", 1, kCode8MB, 1, 0, 0x4000, 0x2000, true, 2 * 32 * kMB},
    {"quad_quad_16x", 15, kCode8MB, 1, 1, 0x4000, 0x2000, true, 2048 * kMB},
    {"last_frame_of_memory", 63, kCode32MB, 0, 0, 0x4000, 0x2000, true, 2048 * kMB},
    {"field1_fills_the_frame", 0, kCode8MB, 0, 0, 0x800000, 0x2000, true, 8 * kMB},
    // Refused: in 32 bits these wrapped round to the bottom of memory.
    {"past_memory", 64, kCode32MB, 0, 0, 0x4000, 0x2000, false, 0},
    {"wraps_to_zero_at_4gb", 127, kCode32MB, 0, 0, 0x4000, 0x2000, false, 0},
    {"quad_past_32_bits", 31, kCode32MB, 1, 0, 0x4000, 0x2000, false, 0},
    {"quad_quad_past_memory", 16, kCode8MB, 1, 1, 0x4000, 0x2000, false, 0},
    {"field1_below_field2", 3, kCode8MB, 0, 0, 0x1000, 0x2000, false, 0},
    {"field1_past_the_frame", 3, kCode8MB, 0, 0, 0x800001, 0x2000, false, 0},
};
class AncExtractorSpan : public AncExtractor, public ::testing::WithParamInterface<SpanCase> {};
TEST_P(AncExtractorSpan, PlacesBothFieldsAtTheEndOfTheFrame) {
    const SpanCase& c = GetParam();
    OpenModel(kEvIP);
    ac().quad = c.quad;
    ac().quadQuad = c.quadQuad;
    SetOffsets(c.f1, c.f2);
    EXPECT_EQ(c.ok, card->AncExtractSetWriteParams(1, c.frame, 1, c.code));
    // The field 2 setter refuses the same cases by itself, even those where only the field 1
    // offset is wrong.
    EXPECT_EQ(c.ok, card->AncExtractSetField2WriteParams(1, c.frame, 1, c.code));
    if (!c.ok) {
        EXPECT_TRUE(Writes().empty());
        return;
    }
    const Regions r = Read(1);
    // Region ends are inclusive. For frame3_8mb the frame ends at 0x2000000, so field 1 spans
    // 0x1FFC000 to 0x1FFDFFF and field 2 spans 0x1FFE000 to 0x1FFFFFF, with no gap between them.
    EXPECT_EQ(c.end - c.f1, r.f1Start);
    EXPECT_EQ(c.end - c.f2 - 1, r.f1End);
    EXPECT_EQ(c.end - c.f2, r.f2Start);
    EXPECT_EQ(c.end - 1, r.f2End);
}
// The generator names each run after its case, so a failure shows which row it came from.
INSTANTIATE_TEST_SUITE_P(AncExtractor, AncExtractorSpan, ::testing::ValuesIn(kSpans),
                         [](const auto& tc) { return std::string(tc.param.name); });

// Numeric feature 2000 reads 0 for models the device tables do not know: the
// size is unknown and only the 32-bit addresses bound the regions, as for DMA.
struct UnknownMemoryCase {
    const char* name;
    uint32_t model;
    // Sets the field 1 start address of block 0 for a frame of 32 MB frames.
    bool (*set)(CQRX4Card& card, uint32_t frame);
    // The blocks keep this address in different places: register 1 for both extractors, register 2
    // for the inserter.
    uint32_t f1StartReg;
};
// Lambdas without captures convert to the plain function pointer in the struct. The card comes in
// as an argument because the table is built before any test has one.
const UnknownMemoryCase kUnknownMemory[] = {
    {"extractor", kEvIP, [](CQRX4Card& k, uint32_t f) { return k.AncExtractSetWriteParams(0, f, 0, kCode32MB); },
     ExtractorReg(0, 1)},
    {"inserter", kEvIP,
     [](CQRX4Card& k, uint32_t f) { return k.AncInsertSetReadParams(0, f, 0x100, 0, kCode32MB); },
     InserterReg(0, 2)},
    {"aux_extractor", kAuxModel,
     [](CQRX4Card& k, uint32_t f) { return k.AuxExtractSetWriteParams(0, f, 0, kCode32MB); }, AuxReg(0, 1)},
};
class AncBlocksUnknownMemory : public AncExtractor, public ::testing::WithParamInterface<UnknownMemoryCase> {};
TEST_P(AncBlocksUnknownMemory, FramesUpTo4GBAreAddressed) {
    const UnknownMemoryCase& c = GetParam();
    OpenModel(c.model);
    card->numericFeatures[2000] = 0;
    SetOffsets(0x4000, 0x2000);
    // Frame 127 ends at 4 GB exactly, past the model's own 2 GB.
    ASSERT_TRUE(c.set(*card, 127));
    // The end of the frame needs 33 bits, but the start, 0xFFFFC000, still fits the register.
    EXPECT_EQ(uint32_t(4096 * kMB - 0x4000), SimPeek(c.f1StartReg));
    ASSERT_TRUE(c.set(*card, 0));
    // The lowest frame gives 0x1FFC000, so lifting the upper bound leaves ordinary addresses as
    // they were.
    EXPECT_EQ(uint32_t(32 * kMB - 0x4000), SimPeek(c.f1StartReg));
    // One frame more wrapped round to the bottom of memory in 32 bits.
    Mark();
    // Frame 128 would end at 4128 MB. The log has to be empty after the mark, so the registers
    // keep the address of frame 0.
    EXPECT_FALSE(c.set(*card, 128));
    EXPECT_TRUE(Writes().empty());
}
INSTANTIATE_TEST_SUITE_P(AncExtractor, AncBlocksUnknownMemory, ::testing::ValuesIn(kUnknownMemory),
                         [](const auto& tc) { return std::string(tc.param.name); });

// A size code the blocks cannot use counts as not given, and the size set on the channel takes its
// place.
TEST_F(AncExtractor, FrameSizeComesFromTheChannelWhenNotGiven) {
    OpenModel(kEvIP);
    ASSERT_TRUE(card->SetFrameBufferSizeBits(0, kCode16MB));
    SetOffsets(0x4000, 0x2000);
    ASSERT_TRUE(card->AncExtractSetField2WriteParams(0, 1, 0, QRX4_FRAMESIZE_2MB));
    // Frame 1 of 16 MB ends at 2 * 16 = 32 MB, which shows that the channel's size was used and
    // not the 2 MB passed in.
    EXPECT_EQ(32 * kMB - 0x2000, Read(0).f2Start);
    // A channel at 2 MB has no usable code either.
    ASSERT_TRUE(card->SetFrameBufferSizeBits(0, QRX4_FRAMESIZE_2MB));
    Mark();
    // The 4 MB code passed here is unusable too, so the call has no size left to work with and
    // must refuse before writing.
    EXPECT_FALSE(card->AncExtractSetField2WriteParams(0, 1, 0, QRX4_FRAMESIZE_4MB));
    EXPECT_TRUE(Writes().empty());
}

TEST_F(AncExtractor, AddressSettersStopAtAnUnreadableOffset) {
    OpenModel(kEvIP);
    SetOffsets(0x4000, 0x2000);
    // Field 1 ends where field 2 begins, so even the field 1 setter depends on this offset.
    Fail(RegFile::kRead, kVRegField2Offset, 0, 1);
    EXPECT_FALSE(card->AncExtractSetWriteParams(0, 3, 0, kCode8MB));
    EXPECT_TRUE(Writes().empty());
}

TEST_F(AncExtractor, WriteInfoNeedsAllFourReads) {
    OpenModel(kEvIP);
    for (uint32_t i = 1; i <= 4; ++i)
        SimPoke(ExtractorReg(0, i), 0x1000 * i);
    // Only the last of the four registers fails; the first three could be read and hold non-zero
    // values.
    Fail(RegFile::kRead, ExtractorReg(0, 4), 0, 1);
    // Non-zero starting values tell outputs that were cleared from outputs that were never
    // touched.
    uint64_t a = 9, b = 9, c = 9, d = 9;
    EXPECT_FALSE(card->AncExtractGetWriteInfo(0, a, b, c, d));
    // All four outputs are 0, so a caller never gets a half-read pair of regions.
    EXPECT_EQ(0u, a + b + c + d);
}

// --- Ignore list ---

TEST_F(AncExtractor, IgnoreListKeepsTheTwentySmallestFourPerRegister) {
    OpenModel(kEvIP);
    QRX4DIDSet dids;
    // Twenty-one DIDs are one more than the 5 * 4 places. They go in from high to low, so the
    // rising order expected below cannot come from the order of insertion.
    for (uint8_t d = 21; d >= 1; --d)
        dids.insert(d);
    ASSERT_TRUE(card->AncExtractSetFilterDIDs(2, dids));
    // The smallest DID goes into the lowest byte: 1, 2, 3 and 4 pack to 0x04030201.
    EXPECT_EQ((std::vector<std::string>{W(ExtractorReg(2, 12), kAll, 0, 0x04030201),
                                        W(ExtractorReg(2, 13), kAll, 0, 0x08070605),
                                        W(ExtractorReg(2, 14), kAll, 0, 0x0C0B0A09),
                                        W(ExtractorReg(2, 15), kAll, 0, 0x100F0E0D),
                                        W(ExtractorReg(2, 16), kAll, 0, 0x14131211)}),
              Writes());
    // The stale entry must be gone afterwards: reading replaces the set and does not add to it.
    QRX4DIDSet back = {0x99};
    ASSERT_TRUE(card->AncExtractGetFilterDIDs(2, back));
    // The largest DID is dropped while the call still returns true, so success does not mean that
    // every DID was stored.
    dids.erase(21);
    EXPECT_EQ(dids, back);
}

TEST_F(AncExtractor, IgnoreListWritesEveryRegisterAndDIDZeroIsAnEmptyPlace) {
    OpenModel(kEvIP);
    // Old entries in all five registers would go on filtering if a short list wrote only the
    // registers it needs.
    for (uint32_t i = 12; i <= 16; ++i)
        SimPoke(ExtractorReg(0, i), 0x61616161);
    ASSERT_TRUE(card->AncExtractSetFilterDIDs(0, {0x00, 0x41, 0x42}));
    EXPECT_EQ(5u, Writes().size());
    // DID 0 sorts first and takes the lowest byte, 0x41 and 0x42 follow, and the unused top byte
    // stays 0.
    EXPECT_EQ(0x00424100u, SimPeek(ExtractorReg(0, 12)));
    for (uint32_t i = 13; i <= 16; ++i)
        EXPECT_EQ(0u, SimPeek(ExtractorReg(0, i))) << i;
    QRX4DIDSet back;
    ASSERT_TRUE(card->AncExtractGetFilterDIDs(0, back));
    // A zero byte reads back as no entry, so a DID of 0 does not survive the round trip.
    EXPECT_EQ((QRX4DIDSet{0x41, 0x42}), back);
}

TEST_F(AncExtractor, IgnoreListReportsAFailedWriteAfterWritingTheRest) {
    // A failed write left the old DIDs filtered while the call said it had not.
    OpenModel(kEvIP);
    // The failure hits the second of the five registers, leaving writes both before and after it
    // to check.
    Fail(RegFile::kWrite, ExtractorReg(0, 13), 0, 1);
    QRX4DIDSet dids;
    for (uint8_t d = 1; d <= 8; ++d)
        dids.insert(d);
    EXPECT_FALSE(card->AncExtractSetFilterDIDs(0, dids));
    // The count includes the failed attempt: the call carries on through all five registers and
    // reports the failure at the end.
    EXPECT_EQ(5u, Writes().size());
    EXPECT_EQ(0x04030201u, SimPeek(ExtractorReg(0, 12)));
}

TEST_F(AncExtractor, IgnoreListReadCountsAnUnreadableRegisterAsEmpty) {
    OpenModel(kEvIP);
    SimPoke(ExtractorReg(0, 12), 0x00000011);
    SimPoke(ExtractorReg(0, 13), 0x00002200);
    // The register holding 0x11 cannot be read, so only 0x22, from the second byte of the next
    // one, comes back. Unlike a failed write, this does not make the call return false.
    Fail(RegFile::kRead, ExtractorReg(0, 12), 0, 1);
    QRX4DIDSet back;
    EXPECT_TRUE(card->AncExtractGetFilterDIDs(0, back));
    EXPECT_EQ((QRX4DIDSet{0x22}), back);
}

// --- Initialisation ---

TEST_F(AncExtractor, InitProgramsDefaultsAndClearsTheRegions) {
    OpenModel(kEvIP);
    // Non-zero addresses first, so that the zeros read back below must have been written by the
    // initialisation.
    for (uint32_t i = 1; i <= 4; ++i)
        SimPoke(ExtractorReg(2, i), 0x5000);
    // The default list needs only registers 12 to 15; these old entries show that register 16 is
    // cleared as well.
    SimPoke(ExtractorReg(2, 16), 0x61626364);
    ASSERT_TRUE(card->AncExtractInit(2, 0, QRX4_STANDARD_525));
    // The probe runs on inserter 2.
    EXPECT_TRUE(Logged(W(InserterReg(2, 1), 0x20000000, 29, 1)));
    QRX4DIDSet ignored;
    ASSERT_TRUE(card->AncExtractGetFilterDIDs(2, ignored));
    EXPECT_EQ(kDefaultIgnore, ignored);
    EXPECT_EQ(0u, SimPeek(ExtractorReg(2, 16)));
    const Regions r = Read(2);
    EXPECT_EQ(0u, r.f1Start + r.f1End + r.f2Start + r.f2End);
    // SD: Y+C demux, all four components on, synchronised on the frame;
    // memory writes untouched.
    const uint32_t control = SimPeek(ExtractorReg(2, 0));
    // The low 0x1111 is the four component bits 0, 4, 8 and 12. The mask leaves the top bit out of
    // the comparison.
    EXPECT_EQ(0x41001111u, control & 0x7FFFFFFF);
    // Register 17 is written as two separate fields, each with its own mask and shift, so the log
    // holds two entries for it.
    EXPECT_TRUE(Logged(W(ExtractorReg(2, 17), 0x7FF, 0, 4)));
    EXPECT_TRUE(Logged(W(ExtractorReg(2, 17), 0x7FF0000, 16, 266)));
    EXPECT_TRUE(Logged(W(ExtractorReg(2, 18), kAll, 0, 0x20000)));
    EXPECT_TRUE(Logged(W(ExtractorReg(2, 19), kAll, 0, 0x40000)));
    EXPECT_TRUE(Logged(W(ExtractorReg(2, 27), kAll, 0, 0x2D00000)));
    // Bit 28 controls memory writes. The log is searched for its mask and shift because a write of
    // the value already there would not show in the register.
    for (const std::string& w : Writes())
        EXPECT_EQ(std::string::npos, w.find("0x10000000/28")) << w;
}

TEST_F(AncExtractor, InitLeavesMemoryWritesAsTheyWere) {
    OpenModel(kEvIP);
    // The bit is inverted: set means memory writes are off, so the extractor must still report
    // itself disabled after initialisation.
    SimPoke(ExtractorReg(0, 0), 0x10000000);
    ASSERT_TRUE(card->AncExtractInit(0, 0, QRX4_STANDARD_1080p));
    // Starts as the opposite of the expected answer, so that a call which leaves it alone fails
    // the test.
    bool enabled = true;
    ASSERT_TRUE(card->AncExtractIsEnabled(0, enabled));
    EXPECT_FALSE(enabled);
    bool progressive = false;
    ASSERT_TRUE(card->AncExtractIsProgressive(0, progressive));
    EXPECT_TRUE(progressive);
}

// The cutoff lines follow the inserter's bit 29; the other columns do not.
struct CutoffCase {
    const char* name;
    bool bit29;
    // Without bit 29 both cutoffs lie 19 lines later: 26 against 7 and 588 against 569.
    uint32_t f1Cutoff, f2Cutoff;
};
const CutoffCase kCutoffs[] = {
    {"with_bit29", true, 7, 569},
    {"without_bit29", false, 26, 588},
};
class AncExtractorCutoff : public AncExtractor, public ::testing::WithParamInterface<CutoffCase> {};
TEST_P(AncExtractorCutoff, FollowsTheInsertersBit29) {
    const CutoffCase& c = GetParam();
    OpenModel(kEvIP);
    // Has to come before the initialisation, which probes the bit on the inserter with the same
    // index as the extractor.
    if (!c.bit29)
        WithoutInserterBit29(1);
    ASSERT_TRUE(card->AncExtractInit(1, 0, QRX4_STANDARD_1080));
    // Field 1 sits in the low half and field 2 in the high half: 7 and 569 (0x239) give
    // 0x02390007.
    EXPECT_EQ(c.f1Cutoff | (c.f2Cutoff << 16), SimPeek(ExtractorReg(1, 5)));
    // These two registers hold the same lines in both cases, so the probe affects only the
    // cutoffs.
    EXPECT_EQ(561u | (1124u << 16), SimPeek(ExtractorReg(1, 9)));
    EXPECT_EQ(563u | (1125u << 16), SimPeek(ExtractorReg(1, 11)));
}
INSTANTIATE_TEST_SUITE_P(AncExtractor, AncExtractorCutoff, ::testing::ValuesIn(kCutoffs),
                         [](const auto& tc) { return std::string(tc.param.name); });

TEST_F(AncExtractor, InitFailsWhenTheIgnoreListCannotBeWritten) {
    OpenModel(kEvIP);
    // Register 16 is the last of the list, so the first four writes have already succeeded when
    // the call fails.
    Fail(RegFile::kWrite, ExtractorReg(0, 16), 0, 1);
    EXPECT_FALSE(card->AncExtractInit(0, 0, QRX4_STANDARD_1080));
    // A successful initialisation writes register 27 too; its absence shows that the call stops at
    // the failed list.
    EXPECT_FALSE(Logged(W(ExtractorReg(0, 27), kAll, 0, 0x7800000)));
}

TEST_F(AncExtractor, InitWithNoStandardFailsWhenTheChannelCannotSayIt) {
    OpenModel(kEvIP);
    Fail(RegFile::kRead, 0, 0, 0);  // the global control register holds the standard
    // An invalid standard asks for the one set on the channel. It is looked up before anything is
    // written, so a failure leaves the block as it was.
    EXPECT_FALSE(card->AncExtractInit(0, 0, QRX4_STANDARD_INVALID));
    EXPECT_TRUE(Writes().empty());
}

// --- Components, enable, sizes ---

TEST_F(AncExtractor, ComponentsWriteEachBitAndRefuseAnIndexPastTheBlocks) {
    OpenModel(kEvIP);
    const uint32_t control = ExtractorReg(5, 0);  // no gate: a block without an input
    // Mixed values, so that a component switched the wrong way shows up in the log.
    ASSERT_TRUE(card->AncExtractSetComponents(5, true, false, false, true));
    // Each component is a single-bit write of its own, so the other bits of the control register
    // are kept.
    EXPECT_EQ((std::vector<std::string>{W(control, 0x10, 4, 1), W(control, 0x1000, 12, 0), W(control, 0x1, 0, 0),
                                        W(control, 0x100, 8, 1)}),
              Writes());
    Mark();
    EXPECT_FALSE(card->AncExtractSetComponents(8, true, true, true, true));
    // The whole log must be empty, not just its writes: the index is checked before any register
    // is accessed.
    EXPECT_TRUE(Log().empty());
}

TEST_F(AncExtractor, DisableClearsTheComponentsFirst) {
    OpenModel(kEvIP);
    const uint32_t control = ExtractorReg(0, 0);
    ASSERT_TRUE(card->AncExtractSetEnable(0, false));
    // All four components go off before bit 28 stops the memory writes; the comparison fixes this
    // order.
    EXPECT_EQ((std::vector<std::string>{W(control, 0x100, 8, 0), W(control, 0x1, 0, 0), W(control, 0x1000, 12, 0),
                                        W(control, 0x10, 4, 0), W(control, 0x10000000, 28, 1)}),
              Writes());
    Mark();
    ASSERT_TRUE(card->AncExtractSetEnable(0, true));
    // Enabling only clears bit 28. The components switched off by disabling stay off until they
    // are set again.
    EXPECT_EQ((std::vector<std::string>{W(control, 0x10000000, 28, 0)}), Writes());
}

TEST_F(AncExtractor, FieldSizesAreRefusedWhileOverrun) {
    OpenModel(kEvIP);
    // The size is the low 24 bits. Bits 24 to 27 are set here to show that they are masked away
    // and are not taken for the overrun bit, 28.
    SimPoke(ExtractorReg(0, 7), 0x0F123456);
    SimPoke(ExtractorReg(0, 8), 0x10000200);
    uint32_t bytes = 1;
    ASSERT_TRUE(card->AncExtractGetField1Size(0, bytes));
    EXPECT_EQ(0x123456u, bytes);
    EXPECT_FALSE(card->AncExtractGetField2Size(0, bytes));
    // The variable still held 0x123456 from field 1, so the refused call must have cleared it; the
    // 0x200 in the register is not passed on.
    EXPECT_EQ(0u, bytes);
}

struct OverrunCase {
    const char* name;
    // Picks the register counting from 6: 0 reads register 6, 1 reads 7 and 2 reads 8.
    uint32_t which;
    bool ok, overrun;
};
// A selector of 3 would land on register 9, which is no counter, so it is refused and the flag is
// set to false.
const OverrunCase kOverruns[] = {
    {"total", 0, true, false},
    {"field1", 1, true, true},
    {"field2", 2, true, false},
    {"no_such_counter", 3, false, false},
};
class AncExtractorOverrun : public AncExtractor, public ::testing::WithParamInterface<OverrunCase> {};
TEST_P(AncExtractorOverrun, ReadsTheChosenCounter) {
    const OverrunCase& c = GetParam();
    OpenModel(kEvIP);
    // Only register 7 has bit 28 set. The two others have many other bits set but not that one, so
    // reading the wrong register or testing the wrong bit changes the result.
    SimPoke(ExtractorReg(3, 6), 0x0FFFFFFF);
    SimPoke(ExtractorReg(3, 7), 0x10000000);
    SimPoke(ExtractorReg(3, 8), 0xEFFFFFFF);
    // Starts true, so each expected false must come from the call, including the refused one.
    bool overrun = true;
    EXPECT_EQ(c.ok, card->AncExtractGetBufferOverrun(3, overrun, c.which));
    EXPECT_EQ(c.overrun, overrun);
}
INSTANTIATE_TEST_SUITE_P(AncExtractor, AncExtractorOverrun, ::testing::ValuesIn(kOverruns),
                         [](const auto& tc) { return std::string(tc.param.name); });

// --- Gates ---

// Each gate, for the extractor and inserter operations that check it: false,
// and the card untouched.
struct GateCase {
    const char* name;
    // With 0 all features stay on, and the index alone has to cause the refusal.
    uint32_t feature;  // turned off, or 0
    uint16_t index;
    // Selects which list of calls runs, since the two sides depend on different video features.
    bool extractor;
};
// Feature 20 gates both sides, while 18 concerns only the extractor and 38 only the inserter.
// Index 6 is refused on both.
const GateCase kGates[] = {
    {"extract_no_video_input", 18, 0, true},
    {"extract_no_anc_feature", 20, 0, true},
    {"extract_no_such_input", 0, 6, true},
    {"insert_no_video_output", 38, 0, false},
    {"insert_no_anc_feature", 20, 0, false},
    {"insert_no_such_output", 0, 6, false},
};
class AncGate : public AncExtractor, public ::testing::WithParamInterface<GateCase> {};
TEST_P(AncGate, RefusesWithoutTouchingTheCard) {
    const GateCase& c = GetParam();
    OpenModel(kEvIP);
    if (c.feature)
        card->boolFeatures[c.feature] = false;
    // Valid offsets, together with frame 0 and a usable size, leave the gate as the only reason
    // for the address setters to refuse.
    SetOffsets(0x4000, 0x2000);
    const uint16_t i = c.index;
    CQRX4Card& k = *card;
    // Holds the output arguments of all the calls; their values are not compared here.
    Outs o;
    // AncExtractSetComponents is not in the list because it has no such gate: it accepts block 5,
    // which has no input.
    if (c.extractor)
        ExpectRefusedUntouched({[&] { return k.AncExtractInit(i, 0, QRX4_STANDARD_1080); },
                                [&] { return k.AncExtractSetEnable(i, true); },
                                [&] { return k.AncExtractIsEnabled(i, o.flag); },
                                [&] { return k.AncExtractSetWriteParams(i, 0, 0, kCode8MB); },
                                [&] { return k.AncExtractSetField2WriteParams(i, 0, 0, kCode8MB); },
                                [&] { return k.AncExtractGetWriteInfo(i, o.a, o.b, o.c, o.d); },
                                [&] { return k.AncExtractGetFilterDIDs(i, o.dids); },
                                [&] { return k.AncExtractSetFilterDIDs(i, {1}); },
                                [&] { return k.AncExtractGetField1Size(i, o.bytes); },
                                [&] { return k.AncExtractGetField2Size(i, o.bytes); },
                                [&] { return k.AncExtractGetBufferOverrun(i, o.flag, 0); },
                                [&] { return k.AncExtractIsProgressive(i, o.flag); }});
    else
        ExpectRefusedUntouched({[&] { return k.AncInsertInit(i, 0, QRX4_STANDARD_1080); },
                                [&] { return k.AncInsertSetEnable(i, true); },
                                [&] { return k.AncInsertIsEnabled(i, o.flag); },
                                [&] { return k.AncInsertSetReadParams(i, 0, 16, 0, kCode8MB); },
                                [&] { return k.AncInsertSetField2ReadParams(i, 0, 16, 0, kCode8MB); },
                                [&] { return k.AncInsertGetReadInfo(i, o.a, o.b); }});
}
INSTANTIATE_TEST_SUITE_P(AncExtractor, AncGate, ::testing::ValuesIn(kGates),
                         [](const auto& tc) { return std::string(tc.param.name); });

}  // namespace
