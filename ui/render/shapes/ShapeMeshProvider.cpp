#include "ui/render/shapes/ShapeMeshProvider.h"

#include "ui/kernel/Log.h"
#include "ui/render/core/HAL.h"
#include "ui/render/core/MeshBase.h"
#include "ui/render/core/PrimitiveFill.h"
#include "ui/render/core/Renderer2DImpl.h"
#include "ui/render/core/Scale9GridData.h"
#include "ui/render/core/VertexOutput.h"
#include "ui/render/shapes/Hairliner.h"
#include "ui/render/shapes/StrokerAA.h"
#include "ui/render/shapes/CurveMath.h"
#include "ui/render/shapes/Scale9Grid.h"
#include "ui/render/shapes/ShapeHitTest.h"
#include "ui/render/shapes/TessellationWorkspace.h"
#include "ui/render/shapes/TransformerBase.h"

#include <cmath>
#include <optional>
#include <utility>

namespace Vantorium::Render {

namespace {

// Counts the points a generator is fed, the curves' flattened points included.
class CountingSink final : public TessBase {
public:
    explicit CountingSink(TessBase& target) : Target(target) {}
    void Clear() override { Target.Clear(); }
    float GetLastX() const override { return Target.GetLastX(); }
    float GetLastY() const override { return Target.GetLastY(); }
    void AddVertex(float x, float y) override
    {
        ++Count;
        Target.AddVertex(x, y);
    }
    void ClosePath() override { Target.ClosePath(); }
    void FinalizePath(uint32_t l, uint32_t r, bool lc, bool rc) override { Target.FinalizePath(l, r, lc, rc); }
    void Transform(const Matrix2x4&) override {}
    Matrix2x4 StretchTo(float, float, float, float) override { return Matrix2x4(); }
    uint32_t GetVertexCount() const override { return 0; }
    uint32_t GetMeshCount() const override { return 0; }
    uint32_t GetMeshVertexCount(uint32_t) const override { return 0; }
    uint32_t GetMeshTriangleCount(uint32_t) const override { return 0; }
    void GetMesh(uint32_t, TessMesh*) const override {}
    uint32_t GetVertices(TessMesh*, TessVertex*, uint32_t) override { return 0; }
    void GetTrianglesI16(uint32_t, uint16_t*, uint32_t, uint32_t) const override {}

