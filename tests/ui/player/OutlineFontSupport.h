// Fonts whose glyph outlines are closed polygons the tests and benchmarks build in memory.
#pragma once

#include "ui/player/FontData.h"
#include "ui/render/shapes/ShapeData.h"

#include <vector>

namespace OutlineFontTest {

using namespace Vantorium;

// Closed polygons, one path each, filled with style 1 on the left.
class PolygonShape : public Render::ShapeDataInterface {
public:
    std::vector<std::vector<float>> Paths; // x0, y0, x1, y1, ...

    bool IsEmpty() const override { return Paths.empty(); }
    uint32_t FillStyleCount() const override { return 1; }
    uint32_t StrokeStyleCount() const override { return 0; }
    bool ReadFillStyle(uint32_t, Render::FillStyle*) const override { return false; }
    bool ReadStrokeStyle(uint32_t, Render::StrokeStyle*) const override { return false; }
    uint32_t FirstPathPosition() const override { return 0; }
    int ReadPathHeader(Render::ShapeReadState* st, float point[2], uint32_t styles[3], uint32_t*) const override
    {
        if (st->Pos >= Paths.size()) return Header_End;
        const auto& p = Paths[st->Pos];
        point[0] = p[0];
        point[1] = p[1];
        styles[0] = 1;
        styles[1] = 0;
        styles[2] = 0;
        st->Private[0] = 2;
        ++st->Pos;
        return Header_Path;
    }
    int ReadPathEdge(Render::ShapeReadState* st, float points[6]) const override
    {
        const auto& p = Paths[st->Pos - 1];
        const uint32_t at = st->Private[0];
        if (at > p.size()) return Edge_End;
        // The last edge goes back to the start.
        points[0] = at == p.size() ? p[0] : p[at];
        points[1] = at == p.size() ? p[1] : p[at + 1];
        st->Private[0] = at + 2;
        return Edge_Line;
    }
    void SkipPathEdges(Render::ShapeReadState* st) const override { st->Private[0] = ~0u; }
};

inline Ptr<PolygonShape> Box(float x1, float y1, float x2, float y2)
{
    auto s = Ptr<PolygonShape>::Adopt(new PolygonShape());
    s->Paths.push_back({x1, y1, x2, y1, x2, y2, x1, y2});
    return s;
}

class OutlineFont : public Wqo::FontData {
public:
    std::vector<Ptr<PolygonShape>> Glyphs;

    Render::ShapeDataInterface* GetGlyphShape(unsigned i) const override
    {
        return i < Glyphs.size() ? Glyphs[i].Get() : nullptr;
    }
    uint32_t GetGlyphShapeCount() const override { return uint32_t(Glyphs.size()); }
};

} // namespace OutlineFontTest
