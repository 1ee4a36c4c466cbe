/*
 * Tests the simulated card's controller from the raw FIFO words up to the command-line tool. The
 * frame tests write words into a zeroed card state and drain the replies, while others put command
 * text straight to Answer. The configuration tests load JSON, reset a card with it and peek at the
 * registers it should have set. Card and controller objects are thin wrappers made where needed
 * over one state block, so what one call changes is seen by the next. The last fixture lets the
 * tool and the SDK share a card through a state file.
 */
#include "vyxqrx4/src/linux/sim/qrx4simmcu.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/driver/simstatefile.h"
#include "tests/st2110/st2110fixture.h"
#include "vyxqrx4/src/linux/sim/qrx4simconfig.h"
#include "vyxqrx4/src/st2110/qrx4mcuchannel.h"
#include "vyxqrx4/src/st2110/qrx4st2110errors.h"

namespace {

// The state comes from calloc, so it has to go back through free and not delete.
struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};

// One card state of its own, driven word by word as the host would.
class SimMcuFrames : public ::testing::Test {
protected:
    void SetUp() override {
        state.reset(static_cast<QRX4SimCardState*>(std::calloc(1, sizeof(QRX4SimCardState))));
        QRX4SimCardConfig config;
        QRX4SimCard(state.get()).Reset(config, 0);
    }
    // A failed ASSERT leaves just this helper, so the test itself goes on after a refused word.
    void Write(std::initializer_list<uint32_t> words) {
        for (uint32_t w : words)
            ASSERT_EQ(0u, QRX4SimCard(state.get()).Write(0x41C00, w, 0xFFFFFFFF, 0));
    }
    // Bit 0 of 0x41C04 set means that no word is waiting, so it is read before each word is taken
    // from 0x41C02. Draining uses the words up: a second call returns only what has come since.
    std::vector<uint32_t> Replies() {
        std::vector<uint32_t> out;
        uint32_t v = 0;
        for (;;) {
            QRX4SimCard(state.get()).Read(0x41C04, 0xFFFFFFFF, 0, v);
            if (v & 1)
                return out;
            QRX4SimCard(state.get()).Read(0x41C02, 0xFFFFFFFF, 0, v);
            out.push_back(v);
        }
    }
    std::unique_ptr<QRX4SimCardState, FreeDeleter> state;
};

// "cmd=77" as two text words, first byte in bits 0-7.
const uint32_t kCmd77a = 0x3D646D63, kCmd77b = 0x00003737;
// "status=FAIL,cmd=77,error=unknown" in words.
const std::vector<uint32_t> kUnknownReply = {0x74617473, 0x463D7375, 0x2C4C4941, 0x3D646D63,
                                             0x652C3737, 0x726F7272, 0x6B6E753D, 0x6E776F6E};

TEST_F(SimMcuFrames, ReplyCarriesTheRequestsSequence) {
    Write({0xFFFFFFFF, 42, 2, kCmd77a, kCmd77b});
    // The reply is framed like the request, with its number repeated. Its text has 32 characters
    // in exactly 8 words; unlike the mailbox's requests, it gets no extra word for a NUL.
    std::vector<uint32_t> want = {0xFFFFFFFF, 42, 8};
    want.insert(want.end(), kUnknownReply.begin(), kUnknownReply.end());
    EXPECT_EQ(want, Replies());
    EXPECT_EQ(std::vector<std::string>{"cmd=77"}, QRX4SimMcu(state.get()).CommandLog());
}

TEST_F(SimMcuFrames, AssemblyRestartsOnEveryMarker) {
    // Garbage, then a frame cut short by a new marker, then a whole frame.
    Write({7, 8, 0xFFFFFFFF, 5, 2, kCmd77a, 0xFFFFFFFF, 6, 2, kCmd77a, kCmd77b});
    const std::vector<uint32_t> got = Replies();
    // Guards the index below, where word 1 is the sequence number.
    ASSERT_GE(got.size(), 2u);
    EXPECT_EQ(6u, got[1]);
    // Three header words and 8 text words. An answer to the cut-off frame as well would double
    // this.
    EXPECT_EQ(11u, got.size());  // one reply only
    EXPECT_EQ(1u, QRX4SimMcu(state.get()).CommandLog().size());
}

TEST_F(SimMcuFrames, IncompleteFrameWaitsInTheFifo) {
    Write({0xFFFFFFFF, 9, 2, kCmd77a});
    // The count promised two text words and one has come, so nothing may be answered yet.
    EXPECT_TRUE(Replies().empty());
    Write({kCmd77b});
    EXPECT_EQ(11u, Replies().size());
}

