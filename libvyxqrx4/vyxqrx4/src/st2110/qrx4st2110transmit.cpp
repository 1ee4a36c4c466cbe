/*
 * Configures, reads back and switches the card's transmitters. Each link has a network block
 * reached through a bank chosen by stream channel, and each video or audio stream has one encoder
 * serving both links. Callers switch a stream off with WriteTransmitEnable, configure it with
 * WriteTransmitStream and switch it on again; that order matters because the enable bit of a video
 * stream can depend on its sampling. Banked accesses rely on the bank selected last, so a helper
 * selects its block before using it. After the initial checks an error is remembered while the
 * remaining steps still run.
 */
#include "vyxqrx4/src/st2110/qrx4st2110settings.h"

#include <algorithm>
#include <cstdlib>

#include "vyxbase/system/vyxtime.h"
#include "vyxqrx4/src/card/qrx4card.h"
#include "vyxqrx4/src/registers/qrx4ancblocks.h"
#include "vyxqrx4/src/st2110/qrx4ipv4text.h"
#include "vyxqrx4/src/st2110/qrx4st2110errors.h"
#include "vyxqrx4/src/vocab/qrx4formatdescriptor.h"
#include "vyxqrx4/src/vocab/qrx4registernumbers.h"

namespace {

// Indexed by link. Audio and ancillary streams share the second pair of blocks and are told apart
// by their bank channel.
const uint32_t kTxBlockVideo[2] = {kRegTxVideoBlockLink1, kRegTxVideoBlockLink2};
const uint32_t kTxBlockOther[2] = {kRegTxOtherBlockLink1, kRegTxOtherBlockLink2};

// A transmit block's control values and its status's busy bit.
const uint32_t kControlStop = 0;
const uint32_t kControlRun = 2;
const uint32_t kStatusBusy = 0x2;
const uint64_t kHaltPollMs = 10;
// A block that never goes idle must not hang the caller; a card settles in a few polls.
const uint64_t kHaltLimitMs = 1000;

// Written to the encoder control in this order; the leading 0 stops an encoder that was already
// running before it is started again.
const uint32_t kEncoderStart[] = {0, 0x80, 0x81};

const uint32_t kAudioSamples1ms = 48;
const uint32_t kAudioSamples125us = 6;
// Value of a stream's sampling nibble that selects RGB.
const int32_t kSamplesRgb = 2;
// Upper bound only: PackLine rounds it down to a whole number of packing units.
const uint32_t kMaxPayloadBytes = 1376;

// Euclid's method: 30 and 8 go to 8 and 6, then 6 and 2, then 2 and 0, giving 2.
uint32_t Gcd(uint32_t a, uint32_t b) {
    while (b) {
        const uint32_t t = a % b;
        a = b;
        b = t;
    }
    return a;
}

// Divides before multiplying to keep the intermediate small: 30 and 8 give 30 / 2 * 8 = 120. The
// arguments must not both be 0.
uint32_t Lcm(uint32_t a, uint32_t b) { return a / Gcd(a, b) * b; }

// Packing of one line: all packets but the last carry payloadBytes and the last carries lastBytes,
// so together they add up to exactly the line's bytes.
struct VideoPacking {
    uint32_t packets, payloadBytes, lastBytes, pixelField;
};

bool IsFormatIn(uint32_t format, const uint32_t* formats, size_t count) {
    for (size_t i = 0; i < count; ++i)
        if (formats[i] == format)
            return true;
    return false;
}

// How one line of the format goes into packets; integers only, as the encoder counts.
VideoPacking PackLine(uint32_t format, uint32_t pixelsPerLine, bool rgb, bool rgb12Model) {
    if (rgb && rgb12Model) {
        // The 12-bit RGB encoder packs by fixed tables.
        static const uint32_t k2K[] = {13, 14, 15, 16, 26, 27, 110, 111, 112, 113, 114,
                                       115, 116, 117, 118, 119, 120, 121};
        static const uint32_t k720p[] = {4, 5, 17, 21, 22};
        // 6 * 1368 + 1008 = 9216 bytes, which is 2048 pixels at 36 bits; a full packet holds 304
        // of them.
        if (IsFormatIn(format, k2K, sizeof(k2K) / sizeof(k2K[0])))
            return VideoPacking{7, 1368, 1008, 304};
        // 4 * 1368 + 288 = 5760 bytes, which is 1280 pixels at 36 bits.
        if (IsFormatIn(format, k720p, sizeof(k720p) / sizeof(k720p[0])))
            return VideoPacking{5, 1368, 288, 304};
        // Formats in neither list get the split of a 1920-pixel line: 6 * 1368 + 432 = 8640 bytes.
        return VideoPacking{7, 1368, 432, 304};
    }
    const uint32_t samplesPerPixel = rgb ? 3 : 2;
    const uint32_t groupBits = rgb ? 30 : 40;
    // Ten bits per sample: 1920 YCbCr pixels take 2 * 1920 * 10 / 8 = 4800 bytes.
    const uint32_t bytesPerLine = samplesPerPixel * pixelsPerLine * 10 / 8;
    const uint32_t groupBytes = Lcm(groupBits, 8) / 8;
    // For YCbCr the group is 5 bytes and 20 / 8 is cut to 2, so the unit is 10 bytes.
    const uint32_t unit = Lcm(groupBytes, samplesPerPixel * 10 / 8);
    // Whole units only, so that no pixel group is split between packets: 1376 becomes 1370 for
    // YCbCr.
    const uint32_t payload = std::min(kMaxPayloadBytes, bytesPerLine) / unit * unit;
    // A format without a raster (or one narrower than a packet unit) has nothing to pack.
    if (payload == 0)
        return VideoPacking{0, 0, 0, 0};
    // Rounded up, as the last packet may be short. 4800 bytes at 1370 give 4 packets, the last
    // with 4800 - 3 * 1370 = 690 bytes, and a pixel field of 1370 / 5 * 2 = 548.
    const uint32_t packets = (bytesPerLine + payload - 1) / payload;
    return VideoPacking{packets, payload, bytesPerLine - (packets - 1) * payload, payload / groupBytes * 2};
}

// Six ":"-separated hexadecimal fields; an empty or missing one reads as 0.
void ParseMacText(const std::string& text, uint8_t out[6]) {
    size_t at = 0;
    for (int i = 0; i < 6; ++i) {
        out[i] = 0;
        if (at > text.size())
            continue;
        const size_t colon = text.find(':', at);
        const std::string field = text.substr(at, colon == std::string::npos ? std::string::npos : colon - at);
        out[i] = uint8_t(std::strtoul(field.c_str(), nullptr, 16));
        // One past the size marks that no field is left, so the remaining bytes stay 0. After a
        // trailing colon the position equals the size, which find and substr still accept, and the
        // field is empty.
        at = colon == std::string::npos ? text.size() + 1 : colon + 1;
    }
}

}  // namespace

