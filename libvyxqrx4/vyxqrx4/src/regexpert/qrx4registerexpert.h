#ifndef VYXQRX4_SRC_REGEXPERT_QRX4REGISTEREXPERT_H
#define VYXQRX4_SRC_REGEXPERT_QRX4REGISTEREXPERT_H

#include <cstdint>
#include <map>
#include <set>
#include <string>

#include "vyxbase/system/vyxlock.h"
#include "vyxqrx4/src/devices/qrx4deviceids.h"
#include "vyxqrx4/src/vocab/qrx4routingdefines.h"

// Access mode of a register row; only the first two leave a trace (a class).
enum RegisterAccess : uint32_t {
    RegisterReadOnly = 1,
    RegisterWriteOnly = 2,
    RegisterReadWrite = 3,
};

// Register classes are plain names; these are the ones the tables use.
inline constexpr const char kRegClass_AES[] = "kRegClass_AES";
inline constexpr const char kRegClass_Anc[] = "kRegClass_Anc";
inline constexpr const char kRegClass_Audio[] = "kRegClass_Audio";
inline constexpr const char kRegClass_Aux[] = "kRegClass_Aux";
inline constexpr const char kRegClass_CSC[] = "kRegClass_CSC";
inline constexpr const char kRegClass_Channel1[] = "kRegClass_Channel1";
inline constexpr const char kRegClass_Channel2[] = "kRegClass_Channel2";
inline constexpr const char kRegClass_Channel3[] = "kRegClass_Channel3";
inline constexpr const char kRegClass_Channel4[] = "kRegClass_Channel4";
inline constexpr const char kRegClass_Channel5[] = "kRegClass_Channel5";
inline constexpr const char kRegClass_Channel6[] = "kRegClass_Channel6";
inline constexpr const char kRegClass_Channel7[] = "kRegClass_Channel7";
inline constexpr const char kRegClass_Channel8[] = "kRegClass_Channel8";
inline constexpr const char kRegClass_DMA[] = "kRegClass_DMA";
inline constexpr const char kRegClass_HDMI[] = "kRegClass_HDMI";
inline constexpr const char kRegClass_HDR[] = "kRegClass_HDR";
inline constexpr const char kRegClass_IP[] = "kRegClass_IP";
inline constexpr const char kRegClass_Info[] = "kRegClass_Info";
inline constexpr const char kRegClass_Input[] = "kRegClass_Input";
inline constexpr const char kRegClass_Interrupt[] = "kRegClass_Interrupt";
inline constexpr const char kRegClass_LUT[] = "kRegClass_LUT";
inline constexpr const char kRegClass_Mixer[] = "kRegClass_Mixer";
inline constexpr const char kRegClass_QRX6FrameStore[] = "kRegClass_QRX6FrameStore";
inline constexpr const char kRegClass_Output[] = "kRegClass_Output";
inline constexpr const char kRegClass_ReadOnly[] = "kRegClass_ReadOnly";
inline constexpr const char kRegClass_Routing[] = "kRegClass_Routing";
inline constexpr const char kRegClass_SDIError[] = "kRegClass_SDIError";
inline constexpr const char kRegClass_Timecode[] = "kRegClass_Timecode";
inline constexpr const char kRegClass_VPID[] = "kRegClass_VPID";
inline constexpr const char kRegClass_Virtual[] = "kRegClass_Virtual";
inline constexpr const char kRegClass_WriteOnly[] = "kRegClass_WriteOnly";
inline constexpr const char kRegClass_XptROM[] = "kRegClass_XptROM";

// A crosspoint-select register and one of its byte lanes (lane N is bits 8N to 8N+7).
struct XptRegInfo {
    uint32_t reg = 0;
    uint32_t lane = 0;
    XptRegInfo() = default;
    XptRegInfo(uint32_t number, uint32_t byteLane) : reg(number), lane(byteLane) {}
    bool operator<(const XptRegInfo& o) const { return reg < o.reg || (reg == o.reg && lane < o.lane); }
    bool operator==(const XptRegInfo& o) const { return reg == o.reg && lane == o.lane; }
};

