#pragma once

#include <QTcpSocket>

#include <cstdint>
#include <string>
#include <vector>

#include "ember/s101decoder.h"
#include "tests/ember/support/glowtext.h"

// A consumer over loopback TCP on the test's own event loop: sends frames,
// collects the S101 messages that come back and decodes the Glow replies.
class EmberPeer {
public:
    // Connects to 127.0.0.1:port; connected() tells whether it got there.
    explicit EmberPeer(quint16 port);
    bool connected() const { return socket.state() == QAbstractSocket::ConnectedState; }

    void sendRaw(const std::vector<uint8_t>& bytes);
    // One EmBER packet frame around `payload` with the given package flags.
    static std::vector<uint8_t> packageFrame(const std::vector<uint8_t>& payload, uint8_t flags = 0xC0);
    void sendRequests(const std::vector<glowtext::Request>& requests);
    static std::vector<uint8_t> keepAliveRequestFrame();

    // Sends a keep-alive request and waits for its answer: by then every
    // reply to what was sent before it is in, as the provider answers in
    // order. False when no answer came within 5 s.
    bool barrier();
    // Waits until `count` Glow replies are in (at most 5 s).
    bool waitForReplies(size_t count);
    // Waits until the provider has closed the connection (at most 5 s).
    bool waitForDisconnect();

    // The Glow replies so far, each as glowtext::describe lines.
    std::vector<std::vector<std::string>> replies() const;
    // Every S101 message so far, in order.
    const std::vector<std::vector<uint8_t>>& messages() const { return messages_; }
    const std::vector<uint8_t>& received() const { return received_; }
    size_t glowReplyCount() const;

    QTcpSocket socket;

private:
    static void onMessage(const uint8_t* first, const uint8_t* last, void* context);
    void readAvailable();

    S101Decoder decoder;
    std::vector<uint8_t> received_;
    std::vector<std::vector<uint8_t>> messages_;
    size_t keepAlives = 0;
};
