#include "ui/render/text/GlyphCoverageFilters.h"

#include <cmath>
#include <cstring>

namespace Vantorium::Render {

namespace {

// Young and van Vliet's recursive Gaussian: pad, then gain B and the three feedback coefficients.
uint32_t BlurCoefficients(float radius, float coef[4])
{
    float r = radius > 0.62f ? radius : 0.62f;
    if (r > GlyphCoverageFilters::MaxBlurRadius) r = GlyphCoverageFilters::MaxBlurRadius;
    const uint32_t pad = uint32_t(std::ceil(r)) + 3;
    const float s = r * 0.5f;
    const float q = s < 2.5f ? 3.97156f - 4.14554f * std::sqrt(1.0f - 0.26891f * s) : 0.98711f * s - 0.9633f;
    const float q2 = q * q, q3 = q2 * q;
    const float b0 = 1.57825f + 2.44413f * q + 1.4281f * q2 + 0.422205f * q3;
    const float b1 = 2.44413f * q + 2.85619f * q2 + 1.26661f * q3;
    const float b2 = -(1.4281f * q2 + 1.26661f * q3);
    const float b3 = 0.422205f * q3;
    coef[0] = 1.0f - (b1 + b2 + b3) / b0;
    coef[1] = b1 / b0;
    coef[2] = b2 / b0;
    coef[3] = b3 / b0;
    return pad;
}

} // namespace

GlyphCoverageFilters::GlyphCoverageFilters(MemoryHeap* heap) : FloatLine(heap, 74), ByteLine(heap, 74), KnockoutCopy(heap, 74)
{
    BuildWideFilterTables(0.8888889f, 0.22222222f, 0.022222223f);
}

void GlyphCoverageFilters::BlurLine(uint8_t* line, uint64_t stride, uint32_t len, uint32_t n, const float c[4])
{
    float* w = FloatLine.GetData();
    uint8_t* out = ByteLine.GetData();
    const uint64_t total = uint64_t(len) + 2 * uint64_t(n);
    for (uint32_t k = 0; k < n; ++k) w[k] = 0;
    float w1 = 0, w2 = 0, w3 = 0;
    for (uint64_t k = n; k < total; ++k) {
        const float in = k < uint64_t(n) + len ? float(line[(k - n) * stride]) : 0.0f;
        const float v = c[0] * in + c[1] * w1 + c[2] * w2 + c[3] * w3;
        w[k] = v;
        w3 = w2;
        w2 = w1;
        w1 = v;
    }
    float y1 = 0, y2 = 0, y3 = 0;
    for (uint64_t k = total; k-- > n;) {
        const float v = c[0] * w[k] + c[1] * y1 + c[2] * y2 + c[3] * y3;
        y3 = y2;
        y2 = y1;
        y1 = v;
        const float b = v + 0.5f;
        out[k] = b <= 0 ? 0 : b >= 255 ? 255 : uint8_t(b);
    }
    for (uint32_t k = 0; k < len; ++k) line[k * stride] = out[n + k];
}

void GlyphCoverageFilters::BlurCoverage(const CoverageRect& r, float radiusX, float radiusY)
{
    if (r.Width == 0 || r.Height == 0) return;
    const struct {
        float Radius;
        uint32_t Len, Lines;
        uint64_t Stride;
        bool Rows;
    } passes[] = {{radiusX, r.Width, r.Height, 1, true}, {radiusY, r.Height, r.Width, r.Pitch, false}};
    for (const auto& p : passes) {
        float coef[4];
        const uint32_t pad = BlurCoefficients(p.Radius, coef);
        const uint64_t need = uint64_t(p.Len) + 2 * uint64_t(pad);
        if (FloatLine.GetSize() < need && !FloatLine.Resize(need)) return;
        if (ByteLine.GetSize() < need && !ByteLine.Resize(need)) return;
        for (uint32_t i = 0; i < p.Lines; ++i)
            BlurLine(p.Rows ? r.Row(i) : r.Row(0) + i, p.Stride, p.Len, pad, coef);
    }
}

void GlyphCoverageFilters::ApplyStrength(const CoverageRect& r, float strength, int pivot)
{
    if (strength == 1.0f || r.Height == 0) return;
    for (uint32_t j = 0; j < r.Height; ++j) {
        uint8_t* row = r.Row(j);
        for (uint32_t i = 0; i < r.Width; ++i) {
            const float moved = float(int(row[i]) - pivot) * strength + 0.5f;
            const float v = float(pivot) + (std::isnan(moved) ? 0.0f : std::trunc(moved));
            row[i] = v <= 0 ? 0 : v >= 255 ? 255 : uint8_t(v);
        }
    }
}

bool GlyphCoverageFilters::SaveKnockout(const CoverageRect& r)
{
    const uint64_t n = uint64_t(r.Width) * r.Height;
    if (KnockoutCopy.GetSize() < n && !KnockoutCopy.Resize(n)) return false;
    for (uint32_t j = 0; j < r.Height; ++j) std::memcpy(KnockoutCopy.GetData() + uint64_t(j) * r.Width, r.Row(j), r.Width);
    return true;
}

void GlyphCoverageFilters::Knockout(const CoverageRect& r) const
{
    if (KnockoutCopy.GetSize() < uint64_t(r.Width) * r.Height) return;
    for (uint32_t j = 0; j < r.Height; ++j) {
        uint8_t* row = r.Row(j);
        const uint8_t* k = KnockoutCopy.GetData() + uint64_t(j) * r.Width;
        for (uint32_t i = 0; i < r.Width; ++i) row[i] = uint8_t((row[i] * (255 - k[i]) + 255) >> 8);
    }
}

void GlyphCoverageFilters::BuildWideFilterTables(float centre, float near, float far)
{
    const float d = 1.0f / ((near * 2 + centre) + far * 2);
    const float weights[3] = {centre * d, near * d, far * d};
    for (int t = 0; t < 3; ++t)
        for (int i = 0; i < 256; ++i) {
            const float v = std::floor(weights[t] * float(i));
            WideTables[t][i] = v <= 0 || std::isnan(v) ? 0 : v >= 255 ? 255 : uint8_t(v);
        }
}

void GlyphCoverageFilters::FilterWideRow(uint8_t* row, uint32_t length) const
{
    const uint32_t m = length < 256 ? length : 256;
    uint8_t out[256] = {};
    const uint8_t* centre = WideTables[0];
    const uint8_t* near = WideTables[1];
    const uint8_t* far = WideTables[2];
    for (uint32_t k = 2; k + 3 <= m; ++k) {
        const uint8_t v = row[k];
        out[k - 2] = uint8_t(out[k - 2] + far[v]);
        out[k - 1] = uint8_t(out[k - 1] + near[v]);
        out[k] = uint8_t(out[k] + centre[v]);
        out[k + 1] = uint8_t(out[k + 1] + near[v]);
        out[k + 2] = uint8_t(out[k + 2] + far[v]);
    }
    std::memcpy(row, out, m);
}

} // namespace Vantorium::Render
