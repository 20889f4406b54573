#include "sdk/object/QelColor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST(QelColorTest, ConstructionClampsEveryComponent)
{
    const QelColor white;
    for (int i = 0; i < 4; ++i) EXPECT_EQ(white[i], 1.0);

    const QelColor c(2.0, -1.0, 0.5, 1.0);
    EXPECT_EQ(c.GetRed(), 1.0);
    EXPECT_EQ(c.GetGreen(), 0.0);
    EXPECT_EQ(c.GetBlue(), 0.5);
    EXPECT_EQ(c.GetAlpha(), 1.0);
    EXPECT_TRUE(c.IsValid());

    const QelColor fromRgb(QelDouble3(0.25, 7.0, -3.0), 0.5);
    EXPECT_EQ(fromRgb, QelColor(0.25, 1.0, 0.0, 0.5));

    // A NaN survives clamping and makes the colour invalid.
    const QelColor withNan(std::numeric_limits<double>::quiet_NaN(), 0, 0, 1);
    EXPECT_TRUE(std::isnan(withNan[0]));
    EXPECT_FALSE(withNan.IsValid());
    EXPECT_NE(withNan, withNan);

    // Indexed writes are not clamped, so validity can be lost.
    QelColor edited;
    edited[2] = 1.5;
    EXPECT_FALSE(edited.IsValid());
}

TEST(QelColorTest, AssignmentForms)
{
    QelColor c(0.1, 0.2, 0.3, 0.4);
    c = QelDouble3(0.9, 2.0, -1.0); // alpha stays
    EXPECT_EQ(c, QelColor(0.9, 1.0, 0.0, 0.4));
    c = QelDouble4(0.5, 0.5, 0.5, 9.0);
    EXPECT_EQ(c, QelColor(0.5, 0.5, 0.5, 1.0));
    c.Set(-5, 0.75, 0.75);
    EXPECT_EQ(c, QelColor(0.0, 0.75, 0.75, 1.0));
}

TEST(QelColorTest, EqualityTolerance)
{
    const QelColor a(0.5, 0.5, 0.5, 0.5);
    EXPECT_EQ(a, QelColor(0.5 + 5e-7, 0.5, 0.5, 0.5));
    EXPECT_NE(a, QelColor(0.5, 0.5, 0.5 + 2e-6, 0.5));
    EXPECT_FALSE(a != QelColor(0.5, 0.5, 0.5, 0.5 - 1e-7));
}
