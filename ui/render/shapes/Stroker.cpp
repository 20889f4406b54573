#include "ui/render/shapes/Stroker.h"

#include "ui/kernel/LinearHeap.h"

#include <algorithm>
#include <cmath>

namespace Vantorium::Render {

uint32_t ArcStepCount(float sweep, float step)
{
    if (!(step > 0) || !(sweep >= 0)) return StrokerTypes::kMaxArcSteps;
    const float k = sweep / step;
    if (!(k < float(StrokerTypes::kMaxArcSteps))) return StrokerTypes::kMaxArcSteps;
    return uint32_t(k);
}

float ArcPointScale(uint32_t steps, float angle)
{
    if (steps < 2 || !(angle > 1e-3f) || !(angle < StrokerTypes::kPi)) return 1;
    // steps triangles from the centre: two with one inner point, steps - 2 with two. A lone
    // inner point stops at the polygon whose sides touch the circle (more points stay inside it).
    const float ratio = angle / std::sin(angle);
    if (steps == 2) return std::min(ratio, 1 / std::cos(angle / 2));
    const float m = float(steps - 2);
    return (std::sqrt(1 + m * float(steps) * ratio) - 1) / m;
}

bool ClampCoordinate(float& v)
{
    if (v != v) return false;
    if (v > StrokerTypes::kMaxCoordinate) v = StrokerTypes::kMaxCoordinate;
    if (v < -StrokerTypes::kMaxCoordinate) v = -StrokerTypes::kMaxCoordinate;
    return true;
}

void Stroker::SetToleranceParams(const ToleranceParams& p)
{
    CurveTolerance = p.CurveTolerance;
    IntersectionEpsilon = p.IntersectionEpsilon;
}

void Stroker::Clear()
{
    Path.Reset();
    Closed = false;
    if (pHeap) pHeap->ClearAndRelease();
}

float Stroker::GetLastX() const { return Path.IsEmpty() ? 0.0f : Path[Path.GetSize() - 1].x; }
float Stroker::GetLastY() const { return Path.IsEmpty() ? 0.0f : Path[Path.GetSize() - 1].y; }

void Stroker::AddVertex(float x, float y) { AppendStrokeVertex(Path, x, y); }

bool Stroker::ClosingTest() { return CloseStrokePath(Path); }

void Stroker::ClosePath()
{
    ClosingTest();
    Closed = true;
}

void Stroker::ForwardPass(TessBase& sink, uint32_t n, bool closed)
{
    if (closed) {
        for (uint32_t i = 0; i < n; ++i) {
            const StrokeVertex& prev = Path[(i + n - 1) % n];
            Join(sink, prev, Path[i], Path[(i + 1) % n], prev.len, Path[i].len);
        }
        return;
    }
    for (uint32_t i = 1; i + 1 < n; ++i) Join(sink, Path[i - 1], Path[i], Path[i + 1], Path[i - 1].len, Path[i].len);
}

void Stroker::BackwardPass(TessBase& sink, uint32_t n, bool closed)
{
    if (closed) {
        for (uint32_t i = n; i-- > 0;) {
            const StrokeVertex& prev = Path[(i + n - 1) % n];
            Join(sink, Path[(i + 1) % n], Path[i], prev, Path[i].len, prev.len);
        }
        return;
    }
    for (uint32_t i = n - 2; i >= 1; --i) Join(sink, Path[i + 1], Path[i], Path[i - 1], Path[i].len, Path[i - 1].len);
}

void Stroker::GenerateStroke(TessBase& sink)
{
    if (!Closed) Closed = ClosingTest();
    const uint32_t n = uint32_t(Path.GetSize());
    // A width that is no number has no outline; the path is consumed all the same.
    if (n > 1 && std::isfinite(Width)) {
        if (Closed) {
            ForwardPass(sink, n, true);
            sink.ClosePath();
            sink.FinalizePath(0, 1, false, false);
            BackwardPass(sink, n, true);
        } else {
            Cap(sink, Path[0], Path[1], Path[0].len, StartCap);
            ForwardPass(sink, n, false);
            Cap(sink, Path[n - 1], Path[n - 2], Path[n - 2].len, EndCap);
            if (n > 2) BackwardPass(sink, n, false);
        }
        sink.ClosePath();
        sink.FinalizePath(0, 1, false, false);
    }
    Closed = false;
    Path.Truncate(0);
}

void Stroker::GenerateOneSide(TessBase& sink, bool reversed)
{
    // Closed without a test, but a last point on the first would leave a join with no length.
    if (Path.GetSize() > 2) {
        const StrokeVertex& first = Path[0];
        const StrokeVertex& last = Path.Back();
        if (first.x == last.x && first.y == last.y) Path.PopBack();
    }
    const uint32_t n = uint32_t(Path.GetSize());
    if (n > 2 && std::isfinite(Width)) {
        StrokeVertex& last = Path.Back();
        last.len = std::sqrt((Path[0].x - last.x) * (Path[0].x - last.x) + (Path[0].y - last.y) * (Path[0].y - last.y));
        if (reversed) BackwardPass(sink, n, true);
        else ForwardPass(sink, n, true);
        sink.ClosePath();
        sink.FinalizePath(0, 1, false, false);
    }
    Closed = false;
    Path.Truncate(0);
}

void Stroker::Join(TessBase& sink, const StrokeVertex& p0, const StrokeVertex& p1, const StrokeVertex& p2, float len0,
                   float len1)
{
    const float w = Width;
    if (w == 0) {
        sink.AddVertex(p1.x, p1.y);
        return;
    }
    const float n0x = w * (p1.y - p0.y) / len0, n0y = w * (p0.x - p1.x) / len0;
    const float n1x = w * (p2.y - p1.y) / len1, n1y = w * (p1.x - p2.x) / len1;
    const float eps = (len0 + len1) * IntersectionEpsilon;
    const float cross = (p2.x - p1.x) * (p1.y - p0.y) - (p1.x - p0.x) * (p2.y - p1.y);
    if (cross > 0) {
        // Inner side of the corner.
        Miter(sink, Join_MiterBevel, std::fmin(len0, len1) / w, 0, p0, p1, p2, n0x, n0y, n1x, n1y, eps);
        return;
    }
    const float a = std::sqrt((n0x + n1x) * (n0x + n1x) + (n0y + n1y) * (n0y + n1y)) * 0.5f;
    if ((LineJoin == Join_Round || LineJoin == Join_Bevel) && CurveTolerance * 0.125f > w - a) {
        float x, y;
        if (IntersectLines(p0.x + n0x, p0.y + n0y, p1.x + n0x, p1.y + n0y, p1.x + n1x, p1.y + n1y, p2.x + n1x,
                           p2.y + n1y, eps, &x, &y))
            sink.AddVertex(x, y);
        else
            sink.AddVertex(p1.x + n0x, p1.y + n0y);
        return;
    }
    switch (LineJoin) {
    case Join_Miter:
    case Join_MiterBevel: Miter(sink, LineJoin, MiterLimit, a, p0, p1, p2, n0x, n0y, n1x, n1y, eps); break;
    case Join_Round: RoundJoin(sink, p1, n0x, n0y, n1x, n1y); break;
    default:
        sink.AddVertex(p1.x + n0x, p1.y + n0y);
        sink.AddVertex(p1.x + n1x, p1.y + n1y);
        break;
    }
}

void Stroker::Miter(TessBase& sink, StrokerTypes::LineJoin type, float limit, float avgLen, const StrokeVertex& p0,
                    const StrokeVertex& p1, const StrokeVertex& p2, float n0x, float n0y, float n1x, float n1y,
                    float eps)
{
    const float k = limit * Width;
    const float ax = p1.x + n0x, ay = p1.y + n0y; // p1 + N0
    const float bx = p1.x + n1x, by = p1.y + n1y; // p1 + N1
    float mx, my;
    bool turnBack = false;
    float len = 0;
    if (!IntersectLines(p0.x + n0x, p0.y + n0y, ax, ay, bx, by, p2.x + n1x, p2.y + n1y, eps, &mx, &my)) {
        // Parallel offsets: straight on, or the path turns back on itself.
        const float s0 = n0x * (p0.y - ay) - n0y * (p0.x - ax);
        const float s2 = n0x * (p2.y - ay) - n0y * (p2.x - ax);
        if ((s0 < 0 && s2 > 0) || (s0 > 0 && s2 < 0)) {
            sink.AddVertex(ax, ay);
            return;
        }
        turnBack = true;
    } else {
        len = std::sqrt((mx - p1.x) * (mx - p1.x) + (my - p1.y) * (my - p1.y));
        if (k >= len) {
            sink.AddVertex(mx, my);
            return;
        }
    }
    if (type == Join_MiterBevel) {
        sink.AddVertex(ax, ay);
        sink.AddVertex(bx, by);
    } else if (turnBack) {
        sink.AddVertex(ax - limit * n0y, ay + limit * n0x);
        sink.AddVertex(bx + limit * n1y, by - limit * n1x);
    } else {
        const float d = len - avgLen;
        const float f = d != 0 ? (k - avgLen) / d : 1.0f;
        sink.AddVertex(ax + f * (mx - ax), ay + f * (my - ay));
        sink.AddVertex(bx + f * (mx - bx), by + f * (my - by));
    }
}

void Stroker::RoundJoin(TessBase& sink, const StrokeVertex& p1, float n0x, float n0y, float n1x, float n1y)
{
    const float w = Width;
    const float a0 = std::atan2(n0y, n0x);
    float a1 = std::atan2(n1y, n1x);
    if (a0 > a1) a1 += kTwoPi;
    const float step = 2 * std::acos(w / (w + CurveTolerance * 0.25f));
    const uint32_t k = ArcStepCount(a1 - a0, step);
    const float d = (a1 - a0) / float(k + 1);
    sink.AddVertex(p1.x + n0x, p1.y + n0y);
    for (uint32_t j = 1; j <= k; ++j) {
        const float a = a0 + float(j) * d;
        sink.AddVertex(p1.x + w * std::cos(a), p1.y + w * std::sin(a));
    }
    sink.AddVertex(p1.x + n1x, p1.y + n1y);
}

void Stroker::Cap(TessBase& sink, const StrokeVertex& p, const StrokeVertex& q, float len, StrokerTypes::LineCap cap)
{
    const float w = Width;
    if (w == 0) {
        sink.AddVertex(p.x, p.y);
        return;
    }
    const float dx = (p.x - q.x) / len, dy = (p.y - q.y) / len;
    if (cap == Cap_Round) {
        const float a0 = std::atan2(-dx * w, dy * w);
        const float step = 2 * std::acos(w / (w + CurveTolerance * 0.25f));
        const uint32_t k = ArcStepCount(kPi, step);
        sink.AddVertex(p.x + w * dy, p.y - w * dx);
        for (uint32_t j = 1; j <= k; ++j) {
            const float a = a0 + float(j) * kPi / float(k + 1);
            sink.AddVertex(p.x + w * std::cos(a), p.y + w * std::sin(a));
        }
        sink.AddVertex(p.x - w * dy, p.y + w * dx);
        return;
    }
    // Without a cap the end comes in as far as the smoothing fringe will reach beyond it.
    const float reach = FlatCapReach(cap, w, FlatCapInset, len);
    const float ex = reach * dx, ey = reach * dy;
    sink.AddVertex(p.x + w * dy + ex, p.y - w * dx + ey);
    sink.AddVertex(p.x - w * dy + ex, p.y + w * dx + ey);
}

} // namespace Vantorium::Render
