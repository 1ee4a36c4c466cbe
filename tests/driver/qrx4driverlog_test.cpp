// The driver interface's and transport's diagnostics as a viewer reads them
// from the shared debug log: exact texts, prefixes and severities.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tests/base/debugviewer.h"
#include "tests/driver/simfixture.h"
#include "vyxbase/vyxdebug.h"
#include "vyxqrx4/src/devices/qrx4devicenames.h"
#include "vyxqrx4/src/win/qrx4windriverinterface.h"

namespace {

class DriverLog : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(viewer.ok());
        // The viewer is attached and the driver interface unit switched on before a card is
        // opened, because several tests look for messages logged during Open.
        viewer.addClient();
        viewer.setUnit(VYX_DebugUnit_DriverInterface, 1);
        // The backslash is escaped twice, once for C++ and once for JSON, so the card's instance
        // ID is SIM\CARD&0 with a single backslash, as the open notice prints it.
        ConfigureOneCard("\"instanceId\": \"SIM\\\\CARD&0\", \"registers\": {\"600\": \"0xABCD1234\"}");
    }
    void TearDown() override { VYXDebug::Close(false); }

    // The severity of the newest message whose text ends with suffix; -1 when none.
    int Severity(const std::string& suffix) const {
        const std::vector<std::string> all = viewer.texts();
        // Testing before decrementing visits the last index down to 0 and skips an empty list
        // without wrapping the unsigned counter.
        for (size_t i = all.size(); i-- > 0;) {
            const std::string& t = all[i];
            // The length test must come first: for a text shorter than the suffix the subtraction
            // would wrap to a huge position and compare would throw.
            if (t.size() >= suffix.size() && t.compare(t.size() - suffix.size(), suffix.size(), suffix) == 0)
                return int(SeverityOf(t));
        }
        return -1;
    }
    // The text list carries no severities, so this looks the message up again in the log's slots
    // by its exact text. The lowest matching slot wins, and 99 stands for a text not found, a
    // value that no test expects.
    uint32_t SeverityOf(const std::string& text) const {
        for (uint32_t slot = 0; slot < 4096; ++slot)
            if (viewer.slotText(slot, debugview::kMsgText) == text)
                return viewer.slotU32(slot, debugview::kMsgSeverity);
        return 99;
    }
    // Builds the start of a log line: the object's address as 16 hex digits, then the method name.
    // For an address of 0x1A2B the digits end in 1a2b or 1A2B depending on upper; the 0x stays
    // lower case. The tests pass false for methods of CQRX4WinDriverInterface and true for those
    // of CQRX4DriverInterface, and a wrong choice makes the exact comparison fail on addresses
    // with letters in them.
    std::string Prefix(const void* object, bool upper, const char* method) const {
        char buf[48];
        std::snprintf(buf, sizeof buf, upper ? "0x%016llX::" : "0x%016llx::",
                      static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(object)));
        return std::string(buf) + method + ": ";
    }
    bool Logged(const std::string& text) const { return viewer.count(text) > 0; }

    debugview::Viewer viewer;
    CQRX4WinDriverInterface card;
};

TEST_F(DriverLog, OpenAndCloseNotices) {
    ASSERT_TRUE(card.Open(0));
    const std::string opened = Prefix(&card, false, "CQRX4WinDriverInterface::OpenLocalPhysical") +
                               "Opened 'SIM\\CARD&0' deviceID=0x10646706 deviceIndex=0";
    EXPECT_TRUE(Logged(opened));
    EXPECT_EQ(6, Severity(opened));
    const std::string same = Prefix(&card, true, "CQRX4DriverInterface::Open") +
                             "Driver v17.1.0.297 == client SDK v17.1.0.297";
    EXPECT_TRUE(Logged(same));
    EXPECT_EQ(7, Severity(same));
    ASSERT_TRUE(card.Close());
    EXPECT_TRUE(Logged(Prefix(&card, false, "CQRX4WinDriverInterface::CloseLocalPhysical") +
                       "Closed deviceID=0x10646706 deviceIndex=0"));
}

