#include "sdk/geometry/QelTypedArray.h"

#include "sdk/core/QelMemory.h"

#include <cstring>

namespace {

void CopyReference(void* destination, const void* source)
{
    if (destination) std::memcpy(destination, source, 8);
}

void CopyReferences(void* destination, const void* source, int32_t n)
{
    if (n > 0) std::memcpy(destination, source, size_t(n) * 8);
}

int32_t ReferenceDistance(const void* end, const void* begin)
{
    return int32_t((static_cast<const char*>(end) - static_cast<const char*>(begin)) / 8);
}

void CopyPoint3d(void* destination, const void* source)
{
    if (destination) std::memcpy(destination, source, 24);
}

void CopyPoints3d(void* destination, const void* source, int32_t n)
{
    for (int32_t i = 0; i < n; ++i)
        CopyPoint3d(static_cast<char*>(destination) + size_t(i) * 24, static_cast<const char*>(source) + size_t(i) * 24);
}

int32_t Point3dDistance(const void* end, const void* begin)
{
    return int32_t((static_cast<const char*>(end) - static_cast<const char*>(begin)) / 24);
}

// Growth of single appends: +8 below 32 elements, doubling from there.
int64_t GrownCapacity(int32_t capacity)
{
    return capacity < 32 ? int64_t(capacity) + 8 : int64_t(capacity) * 2;
}

} // namespace

const QelElementTraits QelReferenceTraits = {&CopyReference, &CopyReferences, nullptr, nullptr, &ReferenceDistance, 8};
const QelElementTraits QelPoint3dTraits = {&CopyPoint3d, &CopyPoints3d, nullptr, nullptr, &Point3dDistance, 24};

void QelNullReferences(void* first, int32_t n)
{
    if (n > 0) std::memset(first, 0, size_t(n) * 8);
}

namespace {

size_t ElementSize(const QelTypedArray& a)
{
    return a.traits ? a.traits->elementSize : 0;
}

char* Element(const QelTypedArray& a, int64_t index)
{
    return static_cast<char*>(a.data) + size_t(index) * ElementSize(a);
}

void DestroyMany(const QelTypedArray& a, void* first, int32_t n)
{
    if (n > 0 && a.traits && a.traits->destroyMany) a.traits->destroyMany(first, n);
}

// Reallocates the block to exactly n elements (n > 0); false and no change on failure.
bool SetCapacity(QelTypedArray& a, int64_t n)
{
    const size_t element = ElementSize(a);
    if (n <= 0 || n > INT32_MAX || element == 0) return false;
    const uint64_t bytes = uint64_t(n) * element;
    if (bytes > uint64_t(SIZE_MAX) / 2) return false;
    void* block = QelRealloc(a.data, size_t(bytes));
    if (!block) return false;
    a.data = block;
    a.capacity = int32_t(n);
    return true;
}

bool Grow(QelTypedArray& a)
{
    if (a.count < a.capacity) return true;
    return SetCapacity(a, GrownCapacity(a.capacity));
}

bool EnsureExact(QelTypedArray& a, int64_t n)
{
    if (n > INT32_MAX) return false;
    return a.capacity >= n || SetCapacity(a, n);
}

bool Inside(const QelTypedArray& a, const void* pos)
{
    if (!a.data) return false;
    const char* p = static_cast<const char*>(pos);
    const char* begin = static_cast<const char*>(a.data);
    const size_t element = ElementSize(a);
    if (p < begin || p > begin + size_t(a.count) * element) return false;
    return element && size_t(p - begin) % element == 0;
}

} // namespace

void QelTypedArray::Init(const QelElementTraits* elementTraits)
{
    data = nullptr;
    count = capacity = 0;
    traits = elementTraits;
}

bool QelTypedArray::InitWithCount(int32_t n, QelConstructMany construct, const QelElementTraits* elementTraits)
{
    Init(elementTraits);
    if (n <= 0) return true;
    if (!SetCapacity(*this, n)) return false;
    count = n;
    if (construct) construct(data, n);
    return true;
}

bool QelTypedArray::InitFilled(int32_t n, const void* value, const QelElementTraits* elementTraits)
{
    // A previous block belongs to this record when the traits match; free it first.
    if (data && traits) Free();
    Init(elementTraits);
    if (n < 1) return false;
    if (!SetCapacity(*this, n)) return false;
    count = n;
    for (int32_t i = 0; i < n; ++i) traits->copyOne(Element(*this, i), value);
    return true;
}

bool QelTypedArray::CopyConstruct(const QelTypedArray& other)
{
    Init(other.traits);
    return AppendAll(other);
}

