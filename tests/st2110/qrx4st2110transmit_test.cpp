/*
 * Tests the transmit side of the ST 2110 settings object against a simulated card: stream records,
 * encoder packing, link switching, destination hardware addresses and the halt of a sending block.
 * Apply brings a stream up with a given record and link choice; the tests then look at registers,
 * at the writes since a mark, or at the SDP that was pushed. Settings are spread over one network
 * block per link, an encoder per video or audio stream and shared link-enable registers, and these
 * have to agree with the SDP after a change. Where a call can fail, the tests also check what it
 * leaves behind: no writes for an early refusal, a stopped stream for an unresolved destination.
 */
#include "vyxqrx4/src/st2110/qrx4st2110settings.h"

#include <gtest/gtest.h>

#include "tests/st2110/st2110transmitfixture.h"
#include "vyxqrx4/src/linux/sim/qrx4simregisterfile.h"
#include "vyxqrx4/src/st2110/qrx4st2110errors.h"

namespace {

// Indexed by link. Streams share a block through banks, so SimPeekBanked also takes a bank number:
// the stream itself for video, and the stream less 4 in the other blocks.
const uint32_t kVideoBlock[2] = {0x84000, 0x84C00};
const uint32_t kOtherBlock[2] = {0x84800, 0x85000};
// Link 1 uses the low half of the register and link 2 the bits 16 higher, so video stream 0 has
// 0x1 and 0x10000.
const uint32_t kLinkEnableVideo = 0x85400;
const uint32_t kLinkEnableOther = 0x85401;
const uint32_t kVideoEncoder0 = 0x80000;
const uint32_t kAudioEncoder0 = 0x88000;

class St2110Transmit : public TransmitTest {};

TEST_F(St2110Transmit, WrittenStreamsReadBack) {
    struct Case {
        const char* name;
        uint32_t stream;
        QRX4TransmitStreamSettings tx;
    } cases[] = {
        {"video", 1, Video(10)},
        {"audio", 5, Audio(8)},
        {"anc", 9, Audio(0)},
    };
    cases[0].tx.videoSamples = 2;
    cases[1].tx.firstAudioChannel = 8;
    cases[1].tx.audioPktInterval = 0;
    cases[2].tx.payloadType = 100;
    cases[2].tx.ssrc = 77;
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.tx.tos = 46;
        c.tx.ttl = 32;
        c.tx.channel = 3;
        Apply(c.stream, c.tx, true, true);
        QRX4TransmitStreamSettings got;
        // Set to a value that was never written, to prove that the read overwrites it, also with 0
        // for audio and ancillary streams.
        got.videoSamples = 9;
        ASSERT_TRUE(settings->ReadTransmitStream(c.stream, got));
        for (int l = 0; l < 2; ++l) {
            EXPECT_EQ(c.tx.remoteIP[l], got.remoteIP[l]);
            EXPECT_EQ(c.tx.localPort[l], got.localPort[l]);
            EXPECT_EQ(c.tx.remotePort[l], got.remotePort[l]);
        }
        EXPECT_EQ(c.tx.payloadType, got.payloadType);
        EXPECT_EQ(c.tx.ssrc, got.ssrc);
        EXPECT_EQ(46, got.tos);
        EXPECT_EQ(32, got.ttl);
        EXPECT_EQ(0u, got.channel) << "the source selector is never read back";
        EXPECT_EQ(c.stream < 4 ? c.tx.videoFormat : 0u, got.videoFormat);
        EXPECT_EQ(c.stream < 4 ? 2 : 0, got.videoSamples);
        EXPECT_EQ(c.stream >= 4 && c.stream < 8 ? c.tx.numAudioChannels : 0, got.numAudioChannels);
        EXPECT_EQ(c.stream >= 4 && c.stream < 8 ? c.tx.firstAudioChannel : 0, got.firstAudioChannel);
        // The packet interval falls back to the record's default of 1, not to 0, for streams that
        // carry no audio.
        EXPECT_EQ(c.stream >= 4 && c.stream < 8 ? c.tx.audioPktInterval : 1, got.audioPktInterval);
        bool on1 = false, on2 = false;
        ASSERT_TRUE(settings->ReadTransmitEnable(c.stream, on1, on2));
        EXPECT_TRUE(on1 && on2);
    }
}

