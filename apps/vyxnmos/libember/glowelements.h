#pragma once
// The Glow element types a provider of a small tree reads and writes: Node,
// Parameter and their qualified forms, Command, the element collections and
// the root. Other application types are read past and kept as empty
// containers of their type.

#include <cstdint>
#include <memory>
#include <string>

#include "libember/asyncdomreader.h"
#include "libember/domnode.h"

namespace libember {
namespace glow {

// Application type numbers.
enum class GlowType : uint32_t {
    Root = 0,
    Parameter = 1,
    Command = 2,
    Node = 3,
    ElementCollection = 4,
    QualifiedParameter = 9,
    QualifiedNode = 10,
    RootElementCollection = 11
};

namespace CommandType {
constexpr int64_t GetDirectory = 32;
}
namespace ParameterType {
constexpr int64_t Integer = 1;
constexpr int64_t Real = 2;
constexpr int64_t String = 3;
constexpr int64_t Boolean = 4;
}  // namespace ParameterType
namespace ParameterAccess {
constexpr int64_t Read = 1;
constexpr int64_t ReadWrite = 3;
}  // namespace ParameterAccess
// Context numbers inside the contents SET of nodes and parameters.
namespace ContentsTag {
constexpr uint32_t Identifier = 0;
constexpr uint32_t Description = 1;
constexpr uint32_t Value = 2;
constexpr uint32_t Access = 5;
constexpr uint32_t Type = 13;
}  // namespace ContentsTag

class GlowElementCollection;

class GlowElement : public dom::Container {
public:
    GlowType type() const { return GlowType(typeTag().number); }

protected:
    GlowElement(GlowType type, ber::Tag tag);
};

// The shape of Node, Parameter and their qualified forms: number or path
// under [0], contents (a SET) under [1], children under [2].
class GlowContentElement : public GlowElement {
public:
    // The contents SET, or null when the element has none.
    dom::Container* contents() const;
    // The value under context `number` of the contents, or null.
    const ber::Value* content(uint32_t number) const;
    // Appends an entry to the contents, which are made when missing.
    void setContent(uint32_t number, ber::Value value);
    void setIdentifier(const std::string& utf8);
    void setDescription(const std::string& utf8);
    // The children when they are an element collection, else null.
    GlowElementCollection* children() const;
    // The children collection, made when missing.
    GlowElementCollection& ensureChildren();

protected:
    GlowContentElement(GlowType type, ber::Tag tag) : GlowElement(type, tag) {}
    // [0] as an integer (0 when absent or not one) or as a path.
    int64_t numberField() const;
    ber::ObjectIdentifier pathField() const;
};

class GlowNode : public GlowContentElement {
public:
    explicit GlowNode(ber::Tag tag = ber::contextTag(0));
    GlowNode(ber::Tag tag, int64_t number);
    int64_t number() const { return numberField(); }
};

class GlowQualifiedNode : public GlowContentElement {
public:
    explicit GlowQualifiedNode(ber::Tag tag = ber::contextTag(0));
    GlowQualifiedNode(ber::Tag tag, const ber::ObjectIdentifier& path);
    ber::ObjectIdentifier path() const { return pathField(); }
};

class GlowParameter : public GlowContentElement {
public:
    explicit GlowParameter(ber::Tag tag = ber::contextTag(0));
    GlowParameter(ber::Tag tag, int64_t number);
    int64_t number() const { return numberField(); }
};

class GlowQualifiedParameter : public GlowContentElement {
public:
    explicit GlowQualifiedParameter(ber::Tag tag = ber::contextTag(0));
    GlowQualifiedParameter(ber::Tag tag, const ber::ObjectIdentifier& path);
    ber::ObjectIdentifier path() const { return pathField(); }
};

class GlowCommand : public GlowElement {
public:
    explicit GlowCommand(ber::Tag tag = ber::contextTag(0));
    GlowCommand(ber::Tag tag, int64_t number);
    // 0 when absent or not an integer.
    int64_t number() const;
};

// SEQUENCE OF [0] elements; the children of a node or parameter.
class GlowElementCollection : public GlowElement {
public:
    explicit GlowElementCollection(ber::Tag tag = ber::contextTag(2));
    // Appends `element` under [0] and returns it.
    GlowElement* insertElement(std::unique_ptr<GlowElement> element);

protected:
    GlowElementCollection(GlowType type, ber::Tag tag) : GlowElement(type, tag) {}
};

// The top of every Glow message: APPLICATION 0 around the collection.
class GlowRootElementCollection : public GlowElementCollection {
public:
    explicit GlowRootElementCollection(ber::Tag tag = ber::applicationTag(uint32_t(GlowType::Root)));
};

// Makes Glow elements of the types above while a tree is read.
class GlowNodeFactory : public dom::NodeFactory {
public:
    // One per process, made on first use.
    static const GlowNodeFactory& instance();
    std::unique_ptr<dom::Container> createContainer(ber::Tag tag, ber::Tag typeTag) const override;
};

}  // namespace glow
}  // namespace libember