void QelTypedArray::Free()
{
    if (count > 0) DestroyMany(*this, data, count);
    QelFree(data);
    data = nullptr;
    count = capacity = 0;
}

void QelTypedArray::Clear()
{
    DestroyMany(*this, data, count);
    count = 0;
}

bool QelTypedArray::Reserve(int32_t n)
{
    if (capacity >= n) return true;
    return SetCapacity(*this, n);
}

bool QelTypedArray::Resize(int32_t n, QelConstructMany construct)
{
    if (n < 0) return false;
    if (n == count) return true;
    if (n > count) {
        if (!EnsureExact(*this, n)) return false;
        if (construct) construct(Element(*this, count), n - count);
    } else {
        DestroyMany(*this, Element(*this, n), count - n);
    }
    count = n;
    return true;
}

bool QelTypedArray::ResizeFilled(int32_t n, const void* value)
{
    if (n < 0) return false;
    if (n == count) return true;
    if (n > count) {
        if (!EnsureExact(*this, n)) return false;
        for (int32_t i = count; i < n; ++i) traits->copyOne(Element(*this, i), value);
    } else {
        DestroyMany(*this, Element(*this, n), count - n);
    }
    count = n;
    return true;
}

void* QelTypedArray::AppendSlot()
{
    if (!traits || !Grow(*this)) return nullptr;
    return Element(*this, count++);
}

void* QelTypedArray::Append(const void* source)
{
    // The source may lie in our own block, which growing can move.
    if (count == capacity && Inside(*this, source) && source != End()) {
        const size_t offset = size_t(static_cast<const char*>(source) - static_cast<const char*>(data));
        if (!Grow(*this)) return nullptr;
        source = static_cast<const char*>(data) + offset;
    }
    void* slot = AppendSlot();
    if (slot && traits->copyOne) traits->copyOne(slot, source);
    return slot;
}

void* QelTypedArray::AppendConstructed(QelConstructOne construct)
{
    void* slot = AppendSlot();
    if (slot && construct) construct(slot);
    return slot;
}

void* QelTypedArray::AppendWith(const void* value, QelConstructWith function)
{
    void* slot = AppendSlot();
    if (slot && function) function(slot, value);
    return slot;
}

bool QelTypedArray::AppendReference(const void* value)
{
    if (!traits || traits->elementSize != 8) return false;
    void* slot = AppendSlot();
    if (!slot) return false;
    std::memcpy(slot, &value, 8);
    return true;
}

bool QelTypedArray::AppendAll(const QelTypedArray& other)
{
    if (!traits) return false;
    const int32_t n = other.count;
    const int64_t total = int64_t(count) + n;
    if (total <= 0) return true;
    // Copying from ourselves: the source block moves with the reallocation.
    const bool self = &other == this;
    if (!SetCapacity(*this, total)) return false;
    if (n > 0) traits->copyMany(Element(*this, count), self ? data : other.data, n);
    count = int32_t(total);
    return true;
}

bool QelTypedArray::Assign(const QelTypedArray& other)
{
    if (&other == this) return true;
    DestroyMany(*this, data, count);
    count = 0;
    return AppendAll(other);
}

bool QelTypedArray::AssignRange(const void* first, const void* last)
{
    if (!traits) return false;
    const int32_t n = traits->distance(last, first);
    if (n < 0) return false;
    // A range inside our own block cannot survive destroying and reallocating it.
    if (n > 0 && Inside(*this, first)) return false;
    DestroyMany(*this, data, count);
    count = 0;
    if (n == 0) return true;
    if (!EnsureExact(*this, n)) return false;
    traits->copyMany(data, first, n);
    count = n;
    return true;
}

void* QelTypedArray::MakeRoom(void* pos)
{
    if (!traits || (!Inside(*this, pos) && pos != End())) return nullptr;
    const int32_t index = data ? int32_t((static_cast<char*>(pos) - static_cast<char*>(data)) / ElementSize(*this)) : 0;
    if (!Grow(*this)) return nullptr;
    char* slot = Element(*this, index);
    const size_t element = ElementSize(*this);
    if (element == 8) {
        for (int32_t i = count; i > index; --i) std::memcpy(Element(*this, i), Element(*this, i - 1), 8);
    } else if (count > index) {
        std::memmove(slot + element, slot, size_t(count - index) * element);
    }
    ++count;
    return slot;
}