    TessBase& Target;
    uint64_t Count = 0;
};

void ResetMeshWorkspace(TessellationWorkspace& ws)
{
    ws.Tess.Clear();
    ws.Stroke.Clear();
    ws.Sorter.Clear();
    ws.Hairline.Clear();
    ws.StrokeAA.Clear();
}

// The nearest integer, halves away from zero; flooring after adding -0.5 would move negative
// values a whole unit down (-2.49 to -3).
int16_t ToI16(float v)
{
    const float r = std::trunc(v + (v < 0 ? -0.5f : 0.5f));
    if (!(r == r)) return 0;
    return int16_t(r < -32768.0f ? -32768.0f : r > 32767.0f ? 32767.0f : r);
}

constexpr uint32_t kBatch = 256;

} // namespace

ShapeMeshProvider::ShapeMeshProvider(ShapeDataInterface* shape, ShapeDataInterface* endShape)
{
    Reinitialize(shape, endShape);
}

ShapeMeshProvider::~ShapeMeshProvider() = default;

void ShapeMeshProvider::Reinitialize(ShapeDataInterface* shape, ShapeDataInterface* endShape)
{
    pShape = shape;
    if (endShape && shape) {
        pMorph = Ptr<MorphShapeData>::Adopt(new MorphShapeData(endShape));
        if (pMorph) pMorph->Build(*shape);
        MorphGradients = false;
        if (pMorph) LinkMorphGradients(*shape, *endShape);
    }
    SplitIntoLayers();
}

void ShapeMeshProvider::LinkMorphGradients(const ShapeDataInterface& start, const ShapeDataInterface& end)
{
    // A start gradient whose end style has none stays unlinked.
    const auto link = [this](const ComplexFill* a, const ComplexFill* b) {
        if (!a || !b || !a->pGradient || !b->pGradient || a->pGradient->Equals(*b->pGradient)) return;
        a->pGradient->SetMorphTarget(b->pGradient.Get());
        MorphGradients = true;
    };
    for (uint32_t i = 1, n = start.FillStyleCount(); i <= n; ++i) {
        FillStyle a, b;
        if (start.ReadFillStyle(i, &a) && a.pFill && end.ReadFillStyle(i, &b)) link(a.pFill.Get(), b.pFill.Get());
    }
    for (uint32_t i = 1, n = start.StrokeStyleCount(); i <= n; ++i) {
        StrokeStyle a, b;
        if (start.ReadStrokeStyle(i, &a) && a.pFill && end.ReadStrokeStyle(i, &b)) link(a.pFill.Get(), b.pFill.Get());
    }
}

const ShapeDataInterface& ShapeMeshProvider::PathSource() const
{
    return pMorph ? static_cast<const ShapeDataInterface&>(pMorph->StartShape) : *pShape;
}

void ShapeMeshProvider::SplitIntoLayers()
{
    Layers.Clear();
    LayerStarts.Clear();
    StyleList.Clear();
    FillParts.Clear();
    PartCount = 0;
    HasStrokeLayers = false;
    Bounds = RectF();
    if (!pShape) return;
    const ShapeDataInterface& shape = PathSource();
    const uint32_t fillCount = pShape->FillStyleCount(), strokeCount = pShape->StrokeStyleCount();

    ArrayData<PathRecord> records;
    // The cursor before the first kept path of each sub-shape that keeps one, in order.
    ArrayData<ShapeReadState> runStarts;
    ShapeReadState state(shape.FirstPathPosition());
    float start[2], e[6];
    uint32_t styles[3];
    uint32_t subShape = 0;
    for (bool first = true;; first = false) {
        const ShapeReadState before = state;
        const int header = shape.ReadPathHeader(&state, start, styles);
        if (header == ShapeDataInterface::Header_End) break;
        if (header == ShapeDataInterface::Header_NewSubShape && !first) ++subShape;
        uint32_t edges = 0, weight = 0;
        for (int kind; (kind = shape.ReadPathEdge(&state, e)) != ShapeDataInterface::Edge_End; ++edges)
            weight += kind == ShapeDataInterface::Edge_Line ? 1 : kind == ShapeDataInterface::Edge_Quad ? 2 : 4;
        // Indices outside the style arrays are no style.
        for (int i = 0; i < 2; ++i)
            if (styles[i] > fillCount) styles[i] = 0;
        if (styles[2] > strokeCount) styles[2] = 0;
        if (edges == 0 || (styles[0] == 0 && styles[1] == 0 && styles[2] == 0)) continue;
        const bool opensRun = records.GetSize() == 0 || records[records.GetSize() - 1].SubShape != subShape;
        if (opensRun && !runStarts.PushBack(before)) break;
        if (!records.PushBack({subShape, before.Pos, styles[0], styles[1], styles[2], edges, weight})) break;
    }

    const PathRecord* r = records.GetData();
    const size_t n = records.GetSize();
    for (size_t i = 0, run = 0; i < n && run < runStarts.GetSize(); ++run) {
        size_t j = i + 1;
        while (j < n && r[j].SubShape == r[i].SubShape) ++j;
        AddSubShapeLayers(r + i, r + j, runStarts.GetData()[run]);
        i = j;
    }
    GetMatrixBounds(&Bounds, Matrix2x4());

    if (IsNineImageGrid()) {
        Layers.Resize(1);
        LayerStarts.Resize(1);
        Layers.GetData()[0].Kind = 2;
        return;
    }
    for (size_t i = 0; i < Layers.GetSize(); ++i) {
        ShapeLayer& layer = Layers.GetData()[i];
        if (layer.StrokeStyle == 0 && IsImageRectLayer(uint32_t(i))) layer.Kind = 1;
    }
}

bool ShapeMeshProvider::IsNineImageGrid() const
{
    if (pMorph || Layers.GetSize() != 9 || pShape->FillStyleCount() != 9 || pShape->StrokeStyleCount() != 0) return false;
    const Image* first = nullptr;
    for (uint32_t i = 1; i <= 9; ++i) {
        FillStyle fs;
        if (!pShape->ReadFillStyle(i, &fs) || !fs.pFill || !fs.pFill->pImage) return false;
        if (i == 1) first = fs.pFill->pImage.Get();
        else if (fs.pFill->pImage.Get() != first) return false;
    }
    return true;
}

bool ShapeMeshProvider::IsImageRectLayer(uint32_t index) const
{
    if (pMorph) return false;
    const ShapeDataInterface& shape = *pShape;
    ShapeReadState state = LayerReadState(index);
    float start[2];
    uint32_t styles[3];
    if (shape.ReadPathHeader(&state, start, styles) == ShapeDataInterface::Header_End) return false;
    const uint32_t fillCount = shape.FillStyleCount();
    for (int i = 0; i < 2; ++i)
        if (styles[i] > fillCount) styles[i] = 0;
    if ((styles[0] != 0) == (styles[1] != 0) || (styles[2] != 0 && styles[2] <= shape.StrokeStyleCount())) return false;
    FillStyle fs;
    if (!shape.ReadFillStyle(styles[0] ? styles[0] : styles[1], &fs) || !fs.pFill || !fs.pFill->pImage) return false;
    // The picture's x axis must stay on an axis, and it must not repeat.
    const Matrix2x4& m = fs.pFill->FillMatrix;
    if (std::fabs(m.M[0][0]) > 1e-6f && std::fabs(m.M[1][0]) > 1e-6f) return false;
    if (!(fs.pFill->FillMode() & ComplexFill::Mode_Clamp)) return false;
    shape.SkipPathEdges(&state);
    const int next = shape.ReadPathHeader(&state, start, styles);
    return next == ShapeDataInterface::Header_End || next == ShapeDataInterface::Header_NewSubShape;
}

bool ShapeMeshProvider::StyleIsComplex(uint32_t fillStyle) const
{
    FillStyle fs;
    return fillStyle != 0 && pShape->ReadFillStyle(fillStyle, &fs) && fs.pFill;
}

bool ShapeMeshProvider::PushLayer(const ShapeLayer& layer, const ShapeReadState& start)
{
    if (!LayerStarts.PushBack(start)) return false;
    if (Layers.PushBack(layer)) return true;
    LayerStarts.Resize(LayerStarts.GetSize() - 1);
    return false;
}

void ShapeMeshProvider::AddFillLayer(const PathRecord* first, const PathRecord* end, const ShapeReadState& startState)
{
    ShapeLayer layer{first->Start, uint32_t(StyleList.GetSize()), 0, 0, 0};
    // All solid colours share entry 0; a complex fill has its own entry.
    for (const PathRecord* q = first; q != end; ++q) {
        if (q->Fill0 == q->Fill1) continue;
        for (uint32_t f : {q->Fill0, q->Fill1}) {
            if (f == 0) continue;
            const uint32_t entry = StyleIsComplex(f) ? f : 0;
            bool known = false;
            for (uint32_t k = 0; k < layer.StyleCount && !known; ++k)
                known = StyleList.GetData()[layer.StyleStart + k] == entry;
            if (!known && StyleList.PushBack(entry)) ++layer.StyleCount;
        }
    }
    PushLayer(layer, startState);
}

bool ShapeMeshProvider::AddFillParts(const PathRecord* first, const PathRecord* end, const ShapeReadState& startState)
{
    const uint32_t fillCount = pShape->FillStyleCount();
    if (FillParts.GetSize() < size_t(fillCount) + 1 && !FillParts.Resize(size_t(fillCount) + 1)) return false;
    uint32_t* parts = FillParts.GetData();
    // The weight of the paths each style borders; a style an earlier part took keeps the run whole.
    ArrayData<uint64_t> weights;
    if (!weights.Resize(size_t(fillCount) + 1)) return false;
    uint64_t* weight = weights.GetData();
    uint64_t edges = 0;
    for (const PathRecord* r = first; r != end; ++r) {
        if (r->Fill0 == r->Fill1) continue;
        edges += r->EdgeCount;
        for (uint32_t f : {r->Fill0, r->Fill1}) {
            if (f == 0) continue;
            if (parts[f] != 0) return false;
            weight[f] += r->Weight;
        }
    }
    const uint32_t firstPart = PartCount + 1;
    uint64_t partWeight = 0;
    uint32_t styleCount = 0;
    for (const PathRecord* r = first; r != end; ++r) {
        if (r->Fill0 == r->Fill1) continue;
        for (uint32_t f : {r->Fill0, r->Fill1}) {
            if (f == 0 || parts[f] != 0) continue;
            if (PartCount < firstPart || (partWeight > 0 && partWeight + weight[f] > kFillPartWeight)) {
                ++PartCount;
                partWeight = 0;
            }
            parts[f] = PartCount;
            partWeight += weight[f];
            ++styleCount;
        }
    }
    // One style alone cannot be cut: the run stays one layer.
    if (PartCount == firstPart) {
        for (const PathRecord* r = first; r != end; ++r) parts[r->Fill0] = parts[r->Fill1] = 0;
        PartCount = firstPart - 1;
        return false;
    }
    // Each part's fills, solid ones sharing entry 0; weights now mark the entries taken.
    for (uint32_t part = firstPart; part <= PartCount; ++part) {
        ShapeLayer layer{first->Start, uint32_t(StyleList.GetSize()), 0, 0, 0, part};
        bool solid = false;
        for (const PathRecord* r = first; r != end; ++r) {
            if (r->Fill0 == r->Fill1) continue;
            for (uint32_t f : {r->Fill0, r->Fill1}) {
                if (f == 0 || parts[f] != part) continue;
                const bool complex = StyleIsComplex(f);
                if (complex ? weight[f] == 0 : solid) continue;
                if (!StyleList.PushBack(complex ? f : 0)) continue;
                ++layer.StyleCount;
                if (complex) weight[f] = 0;
                else solid = true;
            }
        }
        PushLayer(layer, startState);
    }
    Log* log = Log::GetGlobalLog();
    if (!log) log = Log::GetDefaultLog();
    if (log)
        log->LogWarning("Render_ShapeMeshProvider: A shape of %llu edges and %u fill styles is too large for one "
                        "layer; it is drawn in %u layers",
                        (unsigned long long)edges, styleCount, PartCount - firstPart + 1);
    return true;
}

void ShapeMeshProvider::AddSubShapeLayers(const PathRecord* first, const PathRecord* end, const ShapeReadState& startState)
{
    const uint32_t start = first->Start;
    uint64_t fillWeight = 0;
    bool anyFill = false;
    for (const PathRecord* r = first; r != end; ++r)
        if (r->Fill0 != r->Fill1) {
            anyFill = true;
            fillWeight += r->Weight;
        }
    // A run too large for one layer is drawn in parts; the tessellator's budgets stay as they are.
    if (anyFill && !(fillWeight > kFillPartWeight && AddFillParts(first, end, startState)))
        AddFillLayer(first, end, startState);
    ArrayData<uint32_t> marked; // stroke styles of this sub-shape, one bit each
    if (!marked.Resize(pShape->StrokeStyleCount() / 32 + 1)) return;
    uint32_t* bits = marked.GetData();
    for (const PathRecord* r = first; r != end; ++r)
        if (r->Stroke) bits[r->Stroke / 32] |= 1u << (r->Stroke % 32);
    for (const PathRecord* r = first; r != end; ++r) {
        const uint32_t s = r->Stroke;
        if (s == 0 || !(bits[s / 32] & (1u << (s % 32)))) continue;
        bits[s / 32] &= ~(1u << (s % 32));
        if (PushLayer({start, 0, 1, s, 0}, startState)) HasStrokeLayers = true;
    }
}

void ShapeMeshProvider::GetMatrixBounds(RectF* out, const Matrix2x4& m)
{
    if (!pShape) {
        *out = RectF();
        return;
    }
    if (!pMorph) {
        ShapeBounds(out, *pShape, m);
        return;
    }
    // Both ends' one-sided fill paths; the float shapes carry no styles, so no stroke extents.
    *out = OpenBounds();
    for (const ShapeDataFloat* s : {&pMorph->StartShape, &pMorph->EndShape}) {
        ShapeReadState state(s->FirstPathPosition());
        float start[2];
        uint32_t styles[3];
        while (s->ReadPathHeader(&state, start, styles) != ShapeDataInterface::Header_End) {
            if ((styles[0] == 0) != (styles[1] == 0))
                ShapeDataInterface::ExpandPathBounds(*s, m, &state, start, out);
            else
                s->SkipPathEdges(&state);
        }
    }
}

void ShapeMeshProvider::GetPreciseBounds(RectF* out, const Matrix2x4& m, float morphRatio, PathKit* kit,
                                         const ToleranceParams& tol)
{
    *out = OpenBounds();
    if (!pShape) return;
    const MorphInterpolator reader(pShape.Get(), pMorph.Get(), morphRatio);
    ShapeReadState state(reader.FirstPathPosition());
    float start[2];
    uint32_t styles[3];
    while (reader.ReadPathHeader(&state, start, styles) != ShapeDataInterface::Header_End) {
        if ((styles[0] == 0) != (styles[1] == 0))
            ShapeDataInterface::ExpandPathBounds(reader, m, &state, start, out);
        else
            reader.SkipPathEdges(&state);
    }
    if (pShape->StrokeStyleCount() == 0) return;
    if (kit) {
        reader.ResetReadState();
        ShapePreciseStrokeBounds(reader, m, *kit, tol, out);
    } else {
        ShapeStrokeExtents(reader, m, out);
    }
}

bool ShapeMeshProvider::HitTestPoint(const Matrix2x4& m, float x, float y, float morphRatio, PathKit* kit,
                                     const ToleranceParams& tol)
{
    if (!pShape) return false;
    const MorphInterpolator reader(pShape.Get(), pMorph.Get(), morphRatio);
    return HitTestShapePoint(reader, MatrixTransformer(m), x, y, kit, tol);
}

uint32_t ShapeMeshProvider::LayerFillCount(uint32_t layer, uint32_t)
{
    return layer < Layers.GetSize() ? Layers.GetData()[layer].StyleCount : 0;
}

bool ShapeMeshProvider::BuildLayerMesh(MeshBase* mesh, VertexOutput* output, uint32_t meshGenFlags)
{
    Renderer2DImpl* renderer = mesh ? mesh->GetRenderer() : nullptr;
    if (!renderer) return false;
    TextureManager* textures = renderer->GetHAL() ? renderer->GetHAL()->GetTextureManager() : nullptr;
    // A mesh made under a Scale9 grid carries the grid's data: the layer is cut and placed by it.
    return BuildLayer(renderer->GetWorkspace(), renderer->GetTolerances(), mesh->GetLayer(), mesh->GetViewMatrix(),
                      output, meshGenFlags, mesh->GetMorphRatio(), mesh->GetScale9Data(), textures);
}

void ShapeMeshProvider::LayerFillData(FillData* out, uint32_t layer, uint32_t fill, uint32_t meshGenFlags)
{
    out->pFormat = &ShapeVertexFormat;
    out->Value = 0;
    out->FillMode = 0;
    if (meshGenFlags & MeshGen_Mask) {
        out->FillKind = FillData::Kind_Mask;
        out->FillType = 1;
        return;
    }
    const Ptr<ComplexFill> complex = LayerComplexFill(layer, fill);
    if (!complex) {
        out->FillKind = FillData::Kind_VertexColor;
        out->FillType = 4;
        return;
    }
    // The shape's style keeps the gradient or image alive for as long as the fill record is used.
    if (complex->pGradient) {
        *out = FillData::Gradient(complex->pGradient.Get());
        out->FillMode = complex->GradientFillMode() | (out->FillMode & FillData::FillMode_RadialRamp);
        return;
    }
    *out = FillData::ImageFill(complex->pImage.Get(), complex->FillMode());
    if ((meshGenFlags & MeshGen_TexturedImages) && Layers.GetData()[layer].Kind != 0) {
        out->FillType = 11;
        out->pFormat = &ShapeTexturedVertexFormat;
    }
}

Ptr<ComplexFill> ShapeMeshProvider::LayerComplexFill(uint32_t layer, uint32_t fill, uint32_t* styleIndex) const
{
    if (!pShape || layer >= Layers.GetSize()) return {};
    const ShapeLayer& info = Layers.GetData()[layer];
    if (info.StrokeStyle) {
        StrokeStyle st;
        if (!pShape->ReadStrokeStyle(info.StrokeStyle, &st)) return {};
        if (styleIndex) *styleIndex = info.StrokeStyle;
        return st.pFill;
    }
    if (fill >= info.StyleCount) return {};
    const uint32_t entry = StyleList.GetData()[info.StyleStart + fill];
    FillStyle fs;
    if (entry == 0 || !pShape->ReadFillStyle(entry, &fs)) return {};
    if (styleIndex) *styleIndex = entry;
    return fs.pFill;
}

RectF ShapeMeshProvider::LayerPathBounds(uint32_t layer, uint32_t style) const
{
    RectF out = OpenBounds();
    if (!pShape || layer >= Layers.GetSize()) return out;
    const ShapeDataInterface& shape = PathSource();
    const uint32_t fillCount = pShape->FillStyleCount();
    ShapeReadState state = LayerReadState(layer);
    float start[2];
    uint32_t styles[3];
    for (bool first = true;; first = false) {
        const int header = shape.ReadPathHeader(&state, start, styles);
        if (header == ShapeDataInterface::Header_End || (header == ShapeDataInterface::Header_NewSubShape && !first))
            break;
        for (int i = 0; i < 2; ++i)
            if (styles[i] > fillCount) styles[i] = 0;
        const bool uses = style == 0 ? (styles[0] || styles[1]) : (styles[0] == style || styles[1] == style);
        if (uses)
            ShapeDataInterface::ExpandPathBounds(shape, Matrix2x4(), &state, start, &out);
        else
            shape.SkipPathEdges(&state);
    }
    return out;
}

void ShapeMeshProvider::ComputeLayerFillMatrix(Matrix2x4* out, uint32_t layer, uint32_t fill, float morphRatio,
                                               const Scale9GridData* grid, TextureManager* textures) const
{
    *out = Matrix2x4();
    uint32_t style = 0;
    const Ptr<ComplexFill> complex = LayerComplexFill(layer, fill, &style);
    if (!complex) return;
    Matrix2x4 m = complex->FillMatrix;
    const bool stroke = Layers.GetData()[layer].StrokeStyle != 0;
    if (pMorph && morphRatio != 0 && pMorph->pEndShape) {
        // Blending the inverses keeps a morphing picture from folding through zero scale.
        Matrix2x4 end;
        if (stroke) {
            StrokeStyle st;
            if (pMorph->pEndShape->ReadStrokeStyle(style, &st) && st.pFill) end = st.pFill->FillMatrix;
        } else {
            FillStyle fs;
            if (pMorph->pEndShape->ReadFillStyle(style, &fs) && fs.pFill) end = fs.pFill->FillMatrix;
        }
        Matrix2x4 a, b, blend;
        a.SetInverse(m);
        b.SetInverse(end);
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < 4; ++c) blend.M[r][c] = a.M[r][c] + (b.M[r][c] - a.M[r][c]) * morphRatio;
        m.SetInverse(blend);
    }
    if (grid && !stroke) {
        Matrix2x4 inverse;
        inverse.SetInverse(Scale9FillMatrix(*this, *grid, layer, style));
        m.Prepend(inverse);
    }
    if (complex->pImage) {
        Matrix2x4 texture;
        complex->pImage->ComputeTextureMatrix(&texture, textures);
        m.Append(texture);
    }
    *out = m;
}

