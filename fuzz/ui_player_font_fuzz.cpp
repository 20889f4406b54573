// Compacted font blocks as a movie would hand them over: the header is read, every glyph is
// looked up by its code, measured and decoded into a glyph shape, which is then read back, and
// every kerning pair of neighbouring codes is asked for.
#include "UiKernelFuzz.h"

#include "ui/player/FontDataCompactedWqo.h"
#include "ui/render/text/GlyphShape.h"

#include <cstddef>
#include <cstdint>

using namespace Vantorium;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    StartUiKernelOnce();
    auto font = Ptr<Wqo::FontDataCompactedWqo>::Adopt(new Wqo::FontDataCompactedWqo());
    ArrayData<uint8_t>& block = font->GetBlock();
    if (!block.Resize(size)) return 0;
    for (size_t i = 0; i < size; ++i) block[i] = data[i];
    font->ReadHeader();
    float sum = font->GetAdvance(0xFFFF) + font->GetKerningAdjustment(0, 0);
    (void)font->GetCharRanges();
    const uint32_t count = font->GetGlyphShapeCount();
    Render::GlyphShape shape;
    for (uint32_t i = 0; i <= count; ++i) {
        const int code = font->GetCharValue(i);
        if (code >= 0) sum += float(font->GetGlyphIndex(uint16_t(code)));
        Render::GlyphBox box;
        font->GetGlyphBounds(i, &box);
        sum += font->GetAdvance(i) + font->GetGlyphWidth(i) + font->GetGlyphHeight(i) + box.X1 + box.Y2;
        if (i + 1 < count) sum += font->GetKerningAdjustment(uint16_t(code), uint16_t(font->GetCharValue(i + 1)));
        if (font->BuildGlyphShape(i, 0, &shape)) {
            Render::ShapeReadState st(shape.FirstPathPosition());
            float p[6];
            uint32_t styles[3];
            while (shape.ReadPathHeader(&st, p, styles) != Render::ShapeDataInterface::Header_End)
                while (shape.ReadPathEdge(&st, p) != Render::ShapeDataInterface::Edge_End) sum += p[0];
        }
    }
    volatile float sink = sum;
    (void)sink;
    return 0;
}
