/*
 * Converts between stream settings and the card's receive registers, and reads link addresses and
 * PTP state. A receive operation vets the card model and stream number, derives a filter block
 * from link and stream and a decoder block from the stream alone, then works on those addresses.
 * Plain reads go through ReadCardRegister, while the words fetched for a later write use
 * ReadForWrite, so a failed read is not turned into a write. Configuring a receiver switches it
 * off first; the caller then starts it with WriteReceiveEnable, which takes the multicast address
 * from the filter registers just written.
 */
#include "vyxqrx4/src/st2110/qrx4st2110settings.h"

#include "vyxbase/system/vyxtime.h"
#include "vyxqrx4/src/card/qrx4card.h"
#include "vyxqrx4/src/st2110/qrx4ipv4text.h"
#include "vyxqrx4/src/st2110/qrx4st2110errors.h"
#include "vyxqrx4/src/vocab/qrx4formatdescriptor.h"
#include "vyxqrx4/src/vocab/qrx4registernumbers.h"
#include "vyxqrx4/src/vocab/qrx4videoutils.h"

namespace {

// Samples per channel in one packet at 48 kHz: 48 in 1 ms, 6 in 125 us.
const uint32_t kAudioSamples1ms = 48;
const uint32_t kAudioSamples125us = 6;

// Plain format numbers as callers pass them. A segmented format missing here would lose the 0x8000
// in its format word, and the transmit encoder would get its full line count instead of half.
const uint32_t kSegmentedFrameFormats[] = {6,  7,  15, 16, 27,  28,  29,  30,  36,  37,  80,  81,  82,  86,  87,
                                           88, 94, 95, 98, 99, 200, 201, 202, 208, 209, 250, 251, 252, 258, 259};
const uint32_t kInterlacedFormats[] = {1, 2, 3, 32, 33};

}  // namespace

CQRX4St2110Settings::CQRX4St2110Settings(CQRX4Card* card) : CQRX4McuChannel(card) {}

CQRX4St2110Settings::~CQRX4St2110Settings() {}

// The 0 of a failed read looks the same as a register holding 0, so a value that is to be written
// back must come from ReadForWrite instead.
uint32_t CQRX4St2110Settings::ReadCardRegister(uint32_t reg) {
    uint32_t value = 0;
    if (!Card()->ReadRegister(reg, value)) {
        NoteRead(false, reg);
        return 0;
    }
    return value;
}

bool CQRX4St2110Settings::IsRgb12Model() {
    const QRX4DeviceID id = Card()->GetDeviceID();
    return id == DEVICE_ID_OVRAIP_2110_RGB12 || id == DEVICE_ID_EVIP_2110_RGB12;
}

// The kinds rise with the stream number, so one test for greater than kKindAnc refuses both the 4K
// group and invalid numbers.
CQRX4St2110Settings::StreamKindValue CQRX4St2110Settings::StreamKind(uint32_t stream) {
    if (stream < 4)
        return kKindVideo;
    if (stream < 8)
        return kKindAudio;
    if (stream < 12)
        return kKindAnc;
    if (stream == 12)
        return kKind4K;
    return kKindInvalid;
}

// The ancillary streams follow the audio streams in the banks they share: stream - 4.
uint32_t CQRX4St2110Settings::StreamChannel(uint32_t stream) {
    switch (StreamKind(stream)) {
    case kKindVideo:
        return stream;
    case kKindAudio:
    case kKindAnc:
        // Audio stream 5 becomes channel 1 and ancillary stream 9 channel 5, so the two kinds fill
        // channels 0-3 and 4-7 without overlap.
        return stream - 4;
    default:
        return 0;
    }
}

// Video and audio share one stride: stream 6 sits in slot 2 at the audio offset, beside video
// stream 2. Ancillary filters have an area and stride of their own. Any other stream gets the bare
// link base, which is also the address of video stream 0, so CheckReceiver has to come first.
uint32_t CQRX4St2110Settings::ReceiveRegisterBase(uint32_t link, uint32_t stream) {
    const uint32_t base = link == 0 ? kRegRxFilterLink1 : kRegRxFilterLink2;
    switch (StreamKind(stream)) {
    case kKindVideo:
        return base + kRegRxFilterStreamStride * stream;
    case kKindAudio:
        return base + kRegRxFilterStreamStride * (stream - 4) + kRegRxFilterAudioAt;
    case kKindAnc:
        return base + kRegRxFilterAncAt + kRegRxFilterAncStride * (stream - 8);
    default:
        return base;
    }
}

