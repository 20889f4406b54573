// MovieMemoryParams: how a new movie's own heap is made and how its script heap is collected.
// The first words are the heap description; the rest tune the collector of script movies.
#pragma once

#include "ui/kernel/MemoryHeap.h"

#include <cstdint>

namespace Vantorium::Wqo {

struct MovieMemoryParams {
    MemoryHeap::HeapDesc Desc;
    // The share of the heap's footprint it may grow by before a collection runs.
    float HeapLimitMultiplier = 0.25f;
    // The collector's tuning, handed to a script movie's collector in this order. All ones (-1)
    // picks its default: 1000 possible roots before a collection, no forced collection by frame
    // count, a first heap limit of 128 KB, and full passes every 5, 5 and 10 collections of the
    // three generations.
    uint32_t MaxCollectionRoots = UINT32_MAX;
    uint32_t FramesBetweenCollections = UINT32_MAX;
    uint32_t InitialHeapLimit = UINT32_MAX;
    uint32_t PassPeriodA = UINT32_MAX, PassPeriodB = UINT32_MAX, PassPeriodC = UINT32_MAX;
    // The movie's memory budget in bytes (0: a quarter of physical memory): each load the host's
    // loader makes with these parameters may allocate that much for the movie body, bitmaps and
    // fonts, and the movie's script heap (its objects, strings and ByteArrays) grows no further
    // than that, nor past a smaller footprint limit in Desc.
    uint64_t MemoryBudget = 0;

    // What the viewer passes: a 16-byte aligned heap growing by 8192 bytes with no big-block
    // threshold and no footprint limit of its own (the memory budget bounds it).
    static MovieMemoryParams Defaults()
    {
        MovieMemoryParams p;
        p.Desc.Flags = 0;
        p.Desc.MinAlignment = 16;
        p.Desc.SegmentGranularity = 8192;
        p.Desc.InitialReserve = 8192;
        p.Desc.LargeBlockThreshold = UINT64_MAX;
        p.Desc.FootprintLimit = 0;
        p.Desc.HeapId = 0;
        p.Desc.AllocatorSlot = 0;
        return p;
    }
};

} // namespace Vantorium::Wqo
