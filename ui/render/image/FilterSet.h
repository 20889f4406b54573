// FilterSet: an ordered list of counted filters (drawing order) and the cache-as-bitmap flag. A set
// is changed only before it is shared; code that wants to change a shared set clones it first.
#pragma once

#include "ui/kernel/RefCount.h"

#include <cstddef>
#include <cstdint>

namespace Vantorium::Render {

class Filter;

// The most full-target passes one set draws. An authored filter at the highest quality costs
// 7 (three blur passes on each axis and the composite), the most the renderer draws 31; 256 is
// 36 of the first or 8 of the second, past what real movies stack on one object, while a list
// of 255 filters at 15 passes would be near 8,000 passes over a target up to 4096 x 4096.
inline constexpr uint32_t kMaxFilterSetPasses = 256;

// The passes drawing the filter costs at most: 0 when it changes nothing.
uint32_t DrawnFilterPasses(const Filter& filter);

class FilterSet : public RefCountBase<FilterSet, 2> {
public:
    explicit FilterSet(Filter* filter = nullptr);
    ~FilterSet() override;

    // Appends the filter (one reference taken; null may be stored), or replaces a lone
    // cache-as-bitmap filter. False when the array cannot grow.
    bool AddFilter(Filter* filter);
    void RemoveFilter(size_t index);
    void SetCacheAsBitmap(bool flag);
    bool GetCacheAsBitmap() const { return CacheAsBitmap; }

    size_t GetFilterCount() const { return Size; }
    Filter* GetFilter(size_t index) const { return index < Size ? Filters[index] : nullptr; }
    // How many filters from the first are drawn: those whose passes together stay within
    // kMaxFilterSetPasses; the rest are left out.
    size_t GetDrawnFilterCount() const;

    // A new set from heap (the heap holding this set when null) with the flag copied and every
    // filter added in order: cloned when deep, else shared. Null when an allocation fails.
    FilterSet* Clone(bool deep, MemoryHeap* heap = nullptr) const;
    bool HasVisibleEffect() const;
    bool SurvivesTransformChange(bool translated, bool rotated, bool scaled) const;

private:
    bool Resize(size_t n);

    Filter** Filters = nullptr;
    size_t Size = 0;
    size_t Capacity = 0;
    bool CacheAsBitmap = false;
};

} // namespace Vantorium::Render
