// Shared fixtures of the shapes tests: a running kernel with the tessellator's two linear heaps,
// and a coverage check that compares a tessellation with the fill rule evaluated point by point
// on the input paths.
#pragma once

#include "tests/ui/kernel/KernelTestSupport.h"

#include "ui/kernel/LinearHeap.h"
#include "ui/render/shapes/Tessellator.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <vector>

struct TestPath {
    std::vector<Vantorium::Render::TessPoint> Points;
    uint32_t Left = 0, Right = 1;
};

class ShapesTest : public KernelTest {
protected:
    void SetUp() override
    {
        KernelTest::SetUp();
        Work = std::make_unique<Vantorium::LinearHeap>(Vantorium::GlobalHeap);
        Result = std::make_unique<Vantorium::LinearHeap>(Vantorium::GlobalHeap);
        Tess = std::make_unique<Vantorium::Render::Tessellator>(Work.get(), Result.get());
        Tess->SetEdgeAAWidth(0);
    }
    void TearDown() override
    {
        Tess.reset();
        Work.reset();
        Result.reset();
        KernelTest::TearDown();
    }

    void Feed(const std::vector<TestPath>& paths, bool close = true)
    {
        for (const TestPath& p : paths) {
            for (const auto& pt : p.Points) Tess->AddVertex(pt.x, pt.y);
            if (close) Tess->ClosePath();
            Tess->FinalizePath(p.Left, p.Right, false, false);
        }
    }

    // Twice the signed area of every triangle, summed per style (all must wind one way).
    std::map<uint32_t, double> AreaByStyle()
    {
        std::map<uint32_t, double> area;
        for (uint32_t m = 0; m < Tess->GetMeshCount(); ++m)
            for (uint32_t t = 0; t < Tess->GetMeshTriangleCount(m); ++t) {
                const auto& tri = Tess->GetTriangle(m, t);
                const auto &a = Tess->GetResultVertex(tri.V[0]), &b = Tess->GetResultVertex(tri.V[1]),
                           &c = Tess->GetResultVertex(tri.V[2]);
                const double s = double(b.x - a.x) * (c.y - a.y) - double(b.y - a.y) * (c.x - a.x);
                EXPECT_GT(s, 0) << "triangle " << t << " of mesh " << m;
                area[a.Styles[0]] += s / 2;
            }
        return area;
    }

    // The style the fill rule gives point (x, y): counters over the edges left of it.
    static uint32_t ReferenceStyle(const std::vector<TestPath>& paths, double x, double y, uint32_t rule)
    {
        std::map<uint32_t, int> counters;
        for (const TestPath& p : paths) {
            std::vector<Vantorium::Render::TessPoint> pts = p.Points;
            if (pts.size() >= 3 && (pts.front().x != pts.back().x || pts.front().y != pts.back().y))
                pts.push_back(pts.front());
            for (size_t i = 0; i + 1 < pts.size(); ++i) {
                const auto a = pts[i], b = pts[i + 1];
                const double yu = std::min(a.y, b.y), yl = std::max(a.y, b.y);
                if (a.y == b.y || y < yu || y >= yl) continue;
                const double xe = a.x + (y - a.y) / (double(b.y) - a.y) * (double(b.x) - a.x);
                if (xe >= x) continue;
                const int dir = b.y > a.y ? 1 : -1;
                for (auto [s, d] : {std::pair{p.Left, dir}, std::pair{p.Right, -dir}}) {
                    if (s == 0) continue;
                    counters[s] = rule == 1 ? (counters[s] ^ 1) : counters[s] + d;
                }
            }
        }
        uint32_t best = 0;
        for (auto [s, c] : counters)
            if (c != 0) best = std::max(best, s);
        return best;
    }

    static bool NearEdge(const std::vector<TestPath>& paths, double x, double y)
    {
        for (const TestPath& p : paths)
            for (size_t i = 0; i < p.Points.size(); ++i) {
                const auto a = p.Points[i], b = p.Points[(i + 1) % p.Points.size()];
                const double dx = b.x - a.x, dy = b.y - a.y, l = dx * dx + dy * dy;
                double t = l > 0 ? ((x - a.x) * dx + (y - a.y) * dy) / l : 0;
                t = std::clamp(t, 0.0, 1.0);
                if (std::hypot(a.x + t * dx - x, a.y + t * dy - y) < 1e-3) return true;
            }
        return false;
    }

    // Every sample point is covered by exactly the triangles the fill rule asks for: none where
    // the style is empty, one of the right style elsewhere.
    void ExpectCoverage(const std::vector<TestPath>& paths, uint32_t rule, double x0, double y0, double x1,
                        double y1, int steps)
    {
        int mismatches = 0;
        for (int i = 0; i < steps; ++i)
            for (int j = 0; j < steps; ++j) {
                const double x = x0 + (x1 - x0) * (i + 0.5371) / steps;
                const double y = y0 + (y1 - y0) * (j + 0.4629) / steps;
                if (NearEdge(paths, x, y)) continue;
                const uint32_t want = ReferenceStyle(paths, x, y, rule);
                int covered = 0;
                uint32_t got = 0;
                for (uint32_t m = 0; m < Tess->GetMeshCount(); ++m)
                    for (uint32_t t = 0; t < Tess->GetMeshTriangleCount(m); ++t) {
                        const auto& tri = Tess->GetTriangle(m, t);
                        const auto &a = Tess->GetResultVertex(tri.V[0]), &b = Tess->GetResultVertex(tri.V[1]),
                                   &c = Tess->GetResultVertex(tri.V[2]);
                        auto side = [&](const auto& p, const auto& q) {
                            return (double(q.x) - p.x) * (y - p.y) - (double(q.y) - p.y) * (x - p.x);
                        };
                        if (side(a, b) > 1e-9 && side(b, c) > 1e-9 && side(c, a) > 1e-9) {
                            ++covered;
                            got = a.Styles[0];
                        }
                    }
                if (covered != (want ? 1 : 0) || (want && got != want)) ++mismatches;
            }
        EXPECT_EQ(mismatches, 0);
    }

    std::unique_ptr<Vantorium::LinearHeap> Work, Result;
    std::unique_ptr<Vantorium::Render::Tessellator> Tess;
};
