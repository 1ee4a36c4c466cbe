/*
 * Builds a register write request from a copy of the caller's records, and prints it together with
 * the failures the driver reported. The positions in outBadRegIndexes refer back to the records in
 * inRegInfos, so Print needs both buffers to name a failed record.
 */
#include "vyxqrx4/src/driver/records/qrx4setregistersmessage.h"

#include <cstring>
#include <ostream>

QRX4SetRegistersMessage::QRX4SetRegistersMessage(const QRX4RegisterRecords& records)
    : header(kQRX4TypeSetRegisters, sizeof(QRX4SetRegistersMessage)), numRegs(uint32_t(records.size())),
      inRegInfos(), numFailures(0), outBadRegIndexes(), trailer() {
    if (records.empty())
        return;
    // There is one 16-bit slot for each record, enough even if every write fails: 3 records take
    // 48 and 6 bytes.
    if (!inRegInfos.Allocate(uint64_t(records.size()) * sizeof(QRX4RegisterRecord)) ||
        !outBadRegIndexes.Allocate(uint64_t(records.size()) * 2)) {
        // Either allocation may have succeeded alone; releasing both keeps the message from
        // holding just one of them.
        inRegInfos.Deallocate();
        outBadRegIndexes.Deallocate();
        return;
    }
    std::memcpy(inRegInfos.GetHostPointer(), records.data(), records.size() * sizeof(QRX4RegisterRecord));
    std::memset(outBadRegIndexes.GetHostPointer(), 0, outBadRegIndexes.GetByteCount());
}

std::ostream& QRX4SetRegistersMessage::Print(std::ostream& stream) const {
    header.Print(stream);
    stream << ": numRegs=" << numRegs << " inRegInfos=" << inRegInfos
           << " numFailures=" << numFailures << " outBadRegIndexes=" << outBadRegIndexes << ": ";
    trailer.Print(stream);
    // Limits come from the real buffer sizes, not from numRegs.
    const uint32_t slots = outBadRegIndexes.GetByteCount() / 2;
    const uint32_t recordCount = inRegInfos.GetByteCount() / sizeof(QRX4RegisterRecord);
    if (inRegInfos.IsAllocated() && outBadRegIndexes.IsAllocated() && slots && recordCount && numFailures) {
        stream << "\n";
        const uint8_t* bad = static_cast<const uint8_t*>(outBadRegIndexes.GetHostPointer());
        const uint8_t* recs = static_cast<const uint8_t*>(inRegInfos.GetHostPointer());
        // numFailures is the driver's number, so the slot count bounds the loop as well.
        for (uint32_t slot = 0; slot < numFailures && slot < slots; ++slot) {
            uint16_t index;
            std::memcpy(&index, bad + slot * 2, 2);
            // A position outside the list is skipped, but its slot number is still used up.
            if (index >= recordCount)
                continue;
            QRX4RegisterRecord r;
            std::memcpy(&r, recs + size_t(index) * sizeof(QRX4RegisterRecord), sizeof(r));
            stream << "Failure " << slot << ":\t";
            r.Print(stream);
            stream << "\n";
        }
    }
    return stream;
}

std::ostream& operator<<(std::ostream& stream, const QRX4SetRegistersMessage& message) { return message.Print(stream); }
