/*
 * Turns SDP text into receive-stream settings by splitting it into lines and searching those for
 * keys from a given line onward. The single-stream parsers read the session's origin and
 * connection first, so that values found from the media line on replace them; the 4K parser runs
 * the same media step once per record. fSdpLines and fSdpTokens are working state shared by the
 * helpers: SplitSdpLines must run before FindSdpLine, and the fmtp tokens must be stored before
 * FindFmtpValue. Most fields the text does not give keep the caller's values, and matchFlags tells
 * which addressing fields were found.
 */
#include "vyxqrx4/src/st2110/qrx4st2110settings.h"

#include <algorithm>
#include <cstring>

#include "vyxqrx4/src/st2110/qrx4st2110errors.h"
#include "vyxqrx4/src/vocab/qrx4videoutils.h"

namespace {

// Bits gathered in matchFlags, set only for a field that the SDP really supplied.
const uint32_t kMatchSource = 0x02;
const uint32_t kMatchDest = 0x04;
const uint32_t kMatchDestPort = 0x10;
const uint32_t kMatchPayloadType = 0x20;

struct RateText {
    const char* text;
    QRX4FrameRate rate;
};
// Holds the same texts as the writer's table in qrx4sdprate.cpp, except "00". A rate added to one
// belongs in the other too, or an SDP written here cannot be read back.
const RateText kRates[] = {
    {"60", QRX4_FRAMERATE_6000},          {"60000/1001", QRX4_FRAMERATE_5994}, {"30", QRX4_FRAMERATE_3000},
    {"30000/1001", QRX4_FRAMERATE_2997},  {"25", QRX4_FRAMERATE_2500},         {"24", QRX4_FRAMERATE_2400},
    {"24000/1001", QRX4_FRAMERATE_2398},  {"50", QRX4_FRAMERATE_5000},         {"48", QRX4_FRAMERATE_4800},
    {"48000/1001", QRX4_FRAMERATE_4795},  {"120", QRX4_FRAMERATE_12000},       {"120000/1001", QRX4_FRAMERATE_11988},
    {"15", QRX4_FRAMERATE_1500},          {"15000/1001", QRX4_FRAMERATE_1498},
};

// Leading decimal digits; none gives 0. Saturates instead of wrapping.
uint32_t LeadingNumber(const std::string& text) {
    uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            break;
        // The value is at most 0xFFFFFFFF before the step, so ten times it plus 9 still fits 64
        // bits and the clamp sees the true result.
        value = std::min<uint64_t>(value * 10 + uint64_t(c - '0'), 0xFFFFFFFFu);
    }
    return uint32_t(value);
}

// Token i when it exists and is not empty.
bool Token(const std::vector<std::string>& tokens, size_t i, std::string& out) {
    if (i >= tokens.size() || tokens[i].empty())
        return false;
    out = tokens[i];
    return true;
}

// The address of a connection line's rest ("IP4 239.1.2.3/64"), without its TTL.
void TakeConnection(const std::string& rest, QRX4ReceiveStreamSettings& settings, uint32_t& flags) {
    std::string token;
    if (!Token(CQRX4St2110Settings::SplitText(rest, ' '), 1, token))
        return;
    const std::string address = CQRX4St2110Settings::SplitText(token, '/')[0];
    if (!address.empty()) {
        settings.destIP = address;
        flags |= kMatchDest;
    }
}

bool StartsWith(const std::string& text, const char* prefix) { return text.compare(0, strlen(prefix), prefix) == 0; }

}  // namespace

// Keeps empty fields: "a  b" split at blanks gives "a", "" and "b", and an empty text gives one
// empty field. Callers rely on this when they index [0] unchecked and when they count fields by
// position.
std::vector<std::string> CQRX4St2110Settings::SplitText(const std::string& text, char delimiter) {
    std::vector<std::string> fields;
    size_t at = 0;
    for (;;) {
        const size_t next = text.find(delimiter, at);
        fields.push_back(text.substr(at, next == std::string::npos ? std::string::npos : next - at));
        if (next == std::string::npos)
            return fields;
        at = next + 1;
    }
}

// Compares the whole text, so an absent value (empty) or "00" gives the unknown rate.
QRX4FrameRate CQRX4St2110Settings::SdpRateToFrameRate(const std::string& rate) {
    for (const RateText& r : kRates)
        if (rate == r.text)
            return r.rate;
    return QRX4_FRAMERATE_UNKNOWN;
}