void ShapeMeshProvider::LayerFillMatrix(MeshBase* mesh, Matrix2x4* out, uint32_t layer, uint32_t fill, uint32_t)
{
    Renderer2DImpl* renderer = mesh ? mesh->GetRenderer() : nullptr;
    TextureManager* textures = renderer && renderer->GetHAL() ? renderer->GetHAL()->GetTextureManager() : nullptr;
    ComputeLayerFillMatrix(out, layer, fill, mesh ? mesh->GetMorphRatio() : 0, mesh ? mesh->GetScale9Data() : nullptr,
                           textures);
}

uint32_t ShapeMeshProvider::LayerKeyFlags(uint32_t layer)
{
    const uint32_t morph = MorphGradients ? uint32_t(MeshKey_MorphGradients) : 0u;
    if (layer >= Layers.GetSize() || Layers.GetData()[layer].StrokeStyle == 0 || !pShape) return MeshKey_Fill | morph;
    StrokeStyle style;
    if (!pShape->ReadStrokeStyle(Layers.GetData()[layer].StrokeStyle, &style)) return MeshKey_Fill | morph;
    uint32_t flags = (style.Flags & StrokeStyle::Flag_PixelHinting) | MeshKey_Stroke | morph;
    if (!(style.Flags & StrokeStyle::ScaleMode_Mask)) flags |= MeshKey_UniformStroke;
    return flags;
}

