/*
 * Converts a frame's ancillary data between plain byte packets and the RTP form of ST 2110 video.
 * On transmit, the field buffers are decoded into a packet list, payload identifiers and time
 * codes the client left out are added, and the list is written back as RTP. On receive, the
 * decoded list supplies the channel's identifier registers and the frame stamp's time codes, and
 * is then written back with GetTransmitData. Each direction has a form taking a transfer message
 * and a form taking two bare buffers. A conversion returns false when the channel's frame rate or
 * standard can't be read.
 */
#include "vyxqrx4/src/card/qrx4card.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <sstream>
#include <string>

#include "vyxanc/src/ancillarydata_timecode_atc.h"
#include "vyxanc/src/ancillarylist.h"
#include "vyxbase/vyxlog.h"
#include "vyxbase/vyxtimebase.h"
#include "vyxbase/vyxtimecode.h"
#include "vyxqrx4/src/audio/qrx4aclog.h"
#include "vyxqrx4/src/devices/qrx4featurenumbers.h"
#include "vyxqrx4/src/driver/records/qrx4autocirculatetransfermessage.h"
#include "vyxqrx4/src/driver/records/qrx4framestampmessage.h"
#include "vyxqrx4/src/registers/qrx4ancblocks.h"
#include "vyxqrx4/src/registers/qrx4registertables.h"
#include "vyxqrx4/src/vocab/qrx4bytebuffer.h"
#include "vyxqrx4/src/vocab/qrx4channelutils.h"
#include "vyxqrx4/src/vocab/qrx4rp188.h"
#include "vyxqrx4/src/vocab/qrx4smptelinenumber.h"
#include "vyxqrx4/src/vocab/qrx4videoutils.h"

VYX_LOG_FILE("qrx4s2110anc");

