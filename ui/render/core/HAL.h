// HAL: the renderer's one door to the graphics device. The base keeps the frame, scene and
// display state machine, the stacks a movie pushes while it is drawn (render targets, filters,
// blend modes, masks, user data, 3D view and projection matrices), blend and raster mode
// bookkeeping, statistics, the matrix state with its stereo object, and the render queue with its
// processor. A device back end derives from it and supplies the pure operations; the mesh cache
// and texture manager are the back end's too.
//
// Order of calls: BeginFrame, then any number of BeginScene .. EndScene, each holding any number
// of BeginDisplay, queued items, EndDisplay; then EndFrame. Items are dropped outside a display.
#pragma once

#include "ui/kernel/ArrayData.h"
#include "ui/kernel/RefCount.h"
#include "ui/kernel/String.h"
#include "ui/render/core/Cxform.h"
#include "ui/render/core/Matrix4x4.h"
#include "ui/render/core/MatrixState.h"
#include "ui/render/core/RecordPool.h"
#include "ui/render/core/RenderQueue.h"
#include "ui/render/core/Viewport.h"

#include <cstdint>

namespace Vantorium::Render {

class BundleEntry;
class ComplexMesh;
class DICommand;
class FilterPrimitive;
class MaskPrimitive;
class MeshCache;
class PrimitiveFill;
class RenderBuffer;
class RenderBufferManager;
class RenderSync;
class RenderTarget;
class Texture;
class TextureManager;
class ThreadCommandQueue;
struct PrimitiveFillData;
struct RectF;
class HMatrix;

// Told about HAL events: 0 after initialisation, 1 at shutdown.
class HALNotify {
public:
    virtual ~HALNotify() = default;
    virtual void OnHALEvent(int code) = 0;

    HALNotify* pNextListener = nullptr;
};

struct HALInitParams {
    uint32_t ConfigFlags = 0;
    uint64_t RenderThreadId = 0; // 0: the calling thread
    uint32_t QueueEntryCount = 256;
};

struct HALStats {
    int32_t DrawCalls = 0, Meshes = 0, Triangles = 0, Masks = 0, RenderTargetChanges = 0, FilterPasses = 0;
};

class RenderEvent {
public:
    virtual ~RenderEvent() = default;
    virtual bool Slot1() { return false; }
    virtual void Begin(String name) { (void)name; }
    virtual void End() {}
};

struct DisplayRecord {
    DisplayRecord* pNextFree = nullptr;
    uint32_t Color = 0; // ARGB, alpha in the top byte
    Viewport VP;
};

// A strided view of the matrix handles of a run of complex-mesh records.
struct StridedHMatrices {
    const HMatrix* pFirst = nullptr;
    uint32_t Count = 0;
    uint32_t Stride = 0; // bytes
    const HMatrix& operator[](uint32_t i) const
    {
        return *reinterpret_cast<const HMatrix*>(reinterpret_cast<const uint8_t*>(pFirst) + size_t(i) * Stride);
    }
};

// The draw list of Draw: bundle entries from Head through Tail along their next links.
struct DrawList {
    BundleEntry* pHead = nullptr;
    BundleEntry* pTail = nullptr;
};

struct RenderTargetEntry {
    RenderTarget* pTarget = nullptr; // counted
    MatrixState* pMatrixState = nullptr; // counted copy taken at the push
    RectI ViewRect;
    Viewport VP;
};

struct FilterStackEntry {
    FilterPrimitive* pPrimitive = nullptr; // counted
    RenderTarget* pTarget = nullptr;       // counted
};

class HAL : public RefCountBase<HAL, 65> {
public:
    enum StateFlags : uint32_t {
        HS_Initialized = 0x1,
        HS_InFrame = 0x2,
        HS_InScene = 0x4,
        HS_InDisplay = 0x8,
        HS_InRenderTarget = 0x10,
        HS_ViewValid = 0x20,
        HS_MaskUsed = 0x40,
        HS_InFilter = 0x80,
        HS_CachedFilter = 0x100,
        HS_SceneInDisplay = 0x200,
        HS_DeviceLost = 0x2000,
    };
    enum FillFlags : uint32_t { FF_Multiply = 0x1, FF_Invert = 0x2, FF_Blending = 0x20 };

