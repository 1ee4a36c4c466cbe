// The card's audio systems: control and source-select fields, sample rate and
// channel count, buffer places in frame memory, embedded inputs and the
// channel pairs marked non-PCM or detected.

#include "vyxqrx4/src/card/qrx4card.h"

#include <cstdio>
#include <string>

#include "vyxbase/vyxlog.h"
#include "vyxbase/vyxstringutils.h"
#include "vyxqrx4/src/card/qrx4framememoryauditor.h"
#include "vyxqrx4/src/devices/qrx4devicefeatures.h"
#include "vyxqrx4/src/devices/qrx4featurenumbers.h"
#include "vyxqrx4/src/registers/qrx4registerlog.h"
#include "vyxqrx4/src/registers/qrx4registertables.h"
#include "vyxqrx4/src/vocab/qrx4registernumbers.h"
#include "vyxqrx4/src/vocab/qrx4virtualregisters.h"

VYX_LOG_FILE("qrx4audio");

namespace {

// Read together with kDetectBytes: the first table gives the register and the second the byte in
// it. Index 5 is byte 1, bits 8 to 15, of kRegAudioDetect5678.
const uint32_t kDetectRegs[8] = {
    kRegAud1Detect,      kRegAud1Detect,      kRegAudDetect2,      kRegAudDetect2,
    kRegAudioDetect5678, kRegAudioDetect5678, kRegAudioDetect5678, kRegAudioDetect5678,
};
const uint32_t kDetectBytes[8] = {0, 1, 0, 1, 0, 1, 2, 3};

// Bit numbers, not masks, in the audio control register; the helpers below shift 1 by them. Bits
// 16 and 20 together give the channel count.
enum : uint32_t { kBit8Channels = 16, kBit96k = 18, kBit16Channels = 20, kBitBufferSize = 31 };
// Bits of the source-select register. The two bits of the embedded input number are not
// neighbours, so they take two separate writes.
enum : uint32_t { kBitEmbeddedInput0 = 16, kBitNonPCM = 17, kBitEmbeddedClock = 22, kBitEmbeddedInput1 = 23 };

enum : uint32_t {
    kBitCaptureEnable = 0,
    kBitIPControl = 2,
    kBitLoopBack = 3,
    kBitInputReset = 8,
    kBitOutputReset = 9,
    kBitInputOnVBI = 10,
    kBitOutputPause = 11,
    kBitOutputOnVBI = 14,
    kBitRateConverter = 19,
    kBitMultiLink = 23,
};
enum : uint32_t { kBitAESSync = 18, kBitErase = 19 };

// 8 MB of frame memory for each audio system.
const uint32_t kRegionBytes = 0x800000;
// GetAudioSystemInputSource holds the inverse of this table in its switch, so the two must change
// together.
const uint32_t kSourceCodes[5] = {1, 0, 9, 10, 11};  // by source: embedded, AES, analog, HDMI, fifth

bool Valid(uint32_t audioSystem) { return audioSystem < 8; }

}  // namespace

// The range check stands first, so a bad number never indexes the register table; many setters
// below pass their audio system on unchecked for this reason. Any nonzero value is written as 1.
bool CQRX4Card::WriteAudioControlBit(uint32_t audioSystem, uint32_t bit, uint32_t value) {
    return Valid(audioSystem) && WriteRegister(kQRX4AudioControlRegs[audioSystem], value ? 1 : 0, 1u << bit, bit);
}

// An audio system out of range leaves outValue untouched.
bool CQRX4Card::ReadAudioControlBit(uint32_t audioSystem, uint32_t bit, uint32_t& outValue) {
    return Valid(audioSystem) && ReadRegister(kQRX4AudioControlRegs[audioSystem], outValue, 1u << bit, bit);
}

// Packs three counts into two bits. 16 sets bit 20 and leaves bit 16 as it was; 8 and 6 clear bit
// 20, then write 1 or 0 to bit 16.
bool CQRX4Card::SetNumberAudioChannels(uint32_t channels, uint32_t audioSystem) {
    if (!Valid(audioSystem) || (channels != 16 && channels != 8 && channels != 6))
        return false;
    if (channels == 16)
        return WriteAudioControlBit(audioSystem, kBit16Channels, 1);
    WriteAudioControlBit(audioSystem, kBit16Channels, 0);  // the count bit below decides; its result is not used
    return WriteAudioControlBit(audioSystem, kBit8Channels, channels == 8);
}

bool CQRX4Card::GetNumberAudioChannels(uint32_t& outChannels, uint32_t audioSystem) {
    uint32_t sixteen = 0;
    // Bit 20 is tested first because bit 16 may still hold an older 8 or 6 while 16 channels are
    // in force.
    if (!ReadAudioControlBit(audioSystem, kBit16Channels, sixteen))
        return false;
    if (sixteen) {
        outChannels = 16;
        return true;
    }
    uint32_t eight = 0;
    if (!ReadAudioControlBit(audioSystem, kBit8Channels, eight))
        return false;
    outChannels = eight ? 8 : 6;
    return true;
}

