/*
 * Reads, programs, erases and verifies a serial flash chip through an AXI SPI controller, reached
 * by card registers. These operations are built on SendCommand, which fills the transmit FIFO,
 * lets RunTransfer clock it out and, for reads, drains the receive FIFO. Failures along the way
 * gather in fFailed, which Read, Program and Erase clear at the start and report at the end. A
 * program or erase command needs WriteEnable before it and WaitWhileBusy after it. Progress goes
 * to virtual registers and, when verbose, to the console.
 */
#include "vyxqrx4/src/firmware/qrx4axispiflash.h"

#include <chrono>
#include <cstdio>
#include <iostream>
#include <string>

#include "vyxqrx4/src/card/qrx4card.h"
#include "vyxqrx4/src/vocab/qrx4registernumbers.h"
#include "vyxqrx4/src/vocab/qrx4virtualregisters.h"

namespace {

const uint32_t kFifoReset = 0x1E6;
const uint32_t kInhibit = 0x100;
const uint32_t kFifoPolls = 1000;
const uint32_t kChunk = 128;
const uint32_t kPhaseSplit = 0x100000;

// The address follows the opcode, most significant byte first: 0x01F40000 is sent as 01 F4 00 00.
std::vector<uint8_t> WithAddress(uint8_t opcode, uint32_t address) {
    return {opcode, uint8_t(address >> 24), uint8_t(address >> 16), uint8_t(address >> 8), uint8_t(address)};
}

}  // namespace

CQRX4SpiFlash::~CQRX4SpiFlash() {}

CQRX4AxiSpiFlash::CQRX4AxiSpiFlash(uint32_t deviceIndex, bool verboseOn)
    : flashSize(0), sectorSize(0), card(new CQRX4Card(uint16_t(deviceIndex))) {
    verbose = verboseOn;
    regControl = kRegAxiSpiControl;
    regStatus = kRegAxiSpiStatus;
    regTransmit = kRegAxiSpiTransmit;
    regReceive = kRegAxiSpiReceive;
    regSlaveSelect = kRegAxiSpiSelect;
    if (Supported()) {
        card->WriteRegister(regSlaveSelect, 0);
        ResetFifos();
    }
    // If the id cannot be read, flashSize and sectorSize stay 0, and Erase then sends a single
    // erase command.
    uint8_t manufacturer = 0, type = 0, capacity = 0, arch = 0, family = 0;
    if (ReadDeviceId(manufacturer, type, capacity, arch, family)) {
        // Code 0x19 gives 0x2000000 bytes (32 MiB). An unlisted code gives 0, which Size then
        // returns for region 6.
        flashSize = capacity == 0x18 ? 0x1000000 : capacity == 0x19 ? 0x2000000 : capacity == 0x20 ? 0x4000000 : 0;
        // Only the low two bits count: 1 means 64 KiB sectors, 0 means 64 or 256 KiB depending on
        // the manufacturer, and 2 or 3 leave the size unknown.
        switch (arch & 3) {
        case 1:
            sectorSize = 0x10000;
            break;
        case 0:
            sectorSize = manufacturer == 0x20 ? 0x10000 : 0x40000;
            break;
        default:
            sectorSize = 0;
            break;
        }
        manufacturerId = manufacturer;
    }
}

CQRX4AxiSpiFlash::~CQRX4AxiSpiFlash() {}

bool CQRX4AxiSpiFlash::DeviceSupported(QRX4DeviceID id) {
    return (id >= DEVICE_ID_EVIP_2022 && id <= DEVICE_ID_EVIP_2110_RGB12) || id == DEVICE_ID_OVRAXM ||
           id == DEVICE_ID_OVRAX;
}

bool CQRX4AxiSpiFlash::Supported() { return card->IsOpen() && DeviceSupported(card->GetDeviceID()); }

// The value and the success of this read are both dropped, so it does not affect fFailed.
void CQRX4AxiSpiFlash::Ignore() {
    uint32_t ignored = 0;
    card->ReadRegister(kRegBoardID, ignored);
}

