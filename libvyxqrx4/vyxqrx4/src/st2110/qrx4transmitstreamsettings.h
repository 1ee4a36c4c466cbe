#ifndef VYXQRX4_SRC_ST2110_QRX4TRANSMITSTREAMSETTINGS_H
#define VYXQRX4_SRC_ST2110_QRX4TRANSMITSTREAMSETTINGS_H

#include <cstdint>
#include <string>

// One transmit stream with both links (index 0 link 1, 1 link 2). The field
// names are also the labels of the change log that compares two records.
struct QRX4TransmitStreamSettings {
    std::string remoteIP[2];  // a multicast group or a unicast receiver
    uint32_t localPort[2];
    uint32_t remotePort[2];
    uint16_t payloadType;
    uint8_t tos;
    uint8_t ttl;  // also the TTL of the SDP connection line
    uint32_t ssrc;
    uint32_t channel;  // audio: written to the card, never read back
    uint32_t videoFormat;
    int32_t videoSamples;  // 2 is RGB (12-bit RGB on the RGB12 models), else YCbCr 4:2:2
    uint8_t numAudioChannels;
    uint8_t firstAudioChannel;
    int32_t audioPktInterval;  // 1 packets of 1 ms, 0 of 125 us

    QRX4TransmitStreamSettings() { Reset(); }
    void Reset();
};

#endif
