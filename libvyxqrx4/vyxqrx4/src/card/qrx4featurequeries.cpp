// The driver interface's capability queries: boolean and numeric features and
// the supported-value sets.
#include "vyxqrx4/src/driver/qrx4driverinterface.h"

#include "vyxqrx4/src/card/qrx4supportedvaluesets.h"
#include "vyxqrx4/src/devices/qrx4devicefeatures.h"
#include "vyxqrx4/src/devices/qrx4devicenames.h"
#include "vyxqrx4/src/devices/qrx4supportedsets.h"
#include "vyxqrx4/src/plugins/qrx4rpcclientapi.h"
#include "vyxqrx4/src/vocab/qrx4channelutils.h"
#include "vyxqrx4/src/vocab/qrx4registernumbers.h"

namespace {

// The tables below are indexed by feature number, so their order is the mapping. A null entry must
// stay in place as a filler, since removing one would shift the answers of all features after it.
typedef bool (*BoolTable)(QRX4DeviceID);
typedef uint32_t (*NumericTable)(QRX4DeviceID);

// Boolean features 0-118 answered by one table function; null where a
// register or a rule answers, or nothing does.
const BoolTable kBoolTables[119] = {
    /*0*/ QRX4DeviceBoolFeature0, QRX4DeviceIsKnown, QRX4DeviceBoolFeature2, QRX4DeviceBoolFeature3,
    /*4*/ QRX4DeviceSupports3GLevelConversion, QRX4DeviceBoolFeature5, QRX4DeviceSupports2SI,
    /*7*/ QRX4DeviceSupportsQuadFrames, nullptr, QRX4DeviceHasAnalogAudioInput, QRX4DeviceBoolFeature10,
    /*11*/ QRX4DeviceBoolFeature11, nullptr, nullptr, nullptr, QRX4DeviceSupports96kAudio,
    /*16*/ QRX4DeviceSupportsAudioDelay, QRX4DeviceBoolFeature17, nullptr, nullptr,
    /*20*/ QRX4DeviceSupportsAncExtractInsert, QRX4DeviceBoolFeature21, QRX4DeviceBoolFeature22,
    /*23*/ QRX4DeviceBoolFeature23, QRX4DeviceBoolFeature24, QRX4DeviceBoolFeature25, nullptr,
    /*27*/ QRX4DeviceBoolFeature27, QRX4DeviceBoolFeature28, QRX4DeviceIsKnown, QRX4DeviceBoolFeature30,
    /*31*/ QRX4DeviceBoolFeature31, QRX4DeviceSharesReferenceAndLTCInput, QRX4DeviceBoolFeature33,
    /*34*/ QRX4DeviceSupportsIndependentChannelMode, QRX4DeviceSupportsPCMControl,
    /*36*/ QRX4DeviceHasSDIInputAudioPairStatus, nullptr, nullptr, nullptr, QRX4DeviceSupportsRS422Settings,
    /*41*/ nullptr, nullptr, QRX4DeviceBoolFeature43, nullptr, QRX4DeviceBoolFeature45, QRX4DeviceCanPlayout,
    /*47*/ QRX4DeviceIsKnown, QRX4DeviceSupportsSDIErrorChecks, QRX4DeviceFrameCountFromMemory,
    /*50*/ QRX4DeviceBoolFeature50, QRX4DeviceBoolFeature51, QRX4DeviceBoolFeature52, QRX4DeviceBoolFeature53,
    /*54*/ QRX4DeviceBoolFeature54, QRX4DeviceBoolFeature55, QRX4DeviceHasBiDirectionalSDI, nullptr,
    /*58*/ QRX4DeviceBoolFeature58, QRX4DeviceBoolFeature59, QRX4DeviceBoolFeature60,
    /*61*/ QRX4DeviceHasSDIBypassRelays, QRX4DeviceIsKnown, QRX4DeviceBoolFeature63, nullptr, nullptr, nullptr,
    /*67*/ QRX4DeviceIsKnown, QRX4DeviceIsKnown, QRX4DeviceBoolFeature69, QRX4DeviceIsKnown, QRX4DeviceIsKnown,
    /*72*/ QRX4DeviceSupportsFrameSizeOverride, QRX4DeviceBoolFeature73, QRX4DeviceSupportsHEVC, nullptr,
    /*76*/ QRX4DeviceSupportsAudioDelay, QRX4DeviceSupportsHDMIHDROut, QRX4DeviceSupportsJ2K,
    /*79*/ QRX4DeviceHasPerOutput12GControl, QRX4DeviceSupports12GSDI, QRX4DeviceSupportsST2110,
    /*82*/ QRX4DeviceSupportsQuadQuadFrames, QRX4DeviceSupports192kAudio, nullptr, QRX4DeviceSupportsAuxExtractor,
    /*86*/ nullptr, QRX4DeviceSupportsFramePulse, QRX4DeviceHasMRSupport, nullptr, QRX4DeviceBoolFeature90,
    /*91*/ QRX4DeviceIsIPDevice, QRX4DeviceSupportsMultiLinkAudio, QRX4DeviceSupportsForceReload,
    /*94*/ QRX4DeviceHasFailSafeBitfile, QRX4DeviceHasBitfileDateRegisters, QRX4DeviceBoolFeature96,
    /*97*/ QRX4DeviceHasBiDirectionalAnalogAudio, nullptr, nullptr, QRX4DeviceBoolFeature100,
    /*101*/ QRX4DeviceBoolFeature101, QRX4DeviceHasHeadphoneOutput, nullptr, QRX4DeviceBoolFeature104,
    /*105*/ nullptr, QRX4DeviceSupportsBreakoutBoard, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    /*113*/ nullptr, QRX4DeviceHasIDSwitchLEDsAndFan, nullptr, nullptr, nullptr, QRX4DeviceHasIDSwitchLEDsAndFan,
};

// Numeric features 2000-2049 answered by one table function.
const NumericTable kNumericTables[50] = {
    /*2000*/ QRX4DeviceActiveMemorySize, QRX4DeviceNumericFeature2001, QRX4DeviceNumericFeature2002,
    /*2003*/ QRX4DeviceHDMIVersion, QRX4DeviceLUTVersion, QRX4DeviceMaxAudioChannels,
    /*2006*/ QRX4DeviceMaxRegisterNumber, QRX4DeviceNumericFeature2007, QRX4DeviceNumericFeature2008,
    /*2009*/ QRX4DeviceNumericFeature2009, QRX4DeviceNumericFeature2010, QRX4DeviceUpDownConverterCount,
    /*2012*/ QRX4DeviceNumericFeature2012, QRX4DeviceNumericFeature2013, QRX4DeviceNumericFeature2014,
    /*2015*/ QRX4DeviceNumericFeature2015, QRX4DeviceNumericFeature2016, QRX4DeviceAnalogVideoInputCount,
    /*2018*/ QRX4DeviceAnalogVideoOutputCount, QRX4DeviceAudioSystemCount, QRX4DeviceNumericFeature2020,
    /*2021*/ QRX4DeviceCSCCount, QRX4DeviceNumericFeature2022, QRX4DeviceEmbeddedAudioInputChannels,
    /*2024*/ QRX4DeviceEmbeddedAudioOutputChannels, QRX4DeviceNumericFeature2025, nullptr,
    /*2027*/ QRX4DeviceHDMIAudioInputChannels, QRX4DeviceHDMIAudioOutputChannels, QRX4DeviceHDMIVideoInputCount,
    /*2030*/ QRX4DeviceHDMIVideoOutputCount, QRX4DeviceNumericFeature2022, QRX4DeviceLUTCount,
    /*2033*/ QRX4DeviceMixerCount, QRX4DeviceNumericFeature2034, QRX4DeviceReferenceInputCount,
    /*2036*/ QRX4DeviceSerialPortCount, QRX4DeviceNumericFeature2020, QRX4DeviceSDIVideoInputCount,
    /*2039*/ QRX4DeviceSDIVideoOutputCount, QRX4DeviceNumericFeature2040, QRX4DeviceNumericFeature2041,
    /*2042*/ QRX4DeviceLTCInputCount, QRX4DeviceLTCOutputCount, nullptr, nullptr, nullptr, nullptr, nullptr,
    /*2049*/ QRX4DeviceSPIFlashVersion,
};

// Serves the features that are decided by a fixed list of models and not by a device table.
bool IsOneOf(QRX4DeviceID id, std::initializer_list<QRX4DeviceID> ids) {
    for (QRX4DeviceID v : ids)
        if (id == v)
            return true;
    return false;
}

}  // namespace

