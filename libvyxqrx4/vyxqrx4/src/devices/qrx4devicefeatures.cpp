/*
 * Answers questions about a card model from its row in the device table, keyed by device ID. The
 * plain queries read one field through Fact, which turns an unknown ID into false or 0, so they
 * need no check beforehand. The second half combines several fields into frame-buffer sizes and
 * frame counts: the sizing class picks the rules, then geometry and pixel format pick a multiple
 * of 8 MB. Size and count are worked out by separate rules, so a change to one does not carry over
 * to the other. Nothing here touches a card or keeps state.
 */
#include "vyxqrx4/src/devices/qrx4devicefeatures.h"

#include "vyxqrx4/src/devices/qrx4devicetable.h"

namespace {

// Memory sizes in the table are in units of this, while callers of the size queries get bytes.
const uint32_t kMB = 0x100000;

// The field of the model's row; false or 0 for an unknown ID.
template <typename T>
T Fact(QRX4DeviceID id, T QRX4DeviceFacts::*field) {
    // The result type follows from the member pointer, so one template serves the bool and the
    // numeric fields, and T() supplies the matching false or 0.
    const QRX4DeviceFacts* facts = QRX4FindDeviceFacts(id);
    return facts ? facts->*field : T();
}

}  // namespace

// As in the other bool queries, false can mean that the model lacks the feature or that the ID is
// unknown. QRX4DeviceIsKnown tells the two apart.
bool QRX4DeviceBoolFeature0(QRX4DeviceID id) {
    return Fact(id, &QRX4DeviceFacts::feature0);
}

// Tests for the row itself instead of a field, since Fact would hide whether a row was found.
bool QRX4DeviceIsKnown(QRX4DeviceID id) {
    return QRX4FindDeviceFacts(id) != nullptr;
}

bool QRX4DeviceBoolFeature2(QRX4DeviceID id) {
    return Fact(id, &QRX4DeviceFacts::feature2);
}

bool QRX4DeviceBoolFeature3(QRX4DeviceID id) {
    return Fact(id, &QRX4DeviceFacts::feature3);
}

bool QRX4DeviceSupports3GLevelConversion(QRX4DeviceID id) {
    return Fact(id, &QRX4DeviceFacts::supports3GLevelConversion);
}

bool QRX4DeviceBoolFeature5(QRX4DeviceID id) {
    return Fact(id, &QRX4DeviceFacts::feature5);
}

bool QRX4DeviceSupports2SI(QRX4DeviceID id) {
    return Fact(id, &QRX4DeviceFacts::supports2SI);
}

bool QRX4DeviceSupportsQuadFrames(QRX4DeviceID id) {
    return Fact(id, &QRX4DeviceFacts::supportsQuadFrames);
}

bool QRX4DeviceHasAnalogAudioInput(QRX4DeviceID id) {
    return Fact(id, &QRX4DeviceFacts::hasAnalogAudioInput);
}

bool QRX4DeviceBoolFeature10(QRX4DeviceID id) {
    return Fact(id, &QRX4DeviceFacts::feature10);
}

bool QRX4DeviceBoolFeature11(QRX4DeviceID id) {
    return Fact(id, &QRX4DeviceFacts::feature11);
}

bool QRX4DeviceSupports96kAudio(QRX4DeviceID id) {
    return Fact(id, &QRX4DeviceFacts::supports96kAudio);
}

bool QRX4DeviceSupportsAudioDelay(QRX4DeviceID id) {
    return Fact(id, &QRX4DeviceFacts::supportsAudioDelay);
}

bool QRX4DeviceBoolFeature17(QRX4DeviceID id) {
    return Fact(id, &QRX4DeviceFacts::feature17);
}

bool QRX4DeviceSupportsAncExtractInsert(QRX4DeviceID id) {
    return Fact(id, &QRX4DeviceFacts::supportsAncExtractInsert);
}

bool QRX4DeviceBoolFeature21(QRX4DeviceID id) {
    return Fact(id, &QRX4DeviceFacts::feature21);
}

bool QRX4DeviceBoolFeature22(QRX4DeviceID id) {
    return Fact(id, &QRX4DeviceFacts::feature22);
}

