#include "ui/player/DrawingContext.h"

#include "ui/kernel/Log.h"
#include "ui/player/ImageResource.h"
#include "ui/player/ScriptRootHooks.h"
#include "ui/render/core/TreeShape.h"
#include "ui/render/shapes/ShapeHitTest.h"
#include "ui/render/shapes/ShapeDataFloat.h"
#include "ui/render/shapes/ShapeMeshProvider.h"
#include "ui/render/shapes/TessellationWorkspace.h"
#include "ui/render/shapes/ToleranceParams.h"
#include "ui/render/shapes/TransformerBase.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace Vantorium::Wqo {

// A mesh provider that owns the shape it draws: the shape is a base, so it is made before the
// provider reads it and lives as long as the provider.
struct DrawnShapeHolder {
    Render::ShapeDataFloat Shape;
};

class DrawingContext::Provider : public DrawnShapeHolder, public Render::ShapeMeshProvider {
public:
    Provider() : Render::ShapeMeshProvider(&Shape) {}
    // Given back by whichever thread lets go of the shape last.
    HeldCharge Charge;
};

DrawingContext::DrawingContext(Render::ContextImpl* context, MemoryHeap* heap) : pHeap(heap), Fills(heap), Lines(heap), Ops(heap)
{
    if (context) pNode = Render::TreeShape::Create(context);
}

DrawingContext::~DrawingContext()
{
    if (pBuilt) pBuilt->Release();
    if (pNode) pNode->Release();
}

void DrawingContext::Push(const Op& op)
{
    Ops.PushBack(op);
    Changed = true;
}

void DrawingContext::AddPoint(float x, float y)
{
    // A stroked point reaches half the line's width beyond the edge it lies on; a hairline (the
    // one twip a width of 0 becomes) keeps to its edge.
    const float w = CurLine ? Lines[CurLine - 1].Width : 0.0f;
    const float h = w > 1.0f ? w * 0.5f : 0.0f;
    const Render::RectF stroked{x - h, y - h, x + h, y + h};
    if (!AnyPoint) {
        EdgeBounds = {x, y, x, y};
        Bounds = stroked;
    } else {
        EdgeBounds.Union({x, y, x, y});
        Bounds.Union(stroked);
    }
    AnyPoint = true;
}

void DrawingContext::StartPathIfNeeded()
{
    if (PathOpen) return;
    Push({Op_Path, NewStylesNext ? 1.0f : 0.0f, 0, 0, 0, CurFill, CurLine});
    Push({Op_Move, CurX, CurY, 0, 0, 0, 0});
    AddPoint(CurX, CurY);
    NewStylesNext = false;
    PathOpen = true;
}

void DrawingContext::EndPath()
{
    if (!PathOpen) return;
    Push({Op_EndPath, 0, 0, 0, 0, 0, 0});
    PathOpen = false;
}

void DrawingContext::CloseFill()
{
    if (FillOpen && PathOpen && (CurX != FillStartX || CurY != FillStartY)) LineTo(FillStartX, FillStartY);
}

void DrawingContext::Clear()
{
    Fills.Clear();
    Lines.Clear();
    Ops.Clear();
    Bounds = EdgeBounds = {};
    CurFill = CurLine = 0;
    CurX = CurY = FillStartX = FillStartY = 0;
    PathOpen = FillOpen = NewStylesNext = AnyPoint = false;
    Changed = true;
}

void DrawingContext::OpenFill()
{
    CloseFill();
    EndPath();
    if (Fills.GetSize() == 0) return;
    CurFill = uint32_t(Fills.GetSize());
    FillOpen = true;
    FillStartX = CurX;
    FillStartY = CurY;
}

void DrawingContext::EndFill()
{
    CloseFill();
    EndPath();
    FillOpen = false;
    CurFill = 0;
}

void DrawingContext::BeginSolidFill(uint32_t argb)
{
    CloseFill();
    Render::FillStyle f;
    f.Color = argb;
    if (!Fills.PushBack(f)) return;
    OpenFill();
}

Render::ComplexFill* DrawingContext::BeginGradientFill()
{
    CloseFill();
    Render::FillStyle f;
    f.pFill = Ptr<Render::ComplexFill>::Adopt(new Render::ComplexFill());
    if (!f.pFill || !Fills.PushBack(f)) return nullptr;
    return f.pFill.Get();
}

bool DrawingContext::BeginBitmapFill(uint8_t fillType, ImageResource* image, const Render::Matrix2x4& pixelMatrix, Log* log)
{
    if (fillType < 0x40 || fillType > 0x43) return false;
    if (!image || !image->GetImage()) {
        if (log) log->LogWarning("ImageCreator is null in BeginBitmapFill");
        return false;
    }
    Render::FillStyle f;
    f.pFill = Ptr<Render::ComplexFill>::Adopt(new Render::ComplexFill());
    if (!f.pFill) return false;
    f.pFill->pImage = image->GetImage();
    // The fill maps shape twips to image pixels: the pixel matrix scaled to twips, inverted.
    Render::Matrix2x4 twips = pixelMatrix;
    twips.M[0][3] *= 20.0f;
    twips.M[1][3] *= 20.0f;
    twips.M[0][0] *= 20.0f;
    twips.M[0][1] *= 20.0f;
    twips.M[1][0] *= 20.0f;
    twips.M[1][1] *= 20.0f;
    f.pFill->FillMatrix.SetInverse(twips);
    f.pFill->FillSetting = Render::ComplexFill::FillModeForBitmapType(fillType);
    CloseFill();
    if (!Fills.PushBack(f)) return false;
    OpenFill();
    return true;
}

