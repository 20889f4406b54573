// Support objects of the IFF file classes: the chunk visitor a walk can report to, the shared
// store of the buffered-group switch, and readers of single values from a byte cursor.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

// Callbacks for a walk over an IFF file, in four sets chosen by kind (1-4): each set has a
// callback for concatenation and list groups, one for form and property groups, and one for
// chunks (and for the end of every group, tag "GEND" with size 0). Defaults answer 0.
class qzIffVisitor {
public:
    virtual ~qzIffVisitor() = default;
    virtual int BeginGroup1(uint32_t, uint64_t) { return 0; }
    virtual int BeginOtherGroup1(uint32_t, uint64_t) { return 0; }
    virtual int Chunk1(uint32_t, uint64_t) { return 0; }
    virtual int BeginGroup2(uint32_t, uint64_t) { return 0; }
    virtual int BeginOtherGroup2(uint32_t, uint64_t) { return 0; }
    virtual int Chunk2(uint32_t, uint64_t) { return 0; }
    virtual int BeginGroup3(uint32_t, uint64_t) { return 0; }
    virtual int BeginOtherGroup3(uint32_t, uint64_t) { return 0; }
    virtual int Chunk3(uint32_t, uint64_t) { return 0; }
    virtual int BeginGroup4(uint32_t, uint64_t) { return 0; }
    virtual int BeginOtherGroup4(uint32_t, uint64_t) { return 0; }
    virtual int Chunk4(uint32_t, uint64_t) { return 0; }

    // Picks the set the dispatches call: kind − 1 for 1-4; any other value is refused with -1 and
    // the kind stays as it was.
    int SetKind(int value);
    int Kind() const { return kind; }

    // The callback of the current set, or 0 when the kind is outside 1-4.
    int DispatchBeginGroup(uint32_t tag, uint64_t value);
    int DispatchBeginOtherGroup(uint32_t tag, uint64_t value);
    int DispatchChunk(uint32_t tag, uint64_t value);

    int32_t kind = 0;
};

// The library's buffered-group store: a switch nothing in the system turns on, and staged chunks
// that each own a block from the SDK allocator (1024 bytes to start). Shared by every file, so
// it is locked.
class qzIffBuffer {
public:
    struct Item {
        uint32_t tag = 0;
        uint8_t* block = nullptr;
        uint32_t count = 0;
        uint32_t capacity = 0;
    };
    static bool Buffering();
    static void SetBuffering(bool on);
    // The item at index, made (with its block) when index is the next one; null when index is
    // beyond that or the block cannot be had. Valid until FreeAll.
    static Item* ItemAt(int index);
    static int ItemCount();
    static uint64_t Total();
    // Frees every item's block, last to first, and the item list; count and total become 0.
    static void FreeAll();

private:
    static std::mutex sLock;
    static bool sBuffering;
    static std::vector<std::unique_ptr<Item>> sItems; // items stay put while others are added
    static uint64_t sTotal;
};

// Single values from a cursor with a count of bytes left: each moves the cursor past the value
// and lowers the count, or gives null (value and count untouched) when too few bytes are left.
const uint8_t* qzIffReadByte(const uint8_t* cursor, int64_t& remaining, uint8_t& value);
// A byte equal to 1 is true.
const uint8_t* qzIffReadBool(const uint8_t* cursor, int64_t& remaining, bool& value);
// A big-endian 32-bit integer.
const uint8_t* qzIffReadInt32(const uint8_t* cursor, int64_t& remaining, int32_t& value);
