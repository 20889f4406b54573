#include "ui/render/text/ParagraphFormat.h"

#include "ui/kernel/MemoryHeap.h"
#include "ui/render/text/TextFormat.h"

#include <cstring>
#include <new>

namespace Vantorium::Render::Text {

namespace {

uint32_t* NewTabBlock(uint32_t n, const void* owner)
{
    // The count word cannot describe more; such a format comes only from a broken caller.
    if (n > (uint32_t(1) << 24)) return nullptr;
    const AllocLabel label(74);
    auto* block = static_cast<uint32_t*>(GlobalHeap->AllocInOwnerHeap(owner, (uint64_t(n) + 1) * 4, &label));
    if (!block) return nullptr;
    block[0] = n;
    std::memset(block + 1, 0, size_t(n) * 4);
    return block;
}

} // namespace

ParagraphFormat::ParagraphFormat(const ParagraphFormat& s)
    : BlockIndent(s.BlockIndent), Indent(s.Indent), Leading(s.Leading), LeftMargin(s.LeftMargin),
      RightMargin(s.RightMargin), Flags(s.Flags)
{
    if (s.TabStops) {
        TabStops = NewTabBlock(s.TabStops[0], this);
        if (TabStops) std::memcpy(TabStops, s.TabStops, (size_t(s.TabStops[0]) + 1) * 4);
    }
}

ParagraphFormat& ParagraphFormat::operator=(const ParagraphFormat& s)
{
    if (this == &s) return *this;
    BlockIndent = s.BlockIndent;
    Indent = s.Indent;
    Leading = s.Leading;
    LeftMargin = s.LeftMargin;
    RightMargin = s.RightMargin;
    Flags = s.Flags;
    FreeTabStops();
    if (s.TabStops) {
        TabStops = NewTabBlock(s.TabStops[0], this);
        if (TabStops) std::memcpy(TabStops, s.TabStops, (size_t(s.TabStops[0]) + 1) * 4);
    }
    return *this;
}

ParagraphFormat::~ParagraphFormat() { FreeTabStops(); }

ParagraphFormat* ParagraphFormat::CreateCopy(const ParagraphFormat& source, MemoryHeap* heap)
{
    MemoryHeap* h = heap ? heap : GlobalHeap;
    const AllocLabel label(74);
    void* block = h->Alloc(sizeof(ParagraphFormat), &label);
    if (!block) return nullptr;
    return new (block) ParagraphFormat(source);
}

void ParagraphFormat::Release()
{
    if (--RefCount != 0) return;
    this->~ParagraphFormat();
    GlobalHeap->Free(this);
}

void ParagraphFormat::FreeTabStops()
{
    if (TabStops) GlobalHeap->Free(TabStops);
    TabStops = nullptr;
}

void ParagraphFormat::SetAlignment(ParagraphAlignment a)
{
    Flags = uint16_t((Flags & ~AlignmentBits) | ((unsigned(a) & 3) << 9) | AlignmentSet);
}

void ParagraphFormat::SetBullet(bool on)
{
    Flags = uint16_t((on ? (Flags | BulletOn) : (Flags & ~BulletOn)) | BulletSet);
}

void ParagraphFormat::SetBlockIndent(uint16_t v)
{
    BlockIndent = v;
    Flags |= BlockIndentSet;
}
void ParagraphFormat::SetIndent(int16_t v)
{
    Indent = v;
    Flags |= IndentSet;
}
void ParagraphFormat::SetLeading(int16_t v)
{
    Leading = v;
    Flags |= LeadingSet;
}
void ParagraphFormat::SetLeftMargin(uint16_t v)
{
    LeftMargin = v;
    Flags |= LeftMarginSet;
}
void ParagraphFormat::SetRightMargin(uint16_t v)
{
    RightMargin = v;
    Flags |= RightMarginSet;
}
void ParagraphFormat::SetAux(unsigned v) { Flags = uint16_t((Flags & ~AuxBits) | ((v & 3) << 11) | AuxSet); }

void ParagraphFormat::SetTabStopCount(uint32_t n)
{
    FreeTabStops();
    TabStops = NewTabBlock(n, this);
}

void ParagraphFormat::SetTabStop(uint32_t index, uint32_t position)
{
    if (TabStops && index < TabStops[0]) TabStops[index + 1] = position;
}

void ParagraphFormat::SetTabStops(const uint32_t* block)
{
    if (!block || block[0] == 0) {
        FreeTabStops();
        Flags &= uint16_t(~TabStopsSet);
        return;
    }
    if (!TabStops || TabStops[0] != block[0]) {
        FreeTabStops();
        TabStops = NewTabBlock(block[0], this);
        if (!TabStops) return;
    }
    std::memcpy(TabStops, block, (size_t(block[0]) + 1) * 4);
    Flags |= TabStopsSet;
}

const uint32_t* ParagraphFormat::GetTabStops(uint32_t* count) const
{
    if (!TabStops) return nullptr;
    if (count) *count = TabStops[0];
    return TabStops + 1;
}

void ParagraphFormat::ResetToDefaults()
{
    BlockIndent = 0;
    Indent = 0;
    Leading = 0;
    LeftMargin = 0;
    RightMargin = 0;
    FreeTabStops();
    Flags = uint16_t((Flags & (AuxSet | AuxBits)) | AlignmentSet);
}

bool ParagraphFormat::SameTabStops(const ParagraphFormat& o) const
{
    if (TabStops == o.TabStops) return true;
    if (!TabStops || !o.TabStops || TabStops[0] != o.TabStops[0]) return false;
    return std::memcmp(TabStops + 1, o.TabStops + 1, size_t(TabStops[0]) * 4) == 0;
}

ParagraphFormat ParagraphFormat::MergedWith(const ParagraphFormat& o) const
{
    ParagraphFormat r(*this);
    if (o.IsSet(AlignmentSet)) r.SetAlignment(o.GetAlignment());
    if (o.IsSet(BulletSet)) r.SetBullet(o.IsSet(BulletOn));
    if (o.IsSet(BlockIndentSet)) r.SetBlockIndent(o.BlockIndent);
    if (o.IsSet(IndentSet)) r.SetIndent(o.Indent);
    if (o.IsSet(LeadingSet)) r.SetLeading(o.Leading);
    if (o.IsSet(LeftMarginSet)) r.SetLeftMargin(o.LeftMargin);
    if (o.IsSet(RightMarginSet)) r.SetRightMargin(o.RightMargin);
    if (o.IsSet(TabStopsSet)) r.SetTabStops(o.TabStops);
    if (o.IsSet(AuxSet)) r.SetAux(o.GetAux());
    return r;
}

ParagraphFormat ParagraphFormat::CommonWith(const ParagraphFormat& o) const
{
    ParagraphFormat r;
    const auto both = [&](uint16_t bit) { return IsSet(bit) && o.IsSet(bit); };
    if (both(AlignmentSet) && GetAlignment() == o.GetAlignment()) r.SetAlignment(GetAlignment());
    if (both(BulletSet) && IsSet(BulletOn) == o.IsSet(BulletOn)) r.SetBullet(IsSet(BulletOn));
    if (both(BlockIndentSet) && BlockIndent == o.BlockIndent) r.SetBlockIndent(BlockIndent);
    if (both(IndentSet) && Indent == o.Indent) r.SetIndent(Indent);
    if (both(LeadingSet) && Leading == o.Leading) r.SetLeading(Leading);
    if (both(LeftMarginSet) && LeftMargin == o.LeftMargin) r.SetLeftMargin(LeftMargin);
    if (both(RightMarginSet) && RightMargin == o.RightMargin) r.SetRightMargin(RightMargin);
    if (both(AuxSet) && GetAux() == o.GetAux()) r.SetAux(GetAux());
    if (both(TabStopsSet) && SameTabStops(o)) r.SetTabStops(TabStops);
    return r;
}

bool ParagraphFormat::Equals(const ParagraphFormat& o) const
{
    return Flags == o.Flags && BlockIndent == o.BlockIndent && Indent == o.Indent && Leading == o.Leading &&
           LeftMargin == o.LeftMargin && RightMargin == o.RightMargin && SameTabStops(o);
}

uint64_t ParagraphFormat::Hash() const
{
    uint64_t h = 0;
    // The block's words are little-endian in memory, as the hash reads them.
    if (IsSet(TabStopsSet) && TabStops) h = TextFormat::HashBytes(TabStops, (size_t(TabStops[0]) + 1) * 4, 5381);
    if (IsSet(BlockIndentSet)) h ^= BlockIndent;
    if (IsSet(IndentSet)) h ^= uint64_t(int64_t(Indent)) << 8;
    if (IsSet(LeadingSet)) h ^= uint64_t(int64_t(Leading)) << 12;
    if (IsSet(LeftMarginSet)) h ^= uint64_t(LeftMargin) << 16;
    if (IsSet(RightMarginSet)) h ^= uint64_t(RightMargin) << 18;
    const uint64_t f = Flags;
    const uint64_t b = IsBullet() ? 1 : 0;
    h ^= (((f >> 8) & 6) | (f << 9) | b) ^ ((f >> 1) & 0xC00);
    return h;
}

} // namespace Vantorium::Render::Text
