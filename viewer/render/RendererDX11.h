// The renderer on the Direct3D-11-shaped graphics layer: device, swap chain, back-buffer and depth
// targets, the fixed pipeline states, the shaders with their input layouts, and the constant
// buffers the frame and the draw objects fill. Objects it made are released by Shutdown; adopted
// ones (a device given in the init params) are only used. Between ResizeBegin and ResizeEnd there
// are no targets and the renderer is not ready. Shaders 0 and the tessellation stages are made at
// initialisation, shaders 1 to 4 when the first scene with nodes is prepared.
#pragma once

#include "viewer/render/Renderer.h"
#include "viewer/render/ShaderLibrary.h"

#include <map>
#include <utility>

namespace Platform::Gfx {
class Buffer;
class Texture2D;
class RasterizerState;
class DepthStencilState;
class BlendState;
class SamplerState;
class VertexShader;
class PixelShader;
class HullShader;
class DomainShader;
class InputLayout;
} // namespace Platform::Gfx

namespace Tessarin {

class VertexLayout;
struct Matrix4F;
struct CbPerMaterial;

class RendererDX11 final : public Renderer {
public:
    static constexpr int32_t kRasterizerModeCount = 5;
    static constexpr int32_t kDepthStateCount = 2;
    static constexpr int32_t kSamplerCount = 3;
    static constexpr int32_t kShaderCount = 5;
    static constexpr int32_t kTextureSlotCount = 16;
    static constexpr int32_t kDisplacementSlot = 15; // read by the domain shader

    // The constant buffers, in creation order; the index is not the register.
    enum ConstantBufferIndex : int32_t {
        kCbPerUpdateView = 0,
        kCbPerUpdateSettings,
        kCbPerUpdateLights,
        kCbPerNode,
        kCbPerMesh,
        kCbPerMaterial,
        kTbPerSkin,
        kConstantBufferCount,
    };

    // Registers Renderer::CreateSceneShaders for the viewport's event 0.
    explicit RendererDX11(Viewport* viewport);
    ~RendererDX11() override;

    bool Initialize(const RendererInitParams& params) override;
    void Shutdown() override;
    bool IsReady() const override;
    // Window events 11 (a resize begins) and 13 (it ends, with the new size); only for an own device.
    void HandleWindowEvent(const ViewerEvent& event) override;
    int32_t GetTextureSlotCount() const override { return kTextureSlotCount; }
    void BeginFrame() override;
    void ClearDepth() override;
    void ClearTextureSlot(int32_t slot) override;
    void BindMainTarget() override;
    void BindPass(int32_t pass) override;
    void UpdateLights() override;
    void SetRasterizerMode(int32_t mode) override;
    void SetBlending(bool on) override;
    void SetDepthState(int32_t index) override;
    void SetDefaultMaterial() override;
    void Present() override;
    void DrawGrid() override;
    void DrawAxis() override;
    bool ReadPixels(void* destination, uint32_t width, uint32_t height) override;
    Drawable* GetDrawObject(QelObject* object) override;

    // The two halves of a window resize; both do nothing for an adopted device. ResizeEnd rebuilds
    // the targets at the new size and returns false on failure.
    void ResizeBegin();
    bool ResizeEnd(int32_t width, int32_t height, bool fullscreen);

    // Vertex shaders and layouts 0 to 4, then pixel shaders 0 to 4; nothing without a scene or
    // when the scene has only its root node. False at the first failure, with the error text set.
    bool CreateSceneShaders();
    // The vertex shader and input layout of the one of the five layouts equal to the given one.
    bool GetShadersForLayout(const VertexLayout& layout, Platform::Gfx::VertexShader** vertexShader,
                             Platform::Gfx::InputLayout** inputLayout) const;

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
    // Rewrites a dynamic buffer whole (write-discard); a failed map reports "Failed to map
    // subresource data!" and leaves the buffer as it was.
    static bool Upload(Platform::Gfx::Buffer* buffer, const void* data, uint32_t byteSize,
                       Platform::Gfx::DeviceContext* context);