uint32_t CQRX4St2110Settings::TransmitNetworkBlock(uint32_t link, uint32_t stream) {
    const uint32_t at = link == 0 ? 0 : 1;
    return StreamKind(stream) == kKindVideo ? kTxBlockVideo[at] : kTxBlockOther[at];
}

// Reads whatever bank is selected at the moment, so SelectNetworkBlock for the same link and
// stream has to come before it.
uint32_t CQRX4St2110Settings::ReadBanked(uint32_t reg) {
    uint32_t value = 0;
    if (!ReadBankedRegister(reg, value))
        return 0;
    return value;
}

void CQRX4St2110Settings::SelectNetworkBlock(uint32_t link, uint32_t stream) {
    SelectBank(TransmitNetworkBlock(link, stream) + kRegTxBlockBank, StreamChannel(stream));
}

// Writes to the card even when the caller only wants to read, because the channel has to be set
// before the encoder's registers are used. Callers treat 0 as having no encoder and must test for
// it before adding an offset.
uint32_t CQRX4St2110Settings::SelectTransmitEncoder(uint32_t stream, int32_t videoSamples) {
    switch (StreamKind(stream)) {
    case kKindVideo: {
        // The separate RGB encoders are used only when both hold; RGB sampling on another model
        // stays with the ordinary encoders.
        const bool rgb = videoSamples == kSamplesRgb && IsRgb12Model();
        const uint32_t encoder = (rgb ? kRegRgbVideoEncoders : kRegVideoEncoders) + kRegCodecStride * stream;
        WriteCardRegister(encoder + kRegVideoEncoderChannel, StreamChannel(stream));
        return encoder;
    }
    case kKindAudio: {
        const uint32_t encoder = kRegAudioEncoders + kRegCodecStride * (stream - 4);
        WriteCardRegister(encoder + kRegAudioEncoderChannel, StreamChannel(stream));
        return encoder;
    }
    default:
        return 0;
    }
}