// Takes a code, not hertz: 1 sets the bit in the control register, 2 the one in the extension
// register, and any other value clears both.
bool CQRX4Card::SetAudioRate(uint32_t rate, uint32_t audioSystem) {
    // Audio system 1 has no 192 kHz.
    if (!Valid(audioSystem) || (rate == 2 && audioSystem == 0))
        return false;
    // Both writes are made before their results are combined, so going from code 1 to 2 also
    // clears the old bit. The extension register is shared, with one bit for each system: index 3
    // uses bit 3.
    const bool high = WriteAudioControlBit(audioSystem, kBit96k, rate == 1);
    const bool extension = WriteRegister(kRegRateExtension, rate == 2 ? 1 : 0, 1u << audioSystem, audioSystem);
    return high && extension;
}

bool CQRX4Card::GetAudioRate(uint32_t& outRate, uint32_t audioSystem) {
    uint32_t high = 0, extension = 0;
    if (!ReadAudioControlBit(audioSystem, kBit96k, high) ||
        !ReadRegister(kRegRateExtension, extension, 1u << audioSystem, audioSystem))
        return false;
    if (high && extension)
        return false;  // no rate has both bits
    // Both bits clear is code 0. outRate is stored only here, so a failed call leaves it alone.
    outRate = high ? 1 : extension ? 2 : 0;
    return true;
}

bool CQRX4Card::SetAudioBufferSize(uint32_t sizeCode, uint32_t audioSystem) {
    if (!Valid(audioSystem))
        return false;
    if (IsFeatureSupported(kFeatureFrameCountFromMemory) && sizeCode != 1)
        return false;  // these devices have 4 MB buffers only
    return WriteAudioControlBit(audioSystem, kBitBufferSize, sizeCode);
}

bool CQRX4Card::GetAudioBufferSize(uint32_t& outSizeCode, uint32_t audioSystem) {
    if (!Valid(audioSystem))
        return false;
    // Where the size is fixed the register is not read, and the answer is the one code that
    // SetAudioBufferSize accepts there.
    outSizeCode = 1;
    if (IsFeatureSupported(kFeatureFrameCountFromMemory))
        return true;
    return ReadAudioControlBit(audioSystem, kBitBufferSize, outSizeCode);
}

bool CQRX4Card::GetAudioReadOffset(uint32_t& outOffset, uint32_t audioSystem) {
    uint32_t code = 0;
    if (!GetAudioBufferSize(code, audioSystem))
        return false;
    // Distance from the start of a system's buffer to its capture part; GetAudioMemoryOffset adds
    // it for capture addresses.
    outOffset = code == 1 ? 0x400000 : 0x100000;
    return true;
}

bool CQRX4Card::GetAudioWrapAddress(uint32_t& outOffset, uint32_t audioSystem) {
    uint32_t code = 0;
    if (!GetAudioBufferSize(code, audioSystem))
        return false;
    // The wrap point lies short of the read offset: by 0x4000 bytes with the 4 MB buffer and by
    // 0x1000 with the smaller one.
    outOffset = code == 1 ? 0x3FC000 : 0xFF000;
    return true;
}

// Turns an offset within a system's buffer into a frame memory address. Depending on the device,
// the base is a region counted down from the end of memory or the start of the last frame. A false
// result leaves outAddress at 0.
bool CQRX4Card::GetAudioMemoryOffset(uint32_t offset, uint32_t& outAddress, uint32_t audioSystem, bool capture) {
    outAddress = 0;
    if (audioSystem >= GetFeatureValue(kFeatureAudioSystemsWithMixer))
        return false;
    uint64_t base = 0;
    if (IsFeatureSupported(kFeatureFrameCountFromMemory)) {
        // In 64 bits: a memory smaller than the regions below it would wrap
        // to an address near 4 GB and overwrite whatever lies there.
        const uint64_t below = uint64_t(audioSystem + 1) * kRegionBytes;
        const uint64_t memory = GetFeatureValue(kFeatureActiveMemoryBytes);
        if (memory < below)
            return false;
        // System 0 lies topmost: with 0x80000000 bytes of memory it starts at 0x7F800000 and
        // system 1 at 0x7F000000.
        base = memory - below;
    } else {
        // The frame size depends on geometry and pixel format, which are read from the channel
        // with the same number as the audio system.
        QRX4FrameGeometry geometry;
        QRX4FrameBufferFormat format;
        if (!GetFrameGeometry(geometry, audioSystem) || !GetFrameBufferFormat(audioSystem, format))
            return false;
        const QRX4DeviceID id = GetDeviceID();
        const uint16_t count = QRX4DeviceFrameCountFor(id, geometry, format);
        // A count of 0 would make count - 1u below wrap to a huge factor.
        if (count == 0)
            return false;
        // Start of the last frame: 50 frames of 0x800000 bytes give 0x18800000. The product is
        // formed in 64 bits so that the limit check below can see a too large address.
        base = uint64_t(QRX4DeviceFrameBufferSizeFor(id, geometry, format)) * (count - 1u);
    }
    uint64_t address = base + offset;
    if (capture) {
        // If the buffer size cannot be read, the 4 MB layout's offset is used and the call goes
        // on.
        uint32_t readOffset = 0x400000;
        if (!GetAudioReadOffset(readOffset, audioSystem))
            readOffset = 0x400000;
        address += readOffset;
    }
    if (address > 0xFFFFFFFFu)
        return false;
    outAddress = uint32_t(address);
    return true;
}

