/*
 * Makes keys, certificates and signatures by running openssl, and writes signed plug-in copies for
 * the tests to load. TheKit does the setup on its first call: it makes the process folder, makes
 * or reuses the shared kit, and writes the default trust files. The public functions that need a
 * folder or a key go through it, so a test may start with any of them. The kit and its kept
 * signatures outlast the process, while the process folder goes at exit. The trust folder and the
 * load hook are globals without a lock, so changing them must not overlap a load.
 */
#include "tests/remote/pluginsigning.h"

#include <fcntl.h>
#include <ftw.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <mbedtls/md.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>
#include <utility>
#include <vector>

extern char** environ;

namespace {

std::string gTrustFolder;
std::function<void(const std::string&)> gBeforeLoad;

}  // namespace

// The library's link-time seam: this test program reads its trust files from
// the folder the tests choose; without one, the library's fixed folder.
extern "C" const char* QRX4PluginTrustTestFolder() {
    // The pointer is into gTrustFolder's own buffer, so it holds only until UseTrust or
    // UseDefaultTrust next assigns the folder.
    return gTrustFolder.empty() ? nullptr : gTrustFolder.c_str();
}

// The library's seam between a plug-in's checks and its load.
extern "C" void QRX4PluginTrustTestBeforeLoad(const char* pluginPath) {
    // Calling an empty std::function throws, and an empty one is how BeforeLoad removes the hook.
    if (gBeforeLoad)
        gBeforeLoad(pluginPath);
}

