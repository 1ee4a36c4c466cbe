/*
 * Turns configuration text into a tree of QRX4SimJson values and reads typed values back out of
 * it. Parse clears the target and hands it to a recursive-descent parser whose methods share one
 * byte position, fPos, which only moves forward. The accessors then work on the finished tree and
 * answer a missing or unsuitable value with a null value or the caller's fallback.
 */
#include "vyxqrx4/src/linux/sim/qrx4simjson.h"

#include <cctype>
#include <cstdlib>

class QRX4SimJsonParser {
public:
    explicit QRX4SimJsonParser(const std::string& text) : fText(text) {}

    bool parseDocument(QRX4SimJson& out, std::string& error) {
        // Trailing white space is skipped only after a value was read, and then nothing may be
        // left. For "{} x" the value ends at 2, skip() moves to 3 and the size is 4, so the error
        // names byte 3.
        if (!parseValue(out, 0) || (skip(), fPos != fText.size())) {
            error = "invalid JSON near byte " + std::to_string(fPos);
            return false;
        }
        return true;
    }

private:
    const std::string& fText;
    size_t fPos = 0;

    void skip() {
        while (fPos < fText.size() && (fText[fPos] == ' ' || fText[fPos] == '\t' || fText[fPos] == '\n' || fText[fPos] == '\r'))
            ++fPos;
    }
    // Moves fPos only on a full match, so the caller can try one word after another. compare()
    // needs fPos within the text, which parseValue has checked.
    bool literal(const char* word) {
        size_t n = std::char_traits<char>::length(word);
        if (fText.compare(fPos, n, word) != 0)
            return false;
        fPos += n;
        return true;
    }
    bool parseString(std::string& out) {
        if (fPos >= fText.size() || fText[fPos] != '"')
            return false;
        ++fPos;
        while (fPos < fText.size()) {
            char c = fText[fPos++];
            if (c == '"')
                return true;
            if (c != '\\') {
                out.push_back(c);
                continue;
            }
            if (fPos >= fText.size())
                return false;
            char e = fText[fPos++];
            switch (e) {
            case '"': case '\\': case '/': out.push_back(e); break;
            case 'n': out.push_back('\n'); break;
            case 't': out.push_back('\t'); break;
            case 'r': out.push_back('\r'); break;
            case 'b': out.push_back('\b'); break;
            case 'f': out.push_back('\f'); break;
            case 'u': {
                if (fPos + 4 > fText.size())
                    return false;
                unsigned long cp = std::strtoul(fText.substr(fPos, 4).c_str(), nullptr, 16);
                fPos += 4;
                // Configuration texts are ASCII; anything else is kept as UTF-8.
                if (cp < 0x80) {
                    out.push_back(char(cp));
                } else if (cp < 0x800) {
                    out.push_back(char(0xC0 | (cp >> 6)));
                    out.push_back(char(0x80 | (cp & 0x3F)));
                } else {
                    out.push_back(char(0xE0 | (cp >> 12)));
                    out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
                    out.push_back(char(0x80 | (cp & 0x3F)));
                }
                break;
            }
            default: return false;
            }
        }
        return false;
    }
    // Needs a freshly constructed out: null returns without touching it and false sets only the
    // type, so both rely on the defaults. On failure out may hold the part read so far.
    bool parseValue(QRX4SimJson& out, int depth) {
        // Bounds the recursion, and with it the stack use. The outermost value has depth 0, so 65
        // levels pass and the next one fails.
        if (depth > 64)
            return false;
        skip();
        if (fPos >= fText.size())
            return false;
        char c = fText[fPos];
        if (c == '{') {
            ++fPos;
            out.fType = QRX4SimJson::Object;
            skip();
            if (fPos < fText.size() && fText[fPos] == '}') {
                ++fPos;
                return true;
            }
            for (;;) {
                skip();
                std::string key;
                if (!parseString(key))
                    return false;
                skip();
                if (fPos >= fText.size() || fText[fPos] != ':')
                    return false;
                ++fPos;
                QRX4SimJson value;
                if (!parseValue(value, depth + 1))
                    return false;
                // A repeated key is stored twice; lookups then find the first.
                out.fMembers.emplace_back(key, value);
                skip();
                if (fPos < fText.size() && fText[fPos] == ',') {
                    ++fPos;
                    continue;
                }
                if (fPos < fText.size() && fText[fPos] == '}') {
                    ++fPos;
                    return true;
                }
                return false;
            }
        }
        if (c == '[') {
            ++fPos;
            out.fType = QRX4SimJson::Array;
            skip();
            if (fPos < fText.size() && fText[fPos] == ']') {
                ++fPos;
                return true;
            }
            for (;;) {
                QRX4SimJson value;
                if (!parseValue(value, depth + 1))
                    return false;
                out.fItems.push_back(value);
                skip();
                // After a comma another value must follow, so "[1,]" fails: the next parseValue
                // meets ']', which starts no value.
                if (fPos < fText.size() && fText[fPos] == ',') {
                    ++fPos;
                    continue;
                }
                if (fPos < fText.size() && fText[fPos] == ']') {
                    ++fPos;
                    return true;
                }
                return false;
            }
        }
        if (c == '"') {
            out.fType = QRX4SimJson::String;
            return parseString(out.fText);
        }
        if (literal("true")) {
            out.fType = QRX4SimJson::Bool;
            out.fBool = true;
            return true;
        }
        if (literal("false")) {
            out.fType = QRX4SimJson::Bool;
            return true;
        }
        if (literal("null"))
            return true;
        // Collects the longest run of number characters and leaves the judgement to strtod, which
        // must use all of it: "1-2" is collected whole, but strtod stops at '-', so it is refused.
        size_t start = fPos;
        while (fPos < fText.size() && (std::isdigit(static_cast<unsigned char>(fText[fPos])) || fText[fPos] == '-' ||
                                       fText[fPos] == '+' || fText[fPos] == '.' || fText[fPos] == 'e' || fText[fPos] == 'E'))
            ++fPos;
        if (fPos == start)
            return false;
        out.fType = QRX4SimJson::Number;
        // The literal is kept beside the double so that asU64 and asI64 can read large 64-bit
        // integers without rounding.
        out.fText = fText.substr(start, fPos - start);
        char* end = nullptr;
        out.fNumber = std::strtod(out.fText.c_str(), &end);
        return end && *end == '\0';
    }
};

