#include "viewer/Camera.h"

#include "sdk/scene/QelCamera.h"
#include "viewer/Node.h"
#include "viewer/Viewport.h"
#include "viewer/render/RendererDX11.h"

#include <cmath>

namespace Tessarin {

namespace {

// Eye and look-at of the last far-plane update, shared by every camera of the scene.
QelVector4 gFarPlaneEye;
QelVector4 gFarPlaneLookAt;

bool Moved(const QelVector4& a, const QelVector4& b)
{
    return std::fabs(a.x - b.x) > 1e-6 || std::fabs(a.y - b.y) > 1e-6 || std::fabs(a.z - b.z) > 1e-6 ||
           std::fabs(a.w - b.w) > 1e-6;
}

QelVector4 Normalized(QelVector4 v)
{
    v.Normalize();
    return v;
}

} // namespace

Camera::Camera(QelObject* object, Viewport* owner) : Drawable(object, owner) {}

QelCamera* Camera::GetCamera() const
{
    return sdkObject && sdkObject->GetClassId().Is(QelCamera::ClassId) ? static_cast<QelCamera*>(sdkObject)
                                                                        : nullptr;
}

QelCamera* Camera::GetCurrentCamera() const
{
    Renderer* renderer = GetRenderer();
    return renderer ? renderer->GetCurrentCamera() : nullptr;
}

bool Camera::IsCurrent() const
{
    return GetCamera() && GetCamera() == GetCurrentCamera();
}

void Camera::ResetFarPlaneState()
{
    gFarPlaneEye = QelVector4();
    gFarPlaneLookAt = QelVector4();
}

bool Camera::Evaluate(const QelTime& time)
{
    if (Node* node = GetParent(0)) eyePosition = node->GetGlobalTransform().GetTranslation();
    QelCamera* camera = GetCamera();
    if (!camera || !IsCurrent()) return true;

    lookAtPosition = camera->EvaluateLookAtPosition(time);
    upDirection = camera->EvaluateUpDirection(eyePosition, lookAtPosition, time);
    viewMatrix.SetLookAt(eyePosition, lookAtPosition, upDirection);

    if (Moved(eyePosition, gFarPlaneEye) || Moved(lookAtPosition, gFarPlaneLookAt)) {
        double farthest = 0.0;
        const QelArray<QelVector4>& corners = viewport->GetBoundingBoxCorners();
        for (int i = 0; i < corners.GetCount(); ++i) {
            const double depth = -viewMatrix.TransformPoint(corners[i]).z;
            if (depth > farthest) farthest = depth;
        }
        camera->FarPlane.Set<double>(farthest > kMinFarPlane ? farthest : kMinFarPlane);
        gFarPlaneEye = eyePosition;
        gFarPlaneLookAt = lookAtPosition;
    }

    Renderer* renderer = GetRenderer();
    const int width = renderer ? renderer->GetWidth() : 0;
    const int height = renderer ? renderer->GetHeight() : 0;
    projectionMatrix = camera->ComputeProjectionMatrix(width, height, width > height);
    return true;
}

void Camera::GetOrientation(QelAffineMatrix& matrix) const
{
    const QelVector4 forward = Normalized(lookAtPosition - eyePosition);
    const QelVector4 right = Normalized(forward.CrossProduct(upDirection));
    const QelVector4 up = Normalized(right.CrossProduct(forward));
    const QelVector4* rows[3] = {&forward, &up, &right};
    for (int r = 0; r < 3; ++r) {
        matrix.data[4 * r] = rows[r]->x;
        matrix.data[4 * r + 1] = rows[r]->y;
        matrix.data[4 * r + 2] = rows[r]->z;
    }
}

CameraDX11::CameraDX11(QelObject* object, Viewport* owner) : Camera(object, owner) {}

bool CameraDX11::Evaluate(const QelTime& time)
{
    if (!Camera::Evaluate(time)) return false;
    if (IsCurrent()) {
        viewMatrixF = Matrix4F::FromDoubles(viewMatrix.data);
        projectionMatrixF = Matrix4F::FromDoubles(projectionMatrix.data);
    }
    return true;
}

bool CameraDX11::Draw()
{
    if (!IsCurrent()) return true;
    auto* renderer = dynamic_cast<RendererDX11*>(GetRenderer());
    if (!renderer) return true;
    const float eye[3] = {float(eyePosition.x), float(eyePosition.y), float(eyePosition.z)};
    renderer->LoadViewConstants(viewMatrixF, projectionMatrixF, eye, renderer->GetParams().viewport.width * 0.5f,
                                renderer->GetParams().viewport.height * 0.5f);
    return true;
}

} // namespace Tessarin
