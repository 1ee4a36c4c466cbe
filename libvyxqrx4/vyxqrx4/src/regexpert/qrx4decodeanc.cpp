// Decoders of the ancillary extractors, inserters and aux extractors. Block
// registers are told apart by their offset, the register number's low five bits.

#include "vyxqrx4/src/regexpert/qrx4registerexpert.h"

#include <sstream>

#include "vyxqrx4/src/regexpert/qrx4decoderformatters.h"

namespace {

const char kInvalidRegister[] = "Invalid register type";
// Indexed by a two-bit field, so the fourth entry is needed to keep the value 3 inside the array.
const char* const kSynchronize[4] = {"field", "frame", "immediate", "unknown"};

// Correct only while each register block starts at a multiple of 32: 0x1025 gives offset 5.
uint32_t Offset(uint32_t regNum) { return regNum & 0x1F; }
bool Bit(uint32_t value, int bit) { return (value >> bit) & 1; }
const char* YN(uint32_t value, int bit) { return Bit(value, bit) ? "Y" : "N"; }
// A set bit that switches something off.
const char* SetDisables(uint32_t value, int bit) { return Bit(value, bit) ? "Disabled" : "Enabled"; }
const char* SetEnables(uint32_t value, int bit) { return Bit(value, bit) ? "Enabled" : "Disabled"; }

// One row of a lookup table: the block offset it applies to, then a label and mask for each half
// of the register. Both masks are written for a field that starts at bit 0, because TwoFields
// shifts the upper half down before masking it.
struct PairLabels {
    uint32_t offset;
    const char* first;
    uint32_t firstMask;
    const char* second;
    uint32_t secondMask;
};

// Two decimal fields from the low and high half; the whole text is the
// invalid-register text for an offset not listed.
std::string TwoFields(uint32_t regNum, uint32_t value, const PairLabels* rows, size_t count) {
    // The first row with a matching offset decides, so offsets must not repeat within a table.
    for (size_t i = 0; i < count; ++i) {
        if (rows[i].offset != Offset(regNum))
            continue;
        std::ostringstream os;
        os << rows[i].first << (value & rows[i].firstMask) << "\n"
           << rows[i].second << ((value >> 16) & rows[i].secondMask);
        return os.str();
    }
    return kInvalidRegister;
}

}  // namespace

// Neither the register number nor the device is looked at, so the caller must pass the value of an
// extractor control register. Bit 28 works in reverse of the enables: when set, memory writes
// print as Disabled. Bits 24-25 pick the synchronize word, so 0x01000000 prints "frame".
std::string RegisterExpert::DecodeAncExtControlReg::operator()(uint32_t, uint32_t value, QRX4DeviceID) const {
    std::ostringstream os;
    os << "HANC Y enable: " << YN(value, 0) << "\n"
       << "VANC Y enable: " << YN(value, 4) << "\n"
       << "HANC C enable: " << YN(value, 8) << "\n"
       << "VANC C enable: " << YN(value, 12) << "\n"
       << "Progressive video: " << YN(value, 16) << "\n"
       << "Synchronize: " << kSynchronize[(value >> 24) & 3] << "\n"
       << "Memory writes: " << SetDisables(value, 28) << "\n"
       << "SD Y+C Demux: " << SetEnables(value, 30) << "\n"
       << "Metadata from: " << (Bit(value, 31) ? "LSBs" : "MSBs");
    return os.str();
}

// Shares bits 16, 24-25 and 28 with DecodeAncExtControlReg; bit 29, the filter inclusion, is
// printed only here.
std::string RegisterExpert::DecodeAuxExtControlReg::operator()(uint32_t, uint32_t value, QRX4DeviceID) const {
    std::ostringstream os;
    os << "Progressive video: " << YN(value, 16) << "\n"
       << "Synchronize: " << kSynchronize[(value >> 24) & 3] << "\n"
       << "Memory writes: " << SetDisables(value, 28) << "\n"
       << "Filter inclusion: " << SetEnables(value, 29);
    return os.str();
}

// The line numbers are 12 bits wide, the F1 or high line in bits 0-11 and its partner in bits
// 16-27. An offset other than 5, 9, 11 or 17 gives only the invalid-register text.
std::string RegisterExpert::DecodeAncExtFieldLinesReg::operator()(uint32_t regNum, uint32_t value,
                                                                  QRX4DeviceID) const {
    static const PairLabels kRows[] = {
        {5, "F1 cutoff line: ", 0xFFF, "F2 cutoff line: ", 0xFFF},
        {9, "F1 VBL start line: ", 0xFFF, "F2 VBL start line: ", 0xFFF},
        {11, "Field ID high on line: ", 0xFFF, "Field ID low on line: ", 0xFFF},
        {17, "F1 analog start line: ", 0xFFF, "F2 analog start line: ", 0xFFF},
    };
    // The row count comes from the array itself, so a row can be added without changing this call.
    return TwoFields(regNum, value, kRows, sizeof kRows / sizeof kRows[0]);
}

