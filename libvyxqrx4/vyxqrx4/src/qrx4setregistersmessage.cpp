/*
 * Builds the message that carries a list of register writes, and prints it together with the
 * writes that failed. The constructor sets up two buffers, one holding a copy of the records and
 * one with room for the 16-bit indexes of failed records. Print follows those indexes back into
 * the copied records to show each failure.
 */
#include "vyxqrx4/src/qrx4setregistersmessage.h"

#include <cstring>
#include <ostream>

QRX4SetRegistersMessage::QRX4SetRegistersMessage(const QRX4RegisterRecords& records)
    : mHeader(kQRX4TypeSetRegisters, sizeof(QRX4SetRegistersMessage)), mInNumRegisters(uint32_t(records.size())),
      mInRegInfos(), mOutNumFailures(0), mOutBadRegIndexes(), mTrailer() {
    // An empty list leaves the count at 0 and allocates neither buffer.
    if (records.empty())
        return;
    // Each record gets one 16-bit index slot, so three records need 6 bytes and a failure of every
    // write still fits. The buffers are kept both or not at all.
    if (!mInRegInfos.Allocate(uint64_t(records.size()) * sizeof(QRX4RegisterRecord)) ||
        !mOutBadRegIndexes.Allocate(uint64_t(records.size()) * 2)) {
        mInRegInfos.Deallocate();
        mOutBadRegIndexes.Deallocate();
        return;
    }
    std::memcpy(mInRegInfos.GetHostPointer(), records.data(), records.size() * sizeof(QRX4RegisterRecord));
    std::memset(mOutBadRegIndexes.GetHostPointer(), 0, mOutBadRegIndexes.GetByteCount());
}

std::ostream& QRX4SetRegistersMessage::Print(std::ostream& stream) const {
    mHeader.Print(stream);
    stream << ": numRegs=" << mInNumRegisters << " inRegInfos=" << mInRegInfos
           << " numFailures=" << mOutNumFailures << " outBadRegIndexes=" << mOutBadRegIndexes << ": ";
    mTrailer.Print(stream);
    const uint32_t slots = mOutBadRegIndexes.GetByteCount() / 2;
    const uint32_t recordCount = mInRegInfos.GetByteCount() / sizeof(QRX4RegisterRecord);
    if (mInRegInfos.IsAllocated() && mOutBadRegIndexes.IsAllocated() && slots && recordCount && mOutNumFailures) {
        stream << "\n";
        const uint8_t* bad = static_cast<const uint8_t*>(mOutBadRegIndexes.GetHostPointer());
        const uint8_t* recs = static_cast<const uint8_t*>(mInRegInfos.GetHostPointer());
        // The slot limit stops a failure count larger than the buffer from reading past its end.
        for (uint32_t slot = 0; slot < mOutNumFailures && slot < slots; ++slot) {
            uint16_t index;
            std::memcpy(&index, bad + slot * 2, 2);
            // An index outside the copied records is skipped; later failures keep their own slot
            // numbers.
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
