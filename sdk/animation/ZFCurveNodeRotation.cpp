// Rotation nodes interpolated through quaternions: the key rotations around the time are made
// relative to the key before it, interpolated in one of four modes and turned back into Euler angles.
#include "sdk/animation/ZFCurveNodeRotation.h"

#include "sdk/animation/ZFCurve.h"
#include "sdk/animation/ZFCurveNode.h"
#include "sdk/core/QelAffineMatrix.h"
#include "sdk/core/QelMath.h"
#include "sdk/core/QelQuaternion.h"
#include "sdk/core/QelVector4.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kOneThirdD = 0.3333333333333333;
constexpr double kTicksPerSecond = 46186158000.0;

double Seconds(QelTime a, QelTime b) { return double(b.Get() - a.Get()) / kTicksPerSecond; }

QelQuaternion Lerp(const QelQuaternion& a, const QelQuaternion& b, double t)
{
    QelQuaternion r;
    QelVectorLerp(r.Buffer(), a.Buffer(), b.Buffer(), t, 4);
    return r;
}

// The segment of the X curve around a time and the key rotations at its four times.
struct Segment {
    ZFCurveNode* channel[3] = {nullptr, nullptr, nullptr};
    ZFCurve* curve[3] = {nullptr, nullptr, nullptr};
    double d[3] = {0.0, 0.0, 0.0};
    int k = 0;
    double u = 0.0;
    bool hasPrevious = false;
    bool hasNext = false;
    QelTime t[4];
    QelAffineMatrix reference;
    QelQuaternion q[4];
};

double ChannelValue(const ZFCurve* curve, QelTime time, int hint)
{
    if (!curve) return 0.0;
    int cursor = std::max(hint, 0);
    return curve->Evaluate(time, &cursor);
}

QelAffineMatrix RotationAt(const Segment& s, int order, QelTime time, int hint)
{
    QelAffineMatrix m;
    QelRotationOrder::EulerToMatrix(
        order, m,
        QelVector4(ChannelValue(s.curve[0], time, hint), ChannelValue(s.curve[1], time, hint),
                   ChannelValue(s.curve[2], time, hint), 0.0));
    return m;
}

void AlignHemispheres(QelQuaternion* q)
{
    if (q[0].DotProduct(q[1]) < 0.0) q[1] = -q[1];
    if (q[1].DotProduct(q[2]) < 0.0) q[2] = -q[2];
    if (q[3].DotProduct(q[2]) < 0.0) q[3] = -q[3];
}

// tangentRules: mode 1 builds the missing neighbours from the segment's own rotation.
void KeyRotations(Segment& s, int order, bool tangentRules)
{
    QelAffineMatrix m[4];
    for (int i = 0; i < 4; ++i) m[i] = RotationAt(s, order, s.t[i], s.k - 1 + i);
    s.reference = m[1];
    const QelAffineMatrix inverse = m[1].Inverse();
    for (int i = 0; i < 4; ++i) m[i] = inverse * m[i];
    if (tangentRules) {
        if (!s.hasPrevious) m[0] = m[2].Inverse();
        if (!s.hasNext) m[3] = m[2] * m[2];
    }
    for (int i = 0; i < 4; ++i) s.q[i] = m[i].GetQuaternion();
    AlignHemispheres(s.q);
}

void WriteResult(double* out, const Segment& s, int order, const QelQuaternion& v)
{
    QelAffineMatrix m;
    m.SetQuaternion(v);
    QelVector4 angles;
    QelRotationOrder::MatrixToEuler(order, angles, s.reference * m);
    out[0] = angles.x;
    out[1] = angles.y;
    out[2] = angles.z;
}

QelQuaternion CubicRotation(const Segment& s)
{
    QelQuaternion a, b, v;
    QelQuaternionControlPoint(a, s.q[0], s.q[1], s.q[2], true);
    QelQuaternionControlPoint(b, s.q[1], s.q[2], s.q[3], false);
    QelQuaternionBezier(v, s.q[1], a, b, s.q[2], s.u);
    return v;
}