std::string RegisterExpert::DecodeAncExtStatusReg::operator()(uint32_t regNum, uint32_t value, QRX4DeviceID) const {
    std::ostringstream os;
    // The offset chooses only the label; the layout of the value is the same for the three byte
    // counts.
    switch (Offset(regNum)) {
    case 6:
        os << "Total bytes: ";
        break;
    case 7:
        os << "Total F1 bytes: ";
        break;
    case 8:
        os << "Total F2 bytes: ";
        break;
    default:
        // Only the label is replaced; the count and the overrun flag still print.
        os << kInvalidRegister;
        break;
    }
    // The count takes the low 24 bits, at most 16777215, which keeps the overrun flag in bit 28
    // out of the number.
    os << (value & 0xFFFFFF) << "\n"
       << "Overrun: " << YN(value, 28);
    return os.str();
}

std::string RegisterExpert::DecodeAncExtIgnoreDIDReg::operator()(uint32_t, uint32_t value, QRX4DeviceID) const {
    std::ostringstream os;
    os << "Ignoring DIDs ";
    // The four DIDs are packed one per byte and listed from the lowest byte up, so bits 0-7 come
    // first.
    for (int byte = 0; byte < 4; ++byte)
        os << (byte ? ", " : "") << HexDigits((value >> (8 * byte)) & 0xFF, 2);
    return os.str();
}

// Describes what the register's bits mean and leaves the value itself undecoded.
std::string RegisterExpert::DecodeAncExtAnalogFilterReg::operator()(uint32_t regNum, uint32_t, QRX4DeviceID) const {
    static const char* const kLines[4] = {"F1 Y", "F2 Y", "F1 C", "F2 C"};
    const uint32_t offset = Offset(regNum);
    // Keeps offset - 18 within the four names: 18 is F1 Y and 21 is F2 C. Below 18 the unsigned
    // subtraction would wrap to a huge index.
    if (offset < 18 || offset > 21)
        return kInvalidRegister;
    return std::string("Each 1 bit specifies capturing ") + kLines[offset - 18] + " line as analog, else digital";
}

// Resembles the extractor's control register, but the bits are not interchangeable: progressive
// video is bit 24 here and bit 16 there, and bit 28 switches off memory reads instead of writes.
std::string RegisterExpert::DecodeAncInsControlReg::operator()(uint32_t, uint32_t value, QRX4DeviceID) const {
    std::ostringstream os;
    os << "HANC Y enable: " << YN(value, 0) << "\n"
       << "VANC Y enable: " << YN(value, 4) << "\n"
       << "HANC C enable: " << YN(value, 8) << "\n"
       << "VANC C enable: " << YN(value, 12) << "\n"
       << "Payload Y insert: " << YN(value, 16) << "\n"
       << "Payload C insert: " << YN(value, 17) << "\n"
       << "Payload F1 insert: " << YN(value, 20) << "\n"
       << "Payload F2 insert: " << YN(value, 21) << "\n"
       << "Progressive video: " << YN(value, 24) << "\n"
       << "Memory reads: " << SetDisables(value, 28) << "\n"
       << "SD Packet Split: " << SetEnables(value, 31);
    return os.str();
}

// The byte counts are spread over two registers: offset 0 has the low 16 bits of F1 and F2, offset
// 14 the high 16 bits. Each register is decoded alone, so the halves print as separate numbers and
// are not joined. The masks differ from the extractor's table, where every field has 12 bits.
std::string RegisterExpert::DecodeAncInsValuePairReg::operator()(uint32_t regNum, uint32_t value,
                                                                 QRX4DeviceID) const {
    // The HANC pixel delay has ten bits, the VANC one eleven.
    static const PairLabels kRows[] = {
        {0, "F1 byte count low: ", 0xFFFF, "F2 byte count low: ", 0xFFFF},
        {4, "HANC pixel delay: ", 0x3FF, "VANC pixel delay: ", 0x7FF},
        {5, "F1 first active line: ", 0x7FF, "F2 first active line: ", 0x7FF},
        {6, "Active line length: ", 0x7FF, "Total line length: ", 0xFFF},
        {8, "Field ID high on line: ", 0x7FF, "Field ID low on line: ", 0x7FF},
        {11, "F1 chroma blnk start line: ", 0x7FF, "F2 chroma blnk start line: ", 0x7FF},
        {14, "F1 byte count high: ", 0xFFFF, "F2 byte count high: ", 0xFFFF},
    };
    return TwoFields(regNum, value, kRows, sizeof kRows / sizeof kRows[0]);
}

// Offset 12 is F1 and 13 is F2. As in DecodeAncExtAnalogFilterReg, the text explains the bits and
// the value is not read.
std::string RegisterExpert::DecodeAncInsChromaBlankReg::operator()(uint32_t regNum, uint32_t, QRX4DeviceID) const {
    const uint32_t offset = Offset(regNum);
    if (offset != 12 && offset != 13)
        return kInvalidRegister;
    // The leading std::string is required, since two character pointers cannot be joined with +.
    return std::string("Each 1 bit specifies if chroma in ") + (offset == 12 ? "F1" : "F2") +
           " should be blanked or passed thru";
}
