#include "ui/render/image/DrawableImage.h"

#include "ui/kernel/Thread.h"
#include "ui/render/core/HAL.h"
#include "ui/render/core/RectF.h"
#include "ui/render/core/RenderBufferManager.h"
#include "ui/render/core/RenderSync.h"
#include "ui/render/core/TreeNodeData.h"
#include "ui/render/core/TreeRoot.h"
#include "ui/render/core/TreeShape.h"
#include "ui/render/shapes/ShapeData.h"
#include "ui/render/shapes/ShapeDataFloat.h"
#include "ui/render/shapes/ShapeMeshProvider.h"
#include "ui/render/image/FilterSet.h"
#include "ui/render/image/DICommand_ApplyFilter.h"
#include "ui/render/image/DICommand_ColorTransform.h"
#include "ui/render/image/DICommand_Compare.h"
#include "ui/render/image/DICommand_CopyChannel.h"
#include "ui/render/image/DICommand_CopyPixels.h"
#include "ui/render/image/DICommand_Merge.h"
#include "ui/render/image/DICommand_PaletteMap.h"
#include "ui/render/image/DICommand_Scroll.h"
#include "ui/render/image/DICommand_Threshold.h"
#include "ui/render/image/DICommand_Clear.h"
#include "ui/render/image/DICommand_Draw.h"
#include "ui/render/image/DICommand_CreateTexture.h"
#include "ui/render/image/DICommand_FillRect.h"
#include "ui/render/image/DICommand_FloodFill.h"
#include "ui/render/image/DICommand_Noise.h"
#include "ui/render/image/DICommand_PerlinNoise.h"
#include "ui/render/image/DICommand_PixelDissolve.h"
#include "ui/render/image/DICommand_GetColorBoundsRect.h"
#include "ui/render/image/DICommand_GetPixel32.h"
#include "ui/render/image/DICommand_GetPixels.h"
#include "ui/render/image/DICommand_Histogram.h"
#include "ui/render/image/DICommand_HitTest.h"
#include "ui/render/image/DICommand_SetPixel32.h"
#include "ui/render/image/DICommand_SetPixels.h"
#include "ui/render/image/DestroyDrawableImageThreadCommand.h"
#include "ui/render/image/DrawableImageContext.h"
#include "ui/render/image/ImageSwizzler.h"
#include "ui/render/image/RawImage.h"
#include "ui/render/image/RowConverters.h"
#include "ui/render/image/Texture.h"
#include "ui/render/image/TextureManager.h"

#include <algorithm>

