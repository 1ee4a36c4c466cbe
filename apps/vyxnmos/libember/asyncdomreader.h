#pragma once
// Decodes a BER stream fed one byte at a time into element trees, so a
// message may arrive in any number of pieces.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "libember/domnode.h"

namespace libember {
namespace dom {

// Decides what a constructed value becomes.
class NodeFactory {
public:
    virtual ~NodeFactory();
    // The container for a constructed value of `typeTag` embedded under
    // `tag`, or null when values of that type are not wanted: the reader then
    // reads past their contents and keeps an empty container of the type.
    virtual std::unique_ptr<Container> createContainer(ber::Tag tag, ber::Tag typeTag) const = 0;
};

class AsyncDomReader {
public:
    // Bounds on one top-level element; beyond any of them the element is
    // malformed as far as the reader is concerned.
    static constexpr size_t kMaxDepth = 64;  // nested tags, outer and inner counted apart
    static constexpr uint64_t kMaxElementBytes = 16u << 20;
    static constexpr size_t kMaxValueBytes = 1u << 20;
    static constexpr size_t kMaxElements = 100000;

    // `factory` must outlive the reader.
    explicit AsyncDomReader(const NodeFactory& factory);
    virtual ~AsyncDomReader();

    // Feeds one byte. When it completes a top-level element, rootReady gets
    // that element before read returns. Throws std::runtime_error on
    // malformed BER or a bound passed (and for whatever rootReady throws);
    // from then on bytes are ignored until reset().
    void read(uint8_t byte);
    // Drops a partly read element and any failure.
    void reset();

protected:
    // The element is the callee's from here on.
    virtual void rootReady(std::unique_ptr<Node> root) = 0;

private:
    enum class HeaderStep { Tag, TagMore, Length, LengthMore };
    enum class FrameKind { Element, Value, Skipped };
    struct Frame {
        FrameKind kind = FrameKind::Element;
        ber::Tag tag;  // Element: its outer tag; otherwise the type tag
        bool indefinite = false;
        uint64_t end = 0;    // definite: the position just past its contents
        uint64_t limit = 0;  // no content byte at or past this position
        bool hasValue = false;              // Element: its inner value has begun
        std::unique_ptr<Node> built;        // Element: the finished inner value
        std::unique_ptr<Container> container;  // Value: the container being filled
    };

    void step(uint8_t byte);
    void headerDone();
    // A frame for the TLV whose header was just read.
    void pushFrame(FrameKind kind, std::unique_ptr<Container> container);
    void openElement();
    void openValue();
    void finishPrimitive();
    void endOfContents();
    void settle();
    void popFrame();
    void clear();
    [[noreturn]] void fail(const std::string& what);

    const NodeFactory& factory_;
    std::vector<Frame> stack_;
    uint64_t position_ = 0;  // bytes of the current top-level element
    size_t elements_ = 0;

    HeaderStep headerStep_ = HeaderStep::Tag;
    ber::Tag headerTag_;
    bool headerConstructed_ = false;
    bool headerIndefinite_ = false;
    uint64_t headerLength_ = 0;
    int headerBytesLeft_ = 0;  // long-form length octets still to come
    uint64_t headerEnd_ = 0;
    uint64_t headerLimit_ = 0;
    int tagOctets_ = 0;

    bool inPrimitive_ = false;
    bool primitiveSkipped_ = false;
    uint32_t primitiveType_ = 0;
    uint64_t primitiveLeft_ = 0;
    std::vector<uint8_t> primitive_;

    bool failed_ = false;
};

}  // namespace dom
}  // namespace libember
