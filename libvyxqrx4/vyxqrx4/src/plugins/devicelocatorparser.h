#ifndef VYXQRX4_SRC_PLUGINS_DEVICELOCATORPARSER_H
#define VYXQRX4_SRC_PLUGINS_DEVICELOCATORPARSER_H

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "vyxqrx4/src/plugins/parammap.h"

// Reads a device specifier once, at construction: a local card by model
// name, serial number, device ID or index (bare or behind "qrx4local://"), or
// a remote device as "<scheme>://host[:port][/path][?query]" whose scheme
// begins with "qrx4". Every problem is one error text; callers test Errors(),
// not the results (some errors leave results behind). Opens and logs nothing.
class DeviceLocatorParser {
public:
    explicit DeviceLocatorParser(const std::string& specifier);

    const std::vector<std::string>& Errors() const { return fErrors; }
    void AddError(const std::string& text) { fErrors.push_back(text); }
    ParamMap Results() const { return fResults; }
    const ParamMap& QueryPairs() const { return fQuery; }
    std::string Scheme() const { return fResults.GetValue("Scheme"); }
    bool HasScheme() const { return fResults.HasKey("Scheme"); }
    // "qrx4local", or exactly "qrx4"; false without a scheme.
    bool IsLocalScheme() const;
    // 0 when the result is absent (or, for the serial, does not convert).
    uint32_t DeviceID() const;
    uint16_t DeviceIndex() const;
    uint64_t DeviceSerial() const;

    // "local device 2", "device 'qrx4nub' host 'box' port 80 ..."; with
    // withResults a line end and the results as a table follow.
    std::ostream& Print(std::ostream& stream, bool withResults = false) const;
    std::string InfoString() const;

    // Token readers over the text: each starts at pos, moves it past what it
    // consumed and says whether its output is non-empty.
    bool ParseDecimalNumber(uint64_t& pos, std::string& out) const;
    bool ParseHexNumber(uint64_t& pos, std::string& out) const;
    bool ParseScheme(uint64_t& pos, std::string& out) const;
    bool ParseDeviceModel(uint64_t& pos, std::string& out) const;
    bool ParseSerialNumber(uint64_t& pos, std::string& out) const;
    bool ParseDeviceID(uint64_t& pos, std::string& out) const;
    bool ParseHostName(uint64_t& pos, std::string& out) const;
    bool ParseIPv4Address(uint64_t& pos, std::string& out) const;
    bool ParseHostAndPort(uint64_t& pos, std::string& outHost, std::string& outPort) const;
    bool ParseResourcePath(uint64_t& pos, std::string& out) const;
    bool ParseQueryPair(uint64_t& pos, std::string& outKey, std::string& outValue) const;
    bool ParseQuery(uint64_t& pos, ParamMap& out) const;

    static bool IsDecimalDigit(char c);
    static bool IsCapital(char c);
    static bool IsLetter(char c);

private:
    void Parse();
    void CheckSerial(std::string& serial);
    char At(uint64_t pos) const { return pos < fText.size() ? fText[pos] : '\0'; }

    std::string fText;
    std::vector<std::string> fErrors;
    ParamMap fResults;
    ParamMap fQuery;
    uint64_t fCursor;
};

#endif
