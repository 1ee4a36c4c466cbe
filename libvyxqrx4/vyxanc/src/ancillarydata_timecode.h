#ifndef VYXANC_SRC_ANCILLARYDATA_TIMECODE_H
#define VYXANC_SRC_ANCILLARYDATA_TIMECODE_H

#include <string>

#include "vyxanc/src/ancillarydata.h"

class VYXTimeBase;
class VYXTimeCode;

// Frame rate and flag layout of a time code. Values above 6 are refused.
enum VYXAncTimecodeFormat : uint32_t {
    VYXAncTimecodeFormat_Unknown = 0,  // 30 frame layout; SetTime refuses it
    VYXAncTimecodeFormat_60fps = 1,    // frames counted in pairs from here to 48fps
    VYXAncTimecodeFormat_50fps = 2,    // 25 frame layout
    VYXAncTimecodeFormat_48fps = 3,
    VYXAncTimecodeFormat_30fps = 4,
    VYXAncTimecodeFormat_25fps = 5,  // 25 frame layout
    VYXAncTimecodeFormat_24fps = 6,
};

// An ST 12-1 time code as the sixteen 4-bit groups of its 64-bit word:
// eight time digits with their flag bits and eight binary groups. Digit k
// and binary group k are the two halves of the word's k-th byte. No wire
// form of its own; ATC and VITC derive from it.
class VYXAncillaryData_Timecode : public VYXAncillaryData {
public:
    VYXAncillaryData_Timecode();
    VYXAncillaryData_Timecode(const VYXAncillaryData_Timecode& other);
    explicit VYXAncillaryData_Timecode(const VYXAncillaryData* packet);
    ~VYXAncillaryData_Timecode() override;

    // Also zeroes the digits and binary groups.
    void Clear() override;
    VYXAncillaryData* Clone() const override;
    std::ostream& Print(std::ostream& stream, bool detailed = false) const override;

    // digit = (value & mask) | (digit & ~mask); VYX_STATUS_RANGE for an index above 7.
    virtual VYXStatus SetTimeHexValue(uint8_t digitIndex, uint8_t value, uint8_t mask = 0x0F);
    virtual VYXStatus GetTimeHexValue(uint8_t digitIndex, uint8_t& value, uint8_t mask = 0x0F) const;
    // Only the digit bits: the flag bits stay as they are.
    virtual VYXStatus SetTimeDigits(uint8_t hourTens, uint8_t hourUnits, uint8_t minuteTens, uint8_t minuteUnits,
                                    uint8_t secondTens, uint8_t secondUnits, uint8_t frameTens, uint8_t frameUnits);
    virtual VYXStatus GetTimeDigits(uint8_t& hourTens, uint8_t& hourUnits, uint8_t& minuteTens,
                                    uint8_t& minuteUnits, uint8_t& secondTens, uint8_t& secondUnits,
                                    uint8_t& frameTens, uint8_t& frameUnits) const;
    // VYX_STATUS_RANGE, nothing changed, for a time outside the day or the
    // format's frame rate, or format 0 or above 6. At 60, 50 and 48 frames
    // the frames are halved and their low bit goes to the field-ID flag.
    virtual VYXStatus SetTime(VYXAncTimecodeFormat format, uint32_t hours, uint32_t minutes, uint32_t seconds,
                              uint32_t frames);
    // No range checks.
    virtual VYXStatus GetTime(VYXAncTimecodeFormat format, uint32_t& hours, uint32_t& minutes, uint32_t& seconds,
                              uint32_t& frames) const;
    virtual VYXStatus SetTimecode(const VYXTimeCode& timecode, const VYXTimeBase& timeBase, bool dropFrame);
    virtual VYXStatus GetTimecode(VYXTimeCode& timecode, const VYXTimeBase& timeBase) const;
    virtual VYXStatus SetBinaryGroupHexValue(uint8_t groupIndex, uint8_t value, uint8_t mask = 0x0F);
    virtual VYXStatus GetBinaryGroupHexValue(uint8_t groupIndex, uint8_t& value, uint8_t mask = 0x0F) const;
    // Group 8 first.
    virtual VYXStatus SetBinaryGroups(uint8_t bg8, uint8_t bg7, uint8_t bg6, uint8_t bg5, uint8_t bg4, uint8_t bg3,
                                      uint8_t bg2, uint8_t bg1);
    virtual VYXStatus GetBinaryGroups(uint8_t& bg8, uint8_t& bg7, uint8_t& bg6, uint8_t& bg5, uint8_t& bg4,
                                      uint8_t& bg3, uint8_t& bg2, uint8_t& bg1) const;
    // The flag operations give VYX_STATUS_RANGE for a format above 6.
    virtual VYXStatus SetFieldIdFlag(bool flag, VYXAncTimecodeFormat format);
    virtual VYXStatus GetFieldIdFlag(bool& flag, VYXAncTimecodeFormat format) const;
    virtual VYXStatus SetDropFrameFlag(bool flag, VYXAncTimecodeFormat format);
    virtual VYXStatus GetDropFrameFlag(bool& flag, VYXAncTimecodeFormat format) const;
    virtual VYXStatus SetColorFrameFlag(bool flag, VYXAncTimecodeFormat format);
    virtual VYXStatus GetColorFrameFlag(bool& flag, VYXAncTimecodeFormat format) const;
    virtual VYXStatus SetBinaryGroupFlag(uint8_t flags, VYXAncTimecodeFormat format);
    virtual VYXStatus GetBinaryGroupFlag(uint8_t& flags, VYXAncTimecodeFormat format) const;
    // "hh:mm:ss:ff" from the digits: frame pairs not doubled, no drop-frame separator.
    virtual std::string TimecodeString() const;

    VYXAncillaryData_Timecode& operator=(const VYXAncillaryData_Timecode& other);

    static VYXAncTimecodeFormat TimecodeFormatForTimeBase(const VYXTimeBase& timeBase);

protected:
    // A set or clear bit of one digit.
    void SetDigitBit(uint8_t digitIndex, uint8_t bit, bool on);
    bool DigitBit(uint8_t digitIndex, uint8_t bit) const;
    // The same behind the format check of the flag operations.
    VYXStatus SetFlag(VYXAncTimecodeFormat format, uint8_t digitIndex, uint8_t bit, bool on);
    VYXStatus GetFlag(VYXAncTimecodeFormat format, uint8_t digitIndex, uint8_t bit, bool& on) const;

    uint8_t fTimeDigits[8];
    uint8_t fBinaryGroups[8];
};

#endif