uint64_t ShapeMeshProvider::AddLayerFillPaths(const ShapeDataInterface& shape, TessBase& target,
                                              const ToleranceParams& tol, uint32_t layer,
                                              const TransformerBase& transformer)
{
    CountingSink sink(target);
    const uint32_t fillCount = shape.FillStyleCount();
    // A part of a split sub-shape draws its own fills; the other side of a border is empty.
    const uint32_t part = Layers.GetData()[layer].Part;
    const uint32_t* parts = part && FillParts.GetSize() > fillCount ? FillParts.GetData() : nullptr;
    ShapeReadState state = LayerReadState(layer);
    float start[2], in[6];
    uint32_t styles[3];
    for (bool first = true;; first = false) {
        const int header = shape.ReadPathHeader(&state, start, styles);
        if (header == ShapeDataInterface::Header_End || (header == ShapeDataInterface::Header_NewSubShape && !first))
            break;
        for (int i = 0; i < 2; ++i)
            if (styles[i] > fillCount || (parts && parts[styles[i]] != part)) styles[i] = 0;
        if (styles[0] == styles[1]) {
            shape.SkipPathEdges(&state);
            continue;
        }
        transformer.TransformPoint(&start[0], &start[1]);
        sink.AddVertex(start[0], start[1]);
        for (int kind; (kind = shape.ReadPathEdge(&state, in)) != ShapeDataInterface::Edge_End;) {
            for (int i = 0; i < kind; ++i) transformer.TransformPoint(&in[2 * i], &in[2 * i + 1]);
            if (kind == ShapeDataInterface::Edge_Line)
                sink.AddVertex(in[0], in[1]);
            else if (kind == ShapeDataInterface::Edge_Quad)
                TessellateQuadCurve(&sink, tol, in[0], in[1], in[2], in[3]);
            else
                TessellateCubicCurve(&sink, tol, in[0], in[1], in[2], in[3], in[4], in[5]);
        }
        sink.FinalizePath(styles[0], styles[1], StyleIsComplex(styles[0]), StyleIsComplex(styles[1]));
    }
    return sink.Count;
}

