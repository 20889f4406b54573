#include "ui/render/text/LineRecord.h"

#include "ui/kernel/MemoryHeap.h"
#include "ui/render/text/FontHandle.h"
#include "ui/render/text/ImageDesc.h"

#include <cmath>

namespace Vantorium::Render::Text {

void LineGlyph::SetSignedAdvance(int32_t a)
{
    // The record holds 16 bits of magnitude; larger advances are clamped rather than wrapped.
    const int64_t m = a < 0 ? -int64_t(a) : int64_t(a);
    Advance = uint16_t(m > 0xFFFF ? 0xFFFF : m);
    if (a < 0) Flags |= NegativeAdvance;
    else Flags &= uint16_t(~NegativeAdvance);
}

void LineGlyph::SetPixelSize(float s)
{
    if (!(s > 0)) s = 0;
    const float sixteenths = s * 16.0f;
    unsigned bits;
    if (s < 256 && (unsigned(sixteenths) & 15) != 0) {
        bits = unsigned(sixteenths);
        Flags |= SixteenthSize;
    } else {
        bits = s < 4095 ? unsigned(s) : 4095;
        Flags &= uint16_t(~SixteenthSize);
    }
    SizeWord = uint16_t((SizeWord & 0xF000) | (bits & 0xFFF));
}

LineRecord* LineRecord::Alloc(const void* owner, size_t size, bool full)
{
    if (size > 0x0FFFFFFF) return nullptr;
    const AllocLabel label(74);
    void* block = GlobalHeap->AllocInOwnerHeap(owner, size, &label);
    if (!block) return nullptr;
    std::memset(block, 0, size);
    auto* line = static_cast<LineRecord*>(block);
    line->SetHeader(uint32_t(size) | OwnsSlotsBit | (full ? 0 : CompactBit));
    return line;
}

void LineRecord::ReleaseSlots()
{
    if (!(Header() & OwnsSlotsBit)) return;
    ReleaseSlots(Glyphs(), GetGlyphCount(), Slots());
    SetGlyphCount(0);
}

void LineRecord::Free()
{
    ReleaseSlots();
    GlobalHeap->Free(this);
}

void LineRecord::ReleaseSlots(const LineGlyph* glyphs, size_t count, const FormatSlot* slots)
{
    for (size_t i = 0; i < count; ++i) {
        const LineGlyph& g = glyphs[i];
        if (!g.Has(HasSlots)) continue;
        if (g.Has(FontSlot)) {
            if (slots->Font) slots->Font->Release();
            ++slots;
        }
        if (g.Has(ColorSlot)) ++slots;
        if (g.Has(ImageSlot)) {
            if (slots->Image) slots->Image->Release();
            ++slots;
        }
    }
}

int64_t LineRecord::GetTextPos() const
{
    if (IsCompact()) {
        const uint32_t v = Get<uint32_t>(8) & 0xFFFFFF;
        return v == 0xFFFFFF ? -1 : int64_t(v);
    }
    const uint32_t v = Get<uint32_t>(8);
    return v == 0xFFFFFFFFu ? -1 : int64_t(v);
}

void LineRecord::SetTextPos(int64_t pos)
{
    if (IsCompact()) {
        const uint32_t v = pos < 0 || pos >= 0xFFFFFF ? 0xFFFFFFu : uint32_t(pos);
        Put<uint32_t>(8, (Get<uint32_t>(8) & 0xFF000000u) | v);
    } else {
        Put<uint32_t>(8, pos < 0 || pos >= 0xFFFFFFFF ? 0xFFFFFFFFu : uint32_t(pos));
    }
}

void LineRecord::SetTextLength(uint32_t n)
{
    if (IsCompact()) Put<uint32_t>(8, (Get<uint32_t>(8) & 0xFFFFFF) | (uint32_t(n > 255 ? 255 : n) << 24));
    else Put<uint32_t>(32, n);
}

void LineRecord::SetWidth(uint32_t v)
{
    if (IsCompact()) Put<uint16_t>(20, uint16_t(v > 0xFFFF ? 0xFFFF : v));
    else Put<uint32_t>(20, v);
}

void LineRecord::SetHeight(uint32_t v)
{
    if (IsCompact()) Put<uint16_t>(22, uint16_t(v > 0xFFFF ? 0xFFFF : v));
    else Put<uint32_t>(24, v);
}

bool LineRecord::EndsWithNewline() const
{
    const uint32_t n = GetGlyphCount();
    if (n == 0) return false;
    const LineGlyph& g = Glyphs()[n - 1];
    return g.Has(NewlineGlyph) && g.CharCount() >= 1;
}

} // namespace Vantorium::Render::Text
