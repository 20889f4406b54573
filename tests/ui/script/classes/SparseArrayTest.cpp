// Array storage: the dense run and the sparse table, the way indexes move between them, lengths
// at the 2^32 edge, splice removal and insertion, reversal and enumeration order, and hostile
// lengths that must cost the stored entries rather than the span.
#include "../ScriptTestSupport.h"

#include "ui/script/classes/SparseArray.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

using namespace Vantorium::Wqo;

namespace {

ScriptValue Num(double v)
{
    ScriptValue value;
    value.SetNumber(v);
    return value;
}

// "u" for a hole or stored undefined, "o" for an object, else the number; over 0 .. length - 1.
std::string Dump(const SparseArray& a)
{
    std::string out;
    for (uint64_t i = 0; i < a.GetLength(); ++i) {
        if (i) out += ',';
        const ScriptValue& v = a.At(i);
        out += v.IsUndefined() ? std::string("u")
               : v.IsObjectKind() ? std::string("o")
                                  : std::to_string(int64_t(v.GetNumber()));
    }
    return out;
}

std::vector<int64_t> Indexes(const SparseArray& a)
{
    std::vector<int64_t> out;
    for (int64_t i = a.GetNextIndex(-1); i >= 0; i = a.GetNextIndex(i)) {
        out.push_back(i);
        if (out.size() > 100) break;
    }
    return out;
}

// Index/value pairs written in order.
void Fill(SparseArray& a, std::initializer_list<std::pair<uint64_t, double>> cells)
{
    for (const auto& [i, v] : cells) ASSERT_TRUE(a.Set(i, Num(v)));
}

void FillRun(SparseArray& a, int n)
{
    for (int i = 0; i < n; ++i) ASSERT_TRUE(a.PushBack(Num(i)));
}

// Checks the storage rules: dense size within length, sparse keys above the dense run, below the
// length and within the bounds.
void CheckInvariants(const SparseArray& a)
{
    EXPECT_LE(a.GetDenseSize(), a.GetLength());
    for (int64_t i = a.GetNextIndex(-1); i >= 0; i = a.GetNextIndex(i)) {
        EXPECT_LT(uint64_t(i), a.GetLength());
        if (uint64_t(i) >= a.GetDenseSize()) {
            EXPECT_LE(a.GetLow(), uint64_t(i));
            EXPECT_GE(a.GetHigh(), uint64_t(i));
        }
    }
}

class SparseArrayTest : public ScriptTest {};

} // namespace

TEST_F(SparseArrayTest, HashKeepsEveryKeyThroughGrowthAndRemoval)
{
    SparseIndexHash hash;
    // Keys that collide in small tables, removed in an order that exercises chain heads,
    // middles and displaced entries.
    std::map<uint64_t, double> model;
    for (uint64_t k = 0; k < 200; ++k) {
        const uint64_t key = k * 8 + (k % 3) * 4294967296ull;
        ASSERT_TRUE(hash.Set(key, Num(double(k))));
        model[key] = double(k);
        if (k == 6) EXPECT_EQ(hash.GetBucketCount(), 8u);
        if (k == 7) EXPECT_EQ(hash.GetBucketCount(), 16u); // the eighth entry grows the table
    }
    for (uint64_t k = 0; k < 200; k += 3) {
        const uint64_t key = k * 8 + (k % 3) * 4294967296ull;
        hash.Remove(key);
        model.erase(key);
    }
    hash.Remove(123456789); // absent: nothing changes
    EXPECT_EQ(hash.GetCount(), model.size());
    for (const auto& [key, v] : model) {
        const ScriptValue* value = hash.Get(key);
        ASSERT_NE(value, nullptr) << key;
        EXPECT_EQ(value->GetNumber(), v);
    }
    EXPECT_EQ(hash.Get(0), nullptr);

    SparseIndexHash copy;
    ASSERT_TRUE(copy.Assign(hash));
    EXPECT_EQ(copy.GetCount(), model.size());
    for (const auto& [key, v] : model) EXPECT_NE(copy.Get(key), nullptr);
}

// A new key probes from its home bucket to the next empty one, so the longest run of filled
// buckets bounds every insert. Runs of indexes, the usual array shapes, must not pile into one run.
TEST_F(SparseArrayTest, HashSpreadsRunsOfIndexes)
{
    struct Shape {
        const char* Name;
        uint64_t First;
        int64_t Step;
    };
    const Shape shapes[] = {
        {"ascending", 0, 1}, {"even", 0, 2}, {"descending", 4096, -1}, {"wide stride", 7, 1000}, {"near 2^32", 4294967295ull - 4096, 1},
    };
    for (const Shape& shape : shapes) {
        SparseIndexHash hash;
        for (uint64_t k = 0; k < 4096; ++k) ASSERT_TRUE(hash.Set(shape.First + uint64_t(int64_t(k) * shape.Step), Num(double(k))));
        uint64_t longest = 0, run = 0;
        for (uint64_t b = 0; b < hash.GetBucketCount(); ++b) {
            run = SparseIndexHash::IsEmpty(hash.GetBucket(b)) ? 0 : run + 1;
            longest = std::max(longest, run);
        }
        EXPECT_LT(longest, 128u) << shape.Name;
    }
}

