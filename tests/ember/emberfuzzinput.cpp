#include "tests/ember/emberfuzzinput.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

#include "ember/s101decoder.h"
#include "ember/s101encoder.h"
#include "ember/tcpserver.h"
#include "libember/domnode.h"
#include "tests/ember/support/glowtext.h"
#include "tests/base/fuzzcheck.h"

namespace {

// Message layout: slot, type, command, version; an EmBER packet goes on with
// flags, DTD, the application-byte count and those bytes.
constexpr size_t kAppBytesCountOffset = 6;
constexpr size_t kAppBytesOffset = 7;
constexpr uint8_t kEmberMessageType = 0x0E;
constexpr uint8_t kEmberPacketCommand = 0x00;
constexpr uint8_t kKeepAliveRequestCommand = 0x01;
constexpr uint8_t kKeepAliveResponseCommand = 0x02;
// Slot, type, keep-alive request, version.
constexpr uint8_t kKeepAliveRequest[] = {0x00, kEmberMessageType, kKeepAliveRequestCommand, 0x01};
// Far past what any input takes on loopback, even on a loaded machine; under
// libFuzzer its -timeout (10 s) reports a hang first.
constexpr qint64 kConnectionMs = 30000;

using Messages = std::vector<std::vector<uint8_t>>;

void collect(const uint8_t* first, const uint8_t* last, void* context)
{
    VYX_FUZZ_CHECK(first <= last);
    static_cast<Messages*>(context)->emplace_back(first, last);
}

Messages decodeFrames(const uint8_t* data, size_t size, S101Decoder& decoder)
{
    Messages messages;
    for (size_t i = 0; i < size; ++i)
        decoder.read(data[i], &collect, &messages);
    return messages;
}

// The payload of an EmBER packet message, or false for another message.
bool emberPayload(const std::vector<uint8_t>& m, std::vector<uint8_t>* payload)
{
    if (m.size() <= kAppBytesCountOffset || m[1] != kEmberMessageType || m[2] != kEmberPacketCommand)
        return false;
    const size_t start = kAppBytesOffset + m[kAppBytesCountOffset];
    payload->assign(m.begin() + long(std::min(start, m.size())), m.end());
    return true;
}

std::vector<uint8_t> encoded(const libember::dom::Node& root)
{
    std::vector<uint8_t> out;
    libember::dom::encode(root, out);
    return out;
}

// Reads the trees of one payload; a malformed one is dropped as the provider
// drops it. Each tree read must write bytes that read back as one tree
// writing the same bytes.
void readTrees(const std::vector<uint8_t>& payload)
{
    glowtext::TreeReader reader;
    try {
        reader.feed(payload);
    } catch (const std::runtime_error&) {
    }
    for (const auto& root : reader.roots) {
        glowtext::describe(*root);
        const std::vector<uint8_t> once = encoded(*root);
        glowtext::TreeReader again;
        again.feed(once);
        VYX_FUZZ_CHECK(again.roots.size() == 1);
        VYX_FUZZ_CHECK(encoded(*again.roots.front()) == once);
    }
}

// Closes with a reset: a connection an input runs every few milliseconds
// would otherwise leave our port in TIME_WAIT, and loopback runs out of
// ports within a minute.
void closeAtOnce(int fd)
{
    const linger reset = {1, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    ::close(fd);
}

// A connected socket to 127.0.0.1:port. A connection closed after a
// half-close leaves its port in TIME_WAIT; at hundreds of inputs a second the
// machine may be out of ports for a moment, which is no fault of the
// provider: tried again while events run.
int connectTo(quint16 port, const QElapsedTimer& waited)
{
    sockaddr_in to = {};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    for (;;) {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        VYX_FUZZ_CHECK(fd >= 0);
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to) == 0)
            return fd;
        const int error = errno;
        ::close(fd);
        if (error != EADDRNOTAVAIL && error != EAGAIN && error != EINTR) {
            std::fprintf(stderr, "connect to the provider: %s\n", std::strerror(error));
            VYX_FUZZ_CHECK(!"the provider takes connections");
        }
        VYX_FUZZ_CHECK(waited.elapsed() < kConnectionMs);
        QCoreApplication::processEvents();
    }
}

}  // namespace

void emberFeedFramesFuzzInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return;
    const bool framed = data[0] & 1;
    const std::vector<uint8_t> rest(data + 1, data + size);
    S101Decoder decoder;
    Messages messages;
    if (framed) {
        const std::vector<uint8_t> frame = S101Encoder::emberPacket(rest);
        messages = decodeFrames(frame.data(), frame.size(), decoder);
        VYX_FUZZ_CHECK(messages.size() == 1);
        std::vector<uint8_t> payload;
        VYX_FUZZ_CHECK(emberPayload(messages.front(), &payload) && payload == rest);
    } else {
        messages = decodeFrames(rest.data(), rest.size(), decoder);
    }
    size_t total = 0;
    for (const auto& m : messages)
        total += m.size();
    // Framing only ever takes bytes away.
    VYX_FUZZ_CHECK(framed || total <= rest.size());
    for (const auto& m : messages) {
        std::vector<uint8_t> payload;
        if (emberPayload(m, &payload))
            readTrees(payload);
    }
}

void emberFeedConnectionFuzzInput(const TcpServer& server, const uint8_t* data, size_t size)
{
    // The provider answers in order, so once a keep-alive sent after the input
    // is answered, all else is. Only a length frame the input leaves open
    // would swallow that request; then the harness closes its side and takes
    // what came (the provider drops unsent answers when the peer closes).
    S101Decoder probe;
    const Messages sentMessages = decodeFrames(data, size, probe);
    const bool barrier = probe.state() != S101Decoder::InLengthFrame
                         && probe.state() != S101Decoder::DroppingLengthFrame;
    size_t keepAlives = barrier ? 1 : 0;
    for (const auto& m : sentMessages)
        keepAlives += m.size() > 2 && m[1] == kEmberMessageType && m[2] == kKeepAliveRequestCommand;
    std::vector<uint8_t> out(data, data + size);
    if (barrier) {
        S101Encoder request;
        for (uint8_t b : kKeepAliveRequest)
            request.append(b);
        request.finish();
        out.insert(out.end(), request.frame().begin(), request.frame().end());
    }

    QElapsedTimer waited;
    waited.start();
    // One connection at a time. The count taken after connecting could
    // already hold this client, or still the last input's, and then the
    // wait below never saw the count it waited for.
    while (server.clientCount() != 0) {
        QCoreApplication::processEvents();
        VYX_FUZZ_CHECK(waited.elapsed() < kConnectionMs);
    }
    const int fd = connectTo(server.serverPort(), waited);
    VYX_FUZZ_CHECK(::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK) == 0);

    S101Decoder replies;
    Messages received;
    size_t answered = 0;
    size_t sent = 0;
    bool closed = false;
    while (!closed || server.clientCount() != 0) {
        QCoreApplication::processEvents();
        if (sent < out.size()) {
            const ssize_t n = ::send(fd, out.data() + sent, out.size() - sent, MSG_NOSIGNAL);
            if (n > 0)
                sent += size_t(n);
            else if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
                sent = out.size();  // the provider closed first
            if (sent == out.size() && !barrier)
                ::shutdown(fd, SHUT_WR);
        }
        uint8_t buffer[4096];
        const ssize_t n = closed ? -1 : ::recv(fd, buffer, sizeof buffer, 0);
        if (n > 0) {
            for (ssize_t i = 0; i < n; ++i)
                replies.read(buffer[i], &collect, &received);
            for (; answered < received.size(); ++answered) {
                const auto& m = received[answered];
                keepAlives -= barrier && keepAlives > 0 && m.size() > 2 && m[2] == kKeepAliveResponseCommand;
            }
            if (barrier && keepAlives == 0 && !closed) {
                closeAtOnce(fd);
                closed = true;
            }
        } else if (!closed && (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK))) {
            closed = true;
        }
        // A provider that neither answers nor closes hangs its consumer.
        VYX_FUZZ_CHECK(waited.elapsed() < kConnectionMs);
    }
    if (!barrier)
        closeAtOnce(fd);
    // The closed client's objects go now, not at some later event loop (the
    // client posts its socket's deletion from its own): every input frees
    // what it made, so a leak shows as one.
    for (int pass = 0; pass < 3; ++pass)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // With the barrier answered, every frame came whole.
    VYX_FUZZ_CHECK(!barrier || (keepAlives == 0 && replies.state() == S101Decoder::Idle));
    for (const auto& m : received) {
        VYX_FUZZ_CHECK(m.size() > 2 && m[1] == kEmberMessageType);
        std::vector<uint8_t> payload;
        if (!emberPayload(m, &payload)) {
            VYX_FUZZ_CHECK(m[2] == kKeepAliveResponseCommand);
            continue;
        }
        glowtext::TreeReader reader;
        reader.feed(payload);  // throws, and so aborts, on a malformed answer
        VYX_FUZZ_CHECK(!reader.roots.empty());
    }
}
