/*
 * Holds the whole state of one flash programming job: the loaded bitfile, the chip's layout, the
 * chosen block and the progress. SetBitFile takes the path and the target block and Program takes
 * neither, so SetBitFile has to come first. Program reports through a string, while the single
 * steps, which can also be called on their own, report through bool. The steps share the members
 * of this object, so one object serves one job at a time.
 */
#ifndef VYXQRX4_SRC_FIRMWARE_QRX4OVRAFLASHPROGRAM_H
#define VYXQRX4_SRC_FIRMWARE_QRX4OVRAFLASHPROGRAM_H

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>

#include "vyxqrx4/src/card/qrx4card.h"
#include "vyxqrx4/src/firmware/qrx4axispiflash.h"
#include "vyxqrx4/src/firmware/qrx4bitfile.h"
#include "vyxqrx4/src/firmware/qrx4flashprogress.h"
#include "vyxqrx4/src/vocab/qrx4bytebuffer.h"

// Writes a bitfile into the card's configuration flash through the flash
// registers, verifies it, protects the chip again and asks for a reload.
class CQRX4OvraFlashProgram : public CQRX4Card {
public:
    explicit CQRX4OvraFlashProgram(uint16_t deviceIndex);
    ~CQRX4OvraFlashProgram() override;

    virtual bool SetGlobalControlField(uint32_t value);

    bool SetBitFile(const std::string& path, std::ostream& messages, uint32_t flashBlock);
    // Empty on success, else what went wrong.
    std::string Program(bool fullVerify);
    bool SetBankSelect(int32_t bank);
    bool ResetIPMicrocontroller();
    void SetQuietMode();
    bool IdentifyFlash();
    // Programming flash can only turn 1 bits into 0, so a block has to be erased before WritePage
    // can put new data in it.
    bool EraseBlock(uint32_t block);
    // No word count is passed, so words must point at as much data as one page takes.
    bool WritePage(uint32_t offset, const uint32_t* words);
    bool VerifyBlock(uint32_t block, bool fullVerify);
    bool SelectBankForBlock(uint32_t block);
    uint32_t BlockBaseOffset(uint32_t block) const;
    uint32_t BlockSectorCount(uint32_t block) const;
    // False when the flash stays busy past the time limit.
    bool WaitForFlashIdle();

    // Null puts the shared default back, so fProgress never becomes null here. Only the pointer is
    // kept: the object behind it must outlive its use by this class.
    void SetProgress(CQRX4FlashProgress* progress) { fProgress = progress ? progress : &CQRX4FlashProgress::Default(); }
    void SetBusyTimeLimitMs(uint32_t ms) { fBusyLimitMs = ms; }
    uint32_t FlashBlock() const { return flashBlock; }
    uint32_t FlashID() const { return flashId; }
    uint32_t FlashSize() const { return flashSize; }
    uint32_t SectorSize() const { return sectorSize; }
    // Lent to the caller: the unique_ptr keeps ownership, and the result is null while it is
    // empty.
    CQRX4SpiFlash* SpiFlash() const { return spiFlash.get(); }

private:
    bool Command(uint32_t word);  // command, then the busy wait
    bool WriteEnable();
    bool WriteStatus(uint32_t value);
    bool BankMaySwitch();
    void SetProgressRegister(uint32_t reg, uint32_t value);
    void Report(uint32_t reg, uint32_t value);

    QRX4ByteBuffer bitfileBuffer;
    uint32_t bitfileLength = 0;
    QRX4BitfileHeaderParser headerParser;
    std::string bitfilePath;
    uint32_t flashSize = 0, bankSize = 0, sectorSize = 0;
    uint32_t mainBase = 0, failSafeBase = 0;
    uint32_t block5Base = 0, block6Base = 0, block7Base = 0, block3Base = 0, block4Base = 0;
    uint32_t mainSectorCount = 0, block3SectorCount = 0, block4SectorCount = 0, failSafeSectorCount = 0;
    uint32_t flashBlock = 0;
    uint32_t flashId = 0;
    bool quiet = false;
    uint32_t reservedSectors = 0;
    std::unique_ptr<CQRX4SpiFlash> spiFlash;
    bool extendedAddressCommands = false;

    CQRX4FlashProgress* fProgress = &CQRX4FlashProgress::Default();
    // In milliseconds, so 5 seconds unless SetBusyTimeLimitMs changes it.
    uint32_t fBusyLimitMs = 5000;
    uint32_t fState = 0, fSize = 0, fDone = 0;
    bool fFailed = false;  // a register access of this run failed
};

#endif
