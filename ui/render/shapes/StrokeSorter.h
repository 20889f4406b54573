// StrokeSorter: collects the edges of every path of one line style in the order the shape data
// gives them, joins pieces whose ends meet into chains (a piece joins only at its start point,
// never reversed), optionally cuts the chains into dashes, maps them into device space and snaps
// or offsets them for pixel alignment. Consumers read the output arrays directly.
//
// Dash patterns come from movie data: a pattern with a length that is zero, negative or no
// number, or one so fine that the paths would yield more than kMaxDashes dashes, strokes solid;
// the phase is taken modulo the pattern's length. Non-finite points are dropped.
#pragma once

#include "ui/render/shapes/HeapArray.h"
#include "ui/render/shapes/PagedArray.h"
#include "ui/render/shapes/TessBase.h"
#include "ui/render/shapes/ToleranceParams.h"

namespace Vantorium::Render {

class TransformerBase;

// kind: 1 on-curve point of a line, 2 point of a quadratic (control, end), 3 point of a cubic
// (two controls, end); the curve starts at the vertex before. len is the dash walk's segment
// length, 0 otherwise.
struct SorterVertex {
    float x = 0, y = 0;
    float len = 0;
    uint8_t kind = 1;
    uint8_t pad[3] = {0, 0, 0};
};
static_assert(sizeof(SorterVertex) == 16);

struct SorterPath {
    static constexpr uint32_t CountMask = 0x0FFFFFFF;
    static constexpr uint32_t Flag_Closed = 1u << 29;
    static constexpr uint32_t Flag_Taken = 1u << 30;

    uint32_t Start = 0;
    uint32_t CountFlags = 0;

    uint32_t Count() const { return CountFlags & CountMask; }
    bool IsClosed() const { return (CountFlags & Flag_Closed) != 0; }
};

struct DashPattern {
    static constexpr uint32_t MaxLengths = 16;
    float Lengths[MaxLengths] = {};
    float Phase = 0;
    uint32_t Count = 0;
};

class StrokeSorter : public TessBase {
public:
    // Dashes one sorted style may yield before its pattern is given up for a solid stroke.
    static constexpr uint64_t kMaxDashes = uint64_t(1) << 16;

    explicit StrokeSorter(LinearHeap* heap);

    void AddPoint(float x, float y, uint8_t kind);
    void AddQuad(float cx, float cy, float ax, float ay);
    void AddCubic(float c1x, float c1y, float c2x, float c2y, float ax, float ay);
    void Sort();
    void ApplyDashes(const DashPattern& pattern, const ToleranceParams& tol, float scale);
    void TransformVertices(const TransformerBase& transformer);
    void SnapToPixels(float offsetX, float offsetY);
    void OffsetVertices(float dx, float dy);

    // Feeds output path `path` into a sink: lines as points, curves through the flatteners from
    // the sink's last point; indices past the end of the path wrap to its beginning. The sink's
    // FinalizePath is left to the caller.
    void FeedPath(uint32_t path, TessBase& sink, const ToleranceParams& tol) const;

    void Clear() override;
    float GetLastX() const override;
    float GetLastY() const override;
    void AddVertex(float x, float y) override { AddPoint(x, y, 1); }
    void ClosePath() override {}
    // The first argument is the closed flag; the others are not used.
    void FinalizePath(uint32_t closed, uint32_t, bool, bool) override;
    void Transform(const Matrix2x4&) override {}
    Matrix2x4 StretchTo(float, float, float, float) override { return Matrix2x4(); }
    uint32_t GetVertexCount() const override { return 0; }
    uint32_t GetMeshCount() const override { return 0; }
    uint32_t GetMeshVertexCount(uint32_t) const override { return 0; }
    uint32_t GetMeshTriangleCount(uint32_t) const override { return 0; }
    void GetMesh(uint32_t, TessMesh*) const override {}
    uint32_t GetVertices(TessMesh*, TessVertex*, uint32_t) override { return 0; }
    void GetTrianglesI16(uint32_t, uint16_t*, uint32_t, uint32_t) const override {}

    struct SortRecord {
        float x, y;
        SorterPath* Path;
    };

    PagedArray<SorterVertex> InputVertices;
    PagedArray<SorterPath> InputPaths;
    HeapArray<SortRecord> SortRecords;
    PagedArray<SorterVertex> OutputVertices;
    PagedArray<SorterPath> OutputPaths;
    uint32_t PathStart = 0;

private:
    bool AppendChain(const SorterPath& path, bool first);

    LinearHeap* pHeap;
};

// Walks a flattened path along a dash list: Step gives the next point with 0 (a new dash or gap
// begins), 1 (the dash goes on) or 4 (finished). The walk writes segment lengths into the
// vertices' len and may drop zero-length segments, so it works on its own copy.
class DashIterator {
public:
    DashIterator(const float* dashes, uint32_t dashCount, float phase, SorterVertex* vertices, uint32_t count,
                 bool closed);
    int Step(float* x, float* y);

private:
    void Advance();

    const float* Dashes;
    uint32_t DashCount;
    uint32_t Index = 0;
    float Remaining = 0;
    float Used = 0;
    SorterVertex* Vertices;
    uint32_t Count;
    uint32_t Current = 0;
    uint32_t Next = 0;
    bool Closed;
    int State = 0;
};

} // namespace Vantorium::Render
