// The configuration write operations over a card that refuses one register's writes: every
// write is still made in its order, and the operation says which register was refused.
#include "vyxqrx4/src/st2110/qrx4st2110settings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <utility>

#include "tests/st2110/st2110transmitfixture.h"
#include "vyxqrx4/src/linux/sim/qrx4simregisterfile.h"
#include "vyxqrx4/src/st2110/qrx4st2110errors.h"

namespace {

// The register writes the card was asked for after mark, in order, leaving out the registers
// given (refused ones are retried by the card's bank access, through its bank select).
std::vector<RegAccess> WritesSinceWithout(uint64_t mark, const std::vector<uint32_t>& leftOut) {
    std::vector<RegAccess> out;
    for (const QRX4SimRegisterFile::Access& a : QRX4SimRegisterFile::LogSince(mark, 0))
        if (a.kind == QRX4SimRegisterFile::kWrite &&
            std::find(leftOut.begin(), leftOut.end(), a.reg) == leftOut.end())
            out.push_back(RegAccess{true, a.reg, a.value});
    return out;
}

// Write attempts of one register after mark, and how many the card refused.
std::pair<size_t, size_t> AttemptsOf(uint32_t reg, uint64_t mark) {
    std::pair<size_t, size_t> n{0, 0};
    for (const QRX4SimRegisterFile::Access& a : QRX4SimRegisterFile::LogSince(mark, 0))
        if (a.kind == QRX4SimRegisterFile::kWrite && a.reg == reg) {
            ++n.first;
            n.second += a.error != 0;
        }
    return n;
}

QRX4ReceiveStreamSettings Receiver() {
    QRX4ReceiveStreamSettings rx;
    rx.sourceIP = "192.168.1.5";
    rx.destIP = "239.1.2.3";
    rx.destPort = 5004;
    rx.payloadType = 96;
    rx.videoFormat = 10;
    return rx;
}

using Call = std::function<bool(CQRX4St2110Settings&)>;

struct FailureCase {
    const char* name;
    uint32_t refused;     // the register whose writes the card refuses
    uint32_t bankSelect;  // its bank select when it is banked, else 0
    Call prepare;      // run before the card refuses anything
    Call call;
};

const Call kNothing = [](CQRX4St2110Settings&) { return true; };
const Call kWriteReceiver = [](CQRX4St2110Settings& s) { return s.WriteReceiveStream(0, 0, Receiver()); };
const Call kEnableReceiver = [](CQRX4St2110Settings& s) { return s.WriteReceiveEnable(0, 0, true); };
const Call kWriteVideoSender = [](CQRX4St2110Settings& s) {
    QRX4TransmitStreamSettings tx;
    tx.remoteIP[0] = "239.10.20.30";
    tx.remoteIP[1] = "239.10.20.31";
    tx.remotePort[0] = tx.remotePort[1] = 5000;
    tx.videoFormat = 10;
    return s.WriteTransmitStream(0, tx);
};
const Call kWriteAncSender = [](CQRX4St2110Settings& s) {
    QRX4TransmitStreamSettings tx;
    tx.remoteIP[0] = tx.remoteIP[1] = "239.10.22.1";
    tx.payloadType = 100;
    tx.ssrc = 0xCAFE;
    return s.WriteTransmitStream(10, tx);
};
const Call kEnableVideoSender = [](CQRX4St2110Settings& s) { return s.WriteTransmitEnable(0, true, true); };

const FailureCase kFailures[] = {
    // Video receiver 1 on link 1: its filter's destination port, its filter's enable, the
    // group address of its multicast entry.
    {"receive_filter_port", 0x84405, 0, kNothing, kWriteReceiver},
    {"receive_filter_enable", 0x84400, 0, kWriteReceiver, kEnableReceiver},
    {"receive_multicast_entry", 0x43865, 0, kWriteReceiver, kEnableReceiver},
    // Video sender 1: link 1's destination port (banked), the encoder's SSRC, the stream's
    // status byte, link 1's enable in its network block (banked) and the link-enable bits.
    {"transmit_block_port", 0x8402F, 0x84002, kNothing, kWriteVideoSender},
    {"transmit_encoder_ssrc", 0x80010, 0, kNothing, kWriteVideoSender},
    {"transmit_status_byte", 0x4001D, 0, kNothing, kWriteVideoSender},
    {"transmit_block_enable", 0x84020, 0x84002, kWriteVideoSender, kEnableVideoSender},
    {"transmit_link_enable_bits", 0x85400, 0, kWriteVideoSender, kEnableVideoSender},
    // Anc sender 3 feeds inserter 2: its IP channel, the first of its three IP registers.
    {"transmit_anc_inserter", 4608 + 64 * 2 + 18, 0, kNothing, kWriteAncSender},
};

class St2110WriteFailure : public TransmitTest, public ::testing::WithParamInterface<FailureCase> {
protected:
    // The call on a fresh card: its result, and the writes it asked for but those of the
    // refused register and its bank select.
    std::vector<RegAccess> Run(bool refuse, bool& ok, uint64_t& mark) {
        UseCard(TransmitCardFields());
        EXPECT_TRUE(GetParam().prepare(*settings));
        const uint32_t reg = GetParam().refused;
        if (refuse)
            SimFaults([reg](QRX4SimFaults& f) { f.failWriteRegs[f.failWriteCount++] = reg; });
        mark = QRX4SimRegisterFile::LogCount(0);
        ok = GetParam().call(*settings);
        return WritesSinceWithout(mark, {reg, GetParam().bankSelect});
    }
};

TEST_P(St2110WriteFailure, EveryWriteIsMadeAndTheRefusedRegisterNamed) {
    bool ok = false;
    uint64_t mark = 0;
    const std::vector<RegAccess> taken = Run(false, ok, mark);
    ASSERT_TRUE(ok) << settings->GetLastError();
    uint32_t reg = 0;
    EXPECT_FALSE(settings->GetWriteFailure(reg));
    ASSERT_GT(AttemptsOf(GetParam().refused, mark).first, 0u) << "the call never writes the register";

    const std::vector<RegAccess> refused = Run(true, ok, mark);
    EXPECT_FALSE(ok);
    EXPECT_EQ(kQRX4ErrRegisterNotWritten, settings->GetLastError());
    ASSERT_TRUE(settings->GetWriteFailure(reg));
    EXPECT_EQ(GetParam().refused, reg);
    const std::pair<size_t, size_t> attempts = AttemptsOf(GetParam().refused, mark);
    EXPECT_EQ(attempts.first, attempts.second) << "the card took a write it should refuse";
    // The refused write stopped nothing: the other writes, in the same order.
    EXPECT_EQ(taken, refused);

    // Taken again, the call succeeds and names nothing.
    SimFaults([](QRX4SimFaults& f) { f.failWriteCount = 0; });
    EXPECT_TRUE(GetParam().call(*settings)) << settings->GetLastError();
    EXPECT_FALSE(settings->GetWriteFailure(reg));
}

INSTANTIATE_TEST_SUITE_P(St2110, St2110WriteFailure, ::testing::ValuesIn(kFailures),
                         [](const auto& c) { return std::string(c.param.name); });

class St2110WriteFailureReason : public TransmitTest {};

// A reason of the call's own stays (the bridge names the destination it could not resolve);
// the refused register is still named.
TEST_F(St2110WriteFailureReason, AnUnresolvedDestinationKeepsItsCodeAndTheRefusedRegisterIsNamed) {
    SimFaults([](QRX4SimFaults& f) { f.failWriteRegs[f.failWriteCount++] = 0x8402F; });
    QRX4TransmitStreamSettings tx = Video(10);
    tx.remoteIP[0] = "192.168.1.99";  // in the subnet, unknown to the microcontroller
    EXPECT_FALSE(settings->WriteTransmitStream(0, tx));
    EXPECT_EQ(kQRX4ErrMacNotResolved, settings->GetLastError());
    uint32_t reg = 0;
    ASSERT_TRUE(settings->GetWriteFailure(reg));
    EXPECT_EQ(0x8402Fu, reg);
}

// What the bridge's put-back relies on: a refused write leaves the register as it was, so a
// stream written again as it was reads as before, unless a register stops taking writes between
// the two (then the card holds the first write's value).
TEST_F(St2110WriteFailureReason, AStreamWrittenBackReadsAsBeforeUnlessARegisterStopsTakingWrites) {
    QRX4TransmitStreamSettings before;
    before.Reset();
    ASSERT_TRUE(settings->ReadTransmitStream(0, before));
    QRX4TransmitStreamSettings moved = before;
    moved.remoteIP[0] = "239.10.9.1";
    moved.remotePort[0] = 7000;
    SimFaults([](QRX4SimFaults& f) { f.failWriteRegs[f.failWriteCount++] = 0x8402F; });
    EXPECT_FALSE(settings->WriteTransmitStream(0, moved));
    EXPECT_FALSE(settings->WriteTransmitStream(0, before));
    QRX4TransmitStreamSettings now;
    now.Reset();
    ASSERT_TRUE(settings->ReadTransmitStream(0, now));
    EXPECT_EQ(before.remoteIP[0], now.remoteIP[0]);
    EXPECT_EQ(before.remotePort[0], now.remotePort[0]);

    // The address is taken once more, then refused: the new one stays.
    SimFaults([](QRX4SimFaults& f) {
        f.failLaterOn = 1;
        f.failLaterReg = 0x8402A;
        f.failLaterTaken = 1;
    });
    EXPECT_FALSE(settings->WriteTransmitStream(0, moved));
    EXPECT_FALSE(settings->WriteTransmitStream(0, before));
    uint32_t reg = 0;
    ASSERT_TRUE(settings->GetWriteFailure(reg));
    EXPECT_EQ(0x8402Au, reg);
    now.Reset();
    ASSERT_TRUE(settings->ReadTransmitStream(0, now));
    EXPECT_EQ("239.10.9.1", now.remoteIP[0]);
    EXPECT_EQ(before.remotePort[0], now.remotePort[0]);
}

struct SharedWordCase {
    const char* name;
    uint32_t reg;  // a word several streams share, read and written back
    Call prepare;
    Call call;
};

const SharedWordCase kSharedWords[] = {
    {"reset_pulses_receive", 0x40003, kNothing, kWriteReceiver},
    {"reset_pulses_transmit", 0x40003, kNothing, kWriteVideoSender},
    {"video_samples", 0x4000F, kNothing, kWriteVideoSender},
    {"status_bytes", 0x4001D, kNothing, kWriteVideoSender},
    {"link_enable_bits", 0x85400, kWriteVideoSender, kEnableVideoSender},
};

class St2110SharedWordUnread : public TransmitTest, public ::testing::WithParamInterface<SharedWordCase> {};

// Regression: a read that failed in a read-modify-write gave 0, which was written back over the
// other streams' bits of the word.
TEST_P(St2110SharedWordUnread, IsNotWrittenAndIsNamed) {
    const SharedWordCase& c = GetParam();
    ASSERT_TRUE(c.prepare(*settings)) << settings->GetLastError();
    // Other streams' bits the word holds.
    const uint32_t others = 0x5A5A0000u;
    SimPoke(c.reg, others);
    SimFaults([&c](QRX4SimFaults& f) { f.failReadRegs[f.failReadCount++] = c.reg; });
    const uint64_t mark = QRX4SimRegisterFile::LogCount(0);
    EXPECT_FALSE(c.call(*settings));
    EXPECT_EQ(kQRX4ErrRegisterNotWritten, settings->GetLastError());
    uint32_t reg = 0;
    ASSERT_TRUE(settings->GetWriteFailure(reg));
    EXPECT_EQ(c.reg, reg);
    EXPECT_EQ(0u, AttemptsOf(c.reg, mark).first) << "written from a read that failed";
    SimFaults([](QRX4SimFaults& f) { f.failReadCount = 0; });
    EXPECT_EQ(others, SimPeek(c.reg));
}

INSTANTIATE_TEST_SUITE_P(St2110, St2110SharedWordUnread, ::testing::ValuesIn(kSharedWords),
                         [](const auto& c) { return std::string(c.param.name); });

// Regression: a push of the stream's SDP that never reached the microcontroller (its FIFO stalled)
// left the enable answered as done while the card kept describing the stream as it was.
TEST_F(St2110WriteFailureReason, AnEnableWhoseSdpIsNotPushedFailsWithThePushsCode) {
    ASSERT_TRUE(kWriteVideoSender(*settings)) << settings->GetLastError();
    ASSERT_TRUE(settings->WriteTransmitEnable(0, true, false)) << settings->GetLastError();
    EXPECT_FALSE(settings->SdpPushFailed());
    SimMcu([](QRX4SimMcuState& m) {
        m.txLimitOn = 1;
        m.txLimitWords = 0;
    });
    EXPECT_FALSE(settings->WriteTransmitEnable(0, true, true));
    EXPECT_TRUE(settings->SdpPushFailed());
    // The mailbox's own code, not that of a refused register.
    EXPECT_NE(kQRX4ErrNone, settings->GetLastError());
    EXPECT_NE(kQRX4ErrRegisterNotWritten, settings->GetLastError());
    // The links were switched all the same.
    bool on[2] = {false, false};
    ASSERT_TRUE(settings->ReadTransmitEnable(0, on[0], on[1]));
    EXPECT_TRUE(on[0] && on[1]);
    SimMcu([](QRX4SimMcuState& m) { m.txLimitOn = 0; });
    EXPECT_TRUE(settings->WriteTransmitEnable(0, true, true)) << settings->GetLastError();
    EXPECT_FALSE(settings->SdpPushFailed());
}

}  // namespace