bool QRX4DeviceBoolFeature23(QRX4DeviceID id) {
    return Fact(id, &QRX4DeviceFacts::feature23);
}

bool QRX4DeviceBoolFeature24(QRX4DeviceID id) {
    return Fact(id, &QRX4DeviceFacts::feature24);
}

bool QRX4DeviceBoolFeature25(QRX4DeviceID id) {
    return Fact(id, &QRX4DeviceFacts::feature25);
}

bool QRX4DeviceBoolFeature27(QRX4DeviceID id) {
    return Fact(id, &QRX4DeviceFacts::feature27);
}

bool QRX4DeviceBoolFeature28(QRX4DeviceID id) {
    return Fact(id, &QRX4DeviceFacts::feature28);
}

bool QRX4DeviceBoolFeature30(QRX4DeviceID id) {
    return Fact(id, &QRX4DeviceFacts::feature30);
}

bool QRX4DeviceBoolFeature31(QRX4DeviceID id) {
    return Fact(id, &QRX4DeviceFacts::feature31);
}

bool QRX4DeviceSharesReferenceAndLTCInput(QRX4DeviceID id) {
    return Fact(id, &QRX4DeviceFacts::sharesReferenceAndLTCInput);
}

bool QRX4DeviceBoolFeature33(QRX4DeviceID id) {
    return Fact(id, &QRX4DeviceFacts::feature33);
}

bool QRX4DeviceSupportsIndependentChannelMode(QRX4DeviceID id) {
    return Fact(id, &QRX4DeviceFacts::supportsIndependentChannelMode);
}

bool QRX4DeviceSupportsPCMControl(QRX4DeviceID id) {
    return Fact(id, &QRX4DeviceFacts::supportsPCMControl);
}

bool QRX4DeviceHasSDIInputAudioPairStatus(QRX4DeviceID id) {
    return Fact(id, &QRX4DeviceFacts::hasSDIInputAudioPairStatus);
}

bool QRX4DeviceSupportsRS422Settings(QRX4DeviceID id) {
    return Fact(id, &QRX4DeviceFacts::supportsRS422Settings);
}

bool QRX4DeviceBoolFeature43(QRX4DeviceID id) {
    return Fact(id, &QRX4DeviceFacts::feature43);
}

bool QRX4DeviceBoolFeature45(QRX4DeviceID id) {
    return Fact(id, &QRX4DeviceFacts::feature45);
}

bool QRX4DeviceCanPlayout(QRX4DeviceID id) {
    return Fact(id, &QRX4DeviceFacts::canPlayout);
}

bool QRX4DeviceSupportsSDIErrorChecks(QRX4DeviceID id) {
    return Fact(id, &QRX4DeviceFacts::supportsSDIErrorChecks);
}

// True when QRX4DeviceFrameCount has to work the count out from the memory size, which is
// signalled by a fixed count of 0. The row is looked up directly because Fact would return 0 for
// an unknown ID as well, and that would wrongly pass the comparison.
bool QRX4DeviceFrameCountFromMemory(QRX4DeviceID id) {
    const QRX4DeviceFacts* facts = QRX4FindDeviceFacts(id);
    return facts && facts->fixedFrameCount == 0;
}

bool QRX4DeviceBoolFeature50(QRX4DeviceID id) {
    return Fact(id, &QRX4DeviceFacts::feature50);
}

bool QRX4DeviceBoolFeature51(QRX4DeviceID id) {
    return Fact(id, &QRX4DeviceFacts::feature51);
}

bool QRX4DeviceBoolFeature52(QRX4DeviceID id) {
    return Fact(id, &QRX4DeviceFacts::feature52);
}

bool QRX4DeviceBoolFeature53(QRX4DeviceID id) {
    return Fact(id, &QRX4DeviceFacts::feature53);
}

bool QRX4DeviceBoolFeature54(QRX4DeviceID id) {
    return Fact(id, &QRX4DeviceFacts::feature54);
}

bool QRX4DeviceBoolFeature55(QRX4DeviceID id) {
    return Fact(id, &QRX4DeviceFacts::feature55);
}

bool QRX4DeviceHasBiDirectionalSDI(QRX4DeviceID id) {
    return Fact(id, &QRX4DeviceFacts::hasBiDirectionalSDI);
}

