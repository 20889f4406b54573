// TessellationWorkspace: the renderer's one set of mesh generators, used one mesh at a time. Four
// arenas over the renderer's heap: the tessellator works in the first two; the stroker, the
// hairliner and the soft-edged stroker share the third (each Clear of one forgets what the others
// kept there, so a generator is cleared before it is used); the stroke sorter has the fourth.
#pragma once

#include "ui/kernel/LinearHeap.h"
#include "ui/render/shapes/Hairliner.h"
#include "ui/render/shapes/StrokeSorter.h"
#include "ui/render/shapes/Stroker.h"
#include "ui/render/shapes/StrokerAA.h"
#include "ui/render/shapes/Tessellator.h"
#include "ui/render/shapes/VertexPath.h"

namespace Vantorium::Render {

class TessellationWorkspace {
public:
    static constexpr uint64_t kPageSize = 8192;

    explicit TessellationWorkspace(MemoryHeap* heap);
    TessellationWorkspace(const TessellationWorkspace&) = delete;
    TessellationWorkspace& operator=(const TessellationWorkspace&) = delete;

    LinearHeap TessWorkHeap;
    LinearHeap TessResultHeap;
    LinearHeap StrokeHeap;
    LinearHeap SorterHeap;
    Tessellator Tess;
    Stroker Stroke;
    StrokeSorter Sorter;
    Hairliner Hairline;
    StrokerAA StrokeAA;
};

// The path kit of the renderer: a stroker and a vertex path over the first arena and a stroke
// sorter over the second, for stroke outlines wanted as paths (precise bounds, hit tests).
class PathKit {
public:
    static constexpr uint64_t kPageSize = 8192;

    explicit PathKit(MemoryHeap* heap);
    PathKit(const PathKit&) = delete;
    PathKit& operator=(const PathKit&) = delete;

    // Empties all three and returns both arenas' pages; the vertex path shares the stroker's arena,
    // so it forgets its pages too.
    void Clear();

    LinearHeap StrokeHeap;
    LinearHeap SorterHeap;
    Stroker Stroke;
    StrokeSorter Sorter;
    VertexPath Path;
};

} // namespace Vantorium::Render
