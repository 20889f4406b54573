#include "ui/render/core/MatrixPool.h"

#include <cstring>
#include <new>

namespace Vantorium::Render::MatrixPoolImpl {

struct DataPage {
    DataPage* pPrev;
    DataPage* pNext;
    MatrixPool* pPool;
    uint16_t FreeBytes;
    uint16_t GarbageBytes;
    uint32_t Reserved;

    char* Base() { return reinterpret_cast<char*>(this); }
    char* EntriesStart() { return Base() + MatrixPool::PageHeaderBytes; }
    char* UsedEnd() { return Base() + MatrixPool::PageBytes - FreeBytes; }
};
static_assert(sizeof(DataPage) == 32);

struct HandlePage {
    HandlePage* pPrev;
    HandlePage* pNext;
    int32_t UsedCount;
    EntryHeader** pFreeHead;
    void* pOwner; // the handle allocator
    EntryHeader* Slots[MatrixPool::SlotsPerHandlePage];
};
static_assert(sizeof(HandlePage) == 2032);

namespace {

// Part sizes in units: colour transform 2, texture matrices 2 each, user block 4.
constexpr unsigned PartUnits[4] = {2, 2, 2, 4};

struct OffsetTable {
    unsigned Rows[16][5];
    constexpr OffsetTable() : Rows()
    {
        for (unsigned f = 0; f < 16; ++f) {
            unsigned at = 0;
            for (unsigned i = 0; i < 4; ++i) {
                Rows[f][i] = at;
                if (f & (1u << i)) at += PartUnits[i];
            }
            Rows[f][4] = at;
        }
    }
};
constexpr OffsetTable Offsets;
static_assert(Offsets.Rows[15][0] == 0 && Offsets.Rows[15][1] == 2 && Offsets.Rows[15][2] == 4 &&
              Offsets.Rows[15][3] == 6 && Offsets.Rows[15][4] == 10);

// The null handle: a static slot naming a static identity entry with no count.
struct alignas(16) NullEntryStorage {
    EntryHeader Header;
    Matrix2x4 Matrix;
};
NullEntryStorage NullEntry = {{nullptr, 0, 0, 3, 0}, Matrix2x4()};
EntryHeader* NullSlot = &NullEntry.Header;

char* PartAt(EntryHeader* e, unsigned index)
{
    return reinterpret_cast<char*>(e) + 16 * (1 + Offsets.Rows[e->Format & 15][index]);
}

float* MatrixAt(EntryHeader* e) { return reinterpret_cast<float*>(PartAt(e, 4)); }

DataPage* PageOf(EntryHeader* e) { return reinterpret_cast<DataPage*>(reinterpret_cast<char*>(e) + e->PageOffset); }

void WriteDefaults(EntryHeader* e, unsigned bits)
{
    if (bits & HMatrix::Has_Cxform) new (PartAt(e, 0)) Cxform();
    if (bits & HMatrix::Has_TextureMatrix0) new (PartAt(e, 1)) Matrix2x4();
    if (bits & HMatrix::Has_TextureMatrix1) new (PartAt(e, 2)) Matrix2x4();
    if (bits & HMatrix::Has_UserData) std::memset(PartAt(e, 3), 0, HMatrix::UserDataSize);
}

} // namespace

unsigned MatrixPool::PartOffset(unsigned format, unsigned index) { return Offsets.Rows[format & 15][index]; }

unsigned MatrixPool::EntryUnits(unsigned format) { return 1 + Offsets.Rows[format & 15][4] + ((format & HMatrix::Has_3D) ? 3 : 2); }

MatrixPool::MatrixPool(MemoryHeap* heap) : pHeap(heap ? heap : GlobalHeap), Handles{pHeap, this, nullptr, nullptr} {}

MatrixPool::~MatrixPool()
{
    for (DataPage* p = pFirstPage; p;) {
        DataPage* next = p->pNext;
        pHeap->Free(p);
        p = next;
    }
    if (pSparePage) pHeap->Free(pSparePage);
}

uint64_t MatrixPool::GetHandleCount() const
{
    uint64_t n = 0;
    for (const HandlePage* p : {Handles.pFull, Handles.pFree})
        for (; p; p = p->pNext) n += uint64_t(p->UsedCount);
    return n;
}

MatrixPool* MatrixPool::FromSlot(EntryHeader** slot)
{
    auto* page = reinterpret_cast<HandlePage*>(reinterpret_cast<uintptr_t>(slot) & ~uintptr_t(2047));
    return static_cast<HandleAllocator*>(page->pOwner)->pPool;
}

// ---- handle slots ----

namespace {

void Unlink(HandlePage*& head, HandlePage* p)
{
    if (p->pPrev) p->pPrev->pNext = p->pNext;
    else head = p->pNext;
    if (p->pNext) p->pNext->pPrev = p->pPrev;
    p->pPrev = p->pNext = nullptr;
}

void PushFront(HandlePage*& head, HandlePage* p)
{
    p->pPrev = nullptr;
    p->pNext = head;
    if (head) head->pPrev = p;
    head = p;
}

} // namespace

EntryHeader** MatrixPool::TakeSlot()
{
    if (!Handles.pFree) {
        const AllocLabel label(65);
        auto* page = static_cast<HandlePage*>(pHeap->Alloc(sizeof(HandlePage), 2048, &label));
        if (!page) return nullptr;
        page->UsedCount = 0;
        page->pOwner = &Handles;
        for (unsigned i = 0; i < SlotsPerHandlePage; ++i)
            page->Slots[i] = i + 1 < SlotsPerHandlePage ? reinterpret_cast<EntryHeader*>(&page->Slots[i + 1]) : nullptr;
        page->pFreeHead = &page->Slots[0];
        page->pPrev = page->pNext = nullptr;
        PushFront(Handles.pFree, page);
    }
    HandlePage* page = Handles.pFree;
    EntryHeader** slot = page->pFreeHead;
    page->pFreeHead = reinterpret_cast<EntryHeader**>(*slot);
    ++page->UsedCount;
    *slot = nullptr;
    if (!page->pFreeHead) {
        Unlink(Handles.pFree, page);
        PushFront(Handles.pFull, page);
    }
    return slot;
}

void MatrixPool::ReturnSlot(EntryHeader** slot)
{
    auto* page = reinterpret_cast<HandlePage*>(reinterpret_cast<uintptr_t>(slot) & ~uintptr_t(2047));
    if (!page->pFreeHead) {
        Unlink(Handles.pFull, page);
        PushFront(Handles.pFree, page);
    }
    *slot = reinterpret_cast<EntryHeader*>(page->pFreeHead);
    page->pFreeHead = slot;
    if (--page->UsedCount == 0) {
        Unlink(Handles.pFree, page);
        pHeap->Free(page);
    }
}

// ---- data pages ----

DataPage* MatrixPool::NewDataPage()
{
    DataPage* page = pSparePage;
    if (page) {
        pSparePage = nullptr;
    } else {
        const AllocLabel label(65);
        page = static_cast<DataPage*>(pHeap->Alloc(PageBytes, 16, &label));
        if (!page) return nullptr;
    }
    page->pPool = this;
    page->FreeBytes = PageEntryBytes;
    page->GarbageBytes = 0;
    page->Reserved = 0;
    page->pNext = nullptr;
    page->pPrev = pLastPage;
    if (pLastPage) pLastPage->pNext = page;
    else pFirstPage = page;
    pLastPage = page;
    TotalBytes += PageEntryBytes;
    ++PageCount;
    return page;
}

EntryHeader* MatrixPool::Reserve(uint32_t bytes)
{
    if (!(pCurrentPage && pCurrentPage->FreeBytes >= bytes)) {
        bool placed = false;
        if (pLastPage && pLastPage != pCurrentPage) {
            pCurrentPage = pLastPage;
            placed = pCurrentPage->FreeBytes >= bytes;
        }
        if (!placed) {
            if (GarbageBytes >= (TotalBytes * 3) / 32) {
                if (!pResumePage || !PartialCompact(pResumePage)) PartialCompact(pFirstPage);
            }
            if (!(pCurrentPage && pCurrentPage->FreeBytes >= bytes)) {
                DataPage* page = NewDataPage();
                if (!page) return nullptr;
                pCurrentPage = page;
            }
        }
    }
    DataPage* page = pCurrentPage;
    auto* e = reinterpret_cast<EntryHeader*>(page->UsedEnd());
    page->FreeBytes = uint16_t(page->FreeBytes - bytes);
    e->PageOffset = int16_t(page->Base() - reinterpret_cast<char*>(e));
    return e;
}

bool MatrixPool::PartialCompact(DataPage* start)
{
    DataPage* dest = nullptr;
    char* write = nullptr;
    char* limit = nullptr;
    bool reclaimed = false;
    DataPage* page = start;
    while (page) {
        DataPage* next = page->pNext;
        if (uint32_t(page->GarbageBytes) + page->FreeBytes <= SkipThreshold) {
            page = next;
            continue;
        }
        const bool hadGarbage = page->GarbageBytes != 0;
        if (!dest) {
            dest = page;
            limit = page->Base() + PageBytes;
            write = hadGarbage ? page->EntriesStart() : page->UsedEnd();
        }
        if (hadGarbage || page != dest) {
            char* const end = page->UsedEnd();
            for (char* p = page->EntriesStart(); p < end;) {
                auto* e = reinterpret_cast<EntryHeader*>(p);
                const uint32_t size = uint32_t(e->SizeUnits) * 16;
                if (e->RefCount != 0) {
                    if (write + size > limit) {
                        dest->FreeBytes = uint16_t(limit - write);
                        dest = page;
                        write = page->EntriesStart();
                        limit = page->Base() + PageBytes;
                    }
                    if (write != p) {
                        std::memmove(write, p, size);
                        auto* moved = reinterpret_cast<EntryHeader*>(write);
                        moved->PageOffset = int16_t(dest->Base() - write);
                        *moved->pHandle = moved;
                    }
                    write += size;
                }
                p += size;
            }
            GarbageBytes -= page->GarbageBytes;
            page->GarbageBytes = 0;
        }
        const bool empty = page != dest || write == page->EntriesStart();
        if (!empty) {
            if (hadGarbage && uint32_t(limit - write) >= HoleThreshold) {
                reclaimed = true;
                page = next;
                break;
            }
            page = next;
            continue;
        }
        // Every live entry left (or there was none): the page becomes the spare.
        if (page == dest) dest = nullptr;
        if (page->pPrev) page->pPrev->pNext = page->pNext;
        else pFirstPage = page->pNext;
        if (page->pNext) page->pNext->pPrev = page->pPrev;
        else pLastPage = page->pPrev;
        if (pCurrentPage == page) pCurrentPage = nullptr;
        if (pResumePage == page) pResumePage = nullptr;
        TotalBytes -= PageEntryBytes;
        --PageCount;
        if (pSparePage) pHeap->Free(pSparePage);
        pSparePage = page;
        reclaimed = true;
        page = next;
        break;
    }
    if (dest) {
        dest->FreeBytes = uint16_t(limit - write);
        pCurrentPage = dest;
        pResumePage = dest;
    } else {
        pCurrentPage = nullptr;
        pResumePage = page;
    }
    return reclaimed;
}

void MatrixPool::KillEntry(EntryHeader* e)
{
    const uint32_t size = uint32_t(e->SizeUnits) * 16;
    e->pHandle = nullptr;
    e->RefCount = 0;
    DataPage* page = PageOf(e);
    page->GarbageBytes = uint16_t(page->GarbageBytes + size);
    GarbageBytes += size;
}

void MatrixPool::ReleaseEntry(EntryHeader* e)
{
    EntryHeader** slot = e->pHandle;
    KillEntry(e);
    ReturnSlot(slot);
}

HMatrix MatrixPool::Create(const float* rows, bool is3D, const Cxform* cx, unsigned format)
{
    format &= 0x1F;
    if (is3D) format |= HMatrix::Has_3D;
    else format &= ~unsigned(HMatrix::Has_3D);
    EntryHeader** slot = TakeSlot();
    if (!slot) return HMatrix();
    const unsigned units = EntryUnits(format);
    EntryHeader* e = Reserve(units * 16);
    if (!e) {
        ReturnSlot(slot);
        return HMatrix();
    }
    e->pHandle = slot;
    e->RefCount = 1;
    e->SizeUnits = uint8_t(units);
    e->Format = uint8_t(format);
    *slot = e;
    WriteDefaults(e, format);
    if (cx && (format & HMatrix::Has_Cxform)) std::memcpy(PartAt(e, 0), cx, sizeof(Cxform));
    std::memcpy(MatrixAt(e), rows, (is3D ? 12 : 8) * sizeof(float));
    return HMatrix(slot);
}

HMatrix MatrixPool::CreateMatrix(const Matrix2x4& m, const Cxform& cx, unsigned format)
{
    return Create(&m.M[0][0], false, &cx, format);
}

HMatrix MatrixPool::CreateMatrix(const Matrix2x4& m, unsigned format) { return Create(&m.M[0][0], false, nullptr, format); }

HMatrix MatrixPool::CreateMatrix(const Matrix3x4& m, const Cxform& cx, unsigned format)
{
    return Create(&m.M[0][0], true, &cx, format);
}

HMatrix MatrixPool::CreateMatrix(const Matrix3x4& m, unsigned format) { return Create(&m.M[0][0], true, nullptr, format); }

bool MatrixPool::Relayout(EntryHeader** slot, uint8_t newFormat)
{
    const unsigned units = EntryUnits(newFormat);
    EntryHeader* e = Reserve(units * 16);
    if (!e) return false;
    EntryHeader* old = *slot; // read after the reservation: compaction may have moved it
    e->pHandle = slot;
    e->RefCount = old->RefCount;
    e->SizeUnits = uint8_t(units);
    e->Format = newFormat;
    const bool was3D = (old->Format & HMatrix::Has_3D) != 0;
    float* dst = MatrixAt(e);
    std::memcpy(dst, MatrixAt(old), (was3D ? 12 : 8) * sizeof(float));
    if (!was3D && (newFormat & HMatrix::Has_3D)) {
        dst[8] = 0, dst[9] = 0, dst[10] = 1, dst[11] = 0;
    }
    for (unsigned i = 0; i < 4; ++i) {
        const unsigned bit = 1u << i;
        if (!(newFormat & bit)) continue;
        if (old->Format & bit) std::memcpy(PartAt(e, i), PartAt(old, i), PartUnits[i] * 16);
        else WriteDefaults(e, bit);
    }
    KillEntry(old);
    *slot = e;
    return true;
}

} // namespace Vantorium::Render::MatrixPoolImpl

