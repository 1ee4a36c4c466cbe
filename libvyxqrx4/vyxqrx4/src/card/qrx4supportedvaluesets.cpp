/*
 * Builds sets of supported values by trying each candidate number against the device tables.
 * Standards, geometries and frame rates have no table query of their own here: they are derived
 * from the video format set, and the set merges the duplicates. Additions go through Insert, which
 * turns running out of memory into an empty set and a false result.
 */
#include "vyxqrx4/src/card/qrx4supportedvaluesets.h"

#include <new>

#include "vyxqrx4/src/devices/qrx4supportedsets.h"
#include "vyxqrx4/src/vocab/qrx4videoutils.h"

namespace {

const uint32_t kLastVideoFormat = 414;
const uint32_t kKindSDI = 1, kKindHDMI = 2, kKindAnalog = 4, kKindAll = 255;

// The formats any model may have, for "no particular model".
bool InGenericRange(uint32_t f) {
    // The gaps, such as 0, 31 and 38 to 63, are numbers left out of the generic answer.
    return (f >= 1 && f <= 30) || (f >= 32 && f <= 37) || (f >= 64 && f <= 68) || (f >= 80 && f <= 121) ||
           (f >= 200 && f <= 307) || (f >= 350 && f <= 360) || (f >= 400 && f <= 414);
}

// Inserting a value that is already present succeeds. On failure the partial set is dropped, so a
// caller cannot take it for a complete one.
bool Insert(QRX4ValueSet& set, uint32_t value) {
    try {
        set.insert(value);
        return true;
    } catch (const std::bad_alloc&) {
        set.clear();
        return false;
    }
}

// Combinations such as 3 are refused; 255 works as "all" because it contains the bits of the three
// kinds.
bool ValidMask(uint32_t mask) { return mask == kKindSDI || mask == kKindHDMI || mask == kKindAnalog || mask == kKindAll; }

}  // namespace

bool QRX4GetSupportedVideoFormats(QRX4DeviceID id, QRX4ValueSet& outSet) {
    outSet.clear();
    for (uint32_t f = 0; f <= kLastVideoFormat; ++f) {
        const bool take = id == DEVICE_ID_NOTFOUND ? InGenericRange(f)
                                                   : QRX4DeviceSupportsVideoFormat(id, QRX4VideoFormat(f));
        if (take && !Insert(outSet, f))
            return false;
    }
    return true;
}

bool QRX4GetSupportedStandards(QRX4DeviceID id, QRX4ValueSet& outSet) {
    QRX4ValueSet formats;
    // If this fails, formats is empty, so the loop adds nothing and the caller gets an empty set
    // with false.
    const bool ok = QRX4GetSupportedVideoFormats(id, formats);
    outSet.clear();
    for (uint32_t f : formats) {
        const uint32_t s = QRX4VideoFormatToStandard(QRX4VideoFormat(f));
        if (s < QRX4_STANDARD_INVALID && !Insert(outSet, s))
            return false;
    }
    return ok;
}

// Unlike the format, source and destination builders, this one has no branch for
// DEVICE_ID_NOTFOUND; the ID goes to the table query as it is.
bool QRX4GetSupportedPixelFormats(QRX4DeviceID id, QRX4ValueSet& outSet) {
    outSet.clear();
    for (uint32_t f = 0; f < 32; ++f)
        if (QRX4DeviceSupportsPixelFormat(id, QRX4FrameBufferFormat(f)) && !Insert(outSet, f))
            return false;
    return true;
}

bool QRX4GetSupportedGeometries(QRX4DeviceID id, QRX4ValueSet& outSet) {
    QRX4ValueSet formats;
    const bool ok = QRX4GetSupportedVideoFormats(id, formats);
    outSet.clear();
    for (uint32_t f : formats) {
        const QRX4FrameGeometry g = QRX4VideoFormatToFrameGeometry(QRX4VideoFormat(f));
        if (g >= QRX4_FG_INVALID)
            continue;
        // One format brings in the whole family of its geometry, so the result can hold geometries
        // that no listed format maps to directly.
        for (QRX4FrameGeometry member : QRX4FrameGeometryFamily(g))
            if (!Insert(outSet, member))
                return false;
    }
    return ok;
}

bool QRX4GetSupportedFrameRates(QRX4DeviceID id, QRX4ValueSet& outSet) {
    QRX4ValueSet formats;
    const bool ok = QRX4GetSupportedVideoFormats(id, formats);
    outSet.clear();
    for (uint32_t f : formats) {
        const uint32_t r = QRX4VideoFormatToFrameRate(QRX4VideoFormat(f));
        // Rates outside 1 to 18, including 0, are dropped.
        if (r >= 1 && r <= 18 && !Insert(outSet, r))
            return false;
    }
    return ok;
}

bool QRX4GetSupportedInputSources(QRX4DeviceID id, QRX4ValueSet& outSet, uint32_t kindMask) {
    outSet.clear();
    if (!ValidMask(kindMask))
        return false;
    for (uint32_t s = 0; s <= 12; ++s) {
        if (id != DEVICE_ID_NOTFOUND && !QRX4DeviceSupportsInputSource(id, QRX4InputSource(s)))
            continue;
        // Source 0 is analog, 1 to 4 are HDMI and 5 to 12 are SDI. Mask 2 without a particular
        // model gives 1, 2, 3 and 4.
        const bool take = (s >= 5 && (kindMask & kKindSDI)) || (s >= 1 && s <= 4 && (kindMask & kKindHDMI)) ||
                          (s == 0 && (kindMask & kKindAnalog));
        if (take && !Insert(outSet, s))
            return false;
    }
    return true;
}

bool QRX4GetSupportedOutputDestinations(QRX4DeviceID id, QRX4ValueSet& outSet, uint32_t kindMask) {
    outSet.clear();
    if (!ValidMask(kindMask))
        return false;
    for (uint32_t d = 0; d <= 9; ++d) {
        if (id != DEVICE_ID_NOTFOUND && !QRX4DeviceSupportsOutputDest(id, QRX4OutputDestination(d)))
            continue;
        // The numbering differs from the sources: 0 is analog, 1 is HDMI and 2 to 9 are SDI.
        const bool take = (d >= 2 && (kindMask & kKindSDI)) || (d == 1 && (kindMask & kKindHDMI)) ||
                          (d == 0 && (kindMask & kKindAnalog));
        if (take && !Insert(outSet, d))
            return false;
    }
    return true;
}
