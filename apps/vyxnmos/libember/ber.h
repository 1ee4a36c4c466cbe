#pragma once
// The BER subset Ember+ speaks: tags (low and high number form), definite
// lengths written, short, long and indefinite lengths read, and the universal
// values a Glow tree carries.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace libember {
namespace ber {

enum class Class : uint8_t { Universal = 0, Application = 1, Context = 2, Private = 3 };

struct Tag {
    Class tagClass = Class::Universal;
    uint32_t number = 0;

    bool operator==(const Tag& o) const { return tagClass == o.tagClass && number == o.number; }
    bool operator!=(const Tag& o) const { return !(*this == o); }
};

inline Tag contextTag(uint32_t number) { return Tag{Class::Context, number}; }
inline Tag applicationTag(uint32_t number) { return Tag{Class::Application, number}; }
inline Tag universalTag(uint32_t number) { return Tag{Class::Universal, number}; }

// Universal type numbers.
enum UniversalType : uint32_t {
    EndOfContents = 0,
    Boolean = 1,
    Integer = 2,
    OctetString = 4,
    Null = 5,
    Real = 9,
    Utf8String = 12,
    RelativeOid = 13,
    Sequence = 16,
    Set = 17
};

// A RELATIVE-OID: the sub-identifiers of a Glow path.
class ObjectIdentifier {
public:
    ObjectIdentifier() = default;
    explicit ObjectIdentifier(std::vector<uint32_t> items) : items_(std::move(items)) {}

    const std::vector<uint32_t>& items() const { return items_; }
    bool empty() const { return items_.empty(); }
    // 0 for an empty path.
    uint32_t back() const { return items_.empty() ? 0 : items_.back(); }
    bool operator==(const ObjectIdentifier& o) const { return items_ == o.items_; }

private:
    std::vector<uint32_t> items_;
};

// One decoded universal value. `kind` is its universal type number; the
// member of that kind holds it (a type this layer does not know keeps its raw
// contents in `bytes`).
struct Value {
    uint32_t kind = Null;
    bool boolean = false;
    int64_t integer = 0;
    double real = 0.0;
    std::string bytes;  // UTF8String and OCTET STRING contents
    ObjectIdentifier oid;

    static Value makeBoolean(bool v);
    static Value makeInteger(int64_t v);
    static Value makeReal(double v);
    static Value makeString(std::string utf8);
    static Value makeOctets(std::string octets);
    static Value makeNull();
    static Value makeOid(ObjectIdentifier v);
};

// Appends the identifier octets of `tag`.
void encodeTag(std::vector<uint8_t>& out, Tag tag, bool constructed);
// Appends a definite length, short form below 128.
void encodeLength(std::vector<uint8_t>& out, uint64_t length);
// Appends the contents octets of `v` (no tag, no length).
void encodeValueContents(std::vector<uint8_t>& out, const Value& v);
// Appends tag, length and contents of `v` under its universal tag.
void encodeValue(std::vector<uint8_t>& out, const Value& v);

// Decodes the contents octets of a primitive of universal type `type`.
// Throws std::runtime_error for a malformed value.
Value decodeValue(uint32_t type, const uint8_t* data, size_t size);

}  // namespace ber
}  // namespace libember
