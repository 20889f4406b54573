#include "viewer/render/TextureCache.h"

#include "platform/gfx/GfxView.h"
#include "sdk/core/QelFile.h"
#include "sdk/core/QelFileUtils.h"
#include "sdk/core/QelMemory.h"
#include "sdk/core/QelPath.h"
#include "sdk/core/QelRedBlackTree.h"
#include "sdk/core/QelString.h"

#include <cstdint>

namespace Tessarin {

namespace {

using CacheMap = QelRedBlackTree<QelString, Platform::Gfx::ShaderResourceView*>;

CacheMap& Cache()
{
    static CacheMap cache;
    return cache;
}

} // namespace

bool TextureCache::Insert(const QelString& path, Platform::Gfx::ShaderResourceView* view)
{
    if (!view) return false;
    const auto result = Cache().Insert(path, view);
    if (!result.inserted) return false;
    view->AddRef();
    return true;
}

bool TextureCache::Find(const QelString& path, Platform::Gfx::ShaderResourceView** view)
{
    const auto* node = Cache().Find(path);
    if (!node) return false;
    if (view) *view = node->value;
    return true;
}

void TextureCache::Clear()
{
    for (auto* node = Cache().First(); node; node = CacheMap::Next(node)) node->value->Release();
    Cache().Clear();
}

int TextureCache::GetCount()
{
    return Cache().GetCount();
}

bool ResolveTexturePath(QelString& out, const char* absoluteName, const char* relativeName)
{
    const char* relative = relativeName ? relativeName : "";
    const QelString bare = QelPathUtils::GetFileName(absoluteName ? absoluteName : "", true);
    const QelString current = QelPathUtils::GetCurrentFolder();
    const QelString temporary = QelPathUtils::GetTemporaryFolder();
    // A folder joined with an empty name is the folder itself, never a texture: no candidate.
    auto join = [](const QelString& folder, const char* name) {
        return *name ? QelPathUtils::Join(folder.Buffer(), name, true) : QelString();
    };
    const QelString candidates[5] = {
        QelString(relative), join(current, bare.Buffer()), join(current, relative),
        join(temporary, bare.Buffer()), join(temporary, relative),
    };
    for (const QelString& candidate : candidates) {
        if (candidate.IsEmpty() || !QelFileUtils::Exists(candidate.Buffer())) continue;
        out = candidate;
        return true;
    }
    return false;
}

int ReadWholeFile(void** buffer, size_t* size, const char* path)
{
    if (!buffer || !size) return kReadWholeFileFailed;
    *buffer = nullptr;
    *size = 0;
    QelFile file;
    // Texture paths come from scene files: only regular files are read, never a FIFO or device.
    if (!path || !file.OpenRegular(path, true, int64_t(kMaxTextureFileBytes))) return kReadWholeFileFailed;
    const int64_t length = file.GetSize();
    if (length <= 0 || uint64_t(length) > kMaxTextureFileBytes || uint64_t(length) > SIZE_MAX)
        return kReadWholeFileFailed;
    void* block = QelMalloc(size_t(length));
    if (!block) return kReadWholeFileNoMemory;
    if (file.Read(block, size_t(length)) != size_t(length)) {
        QelFree(block);
        return kReadWholeFileFailed;
    }
    *buffer = block;
    *size = size_t(length);
    return kReadWholeFileOk;
}

} // namespace Tessarin
