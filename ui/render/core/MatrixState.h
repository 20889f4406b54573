// MatrixState: every matrix the HAL needs to place content on the current render target. The
// composed 2D matrix (view x user x orientation) is kept current by each setter; the 3D UVPO
// (user3D x viewport adjustment x orientation x projection x 3D view) is recomputed on demand
// after a setter marked the state changed. Render-target pushes keep copies; pops restore them.
// StereoImplBase turns one projection into a left-eye and a right-eye projection.
#pragma once

#include "ui/kernel/RefCount.h"
#include "ui/render/core/Matrix2x4.h"
#include "ui/render/core/Matrix3x4.h"
#include "ui/render/core/Matrix4x4.h"
#include "ui/render/core/RectI.h"
#include "ui/render/core/Viewport.h"

#include <cstdint>

namespace Vantorium::Render {

class HAL;

struct StereoParams {
    float ScreenWidth = 0.0f; // centimetres; 0 asks for it from the diagonal and aspect
    float Distortion = 0.75f;
    float ScreenDiagonal = 52.0f; // inches
    float AspectRatio = 0.5625f;
    float EyeSeparation = 6.4f; // centimetres
};

class StereoImplBase : public RefCountBase<StereoImplBase, 2> {
public:
    virtual void SetParams(const StereoParams& params) { Params = params; }
    virtual StereoParams GetParams() const { return Params; }
    // Left and right may be null; only the requested eyes are written. A screen width of 0
    // (parameters never set) gives the plain projection for each eye instead of dividing by it.
    virtual void GetStereoProjection(const Matrix4x4& projection, float distance, Matrix4x4* left, Matrix4x4* right,
                                     float factor) const;

private:
    StereoParams Params;
};

class MatrixState : public RefCountBase<MatrixState, 65> {
public:
    explicit MatrixState(HAL* hal = nullptr);
    MatrixState(const MatrixState& other);
    MatrixState& operator=(const MatrixState&) = delete;
    ~MatrixState() override;

    virtual const Matrix2x4& GetNormalizedToClipMatrix() const { return NormalizedToClip; }
    virtual void SetUserMatrix(const Matrix2x4& user, const Matrix2x4& user3D);
    virtual void SetUserMatrix(const Matrix2x4& user) { SetUserMatrix(user, user); }
    virtual void SetViewMatrix(const Matrix2x4& view);
    // The viewport as the device sees it after the orientation: written to out and returned.
    virtual Viewport SetViewport(Viewport* out, const Viewport& viewport);
    virtual void CopyFrom(const MatrixState& source) { Copy(this, source); }
    virtual void CopyTo(MatrixState* destination) const { Copy(destination, *this); }
    virtual void Copy(MatrixState* destination, const MatrixState& source) const;
    virtual void UpdateUVPO();

    const Matrix4x4& GetUVPO()
    {
        UpdateUVPO();
        return UVPO;
    }
    const Matrix4x4& GetProjection(float factor);

    // Takes a reference to the new object (null allowed) and releases the old one.
    void SetStereoImpl(StereoImplBase* stereo);
    StereoImplBase* GetStereoImpl() const { return pStereo; }

    Matrix2x4 View;
    Matrix3x4 View3D;
    Matrix4x4 Projection;
    Matrix4x4 ProjectionLeft;
    Matrix4x4 ProjectionRight;
    Matrix2x4 User;
    Matrix2x4 User3D;
    Matrix2x4 Orient;
    Matrix4x4 Orient3D;
    RectI FullViewport;
    RectI ViewRect;
    Matrix2x4 Composed2D;
    Matrix4x4 UVPO;
    Matrix4x4 ViewportAdjust;
    // Takes the clip space 3D content was projected for into that of the render target being
    // drawn (a filter's or a drawable image's); identity outside targets.
    Matrix4x4 Target3D;
    bool Changed = false;
    bool Rotated = false;
    uint32_t StereoEye = 0; // 0 none, 1 left, 2 right
    HAL* pHAL;

private:
    void Compose2D();

    StereoImplBase* pStereo = nullptr;
    Matrix2x4 NormalizedToClip{{{2, 0, 0, -1}, {0, -2, 0, 1}}};
};

} // namespace Vantorium::Render
