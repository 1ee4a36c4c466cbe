/*
 * Exercises a byte buffer that either owns its memory or is a view of memory belonging to the
 * caller. Ownership is kept in the flags, and it decides what releasing, truncating and assigning
 * do. The tests cover that life cycle first, then bounded access by pointer, string, word and hex
 * text, and finally comparison, copying and segments. Many failing calls are followed by a check
 * of the state they leave, since some empty their result and others must keep the old content.
 */
#include "vyxqrx4/src/vocab/qrx4bytebuffer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <vector>

namespace {

// Gives writable bytes even for a const buffer, as the host pointer comes back without const.
uint8_t* Bytes(const QRX4ByteBuffer& b) { return static_cast<uint8_t*>(b.GetHostPointer()); }

// The object itself is read as raw bytes: pointer at 0, count at 8, flags at 12, reserved at 16,
// 24 bytes in all. Adding, resizing or reordering a field breaks this.
TEST(QRX4ByteBuffer, WireLayoutIsPointerCountFlagsReserved) {
    std::vector<uint8_t> memory(16);
    QRX4ByteBuffer view(memory.data(), memory.size());
    uint8_t raw[24];
    std::memcpy(raw, &view, sizeof raw);
    uint64_t ptr;
    uint32_t count, flags;
    uint64_t reserved;
    std::memcpy(&ptr, raw, 8);
    std::memcpy(&count, raw + 8, 4);
    std::memcpy(&flags, raw + 12, 4);
    std::memcpy(&reserved, raw + 16, 8);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(memory.data()), ptr);
    EXPECT_EQ(16u, count);
    EXPECT_EQ(0u, flags);
    EXPECT_EQ(0u, reserved);

    QRX4ByteBuffer owned(8);
    std::memcpy(raw, &owned, sizeof raw);
    std::memcpy(&flags, raw + 12, 4);
    // Bit 0 of the flags marks owned memory, and a view has it clear.
    EXPECT_EQ(1u, flags);
    QRX4ByteBuffer aligned;
    ASSERT_TRUE(aligned.Allocate(8192, true));
    // Page alignment adds bit 1, so owned and aligned memory gives 1 + 2 = 3.
    EXPECT_EQ(3u, aligned.GetFlags());
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(aligned.GetHostPointer()) % 4096);
}

// Six bytes are one word and two odd bytes. A new buffer has the odd ones cleared too, unlike the
// reuse tested next.
TEST(QRX4ByteBuffer, AllocatingConstructorZeroesEveryByte) {
    QRX4ByteBuffer b(6);
    ASSERT_TRUE(b.IsAllocated());
    ASSERT_EQ(6u, b.GetByteCount());
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(0, Bytes(b)[i]) << i;
}

TEST(QRX4ByteBuffer, SameSizeAllocateKeepsMemoryAndClearsWholeWordsOnly) {
    QRX4ByteBuffer b(6);
    std::memset(Bytes(b), 0xAB, 6);
    void* before = b.GetHostPointer();
    ASSERT_TRUE(b.Allocate(6));
    EXPECT_EQ(before, b.GetHostPointer());
    // The memory is reused and cleared in 4-byte words: 6 / 4 is one word, so bytes 4 and 5 keep
    // 0xAB.
    const uint8_t want[6] = {0, 0, 0, 0, 0xAB, 0xAB};
    EXPECT_EQ(0, std::memcmp(want, Bytes(b), 6));
}

TEST(QRX4ByteBuffer, AllocateZeroEmptiesAndSucceeds) {
    QRX4ByteBuffer b(10);
    EXPECT_TRUE(b.Allocate(0));
    EXPECT_FALSE(b.IsAllocated());
    EXPECT_EQ(nullptr, b.GetHostPointer());
    EXPECT_EQ(0u, b.GetFlags());
}

