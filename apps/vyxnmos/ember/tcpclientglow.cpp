// What the provider answers: a fixed tree of the device's identity and its
// first video and first non-video sender, built from the node's current state
// for every request. Requests are dispatched on element numbers alone, which
// are unique in the tree.
#include "ember/tcpclient.h"

#include "ember/embernodeview.h"
#include "libember/glowelements.h"

using namespace libember;
using namespace libember::glow;

namespace {

// Element numbers of the tree.
enum : uint32_t {
    // These numbers go out in replies and come back in requests, so changing one changes the tree
    // that consumers see. Device 1 holds 2 to 8. Under Transmitters 7 lies group 9 with nodes 10
    // and 11, which hold parameters 12 and 13, and 14 and 15. Number 16 is used below Receivers,
    // as 1.8.9.11.16.
    kDevice = 1,
    kHardwareName = 2,
    kSoftwareVersion = 3,
    kSerialNumber = 4,
    kDeviceName = 5,
    kTrovVersion = 6,
    kTransmitters = 7,
    kReceivers = 8,
    kGroup = 9,
    kVideo = 10,
    kAudio = 11,
    kVideoSdp = 12,
    kVideoGuid = 13,
    kAudioSdp = 14,
    kAudioGuid = 15,
    kAudioReceiverSdp = 16
};

// Passes the byte count along, so a zero byte inside the text does not cut it short.
std::string utf8(const QString& s)
{
    const QByteArray b = s.toUtf8();
    return std::string(b.constData(), size_t(b.size()));
}

// Takes the parent path by value, so the caller's vector stays as it was for the next element: {1,
// 7, 9} and 10 give 1.7.9.10.
ber::ObjectIdentifier pathTo(std::vector<uint32_t> parent, uint32_t number)
{
    parent.push_back(number);
    return ber::ObjectIdentifier(std::move(parent));
}

}  // namespace

// Goes through the outermost elements in order and can send several replies for one root. A
// command standing directly here asks about the root itself; one inside a node is found by
// walkElements().
void TcpClient::handleRoot(const GlowRootElementCollection& root)
{
    for (const auto& child : root.children()) {
        const auto* element = dynamic_cast<const GlowElement*>(child.get());
        if (!element)
            continue;
        switch (element->type()) {
        case GlowType::Command:
            replyRoot(static_cast<const GlowCommand&>(*element));
            break;
        case GlowType::Node: {
            const auto& n = static_cast<const GlowNode&>(*element);
            walkElements(n, n.number());
            break;
        }
        case GlowType::QualifiedParameter: {
            const auto& p = static_cast<const GlowQualifiedParameter&>(*element);
            // Set before the dispatch, since handleParameter() and replyDirectory() hand this flag
            // to sendListing() to pick the form of the reply.
            qualifiedReply = true;
            handleParameter(p, p.path().back());
            break;
        }
        case GlowType::QualifiedNode: {
            const auto& n = static_cast<const GlowQualifiedNode&>(*element);
            qualifiedReply = true;
            walkElements(n, n.path().back());
            break;
        }
        default:
            break;
        }
    }
}

// Carries the number of the enclosing node down, so that a command is answered for the node it
// sits in: Node 1 holding Node 7 holding a command ends in replyDirectory() with 7.
void TcpClient::walkElements(const GlowContentElement& element, int64_t number)
{
    if (element.empty())
        return;
    const GlowElementCollection* children = element.children();
    if (!children)
        return;
    for (const auto& child : children->children()) {
        const auto* e = dynamic_cast<const GlowElement*>(child.get());
        if (!e)
            continue;
        switch (e->type()) {
        case GlowType::Parameter: {
            const auto& p = static_cast<const GlowParameter&>(*e);
            handleParameter(p, p.number());
            break;
        }
        case GlowType::Command:
            replyDirectory(static_cast<const GlowCommand&>(*e), number);
            break;
        case GlowType::Node: {
            const auto& n = static_cast<const GlowNode&>(*e);
            walkElements(n, n.number());
            break;
        }
        // Qualified elements are taken up by handleRoot() alone; below a node they are passed
        // over.
        default:
            break;
        }
    }
}

