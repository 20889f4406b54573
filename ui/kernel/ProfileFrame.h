// The profiler's frame records: ProfileFrame holds one frame's counters, the function timings
// (MovieFunctionStats, MovieFunctionTreeStats) and three memory report trees (MemItem). The player
// fills them; the kernel only builds and destroys them. Every record is counted and lives in the
// heap that holds its owner.
#pragma once

#include "ui/kernel/ArrayData.h"
#include "ui/kernel/HashSet.h"
#include "ui/kernel/RefCount.h"
#include "ui/kernel/String.h"

#include <cstdint>

namespace Vantorium {

class MemItem : public RefCountBase<MemItem, 2> {
public:
    MemItem();

    String Name;
    uint32_t Value = 0;
    uint8_t Flags[2] = {0, 0};
    uint32_t Value2 = 0;
    Ptr<RefCountImpl> pRef;
    ArrayData<Ptr<MemItem>> Children;
};

namespace Wqo {
namespace YQR {

// An entry of the function tables: a function key and a counted description of it.
struct FunctionEntry {
    uint64_t Key;
    Ptr<RefCountImpl> pDesc;
    bool operator==(const FunctionEntry& other) const { return Key == other.Key; }
    bool operator==(uint64_t key) const { return Key == key; }
};

struct FunctionEntryHash {
    uint64_t operator()(uint64_t key) const { return key ^ (key >> 6); }
    uint64_t operator()(const FunctionEntry& e) const { return (*this)(e.Key); }
};

// Per-function timing of one frame.
struct FunctionTiming {
    uint64_t FunctionKey;
    uint64_t TimesCalled;
    uint64_t TotalTime;
    uint64_t ChildTime;
};

class MovieFunctionStats : public RefCountBase<MovieFunctionStats, 578> {
public:
    MovieFunctionStats();

    ArrayData<FunctionTiming> Timings;
    HashSet<FunctionEntry, FunctionEntryHash> Functions;
};

class MovieFunctionTreeStats : public RefCountBase<MovieFunctionTreeStats, 2> {
public:
    MovieFunctionTreeStats();

    String Name;
    ArrayData<Ptr<MovieFunctionTreeStats>> Children;
    HashSet<FunctionEntry, FunctionEntryHash> Functions;
};

class ProfileFrame : public RefCountBase<ProfileFrame, 578> {
public:
    // The frame's records come from the heap that holds the frame; one that cannot be had stays null.
    ProfileFrame();

    uint64_t TimeStamp = 0;
    uint64_t FramePeriod = 0;
    uint8_t Flags = 0;
    // Counters written and read by the profiler.
    uint32_t Counters32[32] = {};
    uint64_t Counters64[16] = {};
    // Members are destroyed in reverse order: the second object list, the memory reports (third
    // first), the two plain arrays, the tree and flat function statistics, the first object list.
    ArrayData<Ptr<RefCountImpl>> ObjectList;
    Ptr<MovieFunctionStats> FunctionStats;
    Ptr<MovieFunctionTreeStats> FunctionTreeStats;
    ArrayData<uint64_t> PlainA;
    ArrayData<uint64_t> PlainB;
    Ptr<MemItem> MemoryReports[3];
    ArrayData<Ptr<RefCountImpl>> ObjectList2;
};

} // namespace YQR
} // namespace Wqo
} // namespace Vantorium
