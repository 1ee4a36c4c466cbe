// The plug-in loader's validation: the library must be signed with the key
// of a certificate that a trusted issuer issued and that carries the pinned
// serial, and its registration details must agree with that certificate and
// with this SDK. The library file is opened once, by a walk that holds every
// folder on its way to the plug-in's rule: its digest is taken from that
// descriptor and it is loaded through it, with the libraries it needs from
// beside it opened and checked the same way.

#include "vyxqrx4/src/plugins/qrx4pluginloader.h"

#include "vyxbase/vyxlog.h"
#include "vyxbase/vyxstringutils.h"
#include "vyxqrx4/src/devices/qrx4version.h"
#include "vyxqrx4/src/plugins/qrx4pluginfiles.h"
#include "vyxqrx4/src/plugins/qrx4plugintrust.h"
#include "vyxqrx4/src/plugins/qrx4remoteplugin.h"
#include "vyxqrx4/src/vocab/qrx4bytebuffer.h"

#include <mbedtls/error.h>
#include <mbedtls/version.h>
#include <mbedtls/md.h>
#include <mbedtls/pk.h>
#include <mbedtls/x509_crt.h>
#if MBEDTLS_VERSION_MAJOR >= 3
#include <psa/crypto.h>
#endif

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <iostream>
#include <sstream>
#include <vector>

