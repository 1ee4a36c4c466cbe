#ifndef VYXQRX4_SRC_DEVICES_QRX4DEVICETABLE_H
#define VYXQRX4_SRC_DEVICES_QRX4DEVICETABLE_H

#include "vyxqrx4/src/devices/qrx4deviceids.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>

// What each model is: one row per model, or per group of models that answer
// alike (qrx4devicegroups.h). qrx4devicefeatures.cpp and qrx4supportedsets.cpp
// answer from it; private to them. The table is a constant: a row that breaks
// the rules below does not compile.

// The models of a row, at most 19.
class QRX4DeviceIDList {
public:
    constexpr QRX4DeviceIDList() = default;
    constexpr QRX4DeviceIDList(std::initializer_list<QRX4DeviceID> ids) {
        for (QRX4DeviceID id : ids)
            ids_[count_++] = id;
    }
    constexpr const QRX4DeviceID* begin() const {
        return ids_;
    }
    constexpr const QRX4DeviceID* end() const {
        return ids_ + count_;
    }

private:
    QRX4DeviceID ids_[19] = {};
    size_t count_ = 0;
};

// Enumeration values written as "1-12, 15, 28-30": values and inclusive
// ranges, ascending, separated by ", ", at most 16 of them. Read while the
// table compiles, where a throw stops the build with its text.
class QRX4ValueSet {
public:
    constexpr QRX4ValueSet() = default;
    constexpr QRX4ValueSet(const char* text) {
        while (*text != '\0') {
            if (count_ > 0) {
                if (text[0] != ',' || text[1] != ' ')
                    throw "value set: ranges are separated by \", \"";
                text += 2;
            }
            Range range = {};
            text = ReadNumber(text, range.first);
            range.last = range.first;
            if (*text == '-')
                text = ReadNumber(text + 1, range.last);
            if (range.last < range.first || (count_ > 0 && range.first <= ranges_[count_ - 1].last))
                throw "value set: ranges ascend";
            ranges_[count_++] = range;
        }
    }
    constexpr bool Contains(uint32_t value) const {
        for (size_t i = 0; i < count_; ++i)
            if (value >= ranges_[i].first && value <= ranges_[i].last)
                return true;
        return false;
    }

private:
    struct Range {
        uint32_t first;
        uint32_t last;
    };
    static constexpr const char* ReadNumber(const char* text, uint32_t& value) {
        if (*text < '0' || *text > '9')
            throw "value set: a number expected";
        value = 0;
        for (; *text >= '0' && *text <= '9'; ++text)
            value = value * 10 + static_cast<uint32_t>(*text - '0');
        return text;
    }

    Range ranges_[16] = {};
    size_t count_ = 0;
};

// How frame-buffer sizing treats a model's rasters.
enum class QRX4FrameBufferClass : uint8_t {
    Large,  // deep formats and quad rasters take up to 32 buffers of 8 MB
    Standard,  // only rasters over 1080 lines or 2048 pixels take two
    Single,  // one 8 MB buffer whatever the raster
};

// A row names what its models have: a boolean is false and a number takes the
// value given here unless the row sets it. Each feature field is named after
// the qrx4devicefeatures.h function that answers it, whose comment gives its
// feature numbers (QRX4DeviceSupports2SI: supports2SI, QRX4DeviceBoolFeature10:
// feature10). Designated initializers list the fields in this order.
struct QRX4DeviceFacts {
    QRX4DeviceIDList ids = {};

    // Numeric features.
    uint32_t activeMemoryMB = 0;  // QRX4DeviceActiveMemorySize, in MB rather than bytes
    uint32_t feature2001 = 0;
    uint32_t feature2002 = 0;
    uint32_t hdmiVersion = 0;
    uint32_t lutVersion = 0;
    uint32_t maxAudioChannels = 16;
    uint32_t maxRegisterNumber = 511;
    uint32_t feature2007 = 0x1FFFFF;
    uint32_t feature2008 = 2;
    uint32_t feature2009 = 4;
    uint32_t feature2010 = 65536;
    uint32_t upDownConverterCount = 0;
    uint32_t feature2012 = 0;
    uint32_t feature2013 = 0;
    uint32_t feature2014 = 0;
    uint32_t feature2015 = 0;
    uint32_t feature2016 = 0;
    uint32_t analogVideoInputCount = 0;
    uint32_t analogVideoOutputCount = 0;
    uint32_t audioSystemCount = 4;
    uint32_t feature2020 = 0;
    uint32_t cscCount = 0;
    uint32_t feature2022 = 0;
    uint32_t embeddedAudioInputChannels = 16;
    uint32_t embeddedAudioOutputChannels = 16;
    uint32_t feature2025 = 4;
    uint32_t hdmiAudioInputChannels = 0;
    uint32_t hdmiAudioOutputChannels = 8;
    uint32_t hdmiVideoInputCount = 0;
    uint32_t hdmiVideoOutputCount = 1;
    uint32_t lutCount = 0;
    uint32_t mixerCount = 0;
    uint32_t feature2034 = 0;
    uint32_t referenceInputCount = 1;
    uint32_t serialPortCount = 1;
    uint32_t sdiVideoInputCount = 0;
    uint32_t sdiVideoOutputCount = 0;
    uint32_t feature2040 = 0;
    uint32_t feature2041 = 0;
    uint32_t ltcInputCount = 0;
    uint32_t ltcOutputCount = 0;
    uint32_t spiFlashVersion = 0;
    uint32_t feature98Level = 1;  // boolean features 98 and 99 test it for 2 and 3

