/*
 * Tests the receive side of the ST 2110 settings object, along with its records, link addresses,
 * PTP and LLDP access, against a simulated card. Most tests take a mark in the card's access log,
 * make one call and compare the exact register writes since then, so the order of writes is
 * checked as well as the values. A receiver is set up in two steps: WriteReceiveStream disables it
 * and writes its filter, then WriteReceiveEnable sets the multicast entry and switches it on.
 * Streams 0 to 3 are video, 4 to 7 audio and 8 to 11 ancillary, and the later tests rely on this
 * split.
 */
#include "vyxqrx4/src/st2110/qrx4st2110settings.h"

#include <gtest/gtest.h>

#include "tests/st2110/st2110fixture.h"
#include "vyxqrx4/src/st2110/qrx4st2110errors.h"

namespace {

class St2110Settings : public IpCardTest {
protected:
    void SetUp() override {
        IpCardTest::SetUp();
        settings.reset(new CQRX4St2110Settings(card.get()));
    }
    void UseDevice(const std::string& deviceId) {
        // The settings object was built from the raw card pointer, so it is dropped before the
        // card is configured anew and then rebuilt from the current pointer.
        settings.reset();
        Configure("\"deviceId\": \"" + deviceId + "\", " + IpCardFields());
        settings.reset(new CQRX4St2110Settings(card.get()));
    }
    std::unique_ptr<CQRX4St2110Settings> settings;
};

TEST(St2110Records, ResetGivesTheDefaults) {
    QRX4ReceiveStreamSettings rx;
    rx.matchFlags = 7;
    rx.sourceIP = "1.2.3.4";
    rx.ssrc = 5;
    rx.extraWord = 9;
    rx.numAudioChannels = 16;
    rx.audioPktInterval = 0;
    rx.Reset();
    EXPECT_EQ(0u, rx.matchFlags);
    EXPECT_TRUE(rx.sourceIP.empty());
    EXPECT_TRUE(rx.destIP.empty());
    EXPECT_EQ(1000u, rx.ssrc);
    EXPECT_EQ(1, rx.extraWord);
    EXPECT_EQ(2u, rx.numAudioChannels);
    EXPECT_EQ(1u, rx.audioPktInterval);
    // One field left at a non-zero value is enough to make this sum non-zero.
    EXPECT_EQ(0u, rx.videoFormat + rx.videoSamples + rx.sourcePort + rx.destPort + rx.payloadType);

    // No Reset is called here: a newly constructed record must already hold the defaults.
    QRX4TransmitStreamSettings tx;
    EXPECT_EQ(100, tx.tos);
    EXPECT_EQ(64, tx.ttl);
    EXPECT_EQ(1000u, tx.ssrc);
    EXPECT_EQ(1, tx.audioPktInterval);
    EXPECT_EQ(0, tx.numAudioChannels);
    tx.remoteIP[1] = "239.1.1.1";
    QRX4TransmitStreamSettings copy = tx;
    copy.remoteIP[1][0] = '1';
    EXPECT_EQ("239.1.1.1", tx.remoteIP[1]);  // the copy's texts are its own
    tx.Reset();
    EXPECT_TRUE(tx.remoteIP[1].empty());

    QRX4NetworkSettings net{1, 2, 3};
    net.Reset();
    EXPECT_EQ(0u, net.ipAddress + net.subnetMask + net.gateway);
}

TEST_F(St2110Settings, LinkAddressesAreSwappedFromNetworkOrder) {
    // Links are numbered from 0, so link 1 is the second one, with 192.168.20.21. In the record
    // the first octet sits in the top byte: 192 is 0xC0, 168 is 0xA8, 20 is 0x14 and 21 is 0x15.
    QRX4NetworkSettings net;
    ASSERT_TRUE(settings->ReadNetworkSettings(1, net));
    EXPECT_EQ(0xC0A81415u, net.ipAddress);  // 192.168.20.21
    EXPECT_EQ(0xFFFFFF00u, net.subnetMask);
    EXPECT_EQ(0xC0A81401u, net.gateway);
    std::string ip, mask, gateway;
    ASSERT_TRUE(settings->ReadLinkAddressTexts(0, ip, mask, gateway));
    EXPECT_EQ("192.168.10.21", ip);
    EXPECT_EQ("255.255.255.0", mask);
    EXPECT_EQ("192.168.10.1", gateway);
}

TEST_F(St2110Settings, PtpInfoFromTheCardsPtpBlock) {
    QRX4PTPInfo info;
    ASSERT_TRUE(settings->ReadPTPInfo(info));
    const uint8_t want[16] = {0x02, 0x00, 0x5e, 0xff, 0xfe, 0x8a, 0x10, 0x00,
                              0x02, 0x00, 0x5e, 0xff, 0xfe, 0x8a, 0x10, 0x21};
    // EXPECT_EQ on two arrays would compare their addresses, so the 16 bytes go through memcmp.
    EXPECT_EQ(0, std::memcmp(want, info.clockIdentity, 16));
    EXPECT_EQ(127, info.domain);
    EXPECT_EQ(5u, info.status);
}

TEST_F(St2110Settings, LldpGoesThroughTheChannel) {
    std::string c0, p0, c1, p1;
    ASSERT_TRUE(settings->GetLLDPNeighbors(c0, p0, c1, p1));
    EXPECT_EQ("sw-b", c1);
    ASSERT_TRUE(settings->WriteLLDPSystemName("node-1/1A234567"));
    EXPECT_STREQ("node-1/1A234567", SimState()->lldpSystemName);
}

// Receive blocks of video and audio alternate: a video channel starts at 0x84400 + 0x20 * channel
// and the audio channel of the same number 0x10 higher, so stream 7 (channel 3) is at 0x84410 +
// 0x60 = 0x84470. Ancillary blocks follow from 0x84480 in steps of 0x10, and link 2 lies 0x1400
// above link 1. Decoders are 0x400 apart, and 0 means the stream has none. Ancillary channels run
// from 4 to 7, not from 0.
TEST_F(St2110Settings, StreamNumbersMapToKindsChannelsAndBlocks) {
    struct Case {
        uint32_t stream, kind, channel, rxLink1, rxLink2, decoder;
    } cases[] = {
        {0, 0, 0, 0x84400, 0x85800, 0x82000}, {3, 0, 3, 0x84460, 0x85860, 0x82C00},
        {4, 1, 0, 0x84410, 0x85810, 0x83000}, {7, 1, 3, 0x84470, 0x85870, 0x83C00},
        {8, 2, 4, 0x84480, 0x85880, 0},       {11, 2, 7, 0x844B0, 0x858B0, 0},
        {12, 3, 0, 0x84400, 0x85800, 0},      {13, 4, 0, 0x84400, 0x85800, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("stream " + std::to_string(c.stream));
        EXPECT_EQ(c.kind, uint32_t(CQRX4St2110Settings::StreamKind(c.stream)));
        EXPECT_EQ(c.channel, CQRX4St2110Settings::StreamChannel(c.stream));
        // Streams 12 and 13 have no receive block of their own, so their two address columns are
        // not compared.
        if (c.kind < 3) {
            EXPECT_EQ(c.rxLink1, CQRX4St2110Settings::ReceiveRegisterBase(0, c.stream));
            EXPECT_EQ(c.rxLink2, CQRX4St2110Settings::ReceiveRegisterBase(1, c.stream));
        }
        EXPECT_EQ(c.decoder, CQRX4St2110Settings::ReceiveDecoderBase(c.stream));
    }
}

// The rate sits above the low byte and counts frames, not fields, so 1080i50 and 1080p25 both have
// 5 there. Segmented frames add the top bit: 0x0500 becomes 0x8500.
TEST_F(St2110Settings, FormatWords) {
    struct Case {
        uint32_t format, word;
    } cases[] = {
        {1, 0x0500},   // 1080i50: rate 5, geometry 0, standard 0
        {28, 0x8500},  // 1080sf25: the same, segmented
        {10, 0x0504},  // 1080p25: standard 1080p
        {17, 0x0811},  // 720p50
        {32, 0x0422},  // 525i59.94: frame rate 29.97
        {14, 0x26A6},  // 2Kp24: 2048 x 1080
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("format " + std::to_string(c.format));
        EXPECT_EQ(c.word, CQRX4St2110Settings::VideoFormatWord(c.format));
    }
    uint64_t mark = SimLogCount();
    // The last argument picks the register set: true for receive, with the word at 0x85408 +
    // stream and the format at 0x4392C + stream, and false for transmit, with both bases four
    // higher. Stream 2 thus gives 0x8540A and 0x4392E.
    settings->WriteVideoFormatRegisters(2, 28, true);
    std::vector<RegAccess> want = {{true, 0x8540A, 0x8500}, {true, 0x4392E, 28}};
    EXPECT_EQ(want, WritesSince(mark));
    mark = SimLogCount();
    settings->WriteVideoFormatRegisters(3, 1, false);
    want = {{true, 0x8540F, 0x0500}, {true, 0x43933, 1}};
    EXPECT_EQ(want, WritesSince(mark));
    mark = SimLogCount();
    settings->WriteVideoFormatRegisters(4, 1, true);  // not a video stream
    EXPECT_TRUE(WritesSince(mark).empty());
}

QRX4ReceiveStreamSettings Receiver(const std::string& dest) {
    QRX4ReceiveStreamSettings rx;
    rx.sourceIP = "192.168.20.5";
    rx.destIP = dest;
    rx.sourcePort = 5000;
    rx.destPort = 5004;
    rx.ssrc = 0x1234;
    rx.payloadType = 96;
    rx.matchFlags = 0x16;
    rx.videoFormat = 1;
    rx.numAudioChannels = 8;
    rx.audioPktInterval = 1;
    return rx;
}

std::vector<RegAccess> FilterWrites(uint32_t base) {
    return {{true, base + 2, 0xC0A81405}, {true, base + 3, 0xEF010203}, {true, base + 4, 5000},
            {true, base + 5, 5004},       {true, base + 7, 0x1234},     {true, base + 6, 96},
            {true, base + 8, 0x16}};
}

struct WriteOrderCase {
    const char* name;
    uint32_t link, stream;
    std::vector<RegAccess> want;
};
std::vector<RegAccess> Concat(std::vector<RegAccess> a, const std::vector<RegAccess>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
// The audio word is 48 << 8 | 8 = 0x3008, and the audio decoder is already set to 1 before the
// filter is written. The receive block itself stays at 0 in all three cases.
const WriteOrderCase kWriteOrder[] = {
    // Disabled first; the decoder reset pulse; the format word, then the format.
    {"video_stream_1_link_1", 0, 1,
     Concat({{true, 0x84420, 0}, {true, 0x82400, 0}, {true, 0x40003, 2}, {true, 0x40003, 0},
             {true, 0x85409, 0x500}, {true, 0x4392D, 1}},
            FilterWrites(0x84420))},
    // Interleaved audio blocks (+16); the audio word: channels | 48 samples << 8.
    {"audio_stream_5_link_2", 1, 5,
     Concat({{true, 0x85830, 0}, {true, 0x83400, 0}, {true, 0x83400, 0}, {true, 0x83401, 0x3008},
             {true, 0x83400, 1}},
            FilterWrites(0x85830))},
    // Ancillary streams sit after the video and audio blocks; no decoder.
    {"anc_stream_9_link_1", 0, 9, Concat({{true, 0x84490, 0}}, FilterWrites(0x84490))},
};
class ReceiveWriteOrder : public St2110Settings, public ::testing::WithParamInterface<WriteOrderCase> {};
TEST_P(ReceiveWriteOrder, ExactRegisterWrites) {
    const uint64_t mark = SimLogCount();
    ASSERT_TRUE(settings->WriteReceiveStream(GetParam().link, GetParam().stream, Receiver("239.1.2.3")));
    EXPECT_EQ(GetParam().want, WritesSince(mark));
    // Starts as true, so the check fails if the call leaves it untouched. For the audio case it
    // also shows that a running decoder does not count as an enabled receiver.
    bool enabled = true;
    ASSERT_TRUE(settings->ReadReceiveEnable(GetParam().link, GetParam().stream, enabled));
    EXPECT_FALSE(enabled);  // left for the caller to enable
}
// The case name becomes part of the test name, so it must be unique and may hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(St2110, ReceiveWriteOrder, ::testing::ValuesIn(kWriteOrder),
                         [](const auto& tc) { return std::string(tc.param.name); });

TEST_F(St2110Settings, ReceiveStreamReadsBackWhatWasWritten) {
    // One stream of each kind, video, audio and ancillary.
    for (uint32_t stream : {2u, 6u, 10u}) {
        SCOPED_TRACE("stream " + std::to_string(stream));
        QRX4ReceiveStreamSettings in = Receiver("192.168.10.21");
        // 0xE0 | 100 is 0xE4; without its top bit that is 0x64, so 100 comes back.
        in.payloadType = 0xE0 | 100;  // the card keeps seven bits
        in.audioPktInterval = 0;
        in.numAudioChannels = 4;
        ASSERT_TRUE(settings->WriteReceiveStream(1, stream, in));
        QRX4ReceiveStreamSettings out;
        ASSERT_TRUE(settings->ReadReceiveStream(1, stream, out));
        EXPECT_EQ("192.168.20.5", out.sourceIP);
        EXPECT_EQ("192.168.10.21", out.destIP);
        EXPECT_EQ(5000u, out.sourcePort);
        EXPECT_EQ(5004u, out.destPort);
        EXPECT_EQ(0x1234u, out.ssrc);
        EXPECT_EQ(100, out.payloadType);
        EXPECT_EQ(0x16u, out.matchFlags);
        // Fields that do not belong to the stream's kind come back as the record's defaults, not
        // as written: the ancillary stream was given 4 channels and reads 2.
        EXPECT_EQ(stream == 2 ? 1u : 0u, out.videoFormat);
        EXPECT_EQ(stream == 6 ? 4u : 2u, out.numAudioChannels);
        EXPECT_EQ(stream == 6 ? 0u : 1u, out.audioPktInterval);
    }
    SimPoke(0x83001, 0x3002);  // stream 4: 48 samples
    QRX4ReceiveStreamSettings out;
    ASSERT_TRUE(settings->ReadReceiveStream(0, 4, out));
    EXPECT_EQ(1u, out.audioPktInterval);
    EXPECT_EQ(2u, out.numAudioChannels);
}

TEST_F(St2110Settings, EnablingAMulticastReceiverSetsItsEntry) {
    ASSERT_TRUE(settings->WriteReceiveStream(0, 5, Receiver("239.1.2.3")));
    const uint64_t mark = SimLogCount();
    ASSERT_TRUE(settings->WriteReceiveEnable(0, 5, true));
    // Entries are three registers long, one for each stream. The first word is written before the
    // two addresses and again after them with its final value. The decoder and the receive block
    // come last, so the entry is complete before the receiver is switched on.
    const uint32_t entry = 0x43864 + 3 * 5;
    const std::vector<RegAccess> want = {{true, entry, 0x80000000}, {true, entry + 1, 0xEF010203},
                                         {true, entry + 2, 0xC0A81405}, {true, entry, 3},
                                         {true, 0x83000 + 0x400, 1}, {true, 0x84430, 1}};
    EXPECT_EQ(want, WritesSince(mark));
    bool enabled = false;
    ASSERT_TRUE(settings->ReadReceiveEnable(0, 5, enabled));
    EXPECT_TRUE(enabled);
}

TEST_F(St2110Settings, EnablingAUnicastReceiverClearsItsEntry) {
    ASSERT_TRUE(settings->WriteReceiveStream(1, 8, Receiver("192.168.20.21")));
    const uint64_t mark = SimLogCount();
    ASSERT_TRUE(settings->WriteReceiveEnable(1, 8, true));
    // Link 2's entries follow the 12 of link 1, hence 36 registers further on. A unicast
    // destination needs no group, so both addresses and the final word are 0, and an ancillary
    // stream has no decoder to start.
    const uint32_t entry = 0x43864 + 36 + 3 * 8;
    const std::vector<RegAccess> want = {{true, entry, 0x80000000}, {true, entry + 1, 0}, {true, entry + 2, 0},
                                         {true, entry, 0}, {true, 0x85880, 1}};
    EXPECT_EQ(want, WritesSince(mark));
}

TEST_F(St2110Settings, DisablingKeepsTheEntryOnlyWhenAsked) {
    const uint32_t entry = 0x43864 + 3 * 0;
    ASSERT_TRUE(settings->WriteReceiveStream(0, 0, Receiver("239.1.2.3")));
    ASSERT_TRUE(settings->WriteReceiveEnable(0, 0, true));
    // With 1 in this register the entry survives a disable; with 0 it is withdrawn before the
    // receiver is switched off.
    SimPoke(0x4001E, 1);
    uint64_t mark = SimLogCount();
    ASSERT_TRUE(settings->WriteReceiveEnable(0, 0, false));
    std::vector<RegAccess> want = {{true, 0x84400, 0}, {true, 0x82000, 0}};
    EXPECT_EQ(want, WritesSince(mark));
    EXPECT_EQ(3u, SimPeek(entry));
    SimPoke(0x4001E, 0);
    mark = SimLogCount();
    // The stream is already off, yet the call still writes the receiver and decoder registers
    // again. The entry's two addresses are not rewritten.
    ASSERT_TRUE(settings->WriteReceiveEnable(0, 0, false));
    want = {{true, entry, 0x80000000}, {true, entry, 1}, {true, 0x84400, 0}, {true, 0x82000, 0}};
    EXPECT_EQ(want, WritesSince(mark));
}

TEST_F(St2110Settings, RefusalsAndTheirCodes) {
    QRX4ReceiveStreamSettings rx;
    bool enabled = true;
    uint64_t mark = SimLogCount();
    EXPECT_FALSE(settings->ReadReceiveStream(0, 12, rx));
    EXPECT_EQ(kQRX4ErrBadStream, settings->GetLastError());
    EXPECT_FALSE(settings->ReadReceiveEnable(0, 12, enabled));
    EXPECT_FALSE(enabled);  // cleared before the stream is refused
    EXPECT_FALSE(settings->WriteReceiveStream(0, 12, rx));
    EXPECT_FALSE(settings->WriteReceiveEnable(1, 13, true));
    EXPECT_EQ(kQRX4ErrBadStream, settings->GetLastError());
    EXPECT_TRUE(WritesSince(mark).empty());

    SimPoke(0x4001A, 0x40000000);  // link 2 down
    mark = SimLogCount();
    EXPECT_FALSE(settings->WriteReceiveStream(1, 0, Receiver("239.1.2.3")));
    EXPECT_EQ(kQRX4ErrLinkInactive, settings->GetLastError());
    EXPECT_FALSE(settings->WriteReceiveEnable(1, 0, true));
    EXPECT_EQ(kQRX4ErrLinkInactive, settings->GetLastError());
    EXPECT_TRUE(WritesSince(mark).empty());
    // Link 2 being down does not block link 1.
    EXPECT_TRUE(settings->WriteReceiveStream(0, 0, Receiver("239.1.2.3")));
}

TEST_F(St2110Settings, Rgb12ModelsHaveNoReceivers) {
    for (const char* id : {"0x10646707", "0x10710852"}) {
        SCOPED_TRACE(id);
        UseDevice(id);
        // Taken after UseDevice, so accesses made while setting up the card do not count.
        const uint64_t mark = SimLogCount();
        QRX4ReceiveStreamSettings rx;
        bool enabled = true;
        EXPECT_FALSE(settings->ReadReceiveStream(0, 0, rx));
        EXPECT_EQ(kQRX4ErrRgb12NoReceivers, settings->GetLastError());
        EXPECT_FALSE(settings->ReadReceiveEnable(0, 0, enabled));
        // Unlike the refusal of a bad stream number, which clears the flag, the refusal by model
        // comes first and leaves it alone.
        EXPECT_TRUE(enabled);  // untouched
        EXPECT_FALSE(settings->WriteReceiveStream(0, 0, Receiver("239.1.2.3")));
        EXPECT_FALSE(settings->WriteReceiveEnable(0, 0, true));
        EXPECT_EQ(kQRX4ErrRgb12NoReceivers, settings->GetLastError());
        for (const RegAccess& a : RegAccessesSince(mark))
            EXPECT_EQ(50u, a.reg) << a;  // only the device ID is asked
    }
}

}  // namespace
