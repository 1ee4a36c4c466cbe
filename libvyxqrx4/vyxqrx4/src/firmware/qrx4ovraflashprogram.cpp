/*
 * Erases, programs and verifies firmware images in a card's SPI flash by writing opcodes,
 * addresses and data to its flash registers. SetBitFile loads and checks a file and must succeed
 * before Program, which erases the block, writes pages, compares them and writes the status
 * register again. IdentifyFlash supplies the sector sizes, block bases and sector counts the other
 * steps rely on. A block is addressed by a bank number plus an offset inside that bank. The steps
 * share fFailed, which records a failed register access and makes later commands fail until
 * Program clears it.
 */
#include "vyxqrx4/src/firmware/qrx4ovraflashprogram.h"

#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>

#include "vyxbase/vyxlog.h"
#include "vyxqrx4/src/devices/qrx4devicefeatures.h"
#include "vyxqrx4/src/vocab/qrx4registernumbers.h"
#include "vyxqrx4/src/vocab/qrx4virtualregisters.h"

VYX_LOG_FILE("qrx4ovraflashprogram");

namespace {

const uint32_t kBusyBit = 0x100;
const uint32_t kPageBytes = 256;
const uint32_t kBankBytes = 0x1000000;

const uint32_t kWriteEnable = 0x06;
const uint32_t kSectorErase = 0xD8;
const uint32_t kPageProgram = 0x02;
const uint32_t kFastRead = 0x0B;
const uint32_t kReadID = 0x9F;

// Sizes are in bytes. IdentifyFlash divides flashSize by sectorSize to get the sector count, so
// 0x4000000 / 0x10000 gives 1024 sectors.
struct Chip {
    uint32_t id, flashSize, sectorSize, reservedSectors;
    bool extended;
};
const Chip kChips[] = {
    {0x20BA20, 0x4000000, 0x10000, 4, true},  {0x9D6019, 0x4000000, 0x10000, 4, false},
    {0x010219, 0x2000000, 0x10000, 4, false}, {0x010220, 0x4000000, 0x40000, 1, false},
    {0x012018, 0x1000000, 0x10000, 4, false}, {0xC84018, 0x1000000, 0x10000, 4, false},
    {0xEF4018, 0x1000000, 0x10000, 4, false}, {0x202018, 0x1000000, 0x40000, 1, false},
    {0xC22018, 0x1000000, 0x40000, 1, false},
};

// The flush is needed because progress lines end in a carriage return, not a line feed, and could
// otherwise stay in the stream's buffer.
void Console(const std::string& text) {
    std::cout << text << std::flush;
}

}  // namespace

CQRX4OvraFlashProgram::CQRX4OvraFlashProgram(uint16_t deviceIndex) : CQRX4Card(deviceIndex) { IdentifyFlash(); }

CQRX4OvraFlashProgram::~CQRX4OvraFlashProgram() {}

// False has two causes: a failed register access, which also sets fFailed, and a busy time-out,
// which does not. Program uses that difference to choose its error text.
bool CQRX4OvraFlashProgram::Command(uint32_t word) {
    if (!WriteRegister(kRegMorloxFlashControlStatus, word))
        fFailed = true;
    return WaitForFlashIdle() && !fFailed;
}

bool CQRX4OvraFlashProgram::WriteEnable() { return Command(kWriteEnable); }

// The value must be in the data register before the command starts. The write enable comes first
// because SPI flash accepts a status write only while its write-enable latch is set.
bool CQRX4OvraFlashProgram::WriteStatus(uint32_t value) {
    if (!WriteEnable())
        return false;
    if (!WriteRegister(kRegMorloxFlashDIN, value))
        fFailed = true;
    return Command(extendedAddressCommands ? 0x10001 : 0x01);
}

// Polls the status until the busy bit drops. The status is read before the deadline is tested, so
// at least one poll happens even with a very small limit. The steady clock keeps changes of the
// system time from shortening or stretching the wait.
bool CQRX4OvraFlashProgram::WaitForFlashIdle() {
    uint32_t ignored = 0;
    ReadRegister(kRegBoardID, ignored);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(fBusyLimitMs);
    for (;;) {
        uint32_t status = 0;
        if (!ReadRegister(kRegMorloxFlashControlStatus, status)) {
            fFailed = true;
            return false;
        }
        if (!(status & kBusyBit))
            return true;
        if (std::chrono::steady_clock::now() > deadline)
            return false;
    }
}

