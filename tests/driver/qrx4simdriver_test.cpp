/*
 * Drives the simulated driver through its Ioctl entry with requests laid out byte by byte, then
 * checks the returned error, the answer written into the same buffer, the card's registers and the
 * driver's log. Plain register requests use one control code; records of several types share
 * another and point to lists in the caller's memory. Later tests cover loading and refusing
 * configurations, concurrent requests and the environment variable. The driver is a single
 * instance for the process, so its configuration and event callback outlast a test unless they are
 * replaced or put back.
 */
#include "vyxqrx4/src/linux/sim/qrx4simdriver.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <mutex>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

#include "tests/driver/recordbytes.h"
#include "tests/driver/simfixture.h"

namespace {

// Codes of this family lie 4 apart, so code n is 0x221800 + 4 * n. Register requests are code 0,
// events code 11 (0x22182C) and records code 20 (0x221850).
const uint32_t kCodeRegister = 0x221800;
const uint32_t kCodeMessage = 0x221850;

// Sends one request to card 0 with the same buffer as input and output, so an answer overwrites
// the request. Returns 0 or the driver's error number. The default outLength stands for the
// buffer's own size; a larger one grows the buffer first, which also raises the input length
// passed on.
uint32_t Send(uint32_t code, std::vector<uint8_t>& buf, uint32_t outLength = 0xFFFFFFFF) {
    uint32_t returned = 0;
    const uint32_t out = outLength == 0xFFFFFFFF ? uint32_t(buf.size()) : outLength;
    if (buf.size() < out)
        buf.resize(out);
    return QRX4SimDriver::Instance().Ioctl(0, code, buf.data(), uint32_t(buf.size()), buf.data(), out, returned);
}

// Copies the bytes in the host's order and does not check bounds: the caller must leave 4 bytes
// from at onwards.
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) { std::memcpy(b.data() + at, &v, 4); }
void Put64(std::vector<uint8_t>& b, size_t at, uint64_t v) { std::memcpy(b.data() + at, &v, 8); }
// Writes a 24-byte buffer description: address, length in bytes, then zeros. A description at
// offset 40 thus ends at 64. Only the address is stored, so the memory behind p must live until
// the request has been sent.
void PutBuffer(std::vector<uint8_t>& b, size_t at, const void* p, uint32_t count) {
    Put64(b, at, reinterpret_cast<uintptr_t>(p));
    Put32(b, at + 8, count);
    Put32(b, at + 12, 0);
    Put64(b, at + 16, 0);
}

// A tagged record laid out from the framing table: tag, type, versions 0,
// size, pointer width 8, then the trailer right after the payload.
std::vector<uint8_t> Record(const char* type, uint32_t size, uint32_t trailerAt) {
    // Everything not set here stays zero, so a test fills in only the fields its type needs. The
    // trailer takes 8 bytes, which makes size equal to trailerAt + 8, as in 72 and 64.
    std::vector<uint8_t> b(size, 0);
    Put32(b, 0, 0x51525834);
    Put32(b, 4, FourCC(type));
    Put32(b, 16, size);
    Put32(b, 20, 8);
    Put32(b, trailerAt, 0x04410129);
    Put32(b, trailerAt + 4, 0x71727834);
    return b;
}

// Starts each test with a freshly configured card whose register 600 holds a pattern with
// different digits, so a wrong mask or shift shows in the result.
class SimDriver : public ::testing::Test {
protected:
    void SetUp() override { ConfigureOneCard("\"registers\": {\"600\": \"0xABCD1234\"}"); }
};

TEST_F(SimDriver, RegisterReadAnswersAtOffset28) {
    // The arguments are request number (1 reads, 2 writes), register, value, mask and shift. The
    // read gives (0xABCD1234 & 0xFF00) >> 8 = 0x12.
    std::vector<uint8_t> req = RegisterRequestBytes(1, 600, 0, 0x0000FF00, 8);
    ASSERT_EQ(0u, Send(kCodeRegister, req));
    EXPECT_EQ(0x12u, At32(req.data(), 28));
    // 0x5 << 4 = 0x50 replaces only the digit under mask 0xF0, turning 0xABCD1234 into 0xABCD1254.
    std::vector<uint8_t> write = RegisterRequestBytes(2, 600, 0x5, 0xF0, 4);
    ASSERT_EQ(0u, Send(kCodeRegister, write));
    EXPECT_EQ(0xABCD1254u, SimPeek(600));
}

