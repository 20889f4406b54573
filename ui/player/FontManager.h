// FontManager: the fonts of one bound movie definition for its text. A request (name, style) is
// searched in the manager's handle cache, then in the definition's fonts (its own, its imports
// and exports, the movies it imports from), then in the fonts registered with its movie; a bold or italic request that only a regular font
// answers gets that font with the style faked, and a device-font request nobody answers is
// searched again without the device bit. The movie's font map, font library and font provider,
// when it has them, come after the definition. Found handles are cached by name (any letter case) and
// style until they go, the cache is cleaned or the manager goes. With a search log nothing is
// cached and each step writes a line.
#pragma once

#include "ui/kernel/ArrayData.h"
#include "ui/kernel/HashSet.h"
#include "ui/player/FontHandle.h"
#include "ui/render/text/FontManagerBase.h"

#include <cstdint>

namespace Vantorium::Wqo {

class FontManagerStates;
class MovieImpl;
class FontResource;
class ResourceWeakLib;
struct ResourceSearchInfo;

class FontManager : public Render::Text::FontManagerBase {
public:
    using FontSearchInfo = Render::Text::FontSearchInfo;

    // states: the movie's font library, font map and font provider (any may be missing); lib:
    // where system fonts are shared.
    explicit FontManager(MovieDefImpl* movieDef, FontManagerStates* states = nullptr, ResourceWeakLib* lib = nullptr);
    // The manager a movie keeps for one bound definition: the movie's registered fonts are
    // searched after the definition's.
    FontManager(MovieImpl* movie, MovieDefImpl* movieDef, FontManagerStates* states);
    ~FontManager() override;

    Render::Text::FontHandle* CreateFontHandle(const char* name, uint32_t flags, bool nameList,
                                               FontSearchInfo* log) override;
    Render::Text::FontHandle* GetEmptyFont() override;
    void CleanCache() override;
    // Handles whose font came from the given definition leave the cache.
    void DropMovieDefHandles(MovieDefImpl* def);
    void DropHandlesOfMovieDef(MovieDefImpl* def) { DropMovieDefHandles(def); }
    MovieImpl* GetMovie() const { return pMovie; }
    MovieDefImpl* GetMovieDef() const { return pMovieDef; }

    size_t GetCacheSize() const { return Cache.GetSize(); }

    // The text of request flags in log lines: "", "[Bold]", ..., "[Bold,Italic,Device]".
    static const char* FlagsText(uint32_t flags);

private:
    friend class FontHandle;
    struct Entry {
        FontHandle* pHandle;
        uint8_t Mark;
    };
    struct Request {
        const char* Name;
        size_t Size;
        uint32_t Flags;
    };
    struct Identity {
        FontHandle* pHandle;
    };
    struct EntryHash {
        uint64_t operator()(const Entry& e) const;
        uint64_t operator()(const Request& r) const;
        uint64_t operator()(const Identity& i) const;
    };
    friend bool operator==(const Entry& e, const Request& r);
    friend bool operator==(const Entry& e, const Identity& i) { return e.pHandle == i.pHandle; }
    friend bool operator==(const Entry& a, const Entry& b);

    FontHandle* FindOrCreateHandle(const char* name, uint32_t flags, FontSearchInfo* log);
    FontHandle* SearchFontSources(const char* name, uint32_t flags, Ptr<FontResource>* faux, FontSearchInfo* log);
    Entry* FindCached(const char* name, uint32_t flags) const;
    void AddToCache(FontHandle* h);
    void RemoveFromCache(FontHandle* h);
    void Detach(Entry* e);
    void Print(FontSearchInfo* log, const char* line) const;
    void PrintResourceLines(FontSearchInfo* log, const char* name, uint32_t flags, const ResourceSearchInfo& info) const;

    HashSet<Entry, EntryHash> Cache;
    MovieDefImpl* pMovieDef;
    MovieImpl* pMovie = nullptr; // the movie keeps its managers: not counted
    ResourceWeakLib* pResourceLib;
    Ptr<FontManagerStates> pStates;
    Ptr<FontHandle> pEmptyFont;
    // System font resources the manager's handles use; kept so later requests share them.
    ArrayData<Ptr<Resource>> KeptResources;
};

} // namespace Vantorium::Wqo
