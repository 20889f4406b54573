#include "sdk/formats/dxf/QelDxfColours.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(DxfColoursTest, PaletteColoursFollowTheHueRampsAndGreys)
{
    struct Case {
        int number;
        QelDxfRgb rgb;
    };
    const Case cases[] = {
        {1, {1, 0, 0}},           {2, {1, 1, 0}},         {5, {0, 0, 1}},
        {7, {1, 1, 1}},           {8, {0.502, 0.502, 0.502}}, {9, {0.753, 0.753, 0.753}},
        {10, {1, 0, 0}},          {11, {1, 0.5, 0.5}},    {25, {0.5, 0.3125, 0.25}},
        // Green-blue and blue-red ramps, darkest shade.
        {98, {0, 0.15, 0}},       {170, {0, 0, 1}},       {249, {0.15, 0.075, 0.09375}},
        {250, {0.33, 0.33, 0.33}}, {255, {1.0, 1.0, 1.0}},
        {0, {0, 0, 0}},           {256, {0, 0, 0}},       {-1, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        const QelDxfRgb rgb = QelDxfColours::Palette(c.number);
        EXPECT_NEAR(rgb.r, c.rgb.r, 1e-12) << c.number;
        EXPECT_NEAR(rgb.g, c.rgb.g, 1e-12) << c.number;
        EXPECT_NEAR(rgb.b, c.rgb.b, 1e-12) << c.number;
    }
}

TEST(DxfColoursTest, ColourIndicesComeFromExactColoursGreysAndHueBands)
{
    struct Case {
        double r, g, b;
        int index;
    };
    const Case cases[] = {
        {1, 0, 0, 1},       {0, 1, 1, 4},         {1, 1, 1, 7},       {0.502, 0.502, 0.502, 8},
        {0, 0, 0, 250},     {0.3, 0.3, 0.3, 250}, {0.95, 0.95, 0.9, 255},
        {1, 0.5, 0, 30},    {0.5, 1, 0, 70},      {0, 0.5, 1, 150},   {1, 0.9, 0, 50},
        {0, 0, 0.5, 174},   {1, 0.1, 0.3, 240},   {0.7, 0.3, 0.3, 13},
        // Negative and NaN components count as 0.
        {-1, 1, 0, 3},      {std::nan(""), 0, 1, 5},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QelDxfColours::ColourIndex(c.r, c.g, c.b), c.index) << c.r << " " << c.g << " " << c.b;
}

TEST(DxfColoursTest, TheFixedPaletteColoursComeBackToTheirNumbers)
{
    for (int n = 1; n <= 9; ++n) {
        const QelDxfRgb rgb = QelDxfColours::Palette(n);
        EXPECT_EQ(QelDxfColours::ColourIndex(rgb.r, rgb.g, rgb.b), n);
    }
}
