// The toolkit's point types: 2D and 3D points in double and single precision and homogeneous
// points. They serve alike as points and as vectors; plain values without invariants. Exact
// equality compares every component (a NaN compares unequal); tolerant equality asks every
// component to differ by strictly less than the tolerance.
#pragma once

struct QelPoint3d;

struct QelPoint2d {
    double x = 0.0;
    double y = 0.0;

    constexpr QelPoint2d() = default;
    constexpr QelPoint2d(double px, double py) : x(px), y(py) {}

    void Set(double px, double py)
    {
        x = px;
        y = py;
    }

    QelPoint2d operator+(const QelPoint2d& q) const { return {x + q.x, y + q.y}; }
    QelPoint2d operator-(const QelPoint2d& q) const { return {x - q.x, y - q.y}; }
    QelPoint2d operator*(double s) const { return {x * s, y * s}; }
    // The reciprocal is formed once and multiplied.
    QelPoint2d operator/(double s) const;

    double Dot(const QelPoint2d& q) const { return x * q.x + y * q.y; }
    double Length() const;
    double SquaredLength() const { return x * x + y * y; }
    double Distance(const QelPoint2d& q) const;
    double SquaredDistance(const QelPoint2d& q) const;
    // (this . b) / |b|^2; 0 when |b| is below QelGeomTolerance::Linear.
    double ProjectionParameter(const QelPoint2d& b) const;
    // False and no change when the length is below QelGeomTolerance::Linear.
    bool Normalize();
    // (-y, x): turned a quarter counter-clockwise.
    QelPoint2d Perpendicular() const { return {-y, x}; }

    bool operator==(const QelPoint2d& q) const { return x == q.x && y == q.y; }
    bool operator!=(const QelPoint2d& q) const { return !(*this == q); }
    bool IsEqual(const QelPoint2d& q, double tolerance) const;
};

inline QelPoint2d operator*(double s, const QelPoint2d& p) { return p * s; }

struct QelPoint2f {
    float x = 0.0f;
    float y = 0.0f;

    constexpr QelPoint2f() = default;
    constexpr QelPoint2f(float px, float py) : x(px), y(py) {}

    QelPoint2f operator-(const QelPoint2f& q) const { return {x - q.x, y - q.y}; }
    QelPoint2f operator*(float s) const { return {x * s, y * s}; }
    float Distance(const QelPoint2f& q) const;
    float SquaredDistance(const QelPoint2f& q) const;
};

inline QelPoint2f operator*(float s, const QelPoint2f& p) { return p * s; }

struct QelPoint3f {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    constexpr QelPoint3f() = default;
    constexpr QelPoint3f(float px, float py, float pz) : x(px), y(py), z(pz) {}

    QelPoint3f operator*(float s) const { return {x * s, y * s, z * s}; }
    // Never normalised.
    QelPoint3f Cross(const QelPoint3f& q) const { return {y * q.z - z * q.y, z * q.x - x * q.z, x * q.y - y * q.x}; }
    float Distance(const QelPoint3f& q) const;
    float SquaredDistance(const QelPoint3f& q) const;
};

inline QelPoint3f operator*(float s, const QelPoint3f& p) { return p * s; }

// Homogeneous point standing for (x/w, y/w, z/w).
struct QelPoint4d {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    double w = 0.0;

    constexpr QelPoint4d() = default;
    constexpr QelPoint4d(double px, double py, double pz, double pw) : x(px), y(py), z(pz), w(pw) {}
};

struct QelPoint3d {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;

    constexpr QelPoint3d() = default;
    constexpr QelPoint3d(double px, double py, double pz) : x(px), y(py), z(pz) {}
    // z = 0.
    constexpr explicit QelPoint3d(const QelPoint2d& p) : x(p.x), y(p.y), z(0.0) {}
    constexpr explicit QelPoint3d(const QelPoint3f& p) : x(p.x), y(p.y), z(p.z) {}
    // Cartesian form: x, y, z multiplied by 1/w.
    explicit QelPoint3d(const QelPoint4d& p);

    QelPoint3d operator+(const QelPoint3d& q) const { return {x + q.x, y + q.y, z + q.z}; }
    QelPoint3d operator-(const QelPoint3d& q) const { return {x - q.x, y - q.y, z - q.z}; }
    QelPoint3d operator-() const { return {-x, -y, -z}; }
    QelPoint3d operator*(double s) const { return {x * s, y * s, z * s}; }
    // The reciprocal is formed once and multiplied.
    QelPoint3d operator/(double s) const;
    QelPoint3d& operator+=(const QelPoint3d& q);
    QelPoint3d& operator-=(const QelPoint3d& q);
    void Negate();