namespace {

// Shared by the three validation methods, so their log lines all carry the same operation name.
const char kValidate[] = "QRX4PluginLoader::validate";

// A refused step: "<kValidate>: <text>" logged at the caller's line (echoed
// to stdout under the "stdout" switch), and the step fails.
#define QRX4_REFUSE(severity, text)                                                                              \
    do {                                                                                                         \
        VYX_LOG_ECHO_AS(VYX_DebugUnit_Plugins, (severity), echoTo(true), std::string(kValidate) + ": " + (text), \
                        echoTag(severity));                                                                      \
        return false;                                                                                            \
    } while (0)
// Neither file may reach this size.
const size_t kMaxFileBytes = 0x20000000;
// Size of the buffers that Mbed TLS writes its texts into: error messages, verification reasons,
// the certificate's description and its serial.
const size_t kTextBufferBytes = 4096;
// The length of a SHA-256 digest. It sizes the digest array and is the length given to the
// signature check, so it has to change together with the hash algorithm.
const size_t kDigestBytes = 32;

// The buffer starts zeroed and its last byte is held back from the call, so the text is terminated
// however long it is. The return value copies it before the buffer goes.
std::string ErrorText(int code) {
    std::vector<char> text(kTextBufferBytes, 0);
    mbedtls_strerror(code, text.data(), text.size() - 1);
    return text.data();
}

std::string CodeAndText(int code) {
    return std::to_string(code) + " (" + ErrorText(code) + ")";
}

// "v17.1.0": the short SDK version up to its first space, at most three parts.
std::string ClientSDKVersion() {
    std::string version = QRX4GetSDKVersionString(false);
    version = version.substr(0, version.find(' '));
    std::vector<std::string> parts = VYXSplitString(version, ".");
    if (parts.size() > 3)
        parts.resize(3);
    return VYXJoinStrings(parts, ".");
}

// checkRegistration refuses a plug-in whose registration lacks one of these. The list is built on
// the first call and shared from then on.
const std::vector<std::string>& RequiredRegistrationKeys() {
    static const std::vector<std::string> keys = {"Vendor",      "CommonName", "ShortName",      "LongName",
                                                  "Description", "Copyright",  "QRX4SDKVersion", "Version"};
    return keys;
}

std::string Compact(const ParamMap& map) {
    std::ostringstream text;
    map.Print(text, true);
    return text.str();
}

// Released on every way out of validation.
struct Certificate {
    // Initialising first makes the free in the destructor valid even if parsing fails or never
    // starts. Copying is disabled because two copies would free the same memory.
    Certificate() { mbedtls_x509_crt_init(&crt); }
    ~Certificate() { mbedtls_x509_crt_free(&crt); }
    Certificate(const Certificate&) = delete;
    Certificate& operator=(const Certificate&) = delete;
    mbedtls_x509_crt crt;
};

// The same ownership pattern for a hash context, needed because DigestOfFile has several early
// returns after the setup.
struct Digest {
    Digest() { mbedtls_md_init(&context); }
    ~Digest() { mbedtls_md_free(&context); }
    Digest(const Digest&) = delete;
    Digest& operator=(const Digest&) = delete;
    mbedtls_md_context_t context;
};

// 0 when the certificate carries no key usage or one that allows signing,
// else an Mbed TLS code.
int KeyUsageAllowsSigning(const mbedtls_x509_crt& crt) {
#if MBEDTLS_VERSION_MAJOR >= 3 || defined(MBEDTLS_X509_CHECK_KEY_USAGE)
    return mbedtls_x509_crt_check_key_usage(&crt, MBEDTLS_X509_KU_DIGITAL_SIGNATURE);
#else
    // Built without the check: its fields are public before version 3.
    return (crt.ext_types & MBEDTLS_X509_EXT_KEY_USAGE) && !(crt.key_usage & MBEDTLS_X509_KU_DIGITAL_SIGNATURE)
               ? MBEDTLS_ERR_X509_BAD_INPUT_DATA
               : 0;
#endif
}

// SHA-256 of the whole open file, read from its start; an Mbed TLS code.
int DigestOfFile(int fd, unsigned char (&outDigest)[kDigestBytes]) {
    // Null when the Mbed TLS build has no SHA-256.
    const mbedtls_md_info_t* info = mbedtls_md_info_from_type(MBEDTLS_MD_SHA256);
    if (!info)
        return MBEDTLS_ERR_MD_FEATURE_UNAVAILABLE;
    Digest digest;
    // The final 0 asks for a plain hash, without the HMAC state.
    int result = mbedtls_md_setup(&digest.context, info, 0);
    if (result == 0)
        result = mbedtls_md_starts(&digest.context);
    std::vector<unsigned char> chunk(1 << 16);
    off_t offset = 0;
    while (result == 0) {
        // pread takes its own offset and leaves the descriptor's file position alone, so the
        // digest starts at byte 0 whatever was read through this descriptor before, and later
        // users of it see no change.
        const ssize_t n = pread(fd, chunk.data(), chunk.size(), offset);
        // A signal interrupted the read before it delivered data, so the same offset is tried
        // again.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return MBEDTLS_ERR_MD_FILE_IO_ERROR;
        // End of file is the only way to a finished digest. An empty file gets here at once and
        // yields the digest of empty input.
        if (n == 0)
            return mbedtls_md_finish(&digest.context, outDigest);
        // Advances by what was really read, so short reads neither skip nor repeat bytes.
        offset += n;
        result = mbedtls_md_update(&digest.context, chunk.data(), size_t(n));
    }
    // Reached only when a hash call failed, as the loop otherwise leaves by a return.
    return result;
}

}  // namespace

