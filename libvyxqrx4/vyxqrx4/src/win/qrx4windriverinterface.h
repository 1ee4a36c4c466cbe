#ifndef VYXQRX4_SRC_WIN_QRX4WINDRIVERINTERFACE_H
#define VYXQRX4_SRC_WIN_QRX4WINDRIVERINTERFACE_H

#include <cstdint>
#include <string>
#include <vector>

#include "vyxqrx4/src/driver/qrx4driverinterface.h"

struct VYXLogSite;

// The kernel-driver transport of the card object: finds the card's device
// interface, holds the device handle and turns each driver-level operation
// into one buffered control request. Holds no lock of its own.
class CQRX4WinDriverInterface : public CQRX4DriverInterface {
public:
    CQRX4WinDriverInterface();
    ~CQRX4WinDriverInterface() override;

    bool WriteRegister(uint32_t reg, uint32_t value, uint32_t mask = 0xFFFFFFFF, uint32_t shift = 0) override;
    bool ReadRegister(uint32_t reg, uint32_t& outValue, uint32_t mask = 0xFFFFFFFF, uint32_t shift = 0) override;

    bool ConfigureSubscription(bool subscribe, uint32_t interruptType, uint64_t& inOutHandle) override;
    bool ConfigureInterrupt(bool enable, uint32_t interruptType) override;
    bool GetInterruptCount(uint32_t interruptType, uint32_t& outCount) override;
    bool WaitForInterrupt(uint32_t interruptType, uint32_t timeoutMs) override;

    bool QRX4Message(void* message) override;
    bool HevcSendMessage(void* message) override;

    // Known models: the record from the flash; others: asked of the driver.
    bool DriverGetBitFileInformation(QRX4BitFileInfo& outInfo, uint32_t bitfileType = 0) override;
    virtual bool DriverSetBitFileInformation(const QRX4BitFileInfo& info);
    // Two places kept in the table after the setter; they do nothing.
    virtual bool DriverReservedA() { return false; }
    virtual bool DriverReservedB() { return false; }
    virtual bool SetAudioPlaybackMode(uint32_t mode);
    // The value is written only when the read succeeds.
    virtual bool GetAudioPlaybackMode(uint32_t* outMode);
    bool RestoreHardwareProcAmpRegisters() override;
    // False without touching the card when either pointer is null; else the
    // base's GetStreamingApplication.
    virtual bool GetStreamingApplicationChecked(uint32_t* outAppCode, int32_t* outPid);

    bool OpenLocalPhysical(uint16_t deviceIndex) override;
    bool CloseLocalPhysical() override;

    // Transfers, streaming commands, buffer locks and mappings: one driver
    // request each; remote devices go to the base (mappings fail for them).
    bool DmaTransfer(uint32_t engine, uint32_t channel, bool targetMode, uint32_t frame, uint32_t cardOffset,
                     uint32_t byteCount, uint32_t segmentCount, uint32_t hostPitch, uint32_t cardPitch,
                     CHANNEL_P2P_STRUCT*& p2pData) override;
    bool DmaTransfer(uint32_t engine, bool isRead, uint32_t frame, const void* hostBuffer, uint32_t cardOffset,
                     uint32_t bytesPerSegment, uint32_t segmentCount, uint32_t hostPitch, uint32_t cardPitch,
                     bool synchronous) override;
    bool DmaTransfer(uint32_t engine, bool isRead, uint32_t frame, const void* hostBuffer, uint32_t cardOffset,
                     uint32_t byteCount, bool synchronous = true) override;
    // Every command up to 15 reaches the driver with the whole block; 16 and
    // above fail without a request.
    bool AutoCirculate(QRX4AutoCirculateCommand& command) override;
    bool MapFrameBuffers() override;
    bool UnmapFrameBuffers() override;
    bool MapRegisters() override;
    bool UnmapRegisters() override;
    bool MapMorlo2Flash() override;
    bool UnmapMorlo2Flash() override;
    // The lock list keeps one entry per successful lock, duplicates included.
    bool UnlockAllDMABuffers() override;
    bool UnlockDMABuffer(const void* hostBuffer) override;
    bool LockDMABuffer(const void* hostBuffer, uint32_t byteCount) override;
    // Maps (or unmaps) host memory for the card; outResult gets the driver's answer.
    virtual bool MapMemory(void* memory, uint32_t byteCount, bool map, uint32_t* outResult = nullptr);

protected:
    void* fInterfaceDetail;  // SP_DEVICE_INTERFACE_DETAIL_DATA_A, owned; null while closed
    struct DevInfoData {
        uint32_t cbSize;
        uint8_t classGuid[16];
        uint32_t devInst;
        uint64_t reserved;
    } fDevInfo;
    void* fDevInfoSet;  // HDEVINFO, INVALID_HANDLE_VALUE while closed
    void* fDevice;      // HANDLE, INVALID_HANDLE_VALUE while closed
    uint8_t fInterfaceGuid[16];
    std::vector<uint64_t> fLockedBuffers;

    // "0x<address lower-case>::<method>: <text>", the driver-interface unit's lines.
    std::string LogText(const char* method, const std::string& text) const;

    // One mapping request for window 0, 1 or 2; outAddress and outLength are
    // the driver's answer.
    bool MappingRequest(bool map, uint8_t window, uint64_t& inOutAddress, uint32_t& outLength, const char* method);
    // The refused plain or segmented transfer's error line, recorded at the caller's site; false.
    bool DmaFailed(const VYXLogSite& site, uint32_t engine, uint32_t frame, uint32_t cardOffset, uint32_t length,
                   bool isRead) const;
    // A window's map and unmap: its address (and the shared window length, when given) set
    // from the driver's answer, 0 when the map failed; an unmap clears them whatever the driver
    // answered and sends nothing when the window is not mapped.
    bool MapWindow(uint8_t window, uint64_t& windowAddress, uint32_t* windowLength, const char* method);
    bool UnmapWindow(uint8_t window, uint64_t& windowAddress, uint32_t* windowLength, const char* method);
};

// The system's text for a Windows error, cut before its first ".\r"; empty
// when the system has none.
std::string QRX4WinErrorText(uint32_t errorCode);

#endif
