/*
 * Drives the Windows driver interface against a simulated card in the same process and judges it
 * by return values, by register contents and by the exact request bytes the card logged. A test
 * usually opens the card, takes the log count as a mark, makes its calls and reads back the
 * entries after that mark. The mark has to come after Open wherever requests are counted, because
 * opening sends register reads itself. The simulator is one shared instance, so the fixture
 * configures a fresh card before each test, and some tests then replace it with another. Registers
 * are set and faults injected behind the interface's back, without passing through its own calls.
 */
#include "vyxqrx4/src/win/qrx4windriverinterface.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "tests/driver/recordbytes.h"
#include "tests/driver/simfixture.h"
#include "vyxqrx4/src/driver/records/qrx4virtualdatamessage.h"
#include "vyxqrx4/src/win/qrx4requestheader.h"

namespace {

// These are request numbers 0 and 20: a code is 0x221800 plus four times the number, and 4 * 20 is
// 0x50.
const uint32_t kCodeRegister = 0x221800;
const uint32_t kCodeMessage = 0x221850;

class WinDriver : public ::testing::Test {
protected:
    // Register 600 starts with eight distinct hex digits, so a masked or shifted access that hits
    // the wrong bits changes the result visibly.
    void SetUp() override { ConfigureOneCard("\"registers\": {\"600\": \"0xABCD1234\"}"); }
    // Requests the card logged since mark.
    std::vector<QRX4SimLogEntry> Since(uint64_t mark) {
        // Sequence numbers start at 1 and the mark is the last one used, so entries strictly above
        // it are new. The log is a ring: a test that sends more requests than it holds would lose
        // the oldest.
        std::vector<QRX4SimLogEntry> all = SimLog(), out;
        for (const QRX4SimLogEntry& e : all)
            if (e.seq > mark)
                out.push_back(e);
        return out;
    }
    CQRX4WinDriverInterface card;
};

TEST_F(WinDriver, OpenReadsTheConfiguredDeviceIdFromRegister50) {
    const uint64_t mark = SimLogCount();
    ASSERT_TRUE(card.Open(0));
    EXPECT_TRUE(card.IsOpen());
    EXPECT_EQ(0x10646706, int32_t(card.GetDeviceID()));
    EXPECT_EQ(0u, card.GetDeviceIndex());
    std::vector<QRX4SimLogEntry> log = Since(mark);
    ASSERT_GE(log.size(), 2u);
    // The first request after the handle opened: register 50, read, whole register.
    EXPECT_EQ(kCodeRegister, log[0].code);
    EXPECT_EQ(RegisterRequestBytes(1, 50, 0, 0xFFFFFFFF, 0), BytesOf(log[0].data, log[0].copied));
    // Then the driver version, virtual register 10000.
    EXPECT_EQ(RegisterRequestBytes(1, 10000, 0, 0xFFFFFFFF, 0), BytesOf(log[1].data, log[1].copied));
    EXPECT_TRUE(card.Close());
    EXPECT_FALSE(card.IsOpen());
    // A closed object reports -1 as its device id, not the id of the card it last had open.
    EXPECT_EQ(-1, int32_t(card.GetDeviceID()));
}

TEST_F(WinDriver, IndexLimitIsCheckedBeforeTheDriverIsAsked) {
    const uint64_t before = QRX4SimDriver::Instance().PresenceQueries();
    // Index 32 is refused by the range check alone, which the unchanged query count shows. Index
    // 31 passes that check and fails later, at the presence query.
    EXPECT_FALSE(card.Open(32));
    EXPECT_EQ(before, QRX4SimDriver::Instance().PresenceQueries());
    EXPECT_FALSE(card.Open(31));  // reaches the enumeration, which has no card 31
    EXPECT_GT(QRX4SimDriver::Instance().PresenceQueries(), before);
    EXPECT_FALSE(card.IsOpen());
}

TEST_F(WinDriver, SameIndexOpensTwiceWithoutExclusiveAccess) {
    // Each object opens the device for itself, and the second one must be able to read while the
    // first is still open.
    CQRX4WinDriverInterface second;
    ASSERT_TRUE(card.Open(0));
    ASSERT_TRUE(second.Open(0));
    uint32_t v = 0;
    EXPECT_TRUE(second.ReadRegister(600, v));
    EXPECT_EQ(0xABCD1234u, v);
    EXPECT_TRUE(card.Open(0));  // already open at this index: nothing to do
}

TEST_F(WinDriver, CloseOnClosedObjectSendsNothing) {
    const uint64_t mark = SimLogCount();
    EXPECT_TRUE(card.Close());
    EXPECT_EQ(mark, SimLogCount());
}

// One way of configuring or breaking the card before Open. cardFields holds extra JSON members,
// and the two flags make the read of register 10000 or of register 50 fail.
struct OpenFailureCase {
    const char* name;
    const char* cardFields;
    bool failVersionRead;
    bool failBoardRead;
    bool wantOpen;
};
// A driver version that differs from the 0x04410129 this interface stamps on its messages does not
// prevent opening; a version that cannot be read does. An unknown device id and an unreadable one
// both fail.
const OpenFailureCase kOpenCases[] = {
    {"supported_ip_card", "", false, false, true},
    {"major_16_still_opens", "\"driverVersion\": \"0x04010129\"", false, false, true},
    {"only_minor_differs", "\"driverVersion\": \"0x04420129\"", false, false, true},
    {"id_not_in_sdk_table", "\"deviceId\": \"0x12345678\"", false, false, false},
    {"version_unreadable", "", true, false, false},
    {"board_id_unreadable", "", false, true, false},
};
class WinDriverOpen : public WinDriver, public ::testing::WithParamInterface<OpenFailureCase> {};
TEST_P(WinDriverOpen, OpensOrLeavesItClosed) {
    const OpenFailureCase& c = GetParam();
    // This replaces the card the fixture configured. The case's fields come first because the
    // first member of a name wins, and the comma is added only when there are fields, to keep the
    // JSON valid.
    std::string fields = c.cardFields;
    std::string text = std::string("{\"cards\": [{") + (fields.empty() ? "" : fields + ", ") +
                       "\"serial\": \"1A234567\"}]}";
    std::string error;
    ASSERT_TRUE(QRX4SimDriver::Instance().ConfigureText(text, error)) << error;
    SimFaults([&](QRX4SimFaults& f) {
        if (c.failVersionRead)
            f.failReadRegs[f.failReadCount++] = 10000;
        if (c.failBoardRead)
            f.failReadRegs[f.failReadCount++] = 50;
    });
    EXPECT_EQ(c.wantOpen, card.Open(0));
    EXPECT_EQ(c.wantOpen, card.IsOpen());
    // A failure late in Open, after some registers were read, must not leave a device id behind.
    if (!c.wantOpen) {
        EXPECT_EQ(-1, int32_t(card.GetDeviceID()));
    }
}
// The case name becomes part of the test name, so it must be unique and limited to letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(QRX4WinDriverInterface, WinDriverOpen, ::testing::ValuesIn(kOpenCases),
                         [](const auto& tc) { return std::string(tc.param.name); });

