/*
 * Checks the register registry from four sides: definitions and lookups on an instance of the
 * test's own, static queries on the shared one, the log lines of construction and destruction, and
 * two threads racing to the first query. A new instance already holds the full register tables, so
 * tests use numbers, classes or inputs the tables leave free, or compare sizes before and after.
 * For names, decoders and crosspoints the first entry stays and later ones are dropped, while
 * class pairs pile up. The log tests attach the viewer and turn the unit on before they build an
 * instance.
 */
#include "vyxqrx4/src/regexpert/qrx4registerexpert.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "tests/base/debugviewer.h"
#include "vyxbase/vyxdebug.h"

namespace {

// Numbers no table defines: the define operations' rules show on them alone.
const uint32_t kFree = 0x50000;

// A registry of the test's own: the define operations' rules show on it
// without touching the shared instance.
class Registry : public ::testing::Test {
protected:
    // Counts stored pairs, so a register added twice to a class gives 2, where
    // LookupRegistersInClass returns a set and shows it once.
    size_t ClassPairs(const std::string& className, uint32_t reg) const {
        size_t n = 0;
        const auto range = expert.GetClassToRegsMMap().equal_range(className);
        for (auto it = range.first; it != range.second; ++it)
            n += it->second == reg;
        return n;
    }
    size_t LowerNames(const std::string& lower) const { return expert.GetStrToRegsMMap().count(lower); }