// A key's right (or left) control value: its value plus (minus) its slope over a third of the interval
// to the next (from the previous) key.
double ControlValue(const ZFCurve* curve, int key, bool right)
{
    const double value = curve->GetKeyValue(key);
    if (right) {
        if (key + 1 >= curve->GetKeyCount()) return value;
        return value + curve->GetRightSlope(key) * Seconds(curve->GetKeyTime(key), curve->GetKeyTime(key + 1)) / 3.0;
    }
    if (key < 1) return value;
    return value - curve->GetLeftSlope(key) * Seconds(curve->GetKeyTime(key - 1), curve->GetKeyTime(key)) / 3.0;
}

bool KeyAt(const ZFCurve* curve, int key, QelTime time)
{
    return curve && key >= 0 && key < curve->GetKeyCount() && curve->GetKeyTime(key) == time;
}

// The rotation of control values made relative to the segment's first key.
QelQuaternion ControlRotation(const Segment& s, int order, const double* angles)
{
    QelAffineMatrix m;
    QelRotationOrder::EulerToMatrix(order, m, QelVector4(angles[0], angles[1], angles[2], 0.0));
    return (s.reference.Inverse() * m).GetQuaternion();
}

// Tangent A at q1 (outgoing) or B at q2 (incoming) of mode 1. Returns true when it is a control
// point, false when it is a velocity.
bool Tangent(const Segment& s, int order, bool outgoing, const QelQuaternion* w, const double* lengths,
             QelQuaternion& tangent)
{
    const ZFCurve* x = s.curve[0];
    const int key = outgoing ? s.k : s.k + 1;
    const uint32_t flags = x->GetKeyFlags(key);
    const uint32_t basic = flags & ZFCurveKeyFlag::kBasicModeMask;
    const ZFCurveKeyAttr* attr = x->GetKeyAttr(key);
    const double oneTick = 1.0 / kTicksPerSecond;
    if (basic == ZFCurveKeyFlag::kTangentTCB && attr) {
        const double T = attr->GetFloat(0), C = attr->GetFloat(1), B = attr->GetFloat(2);
        if (outgoing) {
            const QelQuaternion first = lengths[0] < oneTick ? w[1] * ((1 - B) * (1 - C)) : w[0] * ((1 + B) * (1 + C));
            tangent = (first + w[1] * ((1 - B) * (1 - C))) * ((1 - T) / 2);
        } else {
            const QelQuaternion second = lengths[2] < oneTick ? w[1] * ((1 - C) * (1 + B)) : w[2] * ((1 - B) * (1 + C));
            tangent = (w[1] * ((1 - C) * (1 + B)) + second) * ((1 - T) / 2);
        }
        return false;
    }
    if (flags & ZFCurveKeyFlag::kTangentAuto) {
        double autos[3];
        for (int c = 0; c < 3; ++c) {
            const ZFCurve* curve = s.curve[c];
            const QelTime at = outgoing ? s.t[1] : s.t[2];
            const int index = c == 0 ? key : int(outgoing ? std::floor(s.d[c]) : std::ceil(s.d[c]));
            if (c == 0) {
                autos[0] = outgoing ? x->GetRightAutoValue(key, false) : x->GetLeftAutoValue(key, false);
            } else if (outgoing) {
                autos[c] = (index >= 1 && KeyAt(curve, index, at)) ? curve->GetRightAutoValue(index, false) : 0.0;
            } else {
                const bool usable = KeyAt(curve, index, at) && index + 1 < curve->GetKeyCount();
                autos[c] = usable ? curve->GetLeftAutoValue(index, false) : autos[0];
            }
        }
        const double mean = (autos[0] + autos[1] + autos[2]) / 3.0;
        const double a[4] = {autos[0], autos[1], autos[2], mean};
        const QelQuaternion& left = outgoing ? w[0] : w[1];
        const QelQuaternion& right = outgoing ? w[1] : w[2];
        for (int i = 0; i < 4; ++i) {
            tangent[i] = outgoing ? ZFCurve::AutoToRightSlope(a[i], left[i], right[i])
                                  : ZFCurve::AutoToLeftSlope(a[i], left[i], right[i]);
        }
        return false;
    }
    // User and broken tangents: control values of the three channels, as a rotation.
    const QelTime at = outgoing ? s.t[1] : s.t[2];
    const int64_t third = (s.t[2].Get() - s.t[1].Get()) / 3;
    const QelTime off(outgoing ? at.Get() + third : at.Get() - third);
    double angles[3];
    angles[0] = ControlValue(x, key, outgoing);
    for (int c = 1; c < 3; ++c) {
        const ZFCurve* curve = s.curve[c];
        const int index = int(outgoing ? std::floor(s.d[c]) : std::ceil(s.d[c]));
        angles[c] = KeyAt(curve, index, at) ? ControlValue(curve, index, outgoing) : ChannelValue(curve, off, index);
    }
    tangent = ControlRotation(s, order, angles);
    return true;
}

