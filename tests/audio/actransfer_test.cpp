// AutoCirculate transfers over the simulated driver's running rings: what
// reaches frame memory and what comes back, the time codes prepared before and
// chosen after a transfer, the ancillary buffers of the ST 2110 models, the
// driver's refusals and the lines logged.
// The driver answers a transfer only on a running ring: playout puts the video at
// the start of the ring's next frame, the audio into its audio system's region at
// the top of frame memory and each anc buffer into its field region at the end of
// the frame (the field offsets' virtual registers place them); capture hands the
// next frame back with a frame stamp and the time codes a test gave it
// (QRX4SimXfer::SetCaptureTimeCode). QRX4SimXfer::SetAncLoopback loops what a
// playout crosspoint sends over IP (each field region above its monitor copy)
// into a capture crosspoint of the same card: a byte-packet list goes out as RTP
// with the VPID and ATC packets added and comes back as byte packets, with the
// frame stamp's time codes and the SDI input VPID set. The loop runs again as
// audio_tests.ACTransferLoop (anc).

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "tests/audio/audiofixture.h"
#include "vyxanc/src/ancillarydata.h"
#include "vyxanc/src/ancillarylist.h"
#include "vyxqrx4/src/driver/records/qrx4autocirculatecommand.h"
#include "vyxqrx4/src/driver/records/qrx4autocirculatetransfermessage.h"
#include "vyxqrx4/src/linux/sim/qrx4simxfer.h"
#include "vyxqrx4/src/registers/qrx4registertables.h"

namespace {

typedef QRX4SimXfer Xfer;

const uint32_t kOvraIP2110 = 0x10646706;  // ST 2110 without monitor regions
const uint32_t kFrameBytes = QRX4SimTransfers::kFrameBytes;
const uint32_t kIn1 = 2, kOut1 = 0, kIn2 = 3;
const uint32_t kVRegMonAncField1Offset = 10389, kVRegMonAncField2Offset = 10390;
const uint32_t kVRegAncField1Offset = 10392, kVRegAncField2Offset = 10393;
const uint32_t kVRegInputSelect = 10020, kVRegRP188SourceSelect = 10165, kVRegEveryFrameTaskFilter = 10270;
const char* const kMethod = "CQRX4Card::AutoCirculateTransfer";

QRX4RP188Value TC(uint32_t dbb, uint32_t low, uint32_t high) {
    QRX4RP188Value v;
    v.dbb = dbb;
    v.low = low;
    v.high = high;
    return v;
}

std::vector<QRX4RP188Value> Entries(const std::vector<uint8_t>& bytes) {
    std::vector<QRX4RP188Value> out(bytes.size() / 12);
    if (!out.empty())
        std::memcpy(out.data(), bytes.data(), out.size() * 12);
    return out;
}

std::vector<uint8_t> Pattern(size_t n, uint8_t seed) {
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i)
        v[i] = uint8_t(seed + i * 7);
    return v;
}

std::vector<uint8_t> Bytes(const QRX4ByteBuffer& b) {
    const uint8_t* p = static_cast<const uint8_t*>(b.GetHostPointer());
    return p ? std::vector<uint8_t>(p, p + b.GetByteCount()) : std::vector<uint8_t>();
}

std::vector<uint8_t> FrameMemory(uint64_t at, size_t n) {
    std::vector<uint8_t> v(n);
    EXPECT_TRUE(QRX4SimDriver::Instance().Transfers().Peek(0, at, v.data(), n));
    return v;
}

class ACTransfer : public AudioTest {
protected:
    void SetUp() override {}
    void OpenModel(uint32_t deviceId) {
        OpenCard(deviceId);
        viewer.setUnit(VYX_DebugUnit_Anc2110Xmit, 1);
    }
    // A ring of frames start..end on the channel's crosspoint for its mode,
    // initialised and (unless asked otherwise) running.
    void Ring(uint32_t channel, bool capture, uint32_t start, uint32_t end, uint32_t audio = 8, bool run = true) {
        ASSERT_TRUE(card->SetMode(channel, capture ? 1 : 0));
        uint32_t crosspoint = 18;
        ASSERT_TRUE(card->GetChannelCrosspoint(channel, crosspoint));
        QRX4AutoCirculateCommand init(QRX4AutoCirculateCommand::kInit, crosspoint);
        init.lVal1 = start;
        init.lVal2 = end;
        init.lVal3 = audio;
        init.lVal4 = 1;
        ASSERT_TRUE(card->AutoCirculate(init));
        if (run) {
            ASSERT_TRUE(card->AutoCirculateStart(channel));
        }
    }
    void Offsets(uint32_t f1, uint32_t f2, uint32_t f1Mon = 0, uint32_t f2Mon = 0) {
        ASSERT_TRUE(card->WriteRegister(kVRegAncField1Offset, f1));
        ASSERT_TRUE(card->WriteRegister(kVRegAncField2Offset, f2));
        ASSERT_TRUE(card->WriteRegister(kVRegMonAncField1Offset, f1Mon));
        ASSERT_TRUE(card->WriteRegister(kVRegMonAncField2Offset, f2Mon));
    }
    std::string Line(int severity, const std::string& text) const {
        return std::to_string(severity) + " " + Prefix(kMethod) + text;
    }
    std::vector<std::string> XmitLines() const { return viewer.unitLines(lineMark, VYX_DebugUnit_Anc2110Xmit); }
};

