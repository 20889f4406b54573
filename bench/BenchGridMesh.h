// The 1000 x 1000 quad grid (1M polygons) the native-file benchmarks write and read: vertices on a
// gentle wave, polygon vertex indices (the last corner of each quad negative, as files store it),
// normals by polygon vertex, UVs and UV indices.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

namespace BenchGrid {

constexpr int kGrid = 1000;

struct Mesh {
    std::vector<double> vertices;
    std::vector<int32_t> polygons;
    std::vector<double> normals;
    std::vector<double> uvs;
    std::vector<int32_t> uvIndices;
};

inline Mesh MakeMesh()
{
    Mesh m;
    const int n = kGrid + 1;
    auto height = [](double x, double z) { return 0.3 * std::sin(x * 0.05) * std::cos(z * 0.07); };
    for (int j = 0; j < n; ++j) {
        for (int i = 0; i < n; ++i) {
            m.vertices.insert(m.vertices.end(), {double(i), height(i, j), double(j)});
            m.uvs.insert(m.uvs.end(), {double(i) / kGrid, double(j) / kGrid});
        }
    }
    for (int j = 0; j < kGrid; ++j) {
        for (int i = 0; i < kGrid; ++i) {
            const int32_t a = j * n + i;
            const int32_t corners[4] = {a, a + 1, a + n + 1, a + n};
            for (int k = 0; k < 4; ++k) {
                const int32_t v = corners[k];
                m.polygons.push_back(k == 3 ? -v - 1 : v);
                m.uvIndices.push_back(v);
                const double x = v % n;
                const double z = v / n;
                const double dx = 0.3 * 0.05 * std::cos(x * 0.05) * std::cos(z * 0.07);
                const double dz = -0.3 * 0.07 * std::sin(x * 0.05) * std::sin(z * 0.07);
                const double length = std::sqrt(dx * dx + 1 + dz * dz);
                m.normals.insert(m.normals.end(), {-dx / length, 1 / length, -dz / length});
            }
        }
    }
    return m;
}

} // namespace BenchGrid
