#ifndef VYXQRX4_SRC_LINUX_SIM_QRX4SIMSTATE_H
#define VYXQRX4_SRC_LINUX_SIM_QRX4SIMSTATE_H

#include <pthread.h>

#include <cstdint>

#include "vyxqrx4/src/linux/sim/qrx4simmcustate.h"

// Layout of the simulated cards' state in the shared mapping. Every process
// that maps the same file (the program, tests, qrx4sim-ctl) sees these records,
// so they hold plain values only: no pointers, no C++ objects. Bump
// kQRX4SimLayoutVersion whenever a field moves.

static const uint32_t kQRX4SimMagic = 0x4D495351;  // "QSIM" in memory order
static const uint32_t kQRX4SimLayoutVersion = 7;
static const uint32_t kQRX4SimMaxCards = 4;
static const uint32_t kQRX4SimRegSlots = 8192;     // power of two: open addressing
static const uint32_t kQRX4SimBankedSlots = 2048;  // power of two
static const uint32_t kQRX4SimMaxBankBlocks = 8;
static const uint32_t kQRX4SimVDataSlots = 16;
static const uint32_t kQRX4SimVDataBytes = 1024;
static const uint32_t kQRX4SimFifoWords = 2048;    // a 1024-word reply frame and more
static const uint32_t kQRX4SimLogEntries = 256;
static const uint32_t kQRX4SimLogBytes = 1136;     // the largest fixed request
static const uint32_t kQRX4SimLogAuxBytes = 256;
static const uint32_t kQRX4SimSdpSlots = 16;
static const uint32_t kQRX4SimSdpBytes = 4096;
static const uint32_t kQRX4SimMaxFaultItems = 8;
static const uint32_t kQRX4SimInterruptTypes = 41;
static const uint32_t kQRX4SimLut12Pages = 3;       // blue 1, green 2, red 3
static const uint32_t kQRX4SimLut12Words = 2048;    // registers 14336-16383

struct QRX4SimRegSlot {
    uint32_t used;
    uint32_t reg;
    uint32_t value;
};

// A register of a banked block, stored under the bank value it was reached with.
struct QRX4SimBankedSlot {
    uint32_t used;
    uint32_t reg;
    uint32_t bank;
    uint32_t value;
};

// Registers [base, base + span) are banked by the value of register base + 2;
// base + 1 (status) and base + 2 (the bank register) themselves are not.
struct QRX4SimBankBlock {
    uint32_t base;
    uint32_t span;
};

struct QRX4SimVDataSlot {
    uint32_t used;
    uint32_t tag;
    uint32_t size;
    uint8_t bytes[kQRX4SimVDataBytes];
};

struct QRX4SimFifo {
    uint32_t head;  // next word to pop
    uint32_t count;
    uint32_t words[kQRX4SimFifoWords];
};

struct QRX4SimLogEntry {
    uint64_t seq;       // 1-based; 0 = empty slot
    uint64_t timeMs;    // CLOCK_REALTIME
    uint32_t code;      // control code
    uint32_t inLength;
    uint32_t outLength;
    uint32_t result;    // 1 carried out, 0 refused
    uint32_t error;     // Windows error code when refused
    uint32_t copied;    // bytes of input kept in data
    uint32_t auxCopied; // bytes of embedded buffers kept in aux
    uint32_t pid;
    uint8_t data[kQRX4SimLogBytes];
    uint8_t aux[kQRX4SimLogAuxBytes];
};

struct QRX4SimSdpSlot {
    uint32_t used;
    uint32_t length;
    char name[64];
    char text[kQRX4SimSdpBytes];
};

struct QRX4SimFaults {
    uint32_t refusedCodes;   // bit n: refuse control code 0x221800 + 4n
    uint32_t refusedCodeError;
    uint32_t refusedTypeCount;
    uint32_t refusedTypes[kQRX4SimMaxFaultItems];  // record types, four-character codes
    uint32_t failReadCount;
    uint32_t failReadRegs[kQRX4SimMaxFaultItems];
    uint32_t failWriteCount;
    uint32_t failWriteRegs[kQRX4SimMaxFaultItems];
    uint32_t lockHeldByOther;  // the mailbox lock is taken by someone else
    uint32_t fifoStall;        // the transmit FIFO reports full and takes nothing
    uint32_t agentRunning;     // heartbeat kVRegAgentCheck advances every 500 ms
    uint32_t shortAnswerCodes; // bit n: control code 0x221800 + 4n reports shortAnswerBytes returned
    uint32_t shortAnswerBytes;
    uint32_t busyStuckBlocks;  // bit b: bank block b reports busy on every status read
    // One register whose writes are taken failLaterTaken more times, then refused.
    uint32_t failLaterOn;
    uint32_t failLaterReg;
    uint32_t failLaterTaken;
    // Writes of hangWriteReg are taken, and answered hangWriteMs late (0: off), as by a driver
    // call that does not come back; a write under way is answered once the fault changes.
    uint32_t hangWriteReg;
    uint32_t hangWriteMs;
    // Reads of hangReadReg, by any request that reads it, likewise: read when asked, so they answer
    // the value the card held then.
    uint32_t hangReadReg;
    uint32_t hangReadMs;
};

struct QRX4SimCardState {
    pthread_mutex_t mutex;  // robust, process-shared: guards everything below
    uint32_t deviceId;
    uint32_t driverVersion;
    char serial[16];
    char instanceId[64];
    uint64_t bootMs;        // wall clock when the card was powered (state made)
    uint32_t presentAfterMs;
    uint32_t readyAfterMs;
    uint32_t frameRateMilliHz;
    int64_t taiOffsetNs;    // added to CLOCK_REALTIME + 37 s
    uint32_t ptpLowLatch;   // low word latched by the last high-word read
    uint32_t ptpLatched;
    uint32_t lockHeld;      // mailbox lock granted through kVRegMailBoxAcquire
    uint32_t lockPid;
    uint32_t heartbeatBase;
    uint32_t bankBlockCount;
    QRX4SimBankBlock bankBlocks[kQRX4SimMaxBankBlocks];
    uint32_t busyBlocks;    // bit b: bank block b, stopped while sending, reports busy once
    QRX4SimFaults faults;
    uint32_t lateUnderWay;  // requests a hang fault holds now, taken and not yet answered
    uint32_t regCount;
    QRX4SimRegSlot regs[kQRX4SimRegSlots];
    uint32_t bankedCount;
    QRX4SimBankedSlot banked[kQRX4SimBankedSlots];
    QRX4SimVDataSlot vdata[kQRX4SimVDataSlots];
    QRX4SimFifo txFifo;     // host to microcontroller
    QRX4SimFifo rxFifo;     // microcontroller to host
    QRX4SimSdpSlot sdp[kQRX4SimSdpSlots];
    char lldpSystemName[256];
    uint64_t logSeq;        // requests logged so far
    QRX4SimLogEntry log[kQRX4SimLogEntries];
    QRX4SimMcuState mcu;
    // The 12-bit LUT window of each component page (page n at n - 1).
    uint32_t lut12[kQRX4SimLut12Pages][kQRX4SimLut12Words];
};

struct QRX4SimShared {
    uint32_t magic;
    uint32_t layoutVersion;
    uint32_t cardCount;
    uint32_t reserved;
    uint64_t configHash;
    uint64_t size;
    QRX4SimCardState cards[kQRX4SimMaxCards];
};

#endif
