#pragma once

#include <QByteArray>

#include <functional>
#include <memory>

#include "tests/nmos/webtestclient.h"

class FakeHW;
class Nmos;
class WebApiTestEnv;

// A node over the fake card serving its HTTP API on 127.0.0.1 (a free port),
// with card 0's resources: `streams` of every kind, both legs set up and
// enabled with `dualPath`. `adjust` changes the fake before the resources are
// built. For the fixtures of the HTTP API tests.
class WebApiNode {
public:
    WebApiNode(int streams, bool dualPath, const std::function<void(FakeHW*)>& adjust = {});
    ~WebApiNode();

    WebApiTestEnv* env() const { return env_.get(); }
    Nmos* nmos() const { return nmos_.get(); }
    // One request, while this thread serves the node's queued calls.
    WebResponse exchange(const QByteArray& request) const;

private:
    std::unique_ptr<WebApiTestEnv> env_;
    std::unique_ptr<Nmos> nmos_;
};
