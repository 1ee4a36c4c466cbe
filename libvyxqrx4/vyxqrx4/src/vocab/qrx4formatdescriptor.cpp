/*
 * Describes how a video frame lies in memory: line count, bytes per row, planes, bit depths and
 * the first active line when VANC rows precede the picture. A constructor checks its arguments,
 * BuildFromStandard copies the matching entry of a precomputed raster table and adjusts it for
 * VANC, and SetUpPlanes then splits planar formats. Arguments that are rejected leave the object
 * in its default state, which IsValid reports as false. The remaining methods derive row
 * addresses, plane sizes, SMPTE line numbers and printed text from the stored fields.
 */
#include "vyxqrx4/src/vocab/qrx4formatdescriptor.h"

#include "vyxqrx4/src/vocab/qrx4smptelinenumber.h"
#include "vyxqrx4/src/vocab/qrx4videoutils.h"

#include <iomanip>
#include <ostream>

namespace {

// These sizes bound every table below as well as the checks in the constructors. A new standard or
// pixel format needs a row in each table and a larger count here.
const uint32_t kNumStandards = 16;
const uint32_t kNumPixelFormats = 32;

struct RasterEntry {
    uint32_t lines;
    uint32_t pixels;
    // Counted in 32-bit words; BuildFromStandard multiplies by 4 to get bytes.
    uint32_t words;
};

struct StandardRaster {
    uint32_t lines;
    uint32_t pixels;
};

// Active lines and pixels, indexed by the standard's value. VANC rows are not included;
// BuildFromStandard adds them.
const StandardRaster kStandardRasters[kNumStandards] = {
    {1080, 1920}, {720, 1280}, {486, 720},   {576, 720},   {1080, 1920}, {1556, 2048},
    {1080, 2048}, {1080, 2048}, {2160, 3840}, {2160, 4096}, {2160, 3840}, {2160, 4096},
    {4320, 7680}, {4320, 8192}, {2160, 3840}, {2160, 4096},
};

struct BitDepths {
    uint8_t luma;
    uint8_t chroma;
    uint8_t alpha;
};

// Indexed by pixel format. RGB formats keep their depth in the chroma field with luma at 0, which
// is why Print falls back to chroma. A row with both at 0 makes IsValid reject every descriptor of
// that format.
const BitDepths kBits[kNumPixelFormats] = {
    {10, 10, 0}, {8, 8, 0}, {0, 8, 8},   {0, 8, 8},   {0, 10, 2},  {8, 8, 0},   {0, 8, 8},   {0, 10, 0},
    {10, 10, 0}, {0, 0, 0}, {8, 8, 0},   {0, 0, 0},   {0, 8, 0},   {0, 8, 0},   {0, 0, 0},   {0, 10, 0},
    {0, 16, 0},  {0, 12, 0}, {0, 0, 0},  {0, 0, 0},   {0, 0, 0},   {0, 0, 0},   {0, 0, 0},   {8, 8, 0},
    {0, 10, 0},  {10, 10, 0}, {10, 10, 0}, {10, 10, 0}, {10, 10, 0}, {10, 10, 0}, {8, 8, 0}, {8, 8, 0},
};

// Indexed by pixel format, then plane. Packed formats name all their components in plane 0, and
// planes that a format lacks have an empty name.
const char* const kPlaneNames[kNumPixelFormats][4] = {
    {"YCbCr", "", "", ""}, {"YCbCr", "", "", ""}, {"ARGB", "", "", ""},  {"RGBA", "", "", ""},
    {"RGB", "", "", ""},   {"YCbCr", "", "", ""}, {"ABGR", "", "", ""},  {"", "", "", ""},
    {"YCbCr", "", "", ""}, {"", "", "", ""},      {"Y", "Cb", "Cr", ""}, {"", "", "", ""},
    {"RGB", "", "", ""},   {"BGR", "", "", ""},   {"YCbCrA", "", "", ""}, {"", "", "", ""},
    {"RGB", "", "", ""},   {"RGB", "", "", ""},   {"", "", "", ""},      {"", "", "", ""},
    {"RGB", "", "", ""},   {"ARGB", "", "", ""},  {"ARGB", "", "", ""},  {"Y", "Cb", "Cr", ""},
    {"RGB", "", "", ""},   {"YCbCr", "", "", ""}, {"Y", "Cb", "Cr", ""}, {"Y", "Cb", "Cr", ""},
    {"Y", "CbCr", "", ""}, {"Y", "CbCr", "", ""}, {"Y", "CbCr", "", ""}, {"Y", "CbCr", "", ""},
};

// The last test is a range over enum values, so a pixel format numbered between its two ends
// counts as planar automatically.
bool IsPlanarFormat(uint32_t fbf) {
    return fbf == QRX4_FBF_8BIT_YCBCR_420PL3 || fbf == QRX4_FBF_8BIT_YCBCR_422PL3
        || (fbf >= QRX4_FBF_10BIT_YCBCR_420PL3_LE && fbf <= QRX4_FBF_8BIT_YCBCR_422PL2);
}

bool Is420Format(uint32_t fbf) {
    return fbf == QRX4_FBF_8BIT_YCBCR_420PL3 || fbf == QRX4_FBF_10BIT_YCBCR_420PL3_LE
        || fbf == QRX4_FBF_10BIT_YCBCR_420PL2 || fbf == QRX4_FBF_8BIT_YCBCR_420PL2;
}

// Gives the length of a row in 32-bit words; for planar formats this is the luma row. The
// fractions encode bytes per pixel: w / 2 means 2 bytes, 3 * w / 4 means 3, and 5 * w / 16 means
// 10 bits. At 1920 pixels the last gives 600 words, or 2400 bytes. Multiplying before dividing
// keeps the integer division from dropping pixels early.
uint32_t WordsPerLine(uint32_t fbf, uint32_t w) {
    switch (fbf) {
    case QRX4_FBF_10BIT_YCBCR:
    // A width of 1280 gives (1280 + 47) / 48 = 27 groups, so 864 words or 3456 bytes, although
    // 1280 is not a multiple of 48.
    case QRX4_FBF_10BIT_YCBCR_DPX: return 32 * ((w + 47) / 48);  // 128 bytes per started 48 pixels
    case QRX4_FBF_8BIT_YCBCR:
    case QRX4_FBF_8BIT_YCBCR_YUY2:
    case QRX4_FBF_8BIT_DVCPRO:
    case QRX4_FBF_8BIT_HDV:
    case QRX4_FBF_10BIT_YCBCR_420PL3_LE:
    case QRX4_FBF_10BIT_YCBCR_422PL3_LE: return w / 2;
    case QRX4_FBF_ARGB:
    case QRX4_FBF_RGBA:
    case QRX4_FBF_10BIT_RGB:
    case QRX4_FBF_ABGR:
    case QRX4_FBF_10BIT_DPX:
    case QRX4_FBF_10BIT_YCBCRA:
    case QRX4_FBF_10BIT_DPX_LE:
    case QRX4_FBF_10BIT_RGB_PACKED: return w;
    case QRX4_FBF_8BIT_YCBCR_420PL3:
    case QRX4_FBF_8BIT_YCBCR_422PL3:
    case QRX4_FBF_8BIT_YCBCR_420PL2:
    case QRX4_FBF_8BIT_YCBCR_422PL2: return w / 4;
    case QRX4_FBF_24BIT_RGB:
    case QRX4_FBF_24BIT_BGR: return 3 * w / 4;
    case QRX4_FBF_48BIT_RGB: return 3 * w / 2;
    case QRX4_FBF_12BIT_RGB_PACKED: return 9 * w / 8;
    case QRX4_FBF_10BIT_ARGB: return 4 * w / 3;
    case QRX4_FBF_16BIT_ARGB: return 2 * w;
    case QRX4_FBF_10BIT_RAW_RGB:
    case QRX4_FBF_10BIT_RAW_YCBCR:
    case QRX4_FBF_10BIT_YCBCR_420PL2:
    case QRX4_FBF_10BIT_YCBCR_422PL2: return 5 * w / 16;
    // Zero words lead to zero bytes per row, which IsValid rejects.
    default: return 0;
    }
}

// Starts from the standard's raster and lets the pixel format override it. An all-zero entry marks
// a combination that cannot be described.
RasterEntry ComputeRasterEntry(uint32_t std, uint32_t fbf) {
    RasterEntry e = {kStandardRasters[std].lines, kStandardRasters[std].pixels, 0};
    switch (fbf) {
    case QRX4_FBF_PRORES_DVCPRO:
    case QRX4_FBF_PRORES_HDV: return RasterEntry{0, 0, 0};
    case QRX4_FBF_10BIT_RAW_RGB:
    case QRX4_FBF_10BIT_RAW_YCBCR:
        if (std != QRX4_STANDARD_1080p && std != QRX4_STANDARD_2K)
            return RasterEntry{0, 0, 0};
        break;
    case QRX4_FBF_8BIT_DVCPRO:
    case QRX4_FBF_8BIT_HDV:
        // Compressed formats with widths of their own.
        if (std == QRX4_STANDARD_1080 || std == QRX4_STANDARD_1080p)
            e.pixels = fbf == QRX4_FBF_8BIT_DVCPRO ? 1280 : 1440;
        else if (std == QRX4_STANDARD_720)
            e.pixels = 960;
        else
            return RasterEntry{0, 0, 0};
        break;
    default: break;
    }
    // Planar formats use 480 lines here instead of the table's 486. With VANC, firstActiveLine is
    // also measured against this smaller count.
    if (std == QRX4_STANDARD_525 && IsPlanarFormat(fbf))
        e.lines = 480;
    // Must come after the width overrides: 8-bit DVCPRO at 1080 lines has 1280 pixels and so 640
    // words, not the 960 that 1920 pixels would give.
    e.words = WordsPerLine(fbf, e.pixels);
    return e;
}

struct RasterTable {
    RasterEntry entries[kNumStandards][kNumPixelFormats];
    RasterTable() {
        for (uint32_t s = 0; s < kNumStandards; ++s)
            for (uint32_t f = 0; f < kNumPixelFormats; ++f)
                entries[s][f] = ComputeRasterEntry(s, f);
    }
};

// Function-local: complete before the first descriptor, whatever the order of
// static initialisation across files.
const RasterEntry& Raster(uint32_t std, uint32_t fbf) {
    static const RasterTable table;
    // The indexes are not checked here; both constructors reject values outside the table before
    // they call BuildFromStandard.
    return table.entries[std][fbf];
}

// Line count with tall (vanc 1) or taller (vanc 2) VANC; 0 keeps the table's.
uint32_t VancLines(uint32_t std, uint32_t vanc) {
    const bool taller = vanc == QRX4_VANCMODE_TALLER;
    switch (std) {
    // The same count serves both VANC modes, as it does for the 2K standard.
    case QRX4_STANDARD_720: return 740;
    case QRX4_STANDARD_525: return taller ? 514 : 508;
    case QRX4_STANDARD_625: return taller ? 612 : 598;
    case QRX4_STANDARD_2K: return 1588;
    case QRX4_STANDARD_1080:
    case QRX4_STANDARD_1080p:
    case QRX4_STANDARD_2Kx1080p:
    case QRX4_STANDARD_2Kx1080i: return taller ? 1114 : 1112;
    default: return 0;
    }
}

// Takes raw video format numbers, with both ends of each range included.
bool Is2KFormat(uint32_t vf) {
    return (vf >= 13 && vf <= 16) || vf == 26 || vf == 27 || (vf >= 110 && vf <= 121);
}

}  // namespace