int32_t CQRX4St2110Settings::ReadVideoSamples(uint32_t link, uint32_t stream) {
    if (StreamKind(stream) != kKindVideo)
        return 0;
    // One nibble per stream, link 1 in the low half and link 2 in the high half: link 2 of stream
    // 3 is at 16 + 12 = 28.
    const uint32_t shift = 16 * (link == 0 ? 0 : 1) + 4 * stream;
    return int32_t((ReadCardRegister(kRegVideoSamples) >> shift) & 0xF);
}

void CQRX4St2110Settings::WriteVideoSamples(uint32_t link, uint32_t stream, int32_t value) {
    if (StreamKind(stream) != kKindVideo)
        return;
    const uint32_t shift = 16 * (link == 0 ? 0 : 1) + 4 * stream;
    uint32_t word = 0;
    if (!ReadForWrite(kRegVideoSamples, word))
        return;
    // Clears the stream's nibble before inserting the new one, leaving the seven others alone: 2
    // for link 1 of stream 1 turns 0x1111 into 0x1121.
    WriteCardRegister(kRegVideoSamples, (word & ~(0xFu << shift)) | ((uint32_t(value) & 0xF) << shift));
}

// The bit follows the sampling currently on the card: link 2 of stream 1 is bit 17, or bit 21 for
// RGB on an RGB12 model. A link must therefore be disabled before its sampling changes, or the old
// bit stays set and a later disable clears a different one.
uint32_t CQRX4St2110Settings::TransmitLinkEnableBit(uint32_t link, uint32_t stream) {
    uint32_t bit = StreamChannel(stream) + 16 * (link == 0 ? 0 : 1);
    if (ReadVideoSamples(link, stream) == kSamplesRgb && IsRgb12Model())
        bit += 4;
    return 1u << bit;
}

bool CQRX4St2110Settings::ReadTransmitLinkEnable(uint32_t link, uint32_t stream, bool& outEnabled) {
    const uint32_t reg = StreamKind(stream) == kKindVideo ? kRegTxLinkEnableVideo : kRegTxLinkEnableOther;
    // A failed read reports the link as disabled, and the method still returns true.
    outEnabled = (ReadCardRegister(reg) & TransmitLinkEnableBit(link, stream)) != 0;
    return true;
}

bool CQRX4St2110Settings::WriteTransmitLinkEnable(uint32_t link, uint32_t stream, bool enable) {
    const uint32_t reg = StreamKind(stream) == kKindVideo ? kRegTxLinkEnableVideo : kRegTxLinkEnableOther;
    const uint32_t bit = TransmitLinkEnableBit(link, stream);
    // One word for every stream's links: written back only as it was read.
    uint32_t word = 0;
    if (!ReadForWrite(reg, word))
        return false;
    WriteCardRegister(reg, enable ? word | bit : word & ~bit);
    return true;
}

bool CQRX4St2110Settings::HaltTransmitLink(uint32_t block) {
    WriteBankedRegister(block + kRegTxBlockControl, kControlStop);
    // On the monotonic clock, not counted in polls: on a loaded host or over a slow driver each
    // poll takes longer than its step, and a count would stretch the limit many times over.
    const uint64_t startUs = VYXTime::GetSystemMicrosecondsExact();
    while (ReadCardRegister(block + kRegTxBlockStatus) & kStatusBusy) {
        // Tested before each sleep, so the status is read once more after the last pause. The
        // difference is in microseconds, hence the limit times 1000.
        if (VYXTime::GetSystemMicrosecondsExact() - startUs >= kHaltLimitMs * 1000) {
            SetLastError(kQRX4ErrTransmitBusy);
            // The block keeps its stop command here; callers that give up at this point do not set
            // it running again.
            return false;
        }
        VYXTime::Sleep(int32_t(kHaltPollMs));
    }
    return true;
}

