#include "ScriptTestSupport.h"

#include "ui/kernel/Thread.h"
#include "ui/script/ScriptValue.h"

#include <vector>

using Vantorium::Wqo::ScriptCollectable;
using Vantorium::Wqo::ScriptCollectStats;
using Vantorium::Wqo::ScriptCycleCollector;
using Vantorium::Wqo::ScriptPtr;
using Vantorium::Wqo::ScriptValue;

using CycleCollector = ScriptTest;

namespace {

// Two nodes that only reference each other, the caller's references dropped.
void MakeCycle(TestNode* a, TestNode* b)
{
    a->Children[0].SetPtr(b);
    b->Children[0].SetPtr(a);
    a->Release();
    b->Release();
}

ScriptValue WeakTo(TestNode* node)
{
    ScriptValue v;
    v.SetRaw(ScriptValue::Kind_Function, reinterpret_cast<uintptr_t>(static_cast<ScriptCollectable*>(node)), 0);
    node->AddRef();
    v.MakeWeakRef();
    return v;
}

} // namespace

TEST_F(CycleCollector, FreesATwoObjectCycle)
{
    TestNode* a = Node();
    TestNode* b = Node();
    const ScriptValue weak = WeakTo(b);
    MakeCycle(a, b);
    EXPECT_EQ(Collector->GetObjectCount(), Baseline + 2);
    EXPECT_EQ(Collector->GetRootCount(0), 2u);
    ScriptCollectStats stats;
    ASSERT_TRUE(Collector->Collect(0, false, &stats));
    EXPECT_EQ(Collector->GetObjectCount(), Baseline);
    EXPECT_EQ(stats.Freed, 2u);
    EXPECT_EQ(stats.RootsProcessed, 1u) << "the second root was reached from the first";
    EXPECT_EQ(stats.RootsOrFreed, 1u);
    EXPECT_EQ(stats.Generations, 1u);
    EXPECT_EQ(Collector->GetRootCount(2), 0u);
    EXPECT_FALSE(weak.IsAlive()) << "weak proxies are cleared";
    EXPECT_EQ(Collector->GetWeakProxyCount(), 0u);
}

TEST_F(CycleCollector, AnObjectHeldByAFreedCycleAndALiveOneKeepsItsLiveCount)
{
    TestNode* a = Node();
    TestNode* b = Node();
    TestNode* shared = Node();
    TestNode* holder = Node();
    a->Children[1].SetPtr(shared);
    holder->Children[0].Pick(shared);
    MakeCycle(a, b);
    ASSERT_TRUE(Collector->Collect(2, false, nullptr));
    EXPECT_EQ(Collector->GetObjectCount(), Baseline + 2);
    EXPECT_EQ(shared->GetRefCount(), 1u);
    EXPECT_EQ(shared->GetState(), uint32_t(ScriptCollectable::StateInUse));
    holder->Release();
    EXPECT_EQ(Collector->GetObjectCount(), Baseline);
}

TEST_F(CycleCollector, LiveCyclesSurviveWithTheirCounts)
{
    TestNode* a = Node();
    TestNode* b = Node();
    a->Children[0].SetPtr(b);
    b->Children[0].SetPtr(a);
    b->Release(); // a keeps the creator's reference
    ASSERT_TRUE(Collector->Collect(0, true, nullptr));
    EXPECT_EQ(a->GetRefCount(), 2u);
    EXPECT_EQ(b->GetRefCount(), 1u);
    EXPECT_EQ(b->GetGeneration(), 1u) << "promoted";
    EXPECT_EQ(Collector->GetRootCount(2), 0u);
    // Generation 1 is not covered by a generation-0 pass.
    b->AddRef();
    b->Release();
    EXPECT_EQ(Collector->GetRootCount(0), 0u);
    EXPECT_EQ(Collector->GetRootCount(1), 1u);
    a->Release();
    ASSERT_TRUE(Collector->Collect(0, false, nullptr));
    EXPECT_EQ(Collector->GetObjectCount(), Baseline + 2) << "b is out of reach of a generation-0 pass";
    ASSERT_TRUE(Collector->Collect(1, false, nullptr));
    EXPECT_EQ(Collector->GetObjectCount(), Baseline);
}