// Every decoder class, in the order the registry holds one object of each.
#define QRX4_REGISTER_EXPERT_DECODERS(X) \
    X(DecodeGlobalControlReg) X(DecodeGlobalControl2) X(DecodeGlobalControl3) \
    X(DecodeGlobalControlChanReg) X(DecodeChannelControlReg) X(DecodeFBControlReg) \
    X(DecodeChannelControlExtReg) X(DecodeSysmonVccIntDieTemp) X(DecodeSDITransmitCtrl) \
    X(DecodeConversionCtrl) X(DecodeRelayCtrlStat) X(DecodeWatchdogTimeout) X(DecodeWatchdogKick) \
    X(DecodeInputVPID) X(DecodeOutputVPID) X(DecodeBitfileDateTime) X(DecodeBoardID) \
    X(DecodeDynFWUpdateCounts) X(DecodeFWUserID) X(DecodeCanDoStatus) X(DecodeVidControlReg) \
    X(DecodeVidIntControl) X(DecodeVidIntControl2) X(DecodeStatusReg) X(DecodeCPLDVersion) \
    X(DecodeStatus2Reg) X(DecodeInputStatusReg) X(DecodeSDIInputStatusReg) X(DecodeSDIInputStatus2Reg) \
    X(DecodeWZ1RefSelectReg) X(DecodeLTCStatusControlReg) X(DecodeAudDetectReg) X(DecodeAudControlReg) \
    X(DecodeAudSourceSelectReg) X(DecodeAudOutputSrcMap) X(DecodePCMControlReg) \
    X(DecodeAudioMixerInputSelectReg) X(DecodeAudioMixerGainRegs) X(DecodeAudioMixerChannelSelectReg) \
    X(DecodeAudioMixerMutesReg) X(DecodeAudioMixerLevelsReg) X(DecodeAncExtControlReg) \
    X(DecodeAuxExtControlReg) X(DecodeAncExtFieldLinesReg) X(DecodeAncExtStatusReg) \
    X(DecodeAncExtIgnoreDIDReg) X(DecodeAncExtAnalogFilterReg) X(DecodeAncInsValuePairReg) \
    X(DecodeAncInsControlReg) X(DecodeAncInsChromaBlankReg) X(DecodeXptGroupReg) X(DecodeXptValidReg) \
    X(DecodeQRX6FSReg) X(DecodeHDMIOutputControl) X(DecodeHDMIInputStatus) X(DecodeHDMIInputControl) \
    X(DecodeHDMIOutputStatus) X(DecodeHDMIOutHDRPrimary) X(DecodeHDMIOutHDRControl) \
    X(DecodeHDMIOutMRControl) X(DecodeSDIOutputControl) X(DecodeDMAControl) X(DecodeDMAIntControl) \
    X(DecodeDMAXferRate) X(DecodeRP188InOutDBB) X(DecodeVidProcControl) X(DecodeSplitControl) \
    X(DecodeFlatMatteValue) X(DecodeEnhancedCSCMode) X(DecodeEnhancedCSCOffset) \
    X(DecodeEnhancedCSCKeyMode) X(DecodeEnhancedCSCCoefficient) X(DecodeCSCoeff1234) \
    X(DecodeCSCoeff567890) X(DecodeLUTV1ControlReg) X(DecodeLUTV2ControlReg) X(DecodeLUT) \
    X(DecodeSDIErrorStatus) X(DecodeSDIErrorCount) X(DecodeDriverVersion) X(DecodeFourCC) \
    X(DecodeDriverType) X(DecodeIDSwitchStatus) X(DecodePWMFanControl) X(DecodePWMFanMonitor) \
    X(DecodeBOBStatus) X(DecodeBOBGPIIn) X(DecodeBOBGPIInInterruptControl) X(DecodeBOBGPIOut) \
    X(DecodeBOBAudioControl) X(DecodeLEDControl)

// The table of every card register and virtual register: name, value decoder,
// access (as a class) and classes, and which crosspoint-select lane drives which
// input crosspoint. One shared instance per process, built whole on the first
// static query and only read afterwards; the rest of the SDK asks the queries.
class RegisterExpert {
public:
    // Turns a register value into text. Stateless; rows point at the
    // registry's own objects and never own them. The base gives empty text.
    class Decoder {
    public:
        virtual ~Decoder() = default;
        virtual std::string operator()(uint32_t regNum, uint32_t regValue, QRX4DeviceID deviceID) const;
    };
#define QRX4_REGISTER_EXPERT_DECLARE_DECODER(name)                                                  \
    class name : public Decoder {                                                                    \
    public:                                                                                          \
        std::string operator()(uint32_t regNum, uint32_t regValue, QRX4DeviceID deviceID) const override; \
    };
    QRX4_REGISTER_EXPERT_DECODERS(QRX4_REGISTER_EXPERT_DECLARE_DECODER)
#undef QRX4_REGISTER_EXPERT_DECLARE_DECODER

    typedef std::map<uint32_t, std::string> RegsToStrs;
    typedef std::map<uint32_t, const Decoder*> RegsToDecoders;
    typedef std::multimap<std::string, uint32_t> StrToRegs;
    typedef std::map<QRX4InputCrosspointID, XptRegInfo> InpXptsToXptRegInfo;
    typedef std::map<XptRegInfo, QRX4InputCrosspointID> XptRegInfoToInpXpts;

