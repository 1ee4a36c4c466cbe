/*
 * Checks the two readers of IPv4 text and the conversions back to text. The classic reader accepts
 * short, octal and hex forms and signals failure by a special value, while the strict one takes
 * four plain decimal parts and returns success separately. The last test ties host order to the
 * byte-swapped order.
 */
#include "vyxqrx4/src/st2110/qrx4ipv4text.h"

#include <gtest/gtest.h>

namespace {

// The last part fills all bytes that are left: in "10.1.300" 300 is 0x012C and gives 0x0A01012C. A
// leading zero means octal, so "010" is 8 and "08" is an error.
TEST(IPv4Text, ClassicConversionIntoHostOrder) {
    struct Case {
        const char* text;
        uint32_t want;
    } cases[] = {
        {"192.168.10.21", 0xC0A80A15}, {"239.1.2.3", 0xEF010203},  {"0.0.0.0", 0},
        {"10.1", 0x0A000001},          {"10.1.300", 0x0A01012C},   {"0x7f.1", 0x7F000001},
        {"010.0.0.1", 0x08000001},     {"3232238101", 0xC0A80A15}, {"", 0xFFFFFFFF},
        {"1.2.3.4.5", 0xFFFFFFFF},     {"256.1.1.1", 0xFFFFFFFF},  {"1.2.3.256", 0xFFFFFFFF},
        {"1..2", 0xFFFFFFFF},          {"1.2.3.", 0xFFFFFFFF},     {"a.b.c.d", 0xFFFFFFFF},
        {"08.1.1.1", 0xFFFFFFFF},      {"0x.1.1.1", 0xFFFFFFFF},   {"1.2.3.4 ", 0xFFFFFFFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Exactly sized copy: a read past the end shows under ASan.
        std::string text(c.text);
        EXPECT_EQ(c.want, QRX4IPv4TextToHostOrder(text));
    }
}

TEST(IPv4Text, StrictQuadOnly) {
    struct Case {
        const char* text;
        bool ok;
        uint32_t want;
    } cases[] = {
        {"192.168.10.21", true, 0xC0A80A15}, {"0.0.0.0", true, 0},       {"255.255.255.255", true, 0xFFFFFFFF},
        {"10.1", false, 0},                  {"010.0.0.1", false, 0},    {"0x7f.0.0.1", false, 0},
        {"1.2.3.4,port=1", false, 0},        {" 1.2.3.4", false, 0},     {"1.2.3.4\n", false, 0},
        {"1.2.3.1000", false, 0},            {"1.2.3.-4", false, 0},     {"", false, 0},
        {"1.2.3.4.", false, 0},              {"256.0.0.0", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The filler value shows that a refused text leaves the output untouched.
        uint32_t v = 0x5A5A5A5A;
        EXPECT_EQ(c.ok, QRX4ParseStrictIPv4(c.text, v));
        EXPECT_EQ(c.ok ? c.want : 0x5A5A5A5Au, v);
    }
}

TEST(IPv4Text, RegisterOrders) {
    EXPECT_EQ("192.168.10.21", QRX4HostOrderToIPv4Text(0xC0A80A15));
    EXPECT_EQ("192.168.10.21", QRX4NetworkOrderToIPv4Text(0x150AA8C0));
    EXPECT_EQ(0x150AA8C0u, QRX4SwapIPv4Order(0xC0A80A15));
}

}  // namespace
