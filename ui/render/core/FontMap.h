// FontMap: redirects a font name used by a movie to another font, with a scale factor and style
// flags. The font manager fills it; lookups ignore ASCII case. Flags 16 keep the requested style
// flags; any other value v gives (requested & ~3) | (v & ~12).
#pragma once

#include "ui/kernel/HashSet.h"
#include "ui/kernel/String.h"

#include <cstdint>

namespace Vantorium::Render {

class FontMap {
public:
    enum : uint32_t { Flags_KeepStyle = 16 };

    struct Mapping {
        String TargetName;
        float ScaleFactor = 1.0f;
        uint32_t Flags = Flags_KeepStyle;
    };

    struct Entry {
        String Key; // the source font name
        Mapping Value;
        bool operator==(const Entry& o) const;
    };

    struct EntryHash {
        uint64_t operator()(const Entry& e) const;
    };

    // Adds or replaces the mapping of a source name (case-blind); false when no table could be had.
    bool MapFont(const char* sourceName, const char* targetName, float scaleFactor = 1.0f,
                 uint32_t flags = Flags_KeepStyle);
    // Fills *out and returns true when the name is mapped; otherwise false, *out unchanged.
    bool GetFontMapping(Mapping* out, const char* fontName) const;

    static uint64_t HashName(const String& name);

private:
    HashSet<Entry, EntryHash> Table;
};

} // namespace Vantorium::Render
