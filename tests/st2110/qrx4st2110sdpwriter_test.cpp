/*
 * Checks the SDP text that the settings object writes for transmit streams. Small builders
 * assemble the expected text, a table names the stream, its record and the links in use, and one
 * parameterised test applies each row and compares the text in full with both the file pushed to
 * the simulated card and GetSDPText. The single tests call GenerateSDP directly, with two link
 * flags, a stream number and a push flag, for cases the table does not reach, such as the 4K
 * group.
 */
#include "vyxqrx4/src/st2110/qrx4st2110settings.h"

#include <gtest/gtest.h>

#include "tests/st2110/st2110transmitfixture.h"

namespace {

const std::string kClock =
    "a=ts-refclk:ptp=IEEE1588-2008:00-11-22-FF-FE-33-44-55:127\n"
    "a=mediaclk:direct=0\n";

std::string Session(const std::string& origin, const std::string& id = "12345") {
    return "v=0\no=- " + id + " 0 IN IP4 " + origin + "\ns=VYX OvraIP 2110\nt=0 0\n";
}

// The three lines every media section starts with, for the transmit records of the fixture.
std::string Head(const std::string& media, uint32_t port, uint32_t pt, const std::string& dest,
                 const std::string& own) {
    return "m=" + media + " " + std::to_string(port) + " RTP/AVP " + std::to_string(pt) + "\nc=IN IP4 " + dest +
           "/64\na=source-filter: incl IN IP4 " + dest + " " + own + "\n";
}

std::string VideoFmtp(const std::string& sampling, const std::string& raster, const std::string& rate,
                      const std::string& colorimetry, const std::string& scan) {
    // The scan text ends the line and brings its own separator: "interlace; " has one, "interlace
    // segmented" has none, and an empty text leaves a trailing space after "TP=2110TPN;". The
    // comparison is exact, so these spaces count.
    return "a=rtpmap:96 raw/90000\na=fmtp:96 sampling=" + sampling + "; " + raster + "; exactframerate=" + rate +
           "; depth=10; TCS=SDR; colorimetry=" + colorimetry + "; PM=2110GPM; SSN=ST2110-20:2017; TP=2110TPN; " +
           scan + "\n";
}

// Channel count and group list are passed separately and must agree: SGRP stands for four channels
// and ST for two, so 6 goes with "SGRP,ST".
std::string AudioSection(const std::string& channels, const std::string& groups, const std::string& ptime) {
    return Head("audio", 5030, 97, "239.10.21.1", "192.168.1.10") + "a=rtpmap:97 L24/48000/" + channels +
           "\na=fmtp:97 channel-order=SMPTE2110.(" + groups + ")\na=ptime:" + ptime + "\n" + kClock + "a=mid:VID\n";
}

const std::string kLink1Video = Head("video", 5000, 96, "239.10.20.30", "192.168.1.10");
const std::string kLink2Video = Head("video", 5002, 96, "239.10.20.31", "192.168.2.10");

struct SdpCase {
    const char* name;
    // 0 to 3 are video, 4 to 7 audio, 8 and up ancillary; the test uses samples only for video and
    // packetInterval only for the others.
    uint32_t stream;
    uint32_t formatOrChannels;  // video format or audio channel count
    int32_t samples;
    int32_t packetInterval;
    bool link1, link2;
    const char* file;
    std::string want;
};

// The origin is link 1's address when link 1 is on and link 2's otherwise, even with both off. One
// active link gives a section labelled VID; two give sections 1 and 2 tied by the DUP group line.
// File numbers count from 1 within a kind: stream 7 is 7 - 4 + 1, so txaudio4.sdp, and stream 11
// is 11 - 8 + 1, so txanc4.sdp.
const SdpCase kSdps[] = {
    {"worked_example", 0, 1, 0, 1, true, false, "txvideo1.sdp",
     Session("192.168.1.10") + kLink1Video +
         VideoFmtp("YCbCr-4:2:2", "width=1920; height=1080", "25", "BT709", "interlace; ") + kClock + "a=mid:VID\n"},
    {"dual_link", 1, 10, 0, 1, true, true, "txvideo2.sdp",
     Session("192.168.1.10") + "a=group:DUP 1 2\n" + kLink1Video +
         VideoFmtp("YCbCr-4:2:2", "width=1920; height=1080", "25", "BT709", "") + kClock + "a=mid:1\n" +
         kLink2Video + VideoFmtp("YCbCr-4:2:2", "width=1920; height=1080", "25", "BT709", "") + kClock +
         "a=mid:2\n"},
    {"both_links_off", 2, 10, 0, 1, false, false, "txvideo3.sdp", Session("192.168.2.10")},
    {"link2_only_progressive", 3, 17, 0, 1, false, true, "txvideo4.sdp",
     Session("192.168.2.10") + kLink2Video +
         VideoFmtp("YCbCr-4:2:2", "width=1280; height=720", "50", "BT709", "") + kClock + "a=mid:VID\n"},
    {"segmented_frame", 0, 28, 0, 1, true, false, "txvideo1.sdp",
     Session("192.168.1.10") + kLink1Video +
         VideoFmtp("YCbCr-4:2:2", "width=1920; height=1080", "25", "BT709", "interlace segmented") + kClock +
         "a=mid:VID\n"},
    {"standard_definition", 0, 32, 0, 1, true, false, "txvideo1.sdp",
     Session("192.168.1.10") + kLink1Video +
         VideoFmtp("YCbCr-4:2:2", "width=720; height=486", "30000/1001", "BT601", "interlace; ") + kClock +
         "a=mid:VID\n"},
    {"rgb", 0, 10, 2, 1, true, false, "txvideo1.sdp",
     Session("192.168.1.10") + kLink1Video +
         VideoFmtp("RGB", "width=1920; height=1080", "25", "BT709", "") + kClock + "a=mid:VID\n"},
    {"audio_2", 4, 2, 0, 1, true, false, "txaudio1.sdp", Session("192.168.1.10") + AudioSection("2", "ST", "1.000")},
    {"audio_8", 5, 8, 0, 0, true, false, "txaudio2.sdp",
     Session("192.168.1.10") + AudioSection("8", "SGRP,SGRP", "0.125")},
    // The groups add up to the channel count.
    {"audio_6", 6, 6, 0, 1, true, false, "txaudio3.sdp",
     Session("192.168.1.10") + AudioSection("6", "SGRP,ST", "1.000")},
    {"audio_16", 7, 16, 0, 1, true, false, "txaudio4.sdp",
     Session("192.168.1.10") + AudioSection("16", "SGRP,SGRP,SGRP,SGRP", "1.000")},
    {"anc", 11, 0, 0, 1, true, false, "txanc4.sdp",
     Session("192.168.1.10") + Head("video", 5030, 100, "239.10.21.1", "192.168.1.10") +
         "a=rtpmap:100 smpte291/90000\n" + kClock + "a=mid:VID\n"},
};

class SdpWriter : public TransmitTest, public ::testing::WithParamInterface<SdpCase> {};

TEST_P(SdpWriter, PushesTheStreamsSdp) {
    const SdpCase& c = GetParam();
    QRX4TransmitStreamSettings tx;
    if (c.stream < 4) {
        tx = Video(c.formatOrChannels);
        tx.videoSamples = c.samples;
    } else {
        tx = Audio(uint8_t(c.formatOrChannels));
        tx.audioPktInterval = c.packetInterval;
        if (c.stream >= 8)
            tx.payloadType = 100;
    }
    // GenerateSDP is not called here: applying the stream must by itself leave the new SDP on the
    // card.
    Apply(c.stream, tx, c.link1, c.link2);
    const std::string pushed = SimPushedSdp(c.file);
    EXPECT_EQ(c.want, pushed);
    EXPECT_EQ(c.want, settings->GetSDPText());
    KeepSdpForChecker(c.name, pushed);
}

INSTANTIATE_TEST_SUITE_P(St2110, SdpWriter, ::testing::ValuesIn(kSdps),
                         [](const auto& tc) { return std::string(tc.param.name); });

TEST_F(SdpWriter, SessionIdIsUnsigned) {
    // The low 32 bits are 0xFFFFFFFF, which must print as 4294967295; read as a signed number they
    // would print as -1.
    FreezePtp(0x12FFFFFFFFull);
    ASSERT_TRUE(settings->GenerateSDP(true, false, 8, false));
    EXPECT_EQ(0u, settings->GetSDPText().find(Session("192.168.1.10", "4294967295")));
}

TEST_F(SdpWriter, NoStreamPushesTheSessionUnderTx) {
    // Stream number 13 selects no stream, so the text has no media section and goes out under the
    // plain name "tx".
    ASSERT_TRUE(settings->GenerateSDP(true, true, 13, true)) << settings->GetLastError();
    EXPECT_EQ(Session("192.168.1.10"), SimPushedSdp("tx"));
}

TEST_F(SdpWriter, WithoutPushNothingReachesTheCard) {
    const uint64_t commands = SimCommandCount();
    ASSERT_TRUE(settings->GenerateSDP(true, false, 0, false));
    EXPECT_EQ(commands, SimCommandCount());
    // The text is still built and can be fetched; only the push is left out.
    EXPECT_EQ(0u, settings->GetSDPText().find("v=0\n"));
}

TEST_F(SdpWriter, FourKGroupListsItsQuadrantsInOutputOrder) {
    for (uint32_t s = 0; s < 4; ++s) {
        QRX4TransmitStreamSettings tx = Video(10);
        tx.remoteIP[0] = "239.10.4." + std::to_string(s);
        tx.remoteIP[1] = "239.10.5." + std::to_string(s);
        tx.remotePort[0] = 5100 + s;
        tx.remotePort[1] = 5200 + s;
        // Stream 2 goes out on link 2 only; the record says RGB, the group is always YCbCr.
        tx.videoSamples = s == 1 ? 2 : 0;
        Apply(s, tx, s != 2, s == 2);
    }
    // Expected section for stream s at output position i, counted from 1. Addresses and port
    // follow the stream, the mid label follows the position: swizzled, the first section is stream
    // 2 with port 5202, link 2's address and mid 1.
    auto section = [](uint32_t s, uint32_t i) {
        const bool link2 = s == 2;
        const std::string n = std::to_string(s);
        return Head("video", (link2 ? 5200 : 5100) + s, 96, (link2 ? "239.10.5." : "239.10.4.") + n,
                    link2 ? "192.168.2.10" : "192.168.1.10") +
               VideoFmtp("YCbCr-4:2:2", "width=1920; height=1080", "25", "BT709", "") + kClock + "a=mid:" +
               std::to_string(i) + "\n";
    };
    struct Case {
        const char* name;
        uint32_t swizzle;
        uint32_t order[4];
    } cases[] = {{"plain", 0, {0, 1, 2, 3}}, {"swizzled", 1, {2, 3, 0, 1}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // This register alone changes between the two cases; the streams are not applied again, so
        // the order must be read when the SDP is generated.
        SimPoke(10522, c.swizzle);
        // The link flags do not matter to the group; its origin is always link 1.
        ASSERT_TRUE(settings->GenerateSDP(false, false, 12, true)) << settings->GetLastError();
        // The space after the 4 is part of the expected line.
        std::string want = Session("192.168.1.10") + "a=group:MULTI-2SI 1 2 3 4 \n";
        for (uint32_t i = 0; i < 4; ++i)
            want += section(c.order[i], i + 1);
        EXPECT_EQ(want, SimPushedSdp("txvideo4K.sdp"));
        KeepSdpForChecker(std::string("video4k_") + c.name, SimPushedSdp("txvideo4K.sdp"));
    }
}

}  // namespace
