#ifndef VYXQRX4_SRC_LINUX_SIM_QRX4SIMMCUSTATE_H
#define VYXQRX4_SRC_LINUX_SIM_QRX4SIMMCUSTATE_H

#include <cstdint>

// The simulated microcontroller's part of a card's shared state: plain values
// only (see qrx4simstate.h).

static const uint32_t kQRX4SimMcuTextBytes = 4100;  // a request text and its NUL
static const uint32_t kQRX4SimMcuLogEntries = 32;
static const uint32_t kQRX4SimMcuAddressSlots = 16;
static const uint32_t kQRX4SimMcuReplyWords = 1030; // marker, sequence, count, 1024 words and room

// What goes wrong with the next replies (see QRX4SimMcu).
enum QRX4SimMcuReplyFault : uint32_t {
    kQRX4SimMcuReplyNormal = 0,
    kQRX4SimMcuNoReply,            // nothing comes back
    kQRX4SimMcuStaleFirst,         // a reply with the previous sequence number comes first
    kQRX4SimMcuCountZero,          // marker, sequence, count 0
    kQRX4SimMcuCountTooBig,        // count 1025
    kQRX4SimMcuMarkerOnly,         // a marker and nothing after it
    kQRX4SimMcuNoCount,            // marker and sequence, no count
    kQRX4SimMcuShortText,          // the last text word is missing
    kQRX4SimMcuReplyFaultCount
};

struct QRX4SimMcuAddress {
    uint32_t used;
    uint32_t ip;           // host order
    uint32_t link;         // 0 or 1
    uint8_t mac[6];
    uint16_t reserved;
    uint32_t pendingFirst; // the first query after a start answers "pending"
    uint32_t started;      // command 4 seen for it
    uint32_t queries;
};

struct QRX4SimMcuLogEntry {
    uint64_t seq;          // 1-based; 0 = empty slot
    uint32_t sequence;     // the frame's sequence number
    uint32_t length;
    char text[kQRX4SimMcuTextBytes];
};

struct QRX4SimMcuState {
    uint32_t replyDelayMs;
    uint32_t replyFault;       // a QRX4SimMcuReplyFault
    uint32_t replyFaultTimes;  // replies it still applies to; 0 = every reply
    uint32_t overrideUsed;
    uint32_t overrideCommand;  // 0xFFFFFFFF: any command
    uint32_t overrideTimes;    // 0 = every reply
    char overrideText[kQRX4SimMcuTextBytes];
    uint32_t txLimitOn;        // the transmit FIFO takes txLimitWords more words, then reports full
    uint32_t txLimitWords;
    uint32_t framesDropped;    // frames restarted or malformed
    uint64_t pendingDueMs;     // a delayed reply waits here until then
    uint32_t pendingCount;
    uint32_t pendingWords[kQRX4SimMcuReplyWords];
    uint64_t commandSeq;       // commands handled so far
    QRX4SimMcuLogEntry log[kQRX4SimMcuLogEntries];
    QRX4SimMcuAddress addresses[kQRX4SimMcuAddressSlots];
    char chassisId[2][64];
    char portId[2][64];
    // A frozen PTP clock for tests: every read of either half returns from
    // ptpFrozenNs and then moves it on by ptpStepNs; nothing is latched.
    uint32_t ptpFrozen;
    uint32_t reserved;
    uint64_t ptpFrozenNs;
    uint64_t ptpStepNs;
};

#endif
