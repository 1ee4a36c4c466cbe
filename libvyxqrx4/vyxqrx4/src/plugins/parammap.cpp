/*
 * Keeps the string map fit for its text form of one tab-separated pair per line, and prints it.
 * Insert guards what goes in and Deserialize rebuilds a map from such text. The class derives
 * publicly from std::map, so the map's own operations remain reachable and bypass Insert's check.
 */
#include "vyxqrx4/src/plugins/parammap.h"

#include <algorithm>
#include <iomanip>
#include <ostream>

#include "vyxbase/vyxstringutils.h"

namespace {
bool Storable(const std::string& text) { return text.find_first_of("\t\n") == std::string::npos; }
}  // namespace

// An existing key gets the new value, and that also returns true.
bool ParamMap::Insert(const std::string& key, const std::string& value) {
    if (key.empty() || !Storable(key) || !Storable(value))
        return false;
    (*this)[key] = value;
    return true;
}

std::string ParamMap::GetValue(const std::string& key) const {
    const_iterator it = find(key);
    return it == end() ? std::string() : it->second;
}

bool ParamMap::HasKey(const std::string& key) const { return find(key) != end(); }

std::set<std::string> ParamMap::Keys() const {
    std::set<std::string> keys;
    for (const auto& entry : *this)
        keys.insert(entry.first);
    return keys;
}

size_t ParamMap::AddFrom(const ParamMap& other) {
    size_t added = 0;
    // This is std::map's insert, not Insert: it leaves an existing key's value alone and reports
    // through "second" whether the entry was new.
    for (const auto& entry : other)
        if (insert(entry).second)
            ++added;
    return added;
}

bool ParamMap::Deserialize(const std::string& text) {
    clear();
    bool good = true;
    for (const std::string& line : VYXSplitString(text, "\n")) {
        const std::vector<std::string> pieces = VYXSplitString(line, "\t");
        if (pieces.size() != 2 || pieces[0].empty()) {
            good = false;
            // A bad line is skipped and the reading goes on; a repeated key keeps its last value.
            continue;
        }
        (*this)[pieces[0]] = pieces[1];
    }
    return good && !empty();
}

std::ostream& ParamMap::Print(std::ostream& stream, bool compact) const {
    if (compact) {
        bool first = true;
        for (const auto& entry : *this) {
            stream << (first ? "" : " ") << entry.first << "=";
            first = false;
            // Quotes mark values with spaces, because a space also separates the entries.
            if (entry.second.find(' ') != std::string::npos)
                stream << "'" << entry.second << "'";
            else
                stream << entry.second;
        }
        return stream;
    }
    if (empty())
        return stream << "0 entries";
    size_t keyWidth = 0, valueWidth = 0;
    for (const auto& entry : *this) {
        keyWidth = std::max(keyWidth, entry.first.size());
        valueWidth = std::max(valueWidth, entry.second.size());
    }
    // The three spaces stand over the " : " of the rows.
    stream << std::string(keyWidth, '-') << "   " << std::string(valueWidth, '-') << '\n';
    bool first = true;
    for (const auto& entry : *this) {
        if (!first)
            stream << '\n';
        first = false;
        // setw holds for one output only, so it is set again in each row.
        stream << std::setw(int(keyWidth)) << entry.first << " : " << entry.second;
    }
    return stream;
}

std::ostream& operator<<(std::ostream& stream, const ParamMap& map) { return map.Print(stream, true); }
