// Plug-in validation on signed copies of the test plug-in: a good one is
// validated and loaded; each broken signature file, certificate, trust
// configuration, file permission or registration detail gives its report,
// and the library is loaded only once the certificate and signature checks
// have passed. What is loaded is the file that was checked, whatever
// happens to its path, and the folders above it and the libraries it needs
// are held to its rule.

#include "vyxqrx4/src/plugins/qrx4pluginloader.h"

#include "tests/remote/pluginsigning.h"
#include "tests/remote/remotelogtest.h"
#include "vyxbase/vyxstringutils.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using pluginsigning::Signer;

// An array and not a pointer, so that sizeof kValidate - 1 gives the prefix length of 28 without
// the closing null.
const char kValidate[] = "QRX4PluginLoader::validate: ";

// What a case needs to spoil a plug-in and to word the expected report. The cases are plain
// function pointers that capture nothing, so the paths reach them through this.
struct Files {
    std::string folder;
    pluginsigning::Plugin plugin;
};

class Validation : public RemoteLogTest {
protected:
    Validation() : RemoteLogTest(true) {}
    void SetUp() override {
        RemoteLogTest::SetUp();
        // A skip or fatal failure in the base SetUp returns to here and does not end this
        // function, so it must be asked for. The log is restarted after the plug-in is made, which
        // leaves validation's reports as the first ones of interest.
        if (IsSkipped() || HasFatalFailure())
            return;
        files.folder = pluginsigning::NewFolder();
        ASSERT_TRUE(make(Signer::Trusted, pluginsigning::GoodRegistration()));
        restartLog();
    }

    // Writes the plug-in, its signature file and its registration under the name nub in
    // files.folder and records the paths in files.plugin. A test may call it again to replace the
    // good copy from SetUp, or after changing files.folder to work elsewhere.
    bool make(Signer signer, const ParamMap& registration) {
        return pluginsigning::MakePlugin(files.folder, "nub", signer, registration, files.plugin);
    }
    // The scheme qrx4nub together with this folder leads the loader to the plug-in named nub. The
    // loader writes what it learns back into the map it is given, so tests keep it in a variable
    // and look at it afterwards.
    ParamMap params() const {
        ParamMap p;
        p.Insert("Scheme", "qrx4nub");
        p.Insert("PluginsPath", files.folder);
        return p;
    }
    // Validation's reports since the test began, without the prefix.
    std::vector<std::string> reports() const {
        std::vector<std::string> out;
        for (const std::string& text : logged())
            if (text.compare(0, sizeof kValidate - 1, kValidate) == 0)
                out.push_back(text.substr(sizeof kValidate - 1));
        return out;
    }
    // Refused before loading, with this reason as the last report.
    void expectRefused(const QRX4PluginLoader& loader, const std::string& why) const {
        // The reason must match to the letter and be the last report, since validation stops at
        // the step that fails. The loader must hold no plug-in either, which shows that the
        // refusal came before the load.
        EXPECT_FALSE(loader.isValidated());
        EXPECT_FALSE(loader.plugin().holdsObject());
        const std::vector<std::string> got = reports();
        ASSERT_FALSE(got.empty());
        EXPECT_EQ("Plugin file '" + files.plugin.library + "' refused: " + why, got.back());
    }
    // True while the registry has a plug-in loaded for the path; the reference taken to find out
    // is dropped on return.
    bool registryHas(const std::string& path) const {
        CountedPluginRef plugin;
        return PluginRegistry::instance()->pluginForPath(path, plugin);
    }

    Files files;
};

struct GoodCase {
    const char* name;
    Signer signer;
    // Writes the pinned serial in upper case to show that the comparison with the certificate's
    // serial ignores case.
    bool pinUpperCase;
};

const GoodCase kGoodCases[] = {
    {"ec_signer", Signer::Trusted, false},
    {"rsa_signer", Signer::TrustedRsa, false},
    {"pin_written_in_upper_case", Signer::Trusted, true},
    {"leaf_without_key_usage", Signer::NoKeyUsage, false},
};

class GoodPlugin : public Validation, public ::testing::WithParamInterface<GoodCase> {};

TEST_P(GoodPlugin, IsValidatedLoadedAndHandsOutExports) {
    const GoodCase& c = GetParam();
    ASSERT_TRUE(make(c.signer, pluginsigning::GoodRegistration()));
    if (c.pinUpperCase) {
        std::string pin = pluginsigning::kSignerSerial;
        pluginsigning::UseTrust(pluginsigning::TrustedIssuerPem().c_str(), VYXToUpper(pin).c_str());
    }
    ParamMap p = params();
    // A value the caller put there beforehand, to show that validation replaces it with the serial
    // of the certificate.
    p.Insert("serial number", "00:00");
    QRX4PluginLoader loader(p);
    ASSERT_TRUE(loader.isValidated()) << VYXJoinStrings(reports(), "\n");
    ASSERT_TRUE(loader.plugin().holdsObject());
    EXPECT_TRUE(loader.plugin()->isLoaded());
    EXPECT_EQ(files.plugin.library, loader.plugin()->path());
    EXPECT_TRUE(registryHas(files.plugin.library));

    // The certificate shows its serial in upper case; the pin is lower case.
    std::string serial = pluginsigning::kSignerSerial;
    EXPECT_EQ(VYXToUpper(serial), p.GetValue("serial number"));
    EXPECT_NE(std::string::npos, p.GetValue("issuer name").find("CN=Nub Test Root"));
    const ParamMap registration = pluginsigning::GoodRegistration();
    // On success every registration entry is copied into the caller's map, beside the
    // certificate's details.
    for (const auto& entry : registration)
        EXPECT_EQ(entry.second, p.GetValue(entry.first)) << entry.first;

    const std::vector<std::string> got = reports();
    const std::vector<std::string> want = {
        "2 keys found in signature file '" + files.plugin.signature + "': Signature, X509Certificate",
        "'mbedtls_pk_verify' succeeded for '" + files.plugin.library + "' -- signature valid",
        "'" + files.plugin.library + "' opened",
    };
    // Each of these must be reported exactly once; their order is not checked.
    for (const std::string& text : want)
        EXPECT_EQ(1, std::count(got.begin(), got.end(), text)) << text;

    EXPECT_NE(nullptr, loader.getFunctionAddress("CreateClient"));
    // A validated loader passes a failed lookup on as null and logs the system loader's reason,
    // whose wording is left open by comparing just the start.
    EXPECT_EQ(nullptr, loader.getFunctionAddress("NoSuchExport"));
    const std::string lookup = "QRX4PluginLoader::getFunctionAddress: 'NoSuchExport': '" + files.plugin.library +
                               "': 'dlsym' failed for 'NoSuchExport': ";
    bool found = false;
    for (const std::string& text : logged())
        found |= text.compare(0, lookup.size(), lookup) == 0;
    EXPECT_TRUE(found);
}

