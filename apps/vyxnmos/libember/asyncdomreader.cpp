/*
 * Builds a tree from BER input one byte at a time, keeping all progress in members so that the
 * input may be split anywhere. step() assembles a tag and length, headerDone() decides what they
 * open, and a stack of frames alternates between an element's outer tag and the one value inside
 * it. settle() closes frames whose last byte has arrived, and popFrame() hands each result to its
 * parent, or to rootReady() for the outermost element. An exception discards the partial tree, and
 * further bytes are ignored until reset().
 */
#include "libember/asyncdomreader.h"

#include <stdexcept>

namespace libember {
namespace dom {

NodeFactory::~NodeFactory() = default;

AsyncDomReader::AsyncDomReader(const NodeFactory& factory) : factory_(factory) {}

AsyncDomReader::~AsyncDomReader() = default;

// rootReady() runs inside step(), so an exception thrown there also puts the reader in the failed
// state.
void AsyncDomReader::read(uint8_t byte)
{
    if (failed_)
        return;
    try {
        step(byte);
    } catch (...) {
        // Whatever was half built is garbage now; wait for reset().
        clear();
        failed_ = true;
        throw;
    }
}

void AsyncDomReader::reset()
{
    clear();
    failed_ = false;
}

// Leaves failed_ alone: read() sets it after calling this, while reset() lifts it.
void AsyncDomReader::clear()
{
    stack_.clear();
    position_ = 0;
    elements_ = 0;
    headerStep_ = HeaderStep::Tag;
    headerBytesLeft_ = 0;
    tagOctets_ = 0;
    inPrimitive_ = false;
    primitiveLeft_ = 0;
    primitive_.clear();
}

void AsyncDomReader::fail(const std::string& what)
{
    throw std::runtime_error("BER: " + what);
}

void AsyncDomReader::step(uint8_t byte)
{
    ++position_;
    // position_ counts from the first byte of the outermost element, so this also bounds elements
    // of indefinite length, which announce no size.
    if (position_ > kMaxElementBytes)
        fail("element longer than " + std::to_string(kMaxElementBytes) + " bytes");
    if (!stack_.empty() && position_ > stack_.back().limit)
        fail("contents run past the end of their element");

    if (inPrimitive_) {
        if (!primitiveSkipped_)
            primitive_.push_back(byte);
        // At least one byte is outstanding here, because empty primitives are finished without
        // entering this state.
        if (--primitiveLeft_ == 0)
            finishPrimitive();
        return;
    }

    switch (headerStep_) {
    case HeaderStep::Tag:
        // The top two bits are the class, the next one marks constructed, and five hold the
        // number: 0x6B gives class 1, constructed, number 11. A number field of 0x1F means that
        // the number follows in further octets.
        headerTag_.tagClass = ber::Class(byte >> 6);
        headerConstructed_ = (byte & 0x20) != 0;
        headerTag_.number = byte & 0x1F;
        if (headerTag_.number == 0x1F) {
            headerTag_.number = 0;
            tagOctets_ = 0;
            headerStep_ = HeaderStep::TagMore;
        } else {
            headerStep_ = HeaderStep::Length;
        }
        break;
    case HeaderStep::TagMore:
        // Tested before the shift, so the number stays within 31 bits. The octet count also stops
        // endless leading zero groups. 0x81 0x02 gives 1 * 128 + 2 = 130.
        if (++tagOctets_ > 5 || headerTag_.number > (0x7FFFFFFFu >> 7))
            fail("tag number too large");
        headerTag_.number = headerTag_.number << 7 | (byte & 0x7F);
        if (!(byte & 0x80))
            headerStep_ = HeaderStep::Length;
        break;
    case HeaderStep::Length:
        headerIndefinite_ = false;
        headerLength_ = 0;
        // Below 0x80 the octet is the length itself; otherwise its low bits count the length
        // octets that follow, so 0x82 0x01 0x00 means 256. 0x80 alone marks an indefinite length.
        if (byte < 0x80) {
            headerLength_ = byte;
            headerDone();
        } else if (byte == 0x80) {
            headerIndefinite_ = true;
            headerDone();
        } else if (byte == 0xFF || (byte & 0x7F) > 8) {
            fail("bad length octet");
        } else {
            headerBytesLeft_ = byte & 0x7F;
            headerStep_ = HeaderStep::LengthMore;
        }
        break;
    case HeaderStep::LengthMore:
        headerLength_ = headerLength_ << 8 | byte;
        // Checked after each octet, so an excessive length is refused before further shifts.
        if (headerLength_ > kMaxElementBytes)
            fail("length too large");
        if (--headerBytesLeft_ == 0)
            headerDone();
        break;
    }
}

void AsyncDomReader::headerDone()
{
    headerStep_ = HeaderStep::Tag;
    if (headerTag_ == ber::universalTag(ber::EndOfContents) && !headerConstructed_) {
        if (headerIndefinite_ || headerLength_ != 0)
            fail("malformed end-of-contents");
        endOfContents();
        return;
    }
    if (headerIndefinite_ && !headerConstructed_)
        fail("indefinite length on a primitive");
    const uint64_t parentLimit = stack_.empty() ? kMaxElementBytes : stack_.back().limit;
    // The header bytes are already counted in position_. An element with a two-byte header and
    // length 5 ends at 7; a child whose header ends at 4 with length 4 would end at 8 and is
    // refused. An indefinite one inherits its parent's limit.
    const uint64_t end = headerIndefinite_ ? 0 : position_ + headerLength_;
    if (!headerIndefinite_ && end > parentLimit)
        fail("element longer than what holds it");
    headerEnd_ = end;
    headerLimit_ = headerIndefinite_ ? parentLimit : end;
    if (stack_.size() >= kMaxDepth)
        fail("nested deeper than " + std::to_string(kMaxDepth));

    // At the outermost level and inside a container, the next tag opens an element.
    if (stack_.empty() || stack_.back().kind == FrameKind::Value) {
        openElement();
        return;
    }
    Frame& top = stack_.back();
    // Inside skipped contents, tags are followed only to find where they end; nothing is built and
    // no element is counted.
    if (top.kind == FrameKind::Skipped) {
        if (headerConstructed_) {
            pushFrame(FrameKind::Skipped, nullptr);
            settle();
        } else if (headerLength_ > 0) {
            inPrimitive_ = true;
            primitiveSkipped_ = true;
            primitiveLeft_ = headerLength_;
        } else {
            settle();
        }
        return;
    }
    // An element's one inner value.
    if (top.hasValue)
        fail("element holds more than one value");
    top.hasValue = true;
    openValue();
}

void AsyncDomReader::pushFrame(FrameKind kind, std::unique_ptr<Container> container)
{
    Frame f;
    f.kind = kind;
    f.tag = headerTag_;
    f.indefinite = headerIndefinite_;
    f.end = headerEnd_;
    f.limit = headerLimit_;
    f.container = std::move(container);
    stack_.push_back(std::move(f));
}

void AsyncDomReader::openElement()
{
    if (!headerConstructed_)
        fail("element tag not constructed");
    if (!headerIndefinite_ && headerLength_ == 0)
        fail("element without a value");
    // Counts over the whole tree of one outermost element; popFrame() starts again at zero.
    if (++elements_ > kMaxElements)
        fail("more than " + std::to_string(kMaxElements) + " elements");
    pushFrame(FrameKind::Element, nullptr);
}

void AsyncDomReader::openValue()
{
    const ber::Tag outerTag = stack_.back().tag;
    if (!headerConstructed_) {
        if (headerTag_.tagClass != ber::Class::Universal)
            fail("primitive value of a non-universal type");
        if (headerLength_ > kMaxValueBytes)
            fail("value longer than " + std::to_string(kMaxValueBytes) + " bytes");
        primitiveType_ = headerTag_.number;
        primitiveSkipped_ = false;
        primitive_.clear();
        primitiveLeft_ = headerLength_;
        // No content byte will come to trigger the end, so an empty value is finished here.
        if (primitiveLeft_ == 0)
            finishPrimitive();
        else
            inPrimitive_ = true;
        return;
    }
    std::unique_ptr<Container> container = factory_.createContainer(outerTag, headerTag_);
    if (container) {
        pushFrame(FrameKind::Value, std::move(container));
    } else {
        // Kept as an empty container of its type; its contents are read past.
        pushFrame(FrameKind::Skipped, std::make_unique<Container>(outerTag, headerTag_));
    }
    // A container of length zero is already complete and closes at once.
    settle();
}

void AsyncDomReader::finishPrimitive()
{
    inPrimitive_ = false;
    if (!primitiveSkipped_) {
        Frame& top = stack_.back();
        // The leaf carries the element's outer tag, while the inner universal type chooses the
        // decoding.
        top.built = std::make_unique<Leaf>(top.tag, ber::decodeValue(primitiveType_, primitive_.data(), primitive_.size()));
        primitive_.clear();
    }
    settle();
}

void AsyncDomReader::endOfContents()
{
    if (stack_.empty())
        fail("end-of-contents outside an element");
    const Frame& top = stack_.back();
    if (!top.indefinite)
        fail("end-of-contents in a definite-length element");
    // The closed frame may have been the last content of definite ones around it, so settle()
    // follows.
    popFrame();
    settle();
}

// Closes every definite frame whose contents are complete.
void AsyncDomReader::settle()
{
    // One byte can close several levels. In A0 03 02 01 05 the element ends at 5, which the
    // value's single byte reaches. Indefinite frames stop the loop, as only an end-of-contents
    // closes them.
    while (!stack_.empty() && !stack_.back().indefinite && position_ == stack_.back().end)
        popFrame();
}

void AsyncDomReader::popFrame()
{
    // Taken off the stack first, so that back() below is the parent.
    Frame f = std::move(stack_.back());
    stack_.pop_back();
    if (f.kind != FrameKind::Element) {
        // A finished value belongs to the element around it; values inside a
        // skipped one carry no container.
        if (f.container)
            stack_.back().built = std::move(f.container);
        return;
    }
    // Reached, for example, by an indefinite element whose end-of-contents follows immediately.
    if (!f.built)
        fail("element without a value");
    if (stack_.empty()) {
        // Cleared before the callback, so the next byte after this element begins a new one at
        // position 1.
        position_ = 0;
        elements_ = 0;
        rootReady(std::move(f.built));
        return;
    }
    // The parent has a container here, since elements are opened only at the outermost level or
    // inside a Value frame.
    stack_.back().container->insert(std::move(f.built));
}

}  // namespace dom
}  // namespace libember
