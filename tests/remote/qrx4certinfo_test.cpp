// Certificate texts: the description the TLS library prints for a real
// certificate, and the line and distinguished-name rules on crafted texts.

#include "vyxqrx4/src/plugins/qrx4pluginloader.h"

#include "tests/base/debugviewer.h"
#include "vyxbase/vyxdebug.h"

#include <gtest/gtest.h>

#include <mbedtls/x509_crt.h>

#include <map>
#include <string>

namespace {

using Entries = std::map<std::string, std::string>;

// Self-signed; its organisation holds a comma and it names two hosts.
const char kSignerPem[] =
    "-----BEGIN CERTIFICATE-----\n"
    "MIICKzCCAdGgAwIBAgIUUqIVdnKJTOMo7PM5ZP/g0zVRiFowCgYIKoZIzj0EAwIw\n"
    "UjEeMBwGA1UEAwwVUmVtb3RlIFBsdWctaW4gU2lnbmVyMRcwFQYDVQQKDA5WeXgg\n"
    "TGFicywgSW5jLjEXMBUGA1UECwwOUmVtb3RlIERldmljZXMwHhcNMjYxMjE2MDQ0\n"
    "NTU1WhcNMzYxMjEzMDQ0NTU1WjBSMR4wHAYDVQQDDBVSZW1vdGUgUGx1Zy1pbiBT\n"
    "aWduZXIxFzAVBgNVBAoMDlZ5eCBMYWJzLCBJbmMuMRcwFQYDVQQLDA5SZW1vdGUg\n"
    "RGV2aWNlczBZMBMGByqGSM49AgEGCCqGSM49AwEHA0IABE8WKWAI+jzER2VlVOBQ\n"
    "xZAtgdzHlv7eqoY5HJ/TCTUfRsAvUajvSZRBxRpbzFJMUP62rNq6UKrCPW91Ah0u\n"
    "Z1ujgYQwgYEwHQYDVR0OBBYEFLpmk0jM8MSXLYNsz4R1FYZoaXqTMB8GA1UdIwQY\n"
    "MBaAFLpmk0jM8MSXLYNsz4R1FYZoaXqTMA8GA1UdEwEB/wQFMAMBAf8wLgYDVR0R\n"
    "BCcwJYIQbnViLmV4YW1wbGUudGVzdIIRbnViMi5leGFtcGxlLnRlc3QwCgYIKoZI\n"
    "zj0EAwIDSAAwRQIgdUhMzs1hlbsbkvjGjBn2fk6QtKlYQIGyuuzx2rAXGeICIQCY\n"
    "w1Z0yLVuvIvkmaKQGY5E61kHw6mfQZOF66xx/s5AYw==\n"
    "-----END CERTIFICATE-----\n"
    ;

// Returns "" when the text does not parse or cannot be printed, which the caller must test for.
std::string PrintedDescription(const char* pem) {
    mbedtls_x509_crt crt;
    mbedtls_x509_crt_init(&crt);
    std::string text;
    const std::string pemText(pem);
    // The length counts the closing NUL, because mbedTLS recognises PEM input by it.
    if (mbedtls_x509_crt_parse(&crt, reinterpret_cast<const unsigned char*>(pemText.c_str()), pemText.size() + 1) ==
        0) {
        char buffer[4096];
        // The empty prefix leaves entry lines without indentation, which matters because the
        // extractor reads an indented line as part of a section. The result is the length without
        // the NUL, or negative on failure.
        const int length = mbedtls_x509_crt_info(buffer, sizeof buffer, "", &crt);
        if (length > 0)
            text.assign(buffer, size_t(length));
    }
    mbedtls_x509_crt_free(&crt);
    return text;
}

// Lets a ParamMap be compared with a literal Entries. The result refers to the argument and must
// not outlive it.
const Entries& AsEntries(const ParamMap& map) {
    return map;
}

TEST(CertInfo, PrintedDescriptionGivesNamesAndAltNames) {
    const std::string text = PrintedDescription(kSignerPem);
    ASSERT_FALSE(text.empty());
    ParamMap info;
    ASSERT_TRUE(QRX4PluginLoader::ExtractCertInfo(info, text));
    // The comma inside the organisation stays escaped at this stage; ExtractIssuerInfo resolves it
    // further down.
    EXPECT_EQ("CN=Remote Plug-in Signer, O=Vyx Labs\\, Inc., OU=Remote Devices", info.GetValue("subject name"));
    EXPECT_EQ(info.GetValue("subject name"), info.GetValue("issuer name"));
    // The two hosts are printed as separate indented lines under one heading. They are joined
    // under the heading's name, so no bare "dNSName" key is left.
    EXPECT_EQ("nub.example.test, nub2.example.test", info.GetValue("subject alt name: dNSName"));
    EXPECT_EQ("3", info.GetValue("cert. version"));
    EXPECT_EQ("CA=true", info.GetValue("basic constraints"));
    EXPECT_FALSE(info.HasKey("dNSName"));
    // A 20-byte serial prints as 40 hex digits with 19 colons between the bytes.
    EXPECT_EQ(40u + 19u, info.GetValue("serial number").size());

    ParamMap subject;
    ASSERT_TRUE(QRX4PluginLoader::ExtractIssuerInfo(subject, info.GetValue("subject name"), "subject name"));
    EXPECT_EQ((Entries{{"CN", "Remote Plug-in Signer"}, {"O", "Vyx Labs, Inc."}, {"OU", "Remote Devices"}}),
              AsEntries(subject));
}

// The name becomes part of the gtest name, so it must be unique and hold only letters, digits and
// underscores. The entries are the whole map expected, not a selection.
struct CertTextCase {
    const char* name;
    std::string text;
    bool result;
    Entries entries;
};

// Empty text fails, but blank lines alone succeed with no entries. A line with two separators ends
// the reading: the version before it is kept and the issuer after it is never reached. A value
// with a tab loses only its own line. An unindented entry closes the section, so the dNSName after
// "key usage" gets a bare key.
const CertTextCase kCertTexts[] = {
    {"empty", "", false, {}},
    {"blank_lines_only", "\n  \n\t\n", true, {}},
    {"keys_and_values_stripped", "serial number     :  01:02 \r\n", true, {{"serial number", "01:02"}}},
    {"section_collects_in_order",
     "subject alt name  :\n    dNSName : a.test\n    dNSName : b.test\n",
     true,
     {{"subject alt name: dNSName", "a.test, b.test"}}},
    {"indented_before_any_section", "    dNSName : a.test\n", true, {{"dNSName", "a.test"}}},
    {"entry_line_ends_section",
     "subject alt name  :\n    dNSName : a.test\nkey usage         : Digital Signature\n    dNSName : b.test\n",
     true,
     {{"subject alt name: dNSName", "a.test"}, {"key usage", "Digital Signature"}, {"dNSName", "b.test"}}},
    {"tab_indent_is_not_indent", "head :\n\tdNSName : a.test\n", true, {{"dNSName", "a.test"}}},
    {"two_separators_stop_and_keep_earlier",
     "cert. version     : 3\n\nbad : line : here\nissuer name       : CN=x\n",
     false,
     {{"cert. version", "3"}}},
    {"value_with_tab_skipped", "a : x\ty\nb : z\n", true, {{"b", "z"}}},
};

class CertText : public testing::TestWithParam<CertTextCase> {};

TEST_P(CertText, GivesEntries) {
    ParamMap info;
    // This entry must be gone afterwards, in the failing cases too, which shows that the map is
    // cleared rather than added to.
    info.Insert("stale", "entry");
    EXPECT_EQ(GetParam().result, QRX4PluginLoader::ExtractCertInfo(info, GetParam().text));
    EXPECT_EQ(GetParam().entries, AsEntries(info));
}

INSTANTIATE_TEST_SUITE_P(Lines, CertText, testing::ValuesIn(kCertTexts),
                         [](const testing::TestParamInfo<CertTextCase>& param) { return param.param.name; });

// Attaches a viewer and turns on the plug-in debug unit before each test, so that lastText gives
// the message the loader just reported.
class CertReports : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp makes gtest skip the test body.
        ASSERT_TRUE(viewer.ok());
        viewer.addClient();
        viewer.setUnit(VYX_DebugUnit_Plugins, 1);
    }

    debugview::Viewer viewer;
};