    explicit HAL(ThreadCommandQueue* commandQueue = nullptr);
    ~HAL() override;

    virtual bool Initialize(const HALInitParams& params);
    virtual void createMatrixState();
    virtual bool Shutdown();
    virtual bool IsInitialized() const { return (HALState & HS_Initialized) != 0; }
    virtual bool BeginFrame();
    virtual void EndFrame();
    virtual void Slot7() {}
    virtual void Flush();
    virtual bool BeginScene();
    virtual bool EndScene();
    virtual void beginDisplay(DisplayRecord* record);
    virtual void endDisplay();
    virtual void SetUserMatrix(const Matrix2x4& user, const Matrix2x4& user3D);
    virtual void SetUserMatrix(const Matrix2x4& user);
    virtual int computeDeviceViewMatrix(uint32_t flags, Matrix2x4* out, const RectI& rect, float dx, float dy);
    virtual Matrix2x4 GetOrientationMatrix() const;
    virtual void updateViewport() = 0;
    virtual void clearSolidRectangle(const RectI& rect, uint32_t color) = 0;
    virtual RenderBufferManager* GetRenderBufferManager() const { return pRenderBufferManager; }
    virtual RenderTarget* GetDefaultRenderTarget() const;
    virtual RenderTarget* CreateRenderTarget(Texture* texture, bool needsStencil) = 0;
    virtual RenderTarget* CreateTempRenderTarget(uint32_t width, uint32_t height, bool needsStencil) = 0;
    virtual bool SetRenderTarget(RenderTarget* target, bool setState) = 0;
    virtual void PushRenderTarget(const RectF& rect, RenderTarget* target, uint32_t flags) = 0;
    virtual void PopRenderTarget(uint32_t flags) = 0;
    virtual bool createDefaultRenderTarget() = 0;
    virtual void destroyRenderTargets();
    virtual PrimitiveFill* CreatePrimitiveFill(const PrimitiveFillData& data);
    virtual bool drawsInSeparatePasses(const DrawList& list, HAL* context) const
    {
        (void)list, (void)context;
        return false;
    }
    virtual void SetDrawPass(int32_t pass) { DrawPass = pass; }
    virtual int32_t GetDrawPass() const { return DrawPass; }
    virtual void Draw(DrawList& list, HAL* context);
    virtual void AddQueueItem(const RenderQueueItem& item);
    virtual void DrawProcessedPrimitive(Primitive* primitive, MeshBatch* first, MeshBatch* end) = 0;
    virtual void DrawProcessedComplexMeshes(ComplexMesh* mesh, const StridedHMatrices& matrices) = 0;
    virtual void PushMask_BeginSubmit(MaskPrimitive* primitive) = 0;
    virtual void EndMaskSubmit() = 0;
    virtual void PopMask() = 0;
    virtual bool queryModeSupport(uint32_t mode) const
    {
        (void)mode;
        return true;
    }
    virtual void PushBlendMode(uint32_t mode);
    virtual void PopBlendMode();
    virtual void applyBlendModeImpl(uint32_t mode, bool sourceAlpha, bool forceAlpha) = 0;
    virtual void prepareFilterCache(FilterPrimitive* primitive);
    virtual void PushFilters(FilterPrimitive* primitive) { (void)primitive; }
    virtual void PopFilters();
    virtual void drawFilter(FilterStackEntry& entry) { (void)entry; }
    virtual void drawCachedFilter(FilterPrimitive* primitive) { (void)primitive; }
    virtual uint32_t GetDrawableImageCaps(const DICommand* command) const;
    virtual void GetStats(HALStats* out, bool reset);
    virtual RenderEvent& GetEvent(uint32_t type);
    virtual TextureManager* GetTextureManager() const = 0;
    virtual MeshCache* GetMeshCache() const = 0;
    virtual PrepareBuffers* GetPrepareBuffers() { return &Processor.Buffers; }
    virtual RenderQueueProcessor& GetQueueProcessor() { return Processor; }
    virtual int Slot62() { return 0; }
    // Device formats for a fill type and source format: drawn alone, merged, instanced; null
    // where unsupported.
    virtual void mapVertexFormat(uint32_t fillType, const VertexFormat* source, const VertexFormat** single,
                                 const VertexFormat** batch, const VertexFormat** instanced) = 0;
    virtual void SetBackEndValue(uint64_t value) { BackEndValue = value; }
    virtual void SetStereoImpl(StereoImplBase* stereo);
    virtual void SetStereoParams(StereoParams* params);
    virtual void SetStereoDisplay(uint32_t eye);
    virtual float GetYSign() const { return -1.0f; }
    virtual void PushUserData(void* data);
    virtual void PopUserData();
    virtual bool shouldRenderFilters(FilterPrimitive* primitive) const
    {
        (void)primitive;
        return true;
    }
    virtual void applyRasterMode(uint32_t mode) = 0;
    virtual void clearMaskUsedFlag() { HALState &= ~HS_MaskUsed; }
    virtual void clearMaskStack();