// One change to a valid register write and the error that must come back.
struct BadRequestCase {
    const char* name;
    uint32_t code;
    size_t byteToChange;  // SIZE_MAX: none
    uint8_t newValue;
    // Bytes added to or cut from the 40-byte request.
    int sizeChange;
    uint32_t want;
};
// A known code with a malformed request gives 87, an unassigned code gives 1, and a known code
// that the simulator does not offer gives 50. Bytes 16 and 20 are the low bytes of the request
// number and the flags.
const BadRequestCase kBadRequests[] = {
    {"wrong_guid_byte", kCodeRegister, 5, 0x00, 0, 87},
    {"wrong_request_number", kCodeRegister, 16, 3, 0, 87},
    {"flags_zero", kCodeRegister, 20, 0, 0, 87},
    {"flags_three", kCodeRegister, 20, 3, 0, 87},
    {"short_request", kCodeRegister, SIZE_MAX, 0, -4, 87},
    {"long_request", kCodeRegister, SIZE_MAX, 0, 4, 87},
    {"unused_code_1", 0x221804, SIZE_MAX, 0, 0, 1},
    {"unused_code_4", 0x221810, SIZE_MAX, 0, 0, 1},
    {"unused_code_10", 0x221828, SIZE_MAX, 0, 0, 1},
    {"past_last_code", 0x221858, SIZE_MAX, 0, 0, 1},
    {"not_a_code_of_the_family", 0x221801, SIZE_MAX, 0, 0, 1},
    {"hevc", 0x221854, SIZE_MAX, 0, 0, 50},
};
class SimDriverBadRequest : public SimDriver, public ::testing::WithParamInterface<BadRequestCase> {};
TEST_P(SimDriverBadRequest, IsRefusedWithoutEffect) {
    const BadRequestCase& c = GetParam();
    // The starting request is a write that would set register 600 to 1, so the register check
    // below would reveal a refused request that was carried out anyway.
    std::vector<uint8_t> req = RegisterRequestBytes(2, 600, 1, 0xFFFFFFFF, 0);
    if (c.byteToChange != SIZE_MAX)
        req[c.byteToChange] = c.newValue;
    // The sum is done in int because the change can be negative: 40 - 4 = 36.
    req.resize(size_t(int(req.size()) + c.sizeChange));
    EXPECT_EQ(c.want, Send(c.code, req));
    EXPECT_EQ(0xABCD1234u, SimPeek(600));
    std::vector<QRX4SimLogEntry> log = SimLog();
    // Refused requests are logged as well, with result 0 and the error the caller received,
    // including those whose code is unknown.
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(c.code, log.back().code);
    EXPECT_EQ(0u, log.back().result);
    EXPECT_EQ(c.want, log.back().error);
}
INSTANTIATE_TEST_SUITE_P(QRX4SimDriver, SimDriverBadRequest, ::testing::ValuesIn(kBadRequests),
                         [](const auto& tc) { return std::string(tc.param.name); });

TEST_F(SimDriver, RefusedAnswerIsNotCopiedBack) {
    // 0x77 goes into the field at offset 28, where a successful read would put register 600's
    // contents. Finding it there afterwards proves that the caller's buffer was left alone.
    std::vector<uint8_t> req = RegisterRequestBytes(1, 600, 0x77, 0xFFFFFFFF, 0);
    // Spoils the first byte of the request, which is enough to have it refused.
    req[0] = 0;
    EXPECT_EQ(87u, Send(kCodeRegister, req));
    EXPECT_EQ(0x77u, At32(req.data(), 28));
}

TEST_F(SimDriver, LogKeepsCodeInputAndResult) {
    const uint64_t before = SimLogCount();
    std::vector<uint8_t> req = RegisterRequestBytes(1, 50, 0, 0xFFFFFFFF, 0);
    // Send writes the answer over req, so the bytes as sent have to be kept apart for the
    // comparison with the log.
    const std::vector<uint8_t> sent = req;
    ASSERT_EQ(0u, Send(kCodeRegister, req));
    std::vector<QRX4SimLogEntry> log = SimLog();
    ASSERT_EQ(before + 1, SimLogCount());
    const QRX4SimLogEntry& e = log.back();
    EXPECT_EQ(kCodeRegister, e.code);
    EXPECT_EQ(40u, e.inLength);
    EXPECT_EQ(40u, e.outLength);
    EXPECT_EQ(1u, e.result);
    EXPECT_EQ(sent, BytesOf(e.data, e.copied));  // input as sent, not the answer
}