TEST_F(WinDriver, ShiftAbove31NeverReachesTheDriver) {
    ASSERT_TRUE(card.Open(0));
    uint32_t v = 9;
    uint64_t mark = SimLogCount();
    // Shifting a 32-bit value by 32 is undefined in C++, so 31 is the highest shift accepted. A
    // refused read also leaves v at 9.
    EXPECT_FALSE(card.ReadRegister(600, v, 0xFFFFFFFF, 32));
    EXPECT_FALSE(card.WriteRegister(600, 1, 0xFFFFFFFF, 32));
    EXPECT_EQ(mark, SimLogCount());
    EXPECT_EQ(9u, v);
    // The top bit of 0xABCD1234 is set, so masking with 0x80000000 and shifting right by 31 gives
    // 1.
    EXPECT_TRUE(card.ReadRegister(600, v, 0x80000000, 31));
    EXPECT_EQ(1u, v);
    std::vector<QRX4SimLogEntry> log = Since(mark);
    ASSERT_EQ(1u, log.size());
    EXPECT_EQ(RegisterRequestBytes(1, 600, 0, 0x80000000, 31), BytesOf(log[0].data, log[0].copied));
}

TEST_F(WinDriver, RefusedShiftIsNotRecorded) {
    ASSERT_TRUE(card.Open(0));
    // Passing false records writes and still sends them. A refused write must not enter the
    // recording, since replaying it would repeat a request that was never made.
    ASSERT_TRUE(card.StartRecordRegisterWrites(false));
    EXPECT_FALSE(card.WriteRegister(600, 1, 0xFFFFFFFF, 32));
    EXPECT_EQ(0u, card.GetNumRecordedRegisterWrites());
}

