/*
 * Works out which video format arrives at the analog, HDMI, SDI and reference inputs, and collects
 * SDI receiver statistics. Apart from the composite detector, which decides by status bits alone,
 * the detectors extract a rate and a standard or scan geometry from status registers and hand them
 * to one mapping function. SDI detection takes the most steps: it prefers a valid version 1
 * payload ID, falls back to the receiver's own rate and geometry, and may turn the result into a
 * quad format on 12G inputs. Input that cannot be read or matched gives the unknown format. The
 * statistics come from the driver in one message, or else from a single list read of the receiver
 * registers.
 */
#include "vyxqrx4/src/registers/qrx4inputdetection.h"

#include "vyxqrx4/src/card/qrx4card.h"
#include "vyxqrx4/src/driver/records/qrx4sdistatistics.h"
#include "vyxqrx4/src/registers/qrx4registertables.h"
#include "vyxqrx4/src/routing/qrx4signalrouter.h"
#include "vyxqrx4/src/routing/qrx4vpid.h"
#include "vyxqrx4/src/vocab/qrx4registernumbers.h"
#include "vyxqrx4/src/vocab/qrx4videoutils.h"
#include "vyxqrx4/src/vocab/qrx4virtualregisters.h"

namespace {

// Receiver status, CRC errors, frame count low/high, reference count low/high.
const uint32_t kReceiverRegsPerInput = 6;
// The first code that needs the fourth geometry bit, so the low three bits alone can never produce
// it.
const uint8_t kScanGeometry2KWide = 8;

// Routing widget types of the SDI inputs.
const uint32_t kWidgetTypeSDIIn = 4;
const uint32_t kWidgetTypeSDIIn3G = 5;
const uint32_t kWidgetTypeSDIIn12G = 35;

// Casts without a check, so the tables below must hold valid format numbers; a 0 in them stands
// for no match.
QRX4VideoFormat F(uint32_t value) { return QRX4VideoFormat(value); }

// One lane bit of an SDI input's 3G status register; the out flag is set
// from the read whatever it gave.
bool ReadLaneBit(CQRX4Card& card, const QRX4RegisterField* fields, bool& outPresent, uint32_t input) {
    // Has to come before the table is indexed. On this path outPresent is not touched, so callers
    // set it beforehand.
    if (card.IsChannelInvalid(input))
        return false;
    const QRX4RegisterField& f = fields[input];
    // Starting at 0 makes a read that fails without storing anything come out as not present.
    uint32_t value = 0;
    const bool ok = card.ReadRegister(f.reg, value, f.mask, f.shift);
    outPresent = value != 0;
    return ok;
}

// A code whose low three bits and fourth bit sit in two fields of the
// input's status register.
bool ReadFourBitCode(CQRX4Card& card, const QRX4RegisterField* lowFields, const QRX4RegisterField* bit3Fields,
                     uint32_t input, uint32_t& outCode) {
    if (card.IsChannelInvalid(input))
        return false;
    const QRX4RegisterField& low = lowFields[input];
    const QRX4RegisterField& high = bit3Fields[input];
    uint32_t lowBits = 0, bit3 = 0;
    // Both reads must succeed before outCode is set, so a caller never gets half a code.
    if (!card.ReadRegister(low.reg, lowBits, low.mask, low.shift) ||
        !card.ReadRegister(high.reg, bit3, high.mask, high.shift))
        return false;
    // The single bit goes above the low three: bit3 of 1 and lowBits of 2 give 8 | 2 = 10.
    outCode = (bit3 << 3) | lowBits;
    return true;
}

// Rates 1 to n of a row.
template <size_t N>
QRX4VideoFormat Row(QRX4FrameRate rate, const uint32_t (&formats)[N], uint32_t firstRate = 1) {
    // The table holds one format for each consecutive rate from firstRate on. With eight formats
    // and the default start, rates 1 to 8 pass and 9 is unknown; rate 0 fails the first test,
    // before the subtraction could wrap around.
    if (rate < firstRate || rate >= firstRate + N)
        return QRX4_FORMAT_UNKNOWN;
    return F(formats[rate - firstRate]);
}

}  // namespace

