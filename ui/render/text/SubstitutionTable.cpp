#include "ui/render/text/SubstitutionTable.h"

#include "ui/render/text/ImageDesc.h"

namespace Vantorium::Render::Text {

bool SubstitutionTable::MakeEntry(Substitution* out, const char16_t* text, size_t length, ImageDesc* image)
{
    if (!out || !text || length == 0 || length > 20) return false;
    *out = Substitution();
    for (size_t i = 0; i < length; ++i) out->Text[i] = text[i];
    out->Length = uint8_t(length);
    out->Image = image;
    return true;
}

int SubstitutionTable::Compare(const char16_t* k, size_t m, const Substitution& e)
{
    const size_t n = e.Length;
    if (m == 0) return -int(n);
    for (size_t i = 0;; ++i) {
        const int ku = k[i];
        const int eu = i < n ? e.Text[i] : 0;
        if (i == m - 1 || ku == 0) return ku == eu && i < n ? int(m > n ? 1 : m < n ? -1 : 0) : ku - eu;
        if (ku != eu) return ku - eu;
        if (i + 1 >= n) return 0;
    }
}

size_t SubstitutionTable::LowerBound(const char16_t* key, size_t length) const
{
    size_t lo = 0, hi = Entries.GetSize();
    while (lo < hi) {
        const size_t mid = (lo + hi) / 2;
        if (Compare(key, length, Entries[mid]) > 0) lo = mid + 1;
        else hi = mid;
    }
    return lo;
}

ImageDesc* SubstitutionTable::MatchSubstitution(const char16_t* text, size_t length, size_t* matched) const
{
    if (!text) return nullptr;
    const size_t i = LowerBound(text, length);
    if (i >= Entries.GetSize() || Compare(text, length, Entries[i]) != 0) return nullptr;
    if (matched) *matched = Entries[i].Length;
    return Entries[i].Image;
}

void SubstitutionTable::AddSubstitution(const Substitution& entry)
{
    if (entry.Length == 0 || entry.Length > 20) return;
    size_t matched = 0;
    if (MatchSubstitution(entry.Text, entry.Length, &matched) || matched) return;
    InsertSubstitutionAt(LowerBound(entry.Text, entry.Length), entry);
}

void SubstitutionTable::InsertSubstitutionAt(size_t index, const Substitution& entry)
{
    if (index > Entries.GetSize()) index = Entries.GetSize();
    if (!Entries.InsertAt(index, entry)) return;
    if (entry.Image) entry.Image->AddRef();
}

void SubstitutionTable::RemoveSubstitutionsFor(const ImageDesc* image)
{
    for (size_t i = Entries.GetSize(); i > 0; --i) {
        if (Entries[i - 1].Image != image) continue;
        if (Entries[i - 1].Image) Entries[i - 1].Image->Release();
        Entries.RemoveAt(i - 1);
    }
}

void SubstitutionTable::ResizeSubstitutions(size_t count)
{
    for (size_t i = count; i < Entries.GetSize(); ++i)
        if (Entries[i].Image) Entries[i].Image->Release();
    Entries.Resize(count);
}

void SubstitutionTable::FreeSubstitutions() { ResizeSubstitutions(0); }

} // namespace Vantorium::Render::Text
