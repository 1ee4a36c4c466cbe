/*
 * Gives bounds-checked access to the statistics entries in the record's buffer. The public methods
 * reach an entry through EntryAt, whose null result becomes the zero entry in GetEntry and a no-op
 * in SetEntry and Clear.
 */
#include "vyxqrx4/src/driver/records/qrx4sdistatistics.h"

namespace {
const QRX4SDIStatisticsEntry kZeroEntry = {};
}

QRX4SDIStatisticsEntry* QRX4SDIStatistics::EntryAt(uint32_t index) const {
    const uint32_t whole = kEntryCount * uint32_t(sizeof(QRX4SDIStatisticsEntry));
    const uint32_t bytes = entries.GetByteCount();
    // Accepts 256 to 287 bytes; at 288 a ninth entry would fit, so the buffer is refused.
    if (!entries.IsAllocated() || bytes < whole || bytes >= whole + sizeof(QRX4SDIStatisticsEntry) ||
        index >= kEntryCount)
        return nullptr;
    return static_cast<QRX4SDIStatisticsEntry*>(entries.GetHostPointer()) + index;
}

const QRX4SDIStatisticsEntry& QRX4SDIStatistics::GetEntry(uint32_t index) const {
    const QRX4SDIStatisticsEntry* e = EntryAt(index);
    return e ? *e : kZeroEntry;
}

bool QRX4SDIStatistics::SetEntry(uint32_t index, const QRX4SDIStatisticsEntry& entry) {
    QRX4SDIStatisticsEntry* e = EntryAt(index);
    if (!e)
        return false;
    // Saved first because the struct assignment overwrites the whole entry, including this word.
    const uint32_t unset = e->unset;
    *e = entry;
    e->unset = unset;
    return true;
}

void QRX4SDIStatistics::Clear() {
    for (uint32_t i = 0; i < kEntryCount; ++i) {
        QRX4SDIStatisticsEntry* e = EntryAt(i);
        if (!e)
            return;
        const uint32_t unset = e->unset;
        *e = kZeroEntry;
        e->unset = unset;
    }
}
