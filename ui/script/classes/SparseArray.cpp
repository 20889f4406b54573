#include "ui/script/classes/SparseArray.h"

#include "ui/script/ScriptWorkMeter.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace Vantorium::Wqo {

namespace {

// No table may outgrow what a 64-bit count of entries can address.
constexpr uint64_t MaxBuckets = uint64_t(1) << 40;

// The end of the next piece of a metered copy from i to end: the meter is asked once a piece, so
// an element costs no more than it did unmetered.
uint64_t PieceEnd(const ScriptWorkMeter* meter, uint64_t i, uint64_t end)
{
    return meter ? std::min(end, i + ScriptVM::NativeWorkStride) : end;
}

// Counts a piece of a copy, from its first index to the next; true when the meter stopped.
bool StepPiece(ScriptWorkMeter* meter, uint64_t from, uint64_t to)
{
    return meter && meter->Step(uint32_t(to - from));
}

} // namespace

// Every bit of the key moves every bit of the result: neighbouring indexes, the common case, land
// in scattered buckets rather than one long run the probe for a free bucket would walk end to end.
uint64_t SparseIndexHash::Hash(uint64_t key)
{
    uint64_t h = key;
    h = (h ^ (h >> 30)) * 0xbf58476d1ce4e5b9ULL;
    h = (h ^ (h >> 27)) * 0x94d049bb133111ebULL;
    return h ^ (h >> 31);
}

int64_t SparseIndexHash::Find(uint64_t key) const
{
    if (!pTable) return -1;
    Bucket* buckets = pTable->Buckets();
    const uint64_t home = Hash(key) & pTable->Mask;
    const Bucket* b = &buckets[home];
    if (b->Next == -2 || b->Home != home) return -1;
    int64_t i = int64_t(home);
    while (i >= 0) {
        b = &buckets[i];
        if (b->Home == home && b->Key == key) return i;
        i = b->Next;
    }
    return -1;
}

ScriptValue* SparseIndexHash::Get(uint64_t key)
{
    const int64_t i = Find(key);
    return i < 0 ? nullptr : &pTable->Buckets()[i].Value;
}

const ScriptValue* SparseIndexHash::Get(uint64_t key) const
{
    const int64_t i = Find(key);
    return i < 0 ? nullptr : &pTable->Buckets()[i].Value;
}

bool SparseIndexHash::Set(uint64_t key, const ScriptValue& value)
{
    if (ScriptValue* present = Get(key)) {
        present->Assign(value);
        return true;
    }
    // The value may live in this table, which growth frees: hold a copy.
    const ScriptValue held = value;
    return Add(key, held, Hash(key));
}

bool SparseIndexHash::Add(uint64_t key, const ScriptValue& value, uint64_t hash)
{
    if (!pTable) {
        if (!SetCapacity(8)) return false;
    } else if ((pTable->Mask + 1) * 4 < pTable->Count * 5) {
        if (!SetCapacity(2 * (pTable->Mask + 1))) return false;
    }
    Bucket* buckets = pTable->Buckets();
    const uint64_t mask = pTable->Mask;
    ++pTable->Count;
    const uint64_t i = hash & mask;
    Bucket& slot = buckets[i];
    if (slot.Next == -2) {
        slot.Next = -1;
    } else {
        uint64_t e = (i + 1) & mask;
        while (buckets[e].Next != -2) e = (e + 1) & mask;
        Bucket& moved = buckets[e];
        moved.Next = slot.Next;
        moved.Home = slot.Home;
        moved.Key = slot.Key;
        moved.Value.Pick(slot.Value);
        if (slot.Home != i) {
            // The occupant belongs to another chain: relink its predecessor.
            uint64_t p = slot.Home;
            while (uint64_t(buckets[p].Next) != i) p = uint64_t(buckets[p].Next);
            buckets[p].Next = int64_t(e);
            slot.Next = -1;
        } else {
            slot.Next = int64_t(e);
        }
    }
    slot.Home = i;
    slot.Key = key;
    slot.Value.Assign(value);
    return true;
}

