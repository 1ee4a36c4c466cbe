#include "tests/ember/support/embernode.h"

#include <QCoreApplication>

#include "ember/tcpserver.h"
#include "nmos/nmos.h"
#include "nmos/resource.h"
#include "tests/nmos/harness/fakecard.h"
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
    configureFakeCard(hw, 0, 2, false);
    hw->setSerialNumber(0, QStringLiteral("SN0042"));
    nmos = std::make_unique<Nmos>(nullptr, hw, nullptr);
    nmos->setHttpEndpoint(0, QStringLiteral("127.0.0.1"));
    nmos->init(1);
    nmos->createResources(0, videoSenders, 2, 2, videoReceivers, 2, 2);
    nmos->setEmberSwitchForTest(true, 0, QStringLiteral("127.0.0.1"));
    ASSERT_NE(nullptr, nmos->emberServerForTest());
    ASSERT_TRUE(nmos->emberServerForTest()->isListening());
}

void EmberNodeTest::stopNode()
{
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
    QCoreApplication::sendPostedEvents();
    int n = 0;
    for (const auto& m : hw->loggedMessages()) {
        if (m.type == HWInterface::MsgDebug && m.file.endsWith(QLatin1String("ember/tcpclient.cpp")))
            ++n;
    }
    return n;
}
