/*
 * Turns the separate fields that describe a channel's picture into a single video format number.
 * The standard picks the route: the 1080-line and larger standards search a table by frame rate
 * and then choose a cell by geometry, while the smaller ones need just a short switch. Both table
 * searches return false for a rate without a row, and the entry function passes that on with the
 * format still at 0.
 */
#include "vyxqrx4/src/vocab/qrx4videoformatfromparts.h"

namespace {

// A cell of a table row; b is the quad-mode (square-division) choice where the
// cell has two formats, else equal to a.
struct Pick {
    uint16_t a;
    uint16_t b;
    // For a {209, 95} cell, quad mode off gives 209 and on gives 95; both are UHDsf30.
    uint16_t Get(bool quadMode) const { return quadMode ? b : a; }
};

// The full-height 2K geometry and its two taller VANC variants count alike, so turning VANC on
// does not change the format found.
bool IsG2K(QRX4FrameGeometry g) {
    return g == QRX4_FG_2048x1114 || g == QRX4_FG_2048x1080 || g == QRX4_FG_2048x1112;
}

// One frame rate of the interlaced-type standards. The rate is that of the register field, so the
// link B cells name formats of twice that rate: the row for rate 5 (25.00) holds 119 and 18, which
// are 2Kp50b and 1080p50b.
struct InterlacedRow {
    uint16_t rate;
    uint16_t linkBOn2K;     // link B on geometry 2048x1080
    uint16_t linkB;         // link B elsewhere
    Pick geometry16;
    Pick geometry17;
    uint16_t g2k;           // 0: as otherwise
    uint16_t psf;           // otherwise, progressive picture
    uint16_t interlaced;    // otherwise
};

// Where a rate lacks one kind of format, the cell repeats its neighbour: at 24.00 (rate 6) both
// last cells are 7, 1080sf24, and both link B cells are 118.
const InterlacedRow kInterlaced[] = {
    {3, 121, 20, {209, 95}, {259, 99}, 0, 30, 3},
    {4, 120, 19, {208, 94}, {258, 98}, 0, 29, 2},
    {5, 119, 18, {202, 82}, {252, 88}, 27, 28, 1},
    {6, 118, 118, {201, 81}, {251, 87}, 16, 7, 7},
    {7, 117, 117, {200, 80}, {250, 86}, 15, 6, 6},
};

// One frame rate of the progressive standards, with a cell for each geometry group. Link B and the
// progressive flag play no part here.
struct ProgressiveRow {
    uint16_t rate;
    Pick geometry16;
    Pick geometry17;
    uint16_t g2k;
    uint16_t geometry18;
    uint16_t geometry19;
    uint16_t otherwise;
};

// 0 in a cell other than geometry 17 means "true with format 0" (120 and 119.88).
const ProgressiveRow kProgressive[] = {
    {1, {212, 102}, {264, 105}, 110, 357, 409, 25},
    {2, {211, 101}, {263, 104}, 111, 356, 408, 24},
    {3, {207, 93}, {257, 97}, 113, 354, 404, 9},
    {4, {206, 92}, {256, 96}, 112, 353, 403, 8},
    {5, {205, 85}, {255, 91}, 26, 352, 402, 10},
    {6, {204, 84}, {254, 90}, 14, 351, 401, 12},
    {7, {203, 83}, {253, 89}, 13, 350, 400, 11},
    {8, {210, 100}, {262, 103}, 114, 355, 407, 23},
    {9, {116, 116}, {261, 107}, 116, 116, 406, 116},
    {10, {115, 115}, {260, 106}, 115, 115, 405, 115},
    {11, {0, 0}, {266, 109}, 0, 0, 0, 0},
    {12, {0, 0}, {265, 108}, 0, 0, 0, 0},
};

// Finds the row by rate, then tests the cells in a fixed order. A rate outside 3 to 7 returns
// false and leaves out untouched.
bool FromInterlaced(uint16_t& out, QRX4FrameRate rate, QRX4FrameGeometry geometry, bool linkB, bool psf,
                    bool quadMode) {
    for (const InterlacedRow& row : kInterlaced) {
        if (row.rate != rate)
            continue;
        // Link B is tested before geometry, so with it set a quad geometry still gets a link B
        // format and quadMode is ignored.
        if (linkB)
            out = geometry == QRX4_FG_2048x1080 ? row.linkBOn2K : row.linkB;
        else if (geometry == QRX4_FG_4x1920x1080)
            out = row.geometry16.Get(quadMode);
        else if (geometry == QRX4_FG_4x2048x1080)
            out = row.geometry17.Get(quadMode);
        else if (IsG2K(geometry) && row.g2k != 0)
            out = row.g2k;
        else
            out = psf ? row.psf : row.interlaced;
        return true;
    }
    return false;
}

// Same search for the progressive standards. At rate 1 (60.00) geometry 4x1920x1080 gives 212 or,
// in quad mode, 102; plain 1920x1080 gives 25.
bool FromProgressive(uint16_t& out, QRX4FrameRate rate, QRX4FrameGeometry geometry, bool quadMode) {
    for (const ProgressiveRow& row : kProgressive) {
        if (row.rate != rate)
            continue;
        if (geometry == QRX4_FG_4x1920x1080)
            out = row.geometry16.Get(quadMode);
        else if (geometry == QRX4_FG_4x2048x1080)
            out = row.geometry17.Get(quadMode);
        else if (IsG2K(geometry))
            out = row.g2k;
        else if (geometry == QRX4_FG_4x3840x2160)
            out = row.geometry18;
        else if (geometry == QRX4_FG_4x4096x2160)
            out = row.geometry19;
        else
            out = row.otherwise;
        return true;
    }
    return false;
}

}  // namespace

