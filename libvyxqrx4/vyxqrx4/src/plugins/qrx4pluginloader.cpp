#include "vyxqrx4/src/plugins/qrx4pluginloader.h"

#include "vyxbase/vyxdebug.h"
#include "vyxbase/vyxstringutils.h"

#include <vector>

namespace {

const char kWhitespace[] = " \t\n\r";

std::string Stripped(std::string text) {
    return VYXStripChars(text, kWhitespace);
}

void ReportError(const std::string& text) {
    VYXDebug::Report(VYX_DebugUnit_Plugins, VYX_DebugSeverity_Error, __FILE__, __LINE__, text);
}

}  // namespace

bool QRX4PluginLoader::ExtractCertInfo(ParamMap& outInfo, const std::string& certInfo) {
    outInfo.clear();
    if (certInfo.empty())
        return false;
    std::string section;
    const std::vector<std::string> lines = VYXSplitString(certInfo, "\n");
    for (size_t n = 0; n < lines.size(); ++n) {
        const bool indented = !lines[n].empty() && lines[n][0] == ' ';
        const std::string line = Stripped(lines[n]);
        if (line.empty())
            continue;
        const std::vector<std::string> pieces = VYXSplitString(line, " : ");
        if (pieces.size() == 1) {
            std::string head = line;
            section = Stripped(VYXReplaceAll(head, ":", ""));
            continue;
        }
        if (pieces.size() > 2) {
            ReportError("QRX4PluginLoader::ExtractCertInfo: cert info line " + std::to_string(n + 1) + " '" + line +
                        "' has " + std::to_string(pieces.size()) + " column(s) -- expected 2");
            return false;
        }
        std::string key = Stripped(pieces[0]);
        std::string value = pieces[1];
        if (indented && !section.empty())
            key = section + ": " + key;
        else
            section.clear();
        if (outInfo.HasKey(key))
            value = outInfo.GetValue(key) + ", " + value;
        outInfo.Insert(key, Stripped(value));
    }
    return true;
}

bool QRX4PluginLoader::ExtractIssuerInfo(ParamMap& outInfo, const std::string& name, const std::string& fieldName) {
    outInfo.clear();
    if (name.empty())
        return false;
    std::string unescaped = name;
    VYXReplaceAll(unescaped, "\\,", ",");
    std::string attribute;
    for (const std::string& piece : VYXSplitString(unescaped, ", ")) {
        if (piece.find('=') != std::string::npos) {
            const std::vector<std::string> parts = VYXSplitString(piece, "=");
            if (parts.size() != 2) {
                ReportError("QRX4PluginLoader::ExtractIssuerInfo: '" + fieldName + "' assignment '" + piece + "' has " +
                            std::to_string(parts.size()) + " component(s) -- expected 2");
                continue;
            }
            attribute = Stripped(parts[0]);
            outInfo.Insert(attribute, parts[1]);
        } else if (!attribute.empty()) {
            // The rest of a value whose comma was escaped.
            outInfo.Insert(attribute, outInfo.GetValue(attribute) + ", " + piece);
        }
    }
    return true;
}
