#include "tests/ui/kernel/KernelTestSupport.h"
#include "tests/ui/render/shapes/CoverageReference.h"
#include "tests/ui/render/shapes/ShapeBuilders.h"

#include "ui/kernel/Log.h"
#include "ui/render/core/Mesh.h"
#include "ui/render/core/PrimitiveFill.h"
#include "ui/render/core/VertexOutput.h"
#include "ui/kernel/LinearHeap.h"
#include "ui/render/shapes/CurveMath.h"
#include "ui/render/shapes/ShapeDataFloat.h"
#include "ui/render/shapes/VertexPath.h"
#include "ui/render/shapes/ShapeHitTest.h"
#include "ui/render/shapes/ShapeMeshProvider.h"
#include "ui/render/shapes/TessellationWorkspace.h"
#include "ui/render/shapes/TransformerBase.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace Vantorium;
using namespace Vantorium::Render;

namespace {

// Keeps what a generator hands over, per fill description.
class RecordingOutput final : public VertexOutput {
public:
    bool BeginOutput(const VertexOutputFill* fills, uint32_t fillCount, const Matrix2x4& vertexMatrix) override
    {
        ++Begins;
        if (Refuse) return false;
        Fills.assign(fills, fills + fillCount);
        Matrix = vertexMatrix;
        Vertices.assign(fillCount, {});
        Indices.assign(fillCount, {});
        for (uint32_t f = 0; f < fillCount; ++f) {
            Vertices[f].resize(fills[f].VertexCount);
            Indices[f].resize(fills[f].IndexCount);
        }
        return true;
    }
    void EndOutput() override { ++Ends; }
    void SetVertices(uint32_t fill, uint32_t start, const void* vertices, uint32_t count) override
    {
        ASSERT_LE(uint64_t(start) + count, Vertices.at(fill).size());
        const auto* v = static_cast<const ShapeVertex*>(vertices);
        std::copy(v, v + count, Vertices[fill].begin() + start);
    }
    void SetIndices(uint32_t fill, uint32_t start, const uint16_t* indices, uint32_t count) override
    {
        ASSERT_LE(uint64_t(start) + count, Indices.at(fill).size());
        std::copy(indices, indices + count, Indices[fill].begin() + start);
    }

    bool IsEmptyMesh() const
    {
        return Fills.size() == 1 && Fills[0].VertexCount == 1 && Fills[0].IndexCount == 3 && Matrix.IsIdentity() &&
               Vertices[0][0].x == 0 && Vertices[0][0].Color == 0 && Indices[0] == std::vector<uint16_t>{0, 0, 0};
    }

    bool Refuse = false;
    int Begins = 0, Ends = 0;
    std::vector<VertexOutputFill> Fills;
    Matrix2x4 Matrix;
    std::vector<std::vector<ShapeVertex>> Vertices;
    std::vector<std::vector<uint16_t>> Indices;
};

class RecordingLog : public Log {
public:
    void LogMessageVarg(const LogMessageId& id, const char* format, va_list args) override
    {
        char text[256];
        std::vsnprintf(text, sizeof text, format, args);
        Messages.emplace_back(int32_t(id), text);
    }
    std::vector<std::pair<int32_t, std::string>> Messages;
};

using Pt = ShapePt;

class ShapeMeshProviderTest : public KernelTest {
protected:
    void SetUp() override
    {
        KernelTest::SetUp();
        Ws = std::make_unique<TessellationWorkspace>(GlobalHeap);
    }
    void TearDown() override
    {
        Ws.reset();
        KernelTest::TearDown();
    }

    static Ptr<ShapeDataFloat> NewShape(uint32_t fills, uint32_t complexFill = 0, uint32_t strokes = 0)
    {
        auto s = Ptr<ShapeDataFloat>::Adopt(new ShapeDataFloat);
        for (uint32_t i = 1; i <= fills; ++i) {
            FillStyle f;
            f.Color = 0xFF000000 | i * 0x111111;
            if (i == complexFill) f.pFill = Ptr<ComplexFill>::Adopt(new ComplexFill);
            s->AddFillStyle(f);
        }
        for (uint32_t i = 1; i <= strokes; ++i) {
            StrokeStyle st;
            st.Width = float(i);
            st.Color = 0xFF00FF00 + i;
            s->AddStrokeStyle(st);
        }
        return s;
    }
    static Ptr<ShapeMeshProvider> Provider(ShapeDataFloat* s)
    {
        s->EndShape();
        return Ptr<ShapeMeshProvider>::Adopt(new ShapeMeshProvider(s));
    }
    // One straight stroke in the style from one point to another, its layer built with smoothing.
    void BuildSegment(const StrokeStyle& st, Pt from, Pt to, RecordingOutput* out)
    {
        auto s = NewShape(0);
        s->AddStrokeStyle(st);
        s->StartPath(0, 0, 1);
        s->MoveTo(from.x, from.y);
        s->LineTo(to.x, to.y);
        s->EndPath();
        auto p = Provider(s.Get());
        ASSERT_TRUE(p->BuildLayer(*Ws, Tol, 0, Matrix2x4(), out, ShapeMeshProvider::MeshGen_EdgeAA));
    }

    void DrawScene(const CoverageReference::Scene& scene, int n, CoverageReference::Colours* got,
                   CoverageReference::Colours* want);

    // A stroke of two legs 14 long meeting at (20.3, 20.2) moved by (1, 0.7) times Shift, the
    // first leaving in Direction and the second turning by Turn (degrees), drawn on a 40 square.
    enum class Join { Round, Mitre, Bevel };
    struct Turn {
        Join Kind;
        float Width, Turn, Direction, Shift;
        float Limit = 3; // a mitre's
    };
    static constexpr int kTurnSquare = 40;
    struct DrawnTurn {
        CoverageReference::Colours Got, Want;
        double X, Y; // the joint, where the drawn pixels put it
        double In, Out; // the legs' directions, radians
        // The most any pixel the filter keeps (given its centre relative to the joint) drew too
        // heavy and too light.
        template <class Keep> std::pair<double, double> Misses(Keep keep) const
        {
            double heavy = 0, light = 0;
            for (int j = 0; j < kTurnSquare; ++j)
                for (int i = 0; i < kTurnSquare; ++i) {
                    if (!keep(i + 0.5 - X, j + 0.5 - Y)) continue;
                    const size_t at = size_t(j) * kTurnSquare + i;
                    heavy = std::max(heavy, double(Got[at][0] - Want[at][0]));
                    light = std::max(light, double(Want[at][0] - Got[at][0]));
                }
            return {heavy, light};
        }
    };
    static std::string Describe(const Turn& t)
    {
        std::ostringstream text;
        text << (t.Kind == Join::Round ? "round" : t.Kind == Join::Mitre ? "mitred" : "bevelled") << ", width "
             << t.Width << " turning " << t.Turn << " degrees from " << t.Direction << ", joint moved by " << t.Shift;
        if (t.Kind == Join::Mitre) text << ", limit " << t.Limit;
        return text.str();
    }
    void DrawTurn(const Turn& t, const char* name, DrawnTurn& out)
    {
        using namespace CoverageReference;
        const float cx = 20.3f + t.Shift, cy = 20.2f + 0.7f * t.Shift;
        out.In = t.Direction * kPi / 180;
        out.Out = out.In + t.Turn * kPi / 180;
        Stroke stroke{{{float(cx - 14 * std::cos(out.In)), float(cy - 14 * std::sin(out.In))},
                       {cx, cy},
                       {float(cx + 14 * std::cos(out.Out)), float(cy + 14 * std::sin(out.Out))}},
                      t.Width, t.Kind == Join::Mitre, 0xFFFFFF};
        stroke.Bevel = t.Kind == Join::Bevel;
        stroke.MiterLimit = t.Limit;
        ASSERT_NO_FATAL_FAILURE(DrawScene({name, {}, {stroke}}, kTurnSquare, &out.Got, &out.Want));
        // Unhinted strokes are drawn a quarter pixel down and right.
        out.X = cx + 0.25;
        out.Y = cy + 0.25;
    }

