/*
 * Builds the transfer record and gives access to its two time-code arrays, which are packed
 * QRX4RP188Value entries in host memory. Both getters go through EntryOf, which does the bounds
 * checks. The output entries stay invalid until SetOutputTimeCodes or a direct write to the buffer
 * changes them.
 */
#include "vyxqrx4/src/driver/records/qrx4autocirculatetransfermessage.h"

#include <cstring>

namespace {

const uint32_t kFirstSecondVitc = 19;

// The index is limited first, so index + 1 cannot wrap, and then the whole entry must fit: index 2
// needs room for three entries. The output is made invalid before any check, so a failed call
// leaves no old value in it.
bool EntryOf(const QRX4ByteBuffer& array, uint32_t index, QRX4RP188Value& outValue) {
    outValue = QRX4RP188Value::Invalid();
    if (!array.IsAllocated() || index >= kQRX4TimecodeEntries ||
        uint64_t(index + 1) * sizeof outValue > array.GetByteCount())
        return false;
    std::memcpy(&outValue, static_cast<const uint8_t*>(array.GetHostPointer()) + index * sizeof outValue,
                sizeof outValue);
    return true;
}

}  // namespace

QRX4AutoCirculateTransferMessage::QRX4AutoCirculateTransferMessage()
    : header(kQRX4TypeTransfer, sizeof(QRX4AutoCirculateTransferMessage)), hostBuffer1(), hostBuffer2(),
      ancField1Buffer(), ancField2Buffer(), acOutputTimeCodes(kQRX4TimecodeArrayBytes), transferStatus(),
      zero1(0), zero2(0), zero3(), alignment(0), subRecordKind(kDefaultSubRecordKind), zero4(0),
      subRecordBuffer(), zero5(), hostBuffer3(), zero6(0), one(1), minusOne(-1),
      outputTimeCode(QRX4RP188Value::Invalid()), channelSpec(kNoChannel), trailer(), endPadding(0) {
    // All bits set is how the output entries are marked invalid.
    acOutputTimeCodes.Fill(0xFFFFFFFF);
}

// The buffers release themselves; the kind goes back to its default so a
// stale copy of the record never names a sub-record that is gone.
QRX4AutoCirculateTransferMessage::~QRX4AutoCirculateTransferMessage() {
    subRecordBuffer.Deallocate();
    subRecordKind = kDefaultSubRecordKind;
}

bool QRX4AutoCirculateTransferMessage::GetInputTimeCode(QRX4RP188Value& outValue, uint32_t index) const {
    return EntryOf(transferStatus.frameStamp.inputTimeCodes, index, outValue);
}

bool QRX4AutoCirculateTransferMessage::GetOutputTimeCode(QRX4RP188Value& outValue, uint32_t index) const {
    return EntryOf(acOutputTimeCodes, index, outValue);
}

bool QRX4AutoCirculateTransferMessage::SetOutputTimeCodes(const QRX4RP188Value& value, bool alsoSecondVitc) {
    if (!acOutputTimeCodes.IsAllocated())
        return false;
    const QRX4RP188Value invalid = QRX4RP188Value::Invalid();
    uint8_t* p = static_cast<uint8_t*>(acOutputTimeCodes.GetHostPointer());
    // The count covers only whole entries that fit, so a short buffer is filled as far as it goes
    // and the call still returns true. With room for 20 entries and no second VITC, entries 0 to
    // 18 get the value and entry 19 the invalid one.
    const uint32_t n = QRX4TimecodeEntryCount(acOutputTimeCodes);
    for (uint32_t i = 0; i < n; ++i) {
        const QRX4RP188Value& v = (i >= kFirstSecondVitc && !alsoSecondVitc) ? invalid : value;
        std::memcpy(p + i * sizeof v, &v, sizeof v);
    }
    return true;
}