TEST_F(St2110Transmit, TosAndTtlComeFromLink2) {
    Apply(4, Audio(2), true, false);
    QRX4SimDriver::Instance().WithCard(0, [](QRX4SimCard& c) {
        // The two links get different values to show which one is read. TOS is the high byte and
        // TTL the low byte of the word. Link 2 is read even though only link 1 is sending.
        c.PokeBanked(kOtherBlock[0] + 0x24, 0, (10 << 8) | 11);
        c.PokeBanked(kOtherBlock[1] + 0x24, 0, (20 << 8) | 21);
    });
    QRX4TransmitStreamSettings got;
    ASSERT_TRUE(settings->ReadTransmitStream(4, got));
    EXPECT_EQ(20, got.tos);
    EXPECT_EQ(21, got.ttl);
}

TEST_F(St2110Transmit, StartingConfigurationComesFromTheCard) {
    // Nothing is written before the reads, so the values can only come from the card's own
    // configuration. Six samples per packet read back as packet interval 0.
    UseCard(TransmitCardFields() +
            ", \"transmit\": [{\"stream\": 6, \"payloadType\": 98, \"ssrc\": 55, \"audioChannels\": 16,"
            "  \"samplesPerPacket\": 6, \"firstAudioChannel\": 16,"
            "  \"links\": [{\"destIp\": \"239.3.3.3\", \"srcPort\": 6000, \"destPort\": 6002, \"enable\": false},"
            "            {\"destIp\": \"239.4.4.4\", \"srcPort\": 6001, \"destPort\": 6003, \"enable\": true}]}]");
    QRX4TransmitStreamSettings got;
    ASSERT_TRUE(settings->ReadTransmitStream(6, got));
    EXPECT_EQ("239.3.3.3", got.remoteIP[0]);
    EXPECT_EQ("239.4.4.4", got.remoteIP[1]);
    EXPECT_EQ(6003u, got.remotePort[1]);
    EXPECT_EQ(6001u, got.localPort[1]);
    EXPECT_EQ(98, got.payloadType);
    EXPECT_EQ(55u, got.ssrc);
    EXPECT_EQ(16, got.numAudioChannels);
    EXPECT_EQ(16, got.firstAudioChannel);
    EXPECT_EQ(0, got.audioPktInterval);
    // Both flags start as the opposite of the expected result, so an output left untouched is
    // noticed.
    bool on1 = true, on2 = false;
    ASSERT_TRUE(settings->ReadTransmitEnable(6, on1, on2));
    EXPECT_FALSE(on1);
    EXPECT_TRUE(on2);
}

// One line of picture split into packets: payload is the bytes of a full packet and last the bytes
// of the final one, so (packets - 1) * payload + last is the whole line.
struct PackingCase {
    const char* name;
    const char* deviceId;
    uint32_t format;
    int32_t samples;
    uint32_t encoder;  // video stream 0's encoder block
    uint32_t pixels, lines, sampling, packets, payload, last, pixelField, interlaced;
};
// At 10-bit YCbCr 4:2:2 two pixels take 5 bytes, so 1920 pixels are 4800 bytes: three packets of
// 1370 make 4110 and leave 690. 12-bit RGB takes 4.5 bytes a pixel: 8640 bytes, six packets of
// 1368 and a last one of 432. Interlaced and segmented formats count the lines of one field, 540
// of 1080. In the computed RGB row pixelField is 182, half of the 364 pixels a packet of 1365
// bytes holds.
const PackingCase kPacking[] = {
    {"ycbcr_1080i50", "0x10646706", 1, 0, 0x80000, 1920, 540, 2, 4, 1370, 690, 548, 1},
    {"ycbcr_1080sf25", "0x10646706", 28, 0, 0x80000, 1920, 540, 2, 4, 1370, 690, 548, 1},
    {"ycbcr_1080p25", "0x10646706", 10, 0, 0x80000, 1920, 1080, 2, 4, 1370, 690, 548, 0},
    {"ycbcr_720p50", "0x10646706", 17, 0, 0x80000, 1280, 720, 2, 3, 1370, 460, 548, 0},
    {"ycbcr_525i", "0x10646706", 32, 0, 0x80000, 720, 243, 2, 2, 1370, 430, 548, 1},
    // RGB on a model without the 12-bit RGB encoder is packed like any other sampling.
    {"rgb_1080p25_computed", "0x10646706", 10, 2, 0x80000, 1920, 1080, 0, 6, 1365, 375, 182, 0},
    {"rgb12_1080p25", "0x10646707", 10, 2, 0x81000, 1920, 1080, 0, 7, 1368, 432, 304, 0},
    {"rgb12_720p50", "0x10646707", 17, 2, 0x81000, 1280, 720, 0, 5, 1368, 288, 304, 0},
    {"rgb12_2k2398", "0x10710852", 13, 2, 0x81000, 2048, 1080, 0, 7, 1368, 1008, 304, 0},
    {"rgb12_model_ycbcr", "0x10646707", 10, 0, 0x80000, 1920, 1080, 2, 4, 1370, 690, 548, 0},
    // No raster: nothing to pack, and no division by a zero payload.
    {"unknown_format", "0x10646706", 0, 0, 0x80000, 0, 0, 2, 0, 0, 0, 0, 0},
};