bool CQRX4St2110Settings::SetTransmitLinkEnable(uint32_t link, uint32_t stream, bool enable) {
    const uint32_t block = TransmitNetworkBlock(link, stream);
    SelectNetworkBlock(link, stream);
    if (!HaltTransmitLink(block))
        return false;
    if (enable) {
        // Taken from the link's registers at every enable, so a changed link address reaches the
        // stream the next time it is switched on. Swapped because the link registers use the other
        // byte order.
        WriteBankedRegister(block + kRegTxBlockSourceIp,
                            QRX4SwapIPv4Order(ReadCardRegister(kRegLinkIp + (link == 0 ? 0 : 1))));
        WriteBankedRegister(block + kRegTxBlockLinkEnable, 1);
    } else {
        WriteBankedRegister(block + kRegTxBlockLinkEnable, 0);
    }
    // The stop only brackets the change, so the block runs again after a disable too; the link
    // enable register is what records on or off.
    WriteBankedRegister(block + kRegTxBlockControl, kControlRun);
    return true;
}

bool CQRX4St2110Settings::ReadTransmitLink(uint32_t link, uint32_t stream, QRX4TransmitStreamSettings& settings) {
    const uint32_t block = TransmitNetworkBlock(link, stream);
    const uint32_t at = link == 0 ? 0 : 1;
    SelectNetworkBlock(link, stream);
    const uint32_t tosTtl = ReadBanked(block + kRegTxBlockTosTtl);
    // One word holds both: 0x0240 is a tos of 2 and a ttl of 64, the casts dropping the higher
    // bits.
    settings.tos = uint8_t(tosTtl >> 8);
    settings.ttl = uint8_t(tosTtl);
    settings.remoteIP[at] = QRX4HostOrderToIPv4Text(ReadBanked(block + kRegTxBlockDestIp));
    settings.localPort[at] = ReadBanked(block + kRegTxBlockSourcePort);
    settings.remotePort[at] = ReadBanked(block + kRegTxBlockDestPort);
    return true;
}

bool CQRX4St2110Settings::WriteTransmitLink(uint32_t link, uint32_t stream,
                                            const QRX4TransmitStreamSettings& settings) {
    const uint32_t block = TransmitNetworkBlock(link, stream);
    const uint32_t at = link == 0 ? 0 : 1;
    SelectNetworkBlock(link, stream);
    // A block that is still sending must not take a new destination.
    if (!HaltTransmitLink(block))
        return false;
    WriteBankedRegister(block + kRegTxBlockTosTtl, uint32_t(settings.tos) * 256 + settings.ttl);
    WriteBankedRegister(block + kRegTxBlockDestIp, QRX4IPv4TextToHostOrder(settings.remoteIP[at]));
    WriteBankedRegister(block + kRegTxBlockSourcePort, settings.localPort[at]);
    WriteBankedRegister(block + kRegTxBlockDestPort, settings.remotePort[at]);
    uint32_t high = 0, low = 0;
    // Addresses and ports are already in the block here. On failure the old hardware address stays
    // in place, but the resolver has cleared the link enable of both links.
    if (!ResolveDestinationMac(link, stream, settings.remoteIP[at], high, low))
        return false;
    WriteBankedRegister(block + kRegTxBlockMacLow, low);
    WriteBankedRegister(block + kRegTxBlockMacHigh, high);
    WriteBankedRegister(block + kRegTxBlockControl, kControlRun);
    return true;
}

bool CQRX4St2110Settings::ResolveDestinationMac(uint32_t link, uint32_t stream, const std::string& destination,
                                                uint32_t& outHigh, uint32_t& outLow) {
    const uint32_t dest = QRX4IPv4TextToHostOrder(destination);
    const uint32_t first = dest >> 24;
    if (first >= 224 && first <= 239) {
        outHigh = 0x0100;
        outLow = 0x5E000000 + (((dest >> 16) & 0x7F) << 16) + (dest & 0xFFFF);
        return true;
    }
    QRX4NetworkSettings net;
    ReadNetworkSettings(link, net);
    const std::string target = (dest & net.subnetMask) == (net.ipAddress & net.subnetMask)
                                   ? destination
                                   : QRX4HostOrderToIPv4Text(net.gateway);
    std::string macText;
    if (WaitForAddressReady(target, link, stream, macText)) {
        uint8_t mac[6];
        ParseMacText(macText, mac);
        // The first two bytes go into the high word and the other four into the low one:
        // 02:00:00:0A:0B:0C gives 0x0200 and 0x000A0B0C.
        outHigh = uint32_t(mac[0]) * 256 + mac[1];
        outLow = (uint32_t(mac[2]) << 24) + (uint32_t(mac[3]) << 16) + (uint32_t(mac[4]) << 8) + mac[5];
        return true;
    }
    // Sending to a stale hardware address is worse than not sending: stop the stream.
    for (uint32_t l = 0; l < 2; ++l) {
        const uint32_t block = TransmitNetworkBlock(l, stream);
        SelectNetworkBlock(l, stream);
        // The result is ignored because the link enable is cleared next in any case. The bank has
        // to be selected afresh for each link, as the halt and both writes go through it.
        HaltTransmitLink(block);
        WriteBankedRegister(block + kRegTxBlockLinkEnable, 0);
        WriteBankedRegister(block + kRegTxBlockControl, kControlRun);
    }
    // The enable words are separate from the blocks' own link enable; clearing them as well keeps
    // ReadTransmitEnable in step.
    WriteTransmitLinkEnable(0, stream, false);
    WriteTransmitLinkEnable(1, stream, false);
    GenerateSDP(false, false, stream, true);
    if (const uint32_t encoder = SelectTransmitEncoder(stream, ReadVideoSamples(0, stream)))
        WriteCardRegister(encoder + kRegEncoderControl, 0);
    // Set last, since a halt that timed out or the SDP push may have left a code of its own.
    SetLastError(kQRX4ErrMacNotResolved);
    return false;
}