namespace Vantorium::Render {

namespace {

// Holds the queue's lock for a block; an image whose queue could not be made has nothing to guard.
class QueueLocker {
public:
    explicit QueueLocker(DICommandQueue* queue) : pLock(queue ? queue->GetLock() : nullptr)
    {
        if (pLock) pLock->Enter();
    }
    ~QueueLocker()
    {
        if (pLock) pLock->Leave();
    }
    QueueLocker(const QueueLocker&) = delete;
    QueueLocker& operator=(const QueueLocker&) = delete;

private:
    Lock* pLock;
};


} // namespace

void DestroyDrawableImageThreadCommand::Execute(void*) { delete pImage; }

DrawableImage::DrawableImage(uint32_t format, ImageSize size, bool transparent, uint32_t* fillColor,
                             DrawableImageContext* context)
    : Transparent(transparent)
{
    InitStorage(format, size, context);
    uint32_t color = fillColor ? *fillColor : 0;
    if (!transparent) {
        color |= 0xFF000000u;
        if (fillColor) *fillColor = color;
    }
    DICommand_Clear clear(this, color);
    DispatchCommand(clear);
}

DrawableImage::DrawableImage(bool transparent, Image* delegate, DrawableImageContext* context)
    : Transparent(transparent), pDelegate(delegate)
{
    if (pDelegate) pDelegate->AddRef();
    const ImageSize size = delegate ? delegate->GetDimensions() : ImageSize{};
    InitStorage(delegate ? delegate->GetPixelFormat() : Image_R8G8B8A8, size, context);
}

DrawableImage::~DrawableImage()
{
    Charge.GiveBack();
    if (IsMapped()) {
        QueueLocker hold(pQueue);
        if (Texture* t = pTexture.load(); t && (StateFlags & DIState_TextureMapped)) t->Unmap();
        StateFlags &= ~uint32_t(DIState_TextureMapped | DIState_DataMapped);
    }
    if (pGpuFence && pGpuFence->IsPending(0)) pGpuFence->Wait(0);
    {
        QueueLocker hold(pQueue);
        if (ListNode<DrawableImage>::Prev) ListNode<DrawableImage>::Unlink();
    }
    SetGpuFence(nullptr);
    if (pRenderTarget) pRenderTarget->Release();
    if (pContext) pContext->Release();
    if (pDelegate) pDelegate->Release();
    if (pNextGpuModified) pNextGpuModified->Release();
    if (pNextCpuModified) pNextCpuModified->Release();
    MappedData.FreePlanes();
    MappedData.SetPalette(nullptr);
    if (pQueue) pQueue->Release();
}

void DrawableImage::Release()
{
    if (RefCount.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
    // The budget gets the bytes back now: the render thread may destroy the image much later.
    Charge.GiveBack();
    const RenderInterfaces ri = GetInterfaces();
    ThreadCommandQueue* queue = pContext ? pContext->GetRenderCommandQueue() : nullptr;
    if (ri.RenderThreadId == 0 || ri.RenderThreadId == GetCurrentThreadId() || !queue) {
        delete this;
        return;
    }
    auto* command = new DestroyDrawableImageThreadCommand(this);
    if (!command) {
        // Without memory for the hand-over the image can only go here and now.
        delete this;
        return;
    }
    queue->PushThreadCommand(command);
    command->ThreadCommand::Release();
}

void DrawableImage::HoldCharge(HeldBytes* account, uint64_t bytes)
{
    Charge.GiveBack();
    Charge.Hold(account, bytes);
}

Texture* DrawableImage::GetTexture(TextureManager* manager)
{
    if (pDelegate) {
        const uint32_t kind = pDelegate->GetImageKind();
        if (kind != ImageKind_Source && kind != 7) {
            Image* d = pDelegate->AsImage();
            return d ? d->GetTexture(manager) : nullptr;
        }
    }
    return pTexture.load();
}

void DrawableImage::OnTextureLost(unsigned reason)
{
    if (reason != 1) return;
    if (pRenderTarget) pRenderTarget->Release();
    pRenderTarget = nullptr;
}

RenderInterfaces DrawableImage::GetInterfaces() const
{
    return pContext ? pContext->GetInterfaces() : RenderInterfaces();
}

bool DrawableImage::DispatchPrologue(const DICommand& command)
{
    if (pContext) pContext->MarkParentChanged();
    Image* sources[2] = {nullptr, nullptr};
    command.GetSourceImages(sources);
    for (Image* s : sources)
        if (s && !JoinQueue(s)) return false;
    return true;
}

void DrawableImage::DispatchEpilogue(const DICommand& command, bool queued)
{
    (void)queued;
    if ((command.GetStaticFlags() & DIFlag_Immediate) && pQueue) pQueue->ExecuteAndWait();
}

void DrawableImage::InitStorage(uint32_t format, ImageSize size, DrawableImageContext* context)
{
    if (context) context->AddRef();
    if (pContext) pContext->Release();
    pContext = context;
    if (pRenderTarget) pRenderTarget->Release();
    pRenderTarget = nullptr;
    const RenderInterfaces ri = GetInterfaces();
    Format = format;
    Width = size.Width;
    Height = size.Height;
    if (pNextGpuModified) pNextGpuModified->Release();
    if (pNextCpuModified) pNextCpuModified->Release();
    pNextGpuModified = pNextCpuModified = nullptr;
    if (!pQueue && context) {
        pQueue = new (AutoHeap(this)) DICommandQueue(context);
        if (pQueue) {
            QueueLocker hold(pQueue);
            pQueue->GetImages().PushBack(this);
        }
    }
    if (!pDelegate) {
        if (ri.pTextureManager && ri.pTextureManager->IsOnRenderThread()) {
            CreateTextureTarget(ri.pHAL, ri.pTextureManager);
        } else {
            DICommand_CreateTexture create(this);
            DispatchCommand(create);
        }
    } else if (pDelegate->GetImageKind() == ImageKind_Drawable) {
        JoinQueue(pDelegate);
    }
}

bool DrawableImage::CreateTextureTarget(HAL* hal, TextureManager* textureManager)
{
    if (!textureManager) return false;
    uint32_t w = Width > 1 ? Width : 1, h = Height > 1 ? Height : 1;
    if (!textureManager->AllowsAnyTargetSize(textureManager->GetDrawableFormat(), 0x480)) {
        w = SideForTarget(w);
        h = SideForTarget(h);
    }
    Texture* texture = textureManager->CreateTexture(Format, 1, w, h, 0x480, pDelegate ? pDelegate : this);
    if (!texture) return false;
    {
        QueueLocker hold(pQueue);
        // A mapping of the texture being replaced would outlive it.
        if ((StateFlags & DIState_TextureMapped) && pTexture.load()) pTexture.load()->Unmap();
        if (StateFlags & DIState_TextureMapped) StateFlags &= ~uint32_t(DIState_TextureMapped | DIState_DataMapped);
        ReplaceTexture(texture);
    }
    RenderTarget* target = hal ? hal->CreateRenderTarget(texture, false) : nullptr;
    if (pRenderTarget) pRenderTarget->Release();
    pRenderTarget = target;
    return target != nullptr;
}

bool DrawableImage::PrepareGpuTarget()
{
    const RenderInterfaces ri = GetInterfaces();
    // A context without a HAL works on the CPU alone: the texture is all the image needs.
    if (pRenderTarget || (!ri.pHAL && pTexture.load())) {
        if (!pDelegate) return true;
    }
    Ptr<Image> delegate(pDelegate);
    Texture* delegateTexture = nullptr;
    if (Texture* own = pTexture.load()) {
        if (ri.pHAL && !pRenderTarget) {
            RenderTarget* target = ri.pHAL->CreateRenderTarget(own, false);
            if (pRenderTarget) pRenderTarget->Release();
            pRenderTarget = target;
            if (!target) return false;
        }
    } else if (pDelegate) {
        // Only the render thread makes the texture at once; elsewhere the delegate stays.
        if (!ri.pTextureManager || !ri.pTextureManager->IsOnRenderThread()) return false;
        const ImageSize size = pDelegate->GetDimensions();
        Image* d = pDelegate->AsImage();
        delegateTexture = d && ri.pHAL ? d->GetTexture(ri.pTextureManager) : nullptr;
        if (delegateTexture) delegateTexture->AddRef();
        DropDelegate();
        InitStorage(ri.pTextureManager ? ri.pTextureManager->GetDrawableFormat() : Format, size, pContext);
    }
    if (!pRenderTarget && (ri.pHAL || !pTexture.load())) {
        if (delegateTexture) delegateTexture->Release();
        return false;
    }
    HAL* hal = ri.pHAL;
    if (delegateTexture && hal && pRenderTarget) {
        const uint32_t state = hal->GetState();
        const bool inFrame = state & HAL::HS_InFrame, inScene = state & HAL::HS_InScene;
        if (!inFrame) hal->BeginFrame();
        if (inScene) hal->EndScene();
        hal->BeginScene();
        const float tw = float(pRenderTarget->GetWidth()), th = float(pRenderTarget->GetHeight());
        hal->PushRenderTarget(RectF{0, 0, tw, th}, pRenderTarget, 2);
        hal->applyBlendMode(16, true, true);
        Matrix2x4 view;
        if (hal->GetMatrixState()) view = hal->GetMatrixState()->View;
        const float dw = delegateTexture->GetWidth() ? float(delegateTexture->GetWidth()) : 1.0f;
        const float dh = delegateTexture->GetHeight() ? float(delegateTexture->GetHeight()) : 1.0f;
        hal->DrawableCopyback(delegateTexture, view, Matrix2x4::Scaling(tw / dw, th / dh));
        hal->PopRenderTarget(2);
        PublishGpuChanges();
        hal->EndScene();
        if (inScene) hal->BeginScene();
        if (!inFrame) hal->EndFrame();
    } else if (delegate) {
        // The delegate's pixels are copied in once; from then on the image has its own.
        DropDelegate();
        if (MapCpuData(false, false)) {
            if (!delegate->DecodeInto(TakeCpuData(), CopyBytes, nullptr)) CopyPixelsOf(delegate.Get());
            UnmapCpuData();
        }
    }
    if (delegateTexture) delegateTexture->Release();
    return true;
}

void DrawableImage::DropDelegate()
{
    QueueLocker hold(pQueue);
    // A view of the delegate's pixels goes with it.
    if ((StateFlags & (DIState_TextureMapped | DIState_DataMapped)) == DIState_DataMapped) {
        StateFlags &= ~uint32_t(DIState_DataMapped);
        MappedData.Clear();
    }
    if (pDelegate) pDelegate->Release();
    pDelegate = nullptr;
}

void DrawableImage::CopyPixelsOf(Image* source)
{
    ImageData from;
    if (!MapImagePixels(from, source) || !from.Planes[0].Data) return;
    ImageData& to = MappedData;
    ImageSwizzler& s = ImageSwizzler::GetShared();
    ImageScanline in{nullptr, nullptr, &from}, out{nullptr, nullptr, &to};
    const ImageSize size = source->GetDimensions();
    const uint32_t w = std::min({size.Width, from.Planes[0].Width, to.Planes[0].Width, Width});
    const uint32_t h = std::min({size.Height, from.Planes[0].Height, to.Planes[0].Height, Height});
    for (uint32_t y = 0; y < h; ++y) {
        s.SetRow(&in, y);
        s.SetRow(&out, y);
        for (uint32_t x = 0; x < w; ++x) {
            uint32_t c = 0;
            s.GetPixel(&c, &in, x);
            s.SetPixel(&out, x, c);
        }
    }
}

bool DrawableImage::MapCpuData(bool fromDelegate, bool remapAfterGpu)
{
    QueueLocker hold(pQueue);
    return MapCpuDataLocked(fromDelegate, remapAfterGpu);
}

bool DrawableImage::MapCpuDataLocked(bool fromDelegate, bool remapAfterGpu)
{
    if (IsMapped()) return true;
    if (fromDelegate && pDelegate && MapImagePixels(MappedData, pDelegate)) {
        StateFlags |= DIState_DataMapped;
    } else {
        if (pDelegate && !PrepareGpuTarget()) return false;
        Texture* t = pTexture.load();
        if (t && t->MapLevels(MappedData, 0, 0)) StateFlags |= DIState_TextureMapped | DIState_DataMapped;
        if (remapAfterGpu) StateFlags |= DIState_RemapAfterGpu;
    }
    return IsMapped();
}

void DrawableImage::UnmapCpuData()
{
    QueueLocker hold(pQueue);
    if (!IsMapped()) return;
    if ((StateFlags & DIState_TextureMapped) && pTexture.load()) pTexture.load()->Unmap();
    StateFlags &= ~uint32_t(DIState_TextureMapped | DIState_DataMapped);
}

ImageData& DrawableImage::TakeCpuData()
{
    if (pGpuFence) {
        if (pGpuFence->IsPending(0)) pGpuFence->Wait(0);
        SetGpuFence(nullptr);
    }
    return MappedData;
}

bool DrawableImage::IsCpuDataCurrent()
{
    if (!IsMapped() || pGpuFence) return false;
    QueueLocker hold(pQueue);
    return !pQueue || pQueue->IsEmpty();
}

void DrawableImage::SetGpuFence(FenceHandle* fence)
{
    if (pGpuFence) pGpuFence->Release();
    pGpuFence = fence;
}

bool DrawableImage::JoinQueue(Image* other)
{
    DICommandQueue* oldQueue;
    DrawableImage* d;
    {
        QueueLocker hold(pQueue);
        if (!other || other->GetImageKind() != ImageKind_Drawable) return true;
        d = static_cast<DrawableImage*>(other);
        if (d->pQueue == pQueue) return true;
        if (d->pContext != pContext || !pQueue) return false;
        oldQueue = d->pQueue;
    }
    Ptr<DICommandQueue> keep(oldQueue);
    if (oldQueue) oldQueue->ExecuteAndWait();
    bool wasListed = false;
    if (oldQueue) {
        QueueLocker hold(oldQueue);
        if (d->ListNode<DrawableImage>::Prev) d->ListNode<DrawableImage>::Unlink();
        if (d->StateFlags & DIState_InCpuModifiedList) {
            wasListed = true;
            // The list's reference to d moves to whoever pointed at d.
            DrawableImage** link = &oldQueue->pCpuModifiedHead;
            while (*link && *link != d) link = &(*link)->pNextCpuModified;
            if (*link) {
                *link = d->pNextCpuModified;
                d->pNextCpuModified = nullptr;
                d->StateFlags &= ~uint32_t(DIState_InCpuModifiedList);
                d->Release();
            }
        }
    }
    DICommandQueue* queue = pQueue;
    if (!queue) return false;
    {
        QueueLocker hold(queue);
        queue->AddRef();
        d->pQueue = queue;
        queue->GetImages().PushBack(d);
        if (wasListed) d->MarkCpuModified();
    }
    if (oldQueue) oldQueue->Release();
    return true;
}

void DrawableImage::MarkCpuModified()
{
    QueueLocker hold(pQueue);
    if (pContext) pContext->MarkParentChanged();
    if (Texture* t = pTexture.load()) t->MarkContentChanged();
    if ((StateFlags & DIState_InCpuModifiedList) || !pQueue) return;
    StateFlags |= DIState_InCpuModifiedList;
    AddRef();
    pNextCpuModified = pQueue->pCpuModifiedHead;
    pQueue->pCpuModifiedHead = this;
}

void DrawableImage::MarkGpuModified()
{
    QueueLocker hold(pQueue);
    if (pContext) pContext->MarkParentChanged();
    if (Texture* t = pTexture.load()) t->MarkContentChanged();
    if ((StateFlags & DIState_InGpuModifiedList) || !pQueue) return;
    StateFlags |= DIState_InGpuModifiedList;
    AddRef();
    pNextGpuModified = pQueue->pGpuModifiedHead;
    pQueue->pGpuModifiedHead = this;
}

void DrawableImage::PublishCpuChanges()
{
    QueueLocker hold(pQueue);
    // A view of the delegate's pixels is dropped even without a texture: the delegate may unmap.
    if (!(StateFlags & DIState_TextureMapped)) StateFlags &= ~uint32_t(DIState_DataMapped);
    Texture* t = pTexture.load();
    if (!t) return;
    if (IsMapped()) {
        t->Unmap();
        StateFlags &= ~uint32_t(DIState_TextureMapped | DIState_DataMapped);
    }
}

void DrawableImage::PublishGpuChanges()
{
    {
        QueueLocker hold(pQueue);
        if (!(StateFlags & DIState_TextureMapped)) StateFlags &= ~uint32_t(DIState_DataMapped);
        Texture* t = pTexture.load();
        if (!t) return;
        if (IsMapped()) {
            t->Unmap();
            StateFlags &= ~uint32_t(DIState_TextureMapped | DIState_DataMapped);
        }
    }
    const RenderInterfaces ri = GetInterfaces();
    if (RenderSync* sync = ri.pHAL ? ri.pHAL->GetRenderSync() : nullptr) {
        if (FenceHandle* fence = sync->InsertFence()) {
            fence->AddRef();
            SetGpuFence(fence);
        }
    }
    if (StateFlags & DIState_RemapAfterGpu) {
        StateFlags &= ~uint32_t(DIState_RemapAfterGpu);
        MapCpuData(false, false);
    }
}

bool MapImagePixels(ImageData& out, Image* image)
{
    if (!image) return false;
    if (image->GetImageKind() == ImageKind_Drawable) {
        auto* d = static_cast<DrawableImage*>(image);
        QueueLocker hold(d->GetQueue());
        if (!d->IsMapped() && !d->MapCpuData(true, false)) return false;
        out.CopyFrom(d->TakeCpuData());
        return true;
    }
    if (image->GetImageKind() == ImageKind_Raw) {
        Image* ai = image->AsImage();
        const uint32_t format = ai ? ai->GetPixelFormat() : 0;
        if (format != Image_R8G8B8A8 && format != Image_B8G8R8A8) return false;
        out.CopyFrom(static_cast<RawImage*>(image)->GetData());
        return true;
    }
    return false;
}

void DrawableImage::SubmitFillRect(const DIRect& rect, uint32_t color)
{
    DICommand_FillRect command(this, rect, color);
    DispatchCommand(command);
}

void DrawableImage::SubmitApplyFilter(Image* source, const DIRect& sourceRect, const DIPoint& destPoint, Filter* filter)
{
    DICommand_ApplyFilter command(this, source, sourceRect, destPoint, filter);
    DispatchCommand(command);
}

void DrawableImage::SubmitColorTransform(const DIRect& rect, const Cxform& cx)
{
    DICommand_ColorTransform command(this, rect, cx);
    DispatchCommand(command);
}

void DrawableImage::SubmitCompare(Image* a, Image* b)
{
    DICommand_Compare command(this, a, b);
    DispatchCommand(command);
}

void DrawableImage::SubmitCopyChannel(Image* source, const DIRect& sourceRect, const DIPoint& destPoint,
                                      uint32_t sourceChannel, uint32_t destChannel)
{
    DICommand_CopyChannel command(this, source, sourceRect, destPoint, sourceChannel, destChannel);
    DispatchCommand(command);
}

void DrawableImage::SubmitCopyPixels(Image* source, const DIRect& sourceRect, const DIPoint& destPoint,
                                     Image* alphaImage, const DIPoint* alphaPoint, bool mergeAlpha)
{
    DICommand_CopyPixels command(this, source, sourceRect, destPoint, alphaImage, alphaPoint ? *alphaPoint : DIPoint{},
                                 mergeAlpha);
    DispatchCommand(command);
}

void DrawableImage::SubmitMerge(Image* source, const DIRect& sourceRect, const DIPoint& destPoint, uint32_t red,
                                uint32_t green, uint32_t blue, uint32_t alpha)
{
    DICommand_Merge command(this, source, sourceRect, destPoint, red, green, blue, alpha);
    DispatchCommand(command);
}

void DrawableImage::SubmitPaletteMap(Image* source, const DIRect& sourceRect, const DIPoint& destPoint,
                                     const uint32_t* const tables[4])
{
    DICommand_PaletteMap command(this, source, sourceRect, destPoint, tables);
    DispatchCommand(command);
}

void DrawableImage::SubmitScroll(int32_t dx, int32_t dy)
{
    DICommand_Scroll command(this, dx, dy);
    DispatchCommand(command);
}

uint32_t DrawableImage::SubmitThreshold(Image* source, const DIRect& sourceRect, const DIPoint& destPoint,
                                        uint32_t operation, uint32_t threshold, uint32_t color, uint32_t mask,
                                        bool copySource)
{
    uint32_t passed = 0;
    DICommand_Threshold command(this, source, sourceRect, destPoint, operation, threshold, color, mask, copySource,
                                &passed);
    DispatchCommand(command);
    return passed;
}

void DrawableImage::SubmitFloodFill(const DIPoint& point, uint32_t color)
{
    DICommand_FloodFill command(this, point.x, point.y, color);
    DispatchCommand(command);
}

void DrawableImage::SubmitGetColorBoundsRect(DIRect* out, uint32_t mask, uint32_t color, bool findColor)
{
    if (out) *out = DIRect{};
    if (!Transparent) mask &= 0x00FFFFFFu;
    DICommand_GetColorBoundsRect command(this, mask, color, findColor, out);
    DispatchCommand(command);
}

uint32_t DrawableImage::SubmitGetPixel32(int32_t x, int32_t y)
{
    if (uint32_t(x) >= Width || uint32_t(y) >= Height) return 0;
    uint32_t result = 0;
    DICommand_GetPixel32 command(this, x, y, &result);
    DispatchCommand(command);
    return result;
}

uint32_t DrawableImage::SubmitGetPixel(int32_t x, int32_t y) { return SubmitGetPixel32(x, y) & 0x00FFFFFFu; }

bool DrawableImage::SubmitGetPixels(DIPixelWriter* writer, const DIRect& rect)
{
    if (rect.x2 > int64_t(Width) || rect.y2 > int64_t(Height) || rect.x1 < 0 || rect.y1 < 0) return false;
    bool result = false;
    DICommand_GetPixels command(this, rect, writer, &result);
    DispatchCommand(command);
    return result;
}

void DrawableImage::SubmitHistogram(const DIRect* rect, uint32_t* counts)
{
    if (!counts) return;
    for (int i = 0; i < 1024; ++i) counts[i] = 0;
    DICommand_Histogram command(this, rect ? *rect : DIRect{0, 0, int32_t(Width), int32_t(Height)}, counts);
    DispatchCommand(command);
}

bool DrawableImage::SubmitHitTestRect(const DIPoint& firstPoint, const DIRect& rect, uint32_t firstThreshold)
{
    bool result = false;
    DICommand_HitTest command(this, nullptr, rect, firstPoint, DIPoint{}, firstThreshold, 0, &result);
    DispatchCommand(command);
    return result;
}

bool DrawableImage::SubmitHitTestImage(Image* second, const DIPoint& firstPoint, const DIPoint& secondPoint,
                                       uint32_t firstThreshold, uint32_t secondThreshold)
{
    bool result = false;
    DICommand_HitTest command(this, second, DIRect{}, firstPoint, secondPoint, firstThreshold, secondThreshold, &result);
    DispatchCommand(command);
    return result;
}

void DrawableImage::SubmitSetPixel32(int32_t x, int32_t y, uint32_t color)
{
    if (uint32_t(x) >= Width || uint32_t(y) >= Height) return;
    DICommand_SetPixel32 command(this, x, y, color, true);
    DispatchCommand(command);
}

void DrawableImage::SubmitSetPixel(int32_t x, int32_t y, uint32_t color)
{
    if (uint32_t(x) >= Width || uint32_t(y) >= Height) return;
    DICommand_SetPixel32 command(this, x, y, color, false);
    DispatchCommand(command);
}

bool DrawableImage::SubmitSetPixels(const DIRect& rect, DIPixelReader* reader)
{
    if (rect.y1 > int64_t(Height) || rect.y2 < 0 || rect.x2 < 0 || rect.x1 > int64_t(Width)) return false;
    const DIRect r{std::max(rect.x1, 0), std::max(rect.y1, 0), int32_t(std::min<int64_t>(rect.x2, Width)),
                   int32_t(std::min<int64_t>(rect.y2, Height))};
    bool result = false;
    DICommand_SetPixels command(this, r, reader, &result);
    DispatchCommand(command);
    return result;
}

void DrawableImage::SubmitNoise(int32_t seed, uint32_t low, uint32_t high, uint32_t channels, bool grey)
{
    DICommand_Noise command(this, seed, low, high, channels, grey);
    DispatchCommand(command);
}

void DrawableImage::SubmitPerlinNoise(float baseX, float baseY, uint32_t octaves, int32_t seed, bool stitch,
                                      bool fractal, uint32_t channels, bool grey, const float* offsets,
                                      uint32_t offsetCount)
{
    DICommand_PerlinNoise command(this, baseX, baseY, octaves, seed, stitch, fractal, channels, grey, offsets,
                                  offsetCount);
    DispatchCommand(command);
}

int32_t DrawableImage::SubmitPixelDissolve(Image* source, const DIRect& sourceRect, const DIPoint& destPoint,
                                           int32_t seed, uint32_t pixelCount, const uint32_t* fillColor)
{
    // A region with nothing to do leaves the seed as it was.
    int32_t next = seed;
    DICommand_PixelDissolve command(this, source, sourceRect, destPoint, seed, pixelCount, fillColor ? *fillColor : 0,
                                    &next);
    DispatchCommand(command);
    return next;
}

void DrawableImage::SubmitDrawImage(Image* source, const Matrix2x4& matrix, const Cxform& cx, uint32_t blendMode,
                                    const DIRect* clipRect, bool smooth)
{
    ContextImpl* own = pContext ? pContext->GetOwnRenderContext() : nullptr;
    if (!own || !source) return;
    TreeRoot* root = TreeRoot::Create(own);
    if (!root) return;
    TreeShape* shape = TreeShape::Create(own);
    auto* fill = new (AutoHeap(this)) ComplexFill();
    auto* provider = fill ? new (AutoHeap(this)) ShapeDataFloatMP() : nullptr;
    ShapeDataFloat* data = provider ? provider->GetShapeData() : nullptr;
    FillStyle style;
    bool ok = shape && data && root->Add(shape);
    if (ok) {
        fill->pImage = Ptr<Image>(source);
        fill->FillSetting = ComplexFill::Mode_Clamp | (smooth ? ComplexFill::Mode_Smooth : 0);
        style.pFill = Ptr<ComplexFill>(fill);
        ok = data->AddFillStyle(style);
    }
    if (ok) {
        const ImageSize size = source->GetDimensions();
        const float w = float(size.Width), h = float(size.Height);
        data->NewSubShape();
        data->StartPath(1, 0, 0);
        data->MoveTo(0, 0);
        data->LineTo(w, 0);
        data->LineTo(w, h);
        data->LineTo(0, h);
        data->LineTo(0, 0);
        data->EndPath();
        provider->Finish();
        shape->SetShape(provider);
        SubmitRoot(root, shape, matrix, cx, blendMode, clipRect, 0);
    }
    if (provider) provider->Release();
    if (fill) fill->Release();
    if (shape) shape->Release();
    root->Release();
}

void DrawableImage::SubmitDrawTree(TreeNode* node, const Matrix2x4& matrix, const Cxform& cx, uint32_t blendMode,
                                   const DIRect* clipRect)
{
    ContextImpl* own = pContext ? pContext->GetOwnRenderContext() : nullptr;
    if (!own || !node) return;
    TreeRoot* root = TreeRoot::Create(own);
    if (!root) return;
    TreeNode* clone = node->CloneInto(own);
    if (clone && root->Add(clone)) {
        clone->SetVisible(true);
        SubmitRoot(root, clone, matrix, cx, blendMode, clipRect, 1);
    }
    if (clone) clone->Release();
    root->Release();
}

void DrawableImage::SubmitRoot(TreeRoot* root, TreeNode* child, const Matrix2x4& matrix, const Cxform& cx,
                               uint32_t blendMode, const DIRect* clipRect, uint32_t viewportFlags)
{
    Viewport vp;
    vp.BufferWidth = int32_t(Width);
    vp.BufferHeight = int32_t(Height);
    vp.Left = vp.Top = 0;
    vp.Width = int32_t(Width);
    vp.Height = int32_t(Height);
    vp.Flags = viewportFlags;
    // The tree is drawn where it would be without a clip; the clip only cuts it, as a scissor.
    if (clipRect) {
        vp.ScissorLeft = clipRect->x1;
        vp.ScissorTop = clipRect->y1;
        vp.ScissorWidth = int32_t(std::clamp<int64_t>(int64_t(clipRect->x2) - clipRect->x1, 0, INT32_MAX));
        vp.ScissorHeight = int32_t(std::clamp<int64_t>(int64_t(clipRect->y2) - clipRect->y1, 0, INT32_MAX));
        vp.Flags |= Viewport::Flag_UseScissor;
    }
    root->SetViewport(vp);
    root->SetMatrix(matrix);
    child->SetMatrix(Matrix2x4());
    child->SetCxform(cx);
    child->SetBlendMode(blendMode);
    // As on the stage, a mode that mixes the whole picture with the image gets it composed first;
    // drawn shape by shape, lighten to hardlight would fall back to their plain blend states, and
    // alpha and erase would take each shape's alpha in turn instead of the picture's.
    if (TreeNode::BlendModeComposesFirst(blendMode) && !child->GetState(StateData::State_Filter)) {
        auto* layer = new FilterSet();
        layer->SetCacheAsBitmap(true);
        child->SetFilters(layer);
        layer->Release();
    }
    root->AddRef(); // handed to the context by the Draw command, released at a later capture
    pContext->MarkParentChanged();
    pContext->OnCapture();
    DICommand_Draw command(this, root, clipRect);
    DispatchCommand(command);
}

void ComputeFilterRect(RectF* out, const DIRect& rect, Filter* filter, float twipsPerPixel)
{
    RectF r{float(rect.x1) * twipsPerPixel, float(rect.y1) * twipsPerPixel, float(rect.x2) * twipsPerPixel,
            float(rect.y2) * twipsPerPixel};
    ExpandBoundsByFilter(&r, filter);
    if (out) *out = r;
}

} // namespace Vantorium::Render
