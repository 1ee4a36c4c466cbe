/*
 * Writes the SDP text of a transmit stream from what the card's registers hold at the time of the
 * call. GenerateSDP empties the shared fSdpText, writes the session header and then adds one media
 * section per enabled link, or four sections for the 4K group, before it optionally pushes the
 * text under the stream's file name. The media writers read the stream's transmit settings
 * themselves and share WriteMediaHead for port, addresses and source filter. Line order matters,
 * because attributes belong to the media line above them.
 */
#include "vyxqrx4/src/st2110/qrx4st2110settings.h"

#include <cstdio>

#include "vyxqrx4/src/st2110/qrx4ipv4text.h"
#include "vyxqrx4/src/st2110/qrx4sdprate.h"
#include "vyxqrx4/src/vocab/qrx4registernumbers.h"
#include "vyxqrx4/src/vocab/qrx4videoutils.h"
#include "vyxqrx4/src/vocab/qrx4virtualregisters.h"

namespace {

// The number after the single streams 0-11, and the index of the 4K name in kFileNames.
const uint32_t kStream4K = 12;

// The four video streams of a 4K group in the order of its sections, plain and swizzled.
const uint32_t k4KOrder[2][4] = {{0, 1, 2, 3}, {2, 3, 0, 1}};

// Indexed by stream number: 0-3 video, 4-7 audio, 8-11 ancillary, 12 the 4K group.
const char* const kFileNames[] = {"txvideo1.sdp", "txvideo2.sdp", "txvideo3.sdp", "txvideo4.sdp",
                                  "txaudio1.sdp", "txaudio2.sdp", "txaudio3.sdp", "txaudio4.sdp",
                                  "txanc1.sdp",   "txanc2.sdp",   "txanc3.sdp",   "txanc4.sdp",
                                  "txvideo4K.sdp"};

// The 525- and 625-line formats.
bool IsStandardDefinition(uint32_t format) { return format >= 32 && format <= 37; }

}  // namespace

std::string CQRX4St2110Settings::IntToText(int32_t value) { return std::to_string(value); }

std::string CQRX4St2110Settings::SdpFileName(uint32_t stream) {
    if (stream < sizeof(kFileNames) / sizeof(kFileNames[0]))
        return kFileNames[stream];
    return "tx";
}

// Link 0 reads kRegLinkIp and any other link the register after it.
std::string CQRX4St2110Settings::LinkAddressText(uint32_t link) {
    return QRX4NetworkOrderToIPv4Text(ReadCardRegister(kRegLinkIp + (link == 0 ? 0 : 1)));
}

