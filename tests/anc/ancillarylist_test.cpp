/*
 * Checks VYXAncillaryList as an ordered container that owns its packets. The tests build packets
 * with MakePacket, add them to a list, which stores clones, and then inspect those clones through
 * the pointers the list returns. Such a pointer belongs to the list until RemoveAncillaryData
 * hands it over. Lookups, sorting, comparison and printing all work on the stored order, so the
 * expected values depend on the order of the add calls. The table from analog lines to data types
 * is different: it is set through static calls and shared between lists.
 */
#include "vyxanc/src/ancillarylist.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "tests/anc/ancpackets.h"
#include "vyxanc/src/ancillarydata_framestatusinfo524d.h"

namespace {

// The DID serves as a tag here: the sort test reads the DIDs back to see where each packet ended
// up.
VYXAncillaryData At(uint16_t line, uint16_t offset, uint8_t did)
{
    VYXAncillaryData packet = MakePacket(did, 0, {1}, line);
    packet.SetLocationHorizOffset(offset);
    return packet;
}

TEST(AncillaryList, HoldsClonesNotTheCallersPackets)
{
    VYXAncillaryList list;
    VYXAncillaryData packet = MakePacket(0x41, 0x05, {1, 2});
    ASSERT_EQ(VYX_STATUS_SUCCESS, list.AddAncillaryData(&packet));
    ASSERT_EQ(VYX_STATUS_SUCCESS, list.AddAncillaryDataByReference(packet));
    EXPECT_NE(&packet, list.GetAncillaryDataAtIndex(0));
    EXPECT_NE(list.GetAncillaryDataAtIndex(0), list.GetAncillaryDataAtIndex(1));
    // Changing the caller's packet after the add must not reach the list, so the stored clone
    // still reads 0x41.
    packet.SetDID(0x99);
    EXPECT_EQ(0x41, list.GetAncillaryDataAtIndex(0)->GetDID());
    // A null packet is refused without adding an entry, so the count stays at 2 and index 2, one
    // past the end, yields null.
    EXPECT_EQ(VYX_STATUS_NULL, list.AddAncillaryData(nullptr));
    EXPECT_EQ(2u, list.CountAncillaryData());
    EXPECT_EQ(nullptr, list.GetAncillaryDataAtIndex(2));
}

TEST(AncillaryList, CloneKeepsTheTypedClass)
{
    std::vector<uint8_t> payload(11, 0);
    // The last of the 11 bytes is what makes GetIsRecording true below; with all zeros the check
    // could not tell a parsed value from a default.
    payload[10] = 1;
    const VYXAncillaryData received = MakePacket(0x52, 0x4D, payload);
    VYXAncillaryData_FrameStatusInfo524D status(&received);
    // Parsing comes before the add because the held clone is never parsed by this test; its
    // recording flag has to arrive with the clone.
    status.ParsePayloadData();
    VYXAncillaryList list;
    list.AddAncillaryData(&status);
    auto* held = dynamic_cast<VYXAncillaryData_FrameStatusInfo524D*>(list.GetAncillaryDataAtIndex(0));
    ASSERT_NE(nullptr, held);
    EXPECT_TRUE(held->GetIsRecording());
    EXPECT_EQ(1u, list.CountAncillaryDataWithType(VYXAncDataType_FrameStatusInfo524D));
    EXPECT_EQ(held, list.GetAncillaryDataWithType(VYXAncDataType_FrameStatusInfo524D));
    // The index counts matches from zero, so with a single match index 1 is already past the end.
    EXPECT_EQ(nullptr, list.GetAncillaryDataWithType(VYXAncDataType_FrameStatusInfo524D, 1));
}

TEST(AncillaryList, AssignmentIsADeepCopy)
{
    VYXAncillaryList source;
    source.SetAllowMultiRTPTransmit(true);
    source.SetIgnoreChecksumErrors(true);
    source.AddAncillaryDataByReference(MakePacket(0x41, 0x05, {1}));
    source.AddAncillaryDataByReference(MakePacket(0x61, 0x02, {2, 3, 4}));
    VYXAncillaryList copy;
    // The target starts with a packet of its own to show that assignment replaces the contents: 2
    // packets remain afterwards, not 3.
    copy.AddAncillaryDataByReference(MakePacket(0x01, 0x01, {9}));
    copy = source;
    ASSERT_EQ(2u, copy.CountAncillaryData());
    EXPECT_TRUE(copy.GetAllowMultiRTPTransmit());
    EXPECT_TRUE(copy.GetIgnoreChecksumErrors());
    EXPECT_EQ(VYX_STATUS_SUCCESS, copy.Compare(source));
    // The value comes first and the index second: byte 0 of the source becomes 7 while the copy
    // keeps its 1.
    source.GetAncillaryDataAtIndex(0)->SetPayloadByteAtIndex(7, 0);
    EXPECT_EQ(1, copy.GetAncillaryDataAtIndex(0)->GetPayloadByteAtIndex(0));
    EXPECT_NE(VYX_STATUS_SUCCESS, copy.Compare(source));

    // Going through a reference makes this a self-assignment. An operator that cleared its target
    // before copying would lose both packets.
    VYXAncillaryList& self = copy;
    copy = self;
    EXPECT_EQ(2u, copy.CountAncillaryData());
    const VYXAncillaryList constructed(copy);
    EXPECT_EQ(VYX_STATUS_SUCCESS, constructed.Compare(copy));
    // Appending a list to itself is refused and adds nothing, so appending the separate two-packet
    // list next gives 2 + 2 = 4.
    EXPECT_EQ(VYX_STATUS_BAD_PARAM, copy.AddAncillaryDataList(copy));
    EXPECT_EQ(VYX_STATUS_SUCCESS, copy.AddAncillaryDataList(constructed));
    EXPECT_EQ(4u, copy.CountAncillaryData());
}

TEST(AncillaryList, LookupsByIdentifierWithWildcards)
{
    VYXAncillaryList list;
    list.AddAncillaryDataByReference(MakePacket(0x61, 0x01, {1}));
    list.AddAncillaryDataByReference(MakePacket(0x61, 0x02, {1}));
    list.AddAncillaryDataByReference(MakePacket(0x41, 0x02, {1}));
    struct Case {
        uint8_t did, sid;
        uint32_t count;
    };
    // 0xFF matches any value in its position. For example, 0x61 with 0xFF finds the first two
    // packets, and 0xFF with 0x02 finds the last two.
    const Case cases[] = {{0xFF, 0xFF, 3}, {0x61, 0xFF, 2}, {0xFF, 0x02, 2}, {0x41, 0x02, 1}, {0x41, 0x01, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << int(c.did) << "/" << int(c.sid));
        EXPECT_EQ(c.count, list.CountAncillaryDataWithID(c.did, c.sid));
        // The loop deliberately runs one step past the count, so the last lookup must return null.
        // With a count of 0 that is its only step.
        for (uint32_t n = 0; n <= c.count; ++n) {
            const VYXAncillaryData* found = list.GetAncillaryDataWithID(c.did, c.sid, n);
            EXPECT_EQ(n < c.count, found != nullptr);
        }
    }
    EXPECT_EQ(list.GetAncillaryDataAtIndex(2), list.GetAncillaryDataWithID(0xFF, 0xFF, 2));
    // Each entry packs the DID into the high byte and the SID into the low byte, so 0x61 and 0x02
    // give 0x6102.
    EXPECT_EQ((VYXAncDIDSIDSet{0x4102, 0x6101, 0x6102}), list.GetAncillaryDataIDs());
}

TEST(AncillaryList, RemoveHandsThePacketOver)
{
    VYXAncillaryList list;
    list.AddAncillaryDataByReference(MakePacket(0x41, 0x05, {1}));
    list.AddAncillaryDataByReference(MakePacket(0x61, 0x02, {2}));
    VYXAncillaryData* first = list.GetAncillaryDataAtIndex(0);
    // This must be an ASSERT: if removal failed, the list would still own the packet and the
    // unique_ptr below would free it a second time.
    ASSERT_EQ(VYX_STATUS_SUCCESS, list.RemoveAncillaryData(first));
    std::unique_ptr<VYXAncillaryData> owned(first);
    EXPECT_EQ(1u, list.CountAncillaryData());
    EXPECT_EQ(0x61, list.GetAncillaryDataAtIndex(0)->GetDID());
    // The packet is still alive but no longer in the list. Delete must answer NOT_FOUND without
    // freeing it, because the unique_ptr still owns it.
    EXPECT_EQ(VYX_STATUS_NOT_FOUND, list.RemoveAncillaryData(owned.get()));
    EXPECT_EQ(VYX_STATUS_NOT_FOUND, list.DeleteAncillaryData(owned.get()));
    EXPECT_EQ(VYX_STATUS_NULL, list.RemoveAncillaryData(nullptr));
    EXPECT_EQ(VYX_STATUS_NULL, list.DeleteAncillaryData(nullptr));
    EXPECT_EQ(VYX_STATUS_SUCCESS, list.DeleteAncillaryData(list.GetAncillaryDataAtIndex(0)));
    EXPECT_TRUE(list.IsEmpty());
}

TEST(AncillaryList, SortByLocationLineThenSpaceThenOffset)
{
    VYXAncillaryList list;
    list.AddAncillaryDataByReference(At(11, 0xFFD, 1));
    list.AddAncillaryDataByReference(At(10, 0x005, 2));
    list.AddAncillaryDataByReference(At(10, 0xFFE, 3));
    list.AddAncillaryDataByReference(At(10, 0xFFC, 4));
    list.AddAncillaryDataByReference(At(10, 0xFFD, 5));
    list.AddAncillaryDataByReference(At(10, 0xFFF, 6));
    ASSERT_EQ(VYX_STATUS_SUCCESS, list.SortListByLocation());
    std::vector<int> order;
    for (uint32_t i = 0; i < list.CountAncillaryData(); ++i)
        order.push_back(list.GetAncillaryDataAtIndex(i)->GetDID());
    EXPECT_EQ((std::vector<int>{5, 3, 6, 2, 4, 1}), order);

    const VYXAncDataLoc unspecified(VYXAncDataLink_A, VYXAncDataStream_1, VYXAncDataChannel_Y, 10, 0xFFF);
    const VYXAncDataLoc zero(VYXAncDataLink_A, VYXAncDataStream_1, VYXAncDataChannel_Y, 10, 0);
    EXPECT_EQ(unspecified.GetSortKey(), zero.GetSortKey());
    const VYXAncDataLoc chroma(VYXAncDataLink_A, VYXAncDataStream_1, VYXAncDataChannel_C, 10, 0);
    const VYXAncDataLoc linkB(VYXAncDataLink_B, VYXAncDataStream_1, VYXAncDataChannel_C, 10, 0);
    // With line and offset equal, channel C sorts before Y, and link A before link B.
    EXPECT_LT(chroma.GetSortKey(), zero.GetSortKey());
    EXPECT_LT(chroma.GetSortKey(), linkB.GetSortKey());

    list.SortListByDID();
    EXPECT_EQ(1, list.GetAncillaryDataAtIndex(0)->GetDID());
    EXPECT_EQ(6, list.GetAncillaryDataAtIndex(5)->GetDID());
}

TEST(AncillaryList, AnalogLineTable)
{
    VYXAncillaryList list;
    const VYXAncillaryData line21 = MakePacket(0, 0, {1}, 21);
    EXPECT_EQ(VYXAncDataType_Cea608_Line21, list.GetAnalogAncillaryDataType(line21));
    EXPECT_EQ(VYXAncDataType_Unknown, list.GetAnalogAncillaryDataType(MakePacket(0, 0, {1}, 23)));
    EXPECT_EQ(VYX_STATUS_BAD_PARAM, VYXAncillaryList::SetAnalogAncillaryDataTypeForLine(21, VYXAncDataType(15)));
    EXPECT_EQ(VYXAncDataType_Unknown, list.GetAnalogAncillaryDataType(line21));
    EXPECT_EQ(VYX_STATUS_SUCCESS, VYXAncillaryList::SetAnalogAncillaryDataTypeForLine(14, VYXAncDataType_Timecode_VITC));
    EXPECT_EQ(VYXAncDataType_Timecode_VITC, list.GetAnalogAncillaryDataType(MakePacket(0, 0, {1}, 14)));
    // Setting a line to Unknown removes its mapping.
    EXPECT_EQ(VYX_STATUS_SUCCESS, VYXAncillaryList::SetAnalogAncillaryDataTypeForLine(14, VYXAncDataType_Unknown));
    EXPECT_EQ(VYXAncDataType_Unknown, list.GetAnalogAncillaryDataType(MakePacket(0, 0, {1}, 14)));
    const VYXAncillaryList another;
    EXPECT_EQ(VYXAncDataType_Cea608_Line21, another.GetAnalogAncillaryDataType(line21))
        << "every new list registers the caption lines again";
}

TEST(AncillaryList, CompareTexts)
{
    const VYXAncillaryList empty;
    // The stale entry shows that CompareWithInfo empties the vector before reporting, even when
    // the lists match.
    std::vector<std::string> diffs{"old"};
    EXPECT_EQ(VYX_STATUS_SUCCESS, empty.Compare(VYXAncillaryList()));
    EXPECT_TRUE(empty.CompareWithInfo(diffs, VYXAncillaryList()));
    EXPECT_TRUE(diffs.empty());
    EXPECT_EQ("", empty.CompareWithInfoText(VYXAncillaryList()));

    VYXAncillaryList a;
    a.AddAncillaryDataByReference(MakePacket(0x61, 0x02, {1, 2}, 9));
    EXPECT_EQ(VYX_STATUS_FAIL, a.Compare(empty));
    EXPECT_FALSE(a.CompareWithInfo(diffs, empty));
    // Different counts are reported as one entry, with the left-hand list's count first.
    EXPECT_EQ((std::vector<std::string>{"Packet count mismatch: 1 vs 0"}), diffs);
    EXPECT_EQ("Packet count mismatch: 1 vs 0", a.CompareWithInfoText(empty));

    VYXAncillaryList b;
    b.AddAncillaryDataByReference(MakePacket(0x62, 0x02, {1, 2}, 9));
    // The checksum covers the DID: 0x61 + 0x02 + 2 + 1 + 2 = 0x68, while 0x62 would give 0x69.
    // Copying it leaves the DID as the only difference to report.
    b.GetAncillaryDataAtIndex(0)->SetChecksum(a.GetAncillaryDataAtIndex(0)->GetChecksum());
    EXPECT_FALSE(a.CompareWithInfo(diffs, b));
    ASSERT_EQ(1u, diffs.size());
    EXPECT_EQ("Pkt 1 of 1:\nLHS " + a.GetAncillaryDataAtIndex(0)->AsString(250) + "\nRHS " +
                  b.GetAncillaryDataAtIndex(0)->AsString(250) + "\nDID mismatch: 0x61 != 0x62",
              diffs[0]);
    EXPECT_EQ("Pkt 1 of 1: [Dig|A|DS1|Y|L9|VANC|x61x02|CS68|DC=2|SMPTE-334 SD CEA-608 CC] != "
              "[Dig|A|DS1|Y|L9|VANC|x62x02|CS68|DC=2|SMPTE-334 Data Broadcast]: DID mismatch: 0x61 != 0x62",
              a.CompareWithInfoText(b));
}

// The list of differences names every packet that differs; the text only the first.
TEST(AncillaryList, CompareListsEveryDifferenceAndTheTextTheFirst)
{
    VYXAncillaryList a, b;
    for (uint8_t did : {0x61, 0x41, 0x61})
        a.AddAncillaryDataByReference(MakePacket(did, 0x02, {1, 2}, 9));
    for (uint8_t did : {0x62, 0x41, 0x63})
        b.AddAncillaryDataByReference(MakePacket(did, 0x02, {1, 2}, 9));
    // Packets 0 and 2 differ by DID, so their checksums are aligned as well; packet 1 is identical
    // in both lists and must produce no entry.
    for (uint32_t i : {0u, 2u})
        b.GetAncillaryDataAtIndex(i)->SetChecksum(a.GetAncillaryDataAtIndex(i)->GetChecksum());

    std::vector<std::string> diffs;
    EXPECT_FALSE(a.CompareWithInfo(diffs, b));
    ASSERT_EQ(2u, diffs.size());
    EXPECT_EQ("Pkt 1 of 3:\nLHS " + a.GetAncillaryDataAtIndex(0)->AsString(250) + "\nRHS " +
                  b.GetAncillaryDataAtIndex(0)->AsString(250) + "\nDID mismatch: 0x61 != 0x62",
              diffs[0]);
    // The number is the one-based position in the list, not in the differences, so the second
    // entry names packet 3.
    EXPECT_EQ("Pkt 3 of 3:\nLHS " + a.GetAncillaryDataAtIndex(2)->AsString(250) + "\nRHS " +
                  b.GetAncillaryDataAtIndex(2)->AsString(250) + "\nDID mismatch: 0x61 != 0x63",
              diffs[1]);
    EXPECT_EQ("Pkt 1 of 3: " + a.GetAncillaryDataAtIndex(0)->AsString(0) + " != " +
                  b.GetAncillaryDataAtIndex(0)->AsString(0) + ": DID mismatch: 0x61 != 0x62",
              a.CompareWithInfoText(b));
}

TEST(AncillaryList, PrintNumbersThePackets)
{
    VYXAncillaryList list;
    std::ostringstream none;
    list.Print(none);
    EXPECT_EQ("0 pkts:\n", none.str());
    list.AddAncillaryDataByReference(MakePacket(0x61, 0x02, {0xAB}));
    list.AddAncillaryDataByReference(MakePacket(0x41, 0x05, {0xCD}));
    std::ostringstream text;
    list.Print(text, true);
    // Packet numbers start at 1 and are padded to three digits. Newlines separate the packets, but
    // none follows the last one.
    EXPECT_EQ("2 pkts:\nPkt001: " + list.GetAncillaryDataAtIndex(0)->AsString(16) + "\nPkt002: " +
                  list.GetAncillaryDataAtIndex(1)->AsString(16),
              text.str());
}

}  // namespace
