#include "ui/render/core/FontMap.h"

#include "ui/kernel/StringHash.h"

namespace Vantorium::Render {

bool FontMap::Entry::operator==(const Entry& o) const
{
    return Key.GetSize() == o.Key.GetSize() &&
           String::CompareNoCase(Key.ToCStr(), Key.GetSize(), o.Key.ToCStr()) == 0;
}

uint64_t FontMap::HashName(const String& name) { return String::HashNoCase(name.ToCStr(), name.GetSize(), 5381); }

uint64_t FontMap::EntryHash::operator()(const Entry& e) const { return HashName(e.Key); }

bool FontMap::MapFont(const char* sourceName, const char* targetName, float scaleFactor, uint32_t flags)
{
    Entry e;
    e.Key = sourceName ? sourceName : "";
    e.Value.TargetName = targetName ? targetName : "";
    e.Value.ScaleFactor = scaleFactor;
    e.Value.Flags = flags;
    return Table.Set(e);
}

bool FontMap::GetFontMapping(Mapping* out, const char* fontName) const
{
    if (!Table.GetEntries()) return false;
    int64_t index;
    {
        const String name(fontName ? fontName : "");
        index = StringHashFindNoCase(Table, name, HashName(name) & Table.GetSizeMask());
    }
    if (index < 0) return false;
    *out = Table.GetEntries()[index].Value.Value;
    return true;
}

} // namespace Vantorium::Render
