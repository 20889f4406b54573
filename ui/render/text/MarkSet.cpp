#include "ui/render/text/MarkSet.h"

namespace Vantorium::Render::Text {

namespace {

constexpr uint64_t Largest = ~uint64_t(0);

} // namespace

void MarkStyle::MergeFrom(const MarkStyle& later)
{
    if (later.Flags & MarkUnderlineStyle) Flags = uint8_t((Flags & ~MarkUnderlineStyle) | (later.Flags & MarkUnderlineStyle));
    if (later.Flags & MarkBackgroundSet) {
        Flags |= MarkBackgroundSet;
        BackgroundColor = later.BackgroundColor;
    }
    if (later.Flags & MarkTextColorSet) {
        Flags |= MarkTextColorSet;
        TextColor = later.TextColor;
    }
    if (later.Flags & MarkUnderlineColorSet) {
        Flags |= MarkUnderlineColorSet;
        UnderlineColor = later.UnderlineColor;
    }
}

size_t MarkSet::LowerBound(uint32_t id) const
{
    size_t lo = 0, hi = Ranges.GetSize();
    while (lo < hi) {
        const size_t mid = (lo + hi) / 2;
        if (Ranges[mid].Id < id) lo = mid + 1;
        else hi = mid;
    }
    return lo;
}

MarkRange* MarkSet::FindRange(uint32_t id)
{
    const size_t i = LowerBound(id);
    return i < Ranges.GetSize() && Ranges[i].Id == id ? &Ranges[i] : nullptr;
}

uint32_t MarkSet::FreshId()
{
    // At most one id per stored range is in use, so this ends.
    do ++LastId;
    while (FindRange(LastId));
    return LastId;
}

MarkRange* MarkSet::AddRangeWithId(const MarkRange& range)
{
    const size_t i = LowerBound(range.Id);
    if (i < Ranges.GetSize() && Ranges[i].Id == range.Id) return nullptr;
    if (!Ranges.InsertAt(i, range)) return nullptr;
    Changed();
    return &Ranges[i];
}

MarkRange* MarkSet::AddRange(MarkRange& range)
{
    range.Id = FreshId();
    return AddRangeWithId(range);
}

void MarkSet::AddOrExtendRange(const MarkRange& r)
{
    const uint64_t s = r.Start, e = r.Start + r.Length;
    bool merged = false;
    for (size_t i = 0; i < Ranges.GetSize(); ++i) {
        MarkRange& m = Ranges[i];
        const uint64_t u = m.Start, v = m.End();
        if (u <= s && s <= v && v < e) {
            m.Length = e - u;
        } else if (s < u && u < e) {
            m.Start = s;
            m.Length = (v > e ? v : e) - s;
        } else {
            continue;
        }
        m.AdjStart = m.Start;
        m.AdjLength = m.Length;
        merged = true;
    }
    if (merged) {
        Changed();
        return;
    }
    MarkRange copy = r;
    AddRange(copy);
}

void MarkSet::RemoveText(uint64_t s, uint64_t n)
{
    if (n == 0) return;
    const uint64_t e = s + n;
    ArrayData<MarkRange> aside(nullptr, 74);
    for (size_t i = 0; i < Ranges.GetSize();) {
        MarkRange& m = Ranges[i];
        const uint64_t u = m.Start, v = m.End();
        if (u < s && s < v) {
            if (e < v) {
                MarkRange tail = m;
                tail.Start = e;
                tail.Length = v - e;
                tail.AdjStart = tail.Start;
                tail.AdjLength = tail.Length;
                aside.PushBack(tail);
            }
            m.Length = s - u;
        } else if (u >= s && u < e) {
            if (e < v) {
                m.Start = e;
                m.Length = v - e;
            } else {
                Ranges.RemoveAt(i);
                Changed();
                continue;
            }
        } else {
            ++i;
            continue;
        }
        m.AdjStart = m.Start;
        m.AdjLength = m.Length;
        Changed();
        ++i;
    }
    for (size_t i = 0; i < aside.GetSize(); ++i) AddRange(aside[i]);
}

bool MarkSet::RangeIntersects(uint64_t a, uint64_t b) const
{
    for (size_t i = 0; i < Ranges.GetSize(); ++i) {
        const MarkRange& m = Ranges[i];
        if ((m.Start <= a && a < m.End()) || (a < m.Start && m.Start < b)) return true;
    }
    return false;
}

bool MarkSet::HasUnderline()
{
    if (UnderlineCache == 0) {
        UnderlineCache = 255;
        for (size_t i = 0; i < Ranges.GetSize(); ++i)
            if (Ranges[i].Style.Flags & MarkUnderlineStyle) UnderlineCache = 1;
    }
    return UnderlineCache == 1;
}

void MarkSet::SetBackgroundColorAll(uint32_t color)
{
    for (size_t i = 0; i < Ranges.GetSize(); ++i) Ranges[i].Style.BackgroundColor = color;
    Changed();
}

void MarkSet::ResetAdjustments()
{
    for (size_t i = 0; i < Ranges.GetSize(); ++i) {
        Ranges[i].AdjStart = Ranges[i].Start;
        Ranges[i].AdjLength = Ranges[i].Length;
    }
    EditWords[0] = EditWords[1] = 0;
    Changed();
}

// --- MarkCursor ---

void MarkCursor::Start(const MarkSet* set, uint64_t position, uint64_t end)
{
    pSet = set;
    Position = position;
    End = end;
    Recompute();
}

void MarkCursor::Advance(uint64_t n)
{
    if (Position >= End || n == 0) return;
    Position += n;
    Recompute();
}

void MarkCursor::Recompute()
{
    State = MarkRange();
    State.AdjStart = Position;
    if (Position >= End) return;
    State.AdjLength = 1;
    if (!pSet) return;
    for (size_t i = 0; i < pSet->GetRangeCount(); ++i) {
        const MarkRange& m = pSet->GetRange(i);
        if (m.AdjCovers(Position)) State.Style.MergeFrom(m.Style);
    }
}

// --- MarkSpanCursor ---

MarkSpanCursor::MarkSpanCursor(const MarkSet* set, uint64_t position, uint32_t mask)
    : pSet(set), Position(position), Mask(mask)
{
    Step();
}

void MarkSpanCursor::Next()
{
    if (!IsAtEnd()) Step();
}

bool MarkSpanCursor::IsAtEnd() const { return !pSet || pSet->GetRangeCount() == 0 || State.AdjLength == 0; }

void MarkSpanCursor::Step()
{
    for (;;) {
        MarkRange span;
        span.AdjStart = Position;
        bool held = false;
        uint64_t m = Largest;
        const uint64_t p = Position;
        for (size_t i = 0; pSet && i < pSet->GetRangeCount(); ++i) {
            const MarkRange& r = pSet->GetRange(i);
            if ((r.Style.Flags & Mask) == 0) continue;
            if (r.AdjCovers(p)) {
                if (!held) {
                    span = r;
                    span.AdjStart = p;
                    span.AdjLength = (r.AdjEnd() < m ? r.AdjEnd() : m) - p;
                    held = true;
                } else if ((r.Style.Flags & Mask) != Mask) {
                    span.Style.MergeFrom(r.Style);
                    if (r.AdjEnd() < span.AdjEnd()) span.AdjLength = r.AdjEnd() - p;
                    m = span.AdjEnd();
                }
            } else if (r.AdjStart > p) {
                if (r.AdjStart < m) m = r.AdjStart;
                if (held && span.AdjEnd() > m) span.AdjLength = m - p;
            }
        }
        State = held ? span : MarkRange();
        Position = m;
        if ((held && span.Length != 0) || m == Largest) return;
    }
}

} // namespace Vantorium::Render::Text