    // Frame memory.
    QRX4FrameBufferClass frameBufferClass = QRX4FrameBufferClass::Large;
    uint32_t fixedFrameCount = 0;  // frames of a model not counted from memory (feature 49 false)
    uint32_t reservedFrames = 0;  // frames kept at the top besides the audio buffers

    // Boolean features.
    bool feature0 = false;
    bool feature2 = false;
    bool feature3 = false;
    bool supports3GLevelConversion = false;
    bool feature5 = false;
    bool supports2SI = false;
    bool supportsQuadFrames = false;
    bool hasAnalogAudioInput = false;
    bool feature10 = false;
    bool feature11 = false;
    bool supports96kAudio = false;
    bool supportsAudioDelay = false;
    bool feature17 = false;
    bool supportsAncExtractInsert = false;
    bool feature21 = false;
    bool feature22 = false;
    bool feature23 = false;
    bool feature24 = false;
    bool feature25 = false;
    bool feature27 = false;
    bool feature28 = false;
    bool feature30 = false;
    bool feature31 = false;
    bool sharesReferenceAndLTCInput = false;
    bool feature33 = false;
    bool supportsIndependentChannelMode = false;
    bool supportsPCMControl = false;
    bool hasSDIInputAudioPairStatus = false;
    bool supportsRS422Settings = false;
    bool feature43 = false;
    bool feature45 = false;
    bool canPlayout = false;
    bool supportsSDIErrorChecks = false;
    bool feature50 = false;
    bool feature51 = false;
    bool feature52 = false;
    bool feature53 = false;
    bool feature54 = false;
    bool feature55 = false;
    bool hasBiDirectionalSDI = false;
    bool feature58 = false;
    bool feature59 = false;
    bool feature60 = false;
    bool hasSDIBypassRelays = false;
    bool feature63 = false;
    bool feature69 = false;
    bool supportsFrameSizeOverride = false;
    bool feature73 = false;
    bool supportsHEVC = false;
    bool supportsHDMIHDROut = false;
    bool supportsJ2K = false;
    bool hasPerOutput12GControl = false;
    bool supports12GSDI = false;
    bool supportsST2110 = false;
    bool supportsQuadQuadFrames = false;
    bool supports192kAudio = false;
    bool supportsAuxExtractor = false;
    bool supportsFramePulse = false;
    bool hasMRSupport = false;
    bool feature90 = false;
    bool isIPDevice = false;
    bool supportsMultiLinkAudio = false;
    bool supportsForceReload = false;
    bool hasFailSafeBitfile = false;
    bool hasBitfileDateRegisters = false;
    bool feature96 = false;
    bool hasBiDirectionalAnalogAudio = false;
    bool feature100 = false;
    bool feature101 = false;
    bool hasHeadphoneOutput = false;
    bool feature104 = false;
    bool supportsBreakoutBoard = false;
    bool hasIDSwitchLEDsAndFan = false;
    bool canCapture = false;

    // Supported sets (qrx4supportedsets.h). "= {}" keeps GCC from warning about
    // the rows that leave a set out.
    QRX4ValueSet videoFormats = {};  // QRX4VideoFormat
    QRX4ValueSet pixelFormats = {};  // QRX4FrameBufferFormat
    QRX4ValueSet widgets = {};  // QRX4WidgetID
    QRX4ValueSet inputSources = {};  // QRX4InputSource
    QRX4ValueSet outputDests = {};  // QRX4OutputDestination
    QRX4ValueSet conversionModes = {};  // QRX4ConversionMode
};

// The row holding the model, static; null for DEVICE_ID_NOTFOUND and any value
// without a row. Pure, callable from any thread.
const QRX4DeviceFacts* QRX4FindDeviceFacts(QRX4DeviceID id);

#endif
