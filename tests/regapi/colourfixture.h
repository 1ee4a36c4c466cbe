#ifndef TESTS_REGAPI_COLOURFIXTURE_H
#define TESTS_REGAPI_COLOURFIXTURE_H

#include <cinttypes>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/base/debugviewer.h"
#include "tests/regapi/regapifixture.h"
#include "vyxbase/vyxdebug.h"

// The writes of a log, in order.
inline std::vector<std::string> WritesOf(const std::vector<std::string>& log) {
    std::vector<std::string> out;
    for (const std::string& a : log)
        if (!a.empty() && a[0] == 'W')
            out.push_back(a);
    return out;
}

// An EvIP card whose diagnostics a viewer reads from the shared debug log.
class LoggedRegApiTest : public RegApiTest {
protected:
    void OpenLogged(uint32_t unit) {
        ASSERT_TRUE(viewer.ok());
        viewer.addClient();
        viewer.setUnit(unit, 1);
        Open(kEvIP);
    }
    void TearDown() override {
        VYXDebug::Close(false);
        RegApiTest::TearDown();
    }
    // "0x<card>::<method>: ", as every card diagnostic starts.
    std::string Prefix(const char* method) const {
        char text[48];
        std::snprintf(text, sizeof text, "0x%016" PRIXPTR "::", reinterpret_cast<uintptr_t>(card.get()));
        return std::string(text) + method + ": ";
    }
    std::string DisplayName() const {
        std::string name;
        card->GetDisplayName(name);
        return name;
    }
    debugview::Viewer viewer;
};

#endif
