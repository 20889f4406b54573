#include "sdk/geometry/QelTransform3d.h"

#include "sdk/core/QelMath.h"
#include "sdk/geometry/QelBox.h"
#include "sdk/geometry/QelPlane3d.h"
#include "sdk/geometry/QelSegment.h"

#include <cmath>
#include <utility>

namespace {

constexpr double kSingular = 1e-12;

// The twelve entries in storage order.
double* Entries(QelTransform3d& t) { return &t.axisX.x; }
const double* Entries(const QelTransform3d& t) { return &t.axisX.x; }

// L as rows: m[r][c] is column c's component r.
void ToRows(const QelMatrix3d& l, double m[3][3])
{
    const QelPoint3d* columns[3] = {&l.axisX, &l.axisY, &l.axisZ};
    for (int c = 0; c < 3; ++c) {
        m[0][c] = columns[c]->x;
        m[1][c] = columns[c]->y;
        m[2][c] = columns[c]->z;
    }
}

void FromRows(const double m[3][3], QelMatrix3d& l)
{
    QelPoint3d* columns[3] = {&l.axisX, &l.axisY, &l.axisZ};
    for (int c = 0; c < 3; ++c) *columns[c] = {m[0][c], m[1][c], m[2][c]};
}

QelPoint3d Linear(const QelMatrix3d& l, const QelPoint3d& v) { return l.axisX * v.x + l.axisY * v.y + l.axisZ * v.z; }

// R = c I + s [k]x + (1 - c) k k^T, a right-handed turn about the unit axis k, by columns.
QelTransform3d AxisRotation(double angle, const QelPoint3d& k)
{
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    const double t = 1.0 - c;
    QelTransform3d r;
    r.axisX = {c + t * k.x * k.x, t * k.x * k.y + s * k.z, t * k.x * k.z - s * k.y};
    r.axisY = {t * k.y * k.x - s * k.z, c + t * k.y * k.y, t * k.y * k.z + s * k.x};
    r.axisZ = {t * k.z * k.x + s * k.y, t * k.z * k.y - s * k.x, c + t * k.z * k.z};
    return r;
}

} // namespace

// ---- QelMatrix3d

void QelMatrix3d::Scale(double s)
{
    axisX = axisX * s;
    axisY = axisY * s;
    axisZ = axisZ * s;
}

void QelMatrix3d::Scale(double a, double b, double c)
{
    axisX = axisX * a;
    axisY = axisY * b;
    axisZ = axisZ * c;
}

double QelMatrix3d::Determinant() const { return axisX.Dot(axisY.Cross(axisZ)); }

bool QelMatrix3d::IsInvertible() const { return std::fabs(Determinant()) >= kSingular; }

// ---- QelTransform3d: construction

QelTransform3d::QelTransform3d(const float values[12])
{
    double* e = Entries(*this);
    for (int i = 0; i < 12; ++i) e[i] = values ? double(values[i]) : e[i];
}

QelTransform3d QelTransform3d::FromMatrix(const double matrix[16])
{
    QelTransform3d t;
    if (!matrix) return t;
    t.axisX = {matrix[0], matrix[1], matrix[2]};
    t.axisY = {matrix[4], matrix[5], matrix[6]};
    t.axisZ = {matrix[8], matrix[9], matrix[10]};
    t.origin = {matrix[12], matrix[13], matrix[14]};
    return t;
}

void QelTransform3d::SetIdentity() { *this = QelTransform3d(); }

void QelTransform3d::SetZero()
{
    double* e = Entries(*this);
    for (int i = 0; i < 12; ++i) e[i] = 0.0;
}

void QelTransform3d::SetScale(double s)
{
    SetIdentity();
    QelMatrix3d::Scale(s);
}

void QelTransform3d::Set(const QelPoint3d& newOrigin, const QelPoint3d& x, const QelPoint3d& y, const QelPoint3d& z)
{
    origin = newOrigin;
    axisX = x;
    axisY = y;
    axisZ = z;
}

void QelTransform3d::Get(QelPoint3d& outOrigin, QelPoint3d& x, QelPoint3d& y, QelPoint3d& z) const
{
    outOrigin = origin;
    x = axisX;
    y = axisY;
    z = axisZ;
}

void QelTransform3d::SetOuterProduct(const QelPoint3d& u, const QelPoint3d& v)
{
    axisX = v * u.x;
    axisY = v * u.y;
    axisZ = v * u.z;
    origin = {};
}