TEST_F(ACTransfer, PlayoutFillsTheRingsFramesInTurnAndCaptureReadsThemBack) {
    OpenModel(kRelayModel);
    Offsets(0x4000, 0x1000);
    Ring(0, false, 2, 3, 0);
    const std::vector<uint8_t> video = Pattern(4096, 1), audio = Pattern(2000, 2);
    const std::vector<uint8_t> f1 = Pattern(0x3000, 3), f2 = Pattern(0x800, 4);
    std::vector<uint32_t> frames;
    for (int i = 0; i < 3; ++i) {
        QRX4AutoCirculateTransferMessage m;
        m.hostBuffer1.Set(video.data(), video.size());
        m.hostBuffer2.Set(audio.data(), audio.size());
        m.ancField1Buffer.Set(f1.data(), f1.size());
        m.ancField2Buffer.Set(f2.data(), f2.size());
        ASSERT_TRUE(card->AutoCirculateTransfer(0, m));
        EXPECT_EQ(kOut1, m.channelSpec);
        frames.push_back(Xfer::LastTransfer(0).frame);
    }
    EXPECT_EQ((std::vector<uint32_t>{2, 3, 2}), frames);
    const uint64_t end = 3ull * kFrameBytes;  // just past frame 2
    EXPECT_EQ(video, FrameMemory(2ull * kFrameBytes, video.size()));
    EXPECT_EQ(video, FrameMemory(3ull * kFrameBytes, video.size()));
    const uint64_t top = QRX4SimDriver::Instance().Transfers().MemoryBytes(0);
    EXPECT_EQ(audio, FrameMemory(top - 8 * 1024 * 1024, audio.size()));  // audio system 1 at the top
    EXPECT_EQ(f1, FrameMemory(end - 0x4000, f1.size()));
    EXPECT_EQ(f2, FrameMemory(end - 0x1000, f2.size()));

    // A capture ring on the same frames hands them back, with audio system
    // 2's samples from the capture half of its region.
    Ring(1, true, 2, 3, 1);
    const std::vector<uint8_t> samples = Pattern(1000, 8);
    ASSERT_TRUE(QRX4SimDriver::Instance().Transfers().Poke(0, top - 2 * 8 * 1024 * 1024 + 4 * 1024 * 1024,
                                                           samples.data(), samples.size()));
    std::vector<uint8_t> videoIn(video.size()), audioIn(samples.size()), f1In(0x4000, 0xEE), f2In(0x1000, 0xEE);
    QRX4AutoCirculateTransferMessage m;
    m.hostBuffer1.Set(videoIn.data(), videoIn.size());
    m.hostBuffer2.Set(audioIn.data(), audioIn.size());
    m.ancField1Buffer.Set(f1In.data(), f1In.size());
    m.ancField2Buffer.Set(f2In.data(), f2In.size());
    ASSERT_TRUE(card->AutoCirculateTransfer(1, m));
    EXPECT_EQ(kIn2, m.channelSpec);
    EXPECT_EQ(2u, m.transferStatus.frameStamp.frame);
    EXPECT_EQ(video, videoIn);
    EXPECT_EQ(samples, audioIn);
    // Only the field region's bytes come back: field 1 is 0x3000 bytes.
    EXPECT_EQ(f1, std::vector<uint8_t>(f1In.begin(), f1In.begin() + f1.size()));
    EXPECT_EQ(std::vector<uint8_t>(0x1000, 0xEE), std::vector<uint8_t>(f1In.begin() + 0x3000, f1In.end()));
    EXPECT_EQ(f2, std::vector<uint8_t>(f2In.begin(), f2In.begin() + f2.size()));
}

