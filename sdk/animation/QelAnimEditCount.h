// A count of the edits to animation data in the process: keys of any curve, layer settings and
// membership. Evaluators remember the count their cached results were computed at and drop them
// when it has moved, so no result outlives an edit of what it was computed from. The count moves
// only on the first edit after it was read, so a long run of edits costs one atomic increment.
#pragma once

#include <cstdint>

void QelAnimCountEdit();
uint64_t QelAnimGetEditCount();
