// The ST 2110 ancillary conversion over the simulated IP card: payload
// identifier and time-code packets added on the way out, taken apart into
// the frame stamp, the SDI input VPID and RP188 registers on the way in, and
// the byte-packet and RTP forms of the field buffers around them.
// In, the VPID registers' valid bits too. Out: per link and per field, from the
// every-frame spigot; the two-region models' main and monitor parts (offsets out
// of order or past a buffer leave the monitor parts alone). The 8K and
// quad-interlaced standards get no VPID packet. The cases run again as
// audio_tests.S2110Anc (anc).

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "tests/audio/audiofixture.h"
#include "vyxanc/src/ancillarydata_timecode_atc.h"
#include "vyxanc/src/ancillarydata_timecode_vitc.h"
#include "vyxanc/src/ancillarylist.h"
#include "vyxanc/src/rtpancpayloadheader.h"
#include "vyxqrx4/src/driver/records/qrx4autocirculatetransfermessage.h"
#include "vyxqrx4/src/driver/records/qrx4framestampmessage.h"
#include "vyxqrx4/src/vocab/qrx4bytebuffer.h"
#include "vyxqrx4/src/vocab/qrx4channelutils.h"

namespace {

// Runs the card's ancillary conversion in both directions and checks the packets, registers and
// log lines it leaves behind. Most tests build a packet list, let Gump write it into two field
// buffers, call one of the S2110DeviceAnc methods, which may rewrite those buffers in place, and
// parse the result back into packets. Identifiers to send come from the SDI output VPID registers;
// time codes come from the message's array in the transfer form and from the RP188 registers in
// the plain buffer form. Formats, registers and feature flags therefore have to be set before the
// call.
const uint32_t kBufferBytes = 2048;
const uint32_t kVPID1080i = 0x85C60181;  // bytes in wire order: 85 C6 01 81
// Differs from the link A value in the last byte only, enough to show when the two links are
// swapped.
const uint32_t kVPIDLinkB = 0x85C60182;
// RP188 registers of channels 1 and 2, and the SDI receiver status of channel 1.
const uint32_t kRP188Low1 = 30, kRP188Low2 = 65;
// Holds the link A input identifier of channel index 1, byte-swapped against the constants above.
const uint32_t kRegSDIInVPIDA2 = 238;
// The receive tests work on channel index 1 and find its status word 8 registers further on.
const uint32_t kReceiverStatus1 = 2048;

// 01:02:03:04 in RP188 registers (BCD digits, frames in the lowest).
QRX4RP188Value TimeCode(uint32_t frames = 4, uint32_t dbb = 0x12) {
    QRX4RP188Value value;
    value.dbb = dbb;
    // Seconds sit in the upper half and frames in the lower, one decimal digit to a byte: 11
    // frames give 0x00030101, 4 frames give 0x00030004.
    value.low = 0x00030000 | ((frames / 10) << 8) | (frames % 10);
    // Hours are in the upper half and minutes in the lower, so this is 01 hours and 02 minutes.
    value.high = 0x00010002;
    return value;
}

// The time digits of a value: the rate and flag bits around them are the packer's.
std::pair<uint32_t, uint32_t> Digits(const QRX4RP188Value& v) { return {v.low & 0x070F030F, v.high & 0x030F070F}; }

// A packet reduced to its identity, place and payload, so that whole lists can be compared with
// one EXPECT_EQ. The horizontal position is left out because VPIDPackets checks it separately.
struct Placed {
    uint8_t did, sid;
    VYXAncDataLink link;
    VYXAncDataStream stream;
    uint16_t line;
    std::vector<uint8_t> payload;
    bool operator==(const Placed& o) const {
        return did == o.did && sid == o.sid && link == o.link && stream == o.stream && line == o.line &&
               payload == o.payload;
    }
};

// Lets a failed comparison print the packets in readable form: identifiers and payload in hex, the
// line number in decimal. The stream goes back to decimal after each hex part, so later output is
// not affected.
std::ostream& operator<<(std::ostream& s, const Placed& p) {
    s << std::hex << "{" << int(p.did) << "/" << int(p.sid) << " link " << p.link << " ds " << p.stream << std::dec
      << " line " << p.line << " [";
    for (uint8_t b : p.payload)
        s << " " << std::hex << int(b) << std::dec;
    return s << " ]}";
}

// The packets one buffer holds, in order, with the identifier packets alone
// (the typed ones are checked by their own fields).
std::vector<Placed> VPIDPackets(const QRX4ByteBuffer& buffer) {
    VYXAncillaryList list;
    // ASSERT macros need a function that returns void, so a parse failure is recorded here and the
    // function goes on with whatever the list holds.
    EXPECT_GE(VYXAncillaryList::AddFromDeviceAncBuffer(buffer, list), 0);
    std::vector<Placed> out;
    for (uint32_t i = 0; i < list.CountAncillaryData(); ++i) {
        const VYXAncillaryData* p = list.GetAncillaryDataAtIndex(i);
        // Captions and time codes share the buffer with the identifiers and are passed over, so
        // callers can compare the result against identifiers alone.
        if (p->GetDID() != 0x41 || p->GetSID() != 0x01)
            continue;
        // Checked here for each identifier since Placed carries neither the horizontal space nor
        // the luma or chroma channel.
        EXPECT_TRUE(p->IsHanc());
        EXPECT_EQ(VYXAncDataChannel_Y, p->GetLocationDataChannel());
        out.push_back({p->GetDID(), p->GetSID(), p->GetLocationVideoLink(), p->GetLocationDataStream(),
                       p->GetLocationLineNumber(),
                       std::vector<uint8_t>(p->GetPayloadData(), p->GetPayloadData() + p->GetDC())});
    }
    return out;
}

// Splits the word with its most significant byte first, the order of an identifier packet's
// payload: 0x85C60181 becomes 85, C6, 01, 81.
std::vector<uint8_t> Bytes(uint32_t vpid) {
    return {uint8_t(vpid >> 24), uint8_t(vpid >> 16), uint8_t(vpid >> 8), uint8_t(vpid)};
}

VYXAncillaryData Caption(uint16_t line) {
    VYXAncillaryData packet;
    packet.SetDID(0x61);
    packet.SetSID(0x02);
    const uint8_t payload[] = {0x96, 0x69, 0x10, 0x4F};
    packet.SetPayloadData(payload, sizeof payload);
    // Calculated once the identifiers and payload are in place, because the sum covers them.
    packet.SetChecksum(packet.Calculate8BitChecksum());
    packet.SetDataLocation(VYXAncDataLoc(VYXAncDataLink_A, VYXAncDataStream_1, VYXAncDataChannel_Y, line, 0xFFD));
    return packet;
}

// Builds a time-code packet for 01:02:03 plus the given frames, the same time that TimeCode puts
// in registers. Payload type 0 is LTC, 1 is VITC1 and 2 is VITC2, as the receive cases below pair
// them. GeneratePayloadData comes last because it packs the values set before it.
VYXAncillaryData_Timecode_ATC Atc(uint8_t payloadType, uint16_t line, uint32_t frames = 4) {
    VYXAncillaryData_Timecode_ATC atc;
    atc.SetTime(VYXAncTimecodeFormat_30fps, 1, 2, 3, frames);
    atc.SetDBB1PayloadType(payloadType);
    atc.SetLocationLineNumber(line);
    atc.GeneratePayloadData();
    return atc;
}

// A card whose standard a test may force: the format register holds only
// the standards below 8.
class StandardCard : public FeatureCard {
public:
    explicit StandardCard(uint16_t index) : FeatureCard(index) {}
    // The invalid value means nothing is forced, and the standard is then read from the card as
    // usual.
    QRX4Standard forcedStandard = QRX4_STANDARD_INVALID;
    // A forced standard is returned for whichever channel is asked, and the call then succeeds
    // without reading a register.
    bool GetStandard(QRX4Standard& outStandard, uint32_t channel) override {
        if (forcedStandard == QRX4_STANDARD_INVALID)
            return CQRX4Card::GetStandard(outStandard, channel);
        outStandard = forcedStandard;
        return true;
    }
};

class S2110Anc : public AudioTest {
protected:
    void SetUp() override {
        // Assigned ahead of the base set-up so that the transmit unit is already chosen when that
        // code runs; the receive unit is switched on separately below.
        unit = VYX_DebugUnit_Anc2110Xmit;
        AudioTest::SetUp();
        // Destroys the base fixture's card before the new one is constructed. A single reset with
        // the new card would have both alive at the same moment.
        card.reset();
        card.reset(new StandardCard(0));
        ASSERT_TRUE(card->IsOpen());
        viewer.setUnit(VYX_DebugUnit_Anc2110Rcv, 1);
        // Both channels get an interlaced format because the tests use channel index 0 as well as
        // 1, and the expected field 2 lines depend on it.
        ASSERT_TRUE(card->SetVideoFormat(QRX4_FORMAT_1080i59_94, false, 0));
        ASSERT_TRUE(card->SetVideoFormat(QRX4_FORMAT_1080i59_94, false, 1));
        // Comes last so that Lines leaves out whatever the set-up itself logged.
        Mark();
    }
    // The cast holds because SetUp has put a StandardCard into the base fixture's pointer.
    StandardCard& Card() { return static_cast<StandardCard&>(*card); }
    // The RP188 registers read as a valid time code: without these features
    // the buffer transmit takes none from them.
    void NoRP188Source() { card->boolFeatures[56] = false; }
    std::vector<std::string> Lines(uint32_t u) const { return viewer.unitLines(lineMark, u); }
    // Compares the whole line, including the leading level digit and the method prefix. Tests that
    // know only how a line begins search Lines themselves.
    bool Logged(uint32_t u, const std::string& line) const {
        for (const std::string& l : Lines(u))
            if (l == line)
                return true;
        return false;
    }

