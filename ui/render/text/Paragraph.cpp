#include "ui/render/text/Paragraph.h"

#include "ui/kernel/MemoryHeap.h"
#include "ui/render/text/Allocator.h"
#include "ui/render/text/WideText.h"

#include <cstring>
#include <new>

namespace Vantorium::Render::Text {

namespace {

// Far beyond any text a field holds; keeps every size computation below in range.
constexpr uint64_t MaxParagraphLength = uint64_t(1) << 36;


} // namespace

// --- format runs ---

void FormatRunArray::Clear()
{
    for (size_t i = 0; i < Runs.GetSize(); ++i) Runs[i].Format->Release();
    Runs.Clear();
}

size_t FormatRunArray::FirstAfter(uint64_t pos) const
{
    size_t lo = 0, hi = Runs.GetSize();
    while (lo < hi) {
        const size_t mid = (lo + hi) / 2;
        if (Runs[mid].Start > pos) hi = mid;
        else lo = mid + 1;
    }
    return lo;
}

intptr_t FormatRunArray::FindCovering(uint64_t pos) const
{
    const size_t after = FirstAfter(pos);
    if (after == 0) return -1;
    return pos < Runs[after - 1].End() ? intptr_t(after - 1) : -1;
}

void FormatRunArray::Erase(size_t index, size_t count)
{
    for (size_t i = index; i < index + count && i < Runs.GetSize(); ++i) Runs[i].Format->Release();
    Runs.RemoveMultipleAt(index, count);
}

bool FormatRunArray::Insert(size_t index, const FormatRun& run)
{
    if (!Runs.InsertAt(index, run)) return false;
    run.Format->AddRef();
    return true;
}

void FormatRunArray::Expand(uint64_t pos, uint64_t n)
{
    const size_t after = FirstAfter(pos);
    if (after > 0) {
        FormatRun& r = Runs[after - 1];
        if (pos <= r.End()) r.Length += n;
    }
    for (size_t i = after; i < Runs.GetSize(); ++i) Runs[i].Start += n;
}

void FormatRunArray::RemoveRange(uint64_t pos, uint64_t n)
{
    if (n == 0) return;
    const uint64_t end = pos + n;
    size_t i = FirstAfter(pos);
    if (i > 0 && Runs[i - 1].End() > pos) --i;
    const size_t first = i;
    while (i < Runs.GetSize()) {
        FormatRun& r = Runs[i];
        const uint64_t rEnd = r.End();
        if (r.Start < pos) {
            r.Length = rEnd > end ? r.Length - n : pos - r.Start;
        } else if (r.Start < end) {
            r.Length = rEnd > end ? rEnd - end : 0;
            r.Start = pos;
        } else {
            r.Start -= n;
        }
        if (r.Length == 0) {
            Erase(i, 1);
            continue;
        }
        ++i;
    }
    // The runs on both sides of the removed range may now touch.
    if (first < Runs.GetSize()) JoinAround(first);
}

void FormatRunArray::JoinAround(size_t index)
{
    if (index + 1 < Runs.GetSize() && Runs[index].End() == Runs[index + 1].Start &&
        Runs[index].Format == Runs[index + 1].Format) {
        Runs[index].Length += Runs[index + 1].Length;
        Erase(index + 1, 1);
    }
    if (index > 0 && index < Runs.GetSize() && Runs[index - 1].End() == Runs[index].Start &&
        Runs[index - 1].Format == Runs[index].Format) {
        Runs[index - 1].Length += Runs[index].Length;
        Erase(index, 1);
    }
}

void FormatRunArray::SetRange(uint64_t start, uint64_t n, TextFormat* format)
{
    if (n == 0 || !format) return;
    const uint64_t end = start + n;
    size_t i = FirstAfter(start);
    if (i > 0 && Runs[i - 1].End() > start) --i;
    if (i < Runs.GetSize() && Runs[i].Start < start) {
        FormatRun& r = Runs[i];
        if (r.End() > end) {
            // The range lies inside one run: split it around the new run.
            const FormatRun right{end, r.End() - end, r.Format};
            r.Length = start - r.Start;
            if (!Insert(i + 1, right)) return;
        } else {
            r.Length = start - r.Start;
        }
        ++i;
    }
    size_t inside = 0;
    while (i + inside < Runs.GetSize() && Runs[i + inside].End() <= end) ++inside;
    Erase(i, inside);
    if (i < Runs.GetSize() && Runs[i].Start < end) {
        FormatRun& r = Runs[i];
        r.Length = r.End() - end;
        r.Start = end;
        if (r.Length == 0) Erase(i, 1);
    }
    if (!Insert(i, FormatRun{start, n, format})) return;
    JoinAround(i);
}

// --- paragraph ---

Paragraph::~Paragraph()
{
    if (Text) GlobalHeap->Free(Text);
    if (Format) Format->Release();
}

void Paragraph::Destroy()
{
    this->~Paragraph();
    GlobalHeap->Free(this);
}

Paragraph* Paragraph::CreateCopy(const Paragraph& s, Allocator* allocator)
{
    Paragraph* p = allocator->CreateParagraph();
    if (!p) return nullptr;
    if (s.Length && !p->InsertGap(0, s.Length)) {
        p->Destroy();
        return nullptr;
    }
    if (s.Length) std::memcpy(p->Text, s.Text, s.Length * sizeof(char16_t));
    for (size_t i = 0; i < s.Runs.GetSize(); ++i) {
        TextFormat* f = allocator->InternTextFormat(*s.Runs[i].Format);
        if (!f) continue;
        p->Runs.SetRange(s.Runs[i].Start, s.Runs[i].Length, f);
        f->Release();
    }
    if (s.Format) p->Format = allocator->InternParagraphFormat(*s.Format);
    p->StartIndex = s.StartIndex;
    p->ModCount = 0;
    return p;
}

char16_t* Paragraph::InsertGap(uint64_t pos, uint64_t n)
{
    if (pos > Length) pos = Length;
    if (n > MaxParagraphLength || Length + n > MaxParagraphLength) return nullptr;
    if (Length + n > Capacity) {
        // A quarter more than needed once the paragraph has text: text appended a run at a time (as
        // HTML input does) would otherwise copy the whole paragraph on every run.
        uint64_t capacity = Length + n;
        if (Capacity && Capacity + Capacity / 4 > capacity) capacity = Capacity + Capacity / 4;
        if (capacity > MaxParagraphLength) capacity = Length + n;
        const uint64_t bytes = capacity * sizeof(char16_t);
        const AllocLabel label(74);
        // The heap hears of the growth first, while it may still free memory.
        if (Text && !GlobalHeap->PrepareGrowth(Text, bytes)) return nullptr;
        void* block = Text ? GlobalHeap->Realloc(Text, bytes) : GlobalHeap->AllocInOwnerHeap(this, bytes, &label);
        if (!block) return nullptr;
        Text = static_cast<char16_t*>(block);
        Capacity = capacity;
    }
    std::memmove(Text + pos + n, Text + pos, (Length - pos) * sizeof(char16_t));
    Length += n;
    return Text + pos;
}

void Paragraph::InsertText(Allocator*, const char16_t* text, uint64_t pos, intptr_t n, TextFormat* format)
{
    if (!text) return;
    const uint64_t count = n < 0 ? WideText::Length(text) : uint64_t(n);
    if (count == 0) return;
    if (pos > Length) pos = Length;
    char16_t* gap = InsertGap(pos, count);
    if (!gap) return;
    Runs.Expand(pos, count);
    Touch();
    std::memcpy(gap, text, count * sizeof(char16_t));
    if (format) Runs.SetRange(pos, count, format);
    RestoreTerminatorCoverage();
    Touch();
}

void Paragraph::Remove(uint64_t start, int64_t end)
{
    uint64_t e = end < 0 ? Length : uint64_t(end);
    if (e > Length) e = Length;
    if (start >= e) return;
    std::memmove(Text + start, Text + e, (Length - e) * sizeof(char16_t));
    Length -= e - start;
    Runs.RemoveRange(start, e - start);
    RestoreTerminatorCoverage();
    Touch();
}

void Paragraph::RestoreTerminatorCoverage()
{
    if (!HasTerminator()) return;
    Runs.Expand(Length - 1, 1);
    Runs.RemoveRange(Length, 1);
}

void Paragraph::AppendTerminator(Allocator* allocator, const TextFormat* format)
{
    if (HasTerminator()) return;
    char16_t* gap = InsertGap(Length, 1);
    if (!gap) return;
    *gap = 0;
    Runs.Expand(Length - 1, 1);
    Touch();
    if (Runs.GetSize() == 0 && format && allocator) {
        TextFormat* f = allocator->InternTextFormat(*format);
        if (f) {
            Runs.SetRange(Length - 1, 1, f);
            f->Release();
        }
    }
}

void Paragraph::RemoveTerminator()
{
    if (!HasTerminator()) return;
    Runs.RemoveRange(Length - 1, 1);
    --Length;
}

void Paragraph::CopyFrom(Allocator* allocator, const Paragraph& source, uint64_t sourcePos, uint64_t destPos,
                         uint64_t n)
{
    if (sourcePos >= source.Length || &source == this) return;
    if (n > source.Length - sourcePos) n = source.Length - sourcePos;
    if (n == 0) return;
    if (destPos > Length) destPos = Length;
    char16_t* gap = InsertGap(destPos, n);
    if (!gap) return;
    Runs.Expand(destPos, n);
    std::memcpy(gap, source.Text + sourcePos, n * sizeof(char16_t));
    const uint64_t sourceEnd = sourcePos + n;
    for (size_t i = 0; i < source.Runs.GetSize(); ++i) {
        const FormatRun& r = source.Runs[i];
        const uint64_t s = r.Start > sourcePos ? r.Start : sourcePos;
        const uint64_t e = r.End() < sourceEnd ? r.End() : sourceEnd;
        if (s >= e) continue;
        TextFormat* f = allocator->InternTextFormat(*r.Format);
        if (!f) continue;
        Runs.SetRange(destPos + (s - sourcePos), e - s, f);
        f->Release();
    }
    RestoreTerminatorCoverage();
    Touch();
}

void Paragraph::SetTextFormat(Allocator* allocator, const TextFormat& format, uint64_t start, int64_t end)
{
    uint64_t e = end < 0 ? Length : uint64_t(end);
    if (e > Length) e = Length;
    if (start >= e) return;
    struct Part {
        uint64_t Start, Length;
        TextFormat* Format;
    };
    ArrayData<Part> parts(nullptr, 74);
    uint64_t pos = start;
    size_t i = Runs.FirstAfter(pos);
    if (i > 0 && Runs[i - 1].End() > pos) --i;
    while (pos < e) {
        if (i < Runs.GetSize() && Runs[i].Start <= pos) {
            const uint64_t partEnd = Runs[i].End() < e ? Runs[i].End() : e;
            const TextFormat merged = Runs[i].Format->MergedWith(format);
            parts.PushBack(Part{pos, partEnd - pos, allocator->InternTextFormat(merged)});
            pos = partEnd;
            ++i;
        } else {
            const uint64_t next = i < Runs.GetSize() ? Runs[i].Start : e;
            const uint64_t partEnd = next < e ? next : e;
            parts.PushBack(Part{pos, partEnd - pos, allocator->InternTextFormat(format)});
            pos = partEnd;
        }
    }
    for (size_t k = 0; k < parts.GetSize(); ++k) {
        if (!parts[k].Format) continue;
        Runs.SetRange(parts[k].Start, parts[k].Length, parts[k].Format);
        parts[k].Format->Release();
    }
    Touch();
}

void Paragraph::SetParagraphFormat(Allocator* allocator, const ParagraphFormat& format)
{
    ParagraphFormat* interned =
        Format ? allocator->InternParagraphFormat(Format->MergedWith(format)) : allocator->InternParagraphFormat(format);
    if (!interned) return;
    if (Format) Format->Release();
    Format = interned;
    Touch();
}

void Paragraph::SetFormatPointer(ParagraphFormat* format)
{
    if (format) format->AddRef();
    if (Format) Format->Release();
    Format = format;
    Touch();
}

TextFormat* Paragraph::GetTextFormatAt(uint64_t pos) const
{
    if (pos >= Length) return nullptr;
    const intptr_t i = Runs.FindCovering(pos);
    return i < 0 ? nullptr : Runs[size_t(i)].Format;
}

void Paragraph::GetCommonTextFormat(TextFormat* out, uint64_t start, uint64_t end) const
{
    bool met = false;
    for (size_t i = 0; i < Runs.GetSize(); ++i) {
        const FormatRun& r = Runs[i];
        if (r.End() <= start || r.Start >= end) continue;
        if (!met) *out = *r.Format;
        else *out = out->CommonWith(*r.Format);
        met = true;
    }
    if (!met) *out = TextFormat();
}

// --- run iterator ---

ParagraphRunIterator::ParagraphRunIterator(const Paragraph& p, uint64_t start) : P(p), Pos(0), Run(0)
{
    const size_t after = p.Runs.FirstAfter(start);
    if (after > 0) {
        const FormatRun& r = p.Runs[after - 1];
        Pos = start < r.End() ? r.Start : r.End();
        Run = start < r.End() ? after - 1 : after;
    }
}

uint64_t ParagraphRunIterator::GetLength() const
{
    if (InRun()) return P.Runs[Run].End() - Pos;
    const uint64_t next = Run < P.Runs.GetSize() ? P.Runs[Run].Start : P.Length;
    return (next < P.Length ? next : P.Length) - Pos;
}

TextFormat* ParagraphRunIterator::GetFormat() const { return InRun() ? P.Runs[Run].Format : nullptr; }

void ParagraphRunIterator::Next()
{
    const bool inRun = InRun();
    Pos += GetLength();
    if (inRun) ++Run;
}

} // namespace Vantorium::Render::Text
