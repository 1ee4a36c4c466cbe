/*
 * Stores a time code as two arrays of eight 4-bit groups and converts it to and from digits, times
 * and VYXTimeCode values. Flags live in the spare upper bits of the tens digits, so writes go
 * through masks that leave the neighbouring bits alone. The format decides where some flags sit
 * and whether frames are counted in pairs, so a value must be read with the format it was written
 * with. Setting a time code runs from the time base to a format, then to a time, then to digits;
 * reading goes the opposite way.
 */
#include "vyxanc/src/ancillarydata_timecode.h"

#include <cstring>
#include <new>
#include <ostream>
#include <sstream>

#include "vyxanc/src/ancdebug.h"
#include "vyxbase/vyxtimebase.h"
#include "vyxbase/vyxtimecode.h"

using vyxanc::Hex;

namespace {

// Also the number of binary groups, so the same bound serves both arrays.
const uint8_t kDigits = 8;
// The digit bits of each digit, index 0 first; the rest are flags.
const uint8_t kDigitMasks[kDigits] = {0xF, 0x3, 0xF, 0x7, 0xF, 0x7, 0xF, 0x3};
// Spare bits above the digit values. Digits 1 and 7 need only two bits and have room for both
// flags; digits 3 and 5 need three, which leaves just 0x08.
const uint8_t kFlagBit2 = 0x04;
const uint8_t kFlagBit3 = 0x08;

// The enum is unsigned, so an upper bound is enough. Format 0 passes, which lets the flag
// operations use it; SetTime turns it away through the zero in FrameLimit.
bool FormatOK(VYXAncTimecodeFormat format)
{
    return format <= VYXAncTimecodeFormat_24fps;
}

// The 25 frame layout puts the field-ID and binary-group flags elsewhere.
bool Is25FrameLayout(VYXAncTimecodeFormat format)
{
    return format == VYXAncTimecodeFormat_50fps || format == VYXAncTimecodeFormat_25fps;
}

// Depends on the enum order: 60, 50 and 48 frames must stay the consecutive values 1, 2 and 3.
bool CountsFramePairs(VYXAncTimecodeFormat format)
{
    return format >= VYXAncTimecodeFormat_60fps && format <= VYXAncTimecodeFormat_48fps;
}

// Frames per second of formats 1 to 6; 0 for the rest.
uint32_t FrameLimit(VYXAncTimecodeFormat format)
{
    // Indexed by the enum value, so the order must follow the enum.
    static const uint32_t kLimits[] = {0, 60, 50, 48, 30, 25, 24};
    return FormatOK(format) ? kLimits[format] : 0;
}

// One flag bit: the digit and the bit within it.
struct FlagBit {
    uint8_t digit;
    uint8_t bit;
};

// Digit 3 is the seconds tens, digit 7 the hour tens. A format out of range gets the digit 3
// place; SetFlag and GetFlag are what refuse it.
FlagBit FieldIdBit(VYXAncTimecodeFormat format)
{
    return Is25FrameLayout(format) ? FlagBit{7, kFlagBit3} : FlagBit{3, kFlagBit3};
}

// Binary-group flag bits 0, 1 and 2.
void BinaryGroupFlagBits(VYXAncTimecodeFormat format, FlagBit (&bits)[3])
{
    // The two layouts share bits: 0x08 of digit 3 is group flag 0 here but the field ID in the
    // other layout, and 0x08 of digit 7 is the field ID here but group flag 2 there. Mixing
    // formats between a set and a get therefore swaps meanings.
    if (Is25FrameLayout(format)) {
        bits[0] = {3, kFlagBit3};
        bits[1] = {7, kFlagBit2};
        bits[2] = {5, kFlagBit3};
    } else {
        bits[0] = {5, kFlagBit3};
        bits[1] = {7, kFlagBit2};
        bits[2] = {7, kFlagBit3};
    }
}

// One 4-bit group of the digits or the binary groups.
VYXStatus SetGroup(uint8_t (&groups)[8], uint8_t index, uint8_t value, uint8_t mask)
{
    if (index >= kDigits)
        return VYX_STATUS_RANGE;
    // Bits outside the mask survive. With 0xC stored, value 5 and mask 0x3 give 0x1 | 0xC = 0xD:
    // the digit becomes 1 and both flags stay.
    groups[index] = uint8_t((value & mask) | (groups[index] & ~mask));
    return VYX_STATUS_SUCCESS;
}

VYXStatus GetGroup(const uint8_t (&groups)[8], uint8_t index, uint8_t& value, uint8_t mask)
{
    // A refused index leaves the caller's value as it was.
    if (index >= kDigits)
        return VYX_STATUS_RANGE;
    value = groups[index] & mask;
    return VYX_STATUS_SUCCESS;
}

}  // namespace