TEST_F(WinDriver, WriteSendsValueMaskAndShiftForTheDriverToApply) {
    ASSERT_TRUE(card.Open(0));
    const uint64_t mark = SimLogCount();
    // The request carries the plain 5, not 0x50. The card shifts it to 0x50 and replaces the bits
    // under 0xF0, so the low byte goes from 0x34 to 0x54. If the interface shifted as well, the
    // card would shift 0x50 out of the mask and clear the digit.
    ASSERT_TRUE(card.WriteRegister(600, 0x5, 0xF0, 4));
    std::vector<QRX4SimLogEntry> log = Since(mark);
    ASSERT_EQ(1u, log.size());
    EXPECT_EQ(RegisterRequestBytes(2, 600, 0x5, 0xF0, 4), BytesOf(log[0].data, log[0].copied));
    EXPECT_EQ(0xABCD1254u, SimPeek(600));  // applied once, by the card
}

TEST_F(WinDriver, FailedReadLeavesTheVariableAlone) {
    ASSERT_TRUE(card.Open(0));
    SimFaults([](QRX4SimFaults& f) {
        f.failReadRegs[0] = 600;
        f.failReadCount = 1;
    });
    // A caller can preset a default and rely on it after a failed read.
    uint32_t v = 0x1111;
    EXPECT_FALSE(card.ReadRegister(600, v));
    EXPECT_EQ(0x1111u, v);
}

TEST_F(WinDriver, ClosedDeviceSendsNoRegisterRequest) {
    uint32_t v = 0;
    const uint64_t mark = SimLogCount();
    EXPECT_FALSE(card.ReadRegister(600, v));
    EXPECT_FALSE(card.WriteRegister(600, 1));
    EXPECT_EQ(mark, SimLogCount());
}

TEST_F(WinDriver, SkipWritesRecordsButNeverSends) {
    ASSERT_TRUE(card.Open(0));
    // Passing true records each write in place of sending it. The write still reports success, so
    // the calling code runs as if the card had taken it.
    ASSERT_TRUE(card.StartRecordRegisterWrites(true));
    const uint64_t mark = SimLogCount();
    EXPECT_TRUE(card.WriteRegister(600, 7, 0xFF, 0));
    EXPECT_EQ(mark, SimLogCount());
    EXPECT_EQ(0xABCD1234u, SimPeek(600));
    QRX4RegisterRecords writes;
    ASSERT_TRUE(card.GetRecordedRegisterWrites(writes));
    ASSERT_EQ(1u, writes.size());
    EXPECT_EQ(QRX4RegisterRecord(600, 7, 0xFF, 0), writes[0]);

    ASSERT_TRUE(card.StopRecordRegisterWrites());
    // The second recording sends as well, so the low byte 0x34 becomes 0x07. Its count is 1, not
    // 2: the earlier recording is not carried over.
    ASSERT_TRUE(card.StartRecordRegisterWrites(false));
    EXPECT_TRUE(card.WriteRegister(600, 7, 0xFF, 0));
    EXPECT_EQ(0xABCD1207u, SimPeek(600));
    EXPECT_EQ(1u, card.GetNumRecordedRegisterWrites());
}