    // Byte-packet (or RTP) field buffers holding the list's packets, split as the card splits 1080i.
    static void Gump(VYXAncillaryList& list, QRX4ByteBuffer& f1, QRX4ByteBuffer& f2, bool rtp = false) {
        f1.Allocate(kBufferBytes);
        f2.Allocate(kBufferBytes);
        if (rtp)
            ASSERT_GE(list.GetIPTransmitData(f1, f2, false, 560), 0);
        else
            ASSERT_GE(list.GetTransmitData(f1, f2, false, 560), 0);
    }
    // Takes a snapshot of the bytes, needed because the conversion may rewrite the buffer that was
    // passed to it.
    static std::vector<uint8_t> Copy(const QRX4ByteBuffer& b) {
        const uint8_t* p = static_cast<const uint8_t*>(b.GetHostPointer());
        return std::vector<uint8_t>(p, p + b.GetByteCount());
    }
    // Reading an entry is expected to succeed even when it holds no time code, so callers who want
    // to know whether one arrived must ask IsValid on the result.
    QRX4RP188Value InputCode(const QRX4AutoCirculateTransferMessage& m, QRX4TCIndex index) const {
        QRX4RP188Value v;
        EXPECT_TRUE(m.GetInputTimeCode(v, index));
        return v;
    }
};

// --- Transmit: payload identifiers ---

struct VPIDCase {
    const char* name;
    // Zero means the link has no identifier, and no packet is expected for it.
    uint32_t vpidA, vpidB;
    // An empty field2 stands for a progressive format, where the second buffer must not turn into
    // RTP.
    std::vector<Placed> field1, field2;
    // Defaulted so that the 1080i cases can leave it out of their initialisers.
    QRX4VideoFormat format = QRX4_FORMAT_1080i59_94;
};

class S2110AncVPID : public S2110Anc, public ::testing::WithParamInterface<VPIDCase> {};

TEST_P(S2110AncVPID, InsertsOnTheStandardsLinesPerLinkAndRewritesAsRTP) {
    const VPIDCase& c = GetParam();
    ASSERT_TRUE(card->SetVideoFormat(c.format, false, 0));
    ASSERT_TRUE(card->SetSDIOutVPID(c.vpidA, c.vpidB, 0));
    VYXAncillaryList client;
    // The cast to a const reference allows the address of a temporary to be taken. The temporary
    // is gone at the end of the statement, so this pattern relies on the list not holding on to
    // the pointer.
    client.AddAncillaryData(&static_cast<const VYXAncillaryData&>(Caption(12)));
    QRX4ByteBuffer f1, f2;
    Gump(client, f1, f2);
    ASSERT_TRUE(card->S2110DeviceAncToBuffers(0, f1, f2));
    // Something was inserted, so the buffer must have changed from byte packets to RTP; the parse
    // below accepts either form and would not notice.
    ASSERT_TRUE(VYXAncillaryData::IsRTPAncBuffer(f1));
    EXPECT_EQ(c.field1, VPIDPackets(f1));
    if (c.field2.empty()) {
        EXPECT_FALSE(VYXAncillaryData::IsRTPAncBuffer(f2)) << "progressive: one RTP field";
    } else {
        ASSERT_TRUE(VYXAncillaryData::IsRTPAncBuffer(f2));
        EXPECT_EQ(c.field2, VPIDPackets(f2));
    }
    VYXAncillaryList back;
    // Parses both fields into one list, so the caption is counted wherever it ended up.
    ASSERT_GE(VYXAncillaryList::SetFromDeviceAncBuffers(f1, f2, back), 0);
    EXPECT_EQ(1u, back.CountAncillaryDataWithID(0x61, 0x02)) << "the client's packet goes along";
}

const VYXAncDataLink A = VYXAncDataLink_A, B = VYXAncDataLink_B;
const VYXAncDataStream DS1 = VYXAncDataStream_1, DS2 = VYXAncDataStream_2;

INSTANTIATE_TEST_SUITE_P(
    S2110Anc, S2110AncVPID,
    ::testing::Values(VPIDCase{"link_a", kVPID1080i, 0, {{0x41, 1, A, DS1, 10, Bytes(kVPID1080i)}},
                               {{0x41, 1, A, DS1, 572, Bytes(kVPID1080i)}}},
                      VPIDCase{"links_a_and_b",
                               kVPID1080i,
                               kVPIDLinkB,
                               {{0x41, 1, A, DS1, 10, Bytes(kVPID1080i)}, {0x41, 1, B, DS2, 10, Bytes(kVPIDLinkB)}},
                               {{0x41, 1, A, DS1, 572, Bytes(kVPID1080i)}, {0x41, 1, B, DS2, 572, Bytes(kVPIDLinkB)}}},
                      // 525 begins with field 2: the split still falls after field 1's last line.
                      VPIDCase{"sd_525",
                               kVPID1080i,
                               0,
                               {{0x41, 1, A, DS1, 13, Bytes(kVPID1080i)}},
                               {{0x41, 1, A, DS1, 276, Bytes(kVPID1080i)}},
                               QRX4_FORMAT_525i59_94},
                      VPIDCase{"progressive_720",
                               kVPID1080i,
                               kVPIDLinkB,
                               {{0x41, 1, A, DS1, 10, Bytes(kVPID1080i)}, {0x41, 1, B, DS2, 10, Bytes(kVPIDLinkB)}},
                               {},
                               QRX4_FORMAT_720p59_94}),
    [](const ::testing::TestParamInfo<VPIDCase>& param) { return std::string(param.param.name); });

TEST_F(S2110Anc, ClientVPIDIsKeptAndNoneAdded) {
    // Without this a time code from the registers could be inserted, and that alone would turn the
    // buffers into RTP.
    NoRP188Source();
    ASSERT_TRUE(card->SetSDIOutVPID(kVPID1080i, 0, 0));
    VYXAncillaryData own;
    own.SetDID(0x41);
    own.SetSID(0x01);
    // Unlike the value in the output register, so a replaced identifier would show in the byte
    // comparison.
    const std::vector<uint8_t> bytes = Bytes(0x11223344);
    own.SetPayloadData(bytes.data(), 4);
    own.SetChecksum(own.Calculate8BitChecksum());
    own.SetDataLocation(VYXAncDataLoc(A, DS1, VYXAncDataChannel_Y, 10, 0xFFE));
    VYXAncillaryList client;
    client.AddAncillaryData(&own);
    QRX4ByteBuffer f1, f2;
    Gump(client, f1, f2);
    const std::vector<uint8_t> before = Copy(f1);
    EXPECT_TRUE(card->S2110DeviceAncToBuffers(0, f1, f2));
    EXPECT_EQ(before, Copy(f1)) << "nothing inserted: the client's form stays";
    EXPECT_TRUE(Logged(unit, "7 " + Prefix("CQRX4Card::S2110DeviceAncToBuffers") +
                                 "1 VPID packet(s) already provided, won't insert any here"));
}

TEST_F(S2110Anc, NothingToInsertLeavesTheByteForm) {
    NoRP188Source();
    // Zero identifiers and no time-code source leave the conversion without anything to add.
    ASSERT_TRUE(card->SetSDIOutVPID(0, 0, 0));
    VYXAncillaryList client;
    client.AddAncillaryData(&static_cast<const VYXAncillaryData&>(Caption(12)));
    QRX4ByteBuffer f1, f2;
    Gump(client, f1, f2);
    const std::vector<uint8_t> before1 = Copy(f1), before2 = Copy(f2);
    EXPECT_TRUE(card->S2110DeviceAncToBuffers(0, f1, f2));
    // A leading 0xFF marks the byte-packet form.
    EXPECT_EQ(0xFF, static_cast<const uint8_t*>(f1.GetHostPointer())[0]);
    EXPECT_EQ(before1, Copy(f1));
    EXPECT_EQ(before2, Copy(f2));
}

TEST_F(S2110Anc, NoVPIDForStandardsWithoutALineTable) {
    NoRP188Source();
    // The identifier itself is valid, so only the standard can be the reason that no packet
    // appears.
    ASSERT_TRUE(card->SetSDIOutVPID(kVPID1080i, 0, 0));
    VYXAncillaryList client;
    client.AddAncillaryData(&static_cast<const VYXAncillaryData&>(Caption(12)));
    for (QRX4Standard standard : {QRX4_STANDARD_7680, QRX4_STANDARD_8192, QRX4_STANDARD_3840i, QRX4_STANDARD_4096i}) {
        SCOPED_TRACE(standard);
        // Goes through the override because the format register cannot hold these standards.
        Card().forcedStandard = standard;
        QRX4ByteBuffer f1, f2;
        // The buffers are filled afresh for each standard, so a conversion in one round cannot
        // affect the next.
        Gump(client, f1, f2);
        const std::vector<uint8_t> before = Copy(f1);
        EXPECT_TRUE(card->S2110DeviceAncToBuffers(0, f1, f2));
        EXPECT_EQ(before, Copy(f1));
    }
}

// --- Transmit: time codes ---

TEST_F(S2110Anc, ToBuffersTakesTheChannelsRP188RegistersOnlyWithBothFeatures) {
    // With no identifiers on this output, time codes are the only packets the call could add.
    ASSERT_TRUE(card->SetSDIOutVPID(0, 0, 1));
    ASSERT_TRUE(card->SetRP188Data(1, TimeCode()));
    struct Case {
        const char* name;
        bool bidirectional, fromMemory;
        uint32_t atcs;
    };
    // Channel 2's connector: VITC1, LTC and VITC2 (interlaced).
    const Case cases[] = {{"both", true, true, 3}, {"no_bidirectional", false, true, 0}, {"no_memory", true, false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        card->boolFeatures[56] = c.bidirectional;
        card->boolFeatures[49] = c.fromMemory;
        QRX4ByteBuffer f1(kBufferBytes), f2(kBufferBytes);
        ASSERT_TRUE(card->S2110DeviceAncToBuffers(1, f1, f2));
        VYXAncillaryList back;
        // When nothing is inserted the buffers never receive a packet, so they are not parsed and
        // the empty list gives the expected count of 0.
        if (c.atcs) {
            ASSERT_GE(VYXAncillaryList::SetFromDeviceAncBuffers(f1, f2, back), 0);
        }
        EXPECT_EQ(c.atcs, back.CountAncillaryDataWithType(VYXAncDataType_Timecode_ATC));
    }
}

TEST_F(S2110Anc, ClientTimeCodeStopsTheInsertion) {
    ASSERT_TRUE(card->SetSDIOutVPID(kVPID1080i, 0, 0));
    VYXAncillaryList client;
    // Its 7 frames differ from the 4 frames offered in the message's array, and only one of the
    // two may be sent.
    const VYXAncillaryData_Timecode_ATC atc = Atc(0, 9, 7);
    client.AddAncillaryData(&atc);
    QRX4AutoCirculateTransferMessage message;
    Gump(client, message.ancField1Buffer, message.ancField2Buffer);
    // Offers valid codes, so it is the client's packet and not a lack of codes that stops the
    // insertion.
    ASSERT_TRUE(message.SetOutputTimeCodes(TimeCode(), true));
    ASSERT_TRUE(card->S2110DeviceAncToXferBuffers(0, message));
    EXPECT_TRUE(Logged(unit, "7 " + Prefix("CQRX4Card::S2110DeviceAncToXferBuffers") +
                                 "ATC and/or VITC packet(s) already provided, won't insert any here"));
    VYXAncillaryList back;
    ASSERT_GE(VYXAncillaryList::SetFromDeviceAncBuffers(message.ancField1Buffer, message.ancField2Buffer, back), 0);
    ASSERT_EQ(1u, back.CountAncillaryDataWithType(VYXAncDataType_Timecode_ATC));
    // One identifier for each field: the check for time codes already present does not hold back
    // the identifiers.
    EXPECT_EQ(2u, back.CountAncillaryDataWithID(0x41, 0x01)) << "the identifiers still go in";
}

// The ATC packets of a transmit, by payload type, with their lines.
std::vector<std::pair<uint8_t, uint16_t>> AtcPackets(const QRX4AutoCirculateTransferMessage& m) {
    // The packets belong to this local list, so the type and line are copied out before it goes
    // away.
    VYXAncillaryList list;
    EXPECT_GE(VYXAncillaryList::SetFromDeviceAncBuffers(m.ancField1Buffer, m.ancField2Buffer, list), 0);
    std::vector<std::pair<uint8_t, uint16_t>> out;
    for (uint32_t i = 0; i < list.CountAncillaryData(); ++i) {
        // Packets of other kinds give a null pointer and are skipped, which leaves identifiers and
        // captions out of the result.
        auto* atc = dynamic_cast<VYXAncillaryData_Timecode_ATC*>(list.GetAncillaryDataAtIndex(i));
        if (!atc)
            continue;
        uint8_t type = 0;
        atc->GetDBB1PayloadType(type);
        out.push_back({type, atc->GetLocationLineNumber()});
    }
    return out;
}

TEST_F(S2110Anc, EveryFrameTaskModeOneTakesVPIDAndTimeCodesOfTheThirdOutput) {
    ASSERT_TRUE(card->SetEveryFrameTaskMode(1));
    // A decoy: the transfer below names channel index 1, so this identifier would go out if the
    // task mode were not taken into account.
    ASSERT_TRUE(card->SetSDIOutVPID(kVPIDLinkB, 0, 1));
    ASSERT_TRUE(card->SetSDIOutVPID(kVPID1080i, 0, 2));
    QRX4AutoCirculateTransferMessage message;
    message.ancField1Buffer.Allocate(kBufferBytes);
    message.ancField2Buffer.Allocate(kBufferBytes);
    // Only the third connector's entries are valid: VITC1 SDI3, LTC SDI3, VITC2 SDI3.
    QRX4RP188Value* codes = static_cast<QRX4RP188Value*>(message.acOutputTimeCodes.GetHostPointer());
    // Each of the three entries leads to a packet of its own: VITC1 of payload type 1, LTC of type
    // 0 and VITC2 of type 2.
    codes[QRX4_TCINDEX_SDI3] = TimeCode(1);
    codes[QRX4_TCINDEX_SDI3_LTC] = TimeCode(2);
    codes[QRX4_TCINDEX_SDI3_2] = TimeCode(3);
    // Another decoy, in the entry that belongs to the channel named in the call. Taking the codes
    // from that channel would give a single VITC1 packet in place of the three expected.
    codes[QRX4_TCINDEX_SDI2] = TimeCode(9);
    ASSERT_TRUE(card->S2110DeviceAncToXferBuffers(1, message));
    EXPECT_EQ((std::vector<Placed>{{0x41, 1, A, DS1, 10, Bytes(kVPID1080i)}}), VPIDPackets(message.ancField1Buffer));
    // Sorted by location: LTC and VITC1 on line 9, VITC2 just before the field 2 identifier.
    std::vector<std::pair<uint8_t, uint16_t>> atcs = AtcPackets(message);
    std::sort(atcs.begin(), atcs.end());
    EXPECT_EQ((std::vector<std::pair<uint8_t, uint16_t>>{{0, 9}, {1, 9}, {2, 571}}), atcs);
    const std::string orig = "7 " + Prefix("CQRX4Card::S2110DeviceAncToXferBuffers") + "ORIG: ";
    // The text after ORIG: is a listing of the packets, so only the beginning of the line is
    // compared.
    const std::vector<std::string> lines = Lines(unit);
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                            [&](const std::string& l) { return l.compare(0, orig.size(), orig) == 0; }));
}