// Opens the library and reads the signature file into memory, then hands both to validateOpen.
// QRX4_REFUSE returns from the method, so each refusal ends validation there with mValidated
// untouched, and the local files object closes the descriptors it still owns.
bool QRX4PluginLoader::validate() {
    const std::string path = pluginPath(), sigPath = signaturePath();

    // One descriptor serves the size check, the digest and the load.
    QRX4PluginFiles files;
    std::string why;
    const QRX4PluginTrust::Opened opened = files.openPlugin(path, why);
    // A missing file and a refused one get different messages; the text in why continues the
    // sentence "refused: it ...".
    if (opened == QRX4PluginTrust::Opened::Missing)
        QRX4_REFUSE(VYX_DebugSeverity_Error, "Plugin file '" + path + "' missing");
    if (opened == QRX4PluginTrust::Opened::Refused)
        QRX4_REFUSE(VYX_DebugSeverity_Error, "Plugin file '" + path + "' refused: it " + why);
    struct stat st;
    // kMaxFileBytes is 536,870,912, and the limit itself is already too much: a file of exactly
    // that size is refused, one a byte shorter goes on.
    if (fstat(files.plugin.fd, &st) == 0 && uint64_t(st.st_size) >= kMaxFileBytes)
        QRX4_REFUSE(VYX_DebugSeverity_Warning, "EOF not reached in plugin file '" + path + "' -- over 500MB in size?");

    FILE* sigFile = std::fopen(sigPath.c_str(), "rb");
    if (!sigFile)
        QRX4_REFUSE(VYX_DebugSeverity_Error, "Signature file '" + sigPath + "' missing");
    std::string signatureText;
    std::vector<char> chunk(1 << 16);
    // The min caps the last read, so the text can reach kMaxFileBytes but not pass it. Reaching it
    // means that the end of the file was not seen, which the test after the loop reports.
    while (signatureText.size() < kMaxFileBytes) {
        const size_t n = std::fread(chunk.data(), 1, std::min(chunk.size(), kMaxFileBytes - signatureText.size()),
                                    sigFile);
        if (n == 0)
            break;
        signatureText.append(chunk.data(), n);
    }
    // Closed before the size test, because QRX4_REFUSE returns and nothing else would close this
    // plain FILE pointer.
    std::fclose(sigFile);
    if (signatureText.size() >= kMaxFileBytes)
        QRX4_REFUSE(VYX_DebugSeverity_Warning,
                    "EOF not reached in signature file '" + sigPath + "' -- over 500MB in size?");
    return validateOpen(files, signatureText);
}