TEST_F(WinDriver, ListReadTravelsAsOneRegRRecord) {
    ASSERT_TRUE(card.Open(0));
    SimPoke(3, 33);
    SimPoke(5, 55);
    const uint64_t mark = SimLogCount();
    // Register 5 is listed twice and out of order. The request asks for each register once in
    // ascending order, {3, 5}, and the answers are then spread back over the caller's list,
    // duplicates and order intact.
    QRX4RegisterRecords list = {{5, 0}, {3, 0}, {5, 0}};
    ASSERT_TRUE(card.ReadRegisters(list));
    EXPECT_EQ(55u, list[0].value);
    EXPECT_EQ(33u, list[1].value);
    EXPECT_EQ(55u, list[2].value);
    std::vector<QRX4SimLogEntry> log = Since(mark);
    ASSERT_EQ(1u, log.size());
    EXPECT_EQ(kCodeMessage, log[0].code);
    EXPECT_EQ(128u, log[0].inLength);
    // Offset 4 holds the record type and offset 32 the number of registers asked for. The register
    // numbers lie in a separate buffer that the record points to, which the log keeps as aux.
    EXPECT_EQ(0x72656752u, At32(log[0].data, 4));
    EXPECT_EQ(2u, At32(log[0].data, 32));
    const uint32_t wantAsked[2] = {3, 5};
    EXPECT_EQ(BytesOf(wantAsked, 8), BytesOf(log[0].aux, log[0].auxCopied));
}

