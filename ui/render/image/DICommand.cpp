#include "ui/render/image/DICommand.h"

#include "ui/render/core/HAL.h"
#include "ui/render/image/DICommandQueue.h"
#include "ui/render/image/DrawableImage.h"
#include "ui/render/image/DrawableImageContext.h"

#include <cstring>

namespace Vantorium::Render {

namespace {

// A view of an image's pixels limited to the image's own size: a texture may be larger than its
// image, and a command never reaches into the padding.
// A copy of a view's bytes from the global heap, or null.
uint8_t* CopyPixels(const ImageData& view)
{
    const ImagePlane& p = view.InlinePlane;
    if (!GlobalHeap || !p.Data || !p.DataSize) return nullptr;
    const AllocLabel label(2);
    auto* out = static_cast<uint8_t*>(GlobalHeap->Alloc(p.DataSize, &label));
    if (out) std::memcpy(out, p.Data, p.DataSize);
    return out;
}

void LimitedView(ImageData& view, const ImageData& data, ImageSize size)
{
    view.CopyFrom(data);
    // The first record only, kept inline: shared records must not be narrowed.
    const ImagePlane first = view.Planes[0];
    view.FreePlanes();
    view.InlinePlane = first;
    view.PlaneCount = 1;
    ImagePlane& p = view.InlinePlane;
    if (p.Width > size.Width) p.Width = size.Width;
    if (p.Height > size.Height) p.Height = size.Height;
}

bool ViewsDelegateOnly(const DrawableImage* image)
{
    return (image->GetStateFlags() & (DIState_TextureMapped | DIState_DataMapped)) == DIState_DataMapped;
}

DICommandContext ContextFrom(const RenderInterfaces& ri) { return DICommandContext{ri.pRenderer2D, ri.pHAL}; }

} // namespace

DICommand::DICommand(DrawableImage* image) : pImage(image)
{
    if (pImage) pImage->AddRef();
}

DICommand::DICommand(const DICommand& other) : pImage(other.pImage)
{
    if (pImage) pImage->AddRef();
}

DICommand::~DICommand()
{
    if (pImage) pImage->Release();
}

uint32_t DICommand::GetFlags() const
{
    uint32_t flags = GetStaticFlags();
    if (pImage && pImage->GetContext()) {
        const RenderInterfaces ri = pImage->GetContext()->GetInterfaces();
        if (ri.pHAL) flags |= ri.pHAL->GetDrawableImageCaps(this);
    }
    return flags;
}

void DICommand::ExecuteOnRenderThread(const DICommandContext& context)
{
    if (!pImage) return;
    const uint32_t flags = GetFlags();
    DICommandQueue* queue = pImage->GetQueue();
    if ((flags & DIFlag_CPUCapable) && !(flags & DIFlag_GPUCapable)) {
        if (queue) queue->PublishGpuModifiedImages();
        Image* sources[2] = {nullptr, nullptr};
        const unsigned count = GetSourceImages(sources);
        // A view of the delegate's pixels is for reading: a write first takes pixels of its own.
        if (!(flags & DIFlag_ReadOnly) && ViewsDelegateOnly(pImage)) pImage->UnmapCpuData();
        if (pImage->IsMapped() || pImage->MapCpuData((flags & DIFlag_ReadOnly) != 0, false))
            ExecuteCPUOnImages(context, pImage, sources, count);
        return;
    }
    if (queue) queue->PublishCpuModifiedImages();
    pImage->UnmapCpuData();
    ExecuteGPU(context);
    if ((flags & DIFlag_GPUModifies) && !(flags & DIFlag_GPUKeepsContents)) pImage->MarkGpuModified();
}

bool DICommand::ExecuteImmediately(DrawableImage* image)
{
    // Only a class's own flags make it immediate: the HAL's never do, and asking it costs a lookup.
    if (!(GetStaticFlags() & DIFlag_Immediate) || !image) return false;
    const uint32_t flags = GetFlags();
    Image* sources[2] = {nullptr, nullptr};
    const unsigned count = GetSourceImages(sources);
    if (!image->IsCpuDataCurrent() || (!(flags & DIFlag_ReadOnly) && ViewsDelegateOnly(image))) return false;
    for (Image* s : sources)
        if (s && s->GetImageKind() == ImageKind_Drawable && !static_cast<DrawableImage*>(s)->IsCpuDataCurrent())
            return false;
    const DICommandContext context =
        image->GetContext() ? ContextFrom(image->GetContext()->GetInterfaces()) : DICommandContext{};
    // The body marks the image itself unless it only reads.
    ExecuteCPUOnImages(context, image, sources, count);
    return true;
}

bool DICommand::ExecuteCPUOnImages(const DICommandContext& context, DrawableImage* image, Image* const* sources,
                                   unsigned count)
{
    ImageData& data = image->TakeCpuData();
    if (!data.Planes[0].Data) return false;
    ImageData dest;
    LimitedView(dest, data, image->GetDimensions());
    if (count == 0) {
        ExecuteCPU(context, dest, nullptr);
    } else {
        ImageData mapped[2], views[2];
        uint8_t* copy = nullptr;
        for (unsigned i = 0; i < 2; ++i) {
            if (!sources[i]) continue;
            if (sources[i] == image) {
                // A command reading the pixels it writes reads them as they were before it, as
                // its GPU path does through a temporary target; rows are not read in place.
                if (!copy) copy = CopyPixels(dest);
                if (!copy) return false;
                views[i].CopyFrom(dest);
                views[i].InlinePlane.Data = copy;
                continue;
            }
            if (!MapImagePixels(mapped[i], sources[i]) || !mapped[i].Planes[0].Data) return false;
            LimitedView(views[i], mapped[i], sources[i]->GetDimensions());
        }
        ImageData* list[2] = {&views[0], &views[1]};
        ExecuteCPU(context, dest, list);
        if (copy) GlobalHeap->Free(copy);
    }
    if (!(GetFlags() & DIFlag_ReadOnly)) image->MarkCpuModified();
    return true;
}

} // namespace Vantorium::Render
