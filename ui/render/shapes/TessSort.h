// The in-place sort shared by the tessellator and the stroke sorter: insertion below 10
// elements, otherwise median-of-three quicksort that defers the larger part on an explicit stack
// and sorts the smaller first, so the stack never needs more than 64 ranges. Not stable.
#pragma once

#include <cstdint>
#include <utility>

namespace Vantorium::Render {

template <class Array, class Less>
void InsertionSort(Array& e, uint64_t a, uint64_t b, Less less)
{
    for (uint64_t i = a + 1; i < b; ++i)
        for (uint64_t j = i; j > a && less(e[j], e[j - 1]); --j) std::swap(e[j], e[j - 1]);
}

template <class Array, class Less>
void TessSort(Array& e, uint64_t a, uint64_t b, Less less)
{
    struct Range {
        uint64_t a, b;
    };
    Range stack[64];
    int top = 0;
    for (;;) {
        if (b - a < 2 || b < a) {
            // nothing to do
        } else if (b - a < 10) {
            InsertionSort(e, a, b, less);
        } else {
            std::swap(e[a], e[a + (b - a) / 2]);
            if (less(e[b - 1], e[a + 1])) std::swap(e[b - 1], e[a + 1]);
            if (less(e[a], e[a + 1])) std::swap(e[a], e[a + 1]);
            if (less(e[b - 1], e[a])) std::swap(e[b - 1], e[a]);
            // e[a + 1] <= pivot <= e[b - 1] now act as sentinels for the two cursors.
            uint64_t i = a + 1, j = b - 1;
            for (;;) {
                do ++i;
                while (less(e[i], e[a]));
                do --j;
                while (less(e[a], e[j]));
                if (j < i) break;
                std::swap(e[i], e[j]);
            }
            std::swap(e[a], e[j]);
            // Parts [a, j) and [j + 1, b); push the larger, go on with the smaller.
            Range lo{a, j}, hi{j + 1, b};
            if (lo.b - lo.a < hi.b - hi.a) std::swap(lo, hi);
            stack[top++] = lo;
            a = hi.a;
            b = hi.b;
            continue;
        }
        if (top == 0) return;
        --top;
        a = stack[top].a;
        b = stack[top].b;
    }
}

// The one sort of the renderer's records (Scale9 cell rows, packer rectangles, mesh entries):
// sorts [start, end) in place by less; an empty or reversed range is left alone.
template <class Array, class Less> void QuickSortRange(Array& e, uint64_t start, uint64_t end, Less less)
{
    TessSort(e, start, end, less);
}

} // namespace Vantorium::Render