    double Dot(const QelPoint3d& q) const { return x * q.x + y * q.y + z * q.z; }
    // Never normalised.
    QelPoint3d Cross(const QelPoint3d& q) const { return {y * q.z - z * q.y, z * q.x - x * q.z, x * q.y - y * q.x}; }
    double Length() const;
    double SquaredLength() const { return x * x + y * y + z * z; }
    double Distance(const QelPoint3d& q) const;
    double SquaredDistance(const QelPoint3d& q) const;
    // (this . b) / |b|^2; 0 when |b| is below QelGeomTolerance::Linear.
    double ProjectionParameter(const QelPoint3d& b) const;
    // By the unit-vector rule: unit length and true, or (0, 0, 0) and false when the squared
    // length is not above QelGeomTolerance::LinearSquared.
    bool Normalize();
    // A vector perpendicular to this one, not normalised: (z', x, y) x (x, y, z) where z' = -z
    // when x*y > 0 and z*y > 0, else z. Zero only for the zero vector.
    QelPoint3d Perpendicular() const;

    bool operator==(const QelPoint3d& q) const { return x == q.x && y == q.y && z == q.z; }
    bool operator!=(const QelPoint3d& q) const { return !(*this == q); }
    bool IsEqual(const QelPoint3d& q, double tolerance) const;
};

inline QelPoint3d operator*(double s, const QelPoint3d& p) { return p * s; }

// Pairs compared in turn: a0 with b0, then a1 with b1.
bool QelPointPairsEqual(const QelPoint2d& a0, const QelPoint2d& a1, const QelPoint2d& b0, const QelPoint2d& b1);
bool QelPointPairsEqual(const QelPoint3d& a0, const QelPoint3d& a1, const QelPoint3d& b0, const QelPoint3d& b1);
bool QelPointPairsEqual(const QelPoint2d& a0, const QelPoint2d& a1, const QelPoint2d& b0, const QelPoint2d& b1,
                        double tolerance);
bool QelPointPairsEqual(const QelPoint3d& a0, const QelPoint3d& a1, const QelPoint3d& b0, const QelPoint3d& b1,
                        double tolerance);

// (P + Q) * 0.5 on every component (w too).
QelPoint2d QelMidpoint(const QelPoint2d& p, const QelPoint2d& q);
QelPoint2f QelMidpoint(const QelPoint2f& p, const QelPoint2f& q);
QelPoint3d QelMidpoint(const QelPoint3d& p, const QelPoint3d& q);
QelPoint3f QelMidpoint(const QelPoint3f& p, const QelPoint3f& q);
QelPoint4d QelMidpoint(const QelPoint4d& p, const QelPoint4d& q);

// a*P + b*Q.
QelPoint2d QelAffineCombination(double a, const QelPoint2d& p, double b, const QelPoint2d& q);
QelPoint2f QelAffineCombination(float a, const QelPoint2f& p, float b, const QelPoint2f& q);
QelPoint3d QelAffineCombination(double a, const QelPoint3d& p, double b, const QelPoint3d& q);
QelPoint3f QelAffineCombination(float a, const QelPoint3f& p, float b, const QelPoint3f& q);
QelPoint4d QelAffineCombination(double a, const QelPoint4d& p, double b, const QelPoint4d& q);

// Sum of weights[i] * points[i], accumulated from the first point on. Fewer than one point (or a
// null array) gives the zero point.
QelPoint2d QelWeightedSum(const QelPoint2d* points, const double* weights, int count);
QelPoint2f QelWeightedSum(const QelPoint2f* points, const float* weights, int count);
QelPoint3d QelWeightedSum(const QelPoint3d* points, const double* weights, int count);
QelPoint3f QelWeightedSum(const QelPoint3f* points, const float* weights, int count);
QelPoint4d QelWeightedSum(const QelPoint4d* points, const double* weights, int count);

// (sum of the points) * (1/count); single-precision forms form 1/count in single precision, the
// homogeneous form scales all four components. Fewer than one point gives the zero point.
QelPoint2d QelCentroid(const QelPoint2d* points, int count);
QelPoint2f QelCentroid(const QelPoint2f* points, int count);
QelPoint3d QelCentroid(const QelPoint3d* points, int count);
QelPoint3f QelCentroid(const QelPoint3f* points, int count);
QelPoint4d QelCentroid(const QelPoint4d* points, int count);

// Smallest and largest of three or four values by plain comparisons.
double QelMinOf(double a, double b, double c);
double QelMinOf(double a, double b, double c, double d);
double QelMaxOf(double a, double b, double c);
double QelMaxOf(double a, double b, double c, double d);
