#include "vyxqrx4/src/qrx4smptelinenumber.h"

#include <gtest/gtest.h>

namespace {

struct LastLineCase {
    uint32_t std;
    uint32_t firstField1;
    uint32_t firstField2;
    bool field1IsFirst;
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
        const QRX4SmpteLineNumber n(static_cast<QRX4Standard>(c.std));
        EXPECT_EQ(c.firstField1, n.firstLineField1);
        EXPECT_EQ(c.firstField2, n.firstLineField2);
        EXPECT_EQ(c.field1IsFirst, n.field1IsFirst);
        EXPECT_EQ(c.std, uint32_t(n.standard));
        EXPECT_EQ(c.last0, n.GetLastLine(0));
        EXPECT_EQ(c.last1, n.GetLastLine(1));
        EXPECT_EQ(0u, n.GetLastLine(2));
    }
}

TEST(SmpteLineNumber, VancColumns) {
    EXPECT_EQ(5u, QRX4SmpteLineNumber::FirstLine(QRX4_STANDARD_1080, QRX4_VANCMODE_TALL, false));
    EXPECT_EQ(567u, QRX4SmpteLineNumber::FirstLine(QRX4_STANDARD_1080, QRX4_VANCMODE_TALLER, true));
    EXPECT_EQ(272u, QRX4SmpteLineNumber::FirstLine(QRX4_STANDARD_525, QRX4_VANCMODE_TALL, true));
    EXPECT_EQ(5u, QRX4SmpteLineNumber::FirstLine(QRX4_STANDARD_625, QRX4_VANCMODE_TALLER, false));
    EXPECT_EQ(6u, QRX4SmpteLineNumber::FirstLine(QRX4_STANDARD_720, QRX4_VANCMODE_TALLER, false));
    EXPECT_EQ(211u, QRX4SmpteLineNumber::FirstLine(QRX4_STANDARD_2K, QRX4_VANCMODE_TALL, false));
    EXPECT_EQ(9u, QRX4SmpteLineNumber::FirstLine(QRX4_STANDARD_8192, QRX4_VANCMODE_TALLER, true));
    EXPECT_EQ(0u, QRX4SmpteLineNumber::FirstLine(QRX4_STANDARD_1080, QRX4_VANCMODE_INVALID, false));
}

}  // namespace
