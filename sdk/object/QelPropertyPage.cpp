#include "sdk/object/QelPropertyPage.h"

#include "sdk/core/QelMemory.h"
#include "sdk/core/QelNamePool.h"
#include "sdk/core/QelString.h"
#include "sdk/object/QelStringList.h"
#include "sdk/object/QelValueConvert.h"
#include "sdk/object/QelValueStorage.h"
#include "sdk/object/QelValueType.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>

namespace {

// An object's page holds only what it changes from its class, most often a few entries: blocks
// start small (a block of 1 KiB or more would also make the C heap sort its freed small blocks at
// every page) and grow by an eighth of the pool once it is large.
constexpr int kBlockNodes = 8;
// The first block comes inside the page itself, sized for what an object's page holds: the root's
// connections and a value or two it was given.
constexpr int kPageNodes = 3;
// Pages of up to this many own entries find children by a walk of their entries, not an index.
constexpr int kChildScanEntries = 8;
// Pages holding at most this many entries find names by a scan, without a table.
constexpr int kScannedEntries = 16;
// Data types whose children carry data types of their own nest; a type that reaches itself again
// would otherwise copy children forever.
constexpr int kMaxDataTypeDepth = 8;
constexpr int kMaxTypeChain = 16;

bool IsStorableType(int type) { return type > 0 && type < kQelValueTypeCount; }

// Plain codes can be converted into a zeroed stack buffer; the others need their class built.
bool IsPlainType(int type) { return (type >= 1 && type <= 17) || type == 19; }

bool Convert(void* destination, int destinationType, const void* source, int sourceType)
{
    if (!destination || !source || !IsStorableType(destinationType) || !IsStorableType(sourceType)) return false;
    return QelValueConvert(destination, QelValueType(destinationType), source, QelValueType(sourceType));
}

// Types whose conversion to their own type is an exact copy: a value of one compares with a stored
// value of the same type as it is, without the copy.
bool CopiesToItself(int type)
{
    return (type >= kQelValueNumber && type <= kQelValueMatrix) || type == kQelValueString;
}

// The given value converted into the stored value's type compares equal with it.
bool EqualsStored(const QelPropertyValue* stored, const void* value, int type)
{
    if (!stored || !stored->storage) return false;
    const int storedType = stored->type;
    if (storedType == type && CopiesToItself(type))
        return QelValueCompare(value, stored->storage, QelValueType(storedType));
    if (IsPlainType(storedType) && QelValueTypeSize(QelValueType(storedType)) <= 128) {
        alignas(16) unsigned char scratch[128] = {};
        return Convert(scratch, storedType, value, type) &&
               QelValueCompare(scratch, stored->storage, QelValueType(storedType));
    }
    void* scratch = QelValueAllocate(QelValueType(storedType));
    if (!scratch) return false;
    const bool equal = Convert(scratch, storedType, value, type) &&
                       QelValueCompare(scratch, stored->storage, QelValueType(storedType));
    QelValueFree(QelValueType(storedType), scratch);
    return equal;
}

void ReleaseConnection(QelPropertyConnection* record)
{
    if (record && --record->refCount <= 0 && record->destroy) record->destroy(record);
}

} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Records

struct QelPropertyRecordBlock {
    int live; // records of the block not yet released
};

namespace {

// Every record and value storage needs at most this alignment; the block itself comes from the heap.
constexpr size_t kRecordAlign = kQelValueStorageAlign;
static_assert(alignof(QelPropertyInfo) <= kRecordAlign && alignof(QelPropertyValue) <= kRecordAlign);
constexpr size_t RoundUp(size_t bytes) { return (bytes + kRecordAlign - 1) & ~(kRecordAlign - 1); }
constexpr size_t kBlockHead = RoundUp(sizeof(QelPropertyRecordBlock));
constexpr size_t kInfoBytes = RoundUp(sizeof(QelPropertyInfo));
constexpr size_t kValueHead = RoundUp(sizeof(QelPropertyValue));

int ValueCode(int type) { return (type >= 0 && type < kQelValueTypeCount) ? type : 0; }

size_t ValueBytes(int type) { return kValueHead + RoundUp(size_t(QelValueTypeSize(QelValueType(type)))); }

// A value record at `at` with its storage right behind it, holding the type's default or, when
// `from` is given, its content converted in (a refused conversion keeps the default, as does every
// reference value).
QelPropertyValue* PlaceValue(void* at, int type, const void* from, int fromType, QelPropertyRecordBlock* block)
{
    auto* value = static_cast<QelPropertyValue*>(at);
    *value = QelPropertyValue{1, type, nullptr, block};
    if (type != 0) {
        value->storage = static_cast<unsigned char*>(at) + kValueHead;
        QelValueConstruct(QelValueType(type), value->storage);
        if (from && type != kQelValueReference) Convert(value->storage, type, from, fromType);
    }
    return value;
}

void ReleaseBlock(QelPropertyRecordBlock* block)
{
    if (--block->live <= 0) QelFree(block);
}

int DefinedValueType(int valueType, const QelPropertyPage* dataType)
{
    for (int depth = 0; depth < kMaxTypeChain; ++depth) {
        if (!dataType) return valueType;
        const QelPropertyInfo* root = dataType->FindDefinition(0);
        if (!root) return 0;
        valueType = root->valueType;
        dataType = root->dataType;
    }
    return 0;
}

} // namespace

QelPropertyValue* QelPropertyValue::Create(int type, const void* from, int fromType)
{
    type = ValueCode(type);
    void* at = QelMalloc(ValueBytes(type));
    return at ? PlaceValue(at, type, from, fromType, nullptr) : nullptr;
}

QelPropertyValue* QelPropertyValue::Copy(const QelPropertyValue* source)
{
    if (!source) return nullptr;
    return Create(source->type, source->storage, source->type);
}

void QelPropertyValue::Release(QelPropertyValue* value)
{
    if (!value || --value->refCount > 0) return;
    if (value->storage) QelValueDestroy(QelValueType(value->type), value->storage);
    if (value->block)
        ReleaseBlock(value->block);
    else
        QelFree(value);
}

QelPropertyInfo* QelPropertyInfo::Create(const QelString* name, int valueType, QelPropertyPage* dataType)
{
    if (!name) return nullptr;
    auto* info = static_cast<QelPropertyInfo*>(QelCalloc(1, sizeof(QelPropertyInfo)));
    if (!info) return nullptr;
    info->refCount = 1;
    info->name = name;
    info->valueType = ValueCode(valueType);
    info->dataType = dataType;
    return info;
}

QelPropertyInfo* QelPropertyInfo::CreateWithValue(const QelString* name, int valueType, QelPropertyPage* dataType,
                                                  const QelPropertyValue* from, QelPropertyValue** value)
{
    if (from) return CreateWithValue(name, valueType, dataType, from->type, from->storage, from->type, value);
    return CreateWithValue(name, valueType, dataType, -1, nullptr, 0, value);
}

QelPropertyInfo* QelPropertyInfo::CreateWithValue(const QelString* name, int valueType, QelPropertyPage* dataType,
                                                  int storedType, const void* from, int fromType,
                                                  QelPropertyValue** value)
{
    *value = nullptr;
    if (!name) return nullptr;
    valueType = ValueCode(valueType);
    const int type = storedType >= 0 ? storedType : DefinedValueType(valueType, dataType);
    auto* bytes = static_cast<unsigned char*>(QelMalloc(kBlockHead + kInfoBytes + ValueBytes(type)));
    if (!bytes) return nullptr;
    auto* block = reinterpret_cast<QelPropertyRecordBlock*>(bytes);
    block->live = 2;
    auto* info = reinterpret_cast<QelPropertyInfo*>(bytes + kBlockHead);
    *info = QelPropertyInfo{};
    info->refCount = 1;
    info->name = name;
    info->valueType = valueType;
    info->dataType = dataType;
    info->block = block;
    *value = PlaceValue(bytes + kBlockHead + kInfoBytes, type, from, fromType, block);
    return info;
}

void QelPropertyInfo::Release(QelPropertyInfo* info)
{
    if (!info || --info->refCount > 0) return;
    for (QelPropertyValue*& limit : info->limits) {
        QelPropertyValue::Release(limit);
        limit = nullptr;
    }
    QelDelete(info->enumList);
    if (info->block)
        ReleaseBlock(info->block);
    else
        QelFree(info);
}

int QelPropertyInfo::GetValueType() const { return DefinedValueType(valueType, dataType); }

// ---------------------------------------------------------------------------------------------------------------
// Page internals