// Failure is recorded in fFailed, so a long sequence can ignore the single results and check once
// at the end.
bool CQRX4AxiSpiFlash::Write(uint32_t reg, uint32_t value) {
    if (card->WriteRegister(reg, value))
        return true;
    fFailed = true;
    return false;
}

bool CQRX4AxiSpiFlash::ResetFifos() { return Supported() && Write(regControl, kFifoReset); }

// Selects the chip, lifts the inhibit bit so the queued bytes go out, waits for the transmit FIFO
// to empty, then deselects and inhibits again. Since fFailed is not cleared here, an earlier
// failure in the same operation also makes this return false.
bool CQRX4AxiSpiFlash::RunTransfer() {
    Ignore();
    Write(regSlaveSelect, 0);
    Ignore();
    uint32_t control = 0;
    if (!card->ReadRegister(regControl, control))
        fFailed = true;
    Ignore();
    Write(regControl, control & ~kInhibit);
    bool empty = false;
    for (uint32_t i = 0; i < kFifoPolls && !empty; ++i) {
        uint32_t bit = 0;
        // Mask and shift reduce status bit 2 to 0 or 1. A failed read counts as not empty yet and
        // uses up one poll.
        empty = card->ReadRegister(regStatus, bit, 0x4, 2) && bit == 1;
    }
    if (!empty)
        fFailed = true;
    // Reached after a timeout too, so the closing steps are still attempted.
    Ignore();
    Write(regSlaveSelect, 1);
    Ignore();
    if (!card->ReadRegister(regControl, control))
        fFailed = true;
    Ignore();
    Write(regControl, control | kInhibit);
    return !fFailed;
}

// Takes one of three paths: command alone, command with data, or command with a reply. Reply bytes
// are appended to answer without clearing it, which Read relies on to collect its chunks.
bool CQRX4AxiSpiFlash::SendCommand(const std::vector<uint8_t>& command, const std::vector<uint8_t>& data,
                                   std::vector<uint8_t>& answer, uint32_t count) {
    if (command.empty())
        return false;
    Ignore();
    ResetFifos();
    for (uint8_t b : command) {
        Ignore();
        Write(regTransmit, b);
    }
    // SPI receives a byte for each byte it sends, so the bytes that arrive during the command must
    // be skipped. Opcode 0x0C has one dummy byte more.
    const uint32_t lead = uint32_t(command.size()) + (command[0] == 0x0C ? 1 : 0);
    // These opcodes are complete with their address; no data or reply follows.
    if (command[0] == 0x21 || command[0] == 0xDC)
        return RunTransfer();
    if (!data.empty()) {
        const size_t n = std::min<size_t>(count, data.size());
        for (size_t i = 0; i < n; ++i) {
            Ignore();
            Write(regTransmit, data[i]);
        }
        return RunTransfer();
    }
    // The zeros only keep the clock running while the chip replies. The extra one covers the dummy
    // byte of 0x0C.
    for (uint32_t i = 0; i < count + 1; ++i) {
        Ignore();
        Write(regTransmit, 0);
    }
    // The outcome stays in fFailed; this path returns true either way.
    RunTransfer();
    Ignore();
    for (uint32_t j = 0; j < kFifoPolls; ++j) {
        Ignore();
        uint32_t byte = 0;
        if (!card->ReadRegister(regReceive, byte))
            fFailed = true;
        // For a 128-byte read with 0x0C, lead is 6 and 5 + 129 = 134 bytes arrive, so positions 6
        // to 133 are kept, exactly 128.
        if (j >= lead && j <= lead + count)
            answer.push_back(uint8_t(byte));
        uint32_t empty = 0;
        // Status bit 0 set means the receive FIFO is drained.
        if (card->ReadRegister(regStatus, empty, 0x1) && empty == 1)
            break;
    }
    return true;
}

bool CQRX4AxiSpiFlash::ReadDeviceId(uint8_t& manufacturer, uint8_t& memoryType, uint8_t& capacity,
                                    uint8_t& sectorArchitecture, uint8_t& family) {
    std::vector<uint8_t> answer;
    // Asking for 6 yields up to 7 bytes, as the extra zero is clocked here too. At least 6 are
    // needed because answer[5] is read below.
    if (!SendCommand({0x9F}, {}, answer, 6) || answer.size() <= 5)
        return false;
    manufacturer = answer[0];
    memoryType = answer[1];
    capacity = answer[2];
    sectorArchitecture = answer[4];
    family = answer[5];
    return true;
}