// Stores the low two bits of the input number: input 6 writes 0 to bit 16 and 1 to bit 23. The
// part that tells inputs 4 to 7 from 0 to 3 is not stored; GetEmbeddedAudioInput derives it from
// the audio system.
bool CQRX4Card::SetEmbeddedAudioInput(uint32_t input, uint32_t audioSystem) {
    if (!Valid(audioSystem) || input > 7)
        return false;
    const uint32_t reg = kQRX4AudioSourceSelectRegs[audioSystem];
    const bool low = WriteRegister(reg, input & 1, 1u << kBitEmbeddedInput0, kBitEmbeddedInput0);
    if (GetFeatureValue(kFeatureSDIInputCount) > 2 || input > 3 || GetFeatureValue(kFeatureHDMIInputCount) > 1)
        return WriteRegister(reg, (input >> 1) & 1, 1u << kBitEmbeddedInput1, kBitEmbeddedInput1);
    return low;
}

// With more than two SDI inputs the number is put together from both bits and the half the audio
// system belongs to: index 5 with bits 0 and 1 gives 0 + 2 + 4 = 6. Otherwise one bit is read and
// the answer is 0 or 1.
bool CQRX4Card::GetEmbeddedAudioInput(uint32_t& outInput, uint32_t audioSystem) {
    if (!Valid(audioSystem))
        return false;
    const uint32_t reg = kQRX4AudioSourceSelectRegs[audioSystem];
    uint32_t low = 0;
    if (GetFeatureValue(kFeatureSDIInputCount) > 2) {
        uint32_t high = 0;
        if (!ReadRegister(reg, low, 1u << kBitEmbeddedInput0, kBitEmbeddedInput0) ||
            !ReadRegister(reg, high, 1u << kBitEmbeddedInput1, kBitEmbeddedInput1))
            return false;
        // Audio systems 5-8 reach inputs 5-8 with the same two bits.
        outInput = low + 2 * high + (audioSystem >= 4 ? 4 : 0);
        return true;
    }
    if (!ReadRegister(reg, low, 1u << kBitEmbeddedInput0, kBitEmbeddedInput0))
        return false;
    outInput = low;
    return true;
}

// 0 selects the board reference, as SetAudioLoopBack needs it; any other value selects the clock
// of the embedded input.
bool CQRX4Card::SetEmbeddedAudioClock(uint32_t clock, uint32_t audioSystem) {
    return Valid(audioSystem) && WriteRegister(kQRX4AudioSourceSelectRegs[audioSystem], clock ? 1 : 0,
                                               1u << kBitEmbeddedClock, kBitEmbeddedClock);
}

bool CQRX4Card::GetEmbeddedAudioClock(uint32_t& outClock, uint32_t audioSystem) {
    return Valid(audioSystem) &&
           ReadRegister(kQRX4AudioSourceSelectRegs[audioSystem], outClock, 1u << kBitEmbeddedClock, kBitEmbeddedClock);
}

// Works in order: the source code, then input and clock for embedded and HDMI sources, then the
// breakout board. embeddedInput is ignored for the other sources.
bool CQRX4Card::SetAudioSystemInputSource(uint32_t audioSystem, uint32_t source, uint32_t embeddedInput) {
    if (audioSystem >= GetFeatureValue(kFeatureAudioSystemsWithMixerAndHost) || !Valid(audioSystem) || source > 4)
        return false;
    // The mask covers the low 16 bits, so the embedded input, non-PCM and clock bits above them
    // survive the change of source.
    if (!WriteRegister(kQRX4AudioSourceSelectRegs[audioSystem], kSourceCodes[source], 0xFFFF, 0))
        return false;
    bool ok = true;
    if ((source == 0 || source == 3) && SetEmbeddedAudioInput(embeddedInput, audioSystem))
        ok = SetEmbeddedAudioClock(1, audioSystem);
    // Called for every source on such devices, so that leaving the analog source also switches the
    // breakout input off.
    if (QRX4DeviceSupportsBreakoutBoard(GetDeviceID()))
        ok = EnableBOBAnalogAudioInput(source == 2 && IsBreakoutBoardConnected());
    return ok;
}

bool CQRX4Card::GetAudioSystemInputSource(uint32_t audioSystem, uint32_t& outSource, uint32_t& outEmbeddedInput) {
    // 5 and 8 lie one past the valid numbers and stand for no answer. outEmbeddedInput also keeps
    // 8 for sources other than embedded.
    outSource = 5;
    outEmbeddedInput = 8;
    if (audioSystem >= GetFeatureValue(kFeatureAudioSystemsWithMixerAndHost) || !Valid(audioSystem))
        return false;
    uint32_t code = 0;
    if (!ReadRegister(kQRX4AudioSourceSelectRegs[audioSystem], code, 0xF, 0))
        return false;
    switch (code) {
    case 0: outSource = 1; return true;
    case 1:
        outSource = 0;
        GetEmbeddedAudioInput(outEmbeddedInput, audioSystem);  // the source stands without it
        return true;
    case 9: outSource = 2; return true;
    case 10: outSource = 3; return true;
    case 11: outSource = 4; return true;
    default: return false;
    }
}

