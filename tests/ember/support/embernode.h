#pragma once

#include <gtest/gtest.h>

#include <QString>

#include <memory>

#include "tests/ember/support/emberpeer.h"
#include "tests/nmos/webapitestenv.h"

class FakeHW;
class Nmos;

// The node controller over a fake card with its Ember+ provider switched on
// through the test hook, listening on a free port of 127.0.0.1. The card has
// `videoSenders` video senders, two audio and two anc senders,
// `videoReceivers` video receivers and two audio and two anc receivers, in
// that order (two of each unless a test says otherwise).
class EmberNodeTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Rebuilds the node with another number of video senders.
    void startNode(int videoSenders, int videoReceivers = 2);
    void stopNode();
    std::unique_ptr<EmberPeer> connectPeer();
    quint16 port() const;
    // Debug lines the provider's connection logged.
    int connectionLogLines() const;

    std::unique_ptr<WebApiTestEnv> env;
    FakeHW* hw = nullptr;  // the environment's
    std::unique_ptr<Nmos> nmos;
};
