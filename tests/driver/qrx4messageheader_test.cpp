/*
 * Pins the in-memory layout and the printed text of the driver message records. Text prints a
 * header or trailer into a string, which the text tests compare whole. ExpectFraming checks the
 * header and trailer words shared by the records, and each layout test then checks its own payload
 * by byte offset, starting at 32. Fields are set by constructor or by name but read back by
 * offset, so reordering members fails here even if the code still compiles.
 */
#include "vyxqrx4/src/driver/records/qrx4messageheader.h"

#include <gtest/gtest.h>

#include <sstream>

#include "tests/driver/recordbytes.h"
#include "vyxqrx4/src/driver/records/qrx4bitstreammessage.h"
#include "vyxqrx4/src/driver/records/qrx4bufferlockmessage.h"
#include "vyxqrx4/src/driver/records/qrx4messagetrailer.h"
#include "vyxqrx4/src/driver/records/qrx4streamchannelmessage.h"
#include "vyxqrx4/src/driver/records/qrx4virtualdatamessage.h"

namespace {

std::string Text(const QRX4MessageHeader& h) {
    std::ostringstream os;
    // Print writes some fields in hex. If it left the stream in that mode, this 10 would come out
    // as "a" and the "10" expected at the end of each text would not match.
    h.Print(os) << 10;  // the stream must come back decimal
    return os.str();
}
std::string Text(const QRX4MessageTrailer& t) {
    std::ostringstream os;
    t.Print(os) << 10;
    return os.str();
}

TEST(QRX4MessageHeader, FourCCHasFirstCharacterInMostSignificantByte) {
    EXPECT_EQ(0x51525834u, uint32_t(kQRX4MessageTag));
    EXPECT_EQ(0x71727834u, uint32_t(kQRX4TrailerTag));
    // Each code is four ASCII characters packed high byte first: 0x78666572 is 'x', 'f', 'e', 'r',
    // the same text the header prints for a transfer.
    struct { uint32_t code; uint32_t want; } table[] = {
        {kQRX4TypeTransfer, 0x78666572}, {kQRX4TypeTransferStatus, 0x78667374}, {kQRX4TypeFrameStamp, 0x73746D70},
        {kQRX4TypeStatus, 0x73746174},   {kQRX4TypeGetRegisters, 0x72656752},   {kQRX4TypeSetRegisters, 0x72656757},
        {kQRX4TypeBankSelect, 0x626E6B53}, {kQRX4TypeSDIStatistics, 0x73646953}, {kQRX4TypeVirtualData, 0x76646174},
        {kQRX4TypeBitstream, 0x62747374}, {kQRX4TypeBufferLock, 0x62666C6B}, {kQRX4TypeStreamChannel, 0x73746368},
        {kQRX4TypeStreamBuffer, 0x73746275}, {kQRX4TypeDebugLog, 0x64626C67}, {kQRX4TypeTask, 0x7461736B},
    };
    for (const auto& row : table)
        EXPECT_EQ(row.want, row.code);
    // In memory the characters stand last character first.
    const uint32_t tag = kQRX4MessageTag;
    // On a little-endian host the lowest byte of 0x51525834, which is 0x34 or '4', has the lowest
    // address.
    EXPECT_EQ('4', reinterpret_cast<const char*>(&tag)[0]);
}

struct HeaderTextCase {
    const char* name;
    uint32_t tag;
    uint32_t type;
    uint32_t size;
    const char* want;
};
// Known tags and types print as their four characters. An unknown one prints as BAD- and eight
// uppercase hex digits, with a '|' in front when it is the type. The two are judged separately, so
// a foreign tag still shows a known type after it.
const HeaderTextCase kHeaderTexts[] = {
    {"transfer", kQRX4MessageTag, kQRX4TypeTransfer, 600, "[QRX4xfer v0 vers=0 sz=600]"},
    {"foreign_tag", 0x12ab34cd, kQRX4TypeVirtualData, 72, "[BAD-12AB34CDvdat v0 vers=0 sz=72]"},
    {"unknown_type", kQRX4MessageTag, 1, 72, "[QRX4|BAD-00000001 v0 vers=0 sz=72]"},
    {"task_known_to_text", kQRX4MessageTag, kQRX4TypeTask, 8, "[QRX4task v0 vers=0 sz=8]"},
};
class HeaderText : public ::testing::TestWithParam<HeaderTextCase> {};
TEST_P(HeaderText, ShowsTagTypeVersionsAndSize) {
    QRX4MessageHeader h(GetParam().type, GetParam().size);
    // The constructor takes type and size and sets the tag itself, so a foreign tag has to be
    // stored afterwards.
    h.tag = GetParam().tag;
    EXPECT_EQ(std::string(GetParam().want) + "10", Text(h));
}
INSTANTIATE_TEST_SUITE_P(QRX4MessageHeader, HeaderText, ::testing::ValuesIn(kHeaderTexts),
                         [](const auto& tc) { return std::string(tc.param.name); });

TEST(QRX4MessageTrailer, TextUnpacksTheVersionWord) {
    QRX4MessageTrailer t;
    EXPECT_EQ(0x04410129u, t.rawVers);
    // The version word splits into four numbers: 0x04410129 is 17 << 22 | 1 << 16 | 297, and the
    // third number is 0.
    EXPECT_EQ("[qrx4 rawVers=0x04410129 clientSDK=17.1.0.297]10", Text(t));
    t.rawVers = 0;
    EXPECT_EQ("[qrx4 rawVers=0x00000000 clientSDK=0.0.0.0]10", Text(t));
    // A wrong trailer tag changes the leading name alone; the version is still unpacked.
    t.trailerTag = 0xdeadbeef;
    EXPECT_EQ("[BAD-DEADBEEF rawVers=0x00000000 clientSDK=0.0.0.0]10", Text(t));
}

// Header fields every record carries: tag, type, versions 0, size, pointer width 8.
void ExpectFraming(const void* record, uint32_t type, uint32_t size, uint32_t trailerAt) {
    EXPECT_EQ(0x51525834u, At32(record, 0));
    EXPECT_EQ(type, At32(record, 4));
    EXPECT_EQ(0u, At32(record, 8));
    EXPECT_EQ(0u, At32(record, 12));
    EXPECT_EQ(size, At32(record, 16));
    EXPECT_EQ(8u, At32(record, 20));
    // The trailer fills the last eight bytes, so callers pass trailerAt = size - 8 (72 gives 64).
    // The version word comes first and the tag ends the record.
    EXPECT_EQ(0x04410129u, At32(record, trailerAt));
    EXPECT_EQ(0x71727834u, At32(record, trailerAt + 4));
}

TEST(QRX4VirtualDataMessage, LayoutCarriesTagFlagAndView) {
    // An odd size shows that the count is kept in exact bytes and not rounded up to whole words.
    uint8_t block[273];
    QRX4VirtualDataMessage m(0x6e743133 /* 'nt13' */, block, sizeof block, true);
    ASSERT_EQ(72u, sizeof m);
    ExpectFraming(&m, 0x76646174, 72, 64);
    EXPECT_EQ(0x6e743133u, At32(&m, 32));
    EXPECT_EQ(1u, At32(&m, 36));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block), At64(&m, 40));
    EXPECT_EQ(273u, At32(&m, 48));
    EXPECT_EQ(0u, At32(&m, 52));  // a view: not owned
    QRX4VirtualDataMessage read(1, block, sizeof block, false);
    EXPECT_EQ(0u, At32(&read, 36));
}