INSTANTIATE_TEST_SUITE_P(Validation, GoodPlugin, ::testing::ValuesIn(kGoodCases),
                         [](const auto& param) { return std::string(param.param.name); });

// Flips the lowest bit of the middle byte, so 0x41 becomes 0x40. The file keeps its size, and the
// signature check is the step that must notice. The file must not be empty, since bytes[0] would
// then be written.
void FlipByte(const std::string& path) {
    std::string bytes = pluginsigning::ReadFile(path);
    bytes[bytes.size() / 2] ^= 0x01;
    pluginsigning::WriteFile(path, bytes);
}

// Makes a new signature file for the unchanged library, so that a case differs from the good
// plug-in in its certificate and signature alone.
void Resign(Files& f, Signer signer) {
    std::string text;
    pluginsigning::SignatureText(f.plugin.library, signer, text);
    pluginsigning::WriteFile(f.plugin.signature, text);
}

ParamMap SignatureEntries(const Files& f) {
    ParamMap entries;
    entries.Deserialize(pluginsigning::ReadFile(f.plugin.signature));
    return entries;
}

// Puts line feeds between the entries and none after the last, because a signature file that ends
// in one can't be decoded, as the case signature_file_ends_in_line_feed shows.
void WriteEntries(const Files& f, const ParamMap& entries) {
    std::string text;
    for (const auto& entry : entries)
        text += (text.empty() ? "" : "\n") + entry.first + "\t" + entry.second;
    pluginsigning::WriteFile(f.plugin.signature, text);
}

// Rewrites just nub.reg, where unlike the signature file every line ends in a line feed. The
// library's signature stays valid, so these cases get past the load and fail on what the plug-in
// says of itself.
void Register(Files& f, ParamMap registration) {
    std::string text;
    for (const auto& entry : registration)
        text += entry.first + "\t" + entry.second + "\n";
    pluginsigning::WriteFile(f.folder + "/nub.reg", text);
}

ParamMap Without(std::vector<const char*> keys) {
    ParamMap registration = pluginsigning::GoodRegistration();
    for (const char* key : keys)
        registration.erase(key);
    return registration;
}

// The good registration with one value replaced, so the report can be due to that key alone.
ParamMap With(const char* key, const char* value) {
    ParamMap registration = pluginsigning::GoodRegistration();
    registration.Insert(key, value);
    return registration;
}

// Sparse: no disk space is used.
void Resize(const std::string& path, off_t size) {
    // truncate also lengthens a file, filling it with zeros that take no room. A failure is just
    // printed; the case then fails because its report does not come.
    if (truncate(path.c_str(), size) != 0)
        std::perror("truncate");
}

std::string Quoted(const std::string& text) {
    return "'" + text + "'";
}

// One way to break a good plug-in. spoil changes the files once the good copy is in place; want
// words the report afterwards, as it needs paths that exist only at run time.
struct FailCase {
    const char* name;
    void (*spoil)(Files& f);
    std::string (*want)(const Files& f);
    bool exact;   // else the report holds want
    bool loaded;  // the library was loaded before the failing step
};

