#ifndef VYXQRX4_SRC_DRIVER_RECORDS_QRX4AUTOCIRCULATETRANSFERMESSAGE_H
#define VYXQRX4_SRC_DRIVER_RECORDS_QRX4AUTOCIRCULATETRANSFERMESSAGE_H

#include <cstdint>

#include "vyxqrx4/src/driver/records/qrx4messageheader.h"
#include "vyxqrx4/src/driver/records/qrx4messagetrailer.h"
#include "vyxqrx4/src/driver/records/qrx4transferstatusmessage.h"
#include "vyxqrx4/src/vocab/qrx4bytebuffer.h"
#include "vyxqrx4/src/vocab/qrx4rp188value.h"

// "xfer", 600 bytes: one frame's transfer between host buffers and the ring.
// Owns its time-code arrays, the sub-record buffer and host buffer 3; host
// buffers 1 and 2 and the ancillary buffers are what the caller makes them.
struct QRX4AutoCirculateTransferMessage {
    static const uint32_t kNoChannel = 18;
    static const uint32_t kDefaultSubRecordKind = 4;

    QRX4MessageHeader header;
    QRX4ByteBuffer hostBuffer1;
    QRX4ByteBuffer hostBuffer2;
    QRX4ByteBuffer ancField1Buffer;
    QRX4ByteBuffer ancField2Buffer;
    QRX4ByteBuffer acOutputTimeCodes;  // 27 entries, all invalid after construction
    QRX4TransferStatusMessage transferStatus;
    uint64_t zero1;
    uint64_t zero2;
    uint32_t zero3[3];
    uint32_t alignment;
    uint32_t subRecordKind;
    uint32_t zero4;
    QRX4ByteBuffer subRecordBuffer;
    uint8_t zero5[40];
    QRX4ByteBuffer hostBuffer3;
    uint32_t zero6;
    uint32_t one;
    int32_t minusOne;
    QRX4RP188Value outputTimeCode;  // copied over the output entries when valid
    uint32_t channelSpec;           // set by the transfer just before sending
    QRX4MessageTrailer trailer;
    uint32_t endPadding;

    QRX4AutoCirculateTransferMessage();
    ~QRX4AutoCirculateTransferMessage();

    // The entry of the frame stamp's input array; out is invalid unless true.
    bool GetInputTimeCode(QRX4RP188Value& outValue, uint32_t index = 0) const;
    // The same entry under the name the transfer uses for it.
    bool GetFrameStampTimeCode(QRX4RP188Value& outValue, uint32_t index = 0) const {
        return GetInputTimeCode(outValue, index);
    }
    // An entry of the output array; out is invalid unless true (no memory,
    // an index above 26 or an entry beyond the buffer give false).
    bool GetOutputTimeCode(QRX4RP188Value& outValue, uint32_t index = 0) const;
    // The value into every output entry, except that the second-VITC entries
    // (19-26) get the invalid value unless asked for. False without memory.
    bool SetOutputTimeCodes(const QRX4RP188Value& value, bool alsoSecondVitc = false);
};

static_assert(sizeof(QRX4AutoCirculateTransferMessage) == 600, "xfer record is 600 bytes");

#endif