TEST_F(CycleCollector, FinalisersRunOnceAndMayKeepTheirObject)
{
    int finalised = 0;
    TestNode* a = Node(&finalised);
    a->Children[0].SetPtr(a);
    TestNode* child = Node();
    a->Children[1].Pick(child);
    a->Release();
    ASSERT_TRUE(Collector->Collect(0, false, nullptr));
    EXPECT_EQ(finalised, 1);
    EXPECT_EQ(Collector->GetObjectCount(), Baseline) << "freed by the next iteration of the same collection";

    // A finaliser that stores a new reference keeps its object alive.
    static ScriptPtr<TestNode>* keeper;
    ScriptPtr<TestNode> kept;
    keeper = &kept;
    TestNode* b = Node(&finalised);
    b->Children[0].SetPtr(b);
    b->OnFinalize = [](TestNode* self) { keeper->SetPtr(self); };
    b->Release();
    ASSERT_TRUE(Collector->Collect(0, false, nullptr));
    EXPECT_EQ(finalised, 2);
    ASSERT_EQ(kept.Get(), b);
    EXPECT_EQ(b->GetRefCount(), 2u) << "its own child pointer and the keeper";
    b->Children[0].Reset();
    kept.Reset();
    EXPECT_EQ(finalised, 2) << "its finaliser does not run again";
    EXPECT_EQ(Collector->GetObjectCount(), Baseline);
}

TEST_F(CycleCollector, CollectInsideACollectionIsRefused)
{
    static ScriptCycleCollector* collector;
    static bool nested;
    collector = Collector.get();
    nested = true;
    int finalised = 0;
    TestNode* a = Node(&finalised);
    a->Children[0].SetPtr(a);
    a->OnFinalize = [](TestNode*) {
        ScriptCollectStats stats;
        stats.Freed = 9;
        nested = collector->Collect(2, false, &stats);
        if (stats.Freed != 0) nested = true;
    };
    a->Release();
    ASSERT_TRUE(Collector->Collect(0, false, nullptr));
    EXPECT_EQ(finalised, 1);
    EXPECT_FALSE(nested);
    Collector->SetFlags(ScriptCycleCollector::Flag_Suspended);
    EXPECT_FALSE(Collector->Collect(0, false, nullptr));
    Collector->SetFlags(0);
}

TEST_F(CycleCollector, FreeLastGarbageGoesAfterTheRest)
{
    std::vector<int> log;
    TestNode::DestroyLog = &log;
    TestNode* traits = Node();
    traits->Id = 1;
    traits->MarkFreeLast();
    TestNode* instance = Node();
    instance->Id = 2;
    instance->Children[0].Pick(traits);
    traits->Children[0].SetPtr(instance);
    instance->Release();
    ASSERT_TRUE(Collector->Collect(0, false, nullptr));
    TestNode::DestroyLog = nullptr;
    EXPECT_EQ(log, (std::vector<int>{2, 1}));
}

TEST_F(CycleCollector, TheScheduleCoversYoungGenerationsAndPromotes)
{
    // Collect every frame with at least one root: interval 1, no threshold.
    Collector->SetParams(1, 0, -1, -1, -1);
    TestNode* watched = Node();
    watched->AddRef();
    std::vector<TestNode*> fresh;
    uint32_t frame = 0, mark = 0;
    const unsigned expected[] = {0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 2, 2};
    for (unsigned i = 0; i < 12; ++i) {
        ASSERT_EQ(Collector->GetCollectCount(), i);
        TestNode* n = Node();
        n->AddRef();
        n->Release(); // a generation-0 root every frame
        fresh.push_back(n);
        watched->AddRef(); // and the watched object a root again
        watched->Release();
        Collector->AdvanceFrame(frame, mark, nullptr);
        EXPECT_EQ(watched->GetGeneration(), expected[i]) << "after collection " << i;
    }
    watched->Release();
    watched->Release();
    for (TestNode* n : fresh) n->Release();
}