// Says where a register-backed feature lives. GetBoolFeature uses the register, mask and shift of
// the record and treats any non-zero field as true. True means the register is the source of the
// answer, not that the feature is present.
bool CQRX4DriverInterface::GetRegisterForBoolFeature(uint32_t feature, QRX4RegisterRecord& outRecord) const {
    switch (feature) {
    // Mask 0x40000 is bit 18, so the shift by 18 leaves 0 or 1.
    case 84: outRecord = QRX4RegisterRecord(kRegGlobalControl2, 0, 0x40000, 18); return true;
    // This field is three bits wide, and any of them makes the feature true: a reading of 4 counts
    // as much as 1.
    case 89: outRecord = QRX4RegisterRecord(kRegMRSupport, 0, 0x7, 0); return true;
    case 105: outRecord = QRX4RegisterRecord(kRegGlobalControl2, 0, 0x80000, 19); return true;
    case 107: outRecord = QRX4RegisterRecord(kRegBOBStatus, 0, 0xF, 0); return true;
    case 108: outRecord = QRX4RegisterRecord(kRegCanDoStatus, 0, 0x2, 1); return true;
    // Shares its register with feature 108: bit 0 answers this one and bit 1 the other.
    case 110: outRecord = QRX4RegisterRecord(kRegCanDoStatus, 0, 0x1, 0); return true;
    // The record is overwritten with all ones here, so it holds nothing usable. False sends the
    // caller on to its other sources.
    default: outRecord = QRX4RegisterRecord(0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF); return false;
    }
}

