// QelDxfWeldIndex: finds, for a corner of a DXF face, the first earlier point of a collection that
// lies within 1e-6 of it on every axis, in collection order, as the linear search over all points
// would, but through a spatial hash: points are filed by cells of 1/1024 per axis and a corner
// looks only at the cells its tolerance box can reach (at most eight). Every point of the
// collection must be added, in order, for the answers to match the linear search.
#pragma once

#include "sdk/core/QelArray.h"

#include <cstdint>

struct QelVector4;

class QelDxfWeldIndex {
public:
    static constexpr double kTolerance = 1e-6;

    QelDxfWeldIndex() = default;
    QelDxfWeldIndex(const QelDxfWeldIndex&) = delete;
    QelDxfWeldIndex& operator=(const QelDxfWeldIndex&) = delete;

    // Files point number index (the next one: indexes come 0, 1, 2 ...). False when memory runs out.
    bool Add(const QelVector4* points, int index);
    // The first filed point equal to the corner, or -1.
    int Find(const QelVector4* points, const QelVector4& corner) const;
    void Clear();

    // The rule the index answers by: x, y and z each within the tolerance (a NaN is never equal).
    static bool Equal(const QelVector4& a, const QelVector4& b);
    // The same answer by looking at every point in order.
    static int FindLinear(const QelVector4* points, int count, const QelVector4& corner);

private:
    struct Cell {
        int64_t x, y, z;
        int first; // -1: an empty slot
        int last;
    };
    static uint64_t Hash(int64_t x, int64_t y, int64_t z);
    int Slot(int64_t x, int64_t y, int64_t z) const;
    bool Grow();

    QelArray<Cell> mCells; // open addressing, a power of two in size
    QelArray<int> mNext;   // per point: the next point of its cell, -1 at the end
    int mUsed = 0;
};
