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

    // The pieces of the sweep: node lists run down (by y, then x along a level), every left node
    // lies on or left of the right side at its height, the outline (left side down, right side
    // up) has the triangles' area, and no piece vertex lies inside another piece's outline edge,
    // so neighbours meet at shared vertices.
    void ExpectMonotonePieces()
    {
        using Vantorium::Render::TessNode;
        std::map<uint32_t, double> outlineArea, triangleArea;
        std::vector<std::pair<uint32_t, uint32_t>> edges;
        std::vector<uint32_t> used;
        int faults = 0;
        for (uint32_t i = 0; i < Tess->GetPieceCount(); ++i) {
            const auto& piece = Tess->GetPiece(i);
            std::vector<uint32_t> left, right;
            float lastY = -1e30f, lastX = -1e30f;
            for (const TessNode* n = piece.Head; n; n = n->Next) {
                const uint32_t v = uint32_t(n->Ref) & 0x0FFFFFFF;
                const auto& p = Tess->GetResultVertex(v);
                if (p.y < lastY || (p.y == lastY && p.x < lastX)) ++faults;
                lastY = p.y;
                lastX = p.x;
                (n->Ref < 0 ? left : right).push_back(v);
                used.push_back(v);
            }
            auto at = [this](uint32_t v) { return Tess->GetResultVertex(v); };
            for (uint32_t l : left) {
                const auto p = at(l);
                for (size_t k = 0; k + 1 < right.size(); ++k) {
                    const auto a = at(right[k]), b = at(right[k + 1]);
                    if (a.y < p.y && p.y < b.y && p.x > a.x + (p.y - a.y) / (b.y - a.y) * (b.x - a.x) + 1e-3) ++faults;
                }
            }
            std::vector<uint32_t> ring = left;
            ring.insert(ring.end(), right.rbegin(), right.rend());
            double area = 0;
            for (size_t k = 0; k < ring.size(); ++k) {
                const auto a = at(ring[k]), b = at(ring[(k + 1) % ring.size()]);
                area += double(b.x) * a.y - double(a.x) * b.y;
                if (ring[k] != ring[(k + 1) % ring.size()]) edges.push_back({ring[k], ring[(k + 1) % ring.size()]});
            }
            outlineArea[piece.Style] += area / 2;
        }
        for (uint32_t m = 0; m < Tess->GetMeshCount(); ++m)
            for (uint32_t t = 0; t < Tess->GetMeshTriangleCount(m); ++t) {
                const auto& tri = Tess->GetTriangle(m, t);
                const auto &a = Tess->GetResultVertex(tri.V[0]), &b = Tess->GetResultVertex(tri.V[1]),
                           &c = Tess->GetResultVertex(tri.V[2]);
                triangleArea[a.Styles[0]] += (double(b.x - a.x) * (c.y - a.y) - double(b.y - a.y) * (c.x - a.x)) / 2;
            }
        for (auto [style, area] : outlineArea)
            EXPECT_NEAR(area, triangleArea[style], 1e-3 * (1 + std::fabs(area))) << "style " << style;
        std::sort(used.begin(), used.end());
        used.erase(std::unique(used.begin(), used.end()), used.end());
        for (auto [u, v] : edges) {
            const auto a = Tess->GetResultVertex(u), b = Tess->GetResultVertex(v);
            const double dx = double(b.x) - a.x, dy = double(b.y) - a.y, len2 = dx * dx + dy * dy;
            for (uint32_t w : used) {
                if (w == u || w == v) continue;
                const auto q = Tess->GetResultVertex(w);
                const double t = ((q.x - a.x) * dx + (q.y - a.y) * dy) / len2;
                const double cross = (q.x - a.x) * dy - (q.y - a.y) * dx;
                if (t > 1e-6 && t < 1 - 1e-6 && std::fabs(cross) < 1e-6 * std::sqrt(len2) &&
                    (q.x != a.x || q.y != a.y) && (q.x != b.x || q.y != b.y))
                    ++faults;
            }
        }
        EXPECT_EQ(faults, 0);
    }

    std::unique_ptr<Vantorium::LinearHeap> Work, Result;
    std::unique_ptr<Vantorium::Render::Tessellator> Tess;
};
