/*
 * Turns one fuzz input into an SDP text, runs it through a receive parser and checks the result.
 * The text is parsed twice, into records filled beforehand with different values, so a field that
 * ends equal in both came from the text and one that differs was left alone. From the fields
 * taken, a minimal SDP is then written and parsed again, and it must give the same record. A
 * refused text must leave the records as they were, apart from the few fields the parser touches
 * before it can refuse.
 */
#include "tests/st2110/sdpfuzzinput.h"

#include <string>

#include "tests/base/fuzzcheck.h"
#include "vyxqrx4/src/st2110/qrx4sdprate.h"
#include "vyxqrx4/src/st2110/qrx4st2110errors.h"
#include "vyxqrx4/src/st2110/qrx4st2110settings.h"
#include "vyxqrx4/src/vocab/qrx4formatdescriptor.h"
#include "vyxqrx4/src/vocab/qrx4videoutils.h"

namespace {

// The values are the remainders sdpFeedFuzzInput takes from the first input byte, so a new order
// would send existing seeds to other parsers.
enum Parser { kAnc, kAudio, kVideo, k4K };

// The only matchFlags bits a parse may leave set. A further bit needs its own rule in CheckParsed,
// and must stay clear of the bits Filled uses.
const uint32_t kSource = 0x02, kDest = 0x04, kPort = 0x10, kPayload = 0x20;

void Check(bool ok, const char* what, const std::string& input) { FuzzCheck(ok, "receive SDP fuzz", what, input); }

// Two records that differ in every field, with card bits no parse sets.
QRX4ReceiveStreamSettings Filled(int which) {
    QRX4ReceiveStreamSettings rx;
    // Neither value shares a bit with the four parser flags or with the other value, so bits left
    // over from a filling show up. Together they make 0x1C9, the mask Feed4K uses to tell
    // untouched records.
    rx.matchFlags = which ? 0x49 : 0x180;
    rx.sourceIP = which ? "1.1.1.1" : "9.9.9.9";
    rx.destIP = which ? "2.2.2.2" : "8.8.8.8";
    rx.sourcePort = which ? 1111 : 7777;
    rx.destPort = which ? 2222 : 6666;
    rx.ssrc = which ? 3333 : 5555;
    rx.extraWord = uint16_t(which ? 4 : 5);
    rx.payloadType = uint16_t(which ? 44 : 66);
    rx.videoFormat = which ? 55 : 77;
    // Neither filling is 0, the one sampling value CheckParsed accepts as taken from the text.
    rx.videoSamples = which ? 6 : 7;
    rx.numAudioChannels = which ? 7 : 9;
    rx.audioPktInterval = which ? 1 : 0;
    return rx;
}

// A field missing from this comparison could change unseen, both in a refused parse and in the SDP
// written back.
bool Same(const QRX4ReceiveStreamSettings& x, const QRX4ReceiveStreamSettings& y) {
    return x.matchFlags == y.matchFlags && x.sourceIP == y.sourceIP && x.destIP == y.destIP &&
           x.sourcePort == y.sourcePort && x.destPort == y.destPort && x.ssrc == y.ssrc &&
           x.extraWord == y.extraWord && x.payloadType == y.payloadType && x.videoFormat == y.videoFormat &&
           x.videoSamples == y.videoSamples && x.numAudioChannels == y.numAudioChannels &&
           x.audioPktInterval == y.audioPktInterval;
}

// The fields without a match bit that the parse took from the text.
struct Taken {
    // True where both records ended equal. Section writes a line's value only for these, so that
    // the second parse leaves the same fields alone.
    bool videoFormat, videoSamples, channels, interval;
};

// A field with its match bit agrees between the records when set and keeps
// each record's own value when clear.
template <typename T>
bool Agrees(bool flagged, const T& a, const T& b, const T& preA, const T& preB) {
    // For the port, flagged needs the same number in both records, while clear needs 6666 and 2222
    // still in place. A flag set without storing the port fails, as 6666 is not 2222.
    return flagged ? a == b : (a == preA && b == preB);
}

// The rules for one record parsed from both fillings; the 4K parser sets
// every record's source to "0.0.0.0" before it reads the section.
Taken CheckParsed(Parser parser, const QRX4ReceiveStreamSettings& a, const QRX4ReceiveStreamSettings& b,
                  const std::string& sdp) {
    QRX4ReceiveStreamSettings preA = Filled(0), preB = Filled(1);
    if (parser == k4K)
        preA.sourceIP = preB.sourceIP = "0.0.0.0";
    const uint32_t flags = a.matchFlags;
    Check(flags == b.matchFlags && (flags & ~(kSource | kDest | kPort | kPayload)) == 0,
          "match flags other than the parser's own", sdp);
    Check(Agrees(flags & kSource, a.sourceIP, b.sourceIP, preA.sourceIP, preB.sourceIP), "source address", sdp);
    Check(Agrees(flags & kDest, a.destIP, b.destIP, preA.destIP, preB.destIP), "destination address", sdp);
    Check(Agrees(flags & kPort, a.destPort, b.destPort, preA.destPort, preB.destPort), "destination port", sdp);
    Check(Agrees(flags & kPayload, a.payloadType, b.payloadType, preA.payloadType, preB.payloadType),
          "payload type", sdp);
    Check(!(flags & kSource) || !a.sourceIP.empty(), "an empty source flagged", sdp);
    Check(!(flags & kDest) || !a.destIP.empty(), "an empty destination flagged", sdp);
    Check(a.sourcePort == preA.sourcePort && b.sourcePort == preB.sourcePort && a.ssrc == preA.ssrc &&
              b.ssrc == preB.ssrc && a.extraWord == preA.extraWord && b.extraWord == preB.extraWord,
          "a field no SDP line gives changed", sdp);
    // The filled values differ, so a field the parse left cannot agree.
    const Taken taken = {a.videoFormat == b.videoFormat, a.videoSamples == b.videoSamples,
                         a.numAudioChannels == b.numAudioChannels, a.audioPktInterval == b.audioPktInterval};
    // Differing values alone do not prove the field was left: each record must still hold its own
    // filling, or the parse derived a value from the old one.
    Check(taken.videoFormat || (a.videoFormat == preA.videoFormat && b.videoFormat == preB.videoFormat),
          "video format", sdp);
    Check(taken.videoSamples || (a.videoSamples == preA.videoSamples && b.videoSamples == preB.videoSamples),
          "video sampling", sdp);
    Check(taken.channels ||
              (a.numAudioChannels == preA.numAudioChannels && b.numAudioChannels == preB.numAudioChannels),
          "audio channels", sdp);
    Check(taken.interval ||
              (a.audioPktInterval == preA.audioPktInterval && b.audioPktInterval == preB.audioPktInterval),
          "packet interval", sdp);
    const bool video = parser == kVideo || parser == k4K;
    Check(video || (!taken.videoFormat && !taken.videoSamples), "video fields from a stream that is not video", sdp);
    Check(parser == kAudio || (!taken.channels && !taken.interval), "audio fields from a stream that is not audio",
          sdp);
    // A format line with another sampling leaves 7 and 6 in the records, so videoFormat can be
    // taken without videoSamples but not the other way round.
    Check(!taken.videoSamples || (a.videoSamples == 0 && taken.videoFormat), "sampling without its format line", sdp);
    return taken;
}

// A value that holds no '=' cannot hold a key, so a line written with it is
// found only under its own key.
bool Plain(const QRX4ReceiveStreamSettings& rx) {
    // Only the two addresses are copied into the new SDP as free text; the other fields are
    // written as numbers or fixed words.
    return rx.sourceIP.find('=') == std::string::npos && rx.destIP.find('=') == std::string::npos;
}

// The format parameters that name the format the parse found.
std::string FormatTokens(uint32_t videoFormat) {
    // Zero counts as taken when both records hold it, so the line written must lead the parser to
    // zero again.
    if (videoFormat == 0)
        return "width=1; height=1; exactframerate=1";  // no format has this raster
    const QRX4VideoFormat vf = QRX4VideoFormat(videoFormat);
    const QRX4FormatDescriptor fd(vf, QRX4_FBF_8BIT_YCBCR, QRX4_VANCMODE_OFF);
    std::string text = "width=" + std::to_string(fd.pixelsPerLine) +
                       "; height=" + std::to_string(fd.lines - fd.firstActiveLine) +
                       "; exactframerate=" + QRX4FrameRateToSdpRate(QRX4VideoFormatToFrameRate(vf));
    // PsF is tested first: a PsF format whose standard is not progressive would otherwise be
    // written as plain interlace and lose "segmented".
    if (QRX4VideoFormatIsPsF(vf))
        text += "; interlace segmented";
    else if (!QRX4StandardIsProgressive(QRX4VideoFormatToStandard(vf)))
        text += "; interlace";
    return text;
}

// One media section holding exactly what the parse took.
std::string Section(Parser parser, const QRX4ReceiveStreamSettings& rx, const Taken& taken) {
    const uint32_t flags = rx.matchFlags;
    // Left empty without the payload flag, so the media line ends after RTP/AVP and gives the
    // parser no number to take.
    const std::string pt = (flags & kPayload) ? std::to_string(rx.payloadType) : std::string();
    // The ancillary parser gets a video media line too, in keeping with the error FeedSingle
    // expects from it when there is none.
    std::string text = parser == kAudio ? "m=audio " : "m=video ";
    text += ((flags & kPort) ? std::to_string(rx.destPort) : std::string()) + " RTP/AVP " + pt;
    // The parsers read the format line only below the media line: one on
    // the media line itself hides those of later sections.
    const bool video = parser == kVideo || parser == k4K;
    text += video && !taken.videoFormat ? " a=fmtp\n" : "\n";
    // A line found without its field stops the search as well: without one
    // a record would take the next section's.
    text += (flags & kDest) ? "c=IN IP4 " + rx.destIP + "/64\n" : std::string("c=IN\n");
    // The first address is filler. The record's destination comes from the connection line above,
    // and only the last address must come back as the source.
    text += (flags & kSource) ? "a=source-filter: incl IN IP4 239.0.0.1 " + rx.sourceIP + "\n"
                              : std::string("a=source-filter: incl\n");
    if (taken.channels)
        text += "a=rtpmap:" + pt + " L24/48000/" + std::to_string(rx.numAudioChannels) + "\n";
    // Any nonzero interval is written as 1 ms and zero as 0.125 ms, so a parser that stored some
    // third value would fail the comparison.
    if (taken.interval)
        text += rx.audioPktInterval ? "a=ptime:1.000\n" : "a=ptime:0.125\n";
    // The payload number here is fixed, as the record's own comes from the media line. RGB stands
    // for a sampling that was not taken and must leave videoSamples alone.
    if (taken.videoFormat)
        text += std::string("a=fmtp:96 ") + (taken.videoSamples ? "sampling=YCbCr-4:2:2; " : "sampling=RGB; ") +
                FormatTokens(rx.videoFormat) + "\n";
    return text;
}

// k4K never arrives here, since it needs four records and goes to Feed4K.
bool Parse(CQRX4St2110Settings& settings, Parser parser, const std::string& sdp, QRX4ReceiveStreamSettings& rx) {
    switch (parser) {
    case kAnc:
        return settings.ParseAncSDP(sdp, rx);
    case kAudio:
        return settings.ParseAudioSDP(sdp, rx);
    default:
        return settings.ParseVideoSDP(sdp, rx);
    }
}

void FeedSingle(CQRX4St2110Settings& settings, Parser parser, const std::string& sdp) {
    QRX4ReceiveStreamSettings a = Filled(0), b = Filled(1);
    const bool ok = Parse(settings, parser, sdp, a);
    // Saved before the second parse, which runs on the same settings object and replaces the last
    // error.
    const int32_t error = settings.GetLastError();
    Check(Parse(settings, parser, sdp, b) == ok && (ok || settings.GetLastError() == error),
          "the result depends on the record", sdp);
    if (!ok) {
        const int32_t noMedia = parser == kAudio ? kQRX4ErrSdpNoAudio : kQRX4ErrSdpNoVideo;
        Check(error == kQRX4ErrSdpEmpty || error == kQRX4ErrSdpNoSession || error == noMedia, "unknown error", sdp);
        // Only the origin and the session connection are read before the media line.
        if (error == noMedia) {
            // The expected records are fresh fillings with just the parsed addresses put in. The
            // match flags are compared as well, so an address may change here but its flag may
            // not.
            const QRX4ReceiveStreamSettings keptA = a, keptB = b;
            a = Filled(0), b = Filled(1);
            a.sourceIP = keptA.sourceIP, a.destIP = keptA.destIP;
            b.sourceIP = keptB.sourceIP, b.destIP = keptB.destIP;
            Check(Same(a, keptA) && Same(b, keptB), "a refused SDP changed more than its addresses", sdp);
        } else {
            Check(Same(a, Filled(0)) && Same(b, Filled(1)), "a refused SDP changed the record", sdp);
        }
        return;
    }
    const Taken taken = CheckParsed(parser, a, b, sdp);
    if (!Plain(a))
        return;
    // The session part must supply no address: if the record took no source or destination, one
    // found here would make the second parse differ.
    const std::string again = "v=0\no=- 1 0 IN IP6 ::1\ns=again\n" + Section(parser, a, taken);
    // Filled like a, not like b, so the fields no parse takes compare equal.
    QRX4ReceiveStreamSettings c = Filled(0);
    Check(Parse(settings, parser, again, c), "the SDP written back is refused", again);
    Check(Same(c, a), "the SDP written back parses differently", sdp + "\nwritten back as:\n" + again);
}

void Feed4K(CQRX4St2110Settings& settings, const std::string& sdp) {
    QRX4ReceiveStreamSettings a[4], b[4];
    for (int i = 0; i < 4; ++i)
        a[i] = Filled(0), b[i] = Filled(1);
    const bool ok = settings.ParseVideo4KSDP(sdp, a);
    const int32_t error = settings.GetLastError();
    Check(settings.ParseVideo4KSDP(sdp, b) == ok && (ok || settings.GetLastError() == error),
          "the result depends on the records", sdp);
    // Filled records, then on a missing section the one that only got its
    // source reset, then untouched ones.
    int filled = 0;
    // A parsed record has at most 0x36 set, which the mask clears to 0. An untouched one keeps
    // 0x180 and ends the count, even if its source was already reset.
    while (filled < 4 && (a[filled].matchFlags & 0x1C9) == 0)
        ++filled;
    Check(ok == (filled == 4), "four records filled but refused, or fewer and accepted", sdp);
    Taken taken[4];
    // Records filled before a refusal must keep the same rules as those of an accepted SDP.
    for (int i = 0; i < filled; ++i)
        taken[i] = CheckParsed(k4K, a[i], b[i], sdp);
    if (!ok) {
        Check(error == kQRX4ErrSdpEmpty || error == kQRX4ErrSdpNoSession || error == kQRX4ErrSdpNoVideo,
              "unknown error", sdp);
        Check(filled == 0 || error == kQRX4ErrSdpNoVideo, "records filled before the group line was refused", sdp);
        for (int i = filled; i < 4; ++i) {
            QRX4ReceiveStreamSettings wantA = Filled(0), wantB = Filled(1);
            // With two sections present, filled is 2: record 2 has only its source reset and
            // record 3 is still as filled.
            if (i == filled && error == kQRX4ErrSdpNoVideo)
                wantA.sourceIP = wantB.sourceIP = "0.0.0.0";
            Check(Same(a[i], wantA) && Same(b[i], wantB), "a record past the missing section changed", sdp);
        }
        return;
    }
    std::string again = "v=0\ns=again\na=group:MULTI-2SI 1 2 3 4 \n";
    for (int i = 0; i < 4; ++i) {
        // One such address drops the whole round trip, because its text could be found while
        // another section is searched.
        if (!Plain(a[i]))
            return;
        // The sections carry no ids, so record i comes back in place i only because they are
        // written in order.
        again += Section(k4K, a[i], taken[i]);
    }
    QRX4ReceiveStreamSettings c[4];
    for (QRX4ReceiveStreamSettings& record : c)
        record = Filled(0);
    Check(settings.ParseVideo4KSDP(again, c), "the SDP written back is refused", again);
    for (int i = 0; i < 4; ++i)
        Check(Same(c[i], a[i]), "the SDP written back parses differently", sdp + "\nwritten back as:\n" + again);
}

}  // namespace

void sdpFeedFuzzInput(const uint8_t* data, size_t size) {
    // Without a first byte there is no parser to choose, and size - 1 below would wrap round.
    if (!size)
        return;
    // The parsers never reach the card: the settings object needs none.
    static CQRX4St2110Settings settings(nullptr);
    // The length is passed explicitly, so zero bytes stay in the text. A one-byte input gives an
    // empty SDP.
    const std::string sdp(reinterpret_cast<const char*>(data) + 1, size - 1);
    // A first byte of 6 gives 6 % 4 = 2, the video parser.
    const Parser parser = Parser(data[0] % 4);
    if (parser == k4K)
        Feed4K(settings, sdp);
    else
        FeedSingle(settings, parser, sdp);
}