bool CQRX4DriverInterface::GetRegisterForNumericFeature(uint32_t feature, QRX4RegisterRecord& outRecord) const {
    // Reads the same bit as boolean feature 105, so the number is 0 or 1.
    if (feature == 2044) {
        outRecord = QRX4RegisterRecord(kRegGlobalControl2, 0, 0x80000, 19);
        return true;
    }
    outRecord = QRX4RegisterRecord(0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF);
    return false;
}

// Tries the sources in a fixed order: card register, remote client, device table, then a rule
// built from other features. The return value says whether there is an answer and outValue says
// what it is, so a known "no" gives true with outValue false.
bool CQRX4DriverInterface::GetBoolFeature(uint32_t feature, bool& outValue) {
    outValue = false;
    QRX4RegisterRecord where;
    if (GetRegisterForBoolFeature(feature, where)) {
        uint32_t value = 0;
        // A failed read ends the query. Neither the remote client nor the tables are tried as a
        // substitute for a register.
        if (!ReadRegister(where.reg, value, where.mask, where.shift))
            return false;
        outValue = value != 0;
        return true;
    }
    // A remote device may know numbers our tables do not: ask it first.
    uint32_t remote = 0;
    if (fRemoteClient && fRemoteClient->GetBoolFeature(feature, remote)) {
        outValue = remote != 0;
        return true;
    }
    // This bound protects the table index below and must follow the table's size. It comes after
    // the remote query so that the client can still answer higher numbers.
    if (feature > 118)
        return false;
    const QRX4DeviceID id = GetDeviceID();
    // A null entry is not a "no"; it passes the feature on to the rules below.
    if (kBoolTables[feature]) {
        outValue = kBoolTables[feature](id);
        return true;
    }
    switch (feature) {
    // The rules mostly ask through GetFeatureValue, so they pick up a remote client's numbers as
    // well as the local tables. A rule must not depend on a feature that leads back to itself, or
    // the queries would recurse without end.
    case 8: outValue = GetFeatureValue(2013) != 0; break;
    // The next three rules are thresholds on the same channel maximum: 6 channels make 12 and 13
    // true and 14 false.
    case 12: outValue = GetFeatureValue(2005) >= 2; break;
    case 13: outValue = GetFeatureValue(2005) >= 6; break;
    case 14: outValue = GetFeatureValue(2005) >= 8; break;
    // True if there is at least one SDI, HDMI or analog video input. Feature 38 is the same test
    // for the outputs.
    case 18: outValue = GetFeatureValue(2038) + GetFeatureValue(2029) + GetFeatureValue(2017) != 0; break;
    case 19: outValue = GetFeatureValue(2032) != 0; break;
    // These have a definite answer of false, unlike a number that reaches the default case, for
    // which the query itself fails.
    case 37: case 41: case 42: case 44: case 75: case 86: outValue = false; break;
    case 38: outValue = GetFeatureValue(2039) + GetFeatureValue(2030) + GetFeatureValue(2018) != 0; break;
    case 39: outValue = GetFeatureValue(2021) != 0; break;
    case 57: outValue = QRX4DeviceHasWidget(id, QRX4WidgetID(5)); break;
    // Features 64, 65 and 66 each match one exact version, so a higher version does not imply the
    // lower ones.
    case 64: outValue = GetFeatureValue(2049) == 2; break;
    case 65: outValue = GetFeatureValue(2049) == 3; break;
    case 66: outValue = GetFeatureValue(2049) == 4; break;
    // Features 98 and 99 test one level for equality, so a device has at most one of them.
    case 98: outValue = QRX4DeviceFeature98Level(id) == 2; break;
    case 99: outValue = QRX4DeviceFeature98Level(id) == 3; break;
    case 103: outValue = QRX4DeviceSPIFlashVersion(id) == 5; break;
    case 109: outValue = IsOneOf(id, {DEVICE_ID_OVRAXM, DEVICE_ID_OVRAX}); break;
    case 111:
        // The counts are added only to test whether any is non-zero; the total has no meaning, as
        // it mixes video inputs with audio figures. Feature 112 does the same for the output side.
        outValue = GetFeatureValue(2038) + GetFeatureValue(2027) + GetFeatureValue(2015) + GetFeatureValue(2013) != 0;
        break;
    case 112:
        outValue = GetFeatureValue(2039) + GetFeatureValue(2028) + GetFeatureValue(2016) + GetFeatureValue(2014) != 0;
        break;
    case 113: outValue = GetFeatureValue(2014) != 0; break;
    // Needs an HDMI input or output, a model other than the excluded one, and feature 84 off.
    // Feature 84 is a register bit, so the answer can change while the card stays open, and a
    // failed read of it counts as off.
    case 115:
        // The ID is read from the card again here, not taken from the open.
        outValue = (GetFeatureValue(2029) != 0 || GetFeatureValue(2030) != 0) &&
                   GetDeviceID() != DEVICE_ID_OVRAHDMI && !IsFeatureSupported(84);
        break;
    case 116:
        // Membership is listed by hand, so a new model answers false until it is added here.
        outValue = IsOneOf(id, {DEVICE_ID_EV4KPLUS, DEVICE_ID_OVRA5, DEVICE_ID_OVRA5_8K, DEVICE_ID_OVRA5_2X4K,
                                DEVICE_ID_OVRA5_3DLUT, DEVICE_ID_OVRA5_8K_MV_TX, DEVICE_ID_PELKOR44_8KMK,
                                DEVICE_ID_PELKOR44_8K, DEVICE_ID_PELKOR44_2X4K, DEVICE_ID_PELKOR44_PLNR,
                                DEVICE_ID_OVRAX});
        break;
    case 117: outValue = GetDeviceID() == DEVICE_ID_OVRAXM; break;
    default: return false;  // 26 has no answer
    }
    return true;
}