    // Drawable-image passes. Each draws over the current target through textures[i] mapped by
    // texMatrices[i] (unit square of the region to texture coordinates); a back end without
    // shaders draws nothing. Clip matrices map the unit square to clip space.
    virtual void DrawableCxform(Texture* const* textures, const Matrix2x4* texMatrices, const Cxform& cx)
    {
        (void)textures, (void)texMatrices, (void)cx;
    }
    virtual void DrawableCompare(Texture* const* textures, const Matrix2x4* texMatrices)
    {
        (void)textures, (void)texMatrices;
    }
    // texture 0 x m0 + texture 1 x m1.
    virtual void DrawableMerge(Texture* const* textures, const Matrix2x4* texMatrices, const Matrix4x4& m0,
                               const Matrix4x4& m1)
    {
        (void)textures, (void)texMatrices, (void)m0, (void)m1;
    }
    // A channel copy is a merge with a selecting matrix.
    virtual void DrawableChannelCopy(Texture* const* textures, const Matrix2x4* texMatrices, const Matrix4x4& m0,
                                     const Matrix4x4& m1)
    {
        DrawableMerge(textures, texMatrices, m0, m1);
    }
    virtual void DrawableCopyPixels(Texture* const* textures, const Matrix2x4* texMatrices, const Matrix2x4& clip,
                                    bool mergeAlpha, bool destTransparent)
    {
        (void)textures, (void)texMatrices, (void)clip, (void)mergeAlpha, (void)destTransparent;
    }
    // tables: four arrays of 256 ARGB entries (red, green, blue, alpha).
    virtual void DrawablePaletteMap(Texture* const* textures, const Matrix2x4* texMatrices, const Matrix2x4& clip,
                                    uint32_t channels, const uint32_t* tables)
    {
        (void)textures, (void)texMatrices, (void)clip, (void)channels, (void)tables;
    }
    virtual void DrawableCopyback(Texture* texture, const Matrix2x4& clip, const Matrix2x4& texMatrix)
    {
        (void)texture, (void)clip, (void)texMatrix;
    }
    // The texture's colours weighted by their alpha (weigh) or made plain again, over the whole
    // current target: drawing blends weighted colours, a transparent image keeps plain ones. False
    // when the back end has no such pass.
    virtual bool DrawableWeighColours(Texture* texture, const Matrix2x4& texMatrix, bool weigh)
    {
        (void)texture, (void)texMatrix, (void)weigh;
        return false;
    }
    // The fences of GPU work, or null: then no drawable image waits for the GPU.
    virtual RenderSync* GetRenderSync() const { return nullptr; }

