/*
 * Checks the record that writes a list of registers, first as raw bytes and then as printed text.
 * The layout test reads fixed offsets and follows the stored pointer to the list itself. The print
 * tests send nothing to a driver: one fills in the failure fields by hand, the other leaves them
 * as constructed.
 */
#include "vyxqrx4/src/driver/records/qrx4setregistersmessage.h"

#include <gtest/gtest.h>

#include <sstream>

#include "tests/driver/recordbytes.h"

namespace {

TEST(QRX4SetRegistersMessage, LayoutHoldsRecordsInListOrder) {
    QRX4SetRegistersMessage m({{10, 1, 0xFF, 0}, {11, 2, 0xF0, 4}});
    ASSERT_EQ(104u, sizeof m);
    EXPECT_EQ(0x72656757u, At32(&m, 4));
    EXPECT_EQ(104u, At32(&m, 16));
    EXPECT_EQ(2u, At32(&m, 32));
    // The length counts bytes: two records of four 32-bit fields are 2 * 16 = 32.
    ASSERT_EQ(32u, At32(&m, 48));
    const uint8_t* records = reinterpret_cast<const uint8_t*>(At64(&m, 40));
    const uint32_t want[8] = {10, 1, 0xFF, 0, 11, 2, 0xF0, 4};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(want[i], At32(records, i * 4)) << i;
    EXPECT_EQ(0u, At32(&m, 64));
    EXPECT_EQ(4u, At32(&m, 80));  // two u16 slots
    EXPECT_EQ(0x04410129u, At32(&m, 96));
    EXPECT_EQ(0x71727834u, At32(&m, 100));
}

TEST(QRX4SetRegistersMessage, TextListsExactlyTheFailedRecords) {
    QRX4RegisterRecords list;
    for (uint32_t i = 0; i < 10; ++i)
        list.push_back({0x50000 + i, i});  // numbers no table names
    QRX4SetRegistersMessage m(list);
    uint16_t* bad = static_cast<uint16_t*>(m.outBadRegIndexes.GetHostPointer());
    // Position 7 holds register 0x50000 + 7 = 327687 with value 7, the one failure line expected.
    // The slots after it must stay unprinted, since numFailures is 1.
    bad[0] = 7;
    m.numFailures = 1;
    std::ostringstream os;
    m.Print(os);
    const std::string text = os.str();
    EXPECT_EQ(0u, text.find("[QRX4regW v0 vers=0 sz=104]: numRegs=10 inRegInfos=0X")) << text;
    EXPECT_NE(std::string::npos, text.find(" numFailures=1 outBadRegIndexes=0X"));
    EXPECT_NE(std::string::npos, text.find(": [qrx4 rawVers=0x04410129 clientSDK=17.1.0.297]\n"));
    EXPECT_NE(std::string::npos, text.find("\nFailure 0:\t[Reg 0x00050007|327687: val=0x00000007]\n"));
    EXPECT_EQ(std::string::npos, text.find("Failure 1"));
}

TEST(QRX4SetRegistersMessage, NoFailuresNoFailureLines) {
    QRX4SetRegistersMessage m({{1, 1}});
    std::ostringstream os;
    m.Print(os);
    EXPECT_EQ(std::string::npos, os.str().find('\n'));
}

}  // namespace
