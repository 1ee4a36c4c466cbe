#ifndef VYXQRX4_SRC_DRIVER_QRX4REGISTERRECORD_H
#define VYXQRX4_SRC_DRIVER_QRX4REGISTERRECORD_H

#include <cstdint>
#include <iosfwd>
#include <vector>

// The SDK's unit of register access; its 16-byte form crosses to the driver
// inside the register records, so the four fields stay in this order.
struct QRX4RegisterRecord {
    uint32_t reg = 0;
    uint32_t value = 0;
    uint32_t mask = 0xFFFFFFFF;
    uint32_t shift = 0;

    QRX4RegisterRecord() = default;
    QRX4RegisterRecord(uint32_t number, uint32_t newValue, uint32_t fieldMask = 0xFFFFFFFF, uint32_t fieldShift = 0)
        : reg(number), value(newValue), mask(fieldMask), shift(fieldShift) {}

    bool operator==(const QRX4RegisterRecord& o) const {
        return reg == o.reg && value == o.value &&
               mask == o.mask && shift == o.shift;
    }

    // asCode false: "[name|number: val=0x... msk=0x... shf=n]"; true: PrintCode(16, -1).
    std::ostream& Print(std::ostream& stream, bool asCode = false) const;
    // One line of source code writing the record to a device.
    std::ostream& PrintCode(std::ostream& stream, int numberBase = 16, int32_t deviceId = -1) const;
};

static_assert(sizeof(QRX4RegisterRecord) == 16, "the driver reads 16-byte register records");

typedef std::vector<QRX4RegisterRecord> QRX4RegisterRecords;
// The unit of batch register reads and writes (the routing code's name).
typedef QRX4RegisterRecords QRX4RegisterRecordList;

// Position of the first record for the register, or end().
QRX4RegisterRecords::const_iterator QRX4FindRegister(uint32_t reg, const QRX4RegisterRecords& records);

std::ostream& operator<<(std::ostream& stream, const QRX4RegisterRecord& record);

#endif