    std::unique_ptr<TessellationWorkspace> Ws;
    ToleranceParams Tol;
};

TEST_F(ShapeMeshProviderTest, LayerSplit)
{
    struct Layer {
        uint32_t StyleCount, Stroke;
        std::vector<uint32_t> Styles;
    };
    struct Case {
        const char* Name;
        void (*Build)(ShapeDataFloat&);
        std::vector<Layer> Layers;
    };
    const Case cases[] = {
        {"no filled sides and no stroke", [](ShapeDataFloat& s) { Polygon(s, 1, 1, 0, Square(0, 0, 1, 1)); }, {}},
        {"two sub-shapes, fill and stroke each",
         [](ShapeDataFloat& s) {
             Polygon(s, 1, 0, 1, Square(0, 0, 1, 1));
             s.NewSubShape();
             Polygon(s, 2, 0, 1, Square(2, 0, 3, 1));
         },
         {{1, 0, {0}}, {1, 1, {}}, {1, 0, {0}}, {1, 1, {}}}},
        {"solid fills share entry 0, complex fills their own",
         [](ShapeDataFloat& s) {
             Polygon(s, 1, 2, 0, Square(0, 0, 1, 1));
             Polygon(s, 3, 0, 0, Square(2, 0, 3, 1));
             Polygon(s, 0, 3, 0, Square(4, 0, 5, 1));
         },
         {{2, 0, {0, 3}}}},
        {"stroke layers in order of first use, after the fill layer",
         [](ShapeDataFloat& s) {
             Polygon(s, 0, 0, 2, Square(0, 0, 1, 1));
             Polygon(s, 0, 0, 1, Square(0, 0, 1, 1));
             Polygon(s, 1, 0, 2, Square(0, 0, 1, 1));
         },
         {{1, 0, {0}}, {1, 2, {}}, {1, 1, {}}}},
        {"styles outside the arrays are none",
         [](ShapeDataFloat& s) {
             Polygon(s, 0, 0, 70000, Square(0, 0, 1, 1));
             Polygon(s, 99, 99, 0, Square(0, 0, 1, 1));
         },
         {}},
        {"a path without edges is dropped",
         [](ShapeDataFloat& s) {
             s.StartPath(1, 0, 0);
             s.MoveTo(0, 0);
             s.EndPath();
         },
         {}},
    };
    for (const Case& c : cases) {
        auto s = NewShape(3, 3, 2);
        c.Build(*s);
        auto p = Provider(s.Get());
        ASSERT_EQ(p->LayerCount(), c.Layers.size()) << c.Name;
        for (uint32_t i = 0; i < p->LayerCount(); ++i) {
            const ShapeLayer& l = p->GetLayer(i);
            EXPECT_EQ(l.StyleCount, c.Layers[i].StyleCount) << c.Name << " layer " << i;
            EXPECT_EQ(p->LayerFillCount(i, 0), c.Layers[i].StyleCount);
            EXPECT_EQ(l.StrokeStyle, c.Layers[i].Stroke) << c.Name << " layer " << i;
            EXPECT_EQ(l.Kind, 0u);
            std::vector<uint32_t> styles;
            if (l.StrokeStyle == 0)
                for (uint32_t k = 0; k < l.StyleCount; ++k) styles.push_back(p->GetStyleList().GetData()[l.StyleStart + k]);
            EXPECT_EQ(styles, c.Layers[i].Styles) << c.Name << " layer " << i;
        }
        EXPECT_EQ(p->HasStrokes(), std::any_of(c.Layers.begin(), c.Layers.end(), [](const Layer& l) { return l.Stroke; }));
    }
}

// Twice the area covered by the recorded triangles, mapped back by the vertex matrix, and
// whether every triangle holds the points the shape's own hit test finds.
double RecordedArea(const RecordingOutput& out)
{
    double area = 0;
    for (size_t f = 0; f < out.Fills.size(); ++f)
        for (size_t t = 0; t + 2 < out.Indices[f].size(); t += 3) {
            float p[3][2];
            for (int k = 0; k < 3; ++k) {
                const ShapeVertex& v = out.Vertices[f][out.Indices[f][t + k]];
                out.Matrix.TransformPoint(v.x, v.y, &p[k][0], &p[k][1]);
            }
            area += std::fabs(double(p[1][0] - p[0][0]) * (p[2][1] - p[0][1]) -
                              double(p[1][1] - p[0][1]) * (p[2][0] - p[0][0])) / 2;
        }
    return area;
}

bool RecordedCovers(const RecordingOutput& out, float x, float y)
{
    for (size_t f = 0; f < out.Fills.size(); ++f)
        for (size_t t = 0; t + 2 < out.Indices[f].size(); t += 3) {
            float p[3][2];
            for (int k = 0; k < 3; ++k) {
                const ShapeVertex& v = out.Vertices[f][out.Indices[f][t + k]];
                out.Matrix.TransformPoint(v.x, v.y, &p[k][0], &p[k][1]);
            }
            float s[3];
            for (int k = 0; k < 3; ++k) {
                const float* a = p[k];
                const float* b = p[(k + 1) % 3];
                s[k] = (b[0] - a[0]) * (y - a[1]) - (b[1] - a[1]) * (x - a[0]);
            }
            if ((s[0] >= 0 && s[1] >= 0 && s[2] >= 0) || (s[0] <= 0 && s[1] <= 0 && s[2] <= 0)) return true;
        }
    return false;
}

TEST_F(ShapeMeshProviderTest, FillLayerCoversTheEvenOddArea)
{
    auto s = NewShape(2);
    Polygon(*s, 1, 0, 0, Square(0, 0, 100, 100));
    Polygon(*s, 1, 0, 0, Square(25, 25, 75, 75));
    s->StartPath(2, 0, 0);
    s->MoveTo(200, 0);
    s->QuadTo(300, 50, 200, 100);
    s->LineTo(200, 0);
    auto p = Provider(s.Get());
    ASSERT_EQ(p->LayerCount(), 1u);

    const Matrix2x4 views[] = {Matrix2x4(), Matrix2x4::Scaling(3, 0.5f), {{{2, 1, 0, 40}, {-1, 2, 0, -7}}}};
    for (const Matrix2x4& view : views) {
        RecordingOutput out;
        ASSERT_TRUE(p->BuildFillLayer(*Ws, Tol, 0, view, &out, 0));
        EXPECT_EQ(out.Begins, 1);
        EXPECT_EQ(out.Ends, 1);
        ASSERT_FALSE(out.Fills.empty());
        // The vertex matrix maps the packed vertices back into the shape's own space, whatever
        // the view; the curve's region is two thirds of its box.
        const double expected = 10000 - 2500 + 100 * 50 * 2.0 / 3;
        EXPECT_NEAR(RecordedArea(out), expected, expected * 0.01);
        // Points away from the edges: covered where the shape's own hit test says so.
        const MatrixTransformer identity{Matrix2x4()};
        for (float x = 3; x < 300; x += 10)
            for (float y = 4; y < 100; y += 10)
                EXPECT_EQ(RecordedCovers(out, x, y), HitTestFills(*s, identity, x, y)) << x << "," << y;
        for (size_t f = 0; f < out.Fills.size(); ++f) {
            EXPECT_EQ(out.Fills[f].pFormat, &ShapeVertexFormat);
            for (const ShapeVertex& v : out.Vertices[f]) {
                EXPECT_TRUE(v.Color == 0xFF111111 || v.Color == 0xFF222222) << std::hex << v.Color;
                EXPECT_EQ(v.Factors[0], 255);
            }
        }
    }
}

TEST_F(ShapeMeshProviderTest, AntiAliasedFillsHaveFringeFactors)
{
    auto s = NewShape(1);
    Polygon(*s, 1, 0, 0, Square(0, 0, 100, 100));
    auto p = Provider(s.Get());
    RecordingOutput out;
    ASSERT_TRUE(p->BuildFillLayer(*Ws, Tol, 0, Matrix2x4(), &out, ShapeMeshProvider::MeshGen_EdgeAA));
    // The four corners have a quarter's alpha, what a pixel centred on one holds of the square.
    int transparent = 0, opaque = 0, corners = 0;
    for (const auto& vs : out.Vertices)
        for (const ShapeVertex& v : vs) {
            EXPECT_TRUE(v.Factors[0] == 0 || v.Factors[0] == 64 || v.Factors[0] == 255) << int(v.Factors[0]);
            transparent += v.Factors[0] == 0;
            opaque += v.Factors[0] == 255;
            corners += v.Factors[0] == 64;
        }
    EXPECT_GT(transparent, 0);
    EXPECT_GT(opaque, 0);
    EXPECT_EQ(corners, 4);
    // Mask generation never anti-aliases.
    RecordingOutput mask;
    ASSERT_TRUE(p->BuildFillLayer(*Ws, Tol, 0, Matrix2x4(), &mask,
                                  ShapeMeshProvider::MeshGen_EdgeAA | ShapeMeshProvider::MeshGen_Mask));
    for (const auto& vs : mask.Vertices)
        for (const ShapeVertex& v : vs) EXPECT_EQ(v.Factors[0], 255);
}

// A regular polygon of n corners around (0, 0): every corner distinct, no self-crossings.
std::vector<Pt> Ring(int n, float radius)
{
    std::vector<Pt> pts;
    for (int i = 0; i < n; ++i) {
        const double a = 2 * 3.14159265358979 * i / n;
        pts.push_back({float(radius * std::cos(a)), float(radius * std::sin(a))});
    }
    return pts;
}

uint64_t VertexTotal(const RecordingOutput& out)
{
    uint64_t n = 0;
    for (const auto& vs : out.Vertices) n += vs.size();
    return n;
}

bool HasFringe(const RecordingOutput& out)
{
    for (const auto& vs : out.Vertices)
        for (const ShapeVertex& v : vs)
            if (v.Factors[0] != 255) return true;
    return false;
}

TEST_F(ShapeMeshProviderTest, LargeFillsDropTheirFringeThenCoarsenThenGiveUp)
{
    // Anti-aliasing doubles a fill's outline: from 32768 fed points on it is left off at once.
    struct Case {
        int Corners;
        bool Fringe;
    } cases[] = {{1000, true}, {10000, true}, {32768, false}, {40000, false}};
    for (const Case& c : cases) {
        auto s = NewShape(1);
        Polygon(*s, 1, 0, 0, Ring(c.Corners, 100000));
        auto p = Provider(s.Get());
        RecordingOutput out;
        ASSERT_TRUE(p->BuildFillLayer(*Ws, Tol, 0, Matrix2x4(), &out, ShapeMeshProvider::MeshGen_EdgeAA))
            << c.Corners;
        ASSERT_FALSE(out.IsEmptyMesh()) << c.Corners;
        EXPECT_EQ(HasFringe(out), c.Fringe) << c.Corners;
        EXPECT_LT(VertexTotal(out), uint64_t(ShapeMeshProvider::kMaxLayerVertices)) << c.Corners;
    }

    // A ring of quadratic bulges over a bar, flattened at the given tolerance into how many points.
    LinearHeap heap(GlobalHeap);
    const auto flatCount = [&](float tolerance) {
        VertexPath path(&heap);
        ToleranceParams t = Tol;
        t.CurveTolerance = tolerance;
        path.AddVertex(0, 0);
        TessellateQuadCurve(&path, t, 50, 40, 100, 0);
        const uint64_t n = path.Vertices.GetSize() - 1;
        heap.ClearAndRelease();
        return n;
    };
    const auto bulgeShape = [](int bulges) {
        auto s = NewShape(1);
        s->StartPath(1, 0, 0);
        s->MoveTo(0, 0);
        for (int i = 0; i < bulges; ++i) s->QuadTo(100.0f * i + 50, 40, 100.0f * (i + 1), 0);
        s->LineTo(100.0f * bulges, -100);
        s->LineTo(0, -100);
        s->LineTo(0, 0);
        return s;
    };
    const uint64_t fine = flatCount(Tol.CurveTolerance), coarse = flatCount(Tol.CurveTolerance * 4);
    ASSERT_LT(coarse, fine);
    {
        // Past 32768 points the fringe goes before anything else: the curves keep their tolerance.
        const int bulges = int(45000 / fine);
        ASSERT_GE(uint64_t(bulges) * fine, 32768u);
        auto s = bulgeShape(bulges);
        auto p = Provider(s.Get());
        RecordingOutput out;
        ASSERT_TRUE(p->BuildFillLayer(*Ws, Tol, 0, Matrix2x4(), &out, ShapeMeshProvider::MeshGen_EdgeAA));
        EXPECT_FALSE(HasFringe(out));
        EXPECT_GE(VertexTotal(out), uint64_t(bulges) * fine);
    }
    {
        // Past the vertex limit the next attempt flattens four times coarser.
        const int bulges = int(60000 / coarse);
        ASSERT_GT(uint64_t(bulges) * fine, uint64_t(ShapeMeshProvider::kMaxLayerVertices));
        auto s = bulgeShape(bulges);
        auto p = Provider(s.Get());
        RecordingOutput out;
        ASSERT_TRUE(p->BuildFillLayer(*Ws, Tol, 0, Matrix2x4(), &out, 0));
        ASSERT_FALSE(out.IsEmptyMesh());
        EXPECT_LT(VertexTotal(out), uint64_t(bulges) * fine);
        EXPECT_LT(VertexTotal(out), uint64_t(ShapeMeshProvider::kMaxLayerVertices));
    }

    // Straight edges do not coarsen: after four attempts the layer is the empty mesh.
    auto dense = NewShape(1);
    Polygon(*dense, 1, 0, 0, Ring(70000, 100000));
    auto q = Provider(dense.Get());
    RecordingOutput none;
    EXPECT_TRUE(q->BuildFillLayer(*Ws, Tol, 0, Matrix2x4(), &none, 0));
    EXPECT_TRUE(none.IsEmptyMesh());
}

// A generator that hands over fixed vertices, for the packing rules alone.
class FixedGenerator final : public TessBase {
public:
    std::vector<std::vector<TessVertex>> Meshes;
    std::vector<TessMesh> Info;

    void Clear() override {}
    float GetLastX() const override { return 0; }
    float GetLastY() const override { return 0; }
    void AddVertex(float, float) override {}
    void ClosePath() override {}
    void FinalizePath(uint32_t, uint32_t, bool, bool) override {}
    void Transform(const Matrix2x4&) override {}
    Matrix2x4 StretchTo(float, float, float, float) override { return Matrix2x4::Scaling(2, 2); }
    uint32_t GetVertexCount() const override
    {
        uint32_t n = 0;
        for (const auto& m : Meshes) n += uint32_t(m.size());
        return n;
    }
    uint32_t GetMeshCount() const override { return uint32_t(Meshes.size()); }
    uint32_t GetMeshVertexCount(uint32_t m) const override { return uint32_t(Meshes[m].size()); }
    uint32_t GetMeshTriangleCount(uint32_t m) const override { return uint32_t(Meshes[m].size() / 3); }
    void GetMesh(uint32_t m, TessMesh* out) const override
    {
        *out = Info[m];
        out->MeshIdx = m;
        out->VertexScan = 0;
    }
    uint32_t GetVertices(TessMesh* cursor, TessVertex* out, uint32_t limit) override
    {
        const auto& vs = Meshes[cursor->MeshIdx];
        uint32_t n = 0;
        while (n < limit && cursor->VertexScan < vs.size()) out[n++] = vs[cursor->VertexScan++];
        return n;
    }
    void GetTrianglesI16(uint32_t, uint16_t* out, uint32_t first, uint32_t count) const override
    {
        for (uint32_t i = 0; i < 3 * count; ++i) out[i] = uint16_t(3 * first + i);
    }
};

TEST_F(ShapeMeshProviderTest, VertexPacking)
{
    auto s = NewShape(3, 3);
    Polygon(*s, 1, 2, 0, Square(0, 0, 1, 1));
    Polygon(*s, 3, 0, 0, Square(0, 0, 1, 1));
    auto p = Provider(s.Get());
    ASSERT_EQ(p->LayerCount(), 1u); // fills: entry 0 (solid) at position 0, style 3 at position 1

    struct Case {
        float x, y;
        uint16_t Styles[2];
        uint16_t Flags;
        int16_t X, Y;
        uint32_t Color;
        uint8_t F0, F1;
    } cases[] = {
        {2.5f, -2.5f, {1, 2}, 0x2, 3, -3, 0xFF111111, 255, 0},
        {2.49f, -2.49f, {1, 2}, 0x1 | 0x4, 2, -2, 0xFF111111, 127, 127},
        {-0.49f, -1.5f, {1, 2}, 0x2, 0, -2, 0xFF111111, 255, 0},
        {0.5f, -0.5f, {1, 2}, 0x20 | 0x3 | 0xC, 1, -1, 0xFF222222, 255, 255},
        // Colour mix: the bitwise or of both colours, halved per byte.
        {40000, -40000, {1, 2}, 0x10, 32767, -32768, ((0xFF111111u | 0xFF222222u) >> 1) & 0x7F7F7F7F, 0, 0},
        {7, 7, {3, 3}, 0x8, 7, 7, 0xFF333333, 0, 255},
    };
    FixedGenerator g;
    g.Meshes.emplace_back();
    for (const Case& c : cases) {
        TessVertex v;
        v.x = c.x;
        v.y = c.y;
        v.Styles[0] = c.Styles[0];
        v.Styles[1] = c.Styles[1];
        v.Flags = c.Flags;
        g.Meshes[0].push_back(v);
    }
    TessMesh info;
    info.Style1 = 3;
    info.Style2 = 1;
    info.Flags1 = 0x8000;
    g.Info.push_back(info);

    RecordingOutput out;
    ASSERT_TRUE(p->RenderMeshes(g, Matrix2x4(), &out, 0));
    ASSERT_EQ(out.Fills.size(), 1u);
    EXPECT_EQ(out.Fills[0].FillIndex0, 1u);
    EXPECT_EQ(out.Fills[0].FillIndex1, 0u);
    EXPECT_EQ(out.Fills[0].FillCountCode, 3u);
    EXPECT_EQ(out.Fills[0].IndexCount, 6u);
    EXPECT_EQ(out.Matrix, Matrix2x4::Scaling(2, 2));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const ShapeVertex& v = out.Vertices[0][i];
        EXPECT_EQ(v.x, cases[i].X) << i;
        EXPECT_EQ(v.y, cases[i].Y) << i;
        EXPECT_EQ(v.Color, cases[i].Color) << i;
        EXPECT_EQ(v.Factors[0], cases[i].F0) << i;
        EXPECT_EQ(v.Factors[1], cases[i].F1) << i;
    }
    EXPECT_EQ(out.Indices[0], (std::vector<uint16_t>{0, 1, 2, 3, 4, 5}));
}