TEST_F(DriverLog, OtherDriverMajorIsAWarningWithTheRawWord) {
    // Replaces the card set up by the fixture, which works because the card has not been opened
    // yet. In 0x04010129 the major field is 16, the minor 1, the point 0 and the build 0x129,
    // which is 297.
    ConfigureOneCard("\"driverVersion\": \"0x04010129\"");
    ASSERT_TRUE(card.Open(0));
    const std::string text = Prefix(&card, true, "CQRX4DriverInterface::Open") +
                             "Driver v16.1.0.297 != client SDK v17.1.0.297, driverVersionRaw=0x04010129";
    EXPECT_TRUE(Logged(text));
    EXPECT_EQ(4, Severity(text));
}

// An equal major is expected as "==" at severity 7; a different one as "!=" at severity 4 with the
// raw word appended.
struct VersionCase {
    const char* name;
    const char* raw;   // register 10000 as configured
    const char* text;  // after the method prefix
    int severity;
};
// Fields: major bits 22-28, minor 16-21, point 10-15, build 0-9; only the
// major is compared, and bits 29-31 belong to none of them.
const VersionCase kVersionCases[] = {
    {"every_field_differs_but_major", "0x04420C04", "Driver v17.2.3.4 == client SDK v17.1.0.297", 7},
    {"top_bits_ignored", "0xE4410129", "Driver v17.1.0.297 == client SDK v17.1.0.297", 7},
    {"widest_fields", "0x1FFFFFFF",
     "Driver v127.63.63.1023 != client SDK v17.1.0.297, driverVersionRaw=0x1FFFFFFF", 4},
    {"major_18", "0x04810129", "Driver v18.1.0.297 != client SDK v17.1.0.297, driverVersionRaw=0x04810129", 4},
};
class DriverVersionText : public DriverLog, public ::testing::WithParamInterface<VersionCase> {};
// As a worked row, 0x04420C04 splits into major 17, minor 2, point 3 and build 4. It still counts
// as a match because the client's major is 17 too.
TEST_P(DriverVersionText, DecodesEachFieldAndComparesTheMajorOnly) {
    ConfigureOneCard(std::string("\"driverVersion\": \"") + GetParam().raw + "\"");
    ASSERT_TRUE(card.Open(0));
    const std::string text = Prefix(&card, true, "CQRX4DriverInterface::Open") + GetParam().text;
    EXPECT_TRUE(Logged(text)) << text;
    EXPECT_EQ(GetParam().severity, Severity(text));
}
INSTANTIATE_TEST_SUITE_P(QRX4DriverInterface, DriverVersionText, ::testing::ValuesIn(kVersionCases),
                         [](const auto& tc) { return std::string(tc.param.name); });

TEST_F(DriverLog, OpenRefusals) {
    EXPECT_FALSE(card.Open(32));
    EXPECT_TRUE(Logged(Prefix(&card, true, "CQRX4DriverInterface::Open") +
                       "Requested device index '32' at/past limit of '32'"));
    ConfigureOneCard("\"deviceId\": \"0x12345678\"");
    EXPECT_FALSE(card.Open(0));
    EXPECT_TRUE(Logged(Prefix(&card, true, "CQRX4DriverInterface::Open") +
                       "Device ID 0x12345678 (at device index 0) is not in list of supported devices"));
    // Goes back to a supported device ID, so that the failing read of register 10000 is the only
    // reason left for Open to refuse.
    ConfigureOneCard();
    SimFaults([](QRX4SimFaults& f) {
        f.failReadRegs[0] = 10000;
        f.failReadCount = 1;
    });
    EXPECT_FALSE(card.Open(0));
    EXPECT_TRUE(Logged(Prefix(&card, true, "CQRX4DriverInterface::Open") + "ReadRegister(kVRegDriverVersion) failed"));
}

