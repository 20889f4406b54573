#include "ui/render/text/Rasterizer.h"

#include "ui/kernel/MemoryHeap.h"
#include "ui/render/shapes/TessSort.h"

#include <climits>
#include <cmath>
#include <cstring>

namespace Vantorium::Render {

namespace {

constexpr int32_t NoCell = INT32_MAX;

int32_t Wrap(int64_t v) { return int32_t(uint32_t(uint64_t(v))); }

} // namespace

Rasterizer::Rasterizer(MemoryHeap* heap)
    : Pages(heap ? heap : GlobalHeap, 8192), Cells(&Pages), Sorted(heap, 74), Rows(heap, 74)
{
    SetGamma(0, 1.0f);
    SetGamma(1, 1.0f);
    Clear();
}

void Rasterizer::Clear()
{
    Cells.Reset();
    Pages.ClearAndRelease();
    Sorted.Resize(0);
    Rows.Resize(0);
    Current = {NoCell, NoCell, 0, 0};
    MinX = MinY = NoCell;
    MaxX = MaxY = -2147483647;
    StartX = StartY = CurX = CurY = 0;
    LastX = LastY = 0;
    Sealed = Spoiled = false;
}

void Rasterizer::SetGamma(unsigned table, float power)
{
    table &= 1;
    GammaPower[table] = power;
    for (int i = 0; i < 256; ++i)
        Gamma[table][i] = uint8_t(int32_t(std::pow(float(i) / 255.0f, power) * 255.0f + 0.5f));
}

bool Rasterizer::Accept(float x, float y, int32_t* fx, int32_t* fy)
{
    LastX = x;
    LastY = y;
    if (!FitsFixedPoint(x) || !FitsFixedPoint(y)) {
        Spoiled = true;
        return false;
    }
    *fx = int32_t(x * 256.0f);
    *fy = int32_t(y * 256.0f);
    return true;
}

void Rasterizer::MoveTo(float x, float y)
{
    int32_t fx, fy;
    if (!Accept(x, y, &fx, &fy)) return;
    StartX = CurX = fx;
    StartY = CurY = fy;
}

void Rasterizer::LineTo(float x, float y)
{
    int32_t fx, fy;
    if (!Accept(x, y, &fx, &fy)) return;
    Line(CurX, CurY, fx, fy);
    CurX = fx;
    CurY = fy;
}

void Rasterizer::ClosePath()
{
    if (CurX != StartX || CurY != StartY) Line(CurX, CurY, StartX, StartY);
    CurX = StartX;
    CurY = StartY;
}

void Rasterizer::PushCurrent()
{
    if ((Current.Cover | Current.Area) == 0) return;
    if (!Cells.Push(Current)) Spoiled = true;
}

void Rasterizer::SetCell(int32_t x, int32_t y)
{
    if (x == Current.X && y == Current.Y) return;
    PushCurrent();
    Current = {x, y, 0, 0};
}

// Counts wrap rather than overflow: only a hostile pile of edges in one pixel gets that far.
void Rasterizer::AddToCell(int64_t cover, int64_t area)
{
    Current.Cover = Wrap(int64_t(Current.Cover) + cover);
    Current.Area = Wrap(int64_t(Current.Area) + area);
}

void Rasterizer::HLine(int32_t ey, int32_t x1, int32_t fy1, int32_t x2, int32_t fy2)
{
    int32_t ex1 = x1 >> 8;
    const int32_t ex2 = x2 >> 8;
    const int64_t fx1 = x1 & 255, fx2 = x2 & 255;
    if (fy1 == fy2) {
        SetCell(ex2, ey);
        return;
    }
    if (ex1 == ex2) {
        AddToCell(fy2 - fy1, (fx1 + fx2) * (fy2 - fy1));
        return;
    }
    // Split at cell edges, stepping the y fraction exactly: quotient and carried remainder.
    int64_t dx = int64_t(x2) - x1;
    int64_t p = (256 - fx1) * (fy2 - fy1);
    int64_t first = 256;
    int32_t incr = 1;
    if (dx < 0) {
        p = fx1 * (fy2 - fy1);
        first = 0;
        incr = -1;
        dx = -dx;
    }
    int64_t delta = p / dx, mod = p % dx;
    if (mod < 0) {
        --delta;
        mod += dx;
    }
    AddToCell(delta, (fx1 + first) * delta);
    int64_t y = fy1 + delta;
    ex1 += incr;
    SetCell(ex1, ey);
    if (ex1 != ex2) {
        p = 256 * (int64_t(fy2) - y + delta);
        int64_t lift = p / dx, rem = p % dx;
        if (rem < 0) {
            --lift;
            rem += dx;
        }
        mod -= dx;
        while (ex1 != ex2) {
            delta = lift;
            mod += rem;
            if (mod >= 0) {
                mod -= dx;
                ++delta;
            }
            AddToCell(delta, 256 * delta);
            y += delta;
            ex1 += incr;
            SetCell(ex1, ey);
        }
    }
    delta = fy2 - y;
    AddToCell(delta, (fx2 + 256 - first) * delta);
}

void Rasterizer::Line(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    if (Sealed) return;
    for (int32_t cx : {x1 >> 8, x2 >> 8}) {
        if (cx < MinX) MinX = cx;
        if (cx > MaxX) MaxX = cx;
    }
    for (int32_t cy : {y1 >> 8, y2 >> 8}) {
        if (cy < MinY) MinY = cy;
        if (cy > MaxY) MaxY = cy;
    }
    int32_t ey1 = y1 >> 8;
    const int32_t ey2 = y2 >> 8;
    const int32_t fy1 = y1 & 255, fy2 = y2 & 255;
    SetCell(x1 >> 8, ey1);
    if (ey1 == ey2) {
        HLine(ey1, x1, fy1, x2, fy2);
        return;
    }
    int64_t dx = int64_t(x2) - x1, dy = int64_t(y2) - y1;
    int64_t first = 256;
    int32_t incr = 1;
    if (dx == 0) {
        const int32_t ex = x1 >> 8;
        const int64_t twoFx = int64_t(x1 & 255) * 2;
        if (dy < 0) {
            first = 0;
            incr = -1;
        }
        int64_t delta = first - fy1;
        AddToCell(delta, twoFx * delta);
        ey1 += incr;
        SetCell(ex, ey1);
        delta = first + first - 256;
        while (ey1 != ey2) {
            AddToCell(delta, twoFx * delta);
            ey1 += incr;
            SetCell(ex, ey1);
        }
        delta = fy2 - 256 + first;
        AddToCell(delta, twoFx * delta);
        return;
    }
    // Split at row edges; the x where the line crosses each is stepped exactly.
    int64_t p = (256 - fy1) * dx;
    if (dy < 0) {
        p = fy1 * dx;
        first = 0;
        incr = -1;
        dy = -dy;
    }
    int64_t delta = p / dy, mod = p % dy;
    if (mod < 0) {
        --delta;
        mod += dy;
    }
    int64_t xFrom = x1 + delta;
    HLine(ey1, x1, fy1, int32_t(xFrom), int32_t(first));
    ey1 += incr;
    SetCell(int32_t(xFrom >> 8), ey1);
    if (ey1 != ey2) {
        p = 256 * dx;
        int64_t lift = p / dy, rem = p % dy;
        if (rem < 0) {
            --lift;
            rem += dy;
        }
        mod -= dy;
        while (ey1 != ey2) {
            delta = lift;
            mod += rem;
            if (mod >= 0) {
                mod -= dy;
                ++delta;
            }
            const int64_t xTo = xFrom + delta;
            HLine(ey1, int32_t(xFrom), int32_t(256 - first), int32_t(xTo), int32_t(first));
            xFrom = xTo;
            ey1 += incr;
            SetCell(int32_t(xFrom >> 8), ey1);
        }
    }
    HLine(ey1, int32_t(xFrom), int32_t(256 - first), x2, fy2);
}

bool Rasterizer::Finish()
{
    if (Sealed) return !Spoiled && Sorted.GetSize() != 0;
    PushCurrent();
    Current = {NoCell, NoCell, 0, 0};
    if (Spoiled || Cells.IsEmpty()) return false;
    Sealed = true;
    const uint64_t rows = uint64_t(int64_t(MaxY) - MinY) + 1;
    const uint64_t n = Cells.GetSize();
    if (!Rows.Resize(rows) || !Sorted.Resize(n)) {
        Spoiled = true;
        Rows.Resize(0);
        Sorted.Resize(0);
        return false;
    }
    for (uint64_t r = 0; r < rows; ++r) Rows[r] = {0, 0};
    for (uint64_t i = 0; i < n; ++i) ++Rows[uint64_t(int64_t(Cells[i].Y) - MinY)].Count;
    uint32_t start = 0;
    for (uint64_t r = 0; r < rows; ++r) {
        Rows[r].First = start;
        start += Rows[r].Count;
        Rows[r].Count = 0;
    }
    for (uint64_t i = 0; i < n; ++i) {
        Row& row = Rows[uint64_t(int64_t(Cells[i].Y) - MinY)];
        Sorted[row.First + row.Count++] = &Cells[i];
    }
    for (uint64_t r = 0; r < rows; ++r)
        QuickSortRange(Sorted, Rows[r].First, uint64_t(Rows[r].First) + Rows[r].Count,
                       [](const Cell* a, const Cell* b) { return a->X < b->X; });
    return true;
}

void Rasterizer::SweepScanline(uint32_t row, uint8_t* dst, uint32_t bpp, unsigned table) const
{
    if (row >= Rows.GetSize()) return;
    const uint8_t* gamma = Gamma[table & 1];
    auto value = [gamma](int64_t k) {
        const int64_t a = k < 0 ? -k : k;
        return gamma[a > 255 ? 255 : a];
    };
    auto put = [&](int64_t x, uint8_t v, int64_t count) {
        uint8_t* p = dst + (x - MinX) * int64_t(bpp);
        std::memset(p, v, size_t(count * bpp));
    };
    Cell* const* cells = Sorted.GetData() + Rows[row].First;
    const uint32_t count = Rows[row].Count;
    int64_t cover = 0;
    for (uint32_t i = 0; i < count;) {
        const int32_t x = cells[i]->X;
        int64_t area = 0;
        for (; i < count && cells[i]->X == x; ++i) {
            cover += cells[i]->Cover;
            area += cells[i]->Area;
        }
        int64_t next = x;
        if (area != 0) {
            put(x, value(((cover << 9) - area) >> 9), 1);
            next = int64_t(x) + 1;
        }
        if (i < count && cells[i]->X > next) {
            const uint8_t v = value(cover);
            if (v) put(next, v, cells[i]->X - next);
        }
    }
}

} // namespace Vantorium::Render
