/*
 * Builds the in-memory register tables and answers questions about them. The constructor fills the
 * maps through the define operations, with the first definition of a name, decoder or crosspoint
 * binding winning. A static query then opens a QueryReference, which takes the shared lock and
 * obtains the instance, and forwards to the matching Lookup method, which takes the instance lock
 * as well. Locks are therefore taken shared first, instance second. If no instance is available,
 * the query returns a fallback instead of failing.
 */
#include "vyxqrx4/src/regexpert/qrx4registerexpert.h"

#include <cstdio>
#include <iomanip>
#include <sstream>

#include "vyxbase/system/vyxatomic.h"
#include "vyxbase/system/vyxsharedinstance.h"
#include "vyxbase/vyxlog.h"
#include "vyxbase/vyxstringutils.h"
#include "vyxqrx4/src/regexpert/qrx4registerexperttables.h"

namespace {

// Registries in existence and ever built; changed only atomically.
int32_t sExtant = 0;
int32_t sTotal = 0;

// Serves registers without a name as well as queries without an instance, so both give the same
// text. The width applies only to the number that follows it: 513 is 201 in hex and is padded to
// 0201.
std::string ComposedName(uint32_t reg) {
    std::ostringstream os;
    os << "Reg ";
    if (reg <= 512)
        os << reg;
    else
        os << "0x" << std::hex << std::uppercase << std::setfill('0') << std::setw(reg <= 0xFFFF ? 4 : 8) << reg;
    return os.str();
}

// The shared registry. Its lock also serialises every query; it is
// recursive, since a decoder running inside a query may call a query again.
VYXSharedInstance<RegisterExpert> sShared;

// One query's hold: the shared lock for its whole run and a reference to the
// instance, built here on the first query.
class QueryReference {
public:
    // The lock is taken before Acquire because mLock is declared before mHolder, and members are
    // initialised in declaration order.
    QueryReference() : mLock(sShared.Lock()), mHolder(sShared.Acquire(true)) {}
    // The destructor body runs before the members are destroyed, so the reference is given back
    // while the lock is still held.
    ~QueryReference() { VYXSharedInstance<RegisterExpert>::Release(mHolder); }
    const RegisterExpert* expert() const { return mHolder ? mHolder->instance : nullptr; }

private:
    // Keep this member ahead of mHolder; swapping them would acquire the instance outside the
    // lock.
    VYXAutoLock mLock;
    VYXSharedHolder<RegisterExpert>* mHolder;
};

}  // namespace

// Indexed by channel number minus one. The entries are addresses of constant arrays, so the table
// is ready before any dynamic initialisation and an early query can use it.
const char* const RegisterExpert::ChannelRegClasses[8] = {
    kRegClass_Channel1, kRegClass_Channel2, kRegClass_Channel3, kRegClass_Channel4,
    kRegClass_Channel5, kRegClass_Channel6, kRegClass_Channel7, kRegClass_Channel8,
};

const char* const RegisterExpert::QRX6FrameStoreFieldNames[23] = {
    "LineLengthPitch",        "ROIVHSize",         "ROIF1StartAddr",           "ROIF2StartAddr",
    "ROIF1VHOffsets",         "ROIF2VHOffsets",    "DisplayHorzPixelsPerLine", "DisplayFID",
    "F1ActiveLines",          "F2ActiveLines",     "RasterControl",            "RasterPixelSkip",
    "RasterVideoFill_YCb_GB", "RasterVideoFill_Cr_AR", "RasterROIFillAlpha",   "Status",
    "RasterOutputTimingPreset", "RasterVTotalLines", "RasterSmpteFramePulse",  "RasterOddLineStartAddress",
    "RasterOffsetBlue",       "RasterOffsetRed",   "RasterOffsetAlpha",
};

// Rows using mDefaultDecoder end up here. Such a row still occupies its register's decoder slot,
// so a decoder added later for the same register is ignored.
std::string RegisterExpert::Decoder::operator()(uint32_t, uint32_t, QRX4DeviceID) const { return std::string(); }

