/*
 * Converts between Glow trees and the plain forms the tests compare. On the way out, encode turns
 * Requests into elements under one root collection and serialises them; on the way in, TreeReader
 * collects the trees decoded from payload bytes and describe walks each one depth first into
 * lines. hex and unhex do the same for raw bytes.
 */
#include "tests/ember/support/glowtext.h"

#include <cstdio>

#include "libember/glowelements.h"

using namespace libember;
using namespace libember::glow;

namespace glowtext {

namespace {

std::string pathText(const std::vector<uint32_t>& path)
{
    std::string s;
    // The dot goes before each number but the first: {1, 7, 9} gives "1.7.9" and an empty path
    // gives an empty string.
    for (uint32_t n : path)
        s += (s.empty() ? "" : ".") + std::to_string(n);
    return s;
}

std::string valueText(const ber::Value& v)
{
    switch (v.kind) {
    case ber::Utf8String:
        return "\"" + v.bytes + "\"";
    case ber::Integer:
        return std::to_string(v.integer);
    case ber::Boolean:
        return v.boolean ? "true" : "false";
    default:
        // An unexpected kind still yields text, so it shows up as a difference instead of
        // vanishing.
        return "kind" + std::to_string(v.kind);
    }
}

// Prints just the contents that are present, each with a leading space. An element without
// contents adds nothing, which is why a node on the way to a nested answer reads "node 1.7".
std::string contentsText(const GlowContentElement& e)
{
    std::string s;
    const ber::Value* identifier = e.content(ContentsTag::Identifier);
    const ber::Value* description = e.content(ContentsTag::Description);
    if (identifier)
        s += " " + valueText(*identifier);
    // Compares the raw bytes, so a description equal to the identifier is left out, while one
    // without an identifier is shown.
    if (description && (!identifier || description->bytes != identifier->bytes))
        s += " desc=" + valueText(*description);
    if (const ber::Value* type = e.content(ContentsTag::Type))
        s += " type=" + valueText(*type);
    if (const ber::Value* access = e.content(ContentsTag::Access))
        s += " access=" + valueText(*access);
    if (const ber::Value* value = e.content(ContentsTag::Value))
        s += " value=" + valueText(*value);
    if (e.contents() && e.contents()->typeTag() != ber::universalTag(ber::Set))
        s += " (contents not a SET)";
    return s;
}

// `parent` is the full path of the element that owns the collection, empty at the root.
void describeChildren(const dom::Container& collection, const std::vector<uint32_t>& parent,
                      std::vector<std::string>& out)
{
    for (const auto& child : collection.children()) {
        const auto* e = dynamic_cast<const GlowElement*>(child.get());
        if (!e) {
            // Something that is no Glow element is reported by its tag number, not skipped.
            out.push_back("type" + std::to_string(child->typeTag().number));
            continue;
        }
        // A nested element adds its number to the parent's path, so node 9 under {1, 7} prints as
        // 1.7.9. A qualified element carries its full path, which replaces the inherited one, and
        // its children continue from there.
        std::vector<uint32_t> path = parent;
        std::string form;
        switch (e->type()) {
        case GlowType::Node:
            form = "node";
            path.push_back(uint32_t(static_cast<const GlowNode*>(e)->number()));
            break;
        case GlowType::Parameter:
            form = "param";
            path.push_back(uint32_t(static_cast<const GlowParameter*>(e)->number()));
            break;
        case GlowType::QualifiedNode:
            form = "qnode";
            path = static_cast<const GlowQualifiedNode*>(e)->path().items();
            break;
        case GlowType::QualifiedParameter:
            form = "qparam";
            path = static_cast<const GlowQualifiedParameter*>(e)->path().items();
            break;
        case GlowType::Command:
            out.push_back("command " + std::to_string(static_cast<const GlowCommand*>(e)->number()));
            // Goes to the next child because the cast below holds just for the four forms that
            // carry contents.
            continue;
        default:
            out.push_back("type" + std::to_string(uint32_t(e->type())));
            continue;
        }
        const auto* content = static_cast<const GlowContentElement*>(e);
        out.push_back(form + " " + pathText(path) + contentsText(*content));
        if (const GlowElementCollection* children = content->children())
            describeChildren(*children, path, out);
    }
}

// Builds the innermost element first and then wraps it. A write needs a path of at least one
// number, since the target takes its number from back().
std::unique_ptr<GlowElement> requestElement(const Request& r)
{
    const ber::Tag t0 = ber::contextTag(0);
    // With an empty path there is no element to put the command in, so it becomes the top-level
    // element itself.
    if (r.kind == Request::Command && r.path.empty())
        return std::make_unique<GlowCommand>(t0, r.command);
    std::unique_ptr<GlowContentElement> target;
    // A write targets a parameter and a command targets a node, whatever the number stands for in
    // the provider's tree. A directory request for {1, 2} is therefore sent as a node even though
    // 1.2 is a parameter.
    const bool parameter = r.kind != Request::Command;
    if (r.qualified && parameter)
        target = std::make_unique<GlowQualifiedParameter>(t0, ber::ObjectIdentifier(r.path));
    else if (r.qualified)
        target = std::make_unique<GlowQualifiedNode>(t0, ber::ObjectIdentifier(r.path));
    else if (parameter)
        target = std::make_unique<GlowParameter>(t0, r.path.back());
    else
        target = std::make_unique<GlowNode>(t0, r.path.back());
    if (r.kind == Request::Command)
        target->ensureChildren().insertElement(std::make_unique<GlowCommand>(t0, r.command));
    else if (r.kind == Request::WriteString)
        target->setContent(ContentsTag::Value, ber::Value::makeString(r.text));
    else
        target->setContent(ContentsTag::Value, ber::Value::makeInteger(r.integer));
    // A qualified element names its whole path, so it needs no parents.
    if (r.qualified)
        return target;
    std::unique_ptr<GlowElement> top = std::move(target);
    // Wraps from the second last number outwards: for {1, 7, 9} the target is 9, then 7 goes
    // around it and 1 around that. A path of one number makes no pass.
    for (size_t i = r.path.size() - 1; i-- > 0;) {
        auto parent = std::make_unique<GlowNode>(t0, r.path[i]);
        parent->ensureChildren().insertElement(std::move(top));
        top = std::move(parent);
    }
    return top;
}

}  // namespace

std::vector<std::string> describe(const dom::Node& root)
{
    std::vector<std::string> out;
    // A wrong tag is noted and the description goes on, whereas a root of another type ends it
    // below.
    if (root.tag() != ber::applicationTag(0))
        out.push_back("(root not under APPLICATION 0)");
    const auto* collection = dynamic_cast<const GlowRootElementCollection*>(&root);
    if (!collection) {
        out.push_back("(not a root collection)");
        return out;
    }
    describeChildren(*collection, {}, out);
    return out;
}

Request getDirectory(const std::vector<uint32_t>& path, bool qualified)
{
    // Kind and command keep their defaults, a command with number 32; the write helpers start from
    // this and change the kind.
    Request r;
    r.path = path;
    r.qualified = qualified;
    return r;
}

Request writeString(const std::vector<uint32_t>& path, const std::string& value, bool qualified)
{
    Request r = getDirectory(path, qualified);
    r.kind = Request::WriteString;
    r.text = value;
    return r;
}

Request writeInteger(const std::vector<uint32_t>& path, int64_t value, bool qualified)
{
    Request r = getDirectory(path, qualified);
    r.kind = Request::WriteInteger;
    r.integer = value;
    return r;
}

std::vector<uint8_t> encode(const std::vector<Request>& requests)
{
    GlowRootElementCollection root;
    // Each request gets its own top-level element, even when paths share their first numbers, so
    // the order of the requests is kept.
    for (const Request& r : requests)
        root.insertElement(requestElement(r));
    std::vector<uint8_t> out;
    dom::encode(root, out);
    return out;
}

// The Glow factory makes the reader create typed Glow elements, which the casts in describe depend
// on.
TreeReader::TreeReader() : AsyncDomReader(GlowNodeFactory::instance()) {}

void TreeReader::feed(const std::vector<uint8_t>& bytes)
{
    // Each completed tree is stored through rootReady on the way. If a byte makes the reader
    // throw, the trees already stored stay in `roots`.
    for (uint8_t b : bytes)
        read(b);
}

void TreeReader::rootReady(std::unique_ptr<dom::Node> root)
{
    roots.push_back(std::move(root));
}

std::string hex(const std::vector<uint8_t>& bytes)
{
    std::string s;
    char buf[4];
    for (uint8_t b : bytes) {
        // Two digits and the terminating zero fit in the four bytes of the buffer.
        snprintf(buf, sizeof buf, "%02X", b);
        s += (s.empty() ? "" : " ") + std::string(buf);
    }
    return s;
}

std::vector<uint8_t> unhex(const std::string& text)
{
    std::vector<uint8_t> out;
    unsigned value = 0;
    int digits = 0;
    for (char c : text) {
        int d = -1;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        // Other characters are skipped without resetting a half-read byte, so "6 0" gives 60 just
        // as "60" does. A single digit left at the end is dropped.
        if (d < 0)
            continue;
        value = value * 16 + unsigned(d);
        if (++digits == 2) {
            out.push_back(uint8_t(value));
            value = 0;
            digits = 0;
        }
    }
    return out;
}

}  // namespace glowtext
