#include "ui/render/shapes/StrokeSorter.h"

#include "ui/kernel/LinearHeap.h"
#include "ui/render/shapes/CurveMath.h"
#include "ui/render/shapes/TessSort.h"
#include "ui/render/shapes/TransformerBase.h"

#include <cmath>

namespace Vantorium::Render {

namespace {

bool RecordLess(const StrokeSorter::SortRecord& a, const StrokeSorter::SortRecord& b)
{
    return a.x < b.x || (a.x == b.x && a.y < b.y);
}

float Distance(const SorterVertex& a, const SorterVertex& b)
{
    return std::sqrt((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y));
}

float Snap(float v) { return v >= 0 ? std::floor(v + 0.5f) : std::floor(v - 0.5f); }

// Collects the flattened chains back into the sorter's input without joining them again.
class FlattenSink final : public TessBase {
public:
    explicit FlattenSink(StrokeSorter& sorter) : Sorter(sorter) {}
    void Clear() override {}
    float GetLastX() const override { return Sorter.GetLastX(); }
    float GetLastY() const override { return Sorter.GetLastY(); }
    void AddVertex(float x, float y) override
    {
        if (std::isfinite(x) && std::isfinite(y)) Sorter.InputVertices.Push({x, y, 0, 1, {0, 0, 0}});
    }
    void ClosePath() override {}
    void FinalizePath(uint32_t, uint32_t, bool, bool) override {}
    void Transform(const Matrix2x4&) override {}
    Matrix2x4 StretchTo(float, float, float, float) override { return Matrix2x4(); }
    uint32_t GetVertexCount() const override { return 0; }
    uint32_t GetMeshCount() const override { return 0; }
    uint32_t GetMeshVertexCount(uint32_t) const override { return 0; }
    uint32_t GetMeshTriangleCount(uint32_t) const override { return 0; }
    void GetMesh(uint32_t, TessMesh*) const override {}
    uint32_t GetVertices(TessMesh*, TessVertex*, uint32_t) override { return 0; }
    void GetTrianglesI16(uint32_t, uint16_t*, uint32_t, uint32_t) const override {}

private:
    StrokeSorter& Sorter;
};

} // namespace

StrokeSorter::StrokeSorter(LinearHeap* heap)
    : InputVertices(heap), InputPaths(heap), SortRecords(heap), OutputVertices(heap), OutputPaths(heap), pHeap(heap)
{
}

void StrokeSorter::Clear()
{
    InputVertices.Reset();
    InputPaths.Reset();
    SortRecords.Reset();
    OutputVertices.Reset();
    OutputPaths.Reset();
    PathStart = 0;
    if (pHeap) pHeap->ClearAndRelease();
}

float StrokeSorter::GetLastX() const
{
    return InputVertices.IsEmpty() ? 0.0f : InputVertices[InputVertices.GetSize() - 1].x;
}

float StrokeSorter::GetLastY() const
{
    return InputVertices.IsEmpty() ? 0.0f : InputVertices[InputVertices.GetSize() - 1].y;
}

void StrokeSorter::AddPoint(float x, float y, uint8_t kind)
{
    // A point that is no number could not be ordered, so it never enters.
    if (!std::isfinite(x) || !std::isfinite(y)) return;
    const uint64_t size = InputVertices.GetSize();
    if (size == PathStart && size > 0 && !InputPaths.IsEmpty()) {
        const SorterVertex& last = InputVertices[size - 1];
        if (last.x == x && last.y == y) {
            // The previous path goes on from its end.
            PathStart = InputPaths.Back().Start;
            InputPaths.PopBack();
            return;
        }
    }
    InputVertices.Push({x, y, 0, kind, {0, 0, 0}});
}

void StrokeSorter::AddQuad(float cx, float cy, float ax, float ay)
{
    AddPoint(cx, cy, 2);
    AddPoint(ax, ay, 2);
}

void StrokeSorter::AddCubic(float c1x, float c1y, float c2x, float c2y, float ax, float ay)
{
    AddPoint(c1x, c1y, 3);
    AddPoint(c2x, c2y, 3);
    AddPoint(ax, ay, 3);
}

void StrokeSorter::FinalizePath(uint32_t closed, uint32_t, bool, bool)
{
    const uint64_t size = InputVertices.GetSize();
    const uint64_t count = size - PathStart;
    if (count >= 2 && count <= SorterPath::CountMask) {
        SorterPath path;
        path.Start = PathStart;
        path.CountFlags = uint32_t(count) | (closed ? SorterPath::Flag_Closed : 0);
        if (InputPaths.Push(path)) {
            PathStart = uint32_t(size);
            return;
        }
    }
    InputVertices.Truncate(PathStart);
}

bool StrokeSorter::AppendChain(const SorterPath& path, bool first)
{
    for (uint32_t i = first ? 0 : 1; i < path.Count(); ++i) {
        if (OutputVertices.GetSize() - OutputPaths.Back().Start >= SorterPath::CountMask) return false;
        if (!OutputVertices.Push(InputVertices[path.Start + i])) return false;
    }
    return true;
}

void StrokeSorter::Sort()
{
    const uint64_t n = InputPaths.GetSize();
    if (!SortRecords.Resize(n)) return;
    for (uint64_t i = 0; i < n; ++i) {
        SorterPath& p = InputPaths[i];
        p.CountFlags &= ~SorterPath::Flag_Taken;
        const SorterVertex& v = InputVertices[p.Start];
        SortRecords[i] = {v.x, v.y, &p};
    }
    TessSort(SortRecords, 0, n, RecordLess);

    for (uint64_t r = 0; r < n; ++r) {
        SorterPath* path = SortRecords[r].Path;
        if (path->CountFlags & SorterPath::Flag_Taken) continue;
        SorterPath out;
        out.Start = uint32_t(OutputVertices.GetSize());
        if (!OutputPaths.Push(out)) return;
        bool first = true;
        while (path) {
            path->CountFlags |= SorterPath::Flag_Taken;
            const bool whole = AppendChain(*path, first);
            first = false;
            const uint64_t start = OutputPaths.Back().Start;
            const uint64_t end = OutputVertices.GetSize();
            if (!whole || end - start < 2) break;
            const SorterVertex& head = OutputVertices[start];
            const SorterVertex& tail = OutputVertices[end - 1];
            if (head.x == tail.x && head.y == tail.y) break;
            // Lower bound of the tail among the start points, then the first piece not taken.
            const SortRecord key{tail.x, tail.y, nullptr};
            uint64_t lo = 0, hi = n;
            while (lo < hi) {
                const uint64_t mid = lo + (hi - lo) / 2;
                if (RecordLess(SortRecords[mid], key)) lo = mid + 1;
                else hi = mid;
            }
            path = nullptr;
            for (; lo < n && SortRecords[lo].x == tail.x && SortRecords[lo].y == tail.y; ++lo)
                if (!(SortRecords[lo].Path->CountFlags & SorterPath::Flag_Taken)) {
                    path = SortRecords[lo].Path;
                    break;
                }
        }
        SorterPath& done = OutputPaths.Back();
        const uint64_t count = OutputVertices.GetSize() - done.Start;
        done.CountFlags = uint32_t(count);
        if (count >= 2) {
            const SorterVertex& head = OutputVertices[done.Start];
            const SorterVertex& tail = OutputVertices[done.Start + count - 1];
            if (head.x == tail.x && head.y == tail.y) done.CountFlags |= SorterPath::Flag_Closed;
        }
    }
}

void StrokeSorter::FeedPath(uint32_t path, TessBase& sink, const ToleranceParams& tol) const
{
    const SorterPath& p = OutputPaths[path];
    const uint32_t n = p.Count();
    auto at = [&](uint32_t i) -> const SorterVertex& { return OutputVertices[p.Start + i % n]; };
    bool started = false;
    for (uint32_t i = 0; i < n;) {
        const SorterVertex& v = at(i);
        // A curve needs a point to start from; without one its point counts as a plain point.
        if (v.kind == 2 && started) {
            const SorterVertex& e = at(i + 1);
            TessellateQuadCurve(&sink, tol, v.x, v.y, e.x, e.y);
            i += 2;
        } else if (v.kind == 3 && started) {
            const SorterVertex& c2 = at(i + 1);
            const SorterVertex& e = at(i + 2);
            TessellateCubicCurve(&sink, tol, v.x, v.y, c2.x, c2.y, e.x, e.y);
            i += 3;
        } else {
            sink.AddVertex(v.x, v.y);
            started = true;
            ++i;
        }
    }
}

void StrokeSorter::ApplyDashes(const DashPattern& pattern, const ToleranceParams& tol, float scale)
{
    const uint32_t given = pattern.Count < DashPattern::MaxLengths ? pattern.Count : DashPattern::MaxLengths;
    float dashes[2 * DashPattern::MaxLengths];
    uint32_t count = 0;
    double total = 0;
    for (uint32_t i = 0; i < given; ++i) {
        const float d = pattern.Lengths[i];
        // A length that never advances the walk, or never ends it: the stroke stays solid.
        if (!(d > 0) || !std::isfinite(d)) return;
        dashes[count++] = d;
        total += d;
    }
    if (count % 2) {
        for (uint32_t i = 0; i < given; ++i) dashes[count++] = dashes[i];
        total *= 2;
    }

    // 1. Flatten the chains back into the input arrays.
    ToleranceParams flat = tol;
    if (scale > 0 && std::isfinite(scale)) {
        flat.CurveTolerance /= scale;
        flat.CollinearityTolerance /= scale;
    }
    InputVertices.Truncate(0);
    InputPaths.Truncate(0);
    PathStart = 0;
    FlattenSink sink(*this);
    for (uint64_t i = 0; i < OutputPaths.GetSize(); ++i) {
        FeedPath(uint32_t(i), sink, flat);
        FinalizePath(OutputPaths[i].IsClosed() ? 1 : 0, 0, false, false);
    }
    OutputVertices.Truncate(0);
    OutputPaths.Truncate(0);

    // 2. How many dashes would the walk give? Too many, and the style strokes solid.
    double dashEstimate = 0;
    for (uint64_t i = 0; i < InputPaths.GetSize(); ++i) {
        const SorterPath& p = InputPaths[i];
        double length = 0;
        for (uint32_t j = 0; j + 1 < p.Count(); ++j)
            length += Distance(InputVertices[p.Start + j], InputVertices[p.Start + j + 1]);
        if (p.IsClosed()) length += Distance(InputVertices[p.Start + p.Count() - 1], InputVertices[p.Start]);
        dashEstimate += count ? length / total * count + count : 0;
    }
    if (!(dashEstimate <= double(kMaxDashes))) {
        for (uint64_t i = 0; i < InputPaths.GetSize(); ++i) {
            const SorterPath& p = InputPaths[i];
            SorterPath out;
            out.Start = uint32_t(OutputVertices.GetSize());
            out.CountFlags = p.CountFlags & (SorterPath::CountMask | SorterPath::Flag_Closed);
            for (uint32_t j = 0; j < p.Count(); ++j)
                if (!OutputVertices.Push(InputVertices[p.Start + j])) return;
            if (!OutputPaths.Push(out)) return;
        }
        return;
    }

    float phase = pattern.Phase;
    if (!std::isfinite(phase)) phase = 0;
    if (count) {
        phase = float(std::fmod(double(phase), total));
        if (phase < 0) phase += float(total);
    }

    // 3. Walk every flattened path along the dashes.
    HeapArray<SorterVertex> walk(pHeap);
    for (uint64_t i = 0; i < InputPaths.GetSize(); ++i) {
        const SorterPath& p = InputPaths[i];
        if (!walk.Resize(p.Count())) return;
        for (uint32_t j = 0; j < p.Count(); ++j) walk[j] = InputVertices[p.Start + j];
        DashIterator it(dashes, count, phase, walk.GetData(), p.Count(), p.IsClosed());
        // Every step either ends a dash or passes a vertex.
        uint64_t budget = 2 * (uint64_t(kMaxDashes) + p.Count()) + 8;
        bool open = false;
        float x, y;
        for (int code; budget-- && (code = it.Step(&x, &y)) != 4;) {
            if (code == 0) {
                if (open) {
                    SorterPath& last = OutputPaths.Back();
                    last.CountFlags = uint32_t(OutputVertices.GetSize() - last.Start);
                }
                SorterPath out;
                out.Start = uint32_t(OutputVertices.GetSize());
                if (!OutputPaths.Push(out)) return;
                open = true;
            }
            if (open && !OutputVertices.Push({x, y, 0, 1, {0, 0, 0}})) return;
        }
        if (open) {
            SorterPath& last = OutputPaths.Back();
            last.CountFlags = uint32_t(OutputVertices.GetSize() - last.Start);
        }
    }
}

void StrokeSorter::TransformVertices(const TransformerBase& transformer)
{
    for (uint64_t i = 0; i < OutputVertices.GetSize(); ++i) {
        SorterVertex& v = OutputVertices[i];
        transformer.TransformPoint(&v.x, &v.y);
    }
}

void StrokeSorter::SnapToPixels(float offsetX, float offsetY)
{
    for (uint64_t i = 0; i < OutputPaths.GetSize(); ++i) {
        const SorterPath& p = OutputPaths[i];
        const uint32_t n = p.Count();
        if (n < 2) continue;
        bool vertical = false, horizontal = false;
        const uint32_t segments = p.IsClosed() ? n : n - 1;
        for (uint32_t j = 0; j < segments; ++j) {
            const SorterVertex& a = OutputVertices[p.Start + j];
            const SorterVertex& b = OutputVertices[p.Start + (j + 1) % n];
            vertical |= a.x == b.x && a.y != b.y;
            horizontal |= a.y == b.y && a.x != b.x;
        }
        for (uint32_t j = 0; j < n; ++j) {
            SorterVertex& v = OutputVertices[p.Start + j];
            if (vertical) v.x = Snap(v.x) + offsetX;
            if (horizontal) v.y = Snap(v.y) + offsetY;
        }
    }
}

void StrokeSorter::OffsetVertices(float dx, float dy)
{
    for (uint64_t i = 0; i < OutputVertices.GetSize(); ++i) {
        OutputVertices[i].x += dx;
        OutputVertices[i].y += dy;
    }
}

DashIterator::DashIterator(const float* dashes, uint32_t dashCount, float phase, SorterVertex* vertices,
                           uint32_t count, bool closed)
    : Dashes(dashes), DashCount(dashCount), Vertices(vertices), Count(count), Closed(closed)
{
    if (DashCount == 0) return;
    for (uint32_t guard = 0; phase > 0 && guard <= DashCount; ++guard) {
        if (phase <= Dashes[Index]) {
            Used = phase;
            break;
        }
        phase -= Dashes[Index];
        Index = (Index + 1) % DashCount;
    }
    if (Count == 0) return;
    // Segment lengths; a segment of no length loses its first vertex.
    uint32_t out = 0;
    for (uint32_t i = 0; i + 1 < Count; ++i) {
        const float d = Distance(Vertices[i], Vertices[i + 1]);
        if (d > 1e-10f) {
            Vertices[out] = Vertices[i];
            Vertices[out++].len = d;
        }
    }
    Vertices[out] = Vertices[Count - 1];
    Vertices[out].len = 1e10f;
    Count = out + 1;
    if (Closed && Count > 2) {
        const float d = Distance(Vertices[Count - 1], Vertices[0]);
        if (d > 1e-10f) {
            Vertices[Count - 1].len = d;
        } else {
            --Count;
            Vertices[Count - 1].len = Distance(Vertices[Count - 1], Vertices[0]);
        }
    }
}

void DashIterator::Advance()
{
    // The segment that ended at Next is done: go on from there.
    const bool wrapped = Next == 0;
    Current = Next;
    if (wrapped || (!Closed && Current + 1 >= Count)) {
        State = 2;
        return;
    }
    Next = Current + 1 < Count ? Current + 1 : 0;
    if (Next == 0 && !(Closed && Count > 2)) {
        State = 2;
        return;
    }
    Remaining = Vertices[Current].len;
}

int DashIterator::Step(float* x, float* y)
{
    if (State == 0) {
        if (DashCount < 2 || Count < 2) return 4;
        Current = 0;
        Next = 1;
        Remaining = Vertices[0].len;
        State = 1;
        *x = Vertices[0].x;
        *y = Vertices[0].y;
        return 0;
    }
    if (State == 2) return 4;
    const float left = Dashes[Index] - Used;
    const int code = Index % 2 == 0 ? 1 : 0;
    const SorterVertex& c = Vertices[Current];
    const SorterVertex& n = Vertices[Next];
    if (Remaining > left) {
        Remaining -= left;
        Used = 0;
        Index = (Index + 1) % DashCount;
        const float t = Remaining / c.len;
        *x = n.x - (n.x - c.x) * t;
        *y = n.y - (n.y - c.y) * t;
        return code;
    }
    Used += Remaining;
    *x = n.x;
    *y = n.y;
    Advance();
    return code;
}

} // namespace Vantorium::Render
