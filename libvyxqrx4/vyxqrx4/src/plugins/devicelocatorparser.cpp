/*
 * Turns a device specifier into named results, error texts and query pairs. The constructor hands
 * the text to Parse, which tries several token readers on the same start, each with its own
 * position, and then settles which reading wins. A local reading stores its one device result
 * under the local scheme and stops there; otherwise the text is read on from behind the scheme as
 * host, port, path and query, with fCursor marking how far it got. The accessors and Print work
 * from the stored results and do not read the text again.
 */
#include "vyxqrx4/src/plugins/devicelocatorparser.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <sstream>

#include "vyxbase/vyxstringutils.h"
#include "vyxqrx4/src/devices/qrx4devicenames.h"
#include "vyxqrx4/src/vocab/qrx4serialnumber.h"

namespace {

// Kept in lower case because ParseScheme lowers what it reads before the two are compared.
const char kLocalScheme[] = "qrx4local";

// Plain ASCII ranges, so the answer does not depend on the locale and a negative char is simply no
// letter.
bool IsSmall(char c) { return c >= 'a' && c <= 'z'; }
// The test for '\0' is needed: strchr also finds the terminator of its string, and At gives '\0'
// past the end, so the digit loop in ParseHexNumber would not stop.
bool IsHex(char c) { return c != '\0' && std::strchr("0123456789ABCDEFabcdef", c) != nullptr; }

}  // namespace

bool DeviceLocatorParser::IsDecimalDigit(char c) { return c >= '0' && c <= '9'; }
// The underscore counts as a capital, which lets it into words, host labels, query keys and serial
// number runs.
bool DeviceLocatorParser::IsCapital(char c) { return c == '_' || (c >= 'A' && c <= 'Z'); }
bool DeviceLocatorParser::IsLetter(char c) { return IsCapital(c) || IsSmall(c); }

namespace {
bool IsWord(char c) { return DeviceLocatorParser::IsLetter(c) || DeviceLocatorParser::IsDecimalDigit(c); }
bool IsSerialChar(char c) {
    return DeviceLocatorParser::IsCapital(c) || DeviceLocatorParser::IsDecimalDigit(c) || c == '-' || c == ' ';
}
}  // namespace

// An empty specifier is not parsed, so it leaves neither results nor errors.
DeviceLocatorParser::DeviceLocatorParser(const std::string& specifier) : fText(specifier), fCursor(0) {
    if (!fText.empty())
        Parse();
}

bool DeviceLocatorParser::ParseDecimalNumber(uint64_t& pos, std::string& out) const {
    out.clear();
    while (IsDecimalDigit(At(pos))) {
        // Drops a zero that follows a lone zero, so "000" gives "0" and "007" gives "07".
        if (!(out == "0" && At(pos) == '0'))
            out.push_back(At(pos));
        ++pos;
    }
    return !out.empty();
}

// Gives the number in one spelling, "0X" and capital digits, so "0x1f" becomes "0X1F" and callers
// can compare texts and count on a prefix of two characters. On failure pos stays where it was.
bool DeviceLocatorParser::ParseHexNumber(uint64_t& pos, std::string& out) const {
    out.clear();
    if (At(pos) != '0' || (At(pos + 1) != 'x' && At(pos + 1) != 'X'))
        return false;
    uint64_t p = pos + 2;
    std::string digits;
    while (IsHex(At(p)))
        digits.push_back(At(p++));
    if (digits.empty())
        return false;
    out = "0X" + digits;
    VYXToUpper(out);
    pos = p;
    return true;
}

bool DeviceLocatorParser::ParseScheme(uint64_t& pos, std::string& out) const {
    out.clear();
    uint64_t p = pos;
    std::string run;
    while (IsWord(At(p)))
        run.push_back(At(p++));
    if (run.size() < 2 || At(p) != ':' || At(p + 1) != '/' || At(p + 2) != '/')
        return false;
    out = VYXToLower(run);
    pos = p + 3;
    return true;
}

bool DeviceLocatorParser::ParseDeviceModel(uint64_t& pos, std::string& out) const {
    out.clear();
    uint64_t p = pos;
    std::string word;
    while (IsWord(At(p)))
        word.push_back(At(p++));
    if (word.size() < 2)
        return false;
    VYXToLower(word);
    // Moved before the name is looked up, so pos lies behind the word even when no supported
    // device has that name.
    pos = p;
    for (QRX4DeviceID id : QRX4GetSupportedDeviceIDs(0xFFFF)) {
        std::string name = QRX4DeviceIDToString(id, false);
        if (VYXToLower(name) == word) {
            out = word;
            return true;
        }
    }
    return false;
}