// Takes no link: a stream's decoder registers are the same whichever link is being set.
uint32_t CQRX4St2110Settings::ReceiveDecoderBase(uint32_t stream) {
    switch (StreamKind(stream)) {
    case kKindVideo:
        return kRegRxDecoderVideo + kRegCodecStride * stream;
    case kKindAudio:
        return kRegRxDecoderAudio + kRegCodecStride * (stream - 4);
    default:
        return 0;
    }
}

bool CQRX4St2110Settings::IsSegmentedFrameFormat(uint32_t videoFormat) {
    for (uint32_t f : kSegmentedFrameFormats)
        if (f == videoFormat)
            return true;
    return false;
}

bool CQRX4St2110Settings::IsInterlacedFormat(uint32_t videoFormat) {
    for (uint32_t f : kInterlacedFormats)
        if (f == videoFormat)
            return true;
    return false;
}

uint32_t CQRX4St2110Settings::VideoFormatWord(uint32_t videoFormat) {
    const QRX4VideoFormat format = QRX4VideoFormat(videoFormat);
    // Geometry and standard must each fit in four bits and the rate in five, or the fields run
    // into each other and into the two flags. Rate 5, geometry 2 and standard 1 give 0x521, or
    // 0x8521 when segmented.
    uint32_t word = (uint32_t(QRX4VideoFormatToFrameRate(format)) << 8) |
                    (uint32_t(QRX4VideoFormatToFrameGeometry(format)) << 4) |
                    uint32_t(QRX4VideoFormatToStandard(format));
    if (QRX4FormatDescriptor(format, QRX4_FBF_10BIT_YCBCR, QRX4_VANCMODE_OFF).Is2Kx1080())
        word += 0x2000;
    if (IsSegmentedFrameFormat(videoFormat))
        word += 0x8000;
    return word;
}

bool CQRX4St2110Settings::ReadNetworkSettings(uint32_t link, QRX4NetworkSettings& outSettings) {
    const uint32_t at = link == 0 ? 0 : 1;
    // Swapped so that the values can be masked and compared with host-order addresses, as
    // ResolveDestinationMac does.
    outSettings.ipAddress = QRX4SwapIPv4Order(ReadCardRegister(kRegLinkIp + at));
    outSettings.subnetMask = QRX4SwapIPv4Order(ReadCardRegister(kRegLinkMask + at));
    outSettings.gateway = QRX4SwapIPv4Order(ReadCardRegister(kRegLinkGateway + at));
    return true;
}

bool CQRX4St2110Settings::ReadLinkAddressTexts(uint32_t link, std::string& outAddress, std::string& outMask,
                                               std::string& outGateway) {
    const uint32_t at = link == 0 ? 0 : 1;
    // Not swapped here, because this text function expects network order; swapping first would
    // print the address backwards.
    outAddress = QRX4NetworkOrderToIPv4Text(ReadCardRegister(kRegLinkIp + at));
    outMask = QRX4NetworkOrderToIPv4Text(ReadCardRegister(kRegLinkMask + at));
    outGateway = QRX4NetworkOrderToIPv4Text(ReadCardRegister(kRegLinkGateway + at));
    return true;
}

bool CQRX4St2110Settings::ReadPTPInfo(QRX4PTPInfo& outInfo) {
    for (uint32_t i = 0; i < 4; ++i) {
        const uint32_t word = ReadCardRegister(kRegPtpClockId + i);
        // Most significant byte first, whatever the host's byte order: a word of 0x08001122 fills
        // 08, 00, 11, 22.
        for (uint32_t b = 0; b < 4; ++b)
            outInfo.clockIdentity[4 * i + b] = uint8_t(word >> (24 - 8 * b));
    }
    outInfo.domain = uint8_t(ReadCardRegister(kRegPtpDomain) & 0xFF);
    outInfo.status = ReadCardRegister(kRegPtpStatus);
    return true;
}

bool CQRX4St2110Settings::GetLLDPNeighbors(std::string& outChassisId0, std::string& outPortId0,
                                           std::string& outChassisId1, std::string& outPortId1) {
    // The qualified name is needed: a plain call would find this method again and recurse without
    // end.
    return CQRX4McuChannel::GetLLDPNeighbors(outChassisId0, outPortId0, outChassisId1, outPortId1);
}

