#ifndef VYXQRX4_SRC_FIRMWARE_QRX4AXISPIFLASH_H
#define VYXQRX4_SRC_FIRMWARE_QRX4AXISPIFLASH_H

#include <cstdint>
#include <memory>
#include <vector>

#include "vyxqrx4/src/devices/qrx4deviceids.h"

class CQRX4Card;

// A card's serial flash: byte ranges, numbered regions, console progress.
class CQRX4SpiFlash {
public:
    virtual ~CQRX4SpiFlash();
    virtual bool Read(uint32_t address, std::vector<uint8_t>& bytes, uint32_t count) = 0;
    virtual bool Program(uint32_t address, const std::vector<uint8_t>& data, uint32_t count) = 0;
    virtual bool Erase(uint32_t address, uint32_t count) = 0;
    virtual bool Verify(uint32_t address, const std::vector<uint8_t>& data) = 0;
    virtual uint32_t Size(uint32_t region) const = 0;
    virtual uint32_t Offset(uint32_t region) const = 0;
    virtual void SetVerbosity(bool on) { verbose = on; }
    virtual bool GetVerbosity() const { return verbose; }

protected:
    bool verbose = false;
};

// The flash behind the AXI Quad SPI core of the newer cards, driven with
// 4-byte-address commands one FIFO byte per register access. Read, Program
// and Erase answer false when a register access failed or the flash stayed
// busy past the time limit.
class CQRX4AxiSpiFlash : public CQRX4SpiFlash {
public:
    CQRX4AxiSpiFlash(uint32_t deviceIndex, bool verbose);
    ~CQRX4AxiSpiFlash() override;

    bool Read(uint32_t address, std::vector<uint8_t>& bytes, uint32_t count) override;
    bool Program(uint32_t address, const std::vector<uint8_t>& data, uint32_t count) override;
    bool Erase(uint32_t address, uint32_t count) override;
    bool Verify(uint32_t address, const std::vector<uint8_t>& data) override;
    uint32_t Size(uint32_t region) const override;
    uint32_t Offset(uint32_t region) const override;

    static bool DeviceSupported(QRX4DeviceID id);
    bool ResetFifos();
    bool RunTransfer();
    bool SendCommand(const std::vector<uint8_t>& command, const std::vector<uint8_t>& data,
                     std::vector<uint8_t>& answer, uint32_t count);
    bool ReadDeviceId(uint8_t& manufacturer, uint8_t& memoryType, uint8_t& capacity, uint8_t& sectorArchitecture,
                      uint8_t& family);
    bool ReadStatus(uint8_t& status);
    bool WaitWhileBusy();

    uint32_t FlashSize() const { return flashSize; }
    uint32_t SectorSize() const { return sectorSize; }
    void SetBusyTimeLimitMs(uint32_t ms) { fBusyLimitMs = ms; }

private:
    bool Supported();
    bool WriteEnable();
    void Ignore();  // the board-ID read that comes before most core accesses
    bool Write(uint32_t reg, uint32_t value);
    void Progress(uint32_t state, uint32_t size, uint32_t done);
    void ShowPercent(const char* word, uint32_t done, uint32_t count, uint32_t& shown);

    uint32_t flashSize;
    uint32_t sectorSize;
    std::unique_ptr<CQRX4Card> card;
    uint32_t manufacturerId = 0;
    uint32_t regControl, regStatus, regTransmit, regReceive, regSlaveSelect;
    uint32_t fBusyLimitMs = 5000;
    bool fFailed = false;
};

// Whether the first data.size() bytes of readBack equal data; on a mismatch
// and with verbose, the console names the first and counts the others.
bool QRX4CompareFlashBytes(const std::vector<uint8_t>& data, const std::vector<uint8_t>& readBack, bool verbose);

#endif
