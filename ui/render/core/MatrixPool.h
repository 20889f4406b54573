// MatrixPoolImpl::MatrixPool: the renderer's one pool of shared, counted matrix entries. An entry
// holds a 2D or 3D matrix plus only the parts it uses (colour transform, two texture matrices, a
// 64-byte user block); entries are packed upward in 4 KB data pages and moved by an incremental
// compactor, which runs when 3/32 of the pool is garbage, resumes where it stopped, skips nearly
// full pages (garbage + free <= 203 bytes) and stops after freeing one page or opening one hole of
// at least 1016 bytes. Handle slots come from 2032-byte pages of 249 slots, 2048-aligned.
#pragma once

#include "ui/kernel/RefCount.h"
#include "ui/render/core/HMatrix.h"

namespace Vantorium::Render::MatrixPoolImpl {

struct DataPage;
struct HandlePage;

struct EntryHeader {
    EntryHeader** pHandle; // null once dead
    int32_t RefCount;      // 0: dead
    int16_t PageOffset;    // page start - entry address
    uint8_t SizeUnits;     // 16-byte units, header included
    uint8_t Format;
};
static_assert(sizeof(EntryHeader) == 16);

class MatrixPool : public RefCountBase<MatrixPool, 65> {
public:
    static constexpr uint32_t PageBytes = 4096;
    static constexpr uint32_t PageHeaderBytes = 32;
    static constexpr uint32_t PageEntryBytes = PageBytes - PageHeaderBytes; // 4064
    static constexpr uint32_t SkipThreshold = 203;
    static constexpr uint32_t HoleThreshold = 1016;
    static constexpr unsigned SlotsPerHandlePage = 249;

    explicit MatrixPool(MemoryHeap* heap);
    ~MatrixPool() override;

    HMatrix CreateMatrix(const Matrix2x4& m, const Cxform& cx, unsigned format);
    HMatrix CreateMatrix(const Matrix2x4& m, unsigned format = 0);
    HMatrix CreateMatrix(const Matrix3x4& m, const Cxform& cx, unsigned format);
    HMatrix CreateMatrix(const Matrix3x4& m, unsigned format = HMatrix::Has_3D);

    uint64_t GetTotalBytes() const { return TotalBytes; }
    uint64_t GetPageCount() const { return PageCount; }
    uint64_t GetGarbageBytes() const { return GarbageBytes; }
    bool HasSparePage() const { return pSparePage != nullptr; }
    // Handle slots in use.
    uint64_t GetHandleCount() const;

    // Offset of a part (index 0-3: bits 0x01, 0x02, 0x04, 0x08) or of the matrix (index 4), in
    // 16-byte units after the header, for the low four format bits.
    static unsigned PartOffset(unsigned format, unsigned index);
    static unsigned EntryUnits(unsigned format);
    static MatrixPool* FromSlot(EntryHeader** slot);

    // Handle side (HMatrix).
    void ReleaseEntry(EntryHeader* entry);
    // A new entry of format for the slot's handle, the old parts copied; false when no room.
    bool Relayout(EntryHeader** slot, uint8_t newFormat);

private:
    struct HandleAllocator {
        MemoryHeap* pHeap;
        MatrixPool* pPool;
        HandlePage* pFull;
        HandlePage* pFree;
    };

    EntryHeader** TakeSlot();
    void ReturnSlot(EntryHeader** slot);
    EntryHeader* Reserve(uint32_t bytes);
    bool PartialCompact(DataPage* start);
    DataPage* NewDataPage();
    void KillEntry(EntryHeader* entry);
    HMatrix Create(const float* rows, bool is3D, const Cxform* cx, unsigned format);

    MemoryHeap* pHeap;
    uint64_t TotalBytes = 0;
    uint64_t PageCount = 0;
    uint64_t GarbageBytes = 0;
    HandleAllocator Handles;
    DataPage* pFirstPage = nullptr;
    DataPage* pLastPage = nullptr;
    DataPage* pCurrentPage = nullptr;
    DataPage* pResumePage = nullptr;
    DataPage* pSparePage = nullptr;
};

} // namespace Vantorium::Render::MatrixPoolImpl