TEST_F(ShapeMeshProviderTest, FillPositionsPutTheComplexFillFirst)
{
    // The complex style 3 comes first in the layer (position 0), the solid entry second.
    auto s = NewShape(3, 3);
    Polygon(*s, 3, 0, 0, Square(0, 0, 1, 1));
    Polygon(*s, 1, 2, 0, Square(0, 0, 1, 1));
    auto p = Provider(s.Get());
    ASSERT_EQ(p->LayerCount(), 1u);
    ASSERT_EQ(p->LayerFillCount(0, 0), 2u);

    struct Case {
        const char* Name;
        uint32_t Style1, Style2, Flags1, Flags2;
        uint32_t Fill0, Fill1, Code;
    } cases[] = {
        {"complex beside a solid style", 3, 1, 0x8000, 0, 0, 1, 3},
        {"complex beside solid, unnamed", 3, 0, 0x8000, 0, 0, 1, 3},
        {"complex on the second side", 1, 3, 0, 0x8000, 0, 1, 3},
        {"solid styles only", 2, 0, 0, 0, 1, 1, 1},
        {"the shared solid mesh", 0, 0, 0, 0, 1, 1, 1},
        {"complex alone", 3, 3, 0x8000, 0x8000, 0, 0, 3},
    };
    FixedGenerator g;
    for (const Case& c : cases) {
        g.Meshes.emplace_back(3, TessVertex());
        TessMesh info;
        info.Style1 = c.Style1;
        info.Style2 = c.Style2;
        info.Flags1 = c.Flags1;
        info.Flags2 = c.Flags2;
        g.Info.push_back(info);
    }
    RecordingOutput out;
    ASSERT_TRUE(p->RenderMeshes(g, Matrix2x4(), &out, 0));
    ASSERT_EQ(out.Fills.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(out.Fills[i].FillIndex0, cases[i].Fill0) << cases[i].Name;
        EXPECT_EQ(out.Fills[i].FillIndex1, cases[i].Fill1) << cases[i].Name;
        EXPECT_EQ(out.Fills[i].FillCountCode, cases[i].Code) << cases[i].Name;
    }
}

TEST_F(ShapeMeshProviderTest, EmptyMeshesAndRefusals)
{
    auto s = NewShape(1);
    Polygon(*s, 1, 0, 0, Square(0, 0, 10, 10));
    auto p = Provider(s.Get());

    // An unusable view matrix, a layer that does not exist, a generator with nothing.
    const Matrix2x4 flat = Matrix2x4::Scaling(0, 1);
    RecordingOutput a, b, c;
    EXPECT_TRUE(p->BuildFillLayer(*Ws, Tol, 0, flat, &a, 0));
    EXPECT_TRUE(a.IsEmptyMesh());
    EXPECT_TRUE(p->BuildFillLayer(*Ws, Tol, 5, Matrix2x4(), &b, 0));
    EXPECT_TRUE(b.IsEmptyMesh());
    FixedGenerator none;
    EXPECT_TRUE(p->RenderMeshes(none, Matrix2x4(), &c, 0));
    EXPECT_TRUE(c.IsEmptyMesh());

    // More than 65535 vertices: one warning, and the empty mesh.
    auto* log = new RecordingLog;
    Log::SetGlobalLog(log);
    FixedGenerator big;
    for (int m = 0; m < 2; ++m) {
        big.Meshes.emplace_back(35001, TessVertex());
        big.Info.push_back(TessMesh());
    }
    RecordingOutput d;
    EXPECT_TRUE(p->RenderMeshes(big, Matrix2x4(), &d, 0));
    EXPECT_TRUE(d.IsEmptyMesh());
    ASSERT_EQ(log->Messages.size(), 1u);
    EXPECT_EQ(log->Messages[0].first, LogMessageId::Log_Warning);
    EXPECT_EQ(log->Messages[0].second,
              "Render_ShapeMeshProvider: More than 65535 vertices, the shape cannot be displayed");
    Log::SetGlobalLog(nullptr);
    log->Release();

    // An output that refuses to begin: false, nothing written.
    RecordingOutput refusing;
    refusing.Refuse = true;
    EXPECT_FALSE(p->BuildFillLayer(*Ws, Tol, 0, Matrix2x4(), &refusing, 0));
    EXPECT_EQ(refusing.Ends, 0);
    EXPECT_FALSE(ShapeMeshProvider::WriteEmptyMesh(&refusing));
}

TEST_F(ShapeMeshProviderTest, BoundsAndHitTestsOfTheProvider)
{
    auto s = NewShape(1, 0, 1);
    Polygon(*s, 1, 0, 0, Square(0, 0, 10, 10));
    s->StartPath(0, 0, 1);
    s->MoveTo(20, 0);
    s->LineTo(30, 0);
    auto p = Provider(s.Get());
    RectF r;
    p->GetShapeBounds(&r);
    EXPECT_FLOAT_EQ(r.x1, 0);
    EXPECT_FLOAT_EQ(r.y1, -0.5f); // the stroke's half width
    EXPECT_FLOAT_EQ(r.x2, 30.5f);
    EXPECT_FLOAT_EQ(r.y2, 10);
    p->GetMatrixBounds(&r, Matrix2x4::Translation(5, 0));
    EXPECT_EQ(r.x1, 5);
    PathKit kit(GlobalHeap);
    EXPECT_TRUE(p->HitTestPoint(Matrix2x4(), 5, 5, 0, &kit, Tol));
    EXPECT_TRUE(p->HitTestPoint(Matrix2x4(), 25, 0.4f, 0, &kit, Tol));
    EXPECT_FALSE(p->HitTestPoint(Matrix2x4(), 25, 0.4f, 0, nullptr, Tol));
    EXPECT_FALSE(p->HitTestPoint(Matrix2x4(), 15, 5, 0, &kit, Tol));
}

TEST_F(ShapeMeshProviderTest, StrokeGeneratorsAndWidths)
{
    struct Case {
        const char* Name;
        float Width;
        uint32_t Color;
        bool Complex;
        uint32_t Flags, GenFlags;
        StrokeLayerPlan::Generator Gen;
        float U, W;
    } cases[] = {
        {"half-transparent width 1", 1, 0x80FF0000, false, 0, 1, StrokeLayerPlan::Gen_Hairliner, 1, 0.25f},
        {"opaque solid width 2", 2, 0xFFFF0000, false, 0, 1, StrokeLayerPlan::Gen_StrokerAA, 2, 0.25f},
        {"gradient width 2", 2, 0xFFFF0000, true, 0, 1, StrokeLayerPlan::Gen_Stroker, 2, 0.25f},
        {"hinted width 2", 2, 0xFFFF0000, false, 1, 1, StrokeLayerPlan::Gen_StrokerAA, 2, 0},
        {"hinted width 3", 3, 0xFFFF0000, false, 1, 1, StrokeLayerPlan::Gen_StrokerAA, 3, 0.5f},
        {"hinted width 1", 1, 0xFFFF0000, false, 1, 1, StrokeLayerPlan::Gen_StrokerAA, 1, 0.5f},
        // Without anti-aliasing the width rounds down and gains one; nothing is a hairline.
        {"no anti-aliasing", 1.5f, 0x80FF0000, false, 0, 0, StrokeLayerPlan::Gen_Stroker, 2, 0.25f},
        {"mask", 2.5f, 0xFFFF0000, false, 0, 3, StrokeLayerPlan::Gen_Stroker, 3, 0.25f},
    };
    for (const Case& c : cases) {
        StrokeStyle st;
        st.Width = c.Width;
        st.Color = c.Color;
        st.Flags = c.Flags;
        if (c.Complex) st.pFill = Ptr<ComplexFill>::Adopt(new ComplexFill);
        const StrokeLayerPlan plan = ShapeMeshProvider::PlanStrokeLayer(st, Matrix2x4(), c.GenFlags);
        EXPECT_EQ(plan.Gen, c.Gen) << c.Name;
        EXPECT_NEAR(plan.U, c.U, 1e-5f) << c.Name;
        EXPECT_EQ(plan.W, c.W) << c.Name;
    }

    // Scale modes: normal, horizontal, vertical and none (the style's own factor).
    StrokeStyle st;
    st.Width = 2;
    st.WidthFactor = 7;
    const Matrix2x4 view = Matrix2x4::Scaling(3, 5);
    const std::pair<uint32_t, float> modes[] = {{0, 2 * std::sqrt(17.0f)}, {2, 6}, {4, 10}, {6, 14}};
    for (auto [mode, u] : modes) {
        st.Flags = mode;
        EXPECT_NEAR(ShapeMeshProvider::PlanStrokeLayer(st, view, 1).U, u, 1e-4f) << mode;
    }
    // Hinting snaps the translation to the nearest whole unit.
    st.Flags = 1;
    const StrokeLayerPlan snapped = ShapeMeshProvider::PlanStrokeLayer(st, Matrix2x4::Translation(2.4f, -2.6f), 1);
    EXPECT_EQ(snapped.View.Tx(), 2);
    EXPECT_EQ(snapped.View.Ty(), -3);
}

TEST_F(ShapeMeshProviderTest, StrokeLayersDrawWithTheirColour)
{
    // Three strokes along the same L, one per generator; each layer's mesh covers its centre line.
    auto s = NewShape(0, 0, 0);
    const uint32_t colors[] = {0x80FF0000, 0xFF00FF00, 0xFF0000FF};
    const float widths[] = {1, 4, 4};
    for (int i = 0; i < 3; ++i) {
        StrokeStyle st;
        st.Width = widths[i];
        st.Color = colors[i];
        if (i == 2) st.pFill = Ptr<ComplexFill>::Adopt(new ComplexFill);
        s->AddStrokeStyle(st);
    }
    for (uint32_t i = 1; i <= 3; ++i) {
        s->StartPath(0, 0, i);
        s->MoveTo(0, 0);
        s->LineTo(100, 0);
        s->LineTo(100, 100);
        s->EndPath();
    }
    auto p = Provider(s.Get());
    ASSERT_EQ(p->LayerCount(), 3u);
    for (uint32_t layer = 0; layer < 3; ++layer) {
        RecordingOutput out;
        ASSERT_TRUE(p->BuildLayer(*Ws, Tol, layer, Matrix2x4(), &out, ShapeMeshProvider::MeshGen_EdgeAA));
        ASSERT_FALSE(out.IsEmptyMesh()) << layer;
        for (const auto& vs : out.Vertices)
            for (const ShapeVertex& v : vs) EXPECT_EQ(v.Color, colors[layer]) << layer;
        for (const auto& f : out.Fills) EXPECT_EQ(f.FillIndex0, 0u);
        EXPECT_TRUE(RecordedCovers(out, 50, 0)) << layer;
        EXPECT_TRUE(RecordedCovers(out, 100, 50)) << layer;
        EXPECT_FALSE(RecordedCovers(out, 50, 50)) << layer;
        // The core band and its soft fringes: wider than the stroke, narrower than one more unit.
        if (layer > 0) {
            EXPECT_GT(RecordedArea(out), 4 * 200) << layer;
            EXPECT_LT(RecordedArea(out), 5 * 200 + 40) << layer;
        }
    }
}

