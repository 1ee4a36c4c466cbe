#ifndef TESTS_REGEXPERT_REGTABLECHECK_H
#define TESTS_REGEXPERT_REGTABLECHECK_H

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "vyxqrx4/src/regexpert/qrx4registerexpert.h"

// A registry built whole for one test suite, so its maps can be read; it is
// gone before the next suite, which keeps the lifetime counts other suites see.
class RegTableTest : public ::testing::Test {
public:
    struct DecoderCase {
        uint32_t reg;
        const RegisterExpert::Decoder& decoder;
    };
    struct NameCase {
        uint32_t reg;
        const char* name;
    };
    struct ClassCase {
        uint32_t reg;
        const char* classes;  // short names, one a pair
    };

protected:
    static void SetUpTestSuite() { sExpert = new RegisterExpert; }
    static void TearDownTestSuite() {
        delete sExpert;
        sExpert = nullptr;
    }
    static const RegisterExpert& X() { return *sExpert; }

    // "Input Channel3" -> {"kRegClass_Input", "kRegClass_Channel3"}; one entry a pair.
    static std::multiset<std::string> Classes(const std::string& shortNames) {
        std::multiset<std::string> out;
        std::istringstream words(shortNames);
        std::string w;
        while (words >> w)
            out.insert("kRegClass_" + w);
        return out;
    }
    // Every class pair of the register.
    static std::multiset<std::string> ClassesOf(uint32_t reg) {
        std::multiset<std::string> out;
        for (const auto& pair : X().GetClassToRegsMMap())
            if (pair.second == reg)
                out.insert(pair.first);
        return out;
    }
    // The class's pairs in the order they were added, duplicates included.
    static std::vector<uint32_t> InsertionOrder(const std::string& className) {
        std::vector<uint32_t> regs;
        const auto range = X().GetClassToRegsMMap().equal_range(className);
        for (auto it = range.first; it != range.second; ++it)
            regs.push_back(it->second);
        return regs;
    }
    // Registers of the class within [first, last].
    static std::set<uint32_t> InClassWithin(const std::string& className, uint32_t first, uint32_t last) {
        std::set<uint32_t> out;
        for (uint32_t reg : X().LookupRegistersInClass(className))
            if (reg >= first && reg <= last)
                out.insert(reg);
        return out;
    }
    static std::set<uint32_t> Span(uint32_t first, uint32_t last) {
        std::set<uint32_t> out;
        for (uint32_t reg = first; reg <= last; ++reg)
            out.insert(reg);
        return out;
    }
    static std::string Name(uint32_t reg) { return X().LookupDisplayName(reg); }
    // Registers under a lower-case name, in the order they were named.
    static std::vector<uint32_t> LowerNameRegs(const std::string& lower) {
        std::vector<uint32_t> regs;
        const auto range = X().GetStrToRegsMMap().equal_range(lower);
        for (auto it = range.first; it != range.second; ++it)
            regs.push_back(it->second);
        return regs;
    }

    // The register's value text is the decoder's own, for a spread of values.
    static ::testing::AssertionResult DecodedBy(uint32_t reg, const RegisterExpert::Decoder& decoder) {
        for (uint32_t value : kProbeValues) {
            const std::string want = decoder(reg, value, kProbeDevice);
            const std::string got = X().LookupDisplayValue(reg, value, kProbeDevice);
            if (got != want)
                return ::testing::AssertionFailure() << "reg " << reg << " value " << value << ": \"" << got
                                                     << "\" is not the decoder's \"" << want << "\"";
        }
        return ::testing::AssertionSuccess();
    }
    // The base decoder's empty text whatever the value.
    static ::testing::AssertionResult NoText(uint32_t reg) {
        for (uint32_t value : kProbeValues)
            if (!X().LookupDisplayValue(reg, value, kProbeDevice).empty())
                return ::testing::AssertionFailure() << "reg " << reg << " decodes value " << value;
        return ::testing::AssertionSuccess();
    }

    static void ExpectDecoders(std::initializer_list<DecoderCase> rows) {
        for (const DecoderCase& r : rows)
            EXPECT_TRUE(DecodedBy(r.reg, r.decoder));
    }
    static void ExpectNames(std::initializer_list<NameCase> rows) {
        for (const NameCase& r : rows)
            EXPECT_EQ(r.name, Name(r.reg)) << "reg " << r.reg;
    }
    static void ExpectClasses(std::initializer_list<ClassCase> rows) {
        for (const ClassCase& r : rows)
            EXPECT_EQ(Classes(r.classes), ClassesOf(r.reg)) << "reg " << r.reg;
    }

private:
    static constexpr uint32_t kProbeValues[] = {0, 1, 0x80000001, 0x12345678, 0xFFFFFFFF};
    static constexpr QRX4DeviceID kProbeDevice = DEVICE_ID_NOTFOUND;
    static inline RegisterExpert* sExpert = nullptr;
};

#endif
