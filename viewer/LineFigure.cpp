#include "viewer/LineFigure.h"

#include "platform/gfx/GfxResource.h"
#include "viewer/VertexBuffer.h"
#include "viewer/render/RendererDX11.h"

namespace Tessarin {

namespace {
constexpr uint32_t kLineStride = 24;
}

bool LineFigure::Acquire(const float* vertices, int vertexCount, const uint32_t* indices, int indexCount)
{
    if (!mVertices) {
        auto* made = new VertexBuffer(vertices, vertexCount, indices, indexCount);
        if (!made->IsComplete() || made->GetVertexCount() != vertexCount) {
            delete made;
            return false;
        }
        mVertices = made;
    }
    ++mUsers;
    return true;
}

void LineFigure::Release()
{
    if (mUsers <= 0 || --mUsers > 0) return;
    Platform::Gfx::SafeRelease(mVertexBuffer);
    Platform::Gfx::SafeRelease(mIndexBuffer);
    delete mVertices;
    mVertices = nullptr;
}

bool LineFigure::Upload(Platform::Gfx::Device* device)
{
    if (!mVertices || !device) return false;
    if (!mVertexBuffer && !RendererDX11::CreateStaticVertexBuffer(&mVertexBuffer, uint32_t(mVertices->GetVertexDataSize()),
                                                                 mVertices->GetVertexData(), device))
        return false;
    if (mVertices->GetIndexCount() > 0 && !mIndexBuffer &&
        !RendererDX11::CreateStaticIndexBuffer(&mIndexBuffer, uint32_t(mVertices->GetIndexDataSize()),
                                               mVertices->GetIndexData(), device))
        return false;
    return true;
}

bool LineFigure::Draw(Platform::Gfx::DeviceContext* context) const
{
    if (!mVertices) return false;
    return RendererDX11::DrawLines(mVertexBuffer, uint32_t(mVertices->GetVertexCount()), kLineStride, mIndexBuffer,
                                   uint32_t(mVertices->GetIndexCount()), context);
}

} // namespace Tessarin