TEST_F(ShapeMeshProviderTest, MorphLayersAtTheirRatio)
{
    auto a = NewShape(0), b = NewShape(0);
    a->AddFillStyle({0xFF000000, {}});
    b->AddFillStyle({0xFFFFFFFF, {}});
    Polygon(*a, 1, 0, 0, Square(0, 0, 10, 10));
    a->EndShape();
    Polygon(*b, 1, 0, 0, Square(100, 0, 110, 10));
    b->EndShape();
    auto p = Ptr<ShapeMeshProvider>::Adopt(new ShapeMeshProvider(a.Get(), b.Get()));
    ASSERT_TRUE(p->GetMorphData());
    ASSERT_EQ(p->LayerCount(), 1u);
    RectF r;
    p->GetShapeBounds(&r);
    EXPECT_EQ(r, (RectF{0, 0, 110, 10}));

    const struct {
        float Ratio, X;
        uint32_t Color;
    } cases[] = {{0, 5, 0xFF000000}, {0.5f, 55, 0xFF808080}, {1, 105, 0xFFFFFFFF}};
    PathKit kit(GlobalHeap);
    for (const auto& c : cases) {
        RecordingOutput out;
        ASSERT_TRUE(p->BuildLayer(*Ws, Tol, 0, Matrix2x4(), &out, 0, c.Ratio));
        EXPECT_TRUE(RecordedCovers(out, c.X, 5)) << c.Ratio;
        EXPECT_FALSE(RecordedCovers(out, c.X + 20, 5)) << c.Ratio;
        EXPECT_NEAR(RecordedArea(out), 100, 1) << c.Ratio;
        for (const ShapeVertex& v : out.Vertices[0]) EXPECT_EQ(v.Color, c.Color) << c.Ratio;
        EXPECT_TRUE(p->HitTestPoint(Matrix2x4(), c.X, 5, c.Ratio, &kit, Tol)) << c.Ratio;
        RectF at;
        p->GetPreciseBounds(&at, Matrix2x4(), c.Ratio, &kit, Tol);
        EXPECT_NEAR(at.x1, c.X - 5, 1e-3f) << c.Ratio;
        EXPECT_NEAR(at.x2, c.X + 5, 1e-3f) << c.Ratio;
        EXPECT_FALSE(p->HitTestPoint(Matrix2x4(), c.X + 20, 5, c.Ratio, &kit, Tol)) << c.Ratio;
    }
}

TEST_F(ShapeMeshProviderTest, FillDataAndKeyKindsOfLayers)
{
    auto s = NewShape(1);
    StrokeStyle plain, hinted, unscaled;
    plain.Width = hinted.Width = unscaled.Width = 2;
    hinted.Flags = StrokeStyle::Flag_PixelHinting;
    unscaled.Flags = 6;
    s->AddStrokeStyle(plain);
    s->AddStrokeStyle(hinted);
    s->AddStrokeStyle(unscaled);
    Polygon(*s, 1, 0, 1, Square(0, 0, 10, 10));
    Polygon(*s, 0, 0, 2, Square(0, 0, 10, 10));
    Polygon(*s, 0, 0, 3, Square(0, 0, 10, 10));
    auto p = Provider(s.Get());
    ASSERT_EQ(p->LayerCount(), 4u);

    struct Case {
        uint32_t Layer, MeshGenFlags, Kind, Type;
    } fills[] = {{0, 0, FillData::Kind_VertexColor, 4}, {0, 1, FillData::Kind_VertexColor, 4},
                 {0, 2, FillData::Kind_Mask, 1}, {1, 0, FillData::Kind_VertexColor, 4}};
    for (const Case& c : fills) {
        FillData d;
        p->LayerFillData(&d, c.Layer, 0, c.MeshGenFlags);
        EXPECT_EQ(d.FillKind, c.Kind) << c.Layer << " " << c.MeshGenFlags;
        EXPECT_EQ(d.FillType, c.Type);
        EXPECT_EQ(d.FillMode, 0u);
        EXPECT_EQ(d.pFormat, &ShapeVertexFormat);
    }
    const uint32_t kinds[] = {MeshKey_Fill, MeshKey_Stroke | MeshKey_UniformStroke,
                              MeshKey_StrokeHinted | MeshKey_UniformStroke, MeshKey_Stroke};
    for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(p->LayerKeyFlags(i), kinds[i]) << i;

    // A mesh that belongs to no renderer has no workspace to be built with.
    Mesh* orphan = new Mesh(nullptr, p.Get(), Matrix2x4(), 0, 0, 0);
    RecordingOutput out;
    EXPECT_FALSE(p->BuildLayerMesh(orphan, &out, 0));
    orphan->Release();
}

TEST_F(ShapeMeshProviderTest, ProviderOverItsOwnFloatShape)
{
    auto p = Ptr<ShapeDataFloatMP>::Adopt(new ShapeDataFloatMP);
    ASSERT_TRUE(p && p->GetShapeData());
    EXPECT_EQ(p->LayerCount(), 0u);
    ShapeDataFloat& s = *p->GetShapeData();
    s.AddFillStyle({0xFF00FF00, {}});
    s.StartPath(0, 1, 0);
    s.MoveTo(0, 0);
    s.LineTo(40, 0);
    s.LineTo(40, 20);
    s.LineTo(0, 0);
    p->Finish();
    EXPECT_EQ(s.GetWriterState(), ShapeDataFloat::State_Ended);
    ASSERT_EQ(p->LayerCount(), 1u);
    RectF r;
    p->GetShapeBounds(&r);
    EXPECT_EQ(r, (RectF{0, 0, 40, 20}));
    EXPECT_TRUE(p->HitTestPoint(Matrix2x4(), 30, 5, 0, nullptr, Tol));
}

} // namespace

// A posterised picture: a grid of cells, each of a fill style of its own, bordered by paths of
// a few points between the two cells they part. Far past one layer's vertex limit, it is cut by
// fill style into layers that each draw; together they cover every cell once, and the cut is
// logged.
TEST_F(ShapeMeshProviderTest, AShapeTooLargeForOneLayerDrawsInParts)
{
    constexpr int kCells = 60, kSide = 40, kSteps = 5;
    auto s = NewShape(kCells * kCells);
    const auto cell = [](int i, int j) { return i < 0 || j < 0 || i >= kCells || j >= kCells ? 0u : uint32_t(j * kCells + i + 1); };
    for (int j = 0; j <= kCells; ++j)
        for (int i = 0; i < kCells; ++i) {
            // Along y = j, heading right: the cell above on the left, the one below on the right.
            s->StartPath(cell(i, j - 1), cell(i, j), 0);
            s->MoveTo(float(i * kSide), float(j * kSide));
            for (int k = 1; k <= kSteps; ++k) s->LineTo(float(i * kSide + k * kSide / kSteps), float(j * kSide));
            s->EndPath();
        }
    for (int i = 0; i <= kCells; ++i)
        for (int j = 0; j < kCells; ++j) {
            // Along x = i, heading down: the cell to the right on the left.
            s->StartPath(cell(i, j), cell(i - 1, j), 0);
            s->MoveTo(float(i * kSide), float(j * kSide));
            for (int k = 1; k <= kSteps; ++k) s->LineTo(float(i * kSide), float(j * kSide + k * kSide / kSteps));
            s->EndPath();
        }
    auto* log = new RecordingLog;
    Log::SetGlobalLog(log);
    auto p = Provider(s.Get());
    Log::SetGlobalLog(nullptr);
    ASSERT_GE(p->LayerCount(), 2u);
    ASSERT_EQ(log->Messages.size(), 1u);
    EXPECT_EQ(log->Messages[0].second, "Render_ShapeMeshProvider: A shape of 36600 edges and 3600 fill styles is too "
                                       "large for one layer; it is drawn in " +
                                           std::to_string(p->LayerCount()) + " layers");
    log->Release();

    double area = 0;
    std::vector<int> covered(kCells * kCells, 0);
    for (uint32_t layer = 0; layer < p->LayerCount(); ++layer) {
        RecordingOutput out;
        ASSERT_TRUE(p->BuildFillLayer(*Ws, Tol, layer, Matrix2x4(), &out, ShapeMeshProvider::MeshGen_EdgeAA)) << layer;
        ASSERT_FALSE(out.IsEmptyMesh()) << layer;
        EXPECT_LT(VertexTotal(out), uint64_t(ShapeMeshProvider::kMaxLayerVertices)) << layer;
        EXPECT_FALSE(HasFringe(out)) << "parts meet without a seam";
        area += RecordedArea(out);
        for (int j = 0; j < kCells; j += 7)
            for (int i = 0; i < kCells; i += 7)
                covered[j * kCells + i] += RecordedCovers(out, i * kSide + kSide / 2.0f, j * kSide + kSide / 3.0f) ? 1 : 0;
    }
    const double whole = double(kCells * kSide) * (kCells * kSide);
    EXPECT_NEAR(area, whole, whole * 1e-4);
    for (int j = 0; j < kCells; j += 7)
        for (int i = 0; i < kCells; i += 7) EXPECT_EQ(covered[j * kCells + i], 1) << i << "," << j;
}


namespace {

// Every sample of a cols x rows grid from (x0, y0), sub x sub samples a pixel, that a recorded
// triangle covers, triangle by triangle as drawn: visit(sample, alpha, colour) with the alpha
// code of each vertex times its colour's alpha, and its colour (0-1 a channel), interpolated
// over the triangle.
template <typename Visit>
void VisitRecorded(const RecordingOutput& out, double x0, double y0, int cols, int rows, int sub, Visit visit)
{
    for (size_t f = 0; f < out.Fills.size(); ++f)
        for (size_t t = 0; t + 2 < out.Indices[f].size(); t += 3) {
            double p[3][2], a[3], rgb[3][3];
            for (int k = 0; k < 3; ++k) {
                const ShapeVertex& v = out.Vertices[f][out.Indices[f][t + k]];
                float x, y;
                out.Matrix.TransformPoint(v.x, v.y, &x, &y);
                p[k][0] = (x - x0) * sub - 0.5;
                p[k][1] = (y - y0) * sub - 0.5;
                a[k] = v.Factors[0] / 255.0 * (v.Color >> 24) / 255.0;
                for (int c = 0; c < 3; ++c) rgb[k][c] = ((v.Color >> (16 - 8 * c)) & 255) / 255.0;
            }
            const double d = (p[1][0] - p[0][0]) * (p[2][1] - p[0][1]) - (p[1][1] - p[0][1]) * (p[2][0] - p[0][0]);
            if (d == 0) continue;
            const int i0 = std::max(0, int(std::floor(std::min({p[0][0], p[1][0], p[2][0]}))));
            const int i1 = std::min(cols - 1, int(std::ceil(std::max({p[0][0], p[1][0], p[2][0]}))));
            const int j0 = std::max(0, int(std::floor(std::min({p[0][1], p[1][1], p[2][1]}))));
            const int j1 = std::min(rows - 1, int(std::ceil(std::max({p[0][1], p[1][1], p[2][1]}))));
            for (int j = j0; j <= j1; ++j)
                for (int i = i0; i <= i1; ++i) {
                    // Nudged off the lattice so a sample on a shared side falls in one triangle.
                    const double x = i + 1e-7, y = j + 2e-7;
                    double b[3];
                    for (int k = 0; k < 3; ++k) {
                        const double* q = p[(k + 1) % 3];
                        const double* r = p[(k + 2) % 3];
                        b[k] = ((r[0] - q[0]) * (y - q[1]) - (r[1] - q[1]) * (x - q[0])) / d;
                    }
                    if (b[0] < 0 || b[1] < 0 || b[2] < 0) continue;
                    double colour[3];
                    for (int c = 0; c < 3; ++c) colour[c] = b[0] * rgb[0][c] + b[1] * rgb[1][c] + b[2] * rgb[2][c];
                    visit(size_t(j) * cols + i, b[0] * a[0] + b[1] * a[1] + b[2] * a[2], colour);
                }
        }
}

// The opacity a recorded layer lays on each pixel of a w x h grid from (x0, y0), triangles laid
// over each other, sampled sub x sub times a pixel (sub 1: at the pixel centres, as drawn).
std::vector<double> RecordedInk(const RecordingOutput& out, double x0, double y0, int w, int h, int sub)
{
    const int cols = w * sub, rows = h * sub;
    std::vector<double> cover(size_t(cols) * rows, 0.0);
    VisitRecorded(out, x0, y0, cols, rows, sub, [&](size_t k, double alpha, const double*) {
        cover[k] = 1 - (1 - cover[k]) * (1 - alpha);
    });
    std::vector<double> pixels(size_t(w) * h, 0.0);
    for (int j = 0; j < rows; ++j)
        for (int i = 0; i < cols; ++i) pixels[size_t(j / sub) * w + i / sub] += cover[size_t(j) * cols + i] / (sub * sub);
    return pixels;
}

// The share of each pixel that lies inside a shape, sampled sub x sub times a pixel (off the
// pixel fractions that outlines in tests fall on).
template <typename Inside> std::vector<double> ExactCover(Inside inside, double x0, double y0, int w, int h, int sub)
{
    std::vector<double> pixels(size_t(w) * h, 0.0);
    for (int j = 0; j < h * sub; ++j)
        for (int i = 0; i < w * sub; ++i)
            if (inside(x0 + (i + 0.4371) / sub, y0 + (j + 0.5629) / sub))
                pixels[size_t(j / sub) * w + i / sub] += 1.0 / (sub * sub);
    return pixels;
}

} // namespace

