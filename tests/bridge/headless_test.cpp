// The program falls back to the offscreen platform only when nothing says how to show windows.

#include "headless.h"

#include "tests/base/storetestenv.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// In the three variable fields nullptr means unset, while "" means set but empty. platformAfter is
// the value expected once the call returns, with nullptr for still unset.
struct HeadlessCase {
    const char* name;
    const char* display;
    const char* wayland;
    const char* platform;
    bool chooses;
    const char* platformAfter;
};

// An empty DISPLAY counts as no display, and a platform already chosen stays as it is.
const HeadlessCase kCases[] = {
    {"nothing_set", nullptr, nullptr, nullptr, true, "offscreen"},
    {"empty_display", "", nullptr, nullptr, true, "offscreen"},
    {"x_display", ":0", nullptr, nullptr, false, nullptr},
    {"wayland", nullptr, "wayland-0", nullptr, false, nullptr},
    {"platform_chosen", nullptr, nullptr, "xcb", false, "xcb"},
};

class Headless : public ::testing::TestWithParam<HeadlessCase> {};

TEST_P(Headless, ChoosesOffscreenOnlyWithoutADisplay)
{
    const HeadlessCase& c = GetParam();
    // All three variables are fixed by the row, so the desktop or build machine running the test
    // cannot sway the result.
    ScopedEnv display("DISPLAY", c.display);
    ScopedEnv wayland("WAYLAND_DISPLAY", c.wayland);
    ScopedEnv platform("QT_QPA_PLATFORM", c.platform);
    EXPECT_EQ(c.chooses, vyxUseOffscreenWithoutDisplay());
    const char* after = std::getenv("QT_QPA_PLATFORM");
    // A std::string cannot be built from a null pointer, so "(unset)" takes its place.
    EXPECT_EQ(std::string(c.platformAfter ? c.platformAfter : "(unset)"),
              std::string(after ? after : "(unset)"));
}

INSTANTIATE_TEST_SUITE_P(Headless, Headless, ::testing::ValuesIn(kCases),
                         [](const auto& p) { return std::string(p.param.name); });

} // namespace