// With the card closed or the ID unreadable, the value stays 0, which matches no table entry, so
// the result is false. Callers must check the result before using the layout.
bool CQRX4OvraFlashProgram::IdentifyFlash() {
    uint32_t value = 0;
    if (IsOpen()) {
        WriteRegister(kRegMorloxFlashControlStatus, kReadID);
        WaitForFlashIdle();
        if (!ReadRegister(kRegMorloxFlashDOUT, value))
            value = 0;
    }
    flashId = value & 0xFFFFFF;
    const Chip* chip = nullptr;
    for (const Chip& c : kChips)
        if (c.id == flashId)
            chip = &c;
    if (!chip) {
        flashSize = bankSize = sectorSize = 0;
        return false;
    }
    flashSize = chip->flashSize;
    sectorSize = chip->sectorSize;
    reservedSectors = chip->reservedSectors;
    if (chip->id == 0x20BA20)
        extendedAddressCommands = true;
    bankSize = kBankBytes;

    const QRX4DeviceID id = GetDeviceID();
    const uint32_t v = QRX4DeviceSPIFlashVersion(id);
    const uint32_t n = flashSize / sectorSize;
    // Places blocks 5, 6 and 7 two, three and four sectors below the end of a bank. With 64 KiB
    // sectors that is 0xFE0000, 0xFD0000 and 0xFC0000.
    auto upperBlocks = [&]() {
        block5Base = bankSize - 2 * sectorSize;
        block6Base = bankSize - 3 * sectorSize;
        block7Base = bankSize - 4 * sectorSize;
    };
    if (v == 2) {
        // Both images share one 16 MiB address range here. A 16 MiB chip with 64 KiB sectors has n
        // = 256: the main image takes 128 sectors up to 0x7FFFFF, and the fail-safe one takes 124
        // from 0x800000, ending at 0xFC0000.
        mainSectorCount = n / 2;
        failSafeSectorCount = n / 2 - reservedSectors;
        mainBase = 0;
        failSafeBase = 0x800000;
        block5Base = bankSize - 2 * sectorSize;
    } else if (v == 3 && flashId == 0x010220) {
        mainSectorCount = n / 4;
        failSafeSectorCount = n / 4 - 3;
        mainBase = failSafeBase = block3Base = block4Base = 0;
        block3SectorCount = block4SectorCount = n / 4;
        upperBlocks();
    } else if (v == 3) {
        mainSectorCount = n / 2;
        failSafeSectorCount = n / 2 - reservedSectors;
        mainBase = failSafeBase = 0;
        upperBlocks();
    } else if (v == 4) {
        // On a 64 MiB chip with 64 KiB sectors n is 1024, so a quarter is 256 sectors, exactly one
        // bank. The bases are therefore 0 and the bank number alone tells the images apart. The
        // fail-safe image stops after 252 sectors, at 0xFC0000, where block 7 begins.
        mainSectorCount = n / 4;
        failSafeSectorCount = n / 4 - 4;
        mainBase = failSafeBase = block3Base = block4Base = 0;
        block3SectorCount = block4SectorCount = n / 4;
        upperBlocks();
    } else if (v == 5 || v == 6) {
        // Half of a 64 MiB chip is 32 MiB, so each image spans two banks: main in 0 and 1,
        // fail-safe in 2 and 3. This is why the erase, program and verify loops change banks
        // midway.
        mainSectorCount = n / 2;
        failSafeSectorCount = n / 2 - reservedSectors;
        mainBase = failSafeBase = 0;
    } else {
        // For a 16 MiB chip with 64 KiB sectors this gives the main image 64 sectors from 0 and
        // the fail-safe image 63 sectors from 0xC00000, ending at 0xFF0000.
        mainSectorCount = n / 4;
        failSafeSectorCount = n / 4 - 1;
        mainBase = 0;
        failSafeBase = 0xC00000;
        block5Base = bankSize - 2 * sectorSize;
    }

    // Each successful identification destroys the previous object, so a pointer to it must not be
    // kept across calls that identify the chip again, such as SetBitFile.
    spiFlash.reset();
    if (id >= DEVICE_ID_EVIP_2022 && id <= DEVICE_ID_EVIP_2110_RGB12)
        spiFlash.reset(new CQRX4AxiSpiFlash(GetDeviceIndex(), !quiet));
    return true;
}

