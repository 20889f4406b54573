// TagLoaderTable: the process-wide table from tag code to tag loader. It has 92 entries; codes
// from 92 up are refused at registration. The middleware's own compacted-font tag (1005) lies
// outside the table and has a dispatch of its own. Tags without a loader are skipped by length.
#pragma once

#include <cstdint>

namespace Vantorium::Wqo {

class LoadProcess;
struct TagInfo;

using TagLoaderFn = void (*)(LoadProcess* process, const TagInfo& tag);

class TagLoaderTable {
public:
    static constexpr uint32_t kTagCount = 92;
    static constexpr uint32_t kCompactedFontTag = 1005;

    // The table with the loaders this player reads movies with.
    static TagLoaderTable& GetDefault();

    // False for codes of 92 and above.
    bool Register(uint32_t code, TagLoaderFn loader);
    void SetCompactedFontLoader(TagLoaderFn loader) { CompactedFontLoader = loader; }
    // The loader of a code (the compacted-font loader for 1005), or null.
    TagLoaderFn Get(uint32_t code) const;

private:
    TagLoaderFn Loaders[kTagCount] = {};
    TagLoaderFn CompactedFontLoader = nullptr;
};

} // namespace Vantorium::Wqo