namespace pluginsigning {

// The same 20 bytes as kSerialArgument, in lower-case pairs with colons. Change both together, or
// the pinned serial no longer matches the certificates.
const char kSignerSerial[] = "1a:2b:3c:4d:5e:6f:70:81:92:a3:b4:c5:d6:e7:f8:09:1a:2b:3c:4d";
const char kIssuerCN[] = "Nub Test Root";
const char kIssuerO[] = "Nub Test Labs";
const char kSignerOU[] = "Remote Nubs";

namespace {

const char kSerialArgument[] = "0x1A2B3C4D5E6F708192A3B4C5D6E7F8091A2B3C4D";
// Raise when the kit's files change, so an older kit in the build folder is
// not taken for this one.
const char kKitName[] = "kit-2";

// MakeKit picks one of the "_ext" sections by name for each certificate. The "dn" section can stay
// empty because each subject is given with -subj.
const char kConfig[] =
    "[req]\n"
    "distinguished_name = dn\n"
    "prompt = no\n"
    "[dn]\n"
    "[issuer_ext]\n"
    "basicConstraints = critical,CA:TRUE\n"
    "keyUsage = critical,keyCertSign\n"
    "subjectKeyIdentifier = hash\n"
    "[signer_ext]\n"
    "basicConstraints = critical,CA:FALSE\n"
    "keyUsage = critical,digitalSignature\n"
    "subjectKeyIdentifier = hash\n"
    "authorityKeyIdentifier = keyid\n"
    "[intermediate_ext]\n"
    "basicConstraints = critical,CA:TRUE\n"
    "keyUsage = critical,keyCertSign\n"
    "subjectKeyIdentifier = hash\n"
    "authorityKeyIdentifier = keyid\n"
    "[agreement_ext]\n"
    "basicConstraints = critical,CA:FALSE\n"
    "keyUsage = critical,keyAgreement\n"
    "[no_usage_ext]\n"
    "basicConstraints = critical,CA:FALSE\n";

// Only builds the path, so it can run before main and inside TheKit's own setup, where
// ProcessFolder would enter call_once again. Process 4321 gets "<scratch>/p4321".
std::string ProcessFolderPath() {
    return std::string(QRX4_TEST_SCRATCH_DIR) + "/p" + std::to_string(getpid());
}

// Set before main, while this process has one thread.
const bool kFirmwareFolderSet = [] {
    // The folder need not exist yet, as only its path is stored. The final 1 replaces a value
    // inherited from the caller's environment.
    setenv("VYX_FIRMWARE_DIR", (ProcessFolderPath() + "/Firmware/").c_str(), 1);
    return true;
}();

// A nonzero result stops nftw, so the walk ends at the first entry that cannot be removed.
int RemoveEntry(const char* path, const struct stat*, int, struct FTW*) {
    return remove(path);
}

void RemoveTree(const std::string& path) {
    // FTW_DEPTH visits a folder after its contents, since remove takes only empty folders.
    // FTW_PHYS keeps the walk from following symbolic links out of the tree. A missing path just
    // makes nftw fail, which is ignored.
    nftw(path.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
}

pid_t gOwner = 0;

void RemoveProcessFolder() {
    // A forked child inherits the exit handler. Without this comparison its exit would delete the
    // folder its parent still uses.
    if (getpid() == gOwner)
        RemoveTree(ProcessFolderPath());
}

bool MakeFolder(const std::string& path, unsigned mode) {
    // The chmod is needed because the umask can trim mkdir's mode, and a folder that already
    // exists keeps its old one.
    return (mkdir(path.c_str(), mode) == 0 || errno == EEXIST) && chmod(path.c_str(), mode) == 0;
}

// Runs openssl with these arguments, its output appended to the log file.
bool Openssl(const std::vector<std::string>& args, const std::string& log) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    // This must follow the open: descriptor 2 copies whatever 1 is at that moment, which is now
    // the log.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    std::vector<std::string> all = {"openssl"};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // These pointers lead into the strings of "all", which must not change or grow until the spawn
    // is done. No shell is involved, so a subject with spaces stays one argument.
    for (std::string& arg : all)
        argv.push_back(&arg[0]);
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, "openssl", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return false;
    int status = 0;
    // A signal can interrupt the wait, which is then repeated; any other error counts as failure.
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR)
            return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Lets TheKit report a missing tool by name instead of a failed kit. Empty PATH entries are
// skipped, and an unset PATH finds nothing.
bool OnPath(const char* program) {
    const char* path = std::getenv("PATH");
    std::istringstream folders(path ? path : "");
    std::string folder;
    while (std::getline(folders, folder, ':'))
        if (!folder.empty() && access((folder + "/" + program).c_str(), X_OK) == 0)
            return true;
    return false;
}

std::string HexOf(const std::string& bytes) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string hex;
    // The bytes must be unsigned: a negative char would index outside the digit table. Byte 0xE7
    // gives 'E' (14), then '7'.
    for (unsigned char c : bytes) {
        hex += kDigits[c >> 4];
        hex += kDigits[c & 15];
    }
    return hex;
}

// The issuers, keys and certificates, made once per build into the scratch
// folder (in a folder of its own, then renamed into place, so processes
// starting together never see half a kit).
struct Kit {
    // Set once openssl has been found, even if a later step fails, so look at error first.
    std::string folder;
    std::string error;
};

// Stops at the first step that fails and leaves the partial folder for TheKit to remove.
bool MakeKit(const std::string& folder, const std::string& log) {
    const std::string cnf = folder + "/openssl.cnf";
    if (!WriteFile(cnf, kConfig))
        return false;
    auto path = [&folder](const char* name) { return folder + "/" + name; };
    auto ecKey = [&](const char* name) {
        return Openssl({"genpkey", "-algorithm", "EC", "-pkeyopt", "ec_paramgen_curve:P-256", "-out", path(name)},
                       log);
    };
    // Both issuers get the same name and serial and differ only in their key. A certificate from
    // the other one therefore names a trusted issuer but does not verify against its key.
    auto issuer = [&](const char* key, const char* cert) {
        return Openssl({"req", "-x509", "-new", "-config", cnf, "-extensions", "issuer_ext", "-key", path(key),
                        "-subj", std::string("/CN=") + kIssuerCN + "/O=" + kIssuerO, "-days", "3650", "-sha256",
                        "-set_serial", "1", "-out", path(cert)},
                       log);
    };
    // Makes a request with the subject's key, then signs it with the issuer's. The extensions are
    // given in the second step, as the request carries none.
    auto issued = [&](const char* key, const std::string& subject, const char* issuerKey, const char* issuerCert,
                       const char* serial, const char* extensions, const char* form, const char* cert) {
        const std::string csr = path(cert) + ".csr";
        return Openssl({"req", "-new", "-config", cnf, "-key", path(key), "-subj", subject, "-out", csr}, log) &&
               Openssl({"x509", "-req", "-in", csr, "-CA", path(issuerCert), "-CAkey", path(issuerKey), "-set_serial",
                        serial, "-days", "3650", "-sha256", "-extfile", cnf, "-extensions", extensions, "-outform",
                        form, "-out", path(cert)},
                       log);
    };
    // Each certificate made here has the pinned serial, so a test that expects refusal is not
    // refused for the serial instead.
    auto signer = [&](const char* key, const std::string& subject, const char* issuerKey, const char* issuerCert,
                      const char* cert, const char* extensions = "signer_ext") {
        return issued(key, subject, issuerKey, issuerCert, kSerialArgument, extensions, "DER", cert);
    };
    const std::string named = std::string("/CN=Nub Signer/O=") + kIssuerO + "/OU=" + kSignerOU;
    // Each key must exist before the certificates that use it. The intermediate has the root's own
    // subject, so the leaf's issuer name reads just like a directly issued one. The chain is PEM
    // text joined with the leaf first, since the first certificate is the one that signed.
    return ecKey("issuer.key") && issuer("issuer.key", "issuer.pem") && ecKey("other.key") &&
           issuer("other.key", "other.pem") && ecKey("signer.key") &&
           signer("signer.key", named, "issuer.key", "issuer.pem", "trusted.der") &&
           signer("signer.key", std::string("/CN=Nub Signer/O=") + kIssuerO, "issuer.key", "issuer.pem",
                  "noorgunit.der") &&
           signer("signer.key", named, "other.key", "other.pem", "untrusted.der") &&
           Openssl({"genpkey", "-algorithm", "RSA", "-pkeyopt", "rsa_keygen_bits:2048", "-out", path("rsa.key")},
                   log) &&
           signer("rsa.key", named, "issuer.key", "issuer.pem", "rsa.der") &&
           signer("signer.key", named, "issuer.key", "issuer.pem", "agreement.der", "agreement_ext") &&
           signer("signer.key", named, "issuer.key", "issuer.pem", "nousage.der", "no_usage_ext") &&
           ecKey("intermediate.key") &&
           issued("intermediate.key", std::string("/CN=") + kIssuerCN + "/O=" + kIssuerO, "issuer.key", "issuer.pem",
                   "2", "intermediate_ext", "PEM", "intermediate.pem") &&
           issued("signer.key", named, "intermediate.key", "intermediate.pem", kSerialArgument, "signer_ext", "PEM",
                   "leaf.pem") &&
           WriteFile(path("chain.pem"), ReadFile(path("leaf.pem")) + ReadFile(path("intermediate.pem")));
}

// Threads that arrive during the setup wait for it. It runs once, so an error stays for the life
// of the process and is not retried.
const Kit& TheKit() {
    static std::once_flag once;
    static Kit kit;
    std::call_once(once, [] {
        gOwner = getpid();
        const std::string scratch = QRX4_TEST_SCRATCH_DIR;
        const std::string process = ProcessFolderPath();
        RemoveTree(process);  // left by an earlier process of the same id
        if (!MakeFolder(scratch, 0755) || !MakeFolder(process, 0700)) {
            kit.error = "cannot make " + process;
            return;
        }
        // Registered as soon as the folder exists, so it is removed even when a later step fails.
        std::atexit(RemoveProcessFolder);
        const std::string log = process + "/openssl.log";
        if (!OnPath("openssl")) {
            kit.error = "openssl is not installed (scripts/install-deps.sh installs it)";
            return;
        }
        kit.folder = scratch + "/" + kKitName;
        struct stat st;
        // One file can stand for the whole kit because the folder appears under this name only by
        // a rename after MakeKit succeeded.
        if (stat((kit.folder + "/rsa.der").c_str(), &st) != 0) {
            std::string made = kit.folder + ".XXXXXX";
            // mkdtemp writes the unique letters into the string itself. The folder is made beside
            // its final place so that the rename stays within one file system.
            if (!mkdtemp(&made[0]) || !MakeKit(made, log)) {
                kit.error = "openssl could not make the signing kit: " + ReadFile(log);
                RemoveTree(made);
                return;
            }
            // Renaming onto a folder with files in it fails, so a finished kit stays and this
            // process uses that one.
            if (rename(made.c_str(), kit.folder.c_str()) != 0)
                RemoveTree(made);  // another process was first
        }
        if (!MakeFolder(process + "/trust", 0755) ||
            !WriteFile(process + "/trust/plugin-issuers.pem", ReadFile(kit.folder + "/issuer.pem")) ||
            !WriteFile(process + "/trust/plugin-signer-serial", std::string(kSignerSerial) + "\n"))
            kit.error = "cannot write the trust folder";
    });
    return kit;
}

// All signers but the RSA one share a key, so their signatures fit their certificates and only the
// certificate differs.
const char* KeyOf(Signer signer) {
    return signer == Signer::TrustedRsa ? "rsa.key" : "signer.key";
}

// The name is also part of the kept signature's file name, so each signer needs its own. A new
// Signer value needs a case here, or it gets the trusted certificate.
const char* CertificateOf(Signer signer) {
    switch (signer) {
    case Signer::TrustedRsa:
        return "rsa.der";
    case Signer::NoOrgUnit:
        return "noorgunit.der";
    case Signer::Untrusted:
        return "untrusted.der";
    case Signer::ThroughIntermediate:
        return "chain.pem";
    case Signer::NoDigitalSignature:
        return "agreement.der";
    case Signer::NoKeyUsage:
        return "nousage.der";
    default:
        return "trusted.der";
    }
}

}  // namespace

