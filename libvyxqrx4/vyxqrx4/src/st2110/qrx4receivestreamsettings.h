#ifndef VYXQRX4_SRC_ST2110_QRX4RECEIVESTREAMSETTINGS_H
#define VYXQRX4_SRC_ST2110_QRX4RECEIVESTREAMSETTINGS_H

#include <cstdint>
#include <string>

// One receive stream on one link. Reset before handing it to a read: fields
// the read does not touch keep their defaults.
struct QRX4ReceiveStreamSettings {
    // Match bits: 0x02 source address, 0x04 destination address, 0x10
    // destination port, 0x20 payload type; the other bits are the card's own
    // and are carried unchanged.
    uint32_t matchFlags;
    std::string sourceIP;
    std::string destIP;  // a multicast group, or the link's own address for unicast
    uint32_t sourcePort;
    uint32_t destPort;
    uint32_t ssrc;
    uint16_t extraWord;  // carried unchanged between the record's users
    uint16_t payloadType;
    uint32_t videoFormat;       // video: a QRX4VideoFormat
    uint32_t videoSamples;      // video: 0 YCbCr 4:2:2
    uint32_t numAudioChannels;  // audio: 1-255
    uint32_t audioPktInterval;  // audio: 1 packets of 1 ms, 0 of 125 us

    QRX4ReceiveStreamSettings() { Reset(); }
    void Reset();
};

#endif
