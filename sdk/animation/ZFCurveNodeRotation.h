// Helpers of the rotation interpolation of curve nodes (ZFCurveNode::EvaluateRotation): quaternion
// slerp and spherical Bezier construction, small n-double vector operations, and the conversions
// between Euler angles in a node's rotation order and matrices. Node Euler angles are stored by axis
// (x = the X angle whatever the order); orders 0 to 5 are XYZ, XZY, YZX, YXZ, ZXY, ZYX and 6 is the
// spheric XYZ form.
#pragma once

struct QelQuaternion;
struct QelVector4;
class QelAffineMatrix;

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

struct QelRotationOrder {
    // The rotation part of out (the rest becomes the identity's) from angles in degrees.
    static void EulerToMatrix(int order, QelAffineMatrix& out, const QelVector4& angles);
    static void MatrixToEuler(int order, QelVector4& out, const QelAffineMatrix& m);
    // The Euler triple equivalent to angles that lies closest to reference; true when the flipped
    // triple (first and last axis + 180, middle 180 - angle) was chosen. Order 6 copies the angles.
    static bool ClosestEuler(int order, QelVector4& out, const QelVector4& angles, const QelVector4& reference);
};
