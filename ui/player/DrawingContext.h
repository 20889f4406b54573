// DrawingContext: the drawing-API state of one display object: fill and line styles, the path
// being drawn (kept as a list of operations), the current point and whether a fill is open. The
// drawing reaches the screen through a shape node of its own: UpdateRenderNode replays the
// operations into a fresh float shape for a new mesh provider, so the render thread never sees a
// shape that is still being written. Coordinates are twips.
#pragma once

#include "ui/kernel/ArrayData.h"
#include "ui/kernel/HeldBytes.h"
#include "ui/kernel/RefCount.h"
#include "ui/render/core/Matrix2x4.h"
#include "ui/render/core/RectF.h"
#include "ui/render/shapes/ShapeData.h"

#include <cstdint>

namespace Vantorium {
class Log;
}
namespace Vantorium::Render {
class ContextImpl;
class ShapeDataFloat;
class TreeShape;
} // namespace Vantorium::Render

namespace Vantorium::Wqo {

class ImageResource;
class ScriptRootHooks;

class DrawingContext : public RefCountBaseWeakSupport<DrawingContext, 2> {
public:
    // With a null context the drawing has no render node (it still answers bounds and hits). The
    // styles and commands live in heap (the global heap when null).
    explicit DrawingContext(Render::ContextImpl* context, MemoryHeap* heap = nullptr);
    ~DrawingContext() override;
    DrawingContext(const DrawingContext&) = delete;
    DrawingContext& operator=(const DrawingContext&) = delete;

    void Clear();
    // Closes an open fill, appends a solid fill and opens it.
    void BeginSolidFill(uint32_t argb);
    // Appends a fill holding a new complex fill (identity matrix, no gradient) for the caller to
    // fill in before OpenFill; null when memory ran out.
    Render::ComplexFill* BeginGradientFill();
    // Fill types 0x40 to 0x43 (repeat or clip, smoothed or not); the matrix in pixels. False
    // (and nothing opened) for another type or a resource without an image; the missing image
    // is logged.
    bool BeginBitmapFill(uint8_t fillType, ImageResource* image, const Render::Matrix2x4& pixelMatrix, Log* log = nullptr);
    // Closes an open fill back to its start and opens the newest fill style.
    void OpenFill();
    void EndFill();
    // Alpha 0 means no line; a width of 0 or less becomes 1.
    void SetLineStyle(float width, uint32_t argb, bool pixelHinting, uint32_t scaleFlags, uint32_t capFlags,
                      uint32_t jointFlags, float miterLimit);
    Render::ComplexFill* CreateLineComplexFill();
    void MoveTo(float x, float y);
    void LineTo(float x, float y);
    void CurveTo(float cx, float cy, float ax, float ay);
    // Ends the path under construction when there is one; with newStyle an open fill is closed
    // first. False with nothing drawn.
    bool AcquirePath(bool newStyle);

    bool IsEmpty() const { return Ops.GetSize() == 0; }
    bool IsChanged() const { return Changed; }
    bool IsFillOpen() const { return FillOpen; }
    float GetX() const { return CurX; }
    float GetY() const { return CurY; }
    size_t GetFillStyleCount() const { return Fills.GetSize(); }
    size_t GetLineStyleCount() const { return Lines.GetSize(); }
    const Render::StrokeStyle* GetLineStyle(size_t i) const { return i < Lines.GetSize() ? &Lines[i] : nullptr; }
    const Render::FillStyle* GetFillStyle(size_t i) const { return i < Fills.GetSize() ? &Fills[i] : nullptr; }
    // The points drawn (control points included), each stroked one grown by half its line's
    // width; all zero when nothing is. GetRectBounds leaves the strokes out.
    Render::RectF GetBounds() const { return Bounds; }
    Render::RectF GetRectBounds() const { return EdgeBounds; }
    // Whether a fill or a line of the drawing covers the point. A shape built for it counts
    // against the budget as one built for the node does (no room: the last shape answers).
    bool HitTest(float x, float y, ScriptRootHooks* budget = nullptr) const;

    // The node drawing this (null without a context). UpdateRenderNode hands pending changes to it.
    Render::TreeShape* GetRenderNode() const { return pNode; }
    // With a budget the shape built for the node counts against it first: false when it has no
    // room (the node keeps its last shape and the changes wait).
    bool UpdateRenderNode(ScriptRootHooks* budget = nullptr);
    // The budget account of the drawing's owner: a drawing with one builds a shape only when the
    // budget given has room for it, and the shape is counted on it while it is kept.
    void SetAccount(HeldBytes* account) { pAccount = account; }
    // The shape as last handed to the node (or built for a hit test, under the budget).
    const Render::ShapeDataFloat* GetShape(ScriptRootHooks* budget = nullptr) const;

private:
    enum OpCode : uint8_t { Op_Path, Op_Move, Op_Line, Op_Quad, Op_EndPath };
    struct Op {
        OpCode Code;
        float A, B, C, D;
        uint32_t Fill, Line;
    };
    class Provider;

    void StartPathIfNeeded();
    void EndPath();
    void CloseFill();
    void AddPoint(float x, float y);
    void Push(const Op& op);
    Provider* Build(ScriptRootHooks* budget = nullptr) const;

    Ptr<MemoryHeap> pHeap; // the styles and commands keep their heap
    Ptr<HeldBytes> pAccount;
    ArrayData<Render::FillStyle> Fills;
    ArrayData<Render::StrokeStyle> Lines;
    ArrayData<Op> Ops;
    Render::TreeShape* pNode = nullptr; // counted
    mutable Provider* pBuilt = nullptr; // counted; the shape of the last update
    Render::RectF Bounds, EdgeBounds;
    uint32_t CurFill = 0, CurLine = 0; // 1-based style indexes, 0 none
    float CurX = 0, CurY = 0, FillStartX = 0, FillStartY = 0;
    bool PathOpen = false, FillOpen = false, NewStylesNext = false, Changed = false, AnyPoint = false;
};

} // namespace Vantorium::Wqo
