/*
 * Pins the VPID, timecode and SDI error rows of the register expert. Expected registers are held
 * in two constant sets and two builder functions, which the class and read-only tests combine, so
 * a new row is entered once and reaches both. The remaining tests sample exact classes, names and
 * decoders, with the SDI error registers addressed as 2048 + 8 * n + k for inputs n = 0 to 7.
 */
#include "vyxqrx4/src/regexpert/qrx4registerexperttables.h"

#include <gtest/gtest.h>

#include "tests/regexpert/regtablecheck.h"

namespace {

class TimecodeTable : public RegTableTest {};

// Kept apart from the output registers because only the input ones are expected to be read-only.
// Tests copy these constant sets before adding to them.
const std::set<uint32_t> kInputVPID = {188, 189, 238, 239, 306, 307, 308, 309,
                                       410, 411, 412, 413, 421, 422, 430, 431};
const std::set<uint32_t> kOutputVPID = {234, 235, 236, 237, 271, 272, 276, 277,
                                        338, 339, 414, 415, 423, 424, 432, 433};

// 45 scattered registers plus the run from 202 to 217 make the 61 that the class test asserts. 343
// is not among them, although its neighbours 342 and 344 are.
std::set<uint32_t> TimecodeRows() {
    std::set<uint32_t> regs = {29,  30,  31,  64,  65,  66,  110, 111, 112, 113, 233, 252, 253, 254, 255,
                               268, 269, 270, 273, 274, 275, 316, 317, 318, 319, 340, 341, 342, 344, 345,
                               416, 417, 418, 419, 420, 425, 426, 427, 428, 429, 434, 435, 436, 437, 438};
    regs.insert({202, 203, 204, 205, 206, 207, 208, 209, 210, 211, 212, 213, 214, 215, 216, 217});
    return regs;
}

std::set<uint32_t> SDIErrorRows() {
    // The two clock registers follow the eight blocks and belong to no single input.
    std::set<uint32_t> regs = {2112, 2113};
    for (uint32_t n = 0; n < 8; ++n)
        for (uint32_t k = 0; k < 6; ++k)
            regs.insert(2048 + 8 * n + k);
    return regs;
}

TEST_F(TimecodeTable, ClassesHoldTheirRows) {
    std::set<uint32_t> vpid = kInputVPID;
    vpid.insert(kOutputVPID.begin(), kOutputVPID.end());
    EXPECT_EQ(vpid, InClassWithin(kRegClass_VPID, 0, 9999));
    std::set<uint32_t> timecode = TimecodeRows();
    ASSERT_EQ(61u, timecode.size());
    // Added to a local copy only, so the read-only test below, which calls the builder again, does
    // not see these two.
    timecode.insert({21, 95});  // from the basic table
    EXPECT_EQ(timecode, InClassWithin(kRegClass_Timecode, 0, 9999));
    const std::set<uint32_t> errors = SDIErrorRows();
    ASSERT_EQ(50u, errors.size());
    EXPECT_EQ(errors, X().LookupRegistersInClass(kRegClass_SDIError));
}

TEST_F(TimecodeTable, ReadOnlyAreInputVPIDsSecondLTCAndReferenceCounts) {
    // Gathers this table's own registers, since the read-only class also holds rows of other
    // tables that must not enter the comparison.
    std::set<uint32_t> all = kInputVPID;
    all.insert(kOutputVPID.begin(), kOutputVPID.end());
    for (uint32_t reg : TimecodeRows())
        all.insert(reg);
    for (uint32_t reg : SDIErrorRows())
        all.insert(reg);
    std::set<uint32_t> want = kInputVPID;
    want.insert({254, 255, 2112, 2113});
    for (uint32_t n = 0; n < 8; ++n)
        want.insert({2052 + 8 * n, 2053 + 8 * n});
    std::set<uint32_t> readOnly;
    for (uint32_t reg : all) {
        if (X().LookupRegisterInClass(reg, kRegClass_ReadOnly))
            readOnly.insert(reg);
        EXPECT_FALSE(X().LookupRegisterInClass(reg, kRegClass_WriteOnly)) << reg;
    }
    EXPECT_EQ(36u, want.size());
    EXPECT_EQ(want, readOnly);
}

TEST_F(TimecodeTable, RegistersHaveExactlyTheirClasses) {
    ExpectClasses({
        {188, "VPID Input Channel1 ReadOnly"}, {239, "VPID Input Channel2 ReadOnly"},
        {431, "VPID Input Channel8 ReadOnly"}, {234, "VPID Output Channel1"},
        {236, "VPID Output Channel1"},         {237, "VPID Output Channel1"},
        {271, "VPID Output Channel3"},         {433, "VPID Output Channel8"},
        {29, "Timecode Channel1"},             {66, "Timecode Channel2"},
        {110, "Timecode Channel1 Output"},     {113, "Timecode Channel1 Input"},
        {202, "Timecode Channel1"},            {217, "Timecode Channel8"},
        {233, "Timecode"},                     {254, "Timecode ReadOnly"},
        {255, "Timecode ReadOnly"},            {342, "Timecode Channel5"},
        {438, "Timecode Channel8"},            {2048, "SDIError Channel1 Input"},
        {2053, "SDIError Channel1 Input ReadOnly"}, {2104, "SDIError Channel8 Input"},
        {2112, "SDIError ReadOnly"},           {2054, ""},
        {2111, ""},
    });
    const std::set<uint32_t> channel3 = X().LookupRegistersInClass(kRegClass_Channel3);
    // 2064 is 2048 + 8 * 2, the block of the third input, and 2069 is its last used register.
    for (uint32_t reg = 2064; reg <= 2069; ++reg)
        EXPECT_EQ(1u, channel3.count(reg)) << reg;
}

TEST_F(TimecodeTable, ErrorBlocksAreNamedByInputAndField) {
    // 2061 is 2048 + 8 + 5, so input 2 at offset 5. The fallback names cover both gaps of the
    // first and last blocks and the register after the clocks.
    ExpectNames({
        {2048, "kRegRXSDI1Status"},          {2049, "kRegRXSDI1CRCErrorCount"},
        {2050, "kRegRXSDI1FrameCountLow"},   {2061, "kRegRXSDI2FrameRefCountHigh"},
        {2104, "kRegRXSDI8Status"},          {2109, "kRegRXSDI8FrameRefCountHigh"},
        {2112, "kRegRXSDIFreeRunningClockLow"}, {2113, "kRegRXSDIFreeRunningClockHigh"},
        {2054, "Reg 0x0806"},                {2055, "Reg 0x0807"},
        {2110, "Reg 0x083E"},                {2111, "Reg 0x083F"},
        {2114, "Reg 0x0842"},
    });
    for (uint32_t reg : {29u, 188u, 236u, 254u, 438u})
        EXPECT_EQ(QRX4RegisterNumberToName(reg), Name(reg)) << reg;
    EXPECT_EQ("kRegRP188InOut1DBB", Name(29));
    EXPECT_EQ(std::vector<uint32_t>{2113}, LowerNameRegs("kregrxsdifreerunningclockhigh"));
}

TEST_F(TimecodeTable, RowsCarryTheirDecoders) {
    const RegisterExpert& e = X();
    ExpectDecoders({
        {188, e.mDecodeInputVPID},  {431, e.mDecodeInputVPID},  {236, e.mDecodeOutputVPID},
        {433, e.mDecodeOutputVPID}, {29, e.mDecodeRP188InOutDBB}, {342, e.mDecodeRP188InOutDBB},
        {436, e.mDecodeRP188InOutDBB}, {233, e.mDecodeLTCStatusControlReg},
        {2048, e.mDecodeSDIErrorStatus}, {2104, e.mDecodeSDIErrorStatus},
        {2049, e.mDecodeSDIErrorCount}, {2105, e.mDecodeSDIErrorCount},
    });
    // 30 and 438 sit beside timecode registers that do decode, such as 29 and 436, so a decoder
    // given to a whole group by mistake fails here.
    for (uint32_t reg : {30u, 111u, 217u, 255u, 438u, 2050u, 2053u, 2112u, 2113u})
        EXPECT_TRUE(NoText(reg));
}

}  // namespace
