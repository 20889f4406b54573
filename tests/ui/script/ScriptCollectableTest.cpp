#include "ScriptTestSupport.h"

#include "ui/kernel/Thread.h"
#include "ui/script/ScriptValue.h"

#include <vector>

using Vantorium::Wqo::ScriptCollectable;
using Vantorium::Wqo::ScriptCycleCollector;
using Vantorium::Wqo::ScriptValue;

using ScriptObjects = ScriptTest;

namespace {

// A movie heap at its limit: nothing more is granted.
class RefuseMore : public Vantorium::MemoryHeap::LimitHandler {
public:
    bool OnLimitExceeded(Vantorium::MemoryHeap*, uint64_t) override { return false; }
};

} // namespace

TEST_F(ScriptObjects, ReleasesAboveZeroListOnePossibleRoot)
{
    TestNode* n = Node();
    n->AddRef();
    n->AddRef();
    n->Release();
    n->Release();
    EXPECT_EQ(Collector->GetRootCount(2), 1u) << "listed once";
    EXPECT_EQ(Collector->GetFirstRoot(0), n);
    n->AddRef();
    n->Release();
    EXPECT_EQ(Collector->GetRootCount(2), 1u) << "an AddRef clears the state, the object stays listed";
    EXPECT_EQ(n->GetState(), ScriptCollectable::StatePossibleRoot) << "the release makes the listed object a root again";
    n->AddRef();
    EXPECT_EQ(n->GetState(), ScriptCollectable::StateInUse);
    n->Release();
    EXPECT_EQ(n->GetState(), ScriptCollectable::StatePossibleRoot);
    EXPECT_EQ(n->GetRefCount(), 1u);
    // While the collector gathers roots nothing is listed.
    TestNode* m = Node();
    m->AddRef();
    Collector->SetFlags(ScriptCycleCollector::Flag_GatheringRoots);
    m->Release();
    Collector->SetFlags(0);
    EXPECT_EQ(Collector->GetRootCount(2), 1u);
    m->Release();
    n->Release(); // freeing a listed object unlinks it
    EXPECT_EQ(Collector->GetRootCount(2), 0u);
    // Releasing at count 0 does nothing.
    TestNode* z = Node();
    z->Release();
    EXPECT_EQ(Collector->GetObjectCount(), Baseline);
}

// Objects and arrays the VM makes are born with their one reference, in no collector list.
TEST_F(ScriptObjects, MadeObjectsStartInNoList)
{
    for (auto* made : {VM->MakeObject(), VM->MakeArray()}) {
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->GetRefCount(), 1u);
        EXPECT_EQ(made->GetHeader() & (ScriptCollectable::InRootList | ScriptCollectable::StateMask), 0u);
        made->Release();
    }
}

TEST_F(ScriptObjects, FinaliserRunsOnceAtCountZeroAndChildrenFollow)
{
    int finalised = 0;
    TestNode* parent = Node(&finalised);
    TestNode* child = Node(&finalised);
    parent->Children[0].Pick(child);
    parent->Children[1].SetPtr(child);
    EXPECT_EQ(child->GetRefCount(), 2u);
    parent->Release();
    EXPECT_EQ(finalised, 2);
    EXPECT_EQ(Collector->GetObjectCount(), Baseline);
    EXPECT_EQ(Collector->GetRootCount(2), 0u) << "the child's first release listed it, its free unlinked it";
}

namespace {

struct ChainRun {
    ScriptCycleCollector* Collector;
    size_t Length;
    size_t Baseline;
    size_t LeftAfterDrop = 1;
};

int32_t DropChain(Vantorium::Thread*, void* data)
{
    auto* run = static_cast<ChainRun*>(data);
    TestNode* head = TestNode::Make(*run->Collector);
    TestNode* tail = head;
    for (size_t i = 1; i < run->Length; ++i) {
        TestNode* next = TestNode::Make(*run->Collector);
        if (!next) return 1;
        tail->Children[0].Pick(next);
        tail = next;
    }
    head->Release();
    run->LeftAfterDrop = run->Collector->GetObjectCount() - run->Baseline;
    return 0;
}

} // namespace

TEST_F(ScriptObjects, DroppingTheHeadOfAMillionLongChainNeedsASmallStack)
{
    ChainRun run{Collector.get(), 1000000, Baseline};
    auto* thread = new Vantorium::Thread(&DropChain, &run, 256 * 1024);
    ASSERT_TRUE(thread->Start());
    ASSERT_TRUE(thread->Wait());
    EXPECT_EQ(thread->GetExitCode(), 0);
    thread->Release();
    EXPECT_EQ(run.LeftAfterDrop, 0u);
}

TEST_F(ScriptObjects, WeakValuesSeeAnObjectDeadAsSoonAsItsCountWent)
{
    // The child dies while its parent is being destroyed; a weak value must not see it alive then.
    TestNode* parent = Node();
    TestNode* child = Node();
    parent->Children[0].Pick(child);
    ScriptValue weak;
    // A weak value needs an object kind; the raw store stands in for a function value of the child.
    weak.SetRaw(ScriptValue::Kind_Function, reinterpret_cast<uintptr_t>(static_cast<ScriptCollectable*>(child)), 0);
    child->AddRef();
    ASSERT_TRUE(weak.MakeWeakRef());
    parent->Release();
    EXPECT_FALSE(weak.IsAlive());
}

TEST_F(ScriptObjects, FailedWeakProxyAllocationLeavesTheValueStrong)
{
    Vantorium::MemoryHeap::HeapDesc desc;
    desc.FootprintLimit = 64 * 1024;
    Vantorium::MemoryHeap* heap = Vantorium::GlobalHeap->CreateHeap("tight", desc);
    ASSERT_NE(heap, nullptr);
    RefuseMore refuse;
    heap->SetLimitHandler(&refuse);
    {
        ScriptCycleCollector collector(heap);
        std::vector<TestNode*> nodes;
        std::vector<void*> blocks;
        // Fill the heap to the last small block, then ask for a proxy.
        while (TestNode* n = TestNode::Make(collector)) nodes.push_back(n);
        ASSERT_FALSE(nodes.empty());
        while (void* b = heap->Alloc(8, nullptr)) blocks.push_back(b);
        TestNode* last = nodes.back();
        ScriptValue v;
        v.SetRaw(ScriptValue::Kind_Function, reinterpret_cast<uintptr_t>(static_cast<ScriptCollectable*>(last)), 0);
        last->AddRef();
        EXPECT_FALSE(v.MakeWeakRef());
        EXPECT_FALSE(v.IsWeak());
        EXPECT_FALSE(last->GetHeader() & ScriptCollectable::HasWeakProxy);
        EXPECT_EQ(last->GetRefCount(), 2u);
        v.SetUndefined();
        for (void* b : blocks) heap->Free(b);
        for (TestNode* n : nodes) n->Release();
        EXPECT_EQ(collector.GetObjectCount(), 0u);
    }
    heap->SetLimitHandler(nullptr);
    heap->Release();
}