// One 32-bit field to overwrite, given by its byte offset in the record.
struct BadRecordCase {
    const char* name;
    size_t offset;
    uint32_t value;
};
// Each breaks one framing field of an otherwise valid 72-byte "vdat" record.
const BadRecordCase kBadRecords[] = {
    {"wrong_tag", 0, 0x34585251},
    {"unknown_type", 4, 0x00000001},
    {"size_field_not_buffer_length", 16, 80},
    {"pointer_width_4", 20, 4},
    {"trailer_version", 64, 0x04410128},
    {"trailer_tag", 68, 0x34787271},
};
class SimDriverBadRecord : public SimDriver, public ::testing::WithParamInterface<BadRecordCase> {};
TEST_P(SimDriverBadRecord, IsRefusedWithInvalidParameter) {
    // A complete and valid write of 4 bytes under tag nt13: the tag is at 32, the write flag at 36
    // and the data's description at 40. Without the change below it would be stored.
    std::vector<uint8_t> rec = Record("vdat", 72, 64);
    uint8_t block[4] = {1, 2, 3, 4};
    Put32(rec, 32, FourCC("nt13"));
    Put32(rec, 36, 1);
    PutBuffer(rec, 40, block, 4);
    // The last step, so that it overrides whatever the valid record had at that offset.
    Put32(rec, GetParam().offset, GetParam().value);
    EXPECT_EQ(87u, Send(kCodeMessage, rec));
    // The error alone is not enough: the tag must also be missing from the card, which shows that
    // the record was checked before its data was taken.
    QRX4SimDriver::Instance().WithCard(0, [](QRX4SimCard& c) {
        std::vector<uint8_t> out;
        EXPECT_FALSE(c.GetVirtualData(FourCC("nt13"), out));  // nothing half-applied
    });
}
INSTANTIATE_TEST_SUITE_P(QRX4SimDriver, SimDriverBadRecord, ::testing::ValuesIn(kBadRecords),
                         [](const auto& tc) { return std::string(tc.param.name); });

TEST_F(SimDriver, RecordOfWrongSizeForItsTypeIsRefused) {
    // The size field, the length and the trailer agree with each other here, so only the
    // comparison with the size of the type can refuse it.
    std::vector<uint8_t> rec = Record("regR", 136, 128);  // regR is 128 bytes
    EXPECT_EQ(87u, Send(kCodeMessage, rec));
    // Too short even for the type and size fields to be read in full.
    std::vector<uint8_t> tiny(8, 0);
    EXPECT_EQ(87u, Send(kCodeMessage, tiny));
}

TEST_F(SimDriver, ListReadAnswersNumbersAndValuesAtMatchingPositions) {
    // Two different values, so that answers in swapped positions would be noticed.
    SimPoke(3, 33);
    SimPoke(5, 55);
    std::vector<uint8_t> rec = Record("regR", 128, 120);
    uint32_t requested[2] = {3, 5}, numbers[2] = {0, 0}, values[2] = {0, 0};
    // The count at 32 is in registers, while the descriptions count bytes: 2 registers are 8
    // bytes. The driver fills numbers and values and puts the count it answered at 64.
    Put32(rec, 32, 2);
    PutBuffer(rec, 40, requested, 8);
    PutBuffer(rec, 72, numbers, 8);
    PutBuffer(rec, 96, values, 8);
    ASSERT_EQ(0u, Send(kCodeMessage, rec));
    EXPECT_EQ(2u, At32(rec.data(), 64));
    EXPECT_EQ(3u, numbers[0]);
    EXPECT_EQ(5u, numbers[1]);
    EXPECT_EQ(33u, values[0]);
    EXPECT_EQ(55u, values[1]);
    // The requested list lies outside the record, so the log keeps a separate copy of it.
    const QRX4SimLogEntry e = SimLog().back();
    EXPECT_EQ(BytesOf(requested, 8), BytesOf(e.aux, e.auxCopied));
}

TEST_F(SimDriver, ListReadLeavesOutAFailingRegister) {
    // Register 3 comes first in the request, so leaving it out moves the answer for 600 to
    // position 0.
    SimFaults([](QRX4SimFaults& f) {
        f.failReadRegs[0] = 3;
        f.failReadCount = 1;
    });
    std::vector<uint8_t> rec = Record("regR", 128, 120);
    uint32_t requested[2] = {3, 600}, numbers[2] = {0, 0}, values[2] = {0, 0};
    Put32(rec, 32, 2);
    PutBuffer(rec, 40, requested, 8);
    PutBuffer(rec, 72, numbers, 8);
    PutBuffer(rec, 96, values, 8);
    // One failing register does not fail the request. The caller learns of it from the count and
    // must match answers by register number, not by position in its own list.
    ASSERT_EQ(0u, Send(kCodeMessage, rec));
    EXPECT_EQ(1u, At32(rec.data(), 64));
    EXPECT_EQ(600u, numbers[0]);
    EXPECT_EQ(0xABCD1234u, values[0]);
}

