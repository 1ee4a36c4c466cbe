#ifndef VYXQRX4_SRC_LINUX_SIM_QRX4SIMJSON_H
#define VYXQRX4_SRC_LINUX_SIM_QRX4SIMJSON_H

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// Just enough JSON for the simulator's configuration file. Numbers may also be
// given as strings ("0x10646706"), since JSON has no hexadecimal literals.
class QRX4SimJson {
public:
    enum Type { Null, Bool, Number, String, Array, Object };

    // False with a message naming the byte offset when the text is not JSON.
    static bool Parse(const std::string& text, QRX4SimJson& out, std::string& error);

    Type type() const { return fType; }
    bool isObject() const { return fType == Object; }
    bool isArray() const { return fType == Array; }
    // Member of an object; a Null value when absent.
    const QRX4SimJson& operator[](const std::string& key) const;
    const std::vector<QRX4SimJson>& items() const { return fItems; }
    const std::vector<std::pair<std::string, QRX4SimJson>>& members() const { return fMembers; }
    bool has(const std::string& key) const;

    std::string asString(const std::string& fallback = std::string()) const;
    // Numbers, or strings in decimal or 0x-hexadecimal; fallback otherwise.
    uint64_t asU64(uint64_t fallback = 0) const;
    int64_t asI64(int64_t fallback = 0) const;
    double asDouble(double fallback = 0) const;
    bool asBool(bool fallback = false) const;

private:
    Type fType = Null;
    bool fBool = false;
    double fNumber = 0;
    std::string fText;  // string value, or the literal of a number
    std::vector<QRX4SimJson> fItems;
    std::vector<std::pair<std::string, QRX4SimJson>> fMembers;

    friend class QRX4SimJsonParser;
};

#endif
