#include "sdk/formats/dxf/QelDxfColours.h"

namespace QelDxfColours {
namespace {

constexpr QelDxfRgb kFixed[] = {
    {0, 0, 0},       {1, 0, 0},       {1, 1, 0}, {0, 1, 0}, {0, 1, 1}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1},
    {0.502, 0.502, 0.502}, {0.753, 0.753, 0.753},
};
// The hue ramp's levels (in quarters) by step k = ((n - 10) mod 80) / 10.
constexpr double kHigh[8] = {4, 4, 4, 4, 4, 3, 2, 1};
constexpr double kLow[8] = {0, 1, 2, 3, 4, 4, 4, 4};
// Shade by the number's last digit.
constexpr double kShade[10] = {1.0, 1.0, 0.65, 0.65, 0.5, 0.5, 0.3, 0.3, 0.15, 0.15};

// Hue bases by band (5/8, 3/8, 1/8) for the largest and middle component: red-green, red-blue,
// green-red, green-blue, blue-green, blue-red.
constexpr int kBandBase[3][6] = {
    {40, 220, 60, 120, 140, 200},
    {30, 230, 70, 110, 150, 190},
    {20, 240, 80, 100, 160, 180},
};
constexpr double kBands[3] = {5.0 / 8.0, 3.0 / 8.0, 1.0 / 8.0};

double Positive(double v) { return v > 0.0 ? v : 0.0; }

} // namespace

QelDxfRgb Palette(int n)
{
    if (n >= 0 && n <= 9) return kFixed[n];
    if (n >= 250 && n <= 255) {
        const double g = (n % 10) * 0.134 + 0.33;
        return {g, g, g};
    }
    if (n < 10 || n > 249) return {};
    const int k = ((n - 10) % 80) / 10;
    const double high = kHigh[k] / 4.0;
    const double low = kLow[k] / 4.0;
    double c[3];
    if (n <= 89) {
        c[0] = high, c[1] = low, c[2] = 0.0;
    } else if (n <= 169) {
        c[0] = 0.0, c[1] = high, c[2] = low;
    } else {
        c[0] = low, c[1] = 0.0, c[2] = high;
    }
    const double shade = kShade[n % 10];
    for (double& v : c) {
        if (n % 2 == 1) v = (1.0 + v) / 2.0;
        v *= shade;
    }
    return {c[0], c[1], c[2]};
}

int ColourIndex(double r, double g, double b)
{
    r = Positive(r);
    g = Positive(g);
    b = Positive(b);
    for (int n = 1; n <= 9; ++n)
        if (kFixed[n].r == r && kFixed[n].g == g && kFixed[n].b == b) return n;
    if (r == 0.0 && g == 0.0 && b == 0.0) return 250;

    // Components 0 red, 1 green, 2 blue.
    const double c[3] = {r, g, b};
    const int largest = (r >= g && r >= b) ? 0 : (g >= r && g >= b) ? 1 : 2;
    const int first = largest == 0 ? 1 : 0;
    const int second = largest == 2 ? 1 : 2;
    const int middle = c[first] >= c[second] ? first : second;
    const int smallest = middle == first ? second : first;

    const double h = c[smallest] / c[largest];
    const double mean = (r + g + b) / 3.0;
    if (h > 0.8) return mean < 0.4 ? 250 : mean < 0.53 ? 251 : mean < 0.66 ? 252 : mean < 0.8 ? 253 : mean < 0.93 ? 254 : 255;

    const double l = c[middle] / c[largest];
    const double m = 1.0 - h;
    int base = 0;
    if (l > h + m * 7.0 / 8.0) {
        base = smallest == 2 ? 50 : smallest == 0 ? 130 : 210;
    } else {
        // Columns: red-green, red-blue, green-red, green-blue, blue-green, blue-red.
        const int column = largest * 2 + ((largest == 0 && middle == 2) || (largest == 1 && middle == 2) ||
                                                  (largest == 2 && middle == 0)
                                              ? 1
                                              : 0);
        base = largest == 0 ? 10 : largest == 1 ? 90 : 170;
        for (int band = 0; band < 3; ++band)
            if (l > h + m * kBands[band]) {
                base = kBandBase[band][column];
                break;
            }
    }
    const double top = c[largest];
    const int brightness = top > 0.85 ? 0 : top > 0.6 ? 2 : top > 0.4 ? 4 : top > 0.2 ? 6 : 8;
    return base + brightness + (h > 0.2 ? 1 : 0);
}

} // namespace QelDxfColours