RegisterExpert::RegisterExpert() {
    // Held until the constructor ends; each define operation below locks again on the same thread.
    VYXAutoLock lock(&mLock);
    const int32_t total = VYXAtomic::Increment(&sTotal);
    const int32_t extant = VYXAtomic::Increment(&sExtant);
    // Running first gives these names precedence over any that the table steps offer for registers
    // 0 to 511. A register whose name comes back empty stays open for a later step to name.
    for (uint32_t reg = 0; reg < 512; ++reg)
        AddRegisterName(reg, QRX4RegisterNumberToName(reg));

    // Names, decoders and crosspoint bindings keep their first definition, so
    // this order decides which table wins a register.
    AddBasicRegisters(*this);
    AddVPIDRegisters(*this);
    AddAncInsertExtractRegisters(*this);
    AddAuxExtractRegisters(*this);
    SetupCrosspointRegisters();
    AddDMARegisters(*this);
    AddTimecodeRegisters(*this);
    AddAudioRegisters(*this);
    AddMRRegisters(*this);
    AddMixerRegisters(*this);
    AddHDMIRegisters(*this);
    AddSDIErrorRegisters(*this);
    AddCSCRegisters(*this);
    AddBOBRegisters(*this);
    AddLEDRegisters(*this);
    AddCMWRegisters(*this);
    AddQRX6FrameStoreRegisters(*this);
    SetupVirtualRegisters();

    VYX_LOG(Enumeration, Notice, "0x%016llx::RegisterExpert::RegisterExpert: %d extant, %d total",
            static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(this)), extant, total);
    // The summary text is put together only when the unit is active, which spares other runs the
    // formatting.
    if (VYXDebug::IsActive(VYX_DebugUnit_Enumeration)) {
        char prefix[40];
        std::snprintf(prefix, sizeof prefix, "0x%016llx::", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(this)));
        std::ostringstream os;
        os << prefix << "RegisterExpert::RegisterExpert: RegsToStrsMap=" << RegsToStrsMap.size()
           << " RegsToDecodersMap=" << RegsToDecodersMap.size() << " ClassToRegsMMap=" << ClassToRegsMMap.size()
           << " StrToRegsMMap=" << StrToRegsMMap.size() << " InpXptsToXptRegInfoMap=" << InpXptsToXptRegInfoMap.size()
           << " XptRegInfoToInpXptsMap=" << XptRegInfoToInpXptsMap.size() << " RegClasses=" << RegClasses.size();
        VYX_LOG(Enumeration, Debug, os.str());
    }
}

RegisterExpert::~RegisterExpert() {
    const int32_t extant = VYXAtomic::Decrement(&sExtant);
    VYX_LOG(Enumeration, Notice, "0x%016llx::RegisterExpert::~RegisterExpert: %d extant, %d total",
            static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(this)), extant, VYXAtomic::Load(&sTotal));
}

// A name enters the reverse map only if it was accepted as the display name, so a rejected second
// name cannot be found there either. The reverse map is a multimap because several registers may
// share one name.
void RegisterExpert::AddRegisterName(uint32_t reg, const std::string& name) {
    if (name.empty())
        return;
    VYXAutoLock lock(&mLock);
    if (!RegsToStrsMap.emplace(reg, name).second)
        return;
    std::string lower = name;
    StrToRegsMMap.emplace(VYXToLower(lower), reg);
}

// A null decoder is stored too and blocks later ones; LookupDisplayValue treats it like a missing
// row.
void RegisterExpert::AddRegisterDecoder(uint32_t reg, const Decoder* decoder) {
    VYXAutoLock lock(&mLock);
    RegsToDecodersMap.emplace(reg, decoder);
}

// The value is compared whole, not tested bit by bit, so RegisterReadWrite (3) adds neither class.
void RegisterExpert::SetRegisterAccess(uint32_t reg, uint32_t access) {
    VYXAutoLock lock(&mLock);
    if (access == RegisterReadOnly)
        AddRegisterClass(reg, kRegClass_ReadOnly);
    else if (access == RegisterWriteOnly)
        AddRegisterClass(reg, kRegClass_WriteOnly);
}

void RegisterExpert::AddRegisterClass(uint32_t reg, const std::string& className) {
    if (className.empty())
        return;
    VYXAutoLock lock(&mLock);
    // A multimap puts an equal key after the ones already there.
    ClassToRegsMMap.emplace(className, reg);
}

// An empty name leaves the register's present name alone, which lets a step add rows to registers
// named earlier. Class arguments left at their empty default are skipped. Each call locks
// separately, so a caller that needs the whole row added in one piece must hold the lock itself.
void RegisterExpert::AddRegister(uint32_t reg, const std::string& name, const Decoder* decoder, uint32_t access,
                                 const std::string& class1, const std::string& class2, const std::string& class3) {
    AddRegisterName(reg, name);
    AddRegisterDecoder(reg, decoder);
    SetRegisterAccess(reg, access);
    AddRegisterClass(reg, class1);
    AddRegisterClass(reg, class2);
    AddRegisterClass(reg, class3);
}

void RegisterExpert::AddCrosspointRegister(uint32_t reg, QRX4InputCrosspointID lane0, QRX4InputCrosspointID lane1,
                                           QRX4InputCrosspointID lane2, QRX4InputCrosspointID lane3) {
    VYXAutoLock lock(&mLock);
    // The row is added even if all four lanes turn out invalid, so the register still gets its
    // decoder and the routing class.
    AddRegister(reg, std::string(), &mDecodeXptGroupReg, RegisterReadWrite, kRegClass_Routing);
    const QRX4InputCrosspointID lanes[4] = {lane0, lane1, lane2, lane3};
    for (uint32_t lane = 0; lane < 4; ++lane) {
        if (lanes[lane] == QRX4_INPUT_CROSSPOINT_INVALID)
            continue;
        // The two maps keep their first entries independently.
        XptRegInfoToInpXptsMap.emplace(XptRegInfo(reg, lane), lanes[lane]);
        // If input 7 is bound to register 200 lane 0 and later to register 300 lane 2,
        // LookupXptRegInfo(7) keeps answering 200 and 0, while LookupInputXpt(300, 2) still finds
        // 7.
        InpXptsToXptRegInfoMap.emplace(lanes[lane], XptRegInfo(reg, lane));
    }
}