TEST_F(WinDriver, ListReadRecordBytesAsTheDriverReadsThem) {
    ASSERT_TRUE(card.Open(0));
    const uint64_t mark = SimLogCount();
    QRX4RegisterRecords list = {{5, 0}, {3, 0}};
    ASSERT_TRUE(card.ReadRegisters(list));
    std::vector<QRX4SimLogEntry> log = Since(mark);
    ASSERT_EQ(1u, log.size());
    // The log stores a copy of the request, so the table can be trusted up to offset 128 only if
    // all 128 bytes were copied.
    ASSERT_EQ(128u, log[0].copied);
    // Every fixed byte of the 128-byte "regR" record, little-endian; the host
    // pointers (40, 72, 96) and the unset alignment words (36, 68) are left out.
    struct Bytes {
        size_t offset;
        std::vector<uint8_t> want;
    };
    // Numbers appear with their lowest byte first, so the tag 0x51525834 reads 34 58 52 51. The
    // three buffer descriptions each give 8 bytes, room for two 32-bit entries, which matches the
    // count of 2 at offset 32.
    const Bytes kWant[] = {
        {0, {0x34, 0x58, 0x52, 0x51}},                          // tag 'QRX4'
        {4, {0x52, 0x67, 0x65, 0x72}},                          // type 'regR'
        {8, {0, 0, 0, 0, 0, 0, 0, 0}},                          // header version, version
        {16, {0x80, 0, 0, 0}},                                  // size 128
        {20, {0x08, 0, 0, 0}},                                  // pointer width
        {24, {0, 0, 0, 0, 0, 0, 0, 0}},                         // reserved
        {32, {0x02, 0, 0, 0}},                                  // two distinct registers
        {48, {0x08, 0, 0, 0, 0x01, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},  // asked: 8 bytes, owned
        {64, {0, 0, 0, 0}},                                     // answered count before the answer
        {80, {0x08, 0, 0, 0, 0x01, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},  // answered registers
        {104, {0x08, 0, 0, 0, 0x01, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}}, // answered values
        {120, {0x29, 0x01, 0x41, 0x04, 0x34, 0x78, 0x72, 0x71}},  // rawVers, 'qrx4'
    };
    for (const Bytes& b : kWant) {
        // Names the offset of the failing row, which the byte comparison alone would not show.
        SCOPED_TRACE(b.offset);
        EXPECT_EQ(b.want, BytesOf(log[0].data + b.offset, b.want.size()));
    }
}

TEST_F(WinDriver, EmptyListReadSendsNothing) {
    ASSERT_TRUE(card.Open(0));
    const uint64_t mark = SimLogCount();
    QRX4RegisterRecords none;
    // An empty list counts as success, so callers need not test for it first.
    EXPECT_TRUE(card.ReadRegisters(none));
    EXPECT_EQ(mark, SimLogCount());
}

TEST_F(WinDriver, RefusedListReadFallsBackOneByOneSkippingRegister61) {
    ASSERT_TRUE(card.Open(0));
    SimPoke(61, 0x61);
    SimPoke(7, 77);
    // The card refuses the combined record with error 50, not supported, and the interface then
    // reads the registers singly, in the caller's order and not sorted.
    SimFaults([](QRX4SimFaults& f) {
        f.refusedTypes[0] = FourCC("regR");
        f.refusedTypeCount = 1;
    });
    const uint64_t mark = SimLogCount();
    QRX4RegisterRecords list = {{61, 0xAAAA}, {600, 0}, {7, 0}};
    ASSERT_TRUE(card.ReadRegisters(list));
    // Register 61 holds 0x61 on the card but is never asked for. Its entry keeps the caller's
    // 0xAAAA although the whole read reports success, so a caller cannot tell from the result that
    // it was skipped.
    EXPECT_EQ(0xAAAAu, list[0].value);
    EXPECT_EQ(0xABCD1234u, list[1].value);
    EXPECT_EQ(77u, list[2].value);
    std::vector<QRX4SimLogEntry> log = Since(mark);
    ASSERT_EQ(3u, log.size());
    EXPECT_EQ(kCodeMessage, log[0].code);
    EXPECT_EQ(50u, log[0].error);
    EXPECT_EQ(RegisterRequestBytes(1, 600, 0, 0xFFFFFFFF, 0), BytesOf(log[1].data, log[1].copied));
    EXPECT_EQ(RegisterRequestBytes(1, 7, 0, 0xFFFFFFFF, 0), BytesOf(log[2].data, log[2].copied));
}

TEST_F(WinDriver, FallbackStopsAtTheFirstFailingRead) {
    ASSERT_TRUE(card.Open(0));
    SimFaults([](QRX4SimFaults& f) {
        f.refusedTypes[0] = FourCC("regR");
        f.refusedTypeCount = 1;
        f.failReadRegs[0] = 600;
        f.failReadCount = 1;
    });
    QRX4RegisterRecords list = {{600, 1}, {7, 2}};
    uint32_t failing = 0;
    // This direct call comes before the mark, so its requests are not part of the two counted
    // below.
    EXPECT_FALSE(card.ReadRegisterList(2, &failing, list.data()));
    const uint64_t mark = SimLogCount();
    EXPECT_FALSE(card.ReadRegisters(list));
    EXPECT_EQ(2u, Since(mark).size());  // the refused record and the failing read, nothing after
    // Register 7 is not reached after 600 fails, so its entry keeps the caller's 2.
    EXPECT_EQ(2u, list[1].value);
}

TEST_F(WinDriver, MessageSizeComesFromTheHeaderAndNoOpenStateIsChecked) {
    uint8_t block[16] = {};
    QRX4VirtualDataMessage m(FourCC("nt13"), block, sizeof block, true);
    EXPECT_FALSE(card.QRX4Message(&m));  // closed: the invalid handle fails it
    EXPECT_FALSE(card.QRX4Message(nullptr));
    ASSERT_TRUE(card.Open(0));
    const uint64_t mark = SimLogCount();
    // A null message is refused before anything is sent, on an open device too.
    EXPECT_FALSE(card.QRX4Message(nullptr));
    EXPECT_EQ(mark, SimLogCount());
    ASSERT_TRUE(card.QRX4Message(&m));
    std::vector<QRX4SimLogEntry> log = Since(mark);
    ASSERT_EQ(1u, log.size());
    EXPECT_EQ(72u, log[0].inLength);
    EXPECT_EQ(72u, log[0].outLength);
    EXPECT_EQ(BytesOf(&m, 72), BytesOf(log[0].data, log[0].copied));
    // The size field is used as it stands, with no check against the real record. A size of 0
    // still reaches the driver as a request of length 0, and the driver turns it down.
    m.header.size = 0;
    EXPECT_FALSE(card.QRX4Message(&m));  // the driver's answer decides
    EXPECT_EQ(0u, SimLog().back().inLength);
}

TEST_F(WinDriver, HevcMessageSizeComesFromItsSecondWord) {
    ASSERT_TRUE(card.Open(0));
    const uint64_t mark = SimLogCount();
    EXPECT_FALSE(card.HevcSendMessage(nullptr));
    EXPECT_EQ(mark, SimLogCount());
    // Six 32-bit words make 24 bytes, and that second word alone sets both the input and the
    // output length. This is request number 21, which gives code 0x221854.
    uint32_t message[6] = {7, 24, 0, 0, 0, 0};  // type, total size in bytes
    EXPECT_FALSE(card.HevcSendMessage(message));  // no codec on these cards
    std::vector<QRX4SimLogEntry> log = Since(mark);
    ASSERT_EQ(1u, log.size());
    EXPECT_EQ(0x221854u, log[0].code);
    EXPECT_EQ(24u, log[0].inLength);
    EXPECT_EQ(24u, log[0].outLength);
    EXPECT_EQ(50u, log[0].error);
}

TEST_F(WinDriver, ReadinessOfAnIpCard) {
    ASSERT_TRUE(card.Open(0));
    EXPECT_TRUE(card.IsIPDevice());
    EXPECT_TRUE(card.IsDeviceReady(true));
    // Register 0x4000C matters only when the argument is true: with 3 in it the stricter question
    // fails while the plain one still passes.
    SimPoke(0x4000C, 3);
    EXPECT_TRUE(card.IsDeviceReady(false));
    EXPECT_FALSE(card.IsDeviceReady(true));
    // The state in 0x40004 counts for both forms, so a 1 here makes even the plain question fail.
    SimPoke(0x40004, 1);
    EXPECT_FALSE(card.IsMcuSystemReady());
    EXPECT_FALSE(card.IsDeviceReady(false));
    SimFaults([](QRX4SimFaults& f) {
        f.failReadRegs[0] = 0x40005;
        f.failReadCount = 1;
    });
    // The 1 that caused the failure above is replaced first, so that the failing read of 0x40005
    // is what gets tested.
    SimPoke(0x40004, 2);
    EXPECT_FALSE(card.IsMcuSystemReady());  // a failed read counts as 0
}

TEST_F(WinDriver, CardNotReadyUntilItsDelayPassed) {
    // An hour's delay cannot pass during the test; then the boot is moved that hour back.
    ConfigureOneCard("\"readyAfterMs\": 3600000");
    // Opening neither waits for a card that is still starting nor fails on it, so callers have to
    // ask for readiness themselves.
    ASSERT_TRUE(card.Open(0));
    EXPECT_FALSE(card.IsDeviceReady(true));
    QRX4SimDriver::Instance().WithCard(0, [](QRX4SimCard& c) { c.State()->bootMs -= 3600000; });
    EXPECT_TRUE(card.IsDeviceReady(true));
}

TEST_F(WinDriver, NonIpCardIsAlwaysReady) {
    ConfigureOneCard("\"deviceId\": \"0x10294700\"");
    ASSERT_TRUE(card.Open(0));
    ASSERT_FALSE(card.IsIPDevice());
    // With 0x40005 at 0 the MCU query says not ready, yet the device counts as ready: the MCU
    // state is not consulted for a card without IP.
    SimPoke(0x40005, 0);
    EXPECT_TRUE(card.IsDeviceReady(true));
    EXPECT_FALSE(card.IsMcuSystemReady());
    EXPECT_TRUE(card.IsMcuSystemValid());
}

// Subscribes through the base's own slot, as the card's subscribe does.
class SubscribingCard : public CQRX4WinDriverInterface {
public:
    // The event goes into the base's slot for this type, which is where the wait, the event query
    // and Close look for it.
    bool Subscribe(uint32_t type) { return ConfigureSubscription(true, type, fInterruptEvents[type]); }
};

TEST_F(WinDriver, SubscribedOutputInterruptWakesTheWait) {
    SubscribingCard sub;
    ASSERT_TRUE(sub.Open(0));
    const uint64_t mark = SimLogCount();
    ASSERT_TRUE(sub.Subscribe(0));
    const uint64_t handle = sub.GetInterruptEvent(0);
    ASSERT_NE(0u, handle);
    std::vector<QRX4SimLogEntry> log = Since(mark);
    ASSERT_EQ(1u, log.size());
    // Request number 11 carries flag 1 for subscribe at offset 20, the 64-bit event handle at 24
    // and the interrupt type at 32.
    EXPECT_EQ(0x22182Cu, log[0].code);
    EXPECT_EQ(1u, At32(log[0].data, 20));
    EXPECT_EQ(handle, At64(log[0].data, 24));
    EXPECT_EQ(0u, At32(log[0].data, 32));
    EXPECT_TRUE(sub.Subscribe(0));  // already has an event: nothing sent
    EXPECT_EQ(mark + 1, SimLogCount());

    // At 50 Hz an interrupt is due every 20 ms, so 200 ms leaves room for a slow machine. One
    // successful wait raises the event count by one.
    EXPECT_TRUE(sub.WaitForInterrupt(0, 200));  // 50 Hz card
    uint32_t count = 0;
    ASSERT_TRUE(sub.GetInterruptEventCount(0, count));
    EXPECT_EQ(1u, count);

    const uint64_t beforeClose = SimLogCount();
    ASSERT_TRUE(sub.Close());
    log = Since(beforeClose);
    ASSERT_EQ(1u, log.size());  // only the subscribed type is unsubscribed
    // Flag 2 unsubscribes. It must name the same handle that was subscribed, and the slot is
    // cleared to 0 afterwards.
    EXPECT_EQ(2u, At32(log[0].data, 20));
    EXPECT_EQ(handle, At64(log[0].data, 24));
    EXPECT_EQ(0u, sub.GetInterruptEvent(0));
}

TEST_F(WinDriver, RefusedSubscribeLeavesNoEvent) {
    SubscribingCard sub;
    ASSERT_TRUE(sub.Open(0));
    // Bit n refuses request number n, so bit 11 hits code 0x22182C, the subscribe request. The
    // event made for it has to go again, or Close would try to unsubscribe it.
    SimFaults([](QRX4SimFaults& f) { f.refusedCodes = 1u << 11; });
    EXPECT_FALSE(sub.Subscribe(0));
    EXPECT_EQ(0u, sub.GetInterruptEvent(0));
    const uint64_t mark = SimLogCount();
    ASSERT_TRUE(sub.Close());
    EXPECT_EQ(mark, SimLogCount());  // nothing left to unsubscribe
}

TEST(QRX4ControlCode, RequestNumberNTravelsAs0x221800Plus4N) {
    // The codes are written out instead of computed, so that a mistake in the formula cannot hide
    // in the test as well. They step by 4 because a Windows control code keeps the transfer method
    // in its lowest two bits.
    const uint32_t want[22] = {0x221800, 0x221804, 0x221808, 0x22180C, 0x221810, 0x221814, 0x221818, 0x22181C,
                               0x221820, 0x221824, 0x221828, 0x22182C, 0x221830, 0x221834, 0x221838, 0x22183C,
                               0x221840, 0x221844, 0x221848, 0x22184C, 0x221850, 0x221854};
    for (uint32_t n = 0; n < 22; ++n)
        EXPECT_EQ(want[n], QRX4ControlCode(n)) << n;
}

TEST_F(WinDriver, InterruptEnableRequestBytes) {
    ASSERT_TRUE(card.Open(0));
    const struct {
        bool enable;
        uint32_t type;
        uint32_t flags;
    } kCases[] = {{true, 2, 1}, {false, 40, 2}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.type);
        const uint64_t mark = SimLogCount();
        ASSERT_TRUE(card.ConfigureInterrupt(c.enable, c.type));
        std::vector<QRX4SimLogEntry> log = Since(mark);
        ASSERT_EQ(1u, log.size());
        EXPECT_EQ(0x22180Cu, log[0].code);
        // GUID, number 3, flags, reserved 0, type.
        std::vector<uint8_t> want = {0xe5, 0x39, 0x4b, 0x84, 0x8e, 0xc9, 0xa1, 0x45,
                                     0x84, 0xde, 0x3b, 0xaf, 0x3f, 0x4f, 0x9f, 0x14};
        // Each word is appended lowest byte first, which makes 16 bytes after the GUID and 32 in
        // all.
        for (uint32_t w : {3u, c.flags, 0u, c.type})
            for (int i = 0; i < 4; ++i)
                want.push_back(uint8_t(w >> (8 * i)));
        EXPECT_EQ(want, BytesOf(log[0].data, log[0].copied));
    }
}

TEST_F(WinDriver, WaitWithoutAnEventSleepsTheTimeout) {
    ASSERT_TRUE(card.Open(0));
    const auto start = std::chrono::steady_clock::now();
    // Without an event there is nothing to wait on. Sleeping the full timeout keeps a caller that
    // loops on this function from spinning. A type of 41 is out of range and gets no sleep.
    EXPECT_FALSE(card.WaitForInterrupt(0, 40));
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(40));
    EXPECT_FALSE(card.WaitForInterrupt(41, 1000));  // at once
}