struct QelPropertyPage::Family {
    int refCount;
    int nextId;
};

struct QelPropertyPage::PoolBlock {
    PoolBlock* next;
    int capacity;
    int used;
    QelPropertyEntry* Nodes() { return reinterpret_cast<QelPropertyEntry*>(this + 1); }
};

// Open-addressing table of the page's own definitions: (parent id, pooled name) -> smallest id.
struct QelPropertyPage::NameIndex {
    struct Cell {
        const QelString* name; // null: free
        int parentId;
        int id;
    };
    Cell* cells;
    int capacity; // a power of two
    int count;

    static size_t Hash(int parentId, const QelString* name)
    {
        uint64_t h = uint64_t(reinterpret_cast<uintptr_t>(name)) * 0x9E3779B97F4A7C15ull;
        h ^= uint64_t(uint32_t(parentId)) * 0xC2B2AE3D27D4EB4Full;
        return size_t(h ^ (h >> 29));
    }

    static NameIndex* Make(int expected)
    {
        int capacity = 16;
        while (capacity < expected * 2 && capacity < (1 << 29)) capacity *= 2;
        auto* index = static_cast<NameIndex*>(QelMalloc(sizeof(NameIndex)));
        if (!index) return nullptr;
        index->cells = static_cast<Cell*>(QelCalloc(size_t(capacity), sizeof(Cell)));
        if (!index->cells) {
            QelFree(index);
            return nullptr;
        }
        index->capacity = capacity;
        index->count = 0;
        return index;
    }

    static void Free(NameIndex* index)
    {
        if (!index) return;
        QelFree(index->cells);
        QelFree(index);
    }

    // False when full (the caller rebuilds a larger table).
    bool Add(int parentId, const QelString* name, int id)
    {
        if ((count + 1) * 2 > capacity) return false;
        const size_t mask = size_t(capacity) - 1;
        for (size_t i = Hash(parentId, name) & mask;; i = (i + 1) & mask) {
            Cell& cell = cells[i];
            if (!cell.name) {
                cell = Cell{name, parentId, id};
                ++count;
                return true;
            }
            if (cell.name == name && cell.parentId == parentId) {
                if (id < cell.id) cell.id = id;
                return true;
            }
        }
    }

    int Find(int parentId, const QelString* name) const
    {
        const size_t mask = size_t(capacity) - 1;
        for (size_t i = Hash(parentId, name) & mask;; i = (i + 1) & mask) {
            const Cell& cell = cells[i];
            if (!cell.name) return -1;
            if (cell.name == name && cell.parentId == parentId) return cell.id;
        }
    }
};

// The ids of the page's own definitions grouped by parent id, each group in ascending order. Groups
// are found through an open-addressing table of group numbers; emptied groups stay.
struct QelPropertyPage::ChildIndex {
    struct Group {
        int parentId;
        int count;
        int capacity;
        int* ids;
    };
    QelArray<Group> groups;
    int* slots = nullptr; // group number + 1; 0: free
    int slotCapacity = 0; // a power of two, at least twice the group count

    ~ChildIndex()
    {
        for (int i = 0; i < groups.GetCount(); ++i) QelFree(groups[i].ids);
        QelFree(slots);
    }

    static size_t Hash(int parentId) { return size_t(uint32_t(parentId) * 0x9E3779B1u); }

    const Group* Find(int parentId) const
    {
        if (slotCapacity == 0) return nullptr;
        const size_t mask = size_t(slotCapacity) - 1;
        for (size_t i = Hash(parentId) & mask;; i = (i + 1) & mask) {
            const int slot = slots[i];
            if (slot == 0) return nullptr;
            if (groups[slot - 1].parentId == parentId) return &groups[slot - 1];
        }
    }

    bool Rehash(int capacity)
    {
        auto* table = static_cast<int*>(QelCalloc(size_t(capacity), sizeof(int)));
        if (!table) return false;
        const size_t mask = size_t(capacity) - 1;
        for (int g = 0; g < groups.GetCount(); ++g) {
            size_t i = Hash(groups[g].parentId) & mask;
            while (table[i] != 0) i = (i + 1) & mask;
            table[i] = g + 1;
        }
        QelFree(slots);
        slots = table;
        slotCapacity = capacity;
        return true;
    }

    Group* FindOrAdd(int parentId)
    {
        if (const Group* found = Find(parentId)) return const_cast<Group*>(found);
        if ((groups.GetCount() + 1) * 2 > slotCapacity) {
            if (slotCapacity >= (1 << 29) || !Rehash(slotCapacity == 0 ? 16 : slotCapacity * 2)) return nullptr;
        }
        if (groups.Add(Group{parentId, 0, 0, nullptr}) < 0) return nullptr;
        const size_t mask = size_t(slotCapacity) - 1;
        size_t i = Hash(parentId) & mask;
        while (slots[i] != 0) i = (i + 1) & mask;
        slots[i] = groups.GetCount();
        return &groups[groups.GetCount() - 1];
    }

    // False when the memory runs out (the index is then dropped).
    bool Insert(int parentId, int id)
    {
        Group* group = FindOrAdd(parentId);
        if (!group) return false;
        int at = group->count;
        // Ids are mostly made in increasing order: appending is the usual case.
        if (at > 0 && group->ids[at - 1] >= id) {
            at = int(std::lower_bound(group->ids, group->ids + group->count, id) - group->ids);
            if (group->ids[at] == id) return true;
        }
        if (group->count == group->capacity) {
            if (group->capacity >= (1 << 29)) return false;
            const int capacity = group->capacity < 4 ? 4 : group->capacity * 2;
            auto* ids = static_cast<int*>(QelRealloc(group->ids, size_t(capacity) * sizeof(int)));
            if (!ids) return false;
            group->ids = ids;
            group->capacity = capacity;
        }
        std::memmove(group->ids + at + 1, group->ids + at, size_t(group->count - at) * sizeof(int));
        group->ids[at] = id;
        ++group->count;
        return true;
    }

    void Remove(int parentId, int id)
    {
        auto* group = const_cast<Group*>(Find(parentId));
        if (!group) return;
        int* end = group->ids + group->count;
        int* at = std::lower_bound(group->ids, end, id);
        if (at == end || *at != id) return;
        std::memmove(at, at + 1, size_t(end - at - 1) * sizeof(int));
        --group->count;
    }

    int After(int parentId, int after) const
    {
        const Group* group = Find(parentId);
        if (!group) return -1;
        const int* begin = group->ids;
        const int* end = begin + group->count;
        const int* at = std::upper_bound(begin, end, after);
        return at == end ? -1 : *at;
    }
};

QelPropertyPage* QelPropertyPage::Create(QelPropertyPage* parent)
{
    // The first block of entries comes with the page: nearly every page holds a few entries.
    static_assert(sizeof(QelPropertyPage) % alignof(PoolBlock) == 0);
    static_assert(sizeof(PoolBlock) % alignof(QelPropertyEntry) == 0);
    void* block = QelMalloc(sizeof(QelPropertyPage) + sizeof(PoolBlock) + kPageNodes * sizeof(QelPropertyEntry));
    if (!block) return nullptr;
    auto* page = new (block) QelPropertyPage();
    auto* first = reinterpret_cast<PoolBlock*>(page + 1);
    *first = PoolBlock{nullptr, kPageNodes, 0};
    page->mBlocks = first;
    page->mPoolTotal = kPageNodes;
    if (parent) {
        page->mDerivedIndex = parent->mDerived.Add(page);
        if (page->mDerivedIndex < 0) {
            page->~QelPropertyPage();
            QelFree(block);
            return nullptr;
        }
        page->mParent = parent;
        page->mFamily = parent->mFamily;
        ++page->mFamily->refCount;
    } else {
        page->mFamily = static_cast<Family*>(QelMalloc(sizeof(Family)));
        if (!page->mFamily) {
            page->~QelPropertyPage();
            QelFree(block);
            return nullptr;
        }
        *page->mFamily = Family{1, 0};
    }
    return page;
}

QelPropertyPage::~QelPropertyPage()
{
    NameIndex::Free(mNameIndex);
    ChildIndexFree();
    const PoolBlock* first = reinterpret_cast<const PoolBlock*>(this + 1); // freed with the page
    for (PoolBlock* block = mBlocks; block;) {
        PoolBlock* next = block->next;
        if (block != first) QelFree(block);
        block = next;
    }
}