void QelTransform3d::SetCrossProduct(const QelPoint3d& v)
{
    axisX = {0.0, -v.z, v.y};
    axisY = {v.z, 0.0, -v.x};
    axisZ = {-v.y, v.x, 0.0};
    origin = {};
}

// ---- arithmetic

void QelTransform3d::Multiply(QelTransform3d& out, const QelTransform3d& other) const
{
    // Built in a temporary so that out may also be one of the operands.
    QelTransform3d product;
    product.axisX = Linear(*this, other.axisX);
    product.axisY = Linear(*this, other.axisY);
    product.axisZ = Linear(*this, other.axisZ);
    product.origin = Linear(*this, other.origin) + origin;
    out = product;
}

void QelTransform3d::PreMultiply(const QelTransform3d& other) { other.Multiply(*this, *this); }

void QelTransform3d::PostMultiply(const QelTransform3d& other) { Multiply(*this, other); }

QelTransform3d QelTransform3d::operator+(const QelTransform3d& o) const
{
    QelTransform3d t(*this);
    return t += o;
}

QelTransform3d QelTransform3d::operator-(const QelTransform3d& o) const
{
    QelTransform3d t(*this);
    return t -= o;
}

QelTransform3d QelTransform3d::operator*(double s) const
{
    QelTransform3d t(*this);
    return t *= s;
}

QelTransform3d& QelTransform3d::operator+=(const QelTransform3d& o)
{
    double* e = Entries(*this);
    const double* f = Entries(o);
    for (int i = 0; i < 12; ++i) e[i] += f[i];
    return *this;
}

QelTransform3d& QelTransform3d::operator-=(const QelTransform3d& o)
{
    double* e = Entries(*this);
    const double* f = Entries(o);
    for (int i = 0; i < 12; ++i) e[i] -= f[i];
    return *this;
}

QelTransform3d& QelTransform3d::operator*=(double s)
{
    double* e = Entries(*this);
    for (int i = 0; i < 12; ++i) e[i] *= s;
    return *this;
}

QelTransform3d QelCompose(const QelTransform3d& a, const QelTransform3d& b)
{
    QelTransform3d out;
    b.Multiply(out, a);
    return out;
}

// ---- rotations, reflection

void QelTransform3d::Translate(double a, double b, double c) { origin += axisX * a + axisY * b + axisZ * c; }

void QelTransform3d::RotateX(double angle)
{
    const double c = std::cos(angle), s = std::sin(angle);
    const QelPoint3d y = axisY, z = axisZ;
    axisY = y * c + z * s;
    axisZ = y * -s + z * c;
}

void QelTransform3d::RotateY(double angle)
{
    const double c = std::cos(angle), s = std::sin(angle);
    const QelPoint3d x = axisX, z = axisZ;
    axisX = x * c - z * s;
    axisZ = x * s + z * c;
}

void QelTransform3d::RotateZ(double angle)
{
    const double c = std::cos(angle), s = std::sin(angle);
    const QelPoint3d x = axisX, y = axisY;
    axisX = x * c + y * s;
    axisY = x * -s + y * c;
}

void QelTransform3d::RotateAxis(double angle, const QelUnitVector3d& k) { PostMultiply(AxisRotation(angle, k.ToPoint())); }

void QelTransform3d::RotateAboutLine(double angle, const QelLine3d& line)
{
    QelTransform3d t = AxisRotation(angle, line.direction.ToPoint());
    t.origin = line.origin - Linear(t, line.origin);
    PostMultiply(t);
}

void QelTransform3d::RotateBetween(const QelUnitVector3d& from, const QelUnitVector3d& to)
{
    QelUnitVector3d k(from.Cross(to));
    double theta = from.AngleTo(to);
    if (!k.valid) {
        if (theta <= kQelHalfPi) return;
        // Opposite directions: half a turn about any perpendicular; take the canonical one.
        k = QelUnitVector3d(from.ToPoint().Perpendicular());
        theta = 180.0 * kQelDegreesToRadians;
    }
    RotateAxis(theta, k);
}

void QelTransform3d::Reflect(const QelPlane3d& plane)
{
    const QelPoint3d n = plane.normal.ToPoint();
    QelTransform3d m;
    m.axisX = QelPoint3d(1.0, 0.0, 0.0) - n * (2.0 * n.x);
    m.axisY = QelPoint3d(0.0, 1.0, 0.0) - n * (2.0 * n.y);
    m.axisZ = QelPoint3d(0.0, 0.0, 1.0) - n * (2.0 * n.z);
    m.origin = plane.origin - Linear(m, plane.origin);
    PostMultiply(m);
}