// The same transfer in an interlaced format gives three time-code packets. Here the VITC2 packet,
// of payload type 2, must be absent and a single identifier goes into the first buffer.
TEST_F(S2110Anc, ProgressiveHasNoSecondVITC) {
    ASSERT_TRUE(card->SetVideoFormat(QRX4_FORMAT_1080p29_97, false, 0));
    ASSERT_TRUE(card->SetSDIOutVPID(kVPID1080i, 0, 0));
    QRX4AutoCirculateTransferMessage message;
    message.ancField1Buffer.Allocate(kBufferBytes);
    message.ancField2Buffer.Allocate(kBufferBytes);
    ASSERT_TRUE(message.SetOutputTimeCodes(TimeCode(), true));
    ASSERT_TRUE(card->S2110DeviceAncToXferBuffers(0, message));
    std::vector<std::pair<uint8_t, uint16_t>> atcs = AtcPackets(message);
    std::sort(atcs.begin(), atcs.end());
    EXPECT_EQ((std::vector<std::pair<uint8_t, uint16_t>>{{0, 9}, {1, 9}}), atcs);
    EXPECT_EQ((std::vector<Placed>{{0x41, 1, A, DS1, 10, Bytes(kVPID1080i)}}), VPIDPackets(message.ancField1Buffer));
}