bool QRX4SimJson::Parse(const std::string& text, QRX4SimJson& out, std::string& error) {
    out = QRX4SimJson();
    QRX4SimJsonParser parser(text);
    return parser.parseDocument(out, error);
}

const QRX4SimJson& QRX4SimJson::operator[](const std::string& key) const {
    // Static, so the returned reference stays valid and lookups can be chained: with "a" absent,
    // json["a"]["b"] searches a value without members and ends here again.
    static const QRX4SimJson kNull;
    for (const auto& m : fMembers)
        if (m.first == key)
            return m.second;
    return kNull;
}

bool QRX4SimJson::has(const std::string& key) const {
    for (const auto& m : fMembers)
        if (m.first == key)
            return true;
    return false;
}

std::string QRX4SimJson::asString(const std::string& fallback) const {
    return fType == String ? fText : fallback;
}

uint64_t QRX4SimJson::asU64(uint64_t fallback) const {
    if (fType != Number && fType != String)
        return fallback;
    // Without this test strtoull would stop at the terminating zero at once, and an empty string
    // would count as 0.
    if (fText.empty())
        return fallback;
    char* end = nullptr;
    // Base 0 accepts the 0x prefix, and the whole text must be used: "0x10" gives 16, while "1.5"
    // stops at the point and gives the fallback.
    uint64_t v = std::strtoull(fText.c_str(), &end, 0);
    return (end && *end == '\0') ? v : fallback;
}

int64_t QRX4SimJson::asI64(int64_t fallback) const {
    if (fType != Number && fType != String)
        return fallback;
    if (fText.empty())
        return fallback;
    char* end = nullptr;
    long long v = std::strtoll(fText.c_str(), &end, 0);
    return (end && *end == '\0') ? v : fallback;
}

double QRX4SimJson::asDouble(double fallback) const {
    if (fType == Number)
        return fNumber;
    if (fType == String) {
        char* end = nullptr;
        double v = std::strtod(fText.c_str(), &end);
        return (end && *end == '\0' && !fText.empty()) ? v : fallback;
    }
    return fallback;
}

bool QRX4SimJson::asBool(bool fallback) const { return fType == Bool ? fBool : fallback; }