void QelTransform3d::Transpose()
{
    double m[3][3];
    ToRows(*this, m);
    const double t[3][3] = {{m[0][0], m[1][0], m[2][0]}, {m[0][1], m[1][1], m[2][1]}, {m[0][2], m[1][2], m[2][2]}};
    FromRows(t, *this);
    origin = {};
}

// ---- inversion

bool QelTransform3d::Invert()
{
    double a[3][3];
    ToRows(*this, a);
    double inv[3][3] = {{1.0, 0.0, 0.0}, {0.0, 1.0, 0.0}, {0.0, 0.0, 1.0}};
    for (int col = 0; col < 3; ++col) {
        int pivot = col;
        for (int r = col + 1; r < 3; ++r)
            if (std::fabs(a[r][col]) > std::fabs(a[pivot][col])) pivot = r;
        // NaN entries fail here too, so a bad transform is never half inverted.
        if (!(std::fabs(a[pivot][col]) >= kSingular)) return false;
        if (pivot != col)
            for (int c = 0; c < 3; ++c) {
                std::swap(a[pivot][c], a[col][c]);
                std::swap(inv[pivot][c], inv[col][c]);
            }
        const double p = a[col][col];
        for (int c = 0; c < 3; ++c) {
            a[col][c] /= p;
            inv[col][c] /= p;
        }
        for (int r = 0; r < 3; ++r) {
            if (r == col) continue;
            const double f = a[r][col];
            for (int c = 0; c < 3; ++c) {
                a[r][c] -= f * a[col][c];
                inv[r][c] -= f * inv[col][c];
            }
        }
    }
    FromRows(inv, *this);
    origin = -Linear(*this, origin);
    return true;
}

bool QelTransform3d::InvertByCofactors()
{
    double m[3][3];
    ToRows(*this, m);
    const double c00 = m[1][1] * m[2][2] - m[1][2] * m[2][1];
    const double c01 = m[1][2] * m[2][0] - m[1][0] * m[2][2];
    const double c02 = m[1][0] * m[2][1] - m[1][1] * m[2][0];
    const double det = m[0][0] * c00 + m[0][1] * c01 + m[0][2] * c02;
    if (!(std::fabs(det) >= kSingular)) return false;
    const double k = 1.0 / det;
    const double inv[3][3] = {
        {c00 * k, (m[0][2] * m[2][1] - m[0][1] * m[2][2]) * k, (m[0][1] * m[1][2] - m[0][2] * m[1][1]) * k},
        {c01 * k, (m[0][0] * m[2][2] - m[0][2] * m[2][0]) * k, (m[0][2] * m[1][0] - m[0][0] * m[1][2]) * k},
        {c02 * k, (m[0][1] * m[2][0] - m[0][0] * m[2][1]) * k, (m[0][0] * m[1][1] - m[0][1] * m[1][0]) * k},
    };
    FromRows(inv, *this);
    origin = -Linear(*this, origin);
    return true;
}

QelTransform3d QelTransform3d::Inverse() const
{
    QelTransform3d t(*this);
    t.Invert();
    return t;
}

void QelTransform3d::NormalMatrix(QelTransform3d& out, bool& ok) const
{
    QelTransform3d t(*this);
    ok = t.Invert();
    if (ok) t.Transpose();
    out = t;
}

void QelTransform3d::OrientedNormalMatrix(QelTransform3d& out, bool& ok) const
{
    const double det = Determinant();
    NormalMatrix(out, ok);
    if (ok && det < 0.0) out.QelMatrix3d::Scale(-1.0);
}

// ---- comparison

bool QelTransform3d::operator==(const QelTransform3d& o) const
{
    const double* e = Entries(*this);
    const double* f = Entries(o);
    for (int i = 0; i < 12; ++i)
        if (!(e[i] == f[i])) return false;
    return true;
}

bool QelTransform3d::IsEqual(const QelTransform3d& o, double tolerance) const
{
    const double* e = Entries(*this);
    const double* f = Entries(o);
    for (int i = 0; i < 12; ++i)
        if (!(std::fabs(e[i] - f[i]) < tolerance)) return false;
    return true;
}

// ---- application