// Treats a parameter that carries a UTF-8 string as a write; one without a value, or with a value
// of another kind, gets no reply.
void TcpClient::handleParameter(const GlowContentElement& parameter, int64_t number)
{
    if (parameter.empty())
        return;
    const ber::Value* value = parameter.content(ContentsTag::Value);
    if (!value || value->kind != ber::Utf8String)
        return;
    if (number != kVideoSdp && number != kAudioReceiverSdp)
        return;
    // 12 gives group 10 and a video receiver, 16 gives group 11 and a non-video one.
    const bool video = number == kVideoSdp;
    const uint32_t group = video ? kVideo : kAudio;
    // Written SDPs go to a receiver whichever branch the write came through.
    const QString receiver = firstReceiverId(video);
    // A refused write is answered with the value that stands.
    node->writeReceiverSdp(receiver, QString::fromUtf8(value->bytes.data(), int(value->bytes.size())));
    // Read back after the write, so the reply shows what the node holds now. It keeps the number
    // written to but places it under Receivers: a write to 12 is answered as 1.8.9.10.12.
    const Listed written{uint32_t(number), true, true, QStringLiteral("SDP"), ParameterAccess::ReadWrite,
                         node->getTransportFile(receiver)};
    sendListing({kDevice, kReceivers, kGroup, group}, {written}, qualifiedReply);
}

// Uses an empty parent path, so Device stands directly in the root, and asks for the nested form
// whatever qualifiedReply says.
void TcpClient::replyRoot(const GlowCommand& command)
{
    if (command.number() != CommandType::GetDirectory)
        return;
    sendListing({}, {{kDevice, false, true, QStringLiteral("Device"), 0, QString()}}, false);
}

// Answers with the children of the node called `number`, reading their values from the node
// controller at that moment. A number without a case here gets no reply.
void TcpClient::replyDirectory(const GlowCommand& command, int64_t number)
{
    if (command.number() != CommandType::GetDirectory)
        return;
    // Access 0 and the empty value only fill the struct: sendListing() reads both for parameters
    // alone.
    const auto nodeEntry = [](uint32_t n, const char* identifier) {
        return Listed{n, false, true, QString::fromLatin1(identifier), 0, QString()};
    };
    const auto parameterEntry = [](uint32_t n, const char* identifier, int64_t access, const QString& value) {
        return Listed{n, true, true, QString::fromLatin1(identifier), access, value};
    };
    switch (number) {
    case kDevice: {
        QString softwareVersion, serialNumber, hardwareName, deviceName;
        // The four output strings come in another order than the listing below, software version
        // first. All are QStrings, so a swapped pair would compile and show up only as wrong
        // values.
        node->getDeviceInfo(softwareVersion, serialNumber, hardwareName, deviceName);
        sendListing({kDevice},
                    {parameterEntry(kHardwareName, "Hardware Name", ParameterAccess::Read, hardwareName),
                     parameterEntry(kSoftwareVersion, "Software Version", ParameterAccess::Read, softwareVersion),
                     parameterEntry(kSerialNumber, "Serial Number", ParameterAccess::Read, serialNumber),
                     parameterEntry(kDeviceName, "Device Name", ParameterAccess::Read, deviceName),
                     parameterEntry(kTrovVersion, "TROV Version", ParameterAccess::Read, QStringLiteral("1.1")),
                     nodeEntry(kTransmitters, "Transmitters"), nodeEntry(kReceivers, "Receivers")},
                    qualifiedReply);
        break;
    }
    case kTransmitters:
        sendListing({kDevice, kTransmitters}, {nodeEntry(kGroup, "Group 1")}, qualifiedReply);
        break;
    case kReceivers:
        // This listing names the requested node itself, not its children: with withContents false
        // the reply is a bare 8 inside 1, or the path 1.8 in qualified form.
        sendListing({kDevice}, {{kReceivers, false, false, QString(), 0, QString()}}, qualifiedReply);
        break;
    // Requests for 9, 10 and 11 are answered with paths below Transmitters; the group below
    // Receivers appears only in handleParameter()'s replies.
    case kGroup:
        sendListing({kDevice, kTransmitters, kGroup}, {nodeEntry(kVideo, "Video 1"), nodeEntry(kAudio, "Audio 1")},
                    qualifiedReply);
        break;
    case kVideo:
    case kAudio: {
        // Node 10 lists 12 and 13, node 11 lists 14 and 15. With no matching sender the id is
        // empty: the GUID goes out empty and getTransportFile() is asked with that empty id.
        const bool video = number == kVideo;
        const QString sender = firstSenderId(video);
        sendListing({kDevice, kTransmitters, kGroup, uint32_t(number)},
                    {parameterEntry(video ? kVideoSdp : kAudioSdp, "SDP", ParameterAccess::ReadWrite,
                               node->getTransportFile(sender)),
                     parameterEntry(video ? kVideoGuid : kAudioGuid, "GUID", ParameterAccess::Read, sender)},
                    qualifiedReply);
        break;
    }
    default:
        break;
    }
}