// Inexact entries are those whose report goes on with an error number or path that is not fixed
// here. The entries marked loaded come last: they fail on registration info, which can be had only
// from the library once it is open.
const FailCase kFailCases[] = {
    {"one_changed_byte", [](Files& f) { FlipByte(f.plugin.library); },
     [](const Files&) { return std::string("'mbedtls_pk_verify' returned -"); }, false, false},
    {"untrusted_issuer", [](Files& f) { Resign(f, Signer::Untrusted); },
     [](const Files&) { return std::string("'mbedtls_x509_crt_verify' returned -"); }, false, false},
    {"signature_file_ends_in_line_feed",
     [](Files& f) {
         pluginsigning::WriteFile(f.plugin.signature, pluginsigning::ReadFile(f.plugin.signature) + "\n");
     },
     [](const Files& f) { return "Unable to decode signature file " + Quoted(f.plugin.signature); }, true, false},
    {"signature_file_empty", [](Files& f) { pluginsigning::WriteFile(f.plugin.signature, ""); },
     [](const Files& f) { return "Unable to decode signature file " + Quoted(f.plugin.signature); }, true, false},
    {"no_certificate_key",
     [](Files& f) {
         ParamMap e = SignatureEntries(f);
         e.erase("X509Certificate");
         WriteEntries(f, e);
     },
     [](const Files& f) { return "Signature file " + Quoted(f.plugin.signature) + " missing 'X509Certificate' key"; },
     true, false},
    {"no_signature_key",
     [](Files& f) {
         ParamMap e = SignatureEntries(f);
         e.erase("Signature");
         WriteEntries(f, e);
     },
     [](const Files& f) { return "Signature file " + Quoted(f.plugin.signature) + " missing 'Signature' key"; }, true,
     false},
    {"odd_certificate_hex",
     [](Files& f) {
         ParamMap e = SignatureEntries(f);
         // One more digit makes their number odd, so the text no longer divides into whole bytes.
         e.Insert("X509Certificate", e.GetValue("X509Certificate") + "A");
         WriteEntries(f, e);
     },
     [](const Files& f) {
         return "'SetFromHexString' failed to decode X509 certificate extracted from " + Quoted(f.plugin.signature) +
                " key 'X509Certificate'";
     },
     true, false},
    {"bad_signature_hex",
     [](Files& f) {
         ParamMap e = SignatureEntries(f);
         // Two characters have the right length for a byte but are not hexadecimal digits.
         e.Insert("Signature", "XY");
         WriteEntries(f, e);
     },
     [](const Files& f) {
         return "'SetFromHexString' failed to decode signature extracted from " + Quoted(f.plugin.signature) +
                " key 'Signature'";
     },
     true, false},
    {"empty_certificate",
     [](Files& f) {
         ParamMap e = SignatureEntries(f);
         // An empty value decodes without error to zero bytes, so the failure comes one step
         // later, from the certificate parser.
         e.Insert("X509Certificate", "");
         WriteEntries(f, e);
     },
     [](const Files&) { return std::string("'mbedtls_x509_crt_parse' returned -"); }, false, false},
    // Anyone holding a sub-CA certificate could mint the pinned serial.
    {"certificate_chain_through_intermediate", [](Files& f) { Resign(f, Signer::ThroughIntermediate); },
     [](const Files&) { return std::string("'mbedtls_x509_crt_parse' returned -"); }, false, false},
    {"certificate_with_trailing_bytes",
     [](Files& f) {
         ParamMap e = SignatureEntries(f);
         // Four digits are two bytes, the number the report must give. The certificate itself is
         // intact, so the refusal is for what follows it.
         e.Insert("X509Certificate", e.GetValue("X509Certificate") + "0000");
         WriteEntries(f, e);
     },
     [](const Files& f) {
         return "X509 cert found in " + Quoted(f.plugin.signature) +
                " is followed by 2 more byte(s): one DER certificate is expected";
     },
     true, false},
    {"leaf_without_digital_signature_usage", [](Files& f) { Resign(f, Signer::NoDigitalSignature); },
     [](const Files& f) {
         // The number is mbed TLS's code for bad X.509 input, -0x2800, in decimal.
         return "'mbedtls_x509_crt_check_key_usage' returned -10240 (X509 - Input invalid) for X509 cert found in " +
                Quoted(f.plugin.signature) + ": it does not allow digital signatures";
     },
     true, false},
    {"subject_without_org_unit", [](Files& f) { Resign(f, Signer::NoOrgUnit); },
     [](const Files& f) {
         return "Missing 'Subject' key 'OU' in X509 certificate from " + Quoted(f.plugin.signature);
     },
     true, false},
    {"serial_mismatch",
     [](Files&) {
         // The pin has the right form but is another serial, so the report names both, the
         // certificate's first. The next case has too short a pin and is treated as having none.
         pluginsigning::UseTrust(pluginsigning::TrustedIssuerPem().c_str(),
                                 "00:11:22:33:44:55:66:77:88:99:aa:bb:cc:dd:ee:ff:00:11:22:33");
     },
     [](const Files& f) {
         return f.plugin.library + " not authorized/signed by VYX: Issuer serial mismatch: " +
                pluginsigning::kSignerSerial + " vs 00:11:22:33:44:55:66:77:88:99:aa:bb:cc:dd:ee:ff:00:11:22:33";
     },
     true, false},
    {"pin_of_the_wrong_form",
     [](Files&) { pluginsigning::UseTrust(pluginsigning::TrustedIssuerPem().c_str(), "1a:2b:3c"); },
     [](const Files& f) {
         // Cuts the last folder off the path, so /tmp/a/b gives /tmp/a. The trust folder lies
         // under the same parent but its own name is not known here, which is why the entry is not
         // exact.
         return f.plugin.library + " not authorized/signed by VYX: no expected signer serial: '" +
                f.folder.substr(0, f.folder.rfind('/'));
     },
     false, false},
    {"empty_trust_list", [](Files&) { pluginsigning::UseTrust("", pluginsigning::kSignerSerial); },
     [](const Files&) { return std::string("/plugin-issuers.pem' holds no certificate"); },
     false, false},
    {"no_trust_file", [](Files&) { pluginsigning::UseTrust(nullptr, pluginsigning::kSignerSerial); },
     [](const Files& f) {
         return "No trusted issuer certificates for X509 cert found in " + Quoted(f.plugin.signature) + ": '" +
                f.folder.substr(0, f.folder.rfind('/'));
     },
     false, false},
    {"trust_file_writable_by_others",
     [](Files&) {
         // UseTrust returns the folder it has set up. The certificates and the pin in it are good,
         // so the mode of the file is the one thing wrong.
         const std::string folder =
             pluginsigning::UseTrust(pluginsigning::TrustedIssuerPem().c_str(), pluginsigning::kSignerSerial);
         chmod((folder + "/plugin-issuers.pem").c_str(), 0666);
     },
     [](const Files&) { return std::string("/plugin-issuers.pem' is writable by group or others"); }, false, false},
    {"plugin_writable_by_others", [](Files& f) { chmod(f.plugin.library.c_str(), 0666); },
     [](const Files& f) {
         return "Plugin file " + Quoted(f.plugin.library) + " refused: it is writable by group or others";
     },
     true, false},
    {"folder_writable_by_others", [](Files& f) { chmod(f.folder.c_str(), 0777); },
     [](const Files& f) {
         return "Plugin file " + Quoted(f.plugin.library) + " refused: it is in folder " + Quoted(f.folder) +
                ", writable by group or others";
     },
     true, false},
    {"path_is_a_symbolic_link",
     [](Files& f) {
         // The link leads to the good library, whose signature still fits. It is refused for being
         // a link, whatever it points to.
         const std::string real = f.folder + "/real.so";
         rename(f.plugin.library.c_str(), real.c_str());
         if (symlink(real.c_str(), f.plugin.library.c_str()) != 0)
             std::perror("symlink");
     },
     [](const Files& f) { return "Plugin file " + Quoted(f.plugin.library) + " refused: it is a symbolic link"; },
     true, false},
    {"plugin_missing_with_its_signature",
     [](Files& f) {
         // Both files are gone and the plug-in is the one reported, which fixes the order: the
         // library is looked for before its signature.
         std::remove(f.plugin.library.c_str());
         std::remove(f.plugin.signature.c_str());
     },
     [](const Files& f) { return "Plugin file " + Quoted(f.plugin.library) + " missing"; }, true, false},
    {"signature_missing", [](Files& f) { std::remove(f.plugin.signature.c_str()); },
     [](const Files& f) { return "Signature file " + Quoted(f.plugin.signature) + " missing"; }, true, false},
    {"plugin_of_512_mib", [](Files& f) { Resize(f.plugin.library, 0x20000000); },
     [](const Files& f) {
         // 0x20000000 is 536870912 bytes, exactly 512 MiB and the smallest size refused, although
         // the message speaks of 500MB.
         return "EOF not reached in plugin file " + Quoted(f.plugin.library) + " -- over 500MB in size?";
     },
     true, false},
    {"plugin_one_byte_under_512_mib_passes_the_size_check",
     [](Files& f) {
         // At 536870911 bytes the size check passes. With the signature file removed, validation
         // stops right after it at a known report, which shows that the size was accepted.
         Resize(f.plugin.library, 0x20000000 - 1);
         std::remove(f.plugin.signature.c_str());
     },
     [](const Files& f) { return "Signature file " + Quoted(f.plugin.signature) + " missing"; }, true, false},
    {"registration_lacks_keys", [](Files& f) { Register(f, Without({"ShortName", "Version"})); },
     [](const Files& f) {
         return Quoted(f.plugin.library) + ": missing key(s) in registration info: 'ShortName','Version'";
     },
     true, true},
    {"registration_empty", [](Files& f) { Register(f, ParamMap()); },
     [](const Files& f) { return Quoted(f.plugin.library) + ": no registration info (empty)"; }, true, true},
    {"vendor_differs", [](Files& f) { Register(f, With("Vendor", "Other Labs")); },
     [](const Files& f) {
         return "Vendor name (key='Vendor') \"Other Labs\" from plugin \"" + f.plugin.library +
                "\" doesn't match organization name (key='O') \"Nub Test Labs\" from X509 certificate 'Issuer' in " +
                Quoted(f.plugin.signature);
     },
     true, true},
    {"common_name_differs", [](Files& f) { Register(f, With("CommonName", "Nub test root")); },
     [](const Files& f) {
         // Differs from the certificate's name in case alone: names are compared exactly, unlike
         // the serial.
         return "Common name (key='CommonName') \"Nub test root\" from plugin \"" + f.plugin.library +
                "\" doesn't match common name (key='CN') \"Nub Test Root\" from X509 certificate 'Issuer' in " +
                Quoted(f.plugin.signature);
     },
     true, true},
    {"registration_without_org_unit", [](Files& f) { Register(f, Without({"OrgUnit"})); },
     [](const Files& f) {
         // A missing OrgUnit is not listed among the missing keys, as ShortName is; it reads as
         // empty and fails the comparison with the certificate's OU.
         return "Org unit (key='OrgUnit') \"\" from plugin \"" + f.plugin.library +
                "\" doesn't match org unit (key='OU') \"Remote Nubs\" from X509 certificate 'Subject' in " +
                Quoted(f.plugin.signature);
     },
     true, true},
    {"sdk_version_without_v", [](Files& f) { Register(f, With("QRX4SDKVersion", "17.1.0")); },
     [](const Files& f) {
         return "SDK version '17.1.0' from plugin \"" + f.plugin.library +
                "\" doesn't match client SDK version 'v17.1.0'";
     },
     true, true},
};