// Without push the result is true whatever the card reads gave; with push it is that of PushSDP.
// The text stays in fSdpText until the next call.
bool CQRX4St2110Settings::GenerateSDP(bool link1Enabled, bool link2Enabled, uint32_t stream, bool push) {
    fSdpText.str(std::string());
    // Emptying the text does not reset the stream's error state, so a failed earlier write would
    // otherwise block this one.
    fSdpText.clear();
    std::ostringstream& sdp = fSdpText;
    sdp << "v=0\n";
    // Keeps the low 32 bits of the PTP time, so texts generated at different times normally carry
    // different session ids.
    const uint32_t sessionId = uint32_t(ReadPTPTime());
    // The 4K group names link 1 as its origin whatever the flags say; other streams name link 2
    // when link 1 is off.
    const uint32_t originLink = (link1Enabled || stream == kStream4K) ? 0 : 1;
    sdp << "o=- " << sessionId << " 0 IN IP4 " << LinkAddressText(originLink) << "\n";
    sdp << "s=VYX OvraIP 2110\n";
    sdp << "t=0 0\n";

    const uint32_t id0 = ReadCardRegister(kRegPtpClockId);
    const uint32_t id1 = ReadCardRegister(kRegPtpClockId + 1);
    const uint32_t domain = ReadCardRegister(kRegPtpDomain) & 0xFF;
    char clock[40];
    // Prints the two clock words high byte first: 0x01020304 and 0x05060708 in domain 127 give
    // "01-02-03-04-05-06-07-08:127". That longest form takes 28 bytes with its NUL, within the 40
    // of the buffer.
    std::snprintf(clock, sizeof(clock), "%02X-%02X-%02X-%02X-%02X-%02X-%02X-%02X:%d", id0 >> 24, (id0 >> 16) & 0xFF,
                  (id0 >> 8) & 0xFF, id0 & 0xFF, id1 >> 24, (id1 >> 16) & 0xFF, (id1 >> 8) & 0xFF, id1 & 0xFF,
                  int(domain));
    const std::string ptpClock = clock;

    const StreamKindValue kind = StreamKind(stream);
    // Relies on the video, audio and ancillary kinds being numbered up to kKindAnc, with the 4K
    // kind above it.
    if (kind <= kKindAnc) {
        const bool both = link1Enabled && link2Enabled;
        // Declares the two sections to be duplicates of one stream; the labels 1 and 2 must match
        // the "a=mid" lines written below.
        if (both)
            sdp << "a=group:DUP 1 2\n";
        const bool enabled[2] = {link1Enabled, link2Enabled};
        for (uint32_t link = 0; link < 2; ++link) {
            if (!enabled[link])
                continue;
            if (kind == kKindVideo)
                GenerateVideoMedia(sdp, link, stream, ptpClock);
            else if (kind == kKindAudio)
                GenerateAudioMedia(sdp, link, stream, ptpClock);
            else
                GenerateAncMedia(sdp, link, stream, ptpClock);
            // Comes last in its section. A lone section has no group line that refers to it and is
            // labelled "VID".
            sdp << "a=mid:" << (both ? IntToText(int32_t(link + 1)) : std::string("VID")) << "\n";
        }
    } else if (kind == kKind4K) {
        GenerateVideo4KMedia(sdp, ptpClock);
    }
    if (!push)
        return true;
    return PushSDP(SdpFileName(stream), sdp.str());
}

// The link picks the remote port and address and also the card's own address, which the source
// filter names after the destination; the parser counts on that order.
void CQRX4St2110Settings::WriteMediaHead(std::ostringstream& sdp, const char* media, uint32_t link,
                                         const QRX4TransmitStreamSettings& settings) {
    const uint32_t at = link == 0 ? 0 : 1;
    sdp << "m=" << media << " " << settings.remotePort[at] << " RTP/AVP " << settings.payloadType << "\n";
    // The cast prints the number as digits even if the field is a character-sized type.
    sdp << "c=IN IP4 " << settings.remoteIP[at] << "/" << uint32_t(settings.ttl) << "\n";
    sdp << "a=source-filter: incl IN IP4 " << settings.remoteIP[at] << " " << LinkAddressText(link) << "\n";
}

void CQRX4St2110Settings::GenerateAncMedia(std::ostringstream& sdp, uint32_t link, uint32_t stream,
                                           const std::string& ptpClock) {
    QRX4TransmitStreamSettings settings;
    ReadTransmitStream(stream, settings);
    // Ancillary data goes under a "video" media line; only the smpte291 mapping tells it from a
    // picture stream.
    WriteMediaHead(sdp, "video", link, settings);
    sdp << "a=rtpmap:" << settings.payloadType << " smpte291/90000\n";
    sdp << "a=ts-refclk:ptp=IEEE1588-2008:" << ptpClock << "\n";
    sdp << "a=mediaclk:direct=0\n";
}

void CQRX4St2110Settings::GenerateAudioMedia(std::ostringstream& sdp, uint32_t link, uint32_t stream,
                                             const std::string& ptpClock) {
    QRX4TransmitStreamSettings settings;
    ReadTransmitStream(stream, settings);
    WriteMediaHead(sdp, "audio", link, settings);
    sdp << "a=rtpmap:" << settings.payloadType << " L24/48000/" << uint32_t(settings.numAudioChannels) << "\n";
    sdp << "a=fmtp:" << settings.payloadType << " channel-order=SMPTE2110.("
        << QRX4SdpChannelGroups(settings.numAudioChannels) << ")\n";
    // Mirrors the parser, which turns 1.000 into interval 1 and 0.125 into 0.
    sdp << (settings.audioPktInterval != 0 ? "a=ptime:1.000\n" : "a=ptime:0.125\n");
    sdp << "a=ts-refclk:ptp=IEEE1588-2008:" << ptpClock << "\n";
    sdp << "a=mediaclk:direct=0\n";
}