bool QRX4DeviceBoolFeature58(QRX4DeviceID id) {
    return Fact(id, &QRX4DeviceFacts::feature58);
}

bool QRX4DeviceBoolFeature59(QRX4DeviceID id) {
    return Fact(id, &QRX4DeviceFacts::feature59);
}

bool QRX4DeviceBoolFeature60(QRX4DeviceID id) {
    return Fact(id, &QRX4DeviceFacts::feature60);
}

bool QRX4DeviceHasSDIBypassRelays(QRX4DeviceID id) {
    return Fact(id, &QRX4DeviceFacts::hasSDIBypassRelays);
}

bool QRX4DeviceBoolFeature63(QRX4DeviceID id) {
    return Fact(id, &QRX4DeviceFacts::feature63);
}

bool QRX4DeviceBoolFeature69(QRX4DeviceID id) {
    return Fact(id, &QRX4DeviceFacts::feature69);
}

bool QRX4DeviceSupportsFrameSizeOverride(QRX4DeviceID id) {
    return Fact(id, &QRX4DeviceFacts::supportsFrameSizeOverride);
}

bool QRX4DeviceBoolFeature73(QRX4DeviceID id) {
    return Fact(id, &QRX4DeviceFacts::feature73);
}

bool QRX4DeviceSupportsHEVC(QRX4DeviceID id) {
    return Fact(id, &QRX4DeviceFacts::supportsHEVC);
}

bool QRX4DeviceSupportsHDMIHDROut(QRX4DeviceID id) {
    return Fact(id, &QRX4DeviceFacts::supportsHDMIHDROut);
}

bool QRX4DeviceSupportsJ2K(QRX4DeviceID id) {
    return Fact(id, &QRX4DeviceFacts::supportsJ2K);
}

// This field also affects memory layout: QRX4DeviceFrameCount sets aside four frames per audio
// system instead of one when it is set.
bool QRX4DeviceHasPerOutput12GControl(QRX4DeviceID id) {
    return Fact(id, &QRX4DeviceFacts::hasPerOutput12GControl);
}

bool QRX4DeviceSupports12GSDI(QRX4DeviceID id) {
    return Fact(id, &QRX4DeviceFacts::supports12GSDI);
}

bool QRX4DeviceSupportsST2110(QRX4DeviceID id) {
    return Fact(id, &QRX4DeviceFacts::supportsST2110);
}

bool QRX4DeviceSupportsQuadQuadFrames(QRX4DeviceID id) {
    return Fact(id, &QRX4DeviceFacts::supportsQuadQuadFrames);
}

bool QRX4DeviceSupports192kAudio(QRX4DeviceID id) {
    return Fact(id, &QRX4DeviceFacts::supports192kAudio);
}

bool QRX4DeviceSupportsAuxExtractor(QRX4DeviceID id) {
    return Fact(id, &QRX4DeviceFacts::supportsAuxExtractor);
}

bool QRX4DeviceSupportsFramePulse(QRX4DeviceID id) {
    return Fact(id, &QRX4DeviceFacts::supportsFramePulse);
}

bool QRX4DeviceHasMRSupport(QRX4DeviceID id) {
    return Fact(id, &QRX4DeviceFacts::hasMRSupport);
}

bool QRX4DeviceBoolFeature90(QRX4DeviceID id) {
    return Fact(id, &QRX4DeviceFacts::feature90);
}

bool QRX4DeviceIsIPDevice(QRX4DeviceID id) {
    return Fact(id, &QRX4DeviceFacts::isIPDevice);
}

bool QRX4DeviceSupportsMultiLinkAudio(QRX4DeviceID id) {
    return Fact(id, &QRX4DeviceFacts::supportsMultiLinkAudio);
}

bool QRX4DeviceSupportsForceReload(QRX4DeviceID id) {
    return Fact(id, &QRX4DeviceFacts::supportsForceReload);
}

bool QRX4DeviceHasFailSafeBitfile(QRX4DeviceID id) {
    return Fact(id, &QRX4DeviceFacts::hasFailSafeBitfile);
}

bool QRX4DeviceHasBitfileDateRegisters(QRX4DeviceID id) {
    return Fact(id, &QRX4DeviceFacts::hasBitfileDateRegisters);
}

