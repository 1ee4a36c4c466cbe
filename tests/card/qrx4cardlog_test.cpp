// The card's register-API diagnostics as a viewer reads them from the shared
// debug log.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tests/base/debugviewer.h"
#include "tests/card/cardfixture.h"
#include "vyxbase/vyxdebug.h"

namespace {

class CardLog : public OpenCardTest {
protected:
    // The viewer has to be attached and the unit switched on before the card opens and the test
    // writes, or the messages would not be in the log it reads.
    void SetUp() override {
        ASSERT_TRUE(viewer.ok());
        viewer.addClient();
        viewer.setUnit(VYX_DebugUnit_VideoGeneric, 1);
        OpenCardTest::SetUp();
    }
    void TearDown() override {
        // The debug log is closed first, while the viewer still exists.
        VYXDebug::Close(false);
        OpenCardTest::TearDown();
    }
    debugview::Viewer viewer;
};

TEST_F(CardLog, FailedListWriteIsLoggedOnceWithItsFailedRecord) {
    // With the list record refused and just register 701 failing, one of the two records fails,
    // hence numFailures=1.
    RefuseRecord("regW");
    FailWrites(701);
    ASSERT_FALSE(card->WriteRegisters({QRX4RegisterRecord(700, 1), QRX4RegisterRecord(701, 2)}));
    char prefix[48];
    // Lines begin with the object's address as 16 upper-case hex digits, so messages from another
    // card object are not counted.
    std::snprintf(prefix, sizeof prefix, "0x%016llX::", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(card.get())));
    const std::string start = std::string(prefix) + "CQRX4Card::WriteRegisters: Failed: setRegsParams: ";
    int lines = 0;
    for (const std::string& t : viewer.texts()) {
        if (t.compare(0, start.size(), start) != 0)
            continue;
        ++lines;
        EXPECT_NE(std::string::npos, t.find("numFailures=1")) << t;
        EXPECT_NE(std::string::npos, t.find("Failure 0:\t")) << t;
    }
    EXPECT_EQ(1, lines);
}

TEST_F(CardLog, ListWriteWithoutFailuresLogsNothing) {
    ASSERT_TRUE(card->WriteRegisters({QRX4RegisterRecord(700, 1)}));
    // Looks through all texts, since a success must not leave a line under any prefix.
    for (const std::string& t : viewer.texts())
        EXPECT_EQ(std::string::npos, t.find("setRegsParams")) << t;
}

}  // namespace