// Accepts a run of 8 or 9 serial characters, or "0x" with 16 hex digits, which is 18 characters in
// all. Lower-case letters end the run. On failure pos may still have moved past the run, so use it
// only after success.
bool DeviceLocatorParser::ParseSerialNumber(uint64_t& pos, std::string& out) const {
    out.clear();
    const uint64_t start = pos;
    std::string run;
    while (IsSerialChar(At(pos)))
        run.push_back(At(pos++));
    if (run.size() == 8 || run.size() == 9) {
        out = run;
        return true;
    }
    // Starts again from the beginning, because the run may have eaten part of the hex form: the
    // "0" of "0x31...", or all of "0X31..." when its letters are capitals.
    uint64_t p = start;
    std::string hex;
    if (ParseHexNumber(p, hex) && hex.size() == 18) {
        pos = p;
        out = hex;
        return true;
    }
    return false;
}

bool DeviceLocatorParser::ParseDeviceID(uint64_t& pos, std::string& out) const {
    out.clear();
    std::string hex;
    // Ten characters are the "0X" and exactly eight digits; shorter numbers are not padded.
    if (!ParseHexNumber(pos, hex) || hex.size() != 10)
        return false;
    for (QRX4DeviceID id : QRX4GetSupportedDeviceIDs(0xFFFF)) {
        char text[16];
        // Has to spell the ID as ParseHexNumber does, with a capital X, capital digits and zeros
        // in front, since the two are compared as text.
        std::snprintf(text, sizeof text, "0X%08X", uint32_t(id));
        if (hex == text) {
            out = hex;
            return true;
        }
    }
    return false;
}

// Joins labels of two or more letters, digits, underscores or hyphens with dots. "box.studio:80"
// gives "box.studio" and leaves pos on the colon; a first label of one character fails and leaves
// pos alone.
bool DeviceLocatorParser::ParseHostName(uint64_t& pos, std::string& out) const {
    out.clear();
    uint64_t p = pos;
    for (;;) {
        std::string label;
        while (IsWord(At(p)) || At(p) == '-')
            label.push_back(At(p++));
        if (label.size() < 2)
            break;  // a short label ends the name; what it held is passed over
        out += (out.empty() ? "" : ".") + label;
        if (At(p) != '.')
            break;
        ++p;
    }
    if (out.empty())
        return false;
    pos = p;
    return true;
}

// Joins decimal numbers with dots, and one number is enough. A dot with no digit behind it is
// consumed but ends the address.
bool DeviceLocatorParser::ParseIPv4Address(uint64_t& pos, std::string& out) const {
    out.clear();
    std::string number;
    while (ParseDecimalNumber(pos, number)) {
        out += (out.empty() ? "" : ".") + number;
        if (At(pos) != '.')
            break;
        ++pos;
        if (!IsDecimalDigit(At(pos)))
            break;
    }
    return !out.empty();
}

bool DeviceLocatorParser::ParseHostAndPort(uint64_t& pos, std::string& outHost, std::string& outPort) const {
    outHost.clear();
    outPort.clear();
    uint64_t byName = pos, byAddress = pos;
    std::string name, address;
    const bool haveName = ParseHostName(byName, name);
    if (ParseIPv4Address(byAddress, address)) {
        outHost = address;
        pos = byAddress;
    } else if (haveName) {
        outHost = name;
        pos = byName;
    } else {
        return false;
    }
    if (At(pos) == ':') {
        ++pos;
        // A colon promises a port, so "box:" fails even though outHost is already filled. Without
        // a colon the call succeeds with an empty outPort.
        if (!ParseDecimalNumber(pos, outPort))
            return false;
    }
    return true;
}

// Any text starting with "/" succeeds, and a lone "/" is a path by itself. "/live/cam1?x" gives
// "/live/cam1" and leaves pos on the "?".
bool DeviceLocatorParser::ParseResourcePath(uint64_t& pos, std::string& out) const {
    out.clear();
    if (At(pos) != '/')
        return false;
    for (;;) {
        ++pos;  // the "/"
        out.push_back('/');
        std::string segment;
        while (IsWord(At(pos)))
            segment.push_back(At(pos++));
        if (segment.size() < 2)
            break;  // passed over; the "/" before it stays in the path
        out += segment;
        if (At(pos) != '/')
            break;
    }
    return true;
}

