#include "ui/render/shapes/TessellationWorkspace.h"

namespace Vantorium::Render {

TessellationWorkspace::TessellationWorkspace(MemoryHeap* heap)
    : TessWorkHeap(heap, kPageSize), TessResultHeap(heap, kPageSize), StrokeHeap(heap, kPageSize),
      SorterHeap(heap, kPageSize), Tess(&TessWorkHeap, &TessResultHeap), Stroke(&StrokeHeap), Sorter(&SorterHeap),
      Hairline(&StrokeHeap), StrokeAA(&StrokeHeap)
{
}

PathKit::PathKit(MemoryHeap* heap)
    : StrokeHeap(heap, kPageSize), SorterHeap(heap, kPageSize), Stroke(&StrokeHeap), Sorter(&SorterHeap),
      Path(&StrokeHeap)
{
}

void PathKit::Clear()
{
    Path.Vertices.Reset();
    Path.Spans.Reset();
    Path.PathStart = 0;
    Stroke.Clear();
    Sorter.Clear();
}

} // namespace Vantorium::Render