TEST_F(S2110Anc, MissingTimeCodeArrayIsReported) {
    ASSERT_TRUE(card->SetSDIOutVPID(kVPID1080i, 0, 0));
    QRX4AutoCirculateTransferMessage message;
    message.ancField1Buffer.Allocate(kBufferBytes);
    message.ancField2Buffer.Allocate(kBufferBytes);
    // Removes the array itself, which is different from an array that holds only invalid codes.
    message.acOutputTimeCodes.Deallocate();
    // The missing array is logged but does not fail the transfer, and the identifiers are still
    // processed.
    ASSERT_TRUE(card->S2110DeviceAncToXferBuffers(0, message));
    EXPECT_TRUE(Logged(unit, "4 " + Prefix("CQRX4Card::S2110DeviceAncToXferBuffers") +
                                 "Cannot insert ATC/VITC -- Xfer struct has no acOutputTimeCodes array!"));
    EXPECT_TRUE(AtcPackets(message).empty());
}

// The list and missing-array lines take several statements to build; they
// were skipped unseen while their unit was off. No VPID and no time code:
// nothing to convert, so these two are the unit's only lines.
TEST_F(S2110Anc, LinesSkippedWhileTheUnitIsOffCountAsDropped) {
    // Returns how far the drop counter moves during one transfer. Taking the difference keeps out
    // whatever was counted earlier. The transfer is checked with EXPECT because a lambda that
    // returns a value cannot use ASSERT.
    auto droppedByOneTransfer = [&] {
        QRX4AutoCirculateTransferMessage message;
        message.ancField1Buffer.Allocate(kBufferBytes);
        message.ancField2Buffer.Allocate(kBufferBytes);
        message.acOutputTimeCodes.Deallocate();
        const uint64_t before = viewer.u64(debugview::kDropped);
        EXPECT_TRUE(card->S2110DeviceAncToXferBuffers(0, message));
        return viewer.u64(debugview::kDropped) - before;
    };
    // This need not be zero, since lines of other units may be dropped as well. It serves as the
    // baseline for the second run.
    const uint64_t droppedWhileOn = droppedByOneTransfer();
    const std::string prefix = Prefix("CQRX4Card::S2110DeviceAncToXferBuffers");
    EXPECT_EQ((std::vector<std::string>{"7 " + prefix + "ORIG: 0 pkts:\n",
                                        "4 " + prefix +
                                            "Cannot insert ATC/VITC -- Xfer struct has no acOutputTimeCodes array!"}),
              Lines(unit));
    viewer.setUnit(unit, 0);
    // Moves the starting point past the two lines logged above, which would otherwise still be
    // found by the last check.
    Mark();
    // The two lines seen in the first run are now dropped and counted: a baseline of n has to
    // become n + 2.
    EXPECT_EQ(droppedWhileOn + 2, droppedByOneTransfer()) << "one drop for each line logged while on";
    EXPECT_TRUE(Lines(unit).empty());
}

