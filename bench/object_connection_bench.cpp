// Connections on a flat hierarchy: one parent whose root property has N child objects as sources
// (what a scene with N top-level nodes looks like). Measured: the child count and child look-ups
// through the interned criteria and their cached views, the parent look-up from a child, and the
// throughput of connect / disconnect at the ends and at the front of the list, and of taking the
// whole hierarchy down through the objects' own destruction.
#include "sdk/object/QelConnectionPoint.h"
#include "sdk/object/QelCriteria.h"
#include "sdk/object/QelManager.h"
#include "sdk/object/QelObject.h"
#include "sdk/object/QelProperty.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr int kChildren = 100000;

struct Hierarchy {
    QelManager* manager = nullptr;
    QelObject* parent = nullptr;
    std::vector<QelObject*> children;

    explicit Hierarchy(int count)
    {
        manager = QelManager::Create();
        parent = QelObject::Create(manager, "Parent");
        children.reserve(size_t(count));
        for (int i = 0; i < count; ++i) children.push_back(QelObject::Create(parent, "Child"));
    }
    ~Hierarchy() { manager->Destroy(); }
};

void BM_ChildCount(benchmark::State& state)
{
    Hierarchy h(kChildren);
    const QelProperty& root = h.parent->GetRootProperty();
    for (auto _ : state) benchmark::DoNotOptimize(root.GetSourceObjectCount());
    if (root.GetSourceObjectCount() != kChildren) state.SkipWithError("wrong count");
}

void BM_ChildCountTyped(benchmark::State& state)
{
    Hierarchy h(kChildren);
    for (auto _ : state) benchmark::DoNotOptimize(h.parent->GetSourceObjectCount<QelObject>());
}

// Every child by index, once per iteration.
void BM_ChildLookupAll(benchmark::State& state)
{
    Hierarchy h(kChildren);
    const QelProperty& root = h.parent->GetRootProperty();
    for (auto _ : state) {
        for (int i = 0; i < kChildren; ++i) benchmark::DoNotOptimize(root.GetSourceObject(i));
    }
    if (root.GetSourceObject(kChildren - 1) != h.children.back()) state.SkipWithError("wrong child");
    state.SetItemsProcessed(state.iterations() * kChildren);
}

// The same with a criteria made once, as a walk over one class does.
void BM_ChildLookupAllWithCriteria(benchmark::State& state)
{
    Hierarchy h(kChildren);
    const QelProperty& root = h.parent->GetRootProperty();
    const QelCriteria criteria = QelCriteria::ObjectType(QelObject::ClassId);
    for (auto _ : state) {
        const int count = root.GetSourceObjectCount(criteria);
        for (int i = 0; i < count; ++i) benchmark::DoNotOptimize(root.GetSourceObject(criteria, i));
    }
    state.SetItemsProcessed(state.iterations() * kChildren);
}

// A class's objects taken one by one, as a writer walks a scene, while the root already has a view
// for each of N other classes (a scene's root has one per class that was ever asked for): the
// view asked for is the first made, the last its point finds.
void BM_ClassLookupAmongViews(benchmark::State& state)
{
    static constexpr const char* kOtherClasses[] = {
        "QelNode", "QelMesh",      "QelCamera",        "QelLight",     "QelSurfaceMaterial", "QelTexture",
        "QelSkin", "QelAnimStack", "QelAnimCurveNode", "QelAnimCurve", "QelVideo",           "QelPose"};
    Hierarchy h(1000);
    const QelProperty& root = h.parent->GetRootProperty();
    const QelClassId wanted = QelObject::ClassId;
    benchmark::DoNotOptimize(root.GetSourceObjectCount(wanted));
    for (int i = 0; i < int(state.range(0)); ++i) {
        const QelClassId other = QelManager::FindClass(kOtherClasses[i]);
        if (!other.IsValid()) {
            state.SkipWithError(kOtherClasses[i]);
            return;
        }
        benchmark::DoNotOptimize(root.GetSourceObjectCount(other));
    }
    for (auto _ : state) {
        const int count = root.GetSourceObjectCount(wanted);
        for (int i = 0; i < count; ++i) benchmark::DoNotOptimize(root.GetSourceObject(wanted, i));
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}

// From children visited in order (a walk) or scattered (cache misses dominate).
void BM_ParentLookup(benchmark::State& state)
{
    Hierarchy h(kChildren);
    const size_t stride = state.range(0) ? 7919 : 1;
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(h.children[i]->GetDestinationObject<QelObject>(0));
        i = (i + stride) % h.children.size();
    }
}

