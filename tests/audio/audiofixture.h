#ifndef TESTS_AUDIO_AUDIOFIXTURE_H
#define TESTS_AUDIO_AUDIOFIXTURE_H

#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tests/base/debugviewer.h"
#include "tests/driver/simfixture.h"
#include "tests/regapi/regapifixture.h"
#include "vyxbase/vyxdebug.h"
#include "vyxqrx4/src/linux/sim/qrx4simstreaming.h"

typedef QRX4SimStreaming Streams;

// The control code of request n.
inline uint32_t Code(uint32_t n) { return 0x221800 + 4 * n; }

// An IP card with its streaming log lines (severity, text) under one unit,
// and the driver requests it sent since Mark.
class AudioTest : public RegApiTest {
protected:
    void SetUp() override { OpenCard(); }
    void TearDown() override {
        VYXDebug::Close(false);
        RegApiTest::TearDown();
    }
    void OpenCard(uint32_t deviceId = kEvIP) {
        Open(deviceId);
        ASSERT_TRUE(viewer.ok());
        viewer.addClient();
        viewer.setUnit(unit, 1);
        Mark();
    }
    void Mark() {
        RegApiTest::Mark();
        lineMark = viewer.u64(debugview::kMessageCounter);
        requestMark = SimLogCount();
    }
    std::vector<std::string> Lines() const { return viewer.unitLines(lineMark, unit); }
    // " <card, at least 8 upper-case hex digits>::<method>: "
    std::string Prefix(const char* method) const {
        char text[48];
        std::snprintf(text, sizeof text, " %08" PRIX64 "::", uint64_t(reinterpret_cast<uintptr_t>(card.get())));
        return text + std::string(method) + ": ";
    }
    // Requests with control code `code` since Mark, oldest first.
    std::vector<QRX4SimLogEntry> Requests(uint32_t code) const {
        std::vector<QRX4SimLogEntry> out;
        for (const QRX4SimLogEntry& e : SimLog())
            if (e.seq > requestMark && e.code == code)
                out.push_back(e);
        return out;
    }
    static uint32_t At(const QRX4SimLogEntry& e, uint32_t offset) {
        uint32_t v = 0;
        std::memcpy(&v, e.data + offset, 4);
        return v;
    }

    uint32_t unit = VYX_DebugUnit_AutoCirculate;
    debugview::Viewer viewer;
    uint64_t lineMark = 0;
    uint64_t requestMark = 0;
};

#endif