TEST_F(SparseArrayTest, WritesPlaceElementsAndPullTheRunTogether)
{
    struct Case {
        const char* name;
        std::vector<std::pair<uint64_t, double>> writes;
        std::string dump;
        uint64_t dense;
        std::vector<int64_t> indexes;
    };
    const Case cases[] = {
        {"one far write", {{10, 5}}, "u,u,u,u,u,u,u,u,u,u,5", 0, {10}},
        {"0 2 1 all dense", {{0, 1}, {2, 3}, {1, 2}}, "1,2,3", 3, {0, 1, 2}},
        {"run joins a chain", {{3, 4}, {2, 3}, {1, 2}, {0, 1}}, "1,2,3,4", 4, {0, 1, 2, 3}},
        {"stored undefined stops the pull", {{2, NAN}, {1, 2}, {0, 1}}, "1,2,u", 2, {0, 1}},
        {"overwrite sparse", {{5, 1}, {5, 2}}, "u,u,u,u,u,2", 0, {5}},
    };
    for (const Case& c : cases) {
        SparseArray a;
        for (const auto& [i, v] : c.writes) {
            ScriptValue value = std::isnan(v) ? ScriptValue() : Num(v);
            ASSERT_TRUE(a.Set(i, value));
        }
        EXPECT_EQ(Dump(a), c.dump) << c.name;
        EXPECT_EQ(a.GetDenseSize(), c.dense) << c.name;
        EXPECT_EQ(Indexes(a), c.indexes) << c.name;
        CheckInvariants(a);
    }
}

TEST_F(SparseArrayTest, StoresOfItsOwnElementsSurviveGrowth)
{
    // Each store reads an element of the same array while the store may move that storage.
    SparseArray a;
    ASSERT_TRUE(a.PushBack(Num(1)));
    for (int i = 0; i < 40; ++i) ASSERT_TRUE(a.PushBack(a.At(a.GetLength() - 1)));
    for (uint64_t i = 0; i < 40; ++i) ASSERT_TRUE(a.Set(1000 + i * 7, a.At(1000 + (i ? i - 1 : 0) * 7)));
    EXPECT_EQ(a.At(40).GetNumber(), 1);
    EXPECT_TRUE(a.At(1000 + 39 * 7).IsUndefined()); // the first far store copied a hole
    ASSERT_TRUE(a.Set(1000, Num(5)));
    ASSERT_TRUE(a.Set(41, a.At(1000)));
    EXPECT_EQ(a.At(41).GetNumber(), 5);
}

TEST_F(SparseArrayTest, LengthChangesDropAndReadHoles)
{
    SparseArray a;
    FillRun(a, 3);
    ASSERT_TRUE(a.Resize(2));
    ASSERT_TRUE(a.Resize(5));
    EXPECT_EQ(Dump(a), "0,1,u,u,u");

    // Cutting a sparse array at its highest index removes that element too.
    SparseArray b;
    Fill(b, {{3, 3}, {7, 7}, {9, 9}});
    ASSERT_TRUE(b.Resize(9));
    EXPECT_EQ(Indexes(b), (std::vector<int64_t>{3, 7}));
    ASSERT_TRUE(b.Resize(4));
    EXPECT_EQ(Indexes(b), (std::vector<int64_t>{3}));
    ASSERT_TRUE(b.Resize(2));
    EXPECT_EQ(b.GetSparseCount(), 0u);
    ASSERT_TRUE(b.Resize(20));
    EXPECT_TRUE(a.At(3).IsUndefined());
    CheckInvariants(b);

    // The highest index gives the 2^32 length; the low 32 bits read 0.
    SparseArray c;
    ASSERT_TRUE(c.Set(4294967295ull, Num(1)));
    EXPECT_EQ(c.GetLength(), 4294967296ull);
    EXPECT_EQ(uint32_t(c.GetLength()), 0u);
    EXPECT_EQ(c.At(4294967295ull).GetNumber(), 1);
    EXPECT_EQ(Indexes(c), (std::vector<int64_t>{4294967295ll}));
}