bool ShapeMeshProvider::BuildFillLayer(TessellationWorkspace& ws, const ToleranceParams& tolerances, uint32_t layer,
                                       const Matrix2x4& view, VertexOutput* output, uint32_t meshGenFlags,
                                       float morphRatio, const Scale9GridInfo* grid)
{
    if (!pShape || layer >= Layers.GetSize() || Layers.GetData()[layer].StrokeStyle != 0) return WriteEmptyMesh(output);
    const MorphInterpolator reader(pShape.Get(), pMorph.Get(), morphRatio);
    ToleranceParams tol = tolerances;
    float keyValues[3];
    Matrix2x4 keyMatrix = view;
    if (!grid && !MeshKeyManager::ComputeKeyValues(view, keyValues, &keyMatrix)) return WriteEmptyMesh(output);
    const MatrixTransformer plain(keyMatrix);
    std::optional<Scale9Transformer> nine;
    if (grid) nine.emplace(*grid);
    const TransformerBase& transformer = grid ? static_cast<const TransformerBase&>(*nine) : plain;
    Tessellator& tess = ws.Tess;
    const uint32_t fillRule = reader.FillsNonZero() ? 0 : 1;
    // Parts meet along shared borders: drawn without edge anti-aliasing they leave no seam there.
    if (Layers.GetData()[layer].Part != 0) meshGenFlags &= ~MeshGen_EdgeAA;
    for (int attempt = 0; attempt < 4; ++attempt) {
        const bool aa = (meshGenFlags & MeshGen_EdgeAA) && !(meshGenFlags & MeshGen_Mask);
        ResetMeshWorkspace(ws);
        tess.SetFillRule(fillRule);
        tess.SetToleranceParams(tol);
        tess.SetEdgeAAWidth(aa ? tol.EdgeAAScale * 0.5f : 0);
        const uint64_t fed = AddLayerFillPaths(reader, tess, tol, layer, transformer);
        if (aa && fed >= 32768) {
            ResetMeshWorkspace(ws);
            tess.SetFillRule(fillRule);
            tess.SetToleranceParams(tol);
            tess.SetEdgeAAWidth(0);
            AddLayerFillPaths(reader, tess, tol, layer, transformer);
            meshGenFlags &= ~MeshGen_EdgeAA;
        }
        tess.Tessellate(false);
        if (tess.GetVertexCount() < kMaxLayerVertices) {
            const bool result = RenderMeshes(tess, keyMatrix, output, layer, &reader);
            ResetMeshWorkspace(ws);
            return result;
        }
        meshGenFlags &= ~MeshGen_EdgeAA;
        tol.CurveTolerance *= 4;
    }
    ResetMeshWorkspace(ws);
    return WriteEmptyMesh(output);
}

