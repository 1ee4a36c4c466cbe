// HEVC codec records: type, size and zero header bytes of every record sent,
// the payload copied out and back, and the codec's register access.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "tests/audio/audiofixture.h"

namespace {

// Sends records to the simulated HEVC codec through the card and compares the bytes that went out,
// and the bytes that came back, with what the caller passed. A record starts with a type word at
// byte 0 and a size word at byte 4, then sixteen zero bytes, and the payload begins at byte 24;
// Word picks such 32-bit words out of the captured copy. SetUp turns the codec on before each
// test, and the refusal tests turn it off again. One parameterised suite covers the plain records,
// while register access, which goes out as type 2, has its own tests.
uint32_t Word(const std::vector<uint8_t>& record, uint32_t at) {
    uint32_t v = 0;
    std::memcpy(&v, record.data() + at, 4);
    return v;
}

class HevcMessages : public AudioTest {
protected:
    void SetUp() override {
        AudioTest::SetUp();
        Streams::SetHevcCodec(0, true);
    }
};

struct RecordCase {
    const char* name;
    uint32_t type, recordBytes, callerBytes;
    std::function<bool(CQRX4Card&, void*)> call;
};

// The caller's part is the record less the 24 header bytes, as in 404 - 24 = 380. Type 4 is the
// exception: 96 - 24 = 72, but the caller gives 68, so 4 bytes of padding remain.
const RecordCase kRecords[] = {
    {"type1", 1, 404, 380, [](CQRX4Card& c, void* p) { return c.HevcSendMessageType1(p); }},
    {"type3", 3, 200, 176, [](CQRX4Card& c, void* p) { return c.HevcSendMessageType3(p); }},
    {"type4", 4, 96, 68, [](CQRX4Card& c, void* p) { return c.HevcSendMessageType4(p); }},
    {"type5", 5, 1152, 1128, [](CQRX4Card& c, void* p) { return c.HevcSendMessageType5(p); }},
    {"type6", 6, 2624, 2600, [](CQRX4Card& c, void* p) { return c.HevcSendMessageType6(p); }},
};

class HevcRecord : public HevcMessages, public ::testing::WithParamInterface<RecordCase> {};

TEST_P(HevcRecord, GoesOutWithItsTypeAndSizeAndComesBack) {
    const RecordCase& c = GetParam();
    // Exactly the caller's size, so a copy past it shows under the address sanitizer.
    std::vector<uint8_t> record(c.callerBytes);
    // Multiplying by 7 gives 256 different bytes before the pattern repeats (1, 8, 15 and so on),
    // so a shifted or dropped byte shows.
    for (size_t i = 0; i < record.size(); ++i)
        record[i] = uint8_t(i * 7 + 1);
    // The call writes the codec's answer over the record, so the input has to be kept apart.
    const std::vector<uint8_t> before = record;
    ASSERT_TRUE(c.call(*card, record.data()));

    const std::vector<uint8_t> sent = Streams::LastHevcRecord(0);
    // The iterator ranges below rely on this size, so a mismatch ends the test here.
    ASSERT_EQ(c.recordBytes, sent.size());
    EXPECT_EQ(c.type, Word(sent, 0));
    EXPECT_EQ(c.recordBytes, Word(sent, 4));
    EXPECT_EQ(std::vector<uint8_t>(16, 0), std::vector<uint8_t>(sent.begin() + 8, sent.begin() + 24));
    EXPECT_EQ(before, std::vector<uint8_t>(sent.begin() + 24, sent.begin() + 24 + c.callerBytes));
    // Whatever the payload holds past the caller's record goes out as zero.
    EXPECT_EQ(std::vector<uint8_t>(c.recordBytes - 24 - c.callerBytes, 0),
              std::vector<uint8_t>(sent.begin() + 24 + c.callerBytes, sent.end()));
    // The codec inverts every byte it answers.
    for (size_t i = 0; i < record.size(); ++i)
        ASSERT_EQ(uint8_t(~before[i]), record[i]) << "byte " << i;
}

TEST_P(HevcRecord, RefusedOrNullRecordIsLeftAsItWas) {
    const RecordCase& c = GetParam();
    // The codec is still on at this point, so only the null pointer can make the call fail.
    EXPECT_FALSE(c.call(*card, nullptr));
    EXPECT_TRUE(Streams::LastHevcRecord(0).empty()) << "a null record sends nothing";
    Streams::SetHevcCodec(0, false);
    // An answer would have turned 0x3C into 0xC3.
    std::vector<uint8_t> record(c.callerBytes, 0x3C);
    EXPECT_FALSE(c.call(*card, record.data()));
    EXPECT_EQ(std::vector<uint8_t>(c.callerBytes, 0x3C), record);
}

INSTANTIATE_TEST_SUITE_P(Types, HevcRecord, ::testing::ValuesIn(kRecords),
                         [](const ::testing::TestParamInfo<RecordCase>& p) { return p.param.name; });

TEST_F(HevcMessages, RegisterWriteAndReadUseTheirFlagsMaskAndShift) {
    ASSERT_TRUE(card->HevcWriteRegister(0x40, 0xABCD1234));
    std::vector<uint8_t> sent = Streams::LastHevcRecord(0);
    ASSERT_EQ(48u, sent.size());
    EXPECT_EQ(2u, Word(sent, 0));
    EXPECT_EQ(48u, Word(sent, 4));
    EXPECT_EQ(std::vector<uint8_t>(16, 0), std::vector<uint8_t>(sent.begin() + 8, sent.begin() + 24));
    EXPECT_EQ(0x40u, Word(sent, 24));
    EXPECT_EQ(0xABCD1234u, Word(sent, 28));
    EXPECT_EQ(0u, Word(sent, 32));
    EXPECT_EQ(1u, Word(sent, 44));
    // 0x7 shifted by 12 is 0x7000, and the mask lets it replace only that digit: 0xABCD1234
    // becomes 0xABCD7234.
    ASSERT_TRUE(card->HevcWriteRegister(0x40, 0x7, 0x0000F000, 12));
    EXPECT_EQ(0xABCD7234u, Streams::HevcRegister(0, 0x40));

    uint32_t value = 0xFFFFFFFF;
    // 0xABCD7234 masked with 0x00FF0000 is 0x00CD0000, and shifted down by 16 it gives 0xCD.
    ASSERT_TRUE(card->HevcReadRegister(0x40, &value, 0x00FF0000, 16));
    EXPECT_EQ(0xCDu, value);
    sent = Streams::LastHevcRecord(0);
    EXPECT_EQ(0u, Word(sent, 28));
    EXPECT_EQ(0u, Word(sent, 32));
    EXPECT_EQ(0x00FF0000u, Word(sent, 36));
    EXPECT_EQ(16u, Word(sent, 40));
    EXPECT_EQ(0x100u, Word(sent, 44));
}

TEST_F(HevcMessages, RegisterReadWithoutOutValueSendsNothing) {
    EXPECT_FALSE(card->HevcReadRegister(0x40, nullptr));
    EXPECT_TRUE(Streams::LastHevcRecord(0).empty());
    EXPECT_TRUE(Requests(Code(21)).empty());
}

TEST_F(HevcMessages, RefusedRegisterReadLeavesTheValue) {
    Streams::SetHevcCodec(0, false);
    uint32_t value = 99;
    EXPECT_FALSE(card->HevcReadRegister(0x40, &value));
    EXPECT_EQ(99u, value);
    EXPECT_FALSE(card->HevcWriteRegister(0x40, 1));
}

}  // namespace