void SparseIndexHash::Remove(uint64_t key)
{
    const int64_t found = Find(key);
    if (found < 0) return;
    Bucket* buckets = pTable->Buckets();
    const uint64_t home = buckets[found].Home;
    Bucket* emptied = &buckets[found];
    if (uint64_t(found) != home) {
        uint64_t p = home;
        while (buckets[p].Next != found) p = uint64_t(buckets[p].Next);
        buckets[p].Next = emptied->Next;
    } else if (emptied->Next >= 0) {
        Bucket* next = &buckets[emptied->Next];
        emptied->Key = next->Key;
        emptied->Value.Pick(next->Value);
        emptied->Next = next->Next;
        emptied = next;
    }
    emptied->Value.SetUndefined();
    emptied->Next = -2;
    --pTable->Count;
}

bool SparseIndexHash::Take(uint64_t key, ScriptValue& out)
{
    ScriptValue* value = Get(key);
    if (!value) return false;
    out.Pick(*value);
    Remove(key);
    return true;
}

bool SparseIndexHash::SetCapacity(uint64_t n)
{
    if (n == 0) {
        Clear();
        return true;
    }
    uint64_t buckets = 8;
    while (buckets < n) {
        if (buckets >= MaxBuckets) return false;
        buckets *= 2;
    }
    if (pTable && buckets < pTable->Count) return false;
    MemoryHeap* heap = pHeap ? pHeap : GlobalHeap;
    if (!heap) return false;
    const AllocLabel label(2);
    void* block = heap->Alloc(sizeof(Table) + buckets * sizeof(Bucket), &label);
    if (!block) return false;
    Table* table = static_cast<Table*>(block);
    table->Count = 0;
    table->Mask = buckets - 1;
    for (uint64_t i = 0; i < buckets; ++i) new (&table->Buckets()[i]) Bucket{-2, 0, 0, ScriptValue()};
    Table* old = pTable;
    pTable = table;
    if (old) {
        Bucket* oldBuckets = old->Buckets();
        for (uint64_t i = 0; i <= old->Mask; ++i) {
            Bucket& b = oldBuckets[i];
            if (b.Next != -2) Add(b.Key, b.Value, Hash(b.Key)); // fits: the new table is larger
            b.Value.~ScriptValue();
        }
        GlobalHeap->Free(old);
    }
    return true;
}

void SparseIndexHash::Clear()
{
    if (!pTable) return;
    Table* table = pTable;
    pTable = nullptr;
    for (uint64_t i = 0; i <= table->Mask; ++i) table->Buckets()[i].Value.~ScriptValue();
    GlobalHeap->Free(table);
}

bool SparseIndexHash::Assign(const SparseIndexHash& source)
{
    if (this == &source) return true;
    Clear();
    pHeap = source.pHeap;
    if (source.GetCount() == 0) return true;
    if (!SetCapacity(source.GetCount() * 5 / 4)) return false;
    for (uint64_t i = 0; i < source.GetBucketCount(); ++i) {
        const Bucket* b = source.GetBucket(i);
        if (!IsEmpty(b) && !Add(b->Key, b->Value, Hash(b->Key))) return false;
    }
    return true;
}

// SparseArray

const ScriptValue& SparseArray::At(uint64_t index) const
{
    if (index < Dense.GetSize()) return Dense[index];
    if (index >= Low && index <= High) {
        if (const ScriptValue* value = Sparse.Get(index)) return *value;
    }
    return DefaultValue;
}

bool SparseArray::IsStored(uint64_t index) const
{
    return index < Dense.GetSize() ? !IsHole(index) : Sparse.Find(index) >= 0;
}