    // The public display bracket the tree cache root uses.
    void BeginDisplay(uint32_t backgroundColor, const Viewport& viewport);
    void EndDisplay();
    // Drawable images close the open output block around their own drawing and reopen it after.
    void ResumeOutput(uint32_t flags, const Viewport& viewport)
    {
        (void)flags;
        BeginDisplay(0, viewport);
    }
    void SuspendOutput() { EndDisplay(); }
    bool IsInOutputBlock() const { return (HALState & HS_InDisplay) != 0; }
    Viewport GetViewportState() const { return CurrentViewport; }
    void SetRenderMode(uint32_t mode) { SetDrawPass(int32_t(mode)); }
    void applyBlendMode(uint32_t mode, bool sourceAlpha, bool forceAlpha);
    void PushViewMatrix3D(const Matrix3x4& m);
    void PopViewMatrix3D();
    void PushProjectionMatrix3D(const Matrix4x4& m);
    void PopProjectionMatrix3D();
    void NotifyListeners(int code);
    void updateRasterMode(uint32_t mode);
    void AddListener(HALNotify* listener);
    void RemoveListener(HALNotify* listener);

    uint32_t GetState() const { return HALState; }
    uint32_t GetFillFlags() const { return FillFlags; }
    uint32_t GetBlendMode() const { return BlendMode; }
    MatrixState* GetMatrixState() const { return pMatrixState; }
    const Viewport& GetViewport() const { return CurrentViewport; }
    const RectI& GetViewRect() const { return ViewRect; }
    RenderQueue& GetRenderQueue() { return Queue; }
    size_t GetBlendModeDepth() const { return BlendModeStack.GetSize(); }
    size_t GetUserDataDepth() const { return UserDataStack.GetSize(); }
    void* GetUserDataTop() const { return UserDataStack.GetSize() ? UserDataStack[UserDataStack.GetSize() - 1] : nullptr; }
    size_t GetViewMatrix3DDepth() const { return ViewMatrix3DStack.GetSize(); }
    size_t GetProjection3DDepth() const { return Projection3DStack.GetSize(); }
    size_t GetFilterDepth() const { return FilterStack.GetSize(); }
    int32_t GetFilterCacheNesting() const { return FilterCacheNesting; }
    uint32_t GetRasterModeApplied() const { return RasterModeApplied; }
    void SetRasterMode(uint32_t mode) { RasterModeRequested = mode; }
    uint32_t GetConfigFlags() const { return ConfigFlags; }
    uint64_t GetRenderThreadId() const { return RenderThreadId; }
    ThreadCommandQueue* GetRenderThreadCommandQueue() const { return pCommandQueue; }
    MemoryHeap* GetHeap() const { return pHeap; }

protected:
    // Empties the stacks a back end fills, releasing what their entries hold.
    void PushFilterEntry(FilterPrimitive* primitive, RenderTarget* target);
    void SetRenderBufferManager(RenderBufferManager* manager);
    void FreeQueue();

    uint32_t HALState = 0;
    int32_t DrawPass = 3;
    HALNotify* pListeners = nullptr;
    MatrixState* pMatrixState = nullptr;
    HALStats Stats;
    uint32_t ConfigFlags = 0;
    uint32_t FillFlags = 0;
    uint64_t RenderThreadId = 0;
    MemoryHeap* pHeap;
    ThreadCommandQueue* pCommandQueue;
    RenderQueue Queue;
    RenderBufferManager* pRenderBufferManager = nullptr;
    RenderQueueProcessor Processor;
    ArrayData<Matrix3x4> ViewMatrix3DStack;
    ArrayData<Matrix4x4> Projection3DStack;
    uint32_t RasterModeRequested = 0;
    uint32_t RasterModeScene = 0;
    uint32_t RasterModeApplied = 3;
    uint32_t BlendMode = 0;
    bool SourceAlpha = false;
    bool ForceAlpha = false;
    ArrayData<uint32_t> BlendModeStack;
    ArrayData<RenderBuffer*> MaskStack;
    uint32_t MaskDepth = 0;
    ArrayData<RenderTargetEntry> RenderTargetStack;
    ArrayData<FilterStackEntry> FilterStack;
    int32_t CachedFilterDepth = -1;
    int32_t FilterCacheNesting = -1;
    RecordPool<DisplayRecord> DisplayRecords;
    ArrayData<void*> UserDataStack;
    Viewport CurrentViewport;
    RectI ViewRect;
    uint64_t BackEndValue = 0;
};

} // namespace Vantorium::Render
