/*
 * Checks the first and last SMPTE line numbers of each video standard. The first test builds a
 * QRX4SmpteLineNumber object per standard and reads its fields and GetLastLine; the others call
 * the static FirstLine and LastLine, which choose a table cell by standard, VANC mode and field.
 * The two ways of asking for a last line count fields differently, which matters for standard 2.
 */
#include "vyxqrx4/src/vocab/qrx4smptelinenumber.h"

#include <gtest/gtest.h>

namespace {

struct LastLineCase {
    uint32_t std;
    uint32_t firstField1;
    uint32_t firstField2;
    // False when field 2 comes first in time, which among these cases holds for standard 2 alone.
    bool field1IsFirst;
    // Last line of the field that comes first in time, not of field 1. For standard 2 that is
    // field 2, so last0 is 525 and last1 is 263, while LastLine(std, false) gives 263.
    uint32_t last0;
    uint32_t last1;
};

TEST(SmpteLineNumber, FirstAndLastLines) {
    const LastLineCase cases[] = {
        {0, 21, 584, true, 560, 1123},   {1, 26, 27, true, 745, 745},    {2, 21, 283, false, 525, 263},
        {3, 23, 336, true, 310, 623},    {4, 42, 43, true, 1121, 1121},  {5, 211, 1201, true, 0, 0},
        {6, 42, 43, true, 1121, 1121},   {7, 21, 584, true, 0, 0},       {8, 42, 43, true, 2201, 0},
        {11, 42, 43, true, 2201, 0},     {12, 42, 43, true, 4361, 0},    {13, 42, 43, true, 4361, 0},
        {14, 0, 0, true, 0, 0},          {15, 0, 0, true, 0, 0},         {16, 0, 0, true, 0, 0},
        {100, 0, 0, true, 0, 0},
    };
    for (const LastLineCase& c : cases) {
        SCOPED_TRACE(c.std);
        // With the standard as the only argument, the first lines are those of the VANC-off
        // column.
        const QRX4SmpteLineNumber n(static_cast<QRX4Standard>(c.std));
        EXPECT_EQ(c.firstField1, n.firstLineField1);
        EXPECT_EQ(c.firstField2, n.firstLineField2);
        EXPECT_EQ(c.field1IsFirst, n.field1IsFirst);
        EXPECT_EQ(c.std, uint32_t(n.standard));
        EXPECT_EQ(c.last0, n.GetLastLine(0));
        EXPECT_EQ(c.last1, n.GetLastLine(1));
        // Only indexes 0 and 1 name a field; the next one gives 0.
        EXPECT_EQ(0u, n.GetLastLine(2));
    }
}

// Every cell of the line table: first lines of both fields for each VANC
// mode, then the last lines. The UHD, 4K and 3840i/4096i rows were unchecked.
TEST(SmpteLineNumber, EveryCellOfTheLineTable) {
    const struct {
        uint32_t std;
        // VANC lines sit above the picture, so a taller mode starts earlier, by the same amount in
        // both fields: standard 2 goes from 21 to 10 to 7 and from 283 to 272 to 269. Standard 1
        // has one value for both tall modes, and standard 5 has the same lines in all three.
        uint32_t first[3][2];  // VANC off, tall, taller; field 1, field 2
        // Indexed by field number, field 1 first, regardless of which comes first in time. A 0
        // means the table has no last line for that field.
        uint32_t last[2];
    } rows[] = {
        {0, {{21, 584}, {5, 568}, {4, 567}}, {560, 1123}},
        {1, {{26, 27}, {6, 7}, {6, 7}}, {745, 745}},
        {2, {{21, 283}, {10, 272}, {7, 269}}, {263, 525}},
        {3, {{23, 336}, {12, 325}, {5, 318}}, {310, 623}},
        {4, {{42, 43}, {10, 11}, {8, 9}}, {1121, 1121}},
        {5, {{211, 1201}, {211, 1201}, {211, 1201}}, {0, 0}},
        {6, {{42, 43}, {10, 11}, {8, 9}}, {1121, 1121}},
        {7, {{21, 584}, {5, 568}, {4, 567}}, {0, 0}},
        {8, {{42, 43}, {10, 11}, {8, 9}}, {2201, 0}},
        {9, {{42, 43}, {10, 11}, {8, 9}}, {2201, 0}},
        {10, {{42, 43}, {10, 11}, {8, 9}}, {2201, 0}},
        {11, {{42, 43}, {10, 11}, {8, 9}}, {2201, 0}},
        {12, {{42, 43}, {10, 11}, {8, 9}}, {4361, 0}},
        {13, {{42, 43}, {10, 11}, {8, 9}}, {4361, 0}},
        {14, {{0, 0}, {0, 0}, {0, 0}}, {0, 0}},
        {15, {{0, 0}, {0, 0}, {0, 0}}, {0, 0}},
    };
    for (const auto& r : rows) {
        const QRX4Standard std = static_cast<QRX4Standard>(r.std);
        // The loop index is cast to the VANC mode, so the columns of `first` must stay in the
        // order of the enum values 0, 1 and 2.
        for (uint32_t vanc = 0; vanc < 3; ++vanc)
            for (uint32_t field = 0; field < 2; ++field) {
                SCOPED_TRACE(testing::Message() << "standard " << r.std << " vanc " << vanc << " field " << field + 1);
                // The last argument asks for field 2, so index 0 passes false and index 1 passes
                // true.
                EXPECT_EQ(r.first[vanc][field],
                          QRX4SmpteLineNumber::FirstLine(std, static_cast<QRX4VANCMode>(vanc), field == 1));
            }
        SCOPED_TRACE(testing::Message() << "standard " << r.std);
        EXPECT_EQ(r.last[0], QRX4SmpteLineNumber::LastLine(std, false));
        EXPECT_EQ(r.last[1], QRX4SmpteLineNumber::LastLine(std, true));
    }
}

// Uses the enum names where the table test casts plain numbers, so a renumbered standard or mode
// would show up here.
TEST(SmpteLineNumber, VancColumns) {
    EXPECT_EQ(5u, QRX4SmpteLineNumber::FirstLine(QRX4_STANDARD_1080, QRX4_VANCMODE_TALL, false));
    EXPECT_EQ(567u, QRX4SmpteLineNumber::FirstLine(QRX4_STANDARD_1080, QRX4_VANCMODE_TALLER, true));
    EXPECT_EQ(272u, QRX4SmpteLineNumber::FirstLine(QRX4_STANDARD_525, QRX4_VANCMODE_TALL, true));
    EXPECT_EQ(5u, QRX4SmpteLineNumber::FirstLine(QRX4_STANDARD_625, QRX4_VANCMODE_TALLER, false));
    EXPECT_EQ(6u, QRX4SmpteLineNumber::FirstLine(QRX4_STANDARD_720, QRX4_VANCMODE_TALLER, false));
    EXPECT_EQ(211u, QRX4SmpteLineNumber::FirstLine(QRX4_STANDARD_2K, QRX4_VANCMODE_TALL, false));
    EXPECT_EQ(9u, QRX4SmpteLineNumber::FirstLine(QRX4_STANDARD_8192, QRX4_VANCMODE_TALLER, true));
    // An invalid mode gives 0 and does not fall back to the VANC-off line, 21.
    EXPECT_EQ(0u, QRX4SmpteLineNumber::FirstLine(QRX4_STANDARD_1080, QRX4_VANCMODE_INVALID, false));
}

}  // namespace