uint64_t SparseArray::GetNextDenseIndex(uint64_t from) const
{
    const uint64_t dense = Dense.GetSize();
    if (from >= dense || !IsHole(from)) return std::min(from, dense);
    // Bits from the hole at from on: none of them lies before HoleBase.
    const uint64_t bit = HoleBase + from;
    for (uint64_t w = bit >> 6; w < HoleBits.GetSize(); ++w) {
        uint64_t stored = ~HoleBits[w];
        if (w == bit >> 6) stored &= ~uint64_t(0) << (bit & 63);
        if (stored) return std::min(dense, (w << 6) + uint64_t(__builtin_ctzll(stored)) - HoleBase);
    }
    return std::min(dense, (uint64_t(HoleBits.GetSize()) << 6) - HoleBase);
}

bool SparseArray::MarkHole(uint64_t index)
{
    const size_t words = size_t((HoleBase + Dense.GetSize() + 63) >> 6);
    if (HoleBits.GetSize() < words && !HoleBits.Resize(words)) return false;
    const uint64_t bit = HoleBase + index;
    HoleBits[bit >> 6] |= uint64_t(1) << (bit & 63);
    ++HoleCount;
    Dense[index].SetUndefined();
    return true;
}

void SparseArray::FillHole(uint64_t index)
{
    // The bits stay allocated, all clear, for the next delete of a delete-and-store loop.
    const uint64_t bit = HoleBase + index;
    HoleBits[bit >> 6] &= ~(uint64_t(1) << (bit & 63));
    --HoleCount;
}

void SparseArray::ClearHoles()
{
    HoleBits.Clear();
    HoleCount = 0;
    HoleBase = 0;
}

bool SparseArray::OpenFrontHoles(uint64_t count)
{
    if (count <= HoleBase) {
        HoleBase -= count; // the bits before the base are clear
        return true;
    }
    // Whole clear words before the bits, as many as half the dense size again, so the next
    // openings at the front only lower the base.
    const uint64_t dense = Dense.GetSize();
    const uint64_t words = (count - HoleBase + (dense + count) / 2 + 63) >> 6;
    const size_t old = HoleBits.GetSize();
    if (words > (uint64_t(1) << 34) || !HoleBits.Resize(old + size_t(words))) return false;
    std::memmove(HoleBits.GetData() + words, HoleBits.GetData(), old * sizeof(uint64_t));
    std::memset(HoleBits.GetData(), 0, size_t(words) * sizeof(uint64_t));
    HoleBase += (words << 6) - count;
    return true;
}

void SparseArray::TrimHoles()
{
    if (HoleCount == 0) return;
    uint64_t dense = Dense.GetSize();
    const uint64_t bitEnd = HoleBase + dense;
    for (uint64_t w = bitEnd >> 6; w < HoleBits.GetSize(); ++w) {
        uint64_t past = HoleBits[w];
        if (w == bitEnd >> 6) past &= ~uint64_t(0) << (bitEnd & 63);
        HoleCount -= uint64_t(__builtin_popcountll(past));
        HoleBits[w] &= ~past;
    }
    // The words past the dense vector go, so a run of pops reads each word once.
    if (HoleBits.GetSize() > size_t((bitEnd + 63) >> 6)) HoleBits.Resize(size_t((bitEnd + 63) >> 6));
    uint64_t end = dense;
    while (end > 0 && IsHole(end - 1)) {
        FillHole(end - 1);
        --end;
    }
    if (end < dense) Dense.Resize(end);
    if (HoleCount == 0) ClearHoles();
}

bool SparseArray::SpillHoles()
{
    if (HoleCount == 0) return true;
    const uint64_t dense = Dense.GetSize();
    uint64_t first = 0;
    while (!IsHole(first)) ++first;
    const uint64_t low = Low, high = High;
    for (uint64_t j = first + 1; j < dense; ++j) {
        if (IsHole(j) || StoreSparse(j, Dense[j])) continue;
        // Out of memory: take back what moved (every earlier key lies past the dense vector).
        for (uint64_t k = first + 1; k < j; ++k) Sparse.Remove(k);
        if (Sparse.GetCount() == 0) ClearSparse();
        else Low = low, High = high;
        return false;
    }
    Dense.Resize(first);
    ClearHoles();
    return true;
}

void SparseArray::ClearSparse()
{
    Sparse.Clear();
    Low = High = 0;
}