bool QRX4DeviceBoolFeature96(QRX4DeviceID id) {
    return Fact(id, &QRX4DeviceFacts::feature96);
}

bool QRX4DeviceHasBiDirectionalAnalogAudio(QRX4DeviceID id) {
    return Fact(id, &QRX4DeviceFacts::hasBiDirectionalAnalogAudio);
}

bool QRX4DeviceBoolFeature100(QRX4DeviceID id) {
    return Fact(id, &QRX4DeviceFacts::feature100);
}

bool QRX4DeviceBoolFeature101(QRX4DeviceID id) {
    return Fact(id, &QRX4DeviceFacts::feature101);
}

bool QRX4DeviceHasHeadphoneOutput(QRX4DeviceID id) {
    return Fact(id, &QRX4DeviceFacts::hasHeadphoneOutput);
}

bool QRX4DeviceBoolFeature104(QRX4DeviceID id) {
    return Fact(id, &QRX4DeviceFacts::feature104);
}

bool QRX4DeviceSupportsBreakoutBoard(QRX4DeviceID id) {
    return Fact(id, &QRX4DeviceFacts::supportsBreakoutBoard);
}

bool QRX4DeviceHasIDSwitchLEDsAndFan(QRX4DeviceID id) {
    return Fact(id, &QRX4DeviceFacts::hasIDSwitchLEDsAndFan);
}

bool QRX4DeviceCanCapture(QRX4DeviceID id) {
    return Fact(id, &QRX4DeviceFacts::canCapture);
}

// Accepts versions 3 to 6. An unknown ID has version 0 and so gives false, and a number above 6
// gives false too until the upper bound is raised.
bool QRX4DeviceSPIFlashIsV3OrLater(QRX4DeviceID id) {
    const uint32_t version = QRX4DeviceSPIFlashVersion(id);
    return version >= 3 && version <= 6;
}

// Converts the table's megabytes to bytes: 512 becomes 0x20000000. A row has to stay below 4096 MB
// for the product to fit 32 bits. The frame memory auditor divides this value into its blocks.
uint32_t QRX4DeviceActiveMemorySize(QRX4DeviceID id) {
    return Fact(id, &QRX4DeviceFacts::activeMemoryMB) * kMB;
}

// In this and the other plain numeric queries, 0 is the answer for an unknown ID as well as for a
// row that holds 0.
uint32_t QRX4DeviceNumericFeature2001(QRX4DeviceID id) {
    return Fact(id, &QRX4DeviceFacts::feature2001);
}

uint32_t QRX4DeviceNumericFeature2002(QRX4DeviceID id) {
    return Fact(id, &QRX4DeviceFacts::feature2002);
}

uint32_t QRX4DeviceHDMIVersion(QRX4DeviceID id) {
    return Fact(id, &QRX4DeviceFacts::hdmiVersion);
}

uint32_t QRX4DeviceLUTVersion(QRX4DeviceID id) {
    return Fact(id, &QRX4DeviceFacts::lutVersion);
}

uint32_t QRX4DeviceMaxAudioChannels(QRX4DeviceID id) {
    return Fact(id, &QRX4DeviceFacts::maxAudioChannels);
}

uint32_t QRX4DeviceMaxRegisterNumber(QRX4DeviceID id) {
    return Fact(id, &QRX4DeviceFacts::maxRegisterNumber);
}

uint32_t QRX4DeviceNumericFeature2007(QRX4DeviceID id) {
    return Fact(id, &QRX4DeviceFacts::feature2007);
}

uint32_t QRX4DeviceNumericFeature2008(QRX4DeviceID id) {
    return Fact(id, &QRX4DeviceFacts::feature2008);
}

uint32_t QRX4DeviceNumericFeature2009(QRX4DeviceID id) {
    return Fact(id, &QRX4DeviceFacts::feature2009);
}

uint32_t QRX4DeviceNumericFeature2010(QRX4DeviceID id) {
    return Fact(id, &QRX4DeviceFacts::feature2010);
}

uint32_t QRX4DeviceUpDownConverterCount(QRX4DeviceID id) {
    return Fact(id, &QRX4DeviceFacts::upDownConverterCount);
}

