#include "ui/kernel/SysAllocMapper.h"

#include "platform/PlatformVirtualMemory.h"
#include "ui/kernel/HeapAlign.h"

#include <cstring>

namespace Vantorium {

uint32_t SysMemMapperWinAPI::GetPageSize() const { return uint32_t(Platform::PageSize()); }
void* SysMemMapperWinAPI::ReserveAddrSpace(uint64_t size) { return Platform::ReserveAddressSpace(size_t(size)); }
bool SysMemMapperWinAPI::ReleaseAddrSpace(void* address, uint64_t size) { return Platform::ReleaseAddressSpace(address, size_t(size)); }
void* SysMemMapperWinAPI::MapPages(void* address, uint64_t size) { return Platform::CommitPages(address, size_t(size)); }
bool SysMemMapperWinAPI::UnmapPages(void* address, uint64_t size) { return Platform::DecommitPages(address, size_t(size)); }

namespace {


} // namespace

SysAllocMapper::SysAllocMapper(SysMemMapper* mapper, uint64_t segmentSize, uint64_t granularity, bool bestFit)
    : Mapper(mapper), SegmentSize(segmentSize), BestFit(bestFit)
{
    PageSize = mapper->GetPageSize();
    PageShift = 0;
    while ((uint64_t(1) << PageShift) < PageSize) ++PageShift;
    Granularity = AlignUpTo(granularity ? granularity : 1, PageSize);
}

void SysAllocMapper::GetInfo(SysAllocInfo* info) const
{
    *info = SysAllocInfo{};
    info->MinAlignment = PageSize;
    info->Granularity = Granularity > 4096 ? Granularity : 0;
    info->CanReallocInPlace = true;
}

uint64_t SysAllocMapper::BitmapBytes(uint64_t segmentSize) const
{
    return AlignUpTo((segmentSize + 8 * PageSize - 1) / (8 * PageSize), PageSize);
}

uint8_t* SysAllocMapper::BitmapOf(const Segment& s) const
{
    return reinterpret_cast<uint8_t*>(s.Base + s.Size - BitmapBytes(s.Size));
}

uint64_t SysAllocMapper::AllocationPages(const Segment& s) const { return (s.Size - BitmapBytes(s.Size)) >> PageShift; }

bool SysAllocMapper::PageBit(const Segment& s, uint64_t page) const { return (BitmapOf(s)[page >> 3] >> (page & 7)) & 1; }

void SysAllocMapper::SetPageBits(const Segment& s, uint64_t first, uint64_t count, bool on)
{
    uint8_t* bits = BitmapOf(s);
    for (uint64_t p = first; p < first + count; ++p) {
        if (on) bits[p >> 3] = uint8_t(bits[p >> 3] | (1u << (p & 7)));
        else bits[p >> 3] = uint8_t(bits[p >> 3] & ~(1u << (p & 7)));
    }
}

// The first page at or after from whose bit is set (set == true) or clear, below limit; limit when
// there is none. The bitmap is read a 64-bit word at a time.
static uint64_t NextPageWithBit(const uint64_t* words, uint64_t from, uint64_t limit, bool set)
{
    while (from < limit) {
        const uint64_t w = set ? words[from >> 6] : ~words[from >> 6];
        const uint64_t bits = w & (~uint64_t(0) << (from & 63));
        if (bits) {
            const uint64_t at = (from & ~uint64_t(63)) + uint64_t(__builtin_ctzll(bits));
            return at < limit ? at : limit;
        }
        from = (from | 63) + 1;
    }
    return limit;
}

void* SysAllocMapper::AllocInSegment(int64_t index, uint64_t size, uint64_t alignment)
{
    Segment& s = Segments[index];
    const uint64_t pages = size >> PageShift;
    const uint64_t total = AllocationPages(s) + 1; // the bitmap's first page ends every run
    const auto* words = reinterpret_cast<const uint64_t*>(BitmapOf(s));
    uint64_t bestStart = 0, bestSpare = ~uint64_t(0);
    bool found = false;
    for (uint64_t p = NextPageWithBit(words, 0, total, false); p < total; p = NextPageWithBit(words, p, total, false)) {
        const uint64_t h = p;
        p = NextPageWithBit(words, p, total, true);
        const uintptr_t at = AlignUpTo(s.Base + (h << PageShift), alignment);
        if (s.Base + (p << PageShift) < at + size) continue;
        const uint64_t spare = (p - h) - pages;
        if (!BestFit || spare < bestSpare) {
            bestSpare = spare;
            bestStart = at;
            found = true;
            if (!BestFit || spare == 0) break;
        }
    }
    if (!found) {
        LastSegment = -1;
        return nullptr;
    }
    if (!Mapper->MapPages(reinterpret_cast<void*>(bestStart), size)) {
        LastSegment = -1;
        return nullptr;
    }
    SetPageBits(s, (bestStart - s.Base) >> PageShift, pages, true);
    s.CommittedPages += pages;
    Footprint += size;
    LastSegment = index;
    return reinterpret_cast<void*>(bestStart);
}

bool SysAllocMapper::AddSegment(uint64_t size)
{
    if (SegmentCount == MaxSegments) return false;
    uint64_t z = SegmentSize;
    if (z < BitmapBytes(z) || z - BitmapBytes(z) < size) {
        z = AlignUpTo(size + BitmapBytes(size), Granularity);
        while (z - BitmapBytes(z) < size) z += Granularity;
    }
    void* base = nullptr;
    for (;;) {
        base = Mapper->ReserveAddrSpace(z);
        if (base) break;
        z = AlignUpTo(z / 2, Granularity);
        if (z < 2 * Granularity || z - BitmapBytes(z) < size) return false;
    }
    const uint64_t bitmap = BitmapBytes(z);
    void* bits = reinterpret_cast<uint8_t*>(base) + z - bitmap;
    if (!Mapper->MapPages(bits, bitmap)) {
        Mapper->ReleaseAddrSpace(base, z);
        return false;
    }
    std::memset(bits, 0, bitmap);
    Segment record{reinterpret_cast<uintptr_t>(base), z, 0};
    SetPageBits(record, (z - bitmap) >> PageShift, 1, true);
    // Sorted by base: a halving search for the place.
    uint64_t lo = 0, hi = SegmentCount;
    while (lo < hi) {
        const uint64_t mid = (lo + hi) / 2;
        if (Segments[mid].Base < record.Base) lo = mid + 1;
        else hi = mid;
    }
    std::memmove(&Segments[lo + 1], &Segments[lo], (SegmentCount - lo) * sizeof(Segment));
    Segments[lo] = record;
    ++SegmentCount;
    if (LastSegment >= int64_t(lo)) ++LastSegment;
    return true;
}

int64_t SysAllocMapper::FindSegment(uintptr_t address) const
{
    uint64_t lo = 0, hi = SegmentCount;
    while (lo < hi) {
        const uint64_t mid = (lo + hi) / 2;
        if (Segments[mid].Base <= address) lo = mid + 1;
        else hi = mid;
    }
    if (lo == 0) return -1;
    const Segment& s = Segments[lo - 1];
    return address < s.Base + s.Size ? int64_t(lo - 1) : -1;
}

void* SysAllocMapper::Alloc(uint64_t size, uint64_t alignment)
{
    const uint64_t a = alignment > PageSize ? alignment : PageSize;
    if (size == 0 || size > (uint64_t(1) << 46) || a > (uint64_t(1) << 40)) return nullptr;
    const uint64_t s = AlignUpTo(size, a);
    for (int round = 0; round < 2; ++round) {
        if (LastSegment >= 0)
            if (void* block = AllocInSegment(LastSegment, s, a)) return block;
        for (uint64_t i = 0; i < SegmentCount; ++i) {
            if (int64_t(i) == LastSegment) continue;
            if (void* block = AllocInSegment(int64_t(i), s, a)) return block;
        }
        if (round == 0 && !AddSegment(s)) return nullptr;
    }
    return nullptr;
}

void SysAllocMapper::RemoveSegment(int64_t index)
{
    Segment s = Segments[index];
    Mapper->UnmapPages(BitmapOf(s), BitmapBytes(s.Size));
    Mapper->ReleaseAddrSpace(reinterpret_cast<void*>(s.Base), s.Size);
    std::memmove(&Segments[index], &Segments[index + 1], (SegmentCount - uint64_t(index) - 1) * sizeof(Segment));
    --SegmentCount;
    LastSegment = -1;
}

bool SysAllocMapper::Free(void* block, uint64_t size, uint64_t alignment)
{
    const uint64_t a = alignment > PageSize ? alignment : PageSize;
    const uint64_t s = AlignUpTo(size, a);
    const int64_t index = FindSegment(reinterpret_cast<uintptr_t>(block));
    if (index < 0 || s == 0) return false;
    Segment& seg = Segments[index];
    const uint64_t pages = s >> PageShift;
    Mapper->UnmapPages(block, s);
    SetPageBits(seg, (reinterpret_cast<uintptr_t>(block) - seg.Base) >> PageShift, pages, false);
    seg.CommittedPages -= pages;
    Footprint -= s;
    if (seg.CommittedPages == 0) RemoveSegment(index);
    return true;
}

bool SysAllocMapper::ReallocInPlace(void* block, uint64_t oldSize, uint64_t newSize, uint64_t alignment)
{
    const uint64_t a = alignment > PageSize ? alignment : PageSize;
    const uint64_t o = AlignUpTo(oldSize, a), n = AlignUpTo(newSize, a);
    if (o == n) return true;
    const uintptr_t p = reinterpret_cast<uintptr_t>(block);
    if (n < o) return Free(reinterpret_cast<void*>(p + n), o - n, a);
    const int64_t index = FindSegment(p);
    if (index < 0) return false;
    Segment& seg = Segments[index];
    const uint64_t first = (p + o - seg.Base) >> PageShift;
    const uint64_t more = (n - o) >> PageShift;
    for (uint64_t i = 0; i < more; ++i)
        if (first + i >= AllocationPages(seg) || PageBit(seg, first + i)) return false;
    if (!Mapper->MapPages(reinterpret_cast<void*>(p + o), n - o)) return false;
    SetPageBits(seg, first, more, true);
    seg.CommittedPages += more;
    Footprint += n - o;
    return true;
}

} // namespace Vantorium
