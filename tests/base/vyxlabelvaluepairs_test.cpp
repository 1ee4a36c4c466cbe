/*
 * Compares the text that VYXLabelValuePairsToString makes from label and value pairs with the
 * exact output expected, one table row for each layout rule.
 */
#include "vyxbase/system/vyxlabelvaluepairs.h"

#include <gtest/gtest.h>

namespace {

struct TableCase {
    const char* name;
    VYXLabelValuePairs pairs;
    // Longest piece of a value put on one line: 4 cuts "abcdefghij" into "abcd", "efgh" and "ij".
    // With 0, lines end only at the value's own breaks.
    size_t wrap;
    // Values start at the longest label's length plus 1 for the colon plus this gap: "Long" with
    // gap 3 gives column 8. A heading's label counts towards the longest too.
    size_t gap;
    std::string want;
};

const TableCase kCases[] = {
    {"empty_list", {}, 0, 3, ""},
    {"multi_line_value_indents", {{"A", "1"}, {"Long", "x\ny"}}, 0, 3,
     "A:      1\n"
     "Long:   x\n"
     "        y\n"},
    {"wrap_cuts_pieces", {{"L", "abcdefghij"}}, 4, 3,
     "L:   abcd\n"
     "     efgh\n"
     "     ij\n"},
    {"crlf_and_cr_are_line_breaks", {{"L", "a\r\nb\rc"}}, 0, 3,
     "L:   a\n"
     "     b\n"
     "     c\n"},
    {"trailing_break_adds_indent_line", {{"L", "a\n"}}, 0, 3,
     "L:   a\n"
     "     \n"},
    {"first_empty_value_keeps_colon", {{"Title", ""}, {"B", "2"}}, 0, 1,
     "Title: \n"
     "B:     2\n"},
    {"later_empty_value_is_heading", {{"A", "1"}, {"Head", ""}, {"B", "2"}}, 0, 3,
     "A:      1\n"
     "\n"
     "Head    \n"
     "B:      2\n"},
    {"wrap_leaves_short_value_alone", {{"Key", "ab"}, {"K", "abcdef"}}, 3, 2,
     "Key:  ab\n"
     "K:    abc\n"
     "      def\n"},
    {"wrap_keeps_empty_line", {{"L", "ab\n\ncd"}}, 1, 0,
     "L:a\n"
     "  b\n"
     "  \n"
     "  c\n"
     "  d\n"},
};

class LabelValueTable : public ::testing::TestWithParam<TableCase> {};

TEST_P(LabelValueTable, FormatsColumns)
{
    const TableCase& c = GetParam();
    EXPECT_EQ(c.want, VYXLabelValuePairsToString(c.pairs, c.wrap, c.gap));
}

INSTANTIATE_TEST_SUITE_P(Base, LabelValueTable, ::testing::ValuesIn(kCases),
                         [](const auto& tp) { return std::string(tp.param.name); });

} // namespace
