#ifndef TESTS_ANC_ANCWORDS_H
#define TESTS_ANC_ANCWORDS_H

#include <cstdint>
#include <cstring>
#include <vector>

// RFC 8331 words as the bytes they hold in memory (the wire bytes), and back.
inline std::vector<uint8_t> BytesOf(const std::vector<uint32_t>& words)
{
    std::vector<uint8_t> bytes(words.size() * 4);
    if (!words.empty())
        std::memcpy(bytes.data(), words.data(), bytes.size());
    return bytes;
}

inline std::vector<uint32_t> WordsOf(const std::vector<uint8_t>& bytes)
{
    std::vector<uint32_t> words(bytes.size() / 4);
    if (!words.empty())
        std::memcpy(words.data(), bytes.data(), words.size() * 4);
    return words;
}

#endif
