#ifndef TESTS_FLASH_FLASHFIXTURE_H
#define TESTS_FLASH_FLASHFIXTURE_H

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/base/debugviewer.h"

// A synthetic FPGA bitfile: preamble, the 'a' to 'e' fields and a program
// stream that starts with the dummy and sync words.
struct BitSpec {
    std::string design = "ovra5;UserID=0x01000000";
    std::string part = "xc7k160tffg676";
    std::string date = "2024/05/06";
    std::string time = "12:34:56";
    std::string keys = "abcde";
    bool terminate = true;         // texts carry a NUL, as the build tools write them
    std::vector<uint8_t> program;  // empty: SyncProgram(0, 600)
    int64_t programLength = -1;    // -1: program.size()
};

// Dummy words, the sync pattern, the big-endian tag word, then filler bytes
// (a pattern that never holds the sync pattern again).
std::vector<uint8_t> SyncProgram(uint32_t tag, size_t fillerBytes, size_t leadingBytes = 16);
// The header up to and including the program length.
std::vector<uint8_t> BitHeader(const BitSpec& spec);
// Header and program.
std::vector<uint8_t> BitBytes(const BitSpec& spec);
std::vector<uint8_t> ProgramOf(const BitSpec& spec);

// "0x" and eight upper-case hexadecimal digits, as the simulator's
// configuration takes register numbers and values.
std::string Hex8(uint32_t value);

// A temporary folder for one test, removed with everything in it.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    const std::string& Path() const { return fPath; }
    std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) const;
    std::string WriteText(const std::string& name, const std::string& text) const;
    std::string File(const std::string& name) const { return fPath + "/" + name; }

private:
    std::string fPath;
};

// The firmware unit's messages since the fixture started, as a viewer of the
// shared debug log reads them.
class FirmwareLog {
public:
    FirmwareLog();
    ~FirmwareLog();
    bool ok() const { return fViewer.ok(); }
    std::vector<std::string> Texts() const;
    // How many messages since the start equal text.
    int Count(const std::string& text) const;
    // Whether a message since the start begins with prefix.
    bool HasPrefix(const std::string& prefix) const;

private:
    debugview::Viewer fViewer;
    uint64_t fStart = 0;
};

#endif