// This is the state that a rejected construction leaves behind. SetUpPlanes failures return to it
// by assigning a fresh object.
QRX4FormatDescriptor::QRX4FormatDescriptor()
    : lines(0),
      pixelsPerLine(0),
      wordsPerLine(0),
      firstActiveLine(0),
      standard(QRX4_STANDARD_INVALID),
      videoFormat(QRX4_FORMAT_UNKNOWN),
      pixelFormat(QRX4_FBF_INVALID),
      vancMode(QRX4_VANCMODE_INVALID),
      bytesPerRow{0, 0, 0, 0},
      numPlanes(0),
      frameGeometry(QRX4_FG_INVALID),
      lumaBits(0),
      chromaBits(0),
      alphaBits(0) {}

// Fills plane 0 only. Standard, pixel format and bit depths keep their default values, since raw
// counts do not reveal them.
QRX4FormatDescriptor::QRX4FormatDescriptor(uint32_t numLines, uint32_t numPixels, uint32_t numWords,
                                           uint32_t firstActive)
    : QRX4FormatDescriptor() {
    lines = numLines;
    pixelsPerLine = numPixels;
    wordsPerLine = numWords;
    firstActiveLine = firstActive;
    bytesPerRow[0] = 4 * numWords;
    numPlanes = 1;
}

