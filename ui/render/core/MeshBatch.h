// MeshBatch: a run of a primitive's meshes drawn with one call: one mesh alone (type 0), merged
// (1), one mesh repeated (2, instanced), changed and waiting to be split again (3), or given up
// (4). A batch with GPU data is linked into the list of its cache item.
#pragma once

#include <cstdint>

namespace Vantorium::Render {

struct CacheItem;
class Primitive;
struct VertexFormat;

struct MeshBatch {
    enum Type : uint32_t { Single = 0, Merged = 1, Instanced = 2, Changed = 3, Failed = 4 };

    MeshBatch* pPrev = nullptr;
    MeshBatch* pNext = nullptr;
    MeshBatch* pItemPrev = nullptr;
    MeshBatch* pItemNext = nullptr;
    CacheItem* pItem = nullptr;
    uint32_t BatchType = Changed;
    const VertexFormat* pFormat = nullptr;
    bool Fallback = false;
    Primitive* pPrimitive = nullptr;
    uint32_t MeshCount = 0;
    uint32_t StartIndex = 0;
};

} // namespace Vantorium::Render