void QelTransform3d::TransformPoint(QelPoint3d& out, const QelPoint3d& p) const
{
    if (&out == &p) return;
    out = Linear(*this, p) + origin;
}

void QelTransform3d::TransformVector(QelPoint3d& out, const QelPoint3d& v) const
{
    if (&out == &v) return;
    out = Linear(*this, v);
}

void QelTransform3d::TransformHomogeneous(QelPoint4d& out, const QelPoint4d& q) const
{
    if (&out == &q) return;
    const QelPoint3d p = Linear(*this, {q.x, q.y, q.z}) + origin * q.w;
    out = {p.x, p.y, p.z, q.w};
}

void QelTransform3d::TransformSegment(QelSegment3d& out, const QelSegment3d& s) const
{
    QelSegment3d r;
    TransformPoint(r.start, s.start);
    TransformVector(r.vector, s.vector);
    out = r;
}

void QelTransform3d::TransformLine(QelLine3d& out, const QelLine3d& line) const
{
    QelPoint3d o;
    QelPoint3d d;
    TransformPoint(o, line.origin);
    TransformVector(d, line.direction.ToPoint());
    out = QelLine3d(o, QelUnitVector3d(d));
}

namespace {

// A normal through the normal matrix (L itself when this cannot be inverted), normalised again.
QelUnitVector3d TransformNormal(const QelTransform3d& t, const QelUnitVector3d& n)
{
    QelTransform3d normalMatrix;
    bool ok = false;
    t.NormalMatrix(normalMatrix, ok);
    return QelUnitVector3d(Linear(normalMatrix, n.ToPoint()));
}

} // namespace

void QelTransform3d::TransformPlane(QelPlane3d& out, const QelPlane3d& plane) const
{
    QelPoint3d o;
    TransformPoint(o, plane.origin);
    out = QelPlane3d(o, TransformNormal(*this, plane.normal));
}

void QelTransform3d::TransformPlaneFrame(QelPlaneFrame3d& out, const QelPlaneFrame3d& frame) const
{
    QelPlaneFrame3d r;
    TransformPoint(r.origin, frame.origin);
    r.normal = TransformNormal(*this, frame.normal);
    TransformVector(r.uAxis, frame.uAxis);
    TransformVector(r.vAxis, frame.vAxis);
    r.Orthogonalize(false);
    out = r;
}

void QelTransform3d::TransformBox(QelBox3d& out, const QelBox3d& box) const
{
    if (box.IsEmpty()) {
        out.SetEmpty();
        return;
    }
    QelBox3d r;
    for (int corner = 0; corner < 8; ++corner) {
        const QelPoint3d c((corner & 1) ? box.max.x : box.min.x, (corner & 2) ? box.max.y : box.min.y,
                           (corner & 4) ? box.max.z : box.min.z);
        QelPoint3d p;
        TransformPoint(p, c);
        if (corner == 0)
            r = QelBox3d(p);
        else
            r.Extend(p);
    }
    out = r;
}

QelPoint3d QelTransformPoint(const QelPoint3d& p, const QelTransform3d& t)
{
    QelPoint3d out;
    t.TransformPoint(out, p);
    return out;
}

QelPoint3d QelTransformVector(const QelPoint3d& v, const QelTransform3d& t)
{
    QelPoint3d out;
    t.TransformVector(out, v);
    return out;
}

QelPoint4d QelTransformHomogeneous(const QelPoint4d& q, const QelTransform3d& t)
{
    QelPoint4d out;
    t.TransformHomogeneous(out, q);
    return out;
}

QelSegment3d QelTransformSegment(const QelSegment3d& s, const QelTransform3d& t)
{
    QelSegment3d out;
    t.TransformSegment(out, s);
    return out;
}

QelLine3d QelTransformLine(const QelLine3d& line, const QelTransform3d& t)
{
    QelLine3d out;
    t.TransformLine(out, line);
    return out;
}

QelPlane3d QelTransformPlane(const QelPlane3d& plane, const QelTransform3d& t)
{
    QelPlane3d out;
    t.TransformPlane(out, plane);
    return out;
}

QelPlaneFrame3d QelTransformPlaneFrame(const QelPlaneFrame3d& frame, const QelTransform3d& t)
{
    QelPlaneFrame3d out;
    t.TransformPlaneFrame(out, frame);
    return out;
}

QelBox3d QelTransformBox(const QelBox3d& box, const QelTransform3d& t)
{
    QelBox3d out;
    t.TransformBox(out, box);
    return out;
}