void QelPropertyPage::Destroy(QelPropertyPage* page)
{
    if (!page) return;
    page->MakeIndependent();
    for (int i = 0; i < page->mEntries.GetCount(); ++i) {
        QelPropertyEntry* entry = page->mEntries[i].entry;
        QelPropertyInfo::Release(entry->definition);
        QelPropertyValue::Release(entry->value);
        ReleaseConnection(entry->connection);
        *entry = QelPropertyEntry{};
    }
    page->mEntries.Clear();
    page->mRootConnection = nullptr;
    if (page->mParent) {
        QelArray<QelPropertyPage*>& siblings = page->mParent->mDerived;
        QelPropertyPage* last = siblings.RemoveLast();
        if (last != page) {
            siblings[page->mDerivedIndex] = last;
            last->mDerivedIndex = page->mDerivedIndex;
        }
    }
    if (page->mFamily && --page->mFamily->refCount <= 0) QelFree(page->mFamily);
    page->~QelPropertyPage();
    QelFree(page);
}

// Every derived page takes its own copy of what it inherited through this page, then stands alone.
void QelPropertyPage::MakeIndependent()
{
    for (int d = 0; d < mDerived.GetCount(); ++d) {
        QelPropertyPage* derived = mDerived[d];
        for (int id = GetNextId(-1); id >= 0; id = GetNextId(id)) {
            const uint32_t effective = derived->GetEffectiveFlags(id);
            QelPropertyEntry* entry = derived->GetOwnEntry(id);
            if (!entry) {
                const QelPropertyEntry* source = FindEntry(id);
                entry = derived->InsertEntry(id, source ? source->parentId : -1);
                if (!entry) continue;
            }
            if (!entry->definition) {
                if (const QelPropertyInfo* source = FindDefinition(id))
                    derived->SetEntryDefinition(entry,
                                                QelPropertyInfo::Create(source->name, source->valueType, source->dataType));
            }
            if (!entry->value) entry->value = QelPropertyValue::Copy(FindValue(id));
            entry->flags = QelPropertyFlagWord{effective, kQelPropertyFlagBits};
        }
        derived->mParent = nullptr;
        derived->mDerivedIndex = -1;
    }
    mDerived.Clear();
}

int QelPropertyPage::FindSlot(int id, bool* found) const
{
    const int count = mEntries.GetCount();
    const Slot* slots = mEntries.GetArray();
    *found = false;
    if (count == 0) return 0;
    // Dense pages (templates, data types) hold their ids in order without gaps: one probe.
    const int64_t probe = int64_t(id) - slots[0].id;
    int high = count;
    if (probe >= 0 && probe < count) {
        if (slots[probe].id == id) {
            *found = true;
            return int(probe);
        }
        high = int(probe) + 1; // sorted and unique: the id cannot lie further on
    } else if (probe < 0 || slots[count - 1].id < id) {
        return probe < 0 ? 0 : count; // before the page's first id or past its last: nothing to search
    }
    // Halving by selects, not jumps: which half holds the id follows no pattern a branch predictor
    // learns. base stays at or before the first slot not below the id.
    const Slot* base = slots;
    for (int span = high; span > 1;) {
        const int half = span / 2;
        base = base[half].id < id ? base + half : base;
        span -= half;
    }
    const int low = int(base - slots) + (base->id < id ? 1 : 0);
    *found = low < count && slots[low].id == id;
    return low;
}

QelPropertyEntry* QelPropertyPage::FindOwnEntry(int id) const
{
    bool found;
    const int slot = FindSlot(id, &found);
    return found ? mEntries.GetArray()[slot].entry : nullptr;
}

QelPropertyEntry* QelPropertyPage::FindEntry(int id, QelPropertyPage** holder) const
{
    for (const QelPropertyPage* page = this; page; page = page->mParent) {
        if (QelPropertyEntry* entry = page->GetOwnEntry(id)) {
            if (holder) *holder = const_cast<QelPropertyPage*>(page);
            return entry;
        }
    }
    if (holder) *holder = nullptr;
    return nullptr;
}

QelPropertyInfo* QelPropertyPage::FindDefinition(int id) const
{
    for (const QelPropertyPage* page = this; page; page = page->mParent) {
        // Most object pages hold values and flags only: their entries need not be searched.
        if (page->mDefinitionCount == 0) continue;
        const QelPropertyEntry* entry = page->GetOwnEntry(id);
        if (entry && entry->definition) return entry->definition;
    }
    return nullptr;
}

QelPropertyValue* QelPropertyPage::FindValue(int id, QelPropertyPage** holder) const
{
    for (const QelPropertyPage* page = this; page; page = page->mParent) {
        const QelPropertyEntry* entry = page->GetOwnEntry(id);
        if (entry && entry->value) {
            if (holder) *holder = const_cast<QelPropertyPage*>(page);
            return entry->value;
        }
    }
    if (holder) *holder = nullptr;
    return nullptr;
}

uint32_t QelPropertyPage::GetEffectiveFlags(int id) const { return ChainFlags(this, id, nullptr); }

// Each bit is the value of the nearest page along the chain whose flag word sets it; a bit no page
// sets is clear. One pass, which ends at the page that defines the property (it sets every bit).
// nearest, when given, receives the nearest entry (null when the id is not on the chain).
uint32_t QelPropertyPage::ChainFlags(const QelPropertyPage* from, int id, const QelPropertyEntry** nearest)
{
    uint32_t decided = 0;
    uint32_t values = 0;
    const QelPropertyEntry* first = nullptr;
    for (const QelPropertyPage* page = from; page && decided != kQelPropertyFlagBits; page = page->mParent) {
        const QelPropertyEntry* entry = page->GetOwnEntry(id);
        if (!entry) continue;
        if (!first) first = entry;
        values |= entry->flags.values & entry->flags.mask & ~decided;
        decided |= entry->flags.mask;
    }
    if (nearest) *nearest = first;
    return values & kQelPropertyFlagBits;
}

int QelPropertyPage::SlotList::InsertAt(int position, const Slot& slot)
{
    if (position < 0 || position > mCount) return -1;
    if (mCount == mCapacity) {
        // Doubling, as a QelArray grows; the inline slots are copied out on the first growth.
        const int64_t wanted = int64_t(mCapacity) * 2;
        if (wanted > INT_MAX / int(sizeof(Slot))) return -1;
        Slot* grown = static_cast<Slot*>(mItems == mInline ? QelMalloc(size_t(wanted) * sizeof(Slot))
                                                            : QelRealloc(mItems, size_t(wanted) * sizeof(Slot)));
        if (!grown) return -1;
        if (mItems == mInline) std::memcpy(static_cast<void*>(grown), mInline, sizeof(mInline));
        mItems = grown;
        mCapacity = int(wanted);
    }
    std::memmove(static_cast<void*>(mItems + position + 1), mItems + position, size_t(mCount - position) * sizeof(Slot));
    mItems[position] = slot;
    ++mCount;
    return position;
}

void QelPropertyPage::SlotList::RemoveAt(int position)
{
    if (position < 0 || position >= mCount) return;
    std::memmove(static_cast<void*>(mItems + position), mItems + position + 1,
                 size_t(mCount - position - 1) * sizeof(Slot));
    --mCount;
}

void QelPropertyPage::SlotList::Clear()
{
    if (mItems != mInline) QelFree(mItems);
    mItems = mInline;
    mCount = 0;
    mCapacity = kInline;
}

QelPropertyEntry* QelPropertyPage::NewPoolEntry()
{
    if (!mBlocks || mBlocks->used >= mBlocks->capacity) {
        int nodes = mPoolTotal / 8;
        if (nodes < kBlockNodes) nodes = kBlockNodes;
        const uint64_t bytes = sizeof(PoolBlock) + uint64_t(nodes) * sizeof(QelPropertyEntry);
        auto* block = static_cast<PoolBlock*>(QelMalloc(size_t(bytes)));
        if (!block) return nullptr;
        block->next = mBlocks;
        block->capacity = nodes;
        block->used = 0;
        mBlocks = block;
        mPoolTotal += nodes;
    }
    return mBlocks->Nodes() + mBlocks->used++;
}

QelPropertyEntry* QelPropertyPage::InsertEntry(int id, int parentId)
{
    bool found;
    const int slot = FindSlot(id, &found);
    if (found) return mEntries[slot].entry;
    QelPropertyEntry* entry = NewPoolEntry();
    if (!entry) return nullptr;
    *entry = QelPropertyEntry{nullptr, nullptr, nullptr, parentId, id, QelPropertyFlagWord{}};
    if (mEntries.InsertAt(slot, Slot{id, entry}) < 0) return nullptr;
    return entry;
}

