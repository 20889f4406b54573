// Bytes -> a polygon of up to a few hundred corners -> constrained Delaunay triangulation.
// Whatever the input, every returned index must name an input point, a failed run must leave the
// result empty, and on a grid polygon every triangle must keep the working orientation.
//   byte 0: bit 0 counter-clockwise flag, bit 1 raw doubles instead of grid coordinates,
//           bit 2 contours taken from the bytes instead of one closed outline, bits 3-7 spread
//   then points: two int8 grid coordinates each (or two raw doubles); with bit 2 the first
//   byte after byte 0 is the number of points and the rest are contour entries.
#include "sdk/geometry/QelConversionTraits.h"
#include "sdk/geometry/QelPolygonTriangulator.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 8192) return 0;
    const uint8_t flags = data[0];
    const bool counterClockwise = flags & 1;
    const bool raw = flags & 2;
    const bool ownContours = flags & 4;
    size_t at = 1;
    std::vector<QelPoint2d> points;
    std::vector<uint32_t> indices;
    std::vector<int32_t> lengths;
    if (!ownContours) {
        const size_t stride = raw ? 16 : 2;
        while (at + stride <= size && points.size() < 400) {
            QelPoint2d p;
            if (raw) {
                std::memcpy(&p.x, data + at, 8);
                std::memcpy(&p.y, data + at + 8, 8);
            } else {
                p = {double(int8_t(data[at])), double(int8_t(data[at + 1]))};
            }
            points.push_back(p);
            at += stride;
        }
        for (size_t i = 0; i < points.size(); ++i) indices.push_back(uint32_t(i));
        if (!points.empty()) indices.push_back(0);
        lengths.push_back(int32_t(indices.size()));
    } else {
        if (at >= size) return 0;
        const size_t n = data[at++] % 64;
        for (size_t i = 0; i < n && at + 2 <= size; ++i, at += 2)
            points.push_back({double(int8_t(data[at])) / 4, double(int8_t(data[at + 1])) / 4});
        // Contours: a length byte, then that many entries; entries may name missing points.
        while (at < size) {
            const int32_t length = data[at++] % 16;
            int32_t taken = 0;
            for (; taken < length && at < size; ++taken) indices.push_back(data[at++] % 80);
            lengths.push_back(taken);
        }
    }
    const int32_t n = int32_t(points.size());
    const int32_t spread = n ? int32_t(flags >> 3) % (n + 1) : 0;

    QelTypedArrayView view;
    view.InitView(points.data(), n);
    QelTypedArray result;
    result.Init(&QelIntTraits);
    // Made once: its work mesh keeps the pools' 1 MiB chunks between runs (each Triangulate starts
    // from an empty mesh), which a new triangulator would map and fault in afresh every run.
    static QelPolygonTriangulator& triangulator = *new QelPolygonTriangulator();
    const bool ok = triangulator.Triangulate(view, spread, indices.data(), lengths.data(), int32_t(lengths.size()),
                                             counterClockwise, result);
    if (result.count % 3 != 0) std::abort();
    if (!ok && result.count != 0) std::abort();
    const int32_t* t = result.Items<int32_t>();
    for (int32_t i = 0; i < result.count; ++i)
        if (t[i] < 0 || t[i] >= n) std::abort();
    if (!raw && n > 3) {
        for (int32_t i = 0; i < result.count; i += 3) {
            const QelPoint2d a = points[size_t(t[i])], b = points[size_t(t[i + 1])], c = points[size_t(t[i + 2])];
            const double cross = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
            if (counterClockwise ? cross < 0 : cross > 0) std::abort();
        }
    }
    result.Free();
    return 0;
}
