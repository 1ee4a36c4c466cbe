// The ST 2110 device-settings records as byte images: every field at its table offset,
// little-endian whatever the host, and every byte nobody names carried through a change.

#include "libvyxretail/src/ipconfignetwork2110.h"
#include "libvyxretail/src/ipconfigreceive2110.h"
#include "libvyxretail/src/ipconfigtransmit2110.h"
#include "vyxqrx4/src/st2110/qrx4receivestreamsettings.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

// Hands back an owned record of the concrete type behind a kind. Whatever the cases don't list
// falls to the transmit anc record, the network kind included, so callers keep that kind away: the
// loops below start at kIpConfigReceiveVideo2110.
std::unique_ptr<IpConfigStream2110Record> makeStream(IpConfig2110RecordKind kind)
{
    switch (kind) {
    case kIpConfigReceiveVideo2110:
        return std::make_unique<IpConfigReceiveVideo2110>();
    case kIpConfigReceiveAudio2110:
        return std::make_unique<IpConfigReceiveAudio2110>();
    case kIpConfigReceiveAnc2110:
        return std::make_unique<IpConfigReceiveAnc2110>();
    case kIpConfigTransmitVideo2110:
        return std::make_unique<IpConfigTransmitVideo2110>();
    case kIpConfigTransmitAudio2110:
        return std::make_unique<IpConfigTransmitAudio2110>();
    default:
        return std::make_unique<IpConfigTransmitAnc2110>();
    }
}

// One expected row of IpConfig2110Info. An entrySize of 0 marks the record that isn't built as a
// leading word plus four equal entries.
struct InfoCase {
    IpConfig2110RecordKind kind;
    const char* key;
    uint32_t tag;
    uint32_t size;
    uint32_t entrySize;
};

// A stream record's size follows from its entry size: 4 + 4 * 192 = 772 for receive video, 4 + 4 *
// 140 = 564 for transmit audio. Change the two columns together.
const InfoCase kInfoCases[] = {
    {kIpConfigNetwork2110, "Ip Config Network 2110v5", 0x6E743133, 273, 0},
    {kIpConfigReceiveVideo2110, "Ip Config Receive Video 2110v5", 0x72763133, 772, 192},
    {kIpConfigReceiveAudio2110, "Ip Config Receive Audio 2110v5", 0x72613133, 804, 200},
    {kIpConfigReceiveAnc2110, "Ip Config Receive Anc 2110v5", 0x726E3133, 756, 188},
    {kIpConfigTransmitVideo2110, "Ip Config Transmit Video 2110v5", 0x74763133, 516, 128},
    {kIpConfigTransmitAudio2110, "Ip Config Transmit Audio 2110v5", 0x74613133, 564, 140},
    {kIpConfigTransmitAnc2110, "Ip Config Transmit Anc 2110v5", 0x746E3133, 500, 124},
};

TEST(IpConfig2110Record, KeysTagsAndSizes)
{
    // Sum of all seven sizes: 273 + 772 + 804 + 756 + 516 + 564 + 500 = 4185. It catches a row
    // lost from the table, which the per-row checks can't.
    uint32_t total = 0;
    for (const InfoCase& c : kInfoCases) {
        SCOPED_TRACE(c.key);
        const IpConfig2110RecordInfo& info = IpConfig2110Info(c.kind);
        EXPECT_EQ(std::string(c.key), info.key);
        EXPECT_EQ(c.tag, info.tag);
        EXPECT_EQ(c.size, info.size);
        EXPECT_EQ(c.entrySize, info.entrySize);
        // The network record has no entries, so the formula would give 4 for it instead of 273.
        if (c.entrySize) {
            EXPECT_EQ(c.size, 4 + 4 * c.entrySize);
        }
        total += c.size;
        // makeStream would return the 500-byte transmit anc record for the network kind, so that
        // record is built directly. The size is compared with a built object as well as with the
        // info table, so the two can't drift apart.
        const uint32_t built = c.kind == kIpConfigNetwork2110 ? IpConfigNetwork2110().size()
                                                              : makeStream(c.kind)->size();
        EXPECT_EQ(c.size, built);
    }
    EXPECT_EQ(4185u, total);
}

