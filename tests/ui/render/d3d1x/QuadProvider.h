// A mesh provider of one quad given in pixels, with the fill data, fill matrix and vertex factors
// a test picks: the way to reach fill kinds and vertex factors the shape provider does not make.
#pragma once

#include "ui/render/core/MeshBase.h"
#include "ui/render/core/PrimitiveFill.h"
#include "ui/render/core/VertexOutput.h"
#include "ui/render/shapes/MeshKeyManager.h"

namespace BackEndTest {

class QuadProvider : public Vantorium::Render::MeshProvider_KeySupport {
public:
    using FillData = Vantorium::Render::FillData;
    using Matrix2x4 = Vantorium::Render::Matrix2x4;

    QuadProvider(float x0, float y0, float x1, float y1, const FillData& fill) : Fill(fill)
    {
        const float xs[4] = {x0, x1, x0, x1}, ys[4] = {y0, y0, y1, y1};
        for (int i = 0; i < 4; ++i) {
            Vertices[i] = {int16_t(xs[i] * 20), int16_t(ys[i] * 20), 0xFFFFFFFF, {255, 255}, {0, 0}};
        }
    }
    // Colour and factors of the left (0, 2) and right (1, 3) vertices.
    void SetSides(uint32_t leftColor, uint8_t leftF0, uint8_t leftF1, uint32_t rightColor, uint8_t rightF0, uint8_t rightF1)
    {
        for (int i = 0; i < 4; ++i) {
            const bool left = (i & 1) == 0;
            Vertices[i].Color = left ? leftColor : rightColor;
            Vertices[i].Factors[0] = left ? leftF0 : rightF0;
            Vertices[i].Factors[1] = left ? leftF1 : rightF1;
        }
    }

    bool BuildLayerMesh(Vantorium::Render::MeshBase*, Vantorium::Render::VertexOutput* out, uint32_t) override
    {
        Vantorium::Render::VertexOutputFill f;
        f.VertexCount = 4;
        f.IndexCount = 6;
        f.pFormat = Fill.pFormat;
        if (!out->BeginOutput(&f, 1, Matrix2x4())) return false;
        const uint16_t indices[6] = {0, 1, 2, 2, 1, 3};
        if (Fill.pFormat == &Vantorium::Render::ShapeTexturedVertexFormat) {
            // x, y (twips) and u, v as floats; u and v run 0 to 1 across the quad.
            float textured[4][4];
            for (int i = 0; i < 4; ++i) {
                textured[i][0] = Vertices[i].x;
                textured[i][1] = Vertices[i].y;
                textured[i][2] = float(i & 1);
                textured[i][3] = float(i >> 1);
            }
            out->SetVertices(0, 0, textured, 4);
        } else {
            out->SetVertices(0, 0, Vertices, 4);
        }
        out->SetIndices(0, 0, indices, 6);
        out->EndOutput();
        return true;
    }
    void GetShapeBounds(Vantorium::Render::RectF* out) override
    {
        *out = {float(Vertices[0].x), float(Vertices[0].y), float(Vertices[3].x), float(Vertices[3].y)};
    }
    uint32_t LayerFillCount(uint32_t, uint32_t) override { return 1; }
    void LayerFillData(FillData* out, uint32_t, uint32_t, uint32_t) override { *out = Fill; }
    void LayerFillMatrix(Vantorium::Render::MeshBase*, Matrix2x4* out, uint32_t, uint32_t, uint32_t) override
    {
        *out = FillMatrix;
    }
    uint32_t LayerKeyFlags(uint32_t) override { return Vantorium::Render::MeshKey_Fill; }

    FillData Fill;
    Matrix2x4 FillMatrix;
    Vantorium::Render::ShapeVertex Vertices[4];
};

} // namespace BackEndTest
