// Graphics against a drawing context: the paths the ready-made shapes and the path methods make,
// the fill and line styles in the drawing context's words, gradients with their records and box
// matrix, the argument errors, and Graphics objects that draw nothing (made by new, drawing or
// owner gone).
#include "DisplayTestSupport.h"

#include "ui/player/DisplayObjContainer.h"
#include "ui/player/MovieImpl.h"
#include "ui/render/image/GradientData.h"

#include <cmath>

using namespace DisplayTest;

namespace {

class GraphicsTest : public DisplayTestBase {
protected:
    void SetUp() override
    {
        DisplayTestBase::SetUp();
        Drawing = Ptr<DrawingContext>::Adopt(new DrawingContext(nullptr));
        G = GraphicsOver(Drawing.Get());
    }
    void TearDown() override
    {
        Held.clear();
        Drawing = nullptr;
        DisplayTestBase::TearDown();
    }
    std::string Run(const char* method, std::vector<ScriptValue> args)
    {
        Call(G, method, std::move(args));
        return PendingError();
    }
    const Render::FillStyle* LastFill() const
    {
        return Drawing->GetFillStyleCount() ? Drawing->GetFillStyle(Drawing->GetFillStyleCount() - 1) : nullptr;
    }
    const Render::GradientData* LastGradient() const
    {
        const Render::FillStyle* f = LastFill();
        return f && f->pFill ? f->pFill->pGradient.Get() : nullptr;
    }
    std::vector<ScriptValue> Numbers(std::vector<double> v)
    {
        std::vector<ScriptValue> out;
        for (double d : v) out.push_back(Num(d));
        return out;
    }

    Ptr<DrawingContext> Drawing;
    ScriptObject* G = nullptr;
};

// A container whose drawing a Graphics draws into.
class OwnerDisplay : public DisplayObjContainer {
public:
    explicit OwnerDisplay(MovieImpl* movie) : DisplayObjContainer(movie, nullptr, nullptr, 1) {}
    ObjectType GetObjectType() const override { return Type_Sprite; }
};

} // namespace

TEST_F(GraphicsTest, PathsOfThePathMethodsAndTheReadyMadeShapes)
{
    const struct {
        const char* Method;
        std::vector<double> Args;
        std::string Path;
    } cases[] = {
        {"drawRect", {0, 0, 10, 5}, "M 0,0 L 200,0 L 200,100 L 0,100 L 0,0"},
        {"drawCircle", {0, 0, 10},
         "M 200,0 Q 200,82.8427 141.421,141.421 Q 82.8427,200 0,200 Q -82.8427,200 -141.421,141.421 "
         "Q -200,82.8427 -200,0 Q -200,-82.8427 -141.421,-141.421 Q -82.8427,-200 0,-200 "
         "Q 82.8427,-200 141.421,-141.421 Q 200,-82.8427 200,0"},
        // Radii 10 along x and 5 along y around (10, 5).
        {"drawEllipse", {0, 0, 20, 10},
         "M 400,100 Q 400,141.421 341.421,170.711 Q 282.843,200 200,200 Q 117.157,200 58.5786,170.711 "
         "Q 0,141.421 0,100 Q 0,58.5786 58.5786,29.2893 Q 117.157,0 200,0 Q 282.843,0 341.421,29.2893 "
         "Q 400,58.5786 400,100"},
        // Both radii limited to half the size (50 and 25); back to the start point.
        {"drawRoundRect", {0, 0, 100, 50, 200},
         "M 2000,500 Q 2000,707.107 1707.11,853.553 Q 1414.21,1000 1000,1000 L 1000,1000 "
         "Q 585.786,1000 292.893,853.553 Q 0,707.107 0,500 L 0,500 Q 0,292.893 292.893,146.447 "
         "Q 585.786,0 1000,0 L 1000,0 Q 1414.21,0 1707.11,146.447 Q 2000,292.893 2000,500 L 2000,500"},
        // The top-left radius is limited to twice the width; the other corners are points.
        {"drawRoundRectComplex", {0, 0, 10, 20, 100, 0, 0, 0},
         "M 200,400 Q 200,400 200,400 Q 200,400 200,400 L 0,400 Q 0,400 0,400 Q 0,400 0,400 L 0,400 "
         "Q 0,234.315 117.157,117.157 Q 234.315,0 400,0 L 200,0 Q 200,0 200,0 Q 200,0 200,0 L 200,400"},
    };
    for (const auto& c : cases) {
        Drawing->Clear();
        EXPECT_EQ(Run(c.Method, Numbers(c.Args)), "") << c.Method;
        EXPECT_EQ(PathText(*Drawing), c.Path) << c.Method;
    }
}

