/*
 * Pins the basic register table: the full class list of each of its registers, the order in which
 * classes receive them, and their names and decoders. One array of register and class pairs drives
 * the class test and is reused for the write-only check. The order tests compare only the front of
 * classes that other tables also add to, and the whole of the interrupt class. Changing the order
 * of rows can thus fail a test even when membership stays the same.
 */
#include "vyxqrx4/src/regexpert/qrx4registerexperttables.h"

#include <gtest/gtest.h>

#include "tests/regexpert/regtablecheck.h"

namespace {

class BasicTable : public RegTableTest {};

using ClassListCase = RegTableTest::ClassCase;
// Every register of the basic table with every class it ends up in.
const ClassListCase kBasicClassLists[] = {
    {0, "Channel1"}, {267, "Channel1"}, {108, "Channel1"},
    {377, "Channel2"}, {378, "Channel3"}, {379, "Channel4"}, {380, "Channel5"},
    {381, "Channel6"}, {382, "Channel7"}, {383, "Channel8"},
    {1, "Channel1"}, {5, "Channel2"}, {257, "Channel3"}, {260, "Channel4"},
    {384, "Channel5"}, {388, "Channel6"}, {392, "Channel7"}, {396, "Channel8"},
    {2, "Channel1"}, {6, "Channel2"}, {289, "Channel3"}, {290, "Channel4"},
    {387, "Channel5"}, {391, "Channel6"}, {395, "Channel7"}, {399, "Channel8"},
    {4, "Input Channel1"}, {8, "Input Channel2"}, {259, "Input Channel3"}, {262, "Input Channel4"},
    {386, "Input Channel5"}, {390, "Input Channel6"}, {394, "Input Channel7"}, {398, "Input Channel8"},
    {3, "Output Channel1"}, {7, "Output Channel2"}, {258, "Output Channel3"}, {261, "Output Channel4"},
    {385, "Output Channel5"}, {389, "Output Channel6"}, {393, "Output Channel7"}, {397, "Output Channel8"},
    {129, "Output Channel1"}, {130, "Output Channel2"}, {169, "Output Channel3"}, {170, "Output Channel4"},
    {337, "Output Channel5"}, {475, "Output Channel6"}, {476, "Output Channel7"}, {477, "Output Channel8"},
    {165, "Channel1"}, {166, "Channel2"},
    {50, "Info ReadOnly"}, {195, "Info ReadOnly"}, {67, "Info ReadOnly"}, {88, "Info ReadOnly"},
    {89, "Info ReadOnly"}, {63, "Info ReadOnly"},
    {20, "Interrupt Channel1 Channel2 Channel3 Channel4"},
    {21, "Interrupt Channel1 Channel2 Timecode"},
    {266, "Interrupt Channel5 Channel6 Channel7 Channel8"},
    {265, "Interrupt Channel3 Channel4 Channel5 Channel6 Channel7 Channel8"},
    {22, "Input Channel1 Channel2 Audio ReadOnly"},
    {232, "Input Channel1 Channel2"}, {287, "Input Channel3 Channel4"},
    {457, "Input Channel5 Channel6 Channel7 Channel8"},
    {288, "Input Channel3 Channel4 ReadOnly"}, {458, "Input Channel5 Channel6 ReadOnly"},
    {459, "Input Channel7 Channel8 ReadOnly"},
    {95, "Input Timecode"},
    {119, "ReadOnly"},
    {256, "Channel1 Channel2 Channel3 Channel4 Channel5 Channel6 Channel7 Channel8"},
    {131, "Channel1 Channel2"},
    {310, ""}, {311, ""}, {312, ""}, {313, ""},
    {262176, ""}, {262145, ""}, {262177, ""},
};

TEST_F(BasicTable, EachRegisterHasExactlyItsClasses) {
    // Together with the duplicate check in the loop, this makes the array cover 80 different
    // registers, so a row cannot be dropped or replaced by a repeat unnoticed.
    ASSERT_EQ(80u, std::size(kBasicClassLists));
    std::set<uint32_t> seen;
    for (const ClassListCase& c : kBasicClassLists) {
        SCOPED_TRACE(c.reg);
        // The second member is false when the set already held the register.
        EXPECT_TRUE(seen.insert(c.reg).second) << "listed twice";
        EXPECT_EQ(Classes(c.classes), ClassesOf(c.reg));
    }
}

TEST_F(BasicTable, ReadOnlyRegistersComeFirstInTheirClassAndNoneIsWriteOnly) {
    const std::vector<uint32_t> readOnly = InsertionOrder(kRegClass_ReadOnly);
    const std::vector<uint32_t> want = {50, 195, 67, 88, 89, 63, 22, 288, 458, 459, 119};
    // Must be an assertion that ends the test: if the class held fewer registers than expected,
    // begin() + want.size() below would run past the end.
    ASSERT_GE(readOnly.size(), want.size());
    // Only the first 11 entries are compared, since later tables append their own read-only
    // registers after these.
    EXPECT_EQ(want, std::vector<uint32_t>(readOnly.begin(), readOnly.begin() + want.size()));
    for (const ClassListCase& c : kBasicClassLists)
        EXPECT_FALSE(X().LookupRegisterInClass(c.reg, kRegClass_WriteOnly)) << c.reg;
}

TEST_F(BasicTable, ChannelTwoInterruptAndTimecodeGetTheirRegistersInRowOrder) {
    const std::vector<uint32_t> channel2 = InsertionOrder(kRegClass_Channel2);
    // Row order is not numeric order: 8, the input register, comes before 7, the output register,
    // and registers shared by several channels, such as 20 and 256, follow the single-channel
    // ones.
    const std::vector<uint32_t> want = {377, 5, 6, 8, 7, 130, 166, 20, 21, 22, 232, 256, 131};
    ASSERT_GE(channel2.size(), want.size());
    EXPECT_EQ(want, std::vector<uint32_t>(channel2.begin(), channel2.begin() + want.size()));
    // Compared whole, so a register added to this class by another table fails here. 266 comes
    // before 265 because that is the order of the rows.
    EXPECT_EQ((std::vector<uint32_t>{20, 21, 266, 265}), InsertionOrder(kRegClass_Interrupt));
    const std::vector<uint32_t> timecode = InsertionOrder(kRegClass_Timecode);
    // Stops the test before the two index accesses below could read beyond the vector. Timecode
    // rows from another table follow these two entries.
    ASSERT_GE(timecode.size(), 2u);
    EXPECT_EQ(21u, timecode[0]);
    EXPECT_EQ(95u, timecode[1]);
}

TEST_F(BasicTable, RegistersBelow512KeepTheNameTableNames) {
    for (uint32_t reg : {0u, 267u, 383u, 396u, 399u, 166u, 50u, 119u, 313u}) {
        SCOPED_TRACE(reg);
        // For numbers below 512 the expert must agree with the global number-to-name function, so
        // renaming such a register there changes the expected value as well.
        EXPECT_EQ(QRX4RegisterNumberToName(reg), Name(reg));
    }
    // Fixed strings back up the comparison above, which would also pass if both sides returned the
    // same wrong text.
    EXPECT_EQ("kRegGlobalControl", Name(0));
    EXPECT_EQ("kRegSDIWatchdogKick2", Name(313));
}

TEST_F(BasicTable, RegistersAboveTheNameTableAreNamedByTheirRows) {
    const struct {
        uint32_t reg;
        const char* name;
        const char* lower;
    } rows[] = {
        {262176, "kRegIDSwitch", "kregidswitch"},
        {262145, "kRegPWMFanControl", "kregpwmfancontrol"},
        {262177, "kRegPWMFanStatus", "kregpwmfanstatus"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.reg);
        EXPECT_EQ(r.name, Name(r.reg));
        // The reverse lookup takes the lower-case name and must give this register alone, so no
        // second row may share the name.
        EXPECT_EQ(std::vector<uint32_t>{r.reg}, LowerNameRegs(r.lower));
    }
    // One past the last named register, 262177. The fallback pads this larger number to eight hex
    // digits, while smaller ones elsewhere get four, as in Reg 0x0908.
    EXPECT_EQ("Reg 0x00040022", Name(262178));
}

TEST_F(BasicTable, RowsCarryTheirDecoders) {
    const RegisterExpert& e = X();
    // A sample of rows, not the full table. Several registers may share one decoder, as 88 and 89
    // do.
    ExpectDecoders({
        {0, e.mDecodeGlobalControlReg},   {267, e.mDecodeGlobalControl2},     {108, e.mDecodeGlobalControl3},
        {383, e.mDecodeGlobalControlChanReg}, {396, e.mDecodeChannelControlReg}, {477, e.mDecodeSDIOutputControl},
        {166, e.mDecodeChannelControlExtReg}, {50, e.mDecodeBoardID},       {195, e.mDecodeFWUserID},
        {67, e.mDecodeCanDoStatus},       {88, e.mDecodeBitfileDateTime},     {89, e.mDecodeBitfileDateTime},
        {63, e.mDecodeCPLDVersion},       {20, e.mDecodeVidIntControl},       {21, e.mDecodeStatusReg},
        {266, e.mDecodeVidIntControl2},   {265, e.mDecodeStatus2Reg},         {22, e.mDecodeInputStatusReg},
        {457, e.mDecodeSDIInputStatusReg}, {459, e.mDecodeSDIInputStatus2Reg}, {95, e.mDecodeWZ1RefSelectReg},
        {119, e.mDecodeSysmonVccIntDieTemp}, {256, e.mDecodeSDITransmitCtrl}, {131, e.mDecodeConversionCtrl},
        {310, e.mDecodeRelayCtrlStat},    {311, e.mDecodeWatchdogTimeout},    {313, e.mDecodeWatchdogKick},
        {262176, e.mDecodeIDSwitchStatus}, {262145, e.mDecodePWMFanControl},  {262177, e.mDecodePWMFanMonitor},
    });
}

// Three registers for each of eight channels, 24 in all. The class list above shows that they do
// have rows, so the missing text comes from their decoder and not from a missing entry.
TEST_F(BasicTable, FramePointersHaveTheEmptyDefaultDecoder) {
    for (uint32_t reg : {2u, 6u, 289u, 290u, 387u, 391u, 395u, 399u, 4u, 8u, 259u, 262u, 386u, 390u, 394u, 398u, 3u,
                         7u, 258u, 261u, 385u, 389u, 393u, 397u})
        EXPECT_TRUE(NoText(reg));
}

}  // namespace
