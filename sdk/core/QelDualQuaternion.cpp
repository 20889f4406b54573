#include "sdk/core/QelDualQuaternion.h"

#include "sdk/core/QelMath.h"

#include <cmath>

QelDualQuaternion::QelDualQuaternion(double rx, double ry, double rz, double rw, double dx, double dy, double dz,
                                     double dw)
    : mFirst(rx, ry, rz, rw), mSecond(dx, dy, dz, dw)
{
}

QelDualQuaternion::QelDualQuaternion(const QelQuaternion& rotation, const QelVector4& translation)
    : mFirst(rotation), mSecond(QelQuaternion(translation.x, translation.y, translation.z, 0.0) * (rotation * 0.5))
{
}

void QelDualQuaternion::Set(double rx, double ry, double rz, double rw, double dx, double dy, double dz, double dw)
{
    mFirst.Set(rx, ry, rz, rw);
    mSecond.Set(dx, dy, dz, dw);
}

QelVector4 QelDualQuaternion::GetTranslation() const
{
    QelQuaternion c = mFirst;
    c.Conjugate();
    const QelQuaternion t = mSecond.Product(c) * 2.0;
    return {t.x, t.y, t.z, 1.0};
}

QelDualQuaternion QelDualQuaternion::operator/(double s) const { return *this * (1.0 / s); }
QelDualQuaternion& QelDualQuaternion::operator+=(double s) { return *this = *this + s; }
QelDualQuaternion& QelDualQuaternion::operator-=(double s) { return *this = *this - s; }
QelDualQuaternion& QelDualQuaternion::operator*=(double s) { return *this = *this * s; }
QelDualQuaternion& QelDualQuaternion::operator/=(double s) { return *this = *this / s; }
QelDualQuaternion& QelDualQuaternion::operator+=(const QelDualQuaternion& f) { return *this = *this + f; }
QelDualQuaternion& QelDualQuaternion::operator-=(const QelDualQuaternion& f) { return *this = *this - f; }
QelDualQuaternion& QelDualQuaternion::operator*=(const QelDualQuaternion& f) { return *this = *this * f; }
QelDualQuaternion& QelDualQuaternion::operator/=(const QelDualQuaternion& f) { return *this = *this / f; }

QelDualQuaternion QelDualQuaternion::Product(const QelDualQuaternion& f) const
{
    return {mFirst * f.mFirst, mFirst * f.mSecond + mSecond * f.mFirst};
}

QelDualQuaternion QelDualQuaternion::MultiplyTranslation(const QelVector4& v) const
{
    return {mFirst, mFirst * QelQuaternion(v.x, v.y, v.z, 0.0) + mSecond};
}

void QelDualQuaternion::Normalize()
{
    const double n = mFirst.Length();
    if (n > kQelEpsilon) *this *= 1.0 / n;
}

void QelDualQuaternion::Inverse()
{
    const double a = mFirst.DotProduct(mFirst);
    const double b = mSecond.DotProduct(mFirst);
    if (!(std::fabs(a) > kQelEpsilon)) return;
    mFirst.Inverse();
    mSecond.Conjugate();
    mSecond *= 1.0 / a;
    mSecond -= mFirst * (1.0 / a * 2.0 * b);
}

QelVector4 QelDualQuaternion::Deform(const QelVector4& p) const
{
    const QelDualQuaternion e = MultiplyTranslation(p);
    QelDualQuaternion f = *this;
    f.ConjugateAndNegateDualPart();
    const QelQuaternion moved = e.Product(f).mSecond;
    return {moved.x, moved.y, moved.z, 1.0};
}

void QelDualQuaternion::Conjugate()
{
    mFirst.Conjugate();
    mSecond.Conjugate();
}

void QelDualQuaternion::NegateDualPart() { mSecond = -mSecond; }

void QelDualQuaternion::ConjugateAndNegateDualPart()
{
    Conjugate();
    NegateDualPart();
}