// Returns the index of the first line at or after first that contains the key, or -1. Since -1 is
// below any line index, callers can test for presence and position with one comparison.
int32_t CQRX4St2110Settings::FindSdpLine(int32_t first, const std::string& key, std::string& outRest) const {
    for (size_t i = size_t(std::max(first, 0)); i < fSdpLines.size(); ++i) {
        const std::string& line = fSdpLines[i];
        const size_t at = line.find(key);
        if (at == std::string::npos)
            continue;
        // Skip the key and the blank or colon after it.
        const size_t rest = at + key.size() + 1;
        // "m=video 5004 RTP/AVP 96" with key "m=video" leaves "5004 RTP/AVP 96". A line that ends
        // with its key gives an empty rest; the length test keeps substr from throwing.
        outRest = rest < line.size() ? line.substr(rest) : std::string();
        return int32_t(i);
    }
    return -1;
}

// Searches the tokens stored by ParseSdpMedia, so it answers for the fmtp line split last.
// "width=1920;" with key "width=" gives "1920"; a missing key gives an empty text, which reads as
// 0 or as the unknown rate.
std::string CQRX4St2110Settings::FindFmtpValue(const std::string& key) const {
    for (const std::string& token : fSdpTokens) {
        const size_t at = token.find(key);
        if (at == std::string::npos)
            continue;
        std::string value = token.substr(at + key.size());
        value.erase(std::remove(value.begin(), value.end(), ';'), value.end());
        return value;
    }
    return std::string();
}

bool CQRX4St2110Settings::SplitSdpLines(std::string sdp) {
    if (sdp.empty()) {
        SetLastError(kQRX4ErrSdpEmpty);
        return false;
    }
    // Dropping the carriage returns lets CRLF and LF texts split alike and keeps them out of the
    // last value of a line.
    sdp.erase(std::remove(sdp.begin(), sdp.end(), '\r'), sdp.end());
    fSdpLines = SplitText(sdp, '\n');
    // The empty "line" after a final line feed is no line.
    if (!fSdpLines.empty() && fSdpLines.back().empty())
        fSdpLines.pop_back();
    return true;
}

// Reads the attributes that follow media line m, whose own rest is passed in mediaRest. Flags are
// only added, so those set from the session part survive.
void CQRX4St2110Settings::ParseSdpMedia(int32_t m, const std::string& mediaRest, StreamKindValue kind,
                                        QRX4ReceiveStreamSettings& settings, uint32_t& flags) {
    std::string rest, token;
    std::vector<std::string> tokens = SplitText(mediaRest, ' ');
    if (Token(tokens, 0, token)) {
        settings.destPort = LeadingNumber(token);
        flags |= kMatchDestPort;
    }
    // In "5004 RTP/AVP 96" token 0 is the port and token 2 the payload type.
    if (Token(tokens, 2, token)) {
        settings.payloadType = uint16_t(LeadingNumber(token));
        flags |= kMatchPayloadType;
    }
    if (FindSdpLine(m, "c=IN", rest) >= m)
        TakeConnection(rest, settings, flags);
    // The rest is "incl IN IP4 <destination> <source>", so token 4 is the sender's address. It
    // replaces the one taken from the origin line.
    if (FindSdpLine(m, "a=source-filter:", rest) > m && Token(SplitText(rest, ' '), 4, token)) {
        settings.sourceIP = token;
        flags |= kMatchSource;
    }
    // The payload type here overrides the media line's. For audio, "97 L24/48000/8" also gives 8
    // channels; without a third part the count stays as it was.
    if (FindSdpLine(m, "a=rtpmap", rest) > m) {
        tokens = SplitText(rest, ' ');
        if (Token(tokens, 0, token)) {
            settings.payloadType = uint16_t(LeadingNumber(token));
            flags |= kMatchPayloadType;
        }
        if (kind == kKindAudio && Token(tokens, 1, token)) {
            const std::vector<std::string> parts = SplitText(token, '/');
            if (parts.size() > 2 && !parts[2].empty())
                settings.numAudioChannels = LeadingNumber(parts[2]);
        }
    }
    // "1.000" splits into 1 and 0 and selects interval 1; "0.125" splits into 0 and 125 and
    // selects 0. Other values leave the interval unchanged.
    if (kind == kKindAudio && FindSdpLine(m, "a=ptime", rest) > m && Token(SplitText(rest, ' '), 0, token)) {
        const std::vector<std::string> parts = SplitText(token, '.');
        if (parts.size() >= 2) {
            const uint32_t whole = LeadingNumber(parts[0]), fraction = LeadingNumber(parts[1]);
            if (whole == 1 && fraction == 0)
                settings.audioPktInterval = 1;
            else if (whole == 0 && fraction == 125)
                settings.audioPktInterval = 0;
        }
    }
    if (kind == kKindVideo && FindSdpLine(m, "a=fmtp", rest) > m) {
        fSdpTokens = SplitText(rest, ' ');
        if (FindFmtpValue("sampling=") == "YCbCr-4:2:2")
            settings.videoSamples = 0;
        const uint32_t width = LeadingNumber(FindFmtpValue("width="));
        const uint32_t height = LeadingNumber(FindFmtpValue("height="));
        const QRX4FrameRate rate = SdpRateToFrameRate(FindFmtpValue("exactframerate="));
        bool interlaced = false, segmented = false;
        for (const std::string& t : fSdpTokens) {
            // "segmented" counts only after "interlace" has been seen, since the pair together
            // names a segmented frame. The loop then stops, so a later token cannot set interlaced
            // again.
            if (t == "interlace" || StartsWith(t, "interlace;") || StartsWith(t, "interlace=1")) {
                interlaced = true;
            } else if (interlaced && StartsWith(t, "segmented")) {
                segmented = true;
                interlaced = false;
                break;
            }
        }
        // "interlace segmented" names the segmented-frame formats, which sit
        // with the interlaced standards.
        settings.videoFormat = QRX4FindVideoFormat(rate, uint16_t(std::min<uint32_t>(height, 0xFFFF)),
                                                   uint16_t(std::min<uint32_t>(width, 0xFFFF)),
                                                   interlaced || segmented, false, segmented);
    }
}