    // The shared instance's queries; any thread, never in parallel with each
    // other. The first one builds the registry. None fails: without an
    // instance they give the stated fallback.

    // Register and lane of an input crosspoint; false (both 0xFFFFFFFF) when no
    // crosspoint-select row names it.
    static bool GetCrosspointSelectGroupRegisterInfo(QRX4InputCrosspointID inputXpt, uint32_t& outReg,
                                                     uint32_t& outLane);
    // The input crosspoint a lane drives, or -1.
    static QRX4InputCrosspointID InputCrosspointForLane(uint32_t reg, uint32_t lane);
    // The register's name, else "Reg 512" (decimal up to 512), "Reg 0x0201",
    // "Reg 0x00010000" (four hex digits up to 0xFFFF, else eight).
    static std::string RegisterDisplayName(uint32_t reg);
    // The register's decoder text; empty without a decoder.
    static std::string RegisterDisplayValue(uint32_t reg, uint32_t value, QRX4DeviceID deviceID);
    // Each register of the class once, ascending; case-sensitive.
    static std::set<uint32_t> RegistersInClass(const std::string& className);
    static bool IsRegisterInClass(uint32_t reg, const std::string& className);

    // Names 0 to 511 from the register-name table, then runs the table steps
    // in their fixed order. Logs "... extant, ... total" under the enumeration unit.
    RegisterExpert();
    ~RegisterExpert();

    // Define operations, used while the registry is built. First name, first
    // decoder and first crosspoint binding stay; empty names and classes are
    // ignored; class pairs accumulate, duplicates included.
    void AddRegisterName(uint32_t reg, const std::string& name);
    void AddRegisterDecoder(uint32_t reg, const Decoder* decoder);
    void SetRegisterAccess(uint32_t reg, uint32_t access);
    void AddRegisterClass(uint32_t reg, const std::string& className);
    void AddRegister(uint32_t reg, const std::string& name, const Decoder* decoder, uint32_t access,
                     const std::string& class1 = std::string(), const std::string& class2 = std::string(),
                     const std::string& class3 = std::string());
    // Lanes 0 to 3 as input crosspoints, -1 for a lane without one.
    void AddCrosspointRegister(uint32_t reg, QRX4InputCrosspointID lane0, QRX4InputCrosspointID lane1,
                               QRX4InputCrosspointID lane2, QRX4InputCrosspointID lane3);

    // This instance's lookups behind the static queries, each under the instance lock.
    bool LookupXptRegInfo(QRX4InputCrosspointID inputXpt, uint32_t& outReg, uint32_t& outLane) const;
    QRX4InputCrosspointID LookupInputXpt(uint32_t reg, uint32_t lane) const;
    std::string LookupDisplayName(uint32_t reg) const;
    std::string LookupDisplayValue(uint32_t reg, uint32_t value, QRX4DeviceID deviceID) const;
    std::set<uint32_t> LookupRegistersInClass(const std::string& className) const;
    bool LookupRegisterInClass(uint32_t reg, const std::string& className) const;
    // The tables are complete once the constructor returns and never change after.
    const StrToRegs& GetStrToRegsMMap() const { return StrToRegsMMap; }
    const StrToRegs& GetClassToRegsMMap() const { return ClassToRegsMMap; }

    // Class of channel 0 to 7 ("kRegClass_Channel1" ...).
    static const char* const ChannelRegClasses[8];
    // Names of one frame store's registers by offset in its block.
    static const char* const QRX6FrameStoreFieldNames[23];

    // One object of each decoder; table rows point at these.
    Decoder mDefaultDecoder;
#define QRX4_REGISTER_EXPERT_DECODER_MEMBER(name) name m##name;
    QRX4_REGISTER_EXPERT_DECODERS(QRX4_REGISTER_EXPERT_DECODER_MEMBER)
#undef QRX4_REGISTER_EXPERT_DECODER_MEMBER

private:
    RegisterExpert(const RegisterExpert&) = delete;
    RegisterExpert& operator=(const RegisterExpert&) = delete;

    // Table steps 5 and 18; the other sixteen are free routines over the define operations.
    void SetupCrosspointRegisters();
    void SetupVirtualRegisters();

    // Guards every container below; recursive, as the constructor holds it
    // while the define operations take it again.
    mutable VYXLock mLock;
    RegsToStrs RegsToStrsMap;
    RegsToDecoders RegsToDecodersMap;
    StrToRegs ClassToRegsMMap;  // equal keys in insertion order
    StrToRegs StrToRegsMMap;    // lower-case name to register
    std::set<std::string> RegClasses;
    InpXptsToXptRegInfo InpXptsToXptRegInfoMap;
    XptRegInfoToInpXpts XptRegInfoToInpXptsMap;
};

#endif