bool CQRX4St2110Settings::WriteLLDPSystemName(const std::string& name) { return SendLLDPSystemName(name); }

bool CQRX4St2110Settings::WritesTaken(bool ok) {
    uint32_t reg = 0;
    // Looks for a refused write only when the operation succeeded otherwise, so a more specific
    // reason set earlier is kept. Callers use it in their return statement, which runs before the
    // WriteOperation guard ends the operation.
    if (ok && GetWriteFailure(reg)) {
        SetLastError(kQRX4ErrRegisterNotWritten);
        return false;
    }
    return ok;
}

bool CQRX4St2110Settings::CheckReceiver(uint32_t stream) {
    if (IsRgb12Model()) {
        SetLastError(kQRX4ErrRgb12NoReceivers);
        return false;
    }
    if (StreamKind(stream) > kKindAnc) {
        SetLastError(kQRX4ErrBadStream);
        return false;
    }
    return true;
}

// Returns true even if single registers could not be read; those fields then hold 0 or the text of
// address 0. Fields that belong to another kind of stream keep the caller's values.
bool CQRX4St2110Settings::ReadReceiveStream(uint32_t link, uint32_t stream, QRX4ReceiveStreamSettings& outSettings) {
    if (!CheckReceiver(stream))
        return false;
    const uint32_t base = ReceiveRegisterBase(link, stream);
    outSettings.sourceIP = QRX4HostOrderToIPv4Text(ReadCardRegister(base + kRegRxFilterSourceIp));
    outSettings.destIP = QRX4HostOrderToIPv4Text(ReadCardRegister(base + kRegRxFilterDestIp));
    outSettings.sourcePort = ReadCardRegister(base + kRegRxFilterSourcePort);
    outSettings.destPort = ReadCardRegister(base + kRegRxFilterDestPort);
    outSettings.ssrc = ReadCardRegister(base + kRegRxFilterSsrc);
    // An RTP payload type is seven bits wide.
    outSettings.payloadType = uint16_t(ReadCardRegister(base + kRegRxFilterPayloadType) & 0x7F);
    outSettings.matchFlags = ReadCardRegister(base + kRegRxFilterMatch);
    switch (StreamKind(stream)) {
    case kKindVideo:
        outSettings.videoFormat = ReadCardRegister(kRegRxVideoFormat + stream);
        break;
    case kKindAudio: {
        const uint32_t word = ReadCardRegister(ReceiveDecoderBase(stream) + kRegRxDecoderAudioFormat);
        outSettings.numAudioChannels = word & 0xFF;
        // The word 0x3008 means 8 channels and 48 samples, so interval 1. A count other than 6
        // also reads as 1, including the 0 of a failed read.
        outSettings.audioPktInterval = ((word >> 8) & 0xFF) == kAudioSamples125us ? 0 : 1;
        break;
    }
    default:
        break;
    }
    return true;
}

bool CQRX4St2110Settings::ReadReceiveEnable(uint32_t link, uint32_t stream, bool& outEnabled) {
    if (IsRgb12Model()) {
        SetLastError(kQRX4ErrRgb12NoReceivers);
        return false;
    }
    // Comes after the model test, so the caller's variable is untouched on an RGB12 model but
    // false for a bad stream.
    outEnabled = false;
    if (StreamKind(stream) > kKindAnc) {
        SetLastError(kQRX4ErrBadStream);
        return false;
    }
    outEnabled = (ReadCardRegister(ReceiveRegisterBase(link, stream) + kRegRxFilterControl) & 1) != 0;
    return true;
}