bool RegisterExpert::LookupXptRegInfo(QRX4InputCrosspointID inputXpt, uint32_t& outReg, uint32_t& outLane) const {
    VYXAutoLock lock(&mLock);
    // Both outputs are overwritten before the search, so a miss never leaves a caller's old values
    // in place.
    outReg = 0xFFFFFFFF;
    outLane = 0xFFFFFFFF;
    const auto it = InpXptsToXptRegInfoMap.find(inputXpt);
    if (it == InpXptsToXptRegInfoMap.end())
        return false;
    outReg = it->second.reg;
    outLane = it->second.lane;
    return true;
}

// A lane above 3 needs no range check: no such key is ever stored, so it ends as an ordinary miss.
QRX4InputCrosspointID RegisterExpert::LookupInputXpt(uint32_t reg, uint32_t lane) const {
    VYXAutoLock lock(&mLock);
    const auto it = XptRegInfoToInpXptsMap.find(XptRegInfo(reg, lane));
    return it == XptRegInfoToInpXptsMap.end() ? QRX4_INPUT_CROSSPOINT_INVALID : it->second;
}

std::string RegisterExpert::LookupDisplayName(uint32_t reg) const {
    VYXAutoLock lock(&mLock);
    const auto it = RegsToStrsMap.find(reg);
    return it == RegsToStrsMap.end() ? ComposedName(reg) : it->second;
}

std::string RegisterExpert::LookupDisplayValue(uint32_t reg, uint32_t value, QRX4DeviceID deviceID) const {
    VYXAutoLock lock(&mLock);
    const auto it = RegsToDecodersMap.find(reg);
    if (it == RegsToDecodersMap.end() || !it->second)
        return std::string();
    // The decoder runs with the instance lock held, and under a static query with the shared lock
    // too, so a slow decoder holds up other queries.
    return (*it->second)(reg, value, deviceID);
}

std::set<uint32_t> RegisterExpert::LookupRegistersInClass(const std::string& className) const {
    VYXAutoLock lock(&mLock);
    std::set<uint32_t> regs;
    const auto range = ClassToRegsMMap.equal_range(className);
    // The set removes repeated pairs and sorts by number: rows 300, 100, 300 come back as 100,
    // 300.
    for (auto it = range.first; it != range.second; ++it)
        regs.insert(it->second);
    return regs;
}

bool RegisterExpert::LookupRegisterInClass(uint32_t reg, const std::string& className) const {
    VYXAutoLock lock(&mLock);
    const auto range = ClassToRegsMMap.equal_range(className);
    // A linear walk over the class that stops at the first match, so duplicate pairs do not affect
    // the answer.
    for (auto it = range.first; it != range.second; ++it)
        if (it->second == reg)
            return true;
    return false;
}

bool RegisterExpert::GetCrosspointSelectGroupRegisterInfo(QRX4InputCrosspointID inputXpt, uint32_t& outReg,
                                                          uint32_t& outLane) {
    QueryReference ref;
    // Without an instance the lookup is skipped and the outputs keep what the caller passed in.
    return ref.expert() && ref.expert()->LookupXptRegInfo(inputXpt, outReg, outLane);
}

// DecodeXptGroupReg calls this from inside another query. It asks the shared instance, whichever
// RegisterExpert the decoder belongs to.
QRX4InputCrosspointID RegisterExpert::InputCrosspointForLane(uint32_t reg, uint32_t lane) {
    QueryReference ref;
    return ref.expert() ? ref.expert()->LookupInputXpt(reg, lane) : QRX4_INPUT_CROSSPOINT_INVALID;
}

std::string RegisterExpert::RegisterDisplayName(uint32_t reg) {
    QueryReference ref;
    // The string is returned by value and is complete before ref is destroyed, so the caller holds
    // nothing that depends on the lock or the instance.
    return ref.expert() ? ref.expert()->LookupDisplayName(reg) : ComposedName(reg);
}

std::string RegisterExpert::RegisterDisplayValue(uint32_t reg, uint32_t value, QRX4DeviceID deviceID) {
    QueryReference ref;
    return ref.expert() ? ref.expert()->LookupDisplayValue(reg, value, deviceID) : std::string();
}

std::set<uint32_t> RegisterExpert::RegistersInClass(const std::string& className) {
    QueryReference ref;
    return ref.expert() ? ref.expert()->LookupRegistersInClass(className) : std::set<uint32_t>();
}

bool RegisterExpert::IsRegisterInClass(uint32_t reg, const std::string& className) {
    QueryReference ref;
    return ref.expert() && ref.expert()->LookupRegisterInClass(reg, className);
}
