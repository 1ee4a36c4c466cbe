// The bitfile's device tables: design name per device, the name lookup with
// its aliases, the design table keyed by (design ID, bitfile ID) and the
// rule of which bitfiles a device's flash accepts.
#include "vyxqrx4/src/firmware/qrx4bitfile.h"

#include <map>
#include <utility>

#include "vyxbase/system/vyxlock.h"
#include "vyxqrx4/src/devices/qrx4devicenames.h"
#include "vyxqrx4/src/firmware/qrx4designnames.h"

namespace {

// Several names may lead to one device, but a name leads to one device at most.
typedef std::map<std::string, QRX4DeviceID> NameLookup;
typedef std::map<std::pair<uint32_t, uint32_t>, QRX4DeviceID> DesignTable;

// Made on first use: the lookup may be asked for during static start-up.
VYXLock& NameLookupLock() {
    static VYXLock lock;
    return lock;
}
NameLookup& TheNameLookup() {
    static NameLookup lookup;  // guarded by NameLookupLock()
    return lookup;
}

VYXLock gDesignTableLock;   // guards gDesignTable
DesignTable gDesignTable;

// Runs with NameLookupLock() held by GetDeviceIDForDesignName; GetDesignNameForDevice takes no
// lock, so calling it from here cannot deadlock. insert() keeps an entry that is already there, so
// the device names go in first and an alias of the same text could not displace one.
void FillNameLookup(NameLookup& lookup) {
    for (QRX4DeviceID id : QRX4GetSupportedDeviceIDs(0xFFFF)) {
        const std::string name = CQRX4Bitfile::GetDesignNameForDevice(id);
        if (!name.empty())
            lookup.insert(std::make_pair(name, id));
    }
    // Aliases 4, 5 and 7 have no row, so the name lookup does not find them; AcceptsForeignName
    // still takes them for a flash.
    const struct {
        QRX4DesignAlias alias;
        uint32_t device;
    } kLookupAliases[] = {
        {kAlias1Lower, DEVICE_ID_OVRA3G},       {kAlias1Capitals, DEVICE_ID_OVRA3G},
        {kAlias2Lower, DEVICE_ID_OVRA3GQUAD},   {kAlias2Capitals, DEVICE_ID_OVRA3GQUAD},
        {kAlias3Lower, DEVICE_ID_PELKOR88},     {kAlias3Capitals, DEVICE_ID_PELKOR88},
        {kAlias6Lower, DEVICE_ID_PELKORHBR},    {kAlias6Capitals, DEVICE_ID_PELKORHBR},
        {kAlias8, DEVICE_ID_OVRA5_8K},          {kAlias9, DEVICE_ID_PELKOR44_8KMK},
    };
    for (const auto& row : kLookupAliases)
        lookup.insert(std::make_pair(std::string(kQRX4DesignAliases[row.alias]), QRX4DeviceID(row.device)));
}

// The sums rely on device IDs that follow each other without gaps: (1, 2) becomes DEVICE_ID_OVRA5
// + 2 and (3, 17) becomes DEVICE_ID_YULK_3DLUT + 1. Offsets 3 to 5 from DEVICE_ID_OVRA5 stand
// under both design 1 and design 3, with the same bitfile ID in each, so the reverse search is not
// ambiguous for them.
void FillDesignTable(DesignTable& table) {
    for (uint32_t n = 0; n <= 5; ++n)
        table[{1, n}] = QRX4DeviceID(DEVICE_ID_OVRA5 + n);
    table[{1, 32}] = QRX4DeviceID(DEVICE_ID_OVRA5_8K_MV_TX);
    for (uint32_t n = 0; n <= 3; ++n)
        table[{2, n}] = QRX4DeviceID(DEVICE_ID_PELKOR44_8KMK + n);
    for (uint32_t n = 3; n <= 16; ++n)
        table[{3, n}] = QRX4DeviceID(DEVICE_ID_OVRA5 + n);
    for (uint32_t n = 17; n <= 23; ++n)
        table[{3, n}] = QRX4DeviceID(DEVICE_ID_YULK_3DLUT + n - 16);
    // The run above starts at offset 1 for bitfile ID 17, so the base device gets the ID after the
    // run.
    table[{3, 24}] = QRX4DeviceID(DEVICE_ID_YULK_3DLUT);
}

bool InRange(uint32_t id, uint32_t first, uint32_t last) { return id >= first && id <= last; }

// The 27 devices whose flashes take each other's bitfiles.
bool InCompatibleFamily(uint32_t id) {
    return InRange(id, DEVICE_ID_OVRA5, DEVICE_ID_OVRA5_OE12) || id == DEVICE_ID_OVRA5_8K_MV_TX ||
           InRange(id, DEVICE_ID_YULK_3DLUT, DEVICE_ID_YULK_OE7) || id == DEVICE_ID_YULK_DIAGS;
}

// Devices whose design name with "_tprom" the whole family accepts.
bool TakesTpromSuffix(uint32_t id) {
    // DEVICE_ID_YULK_DIAGS belongs to the compatible family yet is left out here, so its name with
    // the suffix is not accepted.
    return InRange(id, DEVICE_ID_OVRA5, DEVICE_ID_OVRA5_OE12) || id == DEVICE_ID_OVRA5_8K_MV_TX ||
           InRange(id, DEVICE_ID_YULK_3DLUT, DEVICE_ID_YULK_OE7);
}

bool IsAlias(const std::string& name, QRX4DesignAlias alias) { return name == kQRX4DesignAliases[alias]; }

// A device without a name row gives an empty string, which would equal an empty name;
// CanFlashDevice turns empty names away beforehand.
bool IsDesignOf(const std::string& name, uint32_t device) {
    return name == CQRX4Bitfile::GetDesignNameForDevice(QRX4DeviceID(device));
}

// Device pairs whose flashes accept each other's design name.
const uint32_t kMutualPairs[][2] = {
    {DEVICE_ID_EV4K, DEVICE_ID_EV4KUFC}, {DEVICE_ID_OVRA4, DEVICE_ID_OVRA4UFC}, {DEVICE_ID_OVRAXM, DEVICE_ID_OVRAX},
    {DEVICE_ID_OVRA3G, DEVICE_ID_OVRA3GQUAD},
};

// Asked once the device's own name has failed to match. A pair that does not match falls through,
// so DEVICE_ID_OVRA3G still gets its alias test; a device with a case in the switch returns there
// and does not reach the family ranges.
bool AcceptsForeignName(uint32_t device, const std::string& name) {
    for (const auto& pair : kMutualPairs) {
        if (device == pair[0] && IsDesignOf(name, pair[1]))
            return true;
        if (device == pair[1] && IsDesignOf(name, pair[0]))
            return true;
    }
    switch (device) {
    case DEVICE_ID_OVRA3G:
        return IsAlias(name, kAlias1Capitals);
    case DEVICE_ID_OVRA3GQUAD:
        return IsAlias(name, kAlias2Capitals);
    case DEVICE_ID_PELKOR88:
        return IsAlias(name, kAlias3Capitals) || IsAlias(name, kAlias4);
    case DEVICE_ID_PELKOR44:
        return IsAlias(name, kAlias5);
    case DEVICE_ID_PELKORHBR:
        return IsAlias(name, kAlias6Capitals);
    case DEVICE_ID_OVRAHDMI:
        return IsAlias(name, kAlias7);
    default:
        break;
    }
    if (InRange(device, DEVICE_ID_PELKOR44_8KMK, DEVICE_ID_PELKOR44_PLNR)) {
        for (uint32_t other = DEVICE_ID_PELKOR44_8KMK; other <= DEVICE_ID_PELKOR44_PLNR; ++other)
            if (IsDesignOf(name, other))
                return true;
        return IsAlias(name, kAlias9);
    }
    if (InCompatibleFamily(device)) {
        if (IsAlias(name, kAlias8))
            return true;
        // Plain names are shared for this range alone; the suffix loop below covers more devices,
        // with names built from the table such as "ovra5_tprom".
        for (uint32_t other = DEVICE_ID_OVRA5; other <= DEVICE_ID_OVRA5_OE1; ++other)
            if (IsDesignOf(name, other))
                return true;
        for (const QRX4DesignNameRow& row : kQRX4DesignNames)
            if (TakesTpromSuffix(row.deviceID) && name == std::string(row.name) + "_tprom")
                return true;
    }
    return false;
}

}  // namespace

