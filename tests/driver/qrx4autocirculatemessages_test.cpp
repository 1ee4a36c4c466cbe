// The streaming records: field offsets written out from their tables,
// construction values, and the time-code array accessors and texts.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <sstream>

#include "tests/driver/recordbytes.h"
#include "vyxqrx4/src/driver/records/qrx4autocirculatecommand.h"
#include "vyxqrx4/src/driver/records/qrx4autocirculatestatusmessage.h"
#include "vyxqrx4/src/driver/records/qrx4autocirculatetransfermessage.h"
#include "vyxqrx4/src/driver/records/qrx4framestampmessage.h"
#include "vyxqrx4/src/driver/records/qrx4transferstatusmessage.h"

namespace {

// Header (type at 4, size at 16) and trailer ('qrx4' after the version word).
void ExpectFraming(const void* record, const char* type, uint32_t size, size_t trailerAt) {
    // The first letter goes into the highest byte, so "stat" becomes 0x73746174.
    const uint32_t fourcc = (uint32_t(uint8_t(type[0])) << 24) | (uint32_t(uint8_t(type[1])) << 16) |
                            (uint32_t(uint8_t(type[2])) << 8) | uint32_t(uint8_t(type[3]));
    EXPECT_EQ(0x51525834u, At32(record, 0));
    EXPECT_EQ(fourcc, At32(record, 4));
    EXPECT_EQ(size, At32(record, 16));
    EXPECT_EQ(8u, At32(record, 20));
    EXPECT_EQ(0x04410129u, At32(record, trailerAt));
    EXPECT_EQ(0x71727834u, At32(record, trailerAt + 4));
}

// Compares byte by byte, so a stray value shows up wherever it lies in the range, even between
// fields.
bool AllBytes(const void* p, size_t n, uint8_t value) {
    const uint8_t* b = static_cast<const uint8_t*>(p);
    for (size_t i = 0; i < n; ++i)
        if (b[i] != value)
            return false;
    return true;
}

// A buffer field starts with its host address stored as a 64-bit number, with the byte count 8
// further on. This turns the number back into a pointer, good only while the record still holds
// that array.
const uint8_t* HostBytes(const void* record, size_t bufferAt) {
    return reinterpret_cast<const uint8_t*>(static_cast<uintptr_t>(At64(record, bufferAt)));
}

TEST(QRX4AutoCirculateCommand, BlockLayout) {
    QRX4AutoCirculateCommand c(15, 2);
    // Sets the first and last member of each group, so a member of the wrong size between them
    // would shift the last one. The sixth 32-bit value sits at 8 + 5 * 4 = 28, and the fourth
    // pointer at 40 + 3 * 8 = 64.
    c.lVal1 = 1, c.lVal6 = 6, c.bVal1 = 0x11, c.bVal8 = 0x88;
    int target = 0;
    c.pvVal1 = &target;
    c.pvVal4 = &target;
    EXPECT_EQ(72u, sizeof c);
    EXPECT_EQ(15u, At32(&c, 0));
    EXPECT_EQ(2u, At32(&c, 4));
    EXPECT_EQ(1u, At32(&c, 8));
    EXPECT_EQ(6u, At32(&c, 28));
    EXPECT_EQ(0x11u, reinterpret_cast<const uint8_t*>(&c)[32]);
    EXPECT_EQ(0x88u, reinterpret_cast<const uint8_t*>(&c)[39]);
    EXPECT_EQ(uint64_t(reinterpret_cast<uintptr_t>(&target)), At64(&c, 40));
    EXPECT_EQ(uint64_t(reinterpret_cast<uintptr_t>(&target)), At64(&c, 64));
    QRX4AutoCirculateCommand none;
    EXPECT_EQ(18u, none.channelSpec);
    // Covers the block from byte 8 to its end at 72.
    EXPECT_TRUE(AllBytes(reinterpret_cast<const uint8_t*>(&none) + 8, 64, 0));
}

TEST(QRX4AutoCirculateStatusMessage, ConstructedAndCleared) {
    QRX4AutoCirculateStatusMessage s(3);
    ExpectFraming(&s, "stat", 120, 108);
    EXPECT_EQ(3u, At32(&s, 32));
    EXPECT_TRUE(AllBytes(reinterpret_cast<const uint8_t*>(&s) + 36, 16, 0));
    EXPECT_TRUE(AllBytes(reinterpret_cast<const uint8_t*>(&s) + 56, 48, 0));
    EXPECT_EQ(8u, At32(&s, 104));
    // What the driver answers, then a clear: header and trailer stay.
    std::memset(reinterpret_cast<uint8_t*>(&s) + 32, 0x5A, 76);
    // The fill covers bytes 32 to 107 and stops just before the trailer at 108. The version is
    // changed by hand to show that Clear keeps the header and does not build it anew.
    s.header.version = 7;
    s.Clear();
    ExpectFraming(&s, "stat", 120, 108);
    EXPECT_EQ(7u, s.header.version);
    // Clear goes back to 18, not to the 3 given to the constructor.
    EXPECT_EQ(18u, At32(&s, 32));
    EXPECT_TRUE(AllBytes(reinterpret_cast<const uint8_t*>(&s) + 36, 16, 0));
    EXPECT_TRUE(AllBytes(reinterpret_cast<const uint8_t*>(&s) + 56, 48, 0));
    EXPECT_EQ(8u, At32(&s, 104));
}

TEST(QRX4FrameStampMessage, Layout) {
    QRX4FrameStampMessage f;
    ExpectFraming(&f, "stmp", 200, 192);
    // A negative value shows that the channel fills all 64 bits: with only 32 the upper half would
    // not be all ones.
    f.channel = -2;
    f.frame = 9;
    EXPECT_EQ(uint64_t(-2), At64(&f, 32));
    EXPECT_EQ(9u, At32(&f, 40));
    // 324 bytes are 27 time codes of 12 bytes each.
    EXPECT_EQ(324u, At32(&f, 96));  // time-code buffer count at 88 + 8
    EXPECT_TRUE(AllBytes(HostBytes(&f, 88), 324, 0));
    EXPECT_TRUE(AllBytes(reinterpret_cast<const uint8_t*>(&f) + 180, 12, 0xFF));  // invalid time code
    EXPECT_EQ(180u, offsetof(QRX4FrameStampMessage, timeCode));
}

TEST(QRX4TransferStatusMessage, EmbedsAFramedStamp) {
    QRX4TransferStatusMessage x;
    ExpectFraming(&x, "xfst", 280, 272);
    // The stamp keeps its own header and trailer inside the outer record, so its offsets count
    // from 56: its trailer is at 56 + 192 = 248, ahead of the outer one at 272.
    ExpectFraming(reinterpret_cast<const uint8_t*>(&x) + 56, "stmp", 200, 192);
    EXPECT_TRUE(AllBytes(reinterpret_cast<const uint8_t*>(&x) + 32, 20, 0));
}

TEST(QRX4AutoCirculateTransferMessage, ConstructedLayout) {
    QRX4AutoCirculateTransferMessage t;
    const uint8_t* b = reinterpret_cast<const uint8_t*>(&t);
    ExpectFraming(&t, "xfer", 600, 588);
    // Each offset is the start of a buffer field, with its address first and its byte count 8
    // further on.
    for (size_t at : {32, 56, 80, 104, 472, 536}) {
        SCOPED_TRACE(at);
        EXPECT_EQ(0u, At64(&t, at));      // empty buffers
        EXPECT_EQ(0u, At32(&t, at + 8));
    }
    EXPECT_EQ(324u, At32(&t, 136));
    // Output time codes start out invalid, all ones, while the input ones further down start as
    // zeros.
    EXPECT_TRUE(AllBytes(HostBytes(&t, 128), 324, 0xFF));
    ExpectFraming(b + 152, "xfst", 280, 272);
    // The status record at 152 holds its stamp 56 bytes in, at 208. The stamp's time-code buffer
    // is 88 bytes further, at 296, with its count at 304.
    ExpectFraming(b + 208, "stmp", 200, 192);
    EXPECT_EQ(324u, At32(&t, 304));
    EXPECT_TRUE(AllBytes(HostBytes(&t, 296), 324, 0));
    EXPECT_TRUE(AllBytes(b + 432, 28, 0));
    EXPECT_EQ(4u, At32(&t, 464));
    EXPECT_TRUE(AllBytes(b + 496, 40, 0));
    EXPECT_EQ(0u, At32(&t, 560));
    EXPECT_EQ(1u, At32(&t, 564));
    EXPECT_EQ(0xFFFFFFFFu, At32(&t, 568));
    EXPECT_TRUE(AllBytes(b + 572, 12, 0xFF));
    EXPECT_EQ(18u, At32(&t, 584));
}

TEST(QRX4AutoCirculateTransferMessage, InputTimeCodeByIndex) {
    QRX4AutoCirculateTransferMessage t;
    QRX4RP188Value v;
    // 26 is the last index of the 27 entries, and 27 the first one refused.
    EXPECT_TRUE(t.GetInputTimeCode(v, 26));
    EXPECT_EQ(QRX4RP188Value(), v);  // the all-zero entry
    EXPECT_FALSE(t.GetInputTimeCode(v, 27));
    // A failed call overwrites v with an invalid time code, so a caller who ignores the result
    // does not go on with the earlier value.
    EXPECT_FALSE(v.IsValid());
    // An array shorter than the index asked for.
    t.transferStatus.frameStamp.inputTimeCodes.Allocate(12 * 3);
    // 36 bytes hold three entries, so index 2 is the last.
    EXPECT_TRUE(t.GetInputTimeCode(v, 2));
    EXPECT_FALSE(t.GetInputTimeCode(v, 3));
    EXPECT_FALSE(v.IsValid());
    t.transferStatus.frameStamp.inputTimeCodes.Deallocate();
    EXPECT_FALSE(t.GetInputTimeCode(v, 0));
}

TEST(QRX4AutoCirculateTransferMessage, OutputTimeCodeByIndex) {
    QRX4AutoCirculateTransferMessage t;
    QRX4RP188Value v;
    // v starts out valid, so the invalid value seen next must come from the call.
    v.dbb = 0;
    EXPECT_TRUE(t.GetOutputTimeCode(v, 26));
    EXPECT_FALSE(v.IsValid());  // every output entry starts invalid
    QRX4RP188Value tc;
    tc.dbb = 7, tc.low = 8, tc.high = 9;
    // With true the code goes into all entries, so index 26 has it as well.
    ASSERT_TRUE(t.SetOutputTimeCodes(tc, true));
    EXPECT_TRUE(t.GetOutputTimeCode(v, 26));
    EXPECT_EQ(tc, v);
    EXPECT_FALSE(t.GetOutputTimeCode(v, 27));
    EXPECT_FALSE(v.IsValid());
    t.acOutputTimeCodes.Allocate(12 * 2 + 11);  // two whole entries and part of a third
    EXPECT_TRUE(t.GetOutputTimeCode(v, 1));
    // The 11 bytes left over are one short of an entry, and a partial entry must not be read.
    EXPECT_FALSE(t.GetOutputTimeCode(v, 2));
    t.acOutputTimeCodes.Deallocate();
    EXPECT_FALSE(t.GetOutputTimeCode(v, 0));
}

TEST(QRX4AutoCirculateTransferMessage, OutputTimeCodesSpareTheSecondVitcUnlessAsked) {
    QRX4AutoCirculateTransferMessage t;
    QRX4RP188Value tc;
    tc.dbb = 1, tc.low = 0x12345678, tc.high = 0x9ABCDEF0;
    // Taken once for both rounds, as SetOutputTimeCodes fills the array in place.
    const uint8_t* entries = static_cast<const uint8_t*>(t.acOutputTimeCodes.GetHostPointer());
    // The order matters: false runs first, while entries 19 to 26 still hold their invalid
    // starting value. After a round with true they would all be set, and leaving them alone could
    // not be seen.
    for (bool second : {false, true}) {
        SCOPED_TRACE(second);
        ASSERT_TRUE(t.SetOutputTimeCodes(tc, second));
        for (uint32_t i = 0; i < 27; ++i) {
            SCOPED_TRACE(i);
            QRX4RP188Value e;
            std::memcpy(&e, entries + 12 * i, 12);
            EXPECT_EQ(i >= 19 && !second ? QRX4RP188Value::Invalid() : tc, e);
        }
    }
    t.acOutputTimeCodes.Deallocate();
    // Having no array is a failure, but an array too small for one entry counts as success with
    // nothing written.
    EXPECT_FALSE(t.SetOutputTimeCodes(tc, false));
    t.acOutputTimeCodes.Allocate(8);  // less than one entry: nothing to fill
    EXPECT_TRUE(t.SetOutputTimeCodes(tc, false));
}

TEST(QRX4FrameStampMessage, TimeCodesOfAChannel) {
    QRX4FrameStampMessage f;
    QRX4TimecodeMap map;
    // Channel values start at 0, so 8 is a ninth channel and is refused.
    EXPECT_FALSE(f.GetInputTimeCodes(map, QRX4Channel(8)));
    EXPECT_TRUE(map.empty());
    // Channel 1's entries are invalid but its LTC (index 5).
    std::memset(f.inputTimeCodes.GetHostPointer(), 0xFF, 324);
    QRX4RP188Value ltc;
    ltc.dbb = 2, ltc.low = 3, ltc.high = 4;
    ASSERT_TRUE(f.SetInputTimecode(QRX4_TCINDEX_SDI1_LTC, ltc));
    // With true only valid entries are returned, here the LTC alone. With false, below, all three
    // entries of the channel come back, valid or not.
    ASSERT_TRUE(f.GetInputTimeCodes(map, QRX4Channel(0), true));
    ASSERT_EQ(1u, map.size());
    EXPECT_EQ(ltc, map[QRX4_TCINDEX_SDI1_LTC]);
    ASSERT_TRUE(f.GetInputTimeCodes(map, QRX4Channel(0), false));
    EXPECT_EQ(3u, map.size());
    EXPECT_EQ(1u, map.count(QRX4_TCINDEX_SDI1));
    EXPECT_EQ(1u, map.count(QRX4_TCINDEX_SDI1_2));
    EXPECT_FALSE(f.SetInputTimecode(QRX4_TCINDEX_INVALID, ltc));
    std::vector<QRX4RP188Value> all;
    ASSERT_TRUE(f.GetInputTimeCodes(all));
    EXPECT_EQ(27u, all.size());
    f.inputTimeCodes.Deallocate();
    EXPECT_FALSE(f.GetInputTimeCodes(all));
    // The failed call also empties the vector, which held 27 entries from the call before.
    EXPECT_TRUE(all.empty());
    // The index is a good one here, so the refusal comes from the missing array.
    EXPECT_FALSE(f.SetInputTimecode(QRX4_TCINDEX_DEFAULT, ltc));
}

TEST(QRX4RP188Value, Texts) {
    std::ostringstream invalid;
    QRX4RP188Value::Invalid().Print(invalid);
    EXPECT_EQ("{invalid}", invalid.str());
    QRX4RP188Value v;
    v.dbb = 1, v.low = 0x12345678, v.high = 0;
    QRX4TimecodeMap map;
    map[QRX4_TCINDEX_SDI1] = v;
    std::ostringstream one;
    QRX4PrintTimecodes(one, map);
    // The count comes first, then each entry's name and its three words as eight hex digits in the
    // order dbb, low, high.
    EXPECT_EQ("1:[SDI1-VITC={Dx00000001|Lx12345678|Hx00000000}]", one.str());
    map[QRX4_TCINDEX_SDI1_LTC] = QRX4RP188Value::Invalid();
    v.high = 0xABCDEF01;
    // Added last but printed first: the map is ordered by index, not by insertion.
    map[QRX4_TCINDEX_DEFAULT] = v;
    std::ostringstream three;
    QRX4PrintTimecodes(three, map);
    EXPECT_EQ("3:[DEFAULT={Dx00000001|Lx12345678|HxABCDEF01}, SDI1-VITC={Dx00000001|Lx12345678|Hx00000000}, "
              "SDI1-LTC={invalid}]",
              three.str());
    std::ostringstream none;
    QRX4PrintTimecodes(none, QRX4TimecodeMap());
    EXPECT_EQ("0:[]", none.str());
}

TEST(QRX4AutoCirculateTransferMessage, CopiesOwnTheirArrays) {
    QRX4AutoCirculateTransferMessage a;
    QRX4AutoCirculateTransferMessage b(a);
    // The copy has equal contents at another address, so a change to one message's time codes does
    // not reach the other.
    EXPECT_NE(a.acOutputTimeCodes.GetHostPointer(), b.acOutputTimeCodes.GetHostPointer());
    EXPECT_TRUE(b.acOutputTimeCodes.IsContentEqual(a.acOutputTimeCodes));
}

}  // namespace
