/*
 * Holds the SMPTE line numbers at which each field starts and ends, and answers from one table
 * indexed by standard. The constructor and GetLastLine both go through the static lookups, so
 * range checks sit there alone. The lookups choose by field number, while GetLastLine takes a
 * position in the frame and translates it first.
 */
#include "vyxqrx4/src/vocab/qrx4smptelinenumber.h"

namespace {

struct LineRow {
    uint32_t first[3][2];  // [VANC mode][field 1, field 2]
    uint32_t last[2];      // field 1, field 2; 0 = no upper bound
};

const LineRow kLineRows[16] = {
    {{{21, 584}, {5, 568}, {4, 567}}, {560, 1123}},   // 1080
    {{{26, 27}, {6, 7}, {6, 7}}, {745, 745}},         // 720
    {{{21, 283}, {10, 272}, {7, 269}}, {263, 525}},   // 525
    {{{23, 336}, {12, 325}, {5, 318}}, {310, 623}},   // 625
    {{{42, 43}, {10, 11}, {8, 9}}, {1121, 1121}},     // 1080p
    {{{211, 1201}, {211, 1201}, {211, 1201}}, {0, 0}},  // 2K
    {{{42, 43}, {10, 11}, {8, 9}}, {1121, 1121}},     // 2Kx1080p
    {{{21, 584}, {5, 568}, {4, 567}}, {0, 0}},        // 2Kx1080i
    {{{42, 43}, {10, 11}, {8, 9}}, {2201, 0}},        // 3840x2160p
    {{{42, 43}, {10, 11}, {8, 9}}, {2201, 0}},        // 4096x2160p
    {{{42, 43}, {10, 11}, {8, 9}}, {2201, 0}},        // 3840HFR
    {{{42, 43}, {10, 11}, {8, 9}}, {2201, 0}},        // 4096HFR
    {{{42, 43}, {10, 11}, {8, 9}}, {4361, 0}},        // 7680
    {{{42, 43}, {10, 11}, {8, 9}}, {4361, 0}},        // 8192
    {{{0, 0}, {0, 0}, {0, 0}}, {0, 0}},               // 3840i
    {{{0, 0}, {0, 0}, {0, 0}}, {0, 0}},               // 4096i
};

}  // namespace

QRX4SmpteLineNumber::QRX4SmpteLineNumber(QRX4Standard std)
    : firstLineField1(FirstLine(std, QRX4_VANCMODE_OFF, false)),
      firstLineField2(FirstLine(std, QRX4_VANCMODE_OFF, true)),
      field1IsFirst(std != QRX4_STANDARD_525),
      standard(std) {}

uint32_t QRX4SmpteLineNumber::GetLastLine(uint32_t field) const {
    if (field > 1)
        return 0;
    // Field 0 is the frame's first field: field 2 for 525.
    const bool wantField2 = (field == 0) != field1IsFirst;
    return LastLine(standard, wantField2);
}

uint32_t QRX4SmpteLineNumber::FirstLine(QRX4Standard std, QRX4VANCMode vanc, bool field2) {
    // The test must come before the indexing, as the table has 16 rows of three VANC columns; the
    // default standard ends here with 0.
    if (std > QRX4_STANDARD_4096i || vanc > QRX4_VANCMODE_TALLER)
        return 0;
    return kLineRows[std].first[vanc][field2 ? 1 : 0];
}

uint32_t QRX4SmpteLineNumber::LastLine(QRX4Standard std, bool field2) {
    if (std > QRX4_STANDARD_4096i)
        return 0;
    return kLineRows[std].last[field2 ? 1 : 0];
}
