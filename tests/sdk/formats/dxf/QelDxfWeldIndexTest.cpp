#include "sdk/core/QelVector4.h"
#include "sdk/formats/dxf/QelDxfWeldIndex.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Adds the points one by one, asking both rules before each: the answers must match.
void ExpectSameAsLinear(const std::vector<QelVector4>& points)
{
    QelDxfWeldIndex index;
    for (size_t i = 0; i < points.size(); ++i) {
        const int hashed = index.Find(points.data(), points[i]);
        const int linear = QelDxfWeldIndex::FindLinear(points.data(), int(i), points[i]);
        EXPECT_EQ(hashed, linear) << "point " << i << " (" << points[i].x << ", " << points[i].y << ", "
                                  << points[i].z << ")";
        ASSERT_TRUE(index.Add(points.data(), int(i)));
    }
}

} // namespace

TEST(DxfWeldIndexTest, HashedAnswersMatchTheLinearRuleOnNearEqualCorners)
{
    const double t = QelDxfWeldIndex::kTolerance;
    const double cell = 1.0 / 1024.0;
    struct Case {
        const char* what;
        std::vector<QelVector4> points;
    };
    const Case cases[] = {
        {"exact repeats", {{1, 2, 3, 1}, {4, 5, 6, 1}, {1, 2, 3, 1}, {4, 5, 6, 1}}},
        {"on the tolerance edge", {{0, 0, 0, 1}, {t, 0, 0, 1}, {0, -t, t, 1}, {t * 1.0000001, 0, 0, 1}}},
        {"just past the edge", {{0.5, 0.5, 0.5, 1}, {0.5 + 1.5 * t, 0.5, 0.5, 1}, {0.5 + 0.75 * t, 0.5, 0.5, 1}}},
        {"across a cell border", {{cell - t / 2, 0, 0, 1}, {cell + t / 4, 0, 0, 1}, {cell, cell, cell, 1},
                                  {cell - t / 3, cell + t / 3, cell - t / 3, 1}}},
        // The first equal point wins even when a later one is nearer.
        {"first in order", {{t * 0.9, 0, 0, 1}, {0, 0, 0, 1}, {-t * 0.9, 0, 0, 1}, {t * 0.05, 0, 0, 1}}},
        {"negative and large", {{-1e6, -3.25, 1e9, 1}, {-1e6 + t / 2, -3.25, 1e9, 1}, {-1e6, -3.25 - cell, 1e9, 1}}},
        {"huge coordinates share the end cells", {{1e300, -1e300, 0, 1}, {1e300, -1e300, 0, 1}, {1e299, 0, 0, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ExpectSameAsLinear(c.points);
    }
}

TEST(DxfWeldIndexTest, AGridOfJitteredCornersMatchesTheLinearRule)
{
    // Corners near cell borders, repeated with offsets around the tolerance.
    std::vector<QelVector4> points;
    const double offsets[] = {0.0, 4e-7, -9e-7, 1e-6, -1e-6, 1.2e-6, 3e-6};
    for (int i = 0; i < 12; ++i)
        for (double d : offsets) points.push_back(QelVector4(i / 1024.0 + d, (i % 3) / 1024.0 - d, 0.25 + d / 2, 1));
    ExpectSameAsLinear(points);
}

TEST(DxfWeldIndexTest, NaNsMatchNothing)
{
    const std::vector<QelVector4> points = {{std::nan(""), 0, 0, 1}, {std::nan(""), 0, 0, 1}, {0, 0, 0, 1}};
    ExpectSameAsLinear(points);
    QelDxfWeldIndex index;
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(index.Add(points.data(), i));
    EXPECT_EQ(index.Find(points.data(), points[0]), -1);
}
