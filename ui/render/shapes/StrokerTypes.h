// StrokerTypes: the join and cap styles shared by the plain and the anti-aliased stroker, the
// stroker's path element and the steps that add to and close a path, and the bounds every stroker
// keeps on movie data: coordinates are clamped like the tessellator's and a round join or cap takes
// at most kMaxArcSteps arc points whatever the width and tolerance ask for.
#pragma once

#include <cmath>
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
// How much further out than the circle the inner points of an arc go when it is drawn as steps
// chords of the given angle with its two ends on the circle, so that the chords hold the arc's
// area: points on the circle cut a segment off every chord (a round cap 3 pixels wide drew 0.2
// pixels short in the middle of its chords).
float ArcPointScale(uint32_t steps, float angle);
// How far a flat end reaches past a path's end point so that its smoothing ramp straddles where
// the cap ends: a square cap by the solid half width, none back by half the ramp (less than half a
// short segment, so the two ends of one segment never pass each other). Round caps reach nowhere.
inline float FlatCapReach(StrokerTypes::LineCap cap, float solidHalf, float halfRamp, float len)
{
    const float inset = 0.45f * len < halfRamp ? 0.45f * len : halfRamp;
    return cap == StrokerTypes::Cap_Square ? solidHalf : cap == StrokerTypes::Cap_None ? -inset : 0.0f;
}
// Clamps a coordinate into +-kMaxCoordinate; false for a NaN.
bool ClampCoordinate(float& v);

// Appends a point to a stroke path and gives the previous point its length; a point with a NaN
// coordinate, or one that does not move from the previous point, is dropped.
template <typename PathT> void AppendStrokeVertex(PathT& path, float x, float y)
{
    if (!ClampCoordinate(x) || !ClampCoordinate(y)) return;
    if (!path.IsEmpty()) {
        StrokeVertex& last = path.Back();
        const float d = std::sqrt((x - last.x) * (x - last.x) + (y - last.y) * (y - last.y));
        last.len = d;
        if (!(d > 0)) return;
    }
    path.Push({x, y, 0});
}

// Gives the last point the length of the closing edge; a last point on the first is dropped, and
// true then when more than two points remain (the path closes itself).
template <typename PathT> bool CloseStrokePath(PathT& path)
{
    if (path.GetSize() < 2) return false;
    StrokeVertex& last = path.Back();
    const StrokeVertex& first = path[0];
    last.len = std::sqrt((first.x - last.x) * (first.x - last.x) + (first.y - last.y) * (first.y - last.y));
    if (last.len > 0) return false;
    path.PopBack();
    return path.GetSize() > 2;
}

} // namespace Vantorium::Render
