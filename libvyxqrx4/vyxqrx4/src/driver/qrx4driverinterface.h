#ifndef VYXQRX4_SRC_DRIVER_QRX4DRIVERINTERFACE_H
#define VYXQRX4_SRC_DRIVER_QRX4DRIVERINTERFACE_H

#include <atomic>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "vyxqrx4/src/devices/qrx4deviceids.h"
#include "vyxqrx4/src/driver/qrx4registerrecord.h"

class VYXLock;
class QRX4RPCClientAPI;
struct QRX4BitFileInfo;
struct QRX4StreamChannelMessage;
struct QRX4StreamBufferMessage;
class QRX4ByteBuffer;
struct QRX4PackageInfo;
class ParamMap;
class DeviceLocatorParser;
struct QRX4AutoCirculateCommand;
struct CHANNEL_P2P_STRUCT;
class QRX4Plugin;
template <typename T>
class VYXCountedRef;

// RP188 time code as the card's registers hold it.
struct QRX4RP188Registers {
    uint32_t dbb = 0;        // status and user bits; an input on entry (the DBB word asked for)
    uint32_t low = 0;        // time-code bits 0-31
    uint32_t high = 0;       // time-code bits 32-63
};

// The platform-neutral base of every card object: identity and open state of
// one card, its virtual interface, and everything that does not depend on how
// the kernel driver is reached. The transport overrides the I/O operations;
// the bodies here serve remote devices only (and fail without a remote client).
// Operations return false on failure and leave out-parameters alone unless said.
class CQRX4DriverInterface {
public:
    static const uint16_t kMaxDeviceIndex = 32;
    static const uint32_t kInterruptTypeCount = 41;

    CQRX4DriverInterface();
    virtual ~CQRX4DriverInterface();
    CQRX4DriverInterface(const CQRX4DriverInterface&) = delete;
    CQRX4DriverInterface& operator=(const CQRX4DriverInterface&) = delete;

    // -1 when closed or when register 50 cannot be read.
    virtual QRX4DeviceID GetDeviceID();
    virtual uint16_t GetDeviceIndex() const { return fDeviceIndex; }
    virtual bool IsOpen() const { return fOpened; }
    virtual bool IsDeviceReady(bool checkValid = false);
    virtual bool IsMcuSystemValid();
    virtual bool IsMcuSystemReady();
    virtual bool IsIPDevice();

    virtual bool Open(const std::string& deviceSpecifier);
    virtual bool Open(uint16_t deviceIndex = 0);
    virtual bool Close();

    virtual bool WriteRegister(uint32_t reg, uint32_t value, uint32_t mask = 0xFFFFFFFF, uint32_t shift = 0);
    virtual bool ReadRegister(uint32_t reg, uint32_t& outValue, uint32_t mask = 0xFFFFFFFF, uint32_t shift = 0);
    // Fills the value fields; one "regR" request, register by register when the driver refuses it.
    virtual bool ReadRegisters(QRX4RegisterRecords& inOutRecords);

    virtual bool RestoreHardwareProcAmpRegisters() { return false; }

    // Streaming and transfers. The bodies here serve remote devices only:
    // they hand the request to the remote client, and fail without one.
    virtual bool DmaTransfer(uint32_t engine, uint32_t channel, bool targetMode, uint32_t frame, uint32_t cardOffset,
                             uint32_t byteCount, uint32_t segmentCount, uint32_t hostPitch, uint32_t cardPitch,
                             CHANNEL_P2P_STRUCT*& p2pData);
    virtual bool DmaTransfer(uint32_t engine, bool isRead, uint32_t frame, const void* hostBuffer, uint32_t cardOffset,
                             uint32_t bytesPerSegment, uint32_t segmentCount, uint32_t hostPitch, uint32_t cardPitch,
                             bool synchronous);
    virtual bool DmaTransfer(uint32_t engine, bool isRead, uint32_t frame, const void* hostBuffer, uint32_t cardOffset,
                             uint32_t byteCount, bool synchronous = true);

    virtual bool ConfigureSubscription(bool subscribe, uint32_t interruptType, uint64_t& inOutHandle);
    virtual bool ConfigureInterrupt(bool enable, uint32_t interruptType);
    virtual bool QueryInterruptCount(uint32_t interruptType, uint32_t* outCount);
    virtual bool GetInterruptCount(uint32_t interruptType, uint32_t& outCount);
    virtual bool WaitForInterrupt(uint32_t interruptType, uint32_t timeoutMs);
    virtual uint64_t GetInterruptEvent(uint32_t interruptType) const;
    virtual bool GetInterruptEventCount(uint32_t interruptType, uint32_t& outCount) const;
    virtual bool SetInterruptEventCount(uint32_t interruptType, uint32_t count);

