// The draw object of a camera attribute. Every camera tracks its eye position; only the renderer's
// current camera computes a view and a projection, and keeps the camera's far plane beyond the
// scene box. CameraDX11 loads them as the view of the main pass.
#pragma once

#include "sdk/core/QelAffineMatrix.h"
#include "sdk/core/QelMatrix.h"
#include "sdk/core/QelVector4.h"
#include "viewer/Drawable.h"
#include "viewer/Matrix4F.h"

class QelCamera;

namespace Tessarin {

class Camera : public Drawable {
public:
    // Far planes never come closer than this.
    static constexpr double kMinFarPlane = 1000.0;

    Camera(QelObject* sdkObject, Viewport* viewport);

    bool Evaluate(const QelTime& time) override;
    bool Draw() override { return true; }

    // The SDK object as a camera; null when it is not one.
    QelCamera* GetCamera() const;
    // The renderer's current camera; null without renderer.
    QelCamera* GetCurrentCamera() const;
    bool IsCurrent() const;
    const QelVector4& GetEyePosition() const { return eyePosition; }
    const QelVector4& GetLookAtPosition() const { return lookAtPosition; }
    const QelVector4& GetUpDirection() const { return upDirection; }
    const QelMatrix& GetViewMatrix() const { return viewMatrix; }
    const QelMatrix& GetProjectionMatrix() const { return projectionMatrix; }
    // Rows 0, 1, 2 of the matrix get forward, up and right in x, y, z; the rest stays.
    void GetOrientation(QelAffineMatrix& matrix) const;

    // Forgets the eye and look-at of the last far-plane update (a new scene starts afresh).
    static void ResetFarPlaneState();

protected:
    QelVector4 eyePosition{0, 0, 0, 1};
    QelVector4 lookAtPosition{0, 0, 0, 1};
    QelVector4 upDirection{0, 0, 0, 1};
    QelMatrix viewMatrix;
    QelMatrix projectionMatrix;
};

class CameraDX11 : public Camera {
public:
    CameraDX11(QelObject* sdkObject, Viewport* viewport);

    bool Evaluate(const QelTime& time) override;
    // The current camera fills cbPerUpdateView and binds it; others do nothing.
    bool Draw() override;

    const Matrix4F& GetViewMatrixF() const { return viewMatrixF; }
    const Matrix4F& GetProjectionMatrixF() const { return projectionMatrixF; }

private:
    Matrix4F viewMatrixF = Matrix4F::Identity();
    Matrix4F projectionMatrixF = Matrix4F::Identity();
};

} // namespace Tessarin