class TransmitPacking : public TransmitTest, public ::testing::WithParamInterface<PackingCase> {};

TEST_P(TransmitPacking, EncoderGetsTheLinePacking) {
    const PackingCase& c = GetParam();
    // Each row brings its own card, because the model decides which encoder block an RGB stream
    // uses.
    UseCard(TransmitCardFields(c.deviceId));
    QRX4TransmitStreamSettings tx = Video(c.format);
    tx.videoSamples = c.samples;
    Apply(0, tx, true, false);
    // On a 12-bit RGB model the samples still decide: RGB goes to 0x81000, while YCbCr stays at
    // 0x80000.
    const uint32_t e = c.encoder;
    EXPECT_EQ(c.pixels, SimPeek(e + 0x4));
    EXPECT_EQ(c.lines, SimPeek(e + 0x6));
    EXPECT_EQ(c.sampling, SimPeek(e + 0x8));
    EXPECT_EQ(c.packets, SimPeek(e + 0xA));
    EXPECT_EQ(c.payload, SimPeek(e + 0xC));
    EXPECT_EQ(c.last, SimPeek(e + 0xE));
    EXPECT_EQ(96u, SimPeek(e + 0x12));
    EXPECT_EQ(0x1234u, SimPeek(e + 0x10));
    EXPECT_EQ(c.pixelField, SimPeek(e + 0x1A));
    EXPECT_EQ(c.interlaced, SimPeek(e + 0x1E));
    EXPECT_EQ(0x81u, SimPeek(e)) << "running";
    EXPECT_EQ(c.format, SimPeek(0x43930));
    // Only the low byte is compared; the other bits of the register are left out of the check.
    EXPECT_EQ(c.format & 0xFF, SimPeek(0x4001D) & 0xFF);
    // The 12-bit RGB streams have their link-enable bits four higher.
    const bool rgb12 = e == 0x81000;
    EXPECT_EQ(rgb12 ? 0x10u : 0x1u, SimPeek(kLinkEnableVideo));
    bool on1 = false, on2 = true;
    // Reading the enables must follow the same shift of the bits, or the 12-bit RGB rows would
    // report link 1 as off.
    ASSERT_TRUE(settings->ReadTransmitEnable(0, on1, on2));
    EXPECT_TRUE(on1);
    EXPECT_FALSE(on2);
}

INSTANTIATE_TEST_SUITE_P(St2110, TransmitPacking, ::testing::ValuesIn(kPacking),
                         [](const auto& tc) { return std::string(tc.param.name); });