TEST_F(SparseArrayTest, DeleteMakesHoles)
{
    SparseArray a;
    FillRun(a, 4);
    ASSERT_TRUE(a.DeleteAt(1, true));
    EXPECT_EQ(a.GetLength(), 4u);
    EXPECT_EQ(Dump(a), "0,u,2,3");
    EXPECT_EQ(Indexes(a), (std::vector<int64_t>{0, 2, 3}));
    CheckInvariants(a);
    // Filling the hole pulls the tail back into the dense run.
    ASSERT_TRUE(a.Set(1, Num(9)));
    EXPECT_EQ(a.GetDenseSize(), 4u);
    EXPECT_EQ(a.GetSparseCount(), 0u);

    // Pop-style deletes shorten the length; deleting the last sparse key clears the table.
    SparseArray b;
    Fill(b, {{4, 4}, {8, 8}});
    ASSERT_TRUE(b.DeleteAt(8, false));
    EXPECT_EQ(b.GetLength(), 8u);
    EXPECT_EQ(Indexes(b), (std::vector<int64_t>{4}));
    ASSERT_TRUE(b.DeleteAt(4, true));
    EXPECT_EQ(b.GetSparseCount(), 0u);
    EXPECT_EQ(Indexes(b), std::vector<int64_t>{});
    ASSERT_TRUE(b.DeleteAt(100, true)); // beyond everything: nothing changes
    EXPECT_EQ(b.GetLength(), 8u);

    // An enumeration that deletes the index it stands on still reaches every later element: the
    // delete moves them into the sparse part, above the new hole.
    struct Case {
        const char* name;
        int dense;                    // elements 0 .. dense - 1
        std::vector<uint64_t> sparse; // further stored indexes
        std::vector<int64_t> deleted; // indexes deleted when the walk reaches them
        std::vector<int64_t> visited;
    };
    const Case cases[] = {
        {"every element", 5, {}, {0, 1, 2, 3, 4}, {0, 1, 2, 3, 4}},
        {"one in the middle", 5, {}, {2}, {0, 1, 2, 3, 4}},
        {"the first, with sparse keys beyond", 3, {10, 20}, {0}, {0, 1, 2, 10, 20}},
        {"a sparse key", 2, {10, 20, 30}, {10}, {0, 1, 10, 20, 30}},
    };
    for (const Case& c : cases) {
        SparseArray d;
        FillRun(d, c.dense);
        for (uint64_t i : c.sparse) ASSERT_TRUE(d.Set(i, Num(double(i))));
        std::vector<int64_t> visited;
        for (int64_t i = d.GetNextIndex(-1); i >= 0 && visited.size() < 100; i = d.GetNextIndex(i)) {
            visited.push_back(i);
            if (std::find(c.deleted.begin(), c.deleted.end(), i) != c.deleted.end())
                ASSERT_TRUE(d.DeleteAt(uint64_t(i), true));
        }
        EXPECT_EQ(visited, c.visited) << c.name;
        CheckInvariants(d);
    }
}

TEST_F(SparseArrayTest, RemoveRangeClosesTheGap)
{
    struct Case {
        const char* name;
        std::vector<std::pair<uint64_t, double>> cells;
        uint64_t length;
        uint64_t pos, count;
        std::string dump;
        std::string removed;
    };
    const Case cases[] = {
        {"front of a long dense array", {{0, 1}, {1, 2}, {2, 3}}, 10, 0, 1, "2,3", "1"},
        {"range over the last element", {{0, 0}, {3, 3}, {6, 6}}, 7, 5, 4, "0,u,u,3", "6"},
        {"only element moves down", {{5, 5}}, 6, 0, 5, "5", ""},
        {"dense run and a far element", {{0, 0}, {1, 1}, {2, 2}, {12, 12}}, 13, 2, 5, "0,1,u,u,u,u,u,12", "2"},
        {"middle of a sparse run", {{4, 4}, {6, 6}, {8, 8}, {10, 10}}, 11, 5, 3, "u,u,u,u,4,8,u,10", "6"},
        {"count beyond the end", {{0, 0}, {1, 1}}, 2, 1, 4294967295ull, "0", "1"},
    };
    for (const Case& c : cases) {
        SparseArray a;
        for (const auto& [i, v] : c.cells) ASSERT_TRUE(a.Set(i, Num(v)));
        ASSERT_TRUE(a.Resize(c.length));
        SparseArray removed;
        ASSERT_TRUE(a.RemoveRange(c.pos, c.count, &removed));
        EXPECT_EQ(Dump(a), c.dump) << c.name;
        EXPECT_EQ(Dump(removed), c.removed) << c.name;
        CheckInvariants(a);
    }
    SparseArray d;
    FillRun(d, 10);
    ASSERT_TRUE(d.Set(12, Num(12)));
    ASSERT_TRUE(d.RemoveRange(10, 5, nullptr));
    EXPECT_EQ(d.GetLength(), 10u);
    EXPECT_EQ(d.GetSparseCount(), 0u);
}