namespace {

const uint8_t kVPIDDID = 0x41;
const uint8_t kVPIDSID = 0x01;
const uint32_t kVPIDBytes = 4;
// Bit positions in the SDI receiver status register, used both to build the mask and as the shift:
// bit 20 gives mask 0x100000.
const uint32_t kLinkAVPIDValidBit = 20;
const uint32_t kLinkBVPIDValidBit = 21;
// The transfer status's first driver word must equal this before the transmit side allows multiple
// RTP packets.
const uint32_t kMultiRTPTransferStatus = 7;

// Lines that carry the payload identifier, by standard; 0 = that field has none.
struct VPIDLines {
    uint16_t field1;
    uint16_t field2;
};
// Indexed directly by QRX4Standard, so the rows must keep the enum's order. InsertTimecodePackets
// reads field2 as well, to place the second field's time code.
const VPIDLines kVPIDLines[] = {
    {10, 572},  // 1080
    {10, 0},    // 720
    {13, 276},  // 525
    {9, 322},   // 625
    {10, 0},    // 1080p
    {10, 0},    // 2K
    {10, 0},    // 2Kx1080p
    {10, 572},  // 2Kx1080i
    {10, 0},    // 3840x2160p
    {10, 0},    // 4096x2160p
    {10, 0},    // 3840HFR
    {10, 0},    // 4096HFR
};
const uint32_t kVPIDLineStandards = sizeof kVPIDLines / sizeof kVPIDLines[0];

// Time base and time-code format of each frame rate, indexed by QRX4FrameRate.
struct RateRow {
    VYXFrameRateId timeBase;
    // Used on receive only, when a time code's text is turned into RP188 words.
    QRX4TimecodeFormat format;
};
// The assertion below checks the number of rows but not their order, so a new rate needs its row
// at the matching position.
const RateRow kRates[] = {
    {VYX_FrameRate_Unknown, QRX4_TCFORMAT_UNKNOWN},  // unknown: refused before use
    {VYX_FrameRate_6000, QRX4_TCFORMAT_60FPS},
    {VYX_FrameRate_5994, QRX4_TCFORMAT_30FPS},
    {VYX_FrameRate_3000, QRX4_TCFORMAT_30FPS},
    {VYX_FrameRate_2997, QRX4_TCFORMAT_30FPS},
    {VYX_FrameRate_2500, QRX4_TCFORMAT_25FPS},
    {VYX_FrameRate_2400, QRX4_TCFORMAT_24FPS},
    {VYX_FrameRate_2398, QRX4_TCFORMAT_24FPS},
    {VYX_FrameRate_5000, QRX4_TCFORMAT_50FPS},
    {VYX_FrameRate_4800, QRX4_TCFORMAT_48FPS},
    {VYX_FrameRate_4795, QRX4_TCFORMAT_48FPS},
    {VYX_FrameRate_12000, QRX4_TCFORMAT_60FPS},
    {VYX_FrameRate_11988, QRX4_TCFORMAT_60FPS},
    {VYX_FrameRate_1500, QRX4_TCFORMAT_30FPS},
    {VYX_FrameRate_1498, QRX4_TCFORMAT_30FPS},
    {VYX_FrameRate_1900, QRX4_TCFORMAT_UNKNOWN},
    {VYX_FrameRate_1898, QRX4_TCFORMAT_UNKNOWN},
    {VYX_FrameRate_1800, QRX4_TCFORMAT_UNKNOWN},
    {VYX_FrameRate_1798, QRX4_TCFORMAT_UNKNOWN},
};
static_assert(sizeof kRates / sizeof kRates[0] == QRX4_FRAMERATE_END, "a row per frame rate");

// What a conversion needs to know of the channel's video.
struct ChannelVideo {
    QRX4FrameRate rate = QRX4_FRAMERATE_UNKNOWN;
    QRX4Standard standard = QRX4_STANDARD_INVALID;
    bool progressive = false;
    // Last line belonging to field 1. The list writers take it to decide which field a packet goes
    // to.
    uint32_t field1LastLine = 0;
};

// Fills out only when both reads succeed. The rate test is what keeps later kRates[video.rate]
// look-ups in range. The standard is only known to be below QRX4_STANDARD_INVALID, which may still
// lie past the end of kVPIDLines, so users of that table check again.
bool ReadChannelVideo(CQRX4Card& card, uint32_t channel, ChannelVideo& out) {
    QRX4FrameRate rate = QRX4_FRAMERATE_UNKNOWN;
    QRX4Standard standard = QRX4_STANDARD_INVALID;
    if (!card.GetFrameRate(rate, channel) || rate == QRX4_FRAMERATE_UNKNOWN || rate >= QRX4_FRAMERATE_END)
        return false;
    if (!card.GetStandard(standard, channel) || standard >= QRX4_STANDARD_INVALID)
        return false;
    out.rate = rate;
    out.standard = standard;
    out.progressive = QRX4StandardIsProgressive(standard);
    // The line table runs in frame order, and 525 begins with field 2.
    const QRX4SmpteLineNumber lines(standard);
    // GetLastLine is asked by position in the frame: 0 when field 1 leads, 1 when it follows, as
    // in 525.
    out.field1LastLine = lines.GetLastLine(lines.field1IsFirst ? 0 : 1);
    return true;
}

// kNotUsed makes the insertion skip an index; the others select the packet's DBB1 payload type.
enum TimecodeClass { kNotUsed, kVITC1, kLTC, kVITC2 };

// Sorts an index by enum ranges. The ranges are tested piecewise, with LTC 1 and 2 singly, so an
// index outside them falls through to kNotUsed and gets no packet.
TimecodeClass ClassOf(QRX4TCIndex index) {
    if ((index >= QRX4_TCINDEX_SDI1 && index <= QRX4_TCINDEX_SDI4) ||
        (index >= QRX4_TCINDEX_SDI5 && index <= QRX4_TCINDEX_SDI8))
        return kVITC1;
    if (index == QRX4_TCINDEX_SDI1_LTC || index == QRX4_TCINDEX_SDI2_LTC ||
        (index >= QRX4_TCINDEX_SDI3_LTC && index <= QRX4_TCINDEX_SDI8_LTC))
        return kLTC;
    if (index >= QRX4_TCINDEX_SDI1_2 && index <= QRX4_TCINDEX_SDI8_2)
        return kVITC2;
    return kNotUsed;
}

// One method's log lines under one unit. A text that takes several statements
// to build is built after Admit(), which counts the message as dropped while
// the unit is off, as the seam counts any other.
class ConversionLog {
public:
    ConversionLog(const CQRX4Card* card, uint32_t unit, const char* method)
        : fCard(card), fUnit(unit), fMethod(method) {}
    bool Admit() const { return VYXDebug::Admit(fUnit); }
    uint32_t Unit() const { return fUnit; }
    std::string Text(const std::string& text) const { return QRX4ACLogText(fCard, fMethod, text); }

private:
    const CQRX4Card* fCard;
    uint32_t fUnit;
    // Held by pointer, so the name must outlive the log; the callers pass string literals.
    const char* fMethod;
};

// Zero-padded to eight digits: 26 gives 0x0000001A, ten characters that fit the array with their
// terminator.
std::string Hex8(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", value);
    return text;
}

// What a VPID insertion did.
struct VPIDInsertion {
    // Tells a failed register read from having nothing to insert, since both leave inserted at 0.
    bool readFailed = false;
    // Counts only packets the list accepted; a non-zero count means the buffers have to be
    // rewritten.
    uint32_t inserted = 0;
};

// Payload identifier packets from the SDI output's registers, unless the
// client gave some.
VPIDInsertion InsertVPIDPackets(CQRX4Card& card, VYXAncillaryList& list, const ChannelVideo& video,
                                uint32_t output, const ConversionLog& log) {
    VPIDInsertion result;
    // A single client packet is enough to stop insertion for both links and both fields.
    const uint32_t given = list.CountAncillaryDataWithID(kVPIDDID, kVPIDSID);
    if (given) {
        VYX_LOG_AS(log.Unit(), VYX_DebugSeverity_Debug,
                   log.Text(std::to_string(given) + " VPID packet(s) already provided, won't insert any here"));
        return result;
    }
    // The line table ends at the 4K standards: the 8K and quad-interlaced
    // standards get no identifier rather than one on a guessed line.
    if (video.standard >= kVPIDLineStandards)
        return result;
    uint32_t vpidA = 0, vpidB = 0;
    if (!card.GetSDIOutVPID(vpidA, vpidB, output)) {
        result.readFailed = true;
        return result;
    }
    // In range because of the bound check above.
    const VPIDLines& lines = kVPIDLines[video.standard];
    VYXAncillaryData packet;
    packet.SetDID(kVPIDDID);
    packet.SetSID(kVPIDSID);
    packet.SetDataLocation(VYXAncDataLoc(VYXAncDataLink_A, VYXAncDataStream_1, VYXAncDataChannel_Y, lines.field1,
                                         VYXAncHOffset_AnyHanc));
    // Lays the word out with its most significant byte first, so 0x89CA0001 becomes 89 CA 00 01.
    // The receive side rebuilds it in the same order. The packet is captured by reference, so
    // whatever location the caller set beforehand applies to the copies.
    const auto addCopies = [&](uint32_t vpid) {
        const uint8_t bytes[kVPIDBytes] = {uint8_t(vpid >> 24), uint8_t(vpid >> 16), uint8_t(vpid >> 8),
                                           uint8_t(vpid)};
        packet.SetPayloadData(bytes, kVPIDBytes);
        // Has to follow SetPayloadData, because the checksum covers the payload bytes.
        packet.SetChecksum(packet.Calculate8BitChecksum());
        // Set on each call, since for interlaced video the call for the other link leaves field
        // 2's line in the shared packet.
        packet.SetLocationLineNumber(lines.field1);
        if (list.AddAncillaryData(&packet) >= 0)
            ++result.inserted;
        if (!video.progressive) {
            packet.SetLocationLineNumber(lines.field2);
            if (list.AddAncillaryData(&packet) >= 0)
                ++result.inserted;
        }
    };
    if (vpidA)
        addCopies(vpidA);
    if (vpidB) {
        // Changes the shared packet for good, so link A has to be done first. On receive, it is
        // data stream 2 that marks an identifier as link B's.
        packet.SetLocationVideoLink(VYXAncDataLink_B);
        packet.SetLocationDataStream(VYXAncDataStream_2);
        addCopies(vpidB);
    }
    return result;
}

// One ATC packet per time-code index of the SDI connector that has a valid
// value. valueOf answers false for an index without a value.
uint32_t InsertTimecodePackets(VYXAncillaryList& list, const ChannelVideo& video, uint32_t output,
                               const std::function<bool(QRX4TCIndex, QRX4RP188Value&)>& valueOf) {
    uint32_t inserted = 0;
    const VYXTimeBase timeBase(kRates[video.rate].timeBase);
    // 0 for a standard outside the table or one without a second field line; the packet then keeps
    // its default location.
    const uint16_t field2Line = video.standard < kVPIDLineStandards ? kVPIDLines[video.standard].field2 : 0;
    for (QRX4TCIndex index : QRX4ChannelToTimecodeIndexes(QRX4Channel(output))) {
        // Progressive video has no second field, so a VITC2 index gets no packet there.
        const TimecodeClass kind = ClassOf(index);
        if (kind == kNotUsed || (kind == kVITC2 && video.progressive))
            continue;
        // Starts out invalid, so a look-up that leaves the value alone is still caught by
        // IsValid().
        QRX4RP188Value value = QRX4RP188Value::Invalid();
        if (!valueOf(index, value) || !value.IsValid())
            continue;
        // Bit 10 of the low word is the drop-frame flag: a low word of 0x00000400 gives true.
        const bool dropFrame = (value.low >> 10) & 1;
        VYXTimeCode timecode;
        timecode.SetRP188(value.dbb, value.low, value.high, timeBase);
        VYXAncillaryData_Timecode_ATC atc;
        atc.SetTimecode(timecode, timeBase, dropFrame);
        atc.SetDBB(uint8_t(value.dbb), uint8_t(value.dbb));
        // The receive side reads the same numbers back: 0 for LTC, 1 for the first field's code
        // and 2 for the second field's.
        switch (kind) {
        case kVITC1:
            atc.SetDBB1PayloadType(1);
            break;
        case kLTC:
            atc.SetDBB1PayloadType(0);
            break;
        default:
            atc.SetDBB1PayloadType(2);
            // The code goes on the line just before the payload identifier, so interlaced 1080
            // gives 572 - 1 = 571.
            if (field2Line)
                atc.SetLocationLineNumber(uint16_t(field2Line - 1));
            break;
        }
        // Comes after the time code and DBB settings, which the payload has to carry, and before
        // the list receives the packet.
        atc.GeneratePayloadData();
        if (list.AddAncillaryData(&atc) >= 0)
            ++inserted;
    }
    return inserted;
}

// One packet of either kind is enough to leave all time codes to the client.
bool HasTimecodePackets(const VYXAncillaryList& list) {
    return list.CountAncillaryDataWithType(VYXAncDataType_Timecode_ATC) ||
           list.CountAncillaryDataWithType(VYXAncDataType_Timecode_VITC);
}

const char kTimecodesGiven[] = "ATC and/or VITC packet(s) already provided, won't insert any here";


// Where the field buffers of a two-region device hold their parts: each
// buffer is its main part followed by its monitor part.
struct FieldParts {
    bool valid = false;  // the offsets describe a layout that fits both buffers
    // Byte counts. A main part starts at offset 0 of its buffer, so its size is also the offset of
    // the monitor part.
    uint32_t main1 = 0, monitor1 = 0;
    uint32_t main2 = 0, monitor2 = 0;
};

// Turns distances from the bottom of the frame into sizes by subtracting neighbours. With field 1
// at 0x8000, its monitor at 0x6000, field 2 at 0x4000 and its monitor at 0x2000, each of the four
// parts is 0x2000 bytes, and each field buffer must hold at least 0x4000.
FieldParts LayFieldParts(CQRX4Card& card, const QRX4ByteBuffer& field1, const QRX4ByteBuffer& field2) {
    // Read results aren't checked one by one; if all four offsets stay 0, the strict order test
    // below fails and the layout is reported as not valid.
    uint32_t f1 = 0, f2 = 0, f1Monitor = 0, f2Monitor = 0;
    card.GetAncRegionOffsetFromBottom(f1, QRX4_AncRgn_Field1);
    card.GetAncRegionOffsetFromBottom(f2, QRX4_AncRgn_Field2);
    card.GetAncRegionOffsetFromBottom(f1Monitor, QRX4_AncRgn_MonField1);
    card.GetAncRegionOffsetFromBottom(f2Monitor, QRX4_AncRgn_MonField2);
    FieldParts parts;
    // Any other order would aim the parts before their buffers or past them.
    if (!(f2Monitor < f2 && f2 < f1Monitor && f1Monitor < f1))
        return parts;
    // Both differences are above zero after the order test, so a buffer of size zero is refused
    // here too.
    if (f1 - f2 > field1.GetByteCount() || f2 > field2.GetByteCount())
        return parts;
    parts.valid = true;
    parts.main1 = f1 - f1Monitor;
    parts.monitor1 = f1Monitor - f2;
    parts.main2 = f2 - f2Monitor;
    parts.monitor2 = f2Monitor;
    return parts;
}

}  // namespace