std::string Unavailable() {
    return TheKit().error;
}

// The call is for its effect: it makes the folder and registers its removal. The path is returned
// even when the setup failed.
std::string ProcessFolder() {
    TheKit();
    return ProcessFolderPath();
}

// Numbers the folders "t1", "t2" and so on. The counter is a plain static, so calls must not
// overlap.
std::string NewFolder() {
    static int next = 0;
    const std::string folder = ProcessFolder() + "/t" + std::to_string(++next);
    MakeFolder(folder, 0755);
    return folder;
}

// CommonName is the issuer's name, not the signer's own "Nub Signer". The caller gets a fresh map
// and can spoil one entry for a test.
ParamMap GoodRegistration() {
    ParamMap registration;
    registration.Insert("Vendor", kIssuerO);
    registration.Insert("CommonName", kIssuerCN);
    registration.Insert("OrgUnit", kSignerOU);
    registration.Insert("ShortName", "nub");
    registration.Insert("LongName", "Nub Remote Device");
    registration.Insert("Description", "Remote cards over the nub protocol");
    registration.Insert("Copyright", "(c) Nub Test Labs");
    registration.Insert("QRX4SDKVersion", "v17.1.0");
    registration.Insert("Version", "1.0.0");
    return registration;
}

// Signatures are kept in the kit by the signed bytes' digest: most tests
// sign the same library, and openssl need not run again for it.
bool SignatureText(const std::string& file, Signer signer, std::string& outText) {
    const Kit& kit = TheKit();
    const std::string bytes = ReadFile(file);
    unsigned char digest[32] = {};
    if (mbedtls_md(mbedtls_md_info_from_type(MBEDTLS_MD_SHA256), reinterpret_cast<const unsigned char*>(bytes.data()),
                   bytes.size(), digest) != 0)
        return false;
    // Named for example "trusted.der-<64 hex digits>.sig". Since these files outlast the process,
    // a change to the text made below needs a new kKitName too.
    const std::string kept = kit.folder + "/" + CertificateOf(signer) + "-" +
                             HexOf(std::string(reinterpret_cast<const char*>(digest), sizeof digest)) + ".sig";
    outText = ReadFile(kept);
    // ReadFile gives "" for a missing file, so empty means not signed yet.
    if (!outText.empty())
        return true;
    const std::string sig = file + ".sigbin";
    if (!Openssl({"dgst", "-sha256", "-sign", kit.folder + "/" + KeyOf(signer), "-out", sig, file},
                 ProcessFolderPath() + "/openssl.log"))
        return false;
    std::string certificate = ReadFile(kit.folder + "/" + CertificateOf(signer));
    if (signer == Signer::ThroughIntermediate)
        certificate += '\0';  // the chain parser takes PEM text with its NUL
    // Two lines of key, tab and hex digits, with no newline at the end.
    outText = "X509Certificate\t" + HexOf(certificate) + "\nSignature\t" + HexOf(ReadFile(sig));
    std::remove(sig.c_str());
    return WriteFile(kept, outText);
}

