#include "KernelTestSupport.h"

#include "ui/kernel/ArrayData.h"
#include "ui/kernel/LinearHeap.h"
#include "ui/kernel/RefCount.h"
#include "ui/kernel/ShiftableArrayData.h"

#include <algorithm>
#include <deque>
#include <utility>
#include <vector>

using Vantorium::ArrayData;
using Vantorium::GlobalHeap;
using Vantorium::LinearHeap;
using Vantorium::MemoryHeap;
using Vantorium::ShiftableArrayData;

using KernelArray = KernelTest;

namespace {

int sLiveItems = 0;

class Item : public Vantorium::RefCountBaseNTS<Item, 2> {
public:
    Item() { ++sLiveItems; }
    ~Item() override { --sLiveItems; }
};

// A value that counts the live copies of itself; the default one holds nothing.
struct Tracked {
    static inline int Live = 0;
    int Value = -1;
    Tracked() = default;
    explicit Tracked(int v) : Value(v) { ++Live; }
    Tracked(const Tracked& other) : Value(other.Value) { Live += Value >= 0; }
    Tracked& operator=(const Tracked&) = delete;
    ~Tracked() { Live -= Value >= 0; }
};

} // namespace

TEST_F(KernelArray, CapacityFollowsTheKernelRules)
{
    MemoryHeap* heap = GlobalHeap->CreateHeap("Arrays", MemoryHeap::HeapDesc{});
    {
        ArrayData<uint32_t> a(heap);
        ASSERT_TRUE(a.Resize(5));
        EXPECT_EQ(a.GetCapacity(), 8u); // 5 + 5/4 = 6, rounded up to 8
        EXPECT_EQ(a[4], 0u);
        EXPECT_EQ(GlobalHeap->GetOwnerHeap(a.GetData()), heap); // the first block is the owner's
        ASSERT_TRUE(a.Resize(6));
        EXPECT_EQ(a.GetCapacity(), 8u); // only the size changes
        ASSERT_TRUE(a.Resize(3));
        EXPECT_EQ(a.GetCapacity(), 4u); // below half: exactly the size, rounded up to 4
        for (uint32_t i = 0; i < 3; ++i) a[i] = i + 1;
        ASSERT_TRUE(a.InsertAt(1, 9));
        EXPECT_EQ(a.GetSize(), 4u);
        EXPECT_EQ(a[1], 9u);
        EXPECT_EQ(a[3], 3u);
        a.RemoveAt(0);
        EXPECT_EQ(a[0], 9u);
        EXPECT_FALSE(a.InsertAt(9, 1));
        a.Resize(0);
        EXPECT_EQ(a.GetData(), nullptr);
        EXPECT_EQ(a.GetCapacity(), 0u);
        for (uint32_t i = 0; i < 100; ++i) ASSERT_TRUE(a.PushBack(i));
        EXPECT_EQ(a[99], 99u);
    }
    EXPECT_EQ(heap->GetUsedSize(), 0u);
    heap->Release();
}

TEST_F(KernelArray, CountedElementsAreReleasedLastToFirst)
{
    sLiveItems = 0;
    ArrayData<Vantorium::Ptr<Item>> items;
    for (int i = 0; i < 10; ++i) items.PushBack(Vantorium::Ptr<Item>::Adopt(new Item()));
    EXPECT_EQ(sLiveItems, 10);
    items.RemoveMultipleAt(2, 5);
    EXPECT_EQ(sLiveItems, 5);
    items.Resize(8);
    EXPECT_EQ(items[7].Get(), nullptr);
    items.Clear();
    EXPECT_EQ(sLiveItems, 0);
}

TEST_F(KernelArray, LinearHeapCutsPagesAndRewinds)
{
    MemoryHeap* heap = GlobalHeap->CreateHeap("Linear", MemoryHeap::HeapDesc{});
    {
        LinearHeap linear(heap, 8192);
        auto* a = static_cast<char*>(linear.Alloc(3));
        auto* b = static_cast<char*>(linear.Alloc(10));
        EXPECT_EQ(b - a, 8); // rounded up to 8
        EXPECT_EQ(linear.GetFootprint(), 8192u);
        void* big = linear.Alloc(20000); // a fresh page of three page sizes
        ASSERT_NE(big, nullptr);
        EXPECT_EQ(linear.GetFootprint(), 8192u + 24576u);
        for (int i = 0; i < 200; ++i) ASSERT_NE(linear.Alloc(8000), nullptr); // more than 64 entries
        const uint64_t footprint = linear.GetFootprint();
        linear.Rewind();
        EXPECT_EQ(linear.Alloc(3), a); // the pages are kept and reused
        EXPECT_EQ(linear.GetFootprint(), footprint);
        linear.ClearAndRelease();
        EXPECT_EQ(heap->GetUsedSize(), 0u);
        EXPECT_NE(linear.Alloc(16), nullptr);
    }
    EXPECT_EQ(heap->GetUsedSize(), 0u);
    heap->Release();
}

