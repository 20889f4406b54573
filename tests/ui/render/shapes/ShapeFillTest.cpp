#include "tests/ui/kernel/KernelTestSupport.h"
#include "tests/ui/render/core/HalTestSupport.h"
#include "tests/ui/render/shapes/ShapeBuilders.h"

#include "ui/render/core/Mesh.h"
#include "ui/render/core/PrimitiveFill.h"
#include "ui/render/core/Scale9GridData.h"
#include "ui/render/core/VertexOutput.h"
#include "ui/render/image/GradientData.h"
#include "ui/render/image/RawImage.h"
#include "ui/render/shapes/MeshKeyManager.h"
#include "ui/render/shapes/Scale9Grid.h"
#include "ui/render/shapes/ShapeMeshProvider.h"
#include "ui/render/shapes/TessellationWorkspace.h"

#include <cmath>
#include <memory>
#include <vector>

using namespace Vantorium;
using namespace Vantorium::Render;

namespace {

// Keeps a textured mesh as it is handed over.
class TexturedOutput final : public VertexOutput {
public:
    bool BeginOutput(const VertexOutputFill* fills, uint32_t fillCount, const Matrix2x4& vertexMatrix) override
    {
        Fills.assign(fills, fills + fillCount);
        Matrix = vertexMatrix;
        Vertices.assign(fillCount ? fills[0].VertexCount : 0, {});
        Indices.assign(fillCount ? fills[0].IndexCount : 0, 0);
        return true;
    }
    void EndOutput() override { ++Ends; }
    void SetVertices(uint32_t fill, uint32_t start, const void* vertices, uint32_t count) override
    {
        ASSERT_EQ(fill, 0u);
        ASSERT_EQ(Fills[0].pFormat, &ShapeTexturedVertexFormat);
        ASSERT_LE(start + count, Vertices.size());
        const auto* v = static_cast<const ShapeTexturedVertex*>(vertices);
        std::copy(v, v + count, Vertices.begin() + start);
    }
    void SetIndices(uint32_t fill, uint32_t start, const uint16_t* indices, uint32_t count) override
    {
        ASSERT_EQ(fill, 0u);
        ASSERT_LE(start + count, Indices.size());
        std::copy(indices, indices + count, Indices.begin() + start);
    }

    std::vector<VertexOutputFill> Fills;
    Matrix2x4 Matrix;
    std::vector<ShapeTexturedVertex> Vertices;
    std::vector<uint16_t> Indices;
    int Ends = 0;
};

Ptr<RawImage> NewImage(uint32_t w = 8, uint32_t h = 4)
{
    return Ptr<RawImage>::Adopt(RawImage::Create(Image_R8G8B8A8, 1, {w, h}, 0));
}

Ptr<ComplexFill> ImageFill(Image* image, const Matrix2x4& m = Matrix2x4::Scaling(20, 20), uint32_t mode = 3)
{
    auto fill = Ptr<ComplexFill>::Adopt(new ComplexFill);
    fill->pImage = image;
    fill->FillMatrix = m;
    fill->FillSetting = mode;
    return fill;
}

Ptr<GradientData> Gradient(uint32_t from, uint32_t to)
{
    auto g = Ptr<GradientData>::Adopt(new GradientData(GradientType_Linear, 2, false));
    g->Records[0].SetARGB(from);
    g->Records[1].Ratio = 255;
    g->Records[1].SetARGB(to);
    return g;
}

Ptr<ComplexFill> GradientFill(GradientData* g, const Matrix2x4& m = Matrix2x4())
{
    auto fill = Ptr<ComplexFill>::Adopt(new ComplexFill);
    fill->pGradient = g;
    fill->FillMatrix = m;
    return fill;
}

FillStyle FillOf(Ptr<ComplexFill> fill, uint32_t color = 0xFF102030)
{
    FillStyle f;
    f.Color = color;
    f.pFill = fill;
    return f;
}

Ptr<ShapeMeshProvider> Provide(ShapeDataFloat* s, ShapeDataFloat* end = nullptr)
{
    s->EndShape();
    if (end) end->EndShape();
    return Ptr<ShapeMeshProvider>::Adopt(new ShapeMeshProvider(s, end));
}

void ExpectMatrix(const Matrix2x4& m, const Matrix2x4& expected, const char* name)
{
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(m.M[r][c], expected.M[r][c], 1e-4f) << name << " [" << r << "][" << c << "]";
}

// The owner is scaled by 2; the grid is inset 10 units from 100 x 100 bounds. Corner areas keep
// their size once the owner's matrix applies: grid x 10 lands on 5, 90 on 85, 100 on 100.
Scale9GridData ScaledGrid()
{
    Scale9GridData d;
    d.Scale9Rect = {10, 10, 90, 90};
    d.OwnerBounds = {0, 0, 100, 100};
    d.OwnerMatrix = Matrix2x4::Scaling(2, 2);
    return d;
}

double TriangleArea(const ShapeTexturedVertex& a, const ShapeTexturedVertex& b, const ShapeTexturedVertex& c)
{
    return std::fabs(double(b.x - a.x) * (c.y - a.y) - double(c.x - a.x) * (b.y - a.y)) / 2;
}

using ShapeFillTest = KernelTest;

} // namespace

