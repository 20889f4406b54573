#include "ScriptTestSupport.h"

#include "ui/script/ScriptHashTable.h"
#include "ui/script/ScriptObject.h"
#include "ui/script/ScriptOwnedPtr.h"
#include "ui/script/ScriptPtrArray.h"
#include "ui/script/ScriptValueArray.h"

#include <set>
#include <vector>

using Vantorium::Wqo::ASString;
using Vantorium::Wqo::ScriptHashTable;
using Vantorium::Wqo::ScriptObject;
using Vantorium::Wqo::ScriptPtrArray;
using Vantorium::Wqo::ScriptValue;
using Vantorium::Wqo::ScriptValueArray;

namespace {

// Keys that are their own hash, so tests choose buckets.
struct OwnHash {
    static uint64_t Hash(uint64_t key) { return key; }
    static bool Equal(uint64_t a, uint64_t b) { return a == b; }
};
using Table = ScriptHashTable<uint64_t, int, OwnHash>;

} // namespace

using ScriptTables = ScriptTest;

TEST_F(ScriptTables, GrowsOnTheEighthInsertion)
{
    Table t;
    EXPECT_EQ(t.GetCapacity(), 0u);
    for (uint64_t k = 0; k < 7; ++k) ASSERT_TRUE(t.Insert(k, int(k)));
    EXPECT_EQ(t.GetCapacity(), 8u);
    ASSERT_TRUE(t.Insert(7, 7));
    EXPECT_EQ(t.GetCapacity(), 16u);
    for (uint64_t k = 0; k < 8; ++k) EXPECT_EQ(*t.Find(k), int(k));
    EXPECT_EQ(t.Find(99), nullptr);
}

TEST_F(ScriptTables, GuestsMoveOutAndChainsStayIntact)
{
    Table t;
    ASSERT_TRUE(t.Insert(1, 10));  // position 1
    ASSERT_TRUE(t.Insert(9, 90));  // bucket 1 taken by its own chain: 9 becomes the head, 1 moves to 2
    EXPECT_EQ(t.FindPosition(9), 1);
    EXPECT_EQ(t.FindPosition(1), 2);
    ASSERT_TRUE(t.Insert(2, 20));  // bucket 2 holds a guest of chain 1: the guest moves to 3
    EXPECT_EQ(t.FindPosition(2), 2);
    EXPECT_EQ(t.FindPosition(1), 3);
    EXPECT_EQ(*t.Find(1), 10);
    EXPECT_EQ(*t.Find(9), 90);
    // Removing the head of chain 1 keeps its successor findable at the head's position, and says
    // that a later entry came there (a walk by positions has not seen it yet).
    int64_t moved = -2;
    EXPECT_TRUE(t.Remove(9, moved));
    EXPECT_EQ(moved, 1);
    EXPECT_EQ(t.FindPosition(1), 1);
    EXPECT_FALSE(t.IsUsed(3));
    EXPECT_FALSE(t.Remove(9, moved));
    EXPECT_EQ(moved, -1);
    EXPECT_EQ(t.GetSize(), 2u);
    // A chain's later entry, or a head alone, leaves its position empty.
    ASSERT_TRUE(t.Insert(17, 170)); // chain 1 again: 17 heads it at 1, the old head moves on
    const int64_t tail = t.FindPosition(1);
    EXPECT_TRUE(t.Remove(1, moved));
    EXPECT_EQ(moved, -1);
    EXPECT_FALSE(t.IsUsed(uint64_t(tail)));
    EXPECT_TRUE(t.Remove(17, moved));
    EXPECT_EQ(moved, -1);
    EXPECT_FALSE(t.IsUsed(1));
}

TEST_F(ScriptTables, ReserveRoundsToPowersOfTwo)
{
    struct Case {
        size_t Request, Positions;
    };
    for (const Case c : {Case{5, 8}, Case{9, 16}, Case{8, 8}, Case{17, 32}}) {
        Table t;
        ASSERT_TRUE(t.Reserve(c.Request));
        EXPECT_EQ(t.GetCapacity(), c.Positions) << c.Request;
    }
    Table t;
    ASSERT_TRUE(t.Insert(3, 3));
    ASSERT_TRUE(t.Reserve(0));
    EXPECT_EQ(t.GetCapacity(), 0u);
}