TEST_F(SimDriver, ListReadWithBuffersShorterThanTheCountIsRefused) {
    std::vector<uint8_t> rec = Record("regR", 128, 120);
    // numbers has room for one register where the count asks for two, 4 bytes instead of 8.
    // Filling it would write past the array, so the whole request has to be refused.
    uint32_t requested[2] = {3, 5}, numbers[1] = {0}, values[2] = {0, 0};
    Put32(rec, 32, 2);
    PutBuffer(rec, 40, requested, 8);
    PutBuffer(rec, 72, numbers, 4);
    PutBuffer(rec, 96, values, 8);
    EXPECT_EQ(87u, Send(kCodeMessage, rec));
}

TEST_F(SimDriver, ListWriteReportsFailedPositions) {
    // The failing register is the middle one of three, which shows that the list goes on after a
    // failure.
    SimFaults([](QRX4SimFaults& f) {
        f.failWriteRegs[0] = 602;
        f.failWriteCount = 1;
    });
    std::vector<uint8_t> rec = Record("regW", 104, 96);
    // Each group of four is register, value, mask and shift. The first writes 0x5 << 4 = 0x50 to
    // register 601.
    uint32_t records[12] = {601, 0x5, 0xF0, 4, 602, 1, 0xFFFFFFFF, 0, 603, 9, 0xFFFFFFFF, 0};
    // Prefilled with a value that is no valid position, so a slot the driver did not write cannot
    // pass for an answer.
    uint16_t bad[3] = {0xFFFF, 0xFFFF, 0xFFFF};
    Put32(rec, 32, 3);
    PutBuffer(rec, 40, records, sizeof records);
    PutBuffer(rec, 72, bad, sizeof bad);
    ASSERT_EQ(0u, Send(kCodeMessage, rec));
    EXPECT_EQ(1u, At32(rec.data(), 64));
    // A position in the list, counted from 0, and not a register number: 602 is record 1.
    EXPECT_EQ(1u, bad[0]);
    EXPECT_EQ(0x50u, SimPeek(601));
    EXPECT_EQ(9u, SimPeek(603));
}

TEST_F(SimDriver, BankSelectWritesBankThenReadsTargetIntoItsValue) {
    std::vector<uint8_t> rec = Record("bnkS", 96, 88);
    // The bank record selects bank 2 in register 0x84002, and the target is then accessed in that
    // bank. The order matters, since the same register number holds another value in each bank.
    uint32_t bank[4] = {0x84002, 2, 0xFFFFFFFF, 0};
    uint32_t target[4] = {0x84024, 0x0A40, 0xFFFFFFFF, 0};
    // The field at 32 chooses the direction for the target: 1 writes it, 0 reads it.
    Put32(rec, 32, 1);
    PutBuffer(rec, 40, bank, 16);
    PutBuffer(rec, 64, target, 16);
    ASSERT_EQ(0u, Send(kCodeMessage, rec));
    EXPECT_EQ(2u, SimPeek(0x84002));
    // Clears the value so that it can only come from the card, then asks for the high byte:
    // (0x0A40 & 0xFF00) >> 8 = 0x0A. The record still points to this array and needs no new
    // description.
    target[1] = 0;
    target[2] = 0xFF00;
    target[3] = 8;
    Put32(rec, 32, 0);
    ASSERT_EQ(0u, Send(kCodeMessage, rec));
    EXPECT_EQ(0x0Au, target[1]);
    // The plain path lands on the same banked storage.
    std::vector<uint8_t> read = RegisterRequestBytes(1, 0x84024, 0, 0xFFFFFFFF, 0);
    ASSERT_EQ(0u, Send(kCodeRegister, read));
    EXPECT_EQ(0x0A40u, At32(read.data(), 28));
}

TEST_F(SimDriver, VirtualDataWriteThenReadAndAbsentTagFails) {
    // 273 bytes hold every byte value once and then begin again at 0, so a block that is cut short
    // or shifted does not compare equal.
    std::vector<uint8_t> block(273);
    for (size_t i = 0; i < block.size(); ++i)
        block[i] = uint8_t(i);
    std::vector<uint8_t> rec = Record("vdat", 72, 64);
    Put32(rec, 32, FourCC("nt13"));
    Put32(rec, 36, 1);
    PutBuffer(rec, 40, block.data(), 273);
    ASSERT_EQ(0u, Send(kCodeMessage, rec));
    std::vector<uint8_t> back(273, 0);
    // The same record now reads: the flag is cleared and the description points to an empty
    // buffer, leaving the tag as it was.
    Put32(rec, 36, 0);
    PutBuffer(rec, 40, back.data(), 273);
    ASSERT_EQ(0u, Send(kCodeMessage, rec));
    EXPECT_EQ(block, back);
    // No block was stored under this tag. The test asks only for some error, not for a particular
    // one.
    Put32(rec, 32, FourCC("rv13"));
    EXPECT_NE(0u, Send(kCodeMessage, rec));
}

