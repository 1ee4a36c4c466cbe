/*
 * Asks the driver for a list of registers and hands the answered values back to the caller. The
 * constructor turns the caller's records into a request with two zeroed answer buffers. The map
 * overload of GetRegisterValues validates and decodes the answer, and the record-list overload
 * builds on it.
 */
#include "vyxqrx4/src/driver/records/qrx4getregistersmessage.h"

#include <cstring>
#include <set>
#include <vector>

QRX4GetRegistersMessage::QRX4GetRegistersMessage(const QRX4RegisterRecords& records)
    : header(kQRX4TypeGetRegisters, sizeof(QRX4GetRegistersMessage)), registerCount(0), requested(),
      answeredCount(0), answeredRegisters(), answeredValues(), trailer() {
    // The set drops duplicates and sorts: records for registers 5, 3, 5 give a request for 3 and
    // 5, with registerCount 2.
    std::set<uint32_t> distinct;
    for (const QRX4RegisterRecord& r : records)
        distinct.insert(r.reg);
    registerCount = uint32_t(distinct.size());
    const uint64_t bytes = uint64_t(registerCount) * 4;
    if (!requested.Allocate(bytes) || !answeredRegisters.Allocate(bytes) || !answeredValues.Allocate(bytes))
        return;
    requested.Fill(0);
    answeredRegisters.Fill(0);
    answeredValues.Fill(0);
    std::vector<uint32_t> numbers(distinct.begin(), distinct.end());
    requested.PutU32s(numbers, 0, false);
}

bool QRX4GetRegistersMessage::GetRegisterValues(std::map<uint32_t, uint32_t>& outValues) const {
    outValues.clear();
    // answeredCount is 0 until the driver sets it, so a message that was not answered is rejected
    // here.
    if (!answeredRegisters.IsAllocated() || answeredCount < 1 || answeredCount > registerCount)
        return false;
    // A number and its value share one position, so the two buffers must match in size.
    if (!answeredValues.IsAllocated() || answeredValues.GetByteCount() != answeredRegisters.GetByteCount())
        return false;
    if (uint64_t(answeredCount) * 4 > answeredRegisters.GetByteCount())
        return false;
    const uint8_t* regs = static_cast<const uint8_t*>(answeredRegisters.GetHostPointer());
    const uint8_t* values = static_cast<const uint8_t*>(answeredValues.GetHostPointer());
    for (uint32_t i = 0; i < answeredCount; ++i) {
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
    bool all = true;
    for (QRX4RegisterRecord& r : inOutRecords) {
        // A record without an answer keeps its old value; records naming the same register get the
        // same value.
        auto it = values.find(r.reg);
        if (it == values.end())
            all = false;
        else
            r.value = it->second;
    }
    return all;
}