TEST_F(S2110Anc, FailedVPIDReadNamesTheSpigot) {
    // In this mode the identifier is read from the third output although the transfer names
    // channel index 0, which is why the message speaks of Ch3.
    ASSERT_TRUE(card->SetEveryFrameTaskMode(1));
    Fail(RegFile::kRead, 271);  // the third output's VPID A
    QRX4AutoCirculateTransferMessage message;
    message.ancField1Buffer.Allocate(kBufferBytes);
    message.ancField2Buffer.Allocate(kBufferBytes);
    ASSERT_TRUE(message.SetOutputTimeCodes(TimeCode(), true));
    ASSERT_TRUE(card->S2110DeviceAncToXferBuffers(0, message));
    EXPECT_TRUE(Logged(unit, "4 " + Prefix("CQRX4Card::S2110DeviceAncToXferBuffers") +
                                 "GetSDIOutVPID failed for SDI spigot Ch3"));
    EXPECT_TRUE(VPIDPackets(message.ancField1Buffer).empty());
    // LTC, VITC1 and VITC2. A failed identifier read ends neither the transfer nor the time-code
    // step.
    EXPECT_EQ(3u, AtcPackets(message).size()) << "the time codes go in all the same";
}

TEST_F(S2110Anc, TransferStatusSevenSendsOneRTPPacketPerAncillaryPacket) {
    ASSERT_TRUE(card->SetSDIOutVPID(kVPID1080i, kVPIDLinkB, 0));
    for (uint32_t status : {0u, 7u}) {
        SCOPED_TRACE(status);
        QRX4AutoCirculateTransferMessage message;
        message.ancField1Buffer.Allocate(kBufferBytes);
        message.ancField2Buffer.Allocate(kBufferBytes);
        // Keeps time codes out, so the packet count in the header comes from the identifiers
        // alone.
        message.acOutputTimeCodes.Deallocate();
        message.transferStatus.driverWords[0] = status;
        ASSERT_TRUE(card->S2110DeviceAncToXferBuffers(0, message));
        VYXRTPAncPayloadHeader header;
        // Reads the header at the start of the buffer, that is, of the first RTP packet only.
        ASSERT_TRUE(header.ReadFromBuffer(message.ancField1Buffer));
        EXPECT_EQ(status == 7 ? 1 : 2, header.GetAncPacketCount()) << "field 1 holds both links' identifiers";
    }
}

// --- Transmit on the two-region model: main and monitor parts ---

// Region offsets from the bottom of the frame, and field buffers of F1 - F2
// and F2 bytes, as the ancillary DMA hands them over.
struct Regions {
    // Larger offsets lie earlier in memory, and a part's size is the difference to the next
    // offset. With 0x800, 0x400, 0x600 and 0x200, field 1 has 0x800 - 0x600 = 0x200 main bytes and
    // 0x600 - 0x400 = 0x200 monitor bytes. Field 2 has 0x400 - 0x200 = 0x200 main bytes and a
    // monitor part of 0x200.
    uint32_t f1, f2, f1Monitor, f2Monitor;
};

class S2110AncRegions : public S2110Anc {
protected:
    // Must run before the transfer, which lays out the parts from these registers. Each ASSERT
    // leaves this helper only, not the test that called it.
    void SetRegions(const Regions& r) {
        ASSERT_TRUE(card->WriteRegister(10392, r.f1));
        ASSERT_TRUE(card->WriteRegister(10393, r.f2));
        ASSERT_TRUE(card->WriteRegister(10389, r.f1Monitor));
        ASSERT_TRUE(card->WriteRegister(10390, r.f2Monitor));
    }
    // A caption in each field, byte form or RTP, in buffers of the sizes given.
    void Fill(QRX4AutoCirculateTransferMessage& m, uint32_t bytes1, uint32_t bytes2, bool rtp = false) {
        VYXAncillaryList client;
        client.AddAncillaryData(&static_cast<const VYXAncillaryData&>(Caption(12)));
        client.AddAncillaryData(&static_cast<const VYXAncillaryData&>(Caption(575)));
        m.ancField1Buffer.Allocate(bytes1);
        m.ancField2Buffer.Allocate(bytes2);
        // Without the array no time code can be inserted, so the parts hold captions and
        // identifiers only.
        m.acOutputTimeCodes.Deallocate();
        if (rtp)
            ASSERT_GE(client.GetIPTransmitData(m.ancField1Buffer, m.ancField2Buffer, false, 560), 0);
        else
            ASSERT_GE(client.GetTransmitData(m.ancField1Buffer, m.ancField2Buffer, false, 560), 0);
    }
    // The offset counts from the start of the field buffer, unlike the offsets in Regions, which
    // count from the bottom of the frame.
    static QRX4ByteBuffer Part(const QRX4ByteBuffer& b, uint32_t offset, uint32_t bytes) {
        QRX4ByteBuffer view;
        b.Segment(view, offset, bytes);
        return view;
    }
    static uint32_t Captions(const QRX4ByteBuffer& b) {
        VYXAncillaryList list;
        EXPECT_GE(VYXAncillaryList::AddFromDeviceAncBuffer(b, list), 0);
        return list.CountAncillaryDataWithID(0x61, 0x02);
    }
};

struct LayoutCase {
    const char* name;
    Regions regions;
};

class S2110AncLayout : public S2110AncRegions, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(S2110AncLayout, ByteFormMovesIntoTheMonitorPartsAndRTPFillsTheMainParts) {
    const Regions& r = GetParam().regions;
    SetRegions(r);
    ASSERT_TRUE(card->SetSDIOutVPID(kVPID1080i, 0, 0));
    QRX4AutoCirculateTransferMessage m;
    // The buffers are exactly as long as the regions require: 0x400 bytes each for the offsets
    // 0x800, 0x400, 0x600 and 0x200.
    Fill(m, r.f1 - r.f2, r.f2);
    // Taken before the call, which replaces the start of each buffer with RTP.
    const std::vector<uint8_t> before1 = Copy(m.ancField1Buffer), before2 = Copy(m.ancField2Buffer);
    // The main part comes first in each field buffer and the monitor part follows it, so main1 and
    // main2 are also the offsets at which the monitor parts begin.
    const uint32_t main1 = r.f1 - r.f1Monitor, monitor1 = r.f1Monitor - r.f2;
    const uint32_t main2 = r.f2 - r.f2Monitor, monitor2 = r.f2Monitor;
    ASSERT_TRUE(card->S2110DeviceAncToXferBuffers(0, m));