// The steps are ordered so that what can be decided from the signature file and the library's
// bytes comes before the load, since loading may already run code from the library. Each step also
// builds on the one before: decoded bytes give the certificate, the trusted issuers vouch for it,
// its serial is compared with the pin, and its key then checks the digest.
bool QRX4PluginLoader::validateOpen(QRX4PluginFiles& files, const std::string& signatureText) {
    const std::string path = pluginPath(), sigPath = signaturePath();
    const bool echo = hasSwitch("stdout");

    ParamMap signature;
    if (!signature.Deserialize(signatureText))
        QRX4_REFUSE(VYX_DebugSeverity_Error, "Unable to decode signature file '" + sigPath + "'");
    VYX_LOG_ECHO_AS(VYX_DebugUnit_Plugins, VYX_DebugSeverity_Debug, echoTo(echo),
                    std::string(kValidate) + ": " + std::to_string(signature.size()) +
                        " keys found in signature file '" + sigPath + "': " + VYXJoinStringSet(signature.Keys(), ", "),
                    echoTag(VYX_DebugSeverity_Debug));
    // Both keys are required: the certificate supplies the public key, and the signature is what
    // that key is checked against.
    if (!signature.HasKey("X509Certificate"))
        QRX4_REFUSE(VYX_DebugSeverity_Error, "Signature file '" + sigPath + "' missing 'X509Certificate' key");
    if (!signature.HasKey("Signature"))
        QRX4_REFUSE(VYX_DebugSeverity_Error, "Signature file '" + sigPath + "' missing 'Signature' key");
    QRX4ByteBuffer certBytes, signatureBytes;
    // Both values are stored as hexadecimal text, while the parser and the signature check work on
    // raw bytes.
    if (!certBytes.SetFromHexString(signature.GetValue("X509Certificate")))
        QRX4_REFUSE(VYX_DebugSeverity_Error, "'SetFromHexString' failed to decode X509 certificate extracted from '" +
                                                 sigPath + "' key 'X509Certificate'");
    if (!signatureBytes.SetFromHexString(signature.GetValue("Signature")))
        QRX4_REFUSE(VYX_DebugSeverity_Error,
                    "'SetFromHexString' failed to decode signature extracted from '" + sigPath + "' key 'Signature'");

#if MBEDTLS_VERSION_MAJOR >= 3
    // Mbed TLS 3 may route hashes and key operations through PSA; starting
    // it more than once is harmless.
    const psa_status_t psa = psa_crypto_init();
    if (psa != PSA_SUCCESS)
        QRX4_REFUSE(VYX_DebugSeverity_Error,
                    "'psa_crypto_init' returned " + std::to_string(int(psa)) + " for '" + sigPath + "'");
#endif
    // Exactly one DER certificate: a chain would let an intermediate CA
    // that a trusted issuer signed stand in for that issuer.
    Certificate cert;
    int result = mbedtls_x509_crt_parse_der(
        &cert.crt, static_cast<const unsigned char*>(certBytes.GetHostPointer()), certBytes.GetByteCount());
    if (result != 0)
        QRX4_REFUSE(VYX_DebugSeverity_Error, "'mbedtls_x509_crt_parse' returned " + CodeAndText(result) +
                                                 " for X509 cert found in '" + sigPath + "'");
    // raw.len is the length of the certificate that was parsed. If that is 900 bytes and 950 were
    // supplied, the refusal speaks of 50 more bytes.
    if (cert.crt.next || cert.crt.raw.len != certBytes.GetByteCount())
        QRX4_REFUSE(VYX_DebugSeverity_Error,
                    "X509 cert found in '" + sigPath + "' is followed by " +
                        std::to_string(certBytes.GetByteCount() - cert.crt.raw.len) +
                        " more byte(s): one DER certificate is expected");

    // No trust list, no trust: an unreadable or empty list fails here.
    std::string issuersPem, trustError;
    if (!QRX4PluginTrust::ReadIssuers(issuersPem, trustError))
        QRX4_REFUSE(VYX_DebugSeverity_Error,
                    "No trusted issuer certificates for X509 cert found in '" + sigPath + "': " + trustError);
    Certificate issuers;
    // For PEM text Mbed TLS expects the terminating zero to be counted in the length, hence the +
    // 1. Without it the text would not be recognised as PEM.
    result = mbedtls_x509_crt_parse(&issuers.crt, reinterpret_cast<const unsigned char*>(issuersPem.c_str()),
                                    issuersPem.size() + 1);
    // A positive result is the number of certificates that could not be parsed, so a single
    // unreadable entry in the list refuses the plug-in even if the others were read.
    if (result != 0)
        QRX4_REFUSE(VYX_DebugSeverity_Error, "No trusted issuer certificates for X509 cert found in '" + sigPath +
                                                 "': 'mbedtls_x509_crt_parse' returned " + CodeAndText(result) +
                                                 " for '" + QRX4PluginTrust::ConfigFolder() +
                                                 QRX4PluginTrust::kIssuersFile + "'");
    uint32_t flags = 0;
    // The null arguments mean no revocation list, no expected host name and no callback. What is
    // checked is the chain to a trusted issuer together with the certificate's own validity; flags
    // collects the reasons for a failure.
    result = mbedtls_x509_crt_verify(&cert.crt, &issuers.crt, nullptr, nullptr, &flags, nullptr, nullptr);
    if (result != 0) {
        std::vector<char> why(kTextBufferBytes, 0);
        mbedtls_x509_crt_verify_info(why.data(), why.size() - 1, "", flags);
        std::string reasons = why.data();
        // The reasons come one per line. Stripping the outer line breaks first keeps the
        // replacement from leaving a separator at the end: "a\nb\n" becomes "a; b".
        VYXStripChars(reasons, "\n");
        VYXReplaceAll(reasons, "\n", "; ");
        QRX4_REFUSE(VYX_DebugSeverity_Error, "'mbedtls_x509_crt_verify' returned " + CodeAndText(result) +
                                                 " for X509 cert found in '" + sigPath + "': " + reasons);
    }
    result = KeyUsageAllowsSigning(cert.crt);
    if (result != 0)
        QRX4_REFUSE(VYX_DebugSeverity_Error, "'mbedtls_x509_crt_check_key_usage' returned " + CodeAndText(result) +
                                                 " for X509 cert found in '" + sigPath +
                                                 "': it does not allow digital signatures");

    std::vector<char> description(kTextBufferBytes, 0);
    // The line prefix has to be empty. ExtractCertInfo takes a leading space as the sign of an
    // entry inside a section, so a prefix of spaces would make top-level lines look nested. The
    // result is the length of the text, which is used just below.
    result = mbedtls_x509_crt_info(description.data(), description.size(), "", &cert.crt);
    if (result <= 0)
        QRX4_REFUSE(VYX_DebugSeverity_Error,
                    "'mbedtls_x509_crt_info' returned no info for X509 cert found in '" + sigPath + "'");
    const std::string descriptionText(description.data(), size_t(result));
    if (hasSwitch("showcert"))
        std::cout << "## DEBUG: Raw X509 certificate info extracted from signature file '" << sigPath << "':\n"
                  << "          " << descriptionText << std::endl;
    ParamMap certInfo;
    // The reader logs the line it could not split, so no second message is added here.
    if (!ExtractCertInfo(certInfo, descriptionText))
        return false;
    if (hasSwitch("verbose")) {
        std::cout << "## NOTE: X509 certificate info extracted from signature file '" << sigPath << "':\n";
        certInfo.Print(std::cout, false);
        std::cout << std::endl;
    }
    ParamMap issuer, subject;
    // A missing name is not refused at this point. It leaves its map empty, and the tests for
    // "CN", "O" and "OU" below then fail.
    if (certInfo.HasKey("issuer name") &&
        !ExtractIssuerInfo(issuer, certInfo.GetValue("issuer name"), "issuer name"))
        return false;
    if (certInfo.HasKey("subject name") &&
        !ExtractIssuerInfo(subject, certInfo.GetValue("subject name"), "subject name"))
        return false;
    if (!certInfo.HasKey("serial number"))
        QRX4_REFUSE(VYX_DebugSeverity_Error, "Missing key 'serial number' in X509 certificate from '" + sigPath + "'");
    if (hasSwitch("verbose")) {
        if (!issuer.empty()) {
            std::cout << "## NOTE: 'issuer name' info:\n";
            issuer.Print(std::cout, false);
            std::cout << std::endl;
        }
        if (!subject.empty()) {
            std::cout << "## NOTE: 'subject name' info:\n";
            subject.Print(std::cout, false);
            std::cout << std::endl;
        }
    }
    // checkRegistration compares these three attributes with what the plug-in claims. Requiring
    // them here refuses an incomplete certificate before the library is loaded, and keeps an
    // absent attribute from matching an absent claim.
    if (!issuer.HasKey("CN"))
        QRX4_REFUSE(VYX_DebugSeverity_Error, "Missing 'Issuer' key 'CN' in X509 certificate from '" + sigPath + "'");
    if (!issuer.HasKey("O"))
        QRX4_REFUSE(VYX_DebugSeverity_Error, "Missing 'Issuer' key 'O' in X509 certificate from '" + sigPath + "'");
    if (!subject.HasKey("OU"))
        QRX4_REFUSE(VYX_DebugSeverity_Error, "Missing 'Subject' key 'OU' in X509 certificate from '" + sigPath + "'");
    // Puts "serial number" back under the key that the constructor cleared, now from the
    // certificate. This happens before the pin and signature checks, so certificate entries in the
    // caller's map do not show that validation passed; only isValidated() does.
    mParams.AddFrom(certInfo);

    // The signer pin needs only the certificate, so it holds before any of
    // the library's code runs. The serial is the certificate's own, never a
    // map entry that someone else could have put there.
    std::vector<char> serialText(kTextBufferBytes, 0);
    // Gives the bytes in upper-case hexadecimal separated by colons, for example "0A:1B", which is
    // lowered to "0a:1b". A failed conversion leaves serial empty.
    const int serialLength = mbedtls_x509_serial_gets(serialText.data(), serialText.size() - 1, &cert.crt.serial);
    std::string serial = serialLength > 0 ? std::string(serialText.data(), size_t(serialLength)) : std::string();
    VYXToLower(serial);
    std::string expected, serialError;
    if (!QRX4PluginTrust::ReadSignerSerial(expected, serialError))
        QRX4_REFUSE(VYX_DebugSeverity_Error,
                    path + " not authorized/signed by VYX: no expected signer serial: " + serialError);
    // Compared as exact text, so the expected serial has to be in the same lower-case form with
    // colons.
    if (serial != expected)
        QRX4_REFUSE(VYX_DebugSeverity_Error,
                    path + " not authorized/signed by VYX: Issuer serial mismatch: " + serial + " vs " + expected);

    unsigned char digest[kDigestBytes] = {};
    // Reads through the descriptor that files keeps open, not through the path, so the bytes
    // hashed belong to the file that openPlugin checked.
    result = DigestOfFile(files.plugin.fd, digest);
    if (result != 0)
        QRX4_REFUSE(VYX_DebugSeverity_Error,
                    "'mbedtls_md_file' returned " + CodeAndText(result) + " for '" + path + "'");
    if (hasSwitch("verbose")) {
        QRX4ByteBuffer digestBytes(digest, kDigestBytes);
        std::string hex;
        digestBytes.ToHexString(hex, 0);
        std::cout << "## DEBUG: Digest: " << hex << std::endl;
    }
    // The algorithm named here has to be the one DigestOfFile uses. Success ties the library's
    // bytes to the key of the certificate accepted above; a changed byte in the library gives
    // another digest and fails.
    result = mbedtls_pk_verify(&cert.crt.pk, MBEDTLS_MD_SHA256, digest, kDigestBytes,
                               static_cast<const unsigned char*>(signatureBytes.GetHostPointer()),
                               signatureBytes.GetByteCount());
    if (result != 0)
        QRX4_REFUSE(VYX_DebugSeverity_Error,
                    "'mbedtls_pk_verify' returned " + CodeAndText(result) + " for '" + sigPath + "'");
    VYX_LOG_ECHO_AS(VYX_DebugUnit_Plugins, VYX_DebugSeverity_Debug, echoTo(echo),
                    std::string(kValidate) + ": " + "'mbedtls_pk_verify' succeeded for '" + path +
                        "' -- signature valid",
                    echoTag(VYX_DebugSeverity_Debug));

    // In the constructor's call nothing is loaded yet. A further validate() on a loader that
    // already holds its library skips the load and goes on to the registration checks.
    if (!mPlugin.holdsObject() || !mPlugin->isLoaded()) {
        // An empty string means that all the needed libraries passed and are open; otherwise it is
        // the reason shown in the refusal.
        const std::string unsafe = files.openCompanions();
        if (!unsafe.empty())
            QRX4_REFUSE(VYX_DebugSeverity_Error, "Plugin file '" + path + "' refused: " + unsafe);
        QRX4PluginTrust::BeforeLoad(path);
        // files goes along so that the load can use the open descriptors. From here on mPlugin may
        // hold a loaded library while mValidated is still false, and getFunctionAddress refuses to
        // hand out exports in that state.
        if (!PluginRegistry::instance()->loadPlugin(path, pluginsPath(), mPlugin, echo, &files))
            return false;
    }
    VYX_LOG_ECHO_AS(VYX_DebugUnit_Plugins, VYX_DebugSeverity_Debug, echoTo(false),
                    std::string(kValidate) + ": " + "'" + path + "' opened", echoTag(VYX_DebugSeverity_Debug));
    return checkRegistration(issuer, subject);
}

