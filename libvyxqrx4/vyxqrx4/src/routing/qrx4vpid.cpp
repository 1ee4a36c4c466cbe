/*
 * Reads, edits, prints and builds the 32-bit payload word. Getters and setters of CQRX4VPID shift
 * and mask fields of the single member mVPID, and ask the standard byte first where a field's
 * place depends on it. GetVideoFormat turns standard, scan bits, width bit and rate code into a
 * format number through tables. The way back runs from SetVPIDForFormat through
 * QRX4SetVPIDFromFormat, which fills a spec, to QRX4SetVPIDFromSpec, which assembles the four
 * bytes. Encoder and decoder share the same rate codes and format numbers but keep them in
 * separate places, so a new format or standard has to be entered on both sides.
 */
#include "vyxqrx4/src/routing/qrx4vpid.h"

#include <initializer_list>
#include <iomanip>
#include <ostream>
#include <sstream>

#include "vyxqrx4/src/vocab/qrx4videoutils.h"

namespace {

// This is also the top bit of the standard byte at shift 24, so the two fields overlap: a standard
// of 128 or more makes the word version 1.
const uint32_t kVersionShift = 31;
const uint32_t kStandardShift = 24;
const uint32_t kProgressiveTransportShift = 23;
const uint32_t kProgressivePictureShift = 22;
const uint32_t kTransferShift = 20;
const uint32_t kPictureRateShift = 16;
const uint32_t kAspectShift = 15;
// With the moved layout, bit 13 is the aspect flag and bit 15 the upper colorimetry bit; otherwise
// bit 15 is the aspect flag and bit 13 the upper colorimetry bit. The lower colorimetry bit is bit
// 12 in both.
const uint32_t kMovedAspectShift = 13;
const uint32_t k2048Shift = 14;
const uint32_t kColorimetryShift = 12;
const uint32_t kSamplingShift = 8;
// The two channel fields overlap: this one is bits 6 and 7, the dual-link one bits 5 to 7, so
// writing either changes the other.
const uint32_t kChannelShift = 6;
const uint32_t kDualLinkChannelShift = 5;
const uint32_t kLuminanceShift = 4;

// Standard minus 133 indexes this mask for 133, 135, 138, 150 and 152.
const uint32_t kMovedAspectStandards = 0xA0025;

// Indexed by the 4-bit rate field, so all 16 entries must exist. Codes 2 to 11 are those
// PictureRateCode produces and those the format lists below are indexed with.
const char* const kPictureRates[16] = {"None",  "Reserved1", "23.98",     "24.00",     "47.95",     "25.00",
                                       "29.97", "30.00",     "48.00",     "50.00",     "59.94",     "60.00",
                                       "ReservedC", "ReservedD", "ReservedE", "ReservedF"};
const char* const kSamplings[16] = {"YCbCr 4:2:2",     "YCbCr 4:4:4",     "GBR 4:4:4",    "YCbCr 4:2:0",
                                    "YCbCrA 4:2:2:4",  "YCbCrA 4:4:4:4",  "GBRA 4:4:4:4", "Reserved7",
                                    "YCbCrD 4:2:2:4",  "YCbCrD 4:4:4:4",  "GBRD 4:4:4:4", "ReservedB",
                                    "ReservedC",       "ReservedD",       "ReservedE",    "XYZ 4:4:4"};
// GetChannel yields 0 to 3 and the printed channel is one higher, so it reaches only the first
// four names.
const char* const kChannels[8] = {"1", "2", "3", "4", "5", "6", "7", "8"};
// The code holds depth and range together: 0 and 3 are full range, 1 and 2 narrow. GetRGBRange and
// SetRGBRange rely on this order.
const char* const kBitDepths[4] = {"10 Full", "10", "12", "12 Full"};
const char* const kTransfers[4] = {"SDR", "HLG", "PQ", "Unspecified"};
const char* const kColorimetries[4] = {"Rec709", "Reserved", "UHDTV", "Unknown"};
const char* const kLuminances[2] = {"YCbCr", "ICtCp"};
const char* const kRGBRanges[2] = {"Narrow", "Full"};

struct StandardName {
    uint32_t standard;
    const char* name;
};
// Searched from the front by VPIDStandardToString, so the entries need no order, but a repeated
// number would hide the later one.
const StandardName kStandardNames[] = {
    {0, "Unknown"},
    {129, "Standard Definition"},
    {130, "SD Dual Link?"},
    {131, "SD 540Mbs?"},
    {132, "720 Single Link"},
    {133, "1080 Single Link"},
    {134, "SD 1485Mbs?"},
    {135, "1080 Dual Link"},
    {136, "720 3G Level A"},
    {137, "1080 3G Level A"},
    {138, "1080 Dual Link 3G Level B"},
    {139, "2x720 3G Level B"},
    {140, "2x1080 3G Level B"},
    {141, "SD 3G Level B?"},
    {142, "720_Stereo_3Gb"},
    {143, "1080_Stereo_3Gb"},
    {144, "1080 Quad Link"},
    {145, "720_Stereo_3Ga"},
    {146, "1080_Stereo_3Ga"},
    {147, "1080_Stereo_DualLink_3Gb"},
    {148, "1080 Dual Link 3Ga"},
    {149, "1080 Dual Link 3Gb"},
    {150, "2160 Dual Link"},
    {151, "2160 Quad Link 3Ga"},
    {152, "2160 Quad Dual Link 3Gb"},
    {153, "1080_Stereo_Quad_3Ga"},
    {154, "1080_Stereo_Quad_3Gb"},
    {155, "2160_Stereo_Quad_3Gb"},
    {160, "1080 Octa Link"},
    {161, "UHDTV1_Single_DualLink_10Gb"},
    {162, "UHDTV2_Quad_OctaLink_10Gb"},
    {165, "UHDTV1_MultiLink_10Gb"},
    {166, "UHDTV2_MultiLink_10Gb"},
    {176, "VC2"},
    {177, "720_1080_Stereo"},
    {178, "VC2_Level65_270Mbs"},
    {179, "4K_DCPIF_FSW709_10Gbs"},
    {180, "FT_2048x1556_Dual"},
    {181, "FT_2048x1556_3Gb"},
    {192, "2160_Single_6Gb"},
    {193, "1080_Single_6Gb"},
    {194, "1080_AFR_Single_6Gb"},
    {206, "2160_Single_12Gb"},
    {207, "1080_10_12_AFR_Single_12Gb"},
    {208, "4320_DualLink_12Gb"},
    {209, "2160_DualLink_12Gb"},
    {210, "4320_QuadLink_12Gb"},
};

// Video formats by picture-rate code, one list per standard family and scan.
typedef uint16_t FormatList[16];
const FormatList k1080PTW = {0, 0, 13, 14, 115, 26, 112, 113, 116, 114, 111, 110, 0, 0, 0, 0};
const FormatList k1080PT = {0, 0, 11, 12, 0, 10, 8, 9, 0, 23, 24, 25, 0, 0, 0, 0};
const FormatList k1080PW = {0, 0, 15, 16, 117, 27, 0, 0, 118, 119, 120, 121, 0, 0, 0, 0};
const FormatList k1080P = {0, 0, 6, 7, 0, 28, 29, 30, 0, 18, 19, 20, 0, 0, 0, 0};
const FormatList k1080IW = {0};
const FormatList k1080I = {0, 0, 0, 0, 0, 1, 2, 3, 0, 0, 0, 0, 0, 0, 0, 0};
const FormatList k7203G = {0, 0, 21, 0, 0, 22, 0, 0, 0, 17, 4, 5, 0, 0, 0, 0};
const FormatList k2160MultiT = {0, 0, 83, 84, 0, 85, 92, 93, 0, 100, 101, 102, 0, 0, 0, 0};
const FormatList k2160MultiTW = {0, 0, 89, 90, 106, 91, 96, 97, 107, 103, 104, 105, 0, 0, 0, 0};
// Codes 2, 3 and 5 to 7 differ from k2160MultiT, since there the transport bit tells segmented
// from progressive formats. Codes 9 to 11 are the same in both lists, so the level-B words for
// which QRX4SetVPIDFromSpec clears the transport bit still decode to formats 100 to 102.
const FormatList k2160Multi = {0, 0, 80, 81, 0, 82, 94, 95, 0, 100, 101, 102, 0, 0, 0, 0};
const FormatList k2160MultiW = {0, 0, 86, 87, 106, 88, 98, 99, 107, 103, 104, 105, 0, 0, 0, 0};
const FormatList k2160Single = {0, 0, 203, 204, 0, 205, 206, 207, 0, 210, 211, 212, 0, 0, 0, 0};
const FormatList k2160SingleW = {0, 0, 253, 254, 260, 255, 256, 257, 261, 262, 263, 264, 0, 0, 0, 0};
const FormatList k4320 = {0, 0, 350, 351, 0, 352, 353, 354, 0, 355, 356, 357, 0, 0, 0, 0};
const FormatList k4320W = {0, 0, 400, 401, 405, 402, 403, 404, 406, 407, 408, 409, 0, 0, 0, 0};

const char* YesNo(bool yes) { return yes ? "Yes" : "No"; }
const char* YN(bool yes) { return yes ? "Y" : "N"; }

// Eight digits with leading zeros, for example 0x85C22001. The prefix is a plain string, so the
// uppercase flag leaves its x small.
std::string RawText(uint32_t vpid) {
    std::ostringstream os;
    os << "0x" << std::hex << std::uppercase << std::setfill('0') << std::setw(8) << vpid;
    return os.str();
}

// Both ends belong to the range.
bool In(uint32_t value, uint32_t low, uint32_t high) { return value >= low && value <= high; }

bool IsOneOf(uint32_t value, std::initializer_list<uint32_t> values) {
    for (uint32_t v : values)
        if (v == value)
            return true;
    return false;
}

}  // namespace