// Works through the same order of sources as GetBoolFeature. An answer of 0 returns true, while a
// missing answer returns false and also leaves 0.
bool CQRX4DriverInterface::GetNumericFeature(uint32_t feature, uint32_t& outValue) {
    outValue = 0;
    QRX4RegisterRecord where;
    if (GetRegisterForNumericFeature(feature, where)) {
        uint32_t value = 0;
        // As with the boolean features, a failed register read is final and the other sources are
        // not tried.
        if (!ReadRegister(where.reg, value, where.mask, where.shift))
            return false;
        outValue = value;
        return true;
    }
    // The client writes straight into outValue, so it must be cleared again if the client refuses.
    if (fRemoteClient && fRemoteClient->GetNumericFeature(feature, outValue))
        return true;
    outValue = 0;  // a refusing client may have written it
    // Both bounds are needed before 2000 is subtracted: 1999 would wrap round to 0xFFFFFFFF and
    // index far outside the table.
    if (feature < 2000 || feature > 2049)
        return false;
    const QRX4DeviceID id = GetDeviceID();
    if (kNumericTables[feature - 2000]) {
        outValue = kNumericTables[feature - 2000](id);
        return true;
    }
    switch (feature) {
    // Zero is the real answer here, so the query succeeds.
    case 2026: outValue = 0; return true;
    // Feature 84 adds two to the audio systems here and one in 2047: with 8 systems the answers
    // are 10 and 9, or 8 for both without it.
    case 2046: outValue = QRX4DeviceAudioSystemCount(id) + (IsFeatureSupported(84) ? 2 : 0); return true;
    case 2047: outValue = QRX4DeviceAudioSystemCount(id) + (IsFeatureSupported(84) ? 1 : 0); return true;
    case 2048: {
        // The set is fetched once for all four lookups. It may come from the remote client, so the
        // count follows that device's widgets.
        const std::set<uint32_t> widgets = GetSupportedItems(14);
        // Adds one for each of these four widgets present, giving 0 to 4. The sum relies on
        // outValue having been cleared above.
        for (uint32_t w : {94u, 95u, 96u, 97u})
            outValue += widgets.count(w) ? 1 : 0;
        return true;
    }
    default: return false;  // 2045
    }
}

