/*
 * Keeps an ordered list of heap-allocated packets that it owns, with lookup, sorting, comparison
 * and printing on top. Packets come in as clones through AddAncillaryData or as adopted pointers
 * through Keep, and they leave by being deleted or by being handed back through
 * RemoveAncillaryData. Pointers from the lookup methods are borrowed and end with the packet. The
 * table of analog line types is not part of a list: all lists share it, under a lock.
 */
#include "vyxanc/src/ancillarylist.h"

#include <algorithm>
#include <iomanip>
#include <map>
#include <ostream>

#include "vyxanc/src/ancdebug.h"
#include "vyxbase/system/vyxlock.h"

namespace {

const uint32_t kUnit = VYX_DebugUnit_VYXAncList;
const uint16_t kSummaryBytes = 32;
const uint16_t kCompareSummaryBytes = 250;
// Acts as a wildcard in the ID searches, so a DID or SID of 0xFF cannot be searched for as such.
const uint8_t kAnyID = 0xFF;
const uint16_t kLine21Lines[] = {20, 21, 22, 283, 284, 285};

// Guards gAnalogLineTypes. Both exist from program start to program end.
VYXLock gAnalogLineLock;
// A line without an entry reads as VYXAncDataType_Unknown, and that type itself is not stored.
std::map<uint16_t, VYXAncDataType> gAnalogLineTypes;

// DID and SID are tested separately: 0x61 with 0xFF finds each packet whose DID is 0x61, and 0xFF
// twice finds them all.
bool Matches(const VYXAncillaryData& packet, uint8_t did, uint8_t sid)
{
    return (did == kAnyID || packet.GetDID() == did) && (sid == kAnyID || packet.GetSID() == sid);
}

// The packet count mismatch's text when the counts differ; else "" once `differs(index, count,
// mine, theirs, difference)` has heard each pair of packets that differ, until it returns false.
template <typename Differs>
std::string WalkDifferences(const VYXAncillaryList& lhs, const VYXAncillaryList& rhs, bool ignoreLocation,
                            bool ignoreChecksum, Differs differs)
{
    const uint32_t count = lhs.CountAncillaryData();
    // Packets are paired by position, so lists of different length are not compared any further.
    if (rhs.CountAncillaryData() != count)
        return "Packet count mismatch: " + std::to_string(count) + " vs " + std::to_string(rhs.CountAncillaryData());
    for (uint32_t i = 0; i < count; ++i) {
        const VYXAncillaryData* mine = lhs.GetAncillaryDataAtIndex(i);
        const VYXAncillaryData* theirs = rhs.GetAncillaryDataAtIndex(i);
        if (!mine || !theirs)
            continue;
        const std::string difference = mine->CompareWithInfo(*theirs, ignoreLocation, ignoreChecksum);
        // The callback runs only for a non-empty difference, and its false ends the walk. That
        // lets one caller gather each difference and the other stop at the first.
        if (!difference.empty() && !differs(i, count, *mine, *theirs, difference))
            break;
    }
    return std::string();
}

}  // namespace

VYXAncillaryList::VYXAncillaryList()
    : fPackets(), fAllowMultiRTPReceive(true), fAllowMultiRTPTransmit(false), fIgnoreChecksumErrors(false)
{
    Clear();
    // The table is shared, so building any list, copies included, writes these six entries again
    // over whatever was set for those lines.
    for (uint16_t line : kLine21Lines)
        SetAnalogAncillaryDataTypeForLine(line, VYXAncDataType_Cea608_Line21);
}

// The default constructor runs first, so the assignment finds an initialized, empty list to clear
// and fill.
VYXAncillaryList::VYXAncillaryList(const VYXAncillaryList& other) : VYXAncillaryList()
{
    *this = other;
}

VYXAncillaryList::~VYXAncillaryList()
{
    Clear();
}

VYXAncillaryList& VYXAncillaryList::operator=(const VYXAncillaryList& other)
{
    // Without this test, Clear would delete the very packets that are about to be cloned.
    if (this == &other)
        return *this;
    fAllowMultiRTPReceive = other.fAllowMultiRTPReceive;
    fAllowMultiRTPTransmit = other.fAllowMultiRTPTransmit;
    fIgnoreChecksumErrors = other.fIgnoreChecksumErrors;
    Clear();
    // Cloning gives each list its own packets, so neither one deletes what the other still holds.
    for (const VYXAncillaryData* packet : other.fPackets)
        if (packet)
            AddAncillaryData(packet);
    return *this;
}

