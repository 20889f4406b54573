#include "sdk/object/QelDistance.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST(QelDistanceTest, UnitNamesIgnoreCase)
{
    struct Case {
        const char* name;
        double scaleFactor;
        const char* abbreviation;
    } const cases[] = {
        {"mm", 0.1, "mm"},          {"Millimetres", 0.1, "mm"}, {"cm", 1.0, "cm"},
        {"CENTIMETER", 1.0, "cm"},  {"dm", 10.0, "dm"},         {"decimetres", 10.0, "dm"},
        {"m", 100.0, "m"},          {"Metre", 100.0, "m"},      {"KM", 100000.0, "km"},
        {"kilometers", 100000.0, "km"}, {"IN", 2.54, "in"},     {"inches", 2.54, "in"},
        {"\"", 2.54, "in"},         {"ft", 30.48, "ft"},        {"Feet", 30.48, "ft"},
        {"'", 30.48, "ft"},         {"yards", 91.44, "yd"},     {"mi", 160934.4, "mi"},
        {"Miles", 160934.4, "mi"},  {"parsec", 1.0, "cm"},      {"", 1.0, "cm"},
        {nullptr, 1.0, "cm"},       {"meterss", 1.0, "cm"},
    };
    for (const Case& c : cases) {
        const QelDistance d(3.0f, c.name);
        const char* label = c.name ? c.name : "(null)";
        EXPECT_EQ(d.GetValue(), 3.0f) << label;
        EXPECT_DOUBLE_EQ(d.GetUnit().GetScaleFactor(), c.scaleFactor) << label;
        EXPECT_EQ(d.GetUnit().GetMultiplier(), 1.0) << label;
        EXPECT_STREQ(d.GetUnitName().Buffer(), c.abbreviation) << label;
    }
    EXPECT_STREQ(QelDistance(1.0f, QelSystemUnit(3.0)).GetUnitName().Buffer(), "custom unit");
    EXPECT_STREQ(QelDistance(1.0f, QelSystemUnit(10.0, 2.0)).GetUnitName().Buffer(), "custom unit");
}

TEST(QelDistanceTest, Conversions)
{
    const QelDistance twelveInches(12.0f, "IN");
    EXPECT_FLOAT_EQ(twelveInches.ConvertTo(QelSystemUnit::Foot), 1.0f); // one foot
    EXPECT_FLOAT_EQ(twelveInches.ToInches(), 12.0f);
    EXPECT_FLOAT_EQ(QelDistance(1.5f, "m").ConvertTo(QelSystemUnit::Centimeter), 150.0f);
    EXPECT_FLOAT_EQ(QelDistance(254.0f, "cm").ToInches(), 100.0f);
    // A zero scale factor still gives a finite, non-zero factor (negative for zero itself).
    const float tiny = QelDistance(1.0f, QelSystemUnit(0.0)).ConvertTo(QelSystemUnit::Centimeter);
    EXPECT_LT(tiny, 0.0f);
    EXPECT_TRUE(std::isfinite(tiny));
}

TEST(QelDistanceTest, DefaultAndEquality)
{
    const QelDistance d;
    EXPECT_EQ(d.GetValue(), 0.0f);
    EXPECT_EQ(d.GetUnit().GetScaleFactor(), 1.0);
    EXPECT_EQ(d, QelDistance(0.0f, "centimetres"));
    EXPECT_EQ(QelDistance(1.0f, QelSystemUnit(1.0 + 5e-7)), QelDistance(1.0f, QelSystemUnit(1.0)));
    EXPECT_NE(QelDistance(1.0f, QelSystemUnit(1.0 + 5e-6)), QelDistance(1.0f, QelSystemUnit(1.0)));
    EXPECT_NE(QelDistance(1.0f, "m"), QelDistance(100.0f, "cm")); // same length, different value and unit
    const QelDistance nan(std::numeric_limits<float>::quiet_NaN(), "cm");
    EXPECT_NE(nan, nan);
}