TEST_F(KernelArray, ReserveTakesTheOwnersHeapAndNeverDropsElements)
{
    MemoryHeap* heap = GlobalHeap->CreateHeap("Owner", MemoryHeap::HeapDesc{});
    void* owner = heap->Alloc(16);
    {
        struct Case {
            const char* Name;
            bool OnOwner;
            size_t Size, Reserve, Capacity;
        } cases[] = {
            {"rounded up to 4", true, 0, 5, 8},
            {"global heap", false, 0, 5, 8},
            {"0 on an empty array frees", true, 0, 0, 0},
            {"0 keeps the elements there are", true, 3, 0, 4},
            {"never below the size", false, 9, 2, 12},
        };
        for (const Case& c : cases) {
            ArrayData<void*> a;
            ASSERT_TRUE(a.Resize(c.Size)) << c.Name;
            for (size_t i = 0; i < c.Size; ++i) a[i] = &a;
            ASSERT_TRUE(c.OnOwner ? a.ReserveOnHeap(owner, c.Reserve) : a.ReserveOnGlobalHeap(c.Reserve)) << c.Name;
            EXPECT_EQ(a.GetCapacity(), c.Capacity) << c.Name;
            EXPECT_EQ(a.GetSize(), c.Size) << c.Name;
            EXPECT_EQ(a.GetData() == nullptr, c.Capacity == 0) << c.Name;
            for (size_t i = 0; i < c.Size; ++i) EXPECT_EQ(a[i], &a) << c.Name;
            if (c.Size == 0 && c.Capacity)
                EXPECT_EQ(GlobalHeap->GetOwnerHeap(a.GetData()), c.OnOwner ? heap : GlobalHeap) << c.Name;
        }
        ArrayData<uint8_t> bytes;
        ASSERT_TRUE(bytes.Resize(100));
        ASSERT_TRUE(bytes.Reserve(100));
        EXPECT_EQ(bytes.GetCapacity(), 100u);
        ASSERT_TRUE(bytes.Resize(10));
        EXPECT_EQ(bytes.GetCapacity(), 12u); // below half: the new size, rounded up to 4
    }
    heap->Free(owner);
    EXPECT_EQ(heap->GetUsedSize(), 0u);
    heap->Release();
}

// A queue: values leave the front one at a time while others join the back. The rest stay where
// they are until the dropped room outweighs them, every dropped value is released at once, and
// none is released twice.
TEST_F(KernelArray, DroppingTheFrontMovesNothingUntilTheRoomOutweighsTheRest)
{
    {
        ShiftableArrayData<Tracked> a;
        for (int k = 0; k < 1000; ++k) ASSERT_TRUE(a.PushBack(Tracked(k)));
        int moved = 0, front = 0, back = 1000;
        for (int k = 0; k < 1500 && a.GetSize() > 0; ++k) {
            const Tracked* second = a.GetSize() > 1 ? &a[1] : nullptr;
            a.RemoveFront(1);
            ++front;
            if (second && &a[0] != second) ++moved;
            if (k % 2) ASSERT_TRUE(a.PushBack(Tracked(back++)));
            ASSERT_EQ(Tracked::Live, int(a.GetSize()));
            if (a.GetSize()) ASSERT_EQ(a[0].Value, front);
        }
        EXPECT_LT(moved, 20);
        EXPECT_EQ(a[a.GetSize() - 1].Value, back - 1);
        EXPECT_LE(a.GetCapacity(), 4 * a.GetSize() + 64);
        // Removing at 0 is a front drop; elsewhere the later values close the gap.
        const int first = a[0].Value;
        a.RemoveMultipleAt(0, 3);
        EXPECT_EQ(a[0].Value, first + 3);
        a.RemoveMultipleAt(1, 2);
        EXPECT_EQ(a[1].Value, first + 6);
        EXPECT_EQ(Tracked::Live, int(a.GetSize()));
        ASSERT_TRUE(a.Resize(0));
        EXPECT_EQ(Tracked::Live, 0);
        ASSERT_TRUE(a.PushBack(Tracked(7)));
        EXPECT_EQ(a.GetSize(), 1u);
        a.RemoveFront(5); // past the size: empties it
        EXPECT_EQ(a.GetSize(), 0u);
        ASSERT_TRUE(a.PushBack(Tracked(8)));
    }
    EXPECT_EQ(Tracked::Live, 0);
}

namespace {

// Puts a value into a place the store opened (a default element, which owns nothing).
void Put(ShiftableArrayData<Tracked>& a, size_t i, int value)
{
    a[i].~Tracked();
    new (&a[i]) Tracked(value);
}

} // namespace