// A record type with its full size and the offset of its trailer.
struct PeripheryCase {
    const char* type;
    uint32_t size;
    uint32_t trailerAt;
};
TEST_F(SimDriver, PeripheryRecordsAreNotSupported) {
    // The streaming records ("stat", "stmp", "xfer", "stch") are answered: see
    // the audio tests; buffer locks ("bflk"): see the regapi tests. The SDI
    // statistics record is not on this card.
    const PeripheryCase cases[] = {{"sdiS", 64, 56}};
    for (const PeripheryCase& c : cases) {
        SCOPED_TRACE(c.type);
        // The framing is valid, so the 50 stems from the type and not from a malformed record,
        // which would give 87.
        std::vector<uint8_t> rec = Record(c.type, c.size, c.trailerAt);
        EXPECT_EQ(50u, Send(kCodeMessage, rec));
    }
}

TEST_F(SimDriver, RefusedRecordTypeAndCodeFaults) {
    // Refuses one record type by name, although its framing is correct.
    SimFaults([](QRX4SimFaults& f) {
        f.refusedTypes[0] = FourCC("regR");
        f.refusedTypeCount = 1;
    });
    std::vector<uint8_t> rec = Record("regR", 128, 120);
    EXPECT_EQ(50u, Send(kCodeMessage, rec));
    // One bit for each code: bit 0 stands for code 0, the register request.
    SimFaults([](QRX4SimFaults& f) { f.refusedCodes = 1u << 0; });
    std::vector<uint8_t> req = RegisterRequestBytes(1, 600, 0, 0xFFFFFFFF, 0);
    EXPECT_EQ(50u, Send(kCodeRegister, req));
}

TEST_F(SimDriver, SubscribedEventIsSignalledAtTheFrameRate) {
    std::atomic<int> signals{0};
    std::atomic<uint64_t> seen{0};
    std::mutex signalMutex;  // guards nothing but the wake-up below
    std::condition_variable signalled;
    // Put back what the system-call layer installed: dropping it once left
    // every later waiter in this process without a signal.
    std::function<void(uint64_t)> previous = QRX4SimDriver::Instance().SetEventSignal([&](uint64_t h) {
        seen = h;
        {
            // The count changes under the mutex so that a signal cannot fall between the waiter's
            // check of the count and its going to sleep, where the wake-up would be lost.
            std::lock_guard<std::mutex> lock(signalMutex);
            ++signals;
        }
        signalled.notify_all();
    });
    std::vector<uint8_t> sub(40, 0);
    std::vector<uint8_t> head = RegisterRequestBytes(1, 0, 0, 0, 0);
    // Borrows the first 24 bytes of a register request, which every request of this kind shares,
    // and then replaces the request number at 16 by 11. The handle to signal follows at 24 and the
    // event type at 32.
    std::copy(head.begin(), head.begin() + 24, sub.begin());
    Put32(sub, 16, 11);
    Put64(sub, 24, 0x1234);
    Put32(sub, 32, 0);  // eOutput1
    // Taken before subscribing, so the measured time covers the whole subscription and the upper
    // bound on signals stays valid.
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(0u, Send(0x22182C, sub));
    {
        // Three frames at least; a starved ticker on a loaded host takes longer.
        std::unique_lock<std::mutex> lock(signalMutex);
        signalled.wait_for(lock, std::chrono::seconds(5), [&] { return signals.load() >= 3; });
    }
    // Flags 2 in place of 1 turns the same request into the end of the subscription.
    Put32(sub, 20, 2);
    ASSERT_EQ(0u, Send(0x22182C, sub));
    // Read after the subscription has ended, so that the count is final.
    const int n = signals.load();
    // 50 Hz: never more than one signal per 20 ms frame of the time subscribed.
    const long elapsedMs = long(std::chrono::duration_cast<std::chrono::milliseconds>(
                                    std::chrono::steady_clock::now() - start).count());
    EXPECT_GE(n, 3);
    // The division rounds down and 2 are allowed for frames at both ends: 65 ms would permit 65 /
    // 20 + 2 = 5 signals.
    EXPECT_LE(n, elapsedMs / 20 + 2);
    EXPECT_EQ(0x1234u, seen.load());
    // Three frame times, long enough for a subscription that was still active to show itself.
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    EXPECT_EQ(n, signals.load());  // unsubscribed: no more
    QRX4SimDriver::Instance().SetEventSignal(previous);

    // Count query: type field 12, the asked type in the value field.
    std::vector<uint8_t> count(sub);
    // Flags back to 1, because sub was last used to unsubscribe.
    Put32(count, 20, 1);
    Put64(count, 24, 0);
    Put32(count, 32, 12);
    // Cleared before each query, so the number read back is the driver's answer and not a
    // leftover.
    Put32(count, 36, 0);
    ASSERT_EQ(0u, Send(0x22182C, count));
    const uint32_t first = At32(count.data(), 36);
    // Longer than two frames of 20 ms, so the count has to have grown.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    Put32(count, 36, 0);
    ASSERT_EQ(0u, Send(0x22182C, count));
    EXPECT_GT(At32(count.data(), 36), first);
}

