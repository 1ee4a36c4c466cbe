#ifndef VYXQRX4_SRC_PLUGINS_QRX4PLUGINLOADER_H
#define VYXQRX4_SRC_PLUGINS_QRX4PLUGINLOADER_H

#include "vyxqrx4/src/plugins/parammap.h"
#include "vyxqrx4/src/plugins/qrx4nubaccess.h"

#include <cstdint>
#include <cstdio>
#include <string>

class QRX4PluginFiles;

// One plug-in request. The constructor merges the specifier's URL query into
// the caller's parameters, works out the plug-in's folder, library and
// signature paths, and validates the plug-in, which loads it through the
// registry. Exports are handed out only for a plug-in that is loaded and
// validated. Everything derived is written into the caller's map, which
// must outlive the loader and not change on another thread meanwhile.
class QRX4PluginLoader {
public:
    explicit QRX4PluginLoader(ParamMap& params);
    ~QRX4PluginLoader();
    QRX4PluginLoader(const QRX4PluginLoader&) = delete;
    QRX4PluginLoader& operator=(const QRX4PluginLoader&) = delete;

    // The export's address, or null (reported) when the plug-in is not
    // loaded, not validated or lacks the export.
    void* getFunctionAddress(const std::string& name);
    // The loader's counted reference to its plug-in (empty unless loaded).
    const CountedPluginRef& plugin() const { return mPlugin; }
    bool isValidated() const { return mValidated; }

    // The entries of the map's "Query" ("a=1&b", keys lower-cased, values
    // URL-decoded); false, leaving the out map alone, without "Query".
    static bool ParseQueryParams(const ParamMap& params, ParamMap& outQuery);
    // "PluginBaseName", else the scheme without its "qrx4" (then stored as
    // "PluginBaseName"); false when neither gives a name.
    bool getBaseNameFromScheme(std::string& outBaseName);
    // "PluginsPath", else the firmware folder's with its "Firmware/" cut.
    bool getPluginsFolder(std::string& outFolder);
    // The cut itself on a given firmware folder: stores "PluginsPath" (with
    // its trailing "/") and gives it without; false when it holds no
    // "Firmware/".
    bool getPluginsFolderFrom(const std::string& firmwareFolder, std::string& outFolder);
    // Checks the signature, the signer and the registration details, and
    // loads the library only once the certificate checks have passed. True
    // sets the validated flag.
    bool validate();

    // The certificate readers take the printable form of the signing
    // certificate rather than its parsed structure.
    // One entry per "name : value" line; lines indented under a section
    // head are keyed "<head>: <name>", repeats joined by ", ". False for an
    // empty text or at the first line with more than one separator.
    static bool ExtractCertInfo(ParamMap& outInfo, const std::string& certInfo);
    // Attribute to value of one distinguished name ("CN=a, O=b\, c"). False
    // only for an empty name; bad assignments are logged and skipped.
    static bool ExtractIssuerInfo(ParamMap& outInfo, const std::string& name, const std::string& fieldName);

    // Loaders constructed and destroyed in this process so far.
    static int32_t createdCount();
    static int32_t destroyedCount();

private:
    std::string pluginPath() const { return mParams.GetValue("PluginPath"); }
    std::string signaturePath() const { return mParams.GetValue("PluginSigPath"); }
    std::string pluginsPath() const { return mParams.GetValue("PluginsPath"); }
    bool hasSwitch(const char* name) const { return mQuery.HasKey(name); }
    // Where a logged "<operation>: <text>" is echoed: stdout for a line that
    // may go there (toStdout) while the "stdout" switch is set, else nowhere.
    std::FILE* echoTo(bool toStdout) const;
    // The tag an echoed line starts with, by its severity ("## ERROR: ").
    static const char* echoTag(int32_t severity);
    // The validation steps after the signature file has been read, on the
    // plug-in file open in files.
    bool validateOpen(QRX4PluginFiles& files, const std::string& signatureText);
    bool checkRegistration(const ParamMap& issuer, const ParamMap& subject);

    ParamMap& mParams;
    ParamMap mQuery;
    CountedPluginRef mPlugin;
    bool mValidated;
};

#endif