bool SparseArray::StoreSparse(uint64_t index, const ScriptValue& value)
{
    if (!Sparse.Set(index, value)) return false;
    if (index < Low || Sparse.GetCount() == 1) Low = index;
    if (index > High || Sparse.GetCount() == 1) High = index;
    return true;
}

bool SparseArray::Set(uint64_t index, const ScriptValue& value)
{
    ++Changes;
    if (index >= Length && !Resize(index + 1)) return false;
    const uint64_t dense = Dense.GetSize();
    if (index < dense) {
        if (IsHole(index)) FillHole(index);
        Dense[index].Assign(value);
        return true;
    }
    if (index == dense) {
        const ScriptValue held = value; // may be an element of this array, moved by growth
        if (!Dense.PushBack(held)) return false;
        Sparse.Remove(index);
        return MoveToDense();
    }
    return StoreSparse(index, value);
}

bool SparseArray::PushBack(const ScriptValue& value)
{
    ++Changes;
    if (Length == Dense.GetSize()) {
        const ScriptValue held = value; // may be an element of this array, moved by growth
        if (!Dense.PushBack(held)) return false;
    } else if (!StoreSparse(Length, value)) {
        return false;
    }
    ++Length;
    return true;
}

bool SparseArray::Append(uint32_t count, const ScriptValue* values)
{
    ++Changes;
    for (uint32_t i = 0; i < count; ++i)
        if (!PushBack(values[i])) return false;
    return true;
}

bool SparseArray::AppendRange(const SparseArray& source, uint64_t start, uint64_t count, ScriptWorkMeter* meter)
{
    ++Changes;
    if (start >= source.Length) return true;
    count = std::min(count, source.Length - start);
    const uint64_t end = start + count;
    const uint64_t denseEnd = std::max(start, std::min(end, uint64_t(source.Dense.GetSize())));
    // Holes arrive as undefined values; past a span no script could fill by hand, the holes of a
    // far sparse part stay holes, so the copy costs the stored elements and not the span.
    if (end - denseEnd <= MaxFilledHoles) {
        for (uint64_t i = start, from = i; i < end; from = i) {
            for (const uint64_t stop = PieceEnd(meter, i, end); i < stop; ++i) {
                const ScriptValue value = source.At(i); // copied: appending to itself moves the storage
                if (!PushBack(value)) return false;
            }
            if (StepPiece(meter, from, i)) return false;
        }
        return true;
    }
    for (uint64_t i = start, from = i; i < denseEnd; from = i) {
        for (const uint64_t stop = PieceEnd(meter, i, denseEnd); i < stop; ++i) {
            // A hole of the source stays one here, as its holes past the dense vector do.
            if (source.IsHole(i) ? !Resize(Length + 1) : !PushBack(source.Dense[i])) return false;
        }
        if (StepPiece(meter, from, i)) return false;
    }
    uint64_t* keys;
    uint64_t n;
    if (!source.CollectKeys(denseEnd, end - 1, keys, n)) return false;
    const uint64_t base = Length - (denseEnd - start);
    bool ok = true;
    for (uint64_t k = 0; k < n && ok; ++k)
        ok = Set(base + (keys[k] - start), *source.Sparse.Get(keys[k])) && !(meter && meter->Step());
    FreeKeys(keys);
    return ok && (Length >= base + count || Resize(base + count));
}

bool SparseArray::AppendFromStack(ScriptValue*& top, uint32_t count)
{
    ++Changes;
    const size_t base = Dense.GetSize();
    if (!Dense.Resize(base + count)) return false;
    ScriptValue* first = top - (int64_t(count) - 1);
    for (uint32_t i = 0; i < count; ++i) Dense[base + i].Pick(first[i]);
    top -= count;
    Length = Dense.GetSize();
    return true;
}

