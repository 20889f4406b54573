// A model of what gradient fills draw, for the render tests of movies and scripts: a gradient
// fill style with its whole matrix and stops, where a point reads its ramp, the colour the stops
// give there, and what the back end draws over black from the ramp's colour table.
#pragma once

#include "tests/ui/player/SwfWriter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

namespace GradientModel {

// A gradient fill style (0x10 linear, 0x12 radial, 0x13 focal) with its whole matrix, and the
// colour it gives a point: the ramp position by the geometry of the square or circle, spread by
// the head's mode, the stops' colour there (in linear light when the head asks), padded past the
// last stop, with a stop whose ratio lies behind the one before passed over.
struct GradientStyle {
    uint8_t Type, Head;
    std::vector<std::pair<uint8_t, uint32_t>> Stops;
    double A, B, C, D, Tx, Ty; // gradient square to shape twips: x' = A x + C y + Tx, y' = B x + D y + Ty
    double Focal = 0;

    SwfTest::Bytes Style() const
    {
        SwfTest::BitWriter b;
        b.U8(Type);
        b.Matrix(int32_t(std::lround(A * 65536)), int32_t(std::lround(D * 65536)), int32_t(std::lround(B * 65536)),
                 int32_t(std::lround(C * 65536)), int32_t(std::lround(Tx)), int32_t(std::lround(Ty)));
        b.U8(uint32_t(Head & 0xF0) | uint32_t(Stops.size() & 0xF));
        for (const auto& [ratio, color] : Stops) {
            b.U8(ratio);
            b.Rgba(color);
        }
        if (Type == 0x13) b.U16(uint16_t(int16_t(std::lround(Focal * 256))));
        return b.Data;
    }
    // The ramp position of a point of the shape (twips): for a linear gradient 0 on the square's
    // left side and 1 on its right; else 0 at the focal point, 1 on the circle. A matrix without
    // an inverse maps back by its translation alone.
    double Position(double x, double y) const
    {
        x -= Tx, y -= Ty;
        const double det = A * D - B * C;
        const double gx = det ? (D * x - C * y) / det / 16384 : x / 16384, gy = det ? (-B * x + A * y) / det / 16384 : y / 16384;
        if (Type == 0x10) return (gx + 1) / 2;
        // A focal point on the rim is drawn from just inside it, as no ray from the rim reaches
        // the points behind it.
        const double f = Type == 0x13 ? std::clamp(Focal, -0.99, 0.99) : 0;
        const double dx = gx - f, dy = gy, dd = dx * dx + dy * dy, fd = f * dx;
        if (dd == 0) return 0;
        // F + s d meets the circle at the root above 0; the point lies at 1 / s of the way.
        return 1 / ((-fd + std::sqrt(fd * fd - dd * (f * f - 1))) / dd);
    }
    // Channel 0 to 3: red, green, blue, alpha.
    double Channel(double t, int channel) const
    {
        const bool linearLight = ((Head >> 4) & 3) == 1 && channel < 3;
        const auto c = [&](size_t k) {
            const double v = double((Stops[k].second >> (channel == 3 ? 24 : 16 - 8 * channel)) & 0xFF);
            return linearLight ? std::pow(v / 255, 2.17) : v;
        };
        const auto out = [&](double v) { return linearLight ? 255 * std::pow(v, 1 / 2.17) : v; };
        const int spread = Head >> 6;
        if (spread == 1) t = std::fabs(t - 2 * std::floor(t / 2 + 0.5));
        else if (spread == 2) t -= std::floor(t);
        t = std::clamp(t, 0.0, 1.0) * 255;
        if (Stops.size() == 1 || t <= Stops[0].first) return out(c(0));
        size_t from = 0;
        for (size_t k = 0; k + 1 < Stops.size(); ++k) {
            const double a = Stops[from].first, b = Stops[k + 1].first;
            if (b < a) continue;
            if (t <= b && b > a) return out(c(from) + (c(k + 1) - c(from)) * (t - a) / (b - a));
            from = k + 1;
        }
        return out(c(from));
    }
};

// What a gradient fill draws over the black stage, worked out from its definition: the 256-entry
// colour table its image holds (straight colours and alpha, each entry one step toward the next
// stop; in linear light the colours mix as 16-bit values raised to 2.17), read by the smoothing
// sampler at the ramp position (two entries mixed, by alpha when one is not opaque; past the ends
// clamped, mirrored or wrapped by the spread), then weighted by its alpha.
struct DrawnRamp {
    std::array<std::array<double, 4>, 256> Table{};
    int Spread = 0;