CQRX4VPID& CQRX4VPID::operator=(const CQRX4VPID& other) {
    if (this != &other)
        mVPID = other.mVPID;
    return *this;
}

// The mask is given unshifted, and value bits outside it are dropped before the merge, so an
// oversized value cannot spill into a neighbour: SetPictureRate(0x1B) stores 0xB.
CQRX4VPID& CQRX4VPID::SetBits(uint32_t shift, uint32_t mask, uint32_t value) {
    mVPID = (mVPID & ~(mask << shift)) | ((value & mask) << shift);
    return *this;
}

// The bound of 19 is needed for more than the table's end: it also rejects the wrapped index, and
// it keeps the shift below 32, past which the result would be undefined.
bool CQRX4VPID::HasMovedAspectBit() const {
    const uint32_t index = GetStandard() - 133;  // wraps for standards below 133
    return index <= 19 && ((kMovedAspectStandards >> index) & 1);
}

uint32_t CQRX4VPID::GetVersion() const { return (mVPID >> kVersionShift) & 1; }
bool CQRX4VPID::IsVersion1() const { return GetVersion() == 1; }
uint32_t CQRX4VPID::GetStandard() const { return (mVPID >> kStandardShift) & 0xFF; }
bool CQRX4VPID::GetProgressiveTransport() const { return (mVPID >> kProgressiveTransportShift) & 1; }
bool CQRX4VPID::GetProgressivePicture() const { return (mVPID >> kProgressivePictureShift) & 1; }
uint32_t CQRX4VPID::GetTransferCharacteristics() const { return (mVPID >> kTransferShift) & 3; }
uint32_t CQRX4VPID::GetPictureRate() const { return (mVPID >> kPictureRateShift) & 0xF; }