// An empty set with a true result means that no pair was detected; with false, that nothing could
// be read.
bool CQRX4Card::GetDetectedAudioChannelPairs(uint32_t audioSystem, QRX4AudioChannelPairs& outPairs) {
    outPairs.clear();
    uint32_t detect = 0;
    if (!Valid(audioSystem) || !ReadRegister(kDetectRegs[audioSystem], detect))
        return false;
    // For audio system index 3 the byte number is 1, so bits 8 to 15 move down and bit p stands
    // for pair p.
    const uint32_t byte = (detect >> (8 * kDetectBytes[audioSystem])) & 0xFF;
    for (uint32_t p = 0; p < 8; ++p)
        if (byte & (1u << p))
            outPairs.insert(QRX4AudioChannelPair(p));
    return true;
}

bool CQRX4Card::IsAudioChannelPairPresent(uint32_t audioSystem, uint32_t pair, bool& outPresent) {
    outPresent = false;
    QRX4AudioChannelPairs pairs;
    if (!GetDetectedAudioChannelPairs(audioSystem, pairs))
        return false;
    // A pair above 7 is not refused: it is never in the set and so counts as not present.
    outPresent = pairs.count(QRX4AudioChannelPair(pair)) != 0;
    return true;
}

// The hardware bits mean absent, so a pair is reported when its bit is clear.
bool CQRX4Card::GetDetectedAESChannelPairs(QRX4AudioChannelPairs& outPairs) {
    outPairs.clear();
    if (!IsFeatureSupported(kFeatureAESDetect))
        return false;
    uint32_t status = 0, select = 0;
    if (!ReadRegister(kRegInputStatus, status) || !ReadRegister(kQRX4AudioSourceSelectRegs[0], select))
        return false;
    // Status bits 24 to 27 become bits 0 to 3, and source-select bits 28 to 31 become bits 4 to 7.
    // The select register is that of the first audio system, whichever system uses the AES inputs.
    const uint32_t absent = ((status >> 24) & 0xF) | (((select >> 28) & 0xF) << 4);
    // Seven pairs only: bit 7 (bit 31 of the source select) is left alone, so
    // pair 7 is never reported.
    for (uint32_t p = 0; p < 7; ++p)
        if (!(absent & (1u << p)))
            outPairs.insert(QRX4AudioChannelPair(p));
    return true;
}

// Writes each of the eight bits, so a pair missing from the set is marked PCM again. The first
// failed write ends the call, with the pairs before it already changed.
bool CQRX4Card::SetAudioPCMControl(uint32_t audioSystem, const QRX4AudioChannelPairs& nonPCMPairs) {
    if (!Valid(audioSystem) || !IsFeatureSupported(kFeaturePCMControl))
        return false;
    const uint32_t reg = audioSystem < 4 ? kRegPCMControl4321 : kRegPCMControl8765;
    for (uint32_t p = 0; p < 8; ++p) {
        // Four audio systems share a register, a byte each: index 5 with pair 2 is bit 8 * 1 + 2 =
        // 10 of kRegPCMControl8765.
        const uint32_t bit = 8 * (audioSystem % 4) + p;
        if (!WriteRegister(reg, nonPCMPairs.count(QRX4AudioChannelPair(p)) ? 1 : 0, 1u << bit, bit))
            return false;
    }
    return true;
}

// The mark for the whole system comes before the marks for single pairs; those are read only when
// it is clear.
bool CQRX4Card::GetAudioPCMControl(uint32_t audioSystem, QRX4AudioChannelPairs& outNonPCMPairs) {
    outNonPCMPairs.clear();
    uint32_t channels = 0, whole = 0;
    // The channel count must be asked for first: its range check guards the table index in the
    // second read.
    if (!GetNumberAudioChannels(channels, audioSystem) ||
        !ReadRegister(kQRX4AudioSourceSelectRegs[audioSystem], whole, 1u << kBitNonPCM, kBitNonPCM))
        return false;
    if (whole) {
        // Reports just the pairs in use: 0 to 7 with 16 channels, 0 to 3 with 8 and 0 to 2 with 6.
        for (uint32_t p = 0; p < channels / 2; ++p)
            outNonPCMPairs.insert(QRX4AudioChannelPair(p));
        return true;
    }
    // Without control by pair a clear system bit settles it: no pair is non-PCM, and the call
    // succeeds.
    if (!IsFeatureSupported(kFeaturePCMControl))
        return true;
    uint32_t bits = 0;
    if (!ReadRegister(audioSystem < 4 ? kRegPCMControl4321 : kRegPCMControl8765, bits))
        return false;
    for (uint32_t p = 0; p < 8; ++p)
        if (bits & (1u << (8 * (audioSystem % 4) + p)))
            outNonPCMPairs.insert(QRX4AudioChannelPair(p));
    return true;
}