VYXAncillaryData_Timecode::VYXAncillaryData_Timecode() : VYXAncillaryData(), fTimeDigits(), fBinaryGroups()
{
}

// The copying itself is done by operator=, so a new field needs a start value here and a copy
// there.
VYXAncillaryData_Timecode::VYXAncillaryData_Timecode(const VYXAncillaryData_Timecode& other)
    : VYXAncillaryData(), fTimeDigits(), fBinaryGroups()
{
    *this = other;
}

// The digits start at zero: this class does not decode the packet's payload, which is left to
// derived classes.
VYXAncillaryData_Timecode::VYXAncillaryData_Timecode(const VYXAncillaryData* packet)
    : VYXAncillaryData(packet), fTimeDigits(), fBinaryGroups()
{
}

VYXAncillaryData_Timecode::~VYXAncillaryData_Timecode() = default;

VYXAncillaryData_Timecode& VYXAncillaryData_Timecode::operator=(const VYXAncillaryData_Timecode& other)
{
    if (this != &other) {
        VYXAncillaryData::operator=(other);
        std::memcpy(fTimeDigits, other.fTimeDigits, sizeof fTimeDigits);
        std::memcpy(fBinaryGroups, other.fBinaryGroups, sizeof fBinaryGroups);
    }
    return *this;
}

void VYXAncillaryData_Timecode::Clear()
{
    VYXAncillaryData::Clear();
    std::memset(fTimeDigits, 0, sizeof fTimeDigits);
    std::memset(fBinaryGroups, 0, sizeof fBinaryGroups);
}

VYXAncillaryData* VYXAncillaryData_Timecode::Clone() const
{
    return new (std::nothrow) VYXAncillaryData_Timecode(*this);
}

VYXStatus VYXAncillaryData_Timecode::SetTimeHexValue(uint8_t digitIndex, uint8_t value, uint8_t mask)
{
    return SetGroup(fTimeDigits, digitIndex, value, mask);
}

VYXStatus VYXAncillaryData_Timecode::GetTimeHexValue(uint8_t digitIndex, uint8_t& value, uint8_t mask) const
{
    return GetGroup(fTimeDigits, digitIndex, value, mask);
}

VYXStatus VYXAncillaryData_Timecode::SetBinaryGroupHexValue(uint8_t groupIndex, uint8_t value, uint8_t mask)
{
    return SetGroup(fBinaryGroups, groupIndex, value, mask);
}

VYXStatus VYXAncillaryData_Timecode::GetBinaryGroupHexValue(uint8_t groupIndex, uint8_t& value, uint8_t mask) const
{
    return GetGroup(fBinaryGroups, groupIndex, value, mask);
}

VYXStatus VYXAncillaryData_Timecode::SetTimeDigits(uint8_t hourTens, uint8_t hourUnits, uint8_t minuteTens,
                                                   uint8_t minuteUnits, uint8_t secondTens, uint8_t secondUnits,
                                                   uint8_t frameTens, uint8_t frameUnits)
{
    // Listed from the frame units up, the reverse of the parameters, so that position i matches
    // digit i and its mask.
    const uint8_t digits[] = {frameUnits, frameTens, secondUnits, secondTens,
                              minuteUnits, minuteTens, hourUnits, hourTens};
    // A value too large for its mask loses its upper bits instead of being refused: a minute tens
    // of 9 is stored as 1. The index stays below 8, so the status of each call can be ignored.
    for (uint8_t i = 0; i < kDigits; ++i)
        SetTimeHexValue(i, digits[i], kDigitMasks[i]);
    return VYX_STATUS_SUCCESS;
}

VYXStatus VYXAncillaryData_Timecode::GetTimeDigits(uint8_t& hourTens, uint8_t& hourUnits, uint8_t& minuteTens,
                                                   uint8_t& minuteUnits, uint8_t& secondTens,
                                                   uint8_t& secondUnits, uint8_t& frameTens,
                                                   uint8_t& frameUnits) const
{
    // Pointers to the caller's variables in digit order, so one loop can fill them; the masks keep
    // flag bits out of the results.
    uint8_t* digits[] = {&frameUnits, &frameTens, &secondUnits, &secondTens,
                         &minuteUnits, &minuteTens, &hourUnits, &hourTens};
    for (uint8_t i = 0; i < kDigits; ++i)
        GetTimeHexValue(i, *digits[i], kDigitMasks[i]);
    return VYX_STATUS_SUCCESS;
}

