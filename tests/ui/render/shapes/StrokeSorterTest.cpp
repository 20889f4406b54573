#include "tests/ui/render/shapes/ShapesTestSupport.h"

#include "ui/render/shapes/StrokeSorter.h"
#include "ui/render/shapes/TransformerBase.h"

#include <algorithm>

using namespace Vantorium::Render;

namespace {

class SorterTest : public ShapesTest {
protected:
    void SetUp() override
    {
        ShapesTest::SetUp();
        SortHeap = std::make_unique<Vantorium::LinearHeap>(Vantorium::GlobalHeap);
        Sorter = std::make_unique<StrokeSorter>(SortHeap.get());
    }
    void TearDown() override
    {
        Sorter.reset();
        SortHeap.reset();
        ShapesTest::TearDown();
    }

    void AddLine(const std::vector<TessPoint>& points, bool closed = false)
    {
        for (const TessPoint& p : points) Sorter->AddPoint(p.x, p.y, 1);
        Sorter->FinalizePath(closed, 0, false, false);
    }

    std::vector<std::vector<TessPoint>> Output() const
    {
        std::vector<std::vector<TessPoint>> out;
        for (uint64_t i = 0; i < Sorter->OutputPaths.GetSize(); ++i) {
            const SorterPath& p = Sorter->OutputPaths[i];
            std::vector<TessPoint> pts;
            for (uint32_t j = 0; j < p.Count(); ++j) {
                const SorterVertex& v = Sorter->OutputVertices[p.Start + j];
                pts.push_back({v.x, v.y});
            }
            out.push_back(pts);
        }
        return out;
    }

    std::unique_ptr<Vantorium::LinearHeap> SortHeap;
    std::unique_ptr<StrokeSorter> Sorter;
};

class Scale final : public TransformerBase {
public:
    explicit Scale(float s) : S(s) {}
    void TransformPoint(float* x, float* y) const override
    {
        *x = *x * S + 1;
        *y = *y * S;
    }
    float OverallScale() const override { return S; }
    float XScale() const override { return S; }
    float YScale() const override { return S; }
    float S;
};

} // namespace

TEST_F(SorterTest, EdgesInAnyOrderChainIntoOneClosedSquare)
{
    const std::vector<std::vector<TessPoint>> edges = {
        {{0, 0}, {10, 0}}, {{10, 0}, {10, 10}}, {{10, 10}, {0, 10}}, {{0, 10}, {0, 0}}};
    std::vector<int> order = {0, 1, 2, 3};
    do {
        Sorter->Clear();
        for (int i : order) AddLine(edges[i]);
        Sorter->Sort();
        const auto out = Output();
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0].size(), 5u);
        EXPECT_TRUE(Sorter->OutputPaths[0].IsClosed());
        EXPECT_EQ(out[0].front().x, out[0].back().x);
        EXPECT_EQ(out[0].front().y, out[0].back().y);
    } while (std::next_permutation(order.begin(), order.end()));
}

