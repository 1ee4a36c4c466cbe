/*
 * Checks the memory image of a bank select message, which holds a bank record and a target record
 * and points to both by address. The first test reads fields at fixed offsets and follows the two
 * pointers, the second asks for records by index.
 */
#include "vyxqrx4/src/driver/records/qrx4bankselectmessage.h"

#include <gtest/gtest.h>

#include "tests/driver/recordbytes.h"

namespace {

TEST(QRX4BankSelectMessage, LayoutCarriesCopiesOfBothRecords) {
    QRX4BankSelectMessage m({0x84002, 3}, {0x84024, 0x0A40, 0xFFFF, 0}, true);
    ASSERT_EQ(96u, sizeof m);
    EXPECT_EQ(0x626E6B53u, At32(&m, 4));
    EXPECT_EQ(96u, At32(&m, 16));
    EXPECT_EQ(1u, At32(&m, 32));
    ASSERT_EQ(16u, At32(&m, 48));
    ASSERT_EQ(16u, At32(&m, 72));
    const uint8_t* bank = reinterpret_cast<const uint8_t*>(At64(&m, 40));
    const uint8_t* target = reinterpret_cast<const uint8_t*>(At64(&m, 64));
    EXPECT_EQ(0x84002u, At32(bank, 0));
    EXPECT_EQ(3u, At32(bank, 4));
    // The bank was given two values, so its mask takes the default of all ones.
    EXPECT_EQ(0xFFFFFFFFu, At32(bank, 8));
    EXPECT_EQ(0x84024u, At32(target, 0));
    EXPECT_EQ(0x0A40u, At32(target, 4));
    EXPECT_EQ(0xFFFFu, At32(target, 8));
    EXPECT_EQ(0x04410129u, At32(&m, 88));
    EXPECT_EQ(0x71727834u, At32(&m, 92));
}

TEST(QRX4BankSelectMessage, RecordIndexPastTheTargetGivesEmptyRecord) {
    QRX4BankSelectMessage m({1, 2}, {3, 4, 5, 6}, false);
    EXPECT_EQ(0u, At32(&m, 32));
    QRX4RegisterRecord r(9, 9, 9, 9);
    EXPECT_EQ(QRX4RegisterRecord(3, 4, 5, 6), m.GetRegisterRecord(r, 0));
    // Index 0 is the target, and index 1 must not return the 9s passed in.
    EXPECT_EQ(QRX4RegisterRecord(), m.GetRegisterRecord(r, 1));
}

}  // namespace
