// A stand-in geometry draw object for the renderer tests: fixed vertices in one of the five vertex
// layouts, drawn with the renderer's shaders for that layout, its material (or the default one),
// as triangles or, while tessellation is active, as 9-point patches.
#pragma once

#include "tests/viewer/ViewerTestSupport.h"

#include "platform/gfx/GfxResource.h"
#include "platform/gfx/GfxShader.h"
#include "viewer/render/Material.h"
#include "viewer/render/ShaderConstants.h"

namespace ViewerTest {

class RenderTestMesh : public Drawable {
public:
    RenderTestMesh(QelObject* sdkObject, Viewport* viewport, const VertexLayout& layout, const void* vertices,
                   uint32_t vertexCount, const std::vector<uint32_t>& indices,
                   const std::vector<uint32_t>& patchIndices = {}, Material* material = nullptr)
        : Drawable(sdkObject, viewport), mLayout(layout), mMaterial(material)
    {
        auto* renderer = static_cast<RendererDX11*>(GetRenderer());
        mStride = uint32_t(layout.GetStride()) * 4;
        EXPECT_TRUE(RendererDX11::CreateStaticVertexBuffer(&mVertices, vertexCount * mStride, vertices,
                                                           renderer->GetDevice()));
        mVertexCount = vertexCount;
        if (!indices.empty()) {
            EXPECT_TRUE(RendererDX11::CreateStaticIndexBuffer(&mIndices, uint32_t(indices.size() * 4), indices.data(),
                                                              renderer->GetDevice()));
        }
        mIndexCount = uint32_t(indices.size());
        if (!patchIndices.empty()) {
            EXPECT_TRUE(RendererDX11::CreateStaticIndexBuffer(&mPatches, uint32_t(patchIndices.size() * 4),
                                                              patchIndices.data(), renderer->GetDevice()));
        }
        mPatchCount = uint32_t(patchIndices.size());
    }
    ~RenderTestMesh() override
    {
        Platform::Gfx::SafeRelease(mVertices);
        Platform::Gfx::SafeRelease(mIndices);
        Platform::Gfx::SafeRelease(mPatches);
    }

    bool Evaluate(const QelTime& time) override { return !mMaterial || mMaterial->Evaluate(time); }
    bool IsGeometry() const override { return true; }
    bool IsTransparent() const override { return mMaterial && mMaterial->IsTransparent(); }

    bool Draw() override
    {
        using namespace Platform::Gfx;
        auto* renderer = static_cast<RendererDX11*>(GetRenderer());
        DeviceContext* context = renderer->GetContext();
        if (mMaterial) mMaterial->Draw();
        else renderer->SetDefaultMaterial();
        VertexShader* vs = nullptr;
        InputLayout* il = nullptr;
        if (!renderer->GetShadersForLayout(mLayout, &vs, &il)) return false;
        context->IASetInputLayout(il);
        context->VSSetShader(vs);
        const uint32_t offset = 0;
        context->IASetVertexBuffers(0, 1, &mVertices, &mStride, &offset);
        CbPerMesh perMesh{};
        const bool patches = renderer->TessellationActive() && mPatches;
        perMesh.gTessellationEnabled = patches;
        Buffer* cb = renderer->GetConstantBuffer(RendererDX11::kCbPerMesh);
        RendererDX11::Upload(cb, &perMesh, sizeof(perMesh), context);
        context->VSSetConstantBuffers(kSlotPerMesh, 1, &cb);
        if (patches) {
            context->HSSetShader(renderer->GetHullShader());
            context->DSSetShader(renderer->GetDomainShader());
            context->IASetPrimitiveTopology(PrimitiveTopology::PatchList9);
            context->IASetIndexBuffer(mPatches, Format::R32_Uint, 0);
            context->DrawIndexed(mPatchCount, 0, 0);
            return true;
        }
        context->HSSetShader(nullptr);
        context->DSSetShader(nullptr);
        context->IASetPrimitiveTopology(PrimitiveTopology::TriangleList);
        if (mIndices) {
            context->IASetIndexBuffer(mIndices, Format::R32_Uint, 0);
            context->DrawIndexed(mIndexCount, 0, 0);
        } else {
            context->Draw(mVertexCount, 0);
        }
        return true;
    }

private:
    VertexLayout mLayout;
    Material* mMaterial;
    Platform::Gfx::Buffer* mVertices = nullptr;
    Platform::Gfx::Buffer* mIndices = nullptr;
    Platform::Gfx::Buffer* mPatches = nullptr;
    uint32_t mStride = 0, mVertexCount = 0, mIndexCount = 0, mPatchCount = 0;
};

} // namespace ViewerTest
