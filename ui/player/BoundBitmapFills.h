// BoundBitmapFills: the images one binding of a movie gives the bitmap fills whose bitmap id
// names one of its imports. The fills themselves belong to the movie data that every binding of
// the movie shares, so a binding never writes them: it keeps a copy of each fill it could give an
// image, and its shapes are read through BoundShape, which shows those copies in place of the
// shared fills. A binding that finds no image for a fill leaves it without one (the missing-image
// colour) for its own movies only; a later binding that finds it draws the image, and no fill a
// movie draws changes under it.
#pragma once

#include "ui/kernel/ArrayData.h"
#include "ui/render/shapes/ShapeData.h"

namespace Vantorium::Wqo {

class BoundBitmapFills : public RefCountBase<BoundBitmapFills, 2> {
public:
    // Gives the shared fill the image in this binding. Call before Seal only.
    bool Add(const Render::ComplexFill* shared, Render::Image* image);
    // Done adding: lookups from any thread from now on.
    void Seal();
    bool IsEmpty() const { return Entries.GetSize() == 0; }
    // The binding's copy of the shared fill, or the shared fill itself when it has none.
    Render::ComplexFill* Find(Render::ComplexFill* shared) const;

private:
    struct Entry {
        const Render::ComplexFill* Shared;
        Ptr<Render::ComplexFill> Bound;
    };
    ArrayData<Entry> Entries;
};

// A shape of the movie data read with one binding's fills.
class BoundShape final : public Render::ShapeDataInterface {
public:
    BoundShape(Render::ShapeDataInterface* shape, BoundBitmapFills* fills) : pShape(shape), pFills(fills) {}

    bool IsEmpty() const override { return pShape->IsEmpty(); }
    uint32_t FillStyleCount() const override { return pShape->FillStyleCount(); }
    uint32_t StrokeStyleCount() const override { return pShape->StrokeStyleCount(); }
    bool ReadFillStyle(uint32_t index, Render::FillStyle* out) const override;
    bool ReadStrokeStyle(uint32_t index, Render::StrokeStyle* out) const override;
    bool FillsNonZero() const override { return pShape->FillsNonZero(); }
    uint32_t FirstPathPosition() const override { return pShape->FirstPathPosition(); }
    void ResetReadState() const override { pShape->ResetReadState(); }
    int ReadPathHeader(Render::ShapeReadState* state, float point[2], uint32_t styles[3],
                       uint32_t* pathFlags = nullptr) const override
    {
        return pShape->ReadPathHeader(state, point, styles, pathFlags);
    }
    int ReadPathEdge(Render::ShapeReadState* state, float points[6]) const override
    {
        return pShape->ReadPathEdge(state, points);
    }
    void SkipPathEdges(Render::ShapeReadState* state) const override { pShape->SkipPathEdges(state); }

    // The shape as the binding's fills show it: a BoundShape when the binding holds fills of its
    // own, else the shape itself. With a reference.
    static Render::ShapeDataInterface* Wrap(Render::ShapeDataInterface* shape, BoundBitmapFills* fills);

private:
    Ptr<Render::ShapeDataInterface> pShape;
    Ptr<BoundBitmapFills> pFills;
};

} // namespace Vantorium::Wqo
