/*
 * Serves one Ember+ consumer over its TCP socket. Received bytes pass through the S101 decoder to
 * handleMessage, which answers keep-alive requests itself and feeds EmBER payloads to the DOM
 * reader; a finished root reaches handleRoot through rootReady. Replies take the reverse path in
 * send: encoded, framed, then written to the socket. A null socket marks a closed client, which
 * the code that uses the socket has to check for.
 */
#include "ember/tcpclient.h"

#include <QHostAddress>
#include <QTcpSocket>

#include <exception>

#include "applog/applog.h"
#include "ember/s101encoder.h"
#include "libember/glowelements.h"

namespace {

// Message layout: slot, type, command, version; an EmBER packet goes on with
// flags, DTD, the application-byte count and those bytes.
constexpr size_t kTypeOffset = 1;
constexpr size_t kCommandOffset = 2;
constexpr size_t kFlagsOffset = 4;
constexpr size_t kAppBytesCountOffset = 6;
constexpr size_t kAppBytesOffset = 7;
constexpr uint8_t kEmberMessageType = 0x0E;
constexpr uint8_t kEmberPacketCommand = 0x00;
constexpr uint8_t kKeepAliveRequestCommand = 0x01;
constexpr uint8_t kLastPackageFlag = 0x40;

}  // namespace

TcpClient::DomReader::DomReader(TcpClient* owner)
    : libember::dom::AsyncDomReader(libember::glow::GlowNodeFactory::instance()), client(owner)
{
}

TcpClient::DomReader::~DomReader() = default;

void TcpClient::DomReader::rootReady(std::unique_ptr<libember::dom::Node> root)
{
    if (root->tag().tagClass == libember::ber::Class::Universal) {
        APP_LOG(AppLog::Debug, QStringLiteral("not application type"));
        return;
    }
    // Other application-tagged roots are ignored without a log line.
    if (root->typeTag().number != uint32_t(libember::glow::GlowType::RootElementCollection))
        return;
    if (const auto* collection = dynamic_cast<const libember::glow::GlowRootElementCollection*>(root.get()))
        client->handleRoot(*collection);
}

TcpClient::TcpClient(QTcpSocket* tcpSocket, EmberNodeView* nodeController)
    : socket(tcpSocket), reader(this), node(nodeController)
{
    connect(socket, &QTcpSocket::disconnected, this, &TcpClient::onDisconnect);
    connect(socket, &QTcpSocket::readyRead, this, &TcpClient::onReadyRead);
}

TcpClient::~TcpClient()
{
    closeSocket();
}

void TcpClient::closeSocket()
{
    if (socket) {
        // Disconnecting comes first, so that closing the socket cannot call back into
        // onDisconnect, least of all from the destructor.
        disconnect(socket, nullptr, this, nullptr);
        socket->close();
        // Not at once: the client may go from inside one of the socket's signals.
        socket->deleteLater();
        socket = nullptr;
    }
}

QString TcpClient::peerText() const
{
    if (!socket)
        return QString();
    bool ipv4 = false;
    const quint32 address = socket->peerAddress().toIPv4Address(&ipv4);
    return QStringLiteral("%1 port %2")
        .arg(ipv4 ? QHostAddress(address).toString() : socket->peerAddress().toString())
        .arg(socket->peerPort());
}

void TcpClient::onDisconnect()
{
    // Nothing more from this socket reaches a client on its way out.
    if (socket)
        disconnect(socket, nullptr, this, nullptr);
    // The socket is kept here; closeSocket, at the latest from the destructor, releases it.
    emit disconnected(this);
}

void TcpClient::onReadyRead()
{
    qualifiedReply = false;
    // A reply's call into the node may run the event loop and end us.
    const QPointer<TcpClient> alive(this);
    char buffer[kReadChunkBytes];
    // alive must be tested before socket: once the client is gone, socket is a member of a
    // destroyed object.
    while (alive && socket && socket->bytesAvailable() > 0) {
        const qint64 n = socket->read(buffer, sizeof buffer);
        if (n <= 0)
            break;
        lastRead = std::chrono::steady_clock::now();
        // One chunk can hold several messages, and handling any of them may end the client, so
        // alive is checked again before each byte.
        for (qint64 i = 0; i < n && alive; ++i)
            decoder.read(uint8_t(buffer[i]), &TcpClient::messageCallback, this);
    }
}

void TcpClient::messageCallback(const uint8_t* first, const uint8_t* last, void* context)
{
    static_cast<TcpClient*>(context)->handleMessage(first, size_t(last - first));
}

void TcpClient::handleMessage(const uint8_t* data, size_t size)
{
    // The type and command bytes are read below, so at least three bytes are needed; other message
    // types are ignored.
    if (size <= kCommandOffset || data[kTypeOffset] != kEmberMessageType)
        return;
    switch (data[kCommandOffset]) {
    case kEmberPacketCommand: {
        // The application-byte count sits at offset 6, so a shorter packet cannot be parsed.
        if (size <= kAppBytesCountOffset)
            return;
        // With two application bytes the payload starts at 7 + 2 = 9, the length of the header
        // that S101Encoder::emberPacket writes.
        const size_t payload = kAppBytesOffset + data[kAppBytesCountOffset];
        const bool last = (data[kFlagsOffset] & kLastPackageFlag) != 0;
        // A count that points past the end leaves no payload, but the package is still passed on:
        // if it is the last one, the reader has to be reset.
        if (payload <= size)
            feedPackage(data + payload, size - payload, last);
        else
            feedPackage(nullptr, 0, last);
        break;
    }
    case kKeepAliveRequestCommand:
        if (socket) {
            const std::vector<uint8_t> frame = S101Encoder::keepAliveResponse();
            socket->write(reinterpret_cast<const char*>(frame.data()), qint64(frame.size()));
        }
        break;
    default:
        break;
    }
}

void TcpClient::feedPackage(const uint8_t* payload, size_t size, bool lastPackage)
{
    try {
        for (size_t i = 0; i < size && !messageDropped; ++i) {
            // The count runs over all packages of a message, not just this one. Once it passes the
            // limit, messageDropped also makes the following packages be skipped, until the last
            // one clears it.
            if (++messageBytes > kMaxMessageBytes) {
                messageDropped = true;
                APP_LOG(AppLog::Debug, QStringLiteral("Ember+ message longer than %1 bytes dropped").arg(kMaxMessageBytes));
                break;
            }
            reader.read(payload[i]);
        }
    } catch (const std::exception& e) {
        // A decoding error ends this package only; the exception must not travel up through the
        // decoder into the socket's signal handler.
        APP_LOG(AppLog::Debug, QString::fromUtf8(e.what()));
    }
    // The next package starts a new message, so the reader and both limits start afresh, whether
    // this message was decoded, failed or dropped.
    if (lastPackage) {
        reader.reset();
        messageBytes = 0;
        messageDropped = false;
    }
}

void TcpClient::send(const libember::glow::GlowRootElementCollection& root)
{
    if (!socket)
        return;
    std::vector<uint8_t> payload;
    libember::dom::encode(root, payload);
    // The whole tree goes out as one package in one frame, however large it is.
    const std::vector<uint8_t> frame = S101Encoder::emberPacket(payload);
    socket->write(reinterpret_cast<const char*>(frame.data()), qint64(frame.size()));
}