// Not a pure read: it selects banks and encoder channels on the card, so it must not be
// interleaved with another thread's access.
bool CQRX4St2110Settings::ReadTransmitStream(uint32_t stream, QRX4TransmitStreamSettings& outSettings) {
    if (StreamKind(stream) > kKindAnc) {
        SetLastError(kQRX4ErrBadStream);
        return false;
    }
    // tos and ttl are one value for both links: link 2's read is the one kept.
    ReadTransmitLink(0, stream, outSettings);
    ReadTransmitLink(1, stream, outSettings);
    // Link 1 stands for both, as WriteTransmitStream gives the two links the same sampling.
    outSettings.videoSamples = ReadVideoSamples(0, stream);
    switch (StreamKind(stream)) {
    case kKindVideo: {
        const uint32_t encoder = SelectTransmitEncoder(stream, outSettings.videoSamples);
        outSettings.payloadType = uint16_t(ReadCardRegister(encoder + kRegVideoEncoderPayloadType));
        outSettings.ssrc = ReadCardRegister(encoder + kRegVideoEncoderSsrc);
        uint8_t format = 0;
        GetStreamStatusByte(stream, format);
        outSettings.videoFormat = format;
        break;
    }
    case kKindAudio: {
        const uint32_t encoder = SelectTransmitEncoder(stream, 0);
        outSettings.payloadType = uint16_t(ReadCardRegister(encoder + kRegAudioEncoderPayloadType));
        outSettings.ssrc = ReadCardRegister(encoder + kRegAudioEncoderSsrc);
        const uint32_t word = ReadCardRegister(kRegAudioChannelWords + kRegAudioChannelWordsStride * (stream - 4));
        outSettings.firstAudioChannel = uint8_t(word >> 16);
        // The card keeps the count less one: a low byte of 7 means 8 channels.
        outSettings.numAudioChannels = uint8_t((word & 0xFF) + 1);
        outSettings.audioPktInterval =
            ReadCardRegister(encoder + kRegAudioEncoderSamples) == kAudioSamples125us ? 0 : 1;
        break;
    }
    default:
        // Indexed by the full stream number, 8 to 11, as on the write side, not by the position
        // among the ancillary streams.
        outSettings.payloadType = uint16_t(ReadCardRegister(kRegAncPayloadType + stream));
        outSettings.ssrc = ReadCardRegister(kRegAncSsrc + stream);
        break;
    }
    return true;
}

bool CQRX4St2110Settings::ReadTransmitEnable(uint32_t stream, bool& outLink1Enabled, bool& outLink2Enabled) {
    if (StreamKind(stream) > kKindAnc) {
        SetLastError(kQRX4ErrBadStream);
        return false;
    }
    ReadTransmitLinkEnable(0, stream, outLink1Enabled);
    ReadTransmitLinkEnable(1, stream, outLink2Enabled);
    return true;
}

