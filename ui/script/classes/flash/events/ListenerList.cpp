#include "ui/script/classes/flash/events/ListenerList.h"

#include <climits>
#include <cstdint>
#include <cstring>
#include <new>

namespace Vantorium::Wqo {

namespace {

// Short lists are walked: an index would cost more than it saves.
constexpr size_t IndexFrom = 16;

// Whether a stored listener is live and the same function as the given one.
bool IsLiveMatch(const ListenerEntry& entry, const ScriptValue& listener)
{
    if (entry.Free) return false;
    if (!entry.Listener.IsWeak()) return ScriptValue::StrictEqual(entry.Listener, listener);
    if (!entry.Listener.IsAlive()) return false;
    return ScriptValue::StrictEqual(entry.Listener.MakeStrongCopy(), listener);
}

} // namespace

ListenerList::ListenerList(MemoryHeap* heap) : Slots(heap), Index(heap) {}
ListenerList::~ListenerList() = default;

uint64_t ListenerList::IdentityOf(const ScriptValue& value)
{
    double number;
    switch (value.GetKind()) {
    case ScriptValue::Kind_Int: number = value.GetInt32(); break;
    case ScriptValue::Kind_UInt: number = value.GetUInt32(); break;
    case ScriptValue::Kind_Number: number = value.GetNumber(); break;
    default: return value.Hash();
    }
    // 1, 1u and 1.0 are one value, and so are 0 and -0.
    ScriptValue as;
    as.SetNumber(number == 0 ? 0.0 : number);
    return as.Hash();
}

intptr_t ListenerList::Locate(int32_t priority, uint64_t order) const
{
    size_t lo = 0, hi = Slots.GetSize();
    while (lo < hi) {
        const size_t mid = lo + (hi - lo) / 2;
        const ListenerEntry& e = Slots[mid];
        if (e.Priority > priority || (e.Priority == priority && e.Order < order)) lo = mid + 1;
        else hi = mid;
    }
    if (lo < Slots.GetSize() && !Slots[lo].Free && Slots[lo].Priority == priority && Slots[lo].Order == order)
        return intptr_t(lo);
    return -1;
}

intptr_t ListenerList::Find(const ScriptValue& listener) const
{
    if (!Indexed) {
        for (size_t i = 0; i < Slots.GetSize(); ++i)
            if (IsLiveMatch(Slots[i], listener)) return intptr_t(i);
        return -1;
    }
    // Several entries may share a key: a dead weak listener whose function's address came back,
    // or another value of the same hash. The first in dispatch order is the one.
    intptr_t found = -1;
    const Place probe{IdentityOf(listener), 0, 0};
    const auto* entries = Index.GetEntries();
    const uint64_t home = PlaceHash()(probe) & Index.GetSizeMask();
    if (!entries || entries[home].NextInChain == -2 || entries[home].HashValue != home) return -1;
    for (int64_t i = int64_t(home); i != -1; i = entries[i].NextInChain) {
        const Place& place = entries[i].Value;
        if (place.Key != probe.Key) continue;
        const intptr_t at = Locate(place.Priority, place.Order);
        if (at >= 0 && (found < 0 || at < found) && IsLiveMatch(Slots[size_t(at)], listener)) found = at;
    }
    return found;
}

bool ListenerList::BuildIndex()
{
    if (!Index.SetCapacity(Live * 2)) return false;
    for (size_t i = 0; i < Slots.GetSize(); ++i)
        if (!Slots[i].Free && !Index.Add(Place{Slots[i].Key, Slots[i].Priority, Slots[i].Order})) {
            Index.Clear();
            return false;
        }
    Indexed = true;
    return true;
}

bool ListenerList::Add(int32_t priority, const ScriptValue& listener, bool weak)
{
    // After every slot of a higher or equal priority, free ones included: they keep the order.
    size_t lo = 0, hi = Slots.GetSize();
    while (lo < hi) {
        const size_t mid = lo + (hi - lo) / 2;
        if (Slots[mid].Priority >= priority) lo = mid + 1;
        else hi = mid;
    }
    const size_t total = Slots.GetSize();
    size_t at;
    if (lo > 0 && Slots[lo - 1].Free) {
        // A free slot right before the place takes it: the order of the slots holds.
        at = lo - 1;
    } else if (lo < total / 2) {
        // Near the front, free slots are opened there for a run of such additions (ascending
        // priorities), paid once per half the list. They carry the key of the slot before them,
        // so the slots stay in order for the search.
        const size_t room = total / 2 + 4;
        if (!Slots.Resize(total + room)) return false;
        std::memmove(static_cast<void*>(&Slots[lo + room]), &Slots[lo], (total - lo) * sizeof(ListenerEntry));
        const int32_t keyPriority = lo > 0 ? Slots[lo - 1].Priority : INT32_MAX;
        const uint64_t keyOrder = lo > 0 ? Slots[lo - 1].Order : 0;
        for (size_t i = lo; i < lo + room; ++i) new (&Slots[i]) ListenerEntry{keyPriority, ScriptValue(), keyOrder, 0, true};
        at = lo + room - 1;
    } else {
        if (!Slots.InsertAt(lo, ListenerEntry{priority, ScriptValue(), 0, 0, true})) return false;
        at = lo;
    }
    ListenerEntry& e = Slots[at];
    e.Priority = priority;
    e.Listener = listener;
    e.Order = NextOrder++;
    e.Key = IdentityOf(listener);
    e.Free = false;
    ++Live;
    if (weak) e.Listener.MakeWeakRef();
    // Without memory for the index the listener does not stay: the list is as before, its slot
    // a free one among the others.
    if (Indexed ? !Index.Add(Place{e.Key, e.Priority, e.Order}) : Live >= IndexFrom && !BuildIndex()) {
        Free(at);
        return false;
    }
    return true;
}

void ListenerList::Free(size_t slot)
{
    ListenerEntry& e = Slots[slot];
    if (Indexed) Index.Remove(Place{e.Key, e.Priority, e.Order});
    e.Listener.SetUndefined();
    e.Free = true;
    --Live;
}

void ListenerList::CloseUp()
{
    const size_t total = Slots.GetSize();
    if (Live == 0) {
        Clear();
        return;
    }
    // Once half the slots are free they go, each live one keeping its order.
    if ((total - Live) * 2 < total) return;
    size_t kept = 0;
    for (size_t i = 0; i < total; ++i) {
        if (Slots[i].Free) continue;
        if (kept != i) {
            // Entries move by their bytes (see ArrayData); the slot left behind is a free one.
            Slots[kept].~ListenerEntry();
            std::memcpy(static_cast<void*>(&Slots[kept]), &Slots[i], sizeof(ListenerEntry));
            new (&Slots[i]) ListenerEntry{0, ScriptValue(), 0, 0, true};
        }
        ++kept;
    }
    Slots.Resize(kept);
}

void ListenerList::RemoveAt(size_t slot)
{
    if (slot >= Slots.GetSize() || Slots[slot].Free) return;
    Free(slot);
    CloseUp();
}

void ListenerList::Clear()
{
    Slots.Clear();
    Live = 0;
    Index.Clear();
    Indexed = false;
}

} // namespace Vantorium::Wqo
