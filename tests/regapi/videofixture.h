#ifndef TESTS_REGAPI_VIDEOFIXTURE_H
#define TESTS_REGAPI_VIDEOFIXTURE_H

#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tests/base/debugviewer.h"
#include "tests/regapi/regapifixture.h"
#include "vyxbase/vyxdebug.h"

// A feature card whose list of supported video formats a test may replace.
class FormatCard : public FeatureCard {
public:
    explicit FormatCard(uint16_t index) : FeatureCard(index) {}
    bool listFormats = false;
    std::set<uint32_t> formats;

    std::set<uint32_t> GetSupportedItems(uint32_t kind) override {
        return kind == 6 && listFormats ? formats : FeatureCard::GetSupportedItems(kind);
    }
};

// Register accesses and the card's log lines (severity, text) under the video unit.
class VideoTest : public RegApiTest {
protected:
    void TearDown() override {
        VYXDebug::Close(false);
        RegApiTest::TearDown();
    }
    void OpenModel(uint32_t deviceId, const std::map<uint32_t, bool>& boolFeatures = {},
                   const std::map<uint32_t, uint32_t>& numericFeatures = {}) {
        Open(deviceId);
        card.reset();
        card.reset(new FormatCard(0));
        ASSERT_TRUE(card->IsOpen());
        card->boolFeatures = boolFeatures;
        card->numericFeatures = numericFeatures;
        ASSERT_TRUE(viewer.ok());
        viewer.addClient();
        viewer.setUnit(VYX_DebugUnit_VideoGeneric, 1);
        Mark();
    }
    void Mark() {
        RegApiTest::Mark();
        lineMark = viewer.u64(debugview::kMessageCounter);
    }
    FormatCard& fc() { return static_cast<FormatCard&>(*card); }

    // The card's lines since Mark, each "<severity> <text>".
    std::vector<std::string> Lines() const { return viewer.unitLines(lineMark, VYX_DebugUnit_VideoGeneric); }
    // "0x<card>::<method>: ", as the card's lines begin.
    std::string Prefix(const char* method) const {
        char text[48];
        std::snprintf(text, sizeof text, "0x%016" PRIXPTR "::", reinterpret_cast<uintptr_t>(card.get()));
        return text + std::string(method) + ": ";
    }
    std::string DisplayName() {
        std::string name;
        card->GetDisplayName(name);
        return name;
    }

    debugview::Viewer viewer;
    uint64_t lineMark = 0;
};

// Features of the frame-mode kinds, each case naming its own.
typedef std::map<uint32_t, bool> Features;
inline Features Kinds(const std::vector<uint32_t>& on) {
    Features f = {{1, false}, {6, false}, {7, false}, {34, false}, {79, false}, {82, false}, {87, false}};
    for (uint32_t n : on)
        f[n] = true;
    return f;
}

#endif