TEST_F(SparseArrayTest, InsertOpensSlots)
{
    const ScriptValue values[] = {Num(7), Num(8)};
    struct Case {
        const char* name;
        std::vector<std::pair<uint64_t, double>> cells;
        uint64_t pos;
        std::string dump;
    };
    const Case cases[] = {
        {"inside dense, shifting sparse", {{0, 0}, {1, 1}, {4, 4}}, 1, "0,7,8,1,u,u,4"},
        {"at dense end", {{0, 0}, {3, 3}}, 1, "0,7,8,u,u,3"},
        {"before the sparse keys", {{0, 0}, {5, 5}}, 2, "0,u,7,8,u,u,u,5"},
        {"between sparse keys", {{3, 3}, {6, 6}}, 4, "u,u,u,3,7,8,u,u,6"},
        {"at the end of a sparse array", {{3, 3}}, 4, "u,u,u,3,7,8"},
        {"empty array", {}, 0, "7,8"},
    };
    for (const Case& c : cases) {
        SparseArray a;
        for (const auto& [i, v] : c.cells) ASSERT_TRUE(a.Set(i, Num(v)));
        ASSERT_TRUE(a.InsertMultipleAt(c.pos, 2, values));
        EXPECT_EQ(Dump(a), c.dump) << c.name;
        CheckInvariants(a);
    }
}

TEST_F(SparseArrayTest, ReverseMirrorsStoredElementsAndHoles)
{
    SparseArray a;
    FillRun(a, 8);
    ASSERT_TRUE(a.Resize(10));
    ASSERT_TRUE(a.Reverse());
    EXPECT_EQ(Dump(a), "u,u,7,6,5,4,3,2,1,0");

    SparseArray b;
    Fill(b, {{1, 1}, {5, 5}});
    ASSERT_TRUE(b.Resize(8));
    ASSERT_TRUE(b.Reverse());
    EXPECT_EQ(Dump(b), "u,u,5,u,u,u,1,u");
    EXPECT_EQ(Indexes(b), (std::vector<int64_t>{2, 6}));
    CheckInvariants(b);

    SparseArray c;
    FillRun(c, 5);
    ASSERT_TRUE(c.Reverse());
    EXPECT_EQ(Dump(c), "4,3,2,1,0");

    // A length of 2^32 with two elements: mirrored by entries, not by walking the span.
    SparseArray d;
    Fill(d, {{0, 1}, {10, 2}});
    ASSERT_TRUE(d.Resize(4294967296ull));
    ASSERT_TRUE(d.Reverse());
    EXPECT_EQ(d.At(4294967295ull).GetNumber(), 1);
    EXPECT_EQ(d.At(4294967285ull).GetNumber(), 2);
    // The hole read at the far end lands at 0 as a stored undefined.
    EXPECT_EQ(Indexes(d), (std::vector<int64_t>{0, 4294967285ll, 4294967295ll}));
    CheckInvariants(d);
}

TEST_F(SparseArrayTest, HugeSpansStayCheap)
{
    // Each of these walks would probe billions of indexes one by one.
    SparseArray a;
    Fill(a, {{5, 5}, {4000000000ull, 4}});
    ASSERT_TRUE(a.Set(0, Num(0)));
    EXPECT_EQ(Indexes(a), (std::vector<int64_t>{0, 5, 4000000000ll}));
    ASSERT_TRUE(a.DeleteAt(5, true));
    EXPECT_EQ(a.GetLow(), 4000000000ull);
    ASSERT_TRUE(a.RemoveRange(1, 3000000000ull, nullptr));
    EXPECT_EQ(a.GetLength(), 1000000001ull);
    EXPECT_EQ(a.At(1000000000ull).GetNumber(), 4);
    const ScriptValue one = Num(1);
    ASSERT_TRUE(a.InsertMultipleAt(1, 1, &one));
    EXPECT_EQ(a.GetLength(), 1000000002ull);
    EXPECT_EQ(a.At(1000000001ull).GetNumber(), 4);
    ASSERT_TRUE(a.Resize(4294967295ull));
    ASSERT_TRUE(a.Resize(500));
    EXPECT_EQ(Dump(a).substr(0, 6), "0,1,u,");
    EXPECT_EQ(a.GetSparseCount(), 0u);
}

// Keys further apart than the table is wide: an enumeration goes by the keys in order, and a
// change made between two steps (a later key deleted, one added ahead or behind) is seen.
TEST_F(SparseArrayTest, WideEnumerationFollowsChangesBetweenSteps)
{
    SparseArray a;
    for (uint64_t k = 1; k <= 64; ++k) ASSERT_TRUE(a.Set(k * 1000, Num(double(k))));
    std::vector<int64_t> seen;
    for (int64_t i = a.GetNextIndex(-1); i >= 0; i = a.GetNextIndex(i)) {
        seen.push_back(i);
        if (i == 5000) {
            ASSERT_TRUE(a.DeleteAt(6000, true));
            ASSERT_TRUE(a.Set(7500, Num(75)));
            ASSERT_TRUE(a.Set(2500, Num(25)));
        }
        if (i == 64000) ASSERT_TRUE(a.Set(4000000000ull, Num(4)));
    }
    std::vector<int64_t> expected;
    for (int64_t k = 1; k <= 64; ++k) {
        if (k == 6) continue;
        expected.push_back(k * 1000);
        if (k == 7) expected.push_back(7500);
    }
    expected.push_back(4000000000ll);
    EXPECT_EQ(seen, expected);
    ASSERT_TRUE(a.Resize(10000));
    EXPECT_EQ(Indexes(a), (std::vector<int64_t>{1000, 2000, 2500, 3000, 4000, 5000, 7000, 7500, 8000, 9000}));
}