TEST(SimDriverConfig, NoConfigurationMeansNoCard) {
    // An earlier test may have left a card configured.
    QRX4SimDriver::Instance().Unconfigure();
    EXPECT_EQ(0u, QRX4SimDriver::Instance().ConfiguredCardCount());
    EXPECT_FALSE(QRX4SimDriver::Instance().IsPresent(0));
    uint32_t returned = 0;
    uint8_t buf[40] = {};
    EXPECT_EQ(6u, QRX4SimDriver::Instance().Ioctl(0, kCodeRegister, buf, 40, buf, 40, returned));
}

TEST(SimDriverConfig, CardAppearsAfterItsDelay) {
    // An hour's delay cannot pass during the test.
    ConfigureOneCard("\"presentAfterMs\": 3600000");
    // Being configured is not enough: the card must stay absent until its delay is over.
    EXPECT_FALSE(QRX4SimDriver::Instance().IsPresent(0));
    // A short one: the card shows up by itself, and never before its delay has passed.
    const uint64_t configuredMs = QRX4SimCard::NowMs();
    ConfigureOneCard("\"presentAfterMs\": 50");
    uint64_t seenMs = 0;
    // Stops at the first sighting or after 5000 polls, so a card that never appears fails the test
    // and does not hang it.
    for (int i = 0; i < 5000 && !seenMs; ++i) {
        if (QRX4SimDriver::Instance().IsPresent(0))
            seenMs = QRX4SimCard::NowMs();
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(1));  // polls for it
    }
    ASSERT_NE(0u, seenMs) << "never appeared";
    EXPECT_GE(seenMs, configuredMs + 50);
    EXPECT_FALSE(QRX4SimDriver::Instance().IsPresent(1));
}