class BrokenPlugin : public Validation, public ::testing::WithParamInterface<FailCase> {};

TEST_P(BrokenPlugin, GivesItsReportAndNoExport) {
    const FailCase& c = GetParam();
    c.spoil(files);
    // Drops what the spoiling step itself may have logged.
    restartLog();
    ParamMap p = params();
    QRX4PluginLoader loader(p);
    EXPECT_FALSE(loader.isValidated());
    const std::vector<std::string> got = reports();
    ASSERT_FALSE(got.empty());
    // The failing step's report is validation's last one.
    const std::string want = c.want(files);
    if (c.exact)
        EXPECT_EQ(want, got.back());
    else
        EXPECT_NE(std::string::npos, got.back().find(want)) << got.back();
    // A plug-in that fails on its registration stays in the loader and the registry although it is
    // not validated; one refused earlier is in neither.
    EXPECT_EQ(c.loaded, loader.plugin().holdsObject());
    EXPECT_EQ(c.loaded, registryHas(files.plugin.library));
    const std::string opened = "'" + files.plugin.library + "' opened";
    EXPECT_EQ(c.loaded ? 1 : 0, std::count(got.begin(), got.end(), opened));
    // Exports are withheld from a loaded plug-in too as long as it is not validated, and the
    // logged reason tells the two states apart.
    EXPECT_EQ(nullptr, loader.getFunctionAddress("CreateClient"));
    const std::string refusal = "QRX4PluginLoader::getFunctionAddress: 'CreateClient': '" + files.plugin.library +
                                (c.loaded ? "' not validated" : "' not loaded");
    EXPECT_EQ(1, loggedCount(refusal));
    if (c.loaded) {
        EXPECT_TRUE(p.HasKey("serial number"));  // certificate info stays merged
    }
    for (const char* key : {"ShortName", "LongName"})
        EXPECT_FALSE(p.HasKey(key)) << key;  // registration info only on success
}

