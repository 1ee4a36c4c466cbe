/*
 * Turns register records into text, either a bracketed summary or a line of C++ source, and finds
 * a register's first record in a list. Names and decoded values come from RegisterExpert. Print
 * passes to PrintCode when code is wanted, and the stream operator gives the bracketed form.
 */
#include "vyxqrx4/src/driver/qrx4registerrecord.h"

#include <iomanip>
#include <ostream>
#include <sstream>
#include <string>

#include "vyxqrx4/src/regexpert/qrx4registerexpert.h"

namespace {

std::string DisplayName(uint32_t reg) { return RegisterExpert::RegisterDisplayName(reg); }
bool IsReadOnly(uint32_t reg) { return RegisterExpert::IsRegisterInClass(reg, kRegClass_ReadOnly); }

// Puts the stream back to decimal, lower case and space fill, so the number's formatting does not
// leak into later output.
void Hex8(std::ostream& os, uint32_t v) {
    os << "0x" << std::hex << std::uppercase << std::setw(8) << std::setfill('0') << v << std::dec
       << std::nouppercase << std::setfill(' ');
}

// Base 2 prints the high byte first with dots between bytes, so 5 ends in ".00000101". A base
// other than 2, 8 or 10 falls back to eight-digit hex.
void InBase(std::ostream& os, uint32_t v, int base) {
    switch (base) {
    case 2:
        for (int byte = 3; byte >= 0; --byte) {
            for (int bit = 7; bit >= 0; --bit)
                os << (((v >> (byte * 8 + bit)) & 1) ? '1' : '0');
            if (byte)
                os << '.';
        }
        break;
    case 8:
        os << std::oct << v << std::dec;
        break;
    case 10:
        os << std::dec << v;
        break;
    default:
        Hex8(os, v);
        break;
    }
}

}  // namespace

std::ostream& QRX4RegisterRecord::Print(std::ostream& stream, bool asCode) const {
    if (asCode)
        return PrintCode(stream, 16, -1);
    stream << "[" << DisplayName(reg) << "|" << std::dec << reg << ": val=";
    Hex8(stream, value);
    if (mask != 0xFFFFFFFF) {
        stream << " msk=";
        Hex8(stream, mask);
    }
    if (shift != 0)
        stream << " shf=" << std::dec << shift;
    stream << "]";
    return stream;
}

std::ostream& QRX4RegisterRecord::PrintCode(std::ostream& stream, int numberBase, int32_t deviceId) const {
    const std::string name = DisplayName(reg);
    // A name containing a space cannot stand as a C++ identifier. In that case the register number
    // becomes the argument and the name moves to the trailing comment.
    const bool identifier = name.find(' ') == std::string::npos;
    // The line for a read-only register is commented out, so pasting the output does not write to
    // it.
    if (IsReadOnly(reg))
        stream << "//\t";
    stream << "theDevice.WriteRegister (";
    if (identifier)
        stream << name;
    else
        stream << std::dec << reg;
    stream << ", ";
    InBase(stream, value, numberBase);
    if (mask != 0xFFFFFFFF) {
        stream << ", ";
        InBase(stream, mask, numberBase);
    }
    if (shift != 0)
        stream << ", " << std::dec << shift;
    stream << ");\t// ";
    if (identifier)
        stream << "Reg " << std::dec << reg;
    else
        stream << name;
    std::string decoded = RegisterExpert::RegisterDisplayValue(reg, value, static_cast<QRX4DeviceID>(deviceId));
    if (!decoded.empty()) {
        std::string joined;
        // Newlines become ", " because a second line would fall outside the trailing comment and
        // be taken as code.
        for (char c : decoded) {
            if (c == '\n')
                joined += ", ";
            else
                joined.push_back(c);
        }
        stream << "  // " << joined;
    }
    return stream;
}

// A linear search; the returned position stops being valid once the vector is reallocated.
QRX4RegisterRecords::const_iterator QRX4FindRegister(uint32_t reg, const QRX4RegisterRecords& records) {
    for (auto it = records.begin(); it != records.end(); ++it)
        if (it->reg == reg)
            return it;
    return records.end();
}

std::ostream& operator<<(std::ostream& stream, const QRX4RegisterRecord& record) { return record.Print(stream); }