using F = IpConfig2110Field;

// Entry-relative offsets and widths per record kind, as the records' layout tables give them.
struct FieldCase {
    // Becomes the suffix of the generated test name, so it must be unique and hold just letters,
    // digits and underscores.
    const char* name;
    IpConfig2110RecordKind kind;
    F field;
    // For a field kept per link this is the offset of link 1; link 2 follows directly behind, one
    // field width later.
    uint32_t offset;
    // True for a 32-byte text field, false for a 4-byte word. The choice decides both the width
    // and which setter the test calls.
    bool address;
    bool perLink;
};

// Serves two tests: RecordField checks the offsets, and KindsHaveOnlyTheirFields takes the rows of
// a kind as its complete field list. A field added to a record therefore needs a row here, or the
// second test fails. Don't copy offsets between kinds: the audio entries hold their addresses 4
// bytes later, and the transmit destination port is at 68 for video but 76 for anc.
const FieldCase kFieldCases[] = {
    {"rv_stream", kIpConfigReceiveVideo2110, F::Stream, 0, false, false},
    {"rv_source_address", kIpConfigReceiveVideo2110, F::SourceAddress, 4, true, true},
    {"rv_dest_address", kIpConfigReceiveVideo2110, F::DestAddress, 68, true, true},
    {"rv_source_port", kIpConfigReceiveVideo2110, F::SourcePort, 132, false, true},
    {"rv_dest_port", kIpConfigReceiveVideo2110, F::DestPort, 140, false, true},
    {"rv_link_enable", kIpConfigReceiveVideo2110, F::LinkEnable, 148, false, true},
    {"rv_extra_word", kIpConfigReceiveVideo2110, F::ExtraWord, 156, false, false},
    {"rv_ssrc", kIpConfigReceiveVideo2110, F::Ssrc, 160, false, false},
    {"rv_payload_type", kIpConfigReceiveVideo2110, F::PayloadType, 164, false, false},
    {"rv_video_format", kIpConfigReceiveVideo2110, F::VideoFormat, 168, false, false},
    {"rn_stream", kIpConfigReceiveAnc2110, F::Stream, 0, false, false},
    {"rn_source_address", kIpConfigReceiveAnc2110, F::SourceAddress, 4, true, true},
    {"rn_dest_address", kIpConfigReceiveAnc2110, F::DestAddress, 68, true, true},
    {"rn_source_port", kIpConfigReceiveAnc2110, F::SourcePort, 132, false, true},
    {"rn_dest_port", kIpConfigReceiveAnc2110, F::DestPort, 140, false, true},
    {"rn_link_enable", kIpConfigReceiveAnc2110, F::LinkEnable, 148, false, true},
    {"rn_extra_word", kIpConfigReceiveAnc2110, F::ExtraWord, 156, false, false},
    {"rn_ssrc", kIpConfigReceiveAnc2110, F::Ssrc, 160, false, false},
    {"rn_payload_type", kIpConfigReceiveAnc2110, F::PayloadType, 164, false, false},
    {"ra_stream", kIpConfigReceiveAudio2110, F::Stream, 0, false, false},
    {"ra_source_address", kIpConfigReceiveAudio2110, F::SourceAddress, 8, true, true},
    {"ra_dest_address", kIpConfigReceiveAudio2110, F::DestAddress, 72, true, true},
    {"ra_source_port", kIpConfigReceiveAudio2110, F::SourcePort, 136, false, true},
    {"ra_dest_port", kIpConfigReceiveAudio2110, F::DestPort, 144, false, true},
    {"ra_link_enable", kIpConfigReceiveAudio2110, F::LinkEnable, 152, false, true},
    {"ra_extra_word", kIpConfigReceiveAudio2110, F::ExtraWord, 160, false, false},
    {"ra_ssrc", kIpConfigReceiveAudio2110, F::Ssrc, 164, false, false},
    {"ra_payload_type", kIpConfigReceiveAudio2110, F::PayloadType, 168, false, false},
    {"ra_audio_channels", kIpConfigReceiveAudio2110, F::AudioChannels, 172, false, false},
    {"ra_packet_time", kIpConfigReceiveAudio2110, F::PacketTime, 176, false, false},
    {"tv_dest_address", kIpConfigTransmitVideo2110, F::DestAddress, 4, true, true},
    {"tv_dest_port", kIpConfigTransmitVideo2110, F::DestPort, 68, false, true},
    {"tv_link_enable", kIpConfigTransmitVideo2110, F::LinkEnable, 84, false, true},
    {"tn_dest_address", kIpConfigTransmitAnc2110, F::DestAddress, 4, true, true},
    {"tn_dest_port", kIpConfigTransmitAnc2110, F::DestPort, 76, false, true},
    {"tn_link_enable", kIpConfigTransmitAnc2110, F::LinkEnable, 84, false, true},
    {"ta_dest_address", kIpConfigTransmitAudio2110, F::DestAddress, 8, true, true},
    {"ta_dest_port", kIpConfigTransmitAudio2110, F::DestPort, 80, false, true},
    {"ta_link_enable", kIpConfigTransmitAudio2110, F::LinkEnable, 88, false, true},
};