TEST_F(SorterTest, ChainsJoinOnlyAtStartPoints)
{
    struct Case {
        const char* name;
        std::vector<std::vector<TessPoint>> paths;
        std::vector<size_t> sizes; // output paths by vertex count, sorted
    };
    const Case cases[] = {
        {"meeting ends stay apart", {{{0, 0}, {5, 5}}, {{10, 0}, {5, 5}}}, {2, 2}},
        {"three in a row", {{{5, 0}, {9, 0}}, {{0, 0}, {5, 0}}, {{9, 0}, {9, 4}}}, {4}},
        {"branch takes one", {{{0, 0}, {5, 0}}, {{5, 0}, {9, 0}}, {{5, 0}, {5, 9}}}, {2, 3}},
        {"single point dropped", {{{3, 3}}, {{0, 0}, {1, 1}}}, {2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sorter->Clear();
        for (const auto& p : c.paths) AddLine(p);
        Sorter->Sort();
        std::vector<size_t> sizes;
        for (const auto& p : Output()) sizes.push_back(p.size());
        std::sort(sizes.begin(), sizes.end());
        EXPECT_EQ(sizes, c.sizes);
    }
}

TEST_F(SorterTest, PathStartingAtThePreviousEndContinuesIt)
{
    AddLine({{0, 0}, {4, 0}});
    Sorter->AddPoint(4, 0, 1);
    Sorter->AddQuad(6, 2, 8, 0);
    Sorter->FinalizePath(0, 0, false, false);
    ASSERT_EQ(Sorter->InputPaths.GetSize(), 1u);
    EXPECT_EQ(Sorter->InputPaths[0].Count(), 4u);
    EXPECT_EQ(Sorter->InputVertices[2].kind, 2);
    // NaN and infinite points never enter.
    Sorter->AddPoint(NAN, 1, 1);
    Sorter->AddPoint(1, INFINITY, 1);
    EXPECT_EQ(Sorter->InputVertices.GetSize(), 4u);
}

TEST_F(SorterTest, DashWalk)
{
    auto pattern = [](std::vector<float> lengths, float phase) {
        DashPattern p;
        p.Count = uint32_t(lengths.size());
        std::copy(lengths.begin(), lengths.end(), p.Lengths);
        p.Phase = phase;
        return p;
    };
    using Dashes = std::vector<std::pair<float, float>>; // x ranges along y = 0
    struct Case {
        const char* name;
        DashPattern pattern;
        Dashes expect;
    };
    const Dashes solid = {{0, 100}};
    const Case cases[] = {
        {"odd count doubled", pattern({10}, 0), {{0, 10}, {20, 30}, {40, 50}, {60, 70}, {80, 90}}},
        {"phase inside the gap", pattern({10}, 15), {{5, 15}, {25, 35}, {45, 55}, {65, 75}, {85, 95}}},
        {"phase modulo the pattern", pattern({10}, 15 + 20 * 1000), {{5, 15}, {25, 35}, {45, 55}, {65, 75}, {85, 95}}},
        {"negative phase", pattern({10}, -5), {{5, 15}, {25, 35}, {45, 55}, {65, 75}, {85, 95}}},
        {"two lengths", pattern({30, 20}, 0), {{0, 30}, {50, 80}}},
        {"three lengths", pattern({10, 5, 20}, 0), {{0, 10}, {15, 35}, {45, 50}, {70, 80}, {85, 100}}},
        {"zero length", pattern({10, 0}, 0), solid},
        {"negative length", pattern({10, -3}, 0), solid},
        {"NaN length", pattern({NAN, 3}, 0), solid},
        {"infinite length", pattern({INFINITY, 3}, 0), solid},
        {"too fine", pattern({1e-3f}, 0), solid},
        {"no lengths", pattern({}, 0), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sorter->Clear();
        AddLine({{0, 0}, {100, 0}});
        Sorter->Sort();
        Sorter->ApplyDashes(c.pattern, ToleranceParams(), 1);
        Dashes got;
        for (const auto& p : Output()) {
            if (p.size() < 2) continue; // a vertex passed inside a gap
            got.push_back({p.front().x, p.back().x});
            for (const auto& v : p) EXPECT_EQ(v.y, 0);
        }
        ASSERT_EQ(got.size(), c.expect.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_NEAR(got[i].first, c.expect[i].first, 1e-3);
            EXPECT_NEAR(got[i].second, c.expect[i].second, 1e-3);
        }
    }
}

TEST_F(SorterTest, DashesFollowClosedPathsAndCurves)
{
    AddLine({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}});
    Sorter->AddPoint(100, 0, 1);
    Sorter->AddQuad(150, 50, 200, 0);
    Sorter->FinalizePath(0, 0, false, false);
    Sorter->Sort();
    DashPattern p;
    p.Count = 2;
    p.Lengths[0] = 3;
    p.Lengths[1] = 1;
    Sorter->ApplyDashes(p, ToleranceParams(), 4);
    double drawnSquare = 0, drawnCurve = 0;
    for (const auto& path : Output()) {
        double length = 0;
        for (size_t i = 0; i + 1 < path.size(); ++i)
            length += std::hypot(path[i + 1].x - path[i].x, path[i + 1].y - path[i].y);
        (path.front().x < 50 ? drawnSquare : drawnCurve) += length;
    }
    for (uint64_t i = 0; i < Sorter->OutputPaths.GetSize(); ++i) EXPECT_FALSE(Sorter->OutputPaths[i].IsClosed());
    // Three quarters of the perimeter is drawn; the curve was flattened into plain points.
    EXPECT_NEAR(drawnSquare, 30, 1e-3);
    EXPECT_GT(drawnCurve, 0.7 * 100);
    for (uint64_t i = 0; i < Sorter->OutputVertices.GetSize(); ++i) EXPECT_EQ(Sorter->OutputVertices[i].kind, 1);
}

TEST_F(SorterTest, SnapToPixels)
{
    struct Case {
        const char* name;
        std::vector<TessPoint> path;
        std::vector<TessPoint> expect;
    };
    const Case cases[] = {
        {"diagonal only", {{0.3f, 0.3f}, {5.6f, 7.2f}}, {{0.3f, 0.3f}, {5.6f, 7.2f}}},
        {"vertical", {{10.3f, 0.2f}, {10.3f, 5.7f}}, {{10.25f, 0.2f}, {10.25f, 5.7f}}},
        {"vertical at half", {{10.5f, 0.2f}, {10.5f, 5.7f}, {-0.4f, 9.1f}}, {{11.25f, 0.2f}, {11.25f, 5.7f}, {-0.75f, 9.1f}}},
        {"horizontal", {{0.2f, -0.4f}, {3.7f, -0.4f}}, {{0.2f, -0.5f}, {3.7f, -0.5f}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sorter->Clear();
        AddLine(c.path);
        Sorter->Sort();
        Sorter->SnapToPixels(0.25f, 0.5f);
        const auto out = Output();
        ASSERT_EQ(out.size(), 1u);
        ASSERT_EQ(out[0].size(), c.expect.size());
        for (size_t i = 0; i < c.expect.size(); ++i) {
            EXPECT_FLOAT_EQ(out[0][i].x, c.expect[i].x);
            EXPECT_FLOAT_EQ(out[0][i].y, c.expect[i].y);
        }
    }
}

TEST_F(SorterTest, TransformAndOffsetEveryVertex)
{
    AddLine({{1, 2}, {3, 4}});
    Sorter->AddPoint(9, 9, 1);
    Sorter->AddCubic(10, 10, 11, 10, 12, 9);
    Sorter->FinalizePath(0, 0, false, false);
    Sorter->Sort();
    Sorter->TransformVertices(Scale(2));
    Sorter->OffsetVertices(0.5f, -0.5f);
    const auto out = Output();
    ASSERT_EQ(out.size(), 2u);
    EXPECT_FLOAT_EQ(out[0][0].x, 3.5f);
    EXPECT_FLOAT_EQ(out[0][0].y, 3.5f);
    EXPECT_FLOAT_EQ(out[1][3].x, 25.5f);
    EXPECT_FLOAT_EQ(out[1][3].y, 17.5f);
    EXPECT_EQ(Sorter->OutputVertices[Sorter->OutputPaths[1].Start + 1].kind, 3);
}