// Mode 1 control points P0..P3 of a cubic segment; false when the key is neither cubic nor linear
// (the channels then evaluate one by one).
bool TangentControlPoints(const Segment& s, int order, QelQuaternion* p, bool& linear)
{
    const uint32_t interpolation = s.curve[0]->GetKeyFlags(s.k) & ZFCurveKeyFlag::kInterpolationMask;
    linear = interpolation == ZFCurveKeyFlag::kLinear;
    if (linear) {
        p[0] = s.q[1];
        p[1] = s.q[1] + (s.q[2] - s.q[1]) * kOneThirdD;
        p[2] = s.q[1] + (s.q[2] - s.q[1]) * (2.0 * kOneThirdD);
        p[3] = s.q[2];
        return true;
    }
    if (interpolation != ZFCurveKeyFlag::kCubic) return false;
    const double lengths[3] = {Seconds(s.t[0], s.t[1]), Seconds(s.t[1], s.t[2]), Seconds(s.t[2], s.t[3])};
    QelQuaternion w[3] = {s.q[1] - s.q[0], s.q[2] - s.q[1], s.q[3] - s.q[2]};
    for (int i = 0; i < 3; ++i) {
        if (lengths[i] > 0.0) w[i] = w[i] / lengths[i];
    }
    QelQuaternion a, b;
    const bool aPoint = Tangent(s, order, true, w, lengths, a);
    const bool bPoint = Tangent(s, order, false, w, lengths, b);
    p[0] = s.q[1];
    p[1] = aPoint ? a : s.q[1] + a * (lengths[1] / 3.0);
    p[2] = bPoint ? b : s.q[2] - b * (lengths[1] / 3.0);
    p[3] = s.q[2];
    if (p[1].DotProduct(p[0]) < 0.0) p[1] = -p[1];
    if (p[2].DotProduct(p[1]) < 0.0) p[2] = -p[2];
    if (p[3].DotProduct(p[2]) < 0.0) p[3] = -p[3];
    return true;
}

} // namespace

// ---- Quaternion and vector helpers ------------------------------------------------------------------

void QelQuaternionSlerp(QelQuaternion& out, const QelQuaternion& a, const QelQuaternion& b, double t)
{
    out = a.Slerp(b, t);
}

QelQuaternion QelQuaternionDouble(const QelQuaternion& a, const QelQuaternion& b)
{
    return b * (2.0 * a.DotProduct(b)) - a;
}

void QelQuaternionControlPoint(QelQuaternion& out, const QelQuaternion& a, const QelQuaternion& b,
                               const QelQuaternion& c, bool outgoing)
{
    QelQuaternion p = QelQuaternionDouble(a, b) + c;
    p.Normalize();
    if (!outgoing) p = QelQuaternionDouble(p, b);
    QelQuaternionSlerp(out, b, p, kOneThirdD);
}

void QelQuaternionBezier(QelQuaternion& out, const QelQuaternion& p0, const QelQuaternion& p1,
                         const QelQuaternion& p2, const QelQuaternion& p3, double t)
{
    QelQuaternion l, m, n, lm, mn;
    QelQuaternionSlerp(l, p0, p1, t);
    QelQuaternionSlerp(m, p1, p2, t);
    QelQuaternionSlerp(n, p2, p3, t);
    QelQuaternionSlerp(lm, l, m, t);
    QelQuaternionSlerp(mn, m, n, t);
    QelQuaternionSlerp(out, lm, mn, t);
}

void QelVectorLerp(double* out, const double* a, const double* b, double t, int n)
{
    for (int i = 0; i < n; ++i) out[i] = (1.0 - t) * a[i] + t * b[i];
}

void QelVectorBezier(double* out, const double* p0, const double* p1, const double* p2, const double* p3,
                     double t, int n)
{
    for (int i = 0; i < n; ++i) {
        const double l = (1.0 - t) * p0[i] + t * p1[i];
        const double m = (1.0 - t) * p1[i] + t * p2[i];
        const double r = (1.0 - t) * p2[i] + t * p3[i];
        const double lm = (1.0 - t) * l + t * m;
        const double mr = (1.0 - t) * m + t * r;
        out[i] = (1.0 - t) * lm + t * mr;
    }
}

