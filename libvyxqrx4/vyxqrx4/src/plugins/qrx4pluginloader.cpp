/*
 * Turns one plug-in request into a library path, a validated plug-in and the addresses of its
 * exports. The constructor drives the sequence: it merges the URL query into the caller's map,
 * derives the base name and then the folder, stores both file paths, and calls validate(), which
 * reads those paths back from the map. A failure along the way does not throw; it leaves the
 * loader unvalidated, and getFunctionAddress then returns null. The static readers for certificate
 * text and distinguished names serve the validation steps, and two process-wide counters track
 * loaders for the log.
 */
#include "vyxqrx4/src/plugins/qrx4pluginloader.h"

#include "vyxbase/system/vyxatomic.h"
#include "vyxbase/system/vyxsysteminfo.h"
#include "vyxbase/vyxlog.h"
#include "vyxbase/vyxstringutils.h"
#include "vyxqrx4/src/plugins/qrx4remoteplugin.h"
#include "vyxqrx4/src/vocab/qrx4urldecode.h"

#include <iostream>
#include <sstream>
#include <vector>

namespace {

const char kWhitespace[] = " \t\n\r";
// Must stay an array: getPluginsFolderFrom takes its length with sizeof, which on a pointer would
// give the pointer's size.
const char kFirmwareFolder[] = "Firmware/";

// Written only by atomic increments and read only through Load, so loaders may come and go on
// several threads at once.
int32_t gLoadersCreated = 0;
int32_t gLoadersDestroyed = 0;

// Works on its own copy, because VYXStripChars also changes the string it is given.
std::string Stripped(std::string text) {
    return VYXStripChars(text, kWhitespace);
}

std::string Compact(const ParamMap& map) {
    std::ostringstream text;
    map.Print(text, true);
    return text.str();
}

void PrintTable(const ParamMap& map) {
    map.Print(std::cout, false);
    std::cout << std::endl;
}

int32_t Load(const int32_t& counter) {
    return __atomic_load_n(&counter, __ATOMIC_SEQ_CST);
}

}  // namespace

int32_t QRX4PluginLoader::createdCount() {
    return Load(gLoadersCreated);
}

int32_t QRX4PluginLoader::destroyedCount() {
    return Load(gLoadersDestroyed);
}

// mQuery keeps just the query's entries, and hasSwitch looks only there. Switches such as "stdout"
// or "showparams" therefore count when they come in the URL query, not when the caller puts them
// in the map.
QRX4PluginLoader::QRX4PluginLoader(ParamMap& params) : mParams(params), mValidated(false) {
    // Tested before the query is merged, so only an entry already in the caller's map counts for
    // this loader. The flag is static and is not reset here, so it outlives the loader.
    if (mParams.HasKey("debugregistry"))
        PluginRegistry::debugEcho = true;
    const int32_t created = VYXAtomic::Increment(&gLoadersCreated);
    // Copied before anything is merged, so that "showparams" can print what the caller passed.
    // Whether that switch is set is known only once the query has been parsed, hence the copy each
    // time.
    const ParamMap entry = mParams;
    // The caller's own entries win over the query's. With "a" = "1" in the map and the query
    // "a=2&b=3", the map keeps "a" = "1" and gains "b" = "3", while mQuery holds both query
    // values.
    if (ParseQueryParams(mParams, mQuery))
        for (const auto& item : mQuery)
            if (!mParams.HasKey(item.first))
                mParams.Insert(item.first, item.second);
    // Only the signing certificate's own serial may stand under this key.
    mParams.erase("serial number");
    // Must follow the query parsing, since echoTo depends on the "stdout" switch in mQuery.
    VYX_LOG_ECHO_AS(VYX_DebugUnit_Plugins, VYX_DebugSeverity_Info, echoTo(true),
                    "QRX4PluginLoader::QRX4PluginLoader: Loader created for '" + mParams.GetValue("Scheme") + "', " +
                        std::to_string(created) + " created, " + std::to_string(destroyedCount()) + " destroyed",
                    echoTag(VYX_DebugSeverity_Info));
    std::string baseName, folder;
    // Leaving here keeps mPlugin empty and mValidated false. The folder is not looked up when
    // there is no base name.
    if (!getBaseNameFromScheme(baseName) || !getPluginsFolder(folder))
        return;
    // validate() takes no arguments and reads both paths from the map, so they have to be stored
    // before it is called.
    mParams.Insert("PluginPath", QRX4PluginLibraryPath(folder, baseName));
    mParams.Insert("PluginSigPath", QRX4PluginSignaturePath(folder, baseName));
    if (hasSwitch("showparams")) {
        std::cout << "## NOTE: Original params for '" << pluginPath() << "':" << std::endl;
        PrintTable(entry);
    }
    // The result is not needed here: mValidated carries it to isValidated() and
    // getFunctionAddress.
    validate();
    if (hasSwitch("showparams")) {
        std::cout << "## NOTE: Final params for '" << pluginPath() << "':" << std::endl;
        PrintTable(mParams);
    }
}

