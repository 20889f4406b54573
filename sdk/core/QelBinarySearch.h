// The binary search under the SDK's sorted maps. The elements must be in the order the
// comparison defines; with equal elements any one of them may be the one found.
#pragma once

#include <cstddef>

// Compares an element with the key: negative when the element sorts below it, 0 when equal,
// positive when above.
using QelCompareElementProc = int (*)(const void* element, const void* key);

// Searches count elements of elementSize bytes at base. *countInPositionOut holds the element
// count on entry and the position on return: the matching element, or the index at which the
// key would be inserted (0 for a count <= 0). Returns whether the key was found.
bool QelBinarySearch(const void* key, const void* base, int* countInPositionOut, size_t elementSize,
                     QelCompareElementProc compare);
