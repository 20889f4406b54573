// AS3Support: the player state (type 36) that joins the script VM to the player. Made once by the
// host and set on the loader: it installs the loaders of the SymbolClass (76) and DoABC (82)
// tags in the process-wide tag-loader table (they stay there), and it makes each movie of a
// script-version-3 definition on a heap of its own, with its script root.
#pragma once

#include "ui/player/ScriptSupport.h"
#include "ui/script/MovieHeapContext.h"

#include <cstdint>

namespace Vantorium::Wqo {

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

    // The parameters movies get (the host may change them before it makes movies).
    MovieHeapContext::HeapParams HeapParameters;

    static void SymbolClassLoader(LoadProcess* p, const TagInfo& tag);
    static void DoABCLoader(LoadProcess* p, const TagInfo& tag);
};

} // namespace Vantorium::Wqo
