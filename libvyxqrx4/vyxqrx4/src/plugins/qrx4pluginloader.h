#ifndef VYXQRX4_SRC_PLUGINS_QRX4PLUGINLOADER_H
#define VYXQRX4_SRC_PLUGINS_QRX4PLUGINLOADER_H

#include "vyxqrx4/src/plugins/parammap.h"

#include <string>

// One plug-in request. The certificate readers take the printable form of
// the signing certificate rather than its parsed structure, so they work
// with whichever TLS library printed it.
class QRX4PluginLoader {
public:
    // One entry per "name : value" line; lines indented under a section
    // head are keyed "<head>: <name>", repeats joined by ", ". False for an
    // empty text or at the first line with more than one separator.
    static bool ExtractCertInfo(ParamMap& outInfo, const std::string& certInfo);
    // Attribute to value of one distinguished name ("CN=a, O=b\, c"). False
    // only for an empty name; bad assignments are logged and skipped.
    static bool ExtractIssuerInfo(ParamMap& outInfo, const std::string& name, const std::string& fieldName);
};

#endif
