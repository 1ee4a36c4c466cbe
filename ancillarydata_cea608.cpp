/*
 * Keeps one pair of CEA-608 caption bytes on top of a generic ancillary packet, and copies,
 * converts and prints them. The two bytes are the state added to the base class and are stored as
 * full bytes, parity bit included. Parity is computed or stripped in the accessors that say so,
 * while the plain ones pass the bytes through. Whether the payload is valid is the base class's
 * flag, which the getters hand on beside the bytes.
 */
#include "vyxanc/src/ancillarydata_cea608.h"

#include <new>
#include <ostream>

#include "vyxanc/src/ancdebug.h"

using vyxanc::Hex;

namespace {

// An empty caption byte: 0x00 with its odd-parity bit.
const uint8_t kNoCaption = 0x80;
// Lines above this one belong to field 2 of a 525-line picture.
const uint16_t kLastField1Line = 264;

// Counts the ones in the low seven bits and sets bit 7 when that count is even, so the whole byte
// has an odd number. 0x41 has two ones and becomes 0xC1; 0x43 has three and stays 0x43. The
// incoming bit 7 is ignored.
uint8_t WithOddParity(uint8_t c)
{
    int ones = 0;
    for (int b = 0; b < 7; ++b)
        ones += (c >> b) & 1;
    return uint8_t((c & 0x7F) | ((ones & 1) ? 0 : 0x80));
}

void PrintByte(std::ostream& stream, uint8_t byte)
{
    stream << "0x" << Hex(byte, 2);
    const char c = char(byte & 0x7F);
    if (c >= 0x20 && c <= 0x7E)
        stream << " ('" << c << "')";
}

}  // namespace

VYXAncillaryData_Cea608::VYXAncillaryData_Cea608() : VYXAncillaryData(), fChar1(kNoCaption), fChar2(kNoCaption)
{
}

VYXAncillaryData_Cea608::VYXAncillaryData_Cea608(const VYXAncillaryData_Cea608& other)
    : VYXAncillaryData(), fChar1(kNoCaption), fChar2(kNoCaption)
{
    *this = other;
}

// The packet goes to the base class alone; the caption bytes start empty and are not taken from
// its payload here.
VYXAncillaryData_Cea608::VYXAncillaryData_Cea608(const VYXAncillaryData* packet)
    : VYXAncillaryData(packet), fChar1(kNoCaption), fChar2(kNoCaption)
{
}

VYXAncillaryData_Cea608::~VYXAncillaryData_Cea608() = default;

VYXAncillaryData_Cea608& VYXAncillaryData_Cea608::operator=(const VYXAncillaryData_Cea608& other)
{
    if (this != &other) {
        VYXAncillaryData::operator=(other);
        fChar1 = other.fChar1;
        fChar2 = other.fChar2;
    }
    return *this;
}

void VYXAncillaryData_Cea608::Clear()
{
    VYXAncillaryData::Clear();
    fChar1 = kNoCaption;
    fChar2 = kNoCaption;
}

VYXAncillaryData* VYXAncillaryData_Cea608::Clone() const
{
    // Gives null instead of throwing when memory runs out; the caller owns the copy.
    return new (std::nothrow) VYXAncillaryData_Cea608(*this);
}

VYXStatus VYXAncillaryData_Cea608::SetCCBytes(uint8_t byte1, uint8_t byte2)
{
    fChar1 = byte1;
    fChar2 = byte2;
    return VYX_STATUS_SUCCESS;
}

VYXStatus VYXAncillaryData_Cea608::GetCCBytes(uint8_t& byte1, uint8_t& byte2, bool& payloadValid) const
{
    byte1 = fChar1;
    byte2 = fChar2;
    payloadValid = fPayloadValid;
    return VYX_STATUS_SUCCESS;
}

VYXStatus VYXAncillaryData_Cea608::SetCCBytesWithParity(uint8_t char1, uint8_t char2)
{
    fChar1 = WithOddParity(char1);
    fChar2 = WithOddParity(char2);
    return VYX_STATUS_SUCCESS;
}

VYXStatus VYXAncillaryData_Cea608::GetCCBytesStripParity(uint8_t& char1, uint8_t& char2, bool& payloadValid) const
{
    char1 = fChar1 & 0x7F;
    char2 = fChar2 & 0x7F;
    payloadValid = fPayloadValid;
    return VYX_STATUS_SUCCESS;
}

std::ostream& VYXAncillaryData_Cea608::Print(std::ostream& stream, bool detailed) const
{
    VYXAncillaryData::Print(stream, detailed);
    stream << "\nCEA608";
    // The field follows from the line number, so nothing is printed for it when the line is 0.
    if (IsRaw() && GetLocationLineNumber() != 0)
        stream << (GetLocationLineNumber() > kLastField1Line ? " F2" : " F1");
    stream << " Caption Byte1=";
    PrintByte(stream, fChar1);
    stream << "  Byte2=";
    PrintByte(stream, fChar2);
    return stream;
}