TEST_F(ShapeFillTest, ImageRectanglesAndNineImageGridsGetTheirKinds)
{
    Ptr<RawImage> image = NewImage(), other = NewImage();
    struct Case {
        const char* Name;
        void (*Build)(ShapeDataFloat&, Image*, Image*);
        std::vector<uint32_t> Kinds;
    } cases[] = {
        {"clamped image rectangle",
         [](ShapeDataFloat& s, Image* a, Image*) {
             s.AddFillStyle(FillOf(ImageFill(a)));
             Polygon(s, 1, 0, 0, Square(0, 0, 10, 10));
         },
         {1}},
        {"flipped picture stays on its axes",
         [](ShapeDataFloat& s, Image* a, Image*) {
             s.AddFillStyle(FillOf(ImageFill(a, Matrix2x4::Scaling(-20, 20))));
             Polygon(s, 0, 1, 0, Square(0, 0, 10, 10));
         },
         {1}},
        {"repeating image",
         [](ShapeDataFloat& s, Image* a, Image*) {
             s.AddFillStyle(FillOf(ImageFill(a, Matrix2x4::Scaling(20, 20), 2)));
             Polygon(s, 1, 0, 0, Square(0, 0, 10, 10));
         },
         {0}},
        {"rotated picture",
         [](ShapeDataFloat& s, Image* a, Image*) {
             s.AddFillStyle(FillOf(ImageFill(a, Matrix2x4{{{14, -14, 0, 0}, {14, 14, 0, 0}}})));
             Polygon(s, 1, 0, 0, Square(0, 0, 10, 10));
         },
         {0}},
        {"two paths",
         [](ShapeDataFloat& s, Image* a, Image*) {
             s.AddFillStyle(FillOf(ImageFill(a)));
             Polygon(s, 1, 0, 0, Square(0, 0, 10, 10));
             Polygon(s, 1, 0, 0, Square(20, 0, 30, 10));
         },
         {0}},
        {"filled on both sides",
         [](ShapeDataFloat& s, Image* a, Image*) {
             s.AddFillStyle(FillOf(ImageFill(a)));
             s.AddFillStyle(FillOf(nullptr));
             Polygon(s, 1, 2, 0, Square(0, 0, 10, 10));
         },
         {0}},
        {"stroked",
         [](ShapeDataFloat& s, Image* a, Image*) {
             s.AddFillStyle(FillOf(ImageFill(a)));
             StrokeStyle st;
             st.Width = 1;
             s.AddStrokeStyle(st);
             Polygon(s, 1, 0, 1, Square(0, 0, 10, 10));
         },
         {0, 0}},
        {"gradient",
         [](ShapeDataFloat& s, Image*, Image*) {
             s.AddFillStyle(FillOf(GradientFill(Gradient(0xFF000000, 0xFFFFFFFF).Get())));
             Polygon(s, 1, 0, 0, Square(0, 0, 10, 10));
         },
         {0}},
        {"nine pieces of one picture",
         [](ShapeDataFloat& s, Image* a, Image*) {
             for (int i = 0; i < 9; ++i) s.AddFillStyle(FillOf(ImageFill(a, Matrix2x4::Scaling(20, 20), 0)));
             for (uint32_t i = 0; i < 9; ++i) {
                 s.NewSubShape();
                 Polygon(s, i + 1, 0, 0, Square(float(i % 3) * 10, float(i / 3) * 10, float(i % 3) * 10 + 10, float(i / 3) * 10 + 10));
             }
         },
         {2}},
        {"nine pieces of two pictures",
         [](ShapeDataFloat& s, Image* a, Image* b) {
             for (int i = 0; i < 9; ++i) s.AddFillStyle(FillOf(ImageFill(i == 4 ? b : a)));
             for (uint32_t i = 0; i < 9; ++i) {
                 s.NewSubShape();
                 Polygon(s, i + 1, 0, 0, Square(float(i % 3) * 10, float(i / 3) * 10, float(i % 3) * 10 + 10, float(i / 3) * 10 + 10));
             }
         },
         {1, 1, 1, 1, 1, 1, 1, 1, 1}},
    };
    for (const Case& c : cases) {
        auto s = Ptr<ShapeDataFloat>::Adopt(new ShapeDataFloat);
        c.Build(*s, image.Get(), other.Get());
        Ptr<ShapeMeshProvider> p = Provide(s.Get());
        ASSERT_EQ(p->LayerCount(), c.Kinds.size()) << c.Name;
        for (uint32_t i = 0; i < c.Kinds.size(); ++i) EXPECT_EQ(p->GetLayer(i).Kind, c.Kinds[i]) << c.Name << " " << i;
    }

    // A morph never takes the image shortcuts.
    auto start = Ptr<ShapeDataFloat>::Adopt(new ShapeDataFloat);
    auto end = Ptr<ShapeDataFloat>::Adopt(new ShapeDataFloat);
    for (ShapeDataFloat* s : {start.Get(), end.Get()}) {
        s->AddFillStyle(FillOf(ImageFill(image.Get())));
        Polygon(*s, 1, 0, 0, Square(0, 0, 10, 10));
    }
    EXPECT_EQ(Provide(start.Get(), end.Get())->GetLayer(0).Kind, 0u);
}

