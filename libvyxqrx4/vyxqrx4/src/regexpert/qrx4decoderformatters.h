#ifndef VYXQRX4_SRC_REGEXPERT_QRX4DECODERFORMATTERS_H
#define VYXQRX4_SRC_REGEXPERT_QRX4DECODERFORMATTERS_H

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "vyxbase/system/vyxlabelvaluepairs.h"

// Value texts shared by the register-value decoders. None fails or keeps state.

// Empties both lists, then puts channels 1 to 16 (bit 0 = channel 1) into
// setList or clearList by their bit, ascending; a list left empty gets "<none>".
void ChannelMaskToLists(uint32_t mask, std::vector<std::string>& setList, std::vector<std::string>& clearList);
// The same for bit 0 "L" and bit 1 "R".
void StereoMaskToLists(uint32_t mask, std::vector<std::string>& setList, std::vector<std::string>& clearList);

// Bits 0-15 as unsigned fixed point, without leading blanks: 10 integer bits
// and 6 fraction bits with five decimals ("1023.98438"), or 12 and 4 with
// four ("4095.9375").
std::string Offset10BitToString(uint32_t value);
std::string Offset12BitToString(uint32_t value);

// Upper-case hexadecimal zero-filled to at least width digits, without "0x".
std::string HexDigits(uint32_t value, int width);
// The same after "0x".
std::string Hex0x(uint32_t value, int width);

// Sign-and-magnitude fixed point (the sign bit negates, no two's complement),
// without leading blanks; bits above the sign bit are ignored. 11.4: sign 15,
// four decimals; 12.12: sign 24, six; 13.2: sign 15, two; 2.15: sign 17, ten.
std::string SignedFixed11x4ToString(uint32_t raw);
std::string SignedFixed12x12ToString(uint32_t raw);
std::string SignedFixed13x2ToString(uint32_t raw);
std::string SignedFixed2x15ToString(uint32_t raw);

// The word for one bit of a value: set or clear.
inline const char* BitWord(uint32_t value, int bit, const char* set, const char* clear) {
    return (value >> bit) & 1 ? set : clear;
}
inline const char* YesNo(uint32_t value, int bit) { return BitWord(value, bit, "Y", "N"); }

// Each pair as label and value, one per line, no line feed after the last. A
// label gets ": " after it unless it ends in ":" (one blank) or a blank
// (nothing); a pair with an empty label writes only its line feed. Returns the stream.
std::ostream& PrintLabelValuePairs(std::ostream& stream, const VYXLabelValuePairs& pairs);

// The texts joined by ", ".
std::string JoinTexts(const std::vector<std::string>& texts);

#endif
