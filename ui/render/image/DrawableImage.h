// DrawableImage: the bitmap a movie's script paints into. Its pixels live in a GPU texture with a
// render target, in the CPU mapping of that texture, or, until first changed, in the image it was
// made from (its delegate). Every operation becomes a command: it runs at once on the caller's
// thread when it needs a result and the pixels are current on the CPU, else it is copied into the
// image's command queue, which the render thread runs. Images that one command touches share a
// queue, so operations on any of them keep their order. The last release destroys the image on the
// render thread. The queue's lock guards the state bits, the mapping and the modified lists.
#pragma once

#include "ui/kernel/HeapAlign.h"
#include "ui/kernel/HeldBytes.h"
#include "ui/kernel/MemoryHeap.h"
#include "ui/render/core/Cxform.h"
#include "ui/render/core/Matrix2x4.h"
#include "ui/render/core/RectF.h"
#include "ui/render/core/ThreadCommandQueue.h"
#include "ui/render/image/DICommand.h"
#include "ui/render/image/DICommandQueue.h"
#include "ui/render/image/Image.h"
#include "ui/render/image/ImageData.h"

#include <algorithm>

namespace Vantorium::Render {

class DrawableImageContext;
class Filter;
class FenceHandle;
class RenderTarget;
class TextureManager;
class TreeNode;
class TreeRoot;

enum DIState : uint32_t {
    DIState_TextureMapped = 0x01,
    DIState_DataMapped = 0x02,
    DIState_InCpuModifiedList = 0x08,
    DIState_InGpuModifiedList = 0x10,
    DIState_RemapAfterGpu = 0x40,
};

// Caller-side pixel streams of GetPixels and SetPixels.
class DIPixelWriter {
public:
    virtual ~DIPixelWriter() = default;
    virtual void Write(uint32_t color) = 0;
};
class DIPixelReader {
public:
    virtual ~DIPixelReader() = default;
    virtual uint64_t GetTotal() const = 0;
    virtual uint32_t ReadNext() = 0;
};

class DrawableImage : public Image, public ListNode<DrawableImage> {
public:
    DrawableImage(uint32_t format, ImageSize size, bool transparent, uint32_t* fillColor, DrawableImageContext* context);
    DrawableImage(bool transparent, Image* delegate, DrawableImageContext* context);
    ~DrawableImage() override;

    void Release() override;
    uint32_t GetImageKind() const override { return ImageKind_Drawable; }
    uint32_t GetPixelFormat() const override { return Format; }
    ImageSize GetDimensions() const override { return {Width, Height}; }
    unsigned GetLevelCount() const override { return 1; }
    bool DecodeInto(ImageData&, RowCopyFunc, void*) override { return false; }
    Image* AsImage() override { return this; }
    uint32_t GetUseFlags() const override { return 0; }
    bool MapPixels(ImageData&, unsigned, unsigned) override { return false; }
    bool UnmapPixels() override { return false; }
    Texture* GetTexture(TextureManager* manager) override;
    void OnTextureLost(unsigned reason) override;
    virtual RenderTarget* GetRenderTarget() const { return pRenderTarget; }
    // Bytes charged to a budget for this image's pixels, given back to account when the last
    // reference goes.
    void HoldCharge(HeldBytes* account, uint64_t bytes);

    // Operations of the script (rectangles x2, y2 exclusive; colours ARGB).
    void SubmitApplyFilter(Image* source, const DIRect& sourceRect, const DIPoint& destPoint, Filter* filter);
    void SubmitColorTransform(const DIRect& rect, const Cxform& cx);
    void SubmitCompare(Image* a, Image* b);
    void SubmitCopyChannel(Image* source, const DIRect& sourceRect, const DIPoint& destPoint, uint32_t sourceChannel,
                           uint32_t destChannel);
    void SubmitCopyPixels(Image* source, const DIRect& sourceRect, const DIPoint& destPoint, Image* alphaImage,
                          const DIPoint* alphaPoint, bool mergeAlpha);
    void SubmitFillRect(const DIRect& rect, uint32_t color);
    void SubmitFloodFill(const DIPoint& point, uint32_t color);
    void SubmitGetColorBoundsRect(DIRect* out, uint32_t mask, uint32_t color, bool findColor);
    uint32_t SubmitGetPixel32(int32_t x, int32_t y);
    uint32_t SubmitGetPixel(int32_t x, int32_t y);
    bool SubmitGetPixels(DIPixelWriter* writer, const DIRect& rect);
    void SubmitHistogram(const DIRect* rect, uint32_t* counts);
    bool SubmitHitTestRect(const DIPoint& firstPoint, const DIRect& rect, uint32_t firstThreshold);
    bool SubmitHitTestImage(Image* second, const DIPoint& firstPoint, const DIPoint& secondPoint,
                            uint32_t firstThreshold, uint32_t secondThreshold);
    void SubmitMerge(Image* source, const DIRect& sourceRect, const DIPoint& destPoint, uint32_t red, uint32_t green,
                     uint32_t blue, uint32_t alpha);
    void SubmitNoise(int32_t seed, uint32_t low, uint32_t high, uint32_t channels, bool grey);
    // tables: red, green, blue and alpha arrays of 256 colours, each optional.
    void SubmitPaletteMap(Image* source, const DIRect& sourceRect, const DIPoint& destPoint,
                          const uint32_t* const tables[4]);
    void SubmitPerlinNoise(float baseX, float baseY, uint32_t octaves, int32_t seed, bool stitch, bool fractal,
                           uint32_t channels, bool grey, const float* offsets, uint32_t offsetCount);
    int32_t SubmitPixelDissolve(Image* source, const DIRect& sourceRect, const DIPoint& destPoint, int32_t seed,
                                uint32_t pixelCount, const uint32_t* fillColor);
    void SubmitScroll(int32_t dx, int32_t dy);
    void SubmitSetPixel32(int32_t x, int32_t y, uint32_t color);
    void SubmitSetPixel(int32_t x, int32_t y, uint32_t color);
    bool SubmitSetPixels(const DIRect& rect, DIPixelReader* reader);
    // Returns how many pixels passed the test.
    uint32_t SubmitThreshold(Image* source, const DIRect& sourceRect, const DIPoint& destPoint, uint32_t operation,
                             uint32_t threshold, uint32_t color, uint32_t mask, bool copySource);
    // Draws a movie's render-tree node into the image: a clone of it goes into the context's own
    // render context under a root whose viewport is the image, its scissor the clip rectangle.
    void SubmitDrawTree(TreeNode* node, const Matrix2x4& matrix, const Cxform& cx, uint32_t blendMode,
                        const DIRect* clipRect);
    // Draws another image the same way: a shape of the source's size filled with it, its texels
    // sampled smoothly or, without smooth, nearest.
    void SubmitDrawImage(Image* source, const Matrix2x4& matrix, const Cxform& cx, uint32_t blendMode,
                         const DIRect* clipRect, bool smooth = true);