// Carries nothing but the parameter; a test builds its own record, so no state passes from one
// field to the next.
class RecordField : public ::testing::TestWithParam<FieldCase> {};

// Written into entry 2 (and link 2 where the field has one) of an all-zero record: exactly the
// field's bytes change, little-endian, at 4 + 2 * S + offset (+ width for link 2).
TEST_P(RecordField, SitsAtItsOffset)
{
    const FieldCase& c = GetParam();
    std::unique_ptr<IpConfigStream2110Record> record = makeStream(c.kind);
    // Stops here if the kind lacks the field, before a setter is called for it.
    ASSERT_TRUE(record->hasField(c.field));
    // The record's calls count links from 0, so 1 means link 2. Fields without links use 0, which
    // also drops the width term from the offset below.
    const int link = c.perLink ? 1 : 0;
    const uint32_t width = c.address ? 32 : 4;
    // For rv_dest_port this is 4 + 2 * 192 + 140 + 1 * 4 = 532. Entry 2 and link 2 are used
    // because a wrong entry size or link stride wouldn't show at index 0.
    const uint32_t at = 4 + 2 * IpConfig2110Info(c.kind).entrySize + c.offset + uint32_t(link) * width;
    std::vector<uint8_t> want(record->size(), 0);
    if (c.address) {
        record->setAddressOf(2, c.field, link, "239.1.2.3");
        const std::string text = "239.1.2.3";
        // Just the nine characters are placed; the other 23 bytes of the field are expected to
        // stay zero.
        std::copy(text.begin(), text.end(), want.begin() + at);
        EXPECT_EQ("239.1.2.3", record->addressOf(2, c.field, link));
    } else {
        // Four different bytes, so any mix-up in their order shows in the image.
        record->setValue(2, c.field, 0xA1B2C3D4, link);
        want[at] = 0xD4;
        want[at + 1] = 0xC3;
        want[at + 2] = 0xB2;
        want[at + 3] = 0xA1;
        EXPECT_EQ(0xA1B2C3D4u, record->value(2, c.field, link));
    }
    // Comparing the whole image also catches a stray write in another entry or in bytes that no
    // field covers.
    EXPECT_EQ(want, std::vector<uint8_t>(record->bytes(), record->bytes() + record->size()));
}

INSTANTIATE_TEST_SUITE_P(Records, RecordField, ::testing::ValuesIn(kFieldCases),
                         [](const auto& p) { return std::string(p.param.name); });