// Builds one of two shapes. For parent {1, 7, 9} and element 10, the nested form is Node 1 holding
// Node 7 holding Node 9 holding Node 10; the qualified form is a single root child with the path
// 1.7.9.10. Several listed elements share the same parent chain.
void TcpClient::sendListing(const std::vector<uint32_t>& parentPath, const std::vector<Listed>& listed,
                            bool qualified)
{
    GlowRootElementCollection root;
    GlowElementCollection* into = &root;
    if (!qualified) {
        for (uint32_t number : parentPath) {
            auto step = std::make_unique<GlowNode>(ber::contextTag(0), number);
            // The raw pointer stays usable after the move, because only ownership passes to the
            // tree and the node itself stays where it is.
            GlowNode* raw = step.get();
            into->insertElement(std::move(step));
            into = &raw->ensureChildren();
        }
    }
    for (const Listed& l : listed) {
        std::unique_ptr<GlowContentElement> e;
        if (qualified && l.parameter)
            e = std::make_unique<GlowQualifiedParameter>(ber::contextTag(0), pathTo(parentPath, l.number));
        else if (qualified)
            e = std::make_unique<GlowQualifiedNode>(ber::contextTag(0), pathTo(parentPath, l.number));
        else if (l.parameter)
            e = std::make_unique<GlowParameter>(ber::contextTag(0), l.number);
        else
            e = std::make_unique<GlowNode>(ber::contextTag(0), l.number);
        if (l.withContents) {
            e->setIdentifier(utf8(l.identifier));
            e->setDescription(utf8(l.identifier));
            if (l.parameter) {
                // Every parameter is announced as a string, as Listed holds its value as text.
                e->setContent(ContentsTag::Type, ber::Value::makeInteger(ParameterType::String));
                e->setContent(ContentsTag::Access, ber::Value::makeInteger(l.access));
                e->setContent(ContentsTag::Value, ber::Value::makeString(utf8(l.value)));
            }
        }
        into->insertElement(std::move(e));
    }
    send(root);
}

// Takes the first match in the order of getSenderIds(). With `video` false, any sender that
// isVideo() denies matches. No match gives an empty string.
QString TcpClient::firstSenderId(bool video) const
{
    for (const QString& id : node->getSenderIds()) {
        if (node->isVideo(id) == video)
            return id;
    }
    return QString();
}

// Same choice over the receivers; an empty result goes on to the node controller unchanged in
// handleParameter().
QString TcpClient::firstReceiverId(bool video) const
{
    for (const QString& id : node->getReceiverIds()) {
        if (node->isVideo(id) == video)
            return id;
    }
    return QString();
}
