// Texture file lookup: finding a texture's image file from the names a scene stores, reading it
// whole, and one process-wide cache from resolved path to the view made from it, so a file used
// by several textures of a scene is decoded once. The cache holds a reference on each view it
// keeps; Clear releases them (the viewport clears it with the scene, the renderer at shutdown).
#pragma once

#include <cstddef>
#include <cstdint>

class QelString;

namespace Platform::Gfx {
class ShaderResourceView;
}

namespace Tessarin {

class TextureCache {
public:
    // Adds the pair when the path is new (an existing entry stays); false when not added.
    static bool Insert(const QelString& path, Platform::Gfx::ShaderResourceView* view);
    // The view kept under the path (no new reference); false when absent. Paths compare byte by
    // byte, case-sensitively.
    static bool Find(const QelString& path, Platform::Gfx::ShaderResourceView** view);
    static void Clear();
    static int GetCount();
};

// The first existing candidate: the relative name, then the current folder joined with the bare
// file name and with the relative name, then the SDK's temporary folder joined with the same two.
bool ResolveTexturePath(QelString& out, const char* absoluteName, const char* relativeName);

enum ReadWholeFileResult : int {
    kReadWholeFileOk = 0,
    kReadWholeFileFailed = 1, // no out buffer, cannot open, empty, or short read
    kReadWholeFileNoMemory = 2,
};

// No texture reader takes a file larger than this; a larger one fails before anything is allocated.
constexpr uint64_t kMaxTextureFileBytes = 4294967295u;

// The whole file in one block from QelMalloc that the caller frees with QelFree; a file above
// kMaxTextureFileBytes fails like an unreadable one.
int ReadWholeFile(void** buffer, size_t* size, const char* path);

} // namespace Tessarin
