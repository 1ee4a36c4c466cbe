#pragma once
// The element tree a BER stream decodes into. Every element is written as its
// outer tag (explicit: [0] inside a collection, APPLICATION 0 at the top)
// around one inner value: a universal primitive (a leaf) or a constructed
// value of an application type or SEQUENCE/SET (a container of elements).

#include <cstdint>
#include <memory>
#include <vector>

#include "libember/ber.h"

namespace libember {
namespace dom {

class Node {
public:
    virtual ~Node();
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    // The tag the element is embedded under.
    ber::Tag tag() const { return tag_; }
    void setTag(ber::Tag tag) { tag_ = tag; }
    // The inner value's tag: a universal type or an application type.
    ber::Tag typeTag() const { return typeTag_; }
    virtual bool isContainer() const = 0;

protected:
    Node(ber::Tag tag, ber::Tag typeTag) : tag_(tag), typeTag_(typeTag) {}

private:
    ber::Tag tag_;
    ber::Tag typeTag_;
};

class Leaf : public Node {
public:
    Leaf(ber::Tag tag, ber::Value value);
    bool isContainer() const override { return false; }
    const ber::Value& value() const { return value_; }

private:
    ber::Value value_;
};

class Container : public Node {
public:
    using Children = std::vector<std::unique_ptr<Node>>;

    Container(ber::Tag tag, ber::Tag typeTag) : Node(tag, typeTag) {}
    bool isContainer() const override { return true; }

    const Children& children() const { return children_; }
    bool empty() const { return children_.empty(); }
    // Appends `child` and returns it (owned by the container).
    Node* insert(std::unique_ptr<Node> child);
    // The first child embedded under `tag`, or null.
    Node* find(ber::Tag tag) const;
    // The first child under `tag` that is a leaf, or null.
    const Leaf* findLeaf(ber::Tag tag) const;
    // The first child under `tag` that is a container, or null.
    Container* findContainer(ber::Tag tag) const;

private:
    Children children_;
};

// Appends the element with definite lengths throughout.
void encode(const Node& node, std::vector<uint8_t>& out);

}  // namespace dom
}  // namespace libember