// The word is built as channel << 24 | first << 16 | (channels - 1): two channels from index 4
// with selector 0 give 0x00040001. The payload is samples * channels * 3 bytes, so 48 samples of 8
// channels are 1152 and 6 samples are 144.
TEST_F(St2110Transmit, AudioEncoderAndChannelWord) {
    struct Case {
        const char* name;
        uint8_t channels, first;
        uint32_t channel;
        int32_t interval;
        uint32_t samples, payload, word;
    } cases[] = {
        {"eight_1ms", 8, 0, 1, 1, 48, 1152, 0x01000007},
        {"eight_125us", 8, 0, 1, 0, 6, 144, 0x01000007},
        {"two_from_channel_5", 2, 4, 0, 1, 48, 288, 0x00040001},
        {"sixteen", 16, 0, 0xFF, 1, 48, 2304, 0xFF00000F},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QRX4TransmitStreamSettings tx = Audio(c.channels);
        tx.firstAudioChannel = c.first;
        tx.channel = c.channel;
        tx.audioPktInterval = c.interval;
        tx.ssrc = 4242;
        Apply(7, tx, true, false);
        // Audio encoders are 0x400 apart, and stream 7 is audio channel 3.
        const uint32_t e = kAudioEncoder0 + 3 * 0x400;
        EXPECT_EQ(c.word, SimPeek(0x8C00C));
        EXPECT_EQ(c.samples, SimPeek(e + 0x4));
        EXPECT_EQ(c.channels, SimPeek(e + 0x6));
        EXPECT_EQ(c.payload, SimPeek(e + 0x8));
        EXPECT_EQ(3u, SimPeek(e + 0xA));
        EXPECT_EQ(97u, SimPeek(e + 0xC));
        EXPECT_EQ(4242u, SimPeek(e + 0xE));
    }
}

TEST_F(St2110Transmit, AudioWithoutChannelsIsRefusedBeforeAnyWrite) {
    const uint64_t mark = SimLogCount();
    // A zero channel count is refused for an audio stream only; ancillary streams are written from
    // the same kind of record elsewhere in these tests.
    EXPECT_FALSE(settings->WriteTransmitStream(4, Audio(0)));
    EXPECT_EQ(kQRX4ErrNoAudioChannels, settings->GetLastError());
    EXPECT_TRUE(WritesSince(mark).empty());
}

TEST_F(St2110Transmit, AncillaryStreamGoesToItsInserter) {
    QRX4TransmitStreamSettings tx = Audio(0);
    tx.payloadType = 100;
    tx.ssrc = 0xCAFE;
    Apply(10, tx, true, false);
    // Payload type and SSRC are stored twice: in registers indexed by the full stream number, and
    // in the inserter, which is indexed from 0.
    EXPECT_EQ(100u, SimPeek(0x8540C + 10));
    EXPECT_EQ(0xCAFEu, SimPeek(0x85408 + 10));
    // Inserter 2 (stream 10 - 8) carries IP channel 6 (stream 10 - 4).
    const uint32_t inserter = 4608 + 64 * 2;
    EXPECT_EQ(6u, SimPeek(inserter + 18));
    EXPECT_EQ(100u, SimPeek(inserter + 16));
    EXPECT_EQ(0xCAFEu, SimPeek(inserter + 17));
}