TEST_F(ACTransfer, LoopCarriesWhatEachRegionSendsToTheRunningCaptureRing) {
    OpenModel(kRelayModel);
    Offsets(0x4000, 0x2000, 0x3000, 0x1000);  // each field: 0x1000 sent, 0x1000 monitor copy below
    Ring(0, false, 1, 2);
    Ring(1, true, 5, 6, 8, false);
    Xfer::SetAncLoopback(0, kOut1, kIn2);
    const std::vector<uint8_t> f1 = Pattern(0x2000, 5), f2 = Pattern(0x2000, 6);
    auto play = [&]() {
        QRX4AutoCirculateTransferMessage m;
        m.ancField1Buffer.Set(f1.data(), f1.size());
        m.ancField2Buffer.Set(f2.data(), f2.size());
        ASSERT_TRUE(card->AutoCirculateTransfer(0, m));
    };
    auto capture = [&](std::vector<uint8_t>& in1, std::vector<uint8_t>& in2) {
        in1.assign(0x2000, 0xEE);
        in2.assign(0x2000, 0xEE);
        QRX4AutoCirculateTransferMessage m;
        m.ancField1Buffer.Set(in1.data(), in1.size());
        m.ancField2Buffer.Set(in2.data(), in2.size());
        ASSERT_TRUE(card->AutoCirculateTransfer(1, m));
    };
    play();  // the capture ring does not run yet: nothing arrives
    ASSERT_TRUE(card->AutoCirculateStart(1));
    std::vector<uint8_t> in1, in2;
    capture(in1, in2);
    EXPECT_EQ(std::vector<uint8_t>(0x2000, 0), in1);
    play();
    play();  // lands in the capture ring's next frame, over the one before
    capture(in1, in2);
    const std::vector<uint8_t> zeros(0x1000, 0);
    EXPECT_EQ(std::vector<uint8_t>(f1.begin(), f1.begin() + 0x1000), std::vector<uint8_t>(in1.begin(), in1.begin() + 0x1000));
    EXPECT_EQ(zeros, std::vector<uint8_t>(in1.begin() + 0x1000, in1.end()));
    EXPECT_EQ(std::vector<uint8_t>(f2.begin(), f2.begin() + 0x1000), std::vector<uint8_t>(in2.begin(), in2.begin() + 0x1000));
    EXPECT_EQ(zeros, std::vector<uint8_t>(in2.begin() + 0x1000, in2.end()));
    EXPECT_EQ(6u, Xfer::LastTransfer(0).frame);
}

TEST_F(ACTransfer, SuccessAndRefusalAreLogged) {
    OpenModel(kRelayModel);
    Ring(0, false, 1, 2, 8, false);
    QRX4AutoCirculateTransferMessage m;
    Mark();
    EXPECT_FALSE(card->AutoCirculateTransfer(0, m));  // initialised, not running
    EXPECT_EQ(std::vector<std::string>{Line(3, "Transfer failed on Ch1")}, Lines());
    ASSERT_TRUE(card->AutoCirculateStart(0));
    Mark();
    EXPECT_TRUE(card->AutoCirculateTransfer(0, m));
    EXPECT_EQ(std::vector<std::string>{Line(7, "Transfer successful for Ch1")}, Lines());
    EXPECT_EQ(1u, Xfer::TransferCount(0));
}

TEST_F(ACTransfer, ArgumentAndModeFailuresSendNothingAndLogNothing) {
    OpenModel(kRelayModel);
    Ring(0, false, 1, 2);
    struct Case {
        const char* name;
        uint32_t channel;
        bool modeFails;
    };
    const Case cases[] = {{"channel_8", 8, false}, {"mode_unreadable", 0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.modeFails)
            Fail(RegFile::kRead, kQRX4ChannelControlRegs[0], 0, 1);
        Mark();
        QRX4AutoCirculateTransferMessage m;
        EXPECT_FALSE(card->AutoCirculateTransfer(c.channel, m));
        EXPECT_TRUE(Lines().empty());
        EXPECT_EQ(0u, Xfer::TransferCount(0));
        EXPECT_EQ(18u, m.channelSpec);
    }
    CQRX4Card closed;
    QRX4AutoCirculateTransferMessage m;
    EXPECT_FALSE(closed.AutoCirculateTransfer(0, m));
}