void* QelTypedArray::InsertAt(void* pos, const void* value)
{
    // A value inside the block would shift under the move: copy it out first.
    alignas(16) unsigned char local[64];
    if (value && Inside(*this, value) && ElementSize(*this) <= sizeof(local)) {
        std::memcpy(local, value, ElementSize(*this));
        value = local;
    }
    void* slot = MakeRoom(pos);
    if (slot && value && traits->copyOne) traits->copyOne(slot, value);
    return slot;
}

void* QelTypedArray::InsertConstructed(void* pos, QelConstructOne construct)
{
    void* slot = MakeRoom(pos);
    if (slot && construct) construct(slot);
    return slot;
}

void* QelTypedArray::InsertWith(void* pos, const void* value, QelConstructWith function)
{
    void* slot = MakeRoom(pos);
    if (slot && function) function(slot, value);
    return slot;
}

void* QelTypedArray::InsertReference(void* pos, const void* value)
{
    if (!traits || traits->elementSize != 8) return nullptr;
    void* slot = MakeRoom(pos);
    if (slot) std::memcpy(slot, &value, 8);
    return slot;
}

void* QelTypedArray::InsertCopies(void* pos, int32_t n, const void* value)
{
    if (!traits || n < 0 || (!Inside(*this, pos) && pos != End())) return nullptr;
    const size_t element = ElementSize(*this);
    const int32_t index = data ? int32_t((static_cast<char*>(pos) - static_cast<char*>(data)) / element) : 0;
    if (n == 0) return pos;
    alignas(16) unsigned char local[64];
    if (Inside(*this, value) && element <= sizeof(local)) {
        std::memcpy(local, value, element);
        value = local;
    } else if (Inside(*this, value)) {
        return nullptr;
    }
    if (!EnsureExact(*this, int64_t(count) + n)) return nullptr;
    char* slot = Element(*this, index);
    if (count > index) std::memmove(slot + size_t(n) * element, slot, size_t(count - index) * element);
    for (int32_t i = 0; i < n; ++i) traits->copyOne(slot + size_t(i) * element, value);
    count += n;
    return slot;
}

void* QelTypedArray::InsertRange(void* pos, const void* first, const void* last)
{
    if (!traits || (!Inside(*this, pos) && pos != End())) return nullptr;
    const int32_t n = traits->distance(last, first);
    if (n < 0 || (n > 0 && Inside(*this, first))) return nullptr;
    const size_t element = ElementSize(*this);
    const int32_t index = data ? int32_t((static_cast<char*>(pos) - static_cast<char*>(data)) / element) : 0;
    if (n == 0) return pos;
    if (!EnsureExact(*this, int64_t(count) + n)) return nullptr;
    char* slot = Element(*this, index);
    if (count > index) std::memmove(slot + size_t(n) * element, slot, size_t(count - index) * element);
    traits->copyMany(slot, first, n);
    count += n;
    return slot;
}

void QelTypedArray::PopBack()
{
    if (count <= 0) return;
    --count;
    if (traits->destroyOne) traits->destroyOne(Element(*this, count));
}

void* QelTypedArray::EraseAt(void* pos)
{
    if (!Inside(*this, pos) || pos == End()) return nullptr;
    const size_t element = ElementSize(*this);
    char* p = static_cast<char*>(pos);
    if (traits->destroyOne) traits->destroyOne(p);
    const size_t tail = size_t(static_cast<char*>(End()) - p) - element;
    std::memmove(p, p + element, tail);
    --count;
    return pos;
}

void* QelTypedArray::EraseRange(void* first, void* last)
{
    if (!Inside(*this, first) || !Inside(*this, last) || last < first) return nullptr;
    const int32_t n = traits->distance(last, first);
    if (n == 0) return first;
    DestroyMany(*this, first, n);
    std::memmove(first, last, size_t(static_cast<char*>(End()) - static_cast<char*>(last)));
    count -= n;
    return first;
}

void QelTypedArray::Swap(QelTypedArray& other)
{
    void* d = data;
    const int32_t c = count;
    const int32_t cap = capacity;
    data = other.data;
    count = other.count;
    capacity = other.capacity;
    other.data = d;
    other.count = c;
    other.capacity = cap;
}

void* QelTypedArray::At(int32_t index) const
{
    if (index < 0 || index >= count) return nullptr;
    return Element(*this, index);
}

void* QelTypedArray::End() const
{
    return data ? Element(*this, count) : nullptr;
}

void* QelTypedArray::ReferenceAt(int32_t index) const
{
    void* slot = At(index);
    if (!slot || ElementSize(*this) != 8) return nullptr;
    void* value;
    std::memcpy(&value, slot, 8);
    return value;
}
