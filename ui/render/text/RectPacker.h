// RectPacker: places a batch of rectangles (a font's glyph bitmaps) on as few fixed-size pages as
// it can, with a binary guillotine split per page: tallest (then widest) first, smaller ones
// filling the leftovers. The owner fills Rects and sets the page size; Pack fills Placements and
// Pages. A rectangle that cannot fit an empty page stays unplaced.
#pragma once

#include "ui/kernel/ArrayData.h"

#include <cstdint>

namespace Vantorium::Render {

class RectPacker {
public:
    static constexpr uint32_t PlacedBit = 0x80000000u;

    struct Rect {
        int32_t Width, Height;
        // The owner's id (31 bits); the packer marks placed rectangles with PlacedBit.
        uint32_t Id;
    };
    struct Placement {
        int32_t X, Y;
        uint32_t Id;
    };
    struct Node {
        int32_t X, Y, Width, Height;
        int32_t RectId;
        int32_t Right, Bottom;
    };

    explicit RectPacker(MemoryHeap* heap = nullptr);

    void Init();
    // Places every rectangle that fits an empty page; see GetPlacedCount.
    void Pack();

    bool AddRect(int32_t width, int32_t height, uint32_t id) { return Rects.PushBack({width, height, id & ~PlacedBit}); }
    uint32_t GetPlacedCount() const { return PlacedCount; }
    size_t GetPageCount() const { return Pages.GetSize(); }
    // First placement index in the low 32 bits, count in the high 32 bits.
    uint64_t GetPage(size_t i) const { return Pages[i]; }

    int32_t PageWidth = 1024;
    int32_t PageHeight = 1024;
    ArrayData<Rect> Rects;
    ArrayData<Placement> Placements;
    ArrayData<uint64_t> Pages;
    ArrayData<Node> Nodes;

private:
    void Place(int32_t node, uint64_t start);
    int32_t AddNode(int32_t x, int32_t y, int32_t w, int32_t h);

    uint32_t PlacedCount = 0;
    int32_t SmallestWidth = 0;
    int32_t SmallestHeight = 0;
    // Bottom nodes waiting while Place works down a right child: no deep recursion on long chains.
    struct Pending {
        int32_t Node;
        uint64_t Start;
    };
    ArrayData<Pending> Stack;
};

} // namespace Vantorium::Render