QRX4PluginLoader::~QRX4PluginLoader() {
    const int32_t destroyed = VYXAtomic::Increment(&gLoadersDestroyed);
    VYX_LOG_ECHO_AS(VYX_DebugUnit_Plugins, VYX_DebugSeverity_Info, echoTo(true),
                    "QRX4PluginLoader::~QRX4PluginLoader: Loader destroyed for '" + mParams.GetValue("PluginBaseName") +
                        "', " + std::to_string(createdCount()) + " created, " + std::to_string(destroyed) +
                        " destroyed",
                    echoTag(VYX_DebugSeverity_Info));
    // Gives up this loader's counted reference once the closing log line has been written.
    mPlugin.reset();
}

std::FILE* QRX4PluginLoader::echoTo(bool toStdout) const { return toStdout && hasSwitch("stdout") ? stdout : nullptr; }

const char* QRX4PluginLoader::echoTag(int32_t severity) {
    switch (severity) {
    case VYX_DebugSeverity_Error:
        return "## ERROR: ";
    case VYX_DebugSeverity_Warning:
        return "## WARNING: ";
    case VYX_DebugSeverity_Info:
        return "## INFO: ";
    case VYX_DebugSeverity_Debug:
        return "## DEBUG: ";
    default:
        return "## NOTE: ";
    }
}

// Splits at "&" and handles each piece as a switch or as an assignment. "?A=1&b&A=2" first loses
// its "?", then stores "a" = "1", then "b" with an empty value, and finally replaces "a" with "2".
bool QRX4PluginLoader::ParseQueryParams(const ParamMap& params, ParamMap& outQuery) {
    if (!params.HasKey("Query"))
        return false;
    std::string query = params.GetValue("Query");
    if (!query.empty() && query[0] == '?')
        query.erase(0, 1);
    for (const std::string& piece : VYXSplitString(query, "&")) {
        // A piece without "=" is a switch: its presence is what hasSwitch tests, so the value is
        // left empty.
        if (piece.find('=') == std::string::npos) {
            std::string key = piece;
            VYXToLower(key);
            outQuery.Insert(key, "");  // refuses an empty key and tabs or line feeds
            VYX_LOG(Plugins, Debug, "QRX4PluginLoader::ParseQueryParams: '" + key + "' = ''");
            continue;
        }
        // The split comes before the decoding, so an encoded "&" or "=" inside a value stays part
        // of that value. Decoding first would let it cut the piece apart.
        const std::vector<std::string> parts = VYXSplitString(piece, "=");
        std::string key = parts[0];
        VYXToLower(key);
        const std::string value = parts.size() > 1 ? parts[1] : std::string();
        if (key.empty()) {
            VYX_LOG(Plugins, Warning, "QRX4PluginLoader::ParseQueryParams: Empty key ''");
            continue;
        }
        if (outQuery.HasKey(key))
            VYX_LOG(Plugins, Debug,
                    "QRX4PluginLoader::ParseQueryParams: Param '" + key + "' value '" + outQuery.GetValue(key) +
                        "' to be replaced with '" + value + "'");
        outQuery.Insert(key, QRX4UrlDecode(value));
        VYX_LOG(Plugins, Debug, "QRX4PluginLoader::ParseQueryParams: '" + key + "' = '" + outQuery.GetValue(key) + "'");
    }
    return true;
}

