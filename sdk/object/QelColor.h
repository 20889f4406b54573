// QelColor: red, green, blue and alpha as doubles. Every constructor and Set clamps each component
// into 0..1 (a NaN is kept, which makes the colour invalid). Equality allows 1e-6 per component.
// Default: opaque white.
#pragma once

#include "sdk/core/QelDouble4.h"

class QelColor {
public:
    QelColor() = default;
    QelColor(double red, double green, double blue, double alpha = 1.0) { Set(red, green, blue, alpha); }
    QelColor(const QelDouble3& rgb, double alpha = 1.0) { Set(rgb[0], rgb[1], rgb[2], alpha); }
    QelColor(const QelColor& other) = default;

    void Set(double red, double green, double blue, double alpha = 1.0);
    bool IsValid() const;

    // Unchecked: 0 red, 1 green, 2 blue, 3 alpha.
    double& operator[](int index) { return mData[index]; }
    const double& operator[](int index) const { return mData[index]; }
    double GetRed() const { return mData[0]; }
    double GetGreen() const { return mData[1]; }
    double GetBlue() const { return mData[2]; }
    double GetAlpha() const { return mData[3]; }

    QelColor& operator=(const QelColor& other) = default;
    QelColor& operator=(const QelDouble4& rgba);
    // Sets red, green and blue; alpha stays.
    QelColor& operator=(const QelDouble3& rgb);

    bool operator==(const QelColor& other) const;
    bool operator!=(const QelColor& other) const { return !(*this == other); }

private:
    double mData[4] = {1.0, 1.0, 1.0, 1.0};
};