namespace Vantorium::Render {

using MatrixPoolImpl::EntryHeader;
using MatrixPoolImpl::MatrixPool;

HMatrix::HMatrix() : pSlot(&MatrixPoolImpl::NullSlot) {}

HMatrix::HMatrix(const HMatrix& other) : pSlot(other.pSlot)
{
    if (!IsNull()) ++Entry()->RefCount;
}

HMatrix& HMatrix::operator=(const HMatrix& other)
{
    EntryHeader** slot = other.pSlot; // read first: other may be this handle
    if (!other.IsNull()) ++other.Entry()->RefCount;
    Release();
    pSlot = slot;
    return *this;
}

HMatrix::HMatrix(HMatrix&& other) noexcept : pSlot(other.pSlot) { other.pSlot = &MatrixPoolImpl::NullSlot; }

HMatrix& HMatrix::operator=(HMatrix&& other) noexcept
{
    if (this == &other) return *this;
    EntryHeader** slot = other.pSlot;
    other.pSlot = &MatrixPoolImpl::NullSlot;
    Release();
    pSlot = slot;
    return *this;
}

HMatrix::~HMatrix() { Release(); }

bool HMatrix::IsNull() const { return pSlot == &MatrixPoolImpl::NullSlot; }

void HMatrix::Release()
{
    if (IsNull()) return;
    EntryHeader* e = Entry();
    EntryHeader** slot = pSlot;
    pSlot = &MatrixPoolImpl::NullSlot;
    if (--e->RefCount == 0) MatrixPool::FromSlot(slot)->ReleaseEntry(e);
}

bool HMatrix::AddParts(uint8_t bits)
{
    if (IsNull()) return false;
    const uint8_t format = Entry()->Format;
    if ((format & bits) == bits) return true;
    return MatrixPool::FromSlot(pSlot)->Relayout(pSlot, uint8_t(format | bits));
}

uint8_t HMatrix::GetFormat() const { return Entry()->Format; }

size_t HMatrix::GetEntrySize() const { return size_t(Entry()->SizeUnits) * 16; }

void HMatrix::SetCxform(const Cxform& cx)
{
    if (IsNull()) return;
    if (!(GetFormat() & Has_Cxform) && cx.IsIdentity()) return;
    if (!AddParts(Has_Cxform)) return;
    std::memcpy(MatrixPoolImpl::PartAt(Entry(), 0), &cx, sizeof cx);
}

void HMatrix::SetMatrix2D(const Matrix2x4& m)
{
    if (IsNull()) return;
    std::memcpy(MatrixPoolImpl::MatrixAt(Entry()), &m.M[0][0], 8 * sizeof(float));
}

void HMatrix::SetMatrix3D(const Matrix3x4& m)
{
    if (IsNull()) return;
    if (!Is3D() && m.IsIdentity()) return;
    if (!AddParts(Has_3D)) return;
    std::memcpy(MatrixPoolImpl::MatrixAt(Entry()), &m.M[0][0], 12 * sizeof(float));
}

void HMatrix::SetTextureMatrix(const Matrix2x4& m, unsigned index)
{
    if (IsNull() || index > 1) return;
    const uint8_t bit = index ? Has_TextureMatrix1 : Has_TextureMatrix0;
    if (!(GetFormat() & bit) && m.IsIdentity()) return;
    if (!AddParts(bit)) return;
    std::memcpy(MatrixPoolImpl::PartAt(Entry(), 1 + index), &m, sizeof m);
}

void HMatrix::SetUserData(const void* data, size_t bytes)
{
    if (IsNull()) return;
    if (!(GetFormat() & Has_UserData) && !data) return;
    if (!AddParts(Has_UserData)) return;
    if (bytes > UserDataSize) bytes = UserDataSize;
    char* block = MatrixPoolImpl::PartAt(Entry(), 3);
    if (data) std::memcpy(block, data, bytes);
    else std::memset(block, 0, bytes);
}

Matrix2x4 HMatrix::GetMatrix2D() const
{
    Matrix2x4 m;
    std::memcpy(&m.M[0][0], MatrixPoolImpl::MatrixAt(Entry()), 8 * sizeof(float));
    return m;
}

Matrix3x4 HMatrix::GetMatrix3D() const
{
    Matrix3x4 m;
    std::memcpy(&m.M[0][0], MatrixPoolImpl::MatrixAt(Entry()), (Is3D() ? 12 : 8) * sizeof(float));
    return m;
}

Cxform HMatrix::GetCxform() const
{
    Cxform cx;
    if (GetFormat() & Has_Cxform) std::memcpy(&cx, MatrixPoolImpl::PartAt(Entry(), 0), sizeof cx);
    return cx;
}

Matrix2x4 HMatrix::GetTextureMatrix(unsigned index) const
{
    Matrix2x4 m;
    const uint8_t bit = index ? Has_TextureMatrix1 : Has_TextureMatrix0;
    if (index <= 1 && (GetFormat() & bit)) std::memcpy(&m, MatrixPoolImpl::PartAt(Entry(), 1 + index), sizeof m);
    return m;
}

const uint8_t* HMatrix::GetUserData() const
{
    if (!(GetFormat() & Has_UserData)) return nullptr;
    return reinterpret_cast<const uint8_t*>(MatrixPoolImpl::PartAt(Entry(), 3));
}

} // namespace Vantorium::Render