TEST(QRX4VirtualDataMessage, HalfGivenBufferIsEmpty) {
    uint8_t block[4];
    // A buffer needs both an address and a count. With either one missing both are stored as zero,
    // so a reader of the record finds no pointer without a length and no length without a pointer.
    QRX4VirtualDataMessage noCount(1, block, 0, false);
    EXPECT_EQ(0u, At64(&noCount, 40));
    EXPECT_EQ(0u, At32(&noCount, 48));
    QRX4VirtualDataMessage noPointer(1, nullptr, 16, false);
    EXPECT_EQ(0u, At64(&noPointer, 40));
    EXPECT_EQ(0u, At32(&noPointer, 48));
}

TEST(QRX4BitstreamMessage, LayoutAndFlags) {
    // The record stores this buffer's address without taking ownership, so data has to outlive m.
    QRX4ByteBuffer data(64);
    QRX4BitstreamMessage m(data, QRX4BitstreamMessage::kFlagWrite | QRX4BitstreamMessage::kFlagSwap);
    ASSERT_EQ(264u, sizeof m);
    ExpectFraming(&m, 0x62747374, 264, 256);
    EXPECT_EQ(data.fHostPtr, At64(&m, 32));
    EXPECT_EQ(64u, At32(&m, 40));
    EXPECT_EQ(0u, At32(&m, 44));  // the record's copy is a view
    EXPECT_EQ(0x05u, At32(&m, 56));
    EXPECT_EQ(0u, At32(&m, 60));
}

TEST(QRX4BufferLockMessage, UnlockAllAndStreamStop) {
    // Unlocking everything names no buffer: address and size stay zero and the flag alone carries
    // the request.
    QRX4BufferLockMessage unlockAll(QRX4ByteBuffer(), QRX4BufferLockMessage::kFlagUnlockAll);
    ASSERT_EQ(200u, sizeof unlockAll);
    ExpectFraming(&unlockAll, 0x62666C6B, 200, 192);
    EXPECT_EQ(0u, At64(&unlockAll, 32));
    EXPECT_EQ(0u, At32(&unlockAll, 40));
    EXPECT_EQ(0x02u, At32(&unlockAll, 56));
    EXPECT_EQ(0u, At64(&unlockAll, 64));

    QRX4BufferLockMessage stop;
    // This flag spans two bits, 0x40 and 0x20, so testing for it takes a comparison with the full
    // 0x60.
    stop.flags = QRX4BufferLockMessage::kFlagStreamStop;
    EXPECT_EQ(0x60u, At32(&stop, 56));
    EXPECT_EQ(0u, At64(&stop, 64));
}

TEST(QRX4StreamChannelMessage, Layout) {
    QRX4StreamChannelMessage m;
    ASSERT_EQ(248u, sizeof m);
    ExpectFraming(&m, 0x73746368, 248, 240);
    // The values differ so that a swap of the two neighbouring words at 32 and 36 would be
    // noticed.
    m.channel = 3;
    m.flags = 16;
    EXPECT_EQ(3u, At32(&m, 32));
    EXPECT_EQ(16u, At32(&m, 36));
}

}  // namespace
