/*
 * Pins the HDMI rows: a few registers below 512 and five blocks that start at 7424, 7488, 9472,
 * 11264 and 12288. The input blocks at 7424 and 9472 share one set of field names and those at
 * 11264 and 12288 another, so a name alone does not identify a register. The tests sample classes,
 * names and decoders, then count rows per block so that unsampled ones are covered too.
 */
#include "vyxqrx4/src/regexpert/qrx4registerexperttables.h"

#include <gtest/gtest.h>

#include "tests/regexpert/regtablecheck.h"

namespace {

class HDMITable : public RegTableTest {};

TEST_F(HDMITable, RegistersHaveExactlyTheirClasses) {
    ExpectClasses({
        {125, "HDMI Output Channel1"}, {126, "HDMI Input Channel1"}, {127, "HDMI Input Channel1"},
        {330, "HDMI Output HDR"},      {336, "HDMI Output HDR"},     {359, "HDMI Input"},
        {375, "HDMI Input"},           {7424, "HDMI Input Channel1"}, {7455, "HDMI Input Channel1"},
        {9472, "HDMI Input Channel2"}, {11264, "HDMI Input Channel3"}, {12308, "HDMI Input Channel4"},
        {7488, "HDMI Output Channel1"}, {7521, "HDMI Output Channel1"},
        {7447, ""}, {11280, ""}, {7498, ""}, {7522, ""},
    });
    // Seven registers and no others in this range carry the HDR class.
    EXPECT_EQ(Span(330, 336), InClassWithin(kRegClass_HDR, 0, 9999));
    for (uint32_t reg = 359; reg <= 375; ++reg)
        EXPECT_EQ(Classes("HDMI Input"), ClassesOf(reg)) << reg;
}

TEST_F(HDMITable, BlockRegistersAreNamedByTheirFieldsAndGapsAreNot) {
    ExpectNames({
        {7424, "reg_hdmiin4_videocontrol"},  {9472, "reg_hdmiin4_videocontrol"},
        {7425, "reg_hdmiin4_videodetect0"},  {7432, "reg_hdmiin4_videodetect7"},
        {7446, "reg_hdmiin4_control"},       {7447, "Reg 0x1D17"},
        {7453, "Reg 0x1D1D"},                {7454, "reg_hdmiin4_croplocation"},
        {9503, "reg_hdmiin4_pixelcontrol"},  {11264, "reg_hdmiin_i2c_control"},
        {11279, "reg_hdmiin_color_depth"},   {11280, "Reg 0x2C10"},
        {11282, "reg_hdmiin_output_config"}, {12308, "reg_hdmiin_control"},
        {12309, "Reg 0x3015"},               {7488, "reg_hdmiout4_videocontrol"},
        {7497, "reg_hdmiout4_auxcontrol"},   {7498, "Reg 0x1D4A"},
        {7499, "reg_hdmiout4_audiocontrol"}, {7512, "reg_hdmiout4_audio_n"},
        {7521, "reg_hdmiout4_i2cedid"},      {7522, "Reg 0x1D62"},
    });
    // Both input blocks use this name, so the lookup must return two registers, the lower one
    // first.
    EXPECT_EQ((std::vector<uint32_t>{7424, 9472}), LowerNameRegs("reg_hdmiin4_videocontrol"));
    for (uint32_t reg : {125u, 330u, 336u, 359u, 375u})
        EXPECT_EQ(QRX4RegisterNumberToName(reg), Name(reg)) << reg;
}

TEST_F(HDMITable, BlocksHoldTheirRowCounts) {
    const struct {
        uint32_t base;
        uint32_t rows;
    } blocks[] = {{7424, 25}, {9472, 25}, {11264, 19}, {12288, 19}, {7488, 25}};
    for (const auto& b : blocks) {
        size_t rows = 0;
        size_t named = 0;
        // A window of 64 stops just before the next block: the one from 7424 ends at 7487, and the
        // output block begins at 7488.
        for (uint32_t reg = b.base; reg < b.base + 64; ++reg) {
            // The lookup result is true or false and adds one or zero. Class members and named
            // registers are counted separately, and both must equal the row count, so a row that
            // lost only its name or only its class is noticed.
            rows += X().LookupRegisterInClass(reg, kRegClass_HDMI);
            named += Name(reg).compare(0, 4, "Reg ") != 0;
        }
        EXPECT_EQ(b.rows, rows) << b.base;
        EXPECT_EQ(b.rows, named) << b.base;
    }
}

TEST_F(HDMITable, RowsCarryTheirDecoders) {
    const RegisterExpert& e = X();
    ExpectDecoders({
        {125, e.mDecodeHDMIOutputControl}, {126, e.mDecodeHDMIInputStatus}, {127, e.mDecodeHDMIInputControl},
        {330, e.mDecodeHDMIOutHDRPrimary}, {335, e.mDecodeHDMIOutHDRPrimary}, {336, e.mDecodeHDMIOutHDRControl},
    });
    // The multi-raster table's default decoder came first.
    for (uint32_t reg : {5952u, 5955u, 359u, 375u, 7424u, 9503u, 11264u, 12308u, 7488u, 7521u})
        EXPECT_TRUE(NoText(reg));
}

}  // namespace