uint32_t QRX4DeviceNumericFeature2012(QRX4DeviceID id) {
    return Fact(id, &QRX4DeviceFacts::feature2012);
}

uint32_t QRX4DeviceNumericFeature2013(QRX4DeviceID id) {
    return Fact(id, &QRX4DeviceFacts::feature2013);
}

uint32_t QRX4DeviceNumericFeature2014(QRX4DeviceID id) {
    return Fact(id, &QRX4DeviceFacts::feature2014);
}

uint32_t QRX4DeviceNumericFeature2015(QRX4DeviceID id) {
    return Fact(id, &QRX4DeviceFacts::feature2015);
}

uint32_t QRX4DeviceNumericFeature2016(QRX4DeviceID id) {
    return Fact(id, &QRX4DeviceFacts::feature2016);
}

uint32_t QRX4DeviceAnalogVideoInputCount(QRX4DeviceID id) {
    return Fact(id, &QRX4DeviceFacts::analogVideoInputCount);
}

uint32_t QRX4DeviceAnalogVideoOutputCount(QRX4DeviceID id) {
    return Fact(id, &QRX4DeviceFacts::analogVideoOutputCount);
}

// Besides describing the model, this count decides how many frames are held back from video in
// QRX4DeviceFrameCount and QRX4DeviceFrameCountLessReserve.
uint32_t QRX4DeviceAudioSystemCount(QRX4DeviceID id) {
    return Fact(id, &QRX4DeviceFacts::audioSystemCount);
}

uint32_t QRX4DeviceNumericFeature2020(QRX4DeviceID id) {
    return Fact(id, &QRX4DeviceFacts::feature2020);
}

uint32_t QRX4DeviceCSCCount(QRX4DeviceID id) {
    return Fact(id, &QRX4DeviceFacts::cscCount);
}

uint32_t QRX4DeviceNumericFeature2022(QRX4DeviceID id) {
    return Fact(id, &QRX4DeviceFacts::feature2022);
}

uint32_t QRX4DeviceEmbeddedAudioInputChannels(QRX4DeviceID id) {
    return Fact(id, &QRX4DeviceFacts::embeddedAudioInputChannels);
}

uint32_t QRX4DeviceEmbeddedAudioOutputChannels(QRX4DeviceID id) {
    return Fact(id, &QRX4DeviceFacts::embeddedAudioOutputChannels);
}

uint32_t QRX4DeviceNumericFeature2025(QRX4DeviceID id) {
    return Fact(id, &QRX4DeviceFacts::feature2025);
}

uint32_t QRX4DeviceHDMIAudioInputChannels(QRX4DeviceID id) {
    return Fact(id, &QRX4DeviceFacts::hdmiAudioInputChannels);
}

uint32_t QRX4DeviceHDMIAudioOutputChannels(QRX4DeviceID id) {
    return Fact(id, &QRX4DeviceFacts::hdmiAudioOutputChannels);
}

uint32_t QRX4DeviceHDMIVideoInputCount(QRX4DeviceID id) {
    return Fact(id, &QRX4DeviceFacts::hdmiVideoInputCount);
}

uint32_t QRX4DeviceHDMIVideoOutputCount(QRX4DeviceID id) {
    return Fact(id, &QRX4DeviceFacts::hdmiVideoOutputCount);
}

uint32_t QRX4DeviceLUTCount(QRX4DeviceID id) {
    return Fact(id, &QRX4DeviceFacts::lutCount);
}

uint32_t QRX4DeviceMixerCount(QRX4DeviceID id) {
    return Fact(id, &QRX4DeviceFacts::mixerCount);
}

uint32_t QRX4DeviceNumericFeature2034(QRX4DeviceID id) {
    return Fact(id, &QRX4DeviceFacts::feature2034);
}

uint32_t QRX4DeviceReferenceInputCount(QRX4DeviceID id) {
    return Fact(id, &QRX4DeviceFacts::referenceInputCount);
}

uint32_t QRX4DeviceSerialPortCount(QRX4DeviceID id) {
    return Fact(id, &QRX4DeviceFacts::serialPortCount);
}

uint32_t QRX4DeviceSDIVideoInputCount(QRX4DeviceID id) {
    return Fact(id, &QRX4DeviceFacts::sdiVideoInputCount);
}