// Mixed sequences at both ends and in the middle, each step checked against a std::deque: the
// same values in the same order, every value alive exactly once.
TEST_F(KernelArray, FrontOpeningsAndDropsMatchADeque)
{
    enum Op { OpenFront, DropFront, PushBack, CutBack, OpenInside, DropInside };
    struct Case {
        const char* Name;
        std::vector<std::pair<Op, int>> Steps; // repeated in turn until Rounds steps are made
        int Rounds;
    } cases[] = {
        {"front queue", {{OpenFront, 1}, {OpenFront, 1}, {DropFront, 1}}, 3000},
        {"front in, back out", {{OpenFront, 1}, {OpenFront, 2}, {CutBack, 2}}, 3000},
        {"back in, front in and out", {{PushBack, 3}, {OpenFront, 2}, {DropFront, 4}}, 3000},
        {"bursts", {{OpenFront, 40}, {DropFront, 17}, {OpenFront, 5}, {CutBack, 25}, {DropFront, 2}}, 1000},
        {"inside", {{OpenFront, 3}, {OpenInside, 2}, {DropInside, 1}, {DropFront, 1}, {CutBack, 1}}, 2000},
        {"grow then drain", {{OpenFront, 7}}, 400},
    };
    for (const Case& c : cases) {
        {
            ShiftableArrayData<Tracked> a;
            std::deque<int> expected;
            int next = 0;
            for (int step = 0; step < c.Rounds; ++step) {
                const auto [op, n] = c.Steps[size_t(step) % c.Steps.size()];
                const size_t size = expected.size();
                const size_t middle = size / 2;
                switch (op) {
                case OpenFront:
                    ASSERT_TRUE(a.OpenAt(0, size_t(n))) << c.Name;
                    for (int k = n; k-- > 0;) {
                        Put(a, size_t(k), next);
                        expected.push_front(next++);
                    }
                    break;
                case DropFront:
                    a.RemoveFront(size_t(n));
                    expected.erase(expected.begin(), expected.begin() + std::min(size, size_t(n)));
                    break;
                case PushBack:
                    for (int k = 0; k < n; ++k) {
                        ASSERT_TRUE(a.PushBack(Tracked(next))) << c.Name;
                        expected.push_back(next++);
                    }
                    break;
                case CutBack:
                    ASSERT_TRUE(a.Resize(size - std::min(size, size_t(n)))) << c.Name;
                    expected.resize(size - std::min(size, size_t(n)));
                    break;
                case OpenInside:
                    ASSERT_TRUE(a.OpenAt(middle, size_t(n))) << c.Name;
                    for (int k = 0; k < n; ++k) {
                        Put(a, middle + size_t(k), next);
                        expected.insert(expected.begin() + std::ptrdiff_t(middle + size_t(k)), next++);
                    }
                    break;
                case DropInside:
                    if (size > 1) {
                        a.RemoveMultipleAt(1, size_t(n));
                        expected.erase(expected.begin() + 1, expected.begin() + 1 + std::min(size - 1, size_t(n)));
                    }
                    break;
                }
                ASSERT_EQ(a.GetSize(), expected.size()) << c.Name << " step " << step;
                ASSERT_EQ(Tracked::Live, int(expected.size())) << c.Name << " step " << step;
                for (size_t i = 0; i < expected.size(); ++i)
                    ASSERT_EQ(a[i].Value, expected[i]) << c.Name << " step " << step << " index " << i;
            }
            // Emptied from the back one at a time, the room at the front is given back on the way.
            while (a.GetSize() > 0) {
                ASSERT_TRUE(a.Resize(a.GetSize() - 1)) << c.Name;
                ASSERT_EQ(Tracked::Live, int(a.GetSize())) << c.Name;
            }
        }
        EXPECT_EQ(Tracked::Live, 0) << c.Name;
    }
}

// Opening one place at the front at a time moves the values only now and then (room is made in
// proportion to the size), and the room goes back once the values shrink below it.
TEST_F(KernelArray, OpeningTheFrontMovesTheValuesRarelyAndGivesTheRoomBack)
{
    MemoryHeap* heap = GlobalHeap->CreateHeap("Front", MemoryHeap::HeapDesc{});
    {
        ShiftableArrayData<Tracked> a(heap);
        int moved = 0;
        for (int k = 0; k < 10000; ++k) {
            const Tracked* first = a.GetSize() ? &a[0] : nullptr;
            ASSERT_TRUE(a.OpenAt(0, 1));
            Put(a, 0, k);
            if (first && &a[1] != first) ++moved;
        }
        EXPECT_LT(moved, 40);
        EXPECT_EQ(a[0].Value, 9999);
        EXPECT_EQ(a[9999].Value, 0);
        const size_t full = heap->GetUsedSize();
        EXPECT_GE(full, 10000 * sizeof(Tracked));
        EXPECT_LE(full, 3 * 10000 * sizeof(Tracked));
        ASSERT_TRUE(a.Resize(100));
        EXPECT_LE(heap->GetUsedSize(), full / 10);
        EXPECT_EQ(a[99].Value, 9900);
        EXPECT_FALSE(a.OpenAt(101, 1)) << "past the end";
        EXPECT_EQ(Tracked::Live, 100);
    }
    EXPECT_EQ(Tracked::Live, 0);
    EXPECT_EQ(heap->GetUsedSize(), 0u);
    heap->Release();
}
