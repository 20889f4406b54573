#include "ui/render/shapes/VertexPath.h"

namespace Vantorium::Render {

void VertexPath::Clear()
{
    // The owner clears the heap itself; the pages stay where they are until then.
    Vertices.Truncate(0);
    Spans.Truncate(0);
    PathStart = 0;
}

void VertexPath::ClosePath()
{
    const uint64_t size = Vertices.GetSize();
    if (size - PathStart < 3) return;
    const TessPoint first = Vertices[PathStart];
    const TessPoint last = Vertices[size - 1];
    if (first.x == last.x && first.y == last.y) return;
    Vertices.Push(first);
}

void VertexPath::FinalizePath(uint32_t, uint32_t, bool, bool)
{
    const uint64_t size = Vertices.GetSize();
    if (size - PathStart > 2) {
        if (Spans.Push({PathStart, uint32_t(size - PathStart)})) {
            PathStart = uint32_t(size);
            return;
        }
    }
    Vertices.Truncate(PathStart);
}

} // namespace Vantorium::Render
