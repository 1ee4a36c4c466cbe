/*
 * Turns the JSON description of a card's IP side into a checked configuration, and that into the
 * microcontroller state and registers the card starts with. Parse refuses bad addresses, links and
 * stream numbers, so QRX4SimSt2110Reset can convert the same text again without testing the
 * results. Streams 0 to 3 are video, 4 to 7 audio and 8 to 11 ancillary data. Each stream gets a
 * banked transmit block per link, followed by the encoder or ancillary registers of its kind.
 */
#include "vyxqrx4/src/linux/sim/qrx4simst2110.h"

#include <arpa/inet.h>

#include <cstring>

#include "vyxqrx4/src/devices/qrx4deviceids.h"
#include "vyxqrx4/src/linux/sim/qrx4simcard.h"
#include "vyxqrx4/src/linux/sim/qrx4simjson.h"
#include "vyxqrx4/src/linux/sim/qrx4simstate.h"
#include "vyxqrx4/src/vocab/qrx4registernumbers.h"

namespace {

const uint32_t kTxBlocks[2][2] = {{kRegTxVideoBlockLink1, kRegTxOtherBlockLink1},
                                  {kRegTxVideoBlockLink2, kRegTxOtherBlockLink2}};  // [link][video, audio/anc]
const uint32_t kSamplesRgb = 2;

// The final %c catches trailing text: with anything after the sixth part sscanf returns 7, not 6,
// and the address is refused. out is written only on success.
bool ParseMac(const std::string& text, uint8_t out[6]) {
    unsigned v[6];
    char tail;
    if (std::sscanf(text.c_str(), "%2x:%2x:%2x:%2x:%2x:%2x%c", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &tail) != 6)
        return false;
    for (int i = 0; i < 6; ++i)
        out[i] = uint8_t(v[i]);
    return true;
}

// Clears the whole field first, so no old bytes remain in the shared state, and copies at most
// size - 1 characters, so the text is always terminated. Longer text is cut; size must be at least
// 1.
void CopyText(char* to, size_t size, const std::string& from) {
    std::memset(to, 0, size);
    std::strncpy(to, from.c_str(), size - 1);
}

}  // namespace

bool QRX4SimParseIPv4(const std::string& text, uint32_t& outHostOrder) {
    in_addr a;
    // inet_pton takes exactly a dotted quad of decimal parts.
    if (text.empty() || inet_pton(AF_INET, text.c_str(), &a) != 1)
        return false;
    outHostOrder = ntohl(a.s_addr);
    return true;
}

