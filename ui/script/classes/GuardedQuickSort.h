// GuardedQuickSort: the quicksort Array and Vector sort with. Ranges of up to 9 records take an
// insertion sort; larger ones are partitioned round a median of three, the smaller part first, so
// 40 pending ranges always suffice. An ordering that contradicts itself (a script compare
// function) cannot walk the scans out of the range: the sort is abandoned instead and answers
// false, leaving the records in some order. stop(records) is asked before each range is worked
// on, with the range's size; true abandons the sort the same way (a script time limit).
#pragma once

#include <cstddef>
#include <utility>

namespace Vantorium::Wqo {

struct NoSortStop {
    bool operator()(size_t) const { return false; }
};

template <typename Record, typename Less, typename Stop = NoSortStop>
bool GuardedQuickSort(Record* r, size_t start, size_t end, Less less, Stop stop = Stop{})
{
    if (end < start + 2) return true;
    struct Range {
        size_t Start, End;
    } stack[40];
    int depth = 0;
    using std::swap;
    for (;;) {
        if (stop(end - start)) return false;
        if (end - start < 10) {
            for (size_t i = start + 1; i < end; ++i) {
                for (size_t j = i - 1; less(r[j + 1], r[j]); --j) {
                    swap(r[j], r[j + 1]);
                    if (j == start) break;
                }
            }
            if (depth == 0) return true;
            --depth;
            start = stack[depth].Start;
            end = stack[depth].End;
            continue;
        }
        swap(r[start], r[start + (end - start) / 2]);
        size_t i = start + 1, j = end - 1;
        if (less(r[j], r[i])) swap(r[i], r[j]);
        if (less(r[start], r[i])) swap(r[start], r[i]);
        if (less(r[j], r[start])) swap(r[j], r[start]);
        Record& pivot = r[start];
        for (;;) {
            do {
                if (++i >= end) return false;
            } while (less(r[i], pivot));
            do {
                if (j-- == start) return false;
            } while (less(pivot, r[j]));
            if (j < i) break;
            swap(r[i], r[j]);
        }
        swap(r[start], r[j]);
        if (depth == 40) return false;
        if (j - start > end - i) {
            stack[depth++] = {start, j};
            start = i;
        } else {
            stack[depth++] = {i, end};
            end = j;
        }
    }
}

} // namespace Vantorium::Wqo
