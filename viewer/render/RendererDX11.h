// The renderer on the Direct3D-11-shaped graphics layer: device, swap chain, back-buffer and depth
// targets, and the fixed pipeline states made once at initialisation from the tables in
// RendererDX11.cpp. Objects it made are released by Shutdown; adopted ones (a device given in the
// init params) are only used. Between ResizeBegin and ResizeEnd there are no targets and the
// renderer is not ready.
#pragma once

#include "viewer/render/Renderer.h"

namespace Platform::Gfx {
class Buffer;
class Texture2D;
class RasterizerState;
class DepthStencilState;
class BlendState;
class SamplerState;
} // namespace Platform::Gfx

namespace Tessarin {

class RendererDX11 final : public Renderer {
public:
    static constexpr int32_t kRasterizerModeCount = 5;
    static constexpr int32_t kDepthStateCount = 2;
    static constexpr int32_t kSamplerCount = 3;
    static constexpr int32_t kTextureSlotCount = 16;
    static constexpr int32_t kDisplacementSlot = 15; // read by the domain shader

    explicit RendererDX11(Viewport* viewport);
    ~RendererDX11() override;

    bool Initialize(const RendererInitParams& params) override;
    void Shutdown() override;
    bool IsReady() const override;
    int32_t GetTextureSlotCount() const override { return kTextureSlotCount; }
    void ClearDepth() override;
    void ClearTextureSlot(int32_t slot) override;
    void BindMainTarget() override;
    void SetRasterizerMode(int32_t mode) override;
    void SetBlending(bool on) override;
    void SetDepthState(int32_t index) override;
    void Present() override;
    bool ReadPixels(void* destination, uint32_t width, uint32_t height) override;

    // The two halves of a window resize (window events 11 and 13); both do nothing for an adopted
    // device. ResizeEnd rebuilds the targets at the new size and returns false on failure.
    void ResizeBegin();
    bool ResizeEnd(int32_t width, int32_t height, bool fullscreen);

    // The sync interval Present uses: the display's pace only when vertical sync is on and a scene
    // is shown, so that frames drawn while a scene loads are never held back.
    static uint32_t PresentSyncInterval(bool verticalSync, bool sceneShown);

    // Buffer routines the draw objects share; each leaves its error text and returns false on
    // failure. Constant buffers are rounded up to 16 bytes and hold at most 65536.
    static constexpr uint32_t kMaxConstantBufferSize = 65536;
    static bool CreateConstantBuffer(Platform::Gfx::Buffer** buffer, uint32_t byteSize, Platform::Gfx::Device* device);
    static bool CreateStaticVertexBuffer(Platform::Gfx::Buffer** buffer, uint32_t byteSize, const void* data,
                                         Platform::Gfx::Device* device);
    static bool CreateStaticIndexBuffer(Platform::Gfx::Buffer** buffer, uint32_t byteSize, const void* data,
                                        Platform::Gfx::Device* device);
    static bool CreateDynamicVertexBuffer(Platform::Gfx::Buffer** buffer, uint32_t byteSize,
                                          Platform::Gfx::Device* device);
    // A line list from slot 0, indexed with 32-bit indices when an index buffer is given.
    static bool DrawLines(Platform::Gfx::Buffer* vertices, uint32_t vertexCount, uint32_t stride,
                          Platform::Gfx::Buffer* indices, uint32_t indexCount, Platform::Gfx::DeviceContext* context);

    Platform::Gfx::Device* GetDevice() const { return mDevice; }
    Platform::Gfx::DeviceContext* GetContext() const { return mContext; }
    Platform::Gfx::SwapChain* GetSwapChain() const { return mSwapChain; }
    Platform::Gfx::RenderTargetView* GetRenderTargetView() const { return mBackBufferView; }
    Platform::Gfx::DepthStencilView* GetDepthStencilView() const { return mDepthView; }
    Platform::Gfx::RasterizerState* GetRasterizerState(int32_t mode) const;
    Platform::Gfx::DepthStencilState* GetDepthState(int32_t index) const;
    Platform::Gfx::SamplerState* GetSampler(int32_t index) const;
    Platform::Gfx::BlendState* GetBlendState() const { return mBlendState; }

private:
    // Creates the device and swap chain the first time, resizes the chain afterwards, then makes
    // the back-buffer view and the depth target and binds them.
    bool CreateTargets();
    void ReleaseTargets();
    bool CreateStates();

    bool mStatesCreated = false;
    Platform::Gfx::SwapChain* mSwapChain = nullptr;
    Platform::Gfx::Device* mDevice = nullptr;
    Platform::Gfx::DeviceContext* mContext = nullptr;
    Platform::Gfx::RenderTargetView* mBackBufferView = nullptr;
    Platform::Gfx::DepthStencilState* mDepthStates[kDepthStateCount] = {};
    Platform::Gfx::DepthStencilView* mDepthView = nullptr;
    Platform::Gfx::Texture2D* mDepthTexture = nullptr;
    Platform::Gfx::RasterizerState* mRasterizerStates[kRasterizerModeCount] = {};
    Platform::Gfx::SamplerState* mSamplers[kSamplerCount] = {};
    Platform::Gfx::BlendState* mBlendState = nullptr;
};

} // namespace Tessarin