bool CQRX4VPID::GetImageAspect16x9() const {
    return (mVPID >> (HasMovedAspectBit() ? kMovedAspectShift : kAspectShift)) & 1;
}

// For standard 133 with bit 15 set and bit 12 clear the result is 0 | (1 << 1) = 2, the value that
// bit 13 alone would give for standard 137.
uint32_t CQRX4VPID::GetColorimetry() const {
    if (HasMovedAspectBit())
        return ((mVPID >> kColorimetryShift) & 1) | (((mVPID >> kAspectShift) & 1) << 1);
    return (mVPID >> kColorimetryShift) & 3;
}

uint32_t CQRX4VPID::GetSampling() const { return (mVPID >> kSamplingShift) & 0xF; }
// The three GBR entries of kSamplings: plain, with A and with D.
bool CQRX4VPID::IsRGBSampling() const { return IsOneOf(GetSampling(), {2, 6, 10}); }
uint32_t CQRX4VPID::GetChannel() const { return (mVPID >> kChannelShift) & 3; }
uint32_t CQRX4VPID::GetDualLinkChannel() const { return (mVPID >> kDualLinkChannelShift) & 7; }
uint32_t CQRX4VPID::GetLuminance() const { return (mVPID >> kLuminanceShift) & 1; }
uint32_t CQRX4VPID::GetBitDepth() const { return mVPID & 3; }

// Range has no bit of its own; it is read out of the bit-depth code. Without RGB sampling the
// answer is 0 even when the depth code is 0 or 3.
uint32_t CQRX4VPID::GetRGBRange() const {
    const uint32_t depth = GetBitDepth();
    return IsRGBSampling() && (depth == 0 || depth == 3) ? 1 : 0;
}

bool CQRX4VPID::IsStandard3Ga() const { return IsOneOf(GetStandard(), {136, 137, 148, 151}); }
bool CQRX4VPID::IsStandard4320() const { return IsOneOf(GetStandard(), {208, 210}); }
bool CQRX4VPID::IsStandardMultiLink2160() const { return IsOneOf(GetStandard(), {150, 151, 152}); }

// A standard outside this list, an unknown one included, is reported as having multiple links.
bool CQRX4VPID::IsSingleLinkStandard(uint32_t standard) {
    return IsOneOf(standard, {129, 131, 132, 133, 136, 137, 139, 140, 141, 176, 178, 181, 192, 193, 194, 206, 207});
}

std::string CQRX4VPID::VPIDStandardToString(uint32_t standard) {
    for (const StandardName& s : kStandardNames)
        if (s.standard == standard)
            return s.name;
    return std::string();
}

// Chooses a list by standard, then indexes it with the rate code, which four bits keep within its
// 16 entries. Example: 0x85C22001 has standard 133, both progressive bits set, bit 14 clear and
// rate code 2, so k1080PT[2] gives format 11. The version is not tested here.
QRX4VideoFormat CQRX4VPID::GetVideoFormat() const {
    const uint32_t standard = GetStandard();
    const bool p = GetProgressivePicture();
    const bool t = GetProgressiveTransport();
    const bool w = (mVPID >> k2048Shift) & 1;
    const uint32_t rate = GetPictureRate();
    const FormatList* list = nullptr;
    // Standards 129 and 132 are decided by the rate code alone; the scan and width bits are not
    // consulted.
    if (standard == 129) {
        return static_cast<QRX4VideoFormat>(rate == 5 ? 33 : rate == 6 ? 32 : 0);
    } else if (standard == 132) {
        return static_cast<QRX4VideoFormat>(rate == 9 ? 17 : rate == 10 ? 4 : rate == 11 ? 5 : 0);
    } else if (IsOneOf(standard, {133, 135, 137, 138, 140, 148, 193})) {
        // Interlaced is tested first, so the transport bit matters only for a progressive picture.
        // A progressive picture without progressive transport leads to the lists that hold the
        // segmented formats.
        if (!p)
            list = w ? &k1080IW : &k1080I;
        else if (t)
            list = w ? &k1080PTW : &k1080PT;
        else
            list = w ? &k1080PW : &k1080P;
    } else if (standard == 136 || standard == 139) {
        list = &k7203G;
    } else if (IsOneOf(standard, {150, 151, 152})) {
        // The transport bit alone chooses the scan for these standards; the picture bit is not
        // looked at.
        list = t ? (w ? &k2160MultiTW : &k2160MultiT) : (w ? &k2160MultiW : &k2160Multi);
    } else if (IsOneOf(standard, {192, 206, 209})) {
        list = w ? &k2160SingleW : &k2160Single;
    } else if (standard == 208 || standard == 210) {
        list = w ? &k4320W : &k4320;
    }
    return static_cast<QRX4VideoFormat>(list ? (*list)[rate] : 0);
}