    // A monitor part longer than its main part overlaps the bytes it came from.
    const std::vector<uint8_t> got1 = Copy(Part(m.ancField1Buffer, main1, monitor1));
    const std::vector<uint8_t> got2 = Copy(Part(m.ancField2Buffer, main2, monitor2));
    // The client's byte packets started at offset 0 and must now start at the monitor part. The
    // comparison covers the whole part, beyond the last packet too.
    EXPECT_TRUE(std::equal(got1.begin(), got1.end(), before1.begin()));
    EXPECT_TRUE(std::equal(got2.begin(), got2.end(), before2.begin()));
    const QRX4ByteBuffer rtp1 = Part(m.ancField1Buffer, 0, main1), rtp2 = Part(m.ancField2Buffer, 0, main2);
    ASSERT_TRUE(VYXAncillaryData::IsRTPAncBuffer(rtp1));
    ASSERT_TRUE(VYXAncillaryData::IsRTPAncBuffer(rtp2));
    EXPECT_EQ(1u, Captions(rtp1));
    EXPECT_EQ(1u, Captions(rtp2));
    // The added identifier belongs in the main part; the monitor part was just shown to match the
    // client's own bytes.
    EXPECT_EQ((std::vector<Placed>{{0x41, 1, A, DS1, 10, Bytes(kVPID1080i)}}), VPIDPackets(rtp1));
}

INSTANTIATE_TEST_SUITE_P(S2110Anc, S2110AncLayout,
                         ::testing::Values(LayoutCase{"equal_parts", {0x800, 0x400, 0x600, 0x200}},
                                           LayoutCase{"monitor_longer_than_main", {0x900, 0x500, 0x700, 0x280}}),
                         [](const ::testing::TestParamInfo<LayoutCase>& param) {
                             return std::string(param.param.name);
                         });

TEST_F(S2110AncRegions, RTPFieldsGiveTheMonitorPartsTheByteForm) {
    const Regions r = {0x800, 0x400, 0x600, 0x200};
    SetRegions(r);
    ASSERT_TRUE(card->SetSDIOutVPID(kVPID1080i, 0, 0));
    QRX4AutoCirculateTransferMessage m;
    // The client's packets are already RTP here, so the monitor parts cannot be a plain copy of
    // the input and have to be written anew as byte packets.
    Fill(m, r.f1 - r.f2, r.f2, true);
    ASSERT_TRUE(card->S2110DeviceAncToXferBuffers(0, m));
    // Offset 0x800 - 0x600 and size 0x600 - 0x400 are both 0x200; field 2 gives the same numbers
    // with 0x400 - 0x200 and 0x200.
    const QRX4ByteBuffer monitor1 = Part(m.ancField1Buffer, 0x200, 0x200);
    const QRX4ByteBuffer monitor2 = Part(m.ancField2Buffer, 0x200, 0x200);
    EXPECT_EQ(0xFF, static_cast<const uint8_t*>(monitor1.GetHostPointer())[0]);
    EXPECT_EQ(0xFF, static_cast<const uint8_t*>(monitor2.GetHostPointer())[0]);
    EXPECT_EQ(1u, Captions(monitor1));
    EXPECT_EQ(1u, Captions(monitor2));
    EXPECT_TRUE(VPIDPackets(monitor1).empty()) << "the monitor parts show what the client gave";
    // The main part does carry the identifier, so its absence from the monitor part is not due to
    // a failed insertion.
    EXPECT_EQ(1u, VPIDPackets(Part(m.ancField1Buffer, 0, 0x200)).size());
}

// In the first case 0x800 - 0x900 would wrap to 0xFFFFFF00, and in the second 0x400 - 0x500 would
// do the same. In the third, field 1 needs 0x800 - 0x400 = 0x400 bytes and has 0x300; in the
// fourth, field 2 needs 0x400 and has 0x300. The last has no monitor offsets at all. In each the
// transfer still succeeds and converts the fields without monitor parts.
TEST_F(S2110AncRegions, OffsetsOutOfOrderOrPastTheBuffersLeaveNoMonitorParts) {
    struct Case {
        const char* name;
        Regions regions;
        // The real buffer sizes, given separately from the offsets so that the two can disagree.
        uint32_t bytes1, bytes2;
    };
    // Each would have aimed a part outside its buffer (the first by wrapping F1 - F1mon).
    const Case cases[] = {
        {"monitor_above_field_1", {0x800, 0x400, 0x900, 0x200}, 0x400, 0x400},
        {"field_2_monitor_above_field_2", {0x800, 0x400, 0x600, 0x500}, 0x400, 0x400},
        {"field_1_past_its_buffer", {0x800, 0x400, 0x600, 0x200}, 0x300, 0x400},
        {"field_2_past_its_buffer", {0x800, 0x400, 0x600, 0x200}, 0x400, 0x300},
        {"no_monitor_regions", {0x800, 0x400, 0, 0}, 0x400, 0x400},
    };
    ASSERT_TRUE(card->SetSDIOutVPID(kVPID1080i, 0, 0));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetRegions(c.regions);
        QRX4AutoCirculateTransferMessage m;
        Fill(m, c.bytes1, c.bytes2);
        ASSERT_TRUE(card->S2110DeviceAncToXferBuffers(0, m));
        // The whole buffers carry the RTP form, with no byte-packet copy inside.
        ASSERT_TRUE(VYXAncillaryData::IsRTPAncBuffer(m.ancField1Buffer));
        EXPECT_EQ(1u, Captions(m.ancField1Buffer));
        EXPECT_EQ(1u, Captions(m.ancField2Buffer));
        // The RTP form takes well under 0x100 bytes: past it the writer's zero fill.
        for (const QRX4ByteBuffer* b : {&m.ancField1Buffer, &m.ancField2Buffer}) {
            // A monitor copy at its usual offset of 0x200 would leave non-zero bytes in this
            // range, even in the 0x300 byte buffers.
            const std::vector<uint8_t> bytes = Copy(*b);
            EXPECT_TRUE(std::all_of(bytes.begin() + 0x100, bytes.end(), [](uint8_t x) { return x == 0; }));
        }
    }
}

// --- Receive ---