bool QRX4VideoFormatFromParts(QRX4VideoFormat* format, QRX4FrameRate rate, QRX4FrameGeometry geometry,
                              QRX4Standard standard, uint32_t linkBMode, uint8_t progressivePicture,
                              uint8_t quadMode) {
    if (format == nullptr)
        return false;
    *format = QRX4_FORMAT_UNKNOWN;
    const bool psf = progressivePicture != 0;
    uint16_t result = 0;
    switch (standard) {
    case QRX4_STANDARD_1080:
    case QRX4_STANDARD_3840i:
    case QRX4_STANDARD_4096i:
        if (!FromInterlaced(result, rate, geometry, linkBMode != 0, psf, quadMode != 0))
            return false;
        break;
    case QRX4_STANDARD_720:
        // For 720 lines the rate alone decides; geometry, link B, progressive flag and quad mode
        // are not looked at.
        switch (rate) {
        case QRX4_FRAMERATE_6000: result = 5; break;
        case QRX4_FRAMERATE_5994: result = 4; break;
        case QRX4_FRAMERATE_2500: result = 22; break;
        case QRX4_FRAMERATE_2398: result = 21; break;
        case QRX4_FRAMERATE_5000: result = 17; break;
        default: return false;
        }
        break;
    case QRX4_STANDARD_525:
        switch (rate) {
        // The progressive flag matters at 29.97 alone, where it separates 525sf29.97 (36) from
        // 525i59.94 (32).
        case QRX4_FRAMERATE_2997: result = psf ? 36 : 32; break;
        case QRX4_FRAMERATE_2400: result = 35; break;
        case QRX4_FRAMERATE_2398: result = 34; break;
        default: return false;
        }
        break;
    case QRX4_STANDARD_625:
        result = psf ? 37 : 33;  // whatever the rate
        break;
    case QRX4_STANDARD_1080p:
    case QRX4_STANDARD_3840x2160p:
    case QRX4_STANDARD_4096x2160p:
    case QRX4_STANDARD_3840HFR:
    case QRX4_STANDARD_4096HFR:
    case QRX4_STANDARD_7680:
    case QRX4_STANDARD_8192:
        if (!FromProgressive(result, rate, geometry, quadMode != 0))
            return false;
        break;
    case QRX4_STANDARD_2K:
        switch (rate) {
        case QRX4_FRAMERATE_2500: result = 68; break;
        case QRX4_FRAMERATE_2400: result = 67; break;
        case QRX4_FRAMERATE_2398: result = 66; break;
        case QRX4_FRAMERATE_1500: result = 65; break;
        case QRX4_FRAMERATE_1498: result = 64; break;
        default: return false;
        }
        break;
    // The two 2Kx1080 standards also land here: 2K pictures are recognised by geometry under the
    // 1080 and 1080p standards instead.
    default:
        return false;
    }
    *format = static_cast<QRX4VideoFormat>(result);
    return true;
}