// Folds a closed device, a failed read and an unknown feature into false. Callers that must tell
// these from a real "no" need GetBoolFeature.
bool CQRX4DriverInterface::IsFeatureSupported(uint32_t feature) {
    if (!IsOpen())
        return false;
    bool value = false;
    return GetBoolFeature(feature, value) && value;
}

// Returns 0 for a closed device or a missing answer, which lets the rules above add and compare
// counts without checking each query.
uint32_t CQRX4DriverInterface::GetFeatureValue(uint32_t feature) {
    if (!IsOpen())
        return 0;
    uint32_t value = 0;
    return GetNumericFeature(feature, value) ? value : 0;
}

// The numbers in the set are enum values or indices whose meaning depends on the kind, so sets of
// different kinds cannot be compared. An empty set may mean a closed device, an unknown kind or
// nothing supported.
std::set<uint32_t> CQRX4DriverInterface::GetSupportedItems(uint32_t kind) {
    std::set<uint32_t> out;
    if (!IsOpen())
        return out;
    if (fRemoteClient) {
        // The client's set replaces the local one and is not merged with it. An accepted empty set
        // is final too.
        if (fRemoteClient->GetSupportedItems(kind, out))
            return out;
        out.clear();  // a refusing client may have filled it
    }
    const QRX4DeviceID id = GetDeviceID();
    switch (kind) {
    // Lists the device IDs the library supports; the card that is open makes no difference.
    case 0:
        for (QRX4DeviceID d : QRX4GetSupportedDeviceIDs(0xFFFF))
            out.insert(uint32_t(d));
        break;
    case 1: QRX4GetSupportedStandards(id, out); break;
    case 2: QRX4GetSupportedPixelFormats(id, out); break;
    case 3: QRX4GetSupportedGeometries(id, out); break;
    case 4: QRX4GetSupportedFrameRates(id, out); break;
    case 6: QRX4GetSupportedVideoFormats(id, out); break;
    // The set holds 0 if the device has any video output and 1 if it has any video input, so it
    // can hold both or neither.
    case 7:
        if (IsFeatureSupported(38))
            out.insert(0);
        if (IsFeatureSupported(18))
            out.insert(1);
        break;
    case 8: QRX4GetSupportedInputSources(id, out, 255); break;
    case 9: QRX4GetSupportedOutputDestinations(id, out, 255); break;
    case 10:
        // Yields the indices below the count, so a value of 4 gives 0, 1, 2 and 3. The count is
        // read once, before the loop starts.
        for (uint32_t c = 0, n = GetFeatureValue(2025); c < n; ++c)
            out.insert(c);
        break;
    // Reference sources are offered only on a device with a video output. They are derived from
    // its input sources, with free run added in every such case and the external reference only if
    // there is a reference input.
    case 11:
        if (IsFeatureSupported(38)) {
            QRX4ValueSet inputs;
            QRX4GetSupportedInputSources(id, inputs, 255);
            for (uint32_t s : inputs) {
                const uint32_t r = QRX4InputSourceToReferenceSource(QRX4InputSource(s));
                // Results above 18 are dropped as not usable in this set. Several inputs may map
                // to one source, which the set stores once.
                if (r <= 18)
                    out.insert(r);
            }
            out.insert(QRX4_REFERENCE_FREERUN);
            if (GetFeatureValue(2035) != 0)
                out.insert(QRX4_REFERENCE_EXTERNAL);
        }
        break;
    // Value 0 needs no feature, 1 needs 96 kHz audio and 2 needs 192 kHz. Each is tested alone, so
    // 2 does not depend on 1.
    case 12:
        out.insert(0);
        if (IsFeatureSupported(15))
            out.insert(1);
        if (IsFeatureSupported(83))
            out.insert(2);
        break;
    case 13:
        // Without any video input the set stays empty.
        if (IsFeatureSupported(18)) {
            QRX4ValueSet inputs;
            QRX4GetSupportedInputSources(id, inputs, 255);
            for (uint32_t s : inputs) {
                const uint32_t a = QRX4InputSourceToAudioSource(QRX4InputSource(s));
                // Only audio sources 0 to 4 are kept, and inputs that share one add it a single
                // time.
                if (a <= 4)
                    out.insert(a);
            }
        }
        break;
    case 14: {
        // The widget table fills a set of its own enum type, so the values are copied over into
        // plain numbers.
        std::set<QRX4WidgetID> widgets;
        GetWidgetIDs(id, widgets);
        for (QRX4WidgetID w : widgets)
            out.insert(uint32_t(w));
        break;
    }
    case 15:
        // Each mode is put to the device table in turn. The bound is inclusive, so a mode numbered
        // above 36 is not reported until it is raised.
        for (uint32_t m = 0; m <= 36; ++m)
            if (QRX4DeviceSupportsConversionMode(id, QRX4ConversionMode(m)))
                out.insert(m);
        break;
    case 17:
        // Tries the 27 timecode indices from 0 to 26 for input; the next kind runs the same range
        // against the output table.
        for (uint32_t i = 0; i <= 26; ++i)
            if (QRX4DeviceSupportsInputTCIndex(id, QRX4TCIndex(i)))
                out.insert(i);
        break;
    case 18:
        for (uint32_t i = 0; i <= 26; ++i)
            if (QRX4DeviceSupportsOutputTCIndex(id, QRX4TCIndex(i)))
                out.insert(i);
        break;
    default: break;  // 5, 16 and unknown kinds: nothing
    }
    return out;
}
