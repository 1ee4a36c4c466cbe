/*
 * Checks the long and short forms of the SDK version text by their fixed layout, since build time
 * and revision vary, and checks that both forms carry the same revision.
 */
#include "vyxqrx4/src/devices/qrx4version.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// '#' stands for a decimal digit, '%' for a lower-case hexadecimal digit.
bool FitsPattern(const std::string& text, const std::string& pattern) {
    // Lengths must match first, as the loop indexes pattern by positions in text.
    if (text.size() != pattern.size())
        return false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const bool digit = c >= '0' && c <= '9';
        if (pattern[i] == '#' ? !digit : pattern[i] == '%' ? !(digit || (c >= 'a' && c <= 'f')) : c != pattern[i])
            return false;
    }
    return true;
}

TEST(SDKVersion, DetailedFormNamesVersionBuildTimeAndRevision) {
    const std::string text = QRX4GetSDKVersionString(true);
    EXPECT_TRUE(
        FitsPattern(text, "QRX4 SDK version 17.1.0.297 built ####-##-##T##:##:##Z from " + std::string(40, '%')))
        << text;
}

TEST(SDKVersion, ShortFormCarriesTheFirstNineRevisionDigits) {
    const std::string detailed = QRX4GetSDKVersionString(true);
    const std::string text = QRX4GetSDKVersionString(false);
    EXPECT_EQ(23u, text.size()) << text;
    EXPECT_TRUE(FitsPattern(text, "v17.1.0.297 (%%%%%%%%%)")) << text;
    ASSERT_GE(detailed.size(), 40u);
    EXPECT_EQ(detailed.substr(detailed.size() - 40, 9), text.substr(13, 9));
}

}  // namespace
