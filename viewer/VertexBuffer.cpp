#include "viewer/VertexBuffer.h"

#include "sdk/core/QelMemory.h"
#include "sdk/geometry/QelMesh.h"
#include "viewer/MeshTriangles.h"

#include <climits>
#include <cstring>

namespace Tessarin {

bool VertexBuffer::Allocate(int vertexCount, int indexCount)
{
    const uint64_t vertexBytes = uint64_t(vertexCount) * uint64_t(mStride) * 4;
    const uint64_t indexBytes = uint64_t(indexCount) * 4;
    // Buffers are drawn with 32-bit sizes; anything larger cannot be used anyway.
    if (vertexCount < 0 || indexCount < 0 || vertexBytes > UINT32_MAX || indexBytes > UINT32_MAX) return false;
    if (vertexBytes) {
        mVertexData = static_cast<uint32_t*>(QelCalloc(1, size_t(vertexBytes)));
        if (!mVertexData) return false;
    }
    if (indexBytes) {
        mIndexData = static_cast<uint32_t*>(QelCalloc(1, size_t(indexBytes)));
        if (!mIndexData) {
            QelFree(mVertexData);
            mVertexData = nullptr;
            return false;
        }
    }
    mVertexCount = mVertexData ? vertexCount : 0;
    mIndexCount = mIndexData ? indexCount : 0;
    return true;
}

VertexBuffer::VertexBuffer(const VertexBuffer& other) : mLayout(other.mLayout), mStride(other.mStride)
{
    if (mStride == 0) return;
    if (!Allocate(other.mVertexData ? other.mVertexCount : 0, other.mIndexData ? other.mIndexCount : 0)) {
        mComplete = false;
        return;
    }
    if (mVertexData) std::memcpy(mVertexData, other.mVertexData, size_t(GetVertexDataSize()));
    if (mIndexData) std::memcpy(mIndexData, other.mIndexData, size_t(GetIndexDataSize()));
}

VertexBuffer::VertexBuffer(const VertexLayout& layout, const QelMesh* mesh, bool indexed)
{
    if (layout.GetElementCount() == 0 || !mesh || mesh->GetControlPointsCount() < 1 ||
        mesh->GetPolygonVertexCount() < 1)
        return;
    mLayout = layout;
    mStride = mLayout.GetStride();
    if (mStride == 0) return;
    const int corners = 3 * CountMeshTriangles(mesh);
    if (!Allocate(indexed ? mesh->GetControlPointsCount() : corners, indexed ? corners : 0)) {
        mComplete = false;
        return;
    }
    if (indexed && mIndexData) {
        MeshTriangle t;
        uint32_t* out = mIndexData;
        for (int p = 0; p < mesh->GetPolygonCount(); ++p)
            if (GetMeshTriangle(mesh, p, &t))
                for (int c = 0; c < 3; ++c) *out++ = uint32_t(t.points[c]);
    }
}

VertexBuffer::VertexBuffer(const float* data, int vertexCount, const uint32_t* indices, int indexCount)
    : mLayout(LineLayout), mStride(LineLayout.GetStride())
{
    if (mStride == 0) return;
    if (!Allocate(vertexCount, indexCount)) {
        mComplete = false;
        return;
    }
    if (data && mVertexData) std::memcpy(mVertexData, data, size_t(GetVertexDataSize()));
    if (indices && mIndexData) std::memcpy(mIndexData, indices, size_t(GetIndexDataSize()));
}

VertexBuffer::~VertexBuffer()
{
    QelFree(mVertexData);
    QelFree(mIndexData);
}

uint32_t* VertexBuffer::GetVertex(int i) const
{
    if (!mVertexData || i < 0 || i >= mVertexCount) return nullptr;
    return mVertexData + int64_t(i) * mStride;
}

uint32_t* VertexBuffer::GetElement(int i, int semantic, int semanticIndex) const
{
    uint32_t* vertex = GetVertex(i);
    int offset = 0;
    if (!vertex || !mLayout.FindElement(semantic, semanticIndex, &offset)) return nullptr;
    return vertex + offset;
}

} // namespace Tessarin