VYXStatus VYXAncillaryData_Timecode::SetTime(VYXAncTimecodeFormat format, uint32_t hours, uint32_t minutes,
                                             uint32_t seconds, uint32_t frames)
{
    // All checks come before the first write, so a refused time changes neither digits nor flags.
    if (hours >= 24 || minutes >= 60 || seconds >= 60)
        return VYX_STATUS_RANGE;
    const uint32_t limit = FrameLimit(format);
    if (limit == 0 || frames >= limit)
        return VYX_STATUS_RANGE;
    // Frame tens have only two bits, so 59 would not fit as it is. At 60 frames, frame 59 sets the
    // field-ID flag and is stored as 29; frame 58 clears the flag and is stored as 29 too. Other
    // formats leave the flag alone.
    if (CountsFramePairs(format)) {
        SetFieldIdFlag((frames & 1) != 0, format);
        frames /= 2;
    }
    return SetTimeDigits(uint8_t(hours / 10), uint8_t(hours % 10), uint8_t(minutes / 10), uint8_t(minutes % 10),
                         uint8_t(seconds / 10), uint8_t(seconds % 10), uint8_t(frames / 10), uint8_t(frames % 10));
}

VYXStatus VYXAncillaryData_Timecode::GetTime(VYXAncTimecodeFormat format, uint32_t& hours, uint32_t& minutes,
                                             uint32_t& seconds, uint32_t& frames) const
{
    uint8_t ht = 0, hu = 0, mt = 0, mu = 0, st = 0, su = 0, ft = 0, fu = 0;
    GetTimeDigits(ht, hu, mt, mu, st, su, ft, fu);
    hours = 10u * ht + hu;
    minutes = 10u * mt + mu;
    seconds = 10u * st + su;
    frames = 10u * ft + fu;
    // The inverse of SetTime: a stored 29 with the field-ID flag set gives 2 * 29 + 1 = 59. Format
    // 0 is accepted here and returns the stored frames undoubled.
    if (CountsFramePairs(format)) {
        bool fieldId = false;
        GetFieldIdFlag(fieldId, format);
        frames = 2 * frames + (fieldId ? 1 : 0);
    }
    return VYX_STATUS_SUCCESS;
}

VYXStatus VYXAncillaryData_Timecode::SetTimecode(const VYXTimeCode& timecode, const VYXTimeBase& timeBase,
                                                 bool dropFrame)
{
    uint32_t hours = 0, minutes = 0, seconds = 0, frames = 0;
    timecode.GetHmsf(hours, minutes, seconds, frames, timeBase, dropFrame);
    // The same time base drives both the split into hours to frames and the format, so the frame
    // count and the frame limit belong together.
    const VYXAncTimecodeFormat format = TimecodeFormatForTimeBase(timeBase);
    // A time the format cannot hold leaves the digits; the flag is set either way.
    SetTime(format, hours, minutes, seconds, frames);
    // TimecodeFormatForTimeBase gives only formats 1 to 6, which the flag call accepts.
    SetDropFrameFlag(dropFrame, format);
    return VYX_STATUS_SUCCESS;
}

VYXStatus VYXAncillaryData_Timecode::GetTimecode(VYXTimeCode& timecode, const VYXTimeBase& timeBase) const
{
    const VYXAncTimecodeFormat format = TimecodeFormatForTimeBase(timeBase);
    uint32_t hours = 0, minutes = 0, seconds = 0, frames = 0;
    GetTime(format, hours, minutes, seconds, frames);
    bool dropFrame = false;
    // Drop-frame comes from the stored flag, not from the caller, and has to be known before
    // SetHmsf turns the fields into a time code.
    GetDropFrameFlag(dropFrame, format);
    timecode.SetHmsf(hours, minutes, seconds, frames, timeBase, dropFrame);
    return VYX_STATUS_SUCCESS;
}

VYXStatus VYXAncillaryData_Timecode::SetBinaryGroups(uint8_t bg8, uint8_t bg7, uint8_t bg6, uint8_t bg5,
                                                     uint8_t bg4, uint8_t bg3, uint8_t bg2, uint8_t bg1)
{
    // Index 0 is group 1, although the parameters start at group 8. The default mask takes the low
    // four bits of each value: 0xAB is stored as 0xB.
    const uint8_t groups[] = {bg1, bg2, bg3, bg4, bg5, bg6, bg7, bg8};
    for (uint8_t i = 0; i < kDigits; ++i)
        SetBinaryGroupHexValue(i, groups[i]);
    return VYX_STATUS_SUCCESS;
}

