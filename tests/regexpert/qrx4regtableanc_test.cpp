/*
 * Checks the names, decoders, classes and reverse name lookups that the register expert holds for
 * two register ranges, 4096 to 5119 and 7616 to 7871. Both are laid out in blocks of 64, so a
 * register is a base plus 64 times a unit index plus a field offset, and the tests rebuild numbers
 * that way. Sampled rows pin exact text, sweeps cover chosen offsets in each unit, and the last
 * test pins totals, so a row added to either range also changes a count here.
 */
#include "vyxqrx4/src/regexpert/qrx4registerexperttables.h"

#include <gtest/gtest.h>

#include "tests/regexpert/regtablecheck.h"

namespace {

class AncTable : public RegTableTest {};

TEST_F(AncTable, BlockRegistersAreNamedByUnitAndField) {
    const RegisterExpert& e = X();
    // Each row samples one unit and offset: 4238 is 4096 + 64 * 2 + 14, so extract unit 3 at
    // offset 14. The class list is compared for equality, so an extra class fails just like a lost
    // one.
    const struct {
        uint32_t reg;
        const char* name;
        const RegisterExpert::Decoder& decoder;
        const char* classes;
    } rows[] = {
        {4096, "Extract 1 Control", e.mDecodeAncExtControlReg, "Anc Input Channel1"},
        {4165, "Extract 2 Field Cutoff Lines", e.mDecodeAncExtFieldLinesReg, "Anc Input Channel2"},
        {4238, "Extract 3 Ignore DID 9-12", e.mDecodeAncExtIgnoreDIDReg, "Anc Input Channel3"},
        {4309, "Extract 4 Analog F2 C Filter", e.mDecodeAncExtAnalogFilterReg, "Anc Input Channel4"},
        {4359, "Extract 5 F1 Memory Usage", e.mDecodeAncExtStatusReg, "Anc Input Channel5"},
        {4544, "Extract 8 Control", e.mDecodeAncExtControlReg, "Anc Input Channel8"},
        {4571, "Extract 8 Analog Act Line Len", e.mDefaultDecoder, "Anc Input Channel8"},
        {4609, "Insert 1 Control", e.mDecodeAncInsControlReg, "Anc Output Channel1"},
        {4684, "Insert 2 F1 C Blanking Mask", e.mDecodeAncInsChromaBlankReg, "Anc Output Channel2"},
        {4750, "Insert 3 Field Bytes High", e.mDecodeAncInsValuePairReg, "Anc Output Channel3"},
        {5056, "Insert 8 Field Bytes", e.mDecodeAncInsValuePairReg, "Anc Output Channel8"},
        {5073, "Insert 8 RTP SSRC", e.mDefaultDecoder, "Anc Output Channel8"},
        {5074, "Insert 8 IP Channel", e.mDefaultDecoder, "Anc Output Channel8"},
        {7616, "Extract 1 Control", e.mDecodeAuxExtControlReg, "Aux Input Channel1"},
        {7686, "Extract 2 Memory Total", e.mDecodeAncExtStatusReg, "Aux Input Channel2"},
        {7808, "Extract 4 Control", e.mDecodeAuxExtControlReg, "Aux Input Channel4"},
        {7824, "Extract 4 Buffer Fill", e.mDefaultDecoder, "Aux Input Channel4"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.reg);
        EXPECT_EQ(r.name, Name(r.reg));
        EXPECT_TRUE(DecodedBy(r.reg, r.decoder));
        EXPECT_EQ(Classes(r.classes), ClassesOf(r.reg));
    }
}

TEST_F(AncTable, NamedOnlyAndEmptyOffsetsGetNoRow) {
    // 4623 is 4608 + 15. It has a name of its own but no decoded text and no class, unlike the
    // registers in the loop below, whose names fall back to the register number.
    EXPECT_EQ("Insert 1 Reserved 15", Name(4623));
    EXPECT_TRUE(NoText(4623));
    EXPECT_TRUE(ClassesOf(4623).empty());
    for (uint32_t reg : {4118u, 4119u, 4120u, 4121u, 4122u, 4572u, 4627u, 7620u, 7621u, 7633u}) {
        SCOPED_TRACE(reg);
        EXPECT_EQ(0u, Name(reg).find("Reg 0x")) << Name(reg);
        EXPECT_TRUE(NoText(reg));
        EXPECT_TRUE(ClassesOf(reg).empty());
    }
}

TEST_F(AncTable, AddressAndCountOffsetsHaveTheEmptyDefaultDecoder) {
    const struct {
        uint32_t firstBase;
        uint32_t units;
        std::vector<uint32_t> offsets;
    } blocks[] = {
        {4096, 8, {1, 2, 3, 4, 10, 27}},
        {4608, 8, {2, 3, 7, 9, 10, 16, 17, 18}},
        {7616, 4, {1, 2, 3, 10, 16}},
    };
    for (const auto& b : blocks)
        for (uint32_t n = 0; n < b.units; ++n)
            for (uint32_t k : b.offsets) {
                EXPECT_TRUE(NoText(b.firstBase + 64 * n + k));
                // Empty text alone would also be seen for a register that has no row, as the
                // previous test shows. Requiring a class proves that the row exists and merely
                // decodes to nothing.
                EXPECT_FALSE(ClassesOf(b.firstBase + 64 * n + k).empty()) << b.firstBase + 64 * n + k;
            }
}

TEST_F(AncTable, ExtractorNamesSharedWithAuxUnitsListAncFirst) {
    const char* const shared[] = {"control", "f1 start address", "f1 end address", "f2 start address",
                                  "memory total", "f1 memory usage", "f2 memory usage", "v blank lines",
                                  "lines per frame", "field id lines", "ignore did 1-4", "ignore did 5-8",
                                  "ignore did 9-12", "ignore did 13-16"};
    const uint32_t offsets[] = {0, 1, 2, 3, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    for (uint32_t n = 1; n <= 4; ++n)
        for (size_t i = 0; i < std::size(shared); ++i) {
            const std::string key = "extract " + std::to_string(n) + " " + shared[i];
            SCOPED_TRACE(key);
            // The vector comparison fixes the order as well as the members. For n = 2 and "memory
            // total" the offset is 6, giving 4096 + 64 + 6 = 4166 first and 7616 + 64 + 6 = 7686
            // second.
            EXPECT_EQ((std::vector<uint32_t>{4096 + 64 * (n - 1) + offsets[i], 7616 + 64 * (n - 1) + offsets[i]}),
                      LowerNameRegs(key));
        }
    // Extractors 5 to 8 have no aux twin.
    EXPECT_EQ(std::vector<uint32_t>{4352}, LowerNameRegs("extract 5 control"));
}

TEST_F(AncTable, BlocksHoldTheirNamedAndDescribedCounts) {
    size_t named = 0;
    for (uint32_t reg = 4096; reg < 5120; ++reg)
        named += Name(reg).compare(0, 4, "Reg ") != 0;
    EXPECT_EQ(336u, named);
    // Eight fewer than the named registers, which fits one named-only offset, such as 4623, in
    // each of the eight insert units.
    EXPECT_EQ(328u, InClassWithin(kRegClass_Anc, 4096, 5119).size());
    size_t auxNamed = 0;
    for (uint32_t reg = 7616; reg < 7872; ++reg)
        auxNamed += Name(reg).compare(0, 4, "Reg ") != 0;
    // Four units of 15 rows: the 14 offsets shared with the extractors plus offset 16, the buffer
    // fill.
    EXPECT_EQ(60u, auxNamed);
    // Every aux row, and only those, is in class Aux; none in channels 5 to 8.
    EXPECT_EQ(InClassWithin(kRegClass_Aux, 7616, 7871), X().LookupRegistersInClass(kRegClass_Aux));
    EXPECT_EQ(60u, X().LookupRegistersInClass(kRegClass_Aux).size());
    for (const char* channel : {kRegClass_Channel5, kRegClass_Channel6, kRegClass_Channel7, kRegClass_Channel8})
        EXPECT_TRUE(InClassWithin(channel, 7616, 7871).empty()) << channel;
}

}  // namespace
