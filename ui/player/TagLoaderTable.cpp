#include "ui/player/TagLoaderTable.h"

#include "ui/player/DefaultTagLoaders.h"
#include "ui/player/FontTagLoader.h"
#include "ui/player/TextTagLoader.h"

namespace Vantorium::Wqo {

TagLoaderTable& TagLoaderTable::GetDefault()
{
    static TagLoaderTable table = [] {
        TagLoaderTable t;
        RegisterDefaultTagLoaders(&t);
        RegisterFontTagLoaders(&t);
        RegisterTextTagLoaders(&t);
        return t;
    }();
    return table;
}

bool TagLoaderTable::Register(uint32_t code, TagLoaderFn loader)
{
    if (code >= kTagCount) return false;
    Loaders[code] = loader;
    return true;
}

TagLoaderFn TagLoaderTable::Get(uint32_t code) const
{
    if (code == kCompactedFontTag) return CompactedFontLoader;
    return code < kTagCount ? Loaders[code] : nullptr;
}

} // namespace Vantorium::Wqo
