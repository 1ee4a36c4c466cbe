/*
 * Puts the SDK's version constants into a short or a detailed text. Each text is built on first
 * use and kept in a function static, which C++ initializes once even when threads race; callers
 * receive copies.
 */
#include "vyxqrx4/src/devices/qrx4version.h"

#include "vyxqrx4/qrx4versionconstants.h"

namespace {

const std::string& VersionNumbers() {
    static const std::string numbers =
        std::to_string(QRX4_SDK_VERSION_MAJOR) + "." + std::to_string(QRX4_SDK_VERSION_MINOR) + "." +
        std::to_string(QRX4_SDK_VERSION_POINT) + "." + std::to_string(QRX4_SDK_VERSION_BUILD);
    return numbers;
}

}  // namespace

std::string QRX4GetSDKVersionString(bool detailed) {
    // Plug-ins compare SDK versions by the detailed text: keep its shape.
    if (detailed) {
        static const std::string text =
            "QRX4 SDK version " + VersionNumbers() + " built " + QRX4_SDK_BUILD_TIME + " from " + QRX4_SDK_REVISION;
        return text;
    }
    // A revision shorter than nine characters is used whole.
    static const std::string text = "v" + VersionNumbers() + " (" + std::string(QRX4_SDK_REVISION).substr(0, 9) + ")";
    return text;
}