// The last stage, and the one that calls into the plug-in: it asks the library what it claims to
// be and compares that with the certificate and this SDK.
bool QRX4PluginLoader::checkRegistration(const ParamMap& issuer, const ParamMap& subject) {
    const std::string path = pluginPath(), sigPath = signaturePath();

    std::string error;
    // Looked up on the plug-in directly, because getFunctionAddress returns null until mValidated
    // is set, which happens only at the end of this method.
    void* address = mPlugin.holdsObject() ? mPlugin->getSymbolAddress(kQRX4GetRegistrationInfoExport, error) : nullptr;
    if (!address)
        QRX4_REFUSE(VYX_DebugSeverity_Error, "'" + path + "': " + error);
    ParamMap registration;
    // The cast is unchecked: the export must have exactly the signature of
    // QRX4GetRegistrationInfoFunction. It receives the host version and fills in registration.
    if (!reinterpret_cast<QRX4GetRegistrationInfoFunction>(address)(kQRX4PluginHostVersion, registration))
        QRX4_REFUSE(VYX_DebugSeverity_Error, "'" + path + "': 'GetRegistrationInfo' failed");
    VYX_LOG_ECHO_AS(VYX_DebugUnit_Plugins, VYX_DebugSeverity_Debug, echoTo(false),
                    std::string(kValidate) + ": " + "'" + path + "': 'GetRegistrationInfo': " + Compact(registration),
                    echoTag(VYX_DebugSeverity_Debug));
    if (registration.empty())
        QRX4_REFUSE(VYX_DebugSeverity_Error, "'" + path + "': no registration info (empty)");
    // Collected in full before refusing, so one message names them all: without "Vendor" and
    // "Version" it ends in 'Vendor','Version'.
    std::vector<std::string> missing;
    for (const std::string& key : RequiredRegistrationKeys())
        if (!registration.HasKey(key))
            missing.push_back(key);
    if (!missing.empty())
        QRX4_REFUSE(VYX_DebugSeverity_Error,
                    "'" + path + "': missing key(s) in registration info: '" + VYXJoinStrings(missing, "','") + "'");
    // The vendor and the common name are held against the certificate's issuer, the org unit
    // further down against its subject. All are exact comparisons, so a difference in case or
    // spacing refuses the plug-in.
    if (registration.GetValue("Vendor") != issuer.GetValue("O"))
        QRX4_REFUSE(VYX_DebugSeverity_Error,
                    "Vendor name (key='Vendor') \"" + registration.GetValue("Vendor") + "\" from plugin \"" + path +
                        "\" doesn't match organization name (key='O') \"" + issuer.GetValue("O") +
                        "\" from X509 certificate 'Issuer' in '" + sigPath + "'");
    if (registration.GetValue("CommonName") != issuer.GetValue("CN"))
        QRX4_REFUSE(VYX_DebugSeverity_Error, "Common name (key='CommonName') \"" + registration.GetValue("CommonName") +
                                                 "\" from plugin \"" + path +
                                                 "\" doesn't match common name (key='CN') \"" + issuer.GetValue("CN") +
                                                 "\" from X509 certificate 'Issuer' in '" + sigPath + "'");
    // "OrgUnit" is not among the required keys, so a plug-in that leaves it out is compared here
    // with an empty value.
    if (registration.GetValue("OrgUnit") != subject.GetValue("OU"))
        QRX4_REFUSE(VYX_DebugSeverity_Error, "Org unit (key='OrgUnit') \"" + registration.GetValue("OrgUnit") +
                                                 "\" from plugin \"" + path +
                                                 "\" doesn't match org unit (key='OU') \"" + subject.GetValue("OU") +
                                                 "\" from X509 certificate 'Subject' in '" + sigPath + "'");
    // The versions must be equal, not merely compatible: a plug-in registered for "v17.1.0" is
    // refused by a client at "v17.1.1".
    const std::string sdkVersion = ClientSDKVersion();
    if (registration.GetValue("QRX4SDKVersion") != sdkVersion)
        QRX4_REFUSE(VYX_DebugSeverity_Error, "SDK version '" + registration.GetValue("QRX4SDKVersion") +
                                                 "' from plugin \"" + path + "\" doesn't match client SDK version '" +
                                                 sdkVersion + "'");
    // The plug-in's own details enter the caller's map only after every comparison has passed, so
    // a refused plug-in adds none of them.
    mParams.AddFrom(registration);
    // The only place that sets the flag, reached when no step has refused.
    mValidated = true;
    return true;
}
