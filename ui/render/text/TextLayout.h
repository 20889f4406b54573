// TextLayout: the frozen, drawable result of formatting text: a stream of layout records, the box
// the text belongs to, an optional clip box and the glyph raster parameters. Built once from a
// TextLayoutWriter, then shared read-only between the formatting thread and the render thread.
// Every font, image and font handle a record names is held by the layout's own lists, in the same
// block as the stream, so the render thread may follow the pointers in the records.
#pragma once

#include "ui/kernel/RefCount.h"
#include "ui/render/core/RectF.h"
#include "ui/render/text/LayoutRecord.h"
#include "ui/render/text/RasterParams.h"

#include <cstdint>

namespace Vantorium::Render {

class Font;
class Image;

namespace Text {
class FontHandle;
class TextLayoutWriter;
} // namespace Text

class TextLayout : public RefCountBase<TextLayout, 74> {
public:
    // A layout from heap (the global heap when null) with one reference; null without memory.
    static TextLayout* Create(const Text::TextLayoutWriter& writer, MemoryHeap* heap = nullptr);
    ~TextLayout() override;

    // Copies the record at offset into out and gives the next record's offset; 0 at the end.
    uint64_t ReadRecord(uint64_t offset, LayoutRecord* out) const;

    const RasterParams& GetRasterParams() const { return Params; }
    const RectF& GetBounds() const { return Bounds; }
    const RectF& GetClipBox() const { return ClipBox; }
    uint64_t GetStreamLength() const { return StreamLength; }
    Font* const* GetFonts() const { return pFonts; }
    uint64_t GetFontCount() const { return FontCount; }
    Image* const* GetImages() const { return pImages; }
    uint64_t GetImageCount() const { return ImageCount; }
    Text::FontHandle* const* GetFontHandles() const { return pFontHandles; }
    uint64_t GetFontHandleCount() const { return FontHandleCount; }

private:
    TextLayout() = default;

    RasterParams Params;
    RectF Bounds;
    RectF ClipBox;
    uint8_t* pStorage = nullptr;
    uint64_t StorageSize = 0;
    uint64_t StreamLength = 0;
    Font** pFonts = nullptr;
    uint64_t FontCount = 0;
    Image** pImages = nullptr;
    uint64_t ImageCount = 0;
    Text::FontHandle** pFontHandles = nullptr;
    uint64_t FontHandleCount = 0;
};

} // namespace Vantorium::Render