// Pairs are added behind those already in the list, so a caller reusing one must clear it first. A
// word that is not version 1 stops after two pairs, because its remaining bits are not read as
// these fields. The name tables are indexed without checks, which holds because each getter masks
// its field to the table's size.
VYXLabelValuePairs& CQRX4VPID::GetInfo(VYXLabelValuePairs& info) const {
    info.emplace_back("Raw Value", RawText(GetVPID()));
    info.emplace_back("Version", std::to_string(GetVersion()));
    if (!IsVersion1())
        return info;
    info.emplace_back("Standard", VPIDStandardToString(GetStandard()));
    info.emplace_back("Video Format", QRX4VideoFormatToString(GetVideoFormat(), false));
    info.emplace_back("Progressive Transport", YesNo(GetProgressiveTransport()));
    info.emplace_back("Progressive Picture", YesNo(GetProgressivePicture()));
    info.emplace_back("Frame Rate", kPictureRates[GetPictureRate()]);
    info.emplace_back("Sampling", kSamplings[GetSampling()]);
    info.emplace_back("Channel", kChannels[GetChannel()]);
    info.emplace_back("Links", IsSingleLinkStandard(GetStandard()) ? "1" : "multiple");
    info.emplace_back("Bit Depth", kBitDepths[GetBitDepth()]);
    info.emplace_back("3Ga", YesNo(IsStandard3Ga()));
    // Derived from the standard alone, as is the tsi field of Print: Yes for 150, 151 and 152.
    info.emplace_back("Two Sample Interleave", YesNo(IsStandardMultiLink2160()));
    info.emplace_back("Aspect Ratio", GetImageAspect16x9() ? "16x9" : "4x3");
    info.emplace_back("Xfer Characteristics", kTransfers[GetTransferCharacteristics()]);
    info.emplace_back("Colorimetry", kColorimetries[GetColorimetry()]);
    info.emplace_back("Luminance", kLuminances[GetLuminance()]);
    info.emplace_back("RGB Range", kRGBRanges[GetRGBRange()]);
    return info;
}

std::ostream& CQRX4VPID::Print(std::ostream& stream) const {
    stream << "VPID " << RawText(GetVPID()) << ": v" << GetVersion();
    if (!IsVersion1())
        return stream;
    stream << " " << VPIDStandardToString(GetStandard()) << " " << QRX4VideoFormatToString(GetVideoFormat(), false)
           << " rate=" << kPictureRates[GetPictureRate()] << " samp=" << kSamplings[GetSampling()]
           << " chan=" << kChannels[GetChannel()] << " links=" << (IsSingleLinkStandard(GetStandard()) ? "1" : "mult")
           << " bitd=" << kBitDepths[GetBitDepth()] << " 3Ga=" << YN(IsStandard3Ga())
           << " tsi=" << YN(IsStandardMultiLink2160()) << " 16x9=" << YN(GetImageAspect16x9())
           << " xfer=" << kTransfers[GetTransferCharacteristics()] << " colo=" << kColorimetries[GetColorimetry()]
           << " lumi=" << kLuminances[GetLuminance()] << " rng=" << kRGBRanges[GetRGBRange()];
    return stream;
}

// The spacing around the equals signs differs between lines, with a tab after Standard and none
// after Bit Depth, so tidying it changes the output text.
std::ostream& CQRX4VPID::PrintPretty(std::ostream& stream) const {
    stream << "VPID " << RawText(GetVPID()) << "\n"
           << "Version = " << GetVersion() << "\n";
    if (!IsVersion1())
        return stream;
    stream << "Standard =\t" << VPIDStandardToString(GetStandard()) << "\n"
           << "Format =  " << QRX4VideoFormatToString(GetVideoFormat(), false) << "\n"
           << "Frame Rate = " << kPictureRates[GetPictureRate()] << "\n"
           << "Sampling = " << kSamplings[GetSampling()] << "\n"
           << "Channel = " << kChannels[GetChannel()] << "\n"
           << "Links = " << (IsSingleLinkStandard(GetStandard()) ? "1" : "mult") << "\n"
           << "Bit Depth =" << kBitDepths[GetBitDepth()] << "\n"
           << "3Ga= " << YN(IsStandard3Ga()) << "\n"
           << "TSI = " << YN(IsStandardMultiLink2160()) << "\n"
           << "16x9 = " << YN(GetImageAspect16x9()) << "\n"
           << "Xfer Char = " << kTransfers[GetTransferCharacteristics()] << "\n"
           << "Colorimetry =" << kColorimetries[GetColorimetry()] << "\n"
           << "Luminance = " << kLuminances[GetLuminance()] << "\n"
           << "RGB Range = " << kRGBRanges[GetRGBRange()] << "\n";
    return stream;
}