TEST(SimDriverConfig, MalformedConfigurationLeavesNoCard) {
    std::string error;
    // The text breaks off inside the array. Loading must fail with a message and must not leave a
    // half-read card behind.
    EXPECT_FALSE(QRX4SimDriver::Instance().ConfigureText("{\"cards\": [", error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(0u, QRX4SimDriver::Instance().ConfiguredCardCount());
}

TEST(SimDriverConfig, ConcurrentRequestsStayConsistent) {
    // Workers read while another thread writes: each read must see a value
    // that was written whole, and the masked writes of two threads must not
    // lose each other's bits.
    ConfigureOneCard();
    // The threads only raise this flag, and the test checks it once they have been joined.
    std::atomic<bool> bad{false};
    // Each writer owns a single bit of register 700 and switches it between 0 and 1. With mask 1
    // << bit, the write has to read the register, change one bit and store it as a single step.
    auto writer = [&](uint32_t bit) {
        for (int i = 0; i < 2000; ++i) {
            std::vector<uint8_t> w = RegisterRequestBytes(2, 700, (i & 1) ? 1 : 0, 1u << bit, bit);
            if (Send(kCodeRegister, w) != 0)
                bad = true;
        }
        // Ends with the bit set whatever the loop wrote last, so the final value is known.
        std::vector<uint8_t> w = RegisterRequestBytes(2, 700, 1, 1u << bit, bit);
        Send(kCodeRegister, w);
    };
    std::thread a(writer, 0), b(writer, 1);
    for (int i = 0; i < 2000; ++i) {
        std::vector<uint8_t> r = RegisterRequestBytes(1, 700, 0, 0xFFFFFFFF, 0);
        // Only bits 0 and 1 are ever written, so a value above 3 cannot come from any whole write.
        if (Send(kCodeRegister, r) != 0 || At32(r.data(), 28) > 3)
            bad = true;
    }
    a.join();
    b.join();
    EXPECT_FALSE(bad);
    // Bit 0 from one writer and bit 1 from the other give 3. Had one write overwritten the
    // other's, a bit would be missing.
    EXPECT_EQ(3u, SimPeek(700));
}

}  // namespace

namespace {

// What stands at the configuration's name is read only as a regular file of a bounded size,
// and every member is of its type: otherwise no card is simulated and the reason names the
// file and the member. Regression: /dev/zero took the program to 1 GB, a FIFO held it at
// start, wrong types and a card without links came up as 0.0.0.0 with no message.
struct BadConfigCase {
    // Becomes the test's name.
    const char* name;
    // The card's members ("" for a file case), or the file kind.
    const char* card;
    // The part of the message that gives the reason and, for a wrong member, its full path inside
    // the configuration.
    const char* why;
};
// These three mark the file cases and are compared by address, not by text. A row must therefore
// use the constant itself, since a literal with the same letters need not match.
const char* const kFifo = "fifo";
const char* const kZero = "zero";
const char* const kTooBig = "big";
// The first three rows concern the file itself, the others one member of the card. Limits are
// probed just past their end: 4294967296 is one more than 32 bits can hold, and domain 256 one
// more than a byte.
const BadConfigCase kBadConfigs[] = {
    {"fifo", kFifo, "refused: is a FIFO"},
    {"dev_zero", kZero, "refused: is a character device"},
    {"too_big", kTooBig, "refused: is over 262144 bytes"},
    {"serial_number", "\"serial\": 17", "\"cards[0].serial\" is not a string"},
    {"ready_text", "\"readyAfterMs\": \"soon\"", "\"cards[0].readyAfterMs\" is not a whole number of 0 or more"},
    {"ready_negative", "\"readyAfterMs\": -1", "\"cards[0].readyAfterMs\" is not a whole number of 0 or more"},
    {"ready_fraction", "\"readyAfterMs\": 1.5", "\"cards[0].readyAfterMs\" is not a whole number of 0 or more"},
    {"ready_over_32_bits", "\"readyAfterMs\": 4294967296", "\"cards[0].readyAfterMs\" is over 4294967295"},
    {"agent_text", "\"agentRunning\": \"yes\"", "\"cards[0].agentRunning\" is not true or false"},
    {"rate_zero", "\"frameRateHz\": 0", "\"cards[0].frameRateHz\" is not a rate above 0 and at most 1000"},
    {"links_object", "\"links\": {}", "\"cards[0].links\" must be an array of one or two links"},
    {"link_ip_number", "\"links\": [{\"ip\": 17}]", "\"cards[0].links[0].ip\" is not an IPv4 address"},
    {"link_without_ip", "\"links\": [{\"mask\": \"255.255.255.0\"}]", "\"cards[0].links[0].ip\" is not an IPv4 address"},
    {"link_mask_text", "\"links\": [{\"ip\": \"192.168.10.21\", \"mask\": \"wide\"}]",
     "\"cards[0].links[0].mask\" is not an IPv4 address"},
    {"ptp_domain_over_255", "\"links\": [{\"ip\": \"192.168.10.21\"}], \"ptp\": {\"domain\": 256}",
     "\"cards[0].ptp.domain\" is over 255"},
    {"register_value_text", "\"links\": [{\"ip\": \"192.168.10.21\"}], \"registers\": {\"0x10\": true}",
     "\"cards[0].registers.0x10\" is not a whole number of 0 or more"},
};

class SimDriverBadConfig : public ::testing::TestWithParam<BadConfigCase> {};

TEST_P(SimDriverBadConfig, SimulatesNoCardAndNamesFileAndMember) {
    const BadConfigCase& c = GetParam();
    char folder[] = "/tmp/qrx4sim-config-XXXXXX";
    // A fresh folder for each case, so the FIFO or file cannot meet one left by another run.
    ASSERT_NE(nullptr, mkdtemp(folder));
    std::string path = std::string(folder) + "/cards.json";
    if (c.card == kFifo) {
        ASSERT_EQ(0, mkfifo(path.c_str(), 0600));
    } else if (c.card == kZero) {
        path = "/dev/zero";
    } else if (c.card == kTooBig) {
        // Valid JSON padded with 262144 spaces. The 13 other characters take it to 262157 bytes,
        // so its size is the only thing to refuse.
        std::ofstream(path) << "{\"cards\": []" << std::string(256 * 1024, ' ') << "}";
    } else {
        // Places the case's members after a valid device ID, inside the only card.
        std::ofstream(path) << "{\"cards\": [{\"deviceId\": \"0x10646706\", " << c.card << "}]}";
    }
    // Sets up a working card first. The count of 0 below then shows that a refused configuration
    // also takes away the cards of the one before it.
    ConfigureOneCard();
    std::string error;
    EXPECT_FALSE(QRX4SimDriver::Instance().Configure(path, error));
    EXPECT_EQ(0u, QRX4SimDriver::Instance().ConfiguredCardCount());
    EXPECT_NE(std::string::npos, error.find("configuration '" + path + "'")) << error;
    EXPECT_NE(std::string::npos, error.find(c.why)) << error;
    // The device node is not the test's to delete, and root could really remove it.
    if (path != "/dev/zero")
        std::remove(path.c_str());
    rmdir(folder);
}

INSTANTIATE_TEST_SUITE_P(SimDriverConfig, SimDriverBadConfig, ::testing::ValuesIn(kBadConfigs),
                         [](const auto& c) { return std::string(c.param.name); });

// Regression: an ST 2110 card without links came up with the address 0.0.0.0 on both and no
// message; it still does, and the configuration says what is missing.
TEST(SimDriverConfig, AnSt2110CardWithoutLinksIsNamedAsMissingThem) {
    QRX4SimConfig config;
    std::string error;
    // Three cards: an ST 2110 card without links, one that has a link, and a different model
    // without links.
    ASSERT_TRUE(QRX4SimConfig::LoadText("{\"cards\": [{\"deviceId\": \"0x10646706\"}, {\"deviceId\": \"0x10710851\", "
                                        "\"links\": [{\"ip\": \"192.168.10.21\"}]}, {\"deviceId\": \"0x10646700\"}]}",
                                        config, error))
        << error;
    // Only the first card is named. The third has no links either, but its model does not make
    // that a gap. The load itself still succeeds.
    EXPECT_EQ(std::vector<std::string>{"\"cards[0].links\" is missing: the card's links have no address"}, config.missing);
}

TEST(SimDriverConfig, ShippedConfigurationDescribesOneOvraIpCard) {
    QRX4SimConfig config;
    std::string error;
    ASSERT_TRUE(QRX4SimConfig::Load(QRX4SIM_SHIPPED_CONFIG, config, error)) << error;
    // Loads the shipped file without configuring the driver, so its state file is not touched
    // here.
    ASSERT_EQ(1u, config.cards.size());
    const QRX4SimCardConfig& c = config.cards[0];
    EXPECT_EQ(0x10646706u, c.deviceId);
    EXPECT_EQ(0x04410129u, c.driverVersion);
    EXPECT_FALSE(c.links[0].ip.empty());
    EXPECT_FALSE(c.links[1].ip.empty());
    EXPECT_TRUE(c.links[0].up && c.links[1].up);
    // Without a state file the tool would have nothing in common with a running program.
    EXPECT_FALSE(config.stateFile.empty());
}

}  // namespace

#include <cstdlib>
#include <fstream>

#include "vyxqrx4/src/win/qrx4windriverinterface.h"

namespace {

// The variable is read once per process, so each case runs in a fresh child.
TEST(SimDriverEnvironmentDeathTest, VariableNamesTheCardsAndItsAbsenceMeansNone) {
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    // The child reruns this body: it must find the parent's file, not make its own.
    if (!std::getenv("QRX4SIM_ENV_TEST_TAG"))
        setenv("QRX4SIM_ENV_TEST_TAG", std::to_string(getpid()).c_str(), 1);
    // Parent and child have different process IDs, so the path is built from the variable that the
    // child inherits.
    const std::string path = std::string("/tmp/qrx4sim-env-") + std::getenv("QRX4SIM_ENV_TEST_TAG") + ".json";
    // The temporary stream is closed at the end of the statement, so the file is complete before a
    // child reads it.
    std::ofstream(path) << "{\"cards\": [{\"deviceId\": \"0x10646707\", \"serial\": \"EV123456\", "
                           "\"links\": [{\"ip\": \"192.168.10.21\"}]}]}";
    // Set before the child starts, which inherits it. The child exits with 0 only if card 0 opens
    // with the configured identity and a second card does not open.
    setenv("VYX_QRX4_SIM_CONFIG", path.c_str(), 1);
    EXPECT_EXIT(
        {
            CQRX4WinDriverInterface card;
            std::exit(card.Open(0) && uint32_t(card.GetDeviceID()) == 0x10646707 && !card.Open(1) ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    // The next child starts without the variable, so no card may open and none may be configured,
    // although the file still exists.
    unsetenv("VYX_QRX4_SIM_CONFIG");
    EXPECT_EXIT(
        {
            CQRX4WinDriverInterface card;
            std::exit(!card.Open(0) && QRX4SimDriver::Instance().ConfiguredCardCount() == 0 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    std::remove(path.c_str());
    // Removed so that a repeated run in this process makes its own tag again.
    unsetenv("QRX4SIM_ENV_TEST_TAG");
}

}  // namespace
