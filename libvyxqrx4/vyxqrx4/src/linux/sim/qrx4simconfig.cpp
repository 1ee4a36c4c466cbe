/*
 * Turns JSON text into checked settings for the simulated cards, or into an error that names the
 * member at fault. Load reads the file and passes its text to LoadText, which builds one card at a
 * time and adds it to the result once its checks have passed. Members writes the first problem
 * into the shared error string and reading goes on, so LoadText has to test that string at set
 * points. After a failure the result may be partly filled and should not be used.
 */
#include "vyxqrx4/src/linux/sim/qrx4simconfig.h"

#include <cstdint>
#include <cstdlib>

#include "vyxbase/system/vyxboundedfile.h"

#include "vyxqrx4/src/linux/sim/qrx4simjson.h"
#include "vyxqrx4/src/linux/sim/qrx4simstate.h"

namespace {

// Every byte of the text counts, so a changed blank or comment is meant to give another hash even
// if the settings stay the same. Going through unsigned char keeps bytes above 127 from being
// sign-extended into the upper bits.
uint64_t Fnv1a(const std::string& text) {
    uint64_t h = 1469598103934665603ULL;
    for (unsigned char c : text) {
        h ^= c;
        h *= 1099511628211ULL;
    }
    return h;
}

// At this limit the shift to bytes in LoadText gives 2^36, which fits its 64-bit field easily.
const uint64_t kMaxFrameMemoryMB = 65536;

// Reads members by their types. A member that is there with another type or out of range
// sets the error, naming it (the first one only); a missing one gives the fallback.
class Members {
public:
    explicit Members(std::string& error) : fError(error) {}

    // With at "cards[0]" and key "serial" the text starts with "cards[0].serial"; for a top-level
    // member at is empty and the key stands alone.
    void Fail(const std::string& at, const char* key, const std::string& why) {
        if (fError.empty())
            fError = "\"" + (at.empty() ? std::string() : at + ".") + key + "\" " + why;
    }
    std::string Text(const QRX4SimJson& o, const std::string& at, const char* key, const std::string& fallback) {
        const QRX4SimJson& v = o[key];
        if (v.type() == QRX4SimJson::Null)
            return fallback;
        if (v.type() != QRX4SimJson::String)
            Fail(at, key, "is not a string");
        return v.asString(fallback);
    }
    uint64_t Unsigned(const QRX4SimJson& o, const std::string& at, const char* key, uint64_t fallback,
                      uint64_t max) {
        const QRX4SimJson& v = o[key];
        if (v.type() == QRX4SimJson::Null)
            return fallback;
        // Two fallbacks tell a value from none; a sign or fraction is no number of this kind.
        const uint64_t a = v.asU64(0), b = v.asU64(1);
        // A number such as 2.5 is refused either way: if asU64 cuts it to 2, the comparison with
        // the double fails, and if it falls back, a and b differ. Strings are accepted when they
        // can be read as a number.
        if ((v.type() != QRX4SimJson::Number && v.type() != QRX4SimJson::String) || a != b ||
            v.asDouble(-1) < 0 || (v.type() == QRX4SimJson::Number && v.asDouble(0) != double(a))) {
            Fail(at, key, "is not a whole number of 0 or more");
            return fallback;
        }
        // The callers that narrow the result to 32 bits pass UINT32_MAX or less, so their casts
        // lose nothing.
        if (a > max) {
            Fail(at, key, "is over " + std::to_string(max));
            return fallback;
        }
        return a;
    }
    int64_t Signed(const QRX4SimJson& o, const std::string& at, const char* key, int64_t fallback) {
        const QRX4SimJson& v = o[key];
        if (v.type() == QRX4SimJson::Null)
            return fallback;
        // Text that can't be read gives back each fallback in turn, 0 and then 1, and so shows
        // itself by the difference.
        if (v.asI64(0) != v.asI64(1)) {
            Fail(at, key, "is not a whole number");
            return fallback;
        }
        return v.asI64(fallback);
    }
    double Rate(const QRX4SimJson& o, const std::string& at, const char* key, double fallback) {
        const QRX4SimJson& v = o[key];
        if (v.type() == QRX4SimJson::Null)
            return fallback;
        const double rate = v.asDouble(-1);
        // Written as a negated range so that NaN is refused too, since every comparison with it is
        // false. The upper limit also keeps the rate small enough for the card's 32-bit millihertz
        // value: 1000 becomes 1000000.
        if (v.type() != QRX4SimJson::Number || !(rate > 0 && rate <= 1000)) {
            Fail(at, key, "is not a rate above 0 and at most 1000");
            return fallback;
        }
        return rate;
    }
    bool Flag(const QRX4SimJson& o, const std::string& at, const char* key, bool fallback) {
        const QRX4SimJson& v = o[key];
        if (v.type() == QRX4SimJson::Null)
            return fallback;
        if (v.type() != QRX4SimJson::Bool)
            Fail(at, key, "is not true or false");
        return v.asBool(fallback);
    }
    // A dotted quad; "required" ones must be there.
    std::string Address(const QRX4SimJson& o, const std::string& at, const char* key, bool required) {
        const QRX4SimJson& v = o[key];
        uint32_t ip = 0;
        if (v.type() == QRX4SimJson::Null && !required)
            return std::string();
        // A required address that is missing ends up here as well, because Null is not a string.
        // The parsed number serves only as a check; the text itself is passed on, and the card
        // converts it in Reset.
        if (v.type() != QRX4SimJson::String || !QRX4SimParseIPv4(v.asString(), ip))
            Fail(at, key, "is not an IPv4 address");
        return v.asString();
    }

private:
    // A reference to the caller's string, so LoadText sees a failure without asking Members for
    // it.
    std::string& fError;
};

}  // namespace