// On failure the record may already hold a source or destination address from the session part;
// matchFlags is written only on success.
bool CQRX4St2110Settings::ParseSingleStreamSDP(std::string sdp, StreamKindValue kind,
                                               QRX4ReceiveStreamSettings& settings) {
    if (!SplitSdpLines(std::move(sdp)))
        return false;
    std::string rest;
    uint32_t flags = 0;
    const int32_t v = FindSdpLine(0, "v=", rest);
    const int32_t o = v < 0 ? -1 : FindSdpLine(v, "o=", rest);
    if (o < 0) {
        SetLastError(kQRX4ErrSdpNoSession);
        return false;
    }
    const std::vector<std::string> tokens = SplitText(rest, ' ');
    if (tokens.size() > 5 && tokens[3] == "IN" && tokens[4] == "IP4" && !tokens[5].empty()) {
        settings.sourceIP = tokens[5];
        flags = kMatchSource;
    }
    // Serves as the default destination; a connection line found from the media line on replaces
    // it.
    if (FindSdpLine(0, "c=IN", rest) >= o)
        TakeConnection(rest, settings, flags);
    // Ancillary streams are announced as "m=video" as well, so they share the video search and its
    // error.
    const int32_t m = FindSdpLine(o, kind == kKindAudio ? "m=audio" : "m=video", rest);
    if (m < 0) {
        SetLastError(kind == kKindAudio ? kQRX4ErrSdpNoAudio : kQRX4ErrSdpNoVideo);
        return false;
    }
    ParseSdpMedia(m, rest, kind, settings, flags);
    settings.matchFlags = flags;
    return true;
}

bool CQRX4St2110Settings::ParseAncSDP(std::string sdp, QRX4ReceiveStreamSettings& settings) {
    return ParseSingleStreamSDP(std::move(sdp), kKindAnc, settings);
}

bool CQRX4St2110Settings::ParseAudioSDP(std::string sdp, QRX4ReceiveStreamSettings& settings) {
    return ParseSingleStreamSDP(std::move(sdp), kKindAudio, settings);
}

bool CQRX4St2110Settings::ParseVideoSDP(std::string sdp, QRX4ReceiveStreamSettings& settings) {
    return ParseSingleStreamSDP(std::move(sdp), kKindVideo, settings);
}

// Fills the records in the order of the media sections, not by their labels. When a section is
// missing, the records before it stay filled.
bool CQRX4St2110Settings::ParseVideo4KSDP(std::string sdp, QRX4ReceiveStreamSettings (&settings)[4]) {
    if (!SplitSdpLines(std::move(sdp)))
        return false;
    std::string rest;
    const int32_t v = FindSdpLine(0, "v=", rest);
    const int32_t g = v < 0 ? -1 : FindSdpLine(v, "a=group", rest);
    // The group line is taken with or without a blank after its last label.
    if (g < 0 || SplitText(rest, ' ')[0] != "MULTI-2SI") {
        SetLastError(kQRX4ErrSdpNoSession);
        return false;
    }
    int32_t start = g;
    for (QRX4ReceiveStreamSettings& record : settings) {
        uint32_t flags = 0;
        // A placeholder without its flag, as the origin line is not read here; a source filter
        // replaces it and sets the flag.
        record.sourceIP = "0.0.0.0";
        const int32_t m = FindSdpLine(start, "m=video", rest);
        if (m < 0) {
            SetLastError(kQRX4ErrSdpNoVideo);
            return false;
        }
        ParseSdpMedia(m, rest, kKindVideo, record, flags);
        record.matchFlags = flags;
        // Starts past this media line, or the next search would find it again.
        start = m + 1;
    }
    return true;
}
