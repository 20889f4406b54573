#include "ui/render/text/StyledText.h"

#include "ui/kernel/StringBuffer.h"
#include "ui/render/text/HtmlWriter.h"
#include "ui/render/text/WideText.h"

#include <cstring>
#include <new>

namespace Vantorium::Render::Text {

namespace {

bool IsBreak(char16_t c) { return c == 13 || c == 10; }


// A format to apply as it is: interned in the allocator, with one count for the holder.
class Interned {
public:
    Interned(Allocator* a, const TextFormat* f) : pFormat(f ? a->InternTextFormat(*f) : nullptr) {}
    ~Interned()
    {
        if (pFormat) pFormat->Release();
    }
    Interned(const Interned&) = delete;
    Interned& operator=(const Interned&) = delete;
    TextFormat* Get() const { return pFormat; }

private:
    TextFormat* pFormat;
};

} // namespace

StyledText::StyledText(Allocator* allocator) : pAllocator(allocator), Paragraphs(nullptr, 74)
{
    Allocator* a = GetAllocator();
    pDefaultParagraphFormat = a->InternParagraphFormat(ParagraphFormat());
    pDefaultTextFormat = a->InternTextFormat(a->GetDefaultTextFormat());
}

StyledText::~StyledText()
{
    Clear();
    if (pDefaultParagraphFormat) pDefaultParagraphFormat->Release();
    if (pDefaultTextFormat) pDefaultTextFormat->Release();
}

void StyledText::NotifyInsertText(uint64_t, uint64_t, const char*) {}
void StyledText::NotifyInsertWideText(uint64_t, uint64_t, const char16_t*) {}
void StyledText::NotifyRemoveText(uint64_t, uint64_t) {}
void StyledText::NotifyReserved1() {}
void StyledText::NotifyParagraphRemoved(Paragraph*) {}
void StyledText::NotifyReserved2() {}

Allocator* StyledText::GetAllocator()
{
    if (!pAllocator) pAllocator = Ptr<Allocator>::Adopt(new (AutoHeap(this)) Allocator(nullptr, 0));
    return pAllocator.Get();
}

void StyledText::Clear()
{
    for (size_t i = 0; i < Paragraphs.GetSize(); ++i) Paragraphs[i]->Destroy();
    Paragraphs.Clear();
    Flags &= uint8_t(~HasLinks);
}

uint64_t StyledText::GetLength() const
{
    const Paragraph* last = GetLastParagraph();
    return last ? last->StartIndex + last->GetLength() : 0;
}

Paragraph* StyledText::GetLastParagraph() const
{
    return Paragraphs.GetSize() ? Paragraphs[Paragraphs.GetSize() - 1] : nullptr;
}

void StyledText::GetText(String* out) const
{
    StringBuffer buffer(out->GetHeap());
    for (size_t i = 0; i < Paragraphs.GetSize(); ++i)
        WideText::Append(buffer, Paragraphs[i]->Text, Paragraphs[i]->GetLength());
    out->AssignString(buffer.ToCStr(), buffer.GetSize());
}

void StyledText::GetText(ArrayData<char16_t>* out, uint64_t start, int64_t end) const
{
    const uint64_t length = GetLength();
    uint64_t e = end < 0 ? length : uint64_t(end);
    if (e > length) e = length;
    if (start > e) start = e;
    if (!out->Resize(size_t(e - start) + 1)) return;
    size_t w = 0;
    for (size_t i = 0; i < Paragraphs.GetSize(); ++i) {
        const Paragraph* p = Paragraphs[i];
        const uint64_t ps = p->StartIndex, pe = ps + p->GetLength();
        if (pe <= start || ps >= e) continue;
        const uint64_t s = ps > start ? ps : start;
        const uint64_t t = pe < e ? pe : e;
        std::memcpy(out->GetData() + w, p->Text + (s - ps), size_t(t - s) * sizeof(char16_t));
        w += size_t(t - s);
    }
    (*out)[w] = 0;
}

uint64_t StyledText::SetText(const char* utf8, intptr_t length)
{
    Clear();
    return AppendText(utf8, length, ModeEveryBreak, pDefaultTextFormat, pDefaultParagraphFormat);
}

uint64_t StyledText::SetText(const char16_t* text, intptr_t length)
{
    Clear();
    return AppendText(text, length, ModeEveryBreak, pDefaultTextFormat, pDefaultParagraphFormat);
}

uint64_t StyledText::AppendText(const char* utf8, intptr_t length, int mode, const TextFormat* format,
                                const ParagraphFormat* paragraphFormat)
{
    if (!utf8) return 0;
    const size_t size = length < 0 ? std::strlen(utf8) : size_t(length);
    const Paragraph* last = GetLastParagraph();
    NotifyInsertText(last ? last->StartIndex : 0, size, utf8);
    ArrayData<char16_t> units(nullptr, 74);
    if (size > (size_t(1) << 36) || !units.Resize(size * 2 + 1)) return 0;
    const size_t n = WideText::Decode(units.GetData(), utf8, size);
    return AppendUnits(units.GetData(), n, mode, format, paragraphFormat, false);
}

uint64_t StyledText::AppendText(const char16_t* text, intptr_t length, int mode, const TextFormat* format,
                                const ParagraphFormat* paragraphFormat)
{
    if (!text) return 0;
    const uint64_t n = length < 0 ? WideText::Length(text) : uint64_t(length);
    const Paragraph* last = GetLastParagraph();
    NotifyInsertWideText(last ? last->StartIndex : 0, n, text);
    return AppendUnits(text, n, mode, format, paragraphFormat, true);
}

uint64_t StyledText::AppendUnits(const char16_t* t, uint64_t n, int mode, const TextFormat* f,
                                 const ParagraphFormat* pf, bool wide)
{
    Allocator* a = GetAllocator();
    if (!f) f = pDefaultTextFormat;
    if (!pf) pf = pDefaultParagraphFormat;
    const char16_t sep = Separator();
    Paragraph* cur = GetLastParagraph();
    if (cur) {
        cur->RemoveTerminator();
        if (wide && cur->Length == 0) cur->SetParagraphFormat(a, *pf);
    } else {
        cur = AppendNewParagraph(pf);
        if (!cur) return 0;
    }
    uint64_t stored = 0;
    bool lineBroke = false, prevCr = false;
    uint64_t i = 0;
    while (i < n && t[i] != 0) {
        if (mode == ModeCrLf && prevCr && t[i] == 10) {
            prevCr = false;
            ++i;
            continue;
        }
        if (lineBroke) {
            Paragraph* next = AppendNewParagraph(pf);
            if (!next) break;
            cur = next;
            lineBroke = false;
        }
        uint64_t j = i;
        while (j < n && t[j] != 0 && !IsBreak(t[j])) ++j;
        const bool brk = j < n && IsBreak(t[j]);
        const uint64_t count = j - i + (brk ? 1 : 0);
        const uint64_t at = cur->Length;
        char16_t* gap = cur->InsertGap(at, count);
        if (!gap) break;
        cur->Runs.Expand(at, count);
        cur->Touch();
        std::memcpy(gap, t + i, size_t(j - i) * sizeof(char16_t));
        if (brk) gap[j - i] = sep;
        cur->SetTextFormat(a, *f, at, -1);
        stored += count;
        prevCr = brk && t[j] == 13;
        lineBroke = brk;
        i = j + (brk ? 1 : 0);
    }
    if (lineBroke) AppendNewParagraph(pf);
    if (Paragraph* last = GetLastParagraph()) last->AppendTerminator(a, f);
    if (f->HasUrl()) Flags |= HasLinks;
    return stored;
}

intptr_t StyledText::GetParagraphAt(uint64_t pos, uint64_t* offset) const
{
    size_t lo = 0, hi = Paragraphs.GetSize();
    while (lo < hi) {
        const size_t mid = (lo + hi) / 2;
        const Paragraph* p = Paragraphs[mid];
        if (p->StartIndex + p->Length <= pos) lo = mid + 1;
        else hi = mid;
    }
    if (lo >= Paragraphs.GetSize()) return -1;
    const Paragraph* p = Paragraphs[lo];
    if (pos < p->StartIndex) return -1;
    if (offset) *offset = pos - p->StartIndex;
    return intptr_t(lo);
}

Paragraph* StyledText::AppendNewParagraph(const ParagraphFormat* format)
{
    return InsertNewParagraph(Paragraphs.GetSize(), format);
}

Paragraph* StyledText::InsertNewParagraph(size_t index, const ParagraphFormat* format)
{
    Allocator* a = GetAllocator();
    Paragraph* p = a->CreateParagraph();
    if (!p) return nullptr;
    if (index > Paragraphs.GetSize()) index = Paragraphs.GetSize();
    if (!Paragraphs.InsertAt(index, p)) {
        p->Destroy();
        return nullptr;
    }
    p->SetParagraphFormat(a, format ? *format : *pDefaultParagraphFormat);
    if (index > 0) {
        const Paragraph* prev = Paragraphs[index - 1];
        p->StartIndex = prev->StartIndex + prev->GetLength();
    }
    return p;
}

void StyledText::AppendParagraphCopy(const Paragraph& paragraph)
{
    InsertParagraphCopy(Paragraphs.GetSize(), paragraph);
}

void StyledText::InsertParagraphCopy(size_t index, const Paragraph& paragraph)
{
    Paragraph* p = Paragraph::CreateCopy(paragraph, GetAllocator());
    if (!p) return;
    if (index > Paragraphs.GetSize()) index = Paragraphs.GetSize();
    if (!Paragraphs.InsertAt(index, p)) p->Destroy();
}

Paragraph* StyledText::EnsureTerminator()
{
    Paragraph* last = GetLastParagraph();
    if (!last) last = AppendNewParagraph(nullptr);
    if (!last) return nullptr;
    if (last->Length == 0 || !IsBreak(last->Text[last->Length - 1])) last->AppendTerminator(GetAllocator(), pDefaultTextFormat);
    return last;
}

void StyledText::UpdateStartIndexes(size_t from)
{
    for (size_t i = from; i < Paragraphs.GetSize(); ++i) {
        if (i == 0) {
            Paragraphs[0]->StartIndex = 0;
            continue;
        }
        const Paragraph* prev = Paragraphs[i - 1];
        Paragraphs[i]->StartIndex = prev->StartIndex + prev->GetLength();
    }
}

void StyledText::DeleteParagraph(size_t index, bool notify)
{
    Paragraph* p = Paragraphs[index];
    if (notify) NotifyParagraphRemoved(p);
    Paragraphs.RemoveAt(index);
    p->Destroy();
}

uint64_t StyledText::InsertString(const char16_t* t, uint64_t pos, intptr_t length, int mode, const TextFormat* f,
                                  const ParagraphFormat* pf)
{
    if (!t || length == 0) return 0;
    Allocator* a = GetAllocator();
    if (!f) f = pDefaultTextFormat;
    if (!pf) pf = pDefaultParagraphFormat;
    const uint64_t total = GetLength();
    if (pos > total) pos = total;
    const uint64_t n = length < 0 ? WideText::Length(t) : uint64_t(length);
    NotifyInsertWideText(pos, n, t);

    uint64_t offset = 0;
    intptr_t index = GetParagraphAt(pos, &offset);
    if (index < 0) {
        if (!Paragraphs.GetSize() && !AppendNewParagraph(pf)) return 0;
        index = intptr_t(Paragraphs.GetSize() - 1);
        offset = Paragraphs[size_t(index)]->GetLength();
    }
    const size_t first = size_t(index);
    const Interned format(a, f);
    const char16_t sep = Separator();
    uint64_t stored = 0;
    bool prevCr = false;
    uint64_t i = 0;
    while (i < n) {
        if (mode == ModeSingleLine) {
            while (i < n && IsBreak(t[i])) ++i;
            if (i == n) break;
        }
        Paragraph* cur = Paragraphs[size_t(index)];
        if (cur->GetLength() == 0) cur->SetParagraphFormat(a, *pf);
        if (mode == ModeCrLf && prevCr && t[i] == 10) {
            if (++i == n) break;
        }
        prevCr = false;
        uint64_t j = i;
        while (j < n && t[j] != 0 && !IsBreak(t[j])) ++j;
        if (j < n && t[j] == 0) {
            cur->InsertText(a, t + i, offset, intptr_t(j - i), format.Get());
            stored += j - i;
            break;
        }
        if (j == n || mode == ModeSingleLine) {
            cur->InsertText(a, t + i, offset, intptr_t(j - i), format.Get());
            stored += j - i;
            offset += j - i;
            i = j;
            continue;
        }
        // A break splits the paragraph: the tail moves to a new paragraph after it.
        Paragraph* next = InsertNewParagraph(size_t(index) + 1, pf);
        if (!next) break;
        next->SetFormatPointer(cur->Format);
        next->CopyFrom(a, *cur, offset, 0, cur->Length - offset);
        cur->InsertText(a, t + i, offset, intptr_t(j - i), format.Get());
        cur->InsertText(a, &sep, offset + (j - i), 1, format.Get());
        cur->Remove(offset + (j - i) + 1, -1);
        stored += j - i + 1;
        prevCr = t[j] == 13;
        i = j + 1;
        ++index;
        offset = 0;
    }
    UpdateStartIndexes(first);
    EnsureTerminator();
    if (f->HasUrl()) Flags |= HasLinks;
    return stored;
}

uint64_t StyledText::InsertStyledText(const StyledText& s, uint64_t pos, int64_t length)
{
    uint64_t r = s.GetLength();
    if (length >= 0 && uint64_t(length) < r) r = uint64_t(length);
    if (r == 0 || !s.Paragraphs.GetSize() || &s == this) return 0;
    NotifyInsertText(pos, r, "");
    Allocator* a = GetAllocator();
    uint64_t o = 0;
    intptr_t index = GetParagraphAt(pos, &o);
    if (index < 0) {
        if (!Paragraphs.GetSize() && !AppendNewParagraph(nullptr)) return 0;
        index = intptr_t(Paragraphs.GetSize() - 1);
        o = Paragraphs[size_t(index)]->GetLength();
    }
    Paragraph* d = Paragraphs[size_t(index)];
    const Paragraph& s0 = *s.Paragraphs[0];
    const uint64_t firstCount = r < s0.GetLength() ? r : s0.GetLength();
    if (s.Paragraphs.GetSize() == 1) {
        d->CopyFrom(a, s0, 0, o, firstCount);
        if (o == 0 && s0.Format) d->SetParagraphFormat(a, *s0.Format);
    } else {
        Paragraph* tail = InsertNewParagraph(size_t(index) + 1, nullptr);
        if (!tail) return 0;
        tail->SetFormatPointer(d->Format);
        tail->CopyFrom(a, *d, o, 0, d->Length - o);
        d->CopyFrom(a, s0, 0, o, firstCount);
        if (o == 0 && s0.Format) d->SetParagraphFormat(a, *s0.Format);
        d->Remove(o + firstCount, -1);
        uint64_t remaining = r - firstCount;
        size_t at = size_t(index) + 1;
        for (size_t k = 1; remaining > 0 && k < s.Paragraphs.GetSize(); ++k) {
            const Paragraph& sp = *s.Paragraphs[k];
            const uint64_t len = sp.GetLength();
            const bool endsWithBreak = len > 0 && IsBreak(sp.Text[len - 1]);
            if (remaining > len || (remaining == len && endsWithBreak)) {
                InsertParagraphCopy(at++, sp);
                remaining -= len;
                continue;
            }
            tail->CopyFrom(a, sp, 0, 0, remaining);
            if (sp.Format) tail->SetParagraphFormat(a, *sp.Format);
            break;
        }
    }
    UpdateStartIndexes(size_t(index));
    EnsureTerminator();
    if (s.Flags & HasLinks) Flags |= HasLinks;
    return r;
}

void StyledText::Remove(uint64_t pos, int64_t length)
{
    const uint64_t n = length < 0 ? GetLength() : uint64_t(length);
    NotifyRemoveText(pos, n);
    uint64_t o = 0;
    const intptr_t index = GetParagraphAt(pos, &o);
    if (index >= 0 && n > 0) {
        Paragraph* p = Paragraphs[size_t(index)];
        const uint64_t room = p->Length - o;
        const uint64_t k = n < room ? n : room;
        p->Remove(o, int64_t(o + k));
        uint64_t r = n - k;
        const bool reachedEnd = k == room;
        const size_t next = size_t(index) + 1;
        while (next < Paragraphs.GetSize() && r >= Paragraphs[next]->Length) {
            r -= Paragraphs[next]->Length;
            DeleteParagraph(next, true);
        }
        if (reachedEnd && next < Paragraphs.GetSize()) {
            Paragraph* q = Paragraphs[next];
            p->CopyFrom(GetAllocator(), *q, r, p->Length, q->Length - r);
            DeleteParagraph(next, true);
        }
        UpdateStartIndexes(size_t(index));
    }
    EnsureTerminator();
}

void StyledText::CopyStyledText(StyledText* d, uint64_t start, int64_t end) const
{
    uint64_t e = end < 0 ? GetLength() : uint64_t(end);
    if (e < start) e = start;
    d->Clear();
    d->NotifyInsertText(start, e - start, "");
    Allocator* a = d->GetAllocator();
    uint64_t remaining = e - start;
    uint64_t o = 0;
    intptr_t index = GetParagraphAt(start, &o);
    if (index >= 0 && remaining > 0) {
        size_t i = size_t(index);
        if (o > 0) {
            const Paragraph& p = *Paragraphs[i];
            const uint64_t avail = p.GetLength() > o ? p.GetLength() - o : 0;
            const uint64_t c = remaining < avail ? remaining : avail;
            if (Paragraph* np = d->AppendNewParagraph(p.Format)) np->CopyFrom(a, p, o, 0, c);
            remaining -= c;
            ++i;
        }
        for (; remaining > 0 && i < Paragraphs.GetSize(); ++i) {
            const Paragraph& p = *Paragraphs[i];
            const uint64_t len = p.GetLength();
            if (len <= remaining) {
                d->AppendParagraphCopy(p);
                remaining -= len;
                continue;
            }
            if (Paragraph* np = d->AppendNewParagraph(p.Format)) np->CopyFrom(a, p, 0, 0, remaining);
            break;
        }
        d->UpdateStartIndexes(0);
    }
    if (Paragraph* last = d->GetLastParagraph())
        if (last->Length && IsBreak(last->Text[last->Length - 1])) d->AppendNewParagraph(last->Format);
    // A whole copy of the last paragraph brings its terminator along.
    d->EnsureTerminator();
    if (Flags & HasLinks) d->Flags |= HasLinks;
}

StyledText* StyledText::CopyStyledText(uint64_t start, int64_t end) const
{
    Allocator* a = pAllocator.Get();
    auto* d = new (a->GetHeap()) StyledText(a);
    if (!d) return nullptr;
    d->Flags = uint8_t(Flags & CrNewLine);
    CopyStyledText(d, start, end);
    return d;
}

void StyledText::SetTextFormat(const TextFormat& f, uint64_t start, int64_t end)
{
    uint64_t e = end < 0 ? GetLength() : uint64_t(end);
    uint64_t o = 0;
    const intptr_t index = GetParagraphAt(start, &o);
    if (index < 0) return;
    Allocator* a = GetAllocator();
    for (size_t i = size_t(index); i < Paragraphs.GetSize(); ++i) {
        Paragraph* p = Paragraphs[i];
        if (p->StartIndex >= e && i != size_t(index)) break;
        const uint64_t from = i == size_t(index) ? o : 0;
        const uint64_t textEnd = p->GetLength();
        uint64_t to = e - p->StartIndex;
        // A part that reaches the end of the text also covers the terminator.
        if (to >= textEnd) to = p->Length;
        if (from < to) p->SetTextFormat(a, f, from, int64_t(to));
    }
    if (f.HasUrl()) Flags |= HasLinks;
}

void StyledText::SetParagraphFormat(const ParagraphFormat& pf, uint64_t start, int64_t end)
{
    uint64_t o = 0;
    const intptr_t index = GetParagraphAt(start, &o);
    if (index < 0) return;
    Allocator* a = GetAllocator();
    const uint64_t e = end < 0 ? GetLength() : uint64_t(end);
    uint64_t b = e > start ? e - start : 0;
    for (size_t i = size_t(index); i < Paragraphs.GetSize(); ++i) {
        Paragraph* p = Paragraphs[i];
        if (o == 0) p->SetParagraphFormat(a, pf);
        if (b == 0) break;
        const uint64_t d = p->GetLength();
        b = b > d - (o < d ? o : d) ? b - (d - (o < d ? o : d)) : 0;
        o = 0;
    }
}

void StyledText::GetTextAndParagraphFormat(TextFormat* text, ParagraphFormat* paragraph, uint64_t start,
                                           uint64_t end) const
{
    if (text) *text = TextFormat();
    if (paragraph) *paragraph = ParagraphFormat();
    // A range past the text ends with it: the empty paragraph after a final break holds no
    // character whose format could differ.
    const uint64_t length = GetLength();
    if (end > length) end = length;
    if (end <= start) return;
    uint64_t o = 0;
    const intptr_t index = GetParagraphAt(start, &o);
    if (index < 0) return;
    uint64_t rest = end - start;
    bool firstText = true, firstPara = true;
    for (size_t i = size_t(index); i < Paragraphs.GetSize() && rest > 0; ++i) {
        const Paragraph* p = Paragraphs[i];
        const uint64_t from = i == size_t(index) ? o : 0;
        const uint64_t avail = p->GetLength() > from ? p->GetLength() - from : 0;
        const uint64_t part = rest < avail ? rest : avail;
        if (text) {
            TextFormat common;
            p->GetCommonTextFormat(&common, from, from + part);
            *text = firstText ? common : text->CommonWith(common);
            firstText = false;
        }
        if (paragraph && from == 0 && p->Format) {
            *paragraph = firstPara ? *p->Format : paragraph->CommonWith(*p->Format);
            firstPara = false;
        }
        if (part == 0) break;
        rest -= part;
    }
}

bool StyledText::GetTextAndParagraphFormatAt(const TextFormat** text, const ParagraphFormat** paragraph,
                                             uint64_t pos) const
{
    uint64_t o = 0;
    const intptr_t index = GetParagraphAt(pos, &o);
    if (index < 0) {
        if (text) *text = pDefaultTextFormat;
        if (paragraph) *paragraph = pDefaultParagraphFormat;
        return false;
    }
    const Paragraph* p = Paragraphs[size_t(index)];
    // The terminator's run counts: it holds the look that text added at the end takes.
    const TextFormat* f = p->GetTextFormatAt(o);
    if (text) *text = f ? f : pDefaultTextFormat;
    if (paragraph) *paragraph = p->Format ? p->Format : pDefaultParagraphFormat;
    return true;
}

void StyledText::SetDefaultTextFormat(const TextFormat& format)
{
    TextFormat* interned;
    if (format.IsSet(ImageDescSet) && format.pImageDesc) {
        // The default never carries an image, but keeps ImageDescSet so it is never shared.
        TextFormat copy(format, nullptr);
        copy.SetImageDesc(nullptr);
        interned = GetAllocator()->InternTextFormat(copy);
    } else {
        interned = GetAllocator()->InternTextFormat(format);
    }
    if (!interned) return;
    if (pDefaultTextFormat) pDefaultTextFormat->Release();
    pDefaultTextFormat = interned;
}

void StyledText::SetDefaultTextFormat(TextFormat* format)
{
    if (!format) return;
    if (format->IsSet(ImageDescSet) && format->pImageDesc) {
        SetDefaultTextFormat(*static_cast<const TextFormat*>(format));
        return;
    }
    format->AddRef();
    if (pDefaultTextFormat) pDefaultTextFormat->Release();
    pDefaultTextFormat = format;
}

void StyledText::SetDefaultParagraphFormat(const ParagraphFormat& format)
{
    ParagraphFormat* interned = GetAllocator()->InternParagraphFormat(format);
    if (!interned) return;
    if (pDefaultParagraphFormat) pDefaultParagraphFormat->Release();
    pDefaultParagraphFormat = interned;
}

void StyledText::SetDefaultParagraphFormat(ParagraphFormat* format)
{
    if (!format) return;
    format->AddRef();
    if (pDefaultParagraphFormat) pDefaultParagraphFormat->Release();
    pDefaultParagraphFormat = format;
}

String StyledText::GetHtml() const
{
    StringBuffer buffer(GlobalHeap);
    HtmlWriter::Write(*this, buffer);
    return String(buffer);
}

} // namespace Vantorium::Render::Text