TEST_F(GraphicsTest, MoveLineAndCurveInTwips)
{
    Run("moveTo", Numbers({1, 2}));
    Run("lineTo", Numbers({3, 4}));
    Run("curveTo", Numbers({5, 6, 7.5, 8}));
    EXPECT_EQ(PathText(*Drawing), "M 20,40 L 60,80 Q 100,120 150,160");
    Run("moveTo", Numbers({0, 0}));
    Run("lineTo", Numbers({1, 0}));
    EXPECT_EQ(PathText(*Drawing), "M 20,40 L 60,80 Q 100,120 150,160 M 0,0 L 20,0");
    Run("clear", {});
    EXPECT_TRUE(Drawing->IsEmpty());
}

TEST_F(GraphicsTest, ArgumentErrorsDrawNothing)
{
    const struct {
        const char* Method;
        std::vector<double> Args;
        const char* Error;
    } cases[] = {
        {"drawRect", {0, 0, NAN, 5}, "ArgumentError 1508"},
        {"drawRect", {0, 0, 5, NAN}, "ArgumentError 1508"},
        {"drawRoundRect", {0, 0, NAN, 5, 1}, "ArgumentError 1508"},
        {"drawRoundRect", {0, 0, 5, 5, NAN, 1}, "ArgumentError 1508"},
        {"drawRoundRectComplex", {0, 0, 5, 5, 1, 1, 1}, "ArgumentError 1063"},
        {"drawRoundRectComplex", {0, 0, 5, 5, 1, 1, 1, NAN}, "ArgumentError 1508"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Run(c.Method, Numbers(c.Args)), c.Error) << c.Method;
        EXPECT_TRUE(Drawing->IsEmpty()) << c.Method;
    }
    // Only the sizes are checked: a NaN corner raises nothing (the drawing context keeps no
    // point that is not finite).
    EXPECT_EQ(Run("drawRect", Numbers({NAN, 0, 5, 5})), "");
}

TEST_F(GraphicsTest, FillAndLineWords)
{
    const struct {
        double Color, Alpha;
        uint32_t Word;
    } fills[] = {
        {0x00FF00, 1, 0xFF00FF00},
        {0xFF0000, 2, 0xFEFF0000},        // only the low byte of 510 reaches the alpha
        {double(0x80FF0000u), 0.2, 0xB3FF0000}, // 0x33 OR-ed with the colour's own top byte
        {0x123456, NAN, 0x00123456},
    };
    for (const auto& f : fills) {
        Run("beginFill", Numbers({f.Color, f.Alpha}));
        ASSERT_NE(LastFill(), nullptr);
        EXPECT_EQ(LastFill()->Color, f.Word) << std::hex << f.Word;
    }
    const size_t before = Drawing->GetLineStyleCount();
    Run("lineStyle", {});
    EXPECT_EQ(Drawing->GetLineStyleCount(), before) << "no argument leaves the line style";

    const struct {
        std::vector<ScriptValue> Args;
        float Width;
        uint32_t Color, Flags;
        float Miter;
    } lines[] = {
        {{Num(2), UInt(0xFF0000), Num(1), Bool(false), Text("none"), Text("square"), Text("bevel")}, 40, 0xFFFF0000,
         0x296, 3},
        {{Num(1), UInt(0x00FF00), Num(0.5), Bool(true), Text("horizontal"), Text("round"), Text("miter"), Num(7)}, 20,
         0x7F00FF00, 0x23, 7},
        {{Num(3), UInt(0x0000FF), Num(1), Bool(false), Text("VERTICAL"), Text("None")}, 60, 0xFF0000FF, 0, 3},
        {{Num(1), UInt(0xFF000000u)}, 20, 0xFF000000, 0, 3}, // the colour's top byte gives way to the alpha
    };
    for (const auto& l : lines) {
        Call(G, "lineStyle", l.Args);
        ASSERT_EQ(PendingError(), "");
        const Render::StrokeStyle* s = Drawing->GetLineStyle(Drawing->GetLineStyleCount() - 1);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->Width, l.Width);
        EXPECT_EQ(s->Color, l.Color);
        EXPECT_EQ(s->Flags, l.Flags);
        EXPECT_EQ(s->MiterLimit, l.Miter);
    }
}

