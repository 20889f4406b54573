#include "ui/render/core/MatrixState.h"

#include <algorithm>
#include <cmath>

namespace Vantorium::Render {

namespace {

Matrix4x4 TranslationX(float t)
{
    Matrix4x4 m;
    m.M[0][3] = t;
    return m;
}

} // namespace

void StereoImplBase::GetStereoProjection(const Matrix4x4& p, float distance, Matrix4x4* left, Matrix4x4* right,
                                         float factor) const
{
    if (Params.ScreenWidth == 0.0f) {
        if (left) *left = p;
        if (right) *right = p;
        return;
    }
    const float b = factor * Params.Distortion * Params.EyeSeparation / Params.ScreenWidth;
    const float e = p.M[0][0] != 0.0f ? std::fabs(b * distance * p.M[3][2] / p.M[0][0]) : 0.0f;
    Matrix4x4 t;
    if (left) {
        Matrix4x4::SetProduct4(&t, TranslationX(-b), p);
        Matrix4x4::SetProduct4(left, t, TranslationX(e));
    }
    if (right) {
        Matrix4x4::SetProduct4(&t, TranslationX(b), p);
        Matrix4x4::SetProduct4(right, t, TranslationX(-e));
    }
}

MatrixState::MatrixState(HAL* hal) : pHAL(hal) {}

MatrixState::MatrixState(const MatrixState& other)
    : RefCountBase<MatrixState, 65>(other), View(other.View), View3D(other.View3D), Projection(other.Projection),
      ProjectionLeft(other.ProjectionLeft), ProjectionRight(other.ProjectionRight), User(other.User),
      User3D(other.User3D), Orient(other.Orient), Orient3D(other.Orient3D), FullViewport(other.FullViewport),
      ViewRect(other.ViewRect), Composed2D(other.Composed2D), UVPO(other.UVPO), ViewportAdjust(other.ViewportAdjust),
      Target3D(other.Target3D),
      Changed(other.Changed), Rotated(other.Rotated), StereoEye(other.StereoEye), pHAL(other.pHAL),
      pStereo(other.pStereo)
{
    if (pStereo) pStereo->AddRef();
}

MatrixState::~MatrixState()
{
    if (pStereo) pStereo->Release();
}

void MatrixState::SetStereoImpl(StereoImplBase* stereo)
{
    if (stereo) stereo->AddRef();
    if (pStereo) pStereo->Release();
    pStereo = stereo;
    Changed = true;
}

void MatrixState::Compose2D()
{
    Matrix2x4 userOrient;
    Matrix2x4::SetProduct(&userOrient, User, Orient);
    Matrix2x4::SetProduct(&Composed2D, View, userOrient);
}

void MatrixState::SetUserMatrix(const Matrix2x4& user, const Matrix2x4& user3D)
{
    Changed = true;
    User = user;
    Compose2D();
    User3D = user3D;
    const int32_t w = ViewRect.Width(), h = ViewRect.Height();
    if (w > 0 && h > 0) {
        const float hw = float(w) * 0.5f, hh = float(h) * 0.5f;
        User3D.M[0][3] = ((hh * user.M[0][1] + hw * user.M[0][0] + user.M[0][3]) - hw) * 2.0f / float(w);
        User3D.M[1][3] = ((hh * user.M[1][1] + hw * user.M[1][0] + user.M[1][3]) - hh) * -2.0f / float(h);
    } else {
        User3D.M[0][3] = 0.0f;
        User3D.M[1][3] = 0.0f;
    }
}

void MatrixState::SetViewMatrix(const Matrix2x4& view)
{
    View = view;
    Compose2D();
}

Viewport MatrixState::SetViewport(Viewport* out, const Viewport& vp)
{
    Changed = true;
    Rotated = false;
    const int32_t orientation = vp.Flags & Viewport::Flag_OrientationMask;
    if (orientation == 0) {
        Orient = Matrix2x4();
        Orient3D = Matrix4x4();
    } else if (orientation == 0x10 || orientation == 0x30) {
        const float b = orientation == 0x10 ? 1.0f : -1.0f;
        const float tx = orientation == 0x10 ? float(vp.BufferWidth) : 0.0f;
        const float ty = orientation == 0x10 ? 0.0f : float(vp.BufferHeight);
        Rotated = true;
        Orient = Matrix2x4{{{0, -b, 0, tx}, {b, 0, 0, ty}}};
        Orient3D.M[0][0] = 0;
        Orient3D.M[0][1] = b;
        Orient3D.M[1][0] = -b;
        Orient3D.M[1][1] = 0;
    }
    Compose2D();

    // Both corners through the orientation alone; the rectangle is whatever they span.
    auto map = [&](int32_t x, int32_t y, int32_t w, int32_t h, int32_t* ox, int32_t* oy, int32_t* ow, int32_t* oh) {
        float ax, ay, bx, by;
        Orient.TransformPoint(float(x), float(y), &ax, &ay);
        Orient.TransformPoint(float(x + w), float(y + h), &bx, &by);
        *ox = int32_t(std::ceil(std::min(ax, bx)));
        *oy = int32_t(std::ceil(std::min(ay, by)));
        *ow = int32_t(std::ceil(std::fabs(double(bx) - double(ax))));
        *oh = int32_t(std::ceil(std::fabs(double(by) - double(ay))));
    };
    Viewport r{};
    r.Width = r.Height = 0;
    r.Flags = vp.Flags;
    map(vp.Left, vp.Top, vp.Width, vp.Height, &r.Left, &r.Top, &r.Width, &r.Height);
    if (vp.Flags & Viewport::Flag_UseScissor)
        map(vp.ScissorLeft, vp.ScissorTop, vp.ScissorWidth, vp.ScissorHeight, &r.ScissorLeft, &r.ScissorTop,
            &r.ScissorWidth, &r.ScissorHeight);
    r.BufferWidth = vp.BufferWidth;
    r.BufferHeight = vp.BufferHeight;
    *out = r;
    return r;
}

void MatrixState::Copy(MatrixState* d, const MatrixState& s) const
{
    if (d == &s) return;
    d->View = s.View;
    d->View3D = s.View3D;
    d->Projection = s.Projection;
    d->ProjectionLeft = s.ProjectionLeft;
    d->ProjectionRight = s.ProjectionRight;
    d->User = s.User;
    d->User3D = s.User3D;
    d->Orient = s.Orient;
    d->Orient3D = s.Orient3D;
    d->FullViewport = s.FullViewport;
    d->ViewRect = s.ViewRect;
    d->Composed2D = s.Composed2D;
    d->UVPO = s.UVPO;
    d->ViewportAdjust = s.ViewportAdjust;
    d->Target3D = s.Target3D;
    d->Changed = true;
    d->Rotated = s.Rotated;
    if (s.pStereo) {
        d->SetStereoImpl(s.pStereo);
        d->pStereo->SetParams(d->pStereo->GetParams());
    }
    d->StereoEye = s.StereoEye;
    d->pHAL = s.pHAL;
}

const Matrix4x4& MatrixState::GetProjection(float factor)
{
    if ((StereoEye == 1 || StereoEye == 2) && pStereo) {
        Matrix4x4* out = StereoEye == 1 ? &ProjectionLeft : &ProjectionRight;
        pStereo->GetStereoProjection(Projection, -View3D.M[2][3], StereoEye == 1 ? out : nullptr,
                                     StereoEye == 2 ? out : nullptr, factor);
        return *out;
    }
    return Projection;
}

void MatrixState::UpdateUVPO()
{
    if (!Changed) return;
    const RectI& v = ViewRect;
    const RectI& f = FullViewport;
    ViewportAdjust = Matrix4x4();
    if (!(v == f) && !(f.x1 == f.x2 && f.y1 == f.y2) && v.Width() != 0 && v.Height() != 0) {
        const int32_t cxV = (v.x1 + v.x2) / 2, cyV = (v.y1 + v.y2) / 2;
        const int32_t cxF = (f.x1 + f.x2) / 2, cyF = (f.y1 + f.y2) / 2;
        const float vw = float(v.Width()), vh = float(v.Height());
        Matrix4x4 s, t;
        s.M[0][0] = float(f.x2 - f.x1) / vw;
        s.M[1][1] = float(f.y2 - f.y1) / vh;
        t.M[0][3] = -(float(cxV - cxF) * 2.0f / vw);
        t.M[1][3] = float(cyV - cyF) * 2.0f / vh;
        Matrix4x4::SetProduct4(&ViewportAdjust, t, s);
    }
    const Matrix4x4 p = GetProjection(1.0f);
    Matrix4x4 pv, opv, aopv;
    Matrix4x4::SetProduct(&pv, p, View3D);
    Matrix4x4::SetProduct4(&opv, Orient3D, pv);
    Matrix4x4::SetProduct4(&aopv, ViewportAdjust, opv);
    Matrix4x4::SetProduct4(&aopv, Target3D, aopv);
    Matrix4x4::SetProduct2D(&UVPO, User3D, aopv);
    Changed = false;
}

} // namespace Vantorium::Render