TEST_F(ScriptTables, IterationOrderFollowsPositions)
{
    Table t;
    for (uint64_t k : {12u, 3u, 5u}) ASSERT_TRUE(t.Insert(k, 0));
    std::vector<uint64_t> before;
    t.ForEach([&](uint64_t k, int) { before.push_back(k); });
    EXPECT_EQ(before, (std::vector<uint64_t>{3, 12, 5})) << "12 sits at position 4, 5 at 5";
    for (uint64_t k = 20; k < 25; ++k) ASSERT_TRUE(t.Insert(k, 0)); // grows to 16
    std::vector<uint64_t> after;
    t.ForEach([&](uint64_t k, int) { after.push_back(k); });
    // Guests moved about while the 8-position table filled; the 16-position one sees them again.
    EXPECT_EQ(after, (std::vector<uint64_t>{3, 20, 21, 22, 23, 24, 5, 12}));
}

TEST_F(ScriptTables, CopiesHoldTheirOwnReferences)
{
    struct NameKey {
        static uint64_t Hash(const ASString& s) { return s.GetHash(); }
        static bool Equal(const ASString& a, const ASString& b) { return a == b; }
    };
    using Names = ScriptHashTable<ASString, ScriptValue, NameKey>;
    ScriptObject* o = Object();
    const ASString a = Str("a"), b = Str("b");
    {
        Names t, copy;
        ASSERT_TRUE(t.Insert(a, ScriptValue(o)));
        ASSERT_TRUE(t.Insert(b, ScriptValue(b)));
        ASSERT_TRUE(copy.Copy(t));
        EXPECT_EQ(copy.GetSize(), 2u);
        EXPECT_EQ(o->GetRefCount(), 3u);
        EXPECT_EQ(a.GetNode()->RefCount, 3);
        ASSERT_TRUE(t.Set(a, ScriptValue()));
        EXPECT_EQ(o->GetRefCount(), 2u);
        t.Clear();
        EXPECT_EQ(a.GetNode()->RefCount, 2);
    }
    EXPECT_EQ(o->GetRefCount(), 1u);
    EXPECT_EQ(b.GetNode()->RefCount, 1);
    o->Release();
}

TEST_F(ScriptTables, ValueArraysShrinkOnlyBelowHalfTheirCapacity)
{
    struct Case {
        size_t To, Capacity;
    };
    for (const Case c : {Case{40, 40}, Case{60, 100}, Case{0, 0}, Case{49, 52}}) {
        ScriptValueArray values;
        ASSERT_TRUE(values.Reserve(100));
        ASSERT_TRUE(values.Resize(100));
        ASSERT_TRUE(values.Resize(c.To));
        EXPECT_EQ(values.GetCapacity(), c.Capacity) << c.To;
    }
    ScriptValueArray values;
    ASSERT_TRUE(values.Resize(5));
    EXPECT_EQ(values.GetCapacity(), 8u) << "5 + 5/4 raised to a multiple of 4";
    EXPECT_TRUE(values[4].IsUndefined());
}

TEST_F(ScriptTables, PopBackMovesTheLastValueOut)
{
    ScriptObject* o = Object();
    ScriptValue out;
    {
        ScriptValueArray values;
        ASSERT_TRUE(values.PushBack(ScriptValue(o)));
        EXPECT_EQ(o->GetRefCount(), 2u);
        values.PopBack(out);
        EXPECT_EQ(values.GetSize(), 0u);
        EXPECT_EQ(values.GetCapacity(), 0u);
        EXPECT_EQ(o->GetRefCount(), 2u) << "the caller holds the only reference the array had";
        ASSERT_TRUE(values.PushBack(out));
        ASSERT_TRUE(values.PushBack(ScriptValue()));
        values.RemoveAt(0);
        EXPECT_EQ(o->GetRefCount(), 2u);
        EXPECT_TRUE(values[0].IsUndefined());
    }
    out.SetUndefined();
    o->Release();
}

TEST_F(ScriptTables, PointerArraysReleaseTheirObjects)
{
    TestNode* n = Node();
    {
        ScriptPtrArray<TestNode> pointers;
        ASSERT_TRUE(pointers.PushBack(n));
        ASSERT_TRUE(pointers.PushBack(n));
        EXPECT_EQ(n->GetRefCount(), 3u);
        ASSERT_TRUE(pointers.Resize(1));
        EXPECT_EQ(n->GetRefCount(), 2u);
    }
    EXPECT_EQ(n->GetRefCount(), 1u);
    n->Release();
}