    explicit DrawnRamp(const GradientStyle& g) : Spread(g.Head >> 6)
    {
        const bool linearLight = ((g.Head >> 4) & 3) == 1;
        const auto byte = [](uint32_t argb, int c) { return int((argb >> (c == 3 ? 24 : 16 - 8 * c)) & 0xFF); };
        const auto wide = [&](int v, int c) {
            if (c == 3 || !linearLight) return v * 257;
            return int(std::floor(std::pow(float(v) / 255.0f, 2.17f) * 65535.0f + 0.5f));
        };
        const auto narrow = [](int v) { return int(std::floor(std::pow(float(v) / 65535.0f, 1 / 2.17f) * 255.0f + 0.5f)); };
        const auto fill = [&](size_t from, size_t to, uint32_t argb) {
            for (size_t i = from; i < to; ++i)
                for (int c = 0; c < 4; ++c) Table[i][c] = byte(argb, c);
        };
        const auto& s = g.Stops;
        fill(0, s.size() == 1 ? 256 : s[0].first, s[0].second);
        if (s.size() == 1) return;
        int p = s[0].first;
        for (size_t k = 0; k + 1 < s.size(); ++k) {
            const int n = s[k + 1].first - p;
            for (int j = 1; j <= n; ++j)
                for (int c = 0; c < 4; ++c) {
                    const int a = wide(byte(s[k].second, c), c), d = wide(byte(s[k + 1].second, c), c) - a;
                    Table[size_t(p + j - 1)][c] = c == 3 || !linearLight ? byte(s[k].second, c) + d * j / (n * 257)
                                                                         : narrow(a + d * j / n);
                }
            p += std::max(n, 0);
        }
        fill(size_t(p), 256, s.back().second);
    }
    // Channel 0 to 2 drawn over black at ramp position t.
    double Drawn(double t, int channel) const
    {
        const double at = t * 256 - 0.5, i = std::floor(at), f = at - i;
        const auto entry = [&](double k) -> const std::array<double, 4>& {
            int n = int(k);
            if (Spread == 1) {
                n = ((n % 512) + 512) % 512;
                if (n > 255) n = 511 - n;
            } else if (Spread == 2) {
                n = ((n % 256) + 256) % 256;
            } else {
                n = std::clamp(n, 0, 255);
            }
            return Table[size_t(n)];
        };
        const auto &e0 = entry(i), &e1 = entry(i + 1);
        const double w0 = (1 - f) * e0[3], w1 = f * e1[3], a = w0 + w1;
        if (a <= 0) return 0;
        const bool opaque = e0[3] == 255 && e1[3] == 255;
        const double v = opaque ? e0[channel] * (1 - f) + e1[channel] * f : (e0[channel] * w0 + e1[channel] * w1) / a;
        return v * a / 255;
    }
};

// The morph of a gradient fill at a ratio as its image blends it: stops' colours byte by byte
// rounded, ratios truncated, the focal point and the matrix in between.
GradientStyle MorphAt(const GradientStyle& a, const GradientStyle& b, double u)
{
    GradientStyle m = a;
    for (size_t k = 0; k < a.Stops.size(); ++k) {
        uint32_t color = 0;
        for (int shift : {0, 8, 16, 24}) {
            const float x = float((a.Stops[k].second >> shift) & 0xFF), y = float((b.Stops[k].second >> shift) & 0xFF);
            color |= uint32_t(double((y - x) * float(u) + x) + 0.5) << shift;
        }
        const float r0 = a.Stops[k].first, r1 = b.Stops[k].first;
        m.Stops[k] = {uint8_t((r1 - r0) * float(u) + r0), color};
    }
    const auto fixed = [](double v) { return std::lround(v * 65536) / 65536.0; };
    m.A = fixed(a.A) + (fixed(b.A) - fixed(a.A)) * u;
    m.D = fixed(a.D) + (fixed(b.D) - fixed(a.D)) * u;
    m.Tx = a.Tx + (b.Tx - a.Tx) * u;
    m.Ty = a.Ty + (b.Ty - a.Ty) * u;
    m.Focal = a.Focal + (b.Focal - a.Focal) * u;
    return m;
}


// Whether the colour of the stage pixel (x, y) (red, green, blue) lies within the tolerance of
// those the ramp gives within it: at its centre and 0.3 pixels from it each way (twips a pixel
// as given). A pixel over which the ramp runs through more than a tenth of its length may show
// any of its colours: it is passed over, and *looked says so.
inline bool DrawnWithin(const GradientStyle& fill, const DrawnRamp& ramp, uint32_t x, uint32_t y, double twips,
                        const int got[3], double tolerance, bool* looked)
{
    double t[5], tlo = 1e300, thi = -1e300;
    int k = 0;
    for (const auto& [dx, dy] : {std::pair{0.5, 0.5}, {0.2, 0.5}, {0.8, 0.5}, {0.5, 0.2}, {0.5, 0.8}}) {
        t[k] = fill.Position((x + dx) * twips, (y + dy) * twips);
        tlo = std::min(tlo, t[k]), thi = std::max(thi, t[k]);
        ++k;
    }
    *looked = thi - tlo <= 0.1;
    if (!*looked) return true;
    for (int ch = 0; ch < 3; ++ch) {
        double lo = 255, hi = 0;
        for (double at : t) {
            const double v = ramp.Drawn(at, ch);
            lo = std::min(lo, v), hi = std::max(hi, v);
        }
        if (got[ch] < lo - tolerance || got[ch] > hi + tolerance) return false;
    }
    return true;
}

} // namespace GradientModel