// out is reset first and filled along the way, so after a failure it holds the entries read up to
// that point and should not be used. error is set only on failure.
bool QRX4SimSt2110Config::Parse(const QRX4SimJson& card, QRX4SimSt2110Config& out, std::string& error) {
    out = QRX4SimSt2110Config();
    const QRX4SimJson& mcu = card["mcu"];
    out.replyDelayMs = uint32_t(mcu["replyDelayMs"].asU64(0));
    const QRX4SimJson& neighbors = mcu["lldpNeighbors"];
    // One neighbour per link, in order; entries after the second are ignored.
    for (size_t i = 0; i < 2 && i < neighbors.items().size(); ++i) {
        out.neighbors[i].chassisId = neighbors.items()[i]["chassisId"].asString();
        out.neighbors[i].portId = neighbors.items()[i]["portId"].asString();
    }
    for (const QRX4SimJson& a : mcu["addresses"].items()) {
        Address address;
        address.ip = a["ip"].asString();
        address.mac = a["mac"].asString();
        address.link = uint32_t(a["link"].asU64(0));
        address.pendingFirst = a["pendingFirst"].asBool(false);
        uint32_t ip;
        uint8_t mac[6];
        // ip and mac only serve this check; the configuration keeps the text.
        if (!QRX4SimParseIPv4(address.ip, ip) || !ParseMac(address.mac, mac) || address.link > 1) {
            error = "address entry '" + address.ip + "' needs an IPv4 \"ip\", a \"mac\" aa:bb:cc:dd:ee:ff and \"link\" 0 or 1";
            return false;
        }
        out.addresses.push_back(address);
    }
    if (out.addresses.size() > kQRX4SimMcuAddressSlots) {
        error = "more than " + std::to_string(kQRX4SimMcuAddressSlots) + " address entries";
        return false;
    }
    for (const QRX4SimJson& t : card["transmit"].items()) {
        Transmit tx;
        // The default 99 lies outside 0 to 11, so an entry without a stream number is refused
        // rather than taken as stream 0.
        tx.stream = uint32_t(t["stream"].asU64(99));
        if (tx.stream > 11) {
            error = "transmit stream " + std::to_string(tx.stream) + " is not 0-11";
            return false;
        }
        // Members left out keep the defaults of the Transmit struct, for example ttl 64 and two
        // audio channels.
        tx.payloadType = uint32_t(t["payloadType"].asU64(tx.payloadType));
        tx.ssrc = uint32_t(t["ssrc"].asU64(tx.ssrc));
        tx.tos = uint32_t(t["tos"].asU64(tx.tos));
        tx.ttl = uint32_t(t["ttl"].asU64(tx.ttl));
        tx.width = uint32_t(t["width"].asU64(0));
        tx.linesPerField = uint32_t(t["linesPerField"].asU64(0));
        tx.interlaced = t["interlaced"].asBool(false);
        tx.audioChannels = uint32_t(t["audioChannels"].asU64(tx.audioChannels));
        tx.samplesPerPacket = uint32_t(t["samplesPerPacket"].asU64(tx.samplesPerPacket));
        tx.firstAudioChannel = uint32_t(t["firstAudioChannel"].asU64(0));
        const QRX4SimJson& links = t["links"];
        for (size_t l = 0; l < 2 && l < links.items().size(); ++l) {
            const QRX4SimJson& j = links.items()[l];
            tx.links[l].destIp = j["destIp"].asString();
            tx.links[l].srcPort = uint32_t(j["srcPort"].asU64(0));
            tx.links[l].destPort = uint32_t(j["destPort"].asU64(0));
            tx.links[l].enable = j["enable"].asBool(false);
            uint32_t ip;
            // An empty destination is accepted and later becomes address 0 in the transmit block.
            if (!tx.links[l].destIp.empty() && !QRX4SimParseIPv4(tx.links[l].destIp, ip)) {
                error = "transmit destination '" + tx.links[l].destIp + "' is not an IPv4 address";
                return false;
            }
        }
        out.transmit.push_back(tx);
    }
    return true;
}