    Platform::Gfx::Device* GetDevice() const { return mDevice; }
    Platform::Gfx::DeviceContext* GetContext() const { return mContext; }
    Platform::Gfx::SwapChain* GetSwapChain() const { return mSwapChain; }
    Platform::Gfx::RenderTargetView* GetRenderTargetView() const { return mBackBufferView; }
    Platform::Gfx::DepthStencilView* GetDepthStencilView() const { return mDepthView; }
    Platform::Gfx::RasterizerState* GetRasterizerState(int32_t mode) const;
    Platform::Gfx::DepthStencilState* GetDepthState(int32_t index) const;
    Platform::Gfx::SamplerState* GetSampler(int32_t index) const;
    Platform::Gfx::BlendState* GetBlendState() const { return mBlendState; }
    Platform::Gfx::Buffer* GetConstantBuffer(int32_t index) const;
    Platform::Gfx::VertexShader* GetVertexShader(int32_t index) const;
    Platform::Gfx::PixelShader* GetPixelShader(int32_t index) const;
    Platform::Gfx::InputLayout* GetInputLayout(int32_t index) const;
    Platform::Gfx::HullShader* GetHullShader() const { return mHullShader; }
    Platform::Gfx::DomainShader* GetDomainShader() const { return mDomainShader; }
    // The same domain shader as a program of its own, for the passes that draw patches as lines
    // (wireframe shading and the wireframe overlay). Mesa's software rasteriser keeps state per
    // domain program from the filled draws of a frame and garbles the line draws that follow with
    // the same program: long lines from the patches to the window's edges.
    Platform::Gfx::DomainShader* GetWireframeDomainShader() const { return mWireframeDomainShader; }
    // Fills cbPerUpdateView (view, projection, their product, the eye, a viewport size), uploads it
    // and binds it at b0 for the vertex and pixel stages, and the tessellation stages while
    // tessellation is active.
    void LoadViewConstants(const Matrix4F& view, const Matrix4F& projection, const float eye[3], float width,
                           float height);

    // Called with the cbPerMaterial image a material (or the default material) uploads: in the main
    // and transparent passes of a lit shading mode, binds the lit shader built for that image and
    // the frame's light upload.
    void BindMaterialShader(const CbPerMaterial& image);

    // The group (0 to 3) the shader of an index came from; -1 while it does not exist.
    int32_t GetVertexShaderGroup(int32_t index) const;
    int32_t GetPixelShaderGroup(int32_t index) const;

private:
    // Creates the device and swap chain the first time, resizes the chain afterwards, then makes
    // the back-buffer view and the depth target and binds them.
    bool CreateTargets();
    void ReleaseTargets();
    bool CreateStates();
    bool CreateShadersAndBuffers();
    bool CreateVertexShaderAndLayout(int32_t index);
    bool CreatePixelShader(int32_t index);
    // The lit pixel shader of an index built for a variant, made on first use; the full shader
    // where there is none (or it fails to build).
    Platform::Gfx::PixelShader* GetLitShaderVariant(int32_t index, const LitVariant& variant);
    // Binds a constant buffer at a register for the vertex and pixel stages, and for the hull and
    // domain stages too while tessellation is active.
    void BindConstants(uint32_t slot, Platform::Gfx::Buffer* buffer, bool tessellationStages);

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
    Platform::Gfx::VertexShader* mVertexShaders[kShaderCount] = {};
    Platform::Gfx::InputLayout* mInputLayouts[kShaderCount] = {};
    Platform::Gfx::PixelShader* mPixelShaders[kShaderCount] = {};
    Platform::Gfx::HullShader* mHullShader = nullptr;
    Platform::Gfx::DomainShader* mDomainShader = nullptr;
    Platform::Gfx::DomainShader* mWireframeDomainShader = nullptr;
    Platform::Gfx::Buffer* mConstantBuffers[kConstantBufferCount] = {};
    Platform::Gfx::Buffer* mGridBuffer = nullptr;
    Platform::Gfx::Buffer* mAxisBuffer = nullptr;
    int32_t mVertexShaderGroups[kShaderCount] = {-1, -1, -1, -1, -1};
    int32_t mPixelShaderGroups[kShaderCount] = {-1, -1, -1, -1, -1};
    // Lit shaders 1 to 3 built for what a frame's uploads hold: the records with shadows and the
    // light kinds of the light upload, the maps (textured shader only) and lighting switches of the
    // material's. llvmpipe runs every shadow tap, map sample, light record and lighting model a
    // shader holds, used or not, and those were nearly all of a frame.
    static constexpr int32_t kLitShaderCount = 3;
    static constexpr int32_t kTexturedShader = 3;
    std::map<std::pair<int32_t, LitVariant>, Platform::Gfx::PixelShader*> mLitShaderVariants;
    // What the last light upload holds; read at run time until a frame uploads its lights.
    LitVariant mFrameLights;
    // The lit shader of the main or transparent pass (0 in other passes), bound in full by the pass
    // and replaced by each material's variant.
    int32_t mLitPass = 0;
    Platform::Gfx::PixelShader* mBoundLitShader = nullptr;
};

} // namespace Tessarin
