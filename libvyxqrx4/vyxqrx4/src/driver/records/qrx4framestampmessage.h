#ifndef VYXQRX4_SRC_DRIVER_RECORDS_QRX4FRAMESTAMPMESSAGE_H
#define VYXQRX4_SRC_DRIVER_RECORDS_QRX4FRAMESTAMPMESSAGE_H

#include <cstdint>
#include <iosfwd>
#include <map>
#include <vector>

#include "vyxqrx4/src/driver/records/qrx4messageheader.h"
#include "vyxqrx4/src/driver/records/qrx4messagetrailer.h"
#include "vyxqrx4/src/vocab/qrx4bytebuffer.h"
#include "vyxqrx4/src/vocab/qrx4channeldefines.h"
#include "vyxqrx4/src/vocab/qrx4rp188value.h"

// Time codes by time-code index.
typedef std::map<QRX4TCIndex, QRX4RP188Value> QRX4TimecodeMap;

// Entries of a time-code array: one per time-code index below the invalid one.
const uint32_t kQRX4TimecodeEntries = 27;
const uint32_t kQRX4TimecodeArrayBytes = kQRX4TimecodeEntries * sizeof(QRX4RP188Value);  // 324

// "stmp", 200 bytes: what the driver knows about one frame of a channel.
struct QRX4FrameStampMessage {
    QRX4MessageHeader header;
    int64_t channel;           // set by the frame-stamp request
    uint32_t frame;            // set by the request
    uint32_t unset1;
    uint64_t driverWide1[4];
    uint32_t driverWord1;
    uint32_t unset2;
    QRX4ByteBuffer inputTimeCodes;  // owned, 27 entries, zero after construction
    uint64_t driverWide2;
    uint32_t driverWord2;
    uint32_t unset3;
    uint64_t driverWide3[4];
    uint32_t driverWord3;
    uint32_t unset4;
    uint64_t driverWide4;
    uint32_t driverWord4;
    QRX4RP188Value timeCode;   // invalid after construction
    QRX4MessageTrailer trailer;

    QRX4FrameStampMessage();

    // Every entry in index order (at most 27). False, with the list empty,
    // when the array has no memory.
    bool GetInputTimeCodes(std::vector<QRX4RP188Value>& outValues) const;
    // The channel's VITC, second VITC and LTC entries (all of them, or only
    // the valid ones). False, with the map empty, for a channel above 7 or an
    // array without memory.
    bool GetInputTimeCodes(QRX4TimecodeMap& outValues, QRX4Channel channel, bool validOnly = false) const;
    // False when the array has no memory or holds no entry at the index.
    bool SetInputTimecode(QRX4TCIndex index, const QRX4RP188Value& value);
};

static_assert(sizeof(QRX4FrameStampMessage) == 200, "stmp record is 200 bytes");

// Entries of a time-code array in use: min(count / 12, 27).
uint32_t QRX4TimecodeEntryCount(const QRX4ByteBuffer& array);

// "2:[SDI1-VITC={...}, SDI1-LTC={invalid}]": count, then each entry by its short index name.
std::ostream& QRX4PrintTimecodes(std::ostream& stream, const QRX4TimecodeMap& values);

#endif
