/*
 * Checks the get-registers record from both ends: the bytes the constructor lays out for a
 * register list, and how GetRegisterValues turns an answer in the record back into values. Answer
 * plays the responding side, so a test builds a record, answers it and reads it back into a map or
 * a record list. The layout test reads raw offsets, so a moved member shows up there.
 */
#include "vyxqrx4/src/driver/records/qrx4getregistersmessage.h"

#include <gtest/gtest.h>

#include "tests/driver/recordbytes.h"

namespace {

// The buffers are parallel: entry i of one belongs to entry i of the other. A failed ASSERT_TRUE
// leaves this helper, not the calling test.
void Answer(QRX4GetRegistersMessage& m, std::vector<std::pair<uint32_t, uint32_t>> answers) {
    std::vector<uint32_t> regs, values;
    for (const auto& a : answers) {
        regs.push_back(a.first);
        values.push_back(a.second);
    }
    ASSERT_TRUE(m.answeredRegisters.PutU32s(regs));
    ASSERT_TRUE(m.answeredValues.PutU32s(values));
    m.answeredCount = uint32_t(answers.size());
}

TEST(QRX4GetRegistersMessage, DistinctRegistersInAscendingOrder) {
    // Register 5 is asked for twice but stored once: three records give count 2 and 2 x 4 = 8
    // bytes.
    QRX4GetRegistersMessage m({{5, 0}, {3, 0}, {5, 0}});
    ASSERT_EQ(128u, sizeof m);
    EXPECT_EQ(0x51525834u, At32(&m, 0));
    EXPECT_EQ(0x72656752u, At32(&m, 4));
    EXPECT_EQ(128u, At32(&m, 16));
    EXPECT_EQ(8u, At32(&m, 20));
    EXPECT_EQ(2u, At32(&m, 32));
    const uint32_t* requested = reinterpret_cast<const uint32_t*>(At64(&m, 40));
    ASSERT_EQ(8u, At32(&m, 48));
    EXPECT_EQ(3u, requested[0]);
    EXPECT_EQ(5u, requested[1]);
    EXPECT_EQ(0u, At32(&m, 64));
    EXPECT_EQ(8u, At32(&m, 80));   // answered numbers: count x 4
    EXPECT_EQ(8u, At32(&m, 104));  // answered values
    EXPECT_EQ(0x04410129u, At32(&m, 120));
    EXPECT_EQ(0x71727834u, At32(&m, 124));
}

TEST(QRX4GetRegistersMessage, AnswerCountOutsideOneToAskedFails) {
    QRX4GetRegistersMessage m({{3, 0}, {5, 0}});
    std::map<uint32_t, uint32_t> values;
    EXPECT_FALSE(m.GetRegisterValues(values));  // answered count 0
    Answer(m, {{3, 30}, {5, 50}});
    // Two registers were asked for, so 3 is out of range although both buffers hold good answers.
    m.answeredCount = 3;
    EXPECT_FALSE(m.GetRegisterValues(values));
    EXPECT_TRUE(values.empty());
    m.answeredCount = 2;
    EXPECT_TRUE(m.GetRegisterValues(values));
    EXPECT_EQ(30u, values[3]);
    EXPECT_EQ(50u, values[5]);
}

TEST(QRX4GetRegistersMessage, UnansweredRecordKeepsItsValueAndFailsTheList) {
    QRX4RegisterRecords list = {{3, 111}, {5, 222}};
    QRX4GetRegistersMessage m(list);
    Answer(m, {{5, 50}});
    EXPECT_FALSE(m.GetRegisterValues(list));
    EXPECT_EQ(111u, list[0].value);
    EXPECT_EQ(50u, list[1].value);
}

TEST(QRX4GetRegistersMessage, LaterDuplicateAnswerWins) {
    QRX4RegisterRecords list = {{3, 0}, {5, 0}};
    QRX4GetRegistersMessage m(list);
    // The count 2 is in range, but register 5 has no answer, hence the false result below.
    Answer(m, {{3, 1}, {3, 2}});
    EXPECT_FALSE(m.GetRegisterValues(list));
    EXPECT_EQ(2u, list[0].value);
}

}  // namespace