bool QRX4SimConfig::Load(const std::string& path, QRX4SimConfig& out, std::string& error) {
    std::string text, why;
    if (VYXBoundedFile::ReadAll(path, kMaxFileBytes, text, why) != VYXBoundedFile::Read::Yes) {
        error = "configuration '" + path + "' refused: " + why;
        return false;
    }
    if (!LoadText(text, out, error)) {
        error = "configuration '" + path + "': " + error;
        return false;
    }
    // A relative state file is the configuration's own: beside it, wherever it is read from.
    if (!out.stateFile.empty() && out.stateFile[0] != '/') {
        // With path "/etc/sim/card.json", a state file "state.bin" becomes "/etc/sim/state.bin". A
        // path without a slash leaves the name as it is, relative to the working directory.
        const size_t slash = path.rfind('/');
        if (slash != std::string::npos)
            out.stateFile = path.substr(0, slash + 1) + out.stateFile;
    }
    return true;
}

// Nothing here empties error, and the checks below take any text in it for a failure, so it should
// be passed in empty.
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
    Members m(error);
    out.stateFile = m.Text(doc, "", "stateFile", std::string());
    const QRX4SimJson& cards = doc["cards"];
    // A missing "cards" passes; only a value of another type is refused.
    if (cards.type() != QRX4SimJson::Null && !cards.isArray()) {
        error = "\"cards\" is not an array";
        return false;
    }
    if (cards.items().size() > kQRX4SimMaxCards) {
        error = "more than " + std::to_string(kQRX4SimMaxCards) + " cards";
        return false;
    }
    for (size_t k = 0; k < cards.items().size(); ++k) {
        const QRX4SimJson& c = cards.items()[k];
        const std::string at = "cards[" + std::to_string(k) + "]";
        if (!c.isObject()) {
            error = "\"" + at + "\" is not an object";
            return false;
        }
        QRX4SimCardConfig card;
        card.deviceId = uint32_t(m.Unsigned(c, at, "deviceId", card.deviceId, UINT32_MAX));
        card.serial = m.Text(c, at, "serial", card.serial);
        card.driverVersion = uint32_t(m.Unsigned(c, at, "driverVersion", card.driverVersion, UINT32_MAX));
        card.instanceId = m.Text(c, at, "instanceId", std::string());
        card.presentAfterMs = uint32_t(m.Unsigned(c, at, "presentAfterMs", 0, UINT32_MAX));
        card.readyAfterMs = uint32_t(m.Unsigned(c, at, "readyAfterMs", 0, UINT32_MAX));
        card.frameRateHz = m.Rate(c, at, "frameRateHz", card.frameRateHz);
        card.taiOffsetNs = m.Signed(c, at, "taiOffsetNs", 0);
        card.agentRunning = m.Flag(c, at, "agentRunning", false);
        card.everyFrameTaskMode = uint32_t(m.Unsigned(c, at, "everyFrameTaskMode", 0, UINT32_MAX));
        card.defaultVideoFormat = uint32_t(m.Unsigned(c, at, "defaultVideoFormat", 0, UINT32_MAX));
        card.frameMemoryBytes = m.Unsigned(c, at, "frameMemoryMB", 0, kMaxFrameMemoryMB) << 20;
        // Without its links an ST 2110 card would come up with the address 0.0.0.0 on both.
        const QRX4SimJson& links = c["links"];
        const bool st2110 = card.deviceId == uint32_t(DEVICE_ID_OVRAIP_2110) ||
                            card.deviceId == uint32_t(DEVICE_ID_OVRAIP_2110_RGB12) ||
                            card.deviceId == uint32_t(DEVICE_ID_EVIP_2110) ||
                            card.deviceId == uint32_t(DEVICE_ID_EVIP_2110_RGB12);
        // Only noted in out.missing: the load goes on and can still succeed.
        if (st2110 && links.type() == QRX4SimJson::Null) {
            out.missing.push_back("\"" + at + ".links\" is missing: the card's links have no address");
        } else if (links.type() != QRX4SimJson::Null &&
                   (!links.isArray() || links.items().empty() || links.items().size() > 2)) {
            m.Fail(at, "links", "must be an array of one or two links");
        } else {
            // The size check above keeps i below 2, the number of links that Reset reads. A card
            // without links skips the loop and keeps the defaults.
            for (size_t i = 0; i < links.items().size(); ++i) {
                const QRX4SimJson& l = links.items()[i];
                const std::string li = at + ".links[" + std::to_string(i) + "]";
                card.links[i].ip = m.Address(l, li, "ip", true);
                card.links[i].mask = m.Address(l, li, "mask", false);
                card.links[i].gateway = m.Address(l, li, "gateway", false);
                card.links[i].mac = m.Text(l, li, "mac", std::string());
                // A listed link counts as up unless it says otherwise.
                card.links[i].up = m.Flag(l, li, "up", true);
            }
        }
        const QRX4SimJson& ptp = c["ptp"];
        card.ptpDomain = uint32_t(m.Unsigned(ptp, at + ".ptp", "domain", 0, 255));
        card.ptpClockIdentity = m.Text(ptp, at + ".ptp", "clockIdentity", std::string());
        card.ptpStatus = uint32_t(m.Unsigned(ptp, at + ".ptp", "status", 0, UINT32_MAX));
        const QRX4SimJson& streams = c["streams"];
        card.txVideoFormats = uint32_t(m.Unsigned(streams, at + ".streams", "txVideoFormats", 0, UINT32_MAX));
        card.videoSamples = uint32_t(m.Unsigned(streams, at + ".streams", "videoSamples", 0, UINT32_MAX));
        // Collects the problems of all the reads above, and has to come before the next parser is
        // given the same error string.
        if (!error.empty())
            return false;
        if (!QRX4SimSt2110Config::Parse(c, card.st2110, error))
            return false;
        for (const auto& r : c["registers"].members()) {
            char* end = nullptr;
            unsigned long long reg = std::strtoull(r.first.c_str(), &end, 0);
            // Base 0 takes "0x10" as 16 and "010" as octal 8, while "12x" is refused because
            // parsing stops early. The empty key needs its own test: strtoull stops at its end at
            // once, which looks like success.
            if (!end || *end != '\0' || r.first.empty()) {
                error = "register key '" + r.first + "' is not a number";
                return false;
            }
            card.registers.emplace_back(uint32_t(reg), uint32_t(m.Unsigned(c["registers"], at + ".registers",
                                                                            r.first.c_str(), 0, UINT32_MAX)));
        }
        // Catches a bad register value before the card joins the result.
        if (!error.empty())
            return false;
        out.cards.push_back(card);
    }
    // With no cards in the list, a "stateFile" of the wrong type is first noticed here.
    return error.empty();
}