// A name already in the map is taken as it is, without looking at the scheme. Otherwise "qrx4abc"
// gives "abc", and the stored result lets a later call return at the first test.
bool QRX4PluginLoader::getBaseNameFromScheme(std::string& outBaseName) {
    outBaseName = mParams.GetValue("PluginBaseName");
    if (!outBaseName.empty())
        return true;
    const char* operation = "QRX4PluginLoader::getBaseNameFromScheme";
    if (!mParams.HasKey("Scheme")) {
        VYX_LOG_ECHO_AS(VYX_DebugUnit_Plugins, VYX_DebugSeverity_Error, echoTo(true),
                        std::string(operation) + ": " + "Missing scheme -- params: " + Compact(mParams),
                        echoTag(VYX_DebugSeverity_Error));
        return false;
    }
    const std::string scheme = mParams.GetValue("Scheme");
    // Also catches a scheme without "qrx4" anywhere, as npos is not 0 either. The comparison is
    // case-sensitive.
    if (scheme.find("qrx4") != 0) {
        VYX_LOG_ECHO_AS(VYX_DebugUnit_Plugins, VYX_DebugSeverity_Error, echoTo(true),
                        std::string(operation) + ": " + "Scheme '" + scheme + "' doesn't start with 'qrx4'",
                        echoTag(VYX_DebugSeverity_Error));
        return false;
    }
    // 4 is the length of "qrx4". A scheme of just "qrx4" leaves an empty name, which the return
    // value reports as failure.
    outBaseName = scheme.substr(4);
    mParams.Insert("PluginBaseName", outBaseName);
    return !outBaseName.empty();
}

// A "PluginsPath" in the map is returned unchanged and the system is not asked. Once
// getPluginsFolderFrom has stored that entry, later calls get it with its trailing slash.
bool QRX4PluginLoader::getPluginsFolder(std::string& outFolder) {
    outFolder = pluginsPath();
    if (!outFolder.empty())
        return true;
    VYXSystemInfo info(VYX_SystemInfoMemoryUnit_Megabytes, VYX_SystemInfoSection_Path);
    std::string firmware;
    if (info.GetValue(VYX_SystemInfoTag_Path_Firmware, firmware) < 0) {
        VYX_LOG_ECHO_AS(VYX_DebugUnit_Plugins, VYX_DebugSeverity_Error, echoTo(true),
                        "QRX4PluginLoader::getPluginsFolder: VYX_SystemInfoTag_Path_Firmware failed",
                        echoTag(VYX_DebugSeverity_Error));
        return false;
    }
    return getPluginsFolderFrom(firmware, outFolder);
}

bool QRX4PluginLoader::getPluginsFolderFrom(const std::string& firmwareFolder, std::string& outFolder) {
    const char* operation = "QRX4PluginLoader::getPluginsFolder";
    VYX_LOG_ECHO_AS(VYX_DebugUnit_Plugins, VYX_DebugSeverity_Debug, echoTo(false),
                    std::string(operation) + ": " + "VYX firmware path is '" + firmwareFolder + "'",
                    echoTag(VYX_DebugSeverity_Debug));
    const size_t at = firmwareFolder.find(kFirmwareFolder);
    if (at == std::string::npos) {
        VYX_LOG_ECHO_AS(VYX_DebugUnit_Plugins, VYX_DebugSeverity_Error, echoTo(true),
                        std::string(operation) + ": " + "'" + firmwareFolder + "' doesn't end with '" +
                            kFirmwareFolder + "'",
                        echoTag(VYX_DebugSeverity_Error));
        outFolder.clear();
        return false;
    }
    outFolder = firmwareFolder;
    // sizeof counts the terminating zero, hence the 1 taken off. For "/opt/x/Firmware/" the match
    // is at 7 and 9 characters go, so "/opt/x/" is stored and "/opt/x" handed out.
    outFolder.erase(at, sizeof kFirmwareFolder - 1);
    mParams.Insert("PluginsPath", outFolder);
    if (!outFolder.empty() && outFolder.back() == '/')
        outFolder.pop_back();
    // "/Firmware/" is cut to "/" and then to nothing, which counts as failure.
    return !outFolder.empty();
}