bool DeviceLocatorParser::ParseQueryPair(uint64_t& pos, std::string& outKey, std::string& outValue) const {
    outKey.clear();
    outValue.clear();
    uint64_t p = pos;
    // ParseQuery leaves its position on the "&" between two pairs, so the separator is taken here.
    if (At(p) == '&')
        ++p;
    std::string key;
    while (IsWord(At(p)))
        key.push_back(At(p++));
    if (key.size() < 2)
        return false;
    if (At(p) == '=') {
        ++p;
        // The value runs to the next "&" and may itself hold "=" or spaces. A key without "="
        // succeeds with an empty value.
        while (p < fText.size() && fText[p] != '&' && fText[p] != '\0')
            outValue.push_back(fText[p++]);
    }
    outKey = key;
    pos = p;
    return true;
}

// Reads pairs until one fails or no "&" follows, and moves pos only if at least one was stored. In
// "?name=box&x" the one-letter key fails, so pos ends on the "&" and Parse reports the rest as
// extra characters.
bool DeviceLocatorParser::ParseQuery(uint64_t& pos, ParamMap& out) const {
    out.clear();
    if (At(pos) != '?')
        return false;
    uint64_t p = pos + 1;
    size_t stored = 0;
    for (;;) {
        std::string key, value;
        if (!ParseQueryPair(p, key, value))
            break;  // the query ends at the "&" before the failed pair
        // Insert refuses a value holding a tab or a line feed, and such a pair is left out without
        // ending the query. A repeated key takes the later value.
        if (out.Insert(key, value))
            ++stored;
        if (At(p) != '&')
            break;
    }
    if (!stored)
        return false;
    pos = p;
    return true;
}

bool DeviceLocatorParser::IsLocalScheme() const {
    const std::string scheme = Scheme();
    return scheme == kLocalScheme || scheme == "qrx4";
}

uint32_t DeviceLocatorParser::DeviceID() const {
    std::string text = fResults.GetValue("DeviceID");
    if (text.empty())
        return 0;
    if (text.size() >= 2 && text[0] == '0' && (text[1] == 'X' || text[1] == 'x'))
        text.erase(0, 2);
    return uint32_t(std::strtoul(text.c_str(), nullptr, 16));
}

uint16_t DeviceLocatorParser::DeviceIndex() const {
    const std::string text = fResults.GetValue("DeviceIndex");
    // Keeps the low 16 bits; Parse has already recorded an error for an index that does not fit.
    return text.empty() ? 0 : uint16_t(std::strtoull(text.c_str(), nullptr, 10));
}

uint64_t DeviceLocatorParser::DeviceSerial() const {
    uint64_t serial = 0;
    if (!fResults.HasKey("DeviceSerial") || !QRX4SerialNumberFromString(fResults.GetValue("DeviceSerial"), serial))
        return 0;
    return serial;
}

// Replaces the hex form by the eight characters it encodes, so the caller stores plain text either
// way. The top byte comes first: "0X3132333435363738" becomes "12345678".
void DeviceLocatorParser::CheckSerial(std::string& serial) {
    if (serial.size() == 18) {
        const uint64_t value = std::strtoull(serial.c_str() + 2, nullptr, 16);
        std::string decoded;
        for (int shift = 56; shift >= 0; shift -= 8)
            decoded.push_back(char((value >> shift) & 0xFF));
        serial = decoded;
    }
    // Decoded bytes can be anything, so they are tested here. An underscore passes the reader but
    // is reported too. One error is enough, so the loop stops at the first bad character.
    for (char c : serial) {
        if (c == ' ' || c == '-' || IsDecimalDigit(c) || (c >= 'A' && c <= 'Z') || IsSmall(c))
            continue;
        char text[64];
        // A zero byte is shown as '?', because printing it with %c would end the text early.
        std::snprintf(text, sizeof text, "Illegal serial number character '%c' (0x%02X)", c ? c : '?',
                      unsigned(uint8_t(c)));
        AddError(text);
        break;
    }
}

