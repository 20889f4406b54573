// ListenerList: the listeners of one event type and phase on one dispatcher, in dispatch order:
// descending priority, equal priorities in registration order. A removal frees its slot and the
// slots close up once half of them are free, so a slot number holds until the next removal. A
// long list keeps an index from each function to its entry, so the duplicate test of an addition
// and the search of a removal take no walk. The slots and the index come from the heap named at
// construction (the movie's), so a script's listeners count against its memory.
#pragma once

#include "ui/kernel/ArrayData.h"
#include "ui/kernel/HashSet.h"
#include "ui/script/ScriptValue.h"

#include <cstddef>
#include <cstdint>

namespace Vantorium::Wqo {

struct ListenerEntry {
    int32_t Priority;
    ScriptValue Listener; // undefined in a free slot
    uint64_t Order = 0;   // registration order within the list
    uint64_t Key = 0;     // the function's identity hash (IdentityOf)
    bool Free = false;
};

class ListenerList {
public:
    // Null heap: the global heap.
    explicit ListenerList(MemoryHeap* heap = nullptr);
    ~ListenerList();
    ListenerList(const ListenerList&) = delete;
    ListenerList& operator=(const ListenerList&) = delete;

    // Live listeners.
    size_t GetSize() const { return Live; }
    // Slots in dispatch order, free ones among them.
    size_t GetSlotCount() const { return Slots.GetSize(); }
    ListenerEntry& GetSlot(size_t i) { return Slots[i]; }
    const ListenerEntry& GetSlot(size_t i) const { return Slots[i]; }

    // The slot of a live listener that is the same function, or -1.
    intptr_t Find(const ScriptValue& listener) const;
    // Adds a listener the caller knows is not there, after every one of a higher or equal
    // priority; false without memory, with the list unchanged but for a free slot.
    bool Add(int32_t priority, const ScriptValue& listener, bool weak);
    // Frees a live slot; other slot numbers may change.
    void RemoveAt(size_t slot);
    // Frees every live slot the test picks, in order; answers how many.
    template <class Pick> size_t RemoveIf(Pick&& pick);
    void Clear();

    // Equal for values that are strictly equal (numbers of any kind by their value).
    static uint64_t IdentityOf(const ScriptValue& value);

private:
    // Identity to (priority, order), which finds the slot by a binary search: slots keep that
    // order, free ones too. Places of one identity share a chain (the hash is the identity's); a
    // place equals another by all three words, so a removal takes its own.
    struct Place {
        uint64_t Key;
        int32_t Priority;
        uint64_t Order;
        bool operator==(const Place& other) const
        {
            return Key == other.Key && Priority == other.Priority && Order == other.Order;
        }
    };
    struct PlaceHash {
        uint64_t operator()(const Place& place) const { return (place.Key * 0x9E3779B97F4A7C15ULL) >> 7; }
    };

    intptr_t Locate(int32_t priority, uint64_t order) const;
    void Free(size_t slot);
    void CloseUp();
    bool BuildIndex();

    ArrayData<ListenerEntry> Slots;
    size_t Live = 0;
    uint64_t NextOrder = 0;
    HashSet<Place, PlaceHash> Index; // filled once the list is long
    bool Indexed = false;
};

template <class Pick> size_t ListenerList::RemoveIf(Pick&& pick)
{
    size_t removed = 0;
    for (size_t i = 0; i < Slots.GetSize(); ++i)
        if (!Slots[i].Free && pick(Slots[i])) {
            Free(i);
            ++removed;
        }
    CloseUp();
    return removed;
}

} // namespace Vantorium::Wqo
