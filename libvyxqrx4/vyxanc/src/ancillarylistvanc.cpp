// A list into the VANC rows of a host frame buffer.
#include "vyxanc/src/ancillarylist.h"

#include <cstring>
#include <ostream>
#include <set>

#include "vyxanc/src/ancdebug.h"
#include "vyxqrx4/src/vocab/qrx4bytebuffer.h"
#include "vyxqrx4/src/vocab/qrx4formatdescriptor.h"
#include "vyxqrx4/src/vocab/qrx4rowpacking.h"

namespace {

// Passed with each report and to the IsActive checks in this method, so reporting and the guards
// that build its text use the same unit.
const uint32_t kUnit = VYX_DebugUnit_VYXAncList;
const uint16_t kFillSample = 0x040;
const size_t kSampleGroup = 12;

// Either the video format range or the standard is enough, so a descriptor with only one of them
// set to an SD value still takes the SD layout.
bool IsStandardDefinition(const QRX4FormatDescriptor& format)
{
    return (format.videoFormat >= QRX4_FORMAT_525i59_94 && format.videoFormat <= QRX4_FORMAT_625sf25) ||
           format.standard == QRX4_STANDARD_525 || format.standard == QRX4_STANDARD_625;
}

// At least 12 samples, in whole groups of 12.
void AppendFill(std::vector<uint16_t>& samples)
{
    // Fourteen samples grow to 24, twelve stay twelve, and an empty vector becomes twelve fill
    // samples.
    while (samples.size() < kSampleGroup || samples.size() % kSampleGroup)
        samples.push_back(kFillSample);
}

// The row's bytes when the whole row lies inside the frame buffer, else null.
uint8_t* RowBytes(QRX4ByteBuffer& frame, const QRX4FormatDescriptor& format, uint32_t row)
{
    uint8_t* base = static_cast<uint8_t*>(frame.GetHostPointer());
    uint8_t* address = static_cast<uint8_t*>(format.GetWriteableRowAddress(base, row, 0));
    // An address below the base must be refused here, because the unsigned difference taken next
    // would turn it into a huge offset.
    if (!address || address < base)
        return nullptr;
    // Summed in 64 bits so that a large offset plus the row length cannot wrap and pass the size
    // test.
    const uint64_t end = uint64_t(address - base) + format.bytesPerRow[0];
    return end <= frame.GetByteCount() ? address : nullptr;
}

std::string Printed(const VYXAncillaryList& list)
{
    std::ostringstream text;
    list.Print(text, true);
    return text.str();
}

}  // namespace