bool SparseArray::MoveToDense()
{
    // Every sparse key lies at or above the dense size, so a loose low may start there.
    if (Sparse.GetCount() > 0 && Low < Dense.GetSize()) Low = Dense.GetSize();
    while (Low == Dense.GetSize() && Low <= High && Sparse.GetCount() > 0) {
        ScriptValue value;
        if (Sparse.Take(Low, value)) {
            ++Low;
            if (value.IsUndefined()) {
                AdjustLowBound();
                break;
            }
            if (!Dense.PushBack(value)) {
                // Put it back where it was: nothing is lost.
                --Low;
                Sparse.Set(Low, value);
                return false;
            }
        } else {
            ++Low;
            AdjustLowBound();
            break;
        }
    }
    if (High < Low || Sparse.GetCount() == 0) ClearSparse();
    return true;
}

void SparseArray::AdjustLowBound()
{
    while (Low <= High) {
        Low = FindFirstSparse(Low, High);
        if (Low > High) return;
        const ScriptValue* value = Sparse.Get(Low);
        if (!value->IsUndefined()) return;
        Sparse.Remove(Low);
        ++Low;
    }
}

int64_t SparseArray::FindLastSparse(uint64_t index) const
{
    const uint64_t count = Sparse.GetCount();
    if (count == 0) return -1;
    // Probe while the gap is small; otherwise one walk over the buckets.
    if (index < Sparse.GetBucketCount()) {
        for (uint64_t k = index + 1; k-- > 0;)
            if (Sparse.Find(k) >= 0) return int64_t(k);
        return -1;
    }
    for (uint64_t k = index, probes = 0; probes < Sparse.GetBucketCount(); --k, ++probes) {
        if (Sparse.Find(k) >= 0) return int64_t(k);
        if (k == 0) return -1;
    }
    int64_t best = -1;
    for (uint64_t i = 0; i < Sparse.GetBucketCount(); ++i) {
        const SparseIndexHash::Bucket* b = Sparse.GetBucket(i);
        if (!SparseIndexHash::IsEmpty(b) && b->Key <= index && int64_t(b->Key) > best) best = int64_t(b->Key);
    }
    return best;
}

uint64_t SparseArray::FindFirstSparse(uint64_t from, uint64_t to) const
{
    if (from > to || Sparse.GetCount() == 0) return to + 1;
    const uint64_t buckets = Sparse.GetBucketCount();
    if (to - from < buckets) {
        for (uint64_t k = from; k <= to; ++k)
            if (Sparse.Find(k) >= 0) return k;
        return to + 1;
    }
    uint64_t best = to + 1;
    for (uint64_t i = 0; i < buckets; ++i) {
        const SparseIndexHash::Bucket* b = Sparse.GetBucket(i);
        if (!SparseIndexHash::IsEmpty(b) && b->Key >= from && b->Key <= to && b->Key < best) best = b->Key;
    }
    return best;
}

bool SparseArray::CollectKeys(uint64_t from, uint64_t to, uint64_t*& keys, uint64_t& count) const
{
    keys = nullptr;
    count = 0;
    const uint64_t present = Sparse.GetCount();
    if (present == 0 || from > to) return true;
    keys = static_cast<uint64_t*>(GlobalHeap->Alloc(present * sizeof(uint64_t)));
    if (!keys) return false;
    for (uint64_t i = 0; i < Sparse.GetBucketCount(); ++i) {
        const SparseIndexHash::Bucket* b = Sparse.GetBucket(i);
        if (!SparseIndexHash::IsEmpty(b) && b->Key >= from && b->Key <= to) keys[count++] = b->Key;
    }
    std::sort(keys, keys + count);
    return true;
}

void SparseArray::FreeKeys(uint64_t* keys)
{
    if (keys) GlobalHeap->Free(keys);
}

bool SparseArray::Resize(uint64_t n)
{
    ++Changes;
    const uint64_t dense = Dense.GetSize();
    if (n == 0) {
        Dense.Clear();
        ClearHoles();
        ClearSparse();
    } else if (n <= dense) {
        Dense.Resize(n);
        TrimHoles();
        ClearSparse();
    } else if (n < Low) {
        ClearSparse();
    } else if (n <= High) {
        if (!RemoveSparseRange(n, High - n + 1, nullptr)) return false;
        if (Sparse.GetCount() == 0) ClearSparse();
    }
    Length = n;
    return true;
}