// Brings the message's field buffers into RTP form, and on devices with monitor regions also fills
// the monitor parts with byte packets. Returns true without rewriting the main parts when they
// need no conversion and nothing was inserted. The client's own identifiers and time codes take
// precedence over inserted ones.
bool CQRX4Card::S2110DeviceAncToXferBuffers(uint32_t channel, QRX4AutoCirculateTransferMessage& message) {
    const ConversionLog log(this, VYX_DebugUnit_Anc2110Xmit, "CQRX4Card::S2110DeviceAncToXferBuffers");
    const bool twoRegions = QRX4AncBlocks::HasMonitorRegions(GetDeviceID());
    uint32_t mode = 0;
    // In task mode 1, identifiers and time codes are taken for output index 2 rather than the
    // channel's own. If the mode can't be read, the channel is used. Rate and standard still come
    // from the channel.
    const uint32_t spigot = GetEveryFrameTaskMode(mode) && mode == 1 ? 2 : channel;
    ChannelVideo video;
    if (!ReadChannelVideo(*this, channel, video))
        return false;

    QRX4ByteBuffer& field1 = message.ancField1Buffer;
    QRX4ByteBuffer& field2 = message.ancField2Buffer;
    const FieldParts parts = LayFieldParts(*this, field1, field2);
    const bool monitors = twoRegions && parts.valid;
    // none stays unallocated and stands for the field that a single-field write leaves out.
    QRX4ByteBuffer monitor1, monitor2, none;
    if (monitors) {
        // These are windows into the client's buffers, so writing to them fills the tail of each
        // field buffer.
        field1.Segment(monitor1, parts.main1, parts.monitor1);
        field2.Segment(monitor2, parts.main2, parts.monitor2);
    }

    VYXAncillaryList list;
    // Set when a field holds byte packets or a packet is added; either way the main parts must be
    // written as RTP.
    bool convert = false;
    // Without any buffer the list simply stays empty, and insertion still goes ahead.
    if (field1.IsAllocated() || field2.IsAllocated()) {
        // Decoding fails before anything has been written, so the client's buffers are unchanged
        // on this return.
        if (VYXAncillaryList::SetFromDeviceAncBuffers(field1, field2, list, 0) < 0)
            return false;
    }
    if (!list.IsEmpty()) {
        // The form is checked per field, because one may already be RTP while the other still
        // holds byte packets.
        const bool rtp1 = field1.IsAllocated() && VYXAncillaryData::IsRTPAncBuffer(field1);
        const bool rtp2 = field2.IsAllocated() && VYXAncillaryData::IsRTPAncBuffer(field2);
        // The monitor parts always get the byte-packet form.
        if (monitors && rtp1 && rtp2) {
            // With both fields in RTP form, one call regenerates both monitor parts; otherwise
            // each field is handled separately.
            list.GetTransmitData(monitor1, monitor2, video.progressive, video.field1LastLine);
        } else {
            if (field1.IsAllocated()) {
                if (rtp1 && monitors) {
                    list.GetTransmitData(monitor1, none, video.progressive, video.field1LastLine);
                } else if (!rtp1) {
                    // A field in byte form already has what the monitor needs, so it is copied as
                    // it stands. The copy must happen now, because the RTP written at the end
                    // replaces the main part.
                    convert = true;
                    // The monitor part lies further into the same buffer: CopyFrom moves.
                    if (monitors)
                        monitor1.CopyFrom(field1, 0, 0, std::min(monitor1.GetByteCount(), parts.monitor1));
                }
            }
            if (field2.IsAllocated()) {
                if (rtp2 && monitors) {
                    list.GetTransmitData(none, monitor2, video.progressive, video.field1LastLine);
                } else if (!rtp2) {
                    convert = true;
                    if (monitors)
                        monitor2.CopyFrom(field2, 0, 0, std::min(monitor2.GetByteCount(), parts.monitor2));
                }
            }
        }
    }
    // Logged ahead of the insertions, so the text shows only what the client supplied.
    if (log.Admit()) {
        std::ostringstream text;
        text << "ORIG: ";
        list.Print(text, true);
        VYX_LOG_AS(log.Unit(), VYX_DebugSeverity_Debug, log.Text(text.str()));
    }

    // A failed identifier read costs a warning but not the transfer: time codes and conversion
    // still follow.
    const VPIDInsertion vpid = InsertVPIDPackets(*this, list, video, spigot, log);
    if (vpid.readFailed)
        VYX_LOG_AS(log.Unit(), VYX_DebugSeverity_Warning,
                   log.Text("GetSDIOutVPID failed for SDI spigot " + QRX4ChannelToString(QRX4Channel(spigot), true)));
    uint32_t inserted = vpid.inserted;

    if (HasTimecodePackets(list)) {
        VYX_LOG_AS(log.Unit(), VYX_DebugSeverity_Debug, log.Text(kTimecodesGiven));
    } else if (message.acOutputTimeCodes.IsAllocated()) {
        const QRX4ByteBuffer& array = message.acOutputTimeCodes;
        // Whole entries only; the division drops a partial one at the end, and an index at or past
        // this count is answered as having no value.
        const uint32_t entries = array.GetByteCount() / sizeof(QRX4RP188Value);
        inserted += InsertTimecodePackets(list, video, spigot, [&](QRX4TCIndex index, QRX4RP188Value& value) {
            if (index >= entries)
                return false;
            // Copied bytewise, so the client's array needn't be aligned for the struct.
            std::memcpy(&value, static_cast<const uint8_t*>(array.GetHostPointer()) + index * sizeof value,
                        sizeof value);
            return true;
        });
    } else {
        VYX_LOG_AS(log.Unit(), VYX_DebugSeverity_Warning,
                   log.Text("Cannot insert ATC/VITC -- Xfer struct has no acOutputTimeCodes array!"));
    }

    // An added packet forces a rewrite even when both fields came in as RTP, since it exists only
    // in the list so far.
    if (inserted)
        convert = true;
    if (!convert)
        return true;
    // Has to be set before GetIPTransmitData, which builds the RTP output.
    list.SetAllowMultiRTPTransmit(message.transferStatus.driverWords[0] == kMultiRTPTransferStatus);
    QRX4ByteBuffer target1, target2;
    // Limiting the targets to the main parts keeps the RTP data from running over the monitor
    // parts filled above.
    if (monitors) {
        field1.Segment(target1, 0, parts.main1);
        field2.Segment(target2, 0, parts.main2);
    } else {
        field1.Segment(target1, 0, field1.GetByteCount());
        field2.Segment(target2, 0, field2.GetByteCount());
    }
    return list.GetIPTransmitData(target1, target2, video.progressive, video.field1LastLine) >= 0;
}