TEST_F(ShapeMeshProviderTest, StrokesAtAnyAngleDrawTheirOwnArea)
{
    // Strokes that are not opaque solid colours (a half-transparent colour, a gradient) are
    // outlined and filled by the tessellator with a fringe round the outline; opaque ones are
    // drawn by the soft-edged stroker. A segment at any angle, with any cap, draws the area of its
    // stroke, and no pixel is far from its share, its ends too.
    enum Cap { Round, None, Square };
    struct Case {
        float Width, Angle; // degrees
        Cap Ends;
    };
    std::vector<Case> cases;
    for (float width : {1.5f, 3.0f, 8.0f})
        for (float angle : {0.0f, 37.0f, 90.0f, 118.0f})
            for (Cap cap : {Round, None, Square}) cases.push_back({width, angle, cap});
    constexpr int kGrid = 48;
    enum Paint { HalfTransparent, Gradient, Opaque };
    for (const Paint paint : {HalfTransparent, Gradient, Opaque})
        for (const Case& c : cases) {
            const bool gradient = paint == Gradient;
            SCOPED_TRACE(testing::Message() << (gradient ? "gradient" : paint == Opaque ? "opaque" : "half-transparent")
                                            << " width " << c.Width << " at " << c.Angle << " degrees, cap "
                                            << int(c.Ends));
            const double a = c.Angle * 3.14159265358979 / 180, dx = std::cos(a), dy = std::sin(a), len = 24;
            const Pt from{float(24 - dx * len / 2), float(24 - dy * len / 2)};
            const Pt to{float(24 + dx * len / 2), float(24 + dy * len / 2)};
            StrokeStyle st;
            st.Width = c.Width;
            st.Color = paint == HalfTransparent ? 0x80000000 : 0xFF000000;
            if (gradient) st.pFill = Ptr<ComplexFill>::Adopt(new ComplexFill);
            const uint32_t capBits[] = {0, 0x140, 0x280};
            st.Flags = capBits[c.Ends];
            RecordingOutput out;
            BuildSegment(st, from, to, &out);
            if (HasFatalFailure()) return;
            // Unhinted strokes are drawn a quarter pixel down and right.
            const double h = c.Width / 2, x0 = from.x + 0.25, y0 = from.y + 0.25;
            const auto inside = [&](double x, double y) {
                const double t = (x - x0) * dx + (y - y0) * dy, n = (x - x0) * dy - (y - y0) * dx;
                const double reach = c.Ends == Square ? h : 0;
                if (std::fabs(n) <= h && t >= -reach && t <= len + reach) return true;
                return c.Ends == Round && (std::hypot(x - x0, y - y0) <= h || std::hypot(t - len, n) <= h);
            };
            const auto exact = ExactCover(inside, 0, 0, kGrid, kGrid, 6);
            const auto fine = RecordedInk(out, 0, 0, kGrid, kGrid, 6);
            const auto drawn = RecordedInk(out, 0, 0, kGrid, kGrid, 1);
            const double alpha = (st.Color >> 24) / 255.0;
            double area = 0, ink = 0, worst = 0;
            for (size_t i = 0; i < exact.size(); ++i) {
                area += exact[i];
                ink += fine[i] / alpha;
                worst = std::max(worst, std::fabs(drawn[i] / alpha - exact[i]));
            }
            EXPECT_NEAR(ink, area, 0.04 * area);
            EXPECT_LT(worst, 0.35);
        }
}

TEST_F(ShapeMeshProviderTest, HairlineEndsCoverWhatTheirCapCovers)
{
    // A hairline that is not opaque is drawn by the hairline drawer, a pixel wide. Its ends cover
    // what its cap covers: nothing past the end point, half the width past it, or the half disc;
    // the two ends of one line may differ. At any angle the pixels round each end hold their
    // share, one by one and all together.
    enum Cap { Round, None, Square };
    struct Case {
        float Angle; // degrees
        Cap Start, End;
    };
    std::vector<Case> cases;
    for (float angle : {0.0f, 21.0f, 45.0f, 90.0f, 157.0f})
        for (Cap cap : {Round, None, Square}) cases.push_back({angle, cap, cap});
    cases.push_back({33.0f, None, Square});
    cases.push_back({0.0f, Square, Round});
    constexpr int kGrid = 32;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Angle << " degrees, caps " << int(c.Start) << " " << int(c.End));
        const double a = c.Angle * 3.14159265358979 / 180, dx = std::cos(a), dy = std::sin(a), len = 12;
        const Pt from{float(16.1 - dx * len / 2), float(16.3 - dy * len / 2)};
        const Pt to{float(16.1 + dx * len / 2), float(16.3 + dy * len / 2)};
        StrokeStyle st;
        st.Width = 1;
        st.Color = 0x80000000;
        st.Flags = uint32_t(c.Start == None ? 0x40 : c.Start == Square ? 0x80 : 0) |
                   uint32_t(c.End == None ? 0x100 : c.End == Square ? 0x200 : 0);
        ASSERT_EQ(ShapeMeshProvider::PlanStrokeLayer(st, Matrix2x4(), ShapeMeshProvider::MeshGen_EdgeAA, false).Gen,
                  StrokeLayerPlan::Gen_Hairliner);
        RecordingOutput out;
        BuildSegment(st, from, to, &out);
        if (HasFatalFailure()) return;
        // Unhinted strokes are drawn a quarter pixel down and right.
        const double h = 0.5, x0 = from.x + 0.25, y0 = from.y + 0.25;
        const auto reach = [&](Cap cap) { return cap == Square ? h : 0; };
        const auto inside = [&](double x, double y) {
            const double t = (x - x0) * dx + (y - y0) * dy, n = (x - x0) * dy - (y - y0) * dx;
            if (std::fabs(n) <= h && t >= -reach(c.Start) && t <= len + reach(c.End)) return true;
            return (c.Start == Round && std::hypot(x - x0, y - y0) <= h) ||
                   (c.End == Round && std::hypot(t - len, n) <= h);
        };
        const auto exact = ExactCover(inside, 0, 0, kGrid, kGrid, 16);
        const auto drawn = RecordedInk(out, 0, 0, kGrid, kGrid, 1);
        const double alpha = (st.Color >> 24) / 255.0;
        for (const double t : {0.0, len}) {
            // The pixels within two of the end point, and what they hold in all.
            const double ex = x0 + dx * t, ey = y0 + dy * t;
            double area = 0, ink = 0, worst = 0;
            for (int j = 0; j < kGrid; ++j)
                for (int i = 0; i < kGrid; ++i) {
                    if (std::hypot(i + 0.5 - ex, j + 0.5 - ey) > 2) continue;
                    const size_t k = size_t(j) * kGrid + i;
                    area += exact[k];
                    ink += drawn[k] / alpha;
                    worst = std::max(worst, std::fabs(drawn[k] / alpha - exact[k]));
                }
            SCOPED_TRACE(t == 0 ? "start" : "end");
            EXPECT_NEAR(ink, area, 0.15);
            EXPECT_LT(worst, 0.1);
        }
    }
}

TEST_F(ShapeMeshProviderTest, FlatEndsOfOpaqueStrokesCoverTheirShare)
{
    // An opaque stroke's flat end (no cap, or a square one) has two corners where the side's
    // smoothing meets the end's; a pixel there is covered by the product of the two shares. On a
    // stroke about a pixel wide the two corners make up the whole end. The pixels within two of
    // each end hold their share, one by one and all together.
    enum Cap { None, Square };
    struct Case {
        float Width, Angle; // degrees
        Cap Ends;
    };
    const Case cases[] = {{0.5f, 0, None},     {0.5f, 33, None}, {0.5f, 45, None}, {1, 0, Square}, {1, 45, Square},
                          {1.5f, 0, None},     {1.5f, 21, Square}, {3, 0, None},   {3, 45, Square}};
    constexpr int kGrid = 32;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "width " << c.Width << " at " << c.Angle << " degrees, cap " << int(c.Ends));
        const double a = c.Angle * 3.14159265358979 / 180, dx = std::cos(a), dy = std::sin(a), len = 12;
        const Pt from{float(16.1 - dx * len / 2), float(16.3 - dy * len / 2)};
        const Pt to{float(16.1 + dx * len / 2), float(16.3 + dy * len / 2)};
        StrokeStyle st;
        st.Width = c.Width;
        st.Color = 0xFF000000;
        st.Flags = c.Ends == None ? 0x140 : 0x280;
        RecordingOutput out;
        BuildSegment(st, from, to, &out);
        if (HasFatalFailure()) return;
        // Unhinted strokes are drawn a quarter pixel down and right; thinner than a pixel, a pixel wide.
        const double h = std::max(1.0f, c.Width) / 2, x0 = from.x + 0.25, y0 = from.y + 0.25;
        const double reach = c.Ends == Square ? h : 0;
        const auto inside = [&](double x, double y) {
            const double t = (x - x0) * dx + (y - y0) * dy, n = (x - x0) * dy - (y - y0) * dx;
            return std::fabs(n) <= h && t >= -reach && t <= len + reach;
        };
        const auto exact = ExactCover(inside, 0, 0, kGrid, kGrid, 16);
        const auto drawn = RecordedInk(out, 0, 0, kGrid, kGrid, 1);
        for (const double t : {0.0, len}) {
            const double ex = x0 + dx * t, ey = y0 + dy * t;
            double area = 0, ink = 0, worst = 0;
            for (int j = 0; j < kGrid; ++j)
                for (int i = 0; i < kGrid; ++i) {
                    if (std::hypot(i + 0.5 - ex, j + 0.5 - ey) > 2 + reach) continue;
                    const size_t k = size_t(j) * kGrid + i;
                    area += exact[k];
                    ink += drawn[k];
                    worst = std::max(worst, std::fabs(drawn[k] - exact[k]));
                }
            SCOPED_TRACE(t == 0 ? "start" : "end");
            EXPECT_NEAR(ink, area, 0.1 + 0.02 * area);
            EXPECT_LT(worst, 0.1);
        }
    }
}

TEST_F(ShapeMeshProviderTest, RoundCapsAndJoinsHoldTheirArcs)
{
    // A round cap or join drawn as chords between points on its circle cuts a segment off every
    // chord, which shows as a light pixel where a wide stroke's chord crosses it. Whatever paints
    // the stroke, the pixels round a cap and round the outside of a right-angled join hold their
    // share of the circle, as far as each way of drawing them gets. A segment from (8, 24) right
    // to (24, 24) then up to (24, 8).
    enum Paint { Opaque, HalfTransparent, Gradient };
    constexpr int kGrid = 48;
    for (const Paint paint : {Opaque, HalfTransparent, Gradient})
        for (const float width : {3.0f, 6.0f, 10.0f, 16.0f}) {
            SCOPED_TRACE(testing::Message() << (paint == Opaque ? "opaque" : paint == Gradient ? "gradient" : "half-transparent")
                                            << ", width " << width);
            auto s = NewShape(0);
            StrokeStyle st;
            st.Width = width;
            st.Color = paint == HalfTransparent ? 0x80000000 : 0xFF000000;
            if (paint == Gradient) st.pFill = Ptr<ComplexFill>::Adopt(new ComplexFill);
            s->AddStrokeStyle(st);
            s->StartPath(0, 0, 1);
            s->MoveTo(8.3f, 24.6f);
            s->LineTo(24.3f, 24.6f);
            s->LineTo(24.3f, 8.6f);
            s->EndPath();
            auto p = Provider(s.Get());
            RecordingOutput out;
            ASSERT_TRUE(p->BuildLayer(*Ws, Tol, 0, Matrix2x4(), &out, ShapeMeshProvider::MeshGen_EdgeAA));
            // Unhinted strokes are drawn a quarter pixel down and right.
            const double h = width / 2, ax = 8.55, ay = 24.85, bx = 24.55, by = 8.85;
            const auto inside = [&](double x, double y) {
                if (std::fabs(y - ay) <= h && x >= ax && x <= bx) return true;
                if (std::fabs(x - bx) <= h && y >= by && y <= ay) return true;
                return std::hypot(x - ax, y - ay) <= h || std::hypot(x - bx, y - ay) <= h || std::hypot(x - bx, y - by) <= h;
            };
            const auto exact = ExactCover(inside, 0, 0, kGrid, kGrid, 8);
            const auto drawn = RecordedInk(out, 0, 0, kGrid, kGrid, 1);
            const double alpha = (st.Color >> 24) / 255.0;
            double light = 0;
            for (int j = 0; j < kGrid; ++j)
                for (int i = 0; i < kGrid; ++i) {
                    // The arcs: left of the start, above the end, and outside the join.
                    const double x = i + 0.5, y = j + 0.5;
                    const bool arc = x < ax || y < by || (x > bx && y > ay);
                    if (arc) light = std::max(light, exact[size_t(j) * kGrid + i] - drawn[size_t(j) * kGrid + i] / alpha);
                }
            // Opaque strokes move their arc points out so that the chords hold the circle's area;
            // the outlined strokes keep theirs on the circle, and their chords draw lighter.
            EXPECT_LT(light, paint == Opaque ? 0.18 : 0.43);
        }
}

// Draws a coverage scene on an n x n grid on the CPU at the pixel centres on black, each triangle
// blended over what lies below, the strokes' layers over the fills', and gives the exact colours.
void ShapeMeshProviderTest::DrawScene(const CoverageReference::Scene& scene, int n, CoverageReference::Colours* got,
                                      CoverageReference::Colours* want)
{
    auto s = Ptr<ShapeDataFloat>::Adopt(new ShapeDataFloat);
    *want = CoverageReference::AddScene(*s, scene, 1, n);
    auto p = Provider(s.Get());
    got->assign(size_t(n) * n, {0, 0, 0});
    for (uint32_t layer = 0; layer < p->LayerCount(); ++layer) {
        RecordingOutput out;
        ASSERT_TRUE(p->BuildLayer(*Ws, Tol, layer, Matrix2x4(), &out, ShapeMeshProvider::MeshGen_EdgeAA));
        VisitRecorded(out, 0, 0, n, n, 1, [&](size_t k, double alpha, const double* colour) {
            for (int c = 0; c < 3; ++c) (*got)[k][c] = (*got)[k][c] * (1 - alpha) + colour[c] * alpha;
        });
    }
}