VYXAncillaryData* VYXAncillaryList::GetAncillaryDataAtIndex(uint32_t index) const
{
    return index < fPackets.size() ? fPackets[index] : nullptr;
}

uint32_t VYXAncillaryList::CountAncillaryDataWithType(VYXAncDataType type) const
{
    uint32_t count = 0;
    for (const VYXAncillaryData* packet : fPackets)
        if (packet && packet->GetAncDataType() == type)
            ++count;
    return count;
}

// The n-th match counts from zero. The decrement stands last in the condition, so only packets of
// the right type use it up: with n at 1, the first match lowers it to 0 and the second is
// returned.
VYXAncillaryData* VYXAncillaryList::GetAncillaryDataWithType(VYXAncDataType type, uint32_t n) const
{
    for (VYXAncillaryData* packet : fPackets)
        if (packet && packet->GetAncDataType() == type && n-- == 0)
            return packet;
    return nullptr;
}

uint32_t VYXAncillaryList::CountAncillaryDataWithID(uint8_t did, uint8_t sid) const
{
    uint32_t count = 0;
    for (const VYXAncillaryData* packet : fPackets)
        if (packet && Matches(*packet, did, sid))
            ++count;
    return count;
}

// Counts matches from zero in list order, as the search by type does, and returns null when there
// are too few.
VYXAncillaryData* VYXAncillaryList::GetAncillaryDataWithID(uint8_t did, uint8_t sid, uint32_t n) const
{
    for (VYXAncillaryData* packet : fPackets)
        if (packet && Matches(*packet, did, sid) && n-- == 0)
            return packet;
    return nullptr;
}

VYXAncDIDSIDSet VYXAncillaryList::GetAncillaryDataIDs() const
{
    VYXAncDIDSIDSet ids;
    for (const VYXAncillaryData* packet : fPackets)
        if (packet)
            ids.insert(packet->GetDIDSID());
    return ids;
}

// Deletes the packets as well as the entries, so a pointer obtained earlier from this list must
// not be used afterwards.
VYXStatus VYXAncillaryList::Clear()
{
    uint32_t deleted = 0;
    for (VYXAncillaryData* packet : fPackets)
        if (packet) {
            delete packet;
            ++deleted;
        }
    const bool wasEmpty = fPackets.empty();
    fPackets.clear();
    if (!wasEmpty)
        ANC_REPORT_AFTER(kUnit, VYX_DebugSeverity_Debug, "VYXAncillaryList::Clear: ",
                         deleted << " packet(s) deleted -- list emptied");
    return VYX_STATUS_SUCCESS;
}

VYXStatus VYXAncillaryList::AddAncillaryDataByReference(const VYXAncillaryData& packet)
{
    return AddAncillaryData(&packet);
}

// Stores a clone at the end of the list, and the caller keeps its own packet. A null packet is
// refused, and a failed clone leaves the list as it was.
VYXStatus VYXAncillaryList::AddAncillaryData(const VYXAncillaryData* packet)
{
    if (!packet)
        return VYX_STATUS_NULL;
    const bool wasEmpty = fPackets.empty();
    VYXAncillaryData* clone = packet->Clone();
    if (!clone)
        return VYX_STATUS_FAIL;
    try {
        fPackets.push_back(clone);
    } catch (const std::bad_alloc&) {
        // The list has not taken the clone, so nothing else would free it.
        delete clone;
        return VYX_STATUS_FAIL;
    }
    ANC_REPORT_AFTER(kUnit, VYX_DebugSeverity_Debug, "VYXAncillaryList::AddAncillaryData: ",
                     fPackets.size() << " packet(s) stored" << (wasEmpty ? " from" : " after appending")
                                     << " packet " << clone->AsString(kSummaryBytes));
    return VYX_STATUS_SUCCESS;
}

VYXStatus VYXAncillaryList::AddAncillaryDataList(const VYXAncillaryList& other)
{
    // Appending to the vector while the loop below walks it would invalidate the iterators.
    if (&other == this)
        return VYX_STATUS_BAD_PARAM;
    for (const VYXAncillaryData* packet : other.fPackets) {
        // Stops at the first failure, and packets appended before it stay in the list.
        if (!packet || AddAncillaryData(packet) < 0)
            return VYX_STATUS_FAIL;
    }
    return VYX_STATUS_SUCCESS;
}