INSTANTIATE_TEST_SUITE_P(Validation, BrokenPlugin, ::testing::ValuesIn(kFailCases),
                         [](const auto& param) { return std::string(param.param.name); });

// The three words in Query are switches: stdout sends reports to standard output, and the others
// add detail such as the digest and the raw certificate info. Some reports stay in the log all the
// same, which the last two checks confirm.
TEST_F(Validation, SwitchesPrintCertificateNamesAndDigest) {
    ParamMap p = params();
    p.Insert("Query", "stdout&verbose&showcert");
    testing::internal::CaptureStdout();
    bool validated = false;
    {
        // The loader lives in a block of its own so that it is destroyed while output is still
        // being captured; its destructor writes the "Loader destroyed" line looked for below.
        QRX4PluginLoader loader(p);
        validated = loader.isValidated();
    }
    const std::string out = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(validated);
    for (const std::string& text :
         {"## DEBUG: Raw X509 certificate info extracted from signature file '" + files.plugin.signature +
              "':\n          cert. version",
          "## NOTE: X509 certificate info extracted from signature file '" + files.plugin.signature + "':\n",
          std::string("## NOTE: 'issuer name' info:\n"), std::string("## NOTE: 'subject name' info:\n"),
          "## DEBUG: QRX4PluginLoader::validate: 2 keys found in signature file '" + files.plugin.signature + "'",
          "## DEBUG: QRX4PluginLoader::validate: 'mbedtls_pk_verify' succeeded for '" + files.plugin.library + "'"})
        EXPECT_NE(std::string::npos, out.find(text)) << text << "\n" << out;
    const std::string digest = "## DEBUG: Digest: ";
    const size_t at = out.find(digest);
    ASSERT_NE(std::string::npos, at);
    // Takes 64 digits, the 32 bytes of the digest, and the character after them, which must be the
    // line feed. A longer or shorter digest fails here.
    const std::string hex = out.substr(at + digest.size(), 65);
    EXPECT_EQ('\n', hex[64]);
    for (size_t i = 0; i < 64; ++i)
        EXPECT_TRUE(std::isxdigit(static_cast<unsigned char>(hex[i])) && !std::islower(hex[i])) << hex;
    EXPECT_NE(std::string::npos, out.find("## INFO: QRX4PluginLoader::~QRX4PluginLoader: Loader destroyed for 'nub'"));
    // Logged-only reports stay off standard output.
    EXPECT_EQ(std::string::npos, out.find("' opened"));
    EXPECT_EQ(std::string::npos, out.find("'GetRegistrationInfo': "));
}

TEST_F(Validation, SecondLoaderSharesTheLoadedLibrary) {
    ParamMap first = params(), second = params();
    QRX4PluginLoader one(first);
    QRX4PluginLoader two(second);
    ASSERT_TRUE(one.isValidated() && two.isValidated());
    EXPECT_EQ(one.plugin().get(), two.plugin().get());
    EXPECT_EQ(1, loggedStarting("PluginRegistry::loadPlugin: "));  // one load, no warning
    const std::vector<std::string> got = reports();
    // Both loaders run through validation and report the library as opened, though the registry
    // loaded it once.
    EXPECT_EQ(2, std::count(got.begin(), got.end(), "'" + files.plugin.library + "' opened"));
}

TEST_F(Validation, ExtraSignatureKeysAreCountedAndIgnored) {
    ParamMap entries = SignatureEntries(files);
    // The keys are listed in sorted order, so Comment comes first in the report. The unknown key
    // raises the number to 3 and changes nothing else.
    entries.Insert("Comment", "made for the test");
    WriteEntries(files, entries);
    ParamMap p = params();
    QRX4PluginLoader loader(p);
    EXPECT_TRUE(loader.isValidated());
    const std::vector<std::string> got = reports();
    EXPECT_EQ(1, std::count(got.begin(), got.end(),
                            "3 keys found in signature file '" + files.plugin.signature +
                                "': Comment, Signature, X509Certificate"));
}

// A folder above the plug-in's own that someone else can rename lets them
// put a folder of their own in its place.
struct ParentCase {
    const char* name;
    unsigned mode;
    uid_t owner;
    const char* why;  // empty: validates
};

// In a folder with the sticky bit, a user other than its owner or root can't rename what belongs
// to someone else, so mode 01777 passes although all may write. The folder's owner still can, so
// the same mode fails when that owner is uid 65534.
const ParentCase kParentCases[] = {
    {"parent_writable_by_others", 0777, 0, "writable by group or others"},
    {"parent_owned_by_another_user", 0755, 65534, "owned by uid 65534"},
    {"parent_sticky_and_writable_by_all", 01777, 0, ""},
    {"parent_sticky_but_owned_by_another_user", 01777, 65534, "owned by uid 65534"},
};