// A kind has exactly the fields of its table: the transmit word at entry offset 0 and the
// stream-kind fields of other kinds are not there to be written by mistake.
TEST(IpConfig2110Record, KindsHaveOnlyTheirFields)
{
    // Kept by hand: a field missing from this list is never asked about, so extend it along with
    // the enum.
    const F all[] = {F::Stream,     F::SourceAddress, F::DestAddress, F::SourcePort,
                     F::DestPort,   F::LinkEnable,    F::ExtraWord,   F::Ssrc,
                     F::PayloadType, F::VideoFormat,  F::AudioChannels, F::PacketTime};
    // The casts rely on the kinds being consecutive numbers, with kIpConfig2110RecordKinds one
    // past the last.
    for (int k = kIpConfigReceiveVideo2110; k < kIpConfig2110RecordKinds; ++k) {
        const IpConfig2110RecordKind kind = IpConfig2110RecordKind(k);
        SCOPED_TRACE(IpConfig2110Info(kind).key);
        // Receive video ends up with ten fields, receive audio with eleven, receive anc with nine,
        // and the transmit kinds with three each.
        std::set<F> want;
        for (const FieldCase& c : kFieldCases)
            if (c.kind == kind)
                want.insert(c.field);
        std::unique_ptr<IpConfigStream2110Record> record = makeStream(kind);
        // Checks both directions: a listed field must be there, and one that isn't listed must be
        // refused.
        for (F f : all)
            EXPECT_EQ(want.count(f) == 1, record->hasField(f)) << int(f);
    }
}

// Read, change the fields a new transport touches, write: all other bytes of a random image
// come back as they were.
TEST(IpConfig2110Record, ChangeKeepsEveryOtherByte)
{
    // The fixed seed gives the same images on each run, so a reported byte number can be
    // reproduced.
    std::mt19937 random(2110);
    for (int k = kIpConfigReceiveVideo2110; k < kIpConfig2110RecordKinds; ++k) {
        const IpConfig2110RecordKind kind = IpConfig2110RecordKind(k);
        SCOPED_TRACE(IpConfig2110Info(kind).key);
        std::unique_ptr<IpConfigStream2110Record> record = makeStream(kind);
        for (uint32_t i = 0; i < record->size(); ++i)
            record->bytes()[i] = uint8_t(random() | 1); // no zero byte anywhere
        const std::vector<uint8_t> before(record->bytes(), record->bytes() + record->size());

        // The destination address and port are the fields used because all six stream kinds have
        // them, on both links.
        record->setAddressOf(1, F::DestAddress, 1, "10.1.2.3");
        record->setValue(1, F::DestPort, 5004, 1);
        // The ranges to skip come from the record itself. If offsetOf and the setters disagreed,
        // the written bytes would lie outside these ranges and fail the comparison.
        const uint32_t addressAt = record->offsetOf(1, F::DestAddress, 1);
        const uint32_t portAt = record->offsetOf(1, F::DestPort, 1);
        for (uint32_t i = 0; i < record->size(); ++i) {
            // The full 32 bytes are left out, not just the eight characters of text, because the
            // setter may also change the rest of the field.
            const bool inAddress = i >= addressAt && i < addressAt + 32;
            const bool inPort = i >= portAt && i < portAt + 4;
            if (!inAddress && !inPort) {
                ASSERT_EQ(before[i], record->bytes()[i]) << "byte " << i;
            }
        }
        // The field held no zero byte before, so reading back exactly this text shows that the
        // setter put a zero behind it.
        EXPECT_EQ("10.1.2.3", record->addressOf(1, F::DestAddress, 1));
        EXPECT_EQ(5004u, record->value(1, F::DestPort, 1));
    }
}

