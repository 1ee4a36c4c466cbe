/*
 * Works out where the ancillary data regions lie inside a frame buffer. Registers hold the
 * distance of a region from the end of the frame; GetAncRegionOffsetFromBottom reads one of them,
 * or the largest for the whole area. GetAncRegionOffsetAndSize gathers the distances, sorts them
 * to derive lengths, and turns the answer into an offset from the start of the frame. Nothing is
 * kept between calls, so the answer follows the registers as they are at that moment.
 */
#include <cstdio>
#include <map>

#include "vyxbase/vyxlog.h"
#include "vyxqrx4/src/card/qrx4card.h"
#include "vyxqrx4/src/registers/qrx4ancblocks.h"
#include "vyxqrx4/src/registers/qrx4registerlog.h"
#include "vyxqrx4/src/vocab/qrx4channelutils.h"

VYX_LOG_FILE("qrx4ancregions");

using QRX4AncBlocks::HasMonitorRegions;

bool CQRX4Card::GetAncRegionOffsetFromBottom(uint32_t& outOffsetFromBottom, QRX4AncRegion region) {
    outOffsetFromBottom = 0;
    if (!IsFeatureSupported(20))
        return false;
    // Drivers before 15.3 know no monitor offsets; a version that cannot be
    // read (all four 0) is taken as a current one.
    uint16_t major = 0, minor = 0, point = 0, build = 0;
    GetDriverVersionComponents(major, minor, point, build);
    // Minor only counts within major 15: 15.3 and 16.0 pass, 15.2 does not.
    const bool monitors = major > 15 || (major == 15 && minor >= 3) || (!major && !minor && !point && !build);
    uint32_t value = 0;
    switch (region) {
    case QRX4_AncRgn_Field1:
    case QRX4_AncRgn_Field2:
    case QRX4_AncRgn_MonField1:
    case QRX4_AncRgn_MonField2: {
        // Indexed by the region's own value, so the order here must match the enumeration from
        // Field1 to MonField2.
        static const uint32_t kRegisters[] = {kVRegAncField1Offset, kVRegAncField2Offset, kVRegMonAncField1Offset,
                                              kVRegMonAncField2Offset};
        if (region >= QRX4_AncRgn_MonField1 && !monitors)
            return false;
        if (!ReadRegister(kRegisters[region], value))
            return false;
        outOffsetFromBottom = value;
        return value != 0;
    }
    // The whole area begins at the region farthest from the bottom, hence the maximum. A register
    // that cannot be read is skipped instead of failing the call; false means that no nonzero
    // distance was found.
    case QRX4_AncRgn_All: {
        uint32_t largest = 0;
        if (ReadRegister(kVRegAncField1Offset, value) && value > largest)
            largest = value;
        if (ReadRegister(kVRegAncField2Offset, value) && value > largest)
            largest = value;
        if (monitors && HasMonitorRegions(GetDeviceID())) {
            if (ReadRegister(kVRegMonAncField1Offset, value) && value > largest)
                largest = value;
            if (ReadRegister(kVRegMonAncField2Offset, value) && value > largest)
                largest = value;
        }
        outOffsetFromBottom = largest;
        return largest > 0;
    }
    default:
        return false;
    }
}

bool CQRX4Card::GetAncRegionOffsetAndSize(uint32_t& outOffset, uint32_t& outSize, QRX4AncRegion region) {
    outOffset = 0;
    outSize = 0;
    if (!IsFeatureSupported(20) || (region > QRX4_AncRgn_MonField2 && region != QRX4_AncRgn_All))
        return false;
    uint32_t code = 0;
    if (!GetFrameBufferSizeCode(0, code))
        return false;
    const uint32_t frameBytes = QRX4FramesizeToByteCount(static_cast<QRX4Framesize>(code));

    // An offset belongs to the lowest region that has it; a region's size
    // runs down to the next smaller offset.
    std::map<uint32_t, uint32_t> offsetOf;  // region -> offset from the bottom
    std::map<uint32_t, uint32_t> ownerOf;   // offset -> region
    for (uint32_t r = QRX4_AncRgn_Field1; r <= QRX4_AncRgn_MonField2; ++r) {
        uint32_t d = 0;
        if (GetAncRegionOffsetFromBottom(d, static_cast<QRX4AncRegion>(r))) {
            offsetOf[r] = d;
            // emplace keeps an entry that is already there. As regions are visited in ascending
            // order, the lowest one stays the owner; plain assignment would hand the offset to the
            // highest.
            ownerOf.emplace(d, r);
        }
    }
    if (ownerOf.empty())
        return false;
    std::map<uint32_t, uint32_t> sizeOf;
    for (const auto& entry : offsetOf) {
        const uint32_t r = entry.first, d = entry.second;
        const auto owner = ownerOf.find(d);
        // A region that shares an offset gets a warning and no size, so asking for it fails at the
        // final lookup, while the owner is still answered.
        if (owner->second != r) {
            char offset[16];
            std::snprintf(offset, sizeof offset, "0x%08X", d);
            VYX_LOG(AncGeneric, Warning,
                    QRX4CardLogPrefix(this, "CQRX4Card::GetAncRegionOffsetAndSize") +
                        QRX4AncRegionToString(static_cast<QRX4AncRegion>(r)) + " and " +
                        QRX4AncRegionToString(static_cast<QRX4AncRegion>(owner->second)) + " using same offset " +
                        offset);
            continue;
        }
        // With distances 0x4000 and 0x2000, the first region is 0x4000 - 0x2000 = 0x2000 bytes
        // long, and the second, having no smaller neighbour, takes all of its 0x2000 bytes down to
        // the end of the frame.
        sizeOf[r] = owner == ownerOf.begin() ? d : d - std::prev(owner)->first;
    }

    if (region == QRX4_AncRgn_All) {
        // Regions reaching past the start of the frame would wrap the offset.
        const uint32_t largest = ownerOf.rbegin()->first;
        if (largest > frameBytes)
            return false;
        outOffset = frameBytes - largest;
        outSize = largest;
        return true;
    }
    const auto found = offsetOf.find(region);
    const auto size = sizeOf.find(region);
    if (found == offsetOf.end() || found->second > frameBytes || size == sizeOf.end())
        return false;
    outOffset = frameBytes - found->second;
    outSize = size->second;
    return outOffset != 0 && outSize != 0;
}
