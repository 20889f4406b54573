// FrameLabelHash: a sprite's frame labels, label -> 0-based frame, in the kernel's open hash set.
// The hash folds ASCII case (String::HashNoCase, seed 5381) but equality compares the bytes
// exactly, so labels that differ only in case share a chain and stay two entries. Labels are bound
// to the heap of the table block, which comes from the heap the owner gave (its own).
#pragma once

#include "ui/kernel/HashSet.h"
#include "ui/kernel/String.h"

#include <cstdint>

namespace Vantorium::Wqo {

struct FrameLabel {
    String Label;
    int32_t Frame = 0;

    FrameLabel() = default;
    FrameLabel(const String& label, int32_t frame) : Label(label), Frame(frame) {}
    // Copies bind the label to the heap that holds the copy (sharing the data when it lives there).
    FrameLabel(const FrameLabel& other) : Frame(other.Frame) { Label.InitCopyLocalHeap(other.Label); }
    FrameLabel& operator=(const FrameLabel& other)
    {
        Label = other.Label;
        Frame = other.Frame;
        return *this;
    }

    bool operator==(const FrameLabel& other) const { return SameLabel(other.Label); }
    bool operator==(const String& label) const { return SameLabel(label); }
    bool SameLabel(const String& label) const;
};

struct FrameLabelHashFn {
    uint64_t operator()(const String& label) const
    {
        return String::HashNoCase(label.ToCStr(), label.GetSize(), 5381);
    }
    uint64_t operator()(const FrameLabel& entry) const { return (*this)(entry.Label); }
};

class FrameLabelHash {
public:
    using Set = HashSet<FrameLabel, FrameLabelHashFn>;

    explicit FrameLabelHash(MemoryHeap* heap = nullptr) : Labels(heap, 2) {}

    // The entry of an equal label, or null (nothing hashed while the table is empty).
    const FrameLabel* Lookup(const String& label) const;
    // Sets the label's frame, adding the label when it is new. False when no table could be had.
    bool Assign(const String& label, int32_t frame);
    // The slot of the entry with that home and an equal label, or -1.
    int64_t FindSlot(const String& label, uint64_t home) const;
    int64_t FindSlot(const FrameLabel& pair, uint64_t home) const { return FindSlot(pair.Label, home); }

    size_t GetCount() const { return Labels.GetSize(); }
    size_t GetSlotCount() const { return Labels.GetCapacity(); }
    void Clear() { Labels.Clear(); }
    template <typename F> void ForEach(F&& visit) const { Labels.ForEach(visit); }

private:
    Set Labels;
};

} // namespace Vantorium::Wqo
