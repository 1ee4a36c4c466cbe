/*
 * Pins the part of the register table from 10000 to 11023, checking the names, class pairs and
 * decoders that a freshly built RegisterExpert holds for it. The fixture builds one expert for the
 * whole suite, and the tests read it through the lookup helpers without changing it, so they can
 * run in any order. Some tests sweep the entire range for counts, order and uniqueness, while
 * others spot-check rows by number. A register added, renamed or moved in this range therefore
 * usually means updating both a sweep total and a row here.
 */
#include "vyxqrx4/src/regexpert/qrx4registerexpert.h"

#include <gtest/gtest.h>

#include "tests/regexpert/regtablecheck.h"

namespace {

class VirtualTable : public RegTableTest {};

// Prefix of the name given to a number without one of its own; the offset from 10000 follows it in
// decimal.
const char kFillIn[] = "VIRTUALREG_START+";

// The array size counts the closing NUL, so one is taken off and 17 characters are compared. A
// shorter name simply compares unequal.
bool IsFillIn(const std::string& name) { return name.compare(0, sizeof kFillIn - 1, kFillIn) == 0; }

TEST_F(VirtualTable, DriverVersionIsTheFirstAndOnlyInClassVirtual) {
    EXPECT_EQ("kVRegDriverVersion", Name(10000));
    // Decoders are compared by the text they give for five probe values, so two decoders with
    // equal text for those would pass alike.
    EXPECT_TRUE(DecodedBy(10000, X().mDecodeDriverVersion));
    EXPECT_EQ(Classes("Virtual"), ClassesOf(10000));
    EXPECT_EQ(std::vector<uint32_t>{10000}, LowerNameRegs("kvregdriverversion"));
}

TEST_F(VirtualTable, UnnamedNumbersGetTheFillInName) {
    // The offset is the number less 10000, so 10646 gives +646. 11023 is the last number in the
    // range, and 11024 falls back to the plain hexadecimal form, 0x2B10. The two kVReg rows show
    // that named numbers sit between the fill-ins.
    ExpectNames({
        {10006, "VIRTUALREG_START+6"},     {10646, "VIRTUALREG_START+646"}, {11023, "VIRTUALREG_START+1023"},
        {10501, "VIRTUALREG_START+501"},   {10388, "VIRTUALREG_START+388"}, {11024, "Reg 0x2B10"},
        {10376, "kVRegTimeStampLastOutput8VerticalHi"}, {10366, "kVRegResetCycleCount"},
    });
    EXPECT_EQ(std::vector<uint32_t>{10006}, LowerNameRegs("virtualreg_start+6"));
    // Keys are stored in lower case and this helper looks them up as given, so the display
    // spelling finds nothing.
    EXPECT_TRUE(LowerNameRegs("VIRTUALREG_START+6").empty());
    EXPECT_TRUE(NoText(10006));
    EXPECT_EQ(Classes("Virtual"), ClassesOf(10006));
    // The numbers just outside either end belong to no class at all.
    EXPECT_TRUE(ClassesOf(11024).empty());
    EXPECT_TRUE(ClassesOf(9999).empty());
}

// Names other parts of the SDK and the simulated driver use by number.
TEST_F(VirtualTable, NumbersTheSystemUsesHaveTheirNames) {
    // Ch1 at 10401 and Ch8 at 10408 leave one number for each channel.
    ExpectNames({
        {10003, "kVRegGlobalAudioPlaybackMode"},  {10020, "kVRegInputSelect"},
        {10054, "kVRegRestoreHardwareProcampRegisters"}, {10165, "kVRegRP188SourceSelect"},
        {10184, "kVRegApplicationPID"},           {10185, "kVRegApplicationCode"},
        {10186, "kVRegReleaseApplication"},       {10187, "kVRegForceApplicationPID"},
        {10188, "kVRegForceApplicationCode"},     {10189, "kVRegIpConfigStreamRefresh"},
        {10260, "kVRegProgressivePicture"},       {10270, "kVRegEveryFrameTaskFilter"},
        {10273, "kVRegDefaultVideoFormat"},       {10326, "kVRegAcquireLinuxReferenceCount"},
        {10327, "kVRegReleaseLinuxReferenceCount"}, {10368, "kVRegFlashSize"},
        {10369, "kVRegFlashStatus"},              {10370, "kVRegFlashState"},
        {10371, "kVRegPCIDeviceID"},              {10378, "kVRegServicesInitialized"},
        {10392, "kVRegAncField1Offset"},          {10393, "kVRegAncField2Offset"},
        {10394, "kVRegAgentCheck"},               {10401, "kVRegVideoFormatCh1"},
        {10408, "kVRegVideoFormatCh8"},           {10459, "kVRegMailBoxAcquire"},
        {10460, "kVRegMailBoxRelease"},           {10461, "kVRegMailBoxAbort"},
        {10522, "kVRegSwizzle4kOutput"},          {10640, "kVRegBaseFirmwareDeviceID"},
        {10643, "kVRegDynFirmwareUpdateCounts"},  {10644, "kVRegLastVYX"},
        {10645, "kVRegFirstOEM"},
    });
}

// Of the 1024 numbers, 496 have names and 528 get fill-ins. No name lies above 10645, so 378 of
// the fill-ins are the tail from 10646 and the other 150 are gaps lower down.
TEST_F(VirtualTable, RangeHoldsExactlyTheNamedSetAndFillInsForTheRest) {
    size_t named = 0;
    std::set<std::string> names;
    for (uint32_t reg = 10000; reg <= 11023; ++reg) {
        const std::string name = Name(reg);
        // A set refuses a repeated value, which makes the second member false when two numbers
        // share a display name.
        EXPECT_TRUE(names.insert(name).second) << name << " twice";
        if (IsFillIn(name)) {
            EXPECT_EQ(kFillIn + std::to_string(reg - 10000), name);
            continue;
        }
        ++named;
        EXPECT_EQ(0u, name.find("kVReg")) << reg << " " << name;
        EXPECT_LE(reg, 10645u) << name;
    }
    EXPECT_EQ(496u, named);
    // One lower-case key a number.
    size_t keys = 0;
    // Each pair inside the range adds one, so an extra alias for a register would push the total
    // past 1024.
    for (const auto& pair : X().GetStrToRegsMMap())
        keys += pair.second >= 10000 && pair.second <= 11023;
    EXPECT_EQ(1024u, keys);
}

TEST_F(VirtualTable, ClassVirtualIsExactlyTheRangeOncePerNumberInOrder) {
    std::vector<uint32_t> want;
    for (uint32_t reg = 10000; reg <= 11023; ++reg)
        want.push_back(reg);
    // A multimap keeps equal keys in insertion order, so comparing vectors catches a number that
    // is repeated, missing or added out of turn; a set would hide repeats and order.
    EXPECT_EQ(want, InsertionOrder(kRegClass_Virtual));
}

TEST_F(VirtualTable, ReadOnlyWithinTheRangeIsTheDMARateSpan) {
    // Span includes both ends, giving 16 registers.
    EXPECT_EQ(Span(10608, 10623), InClassWithin(kRegClass_ReadOnly, 10000, 11023));
    EXPECT_TRUE(InClassWithin(kRegClass_WriteOnly, 10000, 11023).empty());
    for (uint32_t reg = 10608; reg <= 10623; ++reg)
        EXPECT_TRUE(DecodedBy(reg, X().mDecodeDMAXferRate));
}

TEST_F(VirtualTable, AncChannel3AndHDRHoldTheirSets) {
    // This helper returns a set, so 10392 and 10393 count once here although each is paired with
    // the class twice.
    EXPECT_EQ((std::set<uint32_t>{10389, 10390, 10392, 10393, 10397, 10505, 10506}),
              InClassWithin(kRegClass_Anc, 10000, 11023));
    EXPECT_EQ((std::set<uint32_t>{10536, 10537, 10538}), InClassWithin(kRegClass_Channel3, 10000, 11023));
    std::set<uint32_t> hdr = Span(10530, 10592);
    // 10573 sits inside the first run but belongs to DMA. With the two later runs the set comes to
    // 62 + 6 + 7 = 75 registers, and 10632 stays out between them.
    hdr.erase(10573);
    for (uint32_t reg : Span(10626, 10631))
        hdr.insert(reg);
    for (uint32_t reg : Span(10633, 10639))
        hdr.insert(reg);
    EXPECT_EQ(hdr, InClassWithin(kRegClass_HDR, 10000, 11023));
    EXPECT_EQ(1u, hdr.count(10633));
    EXPECT_EQ(0u, hdr.count(10625));
}

TEST_F(VirtualTable, RegistersHaveExactlyTheirClassesDuplicatesIncluded) {
    // Both sides are multisets: the order of the words is free, but a repeated word needs a
    // repeated pair.
    ExpectClasses({
        // A class added twice stays as two pairs.
        {10392, "Anc Anc Virtual"},       {10393, "Anc Anc Virtual"},      {10389, "Anc Virtual"},
        {10390, "Anc Virtual"},           {10391, "Virtual"},              {10397, "Anc Virtual"},
        {10642, "Audio Audio Output Virtual"}, {10602, "Audio Output Virtual"},
        {10409, "IP Virtual"},            {10462, "IP Virtual"},           {10415, "IP Input Virtual"},
        {10470, "IP Input Virtual"},      {10445, "IP Output Virtual"},    {10492, "IP Output Virtual"},
        {10500, "HDMI Virtual"},          {10503, "Audio HDMI Virtual"},   {10523, "Audio Virtual"},
        {10530, "HDR VPID Channel1 Virtual"}, {10532, "HDR VPID Channel1 Virtual"},
        {10533, "HDR VPID Channel2 Virtual"}, {10553, "HDR VPID Channel8 Virtual"},
        {10572, "HDR Virtual"},           {10573, "DMA Virtual"},          {10592, "HDR Input Virtual"},
        {10600, "VPID Virtual"},          {10608, "DMA ReadOnly Virtual"}, {10625, "HDMI Input Virtual"},
        {10632, "HDMI Input Virtual"},    {10633, "HDMI Input HDR Virtual"}, {10641, "HDMI Output Virtual"},
        {10010, "Virtual"},               {10185, "Virtual"},              {10640, "Virtual"},
        {10643, "Virtual"},               {10644, "Virtual"},              {11023, "Virtual"},
    });
    EXPECT_TRUE(X().LookupRegisterInClass(10392, kRegClass_Anc));
    // The duplicate pair collapses in the returned set, so callers of the lookup see the register
    // once.
    EXPECT_EQ(1u, X().LookupRegistersInClass(kRegClass_Anc).count(10392));
}

TEST_F(VirtualTable, FullRowsCarryTheirDecoders) {
    const RegisterExpert& e = X();
    ExpectDecoders({
        {10010, e.mDecodeDriverType}, {10185, e.mDecodeFourCC}, {10640, e.mDecodeBoardID},
        {10641, e.mDecodeHDMIOutputStatus}, {10643, e.mDecodeDynFWUpdateCounts},
    });
    // Having a name does not imply a decoder: 10392 and 10644 are named, 10646 and 11023 are
    // fill-ins, and all give empty text.
    for (uint32_t reg : {10001u, 10002u, 10392u, 10530u, 10642u, 10644u, 10646u, 11023u})
        EXPECT_TRUE(NoText(reg));
}

}  // namespace