uint32_t QRX4DeviceSDIVideoOutputCount(QRX4DeviceID id) {
    return Fact(id, &QRX4DeviceFacts::sdiVideoOutputCount);
}

uint32_t QRX4DeviceNumericFeature2040(QRX4DeviceID id) {
    return Fact(id, &QRX4DeviceFacts::feature2040);
}

uint32_t QRX4DeviceNumericFeature2041(QRX4DeviceID id) {
    return Fact(id, &QRX4DeviceFacts::feature2041);
}

uint32_t QRX4DeviceLTCInputCount(QRX4DeviceID id) {
    return Fact(id, &QRX4DeviceFacts::ltcInputCount);
}

uint32_t QRX4DeviceLTCOutputCount(QRX4DeviceID id) {
    return Fact(id, &QRX4DeviceFacts::ltcOutputCount);
}

// The raw number from the row; QRX4DeviceSPIFlashIsV3OrLater applies its range test to it.
uint32_t QRX4DeviceSPIFlashVersion(QRX4DeviceID id) {
    return Fact(id, &QRX4DeviceFacts::spiFlashVersion);
}

uint32_t QRX4DeviceFeature98Level(QRX4DeviceID id) {
    return Fact(id, &QRX4DeviceFacts::feature98Level);
}

namespace {

// Frame-buffer sizing of the model's class; an unknown ID sizes as Single,
// everything in one 8 MB buffer.
QRX4FrameBufferClass FrameBufferClass(QRX4DeviceID id) {
    // Does not use Fact, because T() of an enum is its zero value, and that need not be Single.
    const QRX4DeviceFacts* facts = QRX4FindDeviceFacts(id);
    return facts ? facts->frameBufferClass : QRX4FrameBufferClass::Single;
}

// Taking the array by reference lets the compiler deduce its length, so a format can be added to a
// list without changing a count elsewhere.
template <size_t N>
bool IsFormatOneOf(QRX4FrameBufferFormat format, const uint32_t (&list)[N]) {
    for (uint32_t listed : list)
        if (listed == format)
            return true;
    return false;
}

// Geometries of more than 1080 lines or 2048 pixels that take two 8 MB buffers
// on every sizing class.
bool IsTallGeometry(QRX4FrameGeometry geometry) {
    // Shared by the Standard and Large rules, so a geometry added here changes both, in the size
    // and in the frame count. The 1114-line rasters are left out because only the Large class
    // doubles them.
    switch (geometry) {
    case QRX4_FG_1920x1112:
    case QRX4_FG_2048x1080:
    case QRX4_FG_2048x1556:
    case QRX4_FG_2048x1588:
    case QRX4_FG_2048x1112:
        return true;
    default:
        return false;
    }
}

// The large class also counts the 1114-line VANC rasters as tall.
bool IsLargeClassTallGeometry(QRX4FrameGeometry geometry) {
    // So 1920x1114 takes 16 MB on a Large model but 8 MB on a Standard one.
    return IsTallGeometry(geometry) || geometry == QRX4_FG_1920x1114 || geometry == QRX4_FG_2048x1114;
}

// Deep formats: 12-bit RGB (16, 17) and 10/16-bit ARGB (21, 22).
const uint32_t kDeepFormats[] = {QRX4_FBF_48BIT_RGB, QRX4_FBF_12BIT_RGB_PACKED, QRX4_FBF_10BIT_ARGB,
                                 QRX4_FBF_16BIT_ARGB};
// Lacks the 16-bit ARGB entry of kDeepFormats, so on the Large class a 4x1920x1080 frame in that
// format sizes as 32 MB, not 64. QRX4DeviceFrameCountFor tests kDeepFormats for the same geometry,
// so the lists cannot be merged without changing results.
const uint32_t kQuadHDLargeFormats[] = {QRX4_FBF_48BIT_RGB, QRX4_FBF_12BIT_RGB_PACKED, QRX4_FBF_10BIT_ARGB};
// The 2K-wide quads also double for the four-component and 10-bit RGB formats.
const uint32_t kQuad2KLargeFormats[] = {
    QRX4_FBF_ARGB,         QRX4_FBF_RGBA,      QRX4_FBF_10BIT_RGB,        QRX4_FBF_ABGR,      QRX4_FBF_10BIT_DPX,
    QRX4_FBF_10BIT_DPX_LE, QRX4_FBF_48BIT_RGB, QRX4_FBF_12BIT_RGB_PACKED, QRX4_FBF_10BIT_ARGB};

// The unit of all sizes and counts below. It has the same value as the auditor's block size, so
// one such buffer fills one block of its map.
const uint32_t kFrameBufferBytes = 0x800000;

}  // namespace

