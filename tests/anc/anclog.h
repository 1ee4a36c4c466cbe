#ifndef TESTS_ANC_ANCLOG_H
#define TESTS_ANC_ANCLOG_H

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/base/debugviewer.h"

// The packet units switched on in a debug block of this test's own, so the
// exact message texts can be read back.
class AncLogTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Texts of the messages reported since SetUp (or the last call), oldest first.
    std::vector<std::string> NewTexts();
    // The one new text that contains needle; fails the test unless exactly one does.
    std::string OnlyTextWith(const std::string& needle);
    // Severity of the newest message with exactly this text; -1 when there is none.
    int SeverityOf(const std::string& text) const;

    debugview::Viewer viewer;
    size_t seen = 0;
};

#endif