TEST_F(ShapeMeshProviderTest, StrokesCoverBothSidesOfTheirCorners)
{
    // Inside a right-angled turn both sides' edges cut the corner pixel: with the corner on the
    // pixel's centre it is three quarters covered, not the half either side alone gives; outside
    // it a quarter. Turning either way, so that either side of the stroke is the inside; opaque
    // strokes, half-transparent ones (whose own overlaps must not blend twice) and gradients.
    using namespace CoverageReference;
    constexpr int N = 32;
    enum Join { Round, Mitre, Bevel };
    enum Paint { Opaque, HalfTransparent, Gradient };
    for (const Paint paint : {Opaque, HalfTransparent, Gradient})
        for (const float width : {0.0f, 1.0f, 2.0f, 3.0f})
            for (const Join join : {Round, Mitre, Bevel})
                for (const bool right : {false, true}) {
                    SCOPED_TRACE(testing::Message()
                                 << (paint == Opaque ? "opaque" : paint == Gradient ? "gradient" : "half-transparent")
                                 << ", width " << width << (join == Round ? " round" : join == Mitre ? " mitred" : " bevelled")
                                 << ", turning " << (right ? "right" : "left"));
                    // Unhinted strokes are drawn a quarter pixel down and right: the inner corner
                    // lands on the centre of pixel (16, 9) or (16, 22).
                    const float h = std::max(1.0f, width) / 2, x = 16.25f + h, y = right ? 9.25f - h : 22.25f + h;
                    const float end = right ? y + 12 : y - 12;
                    Stroke stroke{{{4, y}, {x, y}, {x, end}}, width, join == Mitre, 0xFFFFFF};
                    stroke.Bevel = join == Bevel;
                    stroke.Alpha = paint == HalfTransparent ? 0x80 : 0xFF;
                    stroke.Gradient = paint == Gradient;
                    const Scene scene{"corner", {}, {stroke}};
                    Colours got, want;
                    ASSERT_NO_FATAL_FAILURE(DrawScene(scene, N, &got, &want));
                    // In shares of a pixel: a half-transparent stroke draws half its cover.
                    const double alpha = stroke.Alpha / 255.0;
                    double light = 0; // the most a pixel falls short of its share
                    for (size_t i = 0; i < got.size(); ++i) light = std::max(light, (want[i][0] - got[i][0]) / alpha);
                    // Outside the turn (a mitre, or a round join too small to round) the corner
                    // pixel holds the product of the two sides' shares, not one side's: the most
                    // a pixel near it draws over its share.
                    const float cx = x + h + 0.25f, cy = (right ? y - h : y + h) + 0.25f;
                    double heavy = 0;
                    for (int py = int(cy) - 2; py <= int(cy) + 2; ++py)
                        for (int px = int(cx) - 2; px <= int(cx) + 2; ++px)
                            heavy = std::max(heavy, (got[size_t(py) * N + px][0] - want[size_t(py) * N + px][0]) / alpha);
                    // A stroke's own triangles do not overlap: the pixel round the joint, inside
                    // the stroke, draws the stroke's alpha once.
                    const size_t joint = size_t(y + 0.25f) * N + size_t(x + 0.25f);
                    if (want[joint][0] > alpha - 1e-3) {
                        EXPECT_NEAR(got[joint][0], alpha, 0.01);
                    }
                    // Opaque strokes draw both sides' shares at their corners, a bevel's two
                    // corners too, with its ramp centred on the stroke's bevel; the strokes
                    // outlined and filled with a fringe keep one mitred ramp round each side of
                    // the join: a quarter light inside a right angle, a quarter heavy outside.
                    // Hairlines take both sides' shares inside, and outside split their corner
                    // as opaque strokes do, less what a mitre covers beyond a round join or a
                    // bevel.
                    const bool opaque = paint == Opaque, hairline = !opaque && width < 1.25f;
                    EXPECT_LT(light, opaque ? 0.06 : hairline ? 0.02 : 0.26);
                    const double heavyBound = opaque     ? (join == Bevel ? 0.02 : 0.1)
                                              : hairline ? 0.02
                                                         : (join == Mitre ? 0.26 : 0.37);
                    EXPECT_LT(heavy, heavyBound);
                    // A hairline's ends are no cap past the end of a mitred or bevelled line, or
                    // a round one's half disc: every pixel holds its share.
                    if (hairline) {
                        double off = 0;
                        for (size_t i = 0; i < got.size(); ++i) off = std::max(off, std::fabs(want[i][0] - got[i][0]) / alpha);
                        EXPECT_LT(off, 0.03);
                    }
                }
}

TEST_F(ShapeMeshProviderTest, RoundJoinsOfThinOpaqueStrokesCoverTheirShare)
{
    // A thin opaque stroke's round join that hardly turns is drawn as its mitre; turning
    // sharply, the mitre's tip reaches past the round join by more than the smoothing and drew
    // its pixels up to half a pixel too heavy. Rounded, the arc's points move out to hold its
    // area, and with few steps passed the rim at each point (a pixel there up to 0.19 too heavy
    // at 2.5 pixels wide). Turning nearly back, each side's inner fringe ran along the other's
    // outer one up to the joint and drew the pixels there up to 0.25 too heavy. The pixels
    // within four of the joint hold their share of the round join, turning by a little, a right
    // angle and nearly back.
    using namespace CoverageReference;
    constexpr int N = 40;
    struct Case {
        float Width, Turn; // degrees
        double MostOff;
    };
    const Case cases[] = {{1, 45, 0.06},     {1, 120, 0.06},    {1, 135, 0.09},   {1, 160, 0.08},
                          {1.5f, 90, 0.04},  {1.5f, 120, 0.05}, {1.5f, 135, 0.08}, {2, 30, 0.05},
                          {2, 90, 0.04},     {2.5f, 90, 0.1},   {2.5f, 135, 0.1}, {3, 90, 0.06},
                          {3, 135, 0.06},    {2, 170, 0.05},    {2, 175, 0.05},   {2.25f, 170, 0.09},
                          {2.5f, 170, 0.11}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "width " << c.Width << " turning " << c.Turn << " degrees");
        const float cx = 20.3f, cy = 20.2f;
        const double a = c.Turn * kPi / 180;
        const Stroke stroke{{{cx - 14, cy}, {cx, cy}, {float(cx + 14 * std::cos(a)), float(cy + 14 * std::sin(a))}},
                            c.Width, false, 0xFFFFFF};
        Colours got, want;
        ASSERT_NO_FATAL_FAILURE(DrawScene({"turn", {}, {stroke}}, N, &got, &want));
        double off = 0;
        for (int j = 0; j < N; ++j)
            for (int i = 0; i < N; ++i)
                if (std::hypot(i + 0.5 - cx - 0.25, j + 0.5 - cy - 0.25) <= 4)
                    off = std::max(off, std::fabs(got[size_t(j) * N + i][0] - want[size_t(j) * N + i][0]));
        EXPECT_LT(off, c.MostOff);
    }
}

TEST_F(ShapeMeshProviderTest, StrokesTurningNearlyBackDrawTheirSidesOnce)
{
    // Turning nearly back, the two sides of a stroke overlap from the joint out, and each side's
    // inner edge lies inside the other side, whose outer edge alone bounds the stroke there:
    // each inner fringe ran on to the joint along the other's outer fringe, and the two ramps
    // blended drew the pixels beside the joint up to 0.25 too heavy, whatever the join. The
    // pixels within four of the joint and behind it hold their share. A bevel there cuts across
    // both sides within half the smoothing of the joint, so the solid part ends behind it: held
    // at the joint, the pixels at the tip drew up to 0.45 too heavy. A bevel's tip holds its
    // share too, the stroke leaving at several angles, turning either way, its joint at several
    // places in its pixel.
    struct Case {
        Turn T;
        bool Tip; // every pixel within four of the joint, not only those behind it
    };
    std::vector<Case> cases;
    for (const Join join : {Join::Round, Join::Mitre, Join::Bevel})
        for (const float width : {2.0f, 2.25f, 2.5f})
            for (const float turn : {170.0f, 175.0f}) cases.push_back({{join, width, turn, 0, 0}, false});
    for (const float width : {2.0f, 2.25f, 2.5f})
        for (const float turn : {160.0f, 165.0f, 170.0f, 175.0f, -170.0f})
            for (const float direction : {0.0f, 37.0f, 90.0f, 200.0f})
                for (const float shift : {0.0f, 0.3f, 0.55f})
                    cases.push_back({{Join::Bevel, width, turn, direction, shift}, true});
    for (const Case& c : cases) {
        SCOPED_TRACE(Describe(c.T) + (c.Tip ? ", tip" : ""));
        DrawnTurn drawn;
        ASSERT_NO_FATAL_FAILURE(DrawTurn(c.T, "back", drawn));
        const auto [heavy, light] =
            drawn.Misses([&](double x, double y) { return (c.Tip || x <= -0.5) && std::hypot(x, y) <= 4; });
        // The tip's corners are split as a fill's are, within about a tenth.
        EXPECT_LT(heavy, c.Tip ? 0.1 : 0.05);
        if (c.Tip) {
            EXPECT_LT(light, 0.1);
        }
    }
}

TEST_F(ShapeMeshProviderTest, InsidesOfObtuseTurnsHoldTheirShare)
{
    // Turning by more than a right angle, the two sides' inner fringes overlap round the
    // outline's inner corner; blended there, two ramps multiplied give the pixel on that corner
    // three quarters, where the corner leaves uncovered only the gap between the sides: (pi -
    // turn) / 2 pi of it, an eighth at 135 degrees. The pixels inside the turn drew up to a sixth
    // too light, whatever the join. The pixels within four of the joint on the inside hold their
    // share, the stroke leaving at several angles, turning either way, its joint at several
    // places in its pixel.
    std::vector<Turn> cases;
    for (const Join join : {Join::Round, Join::Mitre, Join::Bevel})
        for (const float width : {2.0f, 2.25f, 2.5f})
            for (const float turn : {120.0f, 135.0f, 145.0f, 150.0f, -140.0f})
                for (const float direction : {0.0f, 37.0f, 200.0f})
                    for (const float shift : {0.0f, 0.3f, 0.55f}) cases.push_back({join, width, turn, direction, shift});
    for (const Turn& c : cases) {
        SCOPED_TRACE(Describe(c));
        DrawnTurn drawn;
        ASSERT_NO_FATAL_FAILURE(DrawTurn(c, "inside", drawn));
        // The inside of the turn lies towards where both sides head away from the joint.
        const double mx = std::cos(drawn.Out) - std::cos(drawn.In), my = std::sin(drawn.Out) - std::sin(drawn.In);
        const auto [heavy, light] =
            drawn.Misses([&](double x, double y) { return x * mx + y * my > 0 && std::hypot(x, y) <= 4; });
        EXPECT_LT(light, 0.1);
        EXPECT_LT(heavy, 0.1);
    }
}

TEST_F(ShapeMeshProviderTest, MitredTipsHoldTheirShare)
{
    // A mitre turning by 145-158 degrees reaches four to six half widths out to a point thinner
    // than the smoothing. Turning by more than 150 degrees its tip was one mitred ramp, stretched
    // along the tip to past four times the smoothing, and the pixels round the tip drew up to
    // 0.43 too heavy; cut by the limit just short of its tip, the solid part ended at its own
    // point while the ramp ran on to the cut, up to 0.15 too heavy. The pixels round the joint and
    // out past the tip hold their share, the mitre kept whole, just kept at its limit and just
    // cut by it, the stroke leaving at several angles, turning either way, its joint at several
    // places in its pixel.
    std::vector<Turn> cases;
    for (const float width : {2.0f, 2.25f, 2.5f})
        for (const float turn : {145.0f, 150.0f, 152.5f, 155.0f, 158.0f, -153.0f})
            for (const float direction : {0.0f, 37.0f, 200.0f})
                for (const float shift : {0.0f, 0.3f, 0.55f}) {
                    // The mitre reaches 1 / cos(turn / 2) half widths out.
                    const float reach = float(1 / std::cos(std::fabs(turn) * CoverageReference::kPi / 360));
                    for (const float limit : {8.0f, reach * 1.01f, reach * 0.97f})
                        cases.push_back({Join::Mitre, width, turn, direction, shift, limit});
                }
    for (const Turn& c : cases) {
        SCOPED_TRACE(Describe(c));
        DrawnTurn drawn;
        ASSERT_NO_FATAL_FAILURE(DrawTurn(c, "tip", drawn));
        const auto [heavy, light] = drawn.Misses([](double x, double y) { return std::hypot(x, y) <= 9; });
        EXPECT_LT(light, 0.1);
        EXPECT_LT(heavy, 0.1);
    }
}