TEST_F(GraphicsTest, GradientRecordsKindsAndFocalRatio)
{
    const struct {
        std::vector<ScriptValue> Args;
        Render::GradientType Kind;
        float Focal;
        bool LinearRGB;
        std::vector<std::pair<uint8_t, uint32_t>> Records;
    } cases[] = {
        {{Text("linear"), ArrayOf({0xFF0000, 0x0000FF, double(0x12345678)}), ArrayOf({1, -0.5, NAN}),
          ArrayOf({300, -5, NAN})},
         Render::GradientType_Linear,
         0,
         false,
         {{255, 0xFFFF0000}, {0, 0xFF0000FF}, {255, 0x00345678}}},
        {{Text("radial"), ArrayOf({0xFF}), ArrayOf({0.5}), ArrayOf({10.9}), Null(), Text("pad"), Text("linearRGB"),
          Num(0)},
         Render::GradientType_Radial,
         0,
         true,
         {{10, 0x7F0000FF}}},
        {{Text("radial"), ArrayOf({0xFF}), ArrayOf({1}), ArrayOf({0}), Null(), Text("pad"), Text("rgb"), Num(0.3)},
         Render::GradientType_Focal,
         0.3f,
         false,
         {{0, 0xFF0000FF}}},
        {{Text("radial"), ArrayOf({0xFF}), ArrayOf({1}), ArrayOf({0}), Null(), Null(), Null(), Num(5)},
         Render::GradientType_Focal,
         1.0f,
         false,
         {{0, 0xFF0000FF}}},
        // Shorter alphas and ratios read as undefined: alpha 0, ratio 255.
        {{Text("linear"), ArrayOf({0xFF, 0xFF00}), ArrayOf({1}), ArrayOf({})},
         Render::GradientType_Linear,
         0,
         false,
         {{255, 0xFF0000FF}, {255, 0x0000FF00}}},
    };
    for (const auto& c : cases) {
        Call(G, "beginGradientFill", c.Args);
        ASSERT_EQ(PendingError(), "");
        EXPECT_TRUE(Drawing->IsFillOpen());
        const Render::GradientData* g = LastGradient();
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(g->Type, c.Kind);
        EXPECT_EQ(g->FocalRatio, c.Focal);
        EXPECT_EQ(g->LinearRGB != 0, c.LinearRGB);
        ASSERT_EQ(g->RecordCount, c.Records.size());
        for (size_t i = 0; i < c.Records.size(); ++i) {
            EXPECT_EQ(g->Records[i].Ratio, c.Records[i].first) << i;
            EXPECT_EQ(g->Records[i].GetARGB(), c.Records[i].second) << i;
        }
    }
}

// The spread method picks how a fill and a line read their ramp past its ends, as a movie's
// gradient does: pad clamps, reflect mirrors, repeat wraps; an unknown or missing one pads.
TEST_F(GraphicsTest, GradientsSpreadByTheirSpreadMethod)
{
    using Fill = Render::ComplexFill;
    const struct {
        std::vector<ScriptValue> Tail; // the arguments after the ratios
        uint8_t Mode;
    } cases[] = {
        {{}, Fill::Mode_Smooth | Fill::Mode_Clamp},
        {{Null(), Text("pad")}, Fill::Mode_Smooth | Fill::Mode_Clamp},
        {{Null(), Text("reflect")}, Fill::Mode_Smooth | Fill::Mode_Mirror},
        {{Null(), Text("repeat"), Text("linearRGB")}, Fill::Mode_Smooth},
        {{Null(), Text("mirror")}, Fill::Mode_Smooth | Fill::Mode_Clamp},
        {{Null(), Null()}, Fill::Mode_Smooth | Fill::Mode_Clamp},
    };
    for (const char* type : {"linear", "radial"})
        for (const auto& c : cases) {
            std::vector<ScriptValue> args = {Text(type), ArrayOf({0xFF0000, 0xFF}), ArrayOf({1, 1}), ArrayOf({0, 255})};
            args.insert(args.end(), c.Tail.begin(), c.Tail.end());
            Call(G, "beginGradientFill", args);
            ASSERT_EQ(PendingError(), "");
            ASSERT_TRUE(LastFill() && LastFill()->pFill && LastFill()->pFill->pGradient);
            EXPECT_EQ(LastFill()->pFill->GradientFillMode(), c.Mode) << type << " " << c.Tail.size();
            Run("lineStyle", Numbers({1, 0, 1}));
            Call(G, "lineGradientStyle", args);
            ASSERT_EQ(PendingError(), "");
            const Render::StrokeStyle* s = Drawing->GetLineStyle(Drawing->GetLineStyleCount() - 1);
            ASSERT_TRUE(s && s->pFill && s->pFill->pGradient);
            EXPECT_EQ(s->pFill->GradientFillMode(), c.Mode) << type << " line " << c.Tail.size();
        }
}

