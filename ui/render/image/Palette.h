// Palette: a counted block of 32-bit colours (bytes B, G, R, A), made in one piece on a heap. The
// alpha flag says whether the colours' alpha means anything.
#pragma once

#include <atomic>
#include <cstdint>

namespace Vantorium {
class MemoryHeap;
}

namespace Vantorium::Render {

class Palette {
public:
    // New colours are zero; null when the heap (the global heap when none) has no room.
    static Palette* Create(uint16_t colorCount, bool hasAlpha, MemoryHeap* heap = nullptr);

    void AddRef() { RefCount.fetch_add(1, std::memory_order_relaxed); }
    void Release();

    uint16_t GetColorCount() const { return ColorCount; }
    bool HasAlpha() const { return Alpha != 0; }
    uint32_t* GetColors() { return reinterpret_cast<uint32_t*>(this + 1); }
    const uint32_t* GetColors() const { return reinterpret_cast<const uint32_t*>(this + 1); }

private:
    Palette() = default;
    std::atomic<int32_t> RefCount{1};
    uint16_t ColorCount = 0;
    uint8_t Alpha = 0;
};

} // namespace Vantorium::Render
