/*
 * Builds the fake environment first and a node on top of it, then runs HTTP exchanges in a
 * callback while the calling thread keeps serving events.
 */
#include "tests/nmos/webapinode.h"

#include "nmos/nmos.h"
#include "nmos/resource.h"
#include "tests/nmos/harness/fakecard.h"
#include "tests/nmos/webapitestenv.h"

WebApiNode::WebApiNode(int streams, bool dualPath, const std::function<void(FakeHW*)>& adjust)
    : env_(std::make_unique<WebApiTestEnv>())
{
    configureFakeCard(env_->fake(), 0, streams, dualPath);
    if (adjust)
        adjust(env_->fake());
    nmos_ = std::make_unique<Nmos>(nullptr, env_->hw(), nullptr);
    nmos_->setHttpEndpoint(0, QStringLiteral("127.0.0.1"));
    nmos_->init(1);
    nmos_->createResources(0, streams, streams, streams, streams, streams, streams);
}

WebApiNode::~WebApiNode()
{
    // The node goes first, while the resources and the fake card it was built on still exist.
    nmos_.reset();
    Resource::deleteAll();
}

WebResponse WebApiNode::exchange(const QByteArray& request) const
{
    WebResponse r;
    const int port = nmos_->httpPort();
    runWhileServingEvents([&] { r = webExchange(port, request); });
    return r;
}