QRX4FormatDescriptor::QRX4FormatDescriptor(QRX4Standard std, QRX4FrameBufferFormat fbf, QRX4VANCMode vanc)
    : QRX4FormatDescriptor() {
    if (std >= kNumStandards || fbf >= kNumPixelFormats || vanc > QRX4_VANCMODE_TALLER)
        return;
    if (IsPlanarFormat(fbf) && vanc != QRX4_VANCMODE_OFF)
        return;
    BuildFromStandard(std, fbf, vanc, QRX4StandardToFrameGeometry(std));
    // SetUpPlanes may fail after it has changed some fields, so the whole object is reset rather
    // than left half built.
    if (lines != 0 && IsPlanarFormat(fbf) && !SetUpPlanes())
        *this = QRX4FormatDescriptor();
}

QRX4FormatDescriptor::QRX4FormatDescriptor(QRX4VideoFormat vf, QRX4FrameBufferFormat fbf, QRX4VANCMode vanc)
    : QRX4FormatDescriptor() {
    const QRX4Standard std = QRX4VideoFormatToStandard(vf);
    if (std >= kNumStandards || fbf >= kNumPixelFormats || vanc > QRX4_VANCMODE_TALLER)
        return;
    // Unlike construction from a standard, planar formats are built with VANC.
    BuildFromStandard(std, fbf, vanc, QRX4VideoFormatToFrameGeometry(vf));
    videoFormat = vf;
    if (IsPlanarFormat(fbf) && !SetUpPlanes())
        *this = QRX4FormatDescriptor();
}