class ParentFolder : public Validation, public ::testing::WithParamInterface<ParentCase> {};

TEST_P(ParentFolder, PassesOnlyWhenNobodyElseCanReplaceWhatItHolds) {
    const ParentCase& c = GetParam();
    if (c.owner != 0 && geteuid() != 0)
        GTEST_SKIP() << "giving a folder to another user needs root";
    const std::string parent = files.folder;
    // Moves the plug-in one level down. Its own folder is in order, so a refusal can come only
    // from the folder above, which takes the owner and mode of the case.
    files.folder = parent + "/plugins";
    ASSERT_EQ(0, mkdir(files.folder.c_str(), 0755));
    ASSERT_TRUE(make(Signer::Trusted, pluginsigning::GoodRegistration()));
    ASSERT_EQ(0, chown(parent.c_str(), c.owner, c.owner));
    ASSERT_EQ(0, chmod(parent.c_str(), c.mode));
    restartLog();
    ParamMap p = params();
    QRX4PluginLoader loader(p);
    if (!*c.why) {
        EXPECT_TRUE(loader.isValidated()) << VYXJoinStrings(reports(), "\n");
        return;
    }
    expectRefused(loader, "it is in folder '" + parent + "', " + c.why);
}

INSTANTIATE_TEST_SUITE_P(Validation, ParentFolder, ::testing::ValuesIn(kParentCases),
                         [](const auto& param) { return std::string(param.param.name); });

// A library the plug-in pulls in runs in this process as the plug-in does.
struct CompanionCase {
    const char* name;
    // Returns 0 on success, as chown and chmod do; null leaves the companion as it was written.
    int (*spoil)(const std::string& companion);
    const char* why;  // empty: validates
    bool needsRoot;
};

const CompanionCase kCompanionCases[] = {
    {"companion_beside_it", nullptr, "", false},
    {"companion_owned_by_another_user", [](const std::string& c) { return chown(c.c_str(), 65534, 65534); },
     "is owned by uid 65534", true},
    {"companion_writable_by_others", [](const std::string& c) { return chmod(c.c_str(), 0666); },
     "is writable by group or others", false},
};

class Companion : public Validation, public ::testing::WithParamInterface<CompanionCase> {};

TEST_P(Companion, IsHeldToThePluginsRule) {
    const CompanionCase& c = GetParam();
    if (c.needsRoot && geteuid() != 0)
        GTEST_SKIP() << "giving a file to another user needs root";
    // Replaces the plug-in from SetUp with a build that needs the companion. The new library is
    // signed as well, so the companion is the one thing a case can fail on.
    ASSERT_TRUE(pluginsigning::MakePlugin(files.folder, "nub", Signer::Trusted, pluginsigning::GoodRegistration(),
                                          files.plugin, QRX4_TEST_NUB_COMPANION_PATH));
    const std::string companion = files.folder + "/" + QRX4_TEST_COMPANION_SONAME;
    ASSERT_TRUE(pluginsigning::WriteFile(companion, pluginsigning::ReadFile(QRX4_TEST_COMPANION_PATH)));
    if (c.spoil) {
        ASSERT_EQ(0, c.spoil(companion));
    }
    restartLog();
    ParamMap p = params();
    QRX4PluginLoader loader(p);
    if (!*c.why) {
        ASSERT_TRUE(loader.isValidated()) << VYXJoinStrings(reports(), "\n");
        typedef const char* (*WordFunction)();
        // This export answers with the companion's word, so calling it shows that the companion
        // was really loaded and not just accepted by the check.
        const auto word = reinterpret_cast<WordFunction>(loader.getFunctionAddress("TestNubCompanionWord"));
        ASSERT_NE(nullptr, word);
        EXPECT_STREQ("companion", word());
        return;
    }
    expectRefused(loader, "its library '" + companion + "' " + c.why);
}

INSTANTIATE_TEST_SUITE_P(Validation, Companion, ::testing::ValuesIn(kCompanionCases),
                         [](const auto& param) { return std::string(param.param.name); });

// A library the plug-in needs that none of its folders holds is left to the
// loader, which looks in those places again when it loads the plug-in. Where
// another user can add a name (a sticky folder such as /tmp, a folder still
// to be made in one, the current folder for an empty element of the library
// path), they can put their library there between the check and the load:
// the plug-in is refused, naming that folder. Another user's part is played
// by files given to uid 65534. ("open" is a sticky folder that everybody may
// write, "own" one of this user's.) The plug-in needs a companion that no
// other test loads, and the libraries every program has loaded.
enum class Outcome {
    Refused,    // naming the companion's path in the open folder
    NotLoaded,  // nobody else can add the companion: the loader finds it nowhere
    Validated,  // the companion beside it; what it needs besides is loaded already
};

// One place the system loader may search. Folder names are relative to the test's top folder,
// except a library path that starts with a colon, which is used as it stands.
struct SearchCase {
    const char* name;
    const char* runPath;      // the plug-in's one run path folder; null: its $ORIGIN build
    bool oldTag;              // the run path as DT_RPATH, not DT_RUNPATH
    const char* libraryPath;  // LD_LIBRARY_PATH, or null
    const char* currentFolder;
    const char* planted;  // the folder another user puts the companion in, made by them if missing
    Outcome outcome;
    const char* lookedAt;  // with Refused: the folder of the companion's path the refusal names
};

