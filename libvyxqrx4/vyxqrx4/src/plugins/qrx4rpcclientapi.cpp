#include "vyxqrx4/src/plugins/qrx4rpcclientapi.h"

#include <atomic>
#include <cstdio>
#include <sstream>

#include "vyxbase/vyxdebug.h"

namespace {
std::atomic<QRX4RPCClientAPI::Factory> gFactory{nullptr};
}

QRX4RPCClientAPI::Factory QRX4RPCClientAPI::SetFactory(Factory factory) { return gFactory.exchange(factory); }

QRX4RPCClientAPI* QRX4RPCClientAPI::CreateClient(ParamMap& params) {
    const Factory factory = gFactory.load();
    QRX4RPCClientAPI* client = factory ? factory(params) : nullptr;
    if (client) {
        char text[96];
        std::snprintf(text, sizeof text, "QRX4RPCClientAPI::CreateClient: 'CreateClient' created client instance 0x%016llX",
                      static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(client)));
        VYXDebug::Report(VYX_DebugUnit_RPCClient, 6, __FILE__, __LINE__, text);
    } else {
        std::ostringstream text;
        text << "QRX4RPCClientAPI::CreateClient: 'CreateClient' returned NULL client instance from: ";
        params.Print(text, true);
        VYXDebug::Report(VYX_DebugUnit_RPCClient, 3, __FILE__, __LINE__, text.str());
    }
    return client;
}