// The cut mitres' table takes long (as long as the rest of the suite under the sanitizers): a
// case for each fraction of the reach, so that they run side by side.
class MitresCutWellBack : public ShapeMeshProviderTest, public ::testing::WithParamInterface<float> {};

TEST_P(MitresCutWellBack, HoldTheirShare)
{
    // A mitre cut by its limit well back from its tip is a bevel at the cut. Its solid part
    // stopped halfway between its own point and the solid mitre's limit, not half the ramp inside
    // the cut, and the cut's corners were one mitred ramp each: the pixels at the cut drew up to
    // 0.21 off. Cut at 0.7-0.8 of the reach, turning by 140-158 degrees, the solid point falls
    // short of the cut's ramp and the pixels at the cut drew up to 0.25 light; turning by 100-120
    // degrees the cut was drawn as a tip, up to 0.21 heavy at its corners. A cut narrower than a
    // pixel's diagonal loses a pixel's corners past both sides, which the ramps do not see: 0.13
    // heavy inside it at 155 degrees, 0.12 light outside its corners at 110. Cut at a fraction of
    // the mitre's reach, turning either way, at several angles and places in the pixel, 2-2.5
    // pixels wide.
    const float fraction = GetParam();
    for (const float width : {2.0f, 2.25f, 2.5f})
        for (const float turn : {100.0f, 110.0f, 120.0f, 140.0f, 145.0f, 150.0f, 155.0f, 158.0f})
            for (const float sign : {1.0f, -1.0f})
                for (const float direction : {0.0f, 37.0f, 200.0f})
                    for (const float shift : {0.0f, 0.3f, 0.55f}) {
                        // The mitre reaches 1 / cos(turn / 2) half widths out.
                        const float reach = float(1 / std::cos(turn * CoverageReference::kPi / 360));
                        const Turn c{Join::Mitre, width, sign * turn, direction, shift, reach * fraction};
                        SCOPED_TRACE(Describe(c));
                        DrawnTurn drawn;
                        ASSERT_NO_FATAL_FAILURE(DrawTurn(c, "cut", drawn));
                        const auto [heavy, light] =
                            drawn.Misses([](double x, double y) { return std::hypot(x, y) <= 9; });
                        EXPECT_LT(heavy, 0.1);
                        EXPECT_LT(light, 0.1);
                    }
}

INSTANTIATE_TEST_SUITE_P(OfTheReach, MitresCutWellBack, ::testing::Values(0.6f, 0.7f, 0.8f));

TEST_F(ShapeMeshProviderTest, SmoothedEdgesCoverTheirShareOfEachPixel)
{
    // The scenes the back end draws (its test of the same name), drawn here on the CPU at the
    // pixel centres on black, each triangle blended over what lies below, the strokes' layers
    // over the fills'.
    using namespace CoverageReference;
    constexpr int N = 64;
    for (const Scene& scene : Scenes()) {
        SCOPED_TRACE(scene.Name);
        Colours got, want;
        ASSERT_NO_FATAL_FAILURE(DrawScene(scene, N, &got, &want));
        const CoverageError e = Compare(got, want), bound = Bound(scene.Name);
        EXPECT_LE(e.Max, bound.Max);
        EXPECT_LE(e.Sum, bound.Sum);
    }
}

TEST_F(ShapeMeshProviderTest, StarsCoverTheirShare)
{
    // Plain stars of 5 to 40 points whose inner corners lie 0.3 to 0.9 of the way out: the sweep
    // cuts the fill at each inner corner's level, and the point a step along the corner's side
    // keeps its inset across that cut, so the side draws its share there. Where a cut passes
    // just short of a point's tip, the pixels the point wholly covers still draw opaque, sharp
    // points (6 points 0.3 out, 40 points 0.7 out: some 20 degrees) as well as blunt ones, and
    // so do those just beyond a sharp inner corner, between the fringes of its two sides (16
    // points 0.3 out: the gap some 32 degrees, a corner half a pixel above a pixel's centre). Many
    // thin points still draw heavy at their tips and where they leave the body. A cut a few
    // tenths of a pixel short of the tip of a point of some 15 to 25 degrees held the tip's mitre
    // to the point it leaves on the side: an opaque inset where the point is a tenth of a pixel
    // wide drew the tip up to 0.83 heavy (36 points 0.6 out) and the pixel beyond it 0.67 (22
    // points 0.6 out). A cut closer to a blunter tip than its mitre's foot left the point there
    // an inset past the mitre's line, and its side's fringe folded back over the tip (38 points
    // 0.9 out, some 72 degrees: 0.61 heavy).
    using namespace CoverageReference;
    constexpr int N = 64;
    struct Case {
        int Points;
        double Inner, MostOff, MostSum, MostLight; // MostLight: what a wholly covered pixel misses
    };
    const Case cases[] = {{5, 0.5, 0.085, 3.55, 0.01},  {8, 0.3, 0.28, 8.45, 0.01},  {8, 0.5, 0.2, 5.4, 0.01},
                          {12, 0.7, 0.24, 6.05, 0.01},  {16, 0.9, 0.23, 4.9, 0.01},  {24, 0.7, 0.42, 12.8, 0.03},
                          {24, 0.9, 0.38, 6.7, 0.01},   {28, 0.8, 0.53, 14.5, 0.1},  {32, 0.9, 0.24, 8.75, 0.08},
                          {40, 0.9, 0.66, 13.15, 0.11}, {6, 0.3, 0.255, 6.1, 0.07},  {24, 0.6, 0.26, 15.35, 0.045},
                          {40, 0.7, 0.25, 23.05, 0.04}, {16, 0.3, 0.41, 20.4, 0.02}, {36, 0.6, 0.415, 27.7, 0.03},
                          {22, 0.6, 0.265, 15.55, 0.01}, {25, 0.7, 0.365, 11.45, 0.01}, {35, 0.7, 0.42, 21.1, 0.01},
                          {38, 0.9, 0.33, 7.3, 0.01}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Points << " points, inner radius " << c.Inner);
        const Scene scene{"star", {{RegularStar(32.3, 31.6, 28.7, c.Inner, c.Points), 0xFFFFFF}}};
        Colours got, want;
        ASSERT_NO_FATAL_FAILURE(DrawScene(scene, N, &got, &want));
        const CoverageError e = Compare(got, want);
        EXPECT_LE(e.Max, c.MostOff);
        EXPECT_LE(e.Sum, c.MostSum);
        double light = 0;
        for (size_t i = 0; i < got.size(); ++i)
            if (want[i][0] > 1 - 1e-9) light = std::max(light, 1 - got[i][0]);
        EXPECT_LE(light, c.MostLight);
    }
}

TEST_F(ShapeMeshProviderTest, LargeStarsCoverTheirCores)
{
    // Stars some 200 pixels across, turned a little: the sweep leaves a point on an inner
    // corner's side a pixel from the corner, at another corner's level, and the way from the
    // corner's inset, walking across a diagonal, met that side again past the point, its line
    // through the corner itself. Taken as the far side of a feature of no width, it made the
    // corner's inset transparent, and the long triangles of the core fanned from it drew a dark
    // band across the star. Stars of 24 and 36 points 0.6 out, 110 to 175 pixels across: the
    // sweep leaves a point on a side a pixel short of a tip, where the point is a third of a
    // pixel wide, and the triangles fanned from its light inset spanned the star, so the point
    // drew light 3 to 80 pixels in (36 points, 147 across: 0.67), and the core as well. The same
    // fans from an inset joined to the point's middle line (24 points 0.45 out, 100 across: 0.33;
    // 40 points 0.6 out: 0.3 in the point, 0.26 in the core), and from placed insets two to four
    // pixels from a tip (16 points 0.45 out, 32 points 0.6 out, 100 across: 0.27, 0.2 in the
    // core). No wholly covered pixel draws light.
    using namespace CoverageReference;
    struct Case {
        int Points;
        double Inner, Turn, Across, MostOff, MostLight;
    };
    const Case cases[] = {{16, 0.45, 3.7, 197.2, 0.25, 0.01}, {20, 0.45, 11.3, 197.2, 0.21, 0.01},
                          {36, 0.6, 0, 147, 0.35, 0.04},      {36, 0.6, 0, 137, 0.62, 0.01},
                          {36, 0.6, 0, 160, 0.63, 0.03},      {36, 0.6, 0, 175, 0.41, 0.04},
                          {24, 0.6, 0, 112, 0.27, 0.03},      {24, 0.45, 11.3, 100, 0.33, 0.15},
                          {40, 0.6, 3.7, 175, 0.46, 0.08},    {40, 0.6, 3.7, 125, 0.37, 0.08},
                          {16, 0.45, 0, 100, 0.3, 0.01},      {32, 0.6, 11.3, 100, 0.3, 0.01},
                          {32, 0.6, 0, 100, 0.3, 0.01}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Points << " points, inner radius " << c.Inner << ", turned " << c.Turn
                                        << ", " << c.Across << " across");
        const double r = c.Across / 2, cx = r + 4.3, cy = r + 3.6;
        const int N = int(2 * r + 8);
        const Scene scene{"star", {{Turned(RegularStar(cx, cy, r, c.Inner, c.Points), cx, cy, 1, 1, c.Turn), 0xFFFFFF}}};
        Colours got, want;
        ASSERT_NO_FATAL_FAILURE(DrawScene(scene, N, &got, &want));
        EXPECT_LE(Compare(got, want).Max, c.MostOff);
        double light = 0;
        for (size_t i = 0; i < got.size(); ++i)
            if (want[i][0] > 1 - 1e-9) light = std::max(light, 1 - got[i][0]);
        EXPECT_LE(light, c.MostLight);
    }
}

TEST_F(ShapeMeshProviderTest, ConvexArcsCoverTheirShare)
{
    // Circles, ellipses and a rounded rectangle alone, flattened as curves are: ear clipping
    // cuts the band along an arc into slivers whose chords the arc's insets cross, and an inset
    // pulled back to short of its chord drew the arc's pixels heavy all round.
    using namespace CoverageReference;
    constexpr int N = 64;
    struct Case {
        const char* Name;
        std::vector<ShapePt> Outline;
        double MostOff, MostSum;
    };
    const Case cases[] = {{"circle of 96 sides", Circle(31.37, 32.81, 24.6, 96), 0.06, 2.85},
                          {"circle, radius 7", Ellipse(30.6, 31.1, 7, 7), 0.05, 0.85},
                          {"circle, radius 15", Ellipse(32.1, 31.8, 15, 15), 0.06, 1.65},
                          {"circle, radius 50", Ellipse(64.3, 64.6, 50, 50), 0.06, 1.45},
                          {"ellipse turned", Ellipse(31.8, 32.1, 22, 9, 35), 0.06, 2.2},
                          {"rounded rectangle", RoundedRect(6.4, 10.4, 56.6, 49.7, 8), 0.06, 1.75}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Colours got, want;
        ASSERT_NO_FATAL_FAILURE(DrawScene({"arc", {{c.Outline, 0xFFFFFF}}}, N, &got, &want));
        const CoverageError e = Compare(got, want);
        EXPECT_LE(e.Max, c.MostOff);
        EXPECT_LE(e.Sum, c.MostSum);
    }
}

TEST_F(ShapeMeshProviderTest, ThinBarsBetweenStemsCoverTheirShare)
{
    // The cross bar of a small H: a bar thinner than the smoothing between two inner corners.
    // Its pixels hold its thickness, not a solid line, and the stems' inner edges beside it
    // keep their share, the whole letter turned to several angles. Turned a little from level,
    // the sweep cuts the bar's ends off at the corners' levels, into pieces of their own.
    using namespace CoverageReference;
    constexpr int N = 24;
    auto check = [&](double turn, double bar, double mostOff, double mostSum) {
        SCOPED_TRACE(testing::Message() << "bar " << bar << " turned " << turn);
        const float y = 11.3f, b = float(y + bar), left = 4.2f, right = 19.6f, stem = 3.1f, top = 3.4f, foot = 20.6f;
        const std::vector<ShapePt> h = {{left, top},         {left + stem, top},  {left + stem, y},
                                        {right - stem, y},   {right - stem, top}, {right, top},
                                        {right, foot},       {right - stem, foot}, {right - stem, b},
                                        {left + stem, b},    {left + stem, foot}, {left, foot}};
        const Scene scene{"bar", {{Turned(h, 12, 12, 1, 1, turn), 0xFFFFFF}}};
        Colours got, want;
        ASSERT_NO_FATAL_FAILURE(DrawScene(scene, N, &got, &want));
        const CoverageError e = Compare(got, want);
        EXPECT_LE(e.Max, mostOff);
        EXPECT_LE(e.Sum, mostSum);
    };
    struct Case {
        double Turn, MostOff, MostSum;
    };
    const Case cases[] = {{0, 0.4, 1.6}, {10, 0.4, 1.8}, {30, 0.4, 3.3}, {90, 0.45, 5.5}};
    for (const Case& c : cases)
        for (const double bar : {0.2, 0.35, 0.5, 0.75, 1.0, 1.5}) check(c.Turn, bar, c.MostOff, c.MostSum);
    struct NearLevel {
        double Turn, Bar, MostOff, MostSum;
    };
    // Within the sweep's slack of level (half a degree, one), the sides keep their points a step
    // from the stems; the triangle across a side at a bar's end may lie a dozen places away.
    const NearLevel nearLevel[] = {{0.5, 0.2, 0.38, 1.65}, {0.5, 0.35, 0.24, 1.55}, {0.5, 0.5, 0.16, 1.5},
                                   {1, 0.2, 0.35, 1.6},    {1, 0.35, 0.24, 1.5},    {1, 0.5, 0.17, 1.45},
                                   {2, 0.2, 0.7, 5.05},    {2, 0.35, 0.25, 1.55},   {2, 0.5, 0.27, 2.15},
                                   {3, 0.2, 0.3, 1.75},    {3, 0.35, 0.66, 5.35},   {3, 0.5, 0.26, 1.75},
                                   {5, 0.2, 0.25, 1.9},    {5, 0.35, 0.25, 2.2},    {5, 0.5, 0.5, 4.0}};
    for (const NearLevel& c : nearLevel) check(c.Turn, c.Bar, c.MostOff, c.MostSum);
}