TEST_F(St2110Transmit, StreamsOutsideTheCardsAreRefusedWithoutAccess) {
    // 12 and 13 have a meaning when an SDP is generated, but no registers of their own. The
    // largest value makes sure that an offset added to the number cannot wrap it into range.
    for (uint32_t stream : {12u, 13u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(stream);
        const uint64_t mark = SimLogCount();
        QRX4TransmitStreamSettings tx;
        bool a = false, b = false;
        EXPECT_FALSE(settings->ReadTransmitStream(stream, tx));
        EXPECT_EQ(kQRX4ErrBadStream, settings->GetLastError());
        EXPECT_FALSE(settings->ReadTransmitEnable(stream, a, b));
        EXPECT_FALSE(settings->WriteTransmitStream(stream, Video(10)));
        EXPECT_FALSE(settings->WriteTransmitEnable(stream, true, true));
        EXPECT_EQ(kQRX4ErrBadStream, settings->GetLastError());
        // Stricter than checking writes: the refusal must come before the first register read too.
        EXPECT_TRUE(RegAccessesSince(mark).empty());
    }
}

TEST_F(St2110Transmit, WriteStreamNeedsLink1) {
    SetLinkUp(0, false);
    const uint64_t mark = SimLogCount();
    // Writing a stream insists on link 1, whereas WriteTransmitEnable below minds a link that is
    // down only when asked to switch it on.
    EXPECT_FALSE(settings->WriteTransmitStream(0, Video(10)));
    EXPECT_EQ(kQRX4ErrLinkInactive, settings->GetLastError());
    EXPECT_TRUE(WritesSince(mark).empty());
}

struct EnableCase {
    const char* name;
    bool link1Up, link2Up, enable1, enable2;
    int32_t error;  // 0: carried out
};
const EnableCase kEnables[] = {
    {"both", true, true, true, true, 0},
    {"link2_only", true, true, false, true, 0},
    {"neither", true, true, false, false, 0},
    {"link2_down_asked", true, false, false, true, kQRX4ErrLink2Inactive},
    {"link1_down_asked", false, true, true, false, kQRX4ErrLinkInactive},
    {"link1_down_not_asked", false, true, false, true, 0},
    {"link2_down_not_asked", true, false, true, false, 0},
};

class TransmitEnable : public TransmitTest, public ::testing::WithParamInterface<EnableCase> {};

TEST_P(TransmitEnable, SwitchesLinksPushesSdpAndRunsTheEncoder) {
    const EnableCase& c = GetParam();
    // Both links are sending before the change, so a case that drops a link has to turn off
    // something that was really on.
    Apply(0, Video(10), true, true);
    SetLinkUp(0, c.link1Up);
    SetLinkUp(1, c.link2Up);
    const uint64_t mark = SimLogCount();
    const uint64_t commands = SimCommandCount();
    const bool ok = settings->WriteTransmitEnable(0, c.enable1, c.enable2);
    // A refusal must come before the first write and before the push, so the stream keeps running
    // as it was and its SDP still matches.
    if (c.error) {
        EXPECT_FALSE(ok);
        EXPECT_EQ(c.error, settings->GetLastError());
        EXPECT_TRUE(WritesSince(mark).empty());
        EXPECT_EQ(commands, SimCommandCount()) << "no SDP pushed";
        return;
    }
    ASSERT_TRUE(ok) << settings->GetLastError();
    const bool want[2] = {c.enable1, c.enable2};
    const uint32_t ownHost[2] = {0xC0A8010A, 0xC0A8020A};
    for (uint32_t l = 0; l < 2; ++l) {
        SCOPED_TRACE("link " + std::to_string(l + 1));
        EXPECT_EQ(want[l] ? 1u : 0u, SimPeekBanked(kVideoBlock[l] + 0x20, 0));
        EXPECT_EQ(2u, SimPeekBanked(kVideoBlock[l], 0));
        if (want[l]) {
            EXPECT_EQ(ownHost[l], SimPeekBanked(kVideoBlock[l] + 0x26, 0));
        }
    }
    EXPECT_EQ((c.enable1 ? 0x1u : 0u) | (c.enable2 ? 0x10000u : 0u), SimPeek(kLinkEnableVideo));
    // The encoder is stopped with 0, then brought up through 0x80 to 0x81. With no link left it
    // gets the stop alone.
    const std::vector<uint32_t> wantControl =
        c.enable1 || c.enable2 ? std::vector<uint32_t>{0, 0x80, 0x81} : std::vector<uint32_t>{0};
    EXPECT_EQ(wantControl, WritesTo(kVideoEncoder0, mark));
    const std::string sdp = SimPushedSdp("txvideo1.sdp");
    // With both links off an SDP is still pushed, but without a media section.
    EXPECT_EQ(c.enable1 || c.enable2, sdp.find("m=video") != std::string::npos) << sdp;
}

INSTANTIATE_TEST_SUITE_P(St2110, TransmitEnable, ::testing::ValuesIn(kEnables),
                         [](const auto& tc) { return std::string(tc.param.name); });

TEST_F(St2110Transmit, AudioEncoderStopsWhenBothLinksGoOff) {
    Apply(5, Audio(2), false, true);
    const uint64_t mark = SimLogCount();
    ASSERT_TRUE(settings->WriteTransmitEnable(5, false, false));
    // Exactly one write is expected, the stop; a restart would add more. Stream 5 is audio channel
    // 1, hence the offset 0x400 and bank 1.
    EXPECT_EQ(std::vector<uint32_t>{0}, WritesTo(kAudioEncoder0 + 0x400, mark));
    EXPECT_EQ(0u, SimPeek(kLinkEnableOther));
    EXPECT_EQ(0u, SimPeekBanked(kOtherBlock[1] + 0x20, 1));
}

struct MacCase {
    const char* name;
    uint32_t link;
    const char* destination;
    // The first two bytes of the hardware address are in high and the last four in low.
    uint32_t high, low;
    size_t commands;  // microcontroller commands the resolution takes
};
const MacCase kMacs[] = {
    {"multicast", 0, "239.129.2.3", 0x0100, 0x5E010203, 0},
    {"multicast_top_bit_of_second_octet_dropped", 1, "224.255.0.1", 0x0100, 0x5E7F0001, 0},
    {"unicast_in_subnet_pending_first", 0, "192.168.1.77", 0x0200, 0x0001004D, 4},
    {"unicast_elsewhere_through_link1_gateway", 0, "10.1.2.3", 0x0200, 0x00010001, 2},
    {"unicast_elsewhere_through_link2_gateway", 1, "192.168.1.77", 0x0200, 0x00020001, 2},
};

class TransmitMac : public TransmitTest, public ::testing::WithParamInterface<MacCase> {};

TEST_P(TransmitMac, DestinationHardwareAddress) {
    const MacCase& c = GetParam();
    uint32_t high = 0, low = 0;
    ASSERT_TRUE(settings->ResolveDestinationMac(c.link, 4, c.destination, high, low)) << settings->GetLastError();
    EXPECT_EQ(c.high, high);
    EXPECT_EQ(c.low, low);
    // Compares the length of the whole command log, so the stream must not be written before this
    // point.
    EXPECT_EQ(c.commands, SimCommandLog().size());

    // The same address lands in the link's network block.
    QRX4TransmitStreamSettings tx = Audio(2);
    tx.remoteIP[c.link] = c.destination;
    // The other link gets a multicast address, which needs no resolution and so cannot make the
    // write fail.
    tx.remoteIP[1 - c.link] = "239.0.0.1";
    ASSERT_TRUE(settings->WriteTransmitStream(4, tx)) << settings->GetLastError();
    EXPECT_EQ(c.low, SimPeekBanked(kOtherBlock[c.link] + 0x21, 0));
    EXPECT_EQ(c.high, SimPeekBanked(kOtherBlock[c.link] + 0x22, 0));
    EXPECT_EQ(2u, SimPeekBanked(kOtherBlock[c.link], 0));
}

INSTANTIATE_TEST_SUITE_P(St2110, TransmitMac, ::testing::ValuesIn(kMacs),
                         [](const auto& tc) { return std::string(tc.param.name); });

// An unresolved destination once reported success and left the stream sending to a stale address.
TEST_F(St2110Transmit, UnresolvedDestinationStopsTheStreamAndFails) {
    Apply(0, Video(10), true, true);
    // Confirms that the earlier SDP had a media section, so the one checked at the end must come
    // from the failed write.
    ASSERT_NE(std::string::npos, SimPushedSdp("txvideo1.sdp").find("m=video"));
    QRX4TransmitStreamSettings tx = Video(10);
    tx.remoteIP[0] = "192.168.1.99";  // in the subnet, unknown to the microcontroller
    const uint64_t mark = SimLogCount();
    EXPECT_FALSE(settings->WriteTransmitStream(0, tx));
    EXPECT_EQ(kQRX4ErrMacNotResolved, settings->GetLastError());
    // Both links are switched off, although only link 1's destination could not be resolved.
    EXPECT_EQ(0u, SimPeekBanked(kVideoBlock[0] + 0x20, 0));
    EXPECT_EQ(0u, SimPeekBanked(kVideoBlock[1] + 0x20, 0));
    EXPECT_EQ(0u, SimPeek(kLinkEnableVideo));
    const std::vector<uint32_t> control = WritesTo(kVideoEncoder0, mark);
    ASSERT_FALSE(control.empty());
    EXPECT_EQ(0u, control.back());
    // The origin is link 2's address, as in any SDP of a video stream with both links off.
    EXPECT_EQ("v=0\no=- 12345 0 IN IP4 192.168.2.10\ns=VYX OvraIP 2110\nt=0 0\n", SimPushedSdp("txvideo1.sdp"));
    // The rest of the stream is still written.
    EXPECT_EQ(4u, SimPeek(kVideoEncoder0 + 0xA));
}

// Status reads of a block since a mark of the card's access log: how many,
// and how many found it busy.
struct StatusReads {
    size_t reads = 0, busy = 0;
};
// The status register is the one after the block's base, and bit 1 means busy. The mark has to
// come from QRX4SimRegisterFile::LogCount(0), since that log is walked here. Reads are not told
// apart by bank.
StatusReads StatusReadsOf(uint32_t block, uint64_t mark) {
    StatusReads out;
    for (const QRX4SimRegisterFile::Access& a : QRX4SimRegisterFile::LogSince(mark, 0))
        if (a.kind == QRX4SimRegisterFile::kRead && a.reg == block + 1) {
            ++out.reads;
            out.busy += (a.value & 2) ? 1 : 0;
        }
    return out;
}

// Each halt reads the block's status once, and once more after a 10 ms step
// when the block was sending and drains; a block that sent nothing costs no
// step.
TEST_F(St2110Transmit, HaltStepsOnlyForABlockThatWasSending) {
    Apply(0, Video(10), true, false);
    const uint64_t mark = QRX4SimRegisterFile::LogCount(0);
    Apply(0, Video(10), true, true);  // three halts of each link's block
    StatusReads link1 = StatusReadsOf(kVideoBlock[0], mark), link2 = StatusReadsOf(kVideoBlock[1], mark);
    // Link 1 was sending, so its first halt finds it busy and reads again, and the other two read
    // once: 2 + 1 + 1 = 4. Link 2 was idle in all three.
    EXPECT_EQ(4u, link1.reads);
    EXPECT_EQ(1u, link1.busy);
    EXPECT_EQ(3u, link2.reads);
    EXPECT_EQ(0u, link2.busy);
    const uint64_t again = QRX4SimRegisterFile::LogCount(0);
    Apply(0, Video(10), false, false);  // both were sending
    link1 = StatusReadsOf(kVideoBlock[0], again);
    link2 = StatusReadsOf(kVideoBlock[1], again);
    EXPECT_EQ(4u, link1.reads);
    EXPECT_EQ(1u, link1.busy);
    EXPECT_EQ(4u, link2.reads);
    EXPECT_EQ(1u, link2.busy);
}

TEST_F(St2110Transmit, LinkThatNeverGoesIdleIsReported) {
    Apply(0, Video(10), true, false);
    // Bit 0 selects link 1's video block, which then keeps reporting busy however long the halt
    // waits.
    SimFaults([](QRX4SimFaults& f) { f.busyStuckBlocks = 1u << 0; });  // link 1's video block
    EXPECT_FALSE(settings->WriteTransmitEnable(0, true, false));
    EXPECT_EQ(kQRX4ErrTransmitBusy, settings->GetLastError());
    EXPECT_FALSE(settings->WriteTransmitStream(0, Video(10)));
    EXPECT_EQ(kQRX4ErrTransmitBusy, settings->GetLastError());
    SimFaults([](QRX4SimFaults& f) { f.busyStuckBlocks = 0; });
    // The same call works once the block goes idle, so the failure leaves no state that blocks a
    // retry.
    EXPECT_TRUE(settings->WriteTransmitEnable(0, true, false)) << settings->GetLastError();
}

// Regression: the halt's limit was counted in polls, so a status read that answered late (a
// loaded host, a slow driver) stretched the second to many: an activation then outran the
// node's bound. The limit is time: with each read 40 ms late, a second holds some 20 of them.
TEST_F(St2110Transmit, AHaltsLimitIsTimeNotACountOfPolls) {
    Apply(0, Video(10), true, false);
    SimFaults([](QRX4SimFaults& f) {
        f.busyStuckBlocks = 1u << 0;
        // Delays only reads of the status register that the halt polls; other registers answer at
        // once.
        f.hangReadReg = kVideoBlock[0] + 1;
        f.hangReadMs = 40;
    });
    const uint64_t mark = QRX4SimRegisterFile::LogCount(0);
    EXPECT_FALSE(settings->WriteTransmitEnable(0, true, false));
    EXPECT_EQ(kQRX4ErrTransmitBusy, settings->GetLastError());
    const StatusReads link1 = StatusReadsOf(kVideoBlock[0], mark);
    // Both faults are cleared before the log is judged, so a failed check does not leave them set.
    SimFaults([](QRX4SimFaults& f) {
        f.busyStuckBlocks = 0;
        f.hangReadMs = 0;
    });
    // At least two reads show that the halt did poll again and did not give up on the first busy
    // answer.
    EXPECT_GE(link1.reads, 2u);
    // Counted in polls it would be the limit's 100 and one.
    EXPECT_LT(link1.reads, 50u);
}

}  // namespace