// Block 2 means choose by name: "_fs_" anywhere in the path, directories included, selects the
// fail-safe block 1, otherwise block 0. Failures after allocation release the buffer again, so
// Program then refuses to run.
bool CQRX4OvraFlashProgram::SetBitFile(const std::string& path, std::ostream& messages, uint32_t block) {
    bitfileBuffer.Deallocate();
    bitfileLength = 0;
    bitfilePath = path;
    if (block == 2) {
        flashBlock = path.find("_fs_") != std::string::npos ? 1 : 0;
    } else if (block == 0 || block == 1) {
        flashBlock = block;
    } else {
        messages << "Invalid flash block ID " << block;
        return false;
    }
    struct stat st;
    // Requiring a regular file rules out directories and devices, whose reported size says nothing
    // about how many bytes can be read.
    const bool sized = stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
    std::ifstream file(path, std::ios::binary);
    if (!sized || !file) {
        messages << "Cannot open bitfile '" << path << "'";
        return false;
    }
    // Keeps the later 32-bit sums, length + 512 and length + 256, from wrapping.
    if (uint64_t(st.st_size) > 0xFFFFFFFFull - 512 - kPageBytes) {
        messages << "Allocate " << uint64_t(st.st_size) + 512 << "-byte buffer failed";
        return false;
    }
    bitfileLength = uint32_t(st.st_size);
    if (!bitfileBuffer.Allocate(uint64_t(bitfileLength) + 512)) {
        messages << "Allocate " << bitfileLength + 512 << "-byte buffer failed";
        bitfileLength = 0;
        return false;
    }
    // Must precede the read, so that the bytes after the file stay 0xFF. That is the erased state
    // of flash, so programming this padding changes no cell. Program and VerifyBlock both read a
    // little past the file's end and depend on it.
    bitfileBuffer.Fill(0xFFFFFFFF);
    file.read(static_cast<char*>(bitfileBuffer.GetHostPointer()), std::streamsize(bitfileLength));
    const bool complete = uint64_t(file.gcount()) == bitfileLength;
    file.close();
    if (!complete) {
        messages << "Cannot open bitfile '" << path << "'";
        bitfileBuffer.Deallocate();
        return false;
    }
    if (!headerParser.ParseHeader(bitfileBuffer, messages)) {
        bitfileBuffer.Deallocate();
        return false;
    }
    if (!IdentifyFlash()) {
        messages << "Device not recognized";
        bitfileBuffer.Deallocate();
        return false;
    }
    // Written pages run into the next block, which for the main image is the
    // fail-safe one: a file that does not fit is refused before any erase.
    const uint64_t written = (uint64_t(bitfileLength) + kPageBytes) / kPageBytes * kPageBytes;
    const uint64_t room = uint64_t(BlockSectorCount(flashBlock)) * sectorSize;
    if (written > room) {
        messages << "Bitfile of " << bitfileLength << " bytes does not fit flash block " << flashBlock << " of "
                 << room << " bytes";
        bitfileBuffer.Deallocate();
        return false;
    }
    return true;
}

// Turns a progress register write into the state, size and done values of the callback. Setting
// the same state again keeps the done count. Callers send the state first, then the size, then the
// status values.
void CQRX4OvraFlashProgram::Report(uint32_t reg, uint32_t value) {
    if (reg == kVRegFlashState) {
        if (value != fState)
            fDone = 0;  // a new phase starts with nothing done
        fState = value;
    }
    else if (reg == kVRegFlashSize)
        fSize = value;
    else
        fDone = value;
    fProgress->Progress(fState, fDone, fSize);
}