    // Remote devices take commands 0-4, 6, 9 and 15 only.
    virtual bool AutoCirculate(QRX4AutoCirculateCommand& command);
    // A tagged driver record; the driver answers into the same record.
    virtual bool QRX4Message(void* message);
    virtual bool HevcSendMessage(void* message);

    virtual uint32_t GetNumFrameBuffers() const { return fFrameBufferCount; }
    virtual uint32_t GetFrameBufferSize() const { return fFrameBufferSize; }

    // Stream ownership, kept by the driver in virtual registers (local and
    // remote devices alike). An acquire against a live owner gives up after
    // about a second; an owner whose process has ended is released first.
    virtual bool AcquireStreamForApplicationWithReference(uint32_t appCode, int32_t pid);
    virtual bool ReleaseStreamForApplicationWithReference(uint32_t appCode, int32_t pid);
    virtual bool AcquireStreamForApplication(uint32_t appCode, int32_t pid);
    // The code is not used: the driver releases by process id.
    virtual bool ReleaseStreamForApplication(uint32_t appCode, int32_t pid);
    virtual bool SetStreamingApplication(uint32_t appCode, int32_t pid);
    // The outputs are written only by reads that succeed.
    virtual bool GetStreamingApplication(uint32_t* outAppCode, int32_t* outPid);

    // Stops at the first two consecutive reads that agree; false when they
    // never do within a bounded number of tries.
    virtual bool ReadRP188Registers(uint32_t channel, QRX4RP188Registers* inOutRecord);

    virtual std::string GetRemoteClientText() const;
    virtual bool IsRemote() const { return fRemoteClient != nullptr; }
    // Empty for a local device (the card describes itself); a remote client's
    // text, or one made of its connection parameters.
    virtual std::string GetDescription();
    // Remote devices only: empty for a local device.
    virtual ParamMap GetConnectParams() const;

    // Capability queries. Each answer comes from the card's register where the
    // hardware reports it, else the remote client, else the device tables.
    // The Get... forms return whether the feature number was answered; the
    // out value is false/0 when not. IsFeatureSupported and GetFeatureValue
    // answer false/0 for a closed device.
    virtual bool GetBoolFeature(uint32_t feature, bool& outValue);
    virtual bool GetNumericFeature(uint32_t feature, uint32_t& outValue);
    // The register, mask and shift that hold the answer (value 0); false, with
    // all four fields 0xFFFFFFFF, for a feature the tables answer.
    virtual bool GetRegisterForBoolFeature(uint32_t feature, QRX4RegisterRecord& outRecord) const;
    virtual bool GetRegisterForNumericFeature(uint32_t feature, QRX4RegisterRecord& outRecord) const;
    virtual bool IsFeatureSupported(uint32_t feature);
    virtual uint32_t GetFeatureValue(uint32_t feature);
    // The supported values of one kind (video formats 6, pixel formats 2,
    // widgets 14, ...); empty for a closed device and for unknown kinds.
    virtual std::set<uint32_t> GetSupportedItems(uint32_t kind);

    // Flash and bitfile information (record layouts in qrx4bitfileinfo.h).
    // polls: how often the flash busy bit is asked before giving up.
    virtual bool ReadFlashWord(uint32_t address, uint32_t& outWord, uint32_t polls);
    virtual bool ParseFlashHeader(QRX4BitFileInfo& outInfo);
    // Zeroes the record first; false for a remote or unknown device.
    virtual bool DriverGetBitFileInformation(QRX4BitFileInfo& outInfo, uint32_t bitfileType = 0);
    virtual bool GetPackageInformation(QRX4PackageInfo& outInfo);
    // Zeroes the 2048 bytes and fails: the base has no source for it.
    virtual bool DriverGetBuildInformation(uint8_t* outInfo);