StrokeLayerPlan ShapeMeshProvider::PlanStrokeLayer(const StrokeStyle& style, const Matrix2x4& view,
                                                   uint32_t meshGenFlags, bool underGrid)
{
    StrokeLayerPlan plan;
    plan.View = view;
    const bool hinted = (style.Flags & StrokeStyle::Flag_PixelHinting) != 0;
    if (hinted) {
        plan.View.M[0][3] = std::trunc(view.M[0][3] + (view.M[0][3] < 0 ? -0.5f : 0.5f));
        plan.View.M[1][3] = std::trunc(view.M[1][3] + (view.M[1][3] < 0 ? -0.5f : 0.5f));
    }
    const MatrixTransformer transformer(plan.View);
    float scale;
    switch (underGrid ? uint32_t(StrokeStyle::ScaleMode_Mask) : style.Flags & StrokeStyle::ScaleMode_Mask) {
    case 0: scale = transformer.OverallScale(); break;
    case 2: scale = transformer.XScale(); break;
    case 4: scale = transformer.YScale(); break;
    default: scale = style.WidthFactor; break;
    }
    float u = style.Width * scale, v = 0.5f;
    if (!(meshGenFlags & MeshGen_EdgeAA) || (meshGenFlags & MeshGen_Mask)) {
        u = std::floor(u) + 1;
        v = 0;
    }
    plan.W = hinted ? (u < 1.26f || int64_t(std::ceil(u - 0.25f)) % 2 != 0 ? 0.5f : 0.0f) : 0.25f;
    plan.Solid = (style.Color >> 24) >= 0xF0 && !style.pFill && !(meshGenFlags & MeshGen_Mask);
    plan.U = u;
    if (u < 1.25f && !plan.Solid && v > 0) {
        plan.Gen = StrokeLayerPlan::Gen_Hairliner;
        // The fringe falls from the centre to nothing over Width on each side, so the line lays
        // Width of ink across itself: as wide as the stroke, a pixel at least.
        plan.HairWidth = std::max(u, 2 * v);
        plan.V = v;
        return plan;
    }
    float t = u - 2 * v;
    if (t < 0.1f) {
        if (plan.Solid) {
            // A thin core still counts: clamped away it would draw strokes up to 1.1 pixels as 1.
            t = std::max(t, 0.0f);
        } else {
            t = 0.1f;
            v -= 0.05f;
        }
    }
    plan.T = t;
    plan.V = v;
    plan.Gen = plan.Solid ? StrokeLayerPlan::Gen_StrokerAA : StrokeLayerPlan::Gen_Stroker;
    return plan;
}