// The first row with the ID wins; a device without a row gives an empty string, which callers must
// not take for a name.
std::string CQRX4Bitfile::GetDesignNameForDevice(QRX4DeviceID deviceID) {
    for (const QRX4DesignNameRow& row : kQRX4DesignNames)
        if (row.deviceID == uint32_t(deviceID))
            return row.name;
    return std::string();
}

// Filled under the lock on the first call, so two first callers cannot both fill it. The match is
// exact, including case.
QRX4DeviceID CQRX4Bitfile::GetDeviceIDForDesignName(const std::string& name) {
    VYXAutoLock lock(&NameLookupLock());
    NameLookup& lookup = TheNameLookup();
    if (lookup.empty())
        FillNameLookup(lookup);
    const auto it = lookup.find(name);
    return it == lookup.end() ? DEVICE_ID_NOTFOUND : it->second;
}

QRX4DeviceID CQRX4Bitfile::GetDeviceIDForDesign(uint32_t designID, uint32_t bitfileID) {
    VYXAutoLock lock(&gDesignTableLock);
    if (gDesignTable.empty())
        FillDesignTable(gDesignTable);
    const auto it = gDesignTable.find({designID, bitfileID});
    return it == gDesignTable.end() ? DEVICE_ID_NOTFOUND : it->second;
}

// Searches the table by value in key order, so the lowest design ID holding the device decides.
// The result 0 is ambiguous: it is the real bitfile ID of (1, 0) and also the answer for a device
// without a row. A caller that must tell them apart checks back with GetDeviceIDForDesign, as
// LoadDynamicDevice does.
uint32_t CQRX4Bitfile::GetBitfileIDForDevice(QRX4DeviceID deviceID) {
    VYXAutoLock lock(&gDesignTableLock);
    if (gDesignTable.empty())
        FillDesignTable(gDesignTable);
    for (const auto& row : gDesignTable)
        if (row.second == deviceID)
            return row.first.second;
    return 0;
}

// Partial and clear bitstreams are refused before any name is compared, since their names could
// match a device all the same.
bool CQRX4Bitfile::CanFlashDevice(QRX4DeviceID deviceID) const {
    if (IsPartial() || IsClear())
        return false;
    const std::string name = GetDesignName();
    // An unparsed bitfile has no name; it must not match a device without one.
    if (name.empty())
        return false;
    if (name == GetDesignNameForDevice(deviceID))
        return true;
    return AcceptsForeignName(uint32_t(deviceID), name);
}
