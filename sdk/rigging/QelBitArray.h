// QelBitArray: a growable set of flags indexed by an unsigned 32-bit bit number. Bit b lives in byte
// b / 8 at position b mod 8, least significant first. The buffer only grows while the array is used
// and is freed by the destructor; after an allocation failure the array is empty and a later
// SetBit retries. The searches answer kNone (all ones) when there is no bit to report.
#pragma once

#include <cstdint>

class QelBitArray {
public:
    static constexpr uint32_t kNone = 0xFFFFFFFFu;

    explicit QelBitArray(uint32_t bitCount = 0);
    virtual ~QelBitArray();
    QelBitArray(const QelBitArray&) = delete;
    QelBitArray& operator=(const QelBitArray&) = delete;

    // Both grow the buffer to hold b first. kNone is refused: it is the searches' "none".
    void SetBit(uint32_t b);
    void ClearBit(uint32_t b);
    // Every byte of the current buffer; the size is kept.
    void SetAll(bool value);
    bool GetBit(uint32_t b) const;

    uint32_t GetFirstSetBit() const;
    uint32_t GetLastSetBit() const;
    uint32_t GetNextSetBit(uint32_t b) const;
    uint32_t GetPreviousSetBit(uint32_t b) const;

    // Reallocates to n + n mod 4 bytes (at least 4), zeroing the new bytes. A size that does not fit
    // an int, or a failed allocation, leaves the array empty.
    void Grow(int n);

    int GetSize() const { return mSize; }
    const uint8_t* GetBuffer() const { return mBuffer; }

private:
    uint8_t* mBuffer = nullptr;
    int mSize = 0;
};
