/*
 * Checks the card's VPID calls against simulated registers. Tests plant values with SimPoke,
 * arrange refused accesses with Fail, call the card, then compare its results and often the access
 * log, so order and number of accesses count too. Outputs have two words plus insertion bits,
 * inputs have two words guarded by link-valid bits, and channel properties use virtual registers.
 * Indexes passed to the card are zero-based.
 */
#include <gtest/gtest.h>

#include "tests/regapi/regapifixture.h"

namespace {

class VpidRegisters : public RegApiTest {
protected:
    void SetUp() override {
        Open(kEvIP);
        // The tests depend on this 4: output index 3 is accepted, while index 5 is refused before
        // a register is touched.
        card->numericFeatures = {{2039, 4}};
    }
};

struct OutVPIDCase {
    const char* name;
    uint32_t a, b, output;
    uint32_t failReg;  // its first write is refused; 0: none
    bool result;
    std::vector<std::string> log;
};
// For output index 1 both words go to 236 and 237 before bits 27 and 26 of register 130 are set,
// so insertion starts with the words in place. A zero a runs the other way: the bits in 129 are
// cleared first, then 234 and 235 are zeroed.
const OutVPIDCase kOutVPIDs[] = {
    {"insert_on_output2", 0x12345678, 0, 1, 0, true,
     {W(236, 0xFFFFFFFF, 0, 0x12345678), W(237, 0xFFFFFFFF, 0, 0), W(130, 0x8000000, 27, 1),
      W(130, 0x4000000, 26, 1)}},
    {"zero_a_stops_insertion_and_ignores_b", 0, 0x12345678, 0, 0, true,
     {W(129, 0x8000000, 27, 0), W(129, 0x4000000, 26, 0), W(234, 0xFFFFFFFF, 0, 0), W(235, 0xFFFFFFFF, 0, 0)}},
    {"stops_at_the_first_refused_write", 0x1, 0x2, 1, 130, false,
     {W(236, 0xFFFFFFFF, 0, 1), W(237, 0xFFFFFFFF, 0, 2), W(130, 0x8000000, 27, 1, true)}},
    {"output_past_the_count", 0x1, 0x2, 5, 0, false, {}},
};

class OutVPID : public VpidRegisters, public ::testing::WithParamInterface<OutVPIDCase> {};

TEST_P(OutVPID, WritesWordsAndBitsInOrder) {
    const OutVPIDCase& c = GetParam();
    if (c.failReg)
        Fail(RegFile::kWrite, c.failReg, 0, 1);
    EXPECT_EQ(c.result, card->SetSDIOutVPID(c.a, c.b, c.output));
    // The whole log is compared, so going on after the refused write of bit 27 to try bit 26 would
    // fail the row.
    EXPECT_EQ(c.log, Log());
}

INSTANTIATE_TEST_SUITE_P(RegApi, OutVPID, ::testing::ValuesIn(kOutVPIDs),
                         [](const auto& tc) { return std::string(tc.param.name); });

TEST_F(VpidRegisters, OutputWordsReadBackOnlyWhenBothRead) {
    ASSERT_TRUE(card->SetSDIOutVPID(0xA1, 0xB2, 3));
    uint32_t a = 0, b = 0;
    ASSERT_TRUE(card->GetSDIOutVPID(a, b, 3));
    EXPECT_EQ(0xA1u, a);
    EXPECT_EQ(0xB2u, b);
    Fail(RegFile::kRead, 277);
    // Both start at 7 so that a word stored before the other read failed would show.
    a = b = 7;
    EXPECT_FALSE(card->GetSDIOutVPID(a, b, 3));
    EXPECT_EQ(7u, a);
    EXPECT_EQ(7u, b);
}

struct InVPIDOrder {
    const char* name;
    uint32_t deviceId;
    uint32_t storedA;  // what register 188 holds for 0x11223344
};
const InVPIDOrder kInOrders[] = {
    {"byte_reversed_model", kEvIP, 0x44332211},
    {"host_order_model", kHostOrderVPIDModel, 0x11223344},
};

class InVPIDRoundTrip : public RegApiTest, public ::testing::WithParamInterface<InVPIDOrder> {};

TEST_P(InVPIDRoundTrip, ReadGivesWhatWasWritten) {
    Open(GetParam().deviceId);
    ASSERT_TRUE(card->WriteSDIInVPID(0, 0x11223344, 0x55667788));
    // The round trip alone would also pass if both directions skipped the byte swap, so the stored
    // form is checked as well.
    EXPECT_EQ(GetParam().storedA, SimPeek(188));
    SimPoke(232, 0x30);  // links A and B valid
    uint32_t a = 0, b = 0;
    ASSERT_TRUE(card->ReadSDIInVPID(0, a, b));
    EXPECT_EQ(0x11223344u, a);
    EXPECT_EQ(0x55667788u, b);
}

INSTANTIATE_TEST_SUITE_P(RegApi, InVPIDRoundTrip, ::testing::ValuesIn(kInOrders),
                         [](const auto& tc) { return std::string(tc.param.name); });

TEST_F(VpidRegisters, NoLinkAGivesZerosAndFalse) {
    // Only link B's bit 5 is set. Without link A's bit 4 the call zeroes both outputs and returns
    // false after this single status read.
    SimPoke(232, 0x20);
    uint32_t a = 1, b = 1;
    EXPECT_FALSE(card->ReadSDIInVPID(0, a, b));
    EXPECT_EQ(0u, a);
    EXPECT_EQ(0u, b);
    EXPECT_EQ(std::vector<std::string>{R(232, 0xFFFFFFFF, 0, 0x20)}, Log());
}

TEST_F(VpidRegisters, LinkBWithoutItsValidBitIsZero) {
    SimPoke(287, 0x1000);  // input 4: link A valid in its lane
    // This model keeps the word byte-reversed, so 0x01000000 comes back as 1.
    SimPoke(308, 0x01000000);
    SimPoke(309, 0xFFFFFFFF);
    uint32_t a = 0, b = 1;
    ASSERT_TRUE(card->ReadSDIInVPID(3, a, b));
    EXPECT_EQ(1u, a);
    EXPECT_EQ(0u, b);
    const std::vector<std::string> want = {R(287, 0xFFFFFFFF, 0, 0x1000), R(308, 0xFFFFFFFF, 0, 0x01000000),
                                           R(287, 0xFFFFFFFF, 0, 0x1000)};
    EXPECT_EQ(want, Log());
}

TEST_F(VpidRegisters, FailedReadsLeaveTheOutputs) {
    SimPoke(232, 0x30);
    // The reads run status, word A, status, word B. Word A has therefore been read when 189 fails,
    // and a must still be 5.
    Fail(RegFile::kRead, 189);
    uint32_t a = 5, b = 6;
    EXPECT_FALSE(card->ReadSDIInVPID(0, a, b));
    EXPECT_EQ(5u, a);
    EXPECT_EQ(6u, b);
    Fail(RegFile::kRead, 232, 1, 1);  // the second status read
    EXPECT_FALSE(card->ReadSDIInVPID(0, a, b));
    EXPECT_EQ(5u, a);
    EXPECT_FALSE(card->ReadSDIInVPID(8, a, b));
}

struct LinkValidCase {
    const char* name;
    uint32_t input;
    bool linkB;
    uint32_t reg, mask;
};
// Lanes are eight bits apart, link A at bit 4 and link B at bit 5 of the lane. Input index 6 is
// the third lane of 457, so its link B bit is 5 + 16 = 21, or 0x200000.
const LinkValidCase kLinkValids[] = {
    {"input1_a", 0, false, 232, 0x10},        {"input2_b", 1, true, 232, 0x2000},
    {"input5_a", 4, false, 457, 0x10},        {"input7_b", 6, true, 457, 0x200000},
    {"input8_a", 7, false, 457, 0x10000000},  {"input8_b", 7, true, 457, 0x20000000},
};

class LinkValid : public VpidRegisters, public ::testing::WithParamInterface<LinkValidCase> {};

TEST_P(LinkValid, TestsItsLaneBit) {
    const LinkValidCase& c = GetParam();
    auto valid = [&] { return c.linkB ? card->IsSDIInVPIDLinkBValid(c.input) : card->IsSDIInVPIDLinkAValid(c.input); };
    // All the other bits are set, so a test of the wrong lane or link would give true here.
    SimPoke(c.reg, ~c.mask);
    EXPECT_FALSE(valid());
    SimPoke(c.reg, c.mask);
    EXPECT_TRUE(valid());
    // The valid bit is still set in the register, so false can only come from the failed read.
    Fail(RegFile::kRead, c.reg);
    EXPECT_FALSE(valid());
}

INSTANTIATE_TEST_SUITE_P(RegApi, LinkValid, ::testing::ValuesIn(kLinkValids),
                         [](const auto& tc) { return std::string(tc.param.name); });

TEST_F(VpidRegisters, ChannelRegistersAreVirtualAndWhole) {
    SimPoke(10600, 0xCAFE);
    uint32_t value = 0;
    ASSERT_TRUE(card->GetVPIDRGBRange(value, 7));
    EXPECT_EQ(0xCAFEu, value);
    ASSERT_TRUE(card->SetVPIDTransferCharacteristics(2, 2));
    ASSERT_TRUE(card->SetVPIDColorimetry(3, 2));
    const std::vector<std::string> want = {R(10600, 0xFFFFFFFF, 0, 0xCAFE), W(10536, 0xFFFFFFFF, 0, 2),
                                           W(10537, 0xFFFFFFFF, 0, 3)};
    EXPECT_EQ(want, Log());
    // From here the log must stay empty: channel index 8 is refused without a register access.
    Mark();
    value = 9;
    EXPECT_FALSE(card->GetVPIDColorimetry(value, 8));
    EXPECT_FALSE(card->SetVPIDLuminance(1, 8));
    EXPECT_EQ(9u, value);
    EXPECT_TRUE(Log().empty());
}

}  // namespace
