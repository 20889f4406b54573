#include "ui/render/core/HAL.h"

#include "ui/kernel/Thread.h"
#include "ui/render/core/FilterPrimitive.h"
#include "ui/render/core/MeshCache.h"
#include "ui/render/core/PrimitiveFill.h"
#include "ui/render/core/RenderBufferManager.h"
#include "ui/render/core/SortKey.h"
#include "ui/render/image/DICommand.h"
#include "ui/render/image/TextureManager.h"

#include <cmath>
#include <new>

namespace Vantorium::Render {

namespace {

// Begins its event with a marker on construction, ends it on destruction; early returns leave a
// begun event, as the device's markers expect.
struct EventScope {
    RenderEvent& Event;
    EventScope(RenderEvent& e, const char* marker) : Event(e) { Event.Begin(String(marker)); }
    ~EventScope() { Event.End(); }
};

template <typename T> void PopBack(ArrayData<T>& a)
{
    if (a.GetSize()) a.Resize(a.GetSize() - 1);
}

} // namespace

HAL::HAL(ThreadCommandQueue* commandQueue)
    : pHeap(GlobalHeap), pCommandQueue(commandQueue), Processor(this), ViewMatrix3DStack(GlobalHeap, 65),
      Projection3DStack(GlobalHeap, 65), BlendModeStack(GlobalHeap, 65), MaskStack(GlobalHeap, 65),
      RenderTargetStack(GlobalHeap, 65), FilterStack(GlobalHeap, 65), UserDataStack(GlobalHeap, 65)
{
}

HAL::~HAL()
{
    clearMaskStack();
    destroyRenderTargets();
    while (FilterStack.GetSize()) {
        FilterStackEntry& e = FilterStack[FilterStack.GetSize() - 1];
        if (e.pPrimitive) e.pPrimitive->Release();
        if (e.pTarget) e.pTarget->Release();
        PopBack(FilterStack);
    }
    SetRenderBufferManager(nullptr);
    FreeQueue();
    if (pMatrixState) pMatrixState->Release();
}

void HAL::SetRenderBufferManager(RenderBufferManager* manager)
{
    if (manager) manager->AddRef();
    if (pRenderBufferManager) pRenderBufferManager->Release();
    pRenderBufferManager = manager;
}

void HAL::FreeQueue()
{
    if (Queue.pEntries) GlobalHeap->Free(Queue.pEntries);
    Queue = RenderQueue();
    Processor.AttachQueue(nullptr);
}

bool HAL::Initialize(const HALInitParams& params)
{
    createMatrixState();
    if (pMatrixState) {
        auto* stereo = new StereoImplBase();
        pMatrixState->SetStereoImpl(stereo);
        if (stereo) stereo->Release();
    }
    ConfigFlags = params.ConfigFlags;
    RenderThreadId = params.RenderThreadId ? params.RenderThreadId : GetCurrentThreadId();
    if (params.QueueEntryCount <= 1 || !pMatrixState) return false;
    FreeQueue();
    const AllocLabel label(65);
    auto* entries = static_cast<RenderQueueItem*>(
        pHeap->Alloc(uint64_t(params.QueueEntryCount) * sizeof(RenderQueueItem), &label));
    if (!entries) return false;
    for (uint32_t i = 0; i < params.QueueEntryCount; ++i) new (&entries[i]) RenderQueueItem();
    Queue.pEntries = entries;
    Queue.EntryCount = params.QueueEntryCount;
    Processor.AttachQueue(&Queue);
    return true;
}

void HAL::createMatrixState()
{
    auto* ms = new (pHeap) MatrixState(this);
    if (!ms) return;
    if (pMatrixState) pMatrixState->Release();
    pMatrixState = ms;
}

bool HAL::Shutdown()
{
    if (HALState & HS_Initialized) {
        NotifyListeners(1);
        FreeQueue();
        HALState = 0;
    }
    return true;
}

bool HAL::BeginFrame()
{
    EventScope event(GetEvent(1), "Vantorium::Render::HAL::BeginFrame");
    if (!(HALState & HS_Initialized) || (HALState & HS_DeviceLost)) return false;
    HALState |= HS_InFrame;
    Processor.BeginFrame();
    if (MeshCache* cache = GetMeshCache()) cache->BeginFrame();
    if (TextureManager* tm = GetTextureManager()) tm->BeginFrame();
    return true;
}

void HAL::EndFrame()
{
    RenderEvent& event = GetEvent(1);
    if ((HALState & (HS_Initialized | HS_InFrame)) == (HS_Initialized | HS_InFrame)) {
        if (pRenderBufferManager) pRenderBufferManager->EndFrame();
        if (MeshCache* cache = GetMeshCache()) cache->EndFrame();
        if (TextureManager* tm = GetTextureManager()) tm->EndFrame();
        HALState &= ~HS_InFrame;
    }
    event.End();
}

void HAL::Flush()
{
    Processor.Flush();
}

bool HAL::BeginScene()
{
    GetEvent(2).Begin(String("Vantorium::Render::HAL::BeginScene"));
    if (!(HALState & HS_InFrame)) return false;
    if (TextureManager* tm = GetTextureManager()) tm->BeginScene();
    HALState |= HS_InScene;
    RasterModeApplied = 3;
    BlendMode = 0;
    SourceAlpha = ForceAlpha = false;
    RasterModeScene = RasterModeRequested;
    if (RasterModeRequested != 3) {
        applyRasterMode(RasterModeRequested);
        RasterModeApplied = RasterModeRequested;
    }
    return true;
}

bool HAL::EndScene()
{
    RenderEvent& event = GetEvent(2);
    bool done = false;
    if ((HALState & (HS_InFrame | HS_InScene)) == (HS_InFrame | HS_InScene)) {
        Flush();
        if (TextureManager* tm = GetTextureManager()) tm->EndScene();
        HALState &= ~HS_InScene;
        done = true;
    }
    event.End();
    return done;
}

void HAL::BeginDisplay(uint32_t color, const Viewport& viewport)
{
    if (!(HALState & HS_InFrame)) return;
    DisplayRecord* record = DisplayRecords.Take();
    if (!record) return;
    new (record) DisplayRecord();
    record->Color = color;
    record->VP = viewport;
    if (!(HALState & HS_InScene)) beginDisplay(record);
    else AddQueueItem(RenderQueueItem{&HALBeginDisplayItem::Instance, reinterpret_cast<uintptr_t>(record)});
}

void HAL::beginDisplay(DisplayRecord* record)
{
    GetEvent(4).Begin(String("Vantorium::Render::HAL::beginDisplay"));
    if (!(HALState & HS_InFrame)) return;
    HALState |= HS_InDisplay;
    // The record goes back at once; nothing takes another before its fields are read below.
    const DisplayRecord r = *record;
    DisplayRecords.Give(record);
    if (!(HALState & HS_InScene)) {
        BeginScene();
        HALState |= HS_SceneInDisplay;
    }
    applyBlendMode(BlendMode, SourceAlpha, ForceAlpha);
    clearMaskUsedFlag();
    pMatrixState->SetViewport(&CurrentViewport, r.VP);
    if (CurrentViewport.ClipToTarget(&ViewRect, false) && !ViewRect.IsEmpty()) HALState |= HS_ViewValid;
    else HALState &= ~HS_ViewValid;
    updateViewport();
    if ((r.Color >> 24) != 0 && !(r.VP.Flags & 0x200))
        clearSolidRectangle(RectI{0, 0, r.VP.Width, r.VP.Height}, r.Color);
}

void HAL::endDisplay()
{
    RenderEvent& event = GetEvent(4);
    if (HALState & HS_InDisplay) {
        clearMaskStack();
        if (HALState & HS_SceneInDisplay) {
            EndScene();
            HALState &= ~HS_SceneInDisplay;
        }
        HALState &= ~HS_InDisplay;
    }
    event.End();
}

void HAL::EndDisplay()
{
    if (HALState & HS_SceneInDisplay) {
        Flush();
        endDisplay();
    } else {
        AddQueueItem(RenderQueueItem{&HALEndDisplayItem::Instance, 0});
    }
}

void HAL::SetUserMatrix(const Matrix2x4& user, const Matrix2x4& user3D) { pMatrixState->SetUserMatrix(user, user3D); }

void HAL::SetUserMatrix(const Matrix2x4& user) { pMatrixState->SetUserMatrix(user); }

int HAL::computeDeviceViewMatrix(uint32_t flags, Matrix2x4* out, const RectI& rect, float dx, float dy)
{
    const float w = float(rect.x2 - rect.x1), h = float(rect.y2 - rect.y1);
    const float px = (flags & 0x100) && w > 0 ? 1.0f / w : 0.0f;
    const float py = (flags & 0x100) && h > 0 ? 1.0f / h : 0.0f;
    Matrix2x4 m;
    m.M[0][0] = 2.0f / w;
    m.M[0][3] = -1.0f - dx * (2.0f / w) - px;
    if (flags & 0x1) {
        m.M[1][1] = 2.0f / h;
        m.M[1][3] = -1.0f - dy * (2.0f / h) - py;
    } else {
        m.M[1][1] = -2.0f / h;
        m.M[1][3] = 1.0f + dy * (2.0f / h) + py;
    }
    *out = m;
    return 0;
}

Matrix2x4 HAL::GetOrientationMatrix() const { return pMatrixState ? pMatrixState->Orient : Matrix2x4(); }

RenderTarget* HAL::GetDefaultRenderTarget() const
{
    return RenderTargetStack.GetSize() ? RenderTargetStack[0].pTarget : nullptr;
}

void HAL::destroyRenderTargets()
{
    while (RenderTargetStack.GetSize()) {
        RenderTargetEntry& e = RenderTargetStack[RenderTargetStack.GetSize() - 1];
        if (e.pTarget) e.pTarget->Release();
        if (e.pMatrixState) e.pMatrixState->Release();
        PopBack(RenderTargetStack);
    }
}

PrimitiveFill* HAL::CreatePrimitiveFill(const PrimitiveFillData& data) { return new (pHeap) PrimitiveFill(data); }

void HAL::Draw(DrawList& list, HAL* context)
{
    if (DrawPass == 3 && drawsInSeparatePasses(list, context)) {
        DrawList first = list, second = list;
        DrawPass = 1;
        Draw(first, context);
        DrawPass = 2;
        Draw(second, context);
        DrawPass = 3;
        return;
    }
    Processor.SkipPrepare = Processor.SkipEmit = DrawPass == 1 ? 1 : 0;
    while (BundleEntry* entry = list.pHead) {
        entry->Key.GetImpl()->EmitBundleEntry(entry->Key.GetData(), entry, context);
        if (list.pHead == list.pTail) {
            list.pHead = list.pTail = nullptr;
            break;
        }
        list.pHead = list.pHead->pNext;
    }
}

void HAL::AddQueueItem(const RenderQueueItem& item)
{
    if (item.pInterface != &HALBeginDisplayItem::Instance && !(HALState & HS_InDisplay)) return;
    if (!Queue.pEntries) return;
    if (!Queue.Reserve()) {
        Processor.ProcessQueue(RenderQueueProcessor::Mode_Full);
        if (!Queue.Reserve()) return;
    }
    Queue.Commit(item);
    Processor.ProcessQueue(RenderQueueProcessor::Mode_Added);
}

void HAL::applyBlendMode(uint32_t mode, bool sourceAlpha, bool forceAlpha)
{
    RenderEvent& event = GetEvent(13);
    event.Begin(String("Vantorium::Render::HAL::applyBlendMode"));
    if (mode >= 18) mode = 0;
    FillFlags &= ~(FF_Multiply | FF_Invert);
    if (mode == 3 || mode == 4) FillFlags |= FF_Multiply;
    if (mode == 10) FillFlags |= FF_Invert;
    if (mode > 1) FillFlags |= FF_Blending;
    else FillFlags &= ~FF_Blending;
    BlendMode = mode;
    SourceAlpha = sourceAlpha;
    ForceAlpha = forceAlpha;
    applyBlendModeImpl(mode, sourceAlpha, forceAlpha);
    event.End();
}

void HAL::PushBlendMode(uint32_t mode)
{
    if (!(HALState & HS_InDisplay)) return;
    BlendModeStack.PushBack(mode);
    applyBlendMode(mode, false, (HALState & HS_InRenderTarget) != 0);
}

void HAL::PopBlendMode()
{
    // An unbalanced pop from a movie-built tree leaves the stack and the device state alone.
    if (!(HALState & HS_InDisplay) || BlendModeStack.GetSize() == 0) return;
    const size_t n = BlendModeStack.GetSize();
    BlendModeStack.Resize(n - 1);
    applyBlendMode(n < 2 ? 1 : BlendModeStack[n - 2], false, (HALState & HS_InRenderTarget) != 0);
}

void HAL::PushFilterEntry(FilterPrimitive* primitive, RenderTarget* target)
{
    if (!FilterStack.PushBack(FilterStackEntry{primitive, target})) return;
    if (primitive) primitive->AddRef();
    if (target) target->AddRef();
}

void HAL::PopFilters()
{
    RenderEvent& event = GetEvent(12);
    event.Begin(String("Vantorium::Render::HAL::PopFilters"));
    if (FilterStack.GetSize() == 0) {
        event.End();
        return;
    }
    FilterStackEntry entry = FilterStack[FilterStack.GetSize() - 1];
    PopBack(FilterStack); // the copy keeps the entry's references
    if (shouldRenderFilters(entry.pPrimitive)) {
        if (!(HALState & HS_CachedFilter) || CachedFilterDepth >= int32_t(FilterStack.GetSize())) {
            CachedFilterDepth = -1;
            if (HALState & HS_CachedFilter) {
                drawCachedFilter(entry.pPrimitive);
                Processor.SkipEmit = 0;
                HALState &= ~HS_CachedFilter;
            } else {
                drawFilter(entry);
            }
            if (FilterStack.GetSize() == 0) HALState &= ~HS_InFilter;
        }
    } else if (FilterStack.GetSize() == 0) {
        HALState &= ~HS_InFilter;
    }
    if (entry.pPrimitive) entry.pPrimitive->Release();
    if (entry.pTarget) entry.pTarget->Release();
    event.End();
}

void HAL::prepareFilterCache(FilterPrimitive* p)
{
    if (!(HALState & HS_InDisplay) || !p) return;
    if (!p->GetFilters()) {
        if (FilterCacheNesting < 0) return;
        if (FilterCacheNesting > 0) {
            --FilterCacheNesting;
            return;
        }
        Processor.SkipPrepare = DrawPass == 1 ? 1 : 0;
        --FilterCacheNesting;
        return;
    }
    if (p->GetCacheState() == 0) {
        if (DrawPass == 1) Processor.SkipPrepare = 0;
        if (FilterCacheNesting >= 0) ++FilterCacheNesting;
        return;
    }
    RenderTarget* t0 = p->GetCachedTarget(0);
    RenderTarget* t1 = p->GetCachedTarget(1);
    auto valid = [p](RenderTarget* t) {
        return !t || (t->GetStatus() != 2 && t->GetStatus() != 3 && t->pOwner == p);
    };
    ++FilterCacheNesting;
    // A drawable image drawn in the block changed its pixels: the result shows old ones.
    if (!t0 || !valid(t0) || !valid(t1) || p->NotedTexturesChanged()) {
        p->SetCacheResults(0, nullptr, 0);
        return;
    }
    if (FilterCacheNesting == 0) {
        t0->SetInUse(1);
        if (t1) t1->SetInUse(1);
        Processor.SkipPrepare = 1;
    }
}

uint32_t HAL::GetDrawableImageCaps(const DICommand* command) const
{
    if (!command) return 0;
    const uint32_t type = command->GetKind();
    if (type <= 2) return 10;
    if ((type >= 3 && type <= 10) || type == 17 || type == 19 || type == 24) return 6;
    if (type == 25) return 2;
    return 0;
}

void HAL::GetStats(HALStats* out, bool reset)
{
    *out = Stats;
    if (reset) Stats = HALStats();
}

RenderEvent& HAL::GetEvent(uint32_t)
{
    static RenderEvent event;
    return event;
}

void HAL::SetStereoImpl(StereoImplBase* stereo)
{
    if (pMatrixState) pMatrixState->SetStereoImpl(stereo);
}

void HAL::SetStereoParams(StereoParams* params)
{
    if (params->ScreenWidth == 0.0f) {
        const double a = params->AspectRatio;
        // A zero aspect would divide by zero; such a screen keeps width 0 (plain projections).
        if (a != 0.0) params->ScreenWidth = float(params->ScreenDiagonal / std::sqrt(1.0 / (a * a) + 1.0) * 2.54);
    }
    if (pMatrixState && pMatrixState->GetStereoImpl()) pMatrixState->GetStereoImpl()->SetParams(*params);
}

void HAL::SetStereoDisplay(uint32_t eye)
{
    if (!pMatrixState) return;
    pMatrixState->StereoEye = eye;
    pMatrixState->Changed = true;
}

void HAL::PushUserData(void* data) { UserDataStack.PushBack(data); }

void HAL::PopUserData() { PopBack(UserDataStack); }

void HAL::clearMaskStack()
{
    MaskDepth = 0;
    while (MaskStack.GetSize()) {
        if (RenderBuffer* b = MaskStack[MaskStack.GetSize() - 1]) b->Release();
        PopBack(MaskStack);
    }
}

void HAL::PushViewMatrix3D(const Matrix3x4& m)
{
    pMatrixState->View3D = m;
    pMatrixState->Changed = true;
    ViewMatrix3DStack.PushBack(m);
}

void HAL::PopViewMatrix3D()
{
    // Pushes and pops come from movie-built trees: an unbalanced pop changes nothing.
    if (ViewMatrix3DStack.GetSize() == 0) return;
    PopBack(ViewMatrix3DStack);
    const size_t n = ViewMatrix3DStack.GetSize();
    pMatrixState->View3D = n ? ViewMatrix3DStack[n - 1] : Matrix3x4();
    pMatrixState->Changed = true;
}

void HAL::PushProjectionMatrix3D(const Matrix4x4& m)
{
    pMatrixState->Projection = m;
    pMatrixState->Changed = true;
    Projection3DStack.PushBack(m);
}

void HAL::PopProjectionMatrix3D()
{
    if (Projection3DStack.GetSize() == 0) return;
    PopBack(Projection3DStack);
    const size_t n = Projection3DStack.GetSize();
    pMatrixState->Projection = n ? Projection3DStack[n - 1] : Matrix4x4();
    pMatrixState->Changed = true;
}

void HAL::NotifyListeners(int code)
{
    for (HALNotify* l = pListeners; l; l = l->pNextListener) l->OnHALEvent(code);
}

void HAL::AddListener(HALNotify* listener)
{
    HALNotify** at = &pListeners;
    while (*at) at = &(*at)->pNextListener;
    listener->pNextListener = nullptr;
    *at = listener;
}

void HAL::RemoveListener(HALNotify* listener)
{
    for (HALNotify** at = &pListeners; *at; at = &(*at)->pNextListener)
        if (*at == listener) {
            *at = listener->pNextListener;
            return;
        }
}

void HAL::updateRasterMode(uint32_t mode)
{
    if (mode == RasterModeApplied) return;
    applyRasterMode(mode);
    RasterModeApplied = mode;
}

} // namespace Vantorium::Render