VYXStatus VYXAncillaryData_Timecode::GetBinaryGroups(uint8_t& bg8, uint8_t& bg7, uint8_t& bg6, uint8_t& bg5,
                                                     uint8_t& bg4, uint8_t& bg3, uint8_t& bg2, uint8_t& bg1) const
{
    uint8_t* groups[] = {&bg1, &bg2, &bg3, &bg4, &bg5, &bg6, &bg7, &bg8};
    for (uint8_t i = 0; i < kDigits; ++i)
        GetBinaryGroupHexValue(i, *groups[i]);
    return VYX_STATUS_SUCCESS;
}

void VYXAncillaryData_Timecode::SetDigitBit(uint8_t digitIndex, uint8_t bit, bool on)
{
    // The bit serves as both value and mask, so nothing else in the digit moves: with 0x1 stored,
    // bit 0x04 on gives 0x5, and off again gives 0x1.
    SetTimeHexValue(digitIndex, on ? bit : 0, bit);
}

// Reads the array directly, so the index must be below 8.
bool VYXAncillaryData_Timecode::DigitBit(uint8_t digitIndex, uint8_t bit) const
{
    return (fTimeDigits[digitIndex] & bit) != 0;
}

VYXStatus VYXAncillaryData_Timecode::SetFlag(VYXAncTimecodeFormat format, uint8_t digitIndex, uint8_t bit, bool on)
{
    if (!FormatOK(format))
        return VYX_STATUS_RANGE;
    SetDigitBit(digitIndex, bit, on);
    return VYX_STATUS_SUCCESS;
}

// On a refused format the caller's variable keeps its value.
VYXStatus VYXAncillaryData_Timecode::GetFlag(VYXAncTimecodeFormat format, uint8_t digitIndex, uint8_t bit,
                                             bool& on) const
{
    if (!FormatOK(format))
        return VYX_STATUS_RANGE;
    on = DigitBit(digitIndex, bit);
    return VYX_STATUS_SUCCESS;
}

VYXStatus VYXAncillaryData_Timecode::SetFieldIdFlag(bool flag, VYXAncTimecodeFormat format)
{
    const FlagBit where = FieldIdBit(format);
    return SetFlag(format, where.digit, where.bit, flag);
}

VYXStatus VYXAncillaryData_Timecode::GetFieldIdFlag(bool& flag, VYXAncTimecodeFormat format) const
{
    const FlagBit where = FieldIdBit(format);
    return GetFlag(format, where.digit, where.bit, flag);
}

VYXStatus VYXAncillaryData_Timecode::SetDropFrameFlag(bool flag, VYXAncTimecodeFormat format)
{
    // Digit 1 is the frame tens; the flag has the same place in every format, which here matters
    // only for the range check.
    return SetFlag(format, 1, kFlagBit2, flag);
}

VYXStatus VYXAncillaryData_Timecode::GetDropFrameFlag(bool& flag, VYXAncTimecodeFormat format) const
{
    return GetFlag(format, 1, kFlagBit2, flag);
}

VYXStatus VYXAncillaryData_Timecode::SetColorFrameFlag(bool flag, VYXAncTimecodeFormat format)
{
    // Shares digit 1 with the frame tens and the drop-frame flag, in every format.
    return SetFlag(format, 1, kFlagBit3, flag);
}

VYXStatus VYXAncillaryData_Timecode::GetColorFrameFlag(bool& flag, VYXAncTimecodeFormat format) const
{
    return GetFlag(format, 1, kFlagBit3, flag);
}

VYXStatus VYXAncillaryData_Timecode::SetBinaryGroupFlag(uint8_t flags, VYXAncTimecodeFormat format)
{
    // Tested before the loop because SetDigitBit has no format check: either all three flags are
    // written or none.
    if (!FormatOK(format))
        return VYX_STATUS_RANGE;
    FlagBit bits[3];
    BinaryGroupFlagBits(format, bits);
    // Bit i of the value goes to flag i, and bits above 2 are ignored. In the 30 frame layout the
    // value 5 sets 0x08 in digits 5 and 7 and clears 0x04 in digit 7.
    for (int i = 0; i < 3; ++i)
        SetDigitBit(bits[i].digit, bits[i].bit, (flags >> i) & 1);
    return VYX_STATUS_SUCCESS;
}