// Collects the pairs whose status bit equals set, so one routine serves both the set and the clear
// queries.
bool CQRX4Card::GetInputAudioPairs(uint32_t input, bool set, QRX4AudioChannelPairs& outPairs) {
    outPairs.clear();
    if (!IsFeatureSupported(kFeatureInputPairStatus) || input > 7 || input >= GetFeatureValue(kFeatureSDIInputCount))
        return false;
    uint32_t first = 0, second = 0;
    if (!ReadRegister(kRegInputAudioPairsBase + kRegInputAudioPairsStride * input, first))
        return false;
    // Devices with more than 16 channels keep further pair bits in the register next to the first;
    // it is read before anything is collected, so a failure leaves the set empty.
    const bool wide = GetFeatureValue(kFeatureMaxAudioChannels) > 16;
    if (wide && !ReadRegister(kRegInputAudioPairsBase + kRegInputAudioPairsStride * input + 1, second))
        return false;
    for (uint32_t p = 0; p < 8; ++p)
        if (bool(first & (1u << p)) == set)
            outPairs.insert(QRX4AudioChannelPair(p));
    if (wide)
        for (uint32_t p = 8; p < 64; ++p)
            if (bool(second & (1u << (p < 32 ? p : p - 32))) == set)
                outPairs.insert(QRX4AudioChannelPair(p));
    return true;
}

bool CQRX4Card::GetInputAudioPairsSet(uint32_t input, QRX4AudioChannelPairs& outPairs) {
    return GetInputAudioPairs(input, true, outPairs);
}

bool CQRX4Card::GetInputAudioPairsClear(uint32_t input, QRX4AudioChannelPairs& outPairs) {
    return GetInputAudioPairs(input, false, outPairs);
}

// Pairs from 8 up are gathered only on devices with more than 16 channels; elsewhere they come out
// as not clear. outClear is untouched on failure.
bool CQRX4Card::IsAudioChannelPairClear(uint32_t input, uint32_t pair, bool& outClear) {
    if (pair > 63)
        return false;
    QRX4AudioChannelPairs pairs;
    if (!GetInputAudioPairsClear(input, pairs))
        return false;
    outClear = pairs.count(QRX4AudioChannelPair(pair)) != 0;
    return true;
}


// Counterpart of WriteAudioControlBit for the source-select register: same range check, and any
// nonzero value writes 1.
bool CQRX4Card::WriteSourceSelectBit(uint32_t audioSystem, uint32_t bit, uint32_t value) {
    return Valid(audioSystem) && WriteRegister(kQRX4AudioSourceSelectRegs[audioSystem], value ? 1 : 0, 1u << bit, bit);
}

bool CQRX4Card::ReadSourceSelectBit(uint32_t audioSystem, uint32_t bit, uint32_t& outValue) {
    return Valid(audioSystem) && ReadRegister(kQRX4AudioSourceSelectRegs[audioSystem], outValue, 1u << bit, bit);
}

namespace {

// A getter's out bool, stored only when the read succeeded. The value is
// taken by reference: it is read here, after the read call in the same
// argument list has filled it.
bool AsBool(bool ok, const uint32_t& value, bool& outFlag) {
    if (ok)
        outFlag = value != 0;
    return ok;
}

// Running is the reset bit clear.
bool AsRunning(bool ok, const uint32_t& reset, bool& outRunning) {
    if (ok)
        outRunning = reset == 0;
    return ok;
}

// The reset flag is the inverse of running, turned only when the read succeeded.
bool AsReset(bool ok, bool& inOutRunning) {
    if (ok)
        inOutRunning = !inOutRunning;
    return ok;
}

}  // namespace

bool CQRX4Card::SetAudioCaptureEnable(uint32_t audioSystem, bool enable) {
    return WriteAudioControlBit(audioSystem, kBitCaptureEnable, enable);
}

bool CQRX4Card::GetAudioCaptureEnable(uint32_t audioSystem, bool& outEnable) {
    uint32_t v = 0;
    return AsBool(ReadAudioControlBit(audioSystem, kBitCaptureEnable, v), v, outEnable);
}

// The bit is touched only on devices with the IP feature; elsewhere both setter and getter fail
// without access to the register.
bool CQRX4Card::SetAudioControlBit2(uint32_t audioSystem, bool value) {
    return Valid(audioSystem) && IsFeatureSupported(kFeatureIPDevice) &&
           WriteAudioControlBit(audioSystem, kBitIPControl, value);
}

bool CQRX4Card::GetAudioControlBit2(uint32_t audioSystem, bool& outValue) {
    uint32_t v = 0;
    return Valid(audioSystem) && IsFeatureSupported(kFeatureIPDevice) &&
           AsBool(ReadAudioControlBit(audioSystem, kBitIPControl, v), v, outValue);
}

bool CQRX4Card::SetAudioLoopBack(uint32_t mode, uint32_t audioSystem) {
    if (!Valid(audioSystem) || mode > 1)
        return false;
    if (mode == 1)
        SetEmbeddedAudioClock(0, audioSystem);  // loopback runs on the board reference; not checked
    return WriteAudioControlBit(audioSystem, kBitLoopBack, mode);
}

