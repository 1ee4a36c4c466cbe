#ifndef VYXQRX4_SRC_WIN_QRX4WINDRIVERINTERFACE_H
#define VYXQRX4_SRC_WIN_QRX4WINDRIVERINTERFACE_H

#include <cstdint>
#include <string>
#include <vector>

#include "vyxqrx4/src/driver/qrx4driverinterface.h"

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
    virtual bool SetAudioPlaybackMode(uint32_t mode);
    // The value is written only when the read succeeds.
    virtual bool GetAudioPlaybackMode(uint32_t* outMode);
    bool RestoreHardwareProcAmpRegisters() override;

    bool OpenLocalPhysical(uint16_t deviceIndex) override;
    bool CloseLocalPhysical() override;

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

    // "0x<address lower-case>::<method>: <text>" under the driver-interface unit.
    void Report(int severity, const char* method, const std::string& text, int line) const;
};

// The system's text for a Windows error, cut before its first ".\r"; empty
// when the system has none.
std::string QRX4WinErrorText(uint32_t errorCode);

#endif