TEST_F(ShapeFillTest, LayerFillsDescribeColoursGradientsAndImages)
{
    Ptr<RawImage> image = NewImage();
    Ptr<GradientData> gradient = Gradient(0xFF000000, 0xFF0000FF);
    auto s = Ptr<ShapeDataFloat>::Adopt(new ShapeDataFloat);
    s->AddFillStyle(FillOf(nullptr));                                                     // 1 solid
    s->AddFillStyle(FillOf(GradientFill(gradient.Get())));                                // 2 gradient
    s->AddFillStyle(FillOf(ImageFill(image.Get(), Matrix2x4::Scaling(20, 20), 2)));       // 3 repeating image
    s->AddFillStyle(FillOf(ImageFill(image.Get())));                                      // 4 clamped image
    StrokeStyle st;
    st.Width = 2;
    st.pFill = GradientFill(gradient.Get());
    s->AddStrokeStyle(st);
    Polygon(*s, 1, 2, 0, Square(0, 0, 10, 10));
    Polygon(*s, 3, 0, 1, Square(20, 0, 30, 10));
    s->NewSubShape();
    Polygon(*s, 4, 0, 0, Square(40, 0, 50, 10));
    Ptr<ShapeMeshProvider> p = Provide(s.Get());
    ASSERT_EQ(p->LayerCount(), 3u); // fills, stroke, image rectangle
    ASSERT_EQ(p->LayerFillCount(0, 0), 3u);
    ASSERT_EQ(p->GetLayer(2).Kind, 1u);

    const uintptr_t none = 0, grad = reinterpret_cast<uintptr_t>(gradient.Get());
    const uintptr_t img = reinterpret_cast<uintptr_t>(static_cast<Image*>(image.Get()));
    struct Case {
        const char* Name;
        uint32_t Layer, Fill, Flags;
        uint32_t Kind;
        uintptr_t Value;
        uint32_t Type, Mode;
        const VertexFormat* Format;
    } cases[] = {
        {"solid colours share entry 0", 0, 0, 0, FillData::Kind_VertexColor, none, 4, 0, &ShapeVertexFormat},
        {"gradient", 0, 1, 1, FillData::Kind_Gradient, grad, 6, 3, &ShapeVertexFormat},
        {"repeating image", 0, 2, 1, FillData::Kind_Image, img, 6, 2, &ShapeVertexFormat},
        {"image outside a grid", 2, 0, 1, FillData::Kind_Image, img, 6, 3, &ShapeVertexFormat},
        {"image rectangle under a grid", 2, 0, 9, FillData::Kind_Image, img, 11, 3, &ShapeTexturedVertexFormat},
        {"plain layer under a grid", 0, 2, 9, FillData::Kind_Image, img, 6, 2, &ShapeVertexFormat},
        {"gradient stroke", 1, 0, 1, FillData::Kind_Gradient, grad, 6, 3, &ShapeVertexFormat},
        {"mask", 0, 1, 2, FillData::Kind_Mask, none, 1, 0, &ShapeVertexFormat},
        {"fill past the layer's", 0, 7, 0, FillData::Kind_VertexColor, none, 4, 0, &ShapeVertexFormat},
    };
    for (const Case& c : cases) {
        FillData d;
        p->LayerFillData(&d, c.Layer, c.Fill, c.Flags);
        EXPECT_EQ(d.FillKind, c.Kind) << c.Name;
        EXPECT_EQ(d.Value, c.Value) << c.Name;
        EXPECT_EQ(d.FillType, c.Type) << c.Name;
        EXPECT_EQ(d.FillMode, c.Mode) << c.Name;
        EXPECT_EQ(d.pFormat, c.Format) << c.Name;
    }
}

