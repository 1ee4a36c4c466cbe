/*
 * Pins four groups of registers: the DMA engines, the colour space converters, the lookup tables
 * and a small block from 14016. Expected sets are built from base and stride arithmetic and
 * compared with the class lookups, so both a missing and a surplus register fail. Names and
 * decoders are sampled at the first and last register of a range and just past it, where
 * off-by-one errors would show.
 */
#include "vyxqrx4/src/regexpert/qrx4registerexperttables.h"

#include <gtest/gtest.h>

#include "tests/regexpert/regtablecheck.h"

namespace {

class ColourTable : public RegTableTest {};

TEST_F(ColourTable, NamesOfConverterLutAndClockRegisters) {
    // Converter n starts at 5120 + 64 * (n - 1), so 5262 is converter 3 at offset 14. The three
    // tables hold 512 entries each from 512, 1024 and 1536, with the entry number padded to three
    // digits: 1123 is 1024 + 99, hence Green099.
    ExpectNames({
        {5120, "kRegEnhancedCSC1Mode"},     {5121, "kRegEnhancedCSC1InOffset0_1"}, {5132, "kRegEnhancedCSC1OutOffsetA_B"},
        {5136, "kRegEnhancedCSC1KeyGain"},  {5137, "Reg 0x1411"},                  {5183, "Reg 0x143F"},
        {5262, "kRegEnhancedCSC3KeyMode"},  {5584, "kRegEnhancedCSC8KeyGain"},     {5585, "Reg 0x15D1"},
        {512, "kRegLUTRed000"},             {513, "kRegLUTRed001"},
        {1023, "kRegLUTRed511"},            {1024, "kRegLUTGreen000"},             {1123, "kRegLUTGreen099"},
        {1536, "kRegLUTBlue000"},           {2047, "kRegLUTBlue511"},              {14016, "kRegCMWControl"},
        {14018, "kRegCMW14835Out"},         {14021, "kRegCMWHDMIOut"},             {14022, "Reg 0x36C6"},
    });
    // Below the name table's end the rows pass no name.
    for (uint32_t reg : {32u, 107u, 48u, 142u, 474u, 68u, 376u})
        EXPECT_EQ(QRX4RegisterNumberToName(reg), Name(reg)) << reg;
    EXPECT_EQ("kRegDMA1HostAddr", Name(32));
    EXPECT_EQ(std::vector<uint32_t>{1123}, LowerNameRegs("kreglutgreen099"));
}

TEST_F(ColourTable, DMAClassHoldsTheEnginesAndControlRegisters) {
    std::set<uint32_t> want = Span(32, 49);
    for (uint32_t reg = 100; reg <= 107; ++reg)
        want.insert(reg);
    // 18 registers from 32 to 49, both ends included, plus 8 from 100 to 107.
    ASSERT_EQ(26u, want.size());
    EXPECT_EQ(want, InClassWithin(kRegClass_DMA, 0, 9999));
    for (uint32_t reg : want)
        EXPECT_EQ(Classes("DMA"), ClassesOf(reg)) << reg;
}

TEST_F(ColourTable, ConverterRegistersJoinCSCAndTheirChannel) {
    std::set<uint32_t> csc;
    for (uint32_t n = 0; n < 8; ++n)
        for (uint32_t k = 0; k < 17; ++k)
            csc.insert(5120 + 64 * n + k);
    // First and last register of each span, both included. The spans are not evenly spaced, so
    // they are listed and not computed.
    const std::vector<std::vector<uint32_t>> classic = {{142, 146}, {147, 151}, {291, 295}, {296, 300},
                                                        {347, 351}, {460, 464}, {465, 469}, {470, 474}};
    for (const auto& span : classic)
        for (uint32_t reg = span[0]; reg <= span[1]; ++reg)
            csc.insert(reg);
    EXPECT_EQ(csc, X().LookupRegistersInClass(kRegClass_CSC));
    const std::set<uint32_t> channel3 = X().LookupRegistersInClass(kRegClass_Channel3);
    // 5248 is 5120 + 64 * 2, the third converter, whose 17 registers must all be in channel 3.
    for (uint32_t reg = 5248; reg <= 5264; ++reg)
        EXPECT_EQ(1u, channel3.count(reg)) << reg;
    for (uint32_t reg = 291; reg <= 295; ++reg)
        EXPECT_EQ(Classes("CSC Channel3"), ClassesOf(reg)) << reg;
    EXPECT_EQ(Classes("CSC Channel8"), ClassesOf(5584));
    // Offset 17 is the first one past the converter's rows.
    EXPECT_TRUE(ClassesOf(5137).empty());
}

TEST_F(ColourTable, LUTClassHoldsTheControlsAndTheThreeTables) {
    // 1536 table entries; the three control registers lie outside that span and are added
    // separately.
    std::set<uint32_t> want = Span(512, 2047);
    want.insert({68, 69, 376});
    EXPECT_EQ(want, X().LookupRegistersInClass(kRegClass_LUT));
    EXPECT_EQ(Classes("LUT"), ClassesOf(1024));
}

TEST_F(ColourTable, ClockGeneratorRowsAddNoClass) {
    // These registers are named, as the first test shows, but must not turn up in any class
    // lookup.
    for (uint32_t reg = 14016; reg <= 14021; ++reg)
        EXPECT_TRUE(ClassesOf(reg).empty()) << reg;
}

TEST_F(ColourTable, RowsCarryTheirDecoders) {
    const RegisterExpert& e = X();
    ExpectDecoders({
        {48, e.mDecodeDMAControl},          {49, e.mDecodeDMAIntControl},
        {5120, e.mDecodeEnhancedCSCMode},   {5122, e.mDecodeEnhancedCSCOffset},
        {5123, e.mDecodeEnhancedCSCCoefficient}, {5133, e.mDecodeEnhancedCSCOffset},
        {5134, e.mDecodeEnhancedCSCKeyMode}, {5135, e.mDecodeEnhancedCSCOffset},
        {5584, e.mDecodeEnhancedCSCCoefficient}, {143, e.mDecodeCSCoeff1234},
        {144, e.mDecodeCSCoeff567890},      {470, e.mDecodeCSCoeff1234},
        {474, e.mDecodeCSCoeff567890},      {68, e.mDecodeLUTV1ControlReg},
        {69, e.mDecodeLUTV1ControlReg},     {376, e.mDecodeLUTV2ControlReg},
        {512, e.mDecodeLUT},                {2047, e.mDecodeLUT},
        {14020, e.mDecodeLEDControl},       {14021, e.mDecodeLEDControl},
    });
    for (uint32_t reg : {32u, 100u, 47u, 107u, 14016u, 14019u, 5137u})
        EXPECT_TRUE(NoText(reg));
}

}  // namespace
