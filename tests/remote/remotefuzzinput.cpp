/*
 * Splits one fuzz input into a steering byte and a text and hands the same text to three feeders,
 * for specifiers, certificate descriptions and parameter maps. Each feeder parses the text, tests
 * the maps it got with Storable, then builds a text from the result and parses that again. The
 * readers are thus checked against their own output, and no expected values are needed. The
 * feeders share no state. Where a result has no unambiguous text, the second parse is left out and
 * nothing is reported.
 */
#include "tests/remote/remotefuzzinput.h"

#include <cstdio>
#include <sstream>
#include <string>

#include "tests/base/fuzzcheck.h"
#include "vyxbase/vyxstringutils.h"
#include "vyxqrx4/src/devices/qrx4devicenames.h"
#include "vyxqrx4/src/plugins/devicelocatorparser.h"
#include "vyxqrx4/src/plugins/parammap.h"
#include "vyxqrx4/src/plugins/qrx4pluginloader.h"

namespace {

void Check(bool ok, const char* what, const std::string& input) { FuzzCheck(ok, "remote fuzz", what, input); }

// What Insert would have refused.
bool Storable(const ParamMap& map) {
    // The text form puts a tab between name and value and a line feed between entries, so neither
    // character may occur inside an entry. An empty name is refused too; an empty value passes.
    for (const auto& entry : map)
        if (entry.first.empty() || entry.first.find_first_of("\t\n") != std::string::npos ||
            entry.second.find_first_of("\t\n") != std::string::npos)
            return false;
    return true;
}

bool IsModelName(const std::string& word) {
    std::string lower = word;
    VYXToLower(lower);
    for (QRX4DeviceID id : QRX4GetSupportedDeviceIDs(0xFFFF)) {
        std::string name = QRX4DeviceIDToString(id, false);
        if (VYXToLower(name) == lower)
            return true;
    }
    return false;
}

// The specifier a parse's results stand for; empty where the results have
// no single written form.
std::string WrittenBack(const ParamMap& results) {
    const std::string scheme = results.GetValue("Scheme");
    if (scheme == "qrx4local") {
        if (results.HasKey("DeviceSerial")) {
            const std::string serial = results.GetValue("DeviceSerial");
            // A serial read from its 18-digit form may spell a model name.
            if (IsModelName(serial))
                return std::string();
            // Eight characters go out as 0X and two hex digits for each, 2 + 16 = 18 characters:
            // ABCD1234 becomes 0X4142434431323334. Other lengths are written as they are.
            if (serial.size() != 8)
                return "qrx4local://" + serial;
            std::string hex = "0X";
            // Unsigned matters: a signed char of 0xE9 would widen to FFFFFFE9, and snprintf would
            // cut that to FFF instead of giving E9.
            for (unsigned char c : serial) {
                char digits[4];
                std::snprintf(digits, sizeof digits, "%02X", c);
                hex += digits;
            }
            return "qrx4local://" + hex;
        }
        for (const char* key : {"DeviceModel", "DeviceID", "DeviceIndex"})
            if (results.HasKey(key))
                return "qrx4local://" + results.GetValue(key);
        return std::string();
    }
    std::string text = scheme + "://" + results.GetValue("Host");
    if (results.HasKey("Port"))
        text += ":" + results.GetValue("Port");
    return text + results.GetValue("ResourcePath") + results.GetValue("Query");
}

void FeedSpecifier(const std::string& text) {
    const DeviceLocatorParser parser(text);
    const ParamMap results = parser.Results();
    Check(Storable(results) && Storable(parser.QueryPairs()), "an entry the text form cannot hold", text);
    std::ostringstream printed;
    parser.Print(printed, true);
    (void)parser.InfoString();
    (void)parser.DeviceID();
    (void)parser.DeviceIndex();
    (void)parser.DeviceSerial();
    // An empty text is not read at all: no error and no result.
    Check(!text.empty() || (parser.Errors().empty() && results.empty()), "an empty specifier was read", text);
    if (text.empty() || !parser.Errors().empty())
        return;
    Check(parser.HasScheme(), "a specifier read without a scheme", text);
    // A query text holding a tab or a line feed is not stored, its pairs are.
    Check(!results.HasKey("Query") || !parser.QueryPairs().empty(), "a query without pairs", text);
    // Without the stored query text the specifier cannot be rebuilt in full: the second parse
    // would have no pairs, and the comparison below would fail through no fault of the parser.
    if (!results.HasKey("Query") && !parser.QueryPairs().empty())
        return;
    if (parser.Scheme() == "qrx4local") {
        int found = 0;
        for (const char* key : {"DeviceModel", "DeviceSerial", "DeviceID", "DeviceIndex"})
            found += results.HasKey(key);
        Check(found == 1 && !results.HasKey("Host"), "a local device named other than once", text);
    } else {
        Check(results.HasKey("Host") && parser.Scheme().compare(0, 4, "qrx4") == 0, "a remote device without its host",
              text);
    }
    const std::string again = WrittenBack(results);
    if (again.empty())
        return;
    const DeviceLocatorParser reread(again);
    Check(reread.Errors().empty(), "the specifier written back has errors", text + " -> " + again);
    Check(reread.Results() == results && reread.QueryPairs() == parser.QueryPairs(),
          "the specifier written back reads differently", text + " -> " + again);
}

void FeedCertificateText(const std::string& text, uint8_t mode) {
    ParamMap info;
    const bool ok = QRX4PluginLoader::ExtractCertInfo(info, text);
    Check(ok || !text.empty() || info.empty(), "an empty description gave entries", text);
    Check(Storable(info), "a certificate entry the text form cannot hold", text);
    // Repeats joined by ", " and section heads put before a name can make an
    // entry hold the separator itself; such a map has no line form.
    bool separable = true;
    // Example: name a with value "b : c" gives "a : b : c". Its first separator is at 1, right
    // after the name, but a second one follows at 5, so no second parse is made.
    for (const auto& entry : info) {
        const std::string line = entry.first + " : " + entry.second;
        separable = separable && line.find(" : ") == entry.first.size() &&
                    line.find(" : ", entry.first.size() + 1) == std::string::npos;
    }
    if (ok && separable) {
        // One line per entry, as the library prints them, reads back the same.
        std::string again;
        for (const auto& entry : info)
            again += entry.first + " : " + entry.second + "\n";
        ParamMap reread;
        // An empty map rebuilds to an empty text; a lone line feed takes its place, since the
        // reader must return true here.
        Check(QRX4PluginLoader::ExtractCertInfo(reread, again.empty() ? "\n" : again) && reread == info,
              "a description written back reads differently", text);
    }
    ParamMap names;
    const char* field = (mode & 2) ? "subject name" : "issuer name";
    // The name reader gets the chosen field of the parsed description, or the whole text when
    // there is none, so it also has work on inputs that are no description.
    const std::string name = ok && info.HasKey(field) ? info.GetValue(field) : text;
    Check(QRX4PluginLoader::ExtractIssuerInfo(names, name, field) == !name.empty(), "a name refused", text);
    Check(Storable(names), "a name entry the text form cannot hold", text);
}

void FeedParamText(const std::string& text, uint8_t mode) {
    ParamMap map;
    const bool ok = map.Deserialize(text);
    Check(!ok || !map.empty(), "an empty map read as good", text);
    Check(Storable(map), "an entry the text form cannot hold", text);
    std::ostringstream printed;
    map.Print(printed, (mode & 4) != 0);
    // The text form has no line feed after its last line.
    std::string again;
    for (const auto& entry : map)
        again += (again.empty() ? "" : "\n") + entry.first + "\t" + entry.second;
    ParamMap reread;
    // A false first result may still leave entries in the map, so the second result is measured
    // against the map and not against ok.
    Check(reread.Deserialize(again) == !map.empty() && reread == map, "a map written back reads differently", text);

    ParamMap params, query;
    params.Insert("Query", text);
    // Insert refuses a text with a tab or a line feed; the reader must then report that there is
    // no query.
    const bool hasQuery = params.HasKey("Query");
    Check(QRX4PluginLoader::ParseQueryParams(params, query) == hasQuery, "the query reader's result", text);
    Check(Storable(query), "a query entry the text form cannot hold", text);
}

}  // namespace

void remoteFeedFuzzInput(const uint8_t* data, size_t size) {
    if (!size)
        return;
    // A lone steering byte gives an empty text, which the feeders treat as a case of its own. The
    // size test above keeps size - 1 from wrapping.
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    FeedSpecifier(text);
    FeedCertificateText(text, data[0]);
    FeedParamText(text, data[0]);
}