void DrawingContext::SetLineStyle(float width, uint32_t argb, bool pixelHinting, uint32_t scaleFlags, uint32_t capFlags,
                                  uint32_t jointFlags, float miterLimit)
{
    EndPath();
    if ((argb >> 24) == 0) {
        CurLine = 0;
        return;
    }
    Render::StrokeStyle s;
    s.Width = (width > 0 && std::isfinite(width)) ? width : 1.0f;
    s.WidthFactor = 0.05f; // twips to pixels, for strokes that no matrix scales
    s.Color = argb;
    s.Flags = scaleFlags | capFlags | jointFlags | (pixelHinting ? 1u : 0u);
    s.MiterLimit = std::isfinite(miterLimit) ? miterLimit : 3.0f;
    if (!Lines.PushBack(s)) return;
    CurLine = uint32_t(Lines.GetSize());
}

Render::ComplexFill* DrawingContext::CreateLineComplexFill()
{
    if (!CurLine) return nullptr;
    auto fill = Ptr<Render::ComplexFill>::Adopt(new Render::ComplexFill());
    Lines[CurLine - 1].pFill = fill;
    Changed = true;
    return fill.Get();
}

void DrawingContext::MoveTo(float x, float y)
{
    if (!std::isfinite(x) || !std::isfinite(y)) return;
    CloseFill();
    EndPath();
    CurX = x;
    CurY = y;
    if (FillOpen) {
        FillStartX = x;
        FillStartY = y;
    }
}

void DrawingContext::LineTo(float x, float y)
{
    if (!std::isfinite(x) || !std::isfinite(y)) return;
    StartPathIfNeeded();
    Push({Op_Line, x, y, 0, 0, 0, 0});
    AddPoint(x, y);
    CurX = x;
    CurY = y;
}

void DrawingContext::CurveTo(float cx, float cy, float ax, float ay)
{
    if (!std::isfinite(cx) || !std::isfinite(cy) || !std::isfinite(ax) || !std::isfinite(ay)) return;
    StartPathIfNeeded();
    Push({Op_Quad, cx, cy, ax, ay, 0, 0});
    // The curve reaches past its ends only where it turns back along an axis; its control point
    // lies outside it.
    const double x0 = CurX, y0 = CurY;
    for (const auto& [p0, c, p2] : {std::array<double, 3>{x0, cx, ax}, std::array<double, 3>{y0, cy, ay}}) {
        const double d = p0 - 2.0 * c + p2;
        const double t = d != 0.0 ? (p0 - c) / d : 0.0;
        if (!(t > 0.0 && t < 1.0)) continue;
        const double u = 1.0 - t;
        AddPoint(float(u * u * x0 + 2.0 * u * t * cx + t * t * ax), float(u * u * y0 + 2.0 * u * t * cy + t * t * ay));
    }
    AddPoint(ax, ay);
    CurX = ax;
    CurY = ay;
}

bool DrawingContext::AcquirePath(bool newStyle)
{
    if (Ops.GetSize() == 0) return false;
    if (newStyle) CloseFill();
    EndPath();
    NewStylesNext = newStyle;
    return true;
}

DrawingContext::Provider* DrawingContext::Build(ScriptRootHooks* budget) const
{
    auto* p = new Provider();
    if (!p) return nullptr;
    Render::ShapeDataFloat& s = p->Shape;
    for (size_t i = 0; i < Fills.GetSize(); ++i) s.AddFillStyle(Fills[i]);
    for (size_t i = 0; i < Lines.GetSize(); ++i) s.AddStrokeStyle(Lines[i]);
    for (size_t i = 0; i < Ops.GetSize(); ++i) {
        const Op& op = Ops[i];
        switch (op.Code) {
        case Op_Path:
            if (op.A != 0) s.NewSubShape();
            s.StartPath(op.Fill, 0, op.Line);
            break;
        case Op_Move: s.MoveTo(op.A, op.B); break;
        case Op_Line: s.LineTo(op.A, op.B); break;
        case Op_Quad: s.QuadTo(op.A, op.B, op.C, op.D); break;
        case Op_EndPath: s.EndPath(); break;
        }
    }
    s.EndShape();
    p->Reinitialize(&s);
    if (!pAccount) return p;
    const uint64_t bytes = s.GetStorageBytes() + p->GetTableBytes();
    HeldBytes* account = nullptr;
    if (!budget || !budget->ChargeOutside(bytes, account)) {
        p->Release();
        return nullptr;
    }
    p->Charge.Hold(account, bytes);
    return p;
}

bool DrawingContext::UpdateRenderNode(ScriptRootHooks* budget)
{
    if (!Changed) return true;
    Provider* built = Build(budget);
    if (!built) return false;
    if (pBuilt) pBuilt->Release();
    pBuilt = built;
    Changed = false;
    if (pNode) pNode->SetMeshProvider(built);
    return true;
}

const Render::ShapeDataFloat* DrawingContext::GetShape(ScriptRootHooks* budget) const
{
    if (Changed || !pBuilt) {
        Provider* built = Build(budget);
        if (!built) return pBuilt ? &pBuilt->Shape : nullptr;
        if (pBuilt) pBuilt->Release();
        pBuilt = built;
    }
    return &pBuilt->Shape;
}

bool DrawingContext::HitTest(float x, float y, ScriptRootHooks* budget) const
{
    if (!AnyPoint || x < Bounds.x1 || x > Bounds.x2 || y < Bounds.y1 || y > Bounds.y2) return false;
    const Render::ShapeDataFloat* shape = GetShape(budget);
    if (!shape) return false;
    // A line hits where it is drawn, as a fill does: the strokes are tested as well.
    Render::PathKit kit(GlobalHeap);
    return Render::HitTestShapePoint(*shape, Render::MatrixTransformer(Render::Matrix2x4()), x, y, &kit,
                                     Render::ToleranceParams());
}

} // namespace Vantorium::Wqo
