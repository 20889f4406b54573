#include "ui/player/RestrictSet.h"

#include "ui/kernel/UTF8Util.h"

namespace Vantorium::Wqo {

namespace {

// The first range of those sorted by start whose end lies beyond ch.
size_t FirstEndingAfter(const ArrayData<RestrictSet::Range>& ranges, uint64_t ch)
{
    size_t lo = 0, hi = ranges.GetSize();
    while (lo < hi) {
        const size_t mid = lo + (hi - lo) / 2;
        if (ranges[mid].End() <= ch) lo = mid + 1;
        else hi = mid;
    }
    return lo;
}

} // namespace

bool RestrictSet::Contains(uint64_t ch) const
{
    const size_t i = FirstEndingAfter(Ranges, ch);
    return i < Ranges.GetSize() && Ranges[i].Start <= ch;
}

void RestrictSet::Add(uint64_t start, uint64_t end)
{
    if (end < start) return;
    uint64_t s = start, e = end + 1;
    // Ranges that touch or overlap [s, e) fold into it.
    size_t i = start ? FirstEndingAfter(Ranges, start - 1) : 0;
    size_t j = i;
    while (j < Ranges.GetSize() && Ranges[j].Start <= e) {
        if (Ranges[j].Start < s) s = Ranges[j].Start;
        if (Ranges[j].End() > e) e = Ranges[j].End();
        ++j;
    }
    Ranges.RemoveMultipleAt(i, j - i);
    Ranges.InsertAt(i, Range{s, e - s, nullptr});
}

void RestrictSet::Remove(uint64_t start, uint64_t end)
{
    if (end < start) return;
    const uint64_t e = end + 1;
    size_t i = FirstEndingAfter(Ranges, start);
    while (i < Ranges.GetSize() && Ranges[i].Start < e) {
        const Range r = Ranges[i];
        Ranges.RemoveAt(i);
        if (r.Start < start) Ranges.InsertAt(i++, Range{r.Start, start - r.Start, nullptr});
        if (r.End() > e) Ranges.InsertAt(i++, Range{e, r.End() - e, nullptr});
    }
}

void RestrictSet::SetRestrict(const String& text)
{
    Ranges.Clear();
    Text = text;
    const char* p = text.ToCStr();
    const char* const end = p + text.GetSize();
    bool exclude = false, removed = false;
    bool havePrevious = false;
    uint64_t previous = 0;
    const auto apply = [&](uint64_t a, uint64_t b) {
        if (!exclude) {
            Add(a, b);
            return;
        }
        if (!removed && Ranges.GetSize() == 0) Add(0, 0xFFFF);
        removed = true;
        Remove(a, b);
    };
    // The next character, with a backslash taking the one after it literally; false at the end.
    const auto next = [&](uint64_t* ch, bool* literal) {
        if (p >= end) return false;
        uint32_t c = UTF8Util::DecodeNextChar(&p, end);
        *literal = false;
        if (c == '\\') {
            if (p >= end) return false;
            c = UTF8Util::DecodeNextChar(&p, end);
            *literal = true;
        }
        *ch = c;
        return true;
    };
    uint64_t ch = 0;
    bool literal = false;
    while (next(&ch, &literal)) {
        if (!literal && ch == '^') {
            exclude = !exclude;
            havePrevious = false;
            continue;
        }
        if (!literal && ch == '-' && havePrevious && p < end) {
            uint64_t last = 0;
            if (!next(&last, &literal)) break;
            apply(previous, last);
            havePrevious = false;
            continue;
        }
        apply(ch, ch);
        previous = ch;
        havePrevious = true;
    }
}

} // namespace Vantorium::Wqo
