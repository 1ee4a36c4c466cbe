/*
 * Pins the conversion of status codes to text: each code has an identifier form and a short
 * readable form, chosen by a flag, and any other number gives one fixed text. One table drives the
 * check of valid codes in both forms, and a list of numbers outside it covers the rest.
 */
#include "vyxbase/vyxstatus.h"

#include <gtest/gtest.h>

namespace {

struct StatusCase {
    // A plain number and not the enumerator, so that renumbering the enumeration fails the test
    // instead of passing along with it.
    int32_t code;
    const char* name;
    const char* text;
};

// The codes form two bands, 1 down to -21 and -100 down to -110, with nothing assigned between. A
// new status needs a row here, and must leave the list of bad values below if it is in it.
const StatusCase kStatusCases[] = {
    {0, "VYX_STATUS_SUCCESS", "Success"},
    {1, "VYX_STATUS_TRUE", "True"},
    {-1, "VYX_STATUS_FAIL", "Failed"},
    {-2, "VYX_STATUS_UNKNOWN", "Unknown Error"},
    {-3, "VYX_STATUS_TIMEOUT", "Timed Out"},
    {-4, "VYX_STATUS_RANGE", "Out Of Range"},
    {-5, "VYX_STATUS_INITIALIZE", "Initialize"},
    {-6, "VYX_STATUS_NULL", "Null"},
    {-7, "VYX_STATUS_OPEN", "Not Open"},
    {-8, "VYX_STATUS_IO", "I/O Error"},
    {-9, "VYX_STATUS_DISABLED", "Disabled"},
    {-10, "VYX_STATUS_BUSY", "Busy"},
    {-11, "VYX_STATUS_BAD_PARAM", "Bad Param"},
    {-12, "VYX_STATUS_FEATURE", "Feature"},
    {-13, "VYX_STATUS_UNSUPPORTED", "Unsupported"},
    {-14, "VYX_STATUS_READONLY", "Read-Only"},
    {-15, "VYX_STATUS_WRITEONLY", "Write-Only"},
    {-16, "VYX_STATUS_MEMORY", "Out Of Memory"},
    {-17, "VYX_STATUS_ALIGN", "Misaligned"},
    {-18, "VYX_STATUS_FLUSH", "Flush"},
    {-19, "VYX_STATUS_NOINPUT", "No Input"},
    {-20, "VYX_STATUS_SURPRISE_REMOVAL", "Surprise Removal"},
    {-21, "VYX_STATUS_NOT_FOUND", "Not Found"},
    {-100, "VYX_STATUS_NOBUFFER", "No Buffer"},
    {-101, "VYX_STATUS_INVALID_TIME", "Invalid Time"},
    {-102, "VYX_STATUS_NOSTREAM", "No Stream"},
    {-103, "VYX_STATUS_TIMEEXPIRED", "Time Expired"},
    {-104, "VYX_STATUS_BADBUFFERCOUNT", "Bad Buffer Count"},
    {-105, "VYX_STATUS_BADBUFFERSIZE", "Bad Buffer Size"},
    {-106, "VYX_STATUS_STREAMCONFLICT", "Stream Conflict"},
    {-107, "VYX_STATUS_NOTINITIALIZED", "Uninitialized"},
    {-108, "VYX_STATUS_STREAMRUNNING", "Stream Running"},
    {-109, "VYX_STATUS_REBOOT", "Reboot"},
    {-110, "VYX_STATUS_POWER_CYCLE", "Power Cycle"},
};

TEST(VYXStatusToString, EveryCodeHasItsNameAndShortText)
{
    for (const StatusCase& c : kStatusCases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(c.name, VYXStatusToString(static_cast<VYXStatus>(c.code), false));
        EXPECT_EQ(c.text, VYXStatusToString(static_cast<VYXStatus>(c.code), true));
    }
}

TEST(VYXStatusToString, NameIsTheDefaultForm)
{
    // Leaves out the flag, so the result must equal the form requested with false.
    EXPECT_EQ("VYX_STATUS_OPEN", VYXStatusToString(VYX_STATUS_OPEN));
}

TEST(VYXStatusToString, ValuesWithoutACodeAreBadInBothForms)
{
    // The gap between the bands, both band edges from outside, and far away.
    const int32_t kBad[] = {2, -22, -50, -99, -111, 100, INT32_MIN, INT32_MAX};
    // INT32_MIN is worth keeping: a lookup that negates the code to get an index would overflow,
    // since 2147483648 does not fit in 32 signed bits. The values 2 and -22 lie one step outside
    // the first band, -99 and -111 one step outside the second.
    for (int32_t code : kBad) {
        SCOPED_TRACE(code);
        EXPECT_EQ("<bad VYXStatus>", VYXStatusToString(static_cast<VYXStatus>(code), false));
        EXPECT_EQ("<bad VYXStatus>", VYXStatusToString(static_cast<VYXStatus>(code), true));
    }
}

}  // namespace
