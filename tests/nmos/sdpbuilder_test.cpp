// HWInterface::buildSdp: the sender's SDP file.
#include "nmos/hwinterface.h"

#include <gtest/gtest.h>

#include "nmos/sender.h"
#include "tests/nmos/support/onecard.h"

namespace {

using namespace onecard;

// Upper-case hex although the card answers in lower case: SDP checkers take
// no other form. The domain follows the identity.
const char kPtp[] = "a=ts-refclk:ptp=IEEE1588-2008:00-11-22-FF-FE-33-44-55:127\n";

// Adds to the one-card fixture an ancillary sender, known payload types and a PTP domain. The
// tests then set formats, describe the legs with info() and compare the text that buildSdp
// returns.
class SdpBuilder : public OneCardFixture {
protected:
    void SetUp() override
    {
        OneCardFixture::SetUp();
        // Made here so that the ancillary test names a sender that exists. An id that is not found
        // also comes out as ancillary data, as UnknownSenderFallsBackToAncillaryData shows.
        ancSender = new Sender(QStringLiteral("Anc Sender"), QStringLiteral("7e000000-0000-3000-8000-000000000003"),
                               ResourceFormat::Anc, kDevice, kAncFlow, 1, 0, &hw);
        // The arguments are card, stream, format and payload type, with format 1 for video, 2 for
        // audio and 3 for ancillary data. The four numbers differ, so an SDP built from the wrong
        // stream or format shows a wrong number: video and ancillary data share stream 1 but must
        // give 96 and 100.
        hw.setPayloadType(0, 1, 1, 96);
        hw.setPayloadType(0, 2, 2, 97);
        hw.setPayloadType(0, 3, 1, 98);
        hw.setPayloadType(0, 1, 3, 100);
        // Must agree with the 127 at the end of kPtp.
        hw.setPtpDomain(127);
    }
    // Card 0 and the two source addresses are fixed, one subnet for each leg, so the address in a
    // result tells which leg it came from. Ports and destinations are passed even for a disabled
    // leg, to show that they stay out of the text.
    static SdpStreamInfo info(const char* senderId, int stream, bool leg0, bool leg1, int port0, int port1,
                              const char* dst0, const char* dst1)
    {
        SdpStreamInfo i;
        i.senderId = QString::fromLatin1(senderId);
        i.card = 0;
        i.stream = stream;
        i.legEnabled[0] = leg0;
        i.legEnabled[1] = leg1;
        i.sourceIp[0] = QStringLiteral("10.10.0.11");
        i.sourceIp[1] = QStringLiteral("10.20.0.11");
        i.destinationIp[0] = QString::fromLatin1(dst0);
        i.destinationIp[1] = QString::fromLatin1(dst1);
        i.destinationPort[0] = port0;
        i.destinationPort[1] = port1;
        return i;
    }
    // The fmtp line of a video stream 1 of format `vf`.
    QString videoFmtp(QRX4VideoFormat vf)
    {
        // The format has to be set before buildSdp, which takes the raster, rate and scan words
        // from the card. With leg 0 alone enabled there is a single media section, so the first
        // fmtp line found is the one wanted.
        hw.setVideoFormat(0, 1, vf);
        const QString sdp = hw.buildSdp(info(kVideoSender, 1, true, false, 5004, 0, "239.10.0.1", ""));
        for (const QString& line : sdp.split(QLatin1Char('\n'))) {
            if (line.startsWith(QStringLiteral("a=fmtp:")))
                return line;
        }
        // Without an fmtp line the result is a null string, which fails the callers' endsWith and
        // contains checks instead of crashing.
        return QString();
    }