bool CQRX4Card::GetAudioLoopBack(uint32_t& outMode, uint32_t audioSystem) {
    // 2 is no valid mode and marks an answer that was not read.
    outMode = 2;
    return ReadAudioControlBit(audioSystem, kBitLoopBack, outMode);
}

// Stopping holds the input in reset; StartAudio releases the same bit.
bool CQRX4Card::StopAudioInput(uint32_t audioSystem) { return WriteAudioControlBit(audioSystem, kBitInputReset, 1); }

bool CQRX4Card::IsAudioInputRunning(uint32_t audioSystem, bool& outRunning) {
    uint32_t reset = 0;
    return AsRunning(ReadAudioControlBit(audioSystem, kBitInputReset, reset), reset, outRunning);
}

bool CQRX4Card::StopAudioOutput(uint32_t audioSystem) { return WriteAudioControlBit(audioSystem, kBitOutputReset, 1); }

bool CQRX4Card::IsAudioOutputRunning(uint32_t audioSystem, bool& outRunning) {
    uint32_t reset = 0;
    return AsRunning(ReadAudioControlBit(audioSystem, kBitOutputReset, reset), reset, outRunning);
}

bool CQRX4Card::SetAudioOutputPause(uint32_t audioSystem, bool pause) {
    return WriteAudioControlBit(audioSystem, kBitOutputPause, pause);
}

bool CQRX4Card::GetAudioOutputPause(uint32_t audioSystem, bool& outPause) {
    // If the read fails, outPause keeps the caller's value, since AsBool stores nothing then.
    uint32_t v = 0;
    return AsBool(ReadAudioControlBit(audioSystem, kBitOutputPause, v), v, outPause);
}

bool CQRX4Card::SetAudioControlBit19(uint32_t value, uint32_t audioSystem) {
    return WriteAudioControlBit(audioSystem, kBitRateConverter, value);
}

bool CQRX4Card::GetAudioControlBit19(uint32_t& outValue, uint32_t audioSystem) {
    return ReadAudioControlBit(audioSystem, kBitRateConverter, outValue);
}

bool CQRX4Card::SetMultiLinkAudioMode(uint32_t audioSystem, bool enable) {
    return Valid(audioSystem) && QRX4DeviceSupportsMultiLinkAudio(GetDeviceID()) &&
           WriteAudioControlBit(audioSystem, kBitMultiLink, enable);
}

// outEnable is false on every failed call, so a device without multi-link audio reads as off.
bool CQRX4Card::GetMultiLinkAudioMode(uint32_t audioSystem, bool& outEnable) {
    outEnable = false;
    uint32_t v = 0;
    return Valid(audioSystem) && QRX4DeviceSupportsMultiLinkAudio(GetDeviceID()) &&
           AsBool(ReadAudioControlBit(audioSystem, kBitMultiLink, v), v, outEnable);
}

// Marks the whole audio system by one source-select bit. While it is set, the getter that fills a
// set reports each active pair as non-PCM, whatever the single pair bits hold.
bool CQRX4Card::SetAudioPCMControl(uint32_t audioSystem, bool nonPCM) {
    return WriteSourceSelectBit(audioSystem, kBitNonPCM, nonPCM);
}

bool CQRX4Card::GetAudioPCMControl(uint32_t audioSystem, bool& outNonPCM) {
    uint32_t v = 0;
    return AsBool(ReadSourceSelectBit(audioSystem, kBitNonPCM, v), v, outNonPCM);
}

// Changes one pair and leaves the other seven alone, unlike the overload that takes a set and
// rewrites all eight.
bool CQRX4Card::SetAudioPCMControl(uint32_t audioSystem, uint32_t pair, bool nonPCM) {
    if (!Valid(audioSystem) || pair > 7 || !IsFeatureSupported(kFeaturePCMControl))
        return false;
    const uint32_t bit = 8 * (audioSystem % 4) + pair;
    return WriteRegister(audioSystem < 4 ? kRegPCMControl4321 : kRegPCMControl8765, nonPCM ? 1 : 0, 1u << bit, bit);
}

// Reads the pair's own bit only; a mark on the whole system does not show here, though it does in
// the overload that fills a set.
bool CQRX4Card::GetAudioPCMControl(uint32_t audioSystem, uint32_t pair, bool& outNonPCM) {
    if (!Valid(audioSystem) || pair > 7 || !IsFeatureSupported(kFeaturePCMControl))
        return false;
    const uint32_t bit = 8 * (audioSystem % 4) + pair;
    uint32_t v = 0;
    return AsBool(ReadRegister(audioSystem < 4 ? kRegPCMControl4321 : kRegPCMControl8765, v, 1u << bit, bit), v,
                  outNonPCM);
}

// The limit is the device's own number of audio systems, mixer included; the helper still applies
// the general limit of eight before indexing.
bool CQRX4Card::SetAudioOutputEraseMode(uint32_t audioSystem, bool enable) {
    return audioSystem < GetFeatureValue(kFeatureAudioSystemsWithMixer) &&
           WriteSourceSelectBit(audioSystem, kBitErase, enable);
}