// Works on bare buffers, without monitor parts. With no transfer message to hold a time-code
// array, codes come from the channel's RP188 registers. A failed identifier read counts as nothing
// inserted.
bool CQRX4Card::S2110DeviceAncToBuffers(uint32_t channel, QRX4ByteBuffer& field1, QRX4ByteBuffer& field2) {
    const ConversionLog log(this, VYX_DebugUnit_Anc2110Xmit, "CQRX4Card::S2110DeviceAncToBuffers");
    ChannelVideo video;
    if (!ReadChannelVideo(*this, channel, video))
        return false;
    VYXAncillaryList list;
    if (field1.IsAllocated() || field2.IsAllocated()) {
        if (VYXAncillaryList::SetFromDeviceAncBuffers(field1, field2, list, 0) < 0)
            return false;
    }
    uint32_t inserted = InsertVPIDPackets(*this, list, video, channel, log).inserted;
    if (HasTimecodePackets(list)) {
        VYX_LOG_AS(log.Unit(), VYX_DebugSeverity_Debug, log.Text(kTimecodesGiven));
    } else if (IsFeatureSupported(kFeatureBiDirectionalSDI) && IsFeatureSupported(kFeatureFrameCountFromMemory)) {
        QRX4RP188Value registers = QRX4RP188Value::Invalid();
        // Words that could not be read stay invalid, which the check below catches.
        GetRP188Data(channel, registers);
        if (registers.IsValid())
            inserted += InsertTimecodePackets(list, video, channel, [&](QRX4TCIndex, QRX4RP188Value& value) {
                // The index is ignored: each packet made for this connector carries the one code
                // read from the registers.
                value = registers;
                return true;
            });
    }
    // With nothing added, the buffers stay exactly as the caller gave them.
    if (!inserted)
        return true;
    // Clears old content that could otherwise remain after shorter new data. Decoding above needs
    // those bytes, so this can't move ahead of it.
    field1.Fill(0);
    field2.Fill(0);
    return list.GetIPTransmitData(field1, field2, video.progressive, video.field1LastLine) >= 0;
}