void QelPropertyPage::SetEntryDefinition(QelPropertyEntry* entry, QelPropertyInfo* definition)
{
    if (entry->definition == definition) {
        // The entry already holds this record: the reference handed in is surplus.
        if (definition) QelPropertyInfo::Release(definition);
        return;
    }
    if (entry->definition) {
        QelPropertyInfo::Release(entry->definition);
        --mDefinitionCount;
        IndexInvalidate();
        ChildIndexRemove(entry);
    }
    entry->definition = definition;
    if (definition) {
        ++mDefinitionCount;
        IndexAdd(entry);
        ChildIndexAdd(entry);
    }
}

void QelPropertyPage::RemoveOwnEntry(int id)
{
    bool found;
    const int slot = FindSlot(id, &found);
    if (!found) return;
    QelPropertyEntry* entry = mEntries[slot].entry;
    mEntries.RemoveAt(slot);
    SetEntryDefinition(entry, nullptr);
    QelPropertyValue::Release(entry->value);
    QelPropertyConnection* connection = entry->connection;
    if (id == 0) mRootConnection = nullptr;
    // The node stays in its block unused; it is cleared so nothing reads stale records.
    *entry = QelPropertyEntry{};
    ReleaseConnection(connection);
}

void QelPropertyPage::RemoveFromDerived(int id)
{
    for (int i = 0; i < mDerived.GetCount(); ++i) {
        QelPropertyPage* derived = mDerived[i];
        derived->RemoveOwnEntry(id);
        derived->RemoveFromDerived(id);
    }
}

QelPropertyEntry* QelPropertyPage::MakeOwnEntry(int id)
{
    if (QelPropertyEntry* own = GetOwnEntry(id)) return own;
    const QelPropertyEntry* found = FindEntry(id);
    return found ? InsertEntry(id, found->parentId) : nullptr;
}

void QelPropertyPage::DropOwnEntryIfEmpty(int id)
{
    const QelPropertyEntry* own = GetOwnEntry(id);
    if (own && own->IsEmpty()) RemoveOwnEntry(id);
}

QelPropertyInfo* QelPropertyPage::MakeOwnDefinition(int id)
{
    QelPropertyPage* holder = nullptr;
    const QelPropertyEntry* found = FindEntry(id, &holder);
    if (!found) return nullptr;
    if (QelPropertyEntry* own = GetOwnEntry(id); own && own->definition) return own->definition;
    const QelPropertyInfo* source = FindDefinition(id);
    if (!source) return nullptr;
    QelPropertyInfo* copy = QelPropertyInfo::Create(source->name, source->valueType, source->dataType);
    if (!copy) return nullptr;
    copy->label = source->label;
    copy->userTag = source->userTag;
    copy->userData = source->userData;
    bool ok = true;
    for (int slot = 0; slot < kQelPropertyLimitSlots && ok; ++slot) {
        if (!source->limits[slot]) continue;
        copy->limits[slot] = QelPropertyValue::Copy(source->limits[slot]);
        ok = copy->limits[slot] != nullptr;
    }
    if (ok && source->enumList) {
        copy->enumList = QelNew<QelStringList>();
        ok = copy->enumList != nullptr;
        for (int i = 0; ok && i < source->enumList->GetCount(); ++i)
            ok = copy->enumList->Add(source->enumList->GetStringAt(i)) >= 0;
    }
    QelPropertyEntry* entry = ok ? MakeOwnEntry(id) : nullptr;
    if (!entry) {
        QelPropertyInfo::Release(copy);
        return nullptr;
    }
    SetEntryDefinition(entry, copy);
    return copy;
}

// ---------------------------------------------------------------------------------------------------------------
// Adding and removing

int QelPropertyPage::AddProperty(int parentId, QelPropertyInfo* definition, QelPropertyValue* value, int depth)
{
    if (!definition || !mFamily || mFamily->nextId == INT_MAX || (parentId >= 0 && !FindEntry(parentId))) {
        QelPropertyInfo::Release(definition);
        QelPropertyValue::Release(value);
        return -1;
    }
    const int id = mFamily->nextId;
    QelPropertyEntry* entry = InsertEntry(id, parentId);
    if (!entry || entry->definition || entry->value) {
        QelPropertyInfo::Release(definition);
        QelPropertyValue::Release(value);
        return -1;
    }
    ++mFamily->nextId;
    entry->value = value;
    entry->flags = QelPropertyFlagWord{0, kQelPropertyFlagBits};
    SetEntryDefinition(entry, definition);
    // Most data types are plain values: only one whose page holds more than its root has children.
    if (definition->dataType && definition->dataType->GetLastId() > 0)
        CopyDataTypeChildren(id, definition->dataType, depth);
    return id;
}

bool QelPropertyPage::CopyDataTypeChildren(int id, QelPropertyPage* dataType, int depth)
{
    if (depth >= kMaxDataTypeDepth) return false;
    bool ok = true;
    for (int child = dataType->GetChildId(0); child >= 0; child = dataType->GetSiblingId(child)) {
        const QelPropertyInfo* source = dataType->FindDefinition(child);
        if (!source) continue;
        QelPropertyValue* value = nullptr;
        QelPropertyInfo* definition = QelPropertyInfo::CreateWithValue(
            source->name, source->valueType, source->dataType, dataType->FindValue(child), &value);
        if (!definition) {
            ok = false;
            continue;
        }
        if (AddProperty(id, definition, value, depth + 1) < 0) ok = false;
    }
    return ok;
}

bool QelPropertyPage::RemoveProperty(int id)
{
    if (id <= 0) return false;
    for (QelPropertyPage* page = this; page; page = page->mParent) {
        if (page->GetOwnEntry(id)) {
            page->RemoveOwnEntry(id);
            // Pages below lose their overrides too: a value or flag word with no definition above it
            // would be a property without a name.
            page->RemoveFromDerived(id);
            return true;
        }
    }
    return false;
}

// ---------------------------------------------------------------------------------------------------------------
// Walks

int QelPropertyPage::GetNextId(int id) const
{
    if (id == INT_MAX) return -1;
    int best = -1;
    for (const QelPropertyPage* page = this; page; page = page->mParent) {
        bool found;
        const int slot = page->FindSlot(id + 1, &found);
        if (slot < page->mEntries.GetCount()) {
            const int candidate = page->mEntries.GetArray()[slot].id;
            if (best < 0 || candidate < best) best = candidate;
        }
    }
    return best;
}

int QelPropertyPage::GetLastId() const
{
    int last = -1;
    for (const QelPropertyPage* page = this; page; page = page->mParent) {
        const int count = page->mEntries.GetCount();
        if (count > 0 && page->mEntries.GetArray()[count - 1].id > last) last = page->mEntries.GetArray()[count - 1].id;
    }
    return last;
}

int QelPropertyPage::GetParentId(int id) const
{
    const QelPropertyEntry* entry = FindEntry(id);
    return entry ? entry->parentId : -1;
}

int QelPropertyPage::GetChildId(int parentId) const
{
    if (parentId < 0 || !FindEntry(parentId)) return -1;
    return ChainChildAfter(parentId, parentId);
}

int QelPropertyPage::GetSiblingId(int id) const
{
    const QelPropertyEntry* entry = FindEntry(id);
    if (!entry || entry->parentId < 0) return -1;
    return ChainChildAfter(entry->parentId, id);
}

// Every visible id is defined on exactly one page of the chain, so the chain's answer is the
// smallest of the pages' own answers.
int QelPropertyPage::ChainChildAfter(int parentId, int after) const
{
    int best = -1;
    for (const QelPropertyPage* page = this; page; page = page->mParent) {
        const int id = page->OwnChildAfter(parentId, after);
        if (id == -2) {
            // No memory for an index: walk the ids in order.
            for (int next = GetNextId(after); next >= 0; next = GetNextId(next))
                if (GetParentId(next) == parentId) return next;
            return -1;
        }
        if (id >= 0 && (best < 0 || id < best)) best = id;
    }
    return best;
}