// Expects std and fbf to be within the tables. It sets up a single plane; planar formats need
// SetUpPlanes afterwards, which relies on the line count, width and word count stored here.
void QRX4FormatDescriptor::BuildFromStandard(QRX4Standard std, QRX4FrameBufferFormat fbf, QRX4VANCMode vanc,
                                             QRX4FrameGeometry baseGeometry) {
    const RasterEntry& e = Raster(std, fbf);
    lines = e.lines;
    pixelsPerLine = e.pixels;
    wordsPerLine = e.words;
    bytesPerRow[0] = 4 * e.words;
    numPlanes = 1;
    standard = std;
    pixelFormat = fbf;
    vancMode = vanc;
    frameGeometry = QRX4FrameGeometryForVancMode(baseGeometry, vanc);
    lumaBits = kBits[fbf].luma;
    chromaBits = kBits[fbf].chroma;
    alphaBits = kBits[fbf].alpha;
    if (vanc != QRX4_VANCMODE_OFF) {
        const uint32_t vancLines = VancLines(std, vanc);
        if (vancLines != 0)
            lines = vancLines;
        // The extra rows come first in the buffer. For 1080 lines with tall VANC this is 1112 -
        // 1080 = 32, so the picture starts at row 32. Standards without a VANC count keep their
        // lines and get 0.
        firstActiveLine = lines - e.lines;
    }
}

// Replaces the one-plane layout with the row sizes of each plane. A false result can leave fields
// partly changed, so the constructors discard the object.
bool QRX4FormatDescriptor::SetUpPlanes() {
    // Also guards the divisions by lines below.
    if (lines == 0)
        return false;
    switch (pixelFormat) {
    case QRX4_FBF_8BIT_YCBCR_420PL3:
    case QRX4_FBF_8BIT_YCBCR_422PL3: {
        bytesPerRow[0] = pixelsPerLine;
        numPlanes = 3;
        const uint32_t total = lines * pixelsPerLine;
        if (total % 4 != 0 || (total / 2) % lines != 0)
            return false;
        // For 1920 x 1080 the total is 2073600, and half of it over 1080 lines gives 960 bytes per
        // chroma row. Formats with 4:2:0 sampling get the same row size; PlaneBytes accounts for
        // their fewer rows.
        bytesPerRow[1] = bytesPerRow[2] = (total / 2) / lines;
        return true;
    }
    case QRX4_FBF_10BIT_YCBCR_420PL3_LE:
    case QRX4_FBF_10BIT_YCBCR_422PL3_LE: {
        // Samples take 2 bytes here, so 1920 pixels give 3840 bytes of luma and 1920 bytes in each
        // chroma row.
        bytesPerRow[0] = 2 * pixelsPerLine;
        numPlanes = 3;
        const uint32_t half = 2 * pixelsPerLine * lines / 2;
        if (half % lines != 0)
            return false;
        bytesPerRow[1] = bytesPerRow[2] = half / lines;
        return true;
    }
    case QRX4_FBF_10BIT_YCBCR_420PL2:
    case QRX4_FBF_10BIT_YCBCR_422PL2:
    case QRX4_FBF_8BIT_YCBCR_420PL2:
    case QRX4_FBF_8BIT_YCBCR_422PL2:
        numPlanes = 2;
        // Cb and Cr share the second plane, each at half the width, so its rows are as long as the
        // luma rows.
        bytesPerRow[0] = bytesPerRow[1] = 4 * wordsPerLine;
        return true;
    default: return false;
    }
}

