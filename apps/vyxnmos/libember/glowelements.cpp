/*
 * Builds and reads Glow elements as containers whose fields are children found by context tag. A
 * provider fills them through the constructors and setters, while a reader obtains empty ones from
 * GlowNodeFactory and inserts the decoded fields itself; the same accessors serve both. Accessors
 * check the kind of what they find, because a decoded tree may hold anything under a given tag.
 */
#include "libember/glowelements.h"

namespace libember {
namespace glow {

namespace {

// [0] has two uses: the number or path field of an element, and the tag each item of a collection
// is embedded under.
const ber::Tag kField0 = ber::contextTag(0);
const ber::Tag kContentsTag = ber::contextTag(1);
const ber::Tag kChildrenTag = ber::contextTag(2);

std::unique_ptr<dom::Leaf> leaf(ber::Tag tag, ber::Value v)
{
    return std::make_unique<dom::Leaf>(tag, std::move(v));
}

}  // namespace

// The type is stored only as the application tag, from which type() reads it back.
GlowElement::GlowElement(GlowType type, ber::Tag tag) : dom::Container(tag, ber::applicationTag(uint32_t(type))) {}

dom::Container* GlowContentElement::contents() const
{
    return findContainer(kContentsTag);
}

const ber::Value* GlowContentElement::content(uint32_t number) const
{
    const dom::Container* set = contents();
    const dom::Leaf* l = set ? set->findLeaf(ber::contextTag(number)) : nullptr;
    return l ? &l->value() : nullptr;
}

void GlowContentElement::setContent(uint32_t number, ber::Value value)
{
    dom::Container* set = contents();
    if (!set)
        set = static_cast<dom::Container*>(
            insert(std::make_unique<dom::Container>(kContentsTag, ber::universalTag(ber::Set))));
    // Appends without looking for an earlier entry. Setting a number twice leaves both in the SET,
    // and content() keeps returning the first.
    set->insert(leaf(ber::contextTag(number), std::move(value)));
}

void GlowContentElement::setIdentifier(const std::string& utf8)
{
    setContent(ContentsTag::Identifier, ber::Value::makeString(utf8));
}

void GlowContentElement::setDescription(const std::string& utf8)
{
    setContent(ContentsTag::Description, ber::Value::makeString(utf8));
}

GlowElementCollection* GlowContentElement::children() const
{
    // The cast gives null both when [2] is absent and when it holds a container of another class,
    // such as a plain SEQUENCE.
    return dynamic_cast<GlowElementCollection*>(findContainer(kChildrenTag));
}

GlowElementCollection& GlowContentElement::ensureChildren()
{
    if (GlowElementCollection* c = children())
        return *c;
    return *static_cast<GlowElementCollection*>(insert(std::make_unique<GlowElementCollection>(kChildrenTag)));
}

int64_t GlowContentElement::numberField() const
{
    const dom::Leaf* l = findLeaf(kField0);
    // The kind test matters: a path under [0] would leave integer at its default and must not pass
    // for a number.
    return l && l->value().kind == ber::Integer ? l->value().integer : 0;
}

ber::ObjectIdentifier GlowContentElement::pathField() const
{
    const dom::Leaf* l = findLeaf(kField0);
    return l && l->value().kind == ber::RelativeOid ? l->value().oid : ber::ObjectIdentifier();
}

GlowNode::GlowNode(ber::Tag tag) : GlowContentElement(GlowType::Node, tag) {}

GlowNode::GlowNode(ber::Tag tag, int64_t number) : GlowNode(tag)
{
    // Inserted at construction, so [0] is encoded ahead of contents and children added later. Node
    // 1 under [0] becomes A0 07 63 05 A0 03 02 01 01.
    insert(leaf(kField0, ber::Value::makeInteger(number)));
}

GlowQualifiedNode::GlowQualifiedNode(ber::Tag tag) : GlowContentElement(GlowType::QualifiedNode, tag) {}

GlowQualifiedNode::GlowQualifiedNode(ber::Tag tag, const ber::ObjectIdentifier& path) : GlowQualifiedNode(tag)
{
    insert(leaf(kField0, ber::Value::makeOid(path)));
}

GlowParameter::GlowParameter(ber::Tag tag) : GlowContentElement(GlowType::Parameter, tag) {}

GlowParameter::GlowParameter(ber::Tag tag, int64_t number) : GlowParameter(tag)
{
    insert(leaf(kField0, ber::Value::makeInteger(number)));
}

GlowQualifiedParameter::GlowQualifiedParameter(ber::Tag tag) : GlowContentElement(GlowType::QualifiedParameter, tag)
{
}

GlowQualifiedParameter::GlowQualifiedParameter(ber::Tag tag, const ber::ObjectIdentifier& path)
    : GlowQualifiedParameter(tag)
{
    insert(leaf(kField0, ber::Value::makeOid(path)));
}

GlowCommand::GlowCommand(ber::Tag tag) : GlowElement(GlowType::Command, tag) {}

GlowCommand::GlowCommand(ber::Tag tag, int64_t number) : GlowCommand(tag)
{
    insert(leaf(kField0, ber::Value::makeInteger(number)));
}

int64_t GlowCommand::number() const
{
    const dom::Leaf* l = findLeaf(kField0);
    return l && l->value().kind == ber::Integer ? l->value().integer : 0;
}

GlowElementCollection::GlowElementCollection(ber::Tag tag) : GlowElement(GlowType::ElementCollection, tag) {}

GlowElement* GlowElementCollection::insertElement(std::unique_ptr<GlowElement> element)
{
    // Replaces whatever tag the element was made with. The returned pointer is still owned by the
    // collection.
    element->setTag(kField0);
    return static_cast<GlowElement*>(insert(std::move(element)));
}

GlowRootElementCollection::GlowRootElementCollection(ber::Tag tag)
    : GlowElementCollection(GlowType::RootElementCollection, tag)
{
}

const GlowNodeFactory& GlowNodeFactory::instance()
{
    // A function-local static is initialised once even with concurrent first calls, and it lasts
    // until process exit, which suits readers that hold a reference to it.
    static const GlowNodeFactory factory;
    return factory;
}

std::unique_ptr<dom::Container> GlowNodeFactory::createContainer(ber::Tag tag, ber::Tag typeTag) const
{
    // SEQUENCE and SET come through here, including the contents SET, and need no class of their
    // own.
    if (typeTag.tagClass != ber::Class::Application)
        return std::make_unique<dom::Container>(tag, typeTag);
    switch (GlowType(typeTag.number)) {
    case GlowType::Parameter:
        return std::make_unique<GlowParameter>(tag);
    case GlowType::Command:
        return std::make_unique<GlowCommand>(tag);
    case GlowType::Node:
        return std::make_unique<GlowNode>(tag);
    case GlowType::ElementCollection:
        return std::make_unique<GlowElementCollection>(tag);
    case GlowType::QualifiedParameter:
        return std::make_unique<GlowQualifiedParameter>(tag);
    case GlowType::QualifiedNode:
        return std::make_unique<GlowQualifiedNode>(tag);
    case GlowType::RootElementCollection:
        return std::make_unique<GlowRootElementCollection>(tag);
    default:
        // Null makes the reader skip the contents. Type 0 lands here as well: at the top of a
        // message APPLICATION 0 is the outer tag, not the type of the inner value.
        return nullptr;
    }
}

}  // namespace glow
}  // namespace libember