TEST_F(ShapeMeshProviderTest, SquareEndsOfThinBarsCoverTheirShare)
{
    // A serif's foot: a bar thinner than the smoothing that ends square, alone and under a stem
    // that rises from its middle (where ear clipping fans the foot's end from one corner). The
    // pixels round its ends hold the bar's share, not its whole thickness out past the end.
    using namespace CoverageReference;
    constexpr int N = 24;
    const float x0 = 4.4f, x1 = 17.3f, y = 15.1f, top = 3.2f;
    for (const bool foot : {false, true})
        for (const double bar : {0.2, 0.35, 0.56, 0.8}) {
            SCOPED_TRACE(testing::Message() << (foot ? "foot" : "free") << ", bar " << bar);
            const float b = float(y + bar);
            std::vector<ShapePt> pts = {{x0, y}, {x1, y}, {x1, b}, {x0, b}};
            if (foot) pts = {{x0, b}, {x0, y}, {9.6f, y}, {9.6f, top}, {11.7f, top}, {11.7f, y}, {x1, y}, {x1, b}};
            const Scene scene{"bar", {{pts, 0xFFFFFF}}};
            Colours got, want;
            ASSERT_NO_FATAL_FAILURE(DrawScene(scene, N, &got, &want));
            // Within a pixel of either end.
            double off = 0;
            for (const int end : {int(x0), int(x1)})
                for (int j = int(y) - 1; j <= int(y) + 1; ++j)
                    for (int i = end - 1; i <= end + 1; ++i) {
                        const size_t k = size_t(j) * N + i;
                        off = std::max(off, std::fabs(got[k][0] - want[k][0]));
                    }
            EXPECT_LE(off, 0.05);
        }
}

TEST_F(ShapeMeshProviderTest, SpikeBasesCoverTheirShare)
{
    // A spike no wider than a pixel where it leaves a square body, as a many-pointed star's
    // spikes leave its core, level, nearly level and turned: the pixels round its base hold the
    // body's and the spike's share, and the body's side beside it keeps its own.
    using namespace CoverageReference;
    constexpr int N = 32;
    const double cx = 7.4, cy = 11.6, w = 9;
    struct Case {
        double Turn, Base, MostOff, MostSum;
    };
    // Two corners whose smoothing crosses (a base under a pixel wide) share one inset, and a
    // spike thinner than the smoothing has a point on each side just short of where the body's
    // fringe ends. Turned a little off a right angle, the corners' far sides still draw light.
    const Case cases[] = {{0, 0.3, 0.03, 0.08},    {0, 0.5, 0.04, 0.11},    {0, 0.7, 0.06, 0.14},
                          {0, 1.0, 0.065, 0.14},   {0, 1.5, 0.025, 0.06},   {0.5, 0.3, 0.03, 0.08},
                          {0.5, 0.5, 0.04, 0.11},  {0.5, 0.7, 0.06, 0.13},  {0.5, 1.0, 0.07, 0.14},
                          {0.5, 1.5, 0.03, 0.07},  {5, 0.42, 0.04, 0.07},   {12, 0.42, 0.04, 0.08},
                          {19, 0.3, 0.11, 0.13},   {19, 0.5, 0.15, 0.2},    {19, 0.7, 0.2, 0.34},
                          {19, 1.0, 0.235, 0.34},  {19, 1.5, 0.14, 0.26},   {90, 0.3, 0.06, 0.12},
                          {168, 0.42, 0.025, 0.055}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "base " << c.Base << ", turned " << c.Turn);
        const Scene scene{"spike", {{SpikedBody(cx, cy, w, c.Base, 17, c.Turn), 0xFFFFFF}}};
        Colours got, want;
        ASSERT_NO_FATAL_FAILURE(DrawScene(scene, N, &got, &want));
        // Within a pixel and a half of the middle of the base.
        const ShapePt base = Turned({{float(cx + w / 2), float(cy)}}, cx, cy, 1, 1, c.Turn)[0];
        double off = 0, sum = 0;
        for (int j = 0; j < N; ++j)
            for (int i = 0; i < N; ++i) {
                if (std::hypot(i + 0.5 - base.x, j + 0.5 - base.y) > 1.5) continue;
                const size_t k = size_t(j) * N + i;
                const double d = std::fabs(got[k][0] - want[k][0]);
                off = std::max(off, d);
                sum += d;
            }
        EXPECT_LE(off, c.MostOff);
        EXPECT_LE(sum, c.MostSum);
    }
}

TEST_F(ShapeMeshProviderTest, InnerCornersCoverTheirShare)
{
    // A notch in a large fill, opening by 35 to 145 degrees towards several directions, its
    // corner at several places in its pixel: the pixels within 4 of the corner hold their share,
    // and those it wholly covers draw full. The two sides' mitred ramps met on the notch's
    // middle line, so the pixel on the corner drew half of what the notch leaves of it, and the
    // partly covered pixels round it drew light (60 degrees: 0.36, 90 degrees: 0.25; 55: 0.37,
    // 40: 0.21). One of 135 to 145 degrees drew its corner pixel half where 0.64 was its share
    // (0.146 light), and from 139 degrees on, its inset aaWidth in from one side only, the fill
    // reached over the other side's fringe (140 degrees: 0.136). Behind a notch sharper than 60
    // degrees the square's fan faded to the corner's alpha where the pixels are whole (0.054
    // light).
    using namespace CoverageReference;
    constexpr int N = 48;
    struct Case {
        double Angle, MostOff, MostMean; // MostMean: of the worst pixels of each direction and place
        double MostLight;                // what a wholly covered pixel misses
    };
    const Case cases[] = {{35, 0.065, 0.045, 0.02},  {40, 0.09, 0.045, 0.02},   {45, 0.055, 0.045, 0.02},
                          {55, 0.09, 0.045, 0.02},   {60, 0.09, 0.04, 0.05},    {70, 0.07, 0.045, 0.035},
                          {80, 0.065, 0.045, 0.015}, {90, 0.065, 0.035, 0.01},  {110, 0.07, 0.045, 0.01},
                          {135, 0.065, 0.045, 0.01}, {140, 0.065, 0.045, 0.01}, {145, 0.065, 0.045, 0.01}};
    const double directions[] = {0, 17, 45, 103, 200, 301};
    const ShapePt places[] = {{24.5f, 24.5f}, {24, 24}, {24.25f, 24.7f}, {24.83f, 24.12f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Angle << " degrees");
        double most = 0, mean = 0, dx = 0, dy = 0, drew = 0, share = 0, light = 0;
        for (const double direction : directions)
            for (const ShapePt& at : places) {
                const Scene scene{"notch", {{Notch(at.x, at.y, 20, c.Angle, direction), 0xFFFFFF}}};
                Colours got, want;
                ASSERT_NO_FATAL_FAILURE(DrawScene(scene, N, &got, &want));
                double off = 0;
                for (int j = 0; j < N; ++j)
                    for (int i = 0; i < N; ++i) {
                        if (std::hypot(i + 0.5 - at.x, j + 0.5 - at.y) > 4) continue;
                        const size_t k = size_t(j) * N + i;
                        const double d = std::fabs(got[k][0] - want[k][0]);
                        off = std::max(off, d);
                        if (want[k][0] > 1 - 1e-9) light = std::max(light, 1 - got[k][0]);
                        if (!(d > most)) continue;
                        most = d, dx = i + 0.5 - at.x, dy = j + 0.5 - at.y, drew = got[k][0], share = want[k][0];
                    }
                mean += off / double(std::size(directions) * std::size(places));
            }
        std::printf("notch of %g degrees: worst %.3f (drew %.3f of %.3f) at %+.2f, %+.2f from the corner; mean %.3f; "
                    "wholly covered pixels %.3f light\n",
                    c.Angle, most, drew, share, dx, dy, mean, light);
        EXPECT_LE(most, c.MostOff);
        EXPECT_LE(mean, c.MostMean);
        EXPECT_LE(light, c.MostLight);
    }
}

TEST_F(ShapeMeshProviderTest, ThinStrokesCoverTheirShareAcrossTheLine)
{
    // One-pixel lines are the commonest stroke. Across a line, away from its ends, every pixel
    // holds its share of the stroke (a pixel wide at least), and a width laid at many angles and
    // offsets from the pixel grid lays its width of ink: half-transparent ones through the
    // hairline drawer up to 1.25 pixels, opaque ones through the soft-edged stroker.
    constexpr int kGrid = 32;
    for (const bool opaque : {true, false})
        for (const float width : {0.5f, 0.75f, 1.0f, 1.1f, 1.2f, 1.25f, 1.3f}) {
            double area = 0, ink = 0;
            for (const float angle : {0.0f, 0.5f, 21.0f, 45.0f, 90.0f})
                for (const double offset : {0.0, 0.25, 0.5}) {
                    StrokeStyle st;
                    st.Width = width;
                    st.Color = opaque ? 0xFF000000 : 0x80000000;
                    SCOPED_TRACE(testing::Message()
                                 << (opaque ? "opaque" : "half-transparent") << " width " << width << " at " << angle
                                 << " degrees, " << offset << " off the pixel centres, drawer "
                                 << int(ShapeMeshProvider::PlanStrokeLayer(st, Matrix2x4(),
                                                                           ShapeMeshProvider::MeshGen_EdgeAA, false)
                                            .Gen));
                    // The centre line, once drawn a quarter pixel down and right, lies offset from
                    // a row (or column) of pixel centres.
                    const double a = angle * 3.14159265358979 / 180, dx = std::cos(a), dy = std::sin(a), len = 20;
                    const double cx = 16.5 + (angle >= 45 ? offset : 0), cy = 16.5 + (angle < 45 ? offset : 0);
                    const Pt from{float(cx - 0.25 - dx * len / 2), float(cy - 0.25 - dy * len / 2)};
                    const Pt to{float(cx - 0.25 + dx * len / 2), float(cy - 0.25 + dy * len / 2)};
                    RecordingOutput out;
                    BuildSegment(st, from, to, &out);
                    if (HasFatalFailure()) return;
                    const double h = std::max(1.0f, width) / 2, x0 = from.x + 0.25, y0 = from.y + 0.25;
                    const auto inside = [&](double x, double y) {
                        const double t = (x - x0) * dx + (y - y0) * dy, n = (x - x0) * dy - (y - y0) * dx;
                        return std::fabs(n) <= h && t >= 0 && t <= len;
                    };
                    const auto exact = ExactCover(inside, 0, 0, kGrid, kGrid, 24);
                    const auto drawn = RecordedInk(out, 0, 0, kGrid, kGrid, 1);
                    const auto fine = RecordedInk(out, 0, 0, kGrid, kGrid, 6);
                    const double alpha = (st.Color >> 24) / 255.0;
                    double worst = 0;
                    for (int j = 0; j < kGrid; ++j)
                        for (int i = 0; i < kGrid; ++i) {
                            const double t = (i + 0.5 - x0) * dx + (j + 0.5 - y0) * dy;
                            if (t < 4 || t > len - 4) continue;
                            const size_t k = size_t(j) * kGrid + i;
                            area += exact[k];
                            ink += fine[k] / alpha;
                            worst = std::max(worst, std::fabs(drawn[k] / alpha - exact[k]));
                        }
                    EXPECT_LT(worst, 0.11);
                }
            // Ink taken finely, not at the pixel centres (where a hairline's peaked fringe counts a
            // few percent more or less by where the line lies): every drawer lays the width.
            SCOPED_TRACE(testing::Message() << (opaque ? "opaque" : "half-transparent") << " width " << width);
            EXPECT_GT(ink / area, 0.985);
            EXPECT_LT(ink / area, 1.015);
        }
}
