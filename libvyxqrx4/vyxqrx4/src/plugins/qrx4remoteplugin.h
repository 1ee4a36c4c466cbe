#ifndef VYXQRX4_SRC_PLUGINS_QRX4REMOTEPLUGIN_H
#define VYXQRX4_SRC_PLUGINS_QRX4REMOTEPLUGIN_H

#include "vyxqrx4/src/plugins/parammap.h"
#include "vyxqrx4/src/plugins/qrx4rpcclientapi.h"

#include <cstdint>
#include <string>

// What host and remote-device plug-ins agree on. A plug-in is
// "<folder>/<base>.so" with its signature "<folder>/<base>.sig" beside it,
// and exports exactly these two functions (unmangled names). Both sides are
// built against the same ParamMap, client and driver-message definitions.

// The packed host SDK version passed to both exports.
const uint32_t kQRX4PluginHostVersion = 0x11010129;

const char kQRX4GetRegistrationInfoExport[] = "GetRegistrationInfo";
const char kQRX4CreateClientExport[] = "CreateClient";

// Fills the host's map with the registration details; true when filled.
typedef bool (*QRX4GetRegistrationInfoFunction)(uint32_t hostVersion, ParamMap& outInfo);
// A new client the caller owns and deletes through its virtual destructor,
// or null. While any client it made is alive the plug-in keeps the count in
// useCountSlot (host-owned, may be null) above 0, changing it atomically.
typedef QRX4RPCClientAPI* (*QRX4CreateClientFunction)(int32_t* useCountSlot, ParamMap& params,
                                                      uint32_t hostVersion);

inline std::string QRX4PluginLibraryPath(const std::string& folder, const std::string& baseName) {
    return folder + "/" + baseName + ".so";
}

inline std::string QRX4PluginSignaturePath(const std::string& folder, const std::string& baseName) {
    return folder + "/" + baseName + ".sig";
}

#endif