// shift() as a queue: removing the first element leaves the others in place (no move of the
// whole run each time), and the room so left is reclaimed once it outweighs the rest.
TEST_F(SparseArrayTest, RemovingTheFirstElementMovesNoOther)
{
    SparseArray a;
    for (int k = 0; k < 1000; ++k) ASSERT_TRUE(a.PushBack(Num(k)));
    int moved = 0;
    uint64_t length = 1000;
    for (int k = 0; k < 999; ++k) {
        const ScriptValue* second = &a.GetDense()[1];
        ASSERT_TRUE(a.RemoveRange(0, 1, nullptr));
        ASSERT_EQ(a.GetLength(), --length);
        ASSERT_EQ(a.At(0).GetNumber(), k + 1);
        if (&a.GetDense()[0] != second) ++moved;
        if (k % 2) { // a queue that also grows
            ASSERT_TRUE(a.PushBack(Num(1000 + k)));
            ++length;
        }
    }
    EXPECT_EQ(a.At(length - 1).GetNumber(), 1997);
    EXPECT_LT(moved, 20); // one move of the run each time the dropped room outweighs it
    EXPECT_LE(a.GetDense().GetCapacity(), 4 * a.GetLength() + 64);
    ASSERT_TRUE(a.Resize(0));
    EXPECT_EQ(a.GetDense().GetSize(), 0u);
}

