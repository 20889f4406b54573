// The benchmarks' count of the SDK heap: allocation handlers that keep every block's size in a
// header of their own, so a reader's peak memory can be reported beside its speed (the SDK's own
// memory, not the process's).
#pragma once

#include "sdk/core/QelMemory.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>

// The SDK heap's live and peak bytes: every block carries its size in a header of its own.
struct HeapCount {
    static constexpr size_t kHeader = 16;
    static inline int64_t live = 0;
    static inline int64_t peak = 0;

    static void* Malloc(size_t size)
    {
        char* block = static_cast<char*>(std::malloc(size + kHeader));
        if (!block) return nullptr;
        *reinterpret_cast<size_t*>(block) = size;
        Count(int64_t(size));
        return block + kHeader;
    }
    static void* Calloc(size_t count, size_t size)
    {
        if (size && count > (SIZE_MAX - kHeader) / size) return nullptr;
        // calloc itself, so fresh pages are not written twice.
        char* block = static_cast<char*>(std::calloc(1, count * size + kHeader));
        if (!block) return nullptr;
        *reinterpret_cast<size_t*>(block) = count * size;
        Count(int64_t(count * size));
        return block + kHeader;
    }
    static void* Realloc(void* block, size_t size)
    {
        if (!block) return Malloc(size);
        char* base = static_cast<char*>(block) - kHeader;
        const size_t old = *reinterpret_cast<size_t*>(base);
        char* moved = static_cast<char*>(std::realloc(base, size + kHeader));
        if (!moved) return nullptr;
        *reinterpret_cast<size_t*>(moved) = size;
        Count(int64_t(size) - int64_t(old));
        return moved + kHeader;
    }
    static void Free(void* block)
    {
        if (!block) return;
        char* base = static_cast<char*>(block) - kHeader;
        Count(-int64_t(*reinterpret_cast<size_t*>(base)));
        std::free(base);
    }
    static void Count(int64_t change)
    {
        live += change;
        if (live > peak) peak = live;
    }
    static void Install()
    {
        static bool installed = false;
        if (installed) return;
        installed = true;
        QelSetMallocHandler(Malloc);
        QelSetCallocHandler(Calloc);
        QelSetReallocHandler(Realloc);
        QelSetFreeHandler(Free);
    }
    // The peak from here on, above what is live now.
    static int64_t StartPeak()
    {
        peak = live;
        return live;
    }
};

// The peak of one read above what was live before it, in MB and per byte of the file read.
inline void ReportHeapPeak(benchmark::State& state, int64_t peakBytes, int64_t fileBytes)
{
    state.counters["peak_MB"] = double(peakBytes) / (1 << 20);
    state.counters["peak_per_file_byte"] = double(peakBytes) / double(fileBytes);
    state.counters["file_MB"] = double(fileBytes) / (1 << 20);
}
