/*
 * Plays the consumer side of a connection on the test's own event loop. Arriving bytes go through
 * readAvailable into the S101 decoder, which hands each complete message to onMessage. Nothing is
 * collected unless the event loop runs, so a test has to go through one of the waits before it
 * looks at the replies.
 */
#include "tests/ember/support/emberpeer.h"

#include <QHostAddress>
#include <QTest>

#include <algorithm>

#include "ember/s101encoder.h"

namespace {
constexpr int kWaitMs = 5000;

bool isGlowPackage(const std::vector<uint8_t>& m)
{
    // Seven bytes is the least that lets replies() read the count of application bytes at m[6].
    return m.size() >= 7 && m[1] == 0x0E && m[2] == 0x00;
}
}  // namespace

EmberPeer::EmberPeer(quint16 port)
{
    QObject::connect(&socket, &QTcpSocket::readyRead, [this] { readAvailable(); });
    socket.connectToHost(QHostAddress::LocalHost, port);
    socket.waitForConnected(kWaitMs);
}

void EmberPeer::readAvailable()
{
    const QByteArray bytes = socket.readAll();
    for (char c : bytes) {
        received_.push_back(uint8_t(c));
        // The decoder keeps its state between calls, so a frame may be split over reads at any
        // byte.
        decoder.read(uint8_t(c), &EmberPeer::onMessage, this);
    }
}

void EmberPeer::onMessage(const uint8_t* first, const uint8_t* last, void* context)
{
    auto* self = static_cast<EmberPeer*>(context);
    self->messages_.emplace_back(first, last);
    const auto& m = self->messages_.back();
    // Command 02 is the answer to a keep-alive request; barrier() waits on this count.
    if (m.size() == 4 && m[1] == 0x0E && m[2] == 0x02)
        ++self->keepAlives;
}

void EmberPeer::sendRaw(const std::vector<uint8_t>& bytes)
{
    socket.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size()));
    socket.flush();
}

std::vector<uint8_t> EmberPeer::packageFrame(const std::vector<uint8_t>& payload, uint8_t flags)
{
    S101Encoder e;
    // The flags sit at index 4 and the count 2 at index 6 covers the two bytes after it, so the
    // payload starts at 7 + 2 = 9.
    for (uint8_t b : {uint8_t(0x00), uint8_t(0x0E), uint8_t(0x00), uint8_t(0x01), flags, uint8_t(0x01), uint8_t(0x02),
                      uint8_t(0x32), uint8_t(0x02)})
        e.append(b);
    for (uint8_t b : payload)
        e.append(b);
    e.finish();
    return e.frame();
}

void EmberPeer::sendRequests(const std::vector<glowtext::Request>& requests)
{
    sendRaw(packageFrame(glowtext::encode(requests)));
}

std::vector<uint8_t> EmberPeer::keepAliveRequestFrame()
{
    S101Encoder e;
    for (uint8_t b : {uint8_t(0x00), uint8_t(0x0E), uint8_t(0x01), uint8_t(0x01)})
        e.append(b);
    e.finish();
    return e.frame();
}

bool EmberPeer::barrier()
{
    // The target is one above the answers already counted, so those do not satisfy the wait.
    const size_t want = keepAlives + 1;
    sendRaw(keepAliveRequestFrame());
    return QTest::qWaitFor([&] { return keepAlives >= want; }, kWaitMs);
}

bool EmberPeer::waitForReplies(size_t count)
{
    return QTest::qWaitFor([&] { return glowReplyCount() >= count; }, kWaitMs);
}

bool EmberPeer::waitForDisconnect()
{
    return QTest::qWaitFor([&] { return socket.state() == QAbstractSocket::UnconnectedState; }, kWaitMs);
}

size_t EmberPeer::glowReplyCount() const
{
    size_t n = 0;
    for (const auto& m : messages_)
        n += isGlowPackage(m) ? 1 : 0;
    return n;
}

std::vector<std::vector<std::string>> EmberPeer::replies() const
{
    std::vector<std::vector<std::string>> out;
    for (const auto& m : messages_) {
        if (!isGlowPackage(m))
            continue;
        glowtext::TreeReader reader;
        const size_t start = 7 + m[6];
        std::vector<std::string> lines;
        try {
            // The clamp keeps the range inside the message when its byte count points past the
            // end.
            reader.feed(std::vector<uint8_t>(m.begin() + long(std::min(start, m.size())), m.end()));
        } catch (const std::exception& e) {
            // A decoding error becomes a line of the reply, so a comparison fails and shows the
            // reason.
            lines.push_back(std::string("(undecodable: ") + e.what() + ")");
        }
        for (const auto& root : reader.roots) {
            const auto text = glowtext::describe(*root);
            lines.insert(lines.end(), text.begin(), text.end());
        }
        // A whole reply is one tree; with none or several this extra line spoils the comparison.
        if (reader.roots.size() != 1)
            lines.push_back("(" + std::to_string(reader.roots.size()) + " roots)");
        out.push_back(lines);
    }
    return out;
}