TEST_F(CertReports, BadLinesAreNamedWithTheirNumberAndCount) {
    ParamMap map;
    // The blank line counts, so the bad line is number 3. It is quoted without its outer spaces,
    // and its two separators make three columns.
    EXPECT_FALSE(QRX4PluginLoader::ExtractCertInfo(map, "a : 1\n\n  b : c : d  \n"));
    EXPECT_EQ("QRX4PluginLoader::ExtractCertInfo: cert info line 3 'b : c : d' has 3 column(s) -- expected 2",
              viewer.lastText());
    // Unlike a bad certificate line, a bad assignment is reported and skipped, and the call still
    // succeeds.
    EXPECT_TRUE(QRX4PluginLoader::ExtractIssuerInfo(map, "CN=a, O=b=c", "issuer name"));
    EXPECT_EQ("QRX4PluginLoader::ExtractIssuerInfo: 'issuer name' assignment 'O=b=c' has 3 component(s) -- expected 2",
              viewer.lastText());
}

struct NameCase {
    const char* name;
    std::string dn;
    bool result;
    Entries entries;
};

// A piece without '=' continues the value before it, joined with a comma and a space. So "O=A\,
// B\, C" becomes "A, B, C", and an empty piece turns "a" into "a, ". After the skipped "O=b=c",
// the piece "rest" goes to CN, the last good assignment. Names lose their outer spaces but values
// keep them: " CN = a b " gives " a b ".
const NameCase kNames[] = {
    {"empty", "", false, {}},
    {"plain", "CN=Signer, O=Labs, OU=Remote", true, {{"CN", "Signer"}, {"O", "Labs"}, {"OU", "Remote"}}},
    {"escaped_commas_rebuilt", "O=A\\, B\\, C, CN=x", true, {{"O", "A, B, C"}, {"CN", "x"}}},
    {"two_equals_skipped", "CN=a, O=b=c, OU=d", true, {{"CN", "a"}, {"OU", "d"}}},
    {"continuation_after_bad_assignment_joins_previous", "CN=a, O=b=c, rest", true, {{"CN", "a, rest"}}},
    {"piece_before_any_assignment_dropped", "stray, CN=a", true, {{"CN", "a"}}},
    {"later_assignment_wins", "CN=a, CN=b", true, {{"CN", "b"}}},
    {"values_keep_spaces_names_stripped", " CN = a b ", true, {{"CN", " a b "}}},
    {"empty_piece_continues", "CN=a, , O=b", true, {{"CN", "a, "}, {"O", "b"}}},
};

class DistinguishedName : public testing::TestWithParam<NameCase> {};

TEST_P(DistinguishedName, GivesAttributes) {
    ParamMap attributes;
    // As in CertText, the old entry must vanish, even for the empty name that returns false.
    attributes.Insert("stale", "entry");
    EXPECT_EQ(GetParam().result, QRX4PluginLoader::ExtractIssuerInfo(attributes, GetParam().dn, "issuer name"));
    EXPECT_EQ(GetParam().entries, AsEntries(attributes));
}

INSTANTIATE_TEST_SUITE_P(Names, DistinguishedName, testing::ValuesIn(kNames),
                         [](const testing::TestParamInfo<NameCase>& param) { return param.param.name; });

}  // namespace