TEST_F(S2110Anc, ReceivedTimeCodesLandInTheirFrameStampEntries) {
    struct Case {
        const char* name;
        uint8_t payloadType;
        QRX4TCIndex entry;  // on channel index 1
    };
    // The payload type alone tells the three apart. Each goes to a different entry of the same
    // connector, SDI2 for channel index 1.
    const Case cases[] = {{"vitc2", 2, QRX4_TCINDEX_SDI2_2}, {"vitc1", 1, QRX4_TCINDEX_SDI2},
                          {"ltc", 0, QRX4_TCINDEX_SDI2_LTC}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VYXAncillaryList sent;
        const VYXAncillaryData_Timecode_ATC atc = Atc(c.payloadType, c.payloadType == 2 ? 571 : 9, 5);
        sent.AddAncillaryData(&atc);
        QRX4AutoCirculateTransferMessage message;
        // All ones stands for an entry without a time code, so entries the conversion does not
        // touch read as invalid.
        message.transferStatus.frameStamp.inputTimeCodes.Fill(0xFFFFFFFF);
        Gump(sent, message.ancField1Buffer, message.ancField2Buffer, true);
        ASSERT_TRUE(card->S2110DeviceAncFromXferBuffers(1, message));
        const QRX4RP188Value got = InputCode(message, c.entry);
        // Only the time digits are compared, because the packet's rate and flag bits need not
        // equal those of the plain TimeCode value.
        EXPECT_EQ(Digits(TimeCode(5)), Digits(got));
        // The log counts channels from 1, so index 1 appears as Channel2, and the 1 before the
        // bracket is the number of codes found. The comparison stops at the equals sign, before
        // the time itself.
        const std::string logged = "7 " + Prefix("CQRX4Card::S2110DeviceAncFromXferBuffers") +
                                   "Channel2 timecodes: 1:[" + QRX4TCIndexToString(c.entry, true) + "=";
        const std::vector<std::string> lines = Lines(VYX_DebugUnit_Anc2110Rcv);
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                                [&](const std::string& l) { return l.compare(0, logged.size(), logged) == 0; }));
        // The code must land in its own entry and nowhere else.
        for (uint32_t i = 0; i < kQRX4TimecodeEntries; ++i)
            if (i != c.entry) {
                EXPECT_FALSE(InputCode(message, QRX4TCIndex(i)).IsValid()) << "entry " << i;
            }
        // The byte form comes back in the message's buffers, field 2 from line 561 on.
        const QRX4ByteBuffer& field = c.payloadType == 2 ? message.ancField2Buffer : message.ancField1Buffer;
        EXPECT_EQ(0xFF, static_cast<const uint8_t*>(field.GetHostPointer())[0]);
    }
}

TEST_F(S2110Anc, ReceivedVITCIsSkipped) {
    // Raw lines are typed by the process-wide analog line table.
    ASSERT_EQ(VYX_STATUS_SUCCESS, VYXAncillaryList::SetAnalogAncillaryDataTypeForLine(14, VYXAncDataType_Timecode_VITC));
    struct Untable {
        ~Untable() { VYXAncillaryList::SetAnalogAncillaryDataTypeForLine(14, VYXAncDataType_Unknown); }
    } untable;
    VYXAncillaryData_Timecode_VITC vitc;
    vitc.SetTime(VYXAncTimecodeFormat_30fps, 1, 2, 3, 4);
    vitc.GeneratePayloadData();
    VYXAncillaryList sent;
    sent.AddAncillaryData(&vitc);
    QRX4AutoCirculateTransferMessage message;
    message.transferStatus.frameStamp.inputTimeCodes.Fill(0xFFFFFFFF);
    // Sent in byte-packet form, unlike the time codes of the test above.
    Gump(sent, message.ancField1Buffer, message.ancField2Buffer);
    // Shows that the buffers really parse to a VITC packet. Otherwise the checks below would pass
    // simply because nothing was there to skip.
    VYXAncillaryList check;
    ASSERT_GE(VYXAncillaryList::SetFromDeviceAncBuffers(message.ancField1Buffer, message.ancField2Buffer, check), 0);
    ASSERT_EQ(1u, check.CountAncillaryDataWithType(VYXAncDataType_Timecode_VITC)) << "the fixture carries a VITC line";
    ASSERT_TRUE(card->S2110DeviceAncFromXferBuffers(0, message));
    for (uint32_t i = 0; i < kQRX4TimecodeEntries; ++i) {
        EXPECT_FALSE(InputCode(message, QRX4TCIndex(i)).IsValid()) << "entry " << i;
    }
    const std::string skipped = "4 " + Prefix("CQRX4Card::S2110DeviceAncFromXferBuffers") + "Skipped VITC packet: ";
    const std::vector<std::string> lines = Lines(VYX_DebugUnit_Anc2110Rcv);
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                            [&](const std::string& l) { return l.compare(0, skipped.size(), skipped) == 0; }));
}

