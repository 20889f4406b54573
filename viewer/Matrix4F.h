// A single-precision 4 x 4 matrix in the row-vector convention the shaders use: elements row by row,
// points multiply from the left (p * M), the translation is row 3, and A * B applies A first (the
// ordinary matrix product, unlike the SDK's matrices, whose product applies the right one first).
#pragma once

namespace Tessarin {

struct Matrix4F {
    float m[16];

    static Matrix4F Identity()
    {
        Matrix4F r{};
        r.m[0] = r.m[5] = r.m[10] = r.m[15] = 1.0f;
        return r;
    }
    // Element by element from doubles (an SDK matrix), rows kept in order.
    static Matrix4F FromDoubles(const double* d)
    {
        Matrix4F r;
        for (int i = 0; i < 16; ++i) r.m[i] = float(d[i]);
        return r;
    }
    Matrix4F operator*(const Matrix4F& b) const
    {
        Matrix4F r;
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
                r.m[4 * i + j] = m[4 * i] * b.m[j] + m[4 * i + 1] * b.m[4 + j] + m[4 * i + 2] * b.m[8 + j] +
                                 m[4 * i + 3] * b.m[12 + j];
        return r;
    }
    Matrix4F Transposed() const
    {
        Matrix4F r;
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j) r.m[4 * j + i] = m[4 * i + j];
        return r;
    }
    // Writes the transpose, as the constant buffers hold matrices.
    void StoreTransposed(float out[16]) const
    {
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j) out[4 * j + i] = m[4 * i + j];
    }
};

} // namespace Tessarin
