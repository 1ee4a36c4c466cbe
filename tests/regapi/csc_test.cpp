/*
 * Tests the colour space converters of a simulated EvIP card: custom coefficients in an 11-bit and
 * a 13-bit layout, the conversion method and the flag bits. Coefficients are written two to a
 * register over five registers, and what the setter writes must come back through the matching
 * getter. The method depends on more than one register, because the first converter of each group
 * of four can decide for the whole group. Failed accesses are injected to show where a sequence
 * stops and what the caller's variables hold then.
 */
#include <gtest/gtest.h>

#include "tests/regapi/regapifixture.h"

namespace {

// Feature 24 gives the converters a selectable method, and feature 2021 is their number, so valid
// indexes run from 0 to 7.
class CSC : public RegApiTest {
protected:
    void SetUp() override {
        Open(kEvIP);
        card->boolFeatures = {{24, true}};
        card->numericFeatures = {{2021, 8}};
    }
};

// Fills the coefficients from the first one on and leaves the rest as the struct's constructor set
// them; the tests count on those being 0. The list must not be longer than the coefficient array.
QRX4ColorSpaceCustomCoefficients Coefficients(std::initializer_list<uint32_t> values) {
    QRX4ColorSpaceCustomCoefficients c;
    uint32_t i = 0;
    for (uint32_t v : values)
        c.coefficients[i++] = v;
    return c;
}

TEST_F(CSC, ThirteenBitLowFieldHoldsTheUpperElevenBitsFirst) {
    ASSERT_TRUE(card->SetColorSpaceCustomCoefficients12Bit(Coefficients({0x1001, 0x1001}), 1));
    const std::vector<std::string> log = Log();
    ASSERT_EQ(10u, log.size());
    // The low field keeps bits 2 to 12 of the coefficient in its bits 0 to 10 and moves bits 0 and
    // 1 up to bits 11 and 12. For 0x1001 that is 0x400 plus 0x800, or 0xC00. The high field,
    // checked next, takes the value unchanged.
    EXPECT_EQ(W(147, 0x1FFF, 0, 0xC00), log[0]);
    EXPECT_EQ(W(147, 0x7FFC000, 14, 0x1001), log[1]);
    EXPECT_EQ(W(148, 0x1FFF, 0, 0), log[2]);
    EXPECT_EQ(W(151, 0x7FFC000, 14, 0), log[9]);
    EXPECT_EQ((0xC00u) | (0x1001u << 14), SimPeek(147));
}

struct RoundTripCase {
    const char* name;
    bool thirteenBit;
    // Counted from 0, while the row names count from 1: csc8 is index 7.
    uint32_t converter;
    QRX4ColorSpaceCustomCoefficients values;
};

const RoundTripCase kRoundTrips[] = {
    {"11bit_csc1", false, 0, Coefficients({0x7FF, 0, 1, 0x400, 0x3FF, 0x7FE, 2, 3, 0x155, 0x2AA})},
    {"11bit_csc8", false, 7, Coefficients({1, 2, 3, 4, 5, 6, 7, 8, 9, 10})},
    // Low bits 0 to 3 of each odd coefficient: the ones the split moves.
    {"13bit_csc5", true, 4, Coefficients({0x1001, 0x1FFF, 0x1002, 0x0003, 0x1FFC, 0x0800, 0x0001, 0x1234, 0x0AAA,
                                         0x1555})},
    {"13bit_csc2", true, 1, Coefficients({0x0003, 0, 0x1FFF, 1, 0x0002, 2, 0x1000, 3, 0x0FFF, 4})},
};

class CoefficientRoundTrip : public CSC, public ::testing::WithParamInterface<RoundTripCase> {};

// Regression: the 13-bit getter gave bits 11-12 back as the two lowest
// bits of bits 0-10, not as the coefficient the setter wrote.
TEST_P(CoefficientRoundTrip, GetterGivesBackWhatTheSetterWrote) {
    const RoundTripCase& c = GetParam();
    QRX4ColorSpaceCustomCoefficients got;
    // The layout must match on both sides, since the 11-bit calls know nothing of the two moved
    // bits. A coefficient of 0x0003 is stored as 0x1800 in the low field and must still come back
    // as 3.
    if (c.thirteenBit) {
        ASSERT_TRUE(card->SetColorSpaceCustomCoefficients12Bit(c.values, c.converter));
        ASSERT_TRUE(card->GetColorSpaceCustomCoefficients12Bit(got, c.converter));
    } else {
        ASSERT_TRUE(card->SetColorSpaceCustomCoefficients(c.values, c.converter));
        ASSERT_TRUE(card->GetColorSpaceCustomCoefficients(got, c.converter));
    }
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(c.values.coefficients[i], got.coefficients[i]) << "coefficient " << i + 1;
}

INSTANTIATE_TEST_SUITE_P(RegApi, CoefficientRoundTrip, ::testing::ValuesIn(kRoundTrips),
                         [](const auto& tc) { return std::string(tc.param.name); });

TEST_F(CSC, CoefficientsKeepTheFlagBitsAndStopAtARefusedWrite) {
    SimPoke(142, 0xF0000000);
    ASSERT_TRUE(card->SetColorSpaceCustomCoefficients(Coefficients({0xFFF, 0x7FF}), 0));
    EXPECT_EQ(0xF7FF07FFu, SimPeek(142));  // eleven bits of 0xFFF; bits 28-31 stay
    // A marker in the register after the failing one; it stays 0x55 only if the setter stops at
    // the sixth write.
    SimPoke(145, 0x55);
    Mark();
    Fail(RegFile::kWrite, 144, 1, 1);  // coefficient 6
    EXPECT_FALSE(card->SetColorSpaceCustomCoefficients(Coefficients({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}), 0));
    EXPECT_EQ(6u, Log().size());
    EXPECT_EQ(0x55u, SimPeek(145));
    QRX4ColorSpaceCustomCoefficients got = Coefficients({9, 9});
    Fail(RegFile::kRead, 143, 0, 1);
    EXPECT_FALSE(card->GetColorSpaceCustomCoefficients(got, 0));
    // Coefficient 1 lives in register 142, not in the 143 that failed, and yet it keeps the
    // caller's 9.
    EXPECT_EQ(9u, got.coefficients[0]);
}

TEST_F(CSC, MethodThreeOnlyOnTheGroupsFirstConverterAndHoldsForTheGroup) {
    // Index 1 is not the first of its group, so the group method is refused before any register is
    // accessed.
    EXPECT_FALSE(card->SetColorSpaceMethod(QRX4_CSC_METHOD_ENHANCED_GROUP, 1));
    EXPECT_TRUE(Log().empty());
    // Each converter's method register is 64 after the previous one, from 5120 for index 0, so
    // this is index 5. Its own setting is hidden while index 4 holds method 3 and shows again at
    // the end of the test.
    SimPoke(5440, 0x20000000);  // CSC 6: method 2 of its own
    Mark();
    ASSERT_TRUE(card->SetColorSpaceMethod(QRX4_CSC_METHOD_ENHANCED_GROUP, 4));
    EXPECT_EQ(std::vector<std::string>{W(5376, 0x30000000, 0, 0x30000000)}, Log());
    for (uint32_t converter = 4; converter < 8; ++converter) {
        SCOPED_TRACE(converter);
        EXPECT_EQ(3u, card->GetColorSpaceMethodValue(converter));
    }
    // The other group goes by its own registers.
    ASSERT_TRUE(card->SetColorSpaceMethod(QRX4_CSC_METHOD_ENHANCED, 2));
    EXPECT_EQ(2u, card->GetColorSpaceMethodValue(2));
    // Index 3 was never set; a method field of 0 reads as method 1.
    EXPECT_EQ(1u, card->GetColorSpaceMethodValue(3));
    Mark();
    QRX4ColorSpaceMethod method = QRX4_CSC_METHOD_NONE;
    ASSERT_TRUE(card->GetColorSpaceMethod(method, 3));
    // The first converter of the group is read before the converter's own register, because method
    // 3 there would settle the answer.
    EXPECT_EQ((std::vector<std::string>{R(5120, 0x30000000, 0, 0), R(5312, 0x30000000, 0, 0)}), Log());
    ASSERT_TRUE(card->SetColorSpaceMethod(QRX4_CSC_METHOD_ORIGINAL, 4));
    EXPECT_EQ(2u, card->GetColorSpaceMethodValue(5));
    EXPECT_FALSE(card->SetColorSpaceMethod(QRX4ColorSpaceMethod(4), 0));
}

TEST_F(CSC, PlainConvertersKnowOnlyTheFirstMethod) {
    card->boolFeatures[24] = false;
    EXPECT_TRUE(card->SetColorSpaceMethod(QRX4_CSC_METHOD_ORIGINAL, 3));
    EXPECT_FALSE(card->SetColorSpaceMethod(QRX4_CSC_METHOD_ENHANCED, 3));
    QRX4ColorSpaceMethod method = QRX4_CSC_METHOD_NONE;
    EXPECT_TRUE(card->GetColorSpaceMethod(method, 3));
    EXPECT_EQ(QRX4_CSC_METHOD_ORIGINAL, method);
    EXPECT_TRUE(Log().empty());
    card->numericFeatures[2021] = 0;  // no converters
    EXPECT_FALSE(card->GetColorSpaceMethod(method, 0));
    EXPECT_EQ(QRX4_CSC_METHOD_NONE, method);
    EXPECT_FALSE(card->SetColorSpaceMethod(QRX4_CSC_METHOD_ORIGINAL, 0));
    card->numericFeatures[2021] = 8;
    // Index 8 is one past the last converter and gives 0 instead of a method.
    EXPECT_EQ(0u, card->GetColorSpaceMethodValue(8));
    card->boolFeatures[24] = true;
    Fail(RegFile::kRead, 5120, 0, 1);
    EXPECT_FALSE(card->GetColorSpaceMethod(method, 1));
    EXPECT_EQ(QRX4_CSC_METHOD_ORIGINAL, method);  // stored before the read
}

TEST_F(CSC, FlagBitsAndRange) {
    ASSERT_TRUE(card->SetColorSpaceMatrixSelect(QRX4_Rec601Matrix, 5));
    ASSERT_TRUE(card->SetColorSpaceUseCustomCoefficient(1, 5));
    ASSERT_TRUE(card->SetColorSpaceMakeAlphaFromKey(7, 5));
    ASSERT_TRUE(card->SetColorSpaceRGBBlackRange(1, 5));
    // Both flag registers belong to index 5. The key flag was passed as 7 but must be logged as 1,
    // so a nonzero argument only switches the bit on.
    const std::vector<std::string> want = {W(460, 0x40000000, 30, 1), W(460, 0x80000000, 31, 1),
                                           W(460, 0x20000000, 29, 1), W(461, 0x80000000, 31, 1)};
    EXPECT_EQ(want, Log());
    QRX4ColorSpaceMatrixType matrix = QRX4_Rec709Matrix;
    ASSERT_TRUE(card->GetColorSpaceMatrixSelect(matrix, 5));
    EXPECT_EQ(QRX4_Rec601Matrix, matrix);
    bool fail = true;
    ASSERT_TRUE(card->GetColorSpaceVideoKeySyncFail(fail, 5));
    EXPECT_FALSE(fail);
    SimPoke(460, 1u << 28);
    ASSERT_TRUE(card->GetColorSpaceVideoKeySyncFail(fail, 5));
    EXPECT_TRUE(fail);
    Fail(RegFile::kRead, 460, 0, 1);
    EXPECT_FALSE(card->GetColorSpaceVideoKeySyncFail(fail, 5));
    // The value was true before the call, so the failed read must have reset it to false.
    EXPECT_FALSE(fail);
    Mark();
    uint32_t range = 0;
    EXPECT_FALSE(card->SetColorSpaceRGBBlackRange(2, 0));
    EXPECT_FALSE(card->GetColorSpaceRGBBlackRange(range, 8));
    // A refused converter index yields 2, which is outside the valid range values 0 and 1.
    EXPECT_EQ(2u, range);
    EXPECT_FALSE(card->SetColorSpaceMatrixSelect(QRX4_Rec601Matrix, 8));
    EXPECT_TRUE(Log().empty());
}

}  // namespace
