/*
 * Pins the multi-raster, LED, mixer and frame store rows of the register expert. The multi-raster
 * registers 5952 to 5955 are shared with the HDMI table, so their classes depend on both tables.
 * Mixer registers are checked as one complete class. The frame store tests use the layout 13312 +
 * 64 * (n - 1) + offset for four stores, in which each offset has a name but only some have a
 * decoder.
 */
#include "vyxqrx4/src/regexpert/qrx4registerexperttables.h"

#include <gtest/gtest.h>

#include "tests/regexpert/regtablecheck.h"

namespace {

class MixerTable : public RegTableTest {};

TEST_F(MixerTable, MultiRasterAndLEDRegistersAreNamedAndUnclassedHere) {
    // 5957 and 5958 are a gap between the output control and 5959, so they fall back to their
    // number. 13896 is the first register after the eight LED ones.
    ExpectNames({
        {5952, "kRegMRQ1Control"}, {5955, "kRegMRQ4Control"}, {5956, "kRegMROutControl"},
        {5957, "Reg 0x1745"},      {5958, "Reg 0x1746"},      {5959, "kRegMRSupport"},
        {13888, "kRegLEDReserved0"}, {13889, "kRegLEDClockDivide"}, {13891, "kRegLEDReserved3"},
        {13894, "kRegLEDHDMIInControl"}, {13895, "kRegLEDHDMIOutControl"}, {13896, "Reg 0x3648"},
    });
    // 5952 to 5955 join classes only through the HDMI table.
    ExpectClasses({{5952, "HDMI Output Channel1"}, {5955, "HDMI Output Channel1"}, {5956, ""}, {5959, ""},
                   {13888, ""}, {13892, ""}, {13895, ""}});
}

TEST_F(MixerTable, MultiRasterControlsKeepTheirFirstDefaultDecoder) {
    // 5952 to 5955 must also give no text in the HDMI decoder test, so a change to their decoder
    // touches both files.
    for (uint32_t reg = 5952; reg <= 5956; ++reg)
        EXPECT_TRUE(NoText(reg));
    EXPECT_TRUE(NoText(5959));
    const RegisterExpert& e = X();
    ExpectDecoders({{13892, e.mDecodeLEDControl}, {13895, e.mDecodeLEDControl}});
    for (uint32_t reg : {13888u, 13889u, 13890u, 13891u})
        EXPECT_TRUE(NoText(reg));
}

TEST_F(MixerTable, MixerClassHoldsTheThirteenMixerRegisters) {
    // The numbers come in kinds: four with the 9 decoder, register 12 alone, then four each for 13
    // and 11, one per channel pair, which makes 4 + 1 + 4 + 4 = 13.
    EXPECT_EQ((std::set<uint32_t>{9, 247, 485, 488, 12, 13, 249, 487, 490, 11, 248, 486, 489}),
              X().LookupRegistersInClass(kRegClass_Mixer));
    ExpectClasses({
        {9, "Mixer Channel1 Channel2"},  {247, "Mixer Channel3 Channel4"}, {485, "Mixer Channel5 Channel6"},
        {488, "Mixer Channel7 Channel8"}, {12, "Mixer Channel1"},          {13, "Mixer Channel1 Channel2"},
        {490, "Mixer Channel7 Channel8"}, {11, "Mixer Channel1 Channel2"}, {489, "Mixer Channel7 Channel8"},
    });
    EXPECT_TRUE(X().LookupRegisterInClass(11, kRegClass_Channel2));
    // Register 12 belongs to channel 1 only, whereas 9, 11 and 13 are shared by channels 1 and 2.
    EXPECT_FALSE(X().LookupRegisterInClass(12, kRegClass_Channel2));
    const RegisterExpert& e = X();
    ExpectDecoders({{9, e.mDecodeVidProcControl}, {488, e.mDecodeVidProcControl}, {12, e.mDecodeSplitControl},
                    {13, e.mDecodeFlatMatteValue}, {490, e.mDecodeFlatMatteValue}});
    for (uint32_t reg : {11u, 248u, 486u, 489u})
        EXPECT_TRUE(NoText(reg));
    EXPECT_EQ(QRX4RegisterNumberToName(9), Name(9));
}

TEST_F(MixerTable, FrameStoreBlocksAreNamedByFieldOrOffset) {
    // Offsets without a field name get their plain offset number: 13463 is 13440 + 23, hence
    // FS3_23. Offset 63 has a field name again, and 13568 lies past the fourth store.
    ExpectNames({
        {13312, "kRegQRX6FS1_LineLengthPitch"}, {13440, "kRegQRX6FS3_LineLengthPitch"},
        {13455, "kRegQRX6FS3_Status"},          {13462, "kRegQRX6FS3_RasterOffsetAlpha"},
        {13463, "kRegQRX6FS3_23"},              {13502, "kRegQRX6FS3_62"},
        {13503, "kRegQRX6FS3_InputSourceSelect"}, {13567, "kRegQRX6FS4_InputSourceSelect"},
        {13568, "Reg 0x3500"},
    });
    // All 256 registers are members, including those named only by number.
    EXPECT_EQ(Span(13312, 13567), X().LookupRegistersInClass(kRegClass_QRX6FrameStore));
    // An assertion is used so that a wrong block stops at its first register and does not report
    // up to 64 failures.
    for (uint32_t reg = 13504; reg <= 13567; ++reg)
        ASSERT_EQ(Classes("QRX6FrameStore Channel4"), ClassesOf(reg)) << reg;
    EXPECT_EQ(Classes("QRX6FrameStore Channel1"), ClassesOf(13375));
}

TEST_F(MixerTable, FrameStoreFieldRegistersAreDecodedAndNumberedOnesAreNot) {
    const RegisterExpert& e = X();
    for (uint32_t n = 0; n < 4; ++n) {
        const uint32_t base = 13312 + 64 * n;
        for (uint32_t k : {0u, 15u, 22u, 63u})
            EXPECT_TRUE(DecodedBy(base + k, e.mDecodeQRX6FSReg));
        // 23 and 62 are the first and last numbered offsets, directly beside the decoded offsets
        // 22 and 63, so the check would notice a decoder range that is one too wide.
        for (uint32_t k : {23u, 40u, 62u})
            EXPECT_TRUE(NoText(base + k));
    }
}

}  // namespace
