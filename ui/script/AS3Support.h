// AS3Support: the player state (type 36) that joins the script VM to the player. Made once by the
// host and set on the loader: it installs the loaders of the SymbolClass (76) and DoABC (82, and
// its first form 72) tags in the process-wide tag-loader table (they stay there), and it makes
// each movie of a script-version-3 definition on a heap of its own, with its script root.
#pragma once

#include "ui/player/ScriptSupport.h"
#include "ui/script/MovieHeapContext.h"

#include <cstdint>

namespace Vantorium::Wqo {

class DisplayListTagData;
class LoadProcess;
class MovieDefImpl;
class MovieImpl;
class TagLoaderTable;
struct TagInfo;

class AS3Support : public ScriptSupport {
public:
    // Registers the two tag loaders in the table (the default table when null).
    explicit AS3Support(TagLoaderTable* table = nullptr);

    MovieImpl* CreateMovieInstance(MovieDefImpl* def, const MovieMemoryParams& params, const char* heapName) override;
    // The script heap's parameters of a movie's memory parameters (all ones: the default).
    static MovieHeapContext::HeapParams HeapParamsOf(const MovieMemoryParams& params);
    // The movie of a definition with its script root; null without memory.
    MovieImpl* CreateMovie(MovieHeapContext* context, MovieDefImpl* def);
    MovieHeapContext* CreateMovieHeap(const char* heapName, const MovieHeapContext::HeapParams& params, bool debugHeap);
    // Every movie root keeps this answer.
    uint8_t GetVersion() const { return 2; }

    // Place and remove tag objects in the load data's memory, for a loader that keeps tag objects
    // (this player's frames keep positions instead). A PlaceObject2 tag is made whatever the file
    // version; the place tags have room for their data bytes, the remove tags for their fixed
    // fields. Null without memory.
    DisplayListTagData* AllocPlaceObject2Tag(LoadProcess* p, uint32_t dataLength, uint32_t fileVersion);
    DisplayListTagData* AllocPlaceObject3Tag(LoadProcess* p, uint32_t dataLength);
    DisplayListTagData* AllocRemoveObjectTag(LoadProcess* p);
    DisplayListTagData* AllocRemoveObject2Tag(LoadProcess* p);

    // The parameters movies get (the host may change them before it makes movies).
    MovieHeapContext::HeapParams HeapParameters;
    // The script time limit of each movie made from now on (ScriptMovieRoot::SetScriptTimeLimit):
    // one run of its scripts from the player ends with ScriptTimeoutError 1502 past it.
    double ScriptTimeLimit = 15.0;

    static void SymbolClassLoader(LoadProcess* p, const TagInfo& tag);
    static void DoABCLoader(LoadProcess* p, const TagInfo& tag);
    static void PlainDoABCLoader(LoadProcess* p, const TagInfo& tag);
};

} // namespace Vantorium::Wqo
