// Helpers of the rotation interpolation of curve nodes (ZFCurveNode::EvaluateRotation): quaternion
// slerp and spherical Bezier construction and small n-double vector operations. The conversions
// between Euler angles in a node's rotation order and matrices are QelRotationOrder's.
#pragma once

#include "sdk/scene/QelRotationOrder.h"

struct QelQuaternion;

// Along the shorter arc; b's sign is flipped when a . b < 0.
void QelQuaternionSlerp(QelQuaternion& out, const QelQuaternion& a, const QelQuaternion& b, double t);
// 2 (a . b) b - a: a reflected through b.
QelQuaternion QelQuaternionDouble(const QelQuaternion& a, const QelQuaternion& b);
// Spherical Bezier control point at b of the sequence a, b, c, for the outgoing or incoming side.
void QelQuaternionControlPoint(QelQuaternion& out, const QelQuaternion& a, const QelQuaternion& b,
                               const QelQuaternion& c, bool outgoing);
// de Casteljau with slerp.
void QelQuaternionBezier(QelQuaternion& out, const QelQuaternion& p0, const QelQuaternion& p1,
                         const QelQuaternion& p2, const QelQuaternion& p3, double t);

// n-double vectors; out may be one of the inputs.
void QelVectorLerp(double* out, const double* a, const double* b, double t, int n);
// Cubic Bezier of p0..p3 by repeated QelVectorLerp.
void QelVectorBezier(double* out, const double* p0, const double* p1, const double* p2, const double* p3,
                     double t, int n);
void QelVectorScale(double* out, const double* a, double s, int n);
void QelVectorAdd(double* out, const double* a, const double* b, int n);
double QelVectorDot(const double* a, const double* b, int n);
