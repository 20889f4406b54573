// Bytes -> a shape read through both shape readers: byte 0 bit 0 picks the packed glyph form
// (the rest of the bytes as they stand) or the float stream (the rest as its path stream, over
// two fill styles and two stroke styles whose width, flags and miter limit bytes 1 to 3 give).
// Every path and edge is read back, the shape's bounds are taken and four points are hit tested
// (fills, and for small shapes strokes through a path kit). Reading must end, and counts must stay
// within what the bytes can hold.
#include "UiKernelFuzz.h"

#include "ui/kernel/MemoryHeap.h"
#include "ui/render/shapes/ShapeDataFloat.h"
#include "ui/render/shapes/ShapeDataPacked.h"
#include "ui/render/shapes/ShapeHitTest.h"
#include "ui/render/shapes/TessellationWorkspace.h"
#include "ui/render/shapes/TransformerBase.h"

#include <cstdlib>

namespace {

using namespace Vantorium;
using namespace Vantorium::Render;

// Stroke outlines of long flattened curves are the stroker's own cost; small shapes only.
constexpr uint64_t kMaxStrokedEdges = 16;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 4 || size > 4096) return 0;
    StartUiKernelOnce();
    static PathKit& kit = *new PathKit(GlobalHeap);

    Ptr<ShapeDataInterface> shape;
    ArrayData<uint8_t> stream;
    if (data[0] & 1) {
        auto packed = Ptr<ShapeDataPacked>::Adopt(new ShapeDataPacked);
        for (size_t i = 4; i < size; ++i) packed->Data.PushBack(data[i]);
        packed->CoordinateScale = (data[0] & 2) ? 0.05f : 1.0f;
        shape = packed.Get();
    } else {
        for (size_t i = 4; i < size; ++i) stream.PushBack(data[i]);
        auto floats = Ptr<ShapeDataFloat>::Adopt(new ShapeDataFloat(&stream));
        floats->AddFillStyle({0xFF0000FF, {}});
        floats->AddFillStyle({0x80FF0000, {}});
        for (int i = 0; i < 2; ++i) {
            StrokeStyle st;
            st.Width = float(data[1]) / 4 * float(i + 1);
            st.Flags = uint32_t(data[2]) << (i * 2);
            st.MiterLimit = float(data[3]) / 16;
            floats->AddStrokeStyle(st);
        }
        shape = floats.Get();
    }

    uint64_t paths = 0, edges = 0;
    ShapeReadState state(shape->FirstPathPosition());
    float pt[2], e[6];
    uint32_t styles[3];
    while (shape->ReadPathHeader(&state, pt, styles) != 0) {
        if (++paths > size) std::abort();
        while (shape->ReadPathEdge(&state, e) != 0)
            if (++edges > size) std::abort();
    }
    if (state.Pos > size) std::abort();

    RectF bounds;
    ShapeBounds(&bounds, *shape, Matrix2x4::Scaling(0.5f, 2));
    const MatrixTransformer transformer(Matrix2x4::Scaling(0.5f, 2));
    const ToleranceParams tol;
    const float points[4][2] = {{0, 0}, {bounds.x1, bounds.y2}, {(bounds.x1 + bounds.x2) / 2, (bounds.y1 + bounds.y2) / 2},
                                {float(data[1]), float(data[2])}};
    for (const auto& p : points) {
        ShapeHitTestPlain(*shape, Matrix2x4(), p[0], p[1]);
        HitTestShapePoint(*shape, transformer, p[0], p[1], edges <= kMaxStrokedEdges ? &kit : nullptr, tol);
    }
    kit.Clear();
    return 0;
}