// Connect one more child at the end and take it away again, on a parent with N children.
void BM_ConnectDisconnectAtEnd(benchmark::State& state)
{
    Hierarchy h(int(state.range(0)));
    QelObject* extra = QelObject::Create(h.manager, "Extra");
    QelProperty& root = h.parent->GetRootProperty();
    root.GetSourceObjectCount(); // the view exists, as in a scene that was queried
    for (auto _ : state) {
        root.ConnectSourceObject(extra);
        root.DisconnectSourceObject(extra);
    }
    state.SetItemsProcessed(state.iterations() * 2);
}

// Disconnect the first child and connect it again (it goes to the end): the list shifts.
void BM_DisconnectFrontReconnect(benchmark::State& state)
{
    Hierarchy h(int(state.range(0)));
    QelProperty& root = h.parent->GetRootProperty();
    root.GetSourceObjectCount();
    for (auto _ : state) {
        QelObject* first = root.GetSourceObject(0);
        root.DisconnectSourceObject(first);
        root.ConnectSourceObject(first);
    }
    state.SetItemsProcessed(state.iterations() * 2);
}

// The point level alone: connect N sources, then disconnect them all, last first.
void BM_PointConnectDisconnectAll(benchmark::State& state)
{
    const int n = int(state.range(0));
    std::vector<QelConnectionPoint*> sources;
    for (int i = 0; i < n; ++i) sources.push_back(QelConnectionPoint::Create());
    QelConnectionPoint* destination = QelConnectionPoint::Create();
    for (auto _ : state) {
        for (QelConnectionPoint* s : sources) destination->ConnectSource(s, 6);
        destination->DisconnectAllSources();
    }
    destination->Destroy();
    for (QelConnectionPoint* s : sources) s->Destroy();
    state.SetItemsProcessed(state.iterations() * 2 * n);
}

// Destroying every child one by one, newest first and oldest first (the manager's own order),
// inside a list lock as a scene's teardown does, so the manager's list costs one sort.
void BM_DestroyChildren(benchmark::State& state)
{
    const bool newestFirst = state.range(1) != 0;
    const int n = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto* h = new Hierarchy(n);
        h->parent->GetRootProperty().GetSourceObjectCount();
        state.ResumeTiming();
        h->manager->LockObjectLists();
        if (newestFirst)
            for (auto it = h->children.rbegin(); it != h->children.rend(); ++it) (*it)->Destroy();
        else
            for (QelObject* child : h->children) child->Destroy();
        h->manager->UnlockObjectLists();
        state.PauseTiming();
        delete h;
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * n);
}

// Destroying the parent disconnects every child (non-recursive destruction).
void BM_DestroyParent(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto* h = new Hierarchy(kChildren);
        h->parent->GetRootProperty().GetSourceObjectCount();
        state.ResumeTiming();
        h->parent->Destroy();
        state.PauseTiming();
        delete h;
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kChildren);
}

} // namespace

BENCHMARK(BM_ChildCount);
BENCHMARK(BM_ChildCountTyped);
BENCHMARK(BM_ChildLookupAll)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChildLookupAllWithCriteria)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClassLookupAmongViews)->Arg(0)->Arg(12);
BENCHMARK(BM_ParentLookup)->Arg(0)->Arg(1);
BENCHMARK(BM_ConnectDisconnectAtEnd)->Arg(1000)->Arg(100000);
BENCHMARK(BM_DisconnectFrontReconnect)->Arg(1000)->Arg(100000);
BENCHMARK(BM_PointConnectDisconnectAll)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DestroyChildren)->Args({100000, 1})->Args({100000, 0})->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_DestroyParent)->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK_MAIN();