std::string CQRX4VPID::AsString(bool verbose) const {
    if (verbose) {
        VYXLabelValuePairs info;
        return VYXLabelValuePairsToString(GetInfo(info), 0, 3);
    }
    std::ostringstream os;
    Print(os);
    return os.str();
}

// Replaces the whole word, dropping whatever earlier setters stored. Transfer, colorimetry,
// luminance and range are written as 0 and the 6G and 12G flags as false, so call their setters
// afterwards. The target pointer is never null, so the result is true even when the word became 0;
// test the word to learn whether the format has an identifier.
bool CQRX4VPID::SetVPIDForFormat(QRX4VideoFormat videoFormat, bool isRGB, bool is48BitRGB, bool is3GLevelB,
                                 bool isTwoSampleInterleave, uint32_t channel) {
    return QRX4SetVPIDFromFormat(&mVPID, videoFormat, isRGB, is48BitRGB, is3GLevelB, isTwoSampleInterleave, channel,
                                 true, false, false, 0, 0, 0, 0);
}

bool CQRX4VPID::SetVPIDForFormatVariant(QRX4VideoFormat videoFormat, QRX4FrameBufferFormat frameBufferFormat, bool,
                                        bool, uint32_t channel) {
    // Only RGB or not, and 48-bit or not, are passed on. The frame-buffer format itself does not
    // reach the spec, so other RGB formats are encoded with the default RGB pixel format.
    const bool isRGB = IsOneOf(frameBufferFormat, {2, 3, 4, 6, 7, 12, 13, 15, 16, 20, 21, 22});
    const bool is48BitRGB = frameBufferFormat == QRX4_FBF_48BIT_RGB;
    return QRX4SetVPIDFromFormat(&mVPID, videoFormat, isRGB, is48BitRGB, false, false, channel, true, false, false, 0,
                                 0, 0, 0);
}

CQRX4VPID& CQRX4VPID::SetVPID(uint32_t vpid) {
    mVPID = vpid;
    return *this;
}

// A zero word has version 0, so the printing methods stop after the version.
CQRX4VPID& CQRX4VPID::MakeInvalid() { return SetVPID(0); }
CQRX4VPID& CQRX4VPID::SetVersion(uint32_t version) { return SetBits(kVersionShift, 1, version); }
// Overwrites the version bit too: a standard below 128 makes the word version 0. It can also
// switch the bit layout without moving bits already stored, so set the standard before aspect and
// colorimetry.
CQRX4VPID& CQRX4VPID::SetStandard(uint32_t standard) { return SetBits(kStandardShift, 0xFF, standard); }
CQRX4VPID& CQRX4VPID::SetProgressiveTransport(bool isProgressive) {
    return SetBits(kProgressiveTransportShift, 1, isProgressive);
}
CQRX4VPID& CQRX4VPID::SetProgressivePicture(bool isProgressive) {
    return SetBits(kProgressivePictureShift, 1, isProgressive);
}
CQRX4VPID& CQRX4VPID::SetTransferCharacteristics(uint32_t transfer) { return SetBits(kTransferShift, 3, transfer); }
CQRX4VPID& CQRX4VPID::SetPictureRate(uint32_t rate) { return SetBits(kPictureRateShift, 0xF, rate); }

CQRX4VPID& CQRX4VPID::SetImageAspect16x9(bool is16x9) {
    return SetBits(HasMovedAspectBit() ? kMovedAspectShift : kAspectShift, 1, is16x9);
}

CQRX4VPID& CQRX4VPID::SetColorimetry(uint32_t colorimetry) {
    if (!HasMovedAspectBit())
        return SetBits(kColorimetryShift, 3, colorimetry);
    // The two bits are apart here and are written one by one. Colorimetry 2 sets bit 15 and clears
    // bit 12; SetBits drops any higher bits.
    SetBits(kAspectShift, 1, colorimetry >> 1);
    return SetBits(kColorimetryShift, 1, colorimetry);
}

CQRX4VPID& CQRX4VPID::SetSampling(uint32_t sampling) { return SetBits(kSamplingShift, 0xF, sampling); }
CQRX4VPID& CQRX4VPID::SetChannel(uint32_t channel) { return SetBits(kChannelShift, 3, channel); }
CQRX4VPID& CQRX4VPID::SetDualLinkChannel(uint32_t channel) { return SetBits(kDualLinkChannelShift, 7, channel); }
CQRX4VPID& CQRX4VPID::SetLuminance(uint32_t luminance) { return SetBits(kLuminanceShift, 1, luminance); }
CQRX4VPID& CQRX4VPID::SetBitDepth(uint32_t bitDepth) { return SetBits(0, 3, bitDepth); }

