// Transform helpers shared by the animation and scene tests: vectors from three values, the
// single-term matrices a node transform is built from, an element-wise matrix comparison, and
// frame times at 30 frames per second.
#pragma once

#include "sdk/core/QelAffineMatrix.h"
#include "sdk/core/QelTime.h"
#include "sdk/scene/QelRotationOrder.h"

#include <gtest/gtest.h>

#include <cstdint>

inline QelVector4 V(double x, double y, double z) { return QelVector4(x, y, z, 0.0); }

inline QelAffineMatrix TranslationMatrix(const QelVector4& t)
{
    QelAffineMatrix m;
    m.SetTranslationOnly(t);
    return m;
}

// Euler angles in degrees applied in the order (XYZ by default).
inline QelAffineMatrix RotationMatrix(const QelVector4& r, int order = 0)
{
    QelAffineMatrix m;
    QelRotationOrder(order).EulerToMatrix(m, r);
    return m;
}

inline QelAffineMatrix ScalingMatrix(const QelVector4& s)
{
    QelAffineMatrix m;
    m.ScaleRows(s);
    return m;
}

inline void ExpectMatrixNear(const QelAffineMatrix& actual, const QelAffineMatrix& expected, double tolerance = 1e-9,
                             const char* what = "")
{
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(actual.data[i], expected.data[i], tolerance) << what << " element " << i;
}

inline QelTime Frame30(int64_t frame) { return QelTime(frame * (QelTime::kTicksPerSecond / 30)); }