TEST_F(GraphicsTest, RejectedGradientsOpenAFillWithoutGradient)
{
    ScriptValue tooMany = ArrayOf({});
    ASSERT_TRUE(dynamic_cast<instance::Array*>(static_cast<ScriptObject*>(tooMany.GetObject()))->Resize(65536));
    const struct {
        std::vector<ScriptValue> Args;
        const char* Error;
    } cases[] = {
        {{Text("linear"), ArrayOf({1}), ArrayOf({1})}, ""},
        {{Text("conic"), ArrayOf({1}), ArrayOf({1}), ArrayOf({1})}, "ArgumentError 2008"},
        {{Num(1), ArrayOf({1}), ArrayOf({1}), ArrayOf({1})}, "ArgumentError 2008"},
        {{Text("linear"), Num(1), ArrayOf({1}), ArrayOf({1})}, ""},
        {{Text("linear"), ArrayOf({1}), ArrayOf({1}), Null()}, ""},
        {{Text("linear"), tooMany, ArrayOf({1}), ArrayOf({1})}, ""},
    };
    for (const auto& c : cases) {
        const size_t before = Drawing->GetFillStyleCount();
        Call(G, "beginGradientFill", c.Args);
        EXPECT_EQ(PendingError(), c.Error);
        ASSERT_EQ(Drawing->GetFillStyleCount(), before + 1);
        EXPECT_TRUE(Drawing->IsFillOpen());
        ASSERT_TRUE(LastFill()->pFill);
        EXPECT_FALSE(LastFill()->pFill->pGradient);
    }
}

TEST_F(GraphicsTest, GradientBoxSpansTheMatrixBox)
{
    // createGradientBox(100, 50, 0, 10, 20): the gradient runs from x = 10 to x = 110 pixels.
    for (const char* type : {"linear", "radial"}) {
        ScriptObject* m = New("flash.geom.Matrix");
        Call(m, "createGradientBox", Numbers({100, 50, 0, 10, 20}));
        Call(G, "beginGradientFill", {Text(type), ArrayOf({0, 0xFFFFFF}), ArrayOf({1, 1}), ArrayOf({0, 255}), ScriptValue(m)});
        ASSERT_EQ(PendingError(), "");
        ASSERT_TRUE(LastFill() && LastFill()->pFill);
        const Render::Matrix2x4& f = LastFill()->pFill->FillMatrix;
        float u, v;
        f.TransformPoint(200, 400, &u, &v);
        EXPECT_NEAR(u, 0.0f, 1e-4) << type;
        EXPECT_NEAR(v, std::string(type) == "radial" ? 0.0f : -0.5f, 1e-4) << type;
        f.TransformPoint(2200, 900, &u, &v);
        EXPECT_NEAR(u, 1.0f, 1e-4) << type;
        EXPECT_NEAR(v, std::string(type) == "radial" ? 0.5f : 0.0f, 1e-4) << type;
    }
}

TEST_F(GraphicsTest, LineGradientFillsTheCurrentLine)
{
    Run("lineStyle", Numbers({1, 0, 1}));
    Call(G, "lineGradientStyle", {Text("linear"), ArrayOf({0xFF0000}), ArrayOf({1}), ArrayOf({128})});
    ASSERT_EQ(PendingError(), "");
    const Render::StrokeStyle* s = Drawing->GetLineStyle(Drawing->GetLineStyleCount() - 1);
    ASSERT_TRUE(s && s->pFill && s->pFill->pGradient);
    EXPECT_EQ(s->pFill->pGradient->Records[0].GetARGB(), 0xFFFF0000u);
    EXPECT_FALSE(Drawing->IsFillOpen());
}

TEST_F(GraphicsTest, GraphicsWithoutADrawingDrawNothing)
{
    ScriptObject* made = New("flash.display.Graphics");
    ASSERT_NE(made, nullptr);
    auto movie = Ptr<MovieImpl>::Adopt(new MovieImpl(nullptr));
    auto owner = Ptr<OwnerDisplay>::Adopt(new OwnerDisplay(movie.Get()));
    DrawingContext* owned = owner->GetDrawingContext();
    ASSERT_NE(owned, nullptr);
    ScriptObject* ownerGone = New("flash.display.Graphics");
    ASSERT_TRUE(dynamic_cast<instance::Graphics*>(ownerGone)->Bind(owner.Get(), owned));
    auto lost = Ptr<DrawingContext>::Adopt(new DrawingContext(nullptr));
    ScriptObject* drawingGone = GraphicsOver(lost.Get());

    Call(ownerGone, "lineTo", Numbers({1, 1}));
    EXPECT_FALSE(owned->IsEmpty()) << "bound to a living owner it draws";
    owned->Clear();
    owner = nullptr; // the movie still holds the drawing
    lost = nullptr;
    ASSERT_EQ(movie->GetDrawingContextCount(), 1u);
    for (ScriptObject* g : {made, ownerGone, drawingGone}) {
        Call(g, "moveTo", Numbers({1, 1}));
        Call(g, "drawCircle", Numbers({0, 0, 5}));
        Call(g, "beginGradientFill", {Text("linear"), ArrayOf({1}), ArrayOf({1}), ArrayOf({1})});
        Call(g, "lineStyle", Numbers({1}));
        Call(g, "endFill");
        EXPECT_EQ(PendingError(), "");
    }
    EXPECT_TRUE(owned->IsEmpty());
    EXPECT_EQ(owned->GetLineStyleCount(), 0u);
}
