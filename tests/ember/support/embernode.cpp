/*
 * Gives each Ember+ test a running node on a fake card: startNode builds the environment, takes
 * its card and starts the node, and connectPeer opens a client to the port the provider got.
 */
#include "tests/ember/support/embernode.h"

#include <QCoreApplication>

#include "ember/tcpserver.h"
#include "nmos/nmos.h"
#include "nmos/resource.h"
#include "tests/ember/support/embernodestart.h"
#include "tests/nmos/support/fakehw.h"
#include "tests/nmos/webapitestenv.h"

void EmberNodeTest::SetUp()
{
    startNode(2);
}

void EmberNodeTest::TearDown()
{
    stopNode();
}

void EmberNodeTest::startNode(int videoSenders, int videoReceivers)
{
    stopNode();
    env = std::make_unique<WebApiTestEnv>();
    hw = env->fake();
    nmos = startEmberNode(hw, videoSenders, videoReceivers);
    ASSERT_NE(nullptr, nmos) << "the Ember+ provider does not listen";
}

void EmberNodeTest::stopNode()
{
    // The node goes before env, which owns the card it uses. On an empty fixture this does nothing
    // harmful, so startNode can begin with it.
    nmos.reset();
    Resource::deleteAll();
    env.reset();
    hw = nullptr;
}

std::unique_ptr<EmberPeer> EmberNodeTest::connectPeer()
{
    auto peer = std::make_unique<EmberPeer>(port());
    EXPECT_TRUE(peer->connected());
    return peer;
}

quint16 EmberNodeTest::port() const
{
    return nmos->emberServerForTest()->serverPort();
}

int EmberNodeTest::connectionLogLines() const
{
    // Delivers queued events first, so that log lines posted that way are counted.
    QCoreApplication::sendPostedEvents();
    int n = 0;
    for (const auto& m : hw->loggedMessages()) {
        if (m.type == HWInterface::MsgDebug && m.file.endsWith(QLatin1String("ember/tcpclient.cpp")))
            ++n;
    }
    return n;
}
