/*
 * Makes the client for a remote device, either through an installed factory or through a plug-in's
 * exported create function. The factory sits in an atomic that CreateClient loads once per call,
 * so a concurrent SetFactory cannot change the choice halfway. Both paths log the result before
 * returning it.
 */
#include "vyxqrx4/src/plugins/qrx4rpcclientapi.h"

#include <atomic>
#include <cstdio>
#include <sstream>

#include "vyxbase/vyxlog.h"
#include "vyxqrx4/src/plugins/qrx4nubaccess.h"
#include "vyxqrx4/src/plugins/qrx4pluginloader.h"
#include "vyxqrx4/src/plugins/qrx4remoteplugin.h"

namespace {

std::atomic<QRX4RPCClientAPI::Factory> gFactory{nullptr};

void ReportCreated(const VYXLogSite& site, const QRX4RPCClientAPI* client, const ParamMap& params) {
    if (client) {
        char text[96];
        std::snprintf(text, sizeof text, "QRX4RPCClientAPI::CreateClient: 'CreateClient' created client instance 0x%016llX",
                      static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(client)));
        VYX_LOG_AT(site, VYX_DebugUnit_RPCClient, VYX_DebugSeverity_Info, text);
    } else {
        std::ostringstream text;
        text << "QRX4RPCClientAPI::CreateClient: 'CreateClient' returned NULL client instance from: ";
        params.Print(text, true);
        VYX_LOG_AT(site, VYX_DebugUnit_RPCClient, VYX_DebugSeverity_Error, text.str());
    }
}

}  // namespace

QRX4RPCClientAPI::Factory QRX4RPCClientAPI::SetFactory(Factory factory) { return gFactory.exchange(factory); }

QRX4RPCClientAPI* QRX4RPCClientAPI::CreateClient(ParamMap& params, CountedPluginRef& outPlugin) {
    // Cleared first, so a factory client, a failed load or a null client leaves no reference from
    // an earlier call.
    outPlugin.reset();
    if (const Factory factory = gFactory.load()) {
        QRX4RPCClientAPI* client = factory(params);
        ReportCreated(VYX_LOG_SITE, client, params);
        return client;
    }
    QRX4PluginLoader loader(params);
    // The loader has said why when there is no address.
    void* address = loader.getFunctionAddress(kQRX4CreateClientExport);
    if (!address)
        return nullptr;
    // Looked up after the loader has run, since the loader adds derived entries to params.
    int32_t* useCount = PluginRegistry::instance()->useCountSlotForPath(params.GetValue("PluginPath"));
    QRX4RPCClientAPI* client =
        reinterpret_cast<QRX4CreateClientFunction>(address)(useCount, params, kQRX4PluginHostVersion);
    ReportCreated(VYX_LOG_SITE, client, params);
    // The loader is a local, so the caller gets its own reference to hold until the client is
    // deleted.
    if (client)
        outPlugin = loader.plugin();
    return client;
}
