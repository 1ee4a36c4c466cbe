/*
 * Creates the node on a configured fake card and adds its senders and receivers before switching
 * the provider on, so a client finds them from its first request.
 */
#include "tests/ember/support/embernodestart.h"

#include <QString>

#include "ember/tcpserver.h"
#include "nmos/nmos.h"
#include "tests/nmos/harness/fakecard.h"
#include "tests/nmos/support/fakehw.h"

std::unique_ptr<Nmos> startEmberNode(FakeHW* hw, int videoSenders, int videoReceivers)
{
    configureFakeCard(hw, 0, 2, false);
    hw->setSerialNumber(0, QStringLiteral("SN0042"));
    auto nmos = std::make_unique<Nmos>(nullptr, hw, nullptr);
    nmos->setHttpEndpoint(0, QStringLiteral("127.0.0.1"));
    nmos->init(1);
    nmos->createResources(0, videoSenders, 2, 2, videoReceivers, 2, 2);
    nmos->setEmberSwitchForTest(true, 0, QStringLiteral("127.0.0.1"));
    // There may be no server object, so the pointer is tested first.
    if (!nmos->emberServerForTest() || !nmos->emberServerForTest()->isListening())
        return nullptr;
    return nmos;
}