TEST_F(ShapeFillTest, FillMatricesComposeMorphGridAndTexture)
{
    auto textures = Ptr<TestTextureManager>::Adopt(new TestTextureManager());
    Ptr<RawImage> image = NewImage(8, 4);
    Ptr<GradientData> gradient = Gradient(0xFF000000, 0xFFFFFFFF);
    const Matrix2x4 shift = Matrix2x4::Translation(3, 0);
    auto s = Ptr<ShapeDataFloat>::Adopt(new ShapeDataFloat);
    s->AddFillStyle(FillOf(GradientFill(gradient.Get(), shift)));
    s->AddFillStyle(FillOf(ImageFill(image.Get(), Matrix2x4::Scaling(2, 2))));
    s->AddFillStyle(FillOf(nullptr));
    Polygon(*s, 1, 0, 0, Square(20, 20, 80, 80));
    s->NewSubShape();
    Polygon(*s, 2, 0, 0, Square(0, 0, 10, 10));
    s->NewSubShape();
    Polygon(*s, 3, 0, 0, Square(0, 0, 10, 10));
    Ptr<ShapeMeshProvider> p = Provide(s.Get());
    ASSERT_EQ(p->LayerCount(), 3u);
    const Scale9GridData grid = ScaledGrid();

    struct Case {
        const char* Name;
        uint32_t Layer;
        const Scale9GridData* Grid;
        Matrix2x4 Expected;
    } cases[] = {
        {"solid colours have none", 2, nullptr, Matrix2x4()},
        {"gradient as stored", 0, nullptr, shift},
        // Texels are 1/8 by 1/4 of the texture: the fill's scale by 2 then the texture's.
        {"image then its texture", 1, nullptr, Matrix2x4::Scaling(2.0f / 8, 2.0f / 4)},
        // The centre maps x to 1.125 x - 6.25: its inverse acts first.
        {"centre of a grid", 0, &grid, Matrix2x4{{{8.0f / 9, 0, 0, 3 + 50.0f / 9}, {0, 8.0f / 9, 0, 50.0f / 9}}}},
        // The top-left corner shrinks by 2: the picture scales back up before its own scale.
        {"corner of a grid", 1, &grid, Matrix2x4::Scaling(4.0f / 8, 4.0f / 4)},
    };
    for (const Case& c : cases) {
        Matrix2x4 m;
        p->ComputeLayerFillMatrix(&m, c.Layer, 0, 0, c.Grid, textures.Get());
        ExpectMatrix(m, c.Expected, c.Name);
    }
    ExpectMatrix(Scale9FillMatrix(*p, grid, 2, 9), Matrix2x4(), "a style the layer does not use");

    // Through a mesh, the grid is the one the mesh was made under.
    Mesh* plainMesh = new Mesh(nullptr, p.Get(), Matrix2x4(), 0, 0, 0);
    Mesh* gridMesh = new Mesh(nullptr, p.Get(), Matrix2x4(), 0, 0, 0);
    auto* data = new Scale9GridData(grid);
    gridMesh->SetScale9Data(data);
    data->Release();
    Matrix2x4 m;
    p->LayerFillMatrix(plainMesh, &m, 0, 0, 0);
    ExpectMatrix(m, shift, "mesh without a grid");
    p->LayerFillMatrix(gridMesh, &m, 0, 0, 0);
    ExpectMatrix(m, cases[3].Expected, "mesh under a grid");
    plainMesh->Release();
    gridMesh->Release();
}

