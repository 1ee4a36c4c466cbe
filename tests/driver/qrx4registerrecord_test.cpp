/*
 * Checks the value semantics and the two text forms of a register record, and the search through a
 * record list. Bracketed captures the short diagnostic form and Code the form that reads as a
 * WriteRegister call, in a chosen number base. Both forms depend on whether the name tables know
 * the register, so the cases use named and unnamed numbers side by side.
 */
#include "vyxqrx4/src/driver/qrx4registerrecord.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

std::string Bracketed(const QRX4RegisterRecord& r) {
    std::ostringstream os;
    r.Print(os);
    return os.str();
}

std::string Code(const QRX4RegisterRecord& r, int base) {
    std::ostringstream os;
    r.PrintCode(os, base, -1);
    return os.str();
}

TEST(QRX4RegisterRecord, EmptyRecordIsWholeRegisterZero) {
    QRX4RegisterRecord r;
    // The default mask covers all 32 bits, so an empty record stands for a full-width access and
    // not for one that touches no bits.
    EXPECT_EQ(QRX4RegisterRecord(0, 0, 0xFFFFFFFF, 0), r);
}

// Print drops a mask of 0xFFFFFFFF and a shift of 0 independently, so big_number shows shf=3
// without a msk. The fallback name has four hex digits up to 0xFFFF and eight from 0x10000 on.
struct BracketCase {
    const char* name;
    QRX4RegisterRecord record;
    const char* want;
};
// Registers without a name in the tables show their fallback name.
const BracketCase kBracketCases[] = {
    {"named", {0, 0, 0x70, 4}, "[kRegGlobalControl|0: val=0x00000000 msk=0x00000070 shf=4]"},
    {"whole_register", {2312, 0x1234, 0xFFFFFFFF, 0}, "[Reg 0x0908|2312: val=0x00001234]"},
    {"mask_and_shift", {5957, 1, 0x70, 4}, "[Reg 0x1745|5957: val=0x00000001 msk=0x00000070 shf=4]"},
    {"big_number", {0x42025, 0, 0xFFFFFFFF, 3}, "[Reg 0x00042025|270373: val=0x00000000 shf=3]"},
    {"named_above_the_name_table", {512, 0, 0xFFFFFFFF, 0}, "[kRegLUTRed000|512: val=0x00000000]"},
    {"last_four_digit", {0xFFFF, 0, 0xFFFFFFFF, 0}, "[Reg 0xFFFF|65535: val=0x00000000]"},
    {"first_eight_digit", {0x10000, 0, 0xFFFFFFFF, 0}, "[Reg 0x00010000|65536: val=0x00000000]"},
};
class RegisterRecordText : public ::testing::TestWithParam<BracketCase> {};
TEST_P(RegisterRecordText, Bracketed) { EXPECT_EQ(GetParam().want, Bracketed(GetParam().record)); }
INSTANTIATE_TEST_SUITE_P(QRX4RegisterRecord, RegisterRecordText, ::testing::ValuesIn(kBracketCases),
                         [](const auto& tc) { return std::string(tc.param.name); });

TEST(QRX4RegisterRecord, CodeFormWritesUnnamedRegisterAsNumberInEachBase) {
    // No table names 2312.
    QRX4RegisterRecord r(2312, 0x01020304, 0x0000FF00, 8);
    // The base applies to value and mask alone; register number and shift stay decimal. In base 2
    // the 32 bits are split into four dotted bytes.
    EXPECT_EQ("theDevice.WriteRegister (2312, 0x01020304, 0x0000FF00, 8);\t// Reg 0x0908", Code(r, 16));
    EXPECT_EQ("theDevice.WriteRegister (2312, 16909060, 65280, 8);\t// Reg 0x0908", Code(r, 10));
    EXPECT_EQ("theDevice.WriteRegister (2312, 100401404, 177400, 8);\t// Reg 0x0908", Code(r, 8));
    EXPECT_EQ("theDevice.WriteRegister (2312, 00000001.00000010.00000011.00000100, "
              "00000000.00000000.11111111.00000000, 8);\t// Reg 0x0908",
              Code(r, 2));
    std::ostringstream os;
    // The flag switches Print to the code form, which then equals PrintCode in base 16.
    r.Print(os, true);
    EXPECT_EQ(Code(r, 16), os.str());
}

TEST(QRX4RegisterRecord, CodeFormWritesNamedRegisterByNameAndNumberInTheComment) {
    // Registers without a decoder, so no decoded text follows.
    EXPECT_EQ("theDevice.WriteRegister (kRegReserved511, 0x00000001);\t// Reg 511", Code({511, 1}, 16));
    // Shift 0 is left out, but the mask is written because 0xFF is not the whole-register default.
    EXPECT_EQ("theDevice.WriteRegister (kRegMRQ1Control, 7, 255);\t// Reg 5952", Code({5952, 7, 0xFF, 0}, 10));
    // A name with blanks is no identifier: the number goes first, the name into the comment.
    EXPECT_EQ("theDevice.WriteRegister (4623, 7, 255);\t// Insert 1 Reserved 15", Code({4623, 7, 0xFF, 0}, 10));
}

TEST(QRX4RegisterRecord, FindRegisterGivesFirstMatchOrEnd) {
    QRX4RegisterRecords none;
    EXPECT_EQ(none.end(), QRX4FindRegister(5, none));
    // Register 5 stands twice with different values, so the value found tells which entry was
    // returned.
    QRX4RegisterRecords list = {{3, 1}, {5, 2}, {5, 3}};
    auto it = QRX4FindRegister(5, list);
    // Stops the test before the end iterator could be dereferenced.
    ASSERT_NE(list.end(), it);
    EXPECT_EQ(2u, it->value);
    EXPECT_EQ(list.end(), QRX4FindRegister(4, list));
}

}  // namespace
