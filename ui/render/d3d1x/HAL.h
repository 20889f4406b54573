// The UI renderer's HAL on the graphics layer. It draws through platform/gfx on the device and
// context the viewer's renderer made and calls no GL itself; the layer's top-left origin holds
// for render targets too. Meshes live in its mesh cache, textures come from its texture manager,
// masks go to the stencil by depth, and each fill type has its shaders.
#pragma once

#include "ui/render/core/HMatrix.h"
#include "ui/render/d3d1x/FilterRenderer.h"
#include "ui/render/d3d1x/ShaderHAL.h"
#include "ui/render/d3d1x/ShaderManager.h"

namespace Platform::Gfx {
class BlendState;
class Buffer;
class DepthStencilState;
class DepthStencilView;
class Device;
class DeviceContext;
class RasterizerState;
class RenderTargetView;
class SamplerState;
} // namespace Platform::Gfx

namespace Vantorium::Render {
class RenderSync;
}

namespace Vantorium::Render::D3D1x {

class MeshCache;
class TextureManager;

struct HALInitParams : Render::HALInitParams {
    // Null: the HAL makes its own (a texture manager on the device and context, a render-buffer
    // manager with request mode 1, memory -1 and no size limit).
    Render::TextureManager* pTextureManager = nullptr;
    Render::RenderBufferManager* pRenderBufferManager = nullptr;
    Platform::Gfx::Device* pDevice = nullptr;         // required
    Platform::Gfx::DeviceContext* pContext = nullptr; // null: the device's immediate context
};

class HAL : public ShaderHAL {
public:
    // Meshes drawn with one call at most (the batch block's size).
    static constexpr uint32_t MaxBatchMeshes = 24;

    explicit HAL(ThreadCommandQueue* commandQueue = nullptr);
    ~HAL() override;

    // False when any part cannot be made; the HAL is then left unbound.
    bool InitHAL(const HALInitParams& params);
    bool ShutdownHAL();
    bool Shutdown() override;

    // Around a change of the target size: drop the views the HAL took from the context, then take
    // the ones bound afterwards. Listeners hear event 2 after a release and 3 after a reacquire.
    void ReleaseRenderTargets(RenderEvent* event = nullptr);
    bool ReacquireRenderTargets(RenderEvent* event = nullptr);

    // No drawable image gets a GPU fence from this back end.
    Render::RenderSync* GetRenderSync() const override { return nullptr; }

    // Drawable-image passes (HALDrawable.cpp), on the bytes the CPU paths use.
    void DrawableCxform(Render::Texture* const* textures, const Matrix2x4* texMatrices, const Cxform& cx) override;
    void DrawableCompare(Render::Texture* const* textures, const Matrix2x4* texMatrices) override;
    void DrawableMerge(Render::Texture* const* textures, const Matrix2x4* texMatrices, const Matrix4x4& m0,
                       const Matrix4x4& m1) override;
    void DrawableCopyPixels(Render::Texture* const* textures, const Matrix2x4* texMatrices, const Matrix2x4& clip,
                            bool mergeAlpha, bool destTransparent) override;
    void DrawablePaletteMap(Render::Texture* const* textures, const Matrix2x4* texMatrices, const Matrix2x4& clip,
                            uint32_t channels, const uint32_t* tables) override;
    void DrawableCopyback(Render::Texture* texture, const Matrix2x4& clip, const Matrix2x4& texMatrix) override;
    bool DrawableWeighColours(Render::Texture* texture, const Matrix2x4& texMatrix, bool weigh) override;
    // The texels the last weigh pass read: how much of an image a draw's passes cover.
    const RectI& GetLastWeighedRect() const { return LastWeighed; }

    bool BeginScene() override;
    bool EndScene() override;
    void updateViewport() override;
    void clearSolidRectangle(const RectI& rect, uint32_t color) override;
    RenderTarget* CreateRenderTarget(Texture* texture, bool needsStencil) override;
    RenderTarget* CreateTempRenderTarget(uint32_t width, uint32_t height, bool needsStencil) override;
    bool SetRenderTarget(RenderTarget* target, bool setState) override;
    void PushRenderTarget(const RectF& rect, RenderTarget* target, uint32_t flags) override;
    void PopRenderTarget(uint32_t flags) override;
    bool createDefaultRenderTarget() override;
    void DrawProcessedPrimitive(Primitive* primitive, MeshBatch* first, MeshBatch* end) override;
    void DrawProcessedComplexMeshes(ComplexMesh* mesh, const StridedHMatrices& matrices) override;
    void PushMask_BeginSubmit(MaskPrimitive* primitive) override;
    void EndMaskSubmit() override;
    void PopMask() override;
    bool queryModeSupport(uint32_t mode) const override { return mode != 2; }
    void applyBlendModeImpl(uint32_t mode, bool sourceAlpha, bool forceAlpha) override;
    Render::TextureManager* GetTextureManager() const override;
    Render::MeshCache* GetMeshCache() const override;
    void mapVertexFormat(uint32_t fillType, const VertexFormat* source, const VertexFormat** single,
                         const VertexFormat** batch, const VertexFormat** instanced) override;
    void applyRasterMode(uint32_t mode) override;
    // A filter block draws into a pooled target over the block's screen rectangle; at its end the
    // filters run over that target and the result is drawn where the content would have been.
    // A block whose filtered result is kept (same content, filters and transform class) is not
    // drawn again: its content is skipped and the kept result drawn where the handle now places it.
    void PushFilters(FilterPrimitive* primitive) override;
    // A mask is drawn by its shapes alone: the filters of what it holds (a shadow, a glow) would
    // widen what it lets through.
    bool shouldRenderFilters(FilterPrimitive* primitive) const override
    {
        return CurrentStencil != Stencil_Write && ShaderHAL::shouldRenderFilters(primitive);
    }
    void drawFilter(FilterStackEntry& entry) override;
    void drawCachedFilter(FilterPrimitive* primitive) override;
    void clearMaskStack() override;
    void drawMaskClearRectangles(const HMatrix* areas, uint32_t count) override;