void* QRX4PluginLoader::getFunctionAddress(const std::string& name) {
    const char* operation = "QRX4PluginLoader::getFunctionAddress";
    if (!mPlugin.holdsObject() || !mPlugin->isLoaded()) {
        VYX_LOG_ECHO_AS(VYX_DebugUnit_Plugins, VYX_DebugSeverity_Error, echoTo(true),
                        std::string(operation) + ": " + "'" + name + "': '" + pluginPath() + "' not loaded",
                        echoTag(VYX_DebugSeverity_Error));
        return nullptr;
    }
    // Not covered by the test above: the library is loaded before its registration details are
    // checked, so a plug-in refused at that stage is loaded but not validated.
    if (!mValidated) {
        VYX_LOG_ECHO_AS(VYX_DebugUnit_Plugins, VYX_DebugSeverity_Error, echoTo(true),
                        std::string(operation) + ": " + "'" + name + "': '" + pluginPath() + "' not validated",
                        echoTag(VYX_DebugSeverity_Error));
        return nullptr;
    }
    std::string error;
    void* address = mPlugin->getSymbolAddress(name, error);
    if (!address) {
        VYX_LOG_ECHO_AS(VYX_DebugUnit_Plugins, VYX_DebugSeverity_Error, echoTo(true),
                        std::string(operation) + ": " + "'" + name + "': '" + pluginPath() + "': " + error,
                        echoTag(VYX_DebugSeverity_Error));
        return nullptr;
    }
    VYX_LOG_ECHO_AS(VYX_DebugUnit_Plugins, VYX_DebugSeverity_Debug, echoTo(true),
                    std::string(operation) + ": " + "Calling '" + name + "' in '" + pluginPath() + "'",
                    echoTag(VYX_DebugSeverity_Debug));
    return address;
}

// A head line "alt names :" followed by the indented lines "dNSName : a" and "dNSName : b" yields
// one entry, "alt names: dNSName" = "a, b". When a line is refused, the entries read before it
// stay in outInfo.
bool QRX4PluginLoader::ExtractCertInfo(ParamMap& outInfo, const std::string& certInfo) {
    outInfo.clear();
    if (certInfo.empty())
        return false;
    std::string section;
    const std::vector<std::string> lines = VYXSplitString(certInfo, "\n");
    for (size_t n = 0; n < lines.size(); ++n) {
        // Has to be read from the raw line, because stripping removes the indentation that marks
        // an entry as part of a section.
        const bool indented = !lines[n].empty() && lines[n][0] == ' ';
        const std::string line = Stripped(lines[n]);
        if (line.empty())
            continue;
        const std::vector<std::string> pieces = VYXSplitString(line, " : ");
        // No separator inside the stripped line means a section head. Its own colon ends the line
        // without a space after it, so it does not split.
        if (pieces.size() == 1) {
            std::string head = line;
            section = Stripped(VYXReplaceAll(head, ":", ""));
            continue;
        }
        if (pieces.size() > 2) {
            VYX_LOG(Plugins, Error,
                    "QRX4PluginLoader::ExtractCertInfo: cert info line " + std::to_string(n + 1) + " '" + line +
                        "' has " + std::to_string(pieces.size()) + " column(s) -- expected 2");
            return false;
        }
        std::string key = Stripped(pieces[0]);
        std::string value = pieces[1];
        // The first entry that is not indented closes the section, so later indented lines do not
        // pick up an old head.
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

// Undoing the escapes first turns "CN=a, O=b\, c" into "CN=a, O=b, c", which splits into three
// pieces. The last has no "=", so it is joined back to the latest attribute, giving "O" = "b, c".
// Attributes that could not be read are simply absent, and validateOpen tests for the ones it
// needs.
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
                VYX_LOG(Plugins, Error,
                        "QRX4PluginLoader::ExtractIssuerInfo: '" + fieldName + "' assignment '" + piece + "' has " +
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
