#ifndef VYXANC_SRC_ANCDEBUG_H
#define VYXANC_SRC_ANCDEBUG_H

#include <cstdint>
#include <iomanip>
#include <sstream>

#include "vyxbase/vyxlog.h"

// The ancillary code runs per packet per frame: a message text is built only
// while its unit is on. "pieces" is a stream expression: ANC_REPORT(unit, 3,
// "VYXAncillaryData::X", "DC=" << dc).
#define ANC_REPORT(unit, severity, method, pieces) ANC_REPORT_AFTER(unit, severity, method << ":  ", pieces)

// The packet list's texts take one blank after the colon: prefix is method << ": ".
#define ANC_REPORT_AFTER(unit, severity, prefix, pieces) \
    VYX_LOG_AS(unit, severity,                           \
               vyxanc::Streamed([&](std::ostream& ancReportText_) { ancReportText_ << prefix << pieces; }))

namespace vyxanc {

// What a stream expression writes, as one text.
template <typename Writer>
std::string Streamed(Writer write)
{
    std::ostringstream text;
    write(text);
    return text.str();
}

// Upper-case hex, zero-filled to digits, for stream expressions: "0x" << Hex(v, 2).
struct Hex {
    Hex(uint64_t v, int d) : value(v), digits(d) {}
    uint64_t value;
    int digits;
};

inline std::ostream& operator<<(std::ostream& stream, const Hex& hex)
{
    const std::ios_base::fmtflags flags = stream.flags();
    const char fill = stream.fill('0');
    stream << std::uppercase << std::hex << std::setw(hex.digits) << hex.value;
    stream.flags(flags);
    stream.fill(fill);
    return stream;
}

// Vector elements of RFC 8331 words hold the four bytes in wire order.
inline uint32_t WireToHost(uint32_t wire)
{
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    return wire;
#else
    return __builtin_bswap32(wire);
#endif
}

inline uint32_t HostToWire(uint32_t host) { return WireToHost(host); }

}  // namespace vyxanc

#endif
