// Interleaved vertex data of one mesh or line figure: vertexCount vertices of `stride` 32-bit
// units laid out by `layout`, and optionally 32-bit indices. The buffer owns both arrays. Vertex
// data always starts zeroed, so elements a mesh cannot supply reach the GPU as zeros, never as
// stale memory.
#pragma once

#include "viewer/VertexLayout.h"

#include <cstdint>

class QelMesh;

namespace Tessarin {

class VertexBuffer {
public:
    VertexBuffer(const VertexBuffer& other);
    // Empty unless the layout has elements, the mesh has control points and polygon vertices.
    // Indexed: one vertex per control point and the triangles' control points as indices (for a
    // triangle mesh, its polygon-vertex array); otherwise one vertex per triangle corner and no
    // indices (see MeshTriangles).
    VertexBuffer(const VertexLayout& layout, const QelMesh* mesh, bool indexed);
    // A LineLayout buffer: vertices copied from data (zeros when null), indices copied when
    // indexCount is not 0 (zeros when null).
    VertexBuffer(const float* data, int vertexCount, const uint32_t* indices, int indexCount);
    virtual ~VertexBuffer();
    VertexBuffer& operator=(const VertexBuffer&) = delete;

    const VertexLayout& GetLayout() const { return mLayout; }
    int GetStride() const { return mStride; }
    int GetVertexCount() const { return mVertexCount; }
    int GetIndexCount() const { return mIndexCount; }
    uint32_t* GetVertexData() const { return mVertexData; }
    uint32_t* GetIndexData() const { return mIndexData; }
    uint64_t GetVertexDataSize() const { return uint64_t(mVertexCount) * uint64_t(mStride) * 4; }
    uint64_t GetIndexDataSize() const { return uint64_t(mIndexCount) * 4; }
    // Vertex i, or null when i is not below the vertex count (or there is no data).
    uint32_t* GetVertex(int i) const;
    // The element's first unit in vertex i; null when the layout lacks the element, so that data
    // meant for a missing element can never land on the position.
    uint32_t* GetElement(int i, int semantic, int semanticIndex) const;
    // False when an allocation the constructor needed failed (the buffer is then empty).
    bool IsComplete() const { return mComplete; }

private:
    bool Allocate(int vertexCount, int indexCount);

    VertexLayout mLayout;
    int mStride = 0;
    uint32_t* mVertexData = nullptr;
    int mVertexCount = 0;
    uint32_t* mIndexData = nullptr;
    int mIndexCount = 0;
    bool mComplete = true;
};

} // namespace Tessarin
