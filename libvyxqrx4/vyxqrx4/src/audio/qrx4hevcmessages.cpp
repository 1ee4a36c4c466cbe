// HEVC codec messages: one record of a fixed size per message type, sent
// whole through the driver's codec request and copied back on success.

#include "vyxqrx4/src/card/qrx4card.h"

#include <cstring>

namespace {

const uint32_t kHeaderBytes = 24;  // type, size, 16 zero bytes

enum : uint32_t { kTypeRegister = 2, kRegisterRecordBytes = 48, kWrite = 1, kRead = 0x100 };

// The largest record (type 6); each message uses the head of it.
const uint32_t kMaxRecordBytes = 2624;

void PutU32(uint8_t* p, uint32_t at, uint32_t v) { std::memcpy(p + at, &v, 4); }
uint32_t U32(const uint8_t* p, uint32_t at) {
    uint32_t v;
    std::memcpy(&v, p + at, 4);
    return v;
}

// A type 2 record; the value-read field goes out as 0.
void RegisterRecord(uint8_t* record, uint32_t reg, uint32_t value, uint32_t mask, uint32_t shift, uint32_t flags) {
    std::memset(record, 0, kRegisterRecordBytes);
    PutU32(record, 0, kTypeRegister);
    PutU32(record, 4, kRegisterRecordBytes);
    PutU32(record, 24, reg);
    PutU32(record, 28, value);
    PutU32(record, 36, mask);
    PutU32(record, 40, shift);
    PutU32(record, 44, flags);
}

}  // namespace

bool CQRX4Card::HevcSendRecord(uint32_t type, uint32_t recordBytes, void* inOutRecord, uint32_t callerBytes) {
    if (!inOutRecord)
        return false;
    uint8_t record[kMaxRecordBytes] = {};
    PutU32(record, 0, type);
    PutU32(record, 4, recordBytes);
    // Bytes past the caller's (the type 4 record's last 4) stay zero.
    std::memcpy(record + kHeaderBytes, inOutRecord, callerBytes);
    if (!HevcSendMessage(record))
        return false;
    std::memcpy(inOutRecord, record + kHeaderBytes, callerBytes);
    return true;
}

bool CQRX4Card::HevcSendMessageType1(void* inOutRecord) { return HevcSendRecord(1, 404, inOutRecord, 380); }

bool CQRX4Card::HevcWriteRegister(uint32_t reg, uint32_t value, uint32_t mask, uint32_t shift) {
    uint8_t record[kRegisterRecordBytes];
    RegisterRecord(record, reg, value, mask, shift, kWrite);
    return HevcSendMessage(record);
}

bool CQRX4Card::HevcReadRegister(uint32_t reg, uint32_t* outValue, uint32_t mask, uint32_t shift) {
    if (!outValue)
        return false;
    uint8_t record[kRegisterRecordBytes];
    RegisterRecord(record, reg, 0, mask, shift, kRead);
    if (!HevcSendMessage(record))
        return false;
    *outValue = U32(record, 32);
    return true;
}

bool CQRX4Card::HevcSendMessageType3(void* inOutRecord) { return HevcSendRecord(3, 200, inOutRecord, 176); }

// The type 4 record's fields lie packed in its first 68 bytes (the last, a
// u32 at 64, ends at 68): copying those bytes copies every field, no padding.
bool CQRX4Card::HevcSendMessageType4(void* inOutRecord) { return HevcSendRecord(4, 96, inOutRecord, 68); }

bool CQRX4Card::HevcSendMessageType5(void* inOutRecord) { return HevcSendRecord(5, 1152, inOutRecord, 1128); }

bool CQRX4Card::HevcSendMessageType6(void* inOutBuffer) { return HevcSendRecord(6, 2624, inOutBuffer, 2600); }