VYXStatus VYXAncillaryData_Timecode::GetBinaryGroupFlag(uint8_t& flags, VYXAncTimecodeFormat format) const
{
    if (!FormatOK(format))
        return VYX_STATUS_RANGE;
    FlagBit bits[3];
    BinaryGroupFlagBits(format, bits);
    // Starts from zero since the loop only adds bits; a refused format returns earlier and leaves
    // the caller's value alone.
    flags = 0;
    for (int i = 0; i < 3; ++i)
        if (DigitBit(bits[i].digit, bits[i].bit))
            flags = uint8_t(flags | (1u << i));
    return VYX_STATUS_SUCCESS;
}

std::string VYXAncillaryData_Timecode::TimecodeString() const
{
    uint8_t ht = 0, hu = 0, mt = 0, mu = 0, st = 0, su = 0, ft = 0, fu = 0;
    GetTimeDigits(ht, hu, mt, mu, st, su, ft, fu);
    // A units digit may hold up to 15: each is written in decimal as it is.
    std::ostringstream text;
    text << unsigned(ht) << unsigned(hu) << ":" << unsigned(mt) << unsigned(mu) << ":" << unsigned(st)
         << unsigned(su) << ":" << unsigned(ft) << unsigned(fu);
    return text.str();
}

VYXAncTimecodeFormat VYXAncillaryData_Timecode::TimecodeFormatForTimeBase(const VYXTimeBase& timeBase)
{
    int64_t rate = 0;
    int64_t scale = 0;
    timeBase.GetFrameRate(rate, scale);
    // No scale: no rate below the top one can be meant.
    if (scale == 0)
        return VYXAncTimecodeFormat_60fps;
    // The cut-offs lie between the nominal rates, so fractional ones land on their neighbour:
    // 24000/1001, about 23.98, gives 24fps and 30000/1001, about 29.97, gives 30fps. The tests
    // must stay in rising order, as each relies on the lower rates being gone.
    const double fps = double(rate) / double(scale);
    if (fps < 24.5)
        return VYXAncTimecodeFormat_24fps;
    if (fps < 28)
        return VYXAncTimecodeFormat_25fps;
    if (fps < 35)
        return VYXAncTimecodeFormat_30fps;
    if (fps < 49)
        return VYXAncTimecodeFormat_48fps;
    if (fps < 55)
        return VYXAncTimecodeFormat_50fps;
    // Also takes everything above, such as 120 frames per second.
    return VYXAncTimecodeFormat_60fps;
}

std::ostream& VYXAncillaryData_Timecode::Print(std::ostream& stream, bool detailed) const
{
    stream << GetTypeDescription() << "(" << VYXAncDataCodingToString(GetDataCoding()) << ")\n";
    VYXAncillaryData::Print(stream, detailed);
    // The object does not store its format, so the flags are shown by the 30 frame layout. A
    // field-ID flag set in the 25 frame layout, bit 0x08 of digit 7, therefore appears as group
    // flag 2, adding 4 to the printed BG value.
    const VYXAncTimecodeFormat shown = VYXAncTimecodeFormat_Unknown;
    bool fieldId = false, dropFrame = false, colorFrame = false;
    uint8_t flags = 0;
    GetFieldIdFlag(fieldId, shown);
    GetDropFrameFlag(dropFrame, shown);
    GetColorFrameFlag(colorFrame, shown);
    GetBinaryGroupFlag(flags, shown);
    // Printed from group 8 down to group 1. The masks keep each to one hex digit, since a setter
    // called with a wider mask can store more than four bits.
    const uint8_t* bg = fBinaryGroups;
    stream << "\nBase Timecode Info:\nTime: " << TimecodeString() << "\nField ID Flag: " << (fieldId ? "f1" : "f0")
           << "\nDrop Frame Flag: " << (dropFrame ? "Drop" : "Non-drop")
           << "\nColor Frame: " << (colorFrame ? "On" : "Off") << "\nBinary Group: " << Hex(bg[7] & 0xF, 1)
           << Hex(bg[6] & 0xF, 1) << ":" << Hex(bg[5] & 0xF, 1) << Hex(bg[4] & 0xF, 1) << ":" << Hex(bg[3] & 0xF, 1)
           << Hex(bg[2] & 0xF, 1) << ":" << Hex(bg[1] & 0xF, 1) << Hex(bg[0] & 0xF, 1)
           << "\nBG Flag: " << unsigned(flags);
    return stream;
}
