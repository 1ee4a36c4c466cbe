/*
 * Turns raw register fields into the small pieces of text that the decoders put together: name
 * lists from bit masks, fixed-point decimals, hexadecimal digits and label lines. The public
 * functions are mostly thin wrappers that pass a table or a bit layout to a private helper, so a
 * change in a helper reaches every format built on it. Fixed-point values are split with shifts
 * and masks, joined as a double and printed by one common routine. Nothing is kept between calls
 * except constant name tables.
 */
#include "vyxqrx4/src/regexpert/qrx4decoderformatters.h"

#include <iomanip>
#include <ostream>
#include <sstream>

#include "vyxbase/vyxstringutils.h"

namespace {

// The table must hold at least count names, and count may not exceed 32 because the mask is
// shifted by each index. Higher mask bits are ignored: for the two sides, 0x5 puts "L" in the set
// list and "R" in the clear list.
void MaskToLists(uint32_t mask, const std::string* names, uint32_t count, std::vector<std::string>& setList,
                 std::vector<std::string>& clearList) {
    setList.clear();
    clearList.clear();
    for (uint32_t bit = 0; bit < count; ++bit)
        ((mask >> bit) & 1 ? setList : clearList).push_back(names[bit]);
    // The placeholder keeps a joined list from coming out as blank text. It is added after the
    // loop, so it never stands beside a real name.
    if (setList.empty())
        setList.push_back("<none>");
    if (clearList.empty())
        clearList.push_back("<none>");
}

std::string FixedToString(double number, int decimals) {
    std::ostringstream os;
    // The width of 12 pads short numbers with leading blanks, which the replacement below takes
    // out again.
    os << std::fixed << std::setprecision(decimals) << std::setw(12) << number;
    std::string text = os.str();
    return VYXReplaceAll(text, " ", "");
}

// Sign bit at intBits + fracBits, magnitude below it.
std::string SignedFixedToString(uint32_t raw, int intBits, int fracBits, int decimals) {
    // The two widths and the sign bit must fit in 32 bits together. In the 11.4 layout 0x8018 has
    // integer 1, fraction 8 of 16 and the sign set, which gives "-1.5000".
    const uint32_t integer = (raw >> fracBits) & ((1u << intBits) - 1);
    const uint32_t fraction = raw & ((1u << fracBits) - 1);
    double number = double(integer) + double(fraction) / double(1u << fracBits);
    // Negation follows the sign bit even for a zero magnitude, so 0x8000 in the 11.4 layout prints
    // "-0.0000".
    if ((raw >> (intBits + fracBits)) & 1)
        number = -number;
    return FixedToString(number, decimals);
}

}  // namespace

void ChannelMaskToLists(uint32_t mask, std::vector<std::string>& setList, std::vector<std::string>& clearList) {
    static const std::string kChannels[16] = {"1", "2",  "3",  "4",  "5",  "6",  "7",  "8",
                                              "9", "10", "11", "12", "13", "14", "15", "16"};
    MaskToLists(mask, kChannels, 16, setList, clearList);
}

void StereoMaskToLists(uint32_t mask, std::vector<std::string>& setList, std::vector<std::string>& clearList) {
    static const std::string kSides[2] = {"L", "R"};
    MaskToLists(mask, kSides, 2, setList, clearList);
}

std::string Offset10BitToString(uint32_t value) {
    // With 0x0060 the integer part is 1 and the fraction 32/64, so the text is "1.50000".
    return FixedToString(double((value >> 6) & 0x3FF) + double(value & 0x3F) / 64.0, 5);
}

std::string Offset12BitToString(uint32_t value) {
    // With 0x0018 the integer part is 1 and the fraction 8/16, so the text is "1.5000".
    return FixedToString(double((value >> 4) & 0xFFF) + double(value & 0xF) / 16.0, 4);
}

std::string HexDigits(uint32_t value, int width) {
    std::ostringstream os;
    // The width is a minimum and nothing is cut off: 0x12345 at width 4 still gives "12345".
    os << std::hex << std::uppercase << std::setfill('0') << std::setw(width) << value;
    return os.str();
}

std::string Hex0x(uint32_t value, int width) { return "0x" + HexDigits(value, width); }

std::string SignedFixed11x4ToString(uint32_t raw) { return SignedFixedToString(raw, 11, 4, 4); }
std::string SignedFixed12x12ToString(uint32_t raw) { return SignedFixedToString(raw, 12, 12, 6); }
std::string SignedFixed13x2ToString(uint32_t raw) { return SignedFixedToString(raw, 13, 2, 2); }
std::string SignedFixed2x15ToString(uint32_t raw) { return SignedFixedToString(raw, 2, 15, 10); }

std::string JoinTexts(const std::vector<std::string>& texts) {
    std::string out;
    for (size_t i = 0; i < texts.size(); ++i)
        out += (i ? ", " : "") + texts[i];
    return out;
}

std::ostream& PrintLabelValuePairs(std::ostream& stream, const VYXLabelValuePairs& pairs) {
    for (size_t i = 0; i < pairs.size(); ++i) {
        const std::string& label = pairs[i].first;
        if (!label.empty()) {
            stream << label;
            if (label.back() == ':')
                stream << ' ';
            else if (label.back() != ' ')
                stream << ": ";
            stream << pairs[i].second;
        }
        if (i + 1 < pairs.size())
            stream << '\n';
    }
    return stream;
}