// Goes through the packets once, storing time codes in the frame stamp and remembering the
// identifiers, then updates the registers and writes the list back to the buffers. When several
// packets carry the same link's identifier or the same time-code index, the last one counts.
bool CQRX4Card::S2110DeviceAncFromXferBuffers(uint32_t channel, QRX4AutoCirculateTransferMessage& message) {
    const ConversionLog log(this, VYX_DebugUnit_Anc2110Rcv, "CQRX4Card::S2110DeviceAncFromXferBuffers");
    ChannelVideo video;
    if (!ReadChannelVideo(*this, channel, video))
        return false;
    QRX4ByteBuffer& field1 = message.ancField1Buffer;
    QRX4ByteBuffer& field2 = message.ancField2Buffer;
    VYXAncillaryList list;
    if (field1.IsAllocated() || field2.IsAllocated()) {
        if (VYXAncillaryList::SetFromDeviceAncBuffers(field1, field2, list, 0) < 0)
            return false;
    }
    const uint32_t splitLine = video.progressive ? 0 : video.field1LastLine;
    // A reference into the caller's message, which is how the time codes get back to the caller.
    QRX4FrameStampMessage& stamp = message.transferStatus.frameStamp;
    const VYXTimeBase timeBase(kRates[video.rate].timeBase);
    const QRX4TimecodeFormat format = kRates[video.rate].format;

    uint32_t vpidA = 0, vpidB = 0;
    for (uint32_t i = 0; i < list.CountAncillaryData(); ++i) {
        VYXAncillaryData* packet = list.GetAncillaryDataAtIndex(i);
        if (!packet)
            continue;
        if (packet->GetDID() == kVPIDDID && packet->GetSID() == kVPIDSID) {
            // Only a four-byte identifier located in horizontal blanking is used; others stay in
            // the list but don't reach the registers.
            if (packet->GetDC() != kVPIDBytes || packet->GetLocationHorizOffset() != VYXAncHOffset_AnyHanc)
                continue;
            // Bytes 89 CA 00 01 give 0x89CA0001. Data stream 2 assigns the word to link B, any
            // other stream to link A.
            const uint32_t vpid = uint32_t(packet->GetPayloadByteAtIndex(0)) << 24 |
                                  uint32_t(packet->GetPayloadByteAtIndex(1)) << 16 |
                                  uint32_t(packet->GetPayloadByteAtIndex(2)) << 8 | packet->GetPayloadByteAtIndex(3);
            (packet->GetLocationDataStream() == VYXAncDataStream_2 ? vpidB : vpidA) = vpid;
        } else if (packet->GetAncDataType() == VYXAncDataType_Timecode_ATC) {
            // The type tag alone doesn't prove the object's class, so a failed cast skips the
            // packet.
            const VYXAncillaryData_Timecode_ATC* atc = dynamic_cast<const VYXAncillaryData_Timecode_ATC*>(packet);
            // Starts above the accepted range 0 to 2, so a value left unset can't pass for a real
            // type.
            uint8_t payloadType = 0xFF;
            if (!atc || atc->GetDBB1PayloadType(payloadType) < 0 || payloadType > 2)
                continue;
            // Type 0 selects the LTC index, 2 the second field's, and 1, with both flags false,
            // the first field's.
            const QRX4TCIndex index = QRX4ChannelToTimecodeIndex(QRX4Channel(channel), payloadType == 0,
                                                                  payloadType == 2);
            if (index > QRX4_TCINDEX_SDI8_2)
                continue;
            bool dropFrame = false;
            atc->GetDropFrameFlag(dropFrame, VYXAncillaryData_Timecode::TimecodeFormatForTimeBase(timeBase));
            VYXTimeCode timecode;
            atc->GetTimecode(timecode, timeBase);
            std::string text;
            // The code travels as text from the packet's class to CRP188, which then produces the
            // register words.
            timecode.GetString(text, timeBase, dropFrame);
            if (text.size() < 9)  // CRP188 throws on a shorter text
                continue;
            CRP188 rp188(text, format);
            // Set before the words are fetched, so that the flag is part of them.
            rp188.SetDropFrame(dropFrame ? 1 : 0);
            QRX4RP188Value value = QRX4RP188Value::Invalid();
            rp188.GetRP188Registers(value);
            stamp.SetInputTimecode(index, value);
        } else if (packet->GetAncDataType() == VYXAncDataType_Timecode_VITC) {
            // VITC packets are only logged; their codes don't enter the frame stamp.
            VYX_LOG_AS(log.Unit(), VYX_DebugSeverity_Warning, log.Text("Skipped VITC packet: " + packet->AsString(16)));
        }
    }

    // Off, this counts one drop whether or not there are codes: finding out
    // would take the look-up that only the text needs.
    if (log.Admit()) {
        QRX4TimecodeMap codes;
        if (stamp.GetInputTimeCodes(codes, QRX4Channel(channel), true) && !codes.empty()) {
            std::ostringstream text;
            text << "Channel" << channel + 1 << " timecodes: ";
            QRX4PrintTimecodes(text, codes);
            VYX_LOG_AS(log.Unit(), VYX_DebugSeverity_Debug, log.Text(text.str()));
        }
    }
    // Without an identifier the old register words stay, and the valid bits below tell that they
    // are out of date.
    if (vpidA || vpidB) {
        VYX_LOG_AS(log.Unit(), VYX_DebugSeverity_Debug,
                   log.Text("WriteSDIInVPID chan=" + std::to_string(channel + 1) + " VPIDa=" + Hex8(vpidA) +
                            " VPIDb=" + Hex8(vpidB)));
        WriteSDIInVPID(channel, vpidA, vpidB);
    }
    const uint32_t status = QRX4SDIReceiverStatusReg(channel);
    // Written on each conversion, also with 0, so a bit drops as soon as a frame arrives without
    // that link's identifier. An identifier word of 0 counts as absent.
    WriteRegister(status, vpidA ? 1 : 0, 1u << kLinkAVPIDValidBit, kLinkAVPIDValidBit);
    WriteRegister(status, vpidB ? 1 : 0, 1u << kLinkBVPIDValidBit, kLinkBVPIDValidBit);
    // By now the stamp and registers are updated, so a false result here doesn't undo them.
    return list.GetTransmitData(field1, field2, video.progressive, splitLine) >= 0;
}

