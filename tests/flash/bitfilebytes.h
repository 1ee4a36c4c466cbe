#ifndef TESTS_FLASH_BITSPEC_H
#define TESTS_FLASH_BITSPEC_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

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

#endif