bool CQRX4AxiSpiFlash::ReadStatus(uint8_t& status) {
    std::vector<uint8_t> answer;
    if (!SendCommand({0x05}, {}, answer, 1))
        return false;
    if (!answer.empty())
        status = answer[0];
    return true;
}

bool CQRX4AxiSpiFlash::WaitWhileBusy() {
    // A steady clock keeps the limit unaffected by changes to the system time.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(fBusyLimitMs);
    for (;;) {
        uint8_t status = 0;
        ReadStatus(status);
        // Bit 0 of the status byte is set while the chip is still programming or erasing.
        if (!(status & 1))
            return true;
        if (std::chrono::steady_clock::now() > deadline) {
            fFailed = true;
            return false;
        }
    }
}

// Flash chips drop the write enable once a program or erase completes, so the loops in Program and
// Erase send it again for each command.
bool CQRX4AxiSpiFlash::WriteEnable() {
    Ignore();
    ResetFifos();
    Ignore();
    Write(regTransmit, 0x06);
    return RunTransfer();
}

void CQRX4AxiSpiFlash::Progress(uint32_t state, uint32_t size, uint32_t done) {
    card->WriteRegister(kVRegFlashState, state);
    // 0xFFFFFFFF means the size stays as it is; the loops pass it to update the done count alone.
    if (size != 0xFFFFFFFF)
        card->WriteRegister(kVRegFlashSize, size);
    card->WriteRegister(kVRegFlashStatus, done);
}

void CQRX4AxiSpiFlash::ShowPercent(const char* word, uint32_t done, uint32_t count, uint32_t& shown) {
    if (!verbose || count == 0)
        return;
    // The product is taken in 64 bits because done * 100 would wrap 32 bits above 42,949,672
    // bytes.
    const uint32_t percent = uint32_t(uint64_t(done) * 100 / count);
    if (percent != shown) {
        std::cout << word << " status: " << percent << "%\t  \r" << std::flush;
        shown = percent;
    }
}

bool CQRX4AxiSpiFlash::Read(uint32_t address, std::vector<uint8_t>& bytes, uint32_t count) {
    fFailed = false;
    const uint32_t phase = address < kPhaseSplit ? 8 : 11;
    Progress(phase, count, 0);
    uint32_t done = 0, shown = 0;
    while (done < count) {
        // The last chunk may be shorter: 300 bytes are read as 128, 128 and 44.
        const uint32_t n = std::min(kChunk, count - done);
        std::vector<uint8_t> cmd = WithAddress(0x0C, address);
        const size_t before = bytes.size();
        SendCommand(cmd, {}, bytes, n);
        // A short reply marks the whole read as failed, but the loop goes on to the end.
        if (bytes.size() != before + n)
            fFailed = true;
        WaitWhileBusy();
        done += n;
        ShowPercent("Verify", done, count, shown);
        Progress(phase, 0xFFFFFFFF, done);
        address += kChunk;
    }
    if (verbose)
        std::cout << "Verify status: 100%\t  " << std::endl;
    return !fFailed;
}

bool CQRX4AxiSpiFlash::Program(uint32_t address, const std::vector<uint8_t>& data, uint32_t count) {
    fFailed = false;
    const uint32_t phase = address < kPhaseSplit ? 7 : 10;
    // Capped so that the chunk iterators below stay inside data.
    count = std::min<uint32_t>(count, uint32_t(data.size()));
    Progress(phase, count, 0);
    uint32_t done = 0, shown = 0;
    for (uint32_t f = 0; f * kChunk < count; ++f) {
        const std::vector<uint8_t> chunk(data.begin() + f * kChunk, data.begin() + std::min(f * kChunk + kChunk, count));
        WriteEnable();
        std::vector<uint8_t> none;
        SendCommand(WithAddress(0x12, address), chunk, none, uint32_t(chunk.size()));
        WaitWhileBusy();
        Ignore();
        ResetFifos();
        Ignore();
        address += kChunk;
        done += uint32_t(chunk.size());
        ShowPercent("Program", done, count, shown);
        Progress(phase, 0xFFFFFFFF, done);
    }
    if (verbose)
        std::cout << "Program status: 100%\t  " << std::endl;
    return !fFailed;
}