    // googletest builds a new fixture for each test, so definitions made in one test don't reach
    // the next.
    RegisterExpert expert;
};

// The dropped second name must leave no key behind, or a search by text would find the register
// under a name it does not show.
TEST_F(Registry, FirstNameStaysAndOnlyItsLowerCaseFormIsKept) {
    expert.AddRegisterName(kFree, "kRegFirstName");
    expert.AddRegisterName(kFree, "kRegSecondName");
    EXPECT_EQ("kRegFirstName", expert.LookupDisplayName(kFree));
    EXPECT_EQ(1u, LowerNames("kregfirstname"));
    EXPECT_EQ(0u, LowerNames("kregsecondname"));
    EXPECT_EQ(0u, LowerNames("kRegFirstName"));
}

TEST_F(Registry, EmptyNameLeavesRegisterUnnamedForALaterName) {
    expert.AddRegisterName(kFree, "");
    EXPECT_EQ("Reg 0x00050000", expert.LookupDisplayName(kFree));
    expert.AddRegisterName(kFree, "kRegLater");
    EXPECT_EQ("kRegLater", expert.LookupDisplayName(kFree));
}

// Register 0 has its name from the table already, so the name passed to AddRegister is dropped
// together with its lower-case key.
TEST_F(Registry, RegistersBelow512KeepTheNameTableNames) {
    expert.AddRegister(0, "kRegOther", &expert.mDefaultDecoder, RegisterReadWrite);
    EXPECT_EQ("kRegGlobalControl", expert.LookupDisplayName(0));
    EXPECT_EQ(0u, LowerNames("kregother"));
    EXPECT_EQ("kRegReserved511", expert.LookupDisplayName(511));
}

// The default decoder takes the slot like any other, so it can't serve as a placeholder to be
// replaced later: kFree keeps the empty text and kFree + 1 keeps "(Normal)". kFree + 2 shows that
// having no decoder gives the same empty text.
TEST_F(Registry, FirstDecoderStaysEvenWhenItIsTheDefault) {
    expert.AddRegisterDecoder(kFree, &expert.mDefaultDecoder);
    expert.AddRegisterDecoder(kFree, &expert.mDecodeDriverType);
    expert.AddRegisterDecoder(kFree + 1, &expert.mDecodeDriverType);
    expert.AddRegisterDecoder(kFree + 1, &expert.mDefaultDecoder);
    EXPECT_EQ("", expert.LookupDisplayValue(kFree, 1, DEVICE_ID_NOTFOUND));
    EXPECT_EQ("(Normal)", expert.LookupDisplayValue(kFree + 1, 1, DEVICE_ID_NOTFOUND));
    EXPECT_EQ("", expert.LookupDisplayValue(kFree + 2, 1, DEVICE_ID_NOTFOUND));
}

TEST_F(Registry, DuplicateClassPairIsStoredTwiceAndListedOnce) {
    // A class of the test's own: the tables fill the real ones.
    const std::string testClass = "kRegClass_TestOnly";
    // The larger number goes in first and twice; the set returns both numbers once, in ascending
    // order.
    expert.AddRegisterClass(kFree + 2, testClass);
    expert.AddRegisterClass(kFree + 2, testClass);
    expert.AddRegisterClass(kFree, testClass);
    expert.AddRegisterClass(kFree + 2, "");
    EXPECT_EQ(2u, ClassPairs(testClass, kFree + 2));
    EXPECT_EQ(0u, expert.GetClassToRegsMMap().count(""));
    EXPECT_EQ((std::set<uint32_t>{kFree, kFree + 2}), expert.LookupRegistersInClass(testClass));
    EXPECT_TRUE(expert.LookupRegisterInClass(kFree + 2, testClass));
    EXPECT_FALSE(expert.LookupRegisterInClass(kFree + 3, testClass));
}

TEST_F(Registry, ClassNamesCompareCaseSensitively) {
    // The pair is stored first, so the misses below come from the spelling and not from a missing
    // entry.
    expert.AddRegisterClass(kFree, kRegClass_Audio);
    EXPECT_TRUE(expert.LookupRegistersInClass("kregclass_audio").empty());
    EXPECT_FALSE(expert.LookupRegisterInClass(kFree, "KREGCLASS_AUDIO"));
}

struct AccessCase {
    const char* name;
    uint32_t access;
    size_t readOnly;
    size_t writeOnly;
};
// Read-write leaves no mark: such a register is simply in neither class. The values 0 and 4 add
// nothing either.
const AccessCase kAccessCases[] = {
    {"read_only", RegisterReadOnly, 1, 0},
    {"write_only", RegisterWriteOnly, 0, 1},
    {"read_write", RegisterReadWrite, 0, 0},
    {"zero", 0, 0, 0},
    {"four", 4, 0, 0},
};
// Registry already derives from testing::Test, so the parameter comes through WithParamInterface;
// TestWithParam would bring in a second Test base.
class Access : public Registry, public ::testing::WithParamInterface<AccessCase> {};
TEST_P(Access, RecordsOnlyReadOnlyAndWriteOnlyAsClasses) {
    // The tables have filled the map already, so the test measures growth. That also catches a
    // pair filed under some other class, which the two counts would miss.
    const size_t before = expert.GetClassToRegsMMap().size();
    expert.SetRegisterAccess(kFree, GetParam().access);
    EXPECT_EQ(GetParam().readOnly, ClassPairs(kRegClass_ReadOnly, kFree));
    EXPECT_EQ(GetParam().writeOnly, ClassPairs(kRegClass_WriteOnly, kFree));
    EXPECT_EQ(GetParam().readOnly + GetParam().writeOnly, expert.GetClassToRegsMMap().size() - before);
}
INSTANTIATE_TEST_SUITE_P(RegisterExpert, Access, ::testing::ValuesIn(kAccessCases),
                         [](const auto& tc) { return std::string(tc.param.name); });

TEST_F(Registry, AccessModesAccumulate) {
    expert.SetRegisterAccess(kFree, RegisterReadOnly);
    expert.SetRegisterAccess(kFree, RegisterWriteOnly);
    EXPECT_TRUE(expert.LookupRegisterInClass(kFree, kRegClass_ReadOnly));
    EXPECT_TRUE(expert.LookupRegisterInClass(kFree, kRegClass_WriteOnly));
}

TEST_F(Registry, OneRowGivesNameDecoderAccessAndThreeClasses) {
    const size_t before = expert.GetClassToRegsMMap().size();
    // The empty class between two real ones is skipped without ending the list, so read-only,
    // virtual and info make three pairs.
    expert.AddRegister(kFree, "kRegTestRow", &expert.mDecodeDriverType, RegisterReadOnly, kRegClass_Virtual, "",
                       kRegClass_Info);
    EXPECT_EQ("kRegTestRow", expert.LookupDisplayName(kFree));
    EXPECT_EQ("(Normal)", expert.LookupDisplayValue(kFree, 0, DEVICE_ID_NOTFOUND));
    EXPECT_EQ(1u, ClassPairs(kRegClass_ReadOnly, kFree));
    EXPECT_EQ(1u, ClassPairs(kRegClass_Virtual, kFree));
    EXPECT_EQ(1u, ClassPairs(kRegClass_Info, kFree));
    EXPECT_EQ(3u, expert.GetClassToRegsMMap().size() - before);
}

// Register 439 is a select register the crosspoint table leaves out, and
// inputs 120 to 122 have no lane there, so these rows are the only ones.
TEST_F(Registry, CrosspointRowBindsOnlyLanesWithAnInput) {
    // The arguments are lanes 0 to 3 in order, so input 120 in third place lands in lane 2. Lanes
    // given as INVALID stay unbound, and lane 4, past the end, reads as INVALID too.
    expert.AddCrosspointRegister(439, QRX4_INPUT_CROSSPOINT_INVALID, QRX4_INPUT_CROSSPOINT_INVALID,
                                 static_cast<QRX4InputCrosspointID>(120), QRX4_INPUT_CROSSPOINT_INVALID);
    uint32_t reg = 0;
    uint32_t lane = 0;
    ASSERT_TRUE(expert.LookupXptRegInfo(static_cast<QRX4InputCrosspointID>(120), reg, lane));
    EXPECT_EQ(439u, reg);
    EXPECT_EQ(2u, lane);
    EXPECT_EQ(120, expert.LookupInputXpt(439, 2));
    for (uint32_t other : {0u, 1u, 3u, 4u})
        EXPECT_EQ(QRX4_INPUT_CROSSPOINT_INVALID, expert.LookupInputXpt(439, other)) << "lane " << other;
    EXPECT_TRUE(expert.LookupRegisterInClass(439, kRegClass_Routing));
    // The crosspoint-select register keeps the name table's name.
    EXPECT_EQ(QRX4RegisterNumberToName(439), expert.LookupDisplayName(439));
}

TEST_F(Registry, InputNamedAgainKeepsItsFirstLaneWhileTheLaterLaneStillNamesIt) {
    const QRX4InputCrosspointID x = static_cast<QRX4InputCrosspointID>(120);
    // Input to lane and lane to input are separate maps, each keeping its first entry. After the
    // three rows x leads to (439, 0), 121 to (440, 3) and 122 to (440, 1), yet lane (440, 1) leads
    // back to x, because the second row came before the third.
    expert.AddCrosspointRegister(439, x, QRX4_INPUT_CROSSPOINT_INVALID, QRX4_INPUT_CROSSPOINT_INVALID,
                                 QRX4_INPUT_CROSSPOINT_INVALID);
    expert.AddCrosspointRegister(440, QRX4_INPUT_CROSSPOINT_INVALID, x, QRX4_INPUT_CROSSPOINT_INVALID,
                                 static_cast<QRX4InputCrosspointID>(121));
    expert.AddCrosspointRegister(440, QRX4_INPUT_CROSSPOINT_INVALID, static_cast<QRX4InputCrosspointID>(122),
                                 QRX4_INPUT_CROSSPOINT_INVALID, QRX4_INPUT_CROSSPOINT_INVALID);
    uint32_t reg = 0;
    uint32_t lane = 0;
    ASSERT_TRUE(expert.LookupXptRegInfo(x, reg, lane));
    EXPECT_EQ(439u, reg);
    EXPECT_EQ(0u, lane);
    EXPECT_EQ(x, expert.LookupInputXpt(440, 1));
    EXPECT_EQ(121, expert.LookupInputXpt(440, 3));
    // The two maps keep their first entries apart: (440, 1) still names x,
    // while the new input 122 is bound to that lane all the same.
    EXPECT_EQ(x, expert.LookupInputXpt(440, 1));
    ASSERT_TRUE(expert.LookupXptRegInfo(static_cast<QRX4InputCrosspointID>(122), reg, lane));
    EXPECT_EQ(440u, reg);
    EXPECT_EQ(1u, lane);
    EXPECT_TRUE(expert.LookupRegisterInClass(439, kRegClass_Routing));
    EXPECT_TRUE(expert.LookupRegisterInClass(440, kRegClass_Routing));
    EXPECT_EQ(3u, ClassPairs(kRegClass_Routing, 439) + ClassPairs(kRegClass_Routing, 440));
}

TEST_F(Registry, UnboundCrosspointGivesFalseWithAllOnes) {
    // Both start at 1, so the all-ones values must come from the call: it writes its outputs on
    // failure too.
    uint32_t reg = 1;
    uint32_t lane = 1;
    // Input 43 has no lane in the crosspoint table.
    EXPECT_FALSE(expert.LookupXptRegInfo(static_cast<QRX4InputCrosspointID>(43), reg, lane));
    EXPECT_EQ(0xFFFFFFFFu, reg);
    EXPECT_EQ(0xFFFFFFFFu, lane);
}

// Decoders may ask the registry again while a lookup holds its lock.
class NameOfItsRegister : public RegisterExpert::Decoder {
public:
    explicit NameOfItsRegister(const RegisterExpert& owner) : mOwner(owner) {}
    std::string operator()(uint32_t regNum, uint32_t, QRX4DeviceID) const override {
        // Asks its own registry and the shared one. The first call re-enters the registry whose
        // lookup is still running, so the same thread must be able to take that lock again, or the
        // call would hang.
        return mOwner.LookupDisplayName(regNum) + "|" + RegisterExpert::RegisterDisplayName(regNum);
    }

private:
    const RegisterExpert& mOwner;
};

TEST_F(Registry, DecoderMayCallLookupsAgainOnTheSameThread) {
    // The registry gets a pointer to this local, so lookups of register 511 have to end before the
    // test body does.
    NameOfItsRegister decoder(expert);
    // No table gives 511 a decoder.
    expert.AddRegisterDecoder(511, &decoder);
    EXPECT_EQ("kRegReserved511|kRegReserved511", expert.LookupDisplayValue(511, 0, DEVICE_ID_NOTFOUND));
}

struct NameCase {
    const char* name;
    uint32_t reg;
    const char* want;
};
// The number is padded to four digits up to 0xFFFF and to eight from 0x10000 on, so 2054 shows as
// 0x0806 and 65536 as 0x00010000.
const NameCase kNameCases[] = {
    {"named_by_table", 0, "kRegGlobalControl"},
    {"last_table_register", 511, "kRegReserved511"},
    {"512_named_by_the_lut_table", 512, "kRegLUTRed000"},
    {"unnamed_in_four_hex_digits", 2054, "Reg 0x0806"},
    {"last_four_digit", 65535, "Reg 0xFFFF"},
    {"first_eight_digit", 65536, "Reg 0x00010000"},
    {"past_the_virtual_registers", 11024, "Reg 0x2B10"},
    {"largest", 0xFFFFFFFF, "Reg 0xFFFFFFFF"},
};
class DisplayName : public ::testing::TestWithParam<NameCase> {};
TEST_P(DisplayName, IsTheNameOrTheZeroFilledNumber) {
    EXPECT_EQ(GetParam().want, RegisterExpert::RegisterDisplayName(GetParam().reg));
}
INSTANTIATE_TEST_SUITE_P(RegisterExpert, DisplayName, ::testing::ValuesIn(kNameCases),
                         [](const auto& tc) { return std::string(tc.param.name); });

// The raw value is no fallback text: 0x12345678 is dropped and the caller gets an empty string.
TEST(RegisterExpertQueries, RegisterWithoutDecoderHasEmptyValueText) {
    // Offset 6 of SDI input 1's error block has no row.
    EXPECT_EQ("", RegisterExpert::RegisterDisplayValue(2054, 0x12345678, DEVICE_ID_NOTFOUND));
}

TEST(RegisterExpertQueries, LaneFourNamesNoInput) {
    EXPECT_EQ(QRX4_INPUT_CROSSPOINT_INVALID, RegisterExpert::InputCrosspointForLane(136, 4));
}

TEST(RegisterExpertQueries, ClassNameInOtherCaseHasNoRegisters) {
    EXPECT_TRUE(RegisterExpert::RegistersInClass("KREGCLASS_ROUTING").empty());
    EXPECT_FALSE(RegisterExpert::IsRegisterInClass(0, "kregclass_readonly"));
}

std::string AddressPrefix(const void* object) {
    char text[40];
    // The text is "0x", 16 digits and two colons, so 20 characters and a terminator fit in the
    // buffer.
    std::snprintf(text, sizeof text, "0x%016llx::", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(object)));
    return text;
}