int QelPropertyPage::OwnChildAfter(int parentId, int after) const
{
    if (mDefinitionCount == 0) return -1;
    // A page of a few own entries (a curve node's channels, an object's own additions) is read
    // in place: its index would cost more allocations than all the lookups it ever serves.
    if (!mChildIndex && mEntries.GetCount() <= kChildScanEntries) {
        if (parentId < 0) return -1;
        const Slot* slots = mEntries.GetArray();
        for (int i = 0; i < mEntries.GetCount(); ++i) {
            const QelPropertyEntry* entry = slots[i].entry;
            if (slots[i].id > after && entry->definition && entry->parentId == parentId) return slots[i].id;
        }
        return -1;
    }
    if (!mChildIndex) {
        auto* index = QelNew<ChildIndex>();
        if (!index) return -2;
        for (int i = 0; i < mEntries.GetCount(); ++i) {
            const QelPropertyEntry* entry = mEntries.GetArray()[i].entry;
            if (entry->definition && entry->parentId >= 0 && !index->Insert(entry->parentId, entry->id)) {
                QelDelete(index);
                return -2;
            }
        }
        mChildIndex = index;
    }
    return mChildIndex->After(parentId, after);
}

void QelPropertyPage::ChildIndexAdd(const QelPropertyEntry* entry)
{
    if (mChildIndex && entry->parentId >= 0 && !mChildIndex->Insert(entry->parentId, entry->id)) ChildIndexFree();
}

void QelPropertyPage::ChildIndexRemove(const QelPropertyEntry* entry)
{
    if (mChildIndex && entry->parentId >= 0) mChildIndex->Remove(entry->parentId, entry->id);
}

void QelPropertyPage::ChildIndexFree()
{
    QelDelete(mChildIndex);
    mChildIndex = nullptr;
}

bool QelPropertyPage::IsBelow(int id, int ancestorId) const
{
    if (id <= ancestorId || ancestorId < 0) return false;
    const QelPropertyEntry* entry = FindEntry(id);
    return entry && ParentChainReaches(entry->parentId, ancestorId);
}

// Parents are created before their children, so the ids fall strictly on the way up.
bool QelPropertyPage::ParentChainReaches(int parentId, int ancestorId) const
{
    int parent = parentId;
    while (parent > ancestorId) parent = GetParentId(parent);
    return parent == ancestorId;
}

int QelPropertyPage::GetNextDescendantId(int ancestorId, int previousId) const
{
    if (!FindEntry(ancestorId)) return -1;
    int id = previousId < ancestorId ? ancestorId : previousId;
    for (const QelPropertyEntry* entry = NextEntry(id, &id); entry; entry = NextEntry(id, &id))
        if (id > ancestorId && ParentChainReaches(entry->parentId, ancestorId)) return id;
    return -1;
}

// Records are never inherited, so only this page's own entries are read, in id order; an own
// entry is the nearest entry of its id.
int QelPropertyPage::GetNextConnectedDescendantId(int ancestorId, int previousId) const
{
    if (!FindEntry(ancestorId)) return -1;
    const int after = previousId < ancestorId ? ancestorId : previousId;
    if (after == INT_MAX) return -1;
    bool found;
    const int count = mEntries.GetCount();
    for (int slot = FindSlot(after + 1, &found); slot < count; ++slot) {
        const QelPropertyEntry* entry = mEntries[slot].entry;
        if (entry->connection && ParentChainReaches(entry->parentId, ancestorId)) return mEntries[slot].id;
    }
    return -1;
}

// GetNextId together with the nearest entry of the id found: among the pages holding it, the
// lowest one on the chain.
const QelPropertyEntry* QelPropertyPage::NextEntry(int id, int* next) const
{
    if (id == INT_MAX) return nullptr;
    int best = -1;
    const QelPropertyEntry* nearest = nullptr;
    for (const QelPropertyPage* page = this; page; page = page->mParent) {
        bool found;
        const int slot = page->FindSlot(id + 1, &found);
        if (slot < page->mEntries.GetCount()) {
            const Slot& candidate = page->mEntries.GetArray()[slot];
            if (best < 0 || candidate.id < best) {
                best = candidate.id;
                nearest = candidate.entry;
            }
        }
    }
    *next = best;
    return nearest;
}

// ---------------------------------------------------------------------------------------------------------------
// Names

void QelPropertyPage::IndexInvalidate()
{
    NameIndex::Free(mNameIndex);
    mNameIndex = nullptr;
}

void QelPropertyPage::IndexAdd(const QelPropertyEntry* entry)
{
    if (!mNameIndex || !entry->definition) return;
    if (!mNameIndex->Add(entry->parentId, entry->definition->name, entry->id)) IndexInvalidate(); // rebuilt larger
}

// The smallest own id with a definition of that parent and pooled name.
int QelPropertyPage::IndexLookup(int parentId, const QelString* name) const
{
    if (mDefinitionCount == 0) return -1;
    if (!mNameIndex) {
        // Own entries are in id order: the first match has the smallest id, as the table keeps.
        const auto scan = [&] {
            for (int i = 0; i < mEntries.GetCount(); ++i) {
                const QelPropertyEntry* entry = mEntries.GetArray()[i].entry;
                if (entry->definition && entry->parentId == parentId && entry->definition->name == name)
                    return entry->id;
            }
            return -1;
        };
        // A page holding a few entries (an object with some properties of its own) is searched in
        // place: a table for it would cost more to make than the searches it saves.
        if (mEntries.GetCount() <= kScannedEntries) return scan();
        NameIndex* index = NameIndex::Make(mDefinitionCount + 1);
        // No room for the table: the scan gives the same answer.
        if (!index) return scan();
        for (int i = 0; i < mEntries.GetCount(); ++i) {
            const QelPropertyEntry* entry = mEntries.GetArray()[i].entry;
            if (entry->definition) index->Add(entry->parentId, entry->definition->name, entry->id);
        }
        mNameIndex = index;
    }
    return mNameIndex->Find(parentId, name);
}

int QelPropertyPage::ChainIndexLookup(int parentId, const QelString* name) const
{
    int best = -1;
    for (const QelPropertyPage* page = this; page; page = page->mParent) {
        const int id = page->IndexLookup(parentId, name);
        if (id >= 0 && (best < 0 || id < best)) best = id;
    }
    return best;
}

int QelPropertyPage::ScanChildren(int parentId, const QelString* pooled, const char* name, QelPropertyPage* dataType,
                                  bool caseSensitive) const
{
    for (int id = GetNextId(parentId); id >= 0; id = GetNextId(id)) {
        if (GetParentId(id) != parentId) continue;
        const QelPropertyInfo* definition = FindDefinition(id);
        if (!definition) continue;
        if (dataType && definition->dataType != dataType) continue;
        if (caseSensitive ? definition->name == pooled
                          : QelStringCompareNoCase(definition->name->Buffer(), name) == 0)
            return id;
    }
    return -1;
}

int QelPropertyPage::FindChild(int parentId, const char* name, QelPropertyPage* dataType, bool caseSensitive) const
{
    if (!name || parentId < 0 || !FindEntry(parentId)) return -1;
    // An open batch, like an exact lookup, goes through the pooled name and the index.
    if (mBatchCount > 0 || caseSensitive) {
        const QelString* pooled = QelNamePool::Intern(name);
        return pooled ? FindPooledChild(parentId, pooled, name, dataType, caseSensitive) : -1;
    }
    return ScanChildren(parentId, nullptr, name, dataType, false);
}

int QelPropertyPage::FindPooledChild(int parentId, const QelString* pooled, const char* name, QelPropertyPage* dataType,
                                     bool caseSensitive) const
{
    const int id = ChainIndexLookup(parentId, pooled);
    if (id < 0) return -1;
    if (!dataType) return id;
    const QelPropertyInfo* definition = FindDefinition(id);
    if (definition && definition->dataType == dataType) return id;
    return ScanChildren(parentId, pooled, name, dataType, caseSensitive);
}

bool QelPropertyPage::BeginBatch()
{
    if (mBatchCount > 0) return true;
    // Build the tables now so the lookups that follow only search.
    for (const QelPropertyPage* page = this; page; page = page->mParent) page->IndexLookup(0, nullptr);
    mBatchCount = 1;
    return true;
}