bool CQRX4AxiSpiFlash::Erase(uint32_t address, uint32_t count) {
    fFailed = false;
    const uint32_t phase = address < kPhaseSplit ? 6 : 9;
    uint32_t first = 0, last = 0;
    if (sectorSize) {
        first = address / sectorSize;
        // This is the sector of the last byte, hence the minus 1. With 64 KiB sectors, address
        // 0x100000 and count 0x20001 give first 16 and last 18, so three sectors are erased.
        last = uint32_t((uint64_t(address) + count - (count ? 1 : 0)) / sectorSize);
    }
    std::vector<uint8_t> none;
    WriteEnable();
    // The first sector is erased by the given address; the loop below uses sector starts.
    SendCommand(WithAddress(0xDC, address), {}, none, 0);
    WaitWhileBusy();
    if (last > first) {
        // Progress counts the sectors after the first, 2 in the example above.
        Progress(phase, last - first, 0);
        uint32_t shown = 0;
        for (uint32_t s = first + 1; s <= last; ++s) {
            WriteEnable();
            SendCommand(WithAddress(0xDC, s * sectorSize), {}, none, 0);
            WaitWhileBusy();
            Ignore();
            ResetFifos();
            Ignore();
            ShowPercent("Erase", s - first, last - first, shown);
            Progress(phase, 0xFFFFFFFF, s - first);
        }
        if (verbose)
            std::cout << "Erase status: 100%\t  " << std::endl;
    }
    return !fFailed;
}

bool CQRX4AxiSpiFlash::Verify(uint32_t address, const std::vector<uint8_t>& data) {
    std::vector<uint8_t> readBack;
    // A short read needs no check here, since the comparison treats missing bytes as mismatches.
    Read(address, readBack, uint32_t(data.size()));
    return QRX4CompareFlashBytes(data, readBack, verbose);
}

// Region 6 spans the whole flash, with offset 0 and size flashSize. An unknown region gives
// 0xFFFFFFFF here and 0 from Size.
uint32_t CQRX4AxiSpiFlash::Offset(uint32_t region) const {
    static const uint32_t kOffsets[] = {0, 0x100000, 0x1F00000, 0x1F40000, 0x1F80000, 0x1FC0000, 0};
    return region < 7 ? kOffsets[region] : 0xFFFFFFFF;
}

uint32_t CQRX4AxiSpiFlash::Size(uint32_t region) const {
    static const uint32_t kSizes[] = {0x80000, 0xC00000, 0x40000, 0x40000, 0x40000, 0x40000};
    return region < 6 ? kSizes[region] : region == 6 ? flashSize : 0;
}

bool QRX4CompareFlashBytes(const std::vector<uint8_t>& data, const std::vector<uint8_t>& readBack, bool verbose) {
    size_t index = 0;
    while (index < data.size() && index < readBack.size() && data[index] == readBack[index])
        ++index;
    // Surplus bytes in readBack are ignored, and empty data passes.
    if (index == data.size())
        return true;
    if (!verbose)
        return false;
    size_t others = 0;
    // Bytes that were not read back count as mismatches: with 10 written and 6 matching bytes
    // returned, index is 6 and others is 3.
    for (size_t i = index + 1; i < data.size(); ++i)
        if (i >= readBack.size() || data[i] != readBack[i])
            ++others;
    char bytes[64];
    // A missing byte is shown as 0x00.
    std::snprintf(bytes, sizeof bytes, "0x%02x, byte read back from device is: 0x%02x", data[index],
                  index < readBack.size() ? readBack[index] : 0);
    std::cout << "Verifying write of: " << data.size() << " bytes, failed at byte index: " << index
              << ", byte written to device should be: " << bytes << ".\n"
              << "There are " << others << " other mismatches after this." << std::endl;
    return false;
}
