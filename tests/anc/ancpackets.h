#ifndef TESTS_ANC_ANCPACKETS_H
#define TESTS_ANC_ANCPACKETS_H

#include <cstdint>
#include <vector>

#include "vyxanc/src/ancillarydata.h"

// A packet as a client builds one: identifiers, payload, its own 8-bit
// checksum, a line, the coding.
inline VYXAncillaryData MakePacket(uint8_t did, uint8_t sid, const std::vector<uint8_t>& payload, uint16_t line = 0,
                                   VYXAncDataCoding coding = VYXAncDataCoding_Digital)
{
    VYXAncillaryData packet;
    packet.SetDID(did);
    packet.SetSID(sid);
    if (!payload.empty())
        packet.SetPayloadData(payload.data(), uint32_t(payload.size()));
    packet.SetChecksum(packet.Calculate8BitChecksum());
    packet.SetLocationLineNumber(line);
    packet.SetDataCoding(coding);
    return packet;
}

// count bytes that differ from seed to seed.
inline std::vector<uint8_t> Pattern(uint32_t count, uint32_t seed)
{
    std::vector<uint8_t> bytes(count);
    for (uint32_t i = 0; i < count; ++i)
        bytes[i] = uint8_t(i * 37 + seed * 11 + 5);
    return bytes;
}

#endif