// The write's result is ignored on purpose of flow: progress reporting does not stop a flash
// operation.
void CQRX4OvraFlashProgram::SetProgressRegister(uint32_t reg, uint32_t value) {
    WriteRegister(reg, value);
    Report(reg, value);
}

// True for the layouts whose images span two banks.
bool CQRX4OvraFlashProgram::BankMaySwitch() { return QRX4DeviceSPIFlashVersion(GetDeviceID()) >= 5; }

// Returns an empty string on success, otherwise the error text. The order is fixed: flash bits can
// only be cleared by programming, so the block is erased first, and the status is written back
// only after the contents compare equal.
std::string CQRX4OvraFlashProgram::Program(bool fullVerify) {
    if (!bitfileBuffer.IsAllocated())
        return "Bitfile not open";
    if (!IsOpen())
        return "Device not open";
    fFailed = false;
    const uint32_t block = flashBlock;
    const uint32_t base = BlockBaseOffset(block);
    // Maps a block number to the state reported while it is erased; -1 reports none.
    static const int32_t kErasePhase[] = {0, 2, -1, 6, 9};
    if (block < 5 && kErasePhase[block] >= 0)
        SetProgressRegister(kVRegFlashState, uint32_t(kErasePhase[block]));
    // EraseBlock finishes with bank 0 selected, so the block's bank has to be selected again
    // before the first page is written.
    const bool erased = EraseBlock(block);
    if (!erased || !SelectBankForBlock(block)) {
        SetBankSelect(0);
        return fFailed ? "Flash erase failed" : "Flash busy time-out";
    }

    // Rounds up and adds a whole padding page when the length is a multiple of 256: 1000 bytes
    // give 4 pages, 1024 bytes give 5.
    const uint32_t pages = (bitfileLength + kPageBytes) / kPageBytes;
    SetProgressRegister(kVRegFlashState, 3);
    SetProgressRegister(kVRegFlashSize, pages);
    uint32_t offset = base;
    uint32_t p = 0;
    for (; p < pages; ++p) {
        // Offsets advance by 256 and so meet the bank's end exactly. With 16 MiB banks and base 0
        // this happens at page 65536; writing continues at offset 0 of the image's second bank.
        if (BankMaySwitch() && offset == bankSize) {
            if (!SetBankSelect(block == 1 ? 3 : 1))
                break;
            offset = 0;
        }
        if (!WritePage(offset, static_cast<const uint32_t*>(bitfileBuffer.GetHostPointer(kPageBytes * p))))
            break;
        SetProgressRegister(kVRegFlashStatus, p);
        if (!quiet)
            Console("Program status: " + std::to_string(uint64_t(p) * 100 / pages) + "%  \r");
        offset += kPageBytes;
    }
    if (fFailed || p != pages) {
        // Saved before the bank is reset, because that reset can itself set fFailed and turn a
        // time-out into a reported programming failure.
        const bool failed = fFailed;
        SetBankSelect(0);
        return failed ? "Flash program failed" : "Flash busy time-out";
    }
    if (!quiet)
        std::cout << "Program status: 100%\t\t\t\t   " << std::endl;
    SetBankSelect(0);

    if (!VerifyBlock(block, fullVerify)) {
        SetBankSelect(0);
        return "Program Didn't Verify";
    }
    const bool protectedAgain = WriteStatus(0x1C) && WriteStatus(0x9C);
    SetBankSelect(0);
    if (!protectedAgain)
        return "Flash protect failed";
    SetForceReload(true);
    return std::string();
}

