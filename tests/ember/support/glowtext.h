#pragma once
// Glow trees as lines of text, for comparing replies in tables, and the
// requests a consumer sends.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "libember/asyncdomreader.h"

namespace libember {
namespace glow {
class GlowRootElementCollection;
}
}  // namespace libember

namespace glowtext {

// One line per element, depth first: its form ("node", "param", "qnode",
// "qparam", "command"), its full path, then its contents:
//   node 1.7 "Transmitters"
//   param 1.2 "Hardware Name" type=3 access=1 value="OVRA IP"
//   qnode 1.8
// A description that differs from the identifier is shown as desc="...".
std::vector<std::string> describe(const libember::dom::Node& root);

// One consumer request: a command inside the element at `path` (at the top
// for an empty path), or a value written to the parameter at `path`; nested
// (a node per level) or qualified (one element with the full path).
struct Request {
    enum Kind { Command, WriteString, WriteInteger } kind = Command;
    std::vector<uint32_t> path;
    bool qualified = false;
    int64_t command = 32;
    std::string text;
    int64_t integer = 0;
};
Request getDirectory(const std::vector<uint32_t>& path, bool qualified);
Request writeString(const std::vector<uint32_t>& path, const std::string& value, bool qualified);
Request writeInteger(const std::vector<uint32_t>& path, int64_t value, bool qualified);
// The payload of one message (the 0x60 root around one collection) holding
// the requests' top-level elements in order.
std::vector<uint8_t> encode(const std::vector<Request>& requests);

// Reads whole trees out of payload bytes.
class TreeReader : public libember::dom::AsyncDomReader {
public:
    TreeReader();
    // Throws what the reader throws.
    void feed(const std::vector<uint8_t>& bytes);
    std::vector<std::unique_ptr<libember::dom::Node>> roots;

protected:
    void rootReady(std::unique_ptr<libember::dom::Node> root) override;
};

std::string hex(const std::vector<uint8_t>& bytes);
std::vector<uint8_t> unhex(const std::string& text);

}  // namespace glowtext
