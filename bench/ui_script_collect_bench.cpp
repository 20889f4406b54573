// The script cycle collector's pause: one full collection of 100,000 objects in two-object
// cycles, and of a 1,000,000-object chain closed into a cycle. Time is reported per collection
// (milliseconds); building the garbage is excluded.
#include "ui/kernel/SysAllocMalloc.h"
#include "ui/kernel/System.h"
#include "ui/script/ScriptCollectable.h"
#include "ui/script/ScriptCycleCollector.h"
#include "ui/script/ScriptPtr.h"

#include <benchmark/benchmark.h>

#include <new>

using namespace Vantorium::Wqo;

namespace {

class Node : public ScriptCollectable {
public:
    static Node* Make(ScriptCycleCollector& collector)
    {
        return new (AllocObject(&collector, sizeof(Node))) Node(collector);
    }
    void ForEachChild(ScriptCycleCollector* collector, Visitor visitor) override
    {
        if (Next) visitor(collector, reinterpret_cast<ScriptCollectable**>(Next.GetWordAddress()));
    }
    ScriptPtr<Node> Next;

private:
    explicit Node(ScriptCycleCollector& collector) : ScriptCollectable(&collector) {}
};

void EnsureKernel()
{
    static bool started = (Vantorium::System::Init(Vantorium::SysAllocMalloc::GetSystemSingleton()), true);
    (void)started;
}

void CollectPairs(benchmark::State& state)
{
    EnsureKernel();
    ScriptCycleCollector collector;
    const int64_t objects = state.range(0);
    for (auto _ : state) {
        state.PauseTiming();
        for (int64_t i = 0; i < objects; i += 2) {
            Node* a = Node::Make(collector);
            Node* b = Node::Make(collector);
            a->Next.SetPtr(b);
            b->Next.SetPtr(a);
            a->Release();
            b->Release();
        }
        state.ResumeTiming();
        collector.Collect(2, false, nullptr);
    }
    state.SetItemsProcessed(state.iterations() * objects);
}

void CollectChain(benchmark::State& state)
{
    EnsureKernel();
    ScriptCycleCollector collector;
    const int64_t objects = state.range(0);
    for (auto _ : state) {
        state.PauseTiming();
        Node* head = Node::Make(collector);
        Node* tail = head;
        for (int64_t i = 1; i < objects; ++i) {
            Node* next = Node::Make(collector);
            tail->Next.Pick(next);
            tail = next;
        }
        tail->Next.SetPtr(head);
        head->Release();
        state.ResumeTiming();
        collector.Collect(2, false, nullptr);
    }
    state.SetItemsProcessed(state.iterations() * objects);
}

} // namespace

BENCHMARK(CollectPairs)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(CollectChain)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
