#ifndef VYXBASE_SYSTEM_VYXLABELVALUEPAIRS_H
#define VYXBASE_SYSTEM_VYXLABELVALUEPAIRS_H

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

// Ordered (label, value) texts, kept in insertion order.
typedef std::vector<std::pair<std::string, std::string>> VYXLabelValuePairs;

// Two aligned columns: labels with a colon padded to one more than the longest label, the gap
// in spaces, then the value; multi-line values and pieces cut at wrapWidth (0: no wrapping) go
// on indented lines. A later pair with an empty value is a heading: an empty line before it and
// no colon. An empty list gives an empty text. Never fails.
std::string VYXLabelValuePairsToString(const VYXLabelValuePairs& pairs, size_t wrapWidth,
                                       size_t gap);

#endif
