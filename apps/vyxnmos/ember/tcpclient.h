#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "ember/s101decoder.h"
#include "libember/asyncdomreader.h"

class EmberNodeView;
class QTcpSocket;

namespace libember {
namespace glow {
class GlowCommand;
class GlowContentElement;
class GlowRootElementCollection;
}  // namespace glow
}  // namespace libember

// One Ember+ consumer connection: S101 frames in, keep-alives answered, Glow
// requests decoded and answered from the node controller's current state.
class TcpClient : public QObject {
    Q_OBJECT
public:
    // The socket is used, not owned by the call (it belongs to the listening
    // server); the client releases it when it is destroyed. `node` is not owned.
    TcpClient(QTcpSocket* socket, EmberNodeView* node);
    ~TcpClient() override;

    // One S101 message (slot, type, command, version, ...).
    void handleMessage(const uint8_t* data, size_t size);
    // Encodes `root` and writes it as one EmBER-packet frame.
    void send(const libember::glow::GlowRootElementCollection& root);
    // Closes and releases the socket; nothing more is read or sent.
    void closeSocket();
    // When the consumer last sent a byte (its acceptance before that).
    std::chrono::steady_clock::time_point lastReadAt() const { return lastRead; }
    // "<address> port <port>" of the consumer; a peer reached over the
    // dual-stack listener by its IPv4 address.
    QString peerText() const;

    // Payload of one Glow message, over all its packages; the rest of a
    // longer one is dropped.
    static constexpr uint64_t kMaxMessageBytes = 16u << 20;
    // Socket reads go through a buffer of this size.
    static constexpr int kReadChunkBytes = 100;

signals:
    void disconnected(TcpClient* client);

public slots:
    void onDisconnect();
    void onReadyRead();

private:
    class DomReader : public libember::dom::AsyncDomReader {
    public:
        explicit DomReader(TcpClient* client);
        ~DomReader() override;

    protected:
        void rootReady(std::unique_ptr<libember::dom::Node> root) override;

    private:
        TcpClient* client;
    };

    // One element of a directory or write reply.
    struct Listed {
        uint32_t number;
        bool parameter;
        bool withContents;  // false: the number alone
        QString identifier;
        int64_t access;
        QString value;
    };

    static void messageCallback(const uint8_t* first, const uint8_t* last, void* context);
    void feedPackage(const uint8_t* payload, size_t size, bool lastPackage);

    // ---- the Glow tree (tcpclientglow.cpp) ----
    void handleRoot(const libember::glow::GlowRootElementCollection& root);
    void walkElements(const libember::glow::GlowContentElement& element, int64_t number);
    void handleParameter(const libember::glow::GlowContentElement& parameter, int64_t number);
    void replyDirectory(const libember::glow::GlowCommand& command, int64_t number);
    void replyRoot(const libember::glow::GlowCommand& command);
    // Nested below `parentPath`, or each listed element by its full path.
    void sendListing(const std::vector<uint32_t>& parentPath, const std::vector<Listed>& listed, bool qualified);
    QString firstSenderId(bool video) const;
    QString firstReceiverId(bool video) const;

    QPointer<QTcpSocket> socket;
    DomReader reader;
    EmberNodeView* node;
    S101Decoder decoder;
    bool qualifiedReply = false;
    uint64_t messageBytes = 0;
    bool messageDropped = false;
    std::chrono::steady_clock::time_point lastRead = std::chrono::steady_clock::now();
};