// Arguments for Set with the result it returns and whether the buffer has memory afterwards. The
// two differ for a null pointer with count zero, which succeeds and leaves the buffer empty.
struct SetCase {
    const char* name;
    bool withPointer;
    uint64_t count;
    bool want;
    bool allocated;
};
const SetCase kSetCases[] = {
    {"pointer_and_count", true, 16, true, true},
    {"pointer_zero_count", true, 0, false, false},
    {"null_with_count", false, 16, false, false},
    {"null_zero_count", false, 0, true, false},
};
class ByteBufferSet : public ::testing::TestWithParam<SetCase> {};
TEST_P(ByteBufferSet, GivesExpectedResultAndState) {
    uint8_t memory[16] = {};
    QRX4ByteBuffer b(4);  // owned memory released first
    const SetCase& c = GetParam();
    EXPECT_EQ(c.want, b.Set(c.withPointer ? memory : nullptr, c.count));
    EXPECT_EQ(c.allocated, b.IsAllocated());
    EXPECT_FALSE(b.IsOwned());
    // A refused Set doesn't keep the earlier memory: pointer and count are both zero.
    if (!c.allocated) {
        EXPECT_EQ(0u, b.fHostPtr);
        EXPECT_EQ(0u, b.GetByteCount());
    }
}
INSTANTIATE_TEST_SUITE_P(QRX4ByteBuffer, ByteBufferSet, ::testing::ValuesIn(kSetCases),
                         [](const auto& tc) { return std::string(tc.param.name); });

// Memory of a view belongs to the caller, so there is nothing to release. The call still reports
// success and the view stays usable.
TEST(QRX4ByteBuffer, DeallocateOnViewKeepsIt) {
    uint8_t memory[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    QRX4ByteBuffer view(memory, 8);
    EXPECT_TRUE(view.Deallocate());
    EXPECT_EQ(memory, view.GetHostPointer());
    EXPECT_EQ(8u, view.GetByteCount());
}

TEST(QRX4ByteBuffer, ViewDestructorNeverFrees) {
    // ASan reports a bad free should the view release the vector's memory.
    std::vector<uint8_t> memory(32, 7);
    { QRX4ByteBuffer view(memory.data(), memory.size()); }
    EXPECT_EQ(7, memory[31]);
}

TEST(QRX4ByteBuffer, TruncateViewToZeroKeepsPointerButHasNoMemory) {
    uint8_t memory[8] = {};
    QRX4ByteBuffer view(memory, 8);
    EXPECT_TRUE(view.Truncate(0));
    // The pointer field survives in a view, so code must ask IsAllocated and not look at the
    // pointer alone.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(memory), view.fHostPtr);
    EXPECT_EQ(0u, view.GetByteCount());
    EXPECT_FALSE(view.IsAllocated());

    QRX4ByteBuffer owned(8);
    // Truncate can't grow a buffer, but asking for the present size is fine.
    EXPECT_FALSE(owned.Truncate(9));
    EXPECT_TRUE(owned.Truncate(8));
    EXPECT_TRUE(owned.Truncate(3));
    EXPECT_EQ(3u, owned.GetByteCount());
    // An owned buffer cut to zero gives up its memory, where a view keeps its pointer.
    EXPECT_TRUE(owned.Truncate(0));
    EXPECT_EQ(0u, owned.fHostPtr);
    EXPECT_FALSE(owned.IsOwned());
}

struct PointerCase {
    const char* name;
    uint32_t offset;
    bool fromEnd;
    int want;  // offset from the start, -1 for null
};
// The buffer has 10 bytes and the offset must be below 10 in both directions. From the end, 3
// gives 10 - 3 = 7 and 0 gives the position just past the last byte. Offset 10 from the end is
// refused, although it would be the first byte.
const PointerCase kPointerCases[] = {
    {"start", 0, false, 0},
    {"last_byte", 9, false, 9},
    {"offset_equal_count", 10, false, -1},
    {"past_end", 11, false, -1},
    {"from_end_zero_is_one_past", 0, true, 10},
    {"from_end_three", 3, true, 7},
    {"from_end_equal_count", 10, true, -1},
};
class ByteBufferHostPointer : public ::testing::TestWithParam<PointerCase> {};
TEST_P(ByteBufferHostPointer, BoundsAndDirection) {
    QRX4ByteBuffer b(10);
    const PointerCase& c = GetParam();
    uint8_t* p = static_cast<uint8_t*>(b.GetHostPointer(c.offset, c.fromEnd));
    if (c.want < 0)
        EXPECT_EQ(nullptr, p);
    else
        EXPECT_EQ(Bytes(b) + c.want, p);
}
INSTANTIATE_TEST_SUITE_P(QRX4ByteBuffer, ByteBufferHostPointer, ::testing::ValuesIn(kPointerCases),
                         [](const auto& tc) { return std::string(tc.param.name); });

TEST(QRX4ByteBuffer, HostPointerOfEmptyAndZeroCountIsNull) {
    QRX4ByteBuffer empty;
    EXPECT_EQ(nullptr, empty.GetHostPointer(0, false));
    EXPECT_EQ(nullptr, empty.GetHostPointer(0, true));
    uint8_t memory[4];
    QRX4ByteBuffer view(memory, 4);
    // The view still holds its pointer, so this checks that the zero count is what makes the
    // answer null.
    view.Truncate(0);
    EXPECT_EQ(nullptr, view.GetHostPointer(0, true));
}

TEST(QRX4ByteBuffer, GetStringStopsAtNulAndRefusesOffsetAtEnd) {
    const char bytes[5] = {'A', 'B', 0, 'C', 'D'};  // no trailing NUL: ASan sees a read past the end
    QRX4ByteBuffer view(bytes, 5);
    std::string s = "junk";
    EXPECT_TRUE(view.GetString(s, 0));
    EXPECT_EQ("AB", s);
    // Starting at 3, the text ends with the buffer and not with a NUL.
    EXPECT_TRUE(view.GetString(s, 3));
    EXPECT_EQ("CD", s);
    // The third argument limits the length.
    EXPECT_TRUE(view.GetString(s, 3, 1));
    EXPECT_EQ("C", s);
    EXPECT_FALSE(view.GetString(s, 5));
    // A failed call empties the string, so the caller can't mistake an older text for the result.
    EXPECT_EQ("", s);
}

TEST(QRX4ByteBuffer, GetU32sWholeWordsAndByteSwap) {
    const uint8_t bytes[6] = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06};
    QRX4ByteBuffer view(bytes, 6);
    std::vector<uint32_t> words;
    EXPECT_TRUE(view.GetU32s(words));
    // Six bytes hold one whole word, and the two left over are ignored. The bytes are read in
    // little-endian order unless a swap is asked for.
    ASSERT_EQ(1u, words.size());
    EXPECT_EQ(0x04030201u, words[0]);
    EXPECT_TRUE(view.GetU32s(words, 0, 0, true));
    ASSERT_EQ(1u, words.size());
    EXPECT_EQ(0x01020304u, words[0]);
    // The offset counts words. Word 1 starts at byte 4 and has two bytes left, which is too few.
    EXPECT_FALSE(view.GetU32s(words, 1));
    EXPECT_TRUE(words.empty());
}

