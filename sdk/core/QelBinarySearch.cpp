#include "sdk/core/QelBinarySearch.h"

bool QelBinarySearch(const void* key, const void* base, int* countInPositionOut, size_t elementSize,
                     QelCompareElementProc compare)
{
    if (!countInPositionOut) return false;
    const int count = *countInPositionOut;
    if (count <= 0 || !base) {
        *countInPositionOut = 0;
        return false;
    }
    const auto* bytes = static_cast<const unsigned char*>(base);
    int lo = 0;
    int hi = count - 1;
    bool found = false;
    while (hi >= lo) {
        // Unsigned midpoint: lo + hi can pass INT_MAX for the largest counts.
        const int mid = int((unsigned(lo) + unsigned(hi)) >> 1);
        const int order = compare(bytes + size_t(mid) * elementSize, key);
        if (order < 0) {
            lo = mid + 1;
        } else if (order > 0) {
            hi = mid - 1;
        } else {
            found = true;
            lo = mid;
            hi = mid - 1;
        }
    }
    *countInPositionOut = lo;
    return found;
}
