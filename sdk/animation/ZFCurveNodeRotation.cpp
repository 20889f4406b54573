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

// Mode 1 control points P0..P3 of the segment (relative to its first key) by X key k's
// interpolation, hemispheres aligned. The interpolation is returned; for one that is neither
// cubic, linear nor constant nothing is written.
uint32_t TangentControlPoints(const Segment& s, int order, QelQuaternion* p)
{
    const uint32_t interpolation = s.curve[0]->GetKeyFlags(s.k) & ZFCurveKeyFlag::kInterpolationMask;
    if (interpolation == ZFCurveKeyFlag::kLinear) {
        p[0] = s.q[1];
        p[1] = s.q[1] + (s.q[2] - s.q[1]) * kOneThirdD;
        p[2] = s.q[1] + (s.q[2] - s.q[1]) * (2.0 * kOneThirdD);
        p[3] = s.q[2];
    } else if (interpolation == ZFCurveKeyFlag::kCubic) {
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
    } else if (interpolation == ZFCurveKeyFlag::kConstant) {
        p[0] = s.q[1];
        p[1] = s.q[2];
        p[2] = s.q[1];
        p[3] = s.q[2];
    } else {
        return interpolation;
    }
    if (p[1].DotProduct(p[0]) < 0.0) p[1] = -p[1];
    if (p[2].DotProduct(p[1]) < 0.0) p[2] = -p[2];
    if (p[3].DotProduct(p[2]) < 0.0) p[3] = -p[3];
    return interpolation;
}

// The segment's channels, curves, fractional indices, key k, parameter and four times from the
// three channel nodes and the fractional indices of the time on their curves.
void SetSegment(Segment& s, ZFCurveNode* const* channels, const double* d)
{
    for (int c = 0; c < 3; ++c) {
        s.channel[c] = channels[c];
        s.curve[c] = channels[c] ? channels[c]->GetCurve() : nullptr;
        s.d[c] = d[c];
    }
    const ZFCurve* x = s.curve[0];
    s.k = int(std::floor(d[0]));
    s.u = d[0] - std::floor(d[0]);
    s.hasPrevious = s.k >= 1;
    s.hasNext = s.k + 2 < x->GetKeyCount();
    s.t[1] = x->GetKeyTime(s.k);
    s.t[2] = x->GetKeyTime(s.k + 1);
    const int64_t span = s.t[2].Get() - s.t[1].Get();
    s.t[0] = s.hasPrevious ? x->GetKeyTime(s.k - 1) : QelTime(s.t[1].Get() - span);
    s.t[3] = s.hasNext ? x->GetKeyTime(s.k + 2) : QelTime(s.t[2].Get() + span);
}

// The segment of a rotation node around a time; false when the node evaluates channel by channel
// there (no three children, no X curve with two keys, a time on a key or outside the keys).
bool FindSegment(ZFCurveNode* node, QelTime time, int* hint, Segment& s)
{
    if (node->GetCount() < 3) return false;
    ZFCurveNode* channels[3];
    for (int c = 0; c < 3; ++c) {
        channels[c] = node->Get(c);
        if (!channels[c]) return false;
    }
    ZFCurve* x = channels[0]->GetCurve();
    if (!x || x->GetKeyCount() < 2) return false;
    double d[3] = {x->FindKeyIndexExtrapolated(time, hint), 0.0, 0.0};
    for (int c = 1; c < 3; ++c) {
        const ZFCurve* curve = channels[c]->GetCurve();
        d[c] = curve ? curve->FindKeyIndexExtrapolated(time, hint) : 0.0;
    }
    const double floorD = std::floor(d[0]);
    const int keyCount = channels[0]->GetKeyCount(false);
    if (!std::isfinite(d[0]) || floorD == d[0] || floorD < 0.0 || floorD + 1.0 >= double(keyCount) ||
        floorD + 1.0 >= double(x->GetKeyCount())) {
        return false;
    }
    SetSegment(s, channels, d);
    return true;
}

// The segment of the node's X curve for the fractional index d, when d lies inside its keys.
bool SegmentAtIndex(ZFCurveNode* node, double d, Segment& s)
{
    if (node->GetCount() < 3) return false;
    ZFCurveNode* channels[3] = {node->Get(0), node->Get(1), node->Get(2)};
    const ZFCurve* x = channels[0] ? channels[0]->GetCurve() : nullptr;
    if (!x || !std::isfinite(d) || d < 0.0 || std::floor(d) + 1.0 >= double(x->GetKeyCount())) return false;
    const double same[3] = {d, d, d};
    SetSegment(s, channels, same);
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
    Segment s;
    const int mode = GetQuaternionInterpolation();
    if (mode == 0 || !FindSegment(this, time, hint, s)) return EvaluateRotationChannels(values, time, hint, useCache);
    if (mode > 4) return values + 3;

    switch (mode) {
    case 1: {
        ZFCurveNode* const* c = s.channel;
        return InterpolateTangentRotation(values, time, hint, useCache, s.d, s.hasNext, s.hasPrevious, c[0], c[1],
                                          c[2]);
    }
    case 2: InterpolateSlerpRotation(values, s.d[0], s.t); break;
    case 3: InterpolateCubicRotation(values, s.d[0], s.t); break;
    default: InterpolateKeyedRotation(values, s.d[0], s.hasNext, s.hasPrevious, s.channel[0]); break;
    }
    StoreInterpolatedRotation(values, time, useCache);
    return values + 3;
}