    // Used by the queue and the commands.
    template <typename C> void DispatchCommand(C& command);
    void InitStorage(uint32_t format, ImageSize size, DrawableImageContext* context);
    bool CreateTextureTarget(HAL* hal, TextureManager* textureManager);
    bool PrepareGpuTarget();
    bool MapCpuData(bool fromDelegate, bool remapAfterGpu);
    void UnmapCpuData();
    ImageData& TakeCpuData();
    bool IsCpuDataCurrent();
    bool JoinQueue(Image* other);
    void MarkCpuModified();
    void MarkGpuModified();
    void PublishCpuChanges();
    void PublishGpuChanges();

    // A side of a render target where the manager wants powers of two.
    static uint32_t SideForTarget(uint32_t v) { return uint32_t(std::min<uint64_t>(PowerOfTwoAtLeast(v), 0x80000000u)); }

    bool IsTransparent() const { return Transparent; }
    bool IsMapped() const { return (StateFlags & (DIState_TextureMapped | DIState_DataMapped)) != 0; }
    uint32_t GetStateFlags() const { return StateFlags; }
    DICommandQueue* GetQueue() const { return pQueue; }
    DrawableImageContext* GetContext() const { return pContext; }
    Image* GetDelegate() const { return pDelegate; }
    Texture* GetOwnTexture() const { return pTexture.load(); }
    FenceHandle* GetGpuFence() const { return pGpuFence; }
    // The render interfaces of the context (all null without one).
    RenderInterfaces GetInterfaces() const;

    uint32_t Format = 0;
    uint32_t Width = 0, Height = 0;
    uint32_t StateFlags = 0;
    bool Transparent;

private:
    // The shared tail of the draw submissions: the root's viewport and matrix, the child's colour
    // transform and blend mode, capture, then the Draw command.
    void SubmitRoot(TreeRoot* root, TreeNode* child, const Matrix2x4& matrix, const Cxform& cx, uint32_t blendMode,
                    const DIRect* clipRect, uint32_t viewportFlags);
    friend class DICommandQueue;
    bool DispatchPrologue(const DICommand& command);
    void DispatchEpilogue(const DICommand& command, bool queued);
    void SetGpuFence(FenceHandle* fence);
    bool MapCpuDataLocked(bool fromDelegate, bool remapAfterGpu);
    void DropDelegate();
    // Copies another image's CPU pixels into the mapping (a delegate that cannot decode).
    void CopyPixelsOf(Image* source);

    DICommandQueue* pQueue = nullptr;
    ImageData MappedData;
    DrawableImage* pNextCpuModified = nullptr;
    DrawableImage* pNextGpuModified = nullptr;
    Image* pDelegate = nullptr;
    DrawableImageContext* pContext = nullptr;
    RenderTarget* pRenderTarget = nullptr;
    FenceHandle* pGpuFence = nullptr;
    HeldCharge Charge;
};

// Fills out with the CPU pixels of any image: a drawable image (mapped on demand) or a raw image
// of a 32-bit RGBA or BGRA format. False otherwise.
bool MapImagePixels(ImageData& out, Image* image);

// The area a filter's output covers for a source rectangle, given in pixels and scaled by
// twipsPerPixel first (the filters' bounds are in twips); written to out when not null.
void ComputeFilterRect(RectF* out, const DIRect& rect, Filter* filter, float twipsPerPixel = 1.0f);

template <typename C> void DrawableImage::DispatchCommand(C& command)
{
    if (!DispatchPrologue(command)) return;
    if (command.ExecuteImmediately(this)) return;
    const bool queued = pQueue && pQueue->AppendCommand(command);
    DispatchEpilogue(command, queued);
}

} // namespace Vantorium::Render
