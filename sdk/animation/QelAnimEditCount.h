// A count of the edits to animation data in the process: keys of any curve, layer settings and
// membership. Evaluators remember the count their cached results were computed at and drop them
// when it has moved, so no result outlives an edit of what it was computed from. Counting is one
// atomic increment, so editing stays cheap while nothing is being evaluated.
#pragma once

#include <cstdint>

void QelAnimCountEdit();
uint64_t QelAnimGetEditCount();
