#ifndef TESTS_ROUTING_ROUTINGFIXTURE_H
#define TESTS_ROUTING_ROUTINGFIXTURE_H

#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "tests/base/debugviewer.h"
#include "tests/regapi/regapifixture.h"
#include "vyxbase/vyxdebug.h"
#include "vyxqrx4/src/routing/qrx4routeset.h"

// A route set that keeps its calls in order.
class RecordingRouteSet : public CQRX4RouteSet {
public:
    std::vector<std::pair<int32_t, uint32_t>> connections;
    int resets = 0;
    bool writesOk = true;
    QRX4RegisterRecordList writes;

    void AddConnection(QRX4InputCrosspointID input, QRX4OutputCrosspointID output) override {
        connections.emplace_back(input, output);
    }
    void Reset() override {
        ++resets;
        connections.clear();
    }
    bool GetRegisterWrites(QRX4RegisterRecordList& outWrites) const override {
        outWrites = writes;
        return writesOk;
    }
    std::ostream& Print(std::ostream& stream, bool compact) const override {
        stream << (compact ? "c" : "f") << "[";
        for (const auto& c : connections)
            stream << c.first << "<-" << c.second << ";";
        return stream << "]";
    }
};

// The IP card, whose widgets include the frame stores, the first two CSCs and
// LUTs and the 3G SDI inputs and outputs, but no plain SDI input, HDMI input
// or HDMI output. The routing unit's lines are read back from the debug log.
class RoutingCardTest : public RegApiTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(viewer.ok());
        viewer.addClient();
        Open(kEvIP);
        // Lines of earlier tests in this process are not this test's.
        linesBefore = viewer.texts().size();
    }
    void TearDown() override {
        VYXDebug::Close(false);
        RegApiTest::TearDown();
    }
    // Unit on: Connect and Disconnect read the lane before writing, to log the change.
    void LogOn() { viewer.setUnit(VYX_DebugUnit_RoutingGeneric, 1); }
    void Poke(uint32_t reg, uint32_t value) {
        QRX4SimDriver::Instance().WithCard(0, [&](QRX4SimCard& c) { c.Poke(reg, value); });
    }
    uint32_t Peek(uint32_t reg) {
        uint32_t value = 0;
        QRX4SimDriver::Instance().WithCard(0, [&](QRX4SimCard& c) { value = c.Peek(reg); });
        return value;
    }
    // The card has the route ROM (register 67 bit 0).
    void WithRouteROM() { Poke(67, 1); }
    // "0x<card>::<method>: <display name>", the start of every routing line.
    std::string Prefix(const char* method) {
        char text[48];
        std::snprintf(text, sizeof text, "0x%016llx::", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(card.get())));
        std::string name;
        card->GetDisplayName(name);
        return text + std::string(method) + ": " + name;
    }
    // The routing lines of one operation in this test.
    std::vector<std::string> Lines(const char* method) {
        const std::string start = Prefix(method);
        std::vector<std::string> out;
        const std::vector<std::string> texts = viewer.texts();
        for (size_t i = linesBefore; i < texts.size(); ++i)
            if (texts[i].compare(0, start.size(), start) == 0)
                out.push_back(texts[i].substr(start.size()));
        return out;
    }

    debugview::Viewer viewer;
    size_t linesBefore = 0;
};

#endif