TEST(QRX4ByteBuffer, PutU32sBounds) {
    QRX4ByteBuffer b(8);
    // Writing no words succeeds at whatever offset, but the buffer needs memory, as the last check
    // here shows.
    EXPECT_TRUE(b.PutU32s({}, 99));
    // Eight bytes are two words, so two words from word 1 would end at word 3.
    EXPECT_FALSE(b.PutU32s({1, 2}, 1));
    EXPECT_FALSE(b.PutU32s({1}, 2));
    // Word 1 is bytes 4 to 7, and the swap stores the high byte first.
    EXPECT_TRUE(b.PutU32s({0x11223344}, 1, true));
    const uint8_t want[8] = {0, 0, 0, 0, 0x11, 0x22, 0x33, 0x44};
    EXPECT_EQ(0, std::memcmp(want, Bytes(b), 8));
    QRX4ByteBuffer empty;
    EXPECT_FALSE(empty.PutU32s({}, 0));
}

TEST(QRX4ByteBuffer, FillWritesWholeWordsOnly) {
    uint8_t memory[7];
    std::memset(memory, 0xEE, sizeof memory);
    QRX4ByteBuffer view(memory, 7);
    EXPECT_TRUE(view.Fill(0x01020304));
    // One word fits into seven bytes. The last three keep their old value.
    const uint8_t want[7] = {0x04, 0x03, 0x02, 0x01, 0xEE, 0xEE, 0xEE};
    EXPECT_EQ(0, std::memcmp(want, memory, 7));
    QRX4ByteBuffer empty;
    EXPECT_FALSE(empty.Fill(0));
}

