#include "sdk/rigging/QelQuaternionFromVectors.h"

#include "sdk/core/QelQuaternion.h"
#include "sdk/core/QelVector4.h"

#include <cmath>

namespace {
// Below this fraction of |a| |b| the quaternion is rounding noise: the directions are opposite.
constexpr double kOppositeThreshold = 1e-12;
} // namespace

double QelQuaternionSetFromTwoVectors(QelQuaternion& result, const QelVector4& a, const QelVector4& b)
{
    const QelVector4 axis = a.CrossProduct(b);
    const double lengths = a.Length() * b.Length();
    result.Set(axis.x, axis.y, axis.z, a.DotProduct(b) + lengths);
    if (lengths == 0.0 || result.Length() > kOppositeThreshold * lengths) return result.w;

    // The formula degenerates to zero for opposite directions, which would read as no rotation at all.
    // Any axis perpendicular to a serves: cross a with the coordinate axis it leans on least.
    const double ax = std::fabs(a.x), ay = std::fabs(a.y), az = std::fabs(a.z);
    QelVector4 other(0.0, 0.0, 0.0, 0.0);
    if (ax <= ay && ax <= az) other.x = 1.0;
    else if (ay <= az) other.y = 1.0;
    else other.z = 1.0;
    QelVector4 perpendicular = a.CrossProduct(other);
    perpendicular.Normalize();
    result.Set(perpendicular.x * lengths, perpendicular.y * lengths, perpendicular.z * lengths, 0.0);
    return result.w;
}