TEST(IpConfig2110Record, AddressTextIsCutAndReadToTheFieldEnd)
{
    IpConfigTransmitVideo2110 record;
    // 40 characters are cut to 31, since the 32nd byte of the field has to hold the closing zero.
    record.setAddressOf(0, F::DestAddress, 0, std::string(40, '7'));
    EXPECT_EQ(std::string(31, '7'), record.addressOf(0, F::DestAddress, 0));
    // Entry 0 starts after the record's first word, its address 4 bytes into the entry.
    EXPECT_EQ(0, record.bytes()[8 + 31]);
    // A field with no zero byte reads to its end, not into the next field.
    for (int i = 0; i < 32; ++i)
        record.bytes()[8 + i] = '1';
    // Link 2's address begins at byte 40, right behind the filled field. A read running past the
    // end would return the 32 ones followed by this text.
    record.setAddressOf(0, F::DestAddress, 1, "2.2.2.2");
    EXPECT_EQ(std::string(32, '1'), record.addressOf(0, F::DestAddress, 0));
}

TEST(IpConfig2110Record, ActiveLinkIsTheFirstEnabled)
{
    struct Case {
        uint32_t link1, link2;
        int want;
    };
    // The result counts from 0. With both links off it is 0 as well, so a caller can't tell that
    // case from link 1 being active. With both on, link 1 wins. The last case shows that any
    // non-zero word enables a link, even one with just its top bit set.
    const Case cases[] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 1}, {1, 1, 0}, {0, 0x80000000u, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.link1) + "/" + std::to_string(c.link2));
        IpConfigReceiveAudio2110 record;
        // Entry 3 is the last of the four; its link 1 enable is at byte 4 + 3 * 200 + 152 = 756.
        record.setValue(3, F::LinkEnable, c.link1, 0);
        record.setValue(3, F::LinkEnable, c.link2, 1);
        EXPECT_EQ(c.want, record.activeLink(3));
    }
}