// Standards with scattered rates use a switch, those with consecutive rates a table through Row.
// Arguments that a standard has no use for are ignored without notice: levelB matters only in the
// first case, psf there and for 525 and 625 lines, and squareDivision only for the 3840 and 4096
// families.
QRX4VideoFormat QRX4VideoFormatFromRateAndStandard(QRX4FrameRate rate, QRX4Standard standard, bool levelB,
                                                   uint8_t scanGeometry, bool psf, bool squareDivision) {
    const bool wide = scanGeometry == kScanGeometry2KWide;
    switch (standard) {
    case QRX4_STANDARD_1080:
    case QRX4_STANDARD_2Kx1080i:
        switch (rate) {
        // The conditions apply from left to right: levelB with psf gives 20, psf alone 30, and
        // anything else 3, including levelB without psf.
        case QRX4_FRAMERATE_3000: return F(levelB && psf ? 20 : psf ? 30 : 3);
        case QRX4_FRAMERATE_2997: return F(levelB && psf ? 19 : psf ? 29 : 2);
        // The width is tested first here, so a 2048-wide signal gives 27 whatever levelB and psf
        // say.
        case QRX4_FRAMERATE_2500: return F(wide ? 27 : levelB && psf ? 18 : psf ? 28 : 1);
        // At this rate and the next, psf is not consulted. With levelB only the wide raster has a
        // format; the narrow one gives 0.
        case QRX4_FRAMERATE_2400: return F(levelB ? (wide ? 118 : 0) : wide ? 16 : 7);
        case QRX4_FRAMERATE_2398: return F(levelB ? (wide ? 117 : 0) : wide ? 15 : 6);
        default: return QRX4_FORMAT_UNKNOWN;
        }
    case QRX4_STANDARD_720:
        switch (rate) {
        case QRX4_FRAMERATE_6000: return F(5);
        case QRX4_FRAMERATE_5994: return F(4);
        case QRX4_FRAMERATE_2398: return F(21);
        case QRX4_FRAMERATE_5000: return F(17);
        default: return QRX4_FORMAT_UNKNOWN;
        }
    case QRX4_STANDARD_525:
        switch (rate) {
        case QRX4_FRAMERATE_2997: return F(psf ? 36 : 32);
        case QRX4_FRAMERATE_2400: return F(35);
        case QRX4_FRAMERATE_2398: return F(34);
        default: return QRX4_FORMAT_UNKNOWN;
        }
    case QRX4_STANDARD_625: return rate == QRX4_FRAMERATE_2500 ? F(psf ? 37 : 33) : QRX4_FORMAT_UNKNOWN;
    // Both standards share these tables because the width comes from the scan geometry, not from
    // the standard. A caller that passes the 2K standard without geometry 8 gets the narrow
    // formats.
    case QRX4_STANDARD_1080p:
    case QRX4_STANDARD_2Kx1080p: {
        // The first entry belongs to rate 1, so rate 3 gives 9 here and 113 in kWide.
        static const uint32_t kHD[] = {25, 24, 9, 8, 10, 12, 11, 23};
        static const uint32_t kWide[] = {110, 111, 113, 112, 26, 14, 13, 114};
        static const uint32_t kHigh[] = {116, 115, 109, 108};  // rates 9 to 12, either width
        // These rates must be taken out first: the two eight-entry tables end at rate 8 and would
        // report them as unknown.
        if (rate >= QRX4_FRAMERATE_4800 && rate <= QRX4_FRAMERATE_11988)
            return Row(rate, kHigh, 9);
        return wide ? Row(rate, kWide) : Row(rate, kHD);
    }
    case QRX4_STANDARD_2K:
        switch (rate) {
        case QRX4_FRAMERATE_2500: return F(68);
        case QRX4_FRAMERATE_2400: return F(67);
        case QRX4_FRAMERATE_2398: return F(66);
        case QRX4_FRAMERATE_1500: return F(65);
        case QRX4_FRAMERATE_1498: return F(64);
        default: return QRX4_FORMAT_UNKNOWN;
        }
    case QRX4_STANDARD_3840x2160p: {
        // The family changes the number, not the order of rates: rate 3 gives 93 from this table
        // and 207 from kTsi.
        static const uint32_t kSquares[] = {102, 101, 93, 92, 85, 84, 83, 100};
        static const uint32_t kTsi[] = {212, 211, 207, 206, 205, 204, 203, 210};
        return squareDivision ? Row(rate, kSquares) : Row(rate, kTsi);
    }
    case QRX4_STANDARD_4096x2160p: {
        // Two entries longer than the 3840 tables, so rates 9 and 10 have a format here but not
        // there.
        static const uint32_t kSquares[] = {105, 104, 97, 96, 91, 90, 89, 103, 107, 106};
        static const uint32_t kTsi[] = {264, 263, 257, 256, 255, 254, 253, 262, 261, 260};
        return squareDivision ? Row(rate, kSquares) : Row(rate, kTsi);
    }
    case QRX4_STANDARD_7680: {
        static const uint32_t kFormats[] = {357, 356, 354, 353, 352, 351, 350, 355};
        return Row(rate, kFormats);
    }
    case QRX4_STANDARD_8192: {
        static const uint32_t kFormats[] = {409, 408, 404, 403, 402, 401, 400, 407, 406, 405};
        return Row(rate, kFormats);
    }
    case QRX4_STANDARD_3840i: {
        // The interlaced rows begin at rate 3, hence the last argument to Row: rate 5 takes entry
        // 2, which is 82. Rates below 3 or above 7 are unknown.
        static const uint32_t kSquares[] = {95, 94, 82, 81, 80};
        static const uint32_t kTsi[] = {209, 208, 202, 201, 200};
        return squareDivision ? Row(rate, kSquares, 3) : Row(rate, kTsi, 3);
    }
    case QRX4_STANDARD_4096i: {
        static const uint32_t kSquares[] = {99, 98, 88, 87, 86};
        static const uint32_t kTsi[] = {259, 258, 252, 251, 250};
        return squareDivision ? Row(rate, kSquares, 3) : Row(rate, kTsi, 3);
    }
    default: return QRX4_FORMAT_UNKNOWN;
    }
}