// own/lib is never made, yet it is not refused, since nobody else can create it; the loader just
// fails to find the companion. open/lib is missing as well, but open lets others make it. The last
// case searches open for libraries that are in memory already, so a file put there would not be
// used.
const SearchCase kSearchCases[] = {
    {"run_path_to_be_made_in_a_sticky_folder", "open/lib", false, nullptr, nullptr, "open/lib", Outcome::Refused,
     "open/lib/"},
    {"run_path_a_sticky_folder", "open", false, nullptr, nullptr, "open", Outcome::Refused, "open/"},
    {"rpath_a_sticky_folder", "open", true, nullptr, nullptr, "open", Outcome::Refused, "open/"},
    {"run_path_a_folder_of_this_user", "own/lib", false, nullptr, nullptr, nullptr, Outcome::NotLoaded, nullptr},
    {"library_path_a_sticky_folder", "own", false, "open", nullptr, "open", Outcome::Refused, "open/"},
    {"library_path_empty_element_in_a_sticky_current_folder", "own", false, ":", "open", "open", Outcome::Refused,
     "./"},
    {"library_path_a_folder_of_this_user", "own", false, "own", nullptr, nullptr, Outcome::NotLoaded, nullptr},
    {"library_path_a_sticky_folder_for_libraries_loaded_already", nullptr, false, "open", nullptr, nullptr,
     Outcome::Validated, nullptr},
};

class SearchFolder : public Validation, public ::testing::WithParamInterface<SearchCase> {
protected:
    void TearDown() override {
        // The hook refers to variables of the test body and must be gone once that has returned,
        // also when a failed assertion cut it short. The environment and current folder belong to
        // the process, so a change left behind would reach later tests.
        pluginsigning::BeforeLoad(nullptr);
        if (hadLibraryPath)
            setenv("LD_LIBRARY_PATH", libraryPath.c_str(), 1);
        else
            unsetenv("LD_LIBRARY_PATH");
        // Set just before the test changes the current folder, so an empty text means there is
        // nothing to go back to.
        if (!currentFolder.empty()) {
            EXPECT_EQ(0, chdir(currentFolder.c_str()));
        }
        Validation::TearDown();
    }

    // A run path build, its placeholder run path overwritten with folder.
    std::string runPathBuild(const std::string& folder, bool oldTag) {
        std::string bytes = pluginsigning::ReadFile(oldTag ? QRX4_TEST_NUB_RPATH_PATH : QRX4_TEST_NUB_RUN_PATH_PATH);
        const std::string placeholder = QRX4_TEST_RUN_PATH_PLACEHOLDER;
        const size_t at = bytes.find(placeholder);
        EXPECT_NE(std::string::npos, at);
        EXPECT_LT(folder.size(), placeholder.size());
        if (at == std::string::npos || folder.size() >= placeholder.size())
            return std::string();
        bytes.replace(at, placeholder.size(), folder + std::string(placeholder.size() - folder.size(), '\0'));
        const std::string path = files.folder + "/run-path-build.so";
        return pluginsigning::WriteFile(path, bytes) ? path : std::string();
    }

    bool hadLibraryPath = false;
    std::string libraryPath;
    std::string currentFolder;
};

TEST_P(SearchFolder, WhereAnotherUserCanAddALibraryItNeedsRefusesThePlugin) {
    const SearchCase& c = GetParam();
    if (geteuid() != 0)
        GTEST_SKIP() << "giving files to another user needs root";
    const std::string top = files.folder;
    const std::string open = top + "/open", own = top + "/own";
    ASSERT_EQ(0, mkdir(open.c_str(), 0777));
    // The mode given to mkdir is cut down by the process's umask, so the sticky and open mode is
    // set afterwards.
    ASSERT_EQ(0, chmod(open.c_str(), 01777));
    ASSERT_EQ(0, mkdir(own.c_str(), 0755));
    // Must come before files.folder is changed: the patched build is written to the top folder and
    // then copied by MakePlugin into plugins.
    const std::string library = c.runPath ? runPathBuild(top + "/" + c.runPath, c.oldTag) : QRX4_TEST_NUB_COMPANION_PATH;
    ASSERT_FALSE(library.empty());
    files.folder = top + "/plugins";
    ASSERT_EQ(0, mkdir(files.folder.c_str(), 0755));
    ASSERT_TRUE(pluginsigning::MakePlugin(files.folder, "nub", Signer::Trusted, pluginsigning::GoodRegistration(),
                                          files.plugin, library));
    if (!c.runPath) {
        ASSERT_TRUE(pluginsigning::WriteFile(files.folder + "/" + QRX4_TEST_COMPANION_SONAME,
                                             pluginsigning::ReadFile(QRX4_TEST_COMPANION_PATH)));
    }
    const char* old = getenv("LD_LIBRARY_PATH");
    hadLibraryPath = old != nullptr;
    // Copied, because the pointer from getenv may not survive the setenv below.
    libraryPath = old ? old : "";
    // A lone colon separates two empty elements, and an empty element means the current folder.
    // Joining it to top would turn it into an ordinary path.
    if (c.libraryPath)
        setenv("LD_LIBRARY_PATH", *c.libraryPath == ':' ? c.libraryPath : (top + "/" + c.libraryPath).c_str(), 1);
    else
        unsetenv("LD_LIBRARY_PATH");
    if (c.currentFolder) {
        char here[PATH_MAX];
        ASSERT_NE(nullptr, getcwd(here, sizeof here));
        currentFolder = here;
        ASSERT_EQ(0, chdir((top + "/" + c.currentFolder).c_str()));
    }
    const std::string soname = QRX4_TEST_RUN_COMPANION_SONAME;
    int plants = 0;
    // Runs after the checks and before the load, and puts the companion where the other user
    // could. In the refused cases it must never be reached, which the count of plants shows at the
    // end.
    pluginsigning::BeforeLoad([&](const std::string&) {
        if (!c.planted)
            return;
        const std::string folder = top + "/" + c.planted;
        // Succeeds just when the folder was missing, so open/lib goes to the other user while
        // open, which exists already, keeps its owner.
        if (mkdir(folder.c_str(), 0755) == 0) {
            EXPECT_EQ(0, chown(folder.c_str(), 65534, 65534));
        }
        const std::string planted = folder + "/" + soname;
        ASSERT_TRUE(pluginsigning::WriteFile(planted, pluginsigning::ReadFile(QRX4_TEST_RUN_COMPANION_PATH)));
        EXPECT_EQ(0, chown(planted.c_str(), 65534, 65534));
        ++plants;
    });
    restartLog();
    ParamMap p = params();
    QRX4PluginLoader loader(p);
    pluginsigning::BeforeLoad(nullptr);
    // Where no refusal is expected, no report may speak of a place open to others; otherwise a
    // NotLoaded case could pass for the wrong reason.
    for (const std::string& report : reports()) {
        if (c.outcome != Outcome::Refused) {
            EXPECT_EQ(std::string::npos, report.find("others can make")) << report;
        }
    }
    if (c.outcome == Outcome::Validated) {
        EXPECT_TRUE(loader.isValidated()) << VYXJoinStrings(reports(), "\n");
        return;
    }
    if (c.outcome == Outcome::NotLoaded) {
        EXPECT_FALSE(loader.isValidated());
        return;
    }
    // The path is the one the loader would try: ./ and the name for an empty element, or
    // top/open/lib/ and the name for a run path. The folder named after it is open in all the
    // refused cases, since that is where others can add the missing part.
    const std::string lookedAt = (*c.lookedAt == '.' ? std::string(c.lookedAt) : top + "/" + c.lookedAt) + soname;
    expectRefused(loader, "it needs '" + soname + "', which none of its folders holds; the loader would look for it at '" +
                              lookedAt + "', which others can make in folder '" + open + "'");
    EXPECT_EQ(0, plants) << "refused before the load";
}

