#include "KernelTestSupport.h"

#include "ui/kernel/RefCount.h"

using Vantorium::GlobalHeap;
using Vantorium::MemoryHeap;

namespace {

int sDestroyed = 0;

class Counted : public Vantorium::RefCountBase<Counted, 2> {
public:
    ~Counted() override { ++sDestroyed; }
    char Payload[40] = {};
};

class Weakly : public Vantorium::RefCountBaseWeakSupport<Weakly, 322> {
public:
    ~Weakly() override { ++sDestroyed; }
};

class Virtual : public Vantorium::RefCountBaseV<Virtual, 3> {
public:
    ~Virtual() override { ++sDestroyed; }
};

class Plain : public Vantorium::RefCountBaseNTS<Plain, 67> {
public:
    ~Plain() override { ++sDestroyed; }
};

class RefCounting : public KernelTest {
protected:
    void SetUp() override
    {
        KernelTest::SetUp();
        sDestroyed = 0;
    }
};

} // namespace

TEST_F(RefCounting, LastReleaseDestroysAndFreesOnTheObjectsHeap)
{
    MemoryHeap* heap = GlobalHeap->CreateHeap("Objects", MemoryHeap::HeapDesc{});
    auto* a = new (heap) Counted();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->GetRefCount(), 1);
    EXPECT_EQ(GlobalHeap->GetOwnerHeap(a), heap);
    auto* beside = new (Vantorium::AutoHeap(a)) Plain();
    EXPECT_EQ(GlobalHeap->GetOwnerHeap(beside), heap);
    a->AddRef();
    a->Release();
    EXPECT_EQ(sDestroyed, 0);
    a->Release();
    beside->Release();
    EXPECT_EQ(sDestroyed, 2);
    EXPECT_EQ(heap->GetUsedSize(), 0u);
    auto* v = new Virtual();
    Vantorium::RefCountVImpl* base = v;
    base->AddRef();
    base->Release();
    base->Release();
    EXPECT_EQ(sDestroyed, 3);
    heap->Release();
}

TEST_F(RefCounting, SmartPointerAddsBeforeItReleases)
{
    Vantorium::Ptr<Counted> p = Vantorium::Ptr<Counted>::Adopt(new Counted());
    Counted* raw = p.Get();
    p = raw; // self-assignment keeps the object alive
    EXPECT_EQ(raw->GetRefCount(), 1);
    Vantorium::Ptr<Counted> q(p);
    EXPECT_EQ(raw->GetRefCount(), 2);
    p = nullptr;
    q = nullptr;
    EXPECT_EQ(sDestroyed, 1);
}

TEST_F(RefCounting, WeakProxiesOutliveTheirObject)
{
    auto* object = new Weakly();
    Vantorium::WeakPtrProxy* first = object->CreateWeakProxy();
    Vantorium::WeakPtrProxy* second = object->CreateWeakProxy();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    EXPECT_EQ(first->RefCount, 3);
    EXPECT_EQ(first->GetObject(), object);
    first->Release(); // a weak holder lets go: the object is not touched
    EXPECT_EQ(object->GetRefCount(), 1);
    object->Release();
    EXPECT_EQ(sDestroyed, 1);
    EXPECT_EQ(second->GetObject(), nullptr);
    EXPECT_EQ(second->RefCount, 1);
    second->Release();
    EXPECT_EQ(GlobalHeap->GetUsedSize(), 0u);
}

TEST_F(RefCounting, FailedProxyAllocationIsRetriedLater)
{
    MemoryHeap::HeapDesc desc;
    MemoryHeap* heap = GlobalHeap->CreateHeap("Tight", desc);
    auto* object = new (heap) Weakly();
    // The proxy goes into the object's heap; with a refusing limit handler nothing can be had.
    struct Refuse : MemoryHeap::LimitHandler {
        bool OnLimitExceeded(MemoryHeap*, uint64_t) override { return false; }
    } refuse;
    heap->SetLimitHandler(&refuse);
    heap->SetLimit(1);
    // Fill the one page the heap holds so the proxy needs a new one.
    std::vector<void*> fill;
    while (void* p = heap->Alloc(16)) fill.push_back(p);
    EXPECT_EQ(object->CreateWeakProxy(), nullptr);
    heap->Free(fill.back());
    fill.pop_back();
    Vantorium::WeakPtrProxy* proxy = object->CreateWeakProxy();
    ASSERT_NE(proxy, nullptr);
    EXPECT_EQ(GlobalHeap->GetOwnerHeap(proxy), heap);
    proxy->Release();
    object->Release();
    for (void* p : fill) heap->Free(p);
    heap->SetLimitHandler(nullptr);
    heap->Release();
}

TEST(RefCountingStopped, CreationWithoutAKernelGivesNull)
{
    EXPECT_EQ(new Counted(), nullptr);
}
