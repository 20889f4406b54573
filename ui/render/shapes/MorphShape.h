// Morph shapes: a start and an end shape shown at a ratio between them. MorphShapeData rewrites
// both once into float shapes whose path streams are parallel command for command (a path that
// ends early in one shape splits the other's; a line facing a curve becomes a curve), so one read
// position serves both. MorphInterpolator reads the pair as one shape at a ratio, interpolating
// points, stroke widths and solid colours; styles always come from the source shapes.
#pragma once

#include "ui/kernel/ArrayData.h"
#include "ui/render/image/ColorBlend.h"
#include "ui/render/shapes/ShapeDataFloat.h"

namespace Vantorium::Render {

class MorphShapeData : public RefCountBase<MorphShapeData, 71> {
public:
    explicit MorphShapeData(ShapeDataInterface* endShape);

    // Rewrites the two source shapes into the parallel float shapes.
    void Build(const ShapeDataInterface& start);

    Ptr<ShapeDataInterface> pEndShape;
    ArrayData<uint8_t> StartStream;
    ArrayData<uint8_t> EndStream;
    ShapeDataFloat StartShape{&StartStream};
    ShapeDataFloat EndShape{&EndStream};
};

class MorphInterpolator final : public ShapeDataInterface {
public:
    // Without morph data it reads the start shape as it is.
    MorphInterpolator(ShapeDataInterface* start, MorphShapeData* morph, float ratio)
        : pStart(start), pMorph(morph), Ratio(ratio)
    {
    }

    uint32_t FillStyleCount() const override { return pStart->FillStyleCount(); }
    uint32_t StrokeStyleCount() const override { return pStart->StrokeStyleCount(); }
    bool ReadFillStyle(uint32_t index, FillStyle* out) const override;
    bool ReadStrokeStyle(uint32_t index, StrokeStyle* out) const override;
    bool FillsNonZero() const override { return pStart->FillsNonZero(); }
    uint32_t FirstPathPosition() const override;
    int ReadPathHeader(ShapeReadState* state, float point[2], uint32_t styles[3],
                       uint32_t* pathFlags = nullptr) const override;
    int ReadPathEdge(ShapeReadState* state, float points[6]) const override;

private:
    // Exact at both ends, so ratio 1 gives the end shape itself.
    float Lerp(float a, float b) const { return Ratio == 1 ? b : a + (b - a) * Ratio; }

    Ptr<ShapeDataInterface> pStart;
    Ptr<MorphShapeData> pMorph;
    float Ratio;
};

} // namespace Vantorium::Render