TEST_F(SparseArrayTest, CopiesAppendsAndVisitsHoldReferences)
{
    ScriptValue object;
    object.PickObject(VM->MakeObject());
    ASSERT_FALSE(object.IsNull());
    ScriptCollectable* node = object.GetObject();

    SparseArray a;
    FillRun(a, 2);
    ASSERT_TRUE(a.Set(6, object));
    SparseArray copy;
    ASSERT_TRUE(copy = a);
    ASSERT_TRUE(a.Resize(0));
    EXPECT_EQ(Dump(copy), "0,1,u,u,u,u,o");
    EXPECT_EQ(copy.At(6).GetObject(), node);

    SparseArray tail;
    ASSERT_TRUE(tail.AppendRange(copy, 1, 100));
    EXPECT_EQ(tail.GetLength(), 6u);
    // Holes of the source arrive as stored undefined values.
    EXPECT_EQ(Indexes(tail), (std::vector<int64_t>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(tail.At(5).GetObject(), node);

    struct Collect : SparseArrayVisitor {
        std::vector<uint32_t> seen;
        void Visit(uint32_t index, ScriptValue*) override { seen.push_back(index); }
    } visit;
    copy.ForEach(visit);
    EXPECT_EQ(visit.seen, (std::vector<uint32_t>{0, 1, 6}));

    // A sort visits in index order, whatever order the sparse keys went in; the collector's walk
    // reaches the same elements.
    SparseArray spread;
    FillRun(spread, 2);
    for (uint32_t k = 40; k >= 5; k -= 5) ASSERT_TRUE(spread.Set(k * 1000, Num(k)));
    visit.seen.clear();
    spread.ForEachInOrder(visit);
    const std::vector<uint32_t> ordered{0, 1, 5000, 10000, 15000, 20000, 25000, 30000, 35000, 40000};
    EXPECT_EQ(visit.seen, ordered);
    visit.seen.clear();
    spread.ForEach(visit);
    std::sort(visit.seen.begin(), visit.seen.end());
    EXPECT_EQ(visit.seen, ordered);

    // A far sparse source: its holes stay holes, so copying costs its elements, not its span.
    SparseArray far;
    FillRun(far, 2);
    ASSERT_TRUE(far.Set(3000000000ull, Num(7)));
    ASSERT_TRUE(far.Resize(4000000000ull));
    SparseArray copyFar;
    ASSERT_TRUE(copyFar.PushBack(Num(9)));
    ASSERT_TRUE(copyFar.AppendRange(far, 1, 3500000000ull));
    EXPECT_EQ(copyFar.GetLength(), 3500000001ull);
    EXPECT_EQ(Indexes(copyFar), (std::vector<int64_t>{0, 1, 3000000000ll}));
    EXPECT_EQ(copyFar.At(1).GetNumber(), 1);
    EXPECT_EQ(copyFar.At(3000000000ull).GetNumber(), 7);

    ScriptValue stack[3] = {Num(1), Num(2), Num(3)};
    ScriptValue* top = &stack[2];
    SparseArray literal;
    ASSERT_TRUE(literal.AppendFromStack(top, 3));
    EXPECT_EQ(top + 3, &stack[2]);
    EXPECT_EQ(Dump(literal), "1,2,3");
}

// delete a[i]; a[i] = x on a long run: the hole stays in the dense vector, so neither the delete
// nor the store moves the elements after it, and the hole still reads as a hole.
TEST_F(SparseArrayTest, DeleteInsideTheRunKeepsItDense)
{
    SparseArray a;
    FillRun(a, 1000);
    for (uint64_t i = 0; i + 1 < 1000; i += 7) {
        ASSERT_TRUE(a.DeleteAt(i, true));
        ASSERT_EQ(a.GetDenseSize(), 1000u) << i;
        ASSERT_EQ(a.GetSparseCount(), 0u) << i;
        ASSERT_FALSE(a.IsStored(i));
        ASSERT_TRUE(a.IsStored(i + 1));
        ASSERT_TRUE(a.At(i).IsUndefined());
        ASSERT_EQ(a.GetLength(), 1000u);
        ASSERT_TRUE(a.Set(i, Num(double(i) + 0.5)));
        ASSERT_TRUE(a.IsStored(i));
        ASSERT_EQ(a.GetDenseHoleCount(), 0u);
    }
    EXPECT_EQ(a.At(7).GetNumber(), 7.5);
    EXPECT_EQ(a.GetDenseSize(), 1000u);

    // A few holes at once: the walk skips them, the last element's delete shortens the dense
    // vector past the holes before it.
    SparseArray b;
    FillRun(b, 8);
    for (uint64_t i : {1, 2, 5}) ASSERT_TRUE(b.DeleteAt(i, true));
    EXPECT_EQ(Indexes(b), (std::vector<int64_t>{0, 3, 4, 6, 7}));
    EXPECT_EQ(b.GetNextDenseIndex(1), 3u);
    EXPECT_EQ(b.GetDenseSize(), 8u);
    ASSERT_TRUE(b.DeleteAt(7, true));
    ASSERT_TRUE(b.DeleteAt(6, true));
    EXPECT_EQ(b.GetDenseSize(), 5u); // 5 was a hole: the vector ends at the element 4
    EXPECT_EQ(b.GetLength(), 8u);
    EXPECT_EQ(Indexes(b), (std::vector<int64_t>{0, 3, 4}));
    ASSERT_TRUE(b.PushBack(Num(8)));
    EXPECT_EQ(Indexes(b), (std::vector<int64_t>{0, 3, 4, 8}));
    CheckInvariants(b);

    // Holes that outnumber the elements: the rest moves to the table, the results stay.
    SparseArray c;
    FillRun(c, 10);
    for (uint64_t i = 1; i < 7; ++i) ASSERT_TRUE(c.DeleteAt(i, true));
    EXPECT_EQ(c.GetDenseHoleCount(), 0u);
    EXPECT_EQ(c.GetDenseSize(), 1u);
    EXPECT_EQ(Indexes(c), (std::vector<int64_t>{0, 7, 8, 9}));
    EXPECT_EQ(Dump(c), "0,u,u,u,u,u,u,7,8,9");
    CheckInvariants(c);
}

// An array with holes made by deletes and the same array made by sparse writes answer every
// operation alike, whichever store holds their elements.
TEST_F(SparseArrayTest, HolesFromDeletesActLikeHolesFromWrites)
{
    // Elements 0 .. 9 but 2, 5 and 6, length 12.
    const auto byDelete = [](SparseArray& a) {
        FillRun(a, 10);
        ASSERT_TRUE(a.Resize(12));
        for (uint64_t i : {2, 5, 6}) ASSERT_TRUE(a.DeleteAt(i, true));
        ASSERT_GT(a.GetDenseHoleCount(), 0u);
    };
    const auto byWrite = [](SparseArray& a) {
        for (uint64_t i : {0, 1, 3, 4, 7, 8, 9}) ASSERT_TRUE(a.Set(i, Num(double(i))));
        ASSERT_TRUE(a.Resize(12));
        ASSERT_EQ(a.GetDenseHoleCount(), 0u);
    };
    const ScriptValue values[] = {Num(70), Num(80)};
    struct Case {
        const char* name;
        std::function<bool(SparseArray&, SparseArray&)> op; // second: what the op hands out
    };
    const Case cases[] = {
        {"nothing", [](SparseArray&, SparseArray&) { return true; }},
        {"reverse", [](SparseArray& a, SparseArray&) { return a.Reverse(); }},
        {"shift", [](SparseArray& a, SparseArray&) { return a.RemoveRange(0, 1, nullptr); }},
        {"splice out", [](SparseArray& a, SparseArray& out) { return a.RemoveRange(1, 4, &out); }},
        {"unshift", [&](SparseArray& a, SparseArray&) { return a.InsertMultipleAt(0, 2, values); }},
        {"splice in", [&](SparseArray& a, SparseArray&) { return a.InsertMultipleAt(4, 2, values); }},
        {"fill a hole", [](SparseArray& a, SparseArray&) { return a.Set(5, Num(55)); }},
        {"cut", [](SparseArray& a, SparseArray&) { return a.Resize(6); }},
        {"cut at a hole", [](SparseArray& a, SparseArray&) { return a.Resize(3); }},
        {"pop", [](SparseArray& a, SparseArray&) { return a.DeleteAt(a.GetLength() - 1, false); }},
        {"copy", [](SparseArray& a, SparseArray& out) { return out = a; }},
        {"slice", [](SparseArray& a, SparseArray& out) { return out.AppendRange(a, 1, 8); }},
        {"far slice", [](SparseArray& a, SparseArray& out) {
             return a.Set(200000, Num(2)) && out.AppendRange(a, 1, 300000) && out.Resize(20);
         }},
    };
    for (const Case& c : cases) {
        SparseArray a, b, outA, outB;
        byDelete(a);
        byWrite(b);
        ASSERT_TRUE(c.op(a, outA)) << c.name;
        ASSERT_TRUE(c.op(b, outB)) << c.name;
        EXPECT_EQ(Dump(a), Dump(b)) << c.name;
        EXPECT_EQ(Indexes(a), Indexes(b)) << c.name;
        EXPECT_EQ(Dump(outA), Dump(outB)) << c.name;
        EXPECT_EQ(Indexes(outA), Indexes(outB)) << c.name;
        CheckInvariants(a);
        CheckInvariants(outA);
        struct Collect : SparseArrayVisitor {
            std::vector<uint32_t> seen;
            void Visit(uint32_t index, ScriptValue*) override { seen.push_back(index); }
        } visitA, visitB;
        a.ForEachInOrder(visitA);
        b.ForEachInOrder(visitB);
        EXPECT_EQ(visitA.seen, visitB.seen) << c.name;
    }
}

// Random runs of the element operations scripts make (stores, deletes, pop, length changes,
// shift, unshift, push) against a plain map of index to value: the stored indexes, their values
// and the length always agree, wherever the holes live.
TEST_F(SparseArrayTest, HolesFollowAModelThroughMixedOperations)
{
    uint32_t state = 2024;
    const auto next = [&state](uint32_t n) {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) % n;
    };
    int holed = 0; // steps that left holes inside the dense vector
    for (int run = 0; run < 40; ++run) {
        SparseArray a;
        std::map<uint64_t, double> model;
        uint64_t length = 0;
        for (int step = 0; step < 300; ++step) {
            const double value = double(run * 1000 + step);
            const uint32_t op = next(10);
            std::string name;
            if (op <= 2) {
                const uint64_t i = next(48);
                name = "set " + std::to_string(i);
                ASSERT_TRUE(a.Set(i, Num(value)));
                model[i] = value;
                length = std::max(length, i + 1);
            } else if (op <= 4) {
                const uint64_t i = length ? next(uint32_t(length)) : 0;
                name = "delete " + std::to_string(i);
                if (i < length) ASSERT_TRUE(a.DeleteAt(i, true));
                model.erase(i);
            } else if (op == 5 && length) {
                name = "pop";
                ASSERT_TRUE(a.DeleteAt(length - 1, false));
                model.erase(--length);
            } else if (op == 6) {
                const uint64_t n = next(40);
                name = "length " + std::to_string(n);
                ASSERT_TRUE(a.Resize(n));
                model.erase(model.lower_bound(n), model.end());
                length = n;
            } else if (op == 7 && length) {
                name = "shift";
                ASSERT_TRUE(a.RemoveRange(0, 1, nullptr));
                ASSERT_TRUE(a.Resize(length - 1));
                std::map<uint64_t, double> moved;
                for (const auto& [i, v] : model)
                    if (i > 0) moved[i - 1] = v;
                model.swap(moved);
                --length;
            } else if (op == 8) {
                name = "unshift";
                const ScriptValue first = Num(value);
                ASSERT_TRUE(a.InsertMultipleAt(0, 1, &first));
                std::map<uint64_t, double> moved{{0, value}};
                for (const auto& [i, v] : model) moved[i + 1] = v;
                model.swap(moved);
                ++length;
            } else {
                name = "push";
                ASSERT_TRUE(a.PushBack(Num(value)));
                model[length++] = value;
            }
            const std::string where = "run " + std::to_string(run) + " step " + std::to_string(step) + ": " + name;
            ASSERT_EQ(a.GetLength(), length) << where;
            std::vector<int64_t> keys;
            for (const auto& [i, v] : model) keys.push_back(int64_t(i));
            std::vector<int64_t> walked;
            for (int64_t i = a.GetNextIndex(-1); i >= 0 && walked.size() <= keys.size(); i = a.GetNextIndex(i))
                walked.push_back(i);
            ASSERT_EQ(walked, keys) << where;
            for (uint64_t i = 0; i < length; ++i) {
                const auto found = model.find(i);
                ASSERT_EQ(a.IsStored(i), found != model.end()) << where << " at " << i;
                if (found != model.end()) ASSERT_EQ(a.At(i).GetNumber(), found->second) << where << " at " << i;
                else ASSERT_TRUE(a.At(i).IsUndefined()) << where << " at " << i;
            }
            CheckInvariants(a);
            if (a.GetDenseHoleCount()) ++holed;
        }
    }
    EXPECT_GT(holed, 200); // the runs do reach the form this test is about
}

// Insertions at the front of a dense vector with holes: the holes move up with the elements and
// stay holes in the dense vector (no element moves to the table), whatever the word of the hole
// bits they cross, and the objects stored are held once each through every move.
TEST_F(SparseArrayTest, InsertionsAtTheFrontKeepTheHolesInTheDenseVector)
{
    struct Case {
        const char* Name;
        int Size;                      // elements 0 .. Size - 1 first
        std::vector<uint64_t> Deleted; // then these deleted
        uint32_t PerCall;              // values a call puts at the front
        int Calls;
    };
    const Case cases[] = {
        {"one hole, one at a time", 16, {1}, 1, 500},
        {"holes at a word's edges", 200, {0, 62, 63, 64, 65, 127, 128}, 1, 300},
        {"several a call", 100, {3, 50, 98}, 5, 120},
        {"more than a word a call", 40, {2, 30}, 70, 20},
        {"holes ahead of a sparse part", 10, {4}, 3, 50},
    };
    ScriptValue object;
    object.PickObject(VM->MakeObject());
    ASSERT_FALSE(object.IsNull());
    const uint32_t refs = object.GetObject()->GetRefCount();
    for (const Case& c : cases) {
        SparseArray a;
        std::map<uint64_t, double> model;
        for (int i = 0; i < c.Size; ++i) {
            ASSERT_TRUE(a.PushBack(Num(i)));
            model[uint64_t(i)] = i;
        }
        const bool sparse = std::string(c.Name).find("sparse") != std::string::npos;
        uint64_t length = uint64_t(c.Size);
        if (sparse) {
            ASSERT_TRUE(a.Set(1000, Num(1000)));
            model[1000] = 1000;
            length = 1001;
        }
        for (uint64_t i : c.Deleted) {
            ASSERT_TRUE(a.DeleteAt(i, true));
            model.erase(i);
        }
        ASSERT_EQ(a.GetDenseHoleCount(), c.Deleted.size()) << c.Name;
        // Objects go in among the numbers, one in each call.
        std::vector<ScriptValue> values(c.PerCall);
        for (int call = 0; call < c.Calls; ++call) {
            for (uint32_t k = 0; k < c.PerCall; ++k) values[k] = Num(-1 - call * int(c.PerCall) - int(k));
            values[0] = object;
            ASSERT_TRUE(a.InsertMultipleAt(0, c.PerCall, values.data())) << c.Name << " call " << call;
            std::map<uint64_t, double> moved;
            for (const auto& [i, v] : model) moved[i + c.PerCall] = v;
            for (uint32_t k = 0; k < c.PerCall; ++k) moved[k] = k == 0 ? NAN : values[k].GetNumber();
            model.swap(moved);
            length += c.PerCall;
            ASSERT_EQ(a.GetDenseHoleCount(), c.Deleted.size()) << c.Name << " call " << call;
            ASSERT_EQ(a.GetSparseCount(), sparse ? 1u : 0u) << c.Name << " call " << call;
        }
        values.clear();
        ASSERT_EQ(a.GetLength(), length) << c.Name;
        EXPECT_EQ(a.GetDenseSize(), length - (sparse ? 1001 - uint64_t(c.Size) : 0)) << c.Name;
        std::vector<int64_t> keys, walked;
        for (const auto& [i, v] : model) keys.push_back(int64_t(i));
        for (int64_t i = a.GetNextIndex(-1); i >= 0 && walked.size() <= keys.size(); i = a.GetNextIndex(i))
            walked.push_back(i);
        EXPECT_EQ(walked, keys) << c.Name;
        for (uint64_t i = 0; i < length; ++i) {
            const auto found = model.find(i);
            ASSERT_EQ(a.IsStored(i), found != model.end()) << c.Name << " at " << i;
            if (found == model.end()) ASSERT_TRUE(a.At(i).IsUndefined()) << c.Name << " at " << i;
            else if (std::isnan(found->second)) ASSERT_EQ(a.At(i).GetObject(), object.GetObject()) << c.Name << " at " << i;
            else ASSERT_EQ(a.At(i).GetNumber(), found->second) << c.Name << " at " << i;
        }
        CheckInvariants(a);
        EXPECT_EQ(object.GetObject()->GetRefCount(), refs + uint32_t(c.Calls)) << c.Name;
        // A later delete and store at the front keep to the moved holes.
        const uint64_t hole = uint64_t(c.Deleted[0]) + uint64_t(c.Calls) * c.PerCall;
        ASSERT_FALSE(a.IsStored(hole)) << c.Name;
        ASSERT_TRUE(a.Set(hole, Num(7)));
        EXPECT_EQ(a.GetDenseHoleCount(), c.Deleted.size() - 1) << c.Name;
        ASSERT_TRUE(a.DeleteAt(1, true));
        EXPECT_FALSE(a.IsStored(1)) << c.Name;
        ASSERT_TRUE(a.Resize(0));
        EXPECT_EQ(object.GetObject()->GetRefCount(), refs) << c.Name;
    }
}