void CQRX4St2110Settings::GenerateVideoMedia(std::ostringstream& sdp, uint32_t link, uint32_t stream,
                                             const std::string& ptpClock) {
    WriteVideoSection(sdp, link, stream, ptpClock, link, false);
}

// The link chooses the addresses, while encoderLink chooses whose sample setting selects the
// encoder. They differ for 4K, which passes encoder link 0 even when a stream goes out on link 2.
void CQRX4St2110Settings::WriteVideoSection(std::ostringstream& sdp, uint32_t link, uint32_t stream,
                                            const std::string& ptpClock, uint32_t encoderLink, bool alwaysYCbCr) {
    QRX4TransmitStreamSettings settings;
    ReadTransmitStream(stream, settings);
    // The raster is what the encoder was set up with, not the record's format.
    const uint32_t encoder = SelectTransmitEncoder(stream, ReadVideoSamples(encoderLink, stream));
    const uint32_t width = ReadCardRegister(encoder + kRegVideoEncoderPixels);
    uint32_t height = ReadCardRegister(encoder + kRegVideoEncoderLines);
    // An interlaced encoder holds the lines of one field, so 540 becomes a height of 1080.
    if (ReadCardRegister(encoder + kRegVideoEncoderInterlaced) == 1)
        height *= 2;
    uint8_t format = 0;
    GetStreamStatusByte(stream, format);
    const std::string rate = QRX4FrameRateToSdpRate(QRX4VideoFormatToFrameRate(QRX4VideoFormat(format)));

    WriteMediaHead(sdp, "video", link, settings);
    sdp << "a=rtpmap:" << settings.payloadType << " raw/90000\n";
    sdp << "a=fmtp:" << settings.payloadType
        << (!alwaysYCbCr && settings.videoSamples == 2 ? " sampling=RGB; width=" : " sampling=YCbCr-4:2:2; width=")
        << width << "; height=" << height << "; exactframerate=" << rate
        << "; depth=10; TCS=SDR; colorimetry=" << (IsStandardDefinition(format) ? "BT601" : "BT709")
        << "; PM=2110GPM; SSN=ST2110-20:2017; TP=2110TPN; ";
    // The parser looks for these very words: "interlace;" alone means interlaced, and "interlace"
    // followed by "segmented" a segmented frame.
    if (IsInterlacedFormat(format))
        sdp << "interlace; ";
    else if (IsSegmentedFrameFormat(format))
        sdp << "interlace segmented";
    sdp << "\n";
    sdp << "a=ts-refclk:ptp=IEEE1588-2008:" << ptpClock << "\n";
    sdp << "a=mediaclk:direct=0\n";
}

// Labels follow the position of a section, not its stream: when swizzled, stream 2 is written
// first and gets label 1.
void CQRX4St2110Settings::GenerateVideo4KMedia(std::ostringstream& sdp, const std::string& ptpClock) {
    const bool swizzled = ReadCardRegister(kVRegSwizzle4kOutput) != 0;
    // The card's own reader expects the blank at the end of the group line.
    sdp << "a=group:MULTI-2SI 1 2 3 4 \n";
    for (uint32_t i = 0; i < 4; ++i) {
        const uint32_t stream = k4KOrder[swizzled ? 1 : 0][i];
        bool onLink2 = false;
        // Index 1 is link 2; when the stream is enabled there, its section carries that link's
        // addresses.
        ReadTransmitLinkEnable(1, stream, onLink2);
        WriteVideoSection(sdp, onLink2 ? 1 : 0, stream, ptpClock, 0, true);
        sdp << "a=mid:" << IntToText(int32_t(i + 1)) << "\n";
    }
}
