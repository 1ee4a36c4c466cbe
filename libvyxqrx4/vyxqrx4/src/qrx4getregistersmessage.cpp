/*
 * Builds a request for several registers and turns its answer into values by register number. The
 * constructor sizes both answer arrays to the request, and entry i of one belongs to entry i of
 * the other. The map overload checks counts and sizes before it reads, and the record overload
 * builds on it.
 */
#include "vyxqrx4/src/qrx4getregistersmessage.h"

#include <cstring>
#include <set>
#include <vector>

QRX4GetRegistersMessage::QRX4GetRegistersMessage(const QRX4RegisterRecords& records)
    : mHeader(kQRX4TypeGetRegisters, sizeof(QRX4GetRegistersMessage)), mInNumRegisters(0), mInRegisters(),
      mOutNumRegisters(0), mOutGoodRegisters(), mOutValues(), mTrailer() {
    // The set drops repeats and sorts: records for 7, 3, 7 give the numbers 3, 7, a count of 2 and
    // 8 bytes per buffer.
    std::set<uint32_t> distinct;
    for (const QRX4RegisterRecord& r : records)
        distinct.insert(r.registerNumber);
    mInNumRegisters = uint32_t(distinct.size());
    const uint64_t bytes = uint64_t(mInNumRegisters) * 4;
    if (!mInRegisters.Allocate(bytes) || !mOutGoodRegisters.Allocate(bytes) || !mOutValues.Allocate(bytes))
        return;
    mInRegisters.Fill(0);
    mOutGoodRegisters.Fill(0);
    mOutValues.Fill(0);
    std::vector<uint32_t> numbers(distinct.begin(), distinct.end());
    mInRegisters.PutU32s(numbers, 0, false);
}

bool QRX4GetRegistersMessage::GetRegisterValues(std::map<uint32_t, uint32_t>& outValues) const {
    outValues.clear();
    if (!mOutGoodRegisters.IsAllocated() || mOutNumRegisters < 1 || mOutNumRegisters > mInNumRegisters)
        return false;
    if (!mOutValues.IsAllocated() || mOutValues.GetByteCount() != mOutGoodRegisters.GetByteCount())
        return false;
    // Widened to 64 bits because 0x40000001 * 4 would wrap to 4 in 32 bits and pass.
    if (uint64_t(mOutNumRegisters) * 4 > mOutGoodRegisters.GetByteCount())
        return false;
    const uint8_t* regs = static_cast<const uint8_t*>(mOutGoodRegisters.GetHostPointer());
    const uint8_t* values = static_cast<const uint8_t*>(mOutValues.GetHostPointer());
    for (uint32_t i = 0; i < mOutNumRegisters; ++i) {
        uint32_t reg, value;
        std::memcpy(&reg, regs + i * 4, 4);
        std::memcpy(&value, values + i * 4, 4);
        outValues[reg] = value;  // a later duplicate replaces an earlier one
    }
    return true;
}

bool QRX4GetRegistersMessage::GetRegisterValues(QRX4RegisterRecords& inOutRecords) const {
    std::map<uint32_t, uint32_t> values;
    if (!GetRegisterValues(values))
        return false;
    // A record without an answer keeps its old value and makes the result false, while the others
    // are still updated.
    bool all = true;
    for (QRX4RegisterRecord& r : inOutRecords) {
        auto it = values.find(r.registerNumber);
        if (it == values.end())
            all = false;
        else
            r.registerValue = it->second;
    }
    return all;
}
