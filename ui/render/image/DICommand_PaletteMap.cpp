#include "ui/render/image/DICommand_PaletteMap.h"

#include "ui/kernel/MemoryHeap.h"
#include "ui/render/core/HAL.h"
#include "ui/render/image/DIPixelCursor.h"
#include "ui/render/image/DrawableImage.h"

#include <cstring>

namespace Vantorium::Render {

namespace {

constexpr size_t TableBytes = 4 * 256 * sizeof(uint32_t);

uint32_t* NewTable()
{
    const AllocLabel label(2);
    return GlobalHeap ? static_cast<uint32_t*>(GlobalHeap->Alloc(TableBytes, &label)) : nullptr;
}

} // namespace

DICommand_PaletteMap::DICommand_PaletteMap(DrawableImage* image, Image* source, const DIRect& rect,
                                           const DIPoint& point, const uint32_t* const tables[4])
    : DICommand_SourceRectImpl(image, source, rect, point), Tables(NewTable())
{
    if (!Tables) return;
    std::memset(Tables, 0, TableBytes);
    for (int k = 0; k < 4; ++k)
        if (tables && tables[k]) {
            std::memcpy(Tables + 256 * k, tables[k], 256 * sizeof(uint32_t));
            Channels |= 1u << k;
        }
}

DICommand_PaletteMap::DICommand_PaletteMap(const DICommand_PaletteMap& other)
    : DICommand_SourceRectImpl(other), Tables(NewTable()), Channels(other.Channels)
{
    if (Tables && other.Tables) std::memcpy(Tables, other.Tables, TableBytes);
    else if (Tables) std::memset(Tables, 0, TableBytes);
}

DICommand_PaletteMap::~DICommand_PaletteMap()
{
    if (Tables) GlobalHeap->Free(Tables);
    Tables = nullptr;
}

bool DICommand_PaletteMap::NeedsTemporaryTarget() const { return Source == pImage; }

void DICommand_PaletteMap::ExecuteCPU(const DICommandContext& context, ImageData& dest, ImageData* const* sources)
{
    if (!Tables || !sources || !sources[0]) return;
    DIPixelCursor out(context, dest), src(context, *sources[0]);
    DIRegion region;
    if (!ComputeRegion(src.Width, src.Height, out.Width, out.Height, SourceRect, DestPoint, &region)) return;
    const DIRect& r = region.Rect;
    const bool sourceAlpha = SourceIsTransparent(), destTransparent = DestIsTransparent();
    static constexpr int Shift[4] = {16, 8, 0, 24}; // red, green, blue, alpha
    for (int32_t y = r.y1; y < r.y2; ++y) {
        src.SetRow(uint32_t(y - region.OffsetY));
        out.SetRow(uint32_t(y));
        for (int32_t x = r.x1; x < r.x2; ++x) {
            uint32_t p = src.Get(uint32_t(x - region.OffsetX));
            if (!sourceAlpha) p |= 0xFF000000u;
            uint32_t sum = 0;
            for (int k = 0; k < 4; ++k) {
                const uint32_t byte = (p >> Shift[k]) & 0xFF;
                sum += (Channels & (1u << k)) ? Tables[256 * k + byte] : byte << Shift[k];
            }
            out.Set(uint32_t(x), destTransparent ? sum : sum | 0xFF000000u);
        }
    }
}

void DICommand_PaletteMap::ExecuteGPUPass(const DICommandContext& context, Texture* const* textures,
                                          const Matrix2x4* matrices)
{
    if (!Tables || !pImage || !Source) return;
    Matrix2x4 clip{{{2, 0, 0, -1}, {0, -2, 0, 1}}};
    if (!NeedsTemporaryTarget()) {
        const ImageSize ss = Source->GetDimensions(), ds = pImage->GetDimensions();
        DIRegion region;
        if (!ComputeRegion(ss.Width, ss.Height, ds.Width, ds.Height, SourceRect, DestPoint, &region)) return;
        clip = ClipMatrixFor(region.Rect, int32_t(ds.Width), int32_t(ds.Height), -1.0f);
    }
    // An opaque destination keeps its alpha, as on the CPU.
    context.Hal->applyBlendMode(DestIsTransparent() ? 16 : 15, true, true);
    // Through a temporary target input 0 is the destination and the source comes second.
    const int source = NeedsTemporaryTarget() ? 1 : 0;
    context.Hal->DrawablePaletteMap(textures + source, matrices + source, clip, Channels, Tables);
}

} // namespace Vantorium::Render