TEST_F(WinDriver, InterruptCountQueryCarriesTheAskedTypeInTheValueField) {
    ASSERT_TRUE(card.Open(0));
    const uint64_t mark = SimLogCount();
    // The start value marks an untouched result: if it were still there, the call would have
    // succeeded without delivering a count.
    uint32_t count = 0xFFFF;
    ASSERT_TRUE(card.GetInterruptCount(2, count));
    std::vector<QRX4SimLogEntry> log = Since(mark);
    ASSERT_EQ(1u, log.size());
    EXPECT_EQ(12u, At32(log[0].data, 32));
    EXPECT_EQ(2u, At32(log[0].data, 36));
    EXPECT_NE(0xFFFFu, count);
}

struct ErrorTextCase {
    const char* name;
    uint32_t code;
    const char* want;
};
// The expected texts have no full stop or line break at the end, and a code the system has no text
// for gives an empty string, not a made-up message.
const ErrorTextCase kErrorTexts[] = {
    {"invalid_parameter", 87, "The parameter is incorrect"},
    {"not_supported", 50, "The request is not supported"},
    {"invalid_handle", 6, "The handle is invalid"},
    {"no_system_text", 123456, ""},
};
class WinErrorText : public ::testing::TestWithParam<ErrorTextCase> {};
TEST_P(WinErrorText, TrimsTheSystemEnding) { EXPECT_EQ(GetParam().want, QRX4WinErrorText(GetParam().code)); }
INSTANTIATE_TEST_SUITE_P(QRX4WinDriverInterface, WinErrorText, ::testing::ValuesIn(kErrorTexts),
                         [](const auto& tc) { return std::string(tc.param.name); });

}  // namespace
