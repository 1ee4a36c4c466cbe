#ifndef VYXQRX4_SRC_LINUX_SIM_QRX4SIMFLASH_H
#define VYXQRX4_SRC_LINUX_SIM_QRX4SIMFLASH_H

#include <cstdint>
#include <vector>

#include "vyxqrx4/src/linux/sim/qrx4simregisters.h"

class QRX4SimCard;

// The card's serial configuration flash, in two forms: the main flash behind
// registers 58 to 61 (a command word, an address or bank number, staged data
// words, an answer word) and, on the newer cards, a flash behind an AXI Quad
// SPI core whose FIFOs the host fills and drains byte by byte.
//
// Both keep NOR rules: an erase leaves 0xFF, a program can only clear bits,
// erase, program and status writes need the write-enable latch (taken by
// the command), and so do bank writes on the extended-address chip (the
// others' bank register is volatile and takes none), a busy flash takes no
// command, and the block-protect bits
// of the status register stop erase and program. A command that breaks a
// rule changes nothing, is counted in kRegRefused and its register write
// fails.
//
// A card simulates a flash only when its chip identification register is
// set (configuration "registers" or the control tool's poke); otherwise the
// registers are plain storage. The flash contents live in the process that
// drives the card.
namespace QRX4SimFlash {

const uint32_t kBusyPolls = 3;  // status reads before a command finishes
const uint32_t kFifoBytes = 256;

bool IsFlashRegister(QRX4SimCard& card, uint32_t reg);
// reg must be a flash register; 0 or the Windows error the driver answers.
uint32_t Read(QRX4SimCard& card, uint32_t reg, uint32_t& outValue);
uint32_t Write(QRX4SimCard& card, uint32_t reg, uint32_t value);

// One finished AXI transaction: its opcode, address and data byte count.
struct AxiTransaction {
    uint8_t opcode;
    uint32_t address;
    uint32_t bytes;
};
std::vector<AxiTransaction> AxiTransactions(QRX4SimCard& card);

// The contents, as the host would see them (unwritten bytes read 0xFF).
std::vector<uint8_t> Contents(QRX4SimCard& card, bool axi, uint32_t address, uint32_t count);
// Programs bytes as a factory would, erased or not.
void Load(QRX4SimCard& card, bool axi, uint32_t address, const std::vector<uint8_t>& bytes);

}  // namespace QRX4SimFlash

#endif