// Rewrites the depth code, keeping 10 or 12 bits: with RGB sampling, range 1 turns code 1 into 0
// and code 2 into 3. Sampling and bit depth must be set first, since both are read here and a
// later SetBitDepth replaces the range.
CQRX4VPID& CQRX4VPID::SetRGBRange(uint32_t range) {
    const bool full = range != 0 && IsRGBSampling();
    const bool twelveBit = GetBitDepth() >= 2;
    return SetBitDepth(twelveBit ? (full ? 3 : 2) : (full ? 0 : 1));
}

// The stereo and quad-link members keep their false defaults, so the branches of StandardByte that
// depend on them are not reached this way. A null outVPID is passed through and rejected by
// QRX4SetVPIDFromSpec.
bool QRX4SetVPIDFromFormat(uint32_t* outVPID, QRX4VideoFormat videoFormat, bool isRGB, bool is48BitRGB,
                           bool is3GLevelB, bool isTwoSampleInterleave, uint32_t channel, bool useChannel,
                           bool isSingleLink6G, bool isSingleLink12G, uint32_t transferCharacteristics,
                           uint32_t colorimetry, uint32_t luminance, uint32_t rgbRange) {
    const uint32_t f = videoFormat;
    QRX4VPIDSpec spec;
    spec.videoFormat = f;
    spec.pixelFormat = is48BitRGB ? QRX4_FBF_48BIT_RGB : QRX4_FBF_INVALID;
    spec.isRGB = isRGB;
    spec.is3GLevelB = is3GLevelB;
    spec.isTwoSampleInterleave = isTwoSampleInterleave;
    spec.channel = channel;
    spec.useChannel = useChannel;
    spec.isSingleLink6G = isSingleLink6G;
    spec.isSingleLink12G = isSingleLink12G;
    spec.transferCharacteristics = transferCharacteristics;
    spec.colorimetry = colorimetry;
    spec.luminance = luminance;
    spec.rgbRange = rgbRange;
    // The high-rate formats travel as 3G level A unless level B is asked for.
    const bool highRate = In(f, 18, 20) || In(f, 23, 25) || In(f, 100, 111) || In(f, 114, 121) || In(f, 210, 212) ||
                          In(f, 260, 266) || In(f, 355, 357) || In(f, 405, 409);
    spec.is3GLevelA = highRate && !is3GLevelB;
    // Needs is3GLevelA from the line before. Format 19 without level B and without RGB is level A
    // and not dual link, giving standard 137; with level B it becomes dual link and gives 138. RGB
    // counts as dual link at any rate.
    spec.isDualLink = isRGB || ((In(f, 18, 20) || In(f, 117, 121)) && !spec.is3GLevelA);
    return QRX4SetVPIDFromSpec(outVPID, &spec);
}

namespace {

// Picks the standard byte by format group, then by link type. Where level A and level B are both
// set, B wins. 0 means that no standard fits, and the caller then leaves the word 0.
uint32_t StandardByte(const QRX4VPIDSpec& s) {
    const uint32_t f = s.videoFormat;
    const bool b = s.is3GLevelB;
    const bool threeG = s.is3GLevelA || b;
    const bool dual = s.isDualLink;
    const bool stereo = s.isStereo;
    if (In(f, 1, 3) || In(f, 6, 16) || In(f, 26, 30) || f == 112 || f == 113) {
        if (threeG)
            return b ? (stereo ? 143 : dual ? 138 : 140) : (stereo ? 146 : 137);
        return stereo ? 177 : dual ? 135 : 133;
    }
    if (f == 4 || f == 5 || f == 17) {
        if (threeG)
            return b ? (stereo ? 142 : 139) : (stereo ? 145 : 136);
        return stereo && dual ? 177 : 132;
    }
    if (In(f, 18, 20) || In(f, 23, 25) || f == 110 || f == 111 || In(f, 114, 116) || In(f, 119, 121)) {
        // 6G comes before the RGB test, and RGB before the dual-link one; since
        // QRX4SetVPIDFromFormat marks all RGB as dual link, the RGB standards 148 and 149 would
        // otherwise be out of reach.
        if (s.isSingleLink6G)
            return 193;
        if (s.isRGB)
            return b ? 149 : 148;
        return b ? 138 : dual ? 135 : 137;
    }
    if (f == 32 || f == 33 || f == 36 || f == 37)
        return threeG ? 141 : 129;
    if (In(f, 80, 93) || f == 96 || f == 97) {
        // With two-sample interleave the word names a 2160 standard, and the fastest link flag
        // wins: 12G, then 6G, then 3G. Without it these formats get the same standards as the 1080
        // ones, 133 to 140.
        if (s.isTwoSampleInterleave) {
            if (s.isSingleLink12G)
                return 206;
            if (s.isSingleLink6G)
                return 192;
            if (threeG)
                return b ? (dual ? 152 : 150) : 151;
            return 150;
        }
        if (threeG)
            return b ? (dual ? 138 : 140) : 137;
        return dual ? 135 : 133;
    }
    if (In(f, 100, 107)) {
        if (s.isTwoSampleInterleave)
            return s.isSingleLink12G ? 206 : s.isSingleLink6G ? 192 : b ? 152 : 151;
        return b ? 138 : 137;
    }
    if (In(f, 200, 209) || In(f, 250, 259)) {
        // Without quad links the dual-link flag decides, so an RGB format built by
        // QRX4SetVPIDFromFormat gets 206 and a YCbCr one 192.
        if (s.useQuadLinks)
            return b ? (dual ? 152 : 150) : 151;
        return dual ? 206 : 192;
    }
    if (In(f, 210, 212) || In(f, 260, 266)) {
        if (s.useQuadLinks)
            return b ? 152 : 151;
        return dual ? 209 : 206;
    }
    if (In(f, 350, 354) || In(f, 400, 404))
        return s.isRGB ? 210 : 208;
    if (In(f, 355, 360) || In(f, 405, 414))
        return 210;
    return 0;
}

// The codes are positions in kPictureRates: 60 frames give 11, whose entry is "60.00". A rate
// without a code gives 0, which the caller takes as no identifier.
uint32_t PictureRateCode(QRX4FrameRate rate) {
    switch (rate) {
    case QRX4_FRAMERATE_6000:
        return 11;
    case QRX4_FRAMERATE_5994:
        return 10;
    case QRX4_FRAMERATE_3000:
        return 7;
    case QRX4_FRAMERATE_2997:
        return 6;
    case QRX4_FRAMERATE_2500:
        return 5;
    case QRX4_FRAMERATE_2400:
        return 3;
    case QRX4_FRAMERATE_2398:
        return 2;
    case QRX4_FRAMERATE_5000:
        return 9;
    case QRX4_FRAMERATE_4800:
        return 8;
    case QRX4_FRAMERATE_4795:
        return 4;
    default:
        return 0;
    }
}

// Formats whose picture is progressive but whose transport is not. Of these, the 1080 and
// multi-link 2160 ones must match the lists GetVideoFormat uses when the transport bit is clear,
// or they would not decode to themselves.
bool IsSegmentedFrame(uint32_t f) {
    return IsOneOf(f, {6, 7, 15, 16, 27, 28, 29, 30, 36, 37, 80, 81, 82, 86, 87, 88, 94, 95, 98, 99, 200, 201, 202,
                       208, 209, 250, 251, 252, 258, 259});
}

}  // namespace