TEST_F(CycleCollector, RootCountsSumTheGenerations)
{
    TestNode* nodes[3];
    for (unsigned g = 0; g < 3; ++g) {
        nodes[g] = Node();
        nodes[g]->AddRef();
    }
    nodes[1]->AddRef();
    nodes[1]->Release();
    ASSERT_TRUE(Collector->Collect(0, true, nullptr)); // nodes[1] to generation 1
    for (TestNode* n : nodes) n->Release();
    EXPECT_EQ(Collector->GetRootCount(0), 2u);
    EXPECT_EQ(Collector->GetRootCount(1), 3u);
    EXPECT_EQ(Collector->GetRootCount(2), 3u);
    for (TestNode* n : nodes) n->Release();
}

TEST_F(CycleCollector, ForcedFullCollectionsCountAsScheduled)
{
    TestNode* a = Node();
    TestNode* b = Node();
    MakeCycle(a, b);
    Collector->ForceCollect(nullptr, 0x02);
    EXPECT_EQ(Collector->GetObjectCount(), Baseline);
    EXPECT_EQ(Collector->GetCollectCount(), 1u);
    Collector->ForceCollect(nullptr, 0x08);
    EXPECT_EQ(Collector->GetCollectCount(), 1u);
    Collector->SetDisabled(true);
    TestNode* c = Node();
    TestNode* d = Node();
    MakeCycle(c, d);
    Collector->ForceCollect(nullptr, 0x02);
    EXPECT_EQ(Collector->GetObjectCount(), Baseline + 2) << "disabled";
    Collector->SetDisabled(false);
    Collector->ForceCollect(nullptr, 0x20);
    EXPECT_EQ(Collector->GetObjectCount(), Baseline);
}

namespace {

struct CycleRun {
    ScriptCycleCollector* Collector;
    size_t Length;
    size_t Baseline;
    size_t Left = 1;
    uint32_t Freed = 0;
};

int32_t CollectBigCycle(Vantorium::Thread*, void* data)
{
    auto* run = static_cast<CycleRun*>(data);
    TestNode* head = TestNode::Make(*run->Collector);
    TestNode* tail = head;
    for (size_t i = 1; i < run->Length; ++i) {
        TestNode* next = TestNode::Make(*run->Collector);
        if (!next) return 1;
        tail->Children[0].Pick(next);
        tail = next;
    }
    tail->Children[0].SetPtr(head);
    head->Release();
    ScriptCollectStats stats;
    if (!run->Collector->Collect(2, false, &stats)) return 2;
    run->Freed = stats.Freed;
    run->Left = run->Collector->GetObjectCount() - run->Baseline;
    return 0;
}

} // namespace

TEST_F(CycleCollector, AMillionObjectCycleIsCollectedOnASmallStack)
{
    CycleRun run{Collector.get(), 1000000, Baseline};
    auto* thread = new Vantorium::Thread(&CollectBigCycle, &run, 256 * 1024);
    ASSERT_TRUE(thread->Start());
    ASSERT_TRUE(thread->Wait());
    EXPECT_EQ(thread->GetExitCode(), 0);
    thread->Release();
    EXPECT_EQ(run.Freed, 1000000u);
    EXPECT_EQ(run.Left, 0u);
}

TEST_F(CycleCollector, DeferredReleasesWaitForTheEndAndAskForAYoungPass)
{
    // A finaliser hands an object to the deferred chain, as weak-keyed tables do while marking.
    static ScriptCycleCollector* collector;
    static TestNode* heldUntilTheEnd;
    collector = Collector.get();
    heldUntilTheEnd = Node();
    int finalised = 0;
    TestNode* a = Node(&finalised);
    a->Children[0].SetPtr(a);
    a->OnFinalize = [](TestNode*) {
        collector->DeferRelease(new Vantorium::Wqo::ScriptDeferredRelease(heldUntilTheEnd));
        EXPECT_EQ(heldUntilTheEnd->GetRefCount(), 1u) << "still held while the collection runs";
    };
    a->Release();
    Collector->ForceCollect(nullptr, 0x20);
    EXPECT_EQ(finalised, 1);
    EXPECT_EQ(Collector->GetObjectCount(), Baseline) << "the deferred object went after the collection";
    EXPECT_EQ(Collector->GetPendingRequest(), 0x28u) << "the next frame runs a generation-0 pass first";
}
