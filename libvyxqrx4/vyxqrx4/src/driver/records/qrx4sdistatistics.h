#ifndef VYXQRX4_SRC_DRIVER_RECORDS_QRX4SDISTATISTICS_H
#define VYXQRX4_SRC_DRIVER_RECORDS_QRX4SDISTATISTICS_H

#include <cstdint>

#include "vyxqrx4/src/driver/records/qrx4messageheader.h"
#include "vyxqrx4/src/driver/records/qrx4messagetrailer.h"
#include "vyxqrx4/src/vocab/qrx4bytebuffer.h"

// One SDI input's receiver statistics, 32 bytes.
struct QRX4SDIStatisticsEntry {
    uint16_t crcErrorCountA;
    uint16_t crcErrorCountB;
    uint32_t status;
    uint64_t frameRefCount;
    uint64_t freeRunningClock;
    uint8_t statusBit24;
    uint8_t statusBit16;
    uint8_t statusBit20;
    uint8_t statusBit21;
    uint32_t unset;
};

static_assert(sizeof(QRX4SDIStatisticsEntry) == 32, "statistics entries are 32 bytes");

// "sdiS": eight entries, one per SDI input, in a buffer the caller supplies
// with the record's header and trailer.
struct QRX4SDIStatistics {
    static const uint32_t kEntryCount = 8;

    QRX4MessageHeader header;
    QRX4ByteBuffer entries;
    QRX4MessageTrailer trailer;

    // The entry, or a read-only all-zero entry when the buffer does not hold
    // the eight entries or the index is 8 or more.
    const QRX4SDIStatisticsEntry& GetEntry(uint32_t index) const;
    // False, changing nothing, where GetEntry would give the zero entry.
    bool SetEntry(uint32_t index, const QRX4SDIStatisticsEntry& entry);
    // Every field of every entry to 0; the unset words stay.
    void Clear();

private:
    QRX4SDIStatisticsEntry* EntryAt(uint32_t index) const;
};

#endif
