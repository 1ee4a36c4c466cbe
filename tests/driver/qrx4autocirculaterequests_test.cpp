// The transport's AutoCirculate dispatcher: the request each command becomes,
// byte for byte as the simulated driver logged it, and the refusals that
// never reach the driver.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "tests/driver/recordbytes.h"
#include "tests/driver/simfixture.h"
#include "tests/driver/wirebytes.h"
#include "vyxqrx4/src/driver/records/qrx4autocirculatecommand.h"
#include "vyxqrx4/src/win/qrx4windriverinterface.h"

namespace {

// Caller records with recognisable contents.
struct Records {
    // Answer buffer of the status command, 80 bytes. No filled byte is zero, so a zeroed answer
    // shows at once.
    uint8_t status[80];
    // Frame stamp, 128 bytes. The frame stamp commands send its contents to the driver, so these
    // bytes must turn up in the request.
    uint8_t stamp[128];
    // Task record, 40 bytes. It travels behind the frame stamp or behind the routing table,
    // depending on the command.
    uint8_t task[40];
    // Transfer block, 168 bytes. The dispatcher reads the audio address and size out of it before
    // anything is sent.
    uint8_t xfer[168];
    // Transfer status, 160 bytes. The request carries zeros in its place and the driver's answer
    // lands here.
    uint8_t xferStatus[160];
    // Routing table, 516 bytes. Requests 12 and 14 put four zero bytes after it, so what follows
    // starts on a multiple of 8.
    uint8_t routing[516];
    Records() {
        // Every record gets its own start value or step, so a record copied to the wrong place or
        // left out changes the compared bytes.
        for (size_t i = 0; i < sizeof status; ++i)
            status[i] = uint8_t(0xA0 + i);
        for (size_t i = 0; i < sizeof stamp; ++i)
            stamp[i] = uint8_t(0x10 + i);
        for (size_t i = 0; i < sizeof task; ++i)
            task[i] = uint8_t(0xC0 + i);
        for (size_t i = 0; i < sizeof xfer; ++i)
            xfer[i] = uint8_t(0x30 + i);
        // Audio buffer address 0x1000 at +24 and size 0x800 at +32: both DWORD-aligned.
        const uint64_t address = 0x1000;
        const uint32_t size = 0x800;
        // The fields are written with memcpy because the record is a plain byte array with no
        // promised alignment for wider types.
        std::memcpy(xfer + 24, &address, 8);
        std::memcpy(xfer + 32, &size, 4);
        for (size_t i = 0; i < sizeof xferStatus; ++i)
            xferStatus[i] = uint8_t(0x55 ^ i);
        for (size_t i = 0; i < sizeof routing; ++i)
            routing[i] = uint8_t(i * 7);
    }
};

// One row of the layout table: how to build a command and what the driver must then have received
// for it.
struct LayoutCase {
    // Becomes the test's name suffix, so it must be unique and hold just letters, digits and
    // underscores, as GoogleTest demands.
    const char* name;
    // Gets the test's own records, so that the pointers placed in the command stay valid until the
    // call.
    std::function<void(QRX4AutoCirculateCommand&, Records&)> build;
    // The control code is 0x221800 plus four times the request number: request 6 gives 0x221818,
    // request 18 gives 0x221848.
    uint32_t code;
    // Size of the answer buffer. It equals the request size except for the transfers, where it is
    // 160, the size of the transfer status.
    uint32_t outLength;
    // Builds the wanted bytes from the same records. Wire takes the request number and a flag of 1
    // or 2, and its header adds 24 bytes to the fields appended here.
    std::function<Wire(Records&)> expected;
};

// Request 6 shows how the sizes add up: 24 header bytes, five words, eight flag bytes and four
// closing zeros give 56. Request 18 has eight words and 16 zero bytes before its flags, and eight
// closing zeros, which gives 88.
const LayoutCase kLayouts[] = {
    {"init_plain_request_6",
     [](QRX4AutoCirculateCommand& c, Records&) {
         // Assigning a fresh command first puts the fields a row doesn't mention back to the
         // constructor's values.
         c = QRX4AutoCirculateCommand(0, 2);
         c.lVal1 = 5, c.lVal2 = 6, c.lVal3 = 7, c.lVal4 = 1;  // lVal4 of 1 is not sent
         c.bVal1 = 1, c.bVal2 = 1, c.bVal8 = 3;
     },
     0x221818, 56,
     [](Records&) {
         return Wire(6, 2).u32(0).u32(2).u32(5).u32(6).u32(7).u8(1).u8(1).zeros(5).u8(3).u32(0);
     }},
    {"init_with_lval4_2_request_18",
     [](QRX4AutoCirculateCommand& c, Records&) {
         c = QRX4AutoCirculateCommand(0, 2);
         // A value of 2 here moves the init to the longer request 18, which has a word for it
         // after the first three values.
         c.lVal1 = 5, c.lVal2 = 6, c.lVal3 = 7, c.lVal4 = 2;
         c.bVal1 = 1, c.bVal3 = 4;
     },
     0x221848, 88,
     [](Records&) {
         return Wire(18, 2).u32(0).u32(2).u32(5).u32(6).u32(7).u32(2).u32(0).u32(0).zeros(16).u8(1).u8(0).u8(4).zeros(5).zeros(8);
     }},
    {"init_with_lval6_request_18",
     [](QRX4AutoCirculateCommand& c, Records&) {
         c = QRX4AutoCirculateCommand(0, 3);
         // A nonzero lVal6 is enough for request 18 on its own. It follows command, channel and
         // five zero words, so it sits 28 bytes behind the header.
         c.lVal6 = 0x11223344;
     },
     0x221848, 88,
     [](Records&) { return Wire(18, 2).u32(0).u32(3).zeros(20).u32(0x11223344).zeros(32); }},
    {"start_command_and_channel",
     [](QRX4AutoCirculateCommand& c, Records&) { c = QRX4AutoCirculateCommand(1, 9); },
     0x221818, 56, [](Records&) { return Wire(6, 2).u32(1).u32(9).zeros(24); }},
    {"resume_flag_byte_1_at_44",
     [](QRX4AutoCirculateCommand& c, Records&) {
         c = QRX4AutoCirculateCommand(3, 9);
         // The flags start behind the header and five words, 24 + 20 = 44.
         c.bVal1 = 1;
     },
     0x221818, 56, [](Records&) { return Wire(6, 2).u32(3).u32(9).zeros(12).u8(1).zeros(7).u32(0); }},
    {"preroll_frames_in_value_1",
     [](QRX4AutoCirculateCommand& c, Records&) {
         c = QRX4AutoCirculateCommand(7, 8);
         c.lVal1 = 4;
     },
     0x221818, 56, [](Records&) { return Wire(6, 2).u32(7).u32(8).u32(4).zeros(20); }},
    {"start_at_time_low_then_high_half",
     [](QRX4AutoCirculateCommand& c, Records&) {
         c = QRX4AutoCirculateCommand(10, 8);
         // The two halves travel as separate words in the order of the fields, low half first.
         c.lVal1 = 2, c.lVal2 = 1;
     },
     0x221818, 56, [](Records&) { return Wire(6, 2).u32(10).u32(8).u32(2).u32(1).zeros(16); }},
    // The whole block travels: the flag bytes of a stop reach the driver too.
    {"stop_carries_flag_bytes",
     [](QRX4AutoCirculateCommand& c, Records&) {
         c = QRX4AutoCirculateCommand(2, 2);
         c.bVal1 = 1, c.bVal2 = 1;
     },
     0x221818, 56, [](Records&) { return Wire(6, 2).u32(2).u32(2).zeros(12).u8(1).u8(1).zeros(6).u32(0); }},
    {"set_active_frame_reaches_the_driver",
     [](QRX4AutoCirculateCommand& c, Records&) {
         c = QRX4AutoCirculateCommand(15, 2);
         c.lVal1 = 9, c.bVal1 = 1;
     },
     0x221818, 56, [](Records&) { return Wire(6, 2).u32(15).u32(2).u32(9).zeros(8).u8(1).zeros(7).u32(0); }},
    {"status_request_7",
     [](QRX4AutoCirculateCommand& c, Records& r) {
         c = QRX4AutoCirculateCommand(4, 3);
         // The caller's bytes are not sent. The request holds 80 zeros, although this record is
         // filled with other values.
         c.pvVal1 = r.status;
     },
     0x22181C, 112, [](Records&) { return Wire(7, 1).u32(4).u32(3).zeros(80); }},
    {"frame_stamp_request_8",
     [](QRX4AutoCirculateCommand& c, Records& r) {
         c = QRX4AutoCirculateCommand(5, 3);
         c.lVal1 = 12;
         // Unlike the status record, the stamp is input as well as output, so its contents travel
         // in the request.
         c.pvVal1 = r.stamp;
     },
     0x221820, 168, [](Records& r) { return Wire(8, 1).u32(5).u32(3).u32(12).u32(0).raw(r.stamp, 128); }},
    {"frame_stamp_with_task_request_15",
     [](QRX4AutoCirculateCommand& c, Records& r) {
         c = QRX4AutoCirculateCommand(13, 3);
         c.lVal1 = 12;
         c.pvVal1 = r.stamp;
         // The task makes the request 40 bytes longer than request 8: 168 + 40 = 208.
         c.pvVal2 = r.task;
     },
     0x22183C, 208,
     [](Records& r) { return Wire(15, 1).u32(13).u32(3).u32(12).u32(0).raw(r.stamp, 128).raw(r.task, 40); }},
    {"frame_stamp_without_task_sends_zero_task",
     [](QRX4AutoCirculateCommand& c, Records& r) {
         c = QRX4AutoCirculateCommand(13, 3);
         c.lVal1 = 12;
         // With no task pointer the request keeps its full 208 bytes, and zeros stand in for the
         // task.
         c.pvVal1 = r.stamp;
     },
     0x22183C, 208, [](Records& r) { return Wire(15, 1).u32(13).u32(3).u32(12).u32(0).raw(r.stamp, 128).zeros(40); }},
    {"capture_task_request_16",
     [](QRX4AutoCirculateCommand& c, Records& r) {
         c = QRX4AutoCirculateCommand(14, 2);
         c.lVal1 = 12;  // not sent: the frame field is 0 for the task
         // The task comes in the first pointer here, not in the second as for command 13. The
         // stamp part in front of it is sent as 128 zeros.
         c.pvVal1 = r.task;
     },
     0x221840, 208, [](Records& r) { return Wire(16, 2).u32(14).u32(2).u32(0).u32(0).zeros(128).raw(r.task, 40); }},
    {"transfer_request_9_360_bytes",
     [](QRX4AutoCirculateCommand& c, Records& r) {
         // The second word of a transfer request is 0, although the command is built with 3.
         c = QRX4AutoCirculateCommand(8, 3);
         c.pvVal1 = r.xfer;
         c.pvVal2 = r.xferStatus;
     },
     0x221824, 160, [](Records& r) { return Wire(9, 1).u32(8).u32(0).raw(r.xfer, 168).zeros(160); }},
    {"transfer_with_routing_request_12_880_bytes",
     [](QRX4AutoCirculateCommand& c, Records& r) {
         c = QRX4AutoCirculateCommand(11, 3);
         c.pvVal1 = r.xfer;
         c.pvVal2 = r.xferStatus;
         // The routing table brings the request to 880 bytes: 24 + 8 + 168 + 160 + 516 + 4. The
         // answer length stays at 160.
         c.pvVal3 = r.routing;
     },
     0x221830, 160,
     [](Records& r) { return Wire(12, 1).u32(11).u32(0).raw(r.xfer, 168).zeros(160).raw(r.routing, 516).u32(0); }},
    {"transfer_without_routing_table_sends_zeros",
     [](QRX4AutoCirculateCommand& c, Records& r) {
         c = QRX4AutoCirculateCommand(11, 3);
         c.pvVal1 = r.xfer;
         // A missing routing table is no error. Its 516 bytes and the four behind it go out as
         // zeros.
         c.pvVal2 = r.xferStatus;
     },
     0x221830, 160, [](Records& r) { return Wire(12, 1).u32(11).u32(0).raw(r.xfer, 168).zeros(160 + 516 + 4); }},
    {"transfer_with_task_request_14_920_bytes",
     [](QRX4AutoCirculateCommand& c, Records& r) {
         c = QRX4AutoCirculateCommand(12, 3);
         c.pvVal1 = r.xfer;
         c.pvVal2 = r.xferStatus;
         c.pvVal3 = r.routing;
         // The task is appended behind the padded routing table, 880 + 40 = 920 bytes.
         c.pvVal4 = r.task;
     },
     0x221838, 160,
     [](Records& r) {
         return Wire(14, 1).u32(12).u32(0).raw(r.xfer, 168).zeros(160).raw(r.routing, 516).u32(0).raw(r.task, 40);
     }},
};

// Opens a freshly configured simulated card for each row, so no row depends on the log or state
// left by another.
class AutoCirculateLayout : public ::testing::TestWithParam<LayoutCase> {
protected:
    void SetUp() override {
        ConfigureOneCard();
        ASSERT_TRUE(card.Open(0));
    }
    CQRX4WinDriverInterface card;
};

TEST_P(AutoCirculateLayout, SendsTheRequestOfTheTable) {
    const LayoutCase& c = GetParam();
    Records records;
    QRX4AutoCirculateCommand command;
    c.build(command, records);
    // Built before the call, because the call may write the driver's answer into the same records.
    const Wire want = c.expected(records);
    // The log goes on growing over the run, so the test looks just at entries made after this
    // mark. Opening the card must therefore come before it.
    const uint64_t mark = SimLogCount();
    ASSERT_TRUE(card.AutoCirculate(command));
    const std::vector<QRX4SimLogEntry> log = LoggedSince(mark);
    // Exactly one request per command. The assertion also guards the accesses to the first entry
    // below.
    ASSERT_EQ(1u, log.size());
    EXPECT_EQ(c.code, log[0].code);
    EXPECT_EQ(want.size(), log[0].inLength);
    EXPECT_EQ(c.outLength, log[0].outLength);
    // Compares the bytes the log kept. The length that was sent is checked apart from them, above.
    EXPECT_EQ(want.bytes(), BytesOf(log[0].data, log[0].copied));
}
INSTANTIATE_TEST_SUITE_P(QRX4WinDriverInterface, AutoCirculateLayout, ::testing::ValuesIn(kLayouts),
                         [](const auto& tc) { return std::string(tc.param.name); });

// Fixture for the tests that look at the caller's records after the call. It also serves as base
// for the parameterized tests below.
class AutoCirculate : public ::testing::Test {
protected:
    void SetUp() override {
        ConfigureOneCard();
        ASSERT_TRUE(card.Open(0));
    }
    CQRX4WinDriverInterface card;
    Records records;
};

TEST_F(AutoCirculate, AnswersAreCopiedBackIntoTheCallersRecords) {
    // The simulated driver answers a zero status and a zero transfer status,
    // and gives the frame stamp back as it came.
    QRX4AutoCirculateCommand status(4, 3);
    status.pvVal1 = records.status;
    ASSERT_TRUE(card.AutoCirculate(status));
    // The record started out nonzero, so 80 zeros can only have come from the answer.
    EXPECT_EQ(std::vector<uint8_t>(80, 0), BytesOf(records.status, 80));

    QRX4AutoCirculateCommand transfer(8, 3);
    transfer.pvVal1 = records.xfer;
    transfer.pvVal2 = records.xferStatus;
    // A copy is taken first, since comparing the block with itself after the call would prove
    // nothing.
    const std::vector<uint8_t> xferBefore = BytesOf(records.xfer, 168);
    ASSERT_TRUE(card.AutoCirculate(transfer));
    EXPECT_EQ(std::vector<uint8_t>(160, 0), BytesOf(records.xferStatus, 160));
    EXPECT_EQ(xferBefore, BytesOf(records.xfer, 168));  // the transfer block is input only
}

TEST_F(AutoCirculate, RefusedRequestLeavesTheRecordsAsTheyWere) {
    // Each bit stands for a request number: bits 7 and 9 refuse the status and the transfer
    // request.
    SimFaults([](QRX4SimFaults& f) { f.refusedCodes = (1u << 7) | (1u << 9); });
    QRX4AutoCirculateCommand status(4, 3);
    status.pvVal1 = records.status;
    const std::vector<uint8_t> before = BytesOf(records.status, 80);
    EXPECT_FALSE(card.AutoCirculate(status));
    // The answer may be copied out only after the driver succeeded, otherwise a caller would lose
    // its data to a failed call.
    EXPECT_EQ(before, BytesOf(records.status, 80));

    QRX4AutoCirculateCommand transfer(8, 3);
    transfer.pvVal1 = records.xfer;
    transfer.pvVal2 = records.xferStatus;
    const std::vector<uint8_t> statusBefore = BytesOf(records.xferStatus, 160);
    EXPECT_FALSE(card.AutoCirculate(transfer));
    EXPECT_EQ(statusBefore, BytesOf(records.xferStatus, 160));
}

// A command that must fail inside the dispatcher, either for its number or for a record it needs.
struct NoRequestCase {
    const char* name;
    std::function<void(QRX4AutoCirculateCommand&, Records&)> build;
};
// Records that are required make the call fail when null. The routing table and the task of the
// layout table above are optional, and zeros replace them.
const NoRequestCase kNoRequest[] = {
    {"command_16", [](QRX4AutoCirculateCommand& c, Records&) { c = QRX4AutoCirculateCommand(16, 2); }},
    // Nothing was asked of the driver, so the command cannot have been carried out.
    {"command_17_fails", [](QRX4AutoCirculateCommand& c, Records&) { c = QRX4AutoCirculateCommand(17, 2); }},
    {"command_1000", [](QRX4AutoCirculateCommand& c, Records&) { c = QRX4AutoCirculateCommand(1000, 2); }},
    {"status_without_record", [](QRX4AutoCirculateCommand& c, Records&) { c = QRX4AutoCirculateCommand(4, 2); }},
    {"frame_stamp_without_record", [](QRX4AutoCirculateCommand& c, Records&) { c = QRX4AutoCirculateCommand(5, 2); }},
    {"frame_stamp_ex2_without_record",
     [](QRX4AutoCirculateCommand& c, Records& r) {
         c = QRX4AutoCirculateCommand(13, 2);
         // A task alone does not do: command 13 needs the stamp in the first pointer.
         c.pvVal2 = r.task;
     }},
    {"capture_task_without_task", [](QRX4AutoCirculateCommand& c, Records&) { c = QRX4AutoCirculateCommand(14, 2); }},
    {"transfer_without_status",
     [](QRX4AutoCirculateCommand& c, Records& r) {
         c = QRX4AutoCirculateCommand(8, 2);
         // The block is there but the answer would have nowhere to go, so the transfer is refused.
         c.pvVal1 = r.xfer;
     }},
    {"transfer_ex_without_block",
     [](QRX4AutoCirculateCommand& c, Records& r) {
         c = QRX4AutoCirculateCommand(11, 2);
         c.pvVal2 = r.xferStatus;
     }},
    {"transfer_ex2_without_status",
     [](QRX4AutoCirculateCommand& c, Records& r) {
         c = QRX4AutoCirculateCommand(12, 2);
         c.pvVal1 = r.xfer;
     }},
};
// The fixture is already a GoogleTest test class, so the parameter comes from WithParamInterface.
// TestWithParam would bring in a second test base.
class AutoCirculateNoRequest : public AutoCirculate, public ::testing::WithParamInterface<NoRequestCase> {};
TEST_P(AutoCirculateNoRequest, FailsBeforeTheDriverIsAsked) {
    QRX4AutoCirculateCommand command;
    GetParam().build(command, records);
    const uint64_t mark = SimLogCount();
    EXPECT_FALSE(card.AutoCirculate(command));
    // An unchanged count tells a refusal by the dispatcher from one by the driver, which would
    // also return false.
    EXPECT_EQ(mark, SimLogCount());
}
INSTANTIATE_TEST_SUITE_P(QRX4WinDriverInterface, AutoCirculateNoRequest, ::testing::ValuesIn(kNoRequest),
                         [](const auto& tc) { return std::string(tc.param.name); });

// An audio address and size placed in the transfer block, and whether the transfer may go out.
struct AudioCase {
    const char* name;
    uint32_t command;
    uint64_t address;
    uint32_t size;
    bool sent;
};
// Address and size must each be a multiple of 4. Size 6 leaves 2 and is refused, address 4 with
// size 8 passes. An address of 1 is refused even when the size is 0.
const AudioCase kAudio[] = {
    {"size_6_refused", 8, 0x1000, 6, false},
    {"size_0_address_0_pass", 8, 0, 0, true},
    {"size_8_address_2_refused", 8, 2, 8, false},
    {"size_8_address_4_pass", 8, 4, 8, true},
    {"ex_size_2_refused", 11, 0, 2, false},
    {"ex2_address_1_refused", 12, 1, 0, false},
    {"ex2_aligned_pass", 12, 0x2000, 0x400, true},
};
class AutoCirculateAudio : public AutoCirculate, public ::testing::WithParamInterface<AudioCase> {};
TEST_P(AutoCirculateAudio, ChecksTheAudioBufferBeforeSending) {
    const AudioCase& c = GetParam();
    // Overwrites the aligned values the records start with, at the same offsets.
    std::memcpy(records.xfer + 24, &c.address, 8);
    std::memcpy(records.xfer + 32, &c.size, 4);
    QRX4AutoCirculateCommand command(c.command, 3);
    command.pvVal1 = records.xfer;
    command.pvVal2 = records.xferStatus;
    // No task is set, and the aligned case of command 12 still passes.
    command.pvVal3 = records.routing;
    const uint64_t mark = SimLogCount();
    EXPECT_EQ(c.sent, card.AutoCirculate(command));
    // A refused buffer must add no log entry, a good one exactly one.
    EXPECT_EQ(mark + (c.sent ? 1 : 0), SimLogCount());
}
INSTANTIATE_TEST_SUITE_P(QRX4WinDriverInterface, AutoCirculateAudio, ::testing::ValuesIn(kAudio),
                         [](const auto& tc) { return std::string(tc.param.name); });

TEST_F(AutoCirculate, ClosedDeviceFailsOnTheInvalidHandle) {
    CQRX4WinDriverInterface closed;
    // Start needs no record, so the failure comes from the device that was never opened and not
    // from a missing pointer.
    QRX4AutoCirculateCommand start(1, 2);
    EXPECT_FALSE(closed.AutoCirculate(start));
}

}  // namespace