bool QelPropertyPage::EndBatch()
{
    if (mBatchCount > 0) --mBatchCount;
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// Values

bool QelPropertyPage::GetValue(int id, void* buffer, int type) const
{
    const QelPropertyValue* value = FindValue(id);
    return value && Convert(buffer, type, value->storage, value->type);
}

bool QelPropertyPage::GetTemplateValue(int id, void* buffer, int type) const
{
    const QelPropertyValue* top = nullptr;
    for (const QelPropertyPage* page = this; page; page = page->mParent) {
        const QelPropertyEntry* entry = page->GetOwnEntry(id);
        if (entry && entry->value) top = entry->value;
    }
    return top && Convert(buffer, type, top->storage, top->type);
}

bool QelPropertyPage::SetValue(int id, const void* value, int type, bool checkEqual)
{
    if (!value || !IsStorableType(type)) return false;
    QelPropertyPage* holder = nullptr;
    QelPropertyValue* current = FindValue(id, &holder);
    if (!current || !current->storage) return false;
    if (checkEqual) {
        if (holder != this) {
            if (EqualsStored(current, value, type)) return false;
        } else if (mParent) {
            const QelPropertyValue* inherited = mParent->FindValue(id);
            if (inherited && EqualsStored(inherited, value, type)) {
                QelPropertyEntry* own = GetOwnEntry(id);
                QelPropertyValue::Release(own->value);
                own->value = nullptr;
                DropOwnEntryIfEmpty(id);
                return true;
            }
        }
    }
    QelPropertyEntry* own = nullptr;
    bool madeCopy = false;
    if (holder != this) {
        own = MakeOwnEntry(id);
        if (!own) return false;
        own->value = QelPropertyValue::Copy(current);
        if (!own->value) {
            DropOwnEntryIfEmpty(id);
            return false;
        }
        madeCopy = true;
    } else {
        own = GetOwnEntry(id);
        if (own->value->refCount > 1) {
            // Shared with another page (a merge): write into a private copy.
            QelPropertyValue* copy = QelPropertyValue::Copy(own->value);
            if (!copy) return false;
            QelPropertyValue::Release(own->value);
            own->value = copy;
        }
    }
    const bool converted = Convert(own->value->storage, own->value->type, value, type);
    if (!converted && madeCopy) {
        QelPropertyValue::Release(own->value);
        own->value = nullptr;
        DropOwnEntryIfEmpty(id);
    }
    return converted;
}

bool QelPropertyPage::GetIdsDifferingFromParent(QelArray<int>& ids) const
{
    ids.RemoveAll();
    if (!mParent) return false;
    for (int i = 0; i < mEntries.GetCount(); ++i) {
        const Slot& slot = mEntries.GetArray()[i];
        if (slot.entry->value && ids.Add(slot.id) < 0) return false;
    }
    const int own = ids.GetCount();
    for (const QelPropertyPage* page = mParent; page; page = page->mParent)
        for (int i = 0; i < page->mEntries.GetCount(); ++i) {
            const Slot& slot = page->mEntries.GetArray()[i];
            const QelPropertyValue* value = slot.entry->value;
            if (!value || !value->storage || !IsStorableType(value->type) ||
                QelValueCompare(value->storage, value->storage, QelValueType(value->type)))
                continue;
            // Only the nearest value is read, and an own value is listed already.
            if (FindValue(slot.id) == value && ids.Add(slot.id) < 0) return false;
        }
    if (ids.GetCount() > own) {
        int* begin = ids.GetArray();
        std::sort(begin, begin + ids.GetCount());
        ids.Resize(int(std::unique(begin, begin + ids.GetCount()) - begin));
    }
    return true;
}

int QelPropertyPage::GetValueInheritType(int id, bool checkOrigin) const
{
    if (!FindEntry(id)) return -1;
    const QelPropertyEntry* own = GetOwnEntry(id);
    if (own && own->value) return 0;
    if (checkOrigin) {
        QelPropertyPage* holder = nullptr;
        if (FindValue(id, &holder) && holder->mParent && holder->mParent->FindValue(id)) return 0;
    }
    return 1;
}

bool QelPropertyPage::SetValueInheritType(int id, int type)
{
    if (type == 0) {
        const QelPropertyEntry* own = GetOwnEntry(id);
        if (own && own->value) return true;
        const QelPropertyValue* inherited = FindValue(id);
        if (!inherited) return false;
        QelPropertyEntry* entry = MakeOwnEntry(id);
        if (!entry) return false;
        entry->value = QelPropertyValue::Copy(inherited);
        if (!entry->value) {
            DropOwnEntryIfEmpty(id);
            return false;
        }
        return true;
    }
    if (type == 1) {
        QelPropertyEntry* own = GetOwnEntry(id);
        if (!own || !own->value) return FindValue(id) != nullptr;
        if (!mParent || !mParent->FindValue(id)) return false;
        QelPropertyValue::Release(own->value);
        own->value = nullptr;
        DropOwnEntryIfEmpty(id);
        return true;
    }
    return false;
}

// ---------------------------------------------------------------------------------------------------------------
// Flags

bool QelPropertyPage::ModifyFlag(int id, uint32_t bits, bool set) { return ModifyFlags(id, bits, set ? bits : 0u); }

bool QelPropertyPage::ModifyFlags(int id, uint32_t bits, uint32_t wanted)
{
    bits &= kQelPropertyFlagBits;
    wanted &= bits;
    // What the parent gives, read once: the flags and whether the chain above has the id at all.
    const QelPropertyEntry* above = nullptr;
    const uint32_t inherited = ChainFlags(mParent, id, &above);
    QelPropertyEntry* own = GetOwnEntry(id);
    if (!own && !above) return false;
    if (!own) {
        // With no entry here the effective flags are the parent's.
        if ((inherited & bits) == wanted) return true;
        own = InsertEntry(id, above->parentId);
        if (!own) return false;
    }
    own->flags.values = (own->flags.values & ~bits) | wanted;
    own->flags.mask |= bits;
    if (above) {
        // Bits that now agree with what the parent gives need not be held here.
        const uint32_t same = bits & ~(inherited ^ own->flags.values);
        own->flags.mask &= ~same;
        own->flags.values &= own->flags.mask;
        if (own->flags.mask == 0) {
            own->flags = QelPropertyFlagWord{};
            DropOwnEntryIfEmpty(id);
        }
    }
    return true;
}

int QelPropertyPage::GetFlagInheritType(int id, uint32_t bits, bool check) const
{
    if (!FindEntry(id)) return 1;
    bits &= kQelPropertyFlagBits;
    if (!check) {
        const QelPropertyEntry* own = GetOwnEntry(id);
        return own && (own->flags.mask & bits) ? 0 : 1;
    }
    // Each flag word up the chain counts once: set here, or set by a page between this one and the
    // page that defines the property.
    int marked = 0;
    for (const QelPropertyPage* page = this; page; page = page->mParent) {
        const QelPropertyEntry* entry = page->GetOwnEntry(id);
        if (!entry || !(entry->flags.mask & bits)) continue;
        if (page == this || ++marked == 2) return 0;
    }
    return 1;
}

bool QelPropertyPage::SetFlagInheritType(int id, uint32_t bits, int type)
{
    bits &= kQelPropertyFlagBits;
    if (!FindEntry(id)) return false;
    if (type == 0) {
        if (!mParent) return false;
        const uint32_t inherited = mParent->GetEffectiveFlags(id);
        QelPropertyEntry* own = MakeOwnEntry(id);
        if (!own) return false;
        own->flags.values = (own->flags.values & ~bits) | (inherited & bits);
        own->flags.mask |= bits;
        return true;
    }
    if (type == 1) {
        QelPropertyEntry* own = GetOwnEntry(id);
        if (!own) return true;
        own->flags.mask &= ~bits;
        own->flags.values &= own->flags.mask;
        if (own->flags.mask == 0) {
            own->flags = QelPropertyFlagWord{};
            DropOwnEntryIfEmpty(id);
        }
        return true;
    }
    return false;
}

// ---------------------------------------------------------------------------------------------------------------
// Connections and merging

bool QelPropertyPage::SetOwnConnection(int id, QelPropertyConnection* record)
{
    QelPropertyEntry* own = record ? MakeOwnEntry(id) : GetOwnEntry(id);
    if (!own) return record == nullptr;
    own->connection = record;
    if (id == 0) mRootConnection = record;
    if (!record) DropOwnEntryIfEmpty(id);
    return true;
}

bool QelPropertyPage::PushToTemplate()
{
    QelPropertyPage* parent = mParent;
    if (!parent) return false;
    bool ok = true;
    for (int id = GetNextId(-1); id >= 0; id = GetNextId(id)) {
        QelPropertyEntry* own = GetOwnEntry(id);
        // An id this page holds nothing of already reads the same through the parent.
        if (!own || (!own->definition && !own->value && own->flags.mask == 0)) continue;
        const uint32_t effective = GetEffectiveFlags(id);
        QelPropertyEntry* target = parent->GetOwnEntry(id);
        if (!target) {
            target = parent->InsertEntry(id, own->parentId);
            if (!target) {
                ok = false;
                continue;
            }
        }
        if (own->definition) {
            QelPropertyInfo* definition = own->definition;
            ++definition->refCount;
            SetEntryDefinition(own, nullptr);
            parent->SetEntryDefinition(target, definition);
        }
        if (own->value) {
            QelPropertyValue::Release(target->value);
            target->value = own->value;
            own->value = nullptr;
        }
        if (own->flags.mask) {
            const uint32_t mask = own->flags.mask;
            target->flags.values = (target->flags.values & ~mask) | (effective & mask);
            target->flags.mask |= mask;
            own->flags = QelPropertyFlagWord{};
        }
        DropOwnEntryIfEmpty(id);
    }
    return ok;
}

// ---------------------------------------------------------------------------------------------------------------
// QelPropertyHandle

namespace {

QelPropertyHandle MakeRootPage(const char* name, int valueType, QelPropertyPage* dataType)
{
    const QelString* pooled = QelNamePool::Intern(name);
    if (!pooled) return {};
    QelPropertyValue* value = nullptr;
    QelPropertyInfo* definition = QelPropertyInfo::CreateWithValue(pooled, valueType, dataType, nullptr, &value);
    QelPropertyPage* page = definition ? QelPropertyPage::Create(nullptr) : nullptr;
    if (!page) {
        QelPropertyInfo::Release(definition);
        QelPropertyValue::Release(value);
        return {};
    }
    const int id = page->AddProperty(-1, definition, value);
    if (id != 0) {
        QelPropertyPage::Destroy(page);
        return {};
    }
    return QelPropertyHandle(page, 0);
}

// The data type's page when the handle names an existing data type root.
QelPropertyPage* DataTypePage(const QelPropertyHandle& dataType)
{
    return dataType.Exists() ? dataType.GetPage() : nullptr;
}

} // namespace

bool QelPropertyHandle::Exists() const { return mPage && mId >= 0 && mPage->FindEntry(mId); }

QelPropertyHandle QelPropertyHandle::CreatePage() { return MakeRootPage("", 0, nullptr); }

QelPropertyHandle QelPropertyHandle::CreatePage(const QelPropertyHandle& source)
{
    if (!source.mPage) return {};
    QelPropertyPage* page = QelPropertyPage::Create(source.mPage);
    return page ? QelPropertyHandle(page, 0) : QelPropertyHandle();
}

QelPropertyHandle QelPropertyHandle::CreatePage(const char* name, QelValueType valueType)
{
    return MakeRootPage(name, valueType, nullptr);
}

QelPropertyHandle QelPropertyHandle::CreatePage(const char* name, const QelPropertyHandle& dataType)
{
    QelPropertyPage* type = DataTypePage(dataType);
    return type ? MakeRootPage(name, 0, type) : QelPropertyHandle();
}

bool QelPropertyHandle::Destroy()
{
    if (!mPage || mId < 0) return false;
    if (mId == 0) {
        QelPropertyPage::Destroy(mPage);
    } else if (!mPage->RemoveProperty(mId)) {
        return false;
    }
    *this = QelPropertyHandle();
    return true;
}

bool QelPropertyHandle::PushToTemplate() const { return mPage && mId == 0 && mPage->PushToTemplate(); }

bool QelPropertyHandle::SetOwner(QelObject* owner) const
{
    if (!mPage) return false;
    mPage->SetOwner(owner);
    return true;
}

QelObject* QelPropertyHandle::GetOwner() const { return mPage ? mPage->GetOwner() : nullptr; }

bool QelPropertyHandle::HasReferenceSource() const { return GetReferenceSource() != nullptr; }

QelObject* QelPropertyHandle::GetReferenceSource() const
{
    return mPage && mPage->GetParent() ? mPage->GetParent()->GetOwner() : nullptr;
}

bool QelPropertyHandle::HasDerivedPages() const { return GetDerivedPageCount() > 0; }

int QelPropertyHandle::GetDerivedPageCount() const { return mPage ? mPage->GetDerivedPageCount() : 0; }

bool QelPropertyHandle::BeginBatchLookup() const { return mPage && mPage->BeginBatch(); }

bool QelPropertyHandle::EndBatchLookup() const { return mPage && mPage->EndBatch(); }

const char* QelPropertyHandle::GetName() const
{
    const QelPropertyInfo* definition = mPage ? mPage->FindDefinition(mId) : nullptr;
    return definition ? definition->name->Buffer() : "";
}

const char* QelPropertyHandle::GetLabel() const
{
    const QelPropertyInfo* definition = mPage ? mPage->FindDefinition(mId) : nullptr;
    return definition && definition->label ? definition->label->Buffer() : "";
}

bool QelPropertyHandle::SetLabel(const char* label) const
{
    QelPropertyInfo* definition = mPage ? mPage->FindDefinition(mId) : nullptr;
    if (!definition) return false;
    // An unset label already reads as empty: creators that give "" for every property store nothing.
    if ((!label || !*label) && !definition->label) return true;
    const QelString* pooled = QelNamePool::Intern(label);
    if (!pooled) return false;
    definition->label = pooled;
    return true;
}

QelValueType QelPropertyHandle::GetValueType() const
{
    const QelPropertyInfo* definition = mPage ? mPage->FindDefinition(mId) : nullptr;
    return QelValueType(definition ? definition->GetValueType() : 0);
}

QelPropertyHandle QelPropertyHandle::GetDataType() const
{
    const QelPropertyInfo* definition = mPage ? mPage->FindDefinition(mId) : nullptr;
    return definition && definition->dataType ? QelPropertyHandle(definition->dataType, 0) : QelPropertyHandle();
}

int QelPropertyHandle::GetUserTag() const
{
    const QelPropertyInfo* definition = mPage ? mPage->FindDefinition(mId) : nullptr;
    return definition ? definition->userTag : 0;
}

bool QelPropertyHandle::SetUserTag(int tag) const
{
    QelPropertyInfo* definition = mPage ? mPage->FindDefinition(mId) : nullptr;
    if (!definition) return false;
    definition->userTag = tag;
    return true;
}

void* QelPropertyHandle::GetUserData() const
{
    const QelPropertyInfo* definition = mPage ? mPage->FindDefinition(mId) : nullptr;
    return definition ? definition->userData : nullptr;
}

bool QelPropertyHandle::SetUserData(void* data) const
{
    QelPropertyInfo* definition = mPage ? mPage->FindDefinition(mId) : nullptr;
    if (!definition) return false;
    definition->userData = data;
    return true;
}

int QelPropertyHandle::GetFlags() const { return mPage ? int(mPage->GetEffectiveFlags(mId)) : 0; }

bool QelPropertyHandle::ModifyFlag(int bits, bool set) const
{
    return mPage && mPage->ModifyFlag(mId, uint32_t(bits), set);
}

int QelPropertyHandle::GetFlagInheritType(int bits, bool check) const
{
    return mPage ? mPage->GetFlagInheritType(mId, uint32_t(bits), check) : 1;
}

bool QelPropertyHandle::SetFlagInheritType(int bits, int type) const
{
    return mPage && mPage->SetFlagInheritType(mId, uint32_t(bits), type);
}

namespace {

// The definition of an enum property, or null.
QelPropertyInfo* EnumDefinition(QelPropertyPage* page, int id)
{
    QelPropertyInfo* definition = page ? page->FindDefinition(id) : nullptr;
    return definition && definition->GetValueType() == kQelValueEnum ? definition : nullptr;
}

QelStringList* EnumList(QelPropertyInfo* definition)
{
    if (!definition->enumList) definition->enumList = QelNew<QelStringList>();
    return definition->enumList;
}

} // namespace

int QelPropertyHandle::AddEnumValue(const char* text) const
{
    QelPropertyInfo* definition = EnumDefinition(mPage, mId);
    QelStringList* list = definition && text ? EnumList(definition) : nullptr;
    if (!list || list->Find(text) >= 0) return -1;
    return list->Add(text);
}

int QelPropertyHandle::InsertEnumValue(int index, const char* text) const
{
    QelPropertyInfo* definition = EnumDefinition(mPage, mId);
    QelStringList* list = definition && text ? EnumList(definition) : nullptr;
    return list ? list->InsertAt(index, text) : -1;
}

bool QelPropertyHandle::SetEnumValue(int index, const char* text) const
{
    QelPropertyInfo* definition = EnumDefinition(mPage, mId);
    return definition && definition->enumList && text && definition->enumList->SetStringAt(index, text);
}

bool QelPropertyHandle::RemoveEnumValue(int index) const
{
    QelPropertyInfo* definition = EnumDefinition(mPage, mId);
    if (!definition || !definition->enumList || index < 0 || index >= definition->enumList->GetCount()) return false;
    definition->enumList->RemoveAt(index);
    return true;
}

int QelPropertyHandle::GetEnumCount() const
{
    const QelPropertyInfo* definition = EnumDefinition(mPage, mId);
    return definition && definition->enumList ? definition->enumList->GetCount() : 0;
}

const char* QelPropertyHandle::GetEnumValue(int index) const
{
    const QelPropertyInfo* definition = EnumDefinition(mPage, mId);
    return definition && definition->enumList ? definition->enumList->GetStringAt(index) : nullptr;
}

bool QelPropertyHandle::HasLimit(int slot) const
{
    const QelPropertyInfo* definition = mPage ? mPage->FindDefinition(mId) : nullptr;
    return definition && slot >= 0 && slot < kQelPropertyLimitSlots && definition->limits[slot];
}

bool QelPropertyHandle::GetLimit(int slot, void* buffer, QelValueType valueType) const
{
    if (!HasLimit(slot)) return false;
    const QelPropertyValue* limit = mPage->FindDefinition(mId)->limits[slot];
    return Convert(buffer, valueType, limit->storage, limit->type);
}

bool QelPropertyHandle::SetLimit(int slot, const void* value, QelValueType valueType) const
{
    // Limits live on the definition, which the pages below share: an object limiting an inherited
    // property gets its own definition, so the class and its other objects keep theirs.
    // Constructors restate the class's limits on every object: an equal limit needs no copy.
    if (!mPage || !value || slot < 0 || slot >= kQelPropertyLimitSlots) return false;
    const QelPropertyInfo* shared = mPage->FindDefinition(mId);
    if (!shared) return false;
    if (EqualsStored(shared->limits[slot], value, valueType)) return true;
    QelPropertyInfo* definition = mPage->MakeOwnDefinition(mId);
    if (!definition) return false;
    QelPropertyValue*& limit = definition->limits[slot];
    if (limit) return Convert(limit->storage, limit->type, value, valueType);
    const int type = definition->GetValueType();
    if (!IsStorableType(type)) return false;
    QelPropertyValue* made = QelPropertyValue::Create(type);
    if (!made) return false;
    if (!Convert(made->storage, type, value, valueType)) {
        QelPropertyValue::Release(made);
        return false;
    }
    limit = made;
    return true;
}

bool QelPropertyHandle::Get(void* buffer, QelValueType valueType) const
{
    return mPage && mPage->GetValue(mId, buffer, valueType);
}

bool QelPropertyHandle::Set(const void* value, QelValueType valueType, bool checkEqual) const
{
    return mPage && mPage->SetValue(mId, value, valueType, checkEqual);
}

bool QelPropertyHandle::GetTemplateValue(void* buffer, QelValueType valueType) const
{
    return mPage && mPage->GetTemplateValue(mId, buffer, valueType);
}

int QelPropertyHandle::GetValueInheritType(bool checkOrigin) const
{
    return mPage ? mPage->GetValueInheritType(mId, checkOrigin) : -1;
}

bool QelPropertyHandle::SetValueInheritType(int type) const { return mPage && mPage->SetValueInheritType(mId, type); }

QelPropertyHandle QelPropertyHandle::Add(const char* name, const QelPropertyHandle& dataType) const
{
    return QelPropertyFindOrAdd(*this, name, dataType, false, nullptr);
}

QelPropertyHandle QelPropertyFindOrAdd(const QelPropertyHandle& parent, const char* name,
                                       const QelPropertyHandle& dataType, bool checkExisting, bool* found,
                                       const void* initial, QelValueType initialType)
{
    if (found) *found = false;
    QelPropertyPage* page = parent.GetPage();
    if (!page) return {};
    // Pooled once for the lookup and the new definition alike.
    const QelString* pooled = QelNamePool::Intern(name);
    const int parentId = parent.GetId();
    if (checkExisting && name && pooled && parentId >= 0 && page->FindEntry(parentId)) {
        const int id = page->FindPooledChild(parentId, pooled, name, nullptr, true);
        if (id >= 0) {
            if (found) *found = true;
            return QelPropertyHandle(page, id);
        }
    }
    QelPropertyPage* type = DataTypePage(dataType);
    if (!type || !pooled || !parent.Exists()) return {};
    QelPropertyValue* value = nullptr;
    // A first value given here is written into the new record itself, instead of the default that a
    // following write would overwrite.
    const void* first = IsStorableType(initialType) ? initial : nullptr;
    QelPropertyInfo* definition = QelPropertyInfo::CreateWithValue(pooled, 0, type, -1, first, initialType, &value);
    if (!definition) return {};
    const int id = page->AddProperty(parentId, definition, value);
    return id >= 0 ? QelPropertyHandle(page, id) : QelPropertyHandle();
}

QelPropertyHandle QelPropertyHandle::GetParent() const
{
    const QelPropertyEntry* entry = mPage ? mPage->FindEntry(mId) : nullptr;
    return entry && entry->parentId >= 0 ? QelPropertyHandle(mPage, entry->parentId) : QelPropertyHandle();
}

QelPropertyHandle QelPropertyHandle::GetChild() const
{
    const int id = mPage ? mPage->GetChildId(mId) : -1;
    return id >= 0 ? QelPropertyHandle(mPage, id) : QelPropertyHandle();
}

QelPropertyHandle QelPropertyHandle::GetSibling() const
{
    const int id = mPage ? mPage->GetSiblingId(mId) : -1;
    return id >= 0 ? QelPropertyHandle(mPage, id) : QelPropertyHandle();
}

QelPropertyHandle QelPropertyHandle::GetFirstDescendant() const
{
    const int id = mPage ? mPage->GetNextDescendantId(mId, mId) : -1;
    return id >= 0 ? QelPropertyHandle(mPage, id) : QelPropertyHandle();
}

QelPropertyHandle QelPropertyHandle::GetNextDescendant(const QelPropertyHandle& previous) const
{
    if (!mPage || previous.mPage != mPage || previous.mId < 0) return {};
    const int id = mPage->GetNextDescendantId(mId, previous.mId);
    return id >= 0 ? QelPropertyHandle(mPage, id) : QelPropertyHandle();
}

bool QelPropertyHandle::IsChildOf(const QelPropertyHandle& other) const
{
    if (!mPage || other.mPage != mPage || other.mId < 0 || !other.Exists()) return false;
    const QelPropertyEntry* entry = mPage->FindEntry(mId);
    return entry && entry->parentId == other.mId;
}

bool QelPropertyHandle::IsDescendantOf(const QelPropertyHandle& other) const
{
    return mPage && other.mPage == mPage && other.Exists() && mPage->IsBelow(mId, other.mId);
}

QelPropertyHandle QelPropertyHandle::Find(const char* name, bool caseSensitive) const
{
    return Find(name, QelPropertyHandle(), caseSensitive);
}

QelPropertyHandle QelPropertyHandle::Find(const char* name, const QelPropertyHandle& dataType, bool caseSensitive) const
{
    if (!mPage) return {};
    const int id = mPage->FindChild(mId, name, DataTypePage(dataType), caseSensitive);
    return id >= 0 ? QelPropertyHandle(mPage, id) : QelPropertyHandle();
}

QelPropertyHandle QelPropertyHandle::FindHierarchical(const char* path, const char* separators, bool caseSensitive) const
{
    return FindHierarchical(path, QelPropertyHandle(), separators, caseSensitive);
}

QelPropertyHandle QelPropertyHandle::FindHierarchical(const char* path, const QelPropertyHandle& dataType,
                                                      const char* separators, bool caseSensitive) const
{
    if (!mPage || !path) return {};
    QelPropertyHandle level = *this;
    for (;;) {
        const char* cut = separators && *separators ? std::strpbrk(path, separators) : nullptr;
        if (!cut) return level.Find(path, dataType, caseSensitive);
        // Levels are short names: a stack copy keeps the walk free of allocations.
        const size_t length = size_t(cut - path);
        char local[256];
        QelString heap;
        const char* part = local;
        if (length < sizeof local) {
            std::memcpy(local, path, length);
            local[length] = '\0';
        } else {
            heap.Assign(path, length);
            if (heap.Length() != length) return {};
            part = heap.Buffer();
        }
        level = level.Find(part, caseSensitive);
        if (!level.IsValid()) return {};
        path = cut + 1;
    }
}
