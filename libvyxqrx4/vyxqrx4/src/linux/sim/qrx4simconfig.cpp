#include "vyxqrx4/src/linux/sim/qrx4simconfig.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "vyxqrx4/src/linux/sim/qrx4simjson.h"
#include "vyxqrx4/src/linux/sim/qrx4simstate.h"

namespace {

uint64_t Fnv1a(const std::string& text) {
    uint64_t h = 1469598103934665603ULL;
    for (unsigned char c : text) {
        h ^= c;
        h *= 1099511628211ULL;
    }
    return h;
}

}  // namespace

bool QRX4SimConfig::Load(const std::string& path, QRX4SimConfig& out, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read '" + path + "'";
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    if (!LoadText(text.str(), out, error)) {
        error = path + ": " + error;
        return false;
    }
    // A relative state file is the configuration's own: beside it, wherever it is read from.
    if (!out.stateFile.empty() && out.stateFile[0] != '/') {
        const size_t slash = path.rfind('/');
        if (slash != std::string::npos)
            out.stateFile = path.substr(0, slash + 1) + out.stateFile;
    }
    return true;
}

bool QRX4SimConfig::LoadText(const std::string& text, QRX4SimConfig& out, std::string& error) {
    out = QRX4SimConfig();
    QRX4SimJson doc;
    if (!QRX4SimJson::Parse(text, doc, error))
        return false;
    if (!doc.isObject()) {
        error = "top level is not an object";
        return false;
    }
    out.hash = Fnv1a(text);
    out.stateFile = doc["stateFile"].asString();
    const QRX4SimJson& cards = doc["cards"];
    if (cards.type() != QRX4SimJson::Null && !cards.isArray()) {
        error = "\"cards\" is not an array";
        return false;
    }
    if (cards.items().size() > kQRX4SimMaxCards) {
        error = "more than " + std::to_string(kQRX4SimMaxCards) + " cards";
        return false;
    }
    for (const QRX4SimJson& c : cards.items()) {
        QRX4SimCardConfig card;
        card.deviceId = uint32_t(c["deviceId"].asU64(card.deviceId));
        card.serial = c["serial"].asString(card.serial);
        card.driverVersion = uint32_t(c["driverVersion"].asU64(card.driverVersion));
        card.instanceId = c["instanceId"].asString();
        card.presentAfterMs = uint32_t(c["presentAfterMs"].asU64(0));
        card.readyAfterMs = uint32_t(c["readyAfterMs"].asU64(0));
        card.frameRateHz = c["frameRateHz"].asDouble(card.frameRateHz);
        card.taiOffsetNs = c["taiOffsetNs"].asI64(0);
        card.agentRunning = c["agentRunning"].asBool(false);
        card.everyFrameTaskMode = uint32_t(c["everyFrameTaskMode"].asU64(0));
        card.defaultVideoFormat = uint32_t(c["defaultVideoFormat"].asU64(0));
        card.frameMemoryBytes = c["frameMemoryMB"].asU64(0) << 20;
        const QRX4SimJson& links = c["links"];
        for (size_t i = 0; i < 2 && i < links.items().size(); ++i) {
            const QRX4SimJson& l = links.items()[i];
            card.links[i].ip = l["ip"].asString();
            card.links[i].mask = l["mask"].asString();
            card.links[i].gateway = l["gateway"].asString();
            card.links[i].mac = l["mac"].asString();
            card.links[i].up = l["up"].asBool(true);
        }
        const QRX4SimJson& ptp = c["ptp"];
        card.ptpDomain = uint32_t(ptp["domain"].asU64(0));
        card.ptpClockIdentity = ptp["clockIdentity"].asString();
        card.ptpStatus = uint32_t(ptp["status"].asU64(0));
        const QRX4SimJson& streams = c["streams"];
        card.txVideoFormats = uint32_t(streams["txVideoFormats"].asU64(0));
        card.videoSamples = uint32_t(streams["videoSamples"].asU64(0));
        if (!QRX4SimSt2110Config::Parse(c, card.st2110, error))
            return false;
        for (const auto& m : c["registers"].members()) {
            char* end = nullptr;
            unsigned long long reg = std::strtoull(m.first.c_str(), &end, 0);
            if (!end || *end != '\0' || m.first.empty()) {
                error = "register key '" + m.first + "' is not a number";
                return false;
            }
            card.registers.emplace_back(uint32_t(reg), uint32_t(m.second.asU64(0)));
        }
        out.cards.push_back(card);
    }
    return true;
}
