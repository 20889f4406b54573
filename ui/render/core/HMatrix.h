// HMatrix: a one-pointer handle to a pooled matrix entry. The pointer names a fixed handle slot
// that holds the entry's address, so entries may move (compaction, re-layout) while handles stay
// valid. Copying a handle adds a reference to the entry; the last release frees its space. The
// null handle (the default, and every failed creation) reads as the 2D identity with no parts and
// ignores setters. Render thread only; no locks.
#pragma once

#include "ui/render/core/Cxform.h"
#include "ui/render/core/Matrix2x4.h"
#include "ui/render/core/Matrix3x4.h"

#include <cstddef>
#include <cstdint>

namespace Vantorium::Render {

namespace MatrixPoolImpl {
struct EntryHeader;
class MatrixPool;
} // namespace MatrixPoolImpl

class HMatrix {
public:
    enum Format : uint8_t {
        Has_Cxform = 0x01,
        Has_TextureMatrix0 = 0x02,
        Has_TextureMatrix1 = 0x04,
        Has_UserData = 0x08,
        Has_3D = 0x10,
    };
    static constexpr size_t UserDataSize = 64;

    HMatrix();
    HMatrix(const HMatrix& other);
    HMatrix& operator=(const HMatrix& other);
    // Moving takes the reference over and leaves the source the null handle.
    HMatrix(HMatrix&& other) noexcept;
    HMatrix& operator=(HMatrix&& other) noexcept;
    ~HMatrix();

    bool IsNull() const;
    void Release();
    bool operator==(const HMatrix& o) const { return pSlot == o.pSlot; }

    void SetCxform(const Cxform& cx);
    void SetMatrix2D(const Matrix2x4& m);
    void SetMatrix3D(const Matrix3x4& m);
    void SetTextureMatrix(const Matrix2x4& m, unsigned index);
    void SetUserData(const void* data, size_t bytes);

    uint8_t GetFormat() const;
    bool Is3D() const { return (GetFormat() & Has_3D) != 0; }
    // Size of the entry in bytes, header included.
    size_t GetEntrySize() const;
    Matrix2x4 GetMatrix2D() const;
    // The 3D matrix; a 2D entry reads with the third row (0, 0, 1, 0).
    Matrix3x4 GetMatrix3D() const;
    Cxform GetCxform() const;
    Matrix2x4 GetTextureMatrix(unsigned index) const;
    // The 64-byte user block, or null when the entry has none.
    const uint8_t* GetUserData() const;
    // The slot address: stays the same for the handle's whole life.
    const void* GetSlot() const { return pSlot; }

private:
    friend class MatrixPoolImpl::MatrixPool;
    explicit HMatrix(MatrixPoolImpl::EntryHeader** slot) : pSlot(slot) {}
    MatrixPoolImpl::EntryHeader* Entry() const { return *pSlot; }
    // Adds a part (re-layout); false when the pool has no room.
    bool AddParts(uint8_t bits);

    MatrixPoolImpl::EntryHeader** pSlot;
};

} // namespace Vantorium::Render
