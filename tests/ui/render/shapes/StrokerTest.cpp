#include "tests/ui/render/shapes/ShapesTestSupport.h"

#include "ui/render/shapes/Stroker.h"
#include "ui/render/shapes/VertexPath.h"

#include <numbers>

using namespace Vantorium::Render;

namespace {

using Outline = std::vector<TessPoint>;

double ShoelaceArea(const Outline& o)
{
    double a = 0;
    for (size_t i = 0; i < o.size(); ++i) {
        const TessPoint p = o[i], q = o[(i + 1) % o.size()];
        a += double(p.x) * q.y - double(q.x) * p.y;
    }
    return std::fabs(a) / 2;
}

class StrokerTest : public ShapesTest {
protected:
    void SetUp() override
    {
        ShapesTest::SetUp();
        StrokeHeap = std::make_unique<Vantorium::LinearHeap>(Vantorium::GlobalHeap);
        PathHeap = std::make_unique<Vantorium::LinearHeap>(Vantorium::GlobalHeap);
        S = std::make_unique<Stroker>(StrokeHeap.get());
        S->SetToleranceParams(ToleranceParams());
    }
    void TearDown() override
    {
        S.reset();
        StrokeHeap.reset();
        PathHeap.reset();
        ShapesTest::TearDown();
    }

    // The contours the stroker writes for one polyline.
    std::vector<Outline> Stroke(const std::vector<TessPoint>& points, bool close = false)
    {
        VertexPath sink(PathHeap.get());
        for (const TessPoint& p : points) S->AddVertex(p.x, p.y);
        if (close) S->ClosePath();
        S->GenerateStroke(sink);
        std::vector<Outline> out;
        for (uint64_t i = 0; i < sink.Spans.GetSize(); ++i) {
            Outline o;
            for (uint32_t j = 0; j < sink.Spans[i].Count; ++j) o.push_back(sink.Vertices[sink.Spans[i].Start + j]);
            out.push_back(o);
        }
        return out;
    }

    std::unique_ptr<Vantorium::LinearHeap> StrokeHeap, PathHeap;
    std::unique_ptr<Stroker> S;
};

} // namespace