// Erases all sectors of the block, not just those the bitfile will occupy, and leaves bank 0
// selected on success.
bool CQRX4OvraFlashProgram::EraseBlock(uint32_t block) {
    if (!IsOpen())
        return false;
    // Erasing with the wrong bank selected would hit another image.
    if (!SelectBankForBlock(block) && block != 2 && block <= 7)
        return false;
    if (!WriteStatus(0))
        return false;
    const uint32_t count = BlockSectorCount(block);
    SetProgressRegister(kVRegFlashSize, count);
    const uint32_t base = BlockBaseOffset(block);
    bool switched = false;
    for (uint32_t i = 0; i < count; ++i) {
        // With 64 KiB sectors the switch comes at i = 256. From then on the offset counts from the
        // new bank's start, so i = 257 erases at 0x10000. The product is 64-bit to avoid wrapping.
        if (BankMaySwitch() && uint64_t(i) * sectorSize == bankSize) {
            if (!SetBankSelect(block == 1 ? 3 : 1))
                return false;
            switched = true;
        }
        const uint32_t offset = switched ? (i - bankSize / sectorSize) * sectorSize : base + i * sectorSize;
        if (!WriteRegister(kRegMorloxFlashAddress, offset))
            fFailed = true;
        // The chip clears its write-enable latch after an erase, so it has to be set again for
        // each sector.
        if (!WriteEnable() || !Command(kSectorErase))
            return false;
        SetProgressRegister(kVRegFlashStatus, i);
        if (!quiet)
            Console("Erase status: " + std::to_string(uint64_t(i) * 100 / count) + "%\r");
    }
    // The loop ends by reporting count - 1; this brings the progress to its full size.
    SetProgressRegister(kVRegFlashStatus, count);
    if (!quiet)
        std::cout << "Erase status: 100%\t\t\t\t" << std::endl;
    SetBankSelect(0);
    return !fFailed;
}

// Feeds 64 words into the data register, then sets the address and starts the write. The offset is
// relative to the selected bank and must be a multiple of 256, since a page program wraps inside
// its page.
bool CQRX4OvraFlashProgram::WritePage(uint32_t offset, const uint32_t* words) {
    if (!WriteEnable())
        return false;
    for (uint32_t i = 0; i < kPageBytes / 4; ++i)
        if (!WriteRegister(kRegMorloxFlashDIN, words[i]))
            fFailed = true;
    if (!WriteRegister(kRegMorloxFlashAddress, offset))
        fFailed = true;
    return Command(kPageProgram);
}

// A full verify compares every word; otherwise only the first word of each 256-byte page is read,
// which is faster but leaves the other 63 unchecked. One mismatch is enough to fail; the second
// ends the loop early.
bool CQRX4OvraFlashProgram::VerifyBlock(uint32_t block, bool fullVerify) {
    const uint32_t base = BlockBaseOffset(block);
    // Covers a partial last word, or one padding word when the length divides by 4: 1000 bytes
    // give 251 words, the last being 0xFFFFFFFF.
    const uint32_t words = (bitfileLength + 4) / 4;
    const uint32_t v = QRX4DeviceSPIFlashVersion(GetDeviceID());
    SetBankSelect(block == 1 ? (v < 5 ? 1 : 2) : 0);
    SetProgressRegister(kVRegFlashState, 4);
    SetProgressRegister(kVRegFlashSize, words);
    // The start value 999 lies outside the percent range, so the first 0% is printed.
    uint32_t i = 0, offset = base, errors = 0, shown = 999, percent = 0;
    const uint32_t* expected = static_cast<const uint32_t*>(bitfileBuffer.GetHostPointer());
    while (i < words) {
        if (BankMaySwitch() && offset == bankSize) {
            SetBankSelect(block == 1 ? 3 : 1);
            offset = 0;
        }
        uint32_t read = 0;
        const bool ok = WriteRegister(kRegMorloxFlashAddress, offset) &&
                        WriteRegister(kRegMorloxFlashControlStatus, kFastRead) && WaitForFlashIdle() &&
                        ReadRegister(kRegMorloxFlashDOUT, read);
        if (!ok || read != expected[i]) {
            char line[64];
            std::snprintf(line, sizeof line, "Error %u E(%08X),R(%08X)", i, expected[i], read);
            VYX_LOG_ECHO(Firmware, Error, line);
            if (++errors == 2)
                break;
        }
        SetProgressRegister(kVRegFlashStatus, i);
        percent = uint32_t(uint64_t(i) * 100 / words);
        if (!quiet && percent != shown) {
            Console("Program verify: " + std::to_string(percent) + "%\r");
            shown = percent;
        }
        if (fullVerify) {
            i += 1;
            offset += 4;
        } else {
            i += 64;
            offset += kPageBytes;
        }
    }
    SetBankSelect(0);
    if (errors) {
        if (!quiet)
            std::cout << "Program verify failed: " << percent << "%" << std::endl;
        return false;
    }
    if (!quiet)
        std::cout << "Program verify: 100%\t\t\t\t\t " << std::endl;
    return true;
}

