// VectorGlyphShape: one glyph's outline as drawn: the font's own or size-specific outline, changed
// by synthesised bold, italics or an outline stroke, with the font bitmap kept beside it when the
// glyph comes from one. The glyph cache builds each once, keeps it in a table keyed by font, glyph,
// sizes, style and outline steps, and drops it once it is past its count limit and no mesh key
// holds it. Render thread only.
#pragma once

#include "ui/kernel/MemoryHeap.h"
#include "ui/kernel/RefCount.h"
#include "ui/render/text/GlyphShape.h"

#include <cstdint>

namespace Vantorium::Render {

class FontCacheHandle;
class GlyphCache;
class GlyphRaster;

class VectorGlyphShape : public RefCountBase<VectorGlyphShape, 74>, public ListNode<VectorGlyphShape> {
public:
    struct Key {
        FontCacheHandle* pHandle;
        uint16_t GlyphIndex;
        uint8_t SizedShapeSize, BitmapSize;
        uint16_t Style, Outline;

        uint64_t Hash() const
        {
            const uint64_t h = reinterpret_cast<uintptr_t>(pHandle);
            return (h >> 6) ^ h ^ Style ^ Outline ^ BitmapSize ^ SizedShapeSize ^ GlyphIndex;
        }
        bool operator==(const Key& o) const
        {
            return pHandle == o.pHandle && GlyphIndex == o.GlyphIndex && SizedShapeSize == o.SizedShapeSize &&
                   BitmapSize == o.BitmapSize && Style == o.Style && Outline == o.Outline;
        }
    };
    enum StyleBits : uint16_t { Style_Italic = 1, Style_Bold = 2 };

    VectorGlyphShape(GlyphCache* cache, const Key& key) : Id(key), pCache(cache) {}
    ~VectorGlyphShape() override;

    Key Id;
    GlyphShape* pShape = nullptr;   // counted
    GlyphRaster* pRaster = nullptr; // counted; only with a bitmap size
    float Bounds[4] = {0, 0, 0, 0}; // x-min, y-min, x-max, y-max in font units
    GlyphCache* pCache;
};

inline bool operator==(const VectorGlyphShape* shape, const VectorGlyphShape::Key& key) { return shape->Id == key; }

} // namespace Vantorium::Render
