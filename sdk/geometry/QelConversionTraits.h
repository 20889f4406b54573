// The geometry converter's own QelElementTraits tables for QelTypedArray: signed 32-bit integers
// (index lists, triangle output) and 2D points of two doubles (projected polygons). Constant
// tables; arrays keep a pointer to them.
#pragma once

#include "sdk/geometry/QelTypedArray.h"

// 4-byte ints: copied as one block; no destroy entries.
extern const QelElementTraits QelIntTraits;
// 16-byte (x, y) points: copied point by point; destroy entries that do nothing.
extern const QelElementTraits QelPoint2dTraits;
