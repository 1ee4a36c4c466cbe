/*
 * Runs frame rate numbers 0 to 19 and the largest 32-bit value through the conversion to SDP text,
 * where numbers outside 1 to 14 must give "00".
 */
#include "vyxqrx4/src/st2110/qrx4sdprate.h"

#include <gtest/gtest.h>

namespace {

struct RateCase {
    uint32_t rate;
    const char* want;
};
const RateCase kRates[] = {
    {0, "00"},           {1, "60"},       {2, "60000/1001"},  {3, "30"},  {4, "30000/1001"},
    {5, "25"},           {6, "24"},       {7, "24000/1001"},  {8, "50"},  {9, "48"},
    {10, "48000/1001"},  {11, "120"},     {12, "120000/1001"}, {13, "15"}, {14, "15000/1001"},
    {15, "00"},          {16, "00"},      {17, "00"},         {18, "00"}, {19, "00"},
    {0xFFFFFFFFu, "00"},
};

TEST(SdpRate, EveryFrameRateHasItsText) {
    for (const RateCase& c : kRates) {
        // Names the rate in a failure message, as one loop covers the table.
        SCOPED_TRACE(c.rate);
        EXPECT_EQ(c.want, QRX4FrameRateToSdpRate(QRX4FrameRate(c.rate)));
    }
}

}  // namespace