class RegistryLog : public ::testing::Test {
protected:
    // The unit has to be on before a test builds a registry, as the constructor's lines are logged
    // just then. A failed ASSERT here makes googletest skip the test body.
    void SetUp() override {
        ASSERT_TRUE(viewer.ok());
        viewer.addClient();
        viewer.setUnit(VYX_DebugUnit_Enumeration, 1);
    }
    // Runs before the viewer member is destroyed, so logging is closed while the viewer still
    // exists.
    void TearDown() override { VYXDebug::Close(false); }

    // Texts from the unit's lifetime lines only.
    std::vector<std::string> LifetimeLines() const {
        // The sizes line that a constructor also logs has no " extant, " in it and is left out.
        std::vector<std::string> lines;
        for (const std::string& t : viewer.texts())
            if (t.find(" extant, ") != std::string::npos)
                lines.push_back(t);
        return lines;
    }

    debugview::Viewer viewer;
};

TEST_F(RegistryLog, TwoCyclesLogExtantAndTotalCounts) {
    std::vector<std::string> prefixes;
    for (int cycle = 0; cycle < 2; ++cycle) {
        // Built on the heap so that delete sets the moment of destruction; the address is noted
        // before that. The second instance may get the same address, which the checks allow.
        RegisterExpert* expert = new RegisterExpert;
        prefixes.push_back(AddressPrefix(expert));
        delete expert;
    }
    const std::vector<std::string> lines = LifetimeLines();
    // An ASSERT, because the code below indexes four lines: one construction and one destruction
    // per cycle.
    ASSERT_EQ(4u, lines.size());
    // The shared registry may already exist in this process: counts are relative to it.
    int extant = 0;
    int total = 0;
    // Skips the address and reads the two counts; a result of 2 means both were found. The loop
    // below compares the whole text, address included.
    ASSERT_EQ(2, std::sscanf(lines[0].c_str() + prefixes[0].size(), "RegisterExpert::RegisterExpert: %d extant, %d total",
                             &extant, &total))
        << lines[0];
    const int before = extant - 1;
    EXPECT_TRUE(before == 0 || before == 1) << "only the shared registry may exist besides";
    const int built = total - 1;
    // Extant falls back with each delete, while total just grows. From before = 0 and built = 0
    // the lines give 1 and 1, 0 and 1, 1 and 2, 0 and 2.
    const struct {
        size_t cycle;
        const char* method;
        int extant;
        int total;
    } want[4] = {
        {0, "RegisterExpert::RegisterExpert", before + 1, built + 1},
        {0, "RegisterExpert::~RegisterExpert", before, built + 1},
        {1, "RegisterExpert::RegisterExpert", before + 1, built + 2},
        {1, "RegisterExpert::~RegisterExpert", before, built + 2},
    };
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(prefixes[want[i].cycle] + want[i].method + ": " + std::to_string(want[i].extant) + " extant, " +
                      std::to_string(want[i].total) + " total",
                  lines[i]);
}