bool MakePlugin(const std::string& folder, const std::string& base, Signer signer, const ParamMap& registration,
                Plugin& outPlugin, const std::string& library) {
    outPlugin.library = folder + "/" + base + ".so";
    outPlugin.signature = folder + "/" + base + ".sig";
    std::string reg;
    // The plug-in splits each line at its first tab, so a value may hold tabs but a key may not,
    // and neither may hold a newline.
    for (const auto& entry : registration)
        reg += entry.first + "\t" + entry.second + "\n";
    std::string signature;
    // The library must be written first, because SignatureText reads and signs the copy. The
    // ".reg" file is not covered by the signature.
    return WriteFile(outPlugin.library, ReadFile(library.empty() ? QRX4_TEST_NUB_PATH : library)) && WriteFile(folder + "/" + base + ".reg", reg) &&
           SignatureText(outPlugin.library, signer, signature) && WriteFile(outPlugin.signature, signature);
}

// A new folder each time, so no file from an earlier call is left. Null leaves a file out, while
// "" writes an empty one.
std::string UseTrust(const char* issuersPem, const char* signerSerial) {
    const std::string folder = NewFolder();
    if (issuersPem)
        WriteFile(folder + "/plugin-issuers.pem", issuersPem);
    if (signerSerial)
        WriteFile(folder + "/plugin-signer-serial", signerSerial);
    gTrustFolder = folder;
    return folder;
}

void BeforeLoad(std::function<void(const std::string&)> hook) {
    gBeforeLoad = std::move(hook);
}

// Needed to undo UseTrust, since the chosen folder otherwise stays for later tests.
void UseDefaultTrust() {
    gTrustFolder = ProcessFolder() + "/trust";
}

std::string TrustedIssuerPem() {
    return ReadFile(TheKit().folder + "/issuer.pem");
}

// A new file renamed into place: a library loaded from the old one stays
// intact, and processes writing the same kit file never mix their bytes.
bool WriteFile(const std::string& path, const std::string& bytes, unsigned mode) {
    const std::string temporary = path + ".new" + std::to_string(getpid());
    {
        // The block closes the stream, which flushes it, before the file is renamed.
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        if (!file || (!bytes.empty() && !(file << bytes)))
            return false;
    }
    // The mode is set before the rename, so the file appears at its path with its full contents
    // and final mode.
    return chmod(temporary.c_str(), mode) == 0 && rename(temporary.c_str(), path.c_str()) == 0;
}

// A missing file and an empty one both give "".
std::string ReadFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

}  // namespace pluginsigning
