#ifndef VYXQRX4_SRC_LINUX_SIM_QRX4SIMST2110_H
#define VYXQRX4_SRC_LINUX_SIM_QRX4SIMST2110_H

#include <cstdint>
#include <string>
#include <vector>

class QRX4SimCard;
class QRX4SimJson;

// The IP side of one simulated card as the configuration describes it: the
// microcontroller's address table and LLDP neighbours, and the transmit
// streams the card starts with.
struct QRX4SimSt2110Config {
    uint32_t replyDelayMs = 0;
    struct Neighbor {
        std::string chassisId, portId;
    } neighbors[2];
    struct Address {
        std::string ip, mac;
        uint32_t link = 0;
        bool pendingFirst = false;
    };
    std::vector<Address> addresses;
    struct TransmitLink {
        std::string destIp;
        uint32_t srcPort = 0, destPort = 0;
        bool enable = false;
    };
    struct Transmit {
        uint32_t stream = 0;
        uint32_t payloadType = 0, ssrc = 1000, tos = 100, ttl = 64;
        uint32_t width = 0, linesPerField = 0;  // the video encoder's pixels and lines words
        bool interlaced = false;                // and its interlaced word
        uint32_t audioChannels = 2, samplesPerPacket = 48, firstAudioChannel = 0;
        TransmitLink links[2];
    };
    std::vector<Transmit> transmit;

    // Reads the card's "mcu" and "transmit" members; false with a reason.
    static bool Parse(const QRX4SimJson& card, QRX4SimSt2110Config& out, std::string& error);
};

// Powers up the IP side: address table, neighbours, initial transmit blocks.
// linkIps are the links' own addresses in host order.
void QRX4SimSt2110Reset(QRX4SimCard& card, const QRX4SimSt2110Config& config, const uint32_t linkIps[2]);

// Dotted IPv4 text to host order; false when it is not exactly a dotted quad.
bool QRX4SimParseIPv4(const std::string& text, uint32_t& outHostOrder);

#endif