void QelVectorScale(double* out, const double* a, double s, int n)
{
    for (int i = 0; i < n; ++i) out[i] = a[i] * s;
}

void QelVectorAdd(double* out, const double* a, const double* b, int n)
{
    for (int i = 0; i < n; ++i) out[i] = a[i] + b[i];
}

double QelVectorDot(const double* a, const double* b, int n)
{
    double sum = 0.0;
    for (int i = 0; i < n; ++i) sum += a[i] * b[i];
    return sum;
}

// ---- Node evaluation --------------------------------------------------------------------------------

double* ZFCurveNode::EvaluateRotation(double* values, QelTime time, int* hint, bool useCache)
{
    auto channelwise = [&]() {
        double* p = values;
        for (int i = 0; i < GetCount(); ++i) {
            ZFCurveNode* child = Get(i);
            if (child) p = child->Evaluate(p, time, hint, useCache);
        }
        return p;
    };
    const int mode = GetQuaternionInterpolation();
    if (mode == 0 || GetCount() < 3) return channelwise();

    Segment s;
    for (int c = 0; c < 3; ++c) {
        s.channel[c] = Get(c);
        if (!s.channel[c]) return channelwise();
        s.curve[c] = s.channel[c]->GetCurve();
    }
    ZFCurve* x = s.curve[0];
    if (!x || x->GetKeyCount() < 2) return channelwise();

    s.d[0] = x->FindKeyIndexExtrapolated(time, hint);
    for (int c = 1; c < 3; ++c) s.d[c] = s.curve[c] ? s.curve[c]->FindKeyIndexExtrapolated(time, hint) : 0.0;
    const double floorD = std::floor(s.d[0]);
    const int keyCount = s.channel[0]->GetKeyCount(false);
    if (!std::isfinite(s.d[0]) || floorD == s.d[0] || floorD < 0.0 || floorD + 1.0 >= double(keyCount) ||
        floorD + 1.0 >= double(x->GetKeyCount())) {
        return channelwise();
    }
    if (mode > 4) return values + 3;

    s.k = int(floorD);
    s.u = s.d[0] - floorD;
    s.hasPrevious = s.k >= 1;
    s.hasNext = s.k + 2 < x->GetKeyCount();
    s.t[1] = x->GetKeyTime(s.k);
    s.t[2] = x->GetKeyTime(s.k + 1);
    const int64_t span = s.t[2].Get() - s.t[1].Get();
    s.t[0] = s.hasPrevious ? x->GetKeyTime(s.k - 1) : QelTime(s.t[1].Get() - span);
    s.t[3] = s.hasNext ? x->GetKeyTime(s.k + 2) : QelTime(s.t[2].Get() + span);

    const int order = GetRotationOrder();
    QelQuaternion v;
    switch (mode) {
    case 1: {
        KeyRotations(s, order, true);
        QelQuaternion p[4];
        bool linear = false;
        if (!TangentControlPoints(s, order, p, linear)) return channelwise();
        if (linear) {
            v = Lerp(s.q[1], s.q[2], s.u);
        } else {
            QelVectorBezier(v.Buffer(), p[0].Buffer(), p[1].Buffer(), p[2].Buffer(), p[3].Buffer(), s.u, 4);
        }
        break;
    }
    case 2:
        KeyRotations(s, order, false);
        QelQuaternionSlerp(v, s.q[1], s.q[2], s.u);
        break;
    case 3:
        KeyRotations(s, order, false);
        v = CubicRotation(s);
        break;
    default: {
        KeyRotations(s, order, false);
        const uint32_t flags = x->GetKeyFlags(s.k);
        if (ZFCurveKeyFlag::IsConstant(flags)) v = (flags & ZFCurveKeyFlag::kConstantNext) ? s.q[2] : s.q[1];
        else v = CubicRotation(s);
        break;
    }
    }
    WriteResult(values, s, order, v);

    if (useCache && GetLayerId() == 0) {
        for (int c = 0; c < 3; ++c) s.channel[c]->StoreCachedValue(0, values[c], time);
    }
    return values + 3;
}