// Number of 8 MB frames left for video. For 1024 MB, 8 audio systems and 2 reserved frames the
// result is 128 - 8 - 2 = 118, or 128 - 32 - 2 = 94 with per-output 12G control.
uint16_t QRX4DeviceFrameCount(QRX4DeviceID id) {
    const QRX4DeviceFacts* facts = QRX4FindDeviceFacts(id);
    if (!facts)
        return 0;
    // A fixed count is returned as it stands, with no deduction for audio or reserved frames.
    if (facts->fixedFrameCount != 0)
        return static_cast<uint16_t>(facts->fixedFrameCount);
    // The divisor is 8, as both constants are in bytes; a remainder below 8 MB is dropped.
    uint32_t frames = facts->activeMemoryMB / (kFrameBufferBytes / kMB);
    // Audio buffers sit at the top of frame memory.
    frames -= facts->hasPerOutput12GControl ? facts->audioSystemCount * 4 : facts->audioSystemCount;
    // The arithmetic is unsigned, so a row's audio and reserved frames together must not exceed
    // its total.
    frames -= facts->reservedFrames;
    return static_cast<uint16_t>(frames);
}

// Takes one more frame per audio system off the count. For a count derived from memory this comes
// on top of the deduction already made there: 118 with 8 audio systems gives 110.
uint16_t QRX4DeviceFrameCountLessReserve(QRX4DeviceID id) {
    return static_cast<uint16_t>(QRX4DeviceFrameCount(id) - QRX4DeviceAudioSystemCount(id));
}

// Indices start at 0, so the last frame is count - 1; this stops one earlier and leaves the top
// frame out. A count of 118 gives 116. Needs a model with at least 2 frames.
uint16_t QRX4DeviceLastVideoFrameIndex(QRX4DeviceID id) {
    return static_cast<uint16_t>(QRX4DeviceFrameCount(id) - 2);
}

// Bytes one frame occupies. The class is settled first: Standard looks only at the geometry, Large
// at geometry and format, and other classes use one 8 MB buffer for everything.
uint32_t QRX4DeviceFrameBufferSizeFor(QRX4DeviceID id, QRX4FrameGeometry geometry, QRX4FrameBufferFormat format) {
    const QRX4FrameBufferClass sizing = FrameBufferClass(id);
    if (sizing == QRX4FrameBufferClass::Standard)
        return IsTallGeometry(geometry) ? 2 * kFrameBufferBytes : kFrameBufferBytes;
    if (sizing != QRX4FrameBufferClass::Large)
        return kFrameBufferBytes;
    // Ordinary HD doubles only for the deep formats, from 8 to 16 MB.
    if (geometry == QRX4_FG_1920x1080)
        return IsFormatOneOf(format, kDeepFormats) ? 2 * kFrameBufferBytes : kFrameBufferBytes;
    // Tall rasters already need two buffers, and 16-bit ARGB doubles that to 32 MB. The quad
    // geometries are not in this group and are left to the switch.
    if (IsLargeClassTallGeometry(geometry))
        return format == QRX4_FBF_16BIT_ARGB ? 4 * kFrameBufferBytes : 2 * kFrameBufferBytes;
    switch (geometry) {
    case QRX4_FG_4x1920x1080:
        // Four HD pictures take 32 MB, or 64 MB in the listed formats.
        return IsFormatOneOf(format, kQuadHDLargeFormats) ? 8 * kFrameBufferBytes : 4 * kFrameBufferBytes;
    case QRX4_FG_4x2048x1080:
        // Uses the longer list, so 10-bit RGB takes 64 MB here but 32 MB at 4x1920x1080.
        return IsFormatOneOf(format, kQuad2KLargeFormats) ? 8 * kFrameBufferBytes : 4 * kFrameBufferBytes;
    case QRX4_FG_4x3840x2160:
        // Four times the 4x1920x1080 figures, with the same format list: 128 or 256 MB.
        return IsFormatOneOf(format, kQuadHDLargeFormats) ? 32 * kFrameBufferBytes : 16 * kFrameBufferBytes;
    case QRX4_FG_4x4096x2160:
        // The same 128 or 256 MB, but chosen by the 2K list.
        return IsFormatOneOf(format, kQuad2KLargeFormats) ? 32 * kFrameBufferBytes : 16 * kFrameBufferBytes;
    default:
        // Geometries not named above fit one buffer, whatever the format.
        return kFrameBufferBytes;
    }
}

