/*
 * Stores the element tree, looks children up by outer tag and writes a tree back as BER.
 * Containers own their children and keep insertion order, which is also the order encode writes.
 */
#include "libember/domnode.h"

namespace libember {
namespace dom {

Node::~Node() = default;

Leaf::Leaf(ber::Tag tag, ber::Value value) : Node(tag, ber::universalTag(value.kind)), value_(std::move(value)) {}

Node* Container::insert(std::unique_ptr<Node> child)
{
    children_.push_back(std::move(child));
    // The pointer stays valid when the vector grows, since only the owning pointers move.
    return children_.back().get();
}

Node* Container::find(ber::Tag tag) const
{
    for (const auto& child : children_) {
        if (child->tag() == tag)
            return child.get();
    }
    return nullptr;
}

const Leaf* Container::findLeaf(ber::Tag tag) const
{
    const Node* n = find(tag);
    // Only the first match is tested; if it is a container the result is null.
    return n && !n->isContainer() ? static_cast<const Leaf*>(n) : nullptr;
}

Container* Container::findContainer(ber::Tag tag) const
{
    Node* n = find(tag);
    return n && n->isContainer() ? static_cast<Container*>(n) : nullptr;
}

void encode(const Node& node, std::vector<uint8_t>& out)
{
    std::vector<uint8_t> contents;
    if (node.isContainer()) {
        for (const auto& child : static_cast<const Container&>(node).children())
            encode(*child, contents);
    } else {
        ber::encodeValueContents(contents, static_cast<const Leaf&>(node).value());
    }
    // Lengths precede contents, so each level is built inside out. Integer 5 under [0] becomes A0
    // 03 02 01 05.
    std::vector<uint8_t> inner;
    ber::encodeTag(inner, node.typeTag(), node.isContainer());
    ber::encodeLength(inner, contents.size());
    ber::encodeTag(out, node.tag(), true);
    ber::encodeLength(out, inner.size() + contents.size());
    out.insert(out.end(), inner.begin(), inner.end());
    out.insert(out.end(), contents.begin(), contents.end());
}

}  // namespace dom
}  // namespace libember
