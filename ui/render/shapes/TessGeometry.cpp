#include "ui/render/shapes/TessBase.h"

#include <cmath>

namespace Vantorium::Render {

bool IntersectLines(float a1x, float a1y, float a2x, float a2y, float b1x, float b1y, float b2x, float b2y,
                    float epsilon, float* x, float* y)
{
    const float dax = a2x - a1x, day = a2y - a1y;
    const float dbx = b2x - b1x, dby = b2y - b1y;
    const float d = dby * dax - dbx * day;
    // A NaN cross product is no intersection either.
    if (!(std::fabs(d) >= epsilon)) return false;
    const float t = ((a1y - b1y) * dbx - (a1x - b1x) * dby) / d;
    *x = a1x + t * dax;
    *y = a1y + t * day;
    return true;
}

float PointLineDistance(float x1, float y1, float x2, float y2, float qx, float qy)
{
    const float len = std::sqrt((x2 - x1) * (x2 - x1) + (y2 - y1) * (y2 - y1));
    if (len != 0) return ((qx - x2) * (y2 - y1) - (qy - y2) * (x2 - x1)) / len;
    return std::sqrt((qx - x1) * (qx - x1) + (qy - y1) * (qy - y1));
}

float TurnValue(float x0, float y0, float x1, float y1, float x2, float y2, float len01, float len12)
{
    const float k = ((x2 - x1) * (x1 - x0) + (y2 - y1) * (y1 - y0)) / (2 * len01 * len12);
    if ((x2 - x1) * (y1 - y0) > (y2 - y1) * (x1 - x0)) return 0.5f - k;
    return k - 0.5f;
}

} // namespace Vantorium::Render