QRX4VideoFormat QRX4VideoFormatFromScanGeometry(QRX4FrameRate rate, uint8_t scanGeometry, bool progressive,
                                                bool levelB, bool psf) {
    // The geometry is passed on as well as converted, because the mapping also takes the 2048
    // width from it.
    return QRX4VideoFormatFromRateAndStandard(rate, QRX4ScanGeometryToStandard(scanGeometry, progressive), levelB,
                                              scanGeometry, psf, true);
}

// --- Inputs of the card ---

QRX4VideoFormat CQRX4Card::GetInputVideoFormat(uint32_t source, bool psf) {
    // Sources form one flat range that is split into zero-based inputs per connector kind: 0 is
    // analog, 1 to 4 are HDMI, 5 to 12 are SDI. Source 7, for example, is SDI input 2. Only the
    // SDI path uses psf.
    if (source == 0)
        return GetAnalogInputVideoFormat();
    if (source >= 1 && source <= 4)
        return GetHDMIInputVideoFormat(source - 1);
    if (source >= 5 && source <= 12)
        return GetSDIInputVideoFormat(source - 5, psf);
    return QRX4_FORMAT_UNKNOWN;
}

QRX4FrameRate CQRX4Card::GetSDIInputRate(uint32_t input) {
    uint32_t rate = 0;
    if (!ReadFourBitCode(*this, kQRX4SDIInputRateFields, kQRX4SDIInputRateBit3Fields, input, rate))
        return QRX4_FRAMERATE_UNKNOWN;
    // A failed read and a code outside 1 to 18 end in the same unknown rate, so callers have a
    // single value to test.
    return rate >= 1 && rate <= 18 ? QRX4FrameRate(rate) : QRX4_FRAMERATE_UNKNOWN;
}

uint32_t CQRX4Card::GetSDIInputGeometry(uint32_t input) {
    // Returned both for a failed read and for codes of 20 or more, so it is never a usable
    // geometry. It also keeps the result small enough for the uint8_t cast in
    // GetSDIInputVideoFormat.
    const uint32_t kInvalid = 20;
    uint32_t code = 0;
    if (!ReadFourBitCode(*this, kQRX4SDIInputGeometryFields, kQRX4SDIInputGeometryBit3Fields, input, code))
        return kInvalid;
    return code < kInvalid ? code : kInvalid;
}

