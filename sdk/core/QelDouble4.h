// Plain storage values of the "Vector2", "Vector", "Vector4" and "Matrix" data types: two, three and
// four consecutive doubles, and a 4x4 of four rows of four (16 doubles, row by row). Zeros by default;
// equality is exact floating equality on every component (a NaN equals nothing). Indexing is unchecked.
#pragma once

struct QelDouble2 {
    double data[2] = {0.0, 0.0};

    constexpr QelDouble2() = default;
    constexpr QelDouble2(double x, double y) : data{x, y} {}

    double& operator[](int i) { return data[i]; }
    const double& operator[](int i) const { return data[i]; }
    double* Buffer() { return data; }
    const double* Buffer() const { return data; }

    bool operator==(const QelDouble2& o) const { return data[0] == o.data[0] && data[1] == o.data[1]; }
    bool operator!=(const QelDouble2& o) const { return !(*this == o); }
};

struct QelDouble3 {
    double data[3] = {0.0, 0.0, 0.0};

    constexpr QelDouble3() = default;
    constexpr QelDouble3(double x, double y, double z) : data{x, y, z} {}

    double& operator[](int i) { return data[i]; }
    const double& operator[](int i) const { return data[i]; }
    double* Buffer() { return data; }
    const double* Buffer() const { return data; }

    bool operator==(const QelDouble3& o) const
    {
        return data[0] == o.data[0] && data[1] == o.data[1] && data[2] == o.data[2];
    }
    bool operator!=(const QelDouble3& o) const { return !(*this == o); }
};

struct QelDouble4 {
    double data[4] = {0.0, 0.0, 0.0, 0.0};

    constexpr QelDouble4() = default;
    constexpr QelDouble4(double x, double y, double z, double w) : data{x, y, z, w} {}

    double& operator[](int i) { return data[i]; }
    const double& operator[](int i) const { return data[i]; }
    double* Buffer() { return data; }
    const double* Buffer() const { return data; }

    bool operator==(const QelDouble4& o) const
    {
        return data[0] == o.data[0] && data[1] == o.data[1] && data[2] == o.data[2] && data[3] == o.data[3];
    }
    bool operator!=(const QelDouble4& o) const { return !(*this == o); }
};

// m[i][j] is row i, column j: element 4i + j of the 16.
struct QelDouble4x4 {
    double data[16] = {};

    constexpr QelDouble4x4() = default;

    double* operator[](int row) { return data + 4 * row; }
    const double* operator[](int row) const { return data + 4 * row; }
    double* Buffer() { return data; }
    const double* Buffer() const { return data; }

    bool operator==(const QelDouble4x4& o) const
    {
        for (int i = 0; i < 16; ++i) {
            if (!(data[i] == o.data[i])) return false;
        }
        return true;
    }
    bool operator!=(const QelDouble4x4& o) const { return !(*this == o); }
};

static_assert(sizeof(QelDouble2) == 16 && sizeof(QelDouble3) == 24 && sizeof(QelDouble4) == 32 &&
              sizeof(QelDouble4x4) == 128);