TEST_F(DriverLog, DeviceIdThatChangedUnderTheOpenCardIsAWarning) {
    ASSERT_TRUE(card.Open(0));
    // Register 50 holds the device ID. Changing it after Open makes it differ from the ID the card
    // remembered, and GetDeviceID returns the new register value while logging the mismatch.
    SimPoke(50, 0x10646707);
    EXPECT_EQ(0x10646707, int32_t(card.GetDeviceID()));
    // The message itself starts with a colon and two spaces, so after the prefix's own ": " two
    // colons appear in a row. The exact comparison depends on both.
    const std::string text = Prefix(&card, true, "CQRX4DriverInterface::GetDeviceID") +
                             ":  QRX4DeviceID 0x10646707 (" + QRX4DeviceIDToString(QRX4DeviceID(0x10646707), false) +
                             ") read from register 50 doesn't match _boardID 0x10646706 (" +
                             QRX4DeviceIDToString(QRX4DeviceID(0x10646706), false) + ")";
    EXPECT_TRUE(Logged(text)) << text;
    EXPECT_EQ(4, Severity(text));
}

TEST_F(DriverLog, IndexPastTheLastCardLogsNothing) {
    // Index 3 is below the limit of 32 but has no card behind it. Unlike the refusals above it
    // fails without a message, so the number of texts must not change.
    const size_t before = viewer.texts().size();
    EXPECT_FALSE(card.Open(3));
    EXPECT_EQ(before, viewer.texts().size());
}

TEST_F(DriverLog, RegisterFailureTexts) {
    ASSERT_TRUE(card.Open(0));
    // This value reappears as val=0x00001111 in the read failure below: the message prints the
    // caller's variable, which neither failed read has changed, and not the register's content.
    uint32_t v = 0x1111;
    // Shifting a 32-bit value by 32 is undefined in C++, so 31 is the largest shift accepted, and
    // the call fails with a message of its own.
    EXPECT_FALSE(card.ReadRegister(600, v, 0xFF00, 32));
    EXPECT_TRUE(Logged(Prefix(&card, false, "CQRX4WinDriverInterface::ReadRegister") +
                       "Shift 32 > 31, reg=600 msk=0x0000FF00"));
    SimFaults([](QRX4SimFaults& f) {
        f.failReadRegs[0] = 600;
        f.failReadCount = 1;
        f.failWriteRegs[0] = 600;
        f.failWriteCount = 1;
    });
    EXPECT_FALSE(card.ReadRegister(600, v, 0xFF00, 8));
    const std::string read = Prefix(&card, false, "CQRX4WinDriverInterface::ReadRegister") +
                             "reg=600 val=0x00001111 msk=0x0000FF00 shf=8 failed: "
                             "A device attached to the system is not functioning";
    EXPECT_TRUE(Logged(read));
    EXPECT_EQ(3, Severity(read));
    EXPECT_FALSE(card.WriteRegister(600, 0xab, 0xFF, 0));
    EXPECT_TRUE(Logged(Prefix(&card, false, "CQRX4WinDriverInterface::WriteRegister") +
                       "reg=600 val=0x000000AB msk=0x000000FF shf=0 failed: "
                       "A device attached to the system is not functioning"));
}

TEST_F(DriverLog, MessageFailureTexts) {
    ASSERT_TRUE(card.Open(0));
    EXPECT_FALSE(card.QRX4Message(nullptr));
    EXPECT_TRUE(Logged(Prefix(&card, false, "CQRX4WinDriverInterface::QRX4Message") + "Failed: NULL pointer"));
    QRX4RegisterRecords list = {{600, 0}};
    // Refuses the message type that ReadRegisters tries first, which forces it onto its fallback.
    SimFaults([](QRX4SimFaults& f) {
        f.refusedTypes[0] = FourCC("regR");
        f.refusedTypeCount = 1;
    });
    ASSERT_TRUE(card.ReadRegisters(list));  // falls back; the refusal is still reported
    EXPECT_TRUE(Logged(Prefix(&card, false, "CQRX4WinDriverInterface::QRX4Message") +
                       "Failed: The request is not supported"));
}

}  // namespace
