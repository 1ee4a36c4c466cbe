#ifndef VYXQRX4_SRC_PLUGINS_PARAMMAP_H
#define VYXQRX4_SRC_PLUGINS_PARAMMAP_H

#include <iosfwd>
#include <map>
#include <set>
#include <string>

// Text keys to text values in byte order, as the remote-access code passes
// them around. Insert and Deserialize never store an empty key, nor a key or
// value holding a tab or a line feed (they would break the text form).
class ParamMap : public std::map<std::string, std::string> {
public:
    // False, changing nothing, for a key or value the text form cannot hold.
    bool Insert(const std::string& key, const std::string& value);
    // Empty when the key is absent (HasKey tells that from an empty value).
    std::string GetValue(const std::string& key) const;
    bool HasKey(const std::string& key) const;
    std::set<std::string> Keys() const;
    // Adds the other map's entries whose keys are new here; returns how many.
    size_t AddFrom(const ParamMap& other);
    // Replaces the content by "key<TAB>value" lines; true only when the map
    // ends up non-empty and every line was good. Good lines stay either way.
    bool Deserialize(const std::string& text);
    // Compact: "Host=box Name='two words'"; table: a rule line, then
    // right-aligned keys, " : " and the values.
    std::ostream& Print(std::ostream& stream, bool compact = true) const;
};

std::ostream& operator<<(std::ostream& stream, const ParamMap& map);

#endif
