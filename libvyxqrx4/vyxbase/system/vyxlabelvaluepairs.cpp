/*
 * Formats the pairs in two passes: the first finds the longest label, which fixes column width and
 * indent, the second writes the text. A value without line breaks or wrapping is written directly.
 * Others are split at breaks, then cut to width, and only the first piece carries the label.
 */
#include "vyxbase/system/vyxlabelvaluepairs.h"

#include "vyxbase/vyxstringutils.h"

#include <algorithm>
#include <sstream>

std::string VYXLabelValuePairsToString(const VYXLabelValuePairs& pairs, size_t wrapWidth,
                                       size_t gap)
{
    size_t longest = 0;
    for (const auto& pair : pairs)
        longest = std::max(longest, pair.first.size());
    const size_t columnWidth = longest + 1; // room for the colon
    const std::string gapText(gap, ' ');
    // Puts later pieces under the first: a longest label of 5 and a gap of 3 give 9 spaces.
    const std::string indent(gap + longest + 1, ' ');

    std::ostringstream out;
    bool first = true;
    for (const auto& pair : pairs) {
        const std::string& value = pair.second;
        const bool hasBreak = !value.empty() && value.find_first_of("\r\n") != std::string::npos;
        std::string label = pair.first;
        if (value.empty() && !first)
            out << '\n'; // a heading: an empty line before it, no colon
        else
            label += ':';
        first = false;
        if (label.size() < columnWidth)
            label.append(columnWidth - label.size(), ' ');

        if (!hasBreak && wrapWidth == 0) {
            out << label << gapText << value << '\n';
            continue;
        }

        std::vector<std::string> lines;
        if (!hasBreak) {
            lines.push_back(value);
        } else {
            std::string joined = value;
            // The two-character break must go first, or its \r would become a second line break.
            VYXReplaceAll(joined, "\r\n", "\n");
            VYXReplaceAll(joined, "\r", "\n");
            VYXSplitByChar(joined, '\n', lines);
        }

        std::vector<std::string> pieces;
        for (const std::string& line : lines) {
            // The cutting loop yields nothing for an empty line, so without this a blank line or a
            // heading's label would vanish.
            if (wrapWidth == 0 || line.empty()) {
                pieces.push_back(line);
                continue;
            }
            // Widths count bytes: "ABCDEFG" at 3 gives ABC, DEF, G.
            for (size_t at = 0; at < line.size(); at += wrapWidth)
                pieces.push_back(line.substr(at, wrapWidth));
        }

        for (size_t i = 0; i < pieces.size(); ++i) {
            if (i == 0)
                out << label << gapText << pieces[i] << '\n';
            else
                out << indent << pieces[i] << '\n';
        }
    }
    return out.str();
}