// The order of the tests below decides between readings that fit the same text: model, serial
// number, device ID, index, then remote device. "00000001" is both an index and eight serial
// characters, and is taken as a serial number.
void DeviceLocatorParser::Parse() {
    uint64_t serialPos = 0, schemePos = 0, indexPos = 0, idPos = 0, modelPos = 0;
    std::string serial, scheme, index, id, model;
    bool haveSerial = ParseSerialNumber(serialPos, serial);
    const bool haveScheme = ParseScheme(schemePos, scheme);
    bool haveIndex = ParseDecimalNumber(indexPos, index);
    bool haveID = ParseDeviceID(idPos, id);
    bool haveModel = ParseDeviceModel(modelPos, model);
    if (haveScheme && scheme == kLocalScheme) {
        serialPos = indexPos = idPos = modelPos = schemePos;
        haveSerial = ParseSerialNumber(serialPos, serial);
        haveIndex = ParseDecimalNumber(indexPos, index);
        haveID = ParseDeviceID(idPos, id);
        haveModel = ParseDeviceModel(modelPos, model);
    }
    if (haveModel) {
        fResults.Insert("Scheme", kLocalScheme);
        fResults.Insert("DeviceModel", model);
        return;
    }
    if (haveSerial) {
        CheckSerial(serial);
        fResults.Insert("DeviceSerial", serial);
        fResults.Insert("Scheme", kLocalScheme);
        return;
    }
    if (haveID) {
        fResults.Insert("DeviceID", id);
        fResults.Insert("Scheme", kLocalScheme);
        return;
    }
    if (haveIndex) {
        fResults.Insert("DeviceIndex", index);
        fResults.Insert("Scheme", kLocalScheme);
        // Keeping only the low 16 bits would open card 0 for "65536".
        if (std::strtoull(index.c_str(), nullptr, 10) > 0xFFFF)
            AddError("Device index out of range: " + index);
        return;
    }
    if (!haveScheme || scheme == kLocalScheme) {
        AddError("Invalid local device specification");
        return;
    }
    // The scheme is already in lower case, and one shorter than four characters simply does not
    // match.
    if (scheme.compare(0, 4, "qrx4") != 0) {
        AddError("Unsupported scheme '" + scheme + "'");
        return;
    }
    fCursor = schemePos;
    std::string host, port;
    // Host and scheme are stored after this succeeds, so a bad address leaves no results.
    if (!ParseHostAndPort(fCursor, host, port)) {
        AddError("Bad host address or port number");
        return;
    }
    fResults.Insert("Scheme", scheme);
    fResults.Insert("Host", host);
    if (!port.empty())
        fResults.Insert("Port", port);
    std::string path;
    if (ParseResourcePath(fCursor, path))
        fResults.Insert("ResourcePath", path);
    // A second position keeps the start of the query, so that its raw text, "?" included, can be
    // cut out once the end is known.
    uint64_t queryEnd = fCursor;
    ParamMap pairs;
    if (ParseQuery(queryEnd, pairs)) {
        fResults.Insert("Query", fText.substr(fCursor, queryEnd - fCursor));
        fQuery = pairs;
        fCursor = queryEnd;
    }
    // Whatever the readers left over is an error, but the results stored above stay.
    if (fCursor < fText.size())
        AddError("Extra character(s) at " + std::to_string(fCursor));
}

std::ostream& DeviceLocatorParser::Print(std::ostream& stream, bool withResults) const {
    if (IsLocalScheme())
        stream << "local device";
    else if (HasScheme())
        stream << "device '" << Scheme() << "'";
    else
        stream << "device";
    // Names the device by the first result found. The serial number is printed as its converted
    // number, 0 if it does not convert, and the ID as a signed decimal.
    if (fResults.HasKey("DeviceSerial"))
        stream << " serial '" << DeviceSerial() << "'";
    else if (fResults.HasKey("DeviceModel"))
        stream << " model '" << fResults.GetValue("DeviceModel") << "'";
    else if (fResults.HasKey("DeviceID"))
        stream << " ID '" << int32_t(DeviceID()) << "'";
    else if (fResults.HasKey("DeviceIndex"))
        stream << " " << DeviceIndex();
    if (fResults.HasKey("Host"))
        stream << " host '" << fResults.GetValue("Host") << "'";
    if (fResults.HasKey("Port"))
        stream << " port " << fResults.GetValue("Port");
    if (fResults.HasKey("ResourcePath"))
        stream << " resource '" << fResults.GetValue("ResourcePath") << "'";
    if (fResults.HasKey("Query"))
        stream << " query '" << fResults.GetValue("Query") << "'";
    if (withResults) {
        stream << '\n';
        fResults.Print(stream, false);
    }
    return stream;
}

std::string DeviceLocatorParser::InfoString() const {
    std::ostringstream text;
    Print(text, false);
    return text.str();
}
