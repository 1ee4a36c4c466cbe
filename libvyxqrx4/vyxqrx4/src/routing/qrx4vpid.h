#ifndef VYXQRX4_SRC_ROUTING_QRX4VPID_H
#define VYXQRX4_SRC_ROUTING_QRX4VPID_H

#include <cstdint>
#include <iosfwd>
#include <string>

#include "vyxbase/system/vyxlabelvaluepairs.h"
#include "vyxqrx4/src/vocab/qrx4videodefines.h"

// An SDI video payload identifier as one 32-bit word: payload byte 1 (the
// standard, its top bit the version) is the most significant byte. The aspect
// and colorimetry bits sit differently for the dual-link-style standards 133,
// 135, 138, 150 and 152. Setters change only their field and return the
// object, so calls chain.
class CQRX4VPID {
public:
    explicit CQRX4VPID(uint32_t vpid = 0) : mVPID(vpid) {}
    CQRX4VPID(const CQRX4VPID& other) : mVPID(other.mVPID) {}
    virtual CQRX4VPID& operator=(const CQRX4VPID& other);
    virtual ~CQRX4VPID() = default;

    virtual uint32_t GetVPID() const { return mVPID; }
    virtual uint32_t GetVersion() const;
    // The video format the word describes; 0 when none.
    virtual QRX4VideoFormat GetVideoFormat() const;
    virtual bool IsStandard3Ga() const;
    virtual bool IsStandard4320() const;
    virtual bool IsStandardMultiLink2160() const;
    virtual uint32_t GetStandard() const;
    virtual bool GetProgressiveTransport() const;
    virtual bool GetProgressivePicture() const;
    virtual uint32_t GetPictureRate() const;
    virtual bool GetImageAspect16x9() const;
    virtual uint32_t GetSampling() const;
    virtual bool IsRGBSampling() const;
    virtual uint32_t GetChannel() const;
    virtual uint32_t GetDualLinkChannel() const;
    virtual uint32_t GetBitDepth() const;
    virtual bool IsVersion1() const;
    // Appends the label/value pairs (two for a word that is not version 1) and returns the list.
    virtual VYXLabelValuePairs& GetInfo(VYXLabelValuePairs& info) const;
    virtual uint32_t GetTransferCharacteristics() const;
    virtual uint32_t GetColorimetry() const;
    virtual uint32_t GetLuminance() const;
    // 1 full (RGB sampling at bit depth 0 or 3), else 0 narrow.
    virtual uint32_t GetRGBRange() const;
    // One line, no line end.
    virtual std::ostream& Print(std::ostream& stream) const;
    // One line per field, each ended.
    virtual std::ostream& PrintPretty(std::ostream& stream) const;
    // verbose: the pairs of GetInfo in two columns; else the Print line.
    virtual std::string AsString(bool verbose = false) const;

    // Build the word for a video format; false only when it cannot be written.
    // A format without an identifier gives the word 0 and true.
    virtual bool SetVPIDForFormat(QRX4VideoFormat videoFormat, bool isRGB, bool is48BitRGB, bool is3GLevelB,
                                  bool isTwoSampleInterleave, uint32_t channel);
    // RGB and 48-bit from the frame-buffer format; the two flags are not read.
    virtual bool SetVPIDForFormatVariant(QRX4VideoFormat videoFormat, QRX4FrameBufferFormat frameBufferFormat,
                                         bool unusedFlag1, bool unusedFlag2, uint32_t channel);
    virtual CQRX4VPID& SetVPID(uint32_t vpid);
    virtual CQRX4VPID& SetVersion(uint32_t version);
    virtual CQRX4VPID& SetStandard(uint32_t standard);
    virtual CQRX4VPID& SetProgressiveTransport(bool isProgressive);
    virtual CQRX4VPID& SetProgressivePicture(bool isProgressive);
    virtual CQRX4VPID& SetPictureRate(uint32_t rate);
    virtual CQRX4VPID& SetImageAspect16x9(bool is16x9);
    virtual CQRX4VPID& SetSampling(uint32_t sampling);
    virtual CQRX4VPID& SetChannel(uint32_t channel);
    virtual CQRX4VPID& SetDualLinkChannel(uint32_t channel);
    virtual CQRX4VPID& SetBitDepth(uint32_t bitDepth);
    virtual CQRX4VPID& SetTransferCharacteristics(uint32_t transfer);
    virtual CQRX4VPID& SetColorimetry(uint32_t colorimetry);
    virtual CQRX4VPID& SetLuminance(uint32_t luminance);
    // Non-zero asks for full range, which only RGB sampling keeps.
    virtual CQRX4VPID& SetRGBRange(uint32_t range);
    virtual CQRX4VPID& MakeInvalid();

    // Name of a standard byte; empty for a value without one.
    static std::string VPIDStandardToString(uint32_t standard);
    static bool IsSingleLinkStandard(uint32_t standard);

private:
    // The standards whose aspect flag is bit 13 and colorimetry bits 12 and 15.
    bool HasMovedAspectBit() const;
    CQRX4VPID& SetBits(uint32_t shift, uint32_t mask, uint32_t value);

    uint32_t mVPID;
};

// What an identifier is built from.
struct QRX4VPIDSpec {
    uint32_t videoFormat = 0;
    uint32_t pixelFormat = QRX4_FBF_INVALID;  // invalid: isRGB chooses
    bool isRGB = false;
    bool is3GLevelA = false;
    bool is3GLevelB = false;
    bool isDualLink = false;
    bool isTwoSampleInterleave = false;
    bool useChannel = false;
    uint32_t channel = 0;
    bool isStereo = false;
    bool stereoFlag1 = false;
    uint8_t stereoFlag2 = 0;
    bool isSingleLink6G = false;
    bool isSingleLink12G = false;
    uint32_t transferCharacteristics = 0;
    uint32_t colorimetry = 0;
    uint32_t luminance = 0;
    uint32_t rgbRange = 0;
    bool useQuadLinks = false;
};

// Fill a spec for the format (3G level A and dual link follow from it) and build
// the word; see QRX4SetVPIDFromSpec.
bool QRX4SetVPIDFromFormat(uint32_t* outVPID, QRX4VideoFormat videoFormat, bool isRGB, bool is48BitRGB,
                           bool is3GLevelB, bool isTwoSampleInterleave, uint32_t channel, bool useChannel,
                           bool isSingleLink6G, bool isSingleLink12G, uint32_t transferCharacteristics,
                           uint32_t colorimetry, uint32_t luminance, uint32_t rgbRange);
// False only for a null pointer (the word is then untouched); otherwise the
// word is the identifier, or 0, "no identifier", for a format that has none:
// no or an unknown format, formats 21, 22, 34 and 35, or a raster or picture
// rate the identifier has no code for.
bool QRX4SetVPIDFromSpec(uint32_t* outVPID, const QRX4VPIDSpec* spec);

#endif
