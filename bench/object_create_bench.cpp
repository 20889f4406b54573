// Object creation and destruction: 100k objects of one class with 24 declared properties (numbers,
// vectors, colours, a nested group and a string). The first object fills the class template;
// every later one gets a page that inherits from it. Destruction runs in creation order inside a
// list lock (what a scene's teardown does), in reverse order without a lock, and through the
// manager's own destructor (first listed object each time).
#include "sdk/core/QelMemory.h"
#include "sdk/core/QelPropertyHandle.h"
#include "sdk/object/QelDataType.h"
#include "sdk/object/QelManager.h"
#include "sdk/object/QelObject.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

namespace {

constexpr int kObjectCount = 100000;

class BenchObject : public QelObject {
public:
    inline static QelClassId ClassId;

    QelClassId GetClassId() const override { return ClassId; }

    static QelObject* Allocate(QelManager* manager, const char* name, const QelObject* source)
    {
        void* block = QelMalloc(sizeof(BenchObject));
        if (!block) return nullptr;
        return CompleteAllocation(new (block) BenchObject(manager, name), source);
    }

    void ConstructProperties(bool first) override
    {
        const QelPropertyHandle& root = GetRootProperty();
        char name[32];
        for (int i = 0; i < 8; ++i) {
            std::snprintf(name, sizeof name, "Number%d", i);
            QelPropertyHandle p = Declare(root, name, kQelDataTypeNumber);
            const double value = i * 0.5;
            if (first) p.Set(&value, kQelValueNumber, false);
        }
        for (int i = 0; i < 6; ++i) {
            std::snprintf(name, sizeof name, "Vector%d", i);
            Declare(root, name, kQelDataTypeVector);
        }
        for (int i = 0; i < 4; ++i) {
            std::snprintf(name, sizeof name, "Color%d", i);
            Declare(root, name, kQelDataTypeColor);
        }
        QelPropertyHandle group = Declare(root, "Group", kQelDataTypeCompound);
        for (int i = 0; i < 4; ++i) {
            std::snprintf(name, sizeof name, "Member%d", i);
            Declare(group, name, kQelDataTypeInteger);
        }
        Declare(root, "Label", kQelDataTypeZString);
    }

private:
    BenchObject(QelManager* manager, const char* name) : QelObject(manager, name) {}

    static QelPropertyHandle Declare(const QelPropertyHandle& parent, const char* name, QelStandardDataType type)
    {
        QelPropertyHandle found = parent.Find(name, true);
        return found.IsValid() ? found : parent.Add(name, QelGetStandardDataType(type));
    }
};

QelManager* MakeManager()
{
    QelManager* manager = QelManager::Create();
    BenchObject::ClassId =
        manager->RegisterRuntimeClass("BenchObject", QelObject::ClassId, &BenchObject::Allocate, "Bench", nullptr);
    return manager;
}

void CreateAll(QelManager* manager, std::vector<QelObject*>& objects)
{
    objects.clear();
    for (int i = 0; i < kObjectCount; ++i) objects.push_back(manager->CreateObject(BenchObject::ClassId, "object"));
}

void BM_Create(benchmark::State& state)
{
    QelManager* manager = MakeManager();
    std::vector<QelObject*> objects;
    objects.reserve(kObjectCount);
    for (auto _ : state) {
        CreateAll(manager, objects);
        state.PauseTiming();
        for (auto it = objects.rbegin(); it != objects.rend(); ++it) (*it)->Destroy();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kObjectCount);
    manager->Destroy();
}

void BM_DestroyLockedInCreationOrder(benchmark::State& state)
{
    QelManager* manager = MakeManager();
    std::vector<QelObject*> objects;
    objects.reserve(kObjectCount);
    for (auto _ : state) {
        state.PauseTiming();
        CreateAll(manager, objects);
        state.ResumeTiming();
        manager->LockObjectLists();
        for (QelObject* object : objects) object->Destroy();
        manager->UnlockObjectLists();
    }
    state.SetItemsProcessed(state.iterations() * kObjectCount);
    manager->Destroy();
}

void BM_DestroyInReverseOrder(benchmark::State& state)
{
    QelManager* manager = MakeManager();
    std::vector<QelObject*> objects;
    objects.reserve(kObjectCount);
    for (auto _ : state) {
        state.PauseTiming();
        CreateAll(manager, objects);
        state.ResumeTiming();
        for (auto it = objects.rbegin(); it != objects.rend(); ++it) (*it)->Destroy();
    }
    state.SetItemsProcessed(state.iterations() * kObjectCount);
    manager->Destroy();
}

void BM_CreateThenDestroyLocked(benchmark::State& state)
{
    QelManager* manager = MakeManager();
    std::vector<QelObject*> objects;
    objects.reserve(kObjectCount);
    for (auto _ : state) {
        CreateAll(manager, objects);
        manager->LockObjectLists();
        for (QelObject* object : objects) object->Destroy();
        manager->UnlockObjectLists();
    }
    state.SetItemsProcessed(state.iterations() * kObjectCount);
    manager->Destroy();
}

// The manager destroys what is still listed, the first entry each time.
void BM_ManagerTeardown(benchmark::State& state)
{
    std::vector<QelObject*> objects;
    objects.reserve(kObjectCount);
    for (auto _ : state) {
        state.PauseTiming();
        QelManager* manager = MakeManager();
        CreateAll(manager, objects);
        state.ResumeTiming();
        manager->Destroy();
    }
    state.SetItemsProcessed(state.iterations() * kObjectCount);
}

} // namespace

BENCHMARK(BM_Create)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DestroyLockedInCreationOrder)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DestroyInReverseOrder)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CreateThenDestroyLocked)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ManagerTeardown)->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK_MAIN();
