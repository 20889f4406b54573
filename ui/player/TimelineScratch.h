// TimelineScratch: the list a timeline builds when it goes back to an earlier frame (the target
// frame's objects by depth), kept by the movie so that looping timelines allocate nothing once
// it has grown. Entries past Count keep their memory for the next rebuild.
#pragma once

#include "ui/kernel/ArrayData.h"
#include "ui/player/PlaceObjectTag.h"

namespace Vantorium::Wqo {

class TimelineScratch {
public:
    struct Slot {
        PlaceObjectTag Tag;
        uint32_t CreateFrame = 0;
    };

    size_t GetCount() const { return Count; }
    Slot& operator[](size_t i) { return Slots[i]; }
    void Reset() { Count = 0; }
    // The slot of a depth, or -(insertion point) - 1.
    intptr_t Find(uint32_t depth) const
    {
        size_t lo = 0, hi = Count;
        while (lo < hi) {
            const size_t mid = (lo + hi) / 2;
            if (Slots[mid].Tag.Depth < depth) lo = mid + 1;
            else hi = mid;
        }
        return lo < Count && Slots[lo].Tag.Depth == depth ? intptr_t(lo) : -intptr_t(lo) - 1;
    }
    bool InsertAt(size_t index, const PlaceObjectTag& tag, uint32_t frame)
    {
        if (Count == Slots.GetSize() && !Slots.PushBack(Slot())) return false;
        for (size_t i = Count; i > index; --i) Slots[i] = Slots[i - 1];
        Slots[index].Tag = tag;
        Slots[index].CreateFrame = frame;
        ++Count;
        return true;
    }
    void RemoveAt(size_t index)
    {
        for (size_t i = index; i + 1 < Count; ++i) Slots[i] = Slots[i + 1];
        --Count;
    }

    bool InUse = false;

private:
    ArrayData<Slot> Slots;
    size_t Count = 0;
};

} // namespace Vantorium::Wqo