TEST_F(SimMcuFrames, AnswersNeverSayFailWithState1) {
    QRX4SimMcu mcu(state.get());
    // A braced list is evaluated from left to right, so the first question is put before cmd=4
    // names the address and the last one after it.
    const std::string replies[] = {
        mcu.Answer("cmd=3,ipaddr=10.0.0.1,port=0,stream=0"),
        mcu.Answer("cmd=3,ipaddr=10.0.0.1,port=7,stream=0"),
        mcu.Answer("cmd=4,ipaddr=10.0.0.1,port=0"),
        mcu.Answer("cmd=3,ipaddr=10.0.0.1,port=0,stream=0"),
    };
    EXPECT_EQ("status=FAIL,cmd=3,error=unresolved,state=0", replies[0]);
    EXPECT_EQ("status=FAIL,cmd=3,error=bad request,state=0", replies[1]);
    EXPECT_EQ("status=OK,cmd=4", replies[2]);
    // The last reply has no exact text to match and is covered by this loop alone.
    for (const std::string& r : replies)
        EXPECT_EQ(std::string::npos, r.find("state=1")) << r;
    // The text has to begin with the command key; otherwise the answer carries command number 0.
    EXPECT_EQ("status=FAIL,cmd=0,error=malformed", mcu.Answer("xcmd=3"));
    EXPECT_EQ("status=FAIL,cmd=12,error=too long", mcu.Answer("cmd=12,sysName=" + std::string(256, 'n')));
}

// The node's senders and the SDP text make sense from the first start.
TEST(SimSt2110Config, ShippedCardStartsWithItsTransmitStreams) {
    QRX4SimConfig config;
    std::string error;
    ASSERT_TRUE(QRX4SimConfig::Load(QRX4SIM_SHIPPED_CONFIG, config, error)) << error;
    ASSERT_EQ(1u, config.cards.size());
    std::unique_ptr<QRX4SimCardState, FreeDeleter> state(
        static_cast<QRX4SimCardState*>(std::calloc(1, sizeof(QRX4SimCardState))));
    QRX4SimCard card(state.get());
    card.Reset(config.cards[0], 0);
    // Video stream 2 on link 2: banked by its channel index in the link's video block.
    EXPECT_EQ(0xEF140102u, card.PeekBanked(0x84C00 + 0x2A, 1));  // 239.20.1.2, host order
    EXPECT_EQ(0xC0A81415u, card.PeekBanked(0x84C00 + 0x26, 1));  // the link's own address
    EXPECT_EQ((100u << 8) | 64u, card.PeekBanked(0x84C00 + 0x24, 1));
    EXPECT_EQ(1u, card.PeekBanked(0x84C00 + 0x20, 1));
    // Ancillary stream 9 shares the audio block at channel index 5.
    EXPECT_EQ(5004u + 18, card.PeekBanked(0x84800 + 0x2F, 5));
    // Link enables: bit (channel index + 16 x link); audio 0-3 and anc 4-7 share 0x85401.
    EXPECT_EQ(0x000F000Fu, card.Peek(0x85400));
    // Audio and ancillary channels together fill bits 0-7 for the first link and bits 16-23 for
    // the second.
    EXPECT_EQ(0x00FF00FFu, card.Peek(0x85401));
    // Video encoder blocks lie 0x400 apart, so stream 1 has its width at 0x80404 and its height at
    // 0x80406.
    EXPECT_EQ(1920u, card.Peek(0x80000 + 0x400 * 1 + 4));
    EXPECT_EQ(1080u, card.Peek(0x80000 + 0x400 * 1 + 6));
    EXPECT_EQ(0x00020001u, card.Peek(0x8C000 + 4 * 1));  // audio stream 5: first channel 2, 2 channels
    EXPECT_EQ(1009u, card.Peek(0x85408 + 9));
    EXPECT_EQ(100u, card.Peek(0x8540C + 9));
    EXPECT_EQ(0x0A0A0A0Au, card.Peek(0x4001D));
    // The gateways resolve; the receivers answer "pending" first.
    QRX4SimMcu mcu(state.get());
    EXPECT_EQ("status=OK,cmd=4", mcu.Answer("cmd=4,ipaddr=192.168.20.30,port=1"));
    // The same question is put twice on purpose: the first answer is pending, the second has the
    // MAC. The order of these calls is part of the test.
    EXPECT_EQ("status=FAIL,cmd=3,error=pending,state=2", mcu.Answer("cmd=3,ipaddr=192.168.20.30,port=1,stream=0"));
    EXPECT_EQ("status=OK,cmd=3,MAC=02:00:5e:20:00:1e", mcu.Answer("cmd=3,ipaddr=192.168.20.30,port=1,stream=0"));
}

