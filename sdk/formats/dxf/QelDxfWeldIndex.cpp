#include "sdk/formats/dxf/QelDxfWeldIndex.h"

#include "sdk/core/QelVector4.h"

#include <cmath>
#include <utility>

namespace QelDxfWeldCells {

// Cells of 1/1024: far wider than the tolerance, so a corner's box spans two cells on an axis at
// most, and a power of two, so the scaling is exact.
constexpr double kCellsPerUnit = 1024.0;
// The box looked at is twice the tolerance wide on each side, so rounding in the subtraction can
// never leave out a point the comparison would accept.
constexpr double kReach = 2.0 * QelDxfWeldIndex::kTolerance;
constexpr double kCellLimit = 4611686018427387904.0; // 2^62: cells of huge coordinates share the end cells

int64_t CellOf(double v)
{
    const double cell = std::floor(v * kCellsPerUnit);
    if (!(cell > -kCellLimit)) return int64_t(-kCellLimit); // NaN lands here too
    if (cell > kCellLimit) return int64_t(kCellLimit);
    return int64_t(cell);
}

} // namespace QelDxfWeldCells

bool QelDxfWeldIndex::Equal(const QelVector4& a, const QelVector4& b)
{
    return std::fabs(a.x - b.x) <= kTolerance && std::fabs(a.y - b.y) <= kTolerance &&
           std::fabs(a.z - b.z) <= kTolerance;
}

int QelDxfWeldIndex::FindLinear(const QelVector4* points, int count, const QelVector4& corner)
{
    for (int i = 0; i < count; ++i)
        if (Equal(points[i], corner)) return i;
    return -1;
}

uint64_t QelDxfWeldIndex::Hash(int64_t x, int64_t y, int64_t z)
{
    uint64_t h = uint64_t(x) * 0x9E3779B97F4A7C15ull;
    h ^= uint64_t(y) * 0xC2B2AE3D27D4EB4Full + (h << 6) + (h >> 2);
    h ^= uint64_t(z) * 0x165667B19E3779F9ull + (h << 6) + (h >> 2);
    return h ^ (h >> 29);
}

int QelDxfWeldIndex::Slot(int64_t x, int64_t y, int64_t z) const
{
    const uint64_t mask = uint64_t(mCells.GetCount()) - 1;
    for (uint64_t s = Hash(x, y, z) & mask;; s = (s + 1) & mask) {
        const Cell& cell = mCells[int(s)];
        if (cell.first < 0 || (cell.x == x && cell.y == y && cell.z == z)) return int(s);
    }
}

bool QelDxfWeldIndex::Grow()
{
    const int size = mCells.GetCount() == 0 ? 64 : mCells.GetCount() * 2;
    if (size <= 0 || size > (1 << 29)) return false;
    QelArray<Cell> table;
    if (!table.Resize(size)) return false;
    for (int i = 0; i < size; ++i) table[i].first = -1;
    QelArray<Cell> old(std::move(mCells));
    mCells = std::move(table);
    for (int i = 0; i < old.GetCount(); ++i)
        if (old[i].first >= 0) mCells[Slot(old[i].x, old[i].y, old[i].z)] = old[i];
    return true;
}

bool QelDxfWeldIndex::Add(const QelVector4* points, int index)
{
    if (index != mNext.GetCount() || mNext.Add(-1) < 0) return false;
    if ((int64_t(mUsed) + 1) * 2 > mCells.GetCount() && !Grow()) return false;
    const QelVector4& p = points[index];
    const int64_t x = QelDxfWeldCells::CellOf(p.x), y = QelDxfWeldCells::CellOf(p.y), z = QelDxfWeldCells::CellOf(p.z);
    Cell& cell = mCells[Slot(x, y, z)];
    if (cell.first < 0) {
        cell = Cell{x, y, z, index, index};
        ++mUsed;
    } else {
        mNext[cell.last] = index;
        cell.last = index;
    }
    return true;
}

int QelDxfWeldIndex::Find(const QelVector4* points, const QelVector4& corner) const
{
    if (mUsed == 0) return -1;
    const int64_t x0 = QelDxfWeldCells::CellOf(corner.x - QelDxfWeldCells::kReach), x1 = QelDxfWeldCells::CellOf(corner.x + QelDxfWeldCells::kReach);
    const int64_t y0 = QelDxfWeldCells::CellOf(corner.y - QelDxfWeldCells::kReach), y1 = QelDxfWeldCells::CellOf(corner.y + QelDxfWeldCells::kReach);
    const int64_t z0 = QelDxfWeldCells::CellOf(corner.z - QelDxfWeldCells::kReach), z1 = QelDxfWeldCells::CellOf(corner.z + QelDxfWeldCells::kReach);
    int best = -1;
    for (int64_t x = x0; x <= x1; ++x)
        for (int64_t y = y0; y <= y1; ++y)
            for (int64_t z = z0; z <= z1; ++z) {
                const Cell& cell = mCells[Slot(x, y, z)];
                if (cell.first < 0) continue;
                // A cell lists its points in collection order: the first equal one is its earliest.
                for (int i = cell.first; i >= 0 && (best < 0 || i < best); i = mNext[i])
                    if (Equal(points[i], corner)) {
                        best = i;
                        break;
                    }
            }
    return best;
}

void QelDxfWeldIndex::Clear()
{
    mCells.Clear();
    mNext.Clear();
    mUsed = 0;
}