// Bit depths count too: BuildFromStandard sets them, so raw dimensions alone do not satisfy this
// test.
bool QRX4FormatDescriptor::IsValid() const {
    return lines != 0 && pixelsPerLine != 0 && numPlanes != 0 && bytesPerRow[0] != 0
        && (lumaBits != 0 || chromaBits != 0);
}

bool QRX4FormatDescriptor::IsPlanar() const {
    return numPlanes > 1 || IsPlanarFormat(pixelFormat);
}

bool QRX4FormatDescriptor::Is2Kx1080() const {
    // Every named format has a geometry; unnamed ones fall back to the standard.
    if (QRX4VideoFormatToFrameGeometry(videoFormat) != QRX4_FG_INVALID)
        return Is2KFormat(videoFormat);
    return standard == QRX4_STANDARD_2Kx1080p || standard == QRX4_STANDARD_2Kx1080i;
}

std::string QRX4FormatDescriptor::GetPlaneComponentName(uint16_t plane) const {
    if (pixelFormat >= kNumPixelFormats || plane >= 4)
        return std::string();
    return kPlaneNames[pixelFormat][plane];
}

// Does not check plane, so callers must keep it below 4. In 8-bit three-plane 4:2:0 at 1920 x
// 1080, plane 0 takes 2073600 bytes and plane 1 takes 1080 * 960 / 2 = 518400.
uint32_t QRX4FormatDescriptor::PlaneBytes(uint16_t plane) const {
    uint32_t size = lines * bytesPerRow[plane];
    if (plane > 0 && Is420Format(pixelFormat))
        size /= 2;  // chroma planes of 4:2:0 have half the rows
    return size;
}

// Planes lie one after another without gaps, so an offset is the sum of the sizes before it. With
// the sizes above, plane 2 starts at 2073600 + 518400 = 2592000.
uint32_t QRX4FormatDescriptor::PlaneOffset(uint16_t plane) const {
    uint32_t offset = 0;
    for (uint16_t p = 0; p < plane && p < 3; ++p)
        offset += PlaneBytes(p);
    return offset;
}

const void* QRX4FormatDescriptor::GetRowAddress(const void* frameBase, uint32_t lineOffset, uint16_t plane) const {
    if (frameBase == nullptr || lineOffset >= lines || plane >= numPlanes || plane >= 4)
        return nullptr;
    return static_cast<const uint8_t*>(frameBase) + PlaneOffset(plane) + lineOffset * bytesPerRow[plane];
}

void* QRX4FormatDescriptor::GetWriteableRowAddress(void* frameBase, uint32_t lineOffset, uint16_t plane) const {
    // Casting const away is sound because frameBase came in as a non-const pointer.
    return const_cast<void*>(GetRowAddress(frameBase, lineOffset, plane));
}