// An invalid channel or a failed read looks the same as an interlaced signal.
bool CQRX4Card::GetSDIInputIsProgressive(uint32_t input) {
    if (IsChannelInvalid(input))
        return false;
    const QRX4RegisterField& f = kQRX4SDIInputProgressiveFields[input];
    uint32_t value = 0;
    return ReadRegister(f.reg, value, f.mask, f.shift) && value != 0;
}

// The four presence getters differ only in the field table they pass to ReadLaneBit.
bool CQRX4Card::GetSDIInput3GPresent(bool& outPresent, uint32_t input) {
    return ReadLaneBit(*this, kQRX4SDIInput3GFields, outPresent, input);
}

bool CQRX4Card::GetSDIInput3GbPresent(bool& outPresent, uint32_t input) {
    return ReadLaneBit(*this, kQRX4SDIInputLevelBFields, outPresent, input);
}

bool CQRX4Card::GetSDIInput6GPresent(bool& outPresent, uint32_t input) {
    return ReadLaneBit(*this, kQRX4SDIInput6GFields, outPresent, input);
}

bool CQRX4Card::GetSDIInput12GPresent(bool& outPresent, uint32_t input) {
    return ReadLaneBit(*this, kQRX4SDIInput12GFields, outPresent, input);
}

// A valid payload ID overrides the receiver's progressive bit and the caller's psf, but a known
// receiver rate is required either way. Inputs with only the plain widget are then decided by scan
// geometry; 3G and 12G inputs try the payload ID's own format first.
QRX4VideoFormat CQRX4Card::GetSDIInputVideoFormat(uint32_t input, bool psf) {
    if (IsChannelInvalid(input))
        return QRX4_FORMAT_UNKNOWN;
    CQRX4VPID vpid;
    bool vpidValid = false;
    if (IsSDIInVPIDLinkAValid(input)) {
        uint32_t a = 0, b = 0;
        if (ReadSDIInVPID(input, a, b))
            vpid.SetVPID(a);
        // Tested even after a failed read. In that case vpid is still as constructed, and its
        // version decides.
        vpidValid = vpid.GetVersion() == 1;
    }
    const QRX4FrameRate rate = GetSDIInputRate(input);
    const uint8_t geometry = uint8_t(GetSDIInputGeometry(input));
    const bool inputProgressive = GetSDIInputIsProgressive(input);
    const bool progressive = vpidValid ? vpid.GetProgressiveTransport() : inputProgressive;
    const bool segmented = vpidValid ? vpid.GetProgressivePicture() : psf;
    // Leaves before the widget queries: without a rate, not even a format named by the payload ID
    // is reported.
    if (rate == QRX4_FRAMERATE_UNKNOWN)
        return QRX4_FORMAT_UNKNOWN;

    const std::set<uint32_t> widgets = GetSupportedItems(14);
    // A type counts only if the router knows a widget for this channel and the device lists it.
    // The invalid ID is ruled out before the set is searched.
    auto has = [&](uint32_t type) {
        const QRX4WidgetID w = GetWidgetForChannelAndType(QRX4WidgetType(type), QRX4Channel(input));
        return w != QRX4_WIDGET_INVALID && widgets.count(w) != 0;
    };
    const bool plain = has(kWidgetTypeSDIIn), threeG = has(kWidgetTypeSDIIn3G), twelveG = has(kWidgetTypeSDIIn12G);
    if (!threeG && !twelveG) {
        if (!plain)
            return QRX4_FORMAT_UNKNOWN;
        bool levelB = false;
        const QRX4DeviceID id = GetDeviceID();
        if (id == DEVICE_ID_OVRATZI || id == DEVICE_ID_OVRATZIDVI)
            GetSDIInput3GPresent(levelB, 0);
        return QRX4VideoFormatFromScanGeometry(rate, geometry, progressive, levelB, segmented);
    }

    bool levelB = false;
    GetSDIInput3GPresent(levelB, input);
    QRX4VideoFormat format = QRX4_FORMAT_UNKNOWN;
    if (vpidValid) {
        format = vpid.GetVideoFormat();
        // If the payload ID names no known format, its transport and picture flags are set aside
        // too: the fallback uses the receiver's progressive bit and the caller's psf.
        if (format == QRX4_FORMAT_UNKNOWN)
            format = QRX4VideoFormatFromScanGeometry(rate, geometry, inputProgressive, levelB, psf);
    } else {
        format = QRX4VideoFormatFromScanGeometry(rate, geometry, progressive, levelB, segmented);
    }
    if (twelveG && format != QRX4_FORMAT_UNKNOWN && !vpidValid) {
        // Both begin as false, so a lane bit that cannot be read counts as absent and does not
        // cause scaling.
        bool sixG = false, twelve = false;
        GetSDIInput6GPresent(sixG, input);
        GetSDIInput12GPresent(twelve, input);
        if (sixG || twelve)
            format = QRX4VideoFormatToQuadFormat(format, !IsFeatureSupported(79));
        if (vpid.IsStandard4320())
            format = QRX4VideoFormatToQuadFormat(format, true);
    }
    return format;
}