bool SparseArray::RemoveSparseRange(uint64_t pos, uint64_t count, SparseArray* removed)
{
    if (count == 0) return true;
    const uint64_t last = pos + count - 1;
    const uint64_t oldHigh = High;
    uint64_t* keys;
    uint64_t n;
    if (!CollectKeys(std::max(Low, pos), High, keys, n)) return false;
    bool ok = true;
    for (uint64_t j = 0; j < n; ++j) {
        const uint64_t i = keys[j];
        ScriptValue value;
        Sparse.Take(i, value);
        if (i > last) {
            if (!value.IsUndefined() && !Sparse.Set(i - count, value)) ok = false;
        } else if (i >= pos && removed && !removed->PushBack(value)) {
            ok = false;
        }
    }
    FreeKeys(keys);
    Low = Low <= count ? 0 : Low - count;
    High = High <= count ? 0 : High - count;
    if (pos > 0) {
        const uint64_t limit = std::min(oldHigh, pos - 1);
        if (High < limit) {
            const int64_t found = FindLastSparse(limit);
            if (found > int64_t(High)) High = uint64_t(found);
        }
    }
    return ok;
}

bool SparseArray::RemoveRange(uint64_t pos, uint64_t count, SparseArray* removed, ScriptWorkMeter* meter)
{
    ++Changes;
    if (count == 0) return true;
    if (!SpillHoles()) return false;
    const uint64_t dense = Dense.GetSize();
    if (pos < dense) {
        const uint64_t n = std::min(count, dense - pos);
        if (removed) {
            for (uint64_t i = 0, from = 0; i < n; from = i) {
                for (const uint64_t stop = PieceEnd(meter, i, n); i < stop; ++i)
                    if (!removed->PushBack(Dense[pos + i])) return false;
                if (StepPiece(meter, from, i)) return false;
            }
        }
        if (pos == 0) {
            Dense.RemoveFront(n);
        } else {
            for (uint64_t i = pos + n; i < dense; ++i) Dense[i - n].Swap(Dense[i]);
            Dense.Resize(dense - n);
        }
    }
    const bool ok = RemoveSparseRange(pos, count, removed);
    if (Sparse.GetCount() == 0) ClearSparse();
    uint64_t length = (High != 0 && Sparse.GetCount() > 0) ? High + 1 : Dense.GetSize();
    if (length < Dense.GetSize()) length = Dense.GetSize();
    if (length == 0 && Sparse.Find(0) >= 0) length = 1;
    Length = length;
    return ok;
}

bool SparseArray::ShiftSparse(uint64_t from, uint64_t count)
{
    uint64_t* keys;
    uint64_t n;
    if (!CollectKeys(from, High, keys, n)) return false;
    bool ok = true;
    for (uint64_t j = n; j-- > 0;) {
        ScriptValue value;
        Sparse.Take(keys[j], value);
        if (!Sparse.Set(keys[j] + count, value)) ok = false;
    }
    FreeKeys(keys);
    return ok;
}

bool SparseArray::InsertMultipleAt(uint64_t pos, uint32_t count, const ScriptValue* values)
{
    ++Changes;
    if (count == 0) return true;
    if (pos > Length) pos = Length;
    // At the front the holes move up with the elements: a queue fed there keeps its holes in
    // the dense vector. Elsewhere they go to the table first.
    const bool frontHoles = pos == 0 && HoleCount != 0;
    if (frontHoles ? !OpenFrontHoles(count) : !SpillHoles()) return false;
    const uint64_t dense = Dense.GetSize();
    const bool hasSparse = Sparse.GetCount() > 0;
    if (pos <= dense) {
        if (!Dense.OpenAt(pos, count)) {
            if (frontHoles) HoleBase += count;
            return false;
        }
        if (hasSparse) {
            if (!ShiftSparse(Low, count)) return false;
            Low += count;
            High += count;
        }
        for (uint32_t k = 0; k < count; ++k) Dense[pos + k].Assign(values[k]);
    } else {
        if (hasSparse && pos < Low) {
            if (!ShiftSparse(Low, count)) return false;
            High += count;
            Low = pos;
        } else if (!hasSparse || pos > High) {
            if (!hasSparse) Low = pos;
            High = pos + count - 1;
        } else {
            if (!ShiftSparse(pos, count)) return false;
            High += count;
        }
        for (uint32_t k = 0; k < count; ++k)
            if (!Sparse.Set(pos + k, values[k])) return false;
    }
    Length += count;
    return true;
}