bool CQRX4Card::GetAudioOutputEraseMode(uint32_t audioSystem, bool& outEnable) {
    outEnable = false;
    uint32_t v = 0;
    return audioSystem < GetFeatureValue(kFeatureAudioSystemsWithMixer) &&
           AsBool(ReadSourceSelectBit(audioSystem, kBitErase, v), v, outEnable);
}

bool CQRX4Card::SetAudioOutputAESSyncModeBit(uint32_t audioSystem, bool enable) {
    return audioSystem < GetFeatureValue(kFeatureAudioSystemsWithMixer) &&
           WriteSourceSelectBit(audioSystem, kBitAESSync, enable);
}

// Unlike the erase-mode getter, this leaves outEnable as it was when the call fails.
bool CQRX4Card::GetAudioOutputAESSyncModeBit(uint32_t audioSystem, bool& outEnable) {
    uint32_t v = 0;
    return audioSystem < GetFeatureValue(kFeatureAudioSystemsWithMixer) &&
           AsBool(ReadSourceSelectBit(audioSystem, kBitAESSync, v), v, outEnable);
}

// Writes the register without a mask, so source code, embedded input, clock, non-PCM, sync and
// erase bits are all replaced. To change one field, use its own setter.
bool CQRX4Card::WriteAudioSource(uint32_t value, uint32_t audioSystem) {
    return Valid(audioSystem) && WriteRegister(kQRX4AudioSourceSelectRegs[audioSystem], value);
}

bool CQRX4Card::ReadAudioSource(uint32_t& outValue, uint32_t audioSystem) {
    return Valid(audioSystem) && ReadRegister(kQRX4AudioSourceSelectRegs[audioSystem], outValue);
}

// Input and output delay share one register, with 13 bits each: input in bits 0 to 12, output in
// bits 16 to 28. A field holds 0 to 8191, and the masks keep one setter off the other's half.
bool CQRX4Card::SetAudioInputDelay(uint32_t audioSystem, uint32_t delay) {
    return Valid(audioSystem) && IsFeatureSupported(kFeatureAudioDelay) &&
           WriteRegister(kQRX4AudioDelayRegs[audioSystem], delay, 0x1FFF, 0);
}

bool CQRX4Card::GetAudioInputDelay(uint32_t audioSystem, uint32_t& outDelay) {
    return Valid(audioSystem) && IsFeatureSupported(kFeatureAudioDelay) &&
           ReadRegister(kQRX4AudioDelayRegs[audioSystem], outDelay, 0x1FFF, 0);
}

bool CQRX4Card::SetAudioOutputDelay(uint32_t audioSystem, uint32_t delay) {
    return Valid(audioSystem) && IsFeatureSupported(kFeatureAudioDelay) &&
           WriteRegister(kQRX4AudioDelayRegs[audioSystem], delay, 0x1FFF0000, 16);
}

bool CQRX4Card::GetAudioOutputDelay(uint32_t audioSystem, uint32_t& outDelay) {
    return Valid(audioSystem) && IsFeatureSupported(kFeatureAudioDelay) &&
           ReadRegister(kQRX4AudioDelayRegs[audioSystem], outDelay, 0x1FFF0000, 16);
}

// One register serves all audio systems, starting at bit 4: index 0 uses bit 4 and index 7 uses
// bit 11.
bool CQRX4Card::SetAudioPlayCaptureModeEnable(uint32_t audioSystem, bool enable) {
    return Valid(audioSystem) &&
           WriteRegister(kRegGlobalControl2, enable ? 1 : 0, 1u << (4 + audioSystem), 4 + audioSystem);
}

bool CQRX4Card::GetAudioPlayCaptureModeEnable(uint32_t audioSystem, bool& outEnable) {
    outEnable = false;
    uint32_t v = 0;
    return Valid(audioSystem) &&
           AsBool(ReadRegister(kRegGlobalControl2, v, 1u << (4 + audioSystem), 4 + audioSystem), v, outEnable);
}

bool CQRX4Card::ReadAudioLastOut(uint32_t& outValue, uint32_t audioSystem) {
    return Valid(audioSystem) && ReadRegister(kQRX4AudioOutputLastRegs[audioSystem], outValue);
}

bool CQRX4Card::ReadAudioLastIn(uint32_t& outValue, uint32_t audioSystem) {
    return Valid(audioSystem) && ReadRegister(kQRX4AudioInputLastRegs[audioSystem], outValue);
}

bool CQRX4Card::GetRawAudioCounter(uint32_t& outValue, uint32_t audioSystem) {
    return Valid(audioSystem) && ReadRegister(kRegAud1Counter, outValue);
}

// One flag for the card, not for each audio system; it takes up the whole register, hence no mask.
bool CQRX4Card::SetSuspendHostAudio(bool suspend) { return WriteRegister(kVRegSuspendSystemAudio, suspend ? 1 : 0); }

