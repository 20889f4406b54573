// QelTriangleLineIndex: a bounding-volume hierarchy over numbered triangles that answers which is
// the lowest-numbered triangle crossed by a whole line (P + tD for every t). The answer is the one
// a scan of the triangles in number order with QelRayTriangleIntersect gives: the hierarchy only
// skips triangles whose padded boxes the line misses, and the exact test decides every candidate.
// Triangles with a coordinate that is not finite are kept aside and tested for every line; a line
// that is not finite itself is answered by the plain scan. Built once, then queried; not an SDK
// object (plain arrays from the SDK allocator).
#pragma once

#include "sdk/core/QelArray.h"
#include "sdk/core/QelVector4.h"

class QelTriangleLineIndex {
public:
    struct Hit {
        int number = -1; // the triangle's number; -1 when the line crosses none
        double t = 0, u = 0, v = 0;
    };

    // Appends a triangle; numbers must be given in increasing order.
    bool Add(int number, const QelVector4& v0, const QelVector4& v1, const QelVector4& v2);
    // Builds the hierarchy over the triangles added; false when memory runs out.
    bool Build();
    // The first triangle in number order that the line crosses.
    Hit FirstHit(const QelVector4& origin, const QelVector4& direction) const;
    int GetTriangleCount() const { return mTriangles.GetCount(); }

private:
    struct Triangle {
        QelVector4 corner[3];
        int number;
    };
    struct Node {
        double low[3];
        double high[3];
        int begin, end;   // triangle range (through mOrder) of a leaf
        int left, right;  // children; -1 for a leaf
        int firstNumber;  // the lowest triangle number below
    };

    Hit ScanAll(const QelVector4& origin, const QelVector4& direction) const;
    bool Test(const Triangle& triangle, const QelVector4& origin, const QelVector4& direction, Hit& hit) const;

    QelArray<Triangle> mTriangles;
    QelArray<int> mOrder;      // finite triangles, grouped by leaf
    QelArray<int> mUnbounded;  // triangles with a coordinate that is not finite
    QelArray<Node> mNodes;
};
