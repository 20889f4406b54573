// Two doubles x, y: UV coordinates and other 2D values. A plain value, (0, 0) by default.
// Arithmetic is component by component in double precision (products and quotients of two vectors
// too); nothing allocates or fails. Equality compares values, so a NaN component makes vectors
// unequal; IsZero compares bits, so -0.0 is not zero there.
#pragma once

struct QelVector2 {
    double x = 0.0;
    double y = 0.0;

    constexpr QelVector2() = default;
    constexpr QelVector2(double vx, double vy) : x(vx), y(vy) {}

    void Set(double vx, double vy)
    {
        x = vx;
        y = vy;
    }

    constexpr QelVector2 operator+(double s) const { return {x + s, y + s}; }
    constexpr QelVector2 operator-(double s) const { return {x - s, y - s}; }
    constexpr QelVector2 operator*(double s) const { return {x * s, y * s}; }
    constexpr QelVector2 operator/(double s) const { return {x / s, y / s}; }
    constexpr QelVector2& operator+=(double s) { return *this = *this + s; }
    constexpr QelVector2& operator-=(double s) { return *this = *this - s; }
    constexpr QelVector2& operator*=(double s) { return *this = *this * s; }
    constexpr QelVector2& operator/=(double s) { return *this = *this / s; }
    constexpr QelVector2 operator-() const { return {-x, -y}; }

    constexpr QelVector2 operator+(const QelVector2& v) const { return {x + v.x, y + v.y}; }
    constexpr QelVector2 operator-(const QelVector2& v) const { return {x - v.x, y - v.y}; }
    constexpr QelVector2 operator*(const QelVector2& v) const { return {x * v.x, y * v.y}; }
    constexpr QelVector2 operator/(const QelVector2& v) const { return {x / v.x, y / v.y}; }
    constexpr QelVector2& operator+=(const QelVector2& v) { return *this = *this + v; }
    constexpr QelVector2& operator-=(const QelVector2& v) { return *this = *this - v; }
    constexpr QelVector2& operator*=(const QelVector2& v) { return *this = *this * v; }
    constexpr QelVector2& operator/=(const QelVector2& v) { return *this = *this / v; }

    constexpr double DotProduct(const QelVector2& v) const { return x * v.x + y * v.y; }
    constexpr bool operator==(const QelVector2& v) const { return x == v.x && y == v.y; }
    constexpr bool operator!=(const QelVector2& v) const { return !(*this == v); }

    double Length() const;
    constexpr double SquareLength() const { return x * x + y * y; }
    double Distance(const QelVector2& v) const;
    // Divides by the length and returns it; a zero vector gets NaN components.
    double Normalize();

    double* Buffer() { return &x; }
    const double* Buffer() const { return &x; }
    // The first n components (1 or 2) are bit-for-bit zero.
    bool IsZero(int n) const;
    // NaN and infinite components become 0.
    void FixIncorrectValue();
};
