#include "ui/render/image/FilterSet.h"

#include "ui/render/image/BlurFilterImpl.h"
#include "ui/render/image/CacheAsBitmapFilter.h"

#include <cstring>

namespace Vantorium::Render {
namespace {

void ReleaseFilter(Filter* f)
{
    if (f) f->Release();
}

} // namespace

uint32_t DrawnFilterPasses(const Filter& filter)
{
    if (!filter.HasVisibleEffect()) return 0;
    switch (filter.Kind) {
    case FilterKind_Blur:
        return 2 * DrawnBlurPasses(static_cast<const BlurFilterImpl&>(filter).Params.Passes);
    case FilterKind_Shadow:
    case FilterKind_Glow:
    case FilterKind_Bevel:
    case FilterKind_GradientGlow:
    case FilterKind_GradientBevel:
        // The blur, then the pass that lays it against the object.
        return 2 * DrawnBlurPasses(static_cast<const BlurFilterImpl&>(filter).Params.Passes) + 1;
    case FilterKind_ColorMatrix:
    case FilterKind_Convolution: return 1;
    default: return 0;
    }
}

FilterSet::FilterSet(Filter* filter)
{
    if (filter) AddFilter(filter);
}

FilterSet::~FilterSet()
{
    while (Size) ReleaseFilter(Filters[--Size]);
    if (Filters) GlobalHeap->Free(Filters);
}

bool FilterSet::Resize(size_t n)
{
    // Grows to n + n / 4 when short, shrinks to n below half; capacities in multiples of 4.
    size_t capacity = Capacity;
    if (n > Capacity) capacity = n + n / 4;
    else if (n < Capacity / 2) capacity = n;
    capacity = (capacity + 3) & ~size_t(3);
    while (Size > n) ReleaseFilter(Filters[--Size]);
    if (capacity != Capacity) {
        if (capacity == 0) {
            GlobalHeap->Free(Filters);
            Filters = nullptr;
        } else {
            // The heap hears of the growth first, while it may still free memory.
            if (Filters && capacity > Capacity && !GlobalHeap->PrepareGrowth(Filters, capacity * sizeof(Filter*)))
                return false;
            void* block = Filters ? GlobalHeap->Realloc(Filters, capacity * sizeof(Filter*))
                                  : RefCountDetail::AllocBeside(capacity * sizeof(Filter*), this, 2);
            if (!block) {
                if (n > Capacity) return false;
            } else {
                Filters = static_cast<Filter**>(block);
                Capacity = capacity;
            }
        }
        if (capacity == 0) Capacity = 0;
    }
    for (size_t i = Size; i < n; ++i) Filters[i] = nullptr;
    Size = n;
    return true;
}

bool FilterSet::AddFilter(Filter* filter)
{
    if (Size == 1 && Filters[0] && Filters[0]->Kind == FilterKind_CacheAsBitmap) {
        if (filter) filter->AddRef();
        ReleaseFilter(Filters[0]);
        Filters[0] = filter;
        return true;
    }
    if (!Resize(Size + 1)) return false;
    if (filter) filter->AddRef();
    Filters[Size - 1] = filter;
    return true;
}

void FilterSet::RemoveFilter(size_t index)
{
    if (index >= Size) return;
    ReleaseFilter(Filters[index]);
    std::memmove(Filters + index, Filters + index + 1, (Size - index - 1) * sizeof(Filter*));
    Filters[Size - 1] = nullptr;
    Resize(Size - 1);
}

void FilterSet::SetCacheAsBitmap(bool flag)
{
    CacheAsBitmap = flag;
    if (flag && Size == 0) {
        if (CacheAsBitmapFilter* shared = CacheAsBitmapFilter::GetShared()) {
            AddFilter(shared);
            shared->Release();
        }
    } else if (!flag && Size == 1 && Filters[0] && Filters[0]->Kind == FilterKind_CacheAsBitmap) {
        RemoveFilter(0);
    }
}

FilterSet* FilterSet::Clone(bool deep, MemoryHeap* heap) const
{
    FilterSet* set = heap ? new (heap) FilterSet() : new (AutoHeap(this)) FilterSet();
    if (!set) return nullptr;
    set->CacheAsBitmap = CacheAsBitmap;
    for (size_t i = 0; i < Size; ++i) {
        Filter* f = Filters[i];
        if (deep && f) {
            f = f->Clone(heap);
            if (!f) {
                set->Release();
                return nullptr;
            }
        } else if (f) {
            f->AddRef();
        }
        const bool added = set->AddFilter(f);
        ReleaseFilter(f);
        if (!added) {
            set->Release();
            return nullptr;
        }
    }
    return set;
}

size_t FilterSet::GetDrawnFilterCount() const
{
    uint32_t passes = 0;
    for (size_t i = 0; i < Size; ++i) {
        passes += Filters[i] ? DrawnFilterPasses(*Filters[i]) : 0;
        if (passes > kMaxFilterSetPasses) return i;
    }
    return Size;
}

bool FilterSet::HasVisibleEffect() const
{
    if (CacheAsBitmap) return true;
    for (size_t i = 0; i < Size; ++i)
        if (Filters[i] && Filters[i]->HasVisibleEffect()) return true;
    return false;
}

bool FilterSet::SurvivesTransformChange(bool translated, bool rotated, bool scaled) const
{
    for (size_t i = 0; i < Size; ++i)
        if (Filters[i] && !Filters[i]->SurvivesTransformChange(translated, rotated, scaled)) return false;
    return true;
}

} // namespace Vantorium::Render