// "0x" and 16 lower-case hex digits, then the sizes line with a number after
// each count label; no record adds to RegClasses.
bool IsSizesLine(const std::string& text) {
    // The labels are matched in this order. Each one after the first begins with a blank, which is
    // where the digit scan of the previous count stops.
    static const char* const kLabels[] = {"::RegisterExpert::RegisterExpert: RegsToStrsMap=", " RegsToDecodersMap=",
                                          " ClassToRegsMMap=", " StrToRegsMMap=", " InpXptsToXptRegInfoMap=",
                                          " XptRegInfoToInpXptsMap="};
    if (text.compare(0, 2, "0x") != 0 || text.size() < 18)
        return false;
    // The casts are needed because isxdigit and isupper are undefined for a negative char. The
    // size check above lets the loop index up to 17.
    for (size_t i = 2; i < 18; ++i)
        if (!std::isxdigit(static_cast<unsigned char>(text[i])) || std::isupper(static_cast<unsigned char>(text[i])))
            return false;
    size_t at = 18;
    for (const char* label : kLabels) {
        const std::string expected(label);
        if (text.compare(at, expected.size(), expected) != 0)
            return false;
        at += expected.size();
        const size_t digits = at;
        while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])))
            ++at;
        if (at == digits)
            return false;
    }
    return text.substr(at) == " RegClasses=0";
}

