// LineStore: the lines of a formatted document in text order (and so sorted by y and by text
// position), with the view rectangle and scroll state they are shown with. The document view and
// its paragraph formatter fill it; the searches here are binary searches.
#pragma once

#include "ui/kernel/ArrayData.h"
#include "ui/render/core/RectF.h"
#include "ui/render/text/LineRecord.h"

#include <cstdint>

namespace Vantorium::Render {
struct RasterParams;
}

namespace Vantorium::Render::Text {

class LineStore;
class MarkSet;
class TextLayoutWriter;

struct LinePosition {
    LineStore* pStore = nullptr;
    uint64_t Reserved = 0;
    uint32_t Index = 0;
    uint32_t Reserved2 = 0;
    uint8_t NoCulling = 0;

    bool IsValid() const { return pStore != nullptr; }
};

class LineStore {
public:
    enum : uint8_t { Changed = 0x01, NoCulling = 0x04, FitsView = 0x20 };

    LineStore() : Lines(nullptr, 74) {}
    ~LineStore();
    LineStore(const LineStore&) = delete;
    LineStore& operator=(const LineStore&) = delete;

    // Null (nothing changed) without memory.
    LineRecord* InsertLine(size_t index, size_t glyphs, size_t slots, bool full);
    void RemoveLines(size_t index, size_t n);
    size_t GetLineCount() const { return Lines.GetSize(); }
    size_t GetCapacity() const { return Lines.GetCapacity(); }
    LineRecord* LineByIndex(size_t index) const { return index < Lines.GetSize() ? Lines[index] : nullptr; }

    LinePosition LineAt(float y);
    LinePosition LineAtPoint(float x, float y);
    LinePosition LineOfTextPos(uint64_t pos);
    int32_t MinLineHeight() const;
    uint32_t VScrollOffset() const;
    bool IsLineVisible(size_t index, float dy) const;
    bool FirstLineCutAtBottom(float dy) const;
    // No count added.
    FontHandle* FirstFontHandle() const;
    void ScaleLines(float factor);
    // Writes the visible lines, with the highlights of marks (may be null), one record per glyph
    // plus the records that change state; params then become the writer's raster parameters.
    void EmitLayout(TextLayoutWriter* writer, MarkSet* marks, const RasterParams& params) const;
    void SetFirstVisibleLine(uint32_t line)
    {
        FirstVisibleLine = line;
        Flags |= Changed;
    }
    void SetHScroll(uint32_t x) { HScroll = x; }
    float ViewHeight() const { return ViewRect.y2 - ViewRect.y1; }

    uint32_t FirstVisibleLine = 0;
    RectF ViewRect;
    uint32_t HScroll = 0;
    uint8_t Flags = 0;

private:
    LinePosition At(size_t index)
    {
        LinePosition p;
        p.pStore = this;
        p.Index = uint32_t(index);
        p.NoCulling = Flags & NoCulling;
        return p;
    }
    size_t SearchY(float y) const;

    ArrayData<LineRecord*> Lines;
};

} // namespace Vantorium::Render::Text
