#include "ui/render/text/RectPacker.h"

#include "ui/render/shapes/TessSort.h"

namespace Vantorium::Render {

RectPacker::RectPacker(MemoryHeap* heap)
    : Rects(heap, 74), Placements(heap, 74), Pages(heap, 74), Nodes(heap, 74), Stack(heap, 74)
{
}

void RectPacker::Init()
{
    PageWidth = PageHeight = 1024;
    Rects.Resize(0);
    Placements.Resize(0);
    Pages.Resize(0);
    Nodes.Resize(0);
    PlacedCount = 0;
}

int32_t RectPacker::AddNode(int32_t x, int32_t y, int32_t w, int32_t h)
{
    if (!Nodes.PushBack({x, y, w, h, -1, -1, -1})) return -1;
    return int32_t(Nodes.GetSize() - 1);
}

void RectPacker::Pack()
{
    Placements.Resize(0);
    Pages.Resize(0);
    PlacedCount = 0;
    const size_t count = Rects.GetSize();
    if (count == 0) return;

    QuickSortRange(Rects, 0, count, [](const Rect& a, const Rect& b) {
        return a.Height != b.Height ? a.Height > b.Height : a.Width > b.Width;
    });
    SmallestWidth = Rects[count - 1].Width;
    SmallestHeight = Rects[count - 1].Height;

    // A rectangle that cannot fit an empty page would keep every later pass empty: leave it out.
    size_t placeable = 0;
    for (size_t i = 0; i < count; ++i) {
        Rects[i].Id &= ~PlacedBit;
        const Rect& r = Rects[i];
        if (r.Width >= 0 && r.Height >= 0 && r.Width <= PageWidth && r.Height <= PageHeight) ++placeable;
    }

    while (PlacedCount < placeable) {
        Nodes.Resize(0);
        const uint32_t before = PlacedCount;
        if (AddNode(0, 0, PageWidth, PageHeight) < 0) return;
        Place(0, 0);
        if (PlacedCount == before) return;
        const uint64_t first = Placements.GetSize();
        for (size_t i = 0; i < Nodes.GetSize(); ++i) {
            const Node& n = Nodes[i];
            if (n.RectId >= 0 && !Placements.PushBack({n.X, n.Y, uint32_t(n.RectId)})) return;
        }
        if (!Pages.PushBack(first | (uint64_t(Placements.GetSize() - first) << 32))) return;
    }
}

void RectPacker::Place(int32_t node, uint64_t start)
{
    Stack.Resize(0);
    for (;;) {
        bool stop = node < 0;
        size_t found = Rects.GetSize();
        if (!stop) {
            const Node n = Nodes[size_t(node)];
            stop = n.Width < SmallestWidth || n.Height < SmallestHeight;
            for (size_t i = start; !stop && i < Rects.GetSize(); ++i) {
                const Rect& r = Rects[i];
                if (!(r.Id & PlacedBit) && r.Width >= 0 && r.Height >= 0 && r.Width <= n.Width &&
                    r.Height <= n.Height) {
                    found = i;
                    break;
                }
            }
            stop = stop || found == Rects.GetSize();
        }
        if (stop) {
            if (Stack.GetSize() == 0) return;
            node = Stack[Stack.GetSize() - 1].Node;
            start = Stack[Stack.GetSize() - 1].Start;
            Stack.Resize(Stack.GetSize() - 1);
            continue;
        }
        Rect& r = Rects[found];
        const Node n = Nodes[size_t(node)];
        const int32_t right = AddNode(n.X + r.Width, n.Y, n.Width - r.Width, r.Height);
        const int32_t bottom = AddNode(n.X, n.Y + r.Height, n.Width, n.Height - r.Height);
        if (right < 0 || bottom < 0) return;
        Node& held = Nodes[size_t(node)];
        held.Width = r.Width;
        held.Height = r.Height;
        held.RectId = int32_t(r.Id);
        held.Right = right;
        held.Bottom = bottom;
        r.Id |= PlacedBit;
        ++PlacedCount;
        if (!Stack.PushBack({bottom, found})) return;
        node = right;
        start = found;
    }
}

} // namespace Vantorium::Render
