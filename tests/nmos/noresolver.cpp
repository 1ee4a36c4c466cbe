// Node tests start registry discovery; its unicast queries must never reach
// the machine's real DNS servers. A test that wants a resolver names its own
// file in VYX_RESOLV_CONF.
#include <QByteArray>
#include <QtGlobal>

namespace {
const bool kNoResolver = [] {
    if (!qEnvironmentVariableIsSet("VYX_RESOLV_CONF"))
        qputenv("VYX_RESOLV_CONF", "/dev/null");
    return true;
}();
}  // namespace