TEST_F(ShapeFillTest, MorphFillMatricesBlendTheirInverses)
{
    Ptr<GradientData> a = Gradient(0xFF000000, 0xFFFFFFFF), b = Gradient(0xFF000000, 0xFFFFFFFF);
    auto start = Ptr<ShapeDataFloat>::Adopt(new ShapeDataFloat);
    auto end = Ptr<ShapeDataFloat>::Adopt(new ShapeDataFloat);
    start->AddFillStyle(FillOf(GradientFill(a.Get(), Matrix2x4::Scaling(2, 2))));
    end->AddFillStyle(FillOf(GradientFill(b.Get(), Matrix2x4::Scaling(4, 4))));
    for (ShapeDataFloat* s : {start.Get(), end.Get()}) Polygon(*s, 1, 0, 0, Square(0, 0, 10, 10));
    Ptr<ShapeMeshProvider> p = Provide(start.Get(), end.Get());
    EXPECT_FALSE(p->HasMorphGradients()) << "equal gradients stay unlinked";
    const struct {
        float Ratio, Scale;
    } cases[] = {{0, 2}, {1, 4}, {0.5f, 1 / 0.375f}};
    for (const auto& c : cases) {
        Matrix2x4 m;
        p->ComputeLayerFillMatrix(&m, 0, 0, c.Ratio, nullptr, nullptr);
        ExpectMatrix(m, Matrix2x4::Scaling(c.Scale, c.Scale), "morph");
    }
}

TEST_F(ShapeFillTest, MorphLinksDifferingGradients)
{
    struct Case {
        const char* Name;
        bool EndGradient;
        uint32_t EndColor;
        bool Linked;
    } cases[] = {
        {"differing end", true, 0xFF00FF00, true},
        {"equal end", true, 0xFFFFFFFF, false},
        {"no end gradient", false, 0, false},
    };
    for (const Case& c : cases) {
        Ptr<GradientData> a = Gradient(0xFF000000, 0xFFFFFFFF), b = Gradient(0xFF000000, c.EndColor);
        auto start = Ptr<ShapeDataFloat>::Adopt(new ShapeDataFloat);
        auto end = Ptr<ShapeDataFloat>::Adopt(new ShapeDataFloat);
        start->AddFillStyle(FillOf(nullptr));
        end->AddFillStyle(FillOf(nullptr));
        start->AddFillStyle(FillOf(GradientFill(a.Get())));
        end->AddFillStyle(FillOf(c.EndGradient ? GradientFill(b.Get()) : nullptr));
        StrokeStyle st;
        st.Width = 1;
        st.pFill = GradientFill(a.Get());
        start->AddStrokeStyle(st);
        st.pFill = c.EndGradient ? GradientFill(b.Get()) : nullptr;
        end->AddStrokeStyle(st);
        for (ShapeDataFloat* s : {start.Get(), end.Get()}) Polygon(*s, 2, 1, 1, Square(0, 0, 10, 10));
        Ptr<ShapeMeshProvider> p = Provide(start.Get(), end.Get());
        EXPECT_EQ(p->HasMorphGradients(), c.Linked) << c.Name;
        EXPECT_EQ(a->GetMorphTarget(), c.Linked ? b.Get() : nullptr) << c.Name;
        for (uint32_t layer = 0; layer < p->LayerCount(); ++layer)
            EXPECT_EQ((p->LayerKeyFlags(layer) & MeshKey_MorphGradients) != 0, c.Linked) << c.Name << " " << layer;
        a->SetMorphTarget(nullptr);
    }
}