TEST_F(ScriptTables, DynamicPropertiesEnumerateByPosition)
{
    ScriptObject* o = Object();
    Vantorium::Wqo::ScriptTraits* traits = PlainTraits();
    ScriptObject* withTraits = Object(traits);
    EXPECT_EQ(o->GetNextPropertyIndex(0), 0u) << "no table, no positions";
    const ASString x = Str("x"), y = Str("y"), hidden = Str("hidden");
    ScriptValue one, two;
    one.SetInt32(1);
    two.SetInt32(2);
    ASSERT_TRUE(o->SetDynamicProperty(x, one, 0));
    ASSERT_TRUE(o->SetDynamicProperty(y, ScriptValue(withTraits), 0));
    ASSERT_TRUE(o->SetDynamicProperty(hidden, two, ScriptObject::Mode_NotEnumerable));
    ASSERT_TRUE(o->SetDynamicProperty(x, two, 0)); // replaces
    EXPECT_EQ(o->GetDynamicProperties()->GetSize(), 3u);
    std::set<std::string> names;
    int sum = 0;
    for (uint32_t i = o->GetNextPropertyIndex(0); i != 0; i = o->GetNextPropertyIndex(i)) {
        ScriptValue name, value;
        o->GetNextPropertyName(name, i);
        o->GetNextPropertyValue(value, i);
        ASSERT_EQ(name.GetKind(), ScriptValue::Kind_String);
        names.insert(name.GetStringNode()->pData);
        if (value.GetKind() == ScriptValue::Kind_Int) sum += value.GetInt32();
    }
    EXPECT_EQ(names, (std::set<std::string>{"x", "y"}));
    EXPECT_EQ(sum, 2);
    // The children reported: the object value, then nothing for ints; the traits of the other.
    std::vector<Vantorium::Wqo::ScriptCollectable*> seen;
    static std::vector<Vantorium::Wqo::ScriptCollectable*>* sink;
    sink = &seen;
    o->ForEachChild(Collector.get(), [](Vantorium::Wqo::ScriptCycleCollector*, Vantorium::Wqo::ScriptCollectable** child) {
        sink->push_back(*child);
    });
    EXPECT_EQ(seen, (std::vector<Vantorium::Wqo::ScriptCollectable*>{withTraits}));
    seen.clear();
    withTraits->ForEachChild(Collector.get(), [](Vantorium::Wqo::ScriptCycleCollector*, Vantorium::Wqo::ScriptCollectable** child) {
        sink->push_back(*child);
    });
    EXPECT_EQ(seen, (std::vector<Vantorium::Wqo::ScriptCollectable*>{traits}));
    withTraits->Release();
    traits->Release();
    o->Release();
}

TEST_F(ScriptTables, DynamicPropertiesByValueNameAndRemoval)
{
    ScriptObject* o = Object();
    ScriptValue number, value;
    number.SetNumber(1.5);
    value.SetInt32(9);
    ASSERT_TRUE(o->AddDynamicProperty(number, value, 0)); // named by the number's text
    const ASString name = Str("1.5");
    ASSERT_NE(o->GetDynamicProperties()->Find(name), nullptr);
    EXPECT_EQ(o->GetDynamicProperties()->Find(name)->Value.GetInt32(), 9);
    EXPECT_EQ(name.GetNode()->RefCount, 2) << "the handle and the table's key";
    EXPECT_TRUE(o->RemoveDynamicProperty(name));
    EXPECT_FALSE(o->RemoveDynamicProperty(name));
    EXPECT_EQ(name.GetNode()->RefCount, 1);
    o->Release();
}

// The first table (8 positions) is a small block of the object's heap: the heap grows by whole
// pages only, never by a large block's own system allocation.
TEST_F(ScriptTables, FirstDynamicPropertyTableIsASmallBlock)
{
    ScriptObject* o = Object();
    const ASString x = Str("x");
    ScriptValue one;
    one.SetInt32(1);
    const uint64_t before = Vantorium::GlobalHeap->GetFootprint();
    ASSERT_TRUE(o->SetDynamicProperty(x, one, 0));
    EXPECT_EQ(o->GetDynamicProperties()->GetCapacity(), 8u);
    EXPECT_EQ((Vantorium::GlobalHeap->GetFootprint() - before) % 4096, 0u);
    o->Release();
}

TEST_F(ScriptTables, OwnedHoldersFreeOnlyWhatTheyOwn)
{
    ScriptObject* o = Object();
    Vantorium::Wqo::ScriptOwnedPtr<ScriptValueArray> holder;
    auto* owned = new (Vantorium::GlobalHeap->Alloc(sizeof(ScriptValueArray), nullptr)) ScriptValueArray();
    ASSERT_TRUE(owned->PushBack(ScriptValue(o)));
    holder.Reset(owned);
    EXPECT_TRUE(holder.IsOwned());
    ScriptValueArray borrowed;
    ASSERT_TRUE(borrowed.PushBack(ScriptValue(o)));
    EXPECT_EQ(o->GetRefCount(), 3u);
    holder.Borrow(&borrowed); // frees the owned array and its contents
    EXPECT_EQ(o->GetRefCount(), 2u);
    EXPECT_FALSE(holder.IsOwned());
    holder.Reset(nullptr);
    EXPECT_EQ(borrowed.GetSize(), 1u) << "a borrowed target is left alone";
    borrowed.Clear();
    o->Release();
}
