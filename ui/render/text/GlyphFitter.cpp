#include "ui/render/text/GlyphFitter.h"

#include "ui/kernel/MemoryHeap.h"
#include "ui/render/text/Rasterizer.h"

#include <cmath>

namespace Vantorium::Render {

GlyphFitter::GlyphFitter(int32_t resolution, MemoryHeap* heap)
    : Resolution(resolution), Pages(heap ? heap : GlobalHeap, 8192), Contours(&Pages), Points(&Pages), Marks(heap, 74),
      Snaps(heap, 74), XTable(heap, 74), YTable(heap, 74)
{
}

void GlyphFitter::Clear()
{
    Contours.Reset();
    Points.Reset();
    Pages.ClearAndRelease();
    Marks.Resize(0);
    Snaps.Resize(0);
    XTable.Resize(0);
    YTable.Resize(0);
    Bounds[0] = Bounds[1] = Bounds[2] = Bounds[3] = 0;
    Spoiled = false;
}

bool GlyphFitter::Accept(float x, float y, Point* p)
{
    LastX = x;
    LastY = y;
    if (!(x > -32768.0f && x < 32768.0f && y > -32768.0f && y < 32768.0f)) {
        Spoiled = true;
        return false;
    }
    *p = {int16_t(int32_t(x)), int16_t(int32_t(y))};
    return true;
}

void GlyphFitter::MoveTo(float x, float y)
{
    Point p;
    const bool ok = Accept(x, y, &p);
    StartX = x;
    StartY = y;
    if (!ok) return;
    if (!Contours.Push({uint32_t(Points.GetSize()), 0}) || !Points.Push(p)) {
        Spoiled = true;
        return;
    }
    Contours.Back().Count = 1;
}

void GlyphFitter::LineTo(float x, float y)
{
    Point p;
    if (!Accept(x, y, &p)) return;
    if (Contours.IsEmpty()) {
        Spoiled = true;
        return;
    }
    Contour& c = Contours.Back();
    const Point& last = Points[c.First + c.Count - 1];
    if (last.X == p.X && last.Y == p.Y) return;
    if (!Points.Push(p)) {
        Spoiled = true;
        return;
    }
    ++c.Count;
}

void GlyphFitter::ClosePath()
{
    if (LastX != StartX || LastY != StartY) LineTo(StartX, StartY);
}

bool GlyphFitter::Fit(int32_t pixelHeight, int32_t pixelWidth, int32_t lowerHeight, int32_t capHeight)
{
    XStep = pixelWidth > 0 ? Resolution / pixelWidth : 1;
    YStep = pixelHeight > 0 ? Resolution / pixelHeight : 1;
    if (XStep < 1) XStep = 1;
    if (YStep < 1) YStep = 1;
    SnapOffset = YStep * (Resolution / YStep);
    if (Spoiled) return false;
    if (pixelHeight <= 0 && pixelWidth <= 0) return true;

    for (uint64_t i = 0; i < Contours.GetSize(); ++i) {
        Contour& c = Contours[i];
        if (c.Count <= 2) continue;
        const Point& a = Points[c.First];
        const Point& z = Points[c.First + c.Count - 1];
        if (a.X == z.X && a.Y == z.Y) --c.Count;
    }

    // The outermost contour (the last one to widen the box) tells which way outlines turn.
    int32_t box[4] = {32767, 32767, -32767, -32767};
    int32_t stored[4] = {32767, 32767, -32767, -32767};
    Orientation = 1;
    for (uint64_t i = 0; i < Contours.GetSize(); ++i) {
        const Contour& c = Contours[i];
        if (c.Count <= 2) continue;
        int64_t sum = 0;
        for (uint32_t k = 0; k < c.Count; ++k) {
            const Point& p = Points[c.First + k];
            const Point& q = Points[c.First + (k ? k - 1 : c.Count - 1)];
            if (p.X < box[0]) box[0] = p.X;
            if (p.Y < box[1]) box[1] = p.Y;
            if (p.X > box[2]) box[2] = p.X;
            if (p.Y > box[3]) box[3] = p.Y;
            sum += int64_t(p.Y) * q.X - int64_t(p.X) * q.Y;
        }
        if (box[0] < stored[0] || box[1] < stored[1] || box[2] > stored[2] || box[3] > stored[3]) {
            for (int k = 0; k < 4; ++k) stored[k] = box[k];
            Orientation = sum <= 0 ? 1 : 2;
        }
    }
    for (int k = 0; k < 4; ++k) Bounds[k] = int16_t(stored[k]);

    if (pixelHeight > 0 && Bounds[1] < Bounds[3]) FitAxis(true, YStep, lowerHeight, capHeight, &YTable);
    if (pixelWidth > 0 && Bounds[0] < Bounds[2]) {
        SnapOffset = XStep * (Resolution / XStep);
        FitAxis(false, XStep, 0, 0, &XTable);
        SnapOffset = YStep * (Resolution / YStep);
    }
    return true;
}

void GlyphFitter::FitAxis(bool vertical, int32_t b, int32_t lower, int32_t cap, ArrayData<int32_t>* table)
{
    // Along the axis a point's level is its "y"; the other coordinate plays "x".
    auto level = [vertical](const Point& p) -> int32_t { return vertical ? p.Y : p.X; };
    auto across = [vertical](const Point& p) -> int32_t { return vertical ? p.X : p.Y; };
    const int32_t min = vertical ? Bounds[1] : Bounds[0];
    const int32_t max = vertical ? Bounds[3] : Bounds[2];
    const size_t levels = size_t(max - min + 1);
    if (!Marks.Resize(levels) || !table->Resize(levels)) return;
    for (size_t i = 0; i < levels; ++i) Marks[i] = 0;
    Marks[0] = 3;

    const uint8_t m = Orientation == 1 ? 2 : 1, n = uint8_t(3 - m);
    for (uint64_t i = 0; i < Contours.GetSize(); ++i) {
        const Contour& c = Contours[i];
        if (c.Count <= 2) continue;
        for (uint32_t k = 0; k < c.Count; ++k) {
            const Point& p0 = Points[c.First + (k ? k - 1 : c.Count - 1)];
            const Point& p1 = Points[c.First + k];
            const Point& p2 = Points[c.First + (k + 1 < c.Count ? k + 1 : 0)];
            const int32_t y0 = level(p0), y1 = level(p1), y2 = level(p2);
            if ((y0 < y1 && y1 < y2) || (y0 > y1 && y1 > y2)) continue;
            const int32_t x0 = across(p0), x1 = across(p1), x2 = across(p2);
            uint8_t bits = 0;
            if (x0 == x1 && x1 == x2) bits = uint8_t(m | n);
            else if ((x0 < x1 && x1 <= x2) || (x0 == x1 && x1 < x2)) bits = m;
            else if ((x0 == x1 && x1 > x2) || (x0 > x1 && x1 >= x2)) bits = n;
            else if (x0 < x1 && x1 > x2) bits = y0 == y1 ? m : 0;
            else if (x0 > x1 && x1 < x2) bits = y0 == y1 ? n : 0;
            Marks[size_t(y1 - min)] |= bits;
        }
    }

    const int64_t o = SnapOffset;
    auto nearest = [b, o](int64_t v) { return int32_t(b * ((v + o + b / 2 + 1) / b) - o); };
    auto above = [b, o](int64_t v) { return int32_t(b * ((v + o + b) / b) - o); };
    const int32_t limit = min + (max - min) / 3;
    Snaps.Resize(0);
    if (!Snaps.PushBack({int32_t(-4 * o), int32_t(-4 * o)})) return;
    int32_t last = -32767;
    for (int32_t v = min; v <= max; ++v) {
        const uint8_t mark = Marks[size_t(v - min)];
        const bool near = int64_t(v) <= int64_t(last) + b + 1;
        if (v <= limit) {
            if ((mark & 1) && !near) {
                const int32_t t = nearest(v);
                if (Snaps[Snaps.GetSize() - 1].Target != t && !Snaps.PushBack({v, t})) return;
                last = v;
            }
        } else if (mark & 2) {
            int32_t t;
            if (cap != 0 && cap <= v && int64_t(v) < int64_t(cap) + b + 1) t = above(cap);
            else if (cap != 0 && lower <= v && int64_t(v) < int64_t(lower) + b + 1) t = above(lower);
            else t = above(v);
            // The first entry anchors the table's walk and stays.
            if ((near || int64_t(Snaps[Snaps.GetSize() - 1].Target) + b >= t) && Snaps.GetSize() > 1)
                Snaps.Resize(Snaps.GetSize() - 1);
            if (!Snaps.PushBack({v, t})) return;
            last = v;
        }
    }
    const int32_t end = int32_t(4 * (o % 16384));
    if (!Snaps.PushBack({end, end})) return;

    size_t g = 0;
    for (int32_t v = min; v <= max; ++v) {
        while (g + 2 < Snaps.GetSize() && v >= Snaps[g + 1].Source) ++g;
        const Snap& G = Snaps[g];
        const Snap& F = Snaps[g + 1];
        const int64_t span = int64_t(F.Source) - G.Source;
        const int64_t moved = span ? (int64_t(F.Target) - G.Target) * (int64_t(v) - G.Source) / span : 0;
        (*table)[size_t(v - min)] = int32_t(G.Target + moved - min);
    }
}

void GlyphFitter::EmitFitted(Rasterizer* out, float f) const
{
    if (Spoiled) return;
    const float a = 1.0f / float(YStep);
    for (uint64_t i = 0; i < Contours.GetSize(); ++i) {
        const Contour& c = Contours[i];
        if (c.Count <= 2) continue;
        for (uint32_t k = 0; k < c.Count; ++k) {
            const Point& p = Points[c.First + k];
            const float x = float(MapX(p.X)) * a * f, y = -float(MapY(p.Y)) * a;
            if (k == 0) out->MoveTo(x, y);
            else out->LineTo(x, y);
        }
        out->ClosePath();
    }
}

} // namespace Vantorium::Render
