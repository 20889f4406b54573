// StrokerTypes: the join and cap styles shared by the plain and the anti-aliased stroker, the
// stroker's path element, and the bounds every stroker keeps on movie data: coordinates are
// clamped like the tessellator's and a round join or cap takes at most kMaxArcSteps arc points
// whatever the width and tolerance ask for.
#pragma once

#include <cstdint>

namespace Vantorium::Render {

struct StrokerTypes {
    enum LineJoin : int32_t { Join_Miter = 0, Join_MiterBevel = 1, Join_Round = 2, Join_Bevel = 3 };
    enum LineCap : int32_t { Cap_None = 0, Cap_Square = 1, Cap_Round = 2 };

    static constexpr float kMaxCoordinate = 67108864.0f; // 2^26, as the tessellator
    static constexpr uint32_t kMaxArcSteps = 64;
    static constexpr float kPi = 3.1415927f;
    static constexpr float kTwoPi = 6.2831855f;
};

// A point of a stroked polyline; len is the distance to the next point (for the last point of a
// closed path, back to the first).
struct StrokeVertex {
    float x, y, len;
};

// Number of arc steps for a sweep at a step angle, bounded; a step that is not a positive
// number (zero width, hostile tolerance) takes the bound.
uint32_t ArcStepCount(float sweep, float step);
// Clamps a coordinate into +-kMaxCoordinate; false for a NaN.
bool ClampCoordinate(float& v);

} // namespace Vantorium::Render