QRX4VideoFormat CQRX4Card::GetHDMIInputVideoFormat(uint32_t input) {
    uint32_t status = 0;
    // Bit 0 must be set before the rest of the status is used. In the later layout below, a status
    // of 0x30000021 gives rate 3 from the top four bits and standard 2 from bits 4 to 9.
    if (!GetHDMIInputStatus(status, input, false) || !(status & 1))
        return QRX4_FORMAT_UNKNOWN;
    const QRX4FrameRate rate = QRX4FrameRate((status >> 28) & 0xF);
    // Decides where the standard sits in the status word: bits 24 to 26 for generation 1, bits 4
    // to 9 for the later ones. A value of 0 ends the detection.
    const uint32_t generation = GetFeatureValue(2003);
    if (generation == 0)
        return QRX4_FORMAT_UNKNOWN;
    if (generation == 1) {
        const uint32_t standard = (status >> 24) & 0x7;
        // In this generation the code equal to QRX4_STANDARD_2K stands for one fixed format, and
        // the rate is ignored.
        if (standard == QRX4_STANDARD_2K)
            return QRX4_FORMAT_1080p60a;
        return QRX4VideoFormatFromRateAndStandard(rate, QRX4Standard(standard), false, 0, false, true);
    }
    const uint32_t standard = (status >> 4) & 0x3F;
    // The status is not read for a scan geometry, so the width code is derived from the standard.
    // Without it the mapping would choose the narrow formats for a 2048-wide signal.
    const bool wide = standard == QRX4_STANDARD_2Kx1080p || standard == QRX4_STANDARD_2Kx1080i;
    // Generation 5 alone asks for the other family of four-times formats; the rest get square
    // division.
    return QRX4VideoFormatFromRateAndStandard(rate, QRX4Standard(standard), false, wide ? kScanGeometry2KWide : 0,
                                              false, generation != 5);
}

QRX4VideoFormat CQRX4Card::GetAnalogInputVideoFormat() {
    uint32_t status = 0;
    if (!ReadRegister(kRegAnalogInputStatus, status) || !(status & 1))
        return QRX4_FORMAT_UNKNOWN;
    // Same bit positions as in the generation 1 HDMI status: rate in bits 28 to 31, standard in
    // bits 24 to 26.
    return QRX4VideoFormatFromRateAndStandard(QRX4FrameRate((status >> 28) & 0xF), QRX4Standard((status >> 24) & 0x7),
                                              false, 0, false, true);
}

QRX4VideoFormat CQRX4Card::GetAnalogCompositeInputVideoFormat() {
    uint32_t status = 0;
    if (!ReadRegister(kRegAnalogInputStatus, status) || !(status & 0x10000))
        return QRX4_FORMAT_UNKNOWN;
    // The two bits have to agree: both set means 625 lines, both clear means 525. A mix is
    // reported as unknown rather than guessed.
    const bool bit18 = (status & 0x40000) != 0, bit15 = (status & 0x8000) != 0;
    if (bit18 && bit15)
        return QRX4_FORMAT_625i50;
    if (!bit18 && !bit15)
        return QRX4_FORMAT_525i59_94;
    return QRX4_FORMAT_UNKNOWN;
}