double* ZFCurveNode::EvaluateRotationChannels(double* values, QelTime time, int* hint, bool useCache)
{
    double* p = values;
    for (int i = 0; i < GetCount(); ++i) {
        ZFCurveNode* child = Get(i);
        if (child) p = child->Evaluate(p, time, hint, useCache);
    }
    return p;
}

void ZFCurveNode::StoreInterpolatedRotation(const double* values, QelTime time, bool useCache)
{
    if (!useCache || GetLayerId() != 0) return;
    for (int c = 0; c < 3; ++c) {
        if (ZFCurveNode* child = Get(c)) child->StoreCachedValue(0, values[c], time);
    }
}

void ZFCurveNode::GetKeyRotations(int k, const QelTime (&times)[4], QelQuaternion (&q)[4],
                                  QelAffineMatrix& reference)
{
    Segment s;
    for (int c = 0; c < 3 && c < GetCount(); ++c) {
        s.channel[c] = Get(c);
        s.curve[c] = s.channel[c] ? s.channel[c]->GetCurve() : nullptr;
    }
    s.k = k;
    for (int i = 0; i < 4; ++i) s.t[i] = times[i];
    KeyRotations(s, GetRotationOrder(), false);
    for (int i = 0; i < 4; ++i) q[i] = s.q[i];
    reference = s.reference;
}

double* ZFCurveNode::InterpolateTangentRotation(double* values, QelTime time, int* hint, bool useCache,
                                                const double (&d)[3], bool hasNext, bool hasPrevious, ZFCurveNode* x,
                                                ZFCurveNode* y, ZFCurveNode* z)
{
    Segment s;
    ZFCurveNode* const channels[3] = {x, y, z};
    if (!x || !y || !z || !x->GetCurve()) return EvaluateRotationChannels(values, time, hint, useCache);
    SetSegment(s, channels, d);
    s.hasNext = hasNext;
    s.hasPrevious = hasPrevious;
    const int order = GetRotationOrder();
    KeyRotations(s, order, true);
    QelQuaternion p[4];
    QelQuaternion v;
    const uint32_t interpolation = TangentControlPoints(s, order, p);
    if (interpolation == ZFCurveKeyFlag::kLinear) {
        v = Lerp(s.q[1], s.q[2], s.u);
    } else if (interpolation == ZFCurveKeyFlag::kCubic) {
        QelVectorBezier(v.Buffer(), p[0].Buffer(), p[1].Buffer(), p[2].Buffer(), p[3].Buffer(), s.u, 4);
    } else {
        return EvaluateRotationChannels(values, time, hint, useCache);
    }
    WriteResult(values, s, order, v);
    StoreInterpolatedRotation(values, time, useCache);
    return values + 3;
}

void ZFCurveNode::InterpolateSlerpRotation(double* values, double d, const QelTime (&times)[4])
{
    Segment s;
    if (!SegmentAtIndex(this, d, s)) return;
    for (int i = 0; i < 4; ++i) s.t[i] = times[i];
    const int order = GetRotationOrder();
    KeyRotations(s, order, false);
    QelQuaternion v;
    QelQuaternionSlerp(v, s.q[1], s.q[2], s.u);
    WriteResult(values, s, order, v);
}

void ZFCurveNode::InterpolateCubicRotation(double* values, double d, const QelTime (&times)[4])
{
    Segment s;
    if (!SegmentAtIndex(this, d, s)) return;
    for (int i = 0; i < 4; ++i) s.t[i] = times[i];
    const int order = GetRotationOrder();
    KeyRotations(s, order, false);
    WriteResult(values, s, order, CubicRotation(s));
}

void ZFCurveNode::InterpolateKeyedRotation(double* values, double d, bool hasNext, bool hasPrevious, ZFCurveNode* x)
{
    Segment s;
    const ZFCurve* xCurve = x ? x->GetCurve() : nullptr;
    if (!xCurve || !SegmentAtIndex(this, d, s) || s.k >= xCurve->GetKeyCount()) return;
    s.hasNext = hasNext;
    s.hasPrevious = hasPrevious;
    const int order = GetRotationOrder();
    KeyRotations(s, order, false);
    const uint32_t flags = xCurve->GetKeyFlags(s.k);
    QelQuaternion v;
    if (ZFCurveKeyFlag::IsConstant(flags)) v = (flags & ZFCurveKeyFlag::kConstantNext) ? s.q[2] : s.q[1];
    else v = CubicRotation(s);
    WriteResult(values, s, order, v);
}

bool ZFCurveNode::GetRotationControlPoints(QelTime time, QelQuaternion (&points)[4])
{
    Segment s;
    int hint = 0;
    if (GetQuaternionInterpolation() == 0 || !FindSegment(this, time, &hint, s)) return false;
    const int order = GetRotationOrder();
    KeyRotations(s, order, true);
    QelQuaternion p[4];
    const uint32_t interpolation = TangentControlPoints(s, order, p);
    if (interpolation != ZFCurveKeyFlag::kLinear && interpolation != ZFCurveKeyFlag::kCubic &&
        interpolation != ZFCurveKeyFlag::kConstant) {
        return false;
    }
    const QelQuaternion reference = s.reference.GetQuaternion();
    for (int i = 0; i < 4; ++i) points[i] = reference * p[i];
    return true;
}