// Works in two passes: digital VANC packets are placed row by row, then raw packets take rows the
// first pass left alone. One packet's failure does not stop the others; each outcome goes into the
// written or failed list, and these two lists decide the reports and the status.
VYXStatus VYXAncillaryList::GetVANCTransmitData(QRX4ByteBuffer& frameBuffer, const QRX4FormatDescriptor& format)
{
#define LIST_METHOD "VYXAncillaryList::GetVANCTransmitData: "
    if (!frameBuffer.IsAllocated()) {
        ANC_REPORT_AFTER(kUnit, VYX_DebugSeverity_Error, LIST_METHOD, "VYX_STATUS_NULL: null frame buffer");
        return VYX_STATUS_NULL;
    }
    // The descriptor and pixel format are checked before the empty-list test, so an empty list
    // with a bad format still returns an error.
    if (!format.lines || !format.pixelsPerLine || !format.numPlanes || !format.bytesPerRow[0] || !format.lumaBits) {
        ANC_REPORT_AFTER(kUnit, VYX_DebugSeverity_Error, LIST_METHOD, "VYX_STATUS_BAD_PARAM: Invalid format descriptor");
        return VYX_STATUS_BAD_PARAM;
    }
    if (!format.firstActiveLine) {
        ANC_REPORT_AFTER(kUnit, VYX_DebugSeverity_Error, LIST_METHOD, "VYX_STATUS_BAD_PARAM: Not a VANC geometry");
        return VYX_STATUS_BAD_PARAM;
    }
    const bool tenBit = format.pixelFormat == QRX4_FBF_10BIT_YCBCR;
    if (!tenBit && format.pixelFormat != QRX4_FBF_8BIT_YCBCR) {
        // Guarded so that the format text is built only while the unit is active.
        if (VYXDebug::IsActive(kUnit)) {
            std::ostringstream text;
            format.Print(text, true);
            ANC_REPORT_AFTER(kUnit, VYX_DebugSeverity_Error, LIST_METHOD,
                             "VYX_STATUS_UNSUPPORTED: unsupported pixel format: " << text.str());
        }
        return VYX_STATUS_UNSUPPORTED;
    }
    if (IsEmpty()) {
        ANC_REPORT_AFTER(kUnit, VYX_DebugSeverity_Warning, LIST_METHOD, "List is empty");
        return VYX_STATUS_SUCCESS;
    }
    SortListByLocation();
    const bool sd = IsStandardDefinition(format);
    const uint32_t rowBytes = format.bytesPerRow[0];
    // Two samples per pixel, one luma and one chroma: 1920 pixels give 3840 samples.
    const size_t rowSamples = 2 * size_t(format.pixelsPerLine);
    std::set<uint32_t> writtenRows;
    VYXAncillaryList written;
    VYXAncillaryList failed;

    // Only rows above the first active line are visited, and the second bound keeps the walk
    // inside the raster.
    for (uint32_t row = 0; row < format.firstActiveLine && row < format.lines; ++row) {
        uint32_t smpteLine = 0;
        bool field2 = false;
        format.GetSMPTELineNumber(row, smpteLine, field2);
        for (VYXAncillaryData* packet : fPackets) {
            if (!packet->IsDigital() || !packet->IsVanc() || packet->GetLocationLineNumber() != smpteLine)
                continue;
            // Such a packet enters neither list, so it has no effect on the returned status.
            if (packet->GetLocationDataChannel() > VYXAncDataChannel_Y) {
                if (VYXDebug::IsActive(kUnit)) {
                    std::ostringstream where;
                    where << packet->GetDataLocation();
                    ANC_REPORT_AFTER(kUnit, VYX_DebugSeverity_Warning, LIST_METHOD,
                                     "Skipped packet with invalid data channel " << where.str());
                }
                continue;
            }
            const bool luma = packet->IsLumaChannel();
            std::vector<uint16_t> words;
            bool placed = packet->GenerateTransmitData(words) >= 0;
            // A packet goes in whole or not at all: nothing past its row.
            const size_t span = sd ? words.size() : 2 * words.size();
            if (placed && !tenBit) {
                uint8_t* bytes = RowBytes(frameBuffer, format, row);
                placed = bytes && span <= rowBytes;
                // In HD, chroma takes the even bytes and luma the odd ones, so word 3 lands in
                // byte 6 or 7; in SD it lands in byte 3. The cast keeps the low 8 bits, dropping
                // the two parity bits: 0x161 is stored as 0x61. Testing placed in the loop
                // condition keeps a failed check from writing anything.
                for (size_t i = 0; placed && i < words.size(); ++i)
                    bytes[sd ? i : 2 * i + (luma ? 1 : 0)] = uint8_t(words[i]);
            } else if (placed && sd) {
                // Filled before the size test, so it is the padded length that must fit the row.
                AppendFill(words);
                placed = words.size() <= rowSamples && QRX4PackLine10BitYUV(words, frameBuffer, format, uint16_t(row));
            } else if (placed) {
                std::vector<uint16_t> samples;
                // The row is read back first because the packet replaces samples of one channel
                // only; packing its words alone would lose the other channel. The last test keeps
                // the indexes below inside what was really unpacked.
                placed = span <= rowSamples && QRX4UnpackLine10BitYUV(samples, frameBuffer, format, uint16_t(row)) &&
                         span <= samples.size();
                for (size_t i = 0; placed && i < words.size(); ++i)
                    samples[2 * i + (luma ? 1 : 0)] = uint16_t(words[i] & 0x3FF);
                if (placed) {
                    // The merged row is rounded up before packing: 2560 samples would become 2568.
                    AppendFill(samples);
                    placed = QRX4PackLine10BitYUV(samples, frameBuffer, format, uint16_t(row));
                }
            }
            if (placed) {
                writtenRows.insert(row);
                written.AddAncillaryData(packet);
            } else {
                failed.AddAncillaryData(packet);
            }
        }
    }

    // Raw packets come second because they fill a row from its start; a row already in writtenRows
    // is refused, so digital packets win and, of two raw packets for one row, the first in the
    // list stays. Without an SD format every raw packet is counted as failed.
    for (VYXAncillaryData* packet : fPackets) {
        if (!packet->IsRaw())
            continue;
        int32_t row = -1;
        // The sign of row is tested before the cast to unsigned, and the order of the terms
        // matters: row is looked up before it is used.
        bool placed = sd && format.GetLineOffsetFromSMPTELine(packet->GetLocationLineNumber(), row) && row >= 0 &&
                      !writtenRows.count(uint32_t(row));
        if (placed && !tenBit) {
            uint8_t* bytes = RowBytes(frameBuffer, format, uint32_t(row));
            placed = bytes && packet->GetDC() <= rowBytes;
            // A raw packet without data skips the copy but still counts as written and claims its
            // row.
            if (placed && packet->GetDC())
                std::memcpy(bytes, packet->GetPayloadData(), packet->GetDC());
        } else if (placed) {
            std::vector<uint16_t> words;
            placed = packet->GenerateTransmitData(words) >= 0 && words.size() <= rowSamples &&
                     QRX4PackLine10BitYUV(words, frameBuffer, format, uint16_t(row));
        }
        if (placed) {
            writtenRows.insert(uint32_t(row));
            written.AddAncillaryData(packet);
        } else {
            failed.AddAncillaryData(packet);
        }
    }
    if (!failed.IsEmpty())
        ANC_REPORT_AFTER(kUnit, VYX_DebugSeverity_Warning, LIST_METHOD, "FAILURES: " << Printed(failed));
    if (!written.IsEmpty())
        ANC_REPORT_AFTER(kUnit, VYX_DebugSeverity_Debug, LIST_METHOD, "SUCCESSES: " << Printed(written));
    // Failure is returned only when nothing was written and at least one packet failed. A partial
    // result is a success, as is a list in which no packet matched a row.
    return written.IsEmpty() && !failed.IsEmpty() ? VYX_STATUS_FAIL : VYX_STATUS_SUCCESS;
#undef LIST_METHOD
}