TEST_F(StrokerTest, SegmentAreaByCap)
{
    const float w = 2, length = 10;
    const double pi = std::numbers::pi;
    struct Case {
        const char* name;
        StrokerTypes::LineCap cap;
        double area;
        double slack;
    };
    const Case cases[] = {
        {"none", Stroker::Cap_None, length * 2 * w, 1e-4},
        {"square", Stroker::Cap_Square, (length + 2 * w) * 2 * w, 1e-4},
        // The arcs are chords of the circle, within the flattening tolerance of it.
        {"round", Stroker::Cap_Round, length * 2 * w + pi * w * w, 2 * pi * w * 0.25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        S->Width = w;
        S->StartCap = S->EndCap = c.cap;
        const auto outlines = Stroke({{0, 0}, {length, 0}});
        ASSERT_EQ(outlines.size(), 1u);
        const double area = ShoelaceArea(outlines[0]);
        EXPECT_LE(area, c.area + 1e-4);
        EXPECT_GE(area, c.area - c.slack);
        if (c.cap != Stroker::Cap_Round) EXPECT_EQ(outlines[0].size(), 5u) << "four corners and the closing point";

        // The same outline filled by the tessellator covers the same area.
        S->AddVertex(0, 0);
        S->AddVertex(length, 0);
        Tess->Clear();
        Tess->SetFillRule(2);
        S->GenerateStroke(*Tess);
        Tess->Tessellate(false);
        EXPECT_NEAR(AreaByStyle()[1], area, 1e-3);
    }
}

TEST_F(StrokerTest, RoundCapPointsFallAsToleranceGrows)
{
    S->Width = 10;
    S->StartCap = S->EndCap = Stroker::Cap_Round;
    size_t previous = SIZE_MAX;
    for (float tol : {0.1f, 1.0f, 4.0f}) {
        S->CurveTolerance = tol;
        const auto outlines = Stroke({{0, 0}, {10, 0}});
        ASSERT_EQ(outlines.size(), 1u);
        EXPECT_LT(outlines[0].size(), previous);
        previous = outlines[0].size();
        for (const TessPoint& p : outlines[0]) {
            const float cx = p.x < 5 ? 0 : 10;
            EXPECT_NEAR(std::hypot(p.x - cx, p.y), 10, 1e-3);
        }
    }
}

TEST_F(StrokerTest, StraightRunStaysAtHalfWidth)
{
    S->Width = 1.5f;
    S->StartCap = S->EndCap = Stroker::Cap_None;
    S->LineJoin = Stroker::Join_Miter;
    const auto outlines = Stroke({{0, 0}, {5, 0}, {7, 0}, {20, 0}});
    ASSERT_EQ(outlines.size(), 1u);
    for (const TessPoint& p : outlines[0]) EXPECT_NEAR(std::fabs(p.y), 1.5f, 1e-6) << p.x;
    EXPECT_NEAR(ShoelaceArea(outlines[0]), 20 * 3.0, 1e-4);
}

TEST_F(StrokerTest, RightAngleJoins)
{
    // (0,0) -> (10,0) -> (10,10): the forward side is outside the corner, around (11, -1).
    struct Case {
        const char* name;
        StrokerTypes::LineJoin join;
        float limit;
        std::vector<TessPoint> expect; // outer points strictly beyond both offset lines
    };
    const float r = 1 / std::sqrt(2.0f);
    const float clip = std::sqrt(2.0f) - 1; // clipped corner at distance 1 along the bisector
    const Case cases[] = {
        {"miter", Stroker::Join_Miter, 3, {{11, -1}}},
        {"clipped", Stroker::Join_Miter, 1, {{10 + clip, -1}, {11, -clip}}},
        {"miter bevel", Stroker::Join_MiterBevel, 1, {}},
        {"bevel", Stroker::Join_Bevel, 3, {}},
        {"round", Stroker::Join_Round, 3, {{10 + r, -r}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        S->Width = 1;
        S->LineJoin = c.join;
        S->MiterLimit = c.limit;
        S->StartCap = S->EndCap = Stroker::Cap_None;
        S->CurveTolerance = 0.05f;
        const auto outlines = Stroke({{0, 0}, {10, 0}, {10, 10}});
        ASSERT_EQ(outlines.size(), 1u);
        std::vector<TessPoint> outer;
        bool bevelStart = false, bevelEnd = false;
        for (const TessPoint& p : outlines[0]) {
            if (p.x > 10 + 1e-4f && p.y < -1e-4f) outer.push_back(p);
            bevelStart |= std::hypot(p.x - 10, p.y + 1) < 1e-5f;
            bevelEnd |= std::hypot(p.x - 11, p.y) < 1e-5f;
        }
        if (c.join == Stroker::Join_Round) {
            EXPECT_GT(outer.size(), 1u);
            for (const TessPoint& p : outer) EXPECT_NEAR(std::hypot(p.x - 10, p.y), 1, 1e-5);
            continue;
        }
        ASSERT_EQ(outer.size(), c.expect.size());
        for (size_t i = 0; i < outer.size(); ++i) {
            EXPECT_NEAR(outer[i].x, c.expect[i].x, 1e-5);
            EXPECT_NEAR(outer[i].y, c.expect[i].y, 1e-5);
        }
        if (c.expect.empty()) EXPECT_TRUE(bevelStart && bevelEnd);
        if (c.limit == 3 && c.join == Stroker::Join_Miter)
            EXPECT_NEAR(std::hypot(outer[0].x - 10, outer[0].y), std::sqrt(2.0), 1e-5);
    }
}

TEST_F(StrokerTest, TurnBackGetsSquareEndOfMiterLength)
{
    S->Width = 1;
    S->LineJoin = Stroker::Join_Miter;
    S->MiterLimit = 3;
    S->StartCap = S->EndCap = Stroker::Cap_None;
    const auto outlines = Stroke({{0, 0}, {10, 0}, {5, 0}});
    ASSERT_EQ(outlines.size(), 1u);
    int found = 0;
    for (const TessPoint& p : outlines[0])
        if (std::fabs(p.x - 13) < 1e-5f && std::fabs(std::fabs(p.y) - 1) < 1e-5f) ++found;
    EXPECT_EQ(found, 4) << "both sides end square at the turn";
    float maxX = 0;
    for (const TessPoint& p : outlines[0]) maxX = std::max(maxX, p.x);
    EXPECT_NEAR(maxX, 13, 1e-5);
}

TEST_F(StrokerTest, ClosedPathsAndDegenerateInput)
{
    S->Width = 1;
    S->LineJoin = Stroker::Join_Miter;
    // A square closed by coincidence: two contours, outer and inner, no caps.
    auto outlines = Stroke({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}});
    ASSERT_EQ(outlines.size(), 2u);
    EXPECT_NEAR(ShoelaceArea(outlines[0]) - ShoelaceArea(outlines[1]), 12 * 12 - 8 * 8, 1e-3);
    for (const auto& o : outlines)
        for (const TessPoint& p : o) {
            const float d = std::max(std::fabs(p.x - 5), std::fabs(p.y - 5));
            EXPECT_TRUE(std::fabs(d - 6) < 1e-5f || std::fabs(d - 4) < 1e-5f) << p.x << "," << p.y;
        }
    // A-B-A: the closing test drops the last point and A-B is stroked open.
    outlines = Stroke({{0, 0}, {10, 0}, {0, 0}});
    ASSERT_EQ(outlines.size(), 1u);

    // Duplicate points and NaN points are dropped; a single point draws nothing.
    S->AddVertex(1, 1);
    S->AddVertex(1, 1);
    S->AddVertex(NAN, 2);
    EXPECT_EQ(S->GetPathSize(), 1u);
    EXPECT_TRUE(Stroke({}).empty());

    // A width that is no number draws nothing and still consumes the path.
    for (float width : {NAN, INFINITY}) {
        S->Width = width;
        EXPECT_TRUE(Stroke({{0, 0}, {10, 0}, {10, 10}}).empty());
        EXPECT_EQ(S->GetPathSize(), 0u);
    }
    // A zero width traces the centre line forth and back.
    S->Width = 0;
    outlines = Stroke({{0, 0}, {10, 0}, {10, 10}});
    ASSERT_EQ(outlines.size(), 1u);
    EXPECT_NEAR(ShoelaceArea(outlines[0]), 0, 1e-6);
}

TEST_F(StrokerTest, RoundArcsAreBoundedWhateverTheWidth)
{
    struct Case {
        float width, tolerance;
    };
    const Case cases[] = {{1e7f, 1.0f}, {1.0f, 0.0f}, {1.0f, -4.0f}, {1.0f, NAN}, {50.0f, 1e-9f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        S->Width = c.width;
        S->CurveTolerance = c.tolerance;
        S->LineJoin = Stroker::Join_Round;
        S->StartCap = S->EndCap = Stroker::Cap_Round;
        const auto outlines = Stroke({{0, 0}, {100, 0}, {100, 100}, {0, 100}});
        ASSERT_EQ(outlines.size(), 1u);
        // Two caps and four joins (each side of two corners), each at most the bound plus its ends.
        EXPECT_LE(outlines[0].size(), 6u * (Stroker::kMaxArcSteps + 2));
    }
}

TEST_F(StrokerTest, OneSideOfAClosedOutline)
{
    S->Width = 1;
    S->LineJoin = Stroker::Join_Miter;
    VertexPath sink(PathHeap.get());
    for (bool reversed : {false, true}) {
        // The second outline repeats its first point at the end, which changes nothing.
        std::vector<TessPoint> square{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
        if (reversed) square.push_back({0, 0});
        for (TessPoint p : square) S->AddVertex(p.x, p.y);
        S->GenerateOneSide(sink, reversed);
        EXPECT_EQ(S->GetPathSize(), 0u);
    }
    ASSERT_EQ(sink.Spans.GetSize(), 2u);
    Outline a, b;
    for (uint32_t j = 0; j < sink.Spans[0].Count; ++j) a.push_back(sink.Vertices[sink.Spans[0].Start + j]);
    for (uint32_t j = 0; j < sink.Spans[1].Count; ++j) b.push_back(sink.Vertices[sink.Spans[1].Start + j]);
    const double areas[] = {ShoelaceArea(a), ShoelaceArea(b)};
    EXPECT_NEAR(std::max(areas[0], areas[1]), 144, 1e-3);
    EXPECT_NEAR(std::min(areas[0], areas[1]), 64, 1e-3);
}