    // FPGA bitstream requests ("btst") and stream channel commands ("stch").
    // The message views the caller's buffer; nothing is logged here.
    virtual bool BitstreamWrite(const QRX4ByteBuffer& data, bool fragment, bool swap);
    virtual bool BitstreamControlB(bool first, bool second);
    virtual bool BitstreamStatus(std::vector<uint32_t>& outWords);
    virtual bool BitstreamControlA(bool first, bool second);
    virtual bool StreamChannelRequest(uint32_t channel, uint32_t flags, QRX4StreamChannelMessage& inOutMessage);
    // Stream buffer commands ("stbu"): the message views the caller's buffer.
    virtual bool StreamBufferRequest(uint32_t channel, const QRX4ByteBuffer& buffer, uint64_t value, uint32_t flags,
                                     QRX4StreamBufferMessage& inOutMessage);

    virtual bool MapFrameBuffers() { return false; }
    virtual bool UnmapFrameBuffers() { return true; }
    virtual bool MapRegisters() { return false; }
    virtual bool UnmapRegisters() { return true; }
    virtual bool MapMorlo2Flash() { return false; }
    virtual bool UnmapMorlo2Flash() { return true; }
    virtual bool UnlockAllDMABuffers() { return false; }
    virtual bool UnlockDMABuffer(const void*) { return false; }
    virtual bool LockDMABuffer(const void*, uint32_t) { return false; }

    // outFailingReg gets the register where reading stopped (0xFFFFFFFF when none).
    virtual bool ReadRegisterList(uint32_t count, uint32_t* outFailingReg, const QRX4RegisterRecord* records);

    virtual uint32_t GetReservedValue() const { return fReserved; }
    // The default body of several operations of the base.
    virtual bool ReturnTrue() { return true; }
    // Sleeps; always 0.
    virtual int SleepMs(int32_t milliseconds) const;
    virtual uint32_t GetLastFrameBufferIndex() const { return GetNumFrameBuffers() - 1; }

    virtual bool GetRecordedRegisterWrites(QRX4RegisterRecords& outWrites) const;
    virtual bool StartRecordRegisterWrites(bool skipActualWrites = false);
    virtual bool IsRecordingRegisterWrites() const;
    virtual bool StopRecordRegisterWrites();
    virtual bool PauseRecordRegisterWrites();
    virtual bool ResumeRecordRegisterWrites();
    virtual uint32_t GetNumRecordedRegisterWrites() const;

    virtual bool OpenRemote(const std::string& deviceSpecifier);
    virtual bool CloseRemote();
    virtual bool OpenLocalPhysical(uint16_t deviceIndex);
    virtual bool CloseLocalPhysical();

    virtual void BumpInterruptEventCount(uint32_t interruptType);
    virtual bool FinishOpen();

    // The process-wide shared-open switch; nothing in the system sets it.
    static bool IsShareMode() { return sShareMode; }

protected:
    uint16_t fDeviceIndex;
    QRX4DeviceID _boardID;
    bool fOpened;
    bool fRecording;
    bool fSkipWrites;
    QRX4RPCClientAPI* fRemoteClient;  // remote client, owned; null for a local device
    // The remote client's plug-in: held while the client lives, so its code
    // stays loaded until the client has been deleted.
    VYXCountedRef<QRX4Plugin>* fRemotePlugin;  // owned, never null; empty for a local device
    void DeleteRemoteClient();
    std::vector<uint64_t> fInterruptEvents;
    // Bumped by waiting threads while others read or reset them: atomics.
    std::atomic<uint32_t> fInterruptCounts[kInterruptTypeCount];
    QRX4RegisterRecords fRecordedWrites;
    VYXLock* fRecordLock;  // guards the recording flags and fRecordedWrites
    uint64_t fFrameBufferAddress;
    uint64_t fRegisterWindowAddress;
    uint32_t fWindowLength;
    uint64_t fFlashWindowAddress;
    uint64_t fCh1FrameAddress;
    uint64_t fCh2FrameAddress;
    uint32_t fFrameBufferCount;
    uint32_t fFrameBufferSize;
    uint32_t fReserved;

    static bool sShareMode;

    // Polls the flash busy bit until clear; false when it stays set.
    bool WaitFlashIdle(uint32_t polls);

    // "0x<address>::<method>: <text>", the driver-interface unit's lines.
    std::string LogText(const char* method, const std::string& text) const;

    // The local card a parsed local specifier names, opened in this object.
    bool OpenLocalBySpecifier(const DeviceLocatorParser& parser);
    // The stream owner's code and process id; false when either read fails.
    bool ReadOwner(uint32_t& outAppCode, int32_t& outPid);
    void WarnIfUninitialised(uint32_t appCode, int32_t pid);
};

#endif