// Devices before version 3 have no bank to select, so the call succeeds without touching the
// flash. Otherwise the bank number travels through the address register, which means callers must
// set their own address afterwards.
bool CQRX4OvraFlashProgram::SetBankSelect(int32_t bank) {
    if (!QRX4DeviceSPIFlashIsV3OrLater(GetDeviceID()))
        return true;
    if (bank < 0 || bank > 3)
        return false;
    if (!WriteEnable())
        return false;
    if (!WriteRegister(kRegMorloxFlashAddress, uint32_t(bank)))
        fFailed = true;
    // The first command applies the bank; the second fetches the current one for the debug log.
    // The value read back is not compared with the request.
    if (!Command(extendedAddressCommands ? 0xC5 : 0x17) || !Command(extendedAddressCommands ? 0xC8 : 0x16))
        return false;
    uint32_t selected = 0;
    ReadRegister(kRegMorloxFlashDOUT, selected);
    VYX_LOG(Firmware, Debug, "CQRX4OvraFlashProgram::SetBankSelect: selected bank: " + std::to_string(selected & 0xF));
    return true;
}

// The fail-safe image starts in bank 1 while an image fits one bank, and in bank 2 from version 5
// on, where the main image also occupies bank 1.
bool CQRX4OvraFlashProgram::SelectBankForBlock(uint32_t block) {
    switch (block) {
    case 0:
        return SetBankSelect(0);
    case 1:
        return SetBankSelect(QRX4DeviceSPIFlashVersion(GetDeviceID()) < 5 ? 1 : 2);
    case 3:
        return SetBankSelect(2);
    case 4:
        return SetBankSelect(3);
    case 5:
    case 6:
    case 7:
        return SetBankSelect(1);
    default:
        return false;
    }
}

// The offset is relative to the bank SelectBankForBlock chooses, so several blocks can share base
// 0.
uint32_t CQRX4OvraFlashProgram::BlockBaseOffset(uint32_t block) const {
    switch (block) {
    case 1:
        return failSafeBase;
    case 3:
        return block3Base;
    case 4:
        return block4Base;
    case 5:
        return block5Base;
    case 6:
        return block6Base;
    case 7:
        return block7Base;
    default:
        return mainBase;
    }
}

uint32_t CQRX4OvraFlashProgram::BlockSectorCount(uint32_t block) const {
    switch (block) {
    case 1:
        return failSafeSectorCount;
    case 3:
        return block3SectorCount;
    case 4:
        return block4SectorCount;
    case 5:
    case 6:
    case 7:
        return 1;
    default:
        return mainSectorCount;
    }
}

bool CQRX4OvraFlashProgram::ResetIPMicrocontroller() {
    if (!IsIPDevice())
        return false;
    const QRX4DeviceID id = GetDeviceID();
    uint32_t value = 0;
    if (id >= DEVICE_ID_EVIP_2022 && id <= DEVICE_ID_EVIP_2110_RGB12)
        value = 2;
    else if (id == DEVICE_ID_OVRAIP_2022 || id == DEVICE_ID_OVRAIP_2110 || id == DEVICE_ID_OVRAIP_2110_RGB12)
        value = 1;
    else
        return false;
    // The family value must be written before the reset is triggered; if that write fails, no
    // reset is requested.
    return WriteRegister(kRegMcuResetFamily, value) && WriteRegister(kRegMcuReset, 1);
}

// The flag covers objects IdentifyFlash creates later; the one that already exists has to be told
// directly.
void CQRX4OvraFlashProgram::SetQuietMode() {
    quiet = true;
    if (spiFlash)
        spiFlash->SetVerbosity(false);
}

bool CQRX4OvraFlashProgram::SetGlobalControlField(uint32_t value) {
    if (!IsOpen() || !IdentifyFlash())
        return false;
    // Mask 0x30000 with shift 16 covers bits 16 and 17, so the field has room for values 0 to 3.
    return WriteRegister(kRegGlobalControl, value, 0x30000, 16);
}