void CQRX4St2110Settings::WriteVideoEncoder(uint32_t stream, const QRX4TransmitStreamSettings& settings) {
    // Taken from the card, not from the settings, so WriteVideoSamples must have run before this
    // method.
    const bool rgb = ReadVideoSamples(0, stream) == kSamplesRgb;
    const uint32_t encoder = SelectTransmitEncoder(stream, rgb ? kSamplesRgb : 0);
    WriteVideoFormatRegisters(stream, settings.videoFormat, false);
    const QRX4FormatDescriptor fd(QRX4VideoFormat(settings.videoFormat), QRX4_FBF_10BIT_YCBCR, QRX4_VANCMODE_OFF);
    const bool interlaced = IsInterlacedFormat(settings.videoFormat) || IsSegmentedFrameFormat(settings.videoFormat);
    const VideoPacking packing = PackLine(settings.videoFormat, fd.pixelsPerLine, rgb, IsRgb12Model());
    WriteCardRegister(encoder + kRegVideoEncoderPixels, fd.pixelsPerLine);
    // Interlaced and segmented formats are sent as two halves: 1080 lines are given as 540.
    WriteCardRegister(encoder + kRegVideoEncoderLines, interlaced ? fd.lines / 2 : fd.lines);
    // Not the coding of videoSamples: there 2 means RGB, here RGB is 0.
    WriteCardRegister(encoder + kRegVideoEncoderSampling, rgb ? 0 : 2);
    WriteCardRegister(encoder + kRegVideoEncoderPackets, packing.packets);
    WriteCardRegister(encoder + kRegVideoEncoderPayload, packing.payloadBytes);
    WriteCardRegister(encoder + kRegVideoEncoderLastPayload, packing.lastBytes);
    WriteCardRegister(encoder + kRegVideoEncoderPayloadType, settings.payloadType);
    WriteCardRegister(encoder + kRegVideoEncoderSsrc, settings.ssrc);
    WriteCardRegister(encoder + kRegVideoEncoderPixelField, packing.pixelField);
    WriteCardRegister(encoder + kRegVideoEncoderInterlaced, interlaced ? 1 : 0);
    // Recorded so that ReadTransmitStream can return the format.
    SetStreamStatusByte(stream, uint8_t(settings.videoFormat));
}

bool CQRX4St2110Settings::WriteTransmitStream(uint32_t stream, const QRX4TransmitStreamSettings& settings) {
    const WriteOperation operation(*this);
    const StreamKindValue kind = StreamKind(stream);
    if (kind > kKindAnc) {
        SetLastError(kQRX4ErrBadStream);
        return false;
    }
    if (!IsSfpActive(0)) {
        SetLastError(kQRX4ErrLinkInactive);
        return false;
    }
    // The channel word stores the count less one; a count of 0 would borrow from the first-channel
    // and channel fields above it.
    if (kind == kKindAudio && settings.numAudioChannels == 0) {
        SetLastError(kQRX4ErrNoAudioChannels);
        return false;
    }
    uint32_t pulses = 0;
    // The kind is tested first so that other streams do not touch the reset word. If the read
    // fails, pulse and pause are skipped and the configuration goes on.
    if (kind == kKindVideo && ReadForWrite(kRegResetPulses, pulses)) {
        // The video encoders' reset bits start at 16, so stream 2 pulses bit 18.
        pulses |= 1u << (16 + stream);
        WriteCardRegister(kRegResetPulses, pulses);
        pulses &= ~(1u << (16 + stream));
        WriteCardRegister(kRegResetPulses, pulses);
        // The encoder needs a moment after its reset before it takes a format.
        VYXTime::Sleep(5);
    }
    int32_t failure = kQRX4ErrNone;
    // Both links are tried even if the first fails. The first failure's code is saved because the
    // second link could overwrite the last error.
    for (uint32_t link = 0; link < 2; ++link)
        if (!WriteTransmitLink(link, stream, settings) && failure == kQRX4ErrNone)
            failure = GetLastError();
    switch (kind) {
    case kKindVideo:
        // Must follow the link writes: when an address is not resolved, they find the enable bits
        // and the encoder to stop through the old sampling. It must precede WriteVideoEncoder,
        // which reads the sampling back.
        WriteVideoSamples(0, stream, settings.videoSamples);
        WriteVideoSamples(1, stream, settings.videoSamples);
        WriteVideoEncoder(stream, settings);
        break;
    case kKindAudio: {
        const uint32_t encoder = SelectTransmitEncoder(stream, 0);
        const uint32_t samples = settings.audioPktInterval != 0 ? kAudioSamples1ms : kAudioSamples125us;
        // For channel 0, first channel 0 and 8 channels the word is 7; ReadTransmitStream adds the
        // one again.
        WriteCardRegister(kRegAudioChannelWords + kRegAudioChannelWordsStride * (stream - 4),
                          (settings.channel << 24) + (uint32_t(settings.firstAudioChannel) << 16) +
                              settings.numAudioChannels - 1);
        WriteCardRegister(encoder + kRegAudioEncoderSamples, samples);
        WriteCardRegister(encoder + kRegAudioEncoderChannels, settings.numAudioChannels);
        // Three bytes per sample: 8 channels at 1 ms make 48 * 8 * 3 = 1152 bytes, at 125 us 144.
        WriteCardRegister(encoder + kRegAudioEncoderPayload, samples * settings.numAudioChannels * 3);
        WriteCardRegister(encoder + kRegAudioEncoderPayloadType, settings.payloadType);
        WriteCardRegister(encoder + kRegAudioEncoderSsrc, settings.ssrc);
        break;
    }
    default: {
        // The inserter's IP parameters as the card's own call writes them, but each write made
        // and a refused one named.
        const uint32_t inserter = QRX4AncBlocks::InserterBase(stream - 8);
        // The inserter is counted from 0 but the channel follows the audio streams: stream 9 uses
        // inserter 1 and channel 5.
        WriteCardRegister(inserter + QRX4AncBlocks::kInsertIPChannel, stream - 4);
        WriteCardRegister(inserter + QRX4AncBlocks::kInsertRtpPayloadID, settings.payloadType);
        WriteCardRegister(inserter + QRX4AncBlocks::kInsertRtpSSRC, settings.ssrc);
        WriteCardRegister(kRegAncPayloadType + stream, settings.payloadType);
        WriteCardRegister(kRegAncSsrc + stream, settings.ssrc);
        break;
    }
    }
    // Reported only now, so the rest of the stream is configured all the same. The code is set
    // again because later steps may have replaced it, and it takes precedence over a refused
    // write.
    if (failure != kQRX4ErrNone) {
        SetLastError(failure);
        return false;
    }
    return WritesTaken(true);
}