QRX4VideoFormat CQRX4Card::GetReferenceVideoFormat() {
    uint32_t status = 0;
    if (!ReadRegister(kRegInputStatus, status))
        return QRX4_FORMAT_UNKNOWN;
    // Geometry, progressive bit and rate sit side by side: 0x00B40000 gives rate 4, geometry 3 and
    // progressive. No presence bit is tested, so a status without a matching rate becomes unknown
    // only in the mapping.
    const uint8_t geometry = uint8_t((status >> 20) & 0x7);
    const bool progressive = (status & 0x800000) != 0;
    return QRX4VideoFormatFromRateAndStandard(QRX4FrameRate((status >> 16) & 0xF),
                                              QRX4ScanGeometryToStandard(geometry, progressive), false, geometry,
                                              false, true);
}

bool CQRX4Card::SetInputVideoSelect(uint32_t value) { return WriteRegister(kVRegInputSelect, value); }

bool CQRX4Card::GetInputVideoSelect(uint32_t& outValue) {
    uint32_t value = 0;
    if (!ReadRegister(kVRegInputSelect, value))
        return false;
    outValue = value;
    return true;
}

bool CQRX4Card::ReadSDIStatistics(QRX4SDIStatistics& outStatistics) {
    // Cleared before the checks, so an early false leaves no statistics from a previous call.
    outStatistics.Clear();
    if (!IsOpen() || !IsFeatureSupported(48))
        return false;
    // A refusal here is not an error; it only starts the register path below.
    if (QRX4Message(&outStatistics))
        return true;

    // No driver support: every input's receiver registers and the shared
    // clock in one list read, so the values belong to one moment.
    uint32_t inputs = GetFeatureValue(2038);
    // Keeps the entry index within the record's nominal size, however many inputs the card
    // reports.
    if (inputs > QRX4SDIStatistics::kEntryCount)
        inputs = QRX4SDIStatistics::kEntryCount;
    QRX4RegisterRecords records;
    for (uint32_t i = 0; i < inputs; ++i)
        for (uint32_t r = 0; r < kReceiverRegsPerInput; ++r)
            records.push_back(QRX4RegisterRecord(QRX4SDIReceiverStatusReg(i) + r, 0));
    // The clock pair goes last so that it can be found from the end of the list for any number of
    // inputs. With two inputs, records 0 to 11 are receiver registers, 12 is the low clock word
    // and 13 the high one.
    records.push_back(QRX4RegisterRecord(kRegRXSDIFreeRunningClockLow, 0));
    records.push_back(QRX4RegisterRecord(kRegRXSDIFreeRunningClockHigh, 0));
    if (!ReadRegisters(records))
        return false;

    // The cast has to come before the shift, since shifting a 32-bit value by 32 is undefined.
    const uint64_t clock = (uint64_t(records[records.size() - 1].value) << 32) | records[records.size() - 2].value;
    for (uint32_t i = 0; i < inputs; ++i) {
        // Each input owns six records in a row, so input 1 starts at record 6. This depends on the
        // order in which the list was built.
        const QRX4RegisterRecord* r = &records[i * kReceiverRegsPerInput];
        const uint32_t status = r[0].value, crc = r[1].value;
        QRX4SDIStatisticsEntry e = {};
        // One register carries both counts: 0x00030005 means 5 errors for A and 3 for B.
        e.crcErrorCountA = uint16_t(crc & 0xFFFF);
        e.crcErrorCountB = uint16_t(crc >> 16);
        e.status = status & 0xFFFF;
        e.frameRefCount = (uint64_t(r[5].value) << 32) | r[4].value;
        e.freeRunningClock = clock;
        e.statusBit24 = uint8_t((status >> 24) & 1);
        e.statusBit16 = uint8_t((status >> 16) & 1);
        e.statusBit20 = uint8_t((status >> 20) & 1);
        e.statusBit21 = uint8_t((status >> 21) & 1);
        // A record without room for the entries would report statistics it never got.
        if (!outStatistics.SetEntry(i, e))
            return false;
    }
    return true;
}
