// TextLayoutWriter: the object producers fill to make a TextLayout: raster parameters, bounds and
// clip box set directly, and a stream of layout records with the fonts, images and font handles
// they name. Up to 1,024 stream bytes and 32 entries per list need no heap; beyond that the
// buffers double. The lists hold no references: the layout built from the writer takes them.
#pragma once

#include "ui/render/core/RectF.h"
#include "ui/render/text/RasterParams.h"

#include <cstddef>
#include <cstdint>

namespace Vantorium {
class MemoryHeap;
}

namespace Vantorium::Render {

class Font;
class Image;

namespace Text {

class FontHandle;

class TextLayoutWriter {
public:
    // A small buffer: N inline elements, then a heap block that doubles when full.
    template <typename T, size_t N> class SmallBuffer {
    public:
        ~SmallBuffer() { Clear(); }
        // False (and nothing appended) when the heap refuses to grow.
        bool Append(MemoryHeap* heap, const T* items, size_t count);
        void Clear();
        const T* Data() const { return pData; }
        size_t Size() const { return Length; }
        size_t Capacity() const { return Cap; }
        bool IsInline() const { return pData == Inline; }

    private:
        T* pHeapBlock = nullptr;
        size_t Length = 0;
        size_t Cap = N;
        T Inline[N];
        T* pData = Inline;
    };

    explicit TextLayoutWriter(MemoryHeap* heap = nullptr);
    TextLayoutWriter(const TextLayoutWriter&) = delete;
    TextLayoutWriter& operator=(const TextLayoutWriter&) = delete;

    void AddGlyph(int32_t index, float advance, bool hidden, bool bold, bool italic);
    void AddTextColor(uint32_t color);
    void AddFieldFrame(uint32_t background, uint32_t border);
    void AddPenMove(float x, float y);
    void SetFont(Font* font, float size);
    void AddMarkBox(const RectF& box, uint32_t color);
    void AddUnderline(float x, float y, float length, uint16_t style, uint32_t color);
    void AddCaretBox(const RectF& box, uint32_t color);
    void AddInlineImage(Image* image, float scaleX, float scaleY, float baseLine, float advance);
    void KeepFontHandle(FontHandle* handle);
    // Back to empty inline buffers; parameters, bounds and clip box stay.
    void ClearWriter();

    const SmallBuffer<uint8_t, 1024>& GetStream() const { return Stream; }
    const SmallBuffer<Font*, 32>& GetFonts() const { return Fonts; }
    const SmallBuffer<Image*, 32>& GetImages() const { return Images; }
    const SmallBuffer<FontHandle*, 32>& GetFontHandles() const { return FontHandles; }

    RasterParams Params;
    RectF Bounds;
    RectF ClipBox;

private:
    void Record(const uint8_t* bytes, size_t size);
    template <typename T> void Remember(SmallBuffer<T*, 32>& list, T* item);

    MemoryHeap* pHeap;
    SmallBuffer<uint8_t, 1024> Stream;
    SmallBuffer<Font*, 32> Fonts;
    SmallBuffer<Image*, 32> Images;
    SmallBuffer<FontHandle*, 32> FontHandles;
};

} // namespace Text
} // namespace Vantorium::Render
