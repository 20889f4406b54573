// The camera manipulator's operations that look at the scene: framing its bounding box and
// focusing on the node under the pointer.
#include "sdk/scene/QelCameraManipulator.h"

#include "sdk/core/QelArray.h"
#include "sdk/core/QelMath.h"
#include "sdk/geometry/QelMesh.h"
#include "sdk/scene/QelCamera.h"
#include "sdk/scene/QelCameraManipulatorSupport.h"
#include "sdk/scene/QelNode.h"
#include "sdk/scene/QelScene.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

bool QelCameraManipulator::FrameAll(const QelTime& time) { return Frame(time, false); }

bool QelCameraManipulator::FrameSelected(const QelTime& time) { return Frame(time, true); }

bool QelCameraManipulator::Frame(const QelTime& time, bool selectedOnly)
{
    QelScene* scene = GetScene();
    QelCamera* camera = GetCamera();
    if (!scene || !camera) return false;
    QelVector4 lower, upper, centre;
    if (!scene->ComputeBoundingBox(lower, upper, centre, selectedOnly, time)) return false;
    const QelVector4 shifted = mTargetPosition + (centre - mTargetInterest);
    bool ok = false;
    const QelVector4 position = ComputeFramingPosition(camera, lower, upper, centre, shifted, time, ok);
    if (!ok) return false;
    if (QelCameraManipulatorView(camera).upNode) mTargetUpPosition += position - mTargetPosition;
    mTargetInterest = centre;
    mTargetPosition = position;
    return true;
}

QelVector4 QelCameraManipulator::ComputeFramingPosition(QelCamera* camera, const QelVector4& lower,
                                                        const QelVector4& upper, const QelVector4& centre,
                                                        const QelVector4& shifted, const QelTime& time, bool& ok)
{
    ok = false;
    if (!camera) return QelVector4();
    const bool orthogonal = QelCameraManipulatorView(camera).IsOrthogonal();
    const QelVector4 from = orthogonal ? mSavedPosition : shifted;
    const QelVector4 to = orthogonal ? mSavedInterest : centre;
    QelVector4 dir = from - to;
    dir.w = 0.0;
    if (dir == QelVector4())
        dir = QelVector4(1.0, 0.0, 0.0, 0.0);
    else
        dir.Normalize();

    // The lens and clip planes as they are at the time framed; the film is not animated.
    const double fov = camera->ComputeFieldOfView(QelCameraEvaluateNumber(camera->FocalLength, time));
    const double aspect = camera->FilmAspectRatio.Get<double>();
    const double nearPlane = QelCameraEvaluateNumber(camera->NearPlane, time);
    const double farPlane = QelCameraEvaluateNumber(camera->FarPlane, time);

    // The box seen from the camera's own frame: depths along dir, extents across it.
    const QelAffineMatrix inverse = mTargetOrientation.Inverse();
    const QelVector4 worldDir = dir;
    dir = inverse.TransformPoint(dir);
    const double dirLength2 = dir.DotProduct(dir);
    double nearest = DBL_MAX, farthest = -DBL_MAX;
    QelVector4 low(DBL_MAX, DBL_MAX, DBL_MAX, 0.0), high(-DBL_MAX, -DBL_MAX, -DBL_MAX, 0.0);
    for (int i = 0; i < 8; ++i) {
        QelVector4 corner((i & 1 ? upper.x : lower.x) - centre.x, (i & 2 ? upper.y : lower.y) - centre.y,
                          (i & 4 ? upper.z : lower.z) - centre.z, 0.0);
        corner = inverse.TransformPoint(corner);
        const double depth = dir.DotProduct(corner);
        nearest = std::min(nearest, depth);
        farthest = std::max(farthest, depth);
        const QelVector4 across = corner - dir * (corner.DotProduct(dir) / dirLength2);
        low = QelVector4(std::min(low.x, across.x), std::min(low.y, across.y), std::min(low.z, across.z), 0.0);
        high = QelVector4(std::max(high.x, across.x), std::max(high.y, across.y), std::max(high.z, across.z), 0.0);
    }
    const double k = orthogonal ? aspect : 1.0 / aspect;
    const QelVector4 extent(std::fabs(high.x - low.x) * k, std::fabs(high.y - low.y) * k,
                            std::fabs(high.z - low.z) * k, 0.0);
    const double size = extent.Length();
    double distance = size / std::tan(fov * kQelPi / 360.0);
    // A camera without angle of view or film cannot frame anything.
    if (!std::isfinite(distance)) return QelVector4();

    if (distance - farthest < nearPlane || distance - nearest < nearPlane) distance += 2.0 * nearPlane;
    if (distance - farthest > farPlane && distance - nearest > farPlane) distance -= 2.0 * nearPlane;
    if (distance < 0.0) distance = nearPlane;
    if (orthogonal) mTargetZoom = std::max(size * 0.001, 0.001);
    ok = true;
    // The camera moves along the direction in the scene, not in its own frame.
    return centre + worldDir * distance;
}

void QelCameraManipulator::FocusOnPoint(float x, float y, bool flag, const QelTime& time)
{
    QelScene* scene = GetScene();
    QelCamera* camera = GetCamera();
    if (!scene || !camera) return;
    QelVector4 direction =
        camera->ScreenToWorldDirection(x, y, ViewportWidth.Get<float>(), ViewportHeight.Get<float>(), time);
    // The camera's pixel direction lies on the line through the eye but may point back out of the
    // view; the ray has to go into the scene.
    if (direction.DotProduct(mTargetInterest - mTargetPosition) < 0.0) direction = -direction;
    direction.w = 0.0;
    const QelNode* root = scene->GetRootNode();
    QelArray<QelVector4> hits;
    const int nodeCount = scene->GetNodeCount();
    for (int i = 0; i < nodeCount; ++i) {
        QelNode* node = scene->GetNode(i);
        if (!node || node == root || !node->Show.Get<bool>()) continue;
        QelVector4 hit;
        if (node->EvaluateRayIntersection(hit, mTargetPosition, direction, flag, time)) hits.Add(hit);
    }

    QelVector4 focus = mTargetInterest;
    double best = DBL_MAX;
    for (int i = 0; i < hits.GetCount(); ++i) {
        const double distance = (hits[i] - mTargetPosition).Length();
        if (distance < best) {
            best = distance;
            focus = hits[i];
        }
    }
    if (QelCameraManipulatorNear(focus, mTargetInterest, kQelTolerance)) return;
    QelVector4 shift = focus - mTargetInterest;
    shift.w = 0.0;
    mTargetInterest += shift;
    mTargetPosition += shift;
    if (QelCameraManipulatorView(camera).upNode) mTargetUpPosition += shift;
}
