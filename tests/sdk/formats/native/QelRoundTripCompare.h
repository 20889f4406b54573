// Round-trip comparison for the native writers' tests: a scene's snapshot split by object, and
// the parts of an object's description a file version does not give back left out through a
// table of (class, property or content line, reason) rows.
#pragma once

#include <cstring>
#include <map>
#include <string>

namespace QelRoundTrip {

// A snapshot's objects by their first line (name and class).
inline std::map<std::string, std::string> ByObject(const std::string& snapshot)
{
    std::map<std::string, std::string> objects;
    std::string key;
    size_t start = 0;
    while (start < snapshot.size()) {
        const size_t end = snapshot.find('\n', start);
        const std::string line = snapshot.substr(start, end - start);
        start = end == std::string::npos ? snapshot.size() : end + 1;
        if (line.rfind("  ", 0) != 0) key = line.substr(0, line.find(" flags"));
        objects[key] += line + "\n";
    }
    return objects;
}

// What a file version does not give back: whole objects (property null) or single property lines
// of the objects of a runtime class, and why.
// A row's property kContent stands for all the class's own content lines (geometry, weights...).
// Rows are matched to it by text: copies of one string literal need not share an address (gcc
// gives each translation unit its own), so comparing the pointers misses rows of other files.
inline constexpr const char* kContent = "(content)";
struct Unheld {
    const char* object;   // the runtime class
    const char* property; // a property or content line of it, or a connection ("<o " and the source), or
                          // kContent; null for the whole object
    const char* reason;
    const char* when = nullptr; // the row holds only for objects whose read-back text has this
};

// A table of rows.
struct UnheldTable {
    const Unheld* rows;
    size_t count;
    const Unheld* begin() const { return rows; }
    const Unheld* end() const { return rows + count; }
};

// Whether the table leaves out a content line of an object: all of its class's content, or the
// lines starting with the row's word.
inline bool ContentUnheld(const UnheldTable& table, const std::string& object, const std::string& line)
{
    for (const Unheld& row : table) {
        if (!row.property || object.rfind(std::string(row.object) + ":", 0) != 0) continue;
        if (std::strcmp(row.property, kContent) == 0 || line.rfind(std::string("  ") + row.property + " ", 0) == 0) return true;
    }
    return false;
}

// How much of an object's description a round trip compares: property values and flags; those and
// the class's own content (geometry, layer elements, weights, poses, entries...); or everything,
// connections included.
enum class Depth { Values, Content, Everything };

// The property lines of an object's snapshot text (values and flags, without their connections),
// less those the table leaves out; empty when the whole object is left out. With Content the
// class's content lines are kept too; with Everything all other lines (connections as well).
inline std::string Held(const UnheldTable& table, const std::string& object, const std::string& text, Depth depth,
                        const std::string& read)
{
    const bool everything = depth == Depth::Everything;
    // Links the table leaves out go from the object's first property line (its connections).
    auto unlinked = [&](std::string line) {
        for (const Unheld& row : table) {
            if (!row.property || std::strncmp(row.property, "<o ", 3) != 0) continue;
            if (object.rfind(std::string(row.object) + ":", 0) != 0) continue;
            const std::string link = std::string(" ") + row.property;
            for (size_t at = line.find(link); at != std::string::npos; at = line.find(link, at)) {
                const size_t next = at + link.size();
                if (next == line.size() || line[next] == ' ') line.erase(at, link.size());
                else at = next;
            }
        }
        return line;
    };
    std::string kept;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find('\n', start);
        std::string line = text.substr(start, end - start);
        start = end == std::string::npos ? text.size() : end + 1;
        const size_t equals = line.find(" = ");
        if (line.rfind("  ", 0) != 0 || equals == std::string::npos || line.rfind(" f", equals) == std::string::npos) {
            const bool content = line.rfind("  ", 0) == 0 && line.rfind("  root", 0) != 0;
            if (content && ContentUnheld(table, object, line)) continue;
            if (everything || (depth == Depth::Content && content)) kept += unlinked(line) + "\n";
            continue;
        }
        if (!everything)
            for (const char* link : {" <o ", " >o ", " <p ", " >p "})
                if (const size_t at = line.find(link, equals); at != std::string::npos) line.resize(at);
        bool drop = false;
        for (const Unheld& row : table) {
            if (object.rfind(std::string(row.object) + ":", 0) != 0) continue;
            if (!row.property) return "";
            if (row.when && read.find(row.when) == std::string::npos) continue;
            drop = drop || line.rfind(std::string("  ") + row.property + " ", 0) == 0;
        }
        if (!drop) kept += line + "\n";
    }
    return kept.empty() ? "(no properties)\n" : kept;
}

inline bool WholeObjectUnheld(const UnheldTable& table, const std::string& object)
{
    for (const Unheld& row : table)
        if (!row.property && object.rfind(std::string(row.object) + ":", 0) == 0) return true;
    return false;
}

} // namespace QelRoundTrip