bool SparseArray::DeleteAt(uint64_t i, bool keepLength)
{
    ++Changes;
    const uint64_t dense = Dense.GetSize();
    if (i + 1 == dense) {
        Dense.Resize(i);
        TrimHoles();
    } else if (i < dense) {
        // The hole stays in the dense vector until holes outnumber the elements around them.
        if (!IsHole(i) && !MarkHole(i)) return false;
        if (HoleCount * 2 > Dense.GetSize() && !SpillHoles()) return false;
    } else if (Sparse.GetCount() > 0 && Low <= i && High >= i) {
        if (Low == i && High == i) {
            ClearSparse();
        } else {
            Sparse.Remove(i);
            if (Sparse.GetCount() == 0) {
                ClearSparse();
            } else {
                if (High < i + 1) High = uint64_t(FindLastSparse(i));
                if (Low >= i) Low = FindFirstSparse(i + 1, High);
            }
        }
    }
    if (!keepLength && Length <= i + 1) Length = i;
    return true;
}

bool SparseArray::Reverse()
{
    ++Changes;
    if (!SpillHoles()) return false;
    if (Length == Dense.GetSize()) {
        for (uint64_t i = 0, j = Length; i + 1 < j; ++i, --j) Dense[i].Swap(Dense[j - 1]);
        return true;
    }
    uint64_t i = 0;
    uint64_t j = Length - 1;
    const uint64_t dense = Dense.GetSize();
    for (; i < dense && i < j; ++i, --j) {
        const ScriptValue t = Dense[i];
        const ScriptValue mirrored = At(j);
        if (!Set(i, mirrored) || !Set(j, t)) return false;
    }
    if (i >= j) return true;
    // The rest mirrors inside [i, j]: only the present keys move, so a huge length with a few
    // elements costs the entries, not the span.
    uint64_t* keys;
    uint64_t n;
    if (!CollectKeys(i, j, keys, n)) return false;
    if (n == 0) {
        FreeKeys(keys);
        return true;
    }
    auto* values = static_cast<ScriptValue*>(GlobalHeap->Alloc(n * sizeof(ScriptValue)));
    if (!values) {
        FreeKeys(keys);
        return false;
    }
    for (uint64_t k = 0; k < n; ++k) {
        new (&values[k]) ScriptValue();
        Sparse.Take(keys[k], values[k]);
    }
    bool ok = true;
    for (uint64_t k = 0; k < n; ++k) {
        if (!Sparse.Set(i + j - keys[k], values[k])) ok = false;
        values[k].~ScriptValue();
    }
    GlobalHeap->Free(values);
    FreeKeys(keys);
    if (Sparse.GetCount() == 0) {
        ClearSparse();
    } else {
        High = uint64_t(FindLastSparse(Length - 1));
        Low = FindFirstSparse(0, High);
    }
    return ok;
}

void SparseArray::ForEach(SparseArrayVisitor& visitor)
{
    // The collector's walk: any order serves, and it allocates nothing.
    for (size_t i = 0; i < Dense.GetSize(); ++i)
        if (!IsHole(i)) visitor.Visit(uint32_t(i), &Dense[i]);
    for (uint64_t b = 0; b < Sparse.GetBucketCount(); ++b) {
        SparseIndexHash::Bucket* bucket = Sparse.GetBucket(b);
        if (!SparseIndexHash::IsEmpty(bucket)) visitor.Visit(uint32_t(bucket->Key), &bucket->Value);
    }
}