TEST_F(ACTransfer, DriverRefusesBuffersItCannotPlace) {
    OpenModel(kRelayModel);
    Ring(0, false, 1, 2, 0);
    struct Case {
        const char* name;
        uint32_t videoBytes, audioBytes;
    };
    const Case cases[] = {{"video_beyond_a_frame", kFrameBytes + 4, 0},
                          {"audio_beyond_its_half_region", 0, (4u << 20) + 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> video(c.videoBytes), audio(c.audioBytes);
        QRX4AutoCirculateTransferMessage m;
        m.hostBuffer1.Set(video.data(), video.size());
        m.hostBuffer2.Set(audio.data(), audio.size());
        EXPECT_FALSE(card->AutoCirculateTransfer(0, m));
    }
    EXPECT_EQ(0u, Xfer::TransferCount(0));
}

TEST_F(ACTransfer, CaptureEntriesTheDriverLeavesReadInvalid) {
    OpenModel(kRelayModel);
    Ring(0, true, 1, 2);
    Xfer::SetCaptureTimeCode(0, kIn1, 5, Xfer::TimeCode{1, 0x01020304, 0x05060708});
    QRX4AutoCirculateTransferMessage m;  // its stamp's entries start all zero
    ASSERT_TRUE(card->AutoCirculateTransfer(0, m));
    std::vector<QRX4RP188Value> entries;
    ASSERT_TRUE(m.transferStatus.frameStamp.GetInputTimeCodes(entries));
    ASSERT_EQ(27u, entries.size());
    for (uint32_t i = 0; i < entries.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(i == 5 ? TC(1, 0x01020304, 0x05060708) : QRX4RP188Value::Invalid(), entries[i]);
    }
}

struct SpreadCase {
    const char* name;
    bool progressive;
    QRX4RP188Value outputTimeCode;
    QRX4RP188Value entry0;  // of the caller's array, whose other entries are 0xAA bytes
    QRX4RP188Value want;    // spread value; invalid: the array goes out as the caller left it
};

const QRX4RP188Value kTC = TC(0x11, 0x22, 0x33);
const QRX4RP188Value kEntry0 = TC(0x44, 0x55, 0x66);
const SpreadCase kSpreads[] = {
    {"progressive", true, kTC, QRX4RP188Value::Invalid(), kTC},
    {"interlaced", false, kTC, QRX4RP188Value::Invalid(), kTC},
    {"output_code_wins_over_entry_0", false, kTC, kEntry0, kTC},
    {"entry_0_when_no_output_code", true, QRX4RP188Value::Invalid(), kEntry0, kEntry0},
    {"neither_valid", false, QRX4RP188Value::Invalid(), QRX4RP188Value::Invalid(), QRX4RP188Value::Invalid()},
};

class ACTransferSpread : public ACTransfer, public ::testing::WithParamInterface<SpreadCase> {};

TEST_P(ACTransferSpread, OutputTimeCodesGoOutSpreadOverTheArray) {
    const SpreadCase& c = GetParam();
    OpenModel(kRelayModel);
    ASSERT_TRUE(card->SetStandard(c.progressive ? QRX4_STANDARD_1080p : QRX4_STANDARD_1080, 0));
    Ring(0, false, 1, 2);
    QRX4AutoCirculateTransferMessage m;
    m.outputTimeCode = c.outputTimeCode;
    std::memset(m.acOutputTimeCodes.GetHostPointer(), 0xAA, m.acOutputTimeCodes.GetByteCount());
    std::memcpy(m.acOutputTimeCodes.GetHostPointer(), &c.entry0, 12);
    const std::vector<uint8_t> before = Bytes(m.acOutputTimeCodes);
    ASSERT_TRUE(card->AutoCirculateTransfer(0, m));
    const std::vector<uint8_t> sent = Xfer::LastTransfer(0).outputTimeCodes;
    if (!c.want.IsValid()) {
        EXPECT_EQ(before, sent);
        return;
    }
    const std::vector<QRX4RP188Value> entries = Entries(sent);
    ASSERT_EQ(27u, entries.size());
    for (uint32_t i = 0; i < entries.size(); ++i) {
        SCOPED_TRACE(i);
        const bool secondField = i >= 19 && i <= 26;
        EXPECT_EQ(secondField && c.progressive ? QRX4RP188Value::Invalid() : c.want, entries[i]);
    }
}

INSTANTIATE_TEST_SUITE_P(Spread, ACTransferSpread, ::testing::ValuesIn(kSpreads),
                         [](const ::testing::TestParamInfo<SpreadCase>& p) { return p.param.name; });

struct DefaultCase {
    const char* name;
    uint32_t inputSelect;
    int source;        // -1: the source register cannot be read
    uint32_t index;    // the entry that becomes entry 0
    uint32_t ltcLow;   // LTC1's low word (its high word is 0x10)
    bool ltcBit;       // bit 17 of its DBB set on the way
};

const DefaultCase kDefaults[] = {
    {"input1_vitc", 0, 1, 1, 0x100, false},
    {"input1_vitc2", 0, 2, 19, 0x100, false},
    {"input2_vitc", 1, 1, 2, 0x100, false},
    {"input2_vitc2", 1, 2, 20, 0x100, false},
    {"input1_other_source_ltc", 0, 9, 5, 0x100, false},
    {"input2_other_source_ltc", 1, 9, 6, 0x100, false},
    {"source_unreadable", 1, -1, 6, 0x100, false},
    {"analog_ltc_marked", 1, 254, 7, 0x100, true},
    {"analog_ltc_with_zero_word", 0, 254, 7, 0, false},
    {"analog_ltc_with_all_ones_word", 0, 254, 7, 0xFFFFFFFF, false},
};

class ACTransferDefault : public ACTransfer, public ::testing::WithParamInterface<DefaultCase> {};

TEST_P(ACTransferDefault, TaskMode1TakesEntry0FromTheSelectedSource) {
    const DefaultCase& c = GetParam();
    OpenModel(kRelayModel);
    ASSERT_TRUE(card->WriteRegister(kVRegEveryFrameTaskFilter, 1));
    ASSERT_TRUE(card->WriteRegister(kVRegInputSelect, c.inputSelect));
    ASSERT_TRUE(card->WriteRegister(kVRegRP188SourceSelect, uint32_t(c.source)));
    if (c.source < 0)
        Fail(RegFile::kRead, kVRegRP188SourceSelect, 0, 1);
    Ring(0, true, 1, 2);
    for (uint32_t i = 1; i < 27; ++i)
        Xfer::SetCaptureTimeCode(0, kIn1, i, Xfer::TimeCode{0x100 + i, i == 7 ? c.ltcLow : 0x200 + i, 0x10});
    QRX4AutoCirculateTransferMessage m;
    ASSERT_TRUE(card->AutoCirculateTransfer(0, m));
    QRX4RP188Value chosen, want;
    ASSERT_TRUE(m.GetFrameStampTimeCode(chosen, 0));
    ASSERT_TRUE(m.GetFrameStampTimeCode(want, c.index));
    if (c.ltcBit)
        want.dbb |= 0x20000;
    EXPECT_EQ(want, chosen);
}

INSTANTIATE_TEST_SUITE_P(Defaults, ACTransferDefault, ::testing::ValuesIn(kDefaults),
                         [](const ::testing::TestParamInfo<DefaultCase>& p) { return p.param.name; });

TEST_F(ACTransfer, OtherTaskModesLeaveEntry0AsTheDriverGaveIt) {
    OpenModel(kRelayModel);
    ASSERT_TRUE(card->WriteRegister(kVRegEveryFrameTaskFilter, 0));
    ASSERT_TRUE(card->WriteRegister(kVRegRP188SourceSelect, 1));
    Ring(0, true, 1, 2);
    Xfer::SetCaptureTimeCode(0, kIn1, 1, Xfer::TimeCode{1, 2, 3});
    QRX4AutoCirculateTransferMessage m;
    ASSERT_TRUE(card->AutoCirculateTransfer(0, m));
    QRX4RP188Value v;
    ASSERT_TRUE(m.GetFrameStampTimeCode(v, 0));
    EXPECT_FALSE(v.IsValid());
}

struct LendCase {
    const char* name;
    bool capture;
    uint32_t f1, f2;
    uint32_t want1, want2;  // byte counts of the field buffers the driver sees
};

const LendCase kLends[] = {
    {"capture", true, 0x4000, 0x1000, 2048, 2048},
    {"capture_without_regions", true, 0, 0, 2048, 2048},
    {"playout_by_the_regions", false, 0x3000, 0x1000, 0x2000, 0x1000},
    {"playout_without_regions", false, 0, 0, 0, 0},
};

class ACTransferLend : public ACTransfer, public ::testing::WithParamInterface<LendCase> {};

TEST_P(ACTransferLend, St2110EmptyBuffersAreLentForTheTransferAndFreed) {
    const LendCase& c = GetParam();
    OpenModel(kOvraIP2110);
    Offsets(c.f1, c.f2);
    Ring(0, c.capture, 1, 2);
    QRX4AutoCirculateTransferMessage m;
    ASSERT_TRUE(card->AutoCirculateTransfer(0, m));
    const Xfer::Transfer t = Xfer::LastTransfer(0);
    EXPECT_EQ(c.want1, t.ancBytes[0]);
    EXPECT_EQ(c.want2, t.ancBytes[1]);
    EXPECT_EQ(0u, m.ancField1Buffer.fHostPtr);
    EXPECT_EQ(0u, m.ancField1Buffer.GetByteCount());
    EXPECT_EQ(0u, m.ancField2Buffer.fHostPtr);
    EXPECT_EQ(0u, m.ancField2Buffer.GetByteCount());
}

INSTANTIATE_TEST_SUITE_P(Lends, ACTransferLend, ::testing::ValuesIn(kLends),
                         [](const ::testing::TestParamInfo<LendCase>& p) { return p.param.name; });

TEST_F(ACTransfer, MonitorModelGrowsShortBuffersToTheirRegionsAndRestoresThem) {
    OpenModel(kEvIP);
    Offsets(0x4000, 0x2000, 0x3000, 0x1000);
    Ring(0, false, 1, 2);
    const std::vector<uint8_t> f1 = Pattern(0x100, 9), f2 = Pattern(0x3000, 10);  // f2 longer than its region
    QRX4AutoCirculateTransferMessage m;
    m.ancField1Buffer.Set(f1.data(), f1.size());
    m.ancField2Buffer.Set(f2.data(), f2.size());
    ASSERT_TRUE(card->AutoCirculateTransfer(0, m));
    const Xfer::Transfer t = Xfer::LastTransfer(0);
    ASSERT_EQ(0x2000u, t.ancBytes[0]);
    EXPECT_EQ(f1, std::vector<uint8_t>(t.anc[0].begin(), t.anc[0].begin() + f1.size()));
    EXPECT_EQ(std::vector<uint8_t>(0x2000 - f1.size(), 0), std::vector<uint8_t>(t.anc[0].begin() + f1.size(), t.anc[0].end()));
    EXPECT_EQ(0x3000u, t.ancBytes[1]);  // never cut down
    EXPECT_EQ(f1, Bytes(m.ancField1Buffer));
    EXPECT_EQ(f2, Bytes(m.ancField2Buffer));
    EXPECT_TRUE(XmitLines().empty());
}

struct DisorderCase {
    const char* name;
    uint32_t f1, f2, f1Mon, f2Mon;
    const char* text;
};

const DisorderCase kDisorders[] = {
    {"monitor_above_field_1", 0x4000, 0x2000, 0x5000, 0x1000,
     "F2Mon=00001000 F2=00002000 F1Mon=00005000 F1=00004000"},
    {"field_2_monitor_not_below", 0x4000, 0x2000, 0x3000, 0x2000,
     "F2Mon=00002000 F2=00002000 F1Mon=00003000 F1=00004000"},
    {"no_monitor_offsets", 0x4000, 0x2000, 0, 0, "F2Mon=00000000 F2=00002000 F1Mon=00000000 F1=00004000"},
    {"no_field_2_offset", 0x4000, 0, 0x3000, 0x1000, "F2Mon=00001000 F2=00000000 F1Mon=00003000 F1=00004000"},
};

class ACTransferDisorder : public ACTransfer, public ::testing::WithParamInterface<DisorderCase> {};

TEST_P(ACTransferDisorder, MonitorModelWarnsAndLendsNothing) {
    const DisorderCase& c = GetParam();
    OpenModel(kEvIP);
    Offsets(c.f1, c.f2, c.f1Mon, c.f2Mon);
    Ring(0, false, 1, 2);
    const std::vector<uint8_t> f1 = Pattern(0x100, 11);
    QRX4AutoCirculateTransferMessage m;
    m.ancField1Buffer.Set(f1.data(), f1.size());
    Mark();
    ASSERT_TRUE(card->AutoCirculateTransfer(0, m));
    EXPECT_EQ(f1.size(), Xfer::LastTransfer(0).ancBytes[0]);
    EXPECT_EQ(0u, Xfer::LastTransfer(0).ancBytes[1]);
    EXPECT_EQ(std::vector<std::string>{Line(4, std::string("EvIP 2110 playout anc rgns disordered (offsets from "
                                                           "bottom): ") + c.text)},
              XmitLines());
}

INSTANTIATE_TEST_SUITE_P(Disorders, ACTransferDisorder, ::testing::ValuesIn(kDisorders),
                         [](const ::testing::TestParamInfo<DisorderCase>& p) { return p.param.name; });

// --- The ST 2110 loop: one card plays out on channel 1, its ancillary stream
// comes back over IP to channel 2's capture ring. ---

const uint32_t kVPID1080i = 0x85C60181;
const uint32_t kReceiverStatus2 = 2048 + 8;
const uint32_t kRegSDIInVPIDA2 = 238;
const uint8_t kAfdDID = 0x41, kAfdSID = 0x05;
// 10:20:30:12 in RP188 registers (BCD digits, frames in the lowest).
const QRX4RP188Value kLoopTC = TC(0x12, 0x03000102, 0x01000200);

// The time digits of a value: the rate and flag bits around them are the packer's.
std::pair<uint32_t, uint32_t> Digits(const QRX4RP188Value& v) { return {v.low & 0x070F030F, v.high & 0x030F070F}; }

// An active-format packet on line 11: one the conversion passes through as it stands.
VYXAncillaryData Afd() {
    const uint8_t payload[] = {0x20, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
    VYXAncillaryData packet;
    packet.SetDataLocation(VYXAncDataLoc(VYXAncDataLink_A, VYXAncDataStream_1, VYXAncDataChannel_Y, 11, 0xFFD));
    packet.SetDID(kAfdDID);
    packet.SetSID(kAfdSID);
    packet.SetPayloadData(payload, sizeof payload);
    packet.SetChecksum(packet.Calculate8BitChecksum());
    return packet;
}

// That packet alone, in the byte-packet form a client hands over.
std::vector<uint8_t> AfdGump() {
    VYXAncillaryList list;
    const VYXAncillaryData afd = Afd();
    EXPECT_GE(list.AddAncillaryData(&afd), 0);
    std::vector<uint8_t> f1(0x800, 0);
    QRX4ByteBuffer b1(f1.data(), f1.size()), b2(0x100);
    EXPECT_GE(list.GetTransmitData(b1, b2, false, 560), 0);
    EXPECT_EQ(0xFF, f1[0]);
    return f1;
}

struct Counts {
    uint32_t packets = 0, afds = 0, vpids = 0, atcs = 0;
};

Counts CountsOf(const std::vector<uint8_t>& f1, const std::vector<uint8_t>& f2) {
    QRX4ByteBuffer b1(f1.data(), f1.size()), b2(f2.data(), f2.size());
    VYXAncillaryList list;
    EXPECT_GE(VYXAncillaryList::SetFromDeviceAncBuffers(b1, b2, list, 0), 0);
    Counts c;
    c.packets = list.CountAncillaryData();
    c.afds = list.CountAncillaryDataWithID(kAfdDID, kAfdSID);
    c.vpids = list.CountAncillaryDataWithID(0x41, 0x01);
    c.atcs = list.CountAncillaryDataWithType(VYXAncDataType(2));
    return c;
}

bool IsRTP(const std::vector<uint8_t>& bytes) {
    QRX4ByteBuffer b(bytes.data(), bytes.size());
    return VYXAncillaryData::IsRTPAncBuffer(b);
}

struct LoopCase {
    const char* name;
    uint32_t deviceId;
    uint32_t f1Mon, f2Mon;
    bool keepsGrownField2;  // a monitor model's empty buffer grows and stays with the message
};

const LoopCase kLoops[] = {
    {"ovra_ip", kOvraIP2110, 0, 0, false},
    {"ev_ip_with_monitor_regions", kEvIP, 0x3000, 0x1000, true},
};

class ACTransferLoop : public ACTransfer, public ::testing::WithParamInterface<LoopCase> {
protected:
    void SetUp() override {
        const LoopCase& c = GetParam();
        OpenModel(c.deviceId);
        Offsets(0x4000, 0x2000, c.f1Mon, c.f2Mon);
        ASSERT_TRUE(card->SetVideoFormat(QRX4_FORMAT_1080i59_94, false, 0));
        ASSERT_TRUE(card->SetSDIOutVPID(kVPID1080i, 0, 0));
        Ring(0, false, 1, 2);
        Ring(1, true, 5, 6);
        Xfer::SetAncLoopback(0, kOut1, kIn2);
        Mark();
    }
};

TEST_P(ACTransferLoop, GumpGoesOutAsRtpWithVpidAndTimeCodesAndComesBackAsGump) {
    const LoopCase& c = GetParam();
    const std::vector<uint8_t> gump = AfdGump();
    std::vector<uint8_t> f1 = gump;
    {
        QRX4AutoCirculateTransferMessage m;
        m.outputTimeCode = kLoopTC;
        m.ancField1Buffer.Set(f1.data(), f1.size());
        ASSERT_TRUE(card->AutoCirculateTransfer(0, m));
        // The client's buffers as they were; the one lent for field 2 gone.
        EXPECT_EQ(gump, f1);
        EXPECT_EQ(gump, Bytes(m.ancField1Buffer));
        EXPECT_EQ(c.keepsGrownField2 ? 0x2000u : 0u, m.ancField2Buffer.GetByteCount());
        EXPECT_EQ(c.keepsGrownField2, m.ancField2Buffer.IsAllocated());

        // What the card was handed: RTP, with the client's packet, two VPID packets
        // (lines 10 and 572) and ATC for VITC1, LTC and VITC2.
        const Xfer::Transfer sent = Xfer::LastTransfer(0);
        EXPECT_TRUE(IsRTP(sent.anc[0]));
        EXPECT_TRUE(IsRTP(sent.anc[1]));
        const Counts out = CountsOf(sent.anc[0], sent.anc[1]);
        EXPECT_EQ(1u, out.afds);
        EXPECT_EQ(2u, out.vpids);
        EXPECT_EQ(3u, out.atcs);
    }

    std::vector<uint8_t> in1(0x2000, 0xEE), in2(0x2000, 0xEE);
    QRX4AutoCirculateTransferMessage m;
    m.ancField1Buffer.Set(in1.data(), in1.size());
    m.ancField2Buffer.Set(in2.data(), in2.size());
    ASSERT_TRUE(card->AutoCirculateTransfer(1, m));
    EXPECT_TRUE(IsRTP(Xfer::LastTransfer(0).anc[0]));  // as the card delivered it
    ASSERT_EQ(0xFF, in1[0]);  // the client reads the byte-packet form
    const Counts back = CountsOf(in1, in2);
    EXPECT_EQ(1u, back.afds);
    EXPECT_EQ(2u, back.vpids);

    // Channel 2's frame-stamp entries hold the time code, the rest stay invalid.
    for (uint32_t i = 0; i < 27; ++i) {
        SCOPED_TRACE(i);
        QRX4RP188Value v;
        ASSERT_TRUE(m.GetFrameStampTimeCode(v, i));
        if (i == QRX4_TCINDEX_SDI2 || i == QRX4_TCINDEX_SDI2_LTC || i == QRX4_TCINDEX_SDI2_2)
            EXPECT_EQ(Digits(kLoopTC), Digits(v));
        else
            EXPECT_FALSE(v.IsValid());
    }
    uint32_t vpidA = 0;
    ASSERT_TRUE(card->ReadRegister(kRegSDIInVPIDA2, vpidA));
    EXPECT_EQ(__builtin_bswap32(kVPID1080i), vpidA);  // the IP cards keep input words byte-swapped
    uint32_t status = 0;
    ASSERT_TRUE(card->ReadRegister(kReceiverStatus2, status));
    EXPECT_EQ(0x100000u, status & 0x300000);  // link A valid, link B not
}

TEST_P(ACTransferLoop, RefusedPlayoutStillGivesTheClientItsBytesBack) {
    // The conversion rewrites the client's own memory; a frame the driver
    // refused left it holding the card's RTP form.
    ASSERT_TRUE(card->AutoCirculateStop(0));
    const std::vector<uint8_t> gump = AfdGump();
    std::vector<uint8_t> f1 = gump, f2(0x2000, 0);
    QRX4AutoCirculateTransferMessage m;
    m.outputTimeCode = kLoopTC;
    m.ancField1Buffer.Set(f1.data(), f1.size());
    m.ancField2Buffer.Set(f2.data(), f2.size());
    EXPECT_FALSE(card->AutoCirculateTransfer(0, m));
    EXPECT_EQ(gump, f1);
    EXPECT_EQ(std::vector<uint8_t>(0x2000, 0), f2);
    EXPECT_EQ(gump, Bytes(m.ancField1Buffer));
}

INSTANTIATE_TEST_SUITE_P(Loops, ACTransferLoop, ::testing::ValuesIn(kLoops),
                         [](const ::testing::TestParamInfo<LoopCase>& p) { return p.param.name; });

}  // namespace