// Stores 0 before anything else, so each early return of true leaves "no identifier" and the word
// is written only once complete.
bool QRX4SetVPIDFromSpec(uint32_t* outVPID, const QRX4VPIDSpec* spec) {
    if (!outVPID || !spec)
        return false;
    const QRX4VPIDSpec& s = *spec;
    const uint32_t f = s.videoFormat;
    *outVPID = 0;
    if (IsOneOf(f, {21, 22, 34, 35}))
        return true;
    const bool b = s.is3GLevelB;
    const bool threeG = s.is3GLevelA || b;
    const bool tsi = s.isTwoSampleInterleave;
    // A single 6G or 12G link is channel 0, except for the 7680 and 8192 rasters.
    const uint32_t channel =
        !In(f, 350, 360) && !In(f, 400, 414) && (s.isSingleLink6G || s.isSingleLink12G) ? 0 : s.channel;

    // Formats 1, 2, 3, 32 and 33 are interlaced; the rest start with both progressive bits set,
    // and the test below may clear the transport one.
    const bool progressivePicture = !IsOneOf(f, {1, 2, 3, 32, 33});
    bool progressiveTransport = progressivePicture;
    // Transport is cleared for formats 4, 5 and 17 outside 3G, for segmented formats, for YCbCr
    // dual link without two-sample interleave, and for the high-rate formats sent interleaved over
    // level B. The picture bit stays as it is.
    if (((f == 4 || f == 5 || f == 17) && !threeG) || IsSegmentedFrame(f) || (!tsi && !s.isRGB && s.isDualLink) ||
        (tsi && b && (In(f, 100, 109) || In(f, 210, 212) || In(f, 262, 266))))
        progressiveTransport = false;

    // Keeps numbers outside the known range away from the frame-rate lookup.
    if (f == 0 || f > 414)
        return true;
    QRX4FrameRate rate = QRX4VideoFormatToFrameRate(static_cast<QRX4VideoFormat>(f));
    // Example: format 19 has rate code 10 and only the picture bit, so byte 2 is 0x4A with
    // transfer 0. With standard 138 GetVideoFormat reads k1080P[10], which is 19 again; the
    // transport bit would lead to 24 instead.
    if (In(f, 18, 20)) {
        // Level-B formats carry their per-link rate; the payload names the picture's.
        rate = f == 18 ? QRX4_FRAMERATE_5000 : f == 19 ? QRX4_FRAMERATE_5994 : QRX4_FRAMERATE_6000;
        progressiveTransport = false;
    }

    const uint32_t standard = StandardByte(s);
    const uint32_t rateCode = PictureRateCode(rate);
    if (standard == 0 || rateCode == 0)
        return true;

    // The transfer value must be 0 to 3. The mask only keeps it inside the byte: 4 shifted by 4 is
    // 0x40, the progressive-picture bit.
    const uint32_t byte2 = (progressiveTransport ? 0x80 : 0) | (progressivePicture ? 0x40 : 0) |
                           ((s.transferCharacteristics << 4) & 0xFF) | rateCode;

    uint32_t byte3 = 0;
    // 0x40 is bit 14 of the word, which sends GetVideoFormat to the wide lists.
    if (!s.isStereo && (In(f, 13, 16) || f == 26 || f == 27 || In(f, 86, 91) || In(f, 96, 99) || In(f, 103, 121) ||
                        In(f, 250, 271) || In(f, 303, 307) || In(f, 400, 414)))
        byte3 |= 0x40;
    // The aspect flag: 0x80 is bit 15 of the word, 0x20 bit 13. The place is chosen here by the
    // link flags, not by looking at the standard byte.
    if (In(f, 1, 3) || In(f, 6, 12) || In(f, 18, 25) || In(f, 28, 30))
        byte3 |= s.isSingleLink6G || s.is3GLevelA ? 0x80 : 0x20;
    else if (In(f, 80, 85) || In(f, 92, 95) || In(f, 100, 102) || In(f, 200, 249) || In(f, 272, 302))
        byte3 |= s.isSingleLink6G || s.isSingleLink12G || s.is3GLevelA ? 0x80 : 0x20;
    else if (In(f, 350, 360))
        byte3 |= b && s.isDualLink ? 0x20 : 0x80;
    const bool colorimetryHigh = (s.colorimetry >> 1) & 1;
    const bool colorimetryLow = s.colorimetry & 1;
    // The upper colorimetry bit takes whichever of 0x20 and 0x80 the aspect flag does not use in
    // that layout. Formats 4, 5 and 17 carry no colorimetry.
    if ((In(f, 1, 30) || In(f, 110, 121)) && f != 4 && f != 5 && f != 17) {
        if (colorimetryHigh)
            byte3 |= s.isSingleLink6G || s.is3GLevelA ? 0x20 : 0x80;
        if (colorimetryLow)
            byte3 |= 0x10;
    } else if (In(f, 80, 109) || In(f, 200, 307) || In(f, 350, 360) || In(f, 400, 414)) {
        if (colorimetryHigh)
            byte3 |= s.isSingleLink6G || s.isSingleLink12G || s.is3GLevelA ? 0x20 : 0x80;
        if (colorimetryLow)
            byte3 |= 0x10;
    }
    // A pixel format given in the spec goes before the default that isRGB selects.
    const uint32_t pixelFormat = s.pixelFormat != QRX4_FBF_INVALID ? s.pixelFormat
                                 : s.isRGB                         ? uint32_t(QRX4_FBF_10BIT_DPX)
                                                                   : uint32_t(QRX4_FBF_10BIT_YCBCR);
    uint32_t sampling = 0;
    // The pixel format must agree with isRGB, or the word stays 0. RGB gives sampling 6 (GBRA) or
    // 2 (GBR); otherwise sampling stays 0, YCbCr 4:2:2.
    if (s.isRGB) {
        if (IsOneOf(pixelFormat, {2, 3, 6, 21}))
            sampling = 6;
        else if (IsOneOf(pixelFormat, {0, 1, 4, 5, 7, 8, 12, 13, 15, 16, 17, 20}))
            sampling = 2;
        else
            return true;
    } else if (!IsOneOf(pixelFormat, {0, 1, 5, 8})) {
        return true;
    }
    byte3 |= sampling;

    uint32_t byte4 = 0;
    // With two-sample interleave the channel is written whether or not useChannel is set. Shift 5
    // leaves room for channels 0 to 7, shift 6 for 0 to 3: channel 3 becomes 0x60 or 0xC0, while
    // channel 4 at shift 6 is cut to 0 by the mask below.
    if (tsi)
        byte4 = channel << (((b && (In(f, 100, 109) || In(f, 210, 212) || In(f, 258, 262))) || s.isRGB) ? 5 : 6);
    else if (s.useChannel)
        byte4 = channel << 6;
    byte4 &= 0xFF;
    // stereoFlag1 lands on bit 6 and stereoFlag2 starts at bit 2. They are merged over the channel
    // bits, not put in their place.
    if (s.isStereo)
        byte4 |= ((uint32_t(s.stereoFlag1) << 4) | s.stereoFlag2) << 2;
    if (In(f, 1, 30) || In(f, 80, 121) || In(f, 200, 307) || In(f, 350, 360) || In(f, 400, 414))
        byte4 |= (s.luminance << 4) & 0xFF;
    if (tsi && (In(f, 80, 109) || In(f, 300, 307)))
        byte4 |= 0x04;
    // The low two bits are the depth code of kBitDepths. rgbRange is applied without regard to
    // isRGB, but GetRGBRange reports full range only for RGB sampling.
    if (pixelFormat == QRX4_FBF_48BIT_RGB || pixelFormat == QRX4_FBF_12BIT_RGB_PACKED)
        byte4 |= s.rgbRange ? 3 : 2;
    else
        byte4 |= s.rgbRange ? 0 : 1;

    *outVPID = (standard << 24) | (byte2 << 16) | (byte3 << 8) | (byte4 & 0xFF);
    return true;
}