bool ShapeMeshProvider::BuildStrokeLayer(TessellationWorkspace& ws, const ToleranceParams& tol, uint32_t layer,
                                         const Matrix2x4& view, VertexOutput* output, uint32_t meshGenFlags,
                                         float morphRatio, const Scale9GridInfo* grid)
{
    if (!pShape || layer >= Layers.GetSize() || Layers.GetData()[layer].StrokeStyle == 0) return WriteEmptyMesh(output);
    const MorphInterpolator reader(pShape.Get(), pMorph.Get(), morphRatio);
    const ShapeLayer& info = Layers.GetData()[layer];
    StrokeStyle style;
    reader.ReadStrokeStyle(info.StrokeStyle, &style);
    if (!(style.MiterLimit >= 1.0f)) style.MiterLimit = 1.0f;
    const StrokeLayerPlan plan = PlanStrokeLayer(style, view, meshGenFlags, grid != nullptr);
    const MatrixTransformer plain(plan.View);
    std::optional<Scale9Transformer> nine;
    if (grid) nine.emplace(*grid);
    const TransformerBase& transformer = grid ? static_cast<const TransformerBase&>(*nine) : plain;

    ResetMeshWorkspace(ws);
    StrokeSorter& sorter = ws.Sorter;
    ShapeCollectStrokePaths(reader, LayerReadState(layer), info.StrokeStyle, nullptr, sorter);
    if (style.pDashes) sorter.ApplyDashes(style.pDashes->Pattern, tol, transformer.OverallScale());
    sorter.TransformVertices(transformer);
    const bool hinted = (style.Flags & StrokeStyle::Flag_PixelHinting) != 0;
    if (hinted && !style.pDashes)
        sorter.SnapToPixels(plan.W, plan.W);
    else if (!hinted && plan.W > 0)
        sorter.OffsetVertices(plan.W, plan.W);

    const auto join = [&] {
        switch (style.Flags & StrokeStyle::Join_Mask) {
        case 0x10: return StrokerTypes::Join_Bevel;
        case 0x20: return StrokerTypes::Join_Miter;
        default: return StrokerTypes::Join_Round;
        }
    }();
    const auto cap = [](uint32_t bits) {
        return bits == 1 ? StrokerTypes::Cap_None : bits == 2 ? StrokerTypes::Cap_Square : StrokerTypes::Cap_Round;
    };
    const uint32_t paths = uint32_t(sorter.OutputPaths.GetSize());
    // The fringe is narrower than the pixel the plan leaves for it: the core grows by what it
    // misses, so that the ramp stays centred on the stroke's edge and the line lays its width.
    const float core = plan.T * 0.5f + plan.V * (1 - tol.EdgeAAScale);
    TessBase* generator;
    if (plan.Gen == StrokeLayerPlan::Gen_Hairliner) {
        Hairliner& h = ws.Hairline;
        h.SetToleranceParams(tol);
        h.Width = plan.HairWidth;
        h.LineJoin = join;
        h.StartCap = cap((style.Flags >> 6) & 3);
        h.EndCap = cap((style.Flags >> 8) & 3);
        for (uint32_t p = 0; p < paths; ++p) {
            sorter.FeedPath(p, h, tol);
            h.FinalizePath(0, 0, false, false);
        }
        h.Generate();
        generator = &h;
    } else if (plan.Gen == StrokeLayerPlan::Gen_StrokerAA) {
        StrokerAA& s = ws.StrokeAA;
        s.SetToleranceParams(tol);
        s.LineJoin = join;
        s.StartCap = cap((style.Flags >> 6) & 3);
        s.EndCap = cap((style.Flags >> 8) & 3);
        s.MiterLimit = style.MiterLimit;
        s.SolidWidthLeft = s.SolidWidthRight = core;
        s.EdgeWidthLeft = s.EdgeWidthRight = plan.V * tol.EdgeAAScale * 2;
        for (uint32_t p = 0; p < paths; ++p) {
            sorter.FeedPath(p, s, tol);
            s.FinalizePath(0, 0, false, false);
        }
        generator = &s;
    } else {
        Stroker& s = ws.Stroke;
        s.SetToleranceParams(tol);
        s.Width = core;
        s.LineJoin = join;
        s.StartCap = cap((style.Flags >> 6) & 3);
        s.EndCap = cap((style.Flags >> 8) & 3);
        s.MiterLimit = style.MiterLimit;
        s.FlatCapInset = plan.V * tol.EdgeAAScale;
        ws.Tess.SetFillRule(2);
        ws.Tess.SetToleranceParams(tol);
        ws.Tess.SetEdgeAAWidth(plan.V * tol.EdgeAAScale);
        for (uint32_t p = 0; p < paths; ++p) {
            sorter.FeedPath(p, s, tol);
            s.GenerateStroke(ws.Tess);
        }
        ws.Tess.Tessellate(false);
        generator = &ws.Tess;
    }
    const bool result = RenderMeshes(*generator, plan.View, output, layer, &reader);
    ResetMeshWorkspace(ws);
    return result;
}

bool ShapeMeshProvider::BuildLayer(TessellationWorkspace& ws, const ToleranceParams& tol, uint32_t layer,
                                   const Matrix2x4& view, VertexOutput* output, uint32_t meshGenFlags,
                                   float morphRatio, const Scale9GridData* grid, TextureManager* textures)
{
    if (grid && layer < Layers.GetSize() && Layers.GetData()[layer].Kind != 0)
        return BuildImageGridLayer(*this, Scale9GridInfo(*grid, Matrix2x4()), textures, output, layer);
    std::optional<Scale9GridInfo> info;
    if (grid) info.emplace(*grid, grid->ViewMatrix);
    const Scale9GridInfo* nine = grid ? &*info : nullptr;
    if (layer < Layers.GetSize() && Layers.GetData()[layer].StrokeStyle != 0)
        return BuildStrokeLayer(ws, tol, layer, view, output, meshGenFlags, morphRatio, nine);
    return BuildFillLayer(ws, tol, layer, view, output, meshGenFlags, morphRatio, nine);
}

