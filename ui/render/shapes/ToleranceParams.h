// ToleranceParams: the numeric tolerances that steer mesh generation, eighteen floats in a fixed
// order. The 2D renderer keeps one record with these defaults.
#pragma once

namespace Vantorium::Render {

struct ToleranceParams {
    float VertexSnap = 1e-5f;           // y values closer than this (relative) share a scanline
    float CurveTolerance = 1.0f;        // how far a flattened curve may stray
    float CollinearityTolerance = 1.0f; // below it a curve counts as flat
    float IntersectionEpsilon = 0.001f; // parallel and degenerate-intersection threshold
    float FillAAScaleLow = 0.7071f;
    float FillAAScaleHigh = 1.4142f;
    float FillScaleLow = 0.5f;
    float FillScaleHigh = 2.0f;
    float StrokeScaleLow = 0.99f;
    float StrokeScaleHigh = 1.01f;
    float HintedStrokeScaleLow = 0.999f;
    float HintedStrokeScaleHigh = 1.001f;
    float Scale9RatioLow = 0.995f;
    float Scale9RatioHigh = 1.005f;
    float EdgeAAScale = 0.95f;          // the tessellator's AA width is half of it
    float MorphRatioTolerance = 1e-4f;
    float Degeneracy3D = 0.001f;
    float MinStrokeScale3D = 0.05f;
};
static_assert(sizeof(ToleranceParams) == 18 * sizeof(float));

} // namespace Vantorium::Render