bool QRX4FormatDescriptor::GetLineOffsetFromSMPTELine(uint32_t smpteLine, int32_t& lineOffset) const {
    lineOffset = -1;
    if (!IsValid() || standard >= kNumStandards || vancMode > QRX4_VANCMODE_TALLER)
        return false;
    const uint32_t f1 = QRX4SmpteLineNumber::FirstLine(standard, vancMode, false);
    const uint32_t f2 = QRX4SmpteLineNumber::FirstLine(standard, vancMode, true);
    const uint32_t l1 = QRX4SmpteLineNumber::LastLine(standard, false);
    const uint32_t l2 = QRX4SmpteLineNumber::LastLine(standard, true);
    if (smpteLine < f1)
        return false;
    uint32_t offset;
    if (QRX4StandardIsProgressive(standard)) {
        // A last line of 0 switches this limit off; the comparison with lines at the end still
        // applies.
        if (l1 != 0 && smpteLine > l1)
            return false;
        offset = smpteLine - f1;
    } else {
        // Rejects lines in the gap between the fields, which belong to neither.
        if (l1 != 0 && smpteLine > l1 && smpteLine < f2)
            return false;
        if (l2 != 0 && smpteLine > l2)
            return false;
        // 525 frames begin with a field-2 line.
        const bool is525 = standard == QRX4_STANDARD_525;
        if (smpteLine >= f2)
            offset = 2 * (smpteLine - f2) + (is525 ? 0 : 1);
        else
            offset = 2 * (smpteLine - f1) + (is525 ? 1 : 0);
    }
    lineOffset = static_cast<int32_t>(offset);
    // When this is false, lineOffset holds the computed row rather than the -1 of the earlier
    // exits, so callers must go by the return value.
    return offset < lines;
}

bool QRX4FormatDescriptor::GetSMPTELineNumber(uint32_t lineOffset, uint32_t& smpteLine, bool& isField2) const {
    smpteLine = 0;
    isField2 = false;
    if (!IsValid() || standard >= kNumStandards || vancMode > QRX4_VANCMODE_TALLER || lineOffset >= lines)
        return false;
    uint32_t fieldLine = lineOffset;
    if (!QRX4StandardIsProgressive(standard)) {
        const bool odd = (lineOffset & 1) != 0;
        isField2 = standard == QRX4_STANDARD_525 ? !odd : odd;
        fieldLine = lineOffset / 2;
    }
    smpteLine = fieldLine + QRX4SmpteLineNumber::FirstLine(standard, vancMode, isField2);
    return true;
}

std::ostream& QRX4FormatDescriptor::Print(std::ostream& out, bool detailed) const {
    const bool valid = IsValid();
    const bool planar = IsPlanar();
    if (!valid)
        out << "INVALID: ";
    out << "lines=" << lines << " px/line=" << pixelsPerLine;
    // bytesPerRow has four entries, so the plane count is capped. With no planes the loop still
    // runs once and prints a row size of 0.
    const uint16_t planes = numPlanes > 4 ? 4 : numPlanes;
    for (uint16_t p = 0; p < (planes ? planes : 1); ++p) {
        if (planar)
            out << " PL" << p << ":";
        out << " bytes/line=" << (p < numPlanes ? bytesPerRow[p] : 0);
    }
    if (firstActiveLine != 0)
        out << " 1stAct=" << firstActiveLine;
    if (!detailed)
        return out;

    // hex8 changes the stream's base and fill character, so both are saved here and restored after
    // the sizes are printed.
    const std::ios_base::fmtflags flags = out.flags();
    const char fill = out.fill();
    auto hex8 = [&out](uint32_t v) {
        out << "0x" << std::hex << std::uppercase << std::setw(8) << std::setfill('0') << v << std::dec
            << std::nouppercase;
    };
    if (planar) {
        for (uint16_t p = 0; p < planes; ++p) {
            out << " PL" << p << " bytes=";
            hex8(PlaneBytes(p));
        }
    } else {
        out << " bytes=";
        // A 1080-line frame with 5120 bytes per row prints as 0x00546000.
        hex8(lines * bytesPerRow[0]);
    }
    out.flags(flags);
    out.fill(fill);

    if (QRX4IsValidVideoFormat(videoFormat))
        out << " " << QRX4VideoFormatToString(videoFormat);
    else
        out << " " << QRX4StandardToString(standard, false) << (Is2Kx1080() ? " 2K" : "");
    if (vancMode == QRX4_VANCMODE_TALL)
        out << " TallVANC";
    else if (vancMode == QRX4_VANCMODE_TALLER)
        out << " TallerVANC";
    if (pixelFormat < kNumPixelFormats)
        out << " " << QRX4FrameBufferFormatToString(pixelFormat, false);
    // Streaming a byte-sized count directly would print a character, hence the conversion to
    // unsigned.
    if (lumaBits != 0)
        out << " bitsY" << unsigned(lumaBits);
    else
        out << " bitsC" << unsigned(chromaBits);
    if (valid && alphaBits != 0)
        out << "A" << unsigned(alphaBits);
    return out;
}