// A parsed SDP reaches only the enabled links; everything else in the entry is kept.
TEST(IpConfig2110Record, FillFromParsedSettingsTouchesOnlyEnabledLinksAndNamedFields)
{
    // The values all differ, so a value that lands in the wrong field is noticed.
    QRX4ReceiveStreamSettings settings;
    settings.sourceIP = "192.168.10.5";
    settings.destIP = "239.1.2.3";
    settings.sourcePort = 5000;
    settings.destPort = 5004;
    settings.ssrc = 0x12345678;
    // Bit 15 is set on purpose: sign extension would turn this into 0xFFFFBEEF in the 4-byte word.
    settings.extraWord = 0xBEEF;
    settings.payloadType = 97;
    settings.videoFormat = 14;
    settings.numAudioChannels = 8;
    settings.audioPktInterval = 1;
    std::mt19937 random(8331);
    // Stops at the receive kinds, as the unchecked static_cast below is valid for these alone.
    for (int k = kIpConfigReceiveVideo2110; k <= kIpConfigReceiveAnc2110; ++k) {
        const IpConfig2110RecordKind kind = IpConfig2110RecordKind(k);
        SCOPED_TRACE(IpConfig2110Info(kind).key);
        std::unique_ptr<IpConfigStream2110Record> stream = makeStream(kind);
        auto& record = static_cast<IpConfigReceive2110&>(*stream);
        for (uint32_t i = 0; i < record.size(); ++i)
            record.bytes()[i] = uint8_t(random() | 1);
        record.setValue(2, F::LinkEnable, 0, 0);  // link 1 off, link 2 on (non-zero)
        // Differs from the entry index 2, so code that put the index into the stream word would be
        // caught.
        record.setValue(2, F::Stream, 3);
        // Taken after the two writes above, so that they count as the state fillFrom has to
        // preserve.
        const std::vector<uint8_t> before(record.bytes(), record.bytes() + record.size());

        record.fillFrom(2, settings);

        EXPECT_EQ("192.168.10.5", record.addressOf(2, F::SourceAddress, 1));
        EXPECT_EQ("239.1.2.3", record.addressOf(2, F::DestAddress, 1));
        EXPECT_EQ(5000u, record.value(2, F::SourcePort, 1));
        EXPECT_EQ(5004u, record.value(2, F::DestPort, 1));
        EXPECT_EQ(0x12345678u, record.value(2, F::Ssrc));
        EXPECT_EQ(0xBEEFu, record.value(2, F::ExtraWord));
        EXPECT_EQ(97u, record.value(2, F::PayloadType));
        // The settings carry video and audio values together; which of them arrive depends on the
        // fields the kind has. Receive anc takes neither.
        if (record.hasField(F::VideoFormat)) {
            EXPECT_EQ(14u, record.value(2, F::VideoFormat));
        }
        if (record.hasField(F::AudioChannels)) {
            EXPECT_EQ(8u, record.value(2, F::AudioChannels));
            EXPECT_EQ(1u, record.value(2, F::PacketTime));
        }
        // Every byte outside the fields it names is as it was: the disabled link, the stream,
        // the enables, the other entries, the reserved bytes.
        std::set<uint32_t> written;
        // Collects the record offsets that fillFrom may change. For receive video that is 2 * 32 +
        // 6 * 4 = 88 of 772 bytes.
        auto mark = [&](IpConfig2110Field field, int link, uint32_t bytes) {
            const uint32_t at = record.offsetOf(2, field, link);
            for (uint32_t i = 0; i < bytes; ++i)
                written.insert(at + i);
        };
        mark(F::SourceAddress, 1, 32);
        mark(F::DestAddress, 1, 32);
        mark(F::SourcePort, 1, 4);
        mark(F::DestPort, 1, 4);
        mark(F::Ssrc, 0, 4);
        mark(F::ExtraWord, 0, 4);  // 16-bit values zero-extended into their words
        mark(F::PayloadType, 0, 4);
        if (record.hasField(F::VideoFormat))
            mark(F::VideoFormat, 0, 4);
        if (record.hasField(F::AudioChannels)) {
            mark(F::AudioChannels, 0, 4);
            mark(F::PacketTime, 0, 4);
        }
        // Link 1's addresses and ports are not in the set, so a write to the disabled link fails
        // here.
        for (uint32_t i = 0; i < record.size(); ++i)
            if (!written.count(i)) {
                ASSERT_EQ(before[i], record.bytes()[i]) << "byte " << i;
            }
    }
}

TEST(IpConfigNetwork2110, MaskSitsUnalignedAt259)
{
    IpConfigNetwork2110 record;
    record.setReceiveMatchMask(0x11223344);
    // The image is compared byte by byte because 259 is no multiple of 4 and the mask can't be
    // viewed there as an aligned word. The ten bytes behind it must stay zero.
    std::vector<uint8_t> want(273, 0);
    want[259] = 0x44;
    want[260] = 0x33;
    want[261] = 0x22;
    want[262] = 0x11;
    EXPECT_EQ(want, std::vector<uint8_t>(record.bytes(), record.bytes() + record.size()));
    EXPECT_EQ(0x11223344u, record.receiveMatchMask());
}

TEST(IpConfigNetwork2110, MaskClearsOnlySwitchableMatchBits)
{
    struct Case {
        uint32_t mask, want;
    };
    // A bit set in the mask clears the same bit of the flags, but only within 0x7E. So 0x04 gives
    // 0xFF - 0x04 = 0xFB, while 0x01 and 0x80 change nothing, and a full mask still leaves 0x81.
    const Case cases[] = {{0x00, 0xFF}, {0x7E, 0x81}, {0x01, 0xFF}, {0x80, 0xFF}, {0x04, 0xFB},
                          {0xFFFFFFFF, 0x81}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask);
        IpConfigNetwork2110 record;
        record.setReceiveMatchMask(c.mask);
        EXPECT_EQ(c.want, record.applyMatchMask(0xFF));
    }
}

} // namespace