bool CQRX4St2110Settings::WriteTransmitEnable(uint32_t stream, bool link1Enable, bool link2Enable) {
    const WriteOperation operation(*this);
    if (StreamKind(stream) > kKindAnc) {
        SetLastError(kQRX4ErrBadStream);
        return false;
    }
    // Both links are vetted before the first write, so a refusal leaves the transmitter as it was.
    if (link1Enable && !IsSfpActive(0)) {
        SetLastError(kQRX4ErrLinkInactive);
        return false;
    }
    if (link2Enable && !IsSfpActive(1)) {
        SetLastError(kQRX4ErrLink2Inactive);
        return false;
    }
    fSdpPushFailed = false;
    bool halted = SetTransmitLinkEnable(0, stream, link1Enable);
    // The call stands left of the &&, so link 2 is switched even when link 1 did not go idle.
    halted = SetTransmitLinkEnable(1, stream, link2Enable) && halted;
    WriteTransmitLinkEnable(0, stream, link1Enable);
    WriteTransmitLinkEnable(1, stream, link2Enable);
    // A refused push leaves the card's old file; the links are switched either way, and the
    // operation fails with the push's reason, as the card then describes another stream.
    const bool pushed = GenerateSDP(link1Enable, link2Enable, stream, true);
    // Saved at once, because the register steps that follow may set another code.
    const int32_t pushError = pushed ? kQRX4ErrNone : GetLastError();
    if (const uint32_t encoder = SelectTransmitEncoder(stream, ReadVideoSamples(0, stream))) {
        // Both links share the encoder, so it stops only when both are off; one enabled link is
        // enough to restart it. Ancillary streams have no encoder and skip this step.
        if (!link1Enable && !link2Enable) {
            WriteCardRegister(encoder + kRegEncoderControl, 0);
        } else {
            for (uint32_t value : kEncoderStart)
                WriteCardRegister(encoder + kRegEncoderControl, value);
        }
    }
    // A link that stayed busy is reported ahead of a failed push, and that ahead of a refused
    // write.
    if (!halted) {
        SetLastError(kQRX4ErrTransmitBusy);
        return false;
    }
    if (!pushed) {
        fSdpPushFailed = true;
        SetLastError(pushError);
        return false;
    }
    return WritesTaken(true);
}