bool ShapeMeshProvider::RenderMeshes(TessBase& generator, const Matrix2x4& matrix, VertexOutput* output,
                                     uint32_t layer, const ShapeDataInterface* reader)
{
    if (!reader) reader = pShape.Get();
    if (generator.GetVertexCount() == 0 || generator.GetMeshCount() == 0 || layer >= Layers.GetSize())
        return WriteEmptyMesh(output);
    const ShapeLayer& info = Layers.GetData()[layer];
    const uint32_t fillCount = pShape->FillStyleCount();
    ArrayData<uint32_t> positions;
    ArrayData<VertexOutputFill> fills;
    uint32_t strokeColor = 0;
    if (info.StrokeStyle == 0) {
        if (!positions.Resize(size_t(fillCount) + 1)) return WriteEmptyMesh(output);
        for (uint32_t i = 0; i < info.StyleCount; ++i) {
            const uint32_t entry = StyleList.GetData()[info.StyleStart + i];
            if (entry <= fillCount) positions.GetData()[entry] = i;
        }
    } else {
        StrokeStyle st;
        reader->ReadStrokeStyle(info.StrokeStyle, &st);
        strokeColor = st.Color;
    }
    // Solid colours share the layer's entry 0 (the tessellator names them by their own style or
    // by 0); a complex style has an entry of its own.
    const auto position = [&](uint32_t style) {
        if (info.StrokeStyle != 0 || style > fillCount) return 0u;
        return positions.GetData()[StyleIsComplex(style) ? style : 0];
    };

    Matrix2x4 inverse;
    inverse.SetInverse(matrix);
    generator.Transform(inverse);
    const Matrix2x4 vertexMatrix = generator.StretchTo(-32764, -32764, 32764, 32764);

    uint64_t total = 0;
    for (uint32_t m = 0; m < generator.GetMeshCount(); ++m) {
        const uint32_t vertices = generator.GetMeshVertexCount(m), triangles = generator.GetMeshTriangleCount(m);
        if (vertices == 0 || triangles == 0) continue;
        TessMesh mesh;
        generator.GetMesh(m, &mesh);
        VertexOutputFill fill;
        fill.VertexCount = vertices;
        fill.IndexCount = 3 * triangles;
        fill.pFormat = &ShapeVertexFormat;
        // Merged fills take the image or gradient first: a mesh whose complex style is its
        // second names it first.
        uint32_t first = mesh.Style1, second = mesh.Style2;
        bool complex = mesh.Flags1 & 0x8000;
        if (!complex && (mesh.Flags2 & 0x8000)) {
            std::swap(first, second);
            complex = true;
        }
        fill.FillIndex0 = position(first);
        fill.FillIndex1 = position(second);
        fill.FillCountCode = complex ? 3 : 1;
        fill.MeshIndex = m;
        if (!fills.PushBack(fill)) return WriteEmptyMesh(output);
        total += vertices;
    }
    if (fills.GetSize() == 0) return WriteEmptyMesh(output);
    if (total > kMaxLayerVertices) {
        Log* log = Log::GetGlobalLog();
        if (!log) log = Log::GetDefaultLog();
        if (log) log->LogWarning("Render_ShapeMeshProvider: More than 65535 vertices, the shape cannot be displayed");
        return WriteEmptyMesh(output);
    }
    if (!output->BeginOutput(fills.GetData(), uint32_t(fills.GetSize()), vertexMatrix)) return false;

    TessVertex in[kBatch];
    ShapeVertex out[kBatch];
    uint16_t indices[3 * kBatch];
    for (uint32_t f = 0; f < fills.GetSize(); ++f) {
        const VertexOutputFill& fill = fills.GetData()[f];
        TessMesh cursor;
        generator.GetMesh(fill.MeshIndex, &cursor);
        uint32_t lastStyle[2] = {0xFFFFFFFF, 0xFFFFFFFF}, lastColor[2] = {0, 0};
        const auto colorOf = [&](int side, uint32_t style) {
            if (style != lastStyle[side]) {
                lastStyle[side] = style;
                FillStyle fs;
                reader->ReadFillStyle(style, &fs);
                lastColor[side] = fs.Color;
            }
            return lastColor[side];
        };
        for (uint32_t done = 0; done < fill.VertexCount;) {
            const uint32_t want = fill.VertexCount - done < kBatch ? fill.VertexCount - done : kBatch;
            const uint32_t got = generator.GetVertices(&cursor, in, want);
            if (got == 0) break;
            for (uint32_t i = 0; i < got; ++i) {
                const TessVertex& v = in[i];
                ShapeVertex& o = out[i];
                o.x = ToI16(v.x);
                o.y = ToI16(v.y);
                if (info.StrokeStyle != 0)
                    o.Color = strokeColor;
                else if (v.Flags & 0x10)
                    o.Color = ((colorOf(0, v.Styles[0]) | colorOf(1, v.Styles[1])) >> 1) & 0x7F7F7F7F;
                else if (v.Flags & 0x20)
                    o.Color = colorOf(1, v.Styles[1]);
                else
                    o.Color = colorOf(0, v.Styles[0]);
                o.Factors[0] = VertexAlpha(v.Flags);
                o.Factors[1] = kFactorCodes[(v.Flags >> 2) & 3];
                o.Pad[0] = o.Pad[1] = 0;
            }
            output->SetVertices(f, done, out, got);
            done += got;
        }
        const uint32_t triangles = fill.IndexCount / 3;
        for (uint32_t t = 0; t < triangles; t += kBatch) {
            const uint32_t count = triangles - t < kBatch ? triangles - t : kBatch;
            generator.GetTrianglesI16(fill.MeshIndex, indices, t, count);
            output->SetIndices(f, 3 * t, indices, 3 * count);
        }
    }
    output->EndOutput();
    return true;
}

bool ShapeMeshProvider::WriteEmptyMesh(VertexOutput* output)
{
    const ShapeVertex zero{};
    return WriteEmptyLayerMesh(output, &ShapeVertexFormat, &zero);
}

ShapeDataFloatMP::ShapeDataFloatMP() : ShapeMeshProvider(nullptr), pOwned(Ptr<ShapeDataFloat>::Adopt(new ShapeDataFloat)) {}

void ShapeDataFloatMP::Finish()
{
    if (!pOwned) return;
    pOwned->EndShape();
    Reinitialize(pOwned.Get());
}

} // namespace Vantorium::Render