TEST(SimSt2110Config, RgbStreamsOfRgb12ModelsUseTheirOwnEncoderAndEnableBits) {
    QRX4SimConfig config;
    std::string error;
    // Video stream 1 is RGB on link 1 only.
    ASSERT_TRUE(QRX4SimConfig::LoadText(
        "{\"cards\": [{\"deviceId\": \"0x10646707\", \"streams\": {\"videoSamples\": \"0x20\"},"
        " \"transmit\": [{\"stream\": 1, \"width\": 1920, \"links\": [{\"enable\": true}, {\"enable\": true}]}]}]}",
        config, error))
        << error;
    std::unique_ptr<QRX4SimCardState, FreeDeleter> state(
        static_cast<QRX4SimCardState*>(std::calloc(1, sizeof(QRX4SimCardState))));
    QRX4SimCard card(state.get());
    card.Reset(config.cards[0], 0);
    // Stream 1 is RGB on the first link, which moves its enable from bit 1 to bit 5. On the second
    // link it is not, so it keeps the plain bit 1 + 16 = 17.
    EXPECT_EQ((1u << 5) | (1u << 17), card.Peek(0x85400));
    EXPECT_EQ(1920u, card.Peek(0x81000 + 0x400 + 4));
    EXPECT_EQ(0u, card.Peek(0x80000 + 0x400 + 4));
}

// The tool and the SDK on one card through the state file.
class SimMcuCtl : public SimStateFileTest {
protected:
    void SetUp() override {
        // The state file has to be configured before the card is opened on it.
        ConfigureWithStateFile("{" + IpCardFields() + "}");
        card.reset(new CQRX4Card(0));
        ASSERT_TRUE(card->IsOpen());
        mcu.reset(new CQRX4McuChannel(card.get()));
    }
    void TearDown() override {
        // Reverse of the set-up: the channel was built on the card's pointer, and the card goes
        // before the base fixture is torn down.
        mcu.reset();
        card.reset();
        SimStateFileTest::TearDown();
    }
    std::unique_ptr<CQRX4Card> card;
    std::unique_ptr<CQRX4McuChannel> mcu;
};

TEST_F(SimMcuCtl, ToolInjectsFaultsAndShowsCommandsSdpAndName) {
    std::string out;
    ASSERT_EQ(0, Ctl("mcu 0 reply count-zero 1", &out)) << out;
    EXPECT_FALSE(mcu->PushSDP("txvideo1.sdp", "v=0\n"));
    EXPECT_EQ(kQRX4ErrReplyEmpty, mcu->GetLastError());
    // The trailing 1 limits the override to one command, so the same call fails with "busy" and
    // then succeeds.
    ASSERT_EQ(0, Ctl("mcu 0 override 12 'status=FAIL,cmd=12,error=busy' 1", &out)) << out;
    EXPECT_FALSE(mcu->SendLLDPSystemName("n/1A234567"));
    EXPECT_EQ("busy", mcu->GetErrorText());
    ASSERT_TRUE(mcu->SendLLDPSystemName("n/1A234567")) << mcu->GetLastError();
    ASSERT_TRUE(mcu->PushSDP("txvideo1.sdp", "v=0\na=x:1,2\n")) << mcu->GetLastError();
    ASSERT_EQ(0, Ctl("mcu 0 log", &out)) << out;
    // Commands with a spoiled answer are in the log too, since the faults touch the reply and not
    // the request. A comma separates fields, so one inside the SDP travels as &comma; and
    // sdp-print below shows it as a comma again.
    EXPECT_EQ("cmd=8,name=txvideo1.sdp,sdp=v=0\n\n"
              "cmd=12,sysName=n/1A234567\n"
              "cmd=12,sysName=n/1A234567\n"
              "cmd=8,name=txvideo1.sdp,sdp=v=0\na=x:1&comma;2\n\n",
              out);
    ASSERT_EQ(0, Ctl("sdp-print 0 txvideo1.sdp", &out)) << out;
    EXPECT_EQ("v=0\na=x:1,2\n", out);
    ASSERT_EQ(0, Ctl("mcu 0 lldp-name", &out)) << out;
    EXPECT_EQ("n/1A234567\n", out);
    // With no word accepted, the send fails at the marker, the first word of the frame. Clearing
    // the faults lifts this limit as well.
    ASSERT_EQ(0, Ctl("mcu 0 fifo-accept 0", &out)) << out;
    EXPECT_FALSE(mcu->SendAddressCommand("192.168.10.1", 0));
    EXPECT_EQ(kQRX4ErrMarkerNotWritten, mcu->GetLastError());
    ASSERT_EQ(0, Ctl("fault 0 clear", &out)) << out;
    EXPECT_TRUE(mcu->SendAddressCommand("192.168.10.1", 0)) << mcu->GetLastError();
    // A fault name the tool does not know gives exit code 2.
    EXPECT_EQ(2, Ctl("mcu 0 reply sometimes", &out));
}

}  // namespace