    Platform::Gfx::Device* GetDevice() const { return pDevice; }
    Platform::Gfx::DeviceContext* GetContext() const { return pContext; }
    uint32_t GetMaskDepth() const { return MaskDepth; }

    // Device formats handed out by mapVertexFormat.
    static VertexFormat ShapeBatchFormat;
    static VertexFormat MaskBatchFormat;
    static VertexFormat TexturedBatchFormat;
    static VertexFormat GlyphBatchFormat;
    static VertexFormat ImageQuadBatchFormat;
    static VertexFormat TextShapeBatchFormat;

private:
    enum StencilMode : uint32_t { Stencil_Off, Stencil_Write, Stencil_Test, Stencil_Lower, Stencil_Count };
    static constexpr uint32_t WriteOffBlend = 2 * BlendModeCount;

    bool CreateStates();
    void ReleaseStates();
    void BindTarget(RenderTarget* target);
    // The screen rectangle (pixels from the viewport's corner) of a filter block.
    static bool FilterRect(const FilterPrimitive* primitive, RectI* out);
    // The primitive's kept result, when the pool has not taken it back.
    static RenderTarget* CachedResult(const FilterPrimitive* primitive);
    // Draws a filter result (its w x h corner texels) with the unit square placed by a pixel
    // matrix, tinted by the block's colour transform, into the current target.
    void DrawFilterResult(RenderTarget* result, const FilterPrimitive* primitive, const Matrix2x4& pixels);
    // Lighten, darken, difference, overlay and hardlight mix an image with what lies below in
    // ways no blend state gives: the target's pixels under the image are copied and mixed with
    // it. False when they cannot be (the image is then drawn with the mode's blend state).
    bool DrawMixedResult(RenderTarget* result, const Matrix2x4& toClip, const Cxform& cx);
    void ApplyStencil(uint32_t mode, uint32_t ref);
    // What the batch block holds for one mesh.
    struct MeshConstants {
        Matrix4x4 Position; // vertex to clip space
        Matrix2x4 Tex[2];   // vertex to texture coordinates
        Cxform Cx;
        const uint8_t* pUser = nullptr; // 64 bytes of the handle's user data, or none
        // Position = view x handle's matrix x vertex matrix: the composed 2D view for a 2D
        // handle, the state's 3D user-view-projection for a 3D one (whose w gives perspective);
        // textures from the handle.
        void Set(MatrixState& state, const HMatrix& handle, const Matrix2x4& vertex);
        void SetPosition2D(const Matrix2x4& toClip);
    };
    void SetBatchConstants(const MeshConstants* meshes, uint32_t count);
    // With a fill, its textures that are radial or focal gradient ramps are read as such.
    void SetFillConstants(uint32_t color, const PrimitiveFillData* ramps = nullptr);
    // Binds the textures of a fill with samplers by their modes.
    void BindFillTextures(const PrimitiveFill* fill);
    // Draws one quad (unit square under the matrix, in clip space) with fill type 1 or 2.
    void DrawQuad(const Matrix2x4& toClip, uint32_t fillType, uint32_t color);

    // The drawable passes' shaders and states, made on first use.
    struct DrawablePasses;
    struct DrawableBlock;
    DrawablePasses* pDrawables = nullptr;
    RectI LastWeighed;
    void ReleaseDrawablePasses();
    void DrawDrawable(uint32_t mode, Render::Texture* const* textures, uint32_t textureCount,
                      DrawableBlock& block);

    Platform::Gfx::Device* pDevice = nullptr;
    Platform::Gfx::DeviceContext* pContext = nullptr;
    TextureManager* pTextures = nullptr; // counted
    Render::TextureManager* pTextureBase = nullptr;
    MeshCache* pCache = nullptr;
    ShaderManager Shaders;
    FilterRenderer Filters;
    Platform::Gfx::BlendState* BlendStates[2 * BlendModeCount + 1] = {};
    Platform::Gfx::DepthStencilState* StencilStates[Stencil_Count] = {};
    Platform::Gfx::RasterizerState* RasterStates[2] = {};
    // By fill mode: bit 0 clamp, bit 1 smooth, bit 2 mirror (in place of wrapping).
    Platform::Gfx::SamplerState* Samplers[8] = {};
    Platform::Gfx::Buffer* pBatchConstants = nullptr;
    Platform::Gfx::Buffer* pFillConstants = nullptr;
    Platform::Gfx::Buffer* pQuadVertices = nullptr;
    uint32_t CurrentStencil = Stencil_Off;
    uint32_t CurrentStencilRef = 0;
    uint32_t CurrentRaster = 0;
    bool TargetsReleased = false;
    ArrayData<MaskPrimitive*> Masks{nullptr, 65}; // counted, innermost last
    // Mask depth and stencil state of the targets below each pushed one: a pushed target starts
    // with its own stencil and no mask.
    struct SavedMasks {
        uint32_t Depth, Stencil, StencilRef;
        size_t MaskCount;
    };
    ArrayData<SavedMasks> MaskStates{nullptr, 65};
};

} // namespace Vantorium::Render::D3D1x
