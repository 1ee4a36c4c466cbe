#include "vyxqrx4/src/driver/qrx4registerrecord.h"

#include <iomanip>
#include <ostream>
#include <sstream>
#include <string>

#include "vyxqrx4/src/devices/qrx4deviceids.h"

namespace {

// Until the register expert is in this tree, names come from the direct
// register name table and the rest show their fallback name; no register has a
// decoder and none is read-only by class.
std::string DisplayName(uint32_t reg) {
    const char* name = QRX4RegisterNumberToName(reg);
    if (name && *name)
        return name;
    std::ostringstream os;
    os << "Reg ";
    if (reg <= 512)
        os << reg;
    else if (reg <= 0xFFFF)
        os << "0x" << std::hex << std::uppercase << std::setw(4) << std::setfill('0') << reg;
    else
        os << "0x" << std::hex << std::uppercase << std::setw(8) << std::setfill('0') << reg;
    return os.str();
}
bool IsReadOnly(uint32_t) { return false; }
std::string DecodedValue(uint32_t, uint32_t, int32_t) { return std::string(); }

void Hex8(std::ostream& os, uint32_t v) {
    os << "0x" << std::hex << std::uppercase << std::setw(8) << std::setfill('0') << v << std::dec
       << std::nouppercase << std::setfill(' ');
}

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
    const bool identifier = name.find(' ') == std::string::npos;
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
    std::string decoded = DecodedValue(reg, value, deviceId);
    if (!decoded.empty()) {
        std::string joined;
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

QRX4RegisterRecords::const_iterator QRX4FindRegister(uint32_t reg, const QRX4RegisterRecords& records) {
    for (auto it = records.begin(); it != records.end(); ++it)
        if (it->reg == reg)
            return it;
    return records.end();
}

std::ostream& operator<<(std::ostream& stream, const QRX4RegisterRecord& record) { return record.Print(stream); }