    Sender* ancSender = nullptr;
};

TEST_F(SdpBuilder, DualPathInterlacedVideo)
{
    // Both sections must carry this same line. It ends in "interlace; " with the trailing space,
    // and the rate is given in frames: 30000/1001 for the interlaced format that the fixture gives
    // stream 1.
    const std::string fmtp =
        "a=fmtp:96 sampling=YCbCr-4:2:2; width=1920; height=1080; exactframerate=30000/1001; depth=10; TCS=SDR; "
        "colorimetry=BT709; PM=2110GPM; SSN=ST2110-20:2017; TP=2110TPN; interlace; \n";
    // The session part appears once and takes its origin address from leg 0. After it comes one
    // media section for each leg, with that leg's own port, destination and source but the same
    // payload type. The names in "a=group:DUP 1 2" must match the a=mid values that close the two
    // sections, since that is how a receiver pairs them.
    const std::string want = std::string("v=0\n"
                                         "o=- 1500000000 0 IN IP4 10.10.0.11\n"
                                         "s=VYX OvraIP S2110\n"
                                         "t=0 0\n"
                                         "a=group:DUP 1 2\n"
                                         "m=video 5004 RTP/AVP 96\n"
                                         "c=IN IP4 239.10.0.1/64\n"
                                         "a=source-filter: incl IN IP4 239.10.0.1 10.10.0.11\n"
                                         "a=rtpmap:96 raw/90000\n") +
                             fmtp + kPtp +
                             "a=mediaclk:direct=0\n"
                             "a=mid:1\n"
                             "m=video 5006 RTP/AVP 96\n"
                             "c=IN IP4 239.20.0.1/64\n"
                             "a=source-filter: incl IN IP4 239.20.0.1 10.20.0.11\n"
                             "a=rtpmap:96 raw/90000\n" +
                             fmtp + kPtp +
                             "a=mediaclk:direct=0\n"
                             "a=mid:2\n";
    EXPECT_EQ(want, hw.buildSdp(info(kVideoSender, 1, true, true, 5004, 5006, "239.10.0.1", "239.20.0.1")).toStdString());
}

TEST_F(SdpBuilder, FirstLegOnlyProgressiveVideoWithInternalClock)
{
    // Stream 3 gets a progressive format, so exactframerate is the whole number 50 and no scan
    // word follows TP=2110TPN.
    hw.setVideoFormat(0, 3, QRX4_FORMAT_1080p50a);
    // One digit short of a full grandmaster identity, which turns the clock line into "internal".
    hw.setPtpGrandmaster(QStringLiteral("00-11-22-ff-fe-33-44-5"));
    // With one leg there is no a=group line and the mid is the kind's word, VID, instead of a
    // number. Leg 1's port 5012 and its addresses must not appear.
    EXPECT_EQ("v=0\n"
              "o=- 1500000000 0 IN IP4 10.10.0.11\n"
              "s=VYX OvraIP S2110\n"
              "t=0 0\n"
              "m=video 5010 RTP/AVP 98\n"
              "c=IN IP4 239.10.0.3/64\n"
              "a=source-filter: incl IN IP4 239.10.0.3 10.10.0.11\n"
              "a=rtpmap:98 raw/90000\n"
              "a=fmtp:98 sampling=YCbCr-4:2:2; width=1920; height=1080; exactframerate=50; depth=10; TCS=SDR; "
              "colorimetry=BT709; PM=2110GPM; SSN=ST2110-20:2017; TP=2110TPN; \n"
              "a=ts-refclk:internal:\n"
              "a=mediaclk:direct=0\n"
              "a=mid:VID\n",
              hw.buildSdp(info(kVideoSender, 3, true, false, 5010, 5012, "239.10.0.3", "239.20.0.3")).toStdString());
}

TEST_F(SdpBuilder, SecondLegOnlySixChannelAudio)
{
    // Six channels with packet time code 0: the groups are SGRP for four and ST for two, and the
    // packet time is 0.125.
    hw.setAudioFormat(0, 2, 6, 0);
    EXPECT_EQ(std::string("v=0\n"
                          "o=- 1500000000 0 IN IP4 10.20.0.11\n"
                          "s=VYX OvraIP S2110\n"
                          "t=0 0\n"
                          "m=audio 5008 RTP/AVP 97\n"
                          "c=IN IP4 239.20.0.2/64\n"
                          "a=source-filter: incl IN IP4 239.20.0.2 10.20.0.11\n"
                          "a=rtpmap:97 L24/48000/6\n"
                          "a=fmtp:97 channel-order=SMPTE2110.(SGRP,ST)\n"
                          "a=ptime:0.125\n") +
                  kPtp +
                  "a=mediaclk:direct=0\n"
                  "a=mid:AUD\n",
              hw.buildSdp(info(kAudioSender, 2, false, true, 5006, 5008, "239.10.0.2", "239.20.0.2")).toStdString());
}

TEST_F(SdpBuilder, AncillaryDataHasNoFmtp)
{
    // Ancillary data travels under "m=video" and is told from real video by its rtpmap,
    // smpte291/90000. The payload type is 100, from format 3 of stream 1, not the 96 that video
    // has on the same stream.
    EXPECT_EQ(std::string("v=0\n"
                          "o=- 1500000000 0 IN IP4 10.10.0.11\n"
                          "s=VYX OvraIP S2110\n"
                          "t=0 0\n"
                          "m=video 5020 RTP/AVP 100\n"
                          "c=IN IP4 239.10.0.9/64\n"
                          "a=source-filter: incl IN IP4 239.10.0.9 10.10.0.11\n"
                          "a=rtpmap:100 smpte291/90000\n") +
                  kPtp +
                  "a=mediaclk:direct=0\n"
                  "a=mid:ANC\n",
              hw.buildSdp(info("7e000000-0000-3000-8000-000000000003", 1, true, false, 5020, 0, "239.10.0.9", ""))
                  .toStdString());
}

TEST_F(SdpBuilder, NoLegEnabledStillDescribesTheFirstLeg)
{
    // The two parts choose their leg differently here: the media section falls back to leg 0 and
    // so uses port 5004, while the origin takes leg 1 whenever leg 0 is off.
    const QString sdp = hw.buildSdp(info(kVideoSender, 1, false, false, 5004, 5006, "239.10.0.1", "239.20.0.1"));
    EXPECT_EQ(1, sdp.count(QStringLiteral("m=video ")));
    EXPECT_TRUE(sdp.contains(QStringLiteral("m=video 5004 RTP/AVP 96\n")));
    EXPECT_TRUE(sdp.endsWith(QStringLiteral("a=mid:VID\n")));
    EXPECT_FALSE(sdp.contains(QStringLiteral("a=group")));
    // With leg 0 off the origin names leg 1's source.
    EXPECT_TRUE(sdp.contains(QStringLiteral("o=- 1500000000 0 IN IP4 10.20.0.11\n")));
}

TEST_F(SdpBuilder, ShortGrandmasterGivesInternalClockInEverySection)
{
    hw.setPtpGrandmaster(QStringLiteral("00-11-22-ff-fe-33-44-5"));
    const QString sdp = hw.buildSdp(info(kVideoSender, 1, true, true, 5004, 5006, "239.10.0.1", "239.20.0.1"));
    // One line for each of the two media sections; the check for "ptp=" below makes sure that
    // neither keeps a half-valid clock identity.
    EXPECT_EQ(2, sdp.count(QStringLiteral("a=ts-refclk:internal:\n")));
    EXPECT_FALSE(sdp.contains(QStringLiteral("ptp=")));
}

TEST_F(SdpBuilder, EverySectionOfEveryKindNamesTheDomain)
{
    // Regression: the clock line had no domain, which receivers need to
    // pick their grandmaster.
    struct Kind {
        // Goes into the trace text alone; the sender id decides which kind of SDP is built.
        const char* name;
        const char* sender;
        int stream;
    };
    const Kind kinds[] = {{"video", kVideoSender, 1}, {"audio", kAudioSender, 2},
                          {"anc", "7e000000-0000-3000-8000-000000000003", 1}};
    // Zero is included because it is a real domain and must be written out, not treated as unset.
    for (const int domain : {0, 42, 255}) {
        hw.setPtpDomain(domain);
        for (const Kind& k : kinds) {
            SCOPED_TRACE(std::string(k.name) + " domain " + std::to_string(domain));
            const QString sdp = hw.buildSdp(info(k.sender, k.stream, true, true, 5004, 5006, "239.10.0.1", "239.20.0.1"));
            // The line feed is part of the searched text, so domain 42 cannot match a longer
            // number that begins with 42.
            const QString line = QStringLiteral("a=ts-refclk:ptp=IEEE1588-2008:00-11-22-FF-FE-33-44-55:%1\n").arg(domain);
            EXPECT_EQ(2, sdp.count(line)) << sdp.toStdString();
            // Counts the clock lines whatever they hold. Two here and two exact matches above mean
            // that no section has an extra or different one.
            EXPECT_EQ(2, sdp.count(QStringLiteral("a=ts-refclk:")));
        }
    }
}

TEST_F(SdpBuilder, LinesEndInALineFeedOnly)
{
    // Audio with both legs covers the fmtp and ptime lines as well as the group line in one text.
    hw.setAudioFormat(0, 2, 2, 0);
    const QString sdp = hw.buildSdp(info(kAudioSender, 2, true, true, 5004, 5006, "239.10.0.1", "239.20.0.1"));
    EXPECT_FALSE(sdp.contains(QLatin1Char('\r')));
    EXPECT_TRUE(sdp.endsWith(QStringLiteral("a=mid:2\n")));
    // Two line feeds in a row would be an empty line between sections, which SDP does not allow.
    EXPECT_FALSE(sdp.contains(QStringLiteral("\n\n")));
}

TEST_F(SdpBuilder, UnknownSenderFallsBackToAncillaryData)
{
    // No sender has this id, so the kind cannot be looked up. The result must still be a complete
    // text with the ancillary rtpmap and mid.
    const QString sdp = hw.buildSdp(info("no-such-sender", 1, true, false, 5004, 0, "239.10.0.1", ""));
    EXPECT_TRUE(sdp.contains(QStringLiteral(" smpte291/90000\n")));
    EXPECT_TRUE(sdp.endsWith(QStringLiteral("a=mid:ANC\n")));
}

// Groups add up to the channel count; the 2, 4, 8, 12 and 16 forms are the
// usual ones.
struct GroupCase {
    int channels;
    int packetTimeCode;
    // What follows "SMPTE2110.(" in the fmtp line, closing bracket included.
    const char* groups;
    const char* ptime;
};
// SGRP stands for four channels, ST for two and M for one, largest first: 3 is ST,M and 12 is
// three times SGRP. Packet time code 0 gives 0.125, while the codes 1 and 5 used here both give
// 1.000.
const GroupCase kGroups[] = {
    {1, 0, "M)", "a=ptime:0.125"},         {2, 0, "ST)", "a=ptime:0.125"},
    {3, 1, "ST,M)", "a=ptime:1.000"},      {4, 1, "SGRP)", "a=ptime:1.000"},
    {6, 0, "SGRP,ST)", "a=ptime:0.125"},   {8, 1, "SGRP,SGRP)", "a=ptime:1.000"},
    {12, 5, "SGRP,SGRP,SGRP)", "a=ptime:1.000"}, {16, 1, "SGRP,SGRP,SGRP,SGRP)", "a=ptime:1.000"},
};

TEST_F(SdpBuilder, AudioChannelGroupsAndPacketTime)
{
    for (const GroupCase& c : kGroups) {
        SCOPED_TRACE(c.channels);
        // The rounds share one card and sender, so stream 2's format is overwritten before each
        // SDP is built.
        hw.setAudioFormat(0, 2, c.channels, c.packetTimeCode);
        const QString sdp = hw.buildSdp(info(kAudioSender, 2, true, false, 5004, 0, "239.10.0.1", ""));
        EXPECT_TRUE(sdp.contains(QStringLiteral("a=rtpmap:97 L24/48000/%1\n").arg(c.channels)));
        // The opening bracket and the closing line feed pin both ends of the list, so "SGRP)" for
        // four channels cannot be found inside the longer list for eight.
        EXPECT_TRUE(sdp.contains(QStringLiteral("a=fmtp:97 channel-order=SMPTE2110.(%1\n").arg(QLatin1String(c.groups))))
            << sdp.toStdString();
        EXPECT_TRUE(sdp.contains(QString::fromLatin1(c.ptime) + QLatin1Char('\n')));
    }
}

struct ScanCase {
    const char* name;
    QRX4VideoFormat format;
    const char* tail;  // after "colorimetry="
};
// The 525 and 625 line formats give BT601 and the others, the unknown one included, BT709.
// Segmented formats end in "interlace segmented" without the "; " that closes plain "interlace".
// QRX4_FORMAT_525i23_98 gets no scan word in spite of the "i" in its name.
const ScanCase kScans[] = {
    {"ntsc", QRX4_FORMAT_525i59_94, "BT601; PM=2110GPM; SSN=ST2110-20:2017; TP=2110TPN; interlace; "},
    {"pal", QRX4_FORMAT_625i50, "BT601; PM=2110GPM; SSN=ST2110-20:2017; TP=2110TPN; interlace; "},
    {"ntsc_23_98_not_interlaced", QRX4_FORMAT_525i23_98, "BT601; PM=2110GPM; SSN=ST2110-20:2017; TP=2110TPN; "},
    {"pal_segmented", QRX4_FORMAT_625sf25, "BT601; PM=2110GPM; SSN=ST2110-20:2017; TP=2110TPN; interlace segmented"},
    {"hd_segmented", QRX4_FORMAT_1080sf25, "BT709; PM=2110GPM; SSN=ST2110-20:2017; TP=2110TPN; interlace segmented"},
    {"uhd_tsi_segmented", QRX4_FORMAT_UHDsf23_98_TSI,
     "BT709; PM=2110GPM; SSN=ST2110-20:2017; TP=2110TPN; interlace segmented"},
    {"hd_1080i60", QRX4_FORMAT_1080i60, "BT709; PM=2110GPM; SSN=ST2110-20:2017; TP=2110TPN; interlace; "},
    {"hd_progressive", QRX4_FORMAT_1080p25, "BT709; PM=2110GPM; SSN=ST2110-20:2017; TP=2110TPN; "},
    {"unknown_format", QRX4_FORMAT_UNKNOWN, "BT709; PM=2110GPM; SSN=ST2110-20:2017; TP=2110TPN; "},
};

// Derives from SdpBuilder to reuse its SetUp and videoFmtp, and adds the parameter as a second
// base.
class SdpScan : public SdpBuilder, public ::testing::WithParamInterface<ScanCase> {};

TEST_P(SdpScan, ColorimetryAndScanWord)
{
    const QString fmtp = videoFmtp(GetParam().format);
    // Matching at the end of the line matters: a progressive format that wrongly gained
    // "interlace; " would still contain its expected text, but no longer end with it.
    EXPECT_TRUE(fmtp.endsWith(QStringLiteral("colorimetry=") + QString::fromLatin1(GetParam().tail)))
        << fmtp.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Nmos, SdpScan, ::testing::ValuesIn(kScans),
                         [](const auto& tc) { return std::string(tc.param.name); });

TEST_F(SdpBuilder, NtscRasterSize)
{
    // This raster is 486 lines high, not the 525 of the format's name, and the rate counts frames,
    // not fields.
    EXPECT_TRUE(videoFmtp(QRX4_FORMAT_525i59_94).contains(QStringLiteral(" width=720; height=486; exactframerate=30000/1001;")));
}

}  // namespace