TEST(QRX4ByteBuffer, SetFromHexStringAcceptsLineBreaksOnly) {
    QRX4ByteBuffer b;
    ASSERT_TRUE(b.SetFromHexString("0a1B\n2c"));
    ASSERT_EQ(3u, b.GetByteCount());
    const uint8_t want[3] = {0x0A, 0x1B, 0x2C};
    EXPECT_EQ(0, std::memcmp(want, Bytes(b), 3));

    // Blanks, an odd number of digits, a 0x prefix and a carriage return are each refused, and the
    // three bytes parsed before must survive.
    const char* bad[] = {"0a 1B", "0a1", "0x0a", "0a\r1B"};
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(b.SetFromHexString(text));
        ASSERT_EQ(3u, b.GetByteCount());
        EXPECT_EQ(0, std::memcmp(want, Bytes(b), 3));
    }
    ASSERT_TRUE(b.SetFromHexString("\t0a\n1B\t"));  // tabs go as line breaks do
    ASSERT_EQ(2u, b.GetByteCount());
    EXPECT_EQ(0, std::memcmp(want, Bytes(b), 2));
    // An empty text is valid and leaves an empty buffer.
    EXPECT_TRUE(b.SetFromHexString(""));
    EXPECT_FALSE(b.IsAllocated());
}

TEST(QRX4ByteBuffer, ToHexStringBreaksLinesBetweenGroups) {
    QRX4ByteBuffer b(16);
    for (int i = 0; i < 16; ++i)
        Bytes(b)[i] = uint8_t(i * 17);
    std::string s;
    EXPECT_TRUE(b.ToHexString(s, 4));
    // The group size counts bytes, and there is no break after the last group. A size of 0 means
    // one unbroken line.
    EXPECT_EQ("00112233\n44556677\n8899AABB\nCCDDEEFF", s);
    EXPECT_TRUE(b.ToHexString(s, 0));
    EXPECT_EQ("00112233445566778899AABBCCDDEEFF", s);
    QRX4ByteBuffer empty;
    EXPECT_FALSE(empty.ToHexString(s, 4));
    EXPECT_EQ("", s);
}

TEST(QRX4ByteBuffer, DumpListsAtMost256Bytes) {
    QRX4ByteBuffer b(300);
    std::string s;
    b.Dump(s, 1000);
    char prefix[40];
    std::snprintf(prefix, sizeof prefix, "0x%016llX:300 bytes:", static_cast<unsigned long long>(b.fHostPtr));
    ASSERT_EQ(0u, s.find(prefix));
    // 256 of the 300 bytes are listed, two digits each, which gives 512 characters.
    EXPECT_EQ(std::strlen(prefix) + 512, s.size());
    b.Dump(s, 0);
    // With no bytes to list the closing colon goes too, hence the prefix without its last
    // character.
    EXPECT_EQ(std::string(prefix, std::strlen(prefix) - 1), s);
}

TEST(QRX4ByteBuffer, PrintMarksOwnedMemoryWithUpperCaseX) {
    QRX4ByteBuffer owned(4);
    uint8_t memory[4];
    QRX4ByteBuffer view(memory, 4);
    std::ostringstream a, b;
    a << owned;
    b << view;
    char want[40];
    std::snprintf(want, sizeof want, "0X%016llX/4", static_cast<unsigned long long>(owned.fHostPtr));
    EXPECT_EQ(want, a.str());
    std::snprintf(want, sizeof want, "0x%016llX/4", static_cast<unsigned long long>(view.fHostPtr));
    EXPECT_EQ(want, b.str());
    // Would come out as FF if printing the buffer left the stream in hexadecimal.
    b << 255;
    EXPECT_EQ(std::string(want) + "255", b.str());  // stream left decimal
}