// Looks for the address, not for equal contents. On success the packet is still alive and belongs
// to the caller, which has to delete it.
VYXStatus VYXAncillaryList::RemoveAncillaryData(VYXAncillaryData* packet)
{
    if (!packet)
        return VYX_STATUS_NULL;
    const auto found = std::find(fPackets.begin(), fPackets.end(), packet);
    if (found == fPackets.end()) {
        ANC_REPORT_AFTER(kUnit, VYX_DebugSeverity_Error, "VYXAncillaryList::RemoveAncillaryData: ",
                         "failed to remove packet " << packet->AsString(kSummaryBytes));
        return VYX_STATUS_NOT_FOUND;
    }
    fPackets.erase(found);
    ANC_REPORT_AFTER(kUnit, VYX_DebugSeverity_Debug, "VYXAncillaryList::RemoveAncillaryData: ",
                     fPackets.size() << " packet(s) remain after removing packet "
                                     << packet->AsString(kSummaryBytes));
    return VYX_STATUS_SUCCESS;
}

VYXStatus VYXAncillaryList::DeleteAncillaryData(VYXAncillaryData* packet)
{
    if (!packet)
        return VYX_STATUS_NULL;
    const VYXStatus status = RemoveAncillaryData(packet);
    // Deletes only what was found in this list, so a packet owned elsewhere is left alone.
    if (status >= 0)
        delete packet;
    return status;
}

// Moves the pointers, not the packets, so borrowed pointers stay valid while indexes change.
// std::sort is not stable: packets with the same DID may end up in either order, and an earlier
// sort by SID is not kept within them. The comparator needs non-null entries.
VYXStatus VYXAncillaryList::SortListByDID()
{
    std::sort(fPackets.begin(), fPackets.end(),
              [](const VYXAncillaryData* a, const VYXAncillaryData* b) { return a->GetDID() < b->GetDID(); });
    return VYX_STATUS_SUCCESS;
}

VYXStatus VYXAncillaryList::SortListBySID()
{
    std::sort(fPackets.begin(), fPackets.end(),
              [](const VYXAncillaryData* a, const VYXAncillaryData* b) { return a->GetSID() < b->GetSID(); });
    return VYX_STATUS_SUCCESS;
}

// Orders by the single key that GetSortKey makes of a location. Packets with equal keys come in no
// fixed order.
VYXStatus VYXAncillaryList::SortListByLocation()
{
    std::sort(fPackets.begin(), fPackets.end(), [](const VYXAncillaryData* a, const VYXAncillaryData* b) {
        return a->GetDataLocation().GetSortKey() < b->GetDataLocation().GetSortKey();
    });
    return VYX_STATUS_SUCCESS;
}

// Position matters: the same packets in another order count as different. The first difference
// ends the comparison, and its nature is not reported.
VYXStatus VYXAncillaryList::Compare(const VYXAncillaryList& other, bool ignoreLocation, bool ignoreChecksum) const
{
    if (other.CountAncillaryData() != CountAncillaryData())
        return VYX_STATUS_FAIL;
    for (uint32_t i = 0; i < CountAncillaryData(); ++i) {
        const VYXAncillaryData* mine = GetAncillaryDataAtIndex(i);
        const VYXAncillaryData* theirs = other.GetAncillaryDataAtIndex(i);
        if (!mine || !theirs) {
            // Two null entries count as equal, while a null against a packet does not.
            if (mine != theirs)
                return VYX_STATUS_FAIL;
            continue;
        }
        if (theirs->Compare(*mine, ignoreLocation, ignoreChecksum) < 0)
            return VYX_STATUS_FAIL;
    }
    return VYX_STATUS_SUCCESS;
}

