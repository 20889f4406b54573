// Loader: the host's entry to movie loading. It keeps the loader's state bag (file opener, zlib
// support, image registry, log, task manager...) and the resource library that shares movie data
// between loads of the same file. CreateMovie reads a whole movie: "FWS" files as stored, "CWS"
// files inflated up to the length their header declares; "ZWS" (LZMA) and any other signature
// fail with a logged error naming it.
#pragma once

#include "ui/kernel/RefCount.h"
#include "ui/kernel/String.h"
#include "ui/player/StateBag.h"

#include <cstdint>

namespace Vantorium {
class File;
class Log;
}

namespace Vantorium::Wqo {

class FileOpener;
class LoadStates;
class MovieDataDef;
class MovieDefImpl;
class MovieMemoryBudget;
struct MovieMemoryParams;
class ResourceLib;
class ZlibSupport;

class Loader {
public:
    enum LoadFlags : uint32_t { LoadWaitCompletion = 0x2, LoadQuietOpen = 0x20 };

    explicit Loader(FileOpener* opener = nullptr, ZlibSupport* zlib = nullptr);
    virtual ~Loader();
    Loader(const Loader&) = delete;
    Loader& operator=(const Loader&) = delete;

    StateBag& GetStateBag() { return States; }
    void SetState(uint32_t type, RefCountImpl* state) { States.SetState(type, state); }
    RefCountImpl* GetStateAddRef(uint32_t type) const { return States.GetStateAddRef(type); }
    ResourceLib* GetResourceLib() const { return pLib.Get(); }
    // The memory budget of each load from now on (with the movies it imports): params.MemoryBudget.
    // A load past it fails with a message naming the limit.
    void SetMemoryParams(const MovieMemoryParams& params);

    // A movie definition with one reference, or null when the name is empty, the file cannot be
    // opened or it is not a movie this player reads (the reason is logged).
    MovieDefImpl* CreateMovie(const char* fileName, uint32_t loadFlags = 0, size_t memoryArena = 0);
    // A movie or image file a movie names: the URL resolves inside the folder of the naming
    // movie's path (absolute names, schemes and ".." leaving it are refused). An image file read
    // by the image readers of the loader's registry gives an image definition (resource kind 2,
    // version -1).
    MovieDefImpl* CreateMovieFrom(const char* parentPath, const char* url, uint32_t loadFlags = 0);
    // A path already built from a movie's name (URLBuilder::JoinInside): the file opened must lie
    // in that movie's folder (FileOpener::OpenFileInside).
    MovieDefImpl* CreateMovieInside(const char* path, const String& folder);
    // The same from bytes in memory (copied while loading); fileName names the movie, and imports
    // resolve against its folder.
    MovieDefImpl* CreateMovieFromMemory(const char* fileName, const uint8_t* data, size_t size);
    // The header's version byte of a movie file, -1 when it is not a movie.
    int GetFileVersion(const char* fileName);

    // Protocol image URLs: "img://" or "imgps://", compared without case, optionally preceded by
    // 's' or 'S' (load at once). kind gets 0 for img and 1 for imgps.
    static bool IsProtocolImage(const char* url, bool* loadNow = nullptr, int* kind = nullptr);

    // Reads a movie file from its header on into data (exposed for the preload task and tests).
    static bool ReadMovieFile(File* file, MovieDataDef* data, LoadStates* states);
    // Reads an image file into data as an image definition; false (nothing logged) when no
    // reader of the registry takes it.
    static bool ReadImageFile(File* file, MovieDataDef* data, LoadStates* states);

private:
    // The movies whose imports are being bound, innermost first.
    // Movies met again are cycles; a budget shared by the whole tree bounds the movies one load
    // may pull in, so hostile imports cannot fan out without end.
    struct ImportChain {
        const String* Path;
        const ImportChain* Parent;
        int Depth;
        int* pBudget;
        MovieMemoryBudget* pMemory;
    };
    static constexpr int kMaxImportDepth = 8;
    static constexpr int kMaxImportedMovies = 64;

    // given: the movie's bytes when they do not come from the file opener. insideFolder: the folder
    // of the movie that named the file, in which the file opened must lie (an import's chain
    // gives its own).
    MovieDefImpl* CreateMovieInChain(const char* fileName, const ImportChain* chain, File* given,
                                     const String* insideFolder = nullptr);
    // Loads the movies a definition imports from and fills its binding table, then freezes it.
    void BindImports(MovieDefImpl* def, LoadStates* states, const ImportChain* chain);

    StateBag States;
    Ptr<ResourceLib> pLib;
};

} // namespace Vantorium::Wqo