TEST_F(RegistryLog, TableSizesAreLoggedOnlyWhileTheUnitIsOn) {
    // Counts over all texts received so far, so the second result stays at 1 when the instance
    // built with the unit off adds no line.
    auto countSizeLines = [&] {
        int n = 0;
        for (const std::string& t : viewer.texts())
            n += IsSizesLine(t);
        return n;
    };
    { RegisterExpert expert; }
    EXPECT_EQ(1, countSizeLines());
    viewer.setUnit(VYX_DebugUnit_Enumeration, 0);
    { RegisterExpert expert; }
    EXPECT_EQ(1, countSizeLines());
}

// The registry must be built once when two threads make the process's first
// query together. A fresh child process has not built it yet.
TEST(RegisterExpertDeathTest, TwoThreadsAtTheFirstQueryBuildOneRegistry) {
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    // The child reports through its exit code: 2 if the viewer is not ready, 1 for a wrong count
    // or name, 0 for success. Destructor lines don't add to built, since a ~ stands before their
    // method name. std::exit does not destroy locals, so logging is closed by hand before the last
    // exit.
    EXPECT_EXIT(
        {
            debugview::Viewer viewer;
            if (!viewer.ok())
                std::exit(2);
            viewer.addClient();
            viewer.setUnit(VYX_DebugUnit_Enumeration, 1);
            std::string names[2];
            int ready = 0;
            std::vector<std::thread> threads;
            for (int i = 0; i < 2; ++i)
                threads.emplace_back([&names, &ready, i] {
                    // Both spin until both run, so the first queries meet.
                    __atomic_add_fetch(&ready, 1, __ATOMIC_SEQ_CST);
                    // Without this wait one thread could finish its query before the other starts,
                    // and the race would go untested.
                    while (__atomic_load_n(&ready, __ATOMIC_SEQ_CST) < 2) {
                    }
                    // Each thread writes its own element, and the elements are read after join, so
                    // they need no lock.
                    names[i] = RegisterExpert::RegisterDisplayName(0);
                });
            for (std::thread& t : threads)
                t.join();
            int built = 0;
            for (const std::string& t : viewer.texts())
                built += t.find("RegisterExpert::RegisterExpert: ") != std::string::npos &&
                         t.find(" extant, ") != std::string::npos;
            const bool ok = built == 1 && names[0] == "kRegGlobalControl" && names[1] == "kRegGlobalControl";
            VYXDebug::Close(false);
            std::exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
