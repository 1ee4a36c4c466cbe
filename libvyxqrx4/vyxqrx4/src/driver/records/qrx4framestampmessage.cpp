/*
 * Reads, changes and prints the input time codes held in a frame stamp's array.
 * QRX4TimecodeEntryCount sets the bound for both reading and writing. The per-channel lookup first
 * copies the whole array through the vector overload and then picks out the indexes that belong to
 * the channel.
 */
#include "vyxqrx4/src/driver/records/qrx4framestampmessage.h"

#include <cstring>
#include <ostream>

#include "vyxqrx4/src/vocab/qrx4channelutils.h"

// Integer division drops a partial entry at the end, and a larger buffer is capped at
// kQRX4TimecodeEntries.
uint32_t QRX4TimecodeEntryCount(const QRX4ByteBuffer& array) {
    const uint32_t n = array.GetByteCount() / uint32_t(sizeof(QRX4RP188Value));
    return n < kQRX4TimecodeEntries ? n : kQRX4TimecodeEntries;
}

QRX4FrameStampMessage::QRX4FrameStampMessage()
    : header(kQRX4TypeFrameStamp, sizeof(QRX4FrameStampMessage)), channel(0), frame(0), unset1(0), driverWide1(),
      driverWord1(0), unset2(0), inputTimeCodes(kQRX4TimecodeArrayBytes), driverWide2(0), driverWord2(0),
      unset3(0), driverWide3(), driverWord3(0), unset4(0), driverWide4(0), driverWord4(0),
      timeCode(QRX4RP188Value::Invalid()), trailer() {}

// Clears the output first, so it is empty when there is no array. Entries are copied whether valid
// or not, which keeps vector positions equal to time-code indexes.
bool QRX4FrameStampMessage::GetInputTimeCodes(std::vector<QRX4RP188Value>& outValues) const {
    outValues.clear();
    if (!inputTimeCodes.IsAllocated())
        return false;
    const uint8_t* p = static_cast<const uint8_t*>(inputTimeCodes.GetHostPointer());
    const uint32_t n = QRX4TimecodeEntryCount(inputTimeCodes);
    for (uint32_t i = 0; i < n; ++i) {
        QRX4RP188Value v;
        std::memcpy(&v, p + i * sizeof v, sizeof v);
        outValues.push_back(v);
    }
    return true;
}

bool QRX4FrameStampMessage::GetInputTimeCodes(QRX4TimecodeMap& outValues, QRX4Channel channelIndex,
                                              bool validOnly) const {
    outValues.clear();
    // The unsigned cast also turns a negative channel into a large number, so one test limits it
    // to 0 to 7.
    if (uint32_t(channelIndex) > 7)
        return false;
    std::vector<QRX4RP188Value> all;
    if (!GetInputTimeCodes(all))
        return false;
    for (QRX4TCIndex index : QRX4ChannelToTimecodeIndexes(channelIndex)) {
        // An index beyond a short array is skipped, not treated as an error, so true can come with
        // a partly filled or empty map.
        if (uint32_t(index) >= all.size())
            continue;
        const QRX4RP188Value& v = all[index];
        if (!validOnly || v.IsValid())
            outValues[index] = v;
    }
    return true;
}

// The unsigned comparison rejects negative indexes along with those past the last whole entry; the
// array is then unchanged.
bool QRX4FrameStampMessage::SetInputTimecode(QRX4TCIndex index, const QRX4RP188Value& value) {
    if (!inputTimeCodes.IsAllocated() || uint32_t(index) >= QRX4TimecodeEntryCount(inputTimeCodes))
        return false;
    std::memcpy(static_cast<uint8_t*>(inputTimeCodes.GetHostPointer()) + index * sizeof value, &value, sizeof value);
    return true;
}

// Two entries print as "2:[name=value, name=value]" and an empty map as "0:[]".
std::ostream& QRX4PrintTimecodes(std::ostream& stream, const QRX4TimecodeMap& values) {
    stream << values.size() << ":[";
    bool first = true;
    for (const auto& entry : values) {
        if (!first)
            stream << ", ";
        first = false;
        stream << QRX4TCIndexToString(entry.first, true) << "=";
        entry.second.Print(stream);
    }
    return stream << "]";
}
