#ifndef TESTS_REMOTE_REMOTELOGTEST_H
#define TESTS_REMOTE_REMOTELOGTEST_H

#include "tests/base/debugviewer.h"
#include "tests/remote/pluginsigning.h"
#include "vyxbase/vyxdebug.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

// A test that reads what the plug-in code logged while it ran. With
// needsSigning the test skips when no signed plug-ins can be made, and the
// library reads the process's default trust folder.
class RemoteLogTest : public ::testing::Test {
protected:
    explicit RemoteLogTest(bool needsSigning = false) : mNeedsSigning(needsSigning) {}
    void SetUp() override {
        if (mNeedsSigning) {
            const std::string why = pluginsigning::Unavailable();
            if (!why.empty())
                GTEST_SKIP() << why;
            pluginsigning::UseDefaultTrust();
        }
        ASSERT_TRUE(viewer.ok());
        viewer.addClient();
        viewer.setUnit(VYX_DebugUnit_Plugins, 1);
        viewer.setUnit(VYX_DebugUnit_RPCClient, 1);
        restartLog();
    }
    void TearDown() override {
        if (mNeedsSigning && pluginsigning::Unavailable().empty())
            pluginsigning::UseDefaultTrust();
    }

    void restartLog() { mark = viewer.texts().size(); }
    // Messages logged since the test began (or restartLog), oldest first.
    std::vector<std::string> logged() const {
        const std::vector<std::string> all = viewer.texts();
        return std::vector<std::string>(all.begin() + long(std::min(mark, all.size())), all.end());
    }
    int loggedCount(const std::string& text) const {
        const std::vector<std::string> texts = logged();
        return int(std::count(texts.begin(), texts.end(), text));
    }
    int loggedStarting(const std::string& head) const {
        int n = 0;
        for (const std::string& text : logged())
            n += text.compare(0, head.size(), head) == 0;
        return n;
    }

    debugview::Viewer viewer;
    size_t mark = 0;

private:
    bool mNeedsSigning;
};

#endif