// Fills only the address slots the configuration names and only adds link enable bits, so what was
// in the other slots and bits before the call remains.
void QRX4SimSt2110Reset(QRX4SimCard& card, const QRX4SimSt2110Config& config, const uint32_t linkIps[2]) {
    QRX4SimMcuState& m = card.State()->mcu;
    m.replyDelayMs = config.replyDelayMs;
    m.overrideCommand = 0xFFFFFFFF;
    for (uint32_t l = 0; l < 2; ++l) {
        CopyText(m.chassisId[l], sizeof(m.chassisId[l]), config.neighbors[l].chassisId);
        CopyText(m.portId[l], sizeof(m.portId[l]), config.neighbors[l].portId);
    }
    for (size_t i = 0; i < config.addresses.size() && i < kQRX4SimMcuAddressSlots; ++i) {
        QRX4SimMcuAddress& a = m.addresses[i];
        a.used = 1;
        QRX4SimParseIPv4(config.addresses[i].ip, a.ip);
        ParseMac(config.addresses[i].mac, a.mac);
        a.link = config.addresses[i].link;
        a.pendingFirst = config.addresses[i].pendingFirst ? 1 : 0;
    }
    const uint32_t id = card.State()->deviceId;
    const bool rgb12 = id == uint32_t(DEVICE_ID_OVRAIP_2110_RGB12) || id == uint32_t(DEVICE_ID_EVIP_2110_RGB12);
    // Read once here, so the register must have its starting value before this call. It holds four
    // bits per video stream, with the second link in the upper half: stream 2 on link 1 uses bits
    // 24 to 27.
    const uint32_t samples = card.Peek(kRegVideoSamples);
    for (const QRX4SimSt2110Config::Transmit& t : config.transmit) {
        const bool video = t.stream < 4;
        // Audio and ancillary streams share one block per link, so they are numbered on from 0
        // together: stream 5 is channel 1, stream 9 is channel 5.
        const uint32_t channel = video ? t.stream : t.stream - 4;
        // RGB streams of the RGB12 models sit four bits higher and on encoders of their own.
        auto rgb = [&](uint32_t link) {
            return video && rgb12 && ((samples >> (16 * link + 4 * t.stream)) & 0xF) == kSamplesRgb;
        };
        for (uint32_t l = 0; l < 2; ++l) {
            const QRX4SimSt2110Config::TransmitLink& link = t.links[l];
            const uint32_t block = kTxBlocks[l][video ? 0 : 1];
            // Stays 0 when the destination is empty, as the parser then writes nothing.
            uint32_t dest = 0;
            QRX4SimParseIPv4(link.destIp, dest);
            // The type of service goes in the high byte and the time to live in the low one: the
            // defaults 100 and 64 give 0x6440.
            card.PokeBanked(block + kRegTxBlockTosTtl, channel, ((t.tos & 0xFF) << 8) | (t.ttl & 0xFF));
            card.PokeBanked(block + kRegTxBlockSourceIp, channel, linkIps[l]);
            card.PokeBanked(block + kRegTxBlockDestIp, channel, dest);
            card.PokeBanked(block + kRegTxBlockSourcePort, channel, link.srcPort);
            card.PokeBanked(block + kRegTxBlockDestPort, channel, link.destPort);
            card.PokeBanked(block + kRegTxBlockLinkEnable, channel, link.enable ? 1 : 0);
            card.PokeBanked(block + kRegTxBlockControl, channel, link.enable ? 2 : 0);
            const uint32_t enables = video ? kRegTxLinkEnableVideo : kRegTxLinkEnableOther;
            // Streams share the enable register, so the bit is added to what is there. Stream 1 as
            // RGB on link 1 sets bit 1 + 16 + 4 = 21.
            if (link.enable)
                card.Poke(enables, card.Peek(enables) | (1u << (channel + 16 * l + (rgb(l) ? 4 : 0))));
        }
        if (video) {
            // A video stream has one encoder for both links, and the format on link 0 picks the
            // set it comes from.
            const uint32_t enc = (rgb(0) ? kRegRgbVideoEncoders : kRegVideoEncoders) + kRegCodecStride * t.stream;
            card.Poke(enc + kRegVideoEncoderPixels, t.width);
            card.Poke(enc + kRegVideoEncoderLines, t.linesPerField);
            card.Poke(enc + kRegVideoEncoderSsrc, t.ssrc);
            card.Poke(enc + kRegVideoEncoderPayloadType, t.payloadType);
            card.Poke(enc + kRegVideoEncoderInterlaced, t.interlaced ? 1 : 0);
        } else if (t.stream < 8) {
            const uint32_t enc = kRegAudioEncoders + kRegCodecStride * (t.stream - 4);
            card.Poke(enc + kRegAudioEncoderSamples, t.samplesPerPacket);
            card.Poke(enc + kRegAudioEncoderChannels, t.audioChannels);
            // Payload bytes per packet at three bytes a sample: 48 samples of 2 channels make 288.
            card.Poke(enc + kRegAudioEncoderPayload, t.samplesPerPacket * t.audioChannels * 3);
            card.Poke(enc + kRegAudioEncoderPayloadType, t.payloadType);
            card.Poke(enc + kRegAudioEncoderSsrc, t.ssrc);
            // Holds the first channel and the channel count less one: first channel 4 with 2
            // channels gives 0x00040001.
            card.Poke(kRegAudioChannelWords + kRegAudioChannelWordsStride * (t.stream - 4),
                      ((t.firstAudioChannel & 0xFF) << 16) | ((t.audioChannels - 1) & 0xFF));
        } else {
            // Indexed by the full stream number, unlike the audio encoders: stream 8 uses offset
            // 8.
            card.Poke(kRegAncSsrc + t.stream, t.ssrc);
            card.Poke(kRegAncPayloadType + t.stream, t.payloadType);
        }
    }
}
