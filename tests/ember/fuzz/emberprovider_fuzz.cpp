// libFuzzer entry: built only with clang (see vyx_add_fuzz_target). Each
// input is one consumer connection to the provider of a node over the fake
// card, which lives for the whole run.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include <QtGlobal>

#include "ember/tcpserver.h"
#include "nmos/nmos.h"
#include "nmos/resource.h"
#include "tests/ember/emberfuzzinput.h"
#include "tests/ember/support/embernodestart.h"
#include "tests/base/fuzzcheck.h"
#include "tests/nmos/webapitestenv.h"

namespace {

struct Provider {
    WebApiTestEnv env;
    std::unique_ptr<Nmos> node;
};

Provider* p = nullptr;

const TcpServer& provider()
{
    static const bool made = [] {
        // Every accepted connection says so on the debug channel.
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
        p = new Provider;
        p->node = startEmberNode(p->env.fake(), 2, 2);
        VYX_FUZZ_CHECK(p->node);
        // The resources live in their own list until the node is gone.
        std::atexit([] {
            p->node.reset();
            Resource::deleteAll();
        });
        return true;
    }();
    (void)made;
    return *p->node->emberServerForTest();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    emberFeedConnectionFuzzInput(provider(), data, size);
    return 0;
}
