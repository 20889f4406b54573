#include "ui/render/text/TextLayoutWriter.h"

#include "ui/kernel/MemoryHeap.h"
#include "ui/render/text/LayoutRecord.h"

#include <cstring>

namespace Vantorium::Render::Text {

template <typename T, size_t N> bool TextLayoutWriter::SmallBuffer<T, N>::Append(MemoryHeap* heap, const T* items, size_t count)
{
    if (count > Cap - Length) {
        size_t cap = Cap;
        while (count > cap - Length) {
            if (cap > (SIZE_MAX / sizeof(T)) / 2) return false;
            cap *= 2;
        }
        T* block;
        if (pHeapBlock) {
            block = static_cast<T*>(GlobalHeap->Realloc(pHeapBlock, cap * sizeof(T)));
        } else {
            const AllocLabel label(74);
            block = static_cast<T*>((heap ? heap : GlobalHeap)->Alloc(cap * sizeof(T), &label));
            if (block) std::memcpy(block, Inline, Length * sizeof(T));
        }
        if (!block) return false;
        pHeapBlock = pData = block;
        Cap = cap;
    }
    std::memcpy(pData + Length, items, count * sizeof(T));
    Length += count;
    return true;
}

template <typename T, size_t N> void TextLayoutWriter::SmallBuffer<T, N>::Clear()
{
    if (pHeapBlock) GlobalHeap->Free(pHeapBlock);
    pHeapBlock = nullptr;
    pData = Inline;
    Cap = N;
    Length = 0;
}

TextLayoutWriter::TextLayoutWriter(MemoryHeap* heap) : pHeap(heap)
{
    Params.Glyph.Strength = 16;
    Params.Shadow.Strength = 16;
}

// A record goes in whole or, when the heap cannot grow the stream, not at all, so a reader never
// meets a cut record.
void TextLayoutWriter::Record(const uint8_t* bytes, size_t size) { Stream.Append(pHeap, bytes, size); }

template <typename T> void TextLayoutWriter::Remember(SmallBuffer<T*, 32>& list, T* item)
{
    if (!item) return;
    for (size_t i = 0; i < list.Size(); ++i)
        if (list.Data()[i] == item) return;
    list.Append(pHeap, &item, 1);
}

namespace {

// Assembles one record; the kind word's width is the writer's habit per kind, the bytes after it
// up to the first field carry nothing.
struct RecordBytes {
    uint8_t Bytes[32] = {};
    explicit RecordBytes(LayoutRecordKind kind) { Bytes[0] = uint8_t(kind); }
    template <typename T> RecordBytes& Put(size_t at, T v)
    {
        std::memcpy(Bytes + at, &v, sizeof v);
        return *this;
    }
};

} // namespace

void TextLayoutWriter::AddGlyph(int32_t index, float advance, bool hidden, bool bold, bool italic)
{
    RecordBytes r(LayoutRecordKind::Glyph);
    r.Put<uint8_t>(1, uint8_t((hidden ? GlyphHidden : 0) | (bold ? GlyphBold : 0) | (italic ? GlyphItalic : 0)))
        .Put<uint16_t>(2, uint16_t(index))
        .Put(4, advance);
    Record(r.Bytes, 8);
}

void TextLayoutWriter::AddTextColor(uint32_t color)
{
    RecordBytes r(LayoutRecordKind::TextColor);
    r.Put(4, color);
    Record(r.Bytes, 8);
}

void TextLayoutWriter::AddFieldFrame(uint32_t background, uint32_t border)
{
    RecordBytes r(LayoutRecordKind::FieldFrame);
    r.Put(4, background).Put(8, border);
    Record(r.Bytes, 12);
}

void TextLayoutWriter::AddPenMove(float x, float y)
{
    RecordBytes r(LayoutRecordKind::PenMove);
    r.Put(4, x).Put(8, y);
    Record(r.Bytes, 12);
}

void TextLayoutWriter::SetFont(Font* font, float size)
{
    RecordBytes r(LayoutRecordKind::FontSwitch);
    r.Put(4, size).Put(8, font);
    Record(r.Bytes, 16);
    Remember(Fonts, font);
}

void TextLayoutWriter::AddMarkBox(const RectF& box, uint32_t color)
{
    RecordBytes r(LayoutRecordKind::MarkBox);
    r.Put(4, color).Put(8, box.x1).Put(12, box.y1).Put(16, box.x2).Put(20, box.y2);
    Record(r.Bytes, 24);
}

void TextLayoutWriter::AddUnderline(float x, float y, float length, uint16_t style, uint32_t color)
{
    RecordBytes r(LayoutRecordKind::UnderlineSpan);
    r.Put(2, style).Put(4, x).Put(8, y).Put(12, length).Put(16, color);
    Record(r.Bytes, 20);
}

void TextLayoutWriter::AddCaretBox(const RectF& box, uint32_t color)
{
    RecordBytes r(LayoutRecordKind::CaretBox);
    r.Put(4, color).Put(8, box.x1).Put(12, box.y1).Put(16, box.x2).Put(20, box.y2);
    Record(r.Bytes, 24);
}

void TextLayoutWriter::AddInlineImage(Image* image, float scaleX, float scaleY, float baseLine, float advance)
{
    RecordBytes r(LayoutRecordKind::InlineImage);
    r.Put(8, image).Put(16, scaleX).Put(20, scaleY).Put(24, baseLine).Put(28, advance);
    Record(r.Bytes, 32);
    Remember(Images, image);
}

void TextLayoutWriter::KeepFontHandle(FontHandle* handle)
{
    RecordBytes r(LayoutRecordKind::KeepAlive);
    r.Put(8, handle);
    Record(r.Bytes, 16);
    Remember(FontHandles, handle);
}

void TextLayoutWriter::ClearWriter()
{
    Stream.Clear();
    Fonts.Clear();
    Images.Clear();
    FontHandles.Clear();
}

// The buffers the writer's users reach through its header; their members are defined here only.
template class TextLayoutWriter::SmallBuffer<uint8_t, 1024>;
template class TextLayoutWriter::SmallBuffer<Font*, 32>;
template class TextLayoutWriter::SmallBuffer<Image*, 32>;
template class TextLayoutWriter::SmallBuffer<FontHandle*, 32>;

} // namespace Vantorium::Render::Text
