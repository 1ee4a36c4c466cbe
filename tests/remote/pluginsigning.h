#ifndef TESTS_REMOTE_PLUGINSIGNING_H
#define TESTS_REMOTE_PLUGINSIGNING_H

#include "vyxqrx4/src/plugins/parammap.h"

#include <functional>
#include <string>

// Signed copies of the test plug-in, made at test time with openssl: a
// trusted issuer and its signers, an issuer nobody trusts, and the trust
// folder the library reads through the test program's seam. Keys, and the
// signatures over each build of the library, live in the build folder only,
// made once; every test process works in a folder of its own, removed when
// it ends.
namespace pluginsigning {

// The pinned serial of every signer here, as the trust file holds it.
extern const char kSignerSerial[];
// The names the signers' certificates carry.
extern const char kIssuerCN[];
extern const char kIssuerO[];
extern const char kSignerOU[];

enum class Signer {
    Trusted,      // EC key, issued by the trusted issuer
    TrustedRsa,   // RSA key, same issuer and names
    NoOrgUnit,    // trusted issuer, but the subject has no OU
    Untrusted,    // same names, issued by an issuer not in the trust list
    // The pinned serial and the trusted names, issued by an intermediate CA
    // that the trusted issuer signed; the certificate value is the PEM
    // chain of both, as the chain parser takes it.
    ThroughIntermediate,
    NoDigitalSignature,  // trusted issuer, key usage key agreement only
    NoKeyUsage,          // trusted issuer, no key usage extension at all
};

// "" when the kit is ready, else why not (the tests skip with it).
std::string Unavailable();

// This process's scratch folder (mode 0700). VYX_FIRMWARE_DIR points at its
// "Firmware/", so plug-ins found by scheme alone live right in it.
std::string ProcessFolder();
// A new folder (mode 0755) inside it for one test's plug-ins.
std::string NewFolder();

// Registration details that agree with the signers' certificates.
ParamMap GoodRegistration();

struct Plugin {
    std::string library;    // "<folder>/<base>.so"
    std::string signature;  // "<folder>/<base>.sig"
};
// Copies the test plug-in (or the library given) to "<folder>/<base>.so",
// writes its ".reg" and a ".sig" that the signer made over the copy; false
// when openssl fails.
bool MakePlugin(const std::string& folder, const std::string& base, Signer signer, const ParamMap& registration,
                Plugin& outPlugin, const std::string& library = std::string());
// The signature file's text for a signer over a file, as MakePlugin writes it.
bool SignatureText(const std::string& file, Signer signer, std::string& outText);

// Points the library at a trust folder holding these two files (either may
// be null: left out); returns the folder. The default folder trusts the
// issuer and pins kSignerSerial.
std::string UseTrust(const char* issuersPem, const char* signerSerial);
void UseDefaultTrust();
// The trusted issuer's certificate as PEM text.
std::string TrustedIssuerPem();

// Runs between a plug-in's checks and its load (the library's test seam);
// an empty function removes it.
void BeforeLoad(std::function<void(const std::string& pluginPath)> hook);

bool WriteFile(const std::string& path, const std::string& bytes, unsigned mode = 0644);
std::string ReadFile(const std::string& path);

}  // namespace pluginsigning

#endif