void SparseArray::ForEachInOrder(SparseArrayVisitor& visitor)
{
    // Index order, so what a visitor builds (a sort's input) does not hang on the bucket layout;
    // without memory for the keys, the table's order.
    uint64_t* keys;
    uint64_t n;
    if (Sparse.GetCount() == 0 || !CollectKeys(0, ~uint64_t(0), keys, n)) return ForEach(visitor);
    for (size_t i = 0; i < Dense.GetSize(); ++i)
        if (!IsHole(i)) visitor.Visit(uint32_t(i), &Dense[i]);
    for (uint64_t k = 0; k < n; ++k) visitor.Visit(uint32_t(keys[k]), Sparse.Get(keys[k]));
    FreeKeys(keys);
}

int64_t SparseArray::GetNextIndex(int64_t previous) const
{
    const uint64_t dense = Dense.GetSize();
    uint64_t from;
    if (previous < 0 || uint64_t(previous) < dense) {
        // The dense vector ends in an element, so a hole always has a stored index after it.
        const uint64_t next = GetNextDenseIndex(uint64_t(previous + 1));
        if (next < dense) return int64_t(next);
        from = std::max(Low, dense);
    } else {
        // previous may be a hole below the sparse keys: deleting the element an enumeration is
        // on moves the dense elements after it there, and they are still to come.
        if (uint64_t(previous) > High) return -1;
        from = std::max(Low, uint64_t(previous) + 1);
    }
    if (Sparse.GetCount() == 0 || from > High) return -1;
    const uint64_t found = FindNextSparse(from);
    return found > High ? -1 : int64_t(found);
}

uint64_t SparseArray::FindNextSparse(uint64_t from) const
{
    // Past a gap wider than the table, FindFirstSparse reads every bucket, once a step of an
    // enumeration; the keys in order serve every step until the array changes.
    if (High - from < Sparse.GetBucketCount()) return FindFirstSparse(from, High);
    if (!pOrderedKeys || OrderedAt != Changes) {
        FreeKeys(pOrderedKeys);
        pOrderedKeys = nullptr;
        OrderedCount = 0;
        if (!CollectKeys(0, ~uint64_t(0), pOrderedKeys, OrderedCount)) {
            pOrderedKeys = nullptr;
            OrderedCount = 0;
            return FindFirstSparse(from, High);
        }
        OrderedAt = Changes;
    }
    const uint64_t* begin = pOrderedKeys;
    const uint64_t* end = begin + OrderedCount;
    const uint64_t* at = std::lower_bound(begin, end, from);
    return at == end || *at > High ? High + 1 : *at;
}

bool SparseArray::CopyFrom(const SparseArray& source, ScriptWorkMeter* meter)
{
    ++Changes;
    if (this == &source) return true;
    Dense.Clear();
    ClearHoles();
    if (!Dense.Reserve(source.Dense.GetSize())) return false;
    if (source.HoleCount != 0) {
        if (!HoleBits.Resize(source.HoleBits.GetSize())) return false;
        for (size_t w = 0; w < source.HoleBits.GetSize(); ++w) HoleBits[w] = source.HoleBits[w];
        HoleCount = source.HoleCount;
        HoleBase = source.HoleBase;
    }
    for (uint64_t i = 0, from = 0; i < source.Dense.GetSize(); from = i) {
        for (const uint64_t stop = PieceEnd(meter, i, source.Dense.GetSize()); i < stop; ++i)
            Dense.PushBack(source.Dense[i]);
        if (StepPiece(meter, from, i)) {
            ClearSparse();
            TrimHoles();
            Length = Dense.GetSize(); // a part copy stays a well-formed array
            return false;
        }
    }
    if (!Sparse.Assign(source.Sparse)) return false;
    Length = source.Length;
    Low = source.Low;
    High = source.High;
    return true;
}

} // namespace Vantorium::Wqo