TEST_F(ShapeFillTest, ImageGridMeshesCutAlongTheGridLines)
{
    const Scale9GridInfo info(ScaledGrid(), Matrix2x4());
    struct Case {
        const char* Name;
        RectF Rect;
        uint32_t Vertices, Triangles;
        RectF Out; // the output-space rectangle the triangles cover
    } cases[] = {
        // The centre stretches 80 units over 180 before the owner's scale: 1.125 x - 6.25.
        {"inside the centre", {20, 20, 80, 80}, 4, 2, {16.25f, 16.25f, 83.75f, 83.75f}},
        {"crossing all four lines", {0, 0, 100, 100}, 16, 18, {0, 0, 100, 100}},
        {"in one corner", {2, 2, 8, 8}, 4, 2, {1, 1, 4, 4}},
        {"across the left line", {0, 20, 50, 40}, 6, 4, {0, 16.25f, 50, 38.75f}},
        // A rectangle without area covers nothing (the grid corners must not fill the centre).
        {"empty", {30, 30, 30, 30}, 0, 0, {0, 0, 0, 0}},
        {"a line", {30, 30, 60, 30}, 0, 0, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        ImageGridMesh mesh;
        BuildImageGridMesh(info, c.Rect, Matrix2x4(), Matrix2x4::Scaling(20, 20), &mesh);
        EXPECT_EQ(mesh.VertexCount, c.Vertices) << c.Name;
        ASSERT_EQ(mesh.IndexCount, 3 * c.Triangles) << c.Name;
        double area = 0;
        for (uint32_t i = 0; i < mesh.IndexCount; i += 3) {
            for (int k = 0; k < 3; ++k) ASSERT_LT(mesh.Indices[i + k], mesh.VertexCount) << c.Name;
            area += TriangleArea(mesh.Vertices[mesh.Indices[i]], mesh.Vertices[mesh.Indices[i + 1]],
                                 mesh.Vertices[mesh.Indices[i + 2]]);
        }
        EXPECT_NEAR(area, double(c.Out.x2 - c.Out.x1) * (c.Out.y2 - c.Out.y1), 1e-2) << c.Name;
        for (uint32_t v = 0; v < mesh.VertexCount; ++v) {
            const ShapeTexturedVertex& x = mesh.Vertices[v];
            EXPECT_TRUE(x.x >= c.Out.x1 - 1e-3f && x.x <= c.Out.x2 + 1e-3f && x.y >= c.Out.y1 - 1e-3f &&
                        x.y <= c.Out.y2 + 1e-3f)
                << c.Name << " vertex " << v;
            EXPECT_TRUE(x.u >= -1e-4f && x.u <= 1.0001f && x.v >= -1e-4f && x.v <= 1.0001f) << c.Name << " vertex " << v;
        }
    }

    // The rectangle's corners take the unit square's, turned by the picture's axis directions.
    const struct {
        Matrix2x4 Image;
        float U0, V0, U2, V2;
    } orientations[] = {
        {Matrix2x4::Scaling(20, 20), 0, 0, 1, 1},
        {Matrix2x4::Scaling(-20, 20), 1, 0, 0, 1},
        {Matrix2x4::Scaling(20, -0.5f), 0, 1, 1, 0},
    };
    for (const auto& o : orientations) {
        ImageGridMesh mesh;
        BuildImageGridMesh(info, {20, 20, 80, 80}, Matrix2x4::Scaling(0.5f, 0.25f), o.Image, &mesh);
        EXPECT_NEAR(mesh.Vertices[0].u, o.U0 * 0.5f, 1e-5f);
        EXPECT_NEAR(mesh.Vertices[0].v, o.V0 * 0.25f, 1e-5f);
        EXPECT_NEAR(mesh.Vertices[2].u, o.U2 * 0.5f, 1e-5f);
        EXPECT_NEAR(mesh.Vertices[2].v, o.V2 * 0.25f, 1e-5f);
    }
}

TEST_F(ShapeFillTest, ImageLayersUnderAGridBuildTexturedMeshes)
{
    auto textures = Ptr<TestTextureManager>::Adopt(new TestTextureManager());
    Ptr<RawImage> image = NewImage(8, 4);
    auto ws = std::make_unique<TessellationWorkspace>(GlobalHeap);
    const ToleranceParams tol;
    const Scale9GridData grid = ScaledGrid();

    auto rect = Ptr<ShapeDataFloat>::Adopt(new ShapeDataFloat);
    rect->AddFillStyle(FillOf(ImageFill(image.Get())));
    Polygon(*rect, 1, 0, 0, Square(20, 20, 80, 80));
    Ptr<ShapeMeshProvider> single = Provide(rect.Get());

    auto nine = Ptr<ShapeDataFloat>::Adopt(new ShapeDataFloat);
    for (int i = 0; i < 9; ++i) nine->AddFillStyle(FillOf(ImageFill(image.Get(), Matrix2x4::Scaling(20, 20), 0)));
    for (uint32_t i = 0; i < 9; ++i) {
        nine->NewSubShape();
        Polygon(*nine, i + 1, 0, 0, Square(float(i % 3) * 100 / 3, float(i / 3) * 100 / 3, float(i % 3 + 1) * 100 / 3, float(i / 3 + 1) * 100 / 3));
    }
    Ptr<ShapeMeshProvider> grid9 = Provide(nine.Get());
    ASSERT_EQ(grid9->GetLayer(0).Kind, 2u);

    auto solid = Ptr<ShapeDataFloat>::Adopt(new ShapeDataFloat);
    solid->AddFillStyle(FillOf(nullptr));
    Polygon(*solid, 1, 0, 0, Square(20, 20, 80, 80));
    Ptr<ShapeMeshProvider> plain = Provide(solid.Get());

    struct Case {
        const char* Name;
        ShapeMeshProvider* Provider;
        uint32_t Vertices, Indices;
    } cases[] = {
        {"image rectangle in the centre", single.Get(), 4, 6},
        {"nine-image grid over the whole bounds", grid9.Get(), 16, 54},
    };
    for (const Case& c : cases) {
        TexturedOutput out;
        ASSERT_TRUE(c.Provider->BuildLayer(*ws, tol, 0, Matrix2x4(), &out, 9, 0, &grid, textures.Get())) << c.Name;
        ASSERT_EQ(out.Fills.size(), 1u) << c.Name;
        EXPECT_EQ(out.Fills[0].pFormat, &ShapeTexturedVertexFormat) << c.Name;
        EXPECT_EQ(out.Fills[0].VertexCount, c.Vertices) << c.Name;
        EXPECT_EQ(out.Fills[0].IndexCount, c.Indices) << c.Name;
        EXPECT_TRUE(out.Matrix.IsIdentity()) << c.Name;
        EXPECT_EQ(out.Ends, 1) << c.Name;
    }

    // A plain layer under the grid data is no image layer: it keeps the shape format.
    class Formats final : public VertexOutput {
    public:
        bool BeginOutput(const VertexOutputFill* fills, uint32_t n, const Matrix2x4&) override
        {
            for (uint32_t i = 0; i < n; ++i) Seen.push_back(fills[i].pFormat);
            return true;
        }
        void EndOutput() override {}
        void SetVertices(uint32_t, uint32_t, const void*, uint32_t) override {}
        void SetIndices(uint32_t, uint32_t, const uint16_t*, uint32_t) override {}
        std::vector<const VertexFormat*> Seen;
    } formats;
    ASSERT_TRUE(plain->BuildLayer(*ws, tol, 0, Matrix2x4(), &formats, 9, 0, &grid, textures.Get()));
    ASSERT_FALSE(formats.Seen.empty());
    EXPECT_EQ(formats.Seen[0], &ShapeVertexFormat);
}

// Fill paths under grid data go through the grid and its view matrix; strokes there take their
// style's width factor instead of the view's scale.
TEST_F(ShapeFillTest, PlainLayersUnderAGridGoThroughIt)
{
    class Extent final : public VertexOutput {
    public:
        bool BeginOutput(const VertexOutputFill*, uint32_t, const Matrix2x4& m) override
        {
            Matrix = m;
            Box = {1e30f, 1e30f, -1e30f, -1e30f};
            return true;
        }
        void EndOutput() override {}
        void SetVertices(uint32_t, uint32_t, const void* vertices, uint32_t count) override
        {
            const auto* v = static_cast<const ShapeVertex*>(vertices);
            for (uint32_t i = 0; i < count; ++i) {
                // The renderer draws the vertex matrix, then the mesh's view.
                float lx, ly, x, y;
                Matrix.TransformPoint(v[i].x, v[i].y, &lx, &ly);
                View.TransformPoint(lx, ly, &x, &y);
                Box.Union({x, y, x, y});
            }
        }
        void SetIndices(uint32_t, uint32_t, const uint16_t*, uint32_t) override {}
        Matrix2x4 Matrix, View;
        RectF Box;
    };
    auto ws = std::make_unique<TessellationWorkspace>(GlobalHeap);
    const ToleranceParams tol;
    auto s = Ptr<ShapeDataFloat>::Adopt(new ShapeDataFloat);
    s->AddFillStyle(FillOf(nullptr));
    Polygon(*s, 1, 0, 0, Square(20, 20, 80, 80));
    Ptr<ShapeMeshProvider> p = Provide(s.Get());
    const Scale9GridData scaled = ScaledGrid();
    Scale9GridData moved = scaled;
    moved.ViewMatrix = Matrix2x4::Translation(100, 0);
    struct Case {
        const char* Name;
        const Scale9GridData* Grid;
        RectF Out;
    } cases[] = {
        {"no grid", nullptr, {20, 20, 80, 80}},
        {"centre of a grid", &scaled, {16.25f, 16.25f, 83.75f, 83.75f}},
        {"grid with a view", &moved, {116.25f, 16.25f, 183.75f, 83.75f}},
    };
    for (const Case& c : cases) {
        Extent out;
        out.View = c.Grid ? c.Grid->ViewMatrix : Matrix2x4();
        ASSERT_TRUE(p->BuildLayer(*ws, tol, 0, out.View, &out, 0, 0, c.Grid)) << c.Name;
        EXPECT_NEAR(out.Box.x1, c.Out.x1, 0.01f) << c.Name;
        EXPECT_NEAR(out.Box.y1, c.Out.y1, 0.01f) << c.Name;
        EXPECT_NEAR(out.Box.x2, c.Out.x2, 0.01f) << c.Name;
        EXPECT_NEAR(out.Box.y2, c.Out.y2, 0.01f) << c.Name;
    }

    StrokeStyle st;
    st.Width = 2;
    st.WidthFactor = 3;
    const Matrix2x4 view = Matrix2x4::Scaling(4, 4);
    EXPECT_FLOAT_EQ(ShapeMeshProvider::PlanStrokeLayer(st, view, ShapeMeshProvider::MeshGen_EdgeAA, false).U, 8);
    EXPECT_FLOAT_EQ(ShapeMeshProvider::PlanStrokeLayer(st, view, ShapeMeshProvider::MeshGen_EdgeAA, true).U, 6);
}