TEST(QRX4ByteBuffer, IsContentEqualWithZeroCountNeedsEqualSizes) {
    QRX4ByteBuffer a(8), b(8), c(9);
    Bytes(a)[0] = 1;
    // A count of 0 means the whole content. The differing first byte is left out by offset 1, so
    // the buffers count as equal.
    EXPECT_TRUE(a.IsContentEqual(b, 0, 0));
    EXPECT_FALSE(a.IsContentEqual(c, 0, 0));
    EXPECT_FALSE(a.IsContentEqual(b, 0, 8));
    EXPECT_TRUE(a.IsContentEqual(b, 1, 7));
    // Offset 8 is already the end, so even one byte is out of range.
    EXPECT_FALSE(a.IsContentEqual(b, 8, 1));
}

TEST(QRX4ByteBuffer, CopyFromRefusesRangesThatDoNotFit) {
    QRX4ByteBuffer src(8), dst(8);
    for (int i = 0; i < 8; ++i)
        Bytes(src)[i] = uint8_t(i + 1);
    // Arguments are source offset, target offset and count. Here 4 + 5 passes the end of the
    // source, in the next line that of the target.
    EXPECT_FALSE(dst.CopyFrom(src, 4, 0, 5));
    EXPECT_FALSE(dst.CopyFrom(src, 0, 4, 5));
    // In 32 bits 0xFFFFFFFF + 2 is 1, which would look like a range that fits.
    EXPECT_FALSE(dst.CopyFrom(src, 0xFFFFFFFF, 0, 2));  // the sum must not wrap
    EXPECT_EQ(0, Bytes(dst)[0]);
    EXPECT_TRUE(dst.CopyFrom(src, 4, 2, 4));
    const uint8_t want[8] = {0, 0, 5, 6, 7, 8, 0, 0};
    EXPECT_EQ(0, std::memcmp(want, Bytes(dst), 8));
}

TEST(QRX4ByteBuffer, SegmentIsAViewInsideTheBuffer) {
    QRX4ByteBuffer b(8);
    // Starts with memory of its own, which it has to give up to become a view.
    QRX4ByteBuffer seg(4);
    b.Segment(seg, 2, 4);
    EXPECT_FALSE(seg.IsOwned());
    EXPECT_EQ(Bytes(b) + 2, seg.GetHostPointer());
    EXPECT_EQ(4u, seg.GetByteCount());
    // 6 + 4 = 10 is more than 8. The segment is emptied and not shortened to fit.
    b.Segment(seg, 6, 4);
    EXPECT_FALSE(seg.IsAllocated());
    b.Segment(seg, 2, 0);
    EXPECT_FALSE(seg.IsAllocated());
}

TEST(QRX4ByteBuffer, CopiesAreDeepAndSameSizeAssignmentWritesThroughAView) {
    QRX4ByteBuffer src(4);
    Bytes(src)[0] = 9;
    QRX4ByteBuffer copy(src);
    EXPECT_TRUE(copy.IsOwned());
    EXPECT_NE(src.GetHostPointer(), copy.GetHostPointer());
    EXPECT_EQ(9, Bytes(copy)[0]);

    uint8_t memory[4] = {};
    QRX4ByteBuffer view(memory, 4);
    // Equal sizes reuse the present memory, so the assignment lands in the caller's array.
    view = src;
    EXPECT_EQ(9, memory[0]);
    EXPECT_FALSE(view.IsOwned());

    QRX4ByteBuffer bigger(6);
    QRX4ByteBuffer viewToo(memory, 4);
    viewToo = bigger;  // a differently sized source drops the view
    EXPECT_TRUE(viewToo.IsOwned());
    EXPECT_EQ(6u, viewToo.GetByteCount());
    // The 9 written earlier is still there: the new content went into memory of the buffer's own.
    EXPECT_EQ(9, memory[0]);

    QRX4ByteBuffer empty;
    copy = empty;
    EXPECT_FALSE(copy.IsAllocated());
    QRX4ByteBuffer& same = copy;
    copy = same;
    EXPECT_FALSE(copy.IsAllocated());
}

}  // namespace
