#ifndef VYXBASE_VYXSTRINGUTILS_H
#define VYXBASE_VYXSTRINGUTILS_H

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

// Byte-wise text helpers; none depends on a locale beyond the classic C one.

// Every byte in 0-9, A-Z, a-z; true for the empty text.
bool VYXIsAlphaNumeric(const std::string& text);
bool VYXIsHexDigit(char c);

std::string VYXJoinStrings(const std::vector<std::string>& list, const std::string& delimiter);
std::string VYXJoinStringSet(const std::set<std::string>& set, const std::string& delimiter);

// Pieces between delimiters, empty ones kept; "" gives one empty piece. An
// empty delimiter gives the whole text as the only piece.
std::vector<std::string> VYXSplitString(const std::string& text, const std::string& delimiter);
// Same at a character, but "" gives no piece at all.
std::vector<std::string> VYXSplitByChar(const std::string& text, char delimiter);
void VYXSplitByChar(const std::string& text, char delimiter, std::vector<std::string>& list);

// These change text in place and return it.
std::string& VYXToLower(std::string& text);
std::string& VYXToUpper(std::string& text);
// Inserted text is never searched again; an empty pattern changes nothing.
std::string& VYXReplaceAll(std::string& text, const std::string& pattern, const std::string& replacement);
// Removes leading, then trailing bytes that are in chars.
std::string& VYXStripChars(std::string& text, const std::string& chars);

// Copies at most min(count, destSize - 1) bytes, pads with NULs and always
// terminates within destSize. Null dest or destSize 0 leaves dest untouched.
char* VYXSafeStrncpy(char* dest, const char* source, size_t count, size_t destSize);

// strtoul-style: leading whitespace, sign, 0x prefix for base 16 or 0, octal for
// base 0; too large gives all ones; a minus negates modulo 2^N. *end receives
// the index after the last byte used (0 when no digit was read).
uint32_t VYXStringToUInt32(const std::string& text, size_t* end, int base);
uint64_t VYXStringToUInt64(const std::string& text, size_t* end, int base);

std::string VYXIntToString(int32_t value);
// Fixed point with six decimals: 3.14 gives "3.140000".
std::string VYXDoubleToString(double value);

// Validating UTF-8 decoder, one wide character per code point. False (and an
// empty wide) for invalid input: bad lead or continuation bytes, truncated,
// overlong forms, surrogates, values above U+10FFFF.
bool VYXUtf8ToWide(const std::string& text, std::wstring& wide);

#endif
