// VectorGlyphShape: one glyph's outline as drawn: the font's own or size-specific outline, changed
// by synthesised bold, italics or an outline stroke, with the font bitmap kept beside it when the
// glyph comes from one. The glyph cache builds each once, keeps it in a table keyed by font, glyph,
// sizes, style and outline steps, and drops it once it is past its count limit and no mesh key
// holds it. As a mesh provider it tessellates the outline into one white mesh that every text
// layer drawing the glyph shares through the mesh key manager; the layer's colour transform
// tints it. Render thread only.
#pragma once

#include "ui/kernel/MemoryHeap.h"
#include "ui/render/shapes/MeshKeyManager.h"
#include "ui/render/text/GlyphShape.h"

#include <cstdint>

namespace Vantorium::Render {

class FontCacheHandle;
class GlyphCache;
class GlyphRaster;

class VectorGlyphShape : public MeshProvider_KeySupport, public ListNode<VectorGlyphShape> {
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

    bool BuildLayerMesh(MeshBase* mesh, VertexOutput* output, uint32_t meshGenFlags) override;
    void GetShapeBounds(RectF* out) override { *out = RectF{Bounds[0], Bounds[1], Bounds[2], Bounds[3]}; }
    void GetMatrixBounds(RectF* out, const Matrix2x4&) override { GetShapeBounds(out); }
    void GetPreciseBounds(RectF* out, const Matrix2x4&, float, PathKit*, const ToleranceParams&) override
    {
        GetShapeBounds(out);
    }
    uint32_t LayerCount() override { return 1; }
    uint32_t LayerFillCount(uint32_t, uint32_t) override { return 1; }
    void LayerFillData(FillData* out, uint32_t layer, uint32_t fill, uint32_t meshGenFlags) override;

    Key Id;
    GlyphShape* pShape = nullptr;   // counted
    GlyphRaster* pRaster = nullptr; // counted; only with a bitmap size
    float Bounds[4] = {0, 0, 0, 0}; // x-min, y-min, x-max, y-max in font units
    GlyphCache* pCache;
};

inline bool operator==(const VectorGlyphShape* shape, const VectorGlyphShape::Key& key) { return shape->Id == key; }

} // namespace Vantorium::Render