INSTANTIATE_TEST_SUITE_P(Validation, SearchFolder, ::testing::ValuesIn(kSearchCases),
                         [](const auto& param) { return std::string(param.param.name); });

// Between the checks and the load, the plug-in's path comes to name an
// unsigned library: the file or its whole folder is renamed over.
struct SwapCase {
    const char* name;
    void (*swap)(const std::string& folder, const std::string& spare);
};

// The first case replaces the library inside its folder. The second moves the whole folder aside
// to a name ending in .verified and gives its old name to the spare, so that the path leads to
// other files throughout.
const SwapCase kSwapCases[] = {
    {"file_renamed_over",
     [](const std::string& folder, const std::string& spare) {
         EXPECT_EQ(0, rename((spare + "/nub.so").c_str(), (folder + "/nub.so").c_str()));
     }},
    {"folder_renamed_over",
     [](const std::string& folder, const std::string& spare) {
         EXPECT_EQ(0, rename(folder.c_str(), (folder + ".verified").c_str()));
         EXPECT_EQ(0, rename(spare.c_str(), folder.c_str()));
     }},
};

class Swap : public Validation, public ::testing::WithParamInterface<SwapCase> {
protected:
    void TearDown() override {
        // Clears the hook even if an assertion ended the test early, because it refers to that
        // test's local variables.
        pluginsigning::BeforeLoad(nullptr);
        Validation::TearDown();
    }
};

TEST_P(Swap, LoadsTheFileThatWasVerified) {
    const std::string parent = files.folder;
    files.folder = parent + "/plugins";
    const std::string spare = parent + "/spare";
    ASSERT_EQ(0, mkdir(files.folder.c_str(), 0755));
    ASSERT_EQ(0, mkdir(spare.c_str(), 0755));
    ASSERT_TRUE(make(Signer::Trusted, pluginsigning::GoodRegistration()));
    pluginsigning::Plugin unsigned_;
    // The spare is signed by an untrusted issuer and built with an extra export, TestNubUnsigned,
    // by which the test can tell the two libraries apart after the load.
    ASSERT_TRUE(pluginsigning::MakePlugin(spare, "nub", Signer::Untrusted, pluginsigning::GoodRegistration(),
                                          unsigned_, QRX4_TEST_NUB_UNSIGNED_PATH));
    int swaps = 0;
    pluginsigning::BeforeLoad([&](const std::string& path) {
        EXPECT_EQ(files.plugin.library, path);
        GetParam().swap(files.folder, spare);
        ++swaps;
    });
    ParamMap p = params();
    QRX4PluginLoader loader(p);
    pluginsigning::BeforeLoad(nullptr);
    // Without this a hook that never ran would let the test pass with no swap made.
    EXPECT_EQ(1, swaps);
    ASSERT_TRUE(loader.isValidated()) << VYXJoinStrings(reports(), "\n");
    // The plug-in keeps the path it was asked for, but the exports must be those of the checked
    // file: CreateClient is there and TestNubUnsigned, which would betray the spare, is not.
    EXPECT_EQ(files.plugin.library, loader.plugin()->path());
    EXPECT_NE(nullptr, loader.getFunctionAddress("CreateClient"));
    EXPECT_EQ(nullptr, loader.getFunctionAddress("TestNubUnsigned"));
}

INSTANTIATE_TEST_SUITE_P(Validation, Swap, ::testing::ValuesIn(kSwapCases),
                         [](const auto& param) { return std::string(param.param.name); });

}  // namespace
