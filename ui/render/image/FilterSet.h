// FilterSet: an ordered list of counted filters (drawing order) and the cache-as-bitmap flag. A set
// is changed only before it is shared; code that wants to change a shared set clones it first.
#pragma once

#include "ui/kernel/RefCount.h"

#include <cstddef>
#include <cstdint>

namespace Vantorium::Render {

class Filter;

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