// Returns true when no difference was found. Otherwise diffs holds either one text per differing
// pair or just the packet count mismatch, and what it held before the call is gone.
bool VYXAncillaryList::CompareWithInfo(std::vector<std::string>& diffs, const VYXAncillaryList& other,
                                       bool ignoreLocation, bool ignoreChecksum) const
{
    diffs.clear();
    const std::string mismatch =
        WalkDifferences(*this, other, ignoreLocation, ignoreChecksum,
                        [&](uint32_t i, uint32_t count, const VYXAncillaryData& mine, const VYXAncillaryData& theirs,
                            const std::string& difference) {
                            diffs.push_back("Pkt " + std::to_string(i + 1) + " of " + std::to_string(count) +
                                            ":\nLHS " + mine.AsString(kCompareSummaryBytes) + "\nRHS " +
                                            theirs.AsString(kCompareSummaryBytes) + "\n" + difference);
                            return true;
                        });
    if (!mismatch.empty())
        diffs.push_back(mismatch);
    return diffs.empty();
}

// Gives only the first difference, and an empty text when there is none.
std::string VYXAncillaryList::CompareWithInfoText(const VYXAncillaryList& other, bool ignoreLocation,
                                                  bool ignoreChecksum) const
{
    std::string first;
    const std::string mismatch =
        WalkDifferences(*this, other, ignoreLocation, ignoreChecksum,
                        [&](uint32_t i, uint32_t count, const VYXAncillaryData& mine, const VYXAncillaryData& theirs,
                            const std::string& difference) {
                            first = "Pkt " + std::to_string(i + 1) + " of " + std::to_string(count) + ": " +
                                    mine.AsString(0) + " != " + theirs.AsString(0) + ": " + difference;
                            return false;
                        });
    return mismatch.empty() ? first : mismatch;
}

std::ostream& VYXAncillaryList::Print(std::ostream& stream, bool detailed) const
{
    stream << fPackets.size() << " pkts:\n";
    for (size_t i = 0; i < fPackets.size(); ++i) {
        if (i)
            stream << "\n";
        // The fill character stays set on a stream, unlike the width, so it is put back to a
        // space. The first packet is printed as Pkt001.
        stream << "Pkt" << std::setw(3) << std::setfill('0') << (i + 1) << std::setfill(' ') << ": ";
        if (fPackets[i])
            stream << fPackets[i]->AsString(detailed ? 16 : 0);
    }
    return stream;
}

VYXAncDataType VYXAncillaryList::GetAnalogAncillaryDataType(const VYXAncillaryData& packet) const
{
    const uint16_t line = packet.GetLocationLineNumber();
    // Held until the found type has been copied into the return value, since another thread could
    // erase the entry.
    VYXAutoLock lock(&gAnalogLineLock);
    const auto found = gAnalogLineTypes.find(line);
    return found == gAnalogLineTypes.end() ? VYXAncDataType_Unknown : found->second;
}

VYXStatus VYXAncillaryList::SetAnalogAncillaryDataTypeForLine(uint16_t line, VYXAncDataType type)
{
    VYXAutoLock lock(&gAnalogLineLock);
    // Erasing first is all that VYXAncDataType_Unknown needs. A type refused below therefore also
    // leaves the line without an entry.
    gAnalogLineTypes.erase(line);
    if (type == VYXAncDataType_Unknown)
        return VYX_STATUS_SUCCESS;
    if (type > VYXAncDataType_HDMI_Aux)
        return VYX_STATUS_BAD_PARAM;
    gAnalogLineTypes[line] = type;
    return VYX_STATUS_SUCCESS;
}

bool VYXAncillaryList::IsField1(const VYXAncillaryData& packet, bool progressive, uint32_t f2StartLine) const
{
    return progressive || packet.GetLocationLineNumber() < f2StartLine;
}

// Takes over the packet without cloning it. It either ends up in the list or is deleted, as
// happens with an empty payload or a failed push, so the caller must not touch the pointer
// afterwards.
void VYXAncillaryList::Keep(VYXAncillaryData* packet)
{
    if (!packet)
        return;
    if (packet->GetDC() == 0) {
        delete packet;
        return;
    }
    try {
        fPackets.push_back(packet);
    } catch (const std::bad_alloc&) {
        delete packet;
    }
}

// A failure does not stop the loop, so the remaining packets are parsed too. The status returned
// is that of the last failure, or success if there was none.
VYXStatus VYXAncillaryList::ParseAllAncillaryData()
{
    VYXStatus result = VYX_STATUS_SUCCESS;
    for (VYXAncillaryData* packet : fPackets) {
        if (!packet)
            continue;
        const VYXStatus status = packet->ParsePayloadData();
        if (status < 0)
            result = status;
    }
    return result;
}
