/*
 * Tests how SDP text is read into receive stream records. Most cases are table rows: a record
 * filled with known values is parsed into, and each field is compared with either the SDP's value
 * or the one it had before. The settings object keeps the lines of the text it parsed last, which
 * the line search test relies on. Further tests cover the text helpers and the 4K form that fills
 * four records from one text. The last one closes the loop by parsing what the transmit side
 * wrote.
 */
#include "vyxqrx4/src/st2110/qrx4st2110settings.h"

#include <gtest/gtest.h>

#include "tests/st2110/st2110transmitfixture.h"
#include "vyxqrx4/src/st2110/qrx4sdprate.h"
#include "vyxqrx4/src/st2110/qrx4st2110errors.h"

namespace {

enum Parser { kAnc, kAudio, kVideo };

// A record the caller filled before parsing: fields the SDP lacks keep these.
QRX4ReceiveStreamSettings Prefilled() {
    QRX4ReceiveStreamSettings rx;
    rx.sourceIP = "1.1.1.1";
    rx.destIP = "2.2.2.2";
    rx.sourcePort = 1111;
    rx.destPort = 2222;
    rx.ssrc = 3333;
    rx.payloadType = 44;
    rx.videoFormat = 55;
    rx.videoSamples = 6;
    rx.numAudioChannels = 7;
    rx.audioPktInterval = 1;
    // 0x49 has no bit in common with the 0x36 of a full parse, so flags that were kept, replaced
    // or merged can be told apart.
    rx.matchFlags = 0x49;
    return rx;
}

// The text, the parser to run on it and the whole record expected afterwards, including the fields
// the parser should leave alone.
struct ParseCase {
    const char* name;
    Parser parser;
    std::string sdp;
    bool ok;
    // Compared on failure only; the 0 in the successful rows is a filler.
    int32_t error;
    // Wanted fields; the others stay as Prefilled() has them.
    const char* sourceIP;
    const char* destIP;
    uint32_t destPort, payloadType, matchFlags, videoFormat, numAudioChannels, audioPktInterval;
    uint32_t videoSamples;
};

// Smallest text that gives both addresses, the port and the payload type. Other rows append lines
// to it, so its final line break is needed.
const std::string kMinimal = "v=0\no=- 1 0 IN IP4 10.0.0.5\nm=video 5004 RTP/AVP 98\nc=IN IP4 239.1.2.3/64\n";

// Several rows fix which line wins. The source filter's sender replaces the origin's address, but
// the destination comes from the c= line and not from the filter. A c= line ahead of the origin is
// not used. The payload type of a=rtpmap replaces that of the m= line, 101 over 100, while the
// number after a=fmtp is ignored: 98 stays although the fmtp says 96.
const ParseCase kParses[] = {
    {"four_lines_give_0x36", kVideo, kMinimal, true, 0, "10.0.0.5", "239.1.2.3", 5004, 98, 0x36, 55, 7, 1, 6},
    {"crlf_like_lf", kVideo,
     "v=0\r\no=- 1 0 IN IP4 10.0.0.5\r\nm=video 5004 RTP/AVP 98\r\nc=IN IP4 239.1.2.3/64\r\n", true, 0, "10.0.0.5",
     "239.1.2.3", 5004, 98, 0x36, 55, 7, 1, 6},
    {"last_line_without_lf", kVideo, "v=0\no=- 1 0 IN IP4 10.0.0.5\nm=video 5004 RTP/AVP 98\nc=IN IP4 239.1.2.3/64",
     true, 0, "10.0.0.5", "239.1.2.3", 5004, 98, 0x36, 55, 7, 1, 6},
    {"source_filter_and_rtpmap", kAnc,
     "v=0\no=jdoe 7 0 IN IP4 10.0.0.9\ns=x\nc=IN IP4 239.9.9.9/32\nm=video 5006 RTP/AVP 100\n"
     "a=source-filter: incl IN IP4 239.1.2.3 10.0.0.5\na=rtpmap:101 smpte291/90000\n",
     true, 0, "10.0.0.5", "239.9.9.9", 5006, 101, 0x36, 55, 7, 1, 6},
    {"session_connection_before_origin_is_not_read", kAnc,
     "c=IN IP4 239.9.9.9/32\nv=0\no=- 1 0 IN IP4 10.0.0.5\nm=video 5004 RTP/AVP 98\n", true, 0, "10.0.0.5",
     "2.2.2.2", 5004, 98, 0x32, 55, 7, 1, 6},
    {"origin_not_ip4_keeps_source", kAnc, "v=0\no=- 1 0 IN IP6 ::1\nm=video 5004 RTP/AVP 98\n", true, 0, "1.1.1.1",
     "2.2.2.2", 5004, 98, 0x30, 55, 7, 1, 6},
    {"audio_rtpmap_and_ptime", kAudio,
     "v=0\no=- 1 0 IN IP4 10.0.0.5\nm=audio 5030 RTP/AVP 96\nc=IN IP4 239.1.2.4/64\na=rtpmap:97 L24/48000/8\n"
     "a=ptime:0.125\n",
     true, 0, "10.0.0.5", "239.1.2.4", 5030, 97, 0x36, 55, 8, 0, 6},
    {"ptime_without_fraction_keeps_interval", kAudio,
     "v=0\no=- 1 0 IN IP4 10.0.0.5\nm=audio 5030 RTP/AVP 96\na=ptime:1\n", true, 0, "10.0.0.5", "2.2.2.2", 5030, 96,
     0x32, 55, 7, 1, 6},
    {"ptime_1ms", kAudio, "v=0\no=- 1 0 IN IP4 10.0.0.5\nm=audio 5030 RTP/AVP 96\na=ptime:1.000\n", true, 0,
     "10.0.0.5", "2.2.2.2", 5030, 96, 0x32, 55, 7, 1, 6},
    {"rtpmap_without_channels_keeps_count", kAudio,
     "v=0\no=- 1 0 IN IP4 10.0.0.5\nm=audio 5030 RTP/AVP 96\na=rtpmap:97 L24/48000\n", true, 0, "10.0.0.5", "2.2.2.2",
     5030, 97, 0x32, 55, 7, 1, 6},
    {"fmtp_720p5994", kVideo,
     kMinimal + "a=fmtp:96 sampling=YCbCr-4:2:2; width=1280; height=720; exactframerate=60000/1001\n", true, 0,
     "10.0.0.5", "239.1.2.3", 5004, 98, 0x36, 4, 7, 1, 0},
    {"fmtp_1080i50_as_written", kVideo,
     kMinimal + "a=fmtp:96 sampling=YCbCr-4:2:2; width=1920; height=1080; exactframerate=25; depth=10; TCS=SDR; "
                "colorimetry=BT709; PM=2110GPM; SSN=ST2110-20:2017; TP=2110TPN; interlace; \n",
     true, 0, "10.0.0.5", "239.1.2.3", 5004, 98, 0x36, 1, 7, 1, 0},
    {"fmtp_interlace_1", kVideo,
     kMinimal + "a=fmtp:96 sampling=YCbCr-4:2:2; width=1920; height=1080; exactframerate=25; interlace=1\n", true, 0,
     "10.0.0.5", "239.1.2.3", 5004, 98, 0x36, 1, 7, 1, 0},
    {"fmtp_segmented_gives_the_sf_format", kVideo,
     kMinimal + "a=fmtp:96 sampling=YCbCr-4:2:2; width=1920; height=1080; exactframerate=25; TP=2110TPN; "
                "interlace segmented\n",
     true, 0, "10.0.0.5", "239.1.2.3", 5004, 98, 0x36, 28, 7, 1, 0},
    {"fmtp_rgb_keeps_sampling", kVideo,
     kMinimal + "a=fmtp:96 sampling=RGB; width=1920; height=1080; exactframerate=25\n", true, 0, "10.0.0.5",
     "239.1.2.3", 5004, 98, 0x36, 10, 7, 1, 6},
    {"fmtp_unknown_rate_finds_no_format", kVideo,
     kMinimal + "a=fmtp:96 sampling=YCbCr-4:2:2; width=1920; height=1080; exactframerate=31\n", true, 0,
     "10.0.0.5", "239.1.2.3", 5004, 98, 0x36, 0, 7, 1, 0},
    {"key_ending_the_line_contributes_nothing", kVideo, kMinimal + "a=rtpmap\n", true, 0, "10.0.0.5", "239.1.2.3",
     5004, 98, 0x36, 55, 7, 1, 6},
    // The key is found anywhere in a line, not only at its start.
    {"key_inside_a_line", kAnc, "v=0\nx o=- 1 0 IN IP4 10.0.0.5\nm=video 5004 RTP/AVP 98\n", true, 0, "10.0.0.5",
     "2.2.2.2", 5004, 98, 0x32, 55, 7, 1, 6},
    {"non_numeric_port_reads_zero", kAnc, "v=0\no=- 1 0 IN IP4 10.0.0.5\nm=video x RTP/AVP y\n", true, 0, "10.0.0.5",
     "2.2.2.2", 0, 0, 0x32, 55, 7, 1, 6},
    {"empty", kVideo, "", false, kQRX4ErrSdpEmpty, "1.1.1.1", "2.2.2.2", 2222, 44, 0x49, 55, 7, 1, 6},
    {"no_version", kVideo, "o=- 1 0 IN IP4 10.0.0.5\nm=video 5004 RTP/AVP 98\n", false, kQRX4ErrSdpNoSession,
     "1.1.1.1", "2.2.2.2", 2222, 44, 0x49, 55, 7, 1, 6},
    {"no_origin", kAudio, "v=0\nm=audio 5030 RTP/AVP 96\n", false, kQRX4ErrSdpNoSession, "1.1.1.1", "2.2.2.2", 2222,
     44, 0x49, 55, 7, 1, 6},
    // A failed parse may already have taken the origin.
    {"video_parser_without_video", kVideo, "v=0\no=- 1 0 IN IP4 10.0.0.5\nm=audio 5030 RTP/AVP 96\n", false,
     kQRX4ErrSdpNoVideo, "10.0.0.5", "2.2.2.2", 2222, 44, 0x49, 55, 7, 1, 6},
    {"audio_parser_without_audio", kAudio, kMinimal, false, kQRX4ErrSdpNoAudio, "10.0.0.5", "239.1.2.3", 2222, 44,
     0x49, 55, 7, 1, 6},
};

// The TEST_F tests below share this fixture for its settings object. They must not call GetParam,
// which has a value only in TEST_P.
class SdpParse : public TransmitTest, public ::testing::WithParamInterface<ParseCase> {};

TEST_P(SdpParse, FillsWhatItFinds) {
    const ParseCase& c = GetParam();
    // A new record for each row, so nothing carries over from the row before.
    QRX4ReceiveStreamSettings rx = Prefilled();
    bool ok = false;
    switch (c.parser) {
    case kAnc:
        ok = settings->ParseAncSDP(c.sdp, rx);
        break;
    case kAudio:
        ok = settings->ParseAudioSDP(c.sdp, rx);
        break;
    case kVideo:
        ok = settings->ParseVideoSDP(c.sdp, rx);
        break;
    }
    EXPECT_EQ(c.ok, ok);
    if (!c.ok) {
        EXPECT_EQ(c.error, settings->GetLastError());
    }
    // The record is compared after a failure too. Addresses may have changed by then, but port,
    // payload type and flags still hold their old values in all failing rows, so the flags do not
    // claim a match.
    EXPECT_EQ(c.sourceIP, rx.sourceIP);
    EXPECT_EQ(c.destIP, rx.destIP);
    EXPECT_EQ(c.destPort, rx.destPort);
    EXPECT_EQ(c.payloadType, rx.payloadType);
    EXPECT_EQ(c.matchFlags, rx.matchFlags);
    // Size, exact frame rate and scan words pick the format together. 1920x1080 at 25 is 10 when
    // progressive, 1 with "interlace" and 28 with "interlace segmented". A rate of 31 matches
    // nothing and gives 0, whereas a text without a usable fmtp line leaves the 55.
    EXPECT_EQ(c.videoFormat, rx.videoFormat);
    // The count is the third part of the rtpmap: L24/48000/8 gives 8, and L24/48000 leaves the 7.
    EXPECT_EQ(c.numAudioChannels, rx.numAudioChannels);
    // A ptime of 0.125 reads as 0 and 1.000 as 1. Written without a fraction, it leaves the field
    // alone.
    EXPECT_EQ(c.audioPktInterval, rx.audioPktInterval);
    // YCbCr-4:2:2 sets this to 0; for RGB the parser leaves the 6 in place.
    EXPECT_EQ(c.videoSamples, rx.videoSamples);
    // These two are not filled from any of the texts, whatever the parser.
    EXPECT_EQ(1111u, rx.sourcePort);
    EXPECT_EQ(3333u, rx.ssrc);
}

INSTANTIATE_TEST_SUITE_P(St2110, SdpParse, ::testing::ValuesIn(kParses),
                         [](const auto& tc) { return std::string(tc.param.name); });

TEST_F(SdpParse, FindSdpLineSearchesWholeLinesFromTheIndex) {
    QRX4ReceiveStreamSettings rx;
    // Parsing comes first because FindSdpLine searches the lines stored by it. The key of the last
    // line is deliberately not at its start.
    ASSERT_TRUE(settings->ParseAncSDP("v=0\no=- 1 0 IN IP4 10.0.0.5\nm=video 5004 RTP/AVP 98\nx a=rtpmap:9 x\n", rx));
    std::string rest = "keep";
    // Without a match the result is -1 and the output text is left as it was.
    EXPECT_EQ(-1, settings->FindSdpLine(0, "a=fmtp", rest));
    EXPECT_EQ("keep", rest);
    // The result is the line's index, counted from 0. The text handed back starts after the key
    // and the one character behind it, here the colon.
    EXPECT_EQ(3, settings->FindSdpLine(0, "a=rtpmap", rest));
    EXPECT_EQ("9 x", rest);
    EXPECT_EQ(-1, settings->FindSdpLine(4, "v=", rest));
    // The starting line itself is included, and a blank after the key is skipped just as the colon
    // was.
    EXPECT_EQ(1, settings->FindSdpLine(1, "IN", rest));
    EXPECT_EQ("IP4 10.0.0.5", rest);
}

TEST(SdpText, SplitKeepsEmptyFields) {
    // Four separators give five fields, so the fields before the first blank, between the double
    // blank and after the last one are empty.
    const std::vector<std::string> want = {"", "a", "", "b", ""};
    EXPECT_EQ(want, CQRX4St2110Settings::SplitText(" a  b ", ' '));
    EXPECT_EQ(std::vector<std::string>{""}, CQRX4St2110Settings::SplitText("", ' '));
}

TEST(SdpText, EveryRateTextMapsBack) {
    // 1 to 14 are the rates with a text of their own. The others share "00", which cannot be
    // turned back into a rate.
    for (uint32_t r = 1; r < 15; ++r) {
        SCOPED_TRACE(r);
        EXPECT_EQ(QRX4FrameRate(r), CQRX4St2110Settings::SdpRateToFrameRate(QRX4FrameRateToSdpRate(QRX4FrameRate(r))));
    }
    EXPECT_EQ(QRX4_FRAMERATE_UNKNOWN, CQRX4St2110Settings::SdpRateToFrameRate("00"));
    // The match is exact: one trailing blank is enough to make the rate unknown.
    EXPECT_EQ(QRX4_FRAMERATE_UNKNOWN, CQRX4St2110Settings::SdpRateToFrameRate("25 "));
    EXPECT_EQ(QRX4_FRAMERATE_UNKNOWN, CQRX4St2110Settings::SdpRateToFrameRate(""));
}

// Builds a text whose section i has i as the last digit of its port, payload type and addresses,
// so a value landing in the wrong record is noticed. Section 2 has port 5102, type 92 and source
// 10.0.1.2. This holds for up to ten sections.
std::string FourKSdp(const std::string& groupLine, int sections) {
    std::string sdp = "v=0\no=- 1 0 IN IP4 10.0.0.5\ns=x\nt=0 0\n" + groupLine + "\n";
    for (int i = 0; i < sections; ++i) {
        const std::string n = std::to_string(i);
        sdp += "m=video 510" + n + " RTP/AVP 9" + n + "\nc=IN IP4 239.4.4." + n +
               "/64\na=source-filter: incl IN IP4 239.4.4." + n + " 10.0.1." + n +
               "\na=fmtp:9" + n + " sampling=YCbCr-4:2:2; width=1920; height=1080; exactframerate=50\n";
    }
    return sdp;
}

TEST_F(SdpParse, FourKGroupFillsFourRecordsInTextOrder) {
    struct Case {
        const char* name;
        std::string sdp;
        bool ok;
        int32_t error;
        // Records expected to be complete even if the parse fails. With three sections the call
        // fails for want of a fourth, yet three records are filled; a missing or different group
        // line stops it before the first.
        int filled;
    } cases[] = {
        {"trailing_blank", FourKSdp("a=group:MULTI-2SI 1 2 3 4 ", 4), true, 0, 4},
        {"no_trailing_blank", FourKSdp("a=group:MULTI-2SI 1 2 3 4", 4), true, 0, 4},
        {"three_sections", FourKSdp("a=group:MULTI-2SI 1 2 3 4 ", 3), false, kQRX4ErrSdpNoVideo, 3},
        {"dup_group", FourKSdp("a=group:DUP 1 2", 4), false, kQRX4ErrSdpNoSession, 0},
        {"no_group", FourKSdp("", 4), false, kQRX4ErrSdpNoSession, 0},
        {"empty", "", false, kQRX4ErrSdpEmpty, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Left at their defaults, so that a record the parser did not reach shows zeros in the
        // checks below.
        QRX4ReceiveStreamSettings four[4];
        EXPECT_EQ(c.ok, settings->ParseVideo4KSDP(c.sdp, four));
        if (!c.ok) {
            EXPECT_EQ(c.error, settings->GetLastError());
        }
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(i);
            const std::string n = std::to_string(i);
            if (i < c.filled) {
                EXPECT_EQ("10.0.1." + n, four[i].sourceIP);
                EXPECT_EQ("239.4.4." + n, four[i].destIP);
                EXPECT_EQ(5100u + i, four[i].destPort);
                EXPECT_EQ(90u + i, four[i].payloadType);
                EXPECT_EQ(0x36u, four[i].matchFlags);
                EXPECT_EQ(23u, four[i].videoFormat);  // 1080p50 (level A)
            } else {
                EXPECT_EQ(0u, four[i].matchFlags);
                EXPECT_EQ(0u, four[i].destPort);
            }
        }
    }
}

TEST_F(SdpParse, FourKSectionWithoutSourceFilterTakesTheNextOne) {
    std::string sdp = FourKSdp("a=group:MULTI-2SI 1 2 3 4 ", 4);
    const size_t filter = sdp.find("a=source-filter");
    // Erases the line together with its line break, so no blank line stays behind.
    sdp.erase(filter, sdp.find('\n', filter) + 1 - filter);  // section 1 loses its filter
    QRX4ReceiveStreamSettings four[4];
    ASSERT_TRUE(settings->ParseVideo4KSDP(sdp, four));
    // The search goes on to the next section's filter, as the card's reader does.
    EXPECT_EQ("10.0.1.1", four[0].sourceIP);
    // Borrowing the second section's filter does not use it up: that section still finds it for
    // itself.
    EXPECT_EQ("10.0.1.1", four[1].sourceIP);
}

// What the card's own writer pushes reads back into the receive record it describes.
TEST_F(SdpParse, WrittenSdpsReadBack) {
    struct Case {
        const char* name;
        uint32_t stream, format;
    } cases[] = {{"1080i50", 0, 1}, {"1080sf25", 1, 28}, {"720p50", 2, 17}, {"525i", 3, 32}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Apply(c.stream, Video(c.format), true, false);
        // An empty record, so the values checked below must have come from the text.
        QRX4ReceiveStreamSettings got;
        // GetSDPText gives what the Apply call before it wrote, so the two have to stay in this
        // order.
        ASSERT_TRUE(settings->ParseVideoSDP(settings->GetSDPText(), got)) << settings->GetLastError();
        EXPECT_EQ(c.format, got.videoFormat);
        EXPECT_EQ("239.10.20.30", got.destIP);
        EXPECT_EQ("192.168.1.10", got.sourceIP);
        EXPECT_EQ(5000u, got.destPort);
        EXPECT_EQ(96u, got.payloadType);
    }
    QRX4TransmitStreamSettings tx = Audio(6);
    // 0 is the interval that a ptime of 0.125 reads as in the table above.
    tx.audioPktInterval = 0;
    Apply(4, tx, false, true);
    QRX4ReceiveStreamSettings got;
    ASSERT_TRUE(settings->ParseAudioSDP(settings->GetSDPText(), got));
    EXPECT_EQ(6u, got.numAudioChannels);
    EXPECT_EQ(0u, got.audioPktInterval);
    EXPECT_EQ("239.10.21.2", got.destIP);
    EXPECT_EQ("192.168.2.10", got.sourceIP);
}

}  // namespace