bool CQRX4Card::GetSuspendHostAudio(bool& outSuspend) {
    uint32_t v = 0;
    return AsBool(ReadRegister(kVRegSuspendSystemAudio, v), v, outSuspend);
}

// Common path of input and output start. A false result means the reset bit was not released by
// this call, except where the write itself reports failure.
bool CQRX4Card::StartAudio(uint32_t audioSystem, bool atVBI, bool capture) {
    if (!Valid(audioSystem))
        return false;
    // The start-on-VBI bit must be in place before the reset is released, or the system would
    // start under the old setting. A device without the feature refuses instead of starting at
    // once.
    if (atVBI && (!IsFeatureSupported(kFeatureStartOnVBI) ||
                  !WriteAudioControlBit(audioSystem, capture ? kBitInputOnVBI : kBitOutputOnVBI, 1)))
        return false;
    if (!WriteAudioControlBit(audioSystem, capture ? kBitInputReset : kBitOutputReset, 0))
        return false;
    // Comes after the release because the audit counts running buffers, and this one must be among
    // them. It only warns; the start still succeeds.
    WarnOfAudioOverlap(audioSystem, capture ? "CQRX4Card::StartAudioInput" : "CQRX4Card::StartAudioOutput");
    return true;
}

// Only running buffers count: an idle system's region is free for others.
void CQRX4Card::WarnOfAudioOverlap(uint32_t audioSystem, const char* method) {
    CQRX4FrameMemoryAuditor auditor(*this);
    auditor.AssessDevice(*this, true);
    CQRX4FrameMemoryAuditor::Regions conflicts;
    auditor.GetConflictRegions(conflicts);
    // Tags number the audio systems from 1, so index 0 is looked up as "Aud1".
    const std::string name = "Aud" + std::to_string(audioSystem + 1);
    for (uint32_t region : conflicts) {
        // A region packs its first 8 MB block into the high half and the number of blocks into the
        // low half: 0x00300002 is blocks 48 and 49, logged as 048-049.
        const uint32_t first = region >> 16, count = region & 0xFFFF;
        CQRX4FrameMemoryAuditor::Tags tags;
        // The first block's tags stand for the whole region.
        auditor.GetTagsForBlock(uint16_t(first), tags);
        const std::string joined = VYXJoinStringSet(tags, ", ");
        // Conflicts between other users of the memory are passed over, so a start warns only about
        // its own audio system.
        if (joined.find(name) == std::string::npos)
            continue;
        char where[32];
        if (count == 1)
            std::snprintf(where, sizeof where, "8MB Frm  %03u", first);
        else
            std::snprintf(where, sizeof where, "8MB Frms %03u-%03u", first, first + count - 1);
        VYX_LOG(AudioGeneric, Warning,
                QRX4CardLogPrefix(this, method) + name + " memory overlap/interference: " + where + ": " + joined);
    }
}

bool CQRX4Card::StartAudioInput(uint32_t audioSystem, bool atVBI) { return StartAudio(audioSystem, atVBI, true); }

bool CQRX4Card::StartAudioOutput(uint32_t audioSystem, bool atVBI) { return StartAudio(audioSystem, atVBI, false); }

// Clearing the reset goes through the full start, memory overlap check included, and not at the
// vertical interval.
bool CQRX4Card::SetAudioOutputReset(uint32_t audioSystem, bool reset) {
    return reset ? StopAudioOutput(audioSystem) : StartAudioOutput(audioSystem, false);
}

bool CQRX4Card::GetAudioOutputReset(uint32_t audioSystem, bool& outReset) {
    // outReset first receives the running state and is then inverted in place. AsReset takes it by
    // reference, so it sees the value after the read; a failed read leaves it unchanged.
    return AsReset(IsAudioOutputRunning(audioSystem, outReset), outReset);
}

bool CQRX4Card::SetAudioInputReset(uint32_t audioSystem, bool reset) {
    return reset ? StopAudioInput(audioSystem) : StartAudioInput(audioSystem, false);
}

bool CQRX4Card::GetAudioInputReset(uint32_t audioSystem, bool& outReset) {
    return AsReset(IsAudioInputRunning(audioSystem, outReset), outReset);
}

// The lambda's uint32_t argument selects the overload for one audio system, so this does not call
// itself, and each member goes through that overload's range and mode checks.
bool CQRX4Card::SetAudioLoopBack(uint32_t mode, const QRX4AudioSystemSet& audioSystems) {
    return QRX4ForEachMember(audioSystems, [&](uint32_t a) { return SetAudioLoopBack(mode, a); });
}

bool CQRX4Card::SetNumberAudioChannels(uint32_t channels, const QRX4AudioSystemSet& audioSystems) {
    return QRX4ForEachMember(audioSystems, [&](uint32_t a) { return SetNumberAudioChannels(channels, a); });
}

// Each member obeys the rule for one system: on devices with a fixed buffer size, any code but 1
// fails.
bool CQRX4Card::SetAudioBufferSize(uint32_t sizeCode, const QRX4AudioSystemSet& audioSystems) {
    return QRX4ForEachMember(audioSystems, [&](uint32_t a) { return SetAudioBufferSize(sizeCode, a); });
}