// Wraps the buffers in a temporary message so that the transfer form does the work, then moves the
// time codes it left in the frame stamp to the channel's RP188 registers.
bool CQRX4Card::S2110DeviceAncFromBuffers(uint32_t channel, QRX4ByteBuffer& field1, QRX4ByteBuffer& field2) {
    const ConversionLog log(this, VYX_DebugUnit_Anc2110Rcv, "CQRX4Card::S2110DeviceAncFromBuffers");
    QRX4AutoCirculateTransferMessage message;
    message.ancField1Buffer = field1;
    message.ancField2Buffer = field2;
    // Invalid until a packet gives a code, as capture has it: only received
    // codes reach the registers.
    message.transferStatus.frameStamp.inputTimeCodes.Fill(0xFFFFFFFF);
    if (!S2110DeviceAncFromXferBuffers(channel, message)) {
        VYX_LOG_AS(log.Unit(), VYX_DebugSeverity_Error, log.Text("S2110DeviceAncFromXferBuffers failed"));
        return false;
    }
    QRX4TimecodeMap codes;
    if (!message.transferStatus.frameStamp.GetInputTimeCodes(codes, QRX4Channel(channel), true)) {
        VYX_LOG_AS(log.Unit(), VYX_DebugSeverity_Error, log.Text("GetInputTimeCodes failed"));
        return false;
    }
    // An empty map is no error: a frame without time codes leaves the RP188 registers alone.
    for (const auto& entry : codes)
        SetRP188Data(channel, entry.second);
    return true;
}