bool CQRX4St2110Settings::WriteReceiveStream(uint32_t link, uint32_t stream,
                                             const QRX4ReceiveStreamSettings& settings) {
    const WriteOperation operation(*this);
    if (!CheckReceiver(stream))
        return false;
    if (!IsSfpActive(link)) {
        SetLastError(kQRX4ErrLinkInactive);
        return false;
    }
    // The result can be ignored: stream and link were checked just above, and a refused write is
    // still caught by WritesTaken at the end.
    WriteReceiveEnable(link, stream, false);
    const uint32_t decoder = ReceiveDecoderBase(stream);
    switch (StreamKind(stream)) {
    case kKindVideo: {
        uint32_t pulses = 0;
        // Other streams have bits in this word too, so a failed read skips the reset and the
        // format. The filter registers below are still written.
        if (!ReadForWrite(kRegResetPulses, pulses))
            break;
        // Stream 2 pulses bit 2, set and then cleared. The transmit encoders use bits 16 to 19 of
        // the same word.
        pulses |= 1u << stream;
        WriteCardRegister(kRegResetPulses, pulses);
        pulses &= ~(1u << stream);
        WriteCardRegister(kRegResetPulses, pulses);
        // The decoder needs a moment after its reset before it takes a format.
        VYXTime::Sleep(5);
        WriteVideoFormatRegisters(stream, settings.videoFormat, true);
        break;
    }
    case kKindAudio:
        // The decoder is stopped around the format change and then runs again; the receiver stays
        // off because its filter control is still 0.
        WriteCardRegister(decoder + kRegRxDecoderControl, 0);
        // 16 channels at 125 us give 16 + (6 << 8) = 0x610.
        WriteCardRegister(decoder + kRegRxDecoderAudioFormat,
                          settings.numAudioChannels +
                              ((settings.audioPktInterval != 0 ? kAudioSamples1ms : kAudioSamples125us) << 8));
        WriteCardRegister(decoder + kRegRxDecoderControl, 1);
        break;
    default:
        break;
    }
    const uint32_t base = ReceiveRegisterBase(link, stream);
    WriteCardRegister(base + kRegRxFilterSourceIp, QRX4IPv4TextToHostOrder(settings.sourceIP));
    WriteCardRegister(base + kRegRxFilterDestIp, QRX4IPv4TextToHostOrder(settings.destIP));
    WriteCardRegister(base + kRegRxFilterSourcePort, settings.sourcePort);
    WriteCardRegister(base + kRegRxFilterDestPort, settings.destPort);
    WriteCardRegister(base + kRegRxFilterSsrc, settings.ssrc);
    WriteCardRegister(base + kRegRxFilterPayloadType, settings.payloadType);
    WriteCardRegister(base + kRegRxFilterMatch, settings.matchFlags);
    return WritesTaken(true);
}

// The filter must already hold the stream's addresses, so WriteReceiveStream comes first. On
// enable the decoder starts before the filter opens; on disable the filter closes before the
// decoder stops.
bool CQRX4St2110Settings::WriteReceiveEnable(uint32_t link, uint32_t stream, bool enable) {
    const WriteOperation operation(*this);
    if (!CheckReceiver(stream))
        return false;
    if (!IsSfpActive(link)) {
        SetLastError(kQRX4ErrLinkInactive);
        return false;
    }
    const uint32_t base = ReceiveRegisterBase(link, stream);
    const uint32_t decoder = ReceiveDecoderBase(stream);
    if (enable) {
        // The multicast entry is written from the filter: not from a read that failed.
        uint32_t source = 0;
        uint32_t destination = 0;
        if (ReadForWrite(base + kRegRxFilterSourceIp, source) && ReadForWrite(base + kRegRxFilterDestIp, destination)) {
            const uint32_t first = destination >> 24;
            if (first >= 224 && first <= 239)
                SetMulticastEntry(link, stream, destination, source, true);
            else
                ClearMulticastEntry(link, stream);
        }
        // Ancillary streams have no decoder; without this test the write would land on the bare
        // register offset.
        if (decoder)
            WriteCardRegister(decoder + kRegRxDecoderControl, 1);
        WriteCardRegister(base + kRegRxFilterControl, 1);
    } else {
        // A value of 1 keeps the multicast entry active while the receiver is off. A failed read
        // counts as 0 and deactivates it.
        if (ReadCardRegister(kRegKeepMulticast + (link == 0 ? 0 : 1)) != 1)
            SetMulticastEntryActive(link, stream, false);
        WriteCardRegister(base + kRegRxFilterControl, 0);
        if (decoder)
            WriteCardRegister(decoder + kRegRxDecoderControl, 0);
    }
    return WritesTaken(true);
}

void CQRX4St2110Settings::WriteVideoFormatRegisters(uint32_t stream, uint32_t videoFormat, bool receive) {
    if (StreamKind(stream) != kKindVideo)
        return;
    // The packed word and the plain number are written together; ReadReceiveStream returns the
    // plain one, so nothing has to be unpacked.
    WriteCardRegister((receive ? kRegRxFormatWord : kRegTxFormatWord) + stream, VideoFormatWord(videoFormat));
    WriteCardRegister((receive ? kRegRxVideoFormat : kRegTxVideoFormat) + stream, videoFormat);
}