TEST_F(S2110Anc, ReceivedVPIDGoesToTheInputRegistersAndValidBits) {
    struct Case {
        const char* name;
        // The offset separates the cases on stream 2: the same identifier is accepted with 0xFFE
        // and ignored with 0xFFD.
        uint16_t offset;
        VYXAncDataStream stream;
        // Zero means that no identifier is expected for that link and that its valid bit ends up
        // cleared.
        uint32_t wantA, wantB;
    };
    const Case cases[] = {
        {"hanc_link_a", 0xFFE, DS1, kVPID1080i, 0},
        {"hanc_stream_2", 0xFFE, DS2, 0, kVPIDLinkB},
        {"vanc_stream_2_ignored", 0xFFD, DS2, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both bits set first, so a clear shows.
        ASSERT_TRUE(card->WriteRegister(kReceiverStatus1 + 8, 3, 0x300000, 20));
        // A recognisable value in both registers, so that a write can be told from no write.
        ASSERT_TRUE(card->WriteSDIInVPID(1, 0x0BADBEEF, 0x0BADBEEF));
        VYXAncillaryData vpid;
        vpid.SetDID(0x41);
        vpid.SetSID(0x01);
        const std::vector<uint8_t> bytes = Bytes(c.stream == DS2 ? kVPIDLinkB : kVPID1080i);
        vpid.SetPayloadData(bytes.data(), 4);
        vpid.SetChecksum(vpid.Calculate8BitChecksum());
        vpid.SetDataLocation(VYXAncDataLoc(c.stream == DS2 ? B : A, c.stream, VYXAncDataChannel_Y, 10, c.offset));
        VYXAncillaryList sent;
        sent.AddAncillaryData(&vpid);
        QRX4AutoCirculateTransferMessage message;
        Gump(sent, message.ancField1Buffer, message.ancField2Buffer, true);
        // The log search below must not find a line from an earlier case.
        Mark();
        ASSERT_TRUE(card->S2110DeviceAncFromXferBuffers(1, message));
        uint32_t status = 0;
        ASSERT_TRUE(card->ReadRegister(kReceiverStatus1 + 8, status));
        // Bit 20 belongs to link A and bit 21 to link B. Both were set to 1, so each expected 0
        // proves that the conversion cleared the bit.
        EXPECT_EQ(c.wantA != 0, (status >> 20) & 1);
        EXPECT_EQ(c.wantB != 0, (status >> 21) & 1);
        uint32_t a = 0;
        ASSERT_TRUE(card->ReadRegister(kRegSDIInVPIDA2, a));
        // One received identifier is enough to write both registers. In the stream 2 case link A
        // therefore changes from the seeded value to 0.
        if (c.wantA || c.wantB) {
            EXPECT_EQ(__builtin_bswap32(c.wantA), a) << "the IP card keeps input words byte-swapped";
            char text[96];
            std::snprintf(text, sizeof text, "WriteSDIInVPID chan=2 VPIDa=0x%08X VPIDb=0x%08X", c.wantA, c.wantB);
            EXPECT_TRUE(Logged(VYX_DebugUnit_Anc2110Rcv,
                               "7 " + Prefix("CQRX4Card::S2110DeviceAncFromXferBuffers") + text));
        } else {
            EXPECT_EQ(__builtin_bswap32(0x0BADBEEF), a) << "an unusable packet writes no identifier";
        }
    }
}

TEST_F(S2110Anc, FromBuffersWritesOnlyReceivedCodesToRP188) {
    // A known time with 8 frames, to be kept when no code arrives and replaced when one does.
    ASSERT_TRUE(card->SetRP188Data(1, TimeCode(8)));
    struct Case {
        const char* name;
        bool withLtc;
        QRX4RP188Value want;
    };
    // Without a code the registers keep their value: no zeros written on every read.
    const Case cases[] = {{"no_code", false, TimeCode(8)}, {"ltc", true, TimeCode(5)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VYXAncillaryList sent;
        // A caption goes along in both cases, so the buffers always carry a packet to convert.
        sent.AddAncillaryData(&static_cast<const VYXAncillaryData&>(Caption(12)));
        const VYXAncillaryData_Timecode_ATC atc = Atc(0, 9, 5);
        if (c.withLtc)
            sent.AddAncillaryData(&atc);
        QRX4ByteBuffer f1, f2;
        Gump(sent, f1, f2, true);
        // The plain buffer form hands back its results in registers, so unlike the transfer form
        // it must not turn these buffers into byte packets.
        const std::vector<uint8_t> before = Copy(f1);
        ASSERT_TRUE(card->S2110DeviceAncFromBuffers(1, f1, f2));
        QRX4RP188Value now;
        ASSERT_TRUE(card->ReadRegister(kRP188Low2, now.low));
        ASSERT_TRUE(card->ReadRegister(kRP188Low2 + 1, now.high));
        EXPECT_EQ(Digits(c.want), Digits(now));
        EXPECT_EQ(before, Copy(f1)) << "the caller's buffers stay as they were";
    }
    // The codes were for channel index 1, so the register of channel index 0 must not have been
    // written.
    uint32_t untouched = 0;
    ASSERT_TRUE(card->ReadRegister(kRP188Low1, untouched));
    EXPECT_EQ(0u, untouched);
}

// --- Both ways ---

TEST_F(S2110Anc, PlayoutThenCaptureCarriesVPIDAndTimeCode) {
    ASSERT_TRUE(card->SetSDIOutVPID(kVPID1080i, kVPIDLinkB, 0));
    VYXAncillaryList client;
    client.AddAncillaryData(&static_cast<const VYXAncillaryData&>(Caption(12)));
    QRX4AutoCirculateTransferMessage out;
    Gump(client, out.ancField1Buffer, out.ancField2Buffer);
    QRX4RP188Value* codes = static_cast<QRX4RP188Value*>(out.acOutputTimeCodes.GetHostPointer());
    // Only the VITC1 entry of the first connector is filled. Eleven frames also exercise the tens
    // digit, with 0x00030101 in the low register.
    codes[QRX4_TCINDEX_SDI1] = TimeCode(11);
    ASSERT_TRUE(card->S2110DeviceAncToXferBuffers(0, out));

    QRX4AutoCirculateTransferMessage in;
    in.transferStatus.frameStamp.inputTimeCodes.Fill(0xFFFFFFFF);
    // The played-out fields, now RTP, become the captured ones, so the receive side reads exactly
    // what the transmit side wrote.
    in.ancField1Buffer = out.ancField1Buffer;
    in.ancField2Buffer = out.ancField2Buffer;
    ASSERT_TRUE(card->S2110DeviceAncFromXferBuffers(0, in));
    const QRX4RP188Value got = InputCode(in, QRX4_TCINDEX_SDI1);
    EXPECT_EQ(Digits(TimeCode(11)), Digits(got));
    uint32_t vpidA = 0, vpidB = 0;
    // Registers 188 and 189 hold the input identifiers of channel index 0, link A and link B.
    ASSERT_TRUE(card->ReadRegister(188, vpidA));
    ASSERT_TRUE(card->ReadRegister(189, vpidB));
    EXPECT_EQ(__builtin_bswap32(kVPID1080i), vpidA);
    EXPECT_EQ(__builtin_bswap32(kVPIDLinkB), vpidB);
    VYXAncillaryList back;
    ASSERT_GE(VYXAncillaryList::SetFromDeviceAncBuffers(in.ancField1Buffer, in.ancField2Buffer, back), 0);
    EXPECT_EQ(0xFF, static_cast<const uint8_t*>(in.ancField1Buffer.GetHostPointer())[0]);
    EXPECT_EQ(1u, back.CountAncillaryDataWithID(0x61, 0x02));
    // Two links in each of two fields. The receive step reads the identifiers into registers but
    // also leaves the packets in the buffers.
    EXPECT_EQ(4u, back.CountAncillaryDataWithID(0x41, 0x01));
}

// --- Failures ---

TEST_F(S2110Anc, UnknownFrameRateFailsEveryOperationUntouched) {
    // Gives the transmit calls something to insert, so that unchanged buffers are the result of
    // the failure and not of having nothing to do.
    ASSERT_TRUE(card->SetSDIOutVPID(kVPID1080i, 0, 0));
    ASSERT_TRUE(card->SetFrameRate(QRX4_FRAMERATE_UNKNOWN, 0));
    VYXAncillaryList client;
    client.AddAncillaryData(&static_cast<const VYXAncillaryData&>(Caption(12)));
    struct Case {
        const char* name;
        // One signature for the four operations, so that the message forms and the buffer forms
        // run through the same loop.
        std::function<bool(QRX4ByteBuffer&, QRX4ByteBuffer&)> call;
    };
    // The message forms work on copies of the buffers, handed back afterwards.
    const auto viaMessage = [&](bool (CQRX4Card::*op)(uint32_t, QRX4AutoCirculateTransferMessage&)) {
        // The member pointer is captured by value because the returned lambda outlives the call
        // that received it.
        return [this, op](QRX4ByteBuffer& f1, QRX4ByteBuffer& f2) {
            QRX4AutoCirculateTransferMessage message;
            message.ancField1Buffer = f1;
            message.ancField2Buffer = f2;
            const bool ok = (card.get()->*op)(0, message);
            // Handed back even after a failure, so the byte comparison sees whatever the operation
            // did to the message's buffers.
            f1 = message.ancField1Buffer;
            f2 = message.ancField2Buffer;
            return ok;
        };
    };
    const Case cases[] = {
        {"to_xfer", viaMessage(&CQRX4Card::S2110DeviceAncToXferBuffers)},
        {"to_buffers", [&](QRX4ByteBuffer& f1, QRX4ByteBuffer& f2) { return card->S2110DeviceAncToBuffers(0, f1, f2); }},
        {"from_xfer", viaMessage(&CQRX4Card::S2110DeviceAncFromXferBuffers)},
        {"from_buffers",
         [&](QRX4ByteBuffer& f1, QRX4ByteBuffer& f2) { return card->S2110DeviceAncFromBuffers(0, f1, f2); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QRX4ByteBuffer f1, f2;
        Gump(client, f1, f2);
        const std::vector<uint8_t> before = Copy(f1);
        // Starts the access log anew for this operation, after the buffers have been prepared.
        Mark();
        EXPECT_FALSE(c.call(f1, f2));
        EXPECT_EQ(before, Copy(f1));
        // A failed conversion may read registers but must not write one, so each logged access has
        // to begin with R.
        for (const std::string& access : Log())
            EXPECT_EQ('R', access[0]) << access;
    }
    // Finds the line only because from_buffers is the last case: Mark at the start of a further
    // case would put it out of reach.
    EXPECT_TRUE(Logged(VYX_DebugUnit_Anc2110Rcv, "3 " + Prefix("CQRX4Card::S2110DeviceAncFromBuffers") +
                                                     "S2110DeviceAncFromXferBuffers failed"));
}

}  // namespace