uint16_t QRX4DeviceFrameCountFor(QRX4DeviceID id, QRX4FrameGeometry geometry, QRX4FrameBufferFormat format) {
    // Not derived from the size above: the two disagree for some rasters
    // (large class, 4x2048x1080 at YUV-10 counts 64 MB frames), and the
    // counts are what the card's frame numbering uses.
    uint32_t divisor = 1;
    // The divisor is the number of 8 MB frames that one frame of this raster and format takes up.
    // The Single class keeps 1 here and can only be changed by the format step at the end.
    const QRX4FrameBufferClass sizing = FrameBufferClass(id);
    if (sizing == QRX4FrameBufferClass::Standard) {
        if (IsTallGeometry(geometry))
            divisor = 2;
    } else if (sizing == QRX4FrameBufferClass::Large) {
        // The Large class works in two steps: first the cost of one picture, then the number of
        // pictures in a quad. The 4x1920x1080 and 4x2048x1080 rasters therefore appear in both.
        // The 3840 and 4096 wide quads have no branch in the first step and enter the second with
        // 1.
        if (geometry == QRX4_FG_1920x1080 || geometry == QRX4_FG_4x1920x1080)
            divisor = IsFormatOneOf(format, kDeepFormats) ? 2 : 1;
        else if (IsLargeClassTallGeometry(geometry) || geometry == QRX4_FG_4x2048x1080)
            divisor = format == QRX4_FBF_16BIT_ARGB ? 4 : 2;
        // A deep 4x1920x1080 frame ends at 2 * 4 = 8, and 4x3840x2160 at 1 * 16 = 16.
        if (geometry == QRX4_FG_4x1920x1080 || geometry == QRX4_FG_4x2048x1080)
            divisor *= 4;
        else if (geometry == QRX4_FG_4x3840x2160 || geometry == QRX4_FG_4x4096x2160)
            divisor *= 16;
    }
    // Applies to every class and on top of the steps above: 48-bit RGB at 1920x1080 on a Large
    // model gives 2 * 2 = 4, while on a Single model it gives 2.
    if (format == QRX4_FBF_48BIT_RGB || format == QRX4_FBF_12BIT_RGB_PACKED)
        divisor *= 2;
    // Rounds down, so a partial frame at the end is not counted: 118 frames with a divisor of 8
    // give 14.
    return static_cast<uint16_t>(QRX4DeviceFrameCount(id) / divisor);
}

// With 14 frames the last index is 13. The count must be at least 1, so the ID has to be a known
// one.
uint16_t QRX4DeviceLastFrameIndexFor(QRX4DeviceID id, QRX4FrameGeometry geometry, QRX4FrameBufferFormat format) {
    return static_cast<uint16_t>(QRX4DeviceFrameCountFor(id, geometry, format) - 1);
}

// Leaves out the top frame as QRX4DeviceLastVideoFrameIndex does, but in units of the larger
// frame: 14 frames give 12. Needs a count of at least 2.
uint16_t QRX4DeviceLastVideoFrameIndexFor(QRX4DeviceID id, QRX4FrameGeometry geometry, QRX4FrameBufferFormat format) {
    return static_cast<uint16_t>(QRX4DeviceFrameCountFor(id, geometry, format) - 2);
}

// The same 8 MB for every model, which is why the parameter has no name. Use
// QRX4DeviceFrameBufferSizeFor when the geometry and format are known.
uint32_t QRX4DeviceDefaultFrameBufferSize(QRX4DeviceID) {
    return kFrameBufferBytes;
}
