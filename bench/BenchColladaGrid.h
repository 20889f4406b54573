// The COLLADA benchmarks' grid: a document of 1M triangles (a quad grid split in two: positions,
// normals and UVs for every vertex, <triangles> with three indexed inputs), written by hand so
// the reader's benchmark does not depend on the writer.
#pragma once

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace BenchColladaGrid {

// libxml2 refuses text nodes over 10 MB without its "huge" option, which the SDK keeps off for
// files from outside: the grid is cut into 8 tiles of 250 x 250 quads (1,000,000 triangles), each
// a <geometry> whose largest text stays under that limit.
constexpr int kTile = 250;
constexpr int kTiles = 8;

inline int64_t FileSize(const std::string& path)
{
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) std::abort();
    std::fseek(f, 0, SEEK_END);
    const int64_t size = std::ftell(f);
    std::fclose(f);
    return size;
}

// One tile: a <geometry> of 250 x 250 quads as triangles.
inline void WriteTile(std::FILE* f, int tile)
{
    const int n = kTile + 1;
    const int points = n * n;
    const double x0 = (tile % 4) * kTile;
    const double z0 = (tile / 4) * kTile;
    std::fprintf(f, "<geometry id=\"g%d\"><mesh><source id=\"p%d\"><float_array count=\"%d\">", tile, tile, points * 3);
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            const double x = x0 + i;
            const double z = z0 + j;
            std::fprintf(f, "%.6f %.6f %.6f\n", x * 0.01, 0.3 * std::sin(x * 0.05) * std::cos(z * 0.07), z * 0.01);
        }
    std::fprintf(f, "</float_array><technique_common><accessor count=\"%d\" stride=\"3\"/></technique_common>"
                    "</source>\n<source id=\"n%d\"><float_array count=\"%d\">",
                 points, tile, points * 3);
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            const double x = x0 + i;
            const double z = z0 + j;
            const double nx = -0.015 * std::cos(x * 0.05) * std::cos(z * 0.07);
            const double nz = 0.021 * std::sin(x * 0.05) * std::sin(z * 0.07);
            const double length = std::sqrt(nx * nx + 1 + nz * nz);
            std::fprintf(f, "%.6f %.6f %.6f\n", nx / length, 1 / length, nz / length);
        }
    std::fprintf(f, "</float_array><technique_common><accessor count=\"%d\" stride=\"3\"/></technique_common>"
                    "</source>\n<source id=\"t%d\"><float_array count=\"%d\">",
                 points, tile, points * 2);
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) std::fprintf(f, "%.6f %.6f\n", double(i) / kTile, double(j) / kTile);
    std::fprintf(f, "</float_array><technique_common><accessor count=\"%d\" stride=\"2\"/></technique_common>"
                    "</source>\n<vertices id=\"v%d\"><input semantic=\"POSITION\" source=\"#p%d\"/></vertices>"
                    "<triangles count=\"%d\"><input semantic=\"VERTEX\" source=\"#v%d\" offset=\"0\"/>"
                    "<input semantic=\"NORMAL\" source=\"#n%d\" offset=\"1\"/>"
                    "<input semantic=\"TEXCOORD\" source=\"#t%d\" offset=\"2\" set=\"0\"/><p>",
                 points, tile, tile, kTile * kTile * 2, tile, tile, tile);
    for (int j = 0; j < kTile; ++j)
        for (int i = 0; i < kTile; ++i) {
            const int a = j * n + i;
            const int b = a + 1;
            const int c = a + n + 1;
            const int d = a + n;
            std::fprintf(f, "%d %d %d %d %d %d %d %d %d %d %d %d %d %d %d %d %d %d\n", a, a, a, b, b, b, c, c, c, a,
                         a, a, c, c, c, d, d, d);
        }
    std::fprintf(f, "</p></triangles></mesh></geometry>\n");
}

// Writes the document; its size in bytes.
inline int64_t MakeDocument(const std::string& path)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) std::abort();
    std::fprintf(f, "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<COLLADA version=\"1.4.1\">"
                    "<asset><unit meter=\"0.01\"/><up_axis>Y_UP</up_axis></asset><library_geometries>\n");
    for (int tile = 0; tile < kTiles; ++tile) WriteTile(f, tile);
    std::fprintf(f, "</library_geometries><library_visual_scenes><visual_scene id=\"S\">");
    for (int tile = 0; tile < kTiles; ++tile)
        std::fprintf(f, "<node id=\"tile%d\"><instance_geometry url=\"#g%d\"/></node>", tile, tile);
    std::fprintf(f, "</visual_scene></library_visual_scenes><scene><instance_visual_scene url=\"#S\"/></scene>"
                    "</COLLADA>\n");
    const int64_t size = std::ftell(f);
    std::fclose(f);
    return size;
}

} // namespace BenchColladaGrid
