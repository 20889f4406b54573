#include "viewer/OrvantaIcon.h"

#include <algorithm>
#include <cmath>

namespace Tessarin {

namespace {

struct Face {
    // The face is the parallelogram origin + s*u + t*v for s, t in [0, 1], in unit icon space.
    float ox, oy, ux, uy, vx, vy;
    float r, g, b;
};

// Solves p = origin + s*u + t*v; true when p lies on the face.
bool Covers(const Face& f, float px, float py)
{
    const float det = f.ux * f.vy - f.uy * f.vx;
    if (std::fabs(det) < 1e-12f) return false;
    const float dx = px - f.ox;
    const float dy = py - f.oy;
    const float s = (dx * f.vy - dy * f.vx) / det;
    const float t = (f.ux * dy - f.uy * dx) / det;
    return s >= 0.0f && s <= 1.0f && t >= 0.0f && t <= 1.0f;
}

} // namespace

void DrawOrvantaIcon(uint8_t* rgba, int size)
{
    if (!rgba || size <= 0) return;
    // Isometric cube around its nearest corner (cx, cy), the hexagon centred in the icon.
    const float half = 0.40f;              // half the hexagon's width
    const float rise = half * 0.57735027f; // tan 30 degrees
    const float edge = 0.44f;              // vertical edge length
    const float cx = 0.5f;
    const float cy = 0.5f + (2 * rise - edge) / 2;
    const Face faces[] = {
        // top: lightest
        {cx, cy, -half, -rise, half, -rise, 0.98f, 0.66f, 0.24f},
        // left: mid tone
        {cx, cy, -half, -rise, 0.0f, edge, 0.86f, 0.42f, 0.12f},
        // right: in shadow
        {cx, cy, half, -rise, 0.0f, edge, 0.55f, 0.22f, 0.08f},
    };
    constexpr int kSamples = 4;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            float r = 0, g = 0, b = 0;
            int covered = 0;
            for (int sy = 0; sy < kSamples; ++sy) {
                for (int sx = 0; sx < kSamples; ++sx) {
                    const float px = (x + (sx + 0.5f) / kSamples) / size;
                    const float py = (y + (sy + 0.5f) / kSamples) / size;
                    for (const Face& f : faces) {
                        if (!Covers(f, px, py)) continue;
                        r += f.r;
                        g += f.g;
                        b += f.b;
                        ++covered;
                        break;
                    }
                }
            }
            uint8_t* p = rgba + (size_t(y) * size + x) * 4;
            if (covered == 0) {
                p[0] = p[1] = p[2] = p[3] = 0;
                continue;
            }
            // Colour is the average over covered samples; coverage becomes alpha.
            const auto channel = [&](float sum) { return uint8_t(std::lround(std::clamp(sum / covered, 0.0f, 1.0f) * 255)); };
            p[0] = channel(r);
            p[1] = channel(g);
            p[2] = channel(b);
            p[3] = uint8_t(std::lround(255.0f * covered / (kSamples * kSamples)));
        }
    }
}

} // namespace Tessarin
