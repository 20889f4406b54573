// Property pages at load time: one class of 100 declared properties (numbers, vectors, strings,
// bools, ints), the first page declaring them and merging into the class template, then 100k object
// pages that re-run the declaration pattern (batch, find each name, store nothing); 1M value
// reads and writes by handle and by name spread over those pages, and 1M flag reads.
#include "sdk/core/QelNamePool.h"
#include "sdk/core/QelPropertyHandle.h"
#include "sdk/core/QelString.h"
#include "sdk/object/QelValueType.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

namespace {

constexpr int kPropertyCount = 100;
constexpr int kObjectCount = 100000;
constexpr int kAccessCount = 1000000;

struct ClassFixture {
    QelPropertyHandle types[5];
    QelPropertyHandle classRoot;
    std::vector<QelString> names;
    std::vector<int> ids;

    ClassFixture()
    {
        QelNamePool::Create();
        const QelValueType codes[5] = {kQelValueNumber, kQelValueVector, kQelValueString, kQelValueBool,
                                       kQelValueInteger};
        const char* typeNames[5] = {"Number", "Vector", "ZString", "Bool", "Integer"};
        for (int i = 0; i < 5; ++i) types[i] = QelPropertyHandle::CreatePage(typeNames[i], codes[i]);
        char name[48];
        for (int i = 0; i < kPropertyCount; ++i) {
            std::snprintf(name, sizeof name, "Property %d of the class", i);
            names.emplace_back(name);
        }
        classRoot = QelPropertyHandle::CreatePage("BenchClass", kQelValueUndefined);
        // The first object declares and writes the defaults, then merges into the template.
        QelPropertyHandle first = QelPropertyHandle::CreatePage(classRoot);
        Declare(first, true);
        first.PushToTemplate();
        first.Destroy();
    }
    ~ClassFixture()
    {
        classRoot.Destroy();
        for (QelPropertyHandle& t : types) t.Destroy();
        QelNamePool::Destroy();
    }

    // The declaration pattern of a class: look each name up, add it when missing.
    void Declare(const QelPropertyHandle& root, bool record)
    {
        root.BeginBatchLookup();
        for (int i = 0; i < kPropertyCount; ++i) {
            QelPropertyHandle p = root.Find(names[size_t(i)].Buffer(), true);
            if (!p.IsValid()) {
                p = root.Add(names[size_t(i)].Buffer(), types[i % 5]);
                p.ModifyFlag(0x1, true);
            }
            if (record) ids.push_back(p.GetId());
        }
        root.EndBatchLookup();
    }
};

ClassFixture& Fixture()
{
    static ClassFixture fixture;
    return fixture;
}

void BM_CreateObjectPages(benchmark::State& state)
{
    ClassFixture& f = Fixture();
    std::vector<QelPropertyHandle> pages(kObjectCount);
    for (auto _ : state) {
        for (int i = 0; i < kObjectCount; ++i) {
            pages[size_t(i)] = QelPropertyHandle::CreatePage(f.classRoot);
            f.Declare(pages[size_t(i)], false);
        }
        state.PauseTiming();
        for (QelPropertyHandle& p : pages) p.Destroy();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kObjectCount);
}
BENCHMARK(BM_CreateObjectPages)->Unit(benchmark::kMillisecond);

// 1000 object pages; every access picks a page and a numeric property by a fixed stride.
struct Objects {
    std::vector<QelPropertyHandle> pages;
    Objects()
    {
        ClassFixture& f = Fixture();
        for (int i = 0; i < 1000; ++i) pages.push_back(QelPropertyHandle::CreatePage(f.classRoot));
    }
    ~Objects()
    {
        for (QelPropertyHandle& p : pages) p.Destroy();
    }
};

void BM_ReadWriteByHandle(benchmark::State& state)
{
    ClassFixture& f = Fixture();
    Objects objects;
    const bool write = state.range(0) != 0;
    for (auto _ : state) {
        double sum = 0;
        for (int i = 0; i < kAccessCount; ++i) {
            const int property = 5 * ((i / 1000 + i) % 20); // multiples of 5 are numbers
            const QelPropertyHandle p(objects.pages[size_t(i % 1000)].GetPage(), f.ids[size_t(property)]);
            double v = i;
            if (write)
                p.Set(&v, kQelValueNumber, true);
            else
                p.Get(&v, kQelValueNumber);
            sum += v;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kAccessCount);
}
BENCHMARK(BM_ReadWriteByHandle)->Arg(0)->Arg(1)->ArgNames({"write"})->Unit(benchmark::kMillisecond);

void BM_ReadWriteByName(benchmark::State& state)
{
    ClassFixture& f = Fixture();
    Objects objects;
    const bool write = state.range(0) != 0;
    for (auto _ : state) {
        double sum = 0;
        for (int i = 0; i < kAccessCount; ++i) {
            const int property = 5 * ((i / 1000 + i) % 20);
            const QelPropertyHandle p = objects.pages[size_t(i % 1000)].Find(f.names[size_t(property)].Buffer(), true);
            double v = i;
            if (write)
                p.Set(&v, kQelValueNumber, true);
            else
                p.Get(&v, kQelValueNumber);
            sum += v;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kAccessCount);
}
BENCHMARK(BM_ReadWriteByName)->Arg(0)->Arg(1)->ArgNames({"write"})->Unit(benchmark::kMillisecond);

// Flags read through object pages, 1M times each: a property's effective flags, a flag change that
// leaves the page as it was (the template sets the flag already), and whether the property lies
// below the object's root.
void BM_FlagsOnObjectPages(benchmark::State& state)
{
    ClassFixture& f = Fixture();
    Objects objects;
    for (auto _ : state) {
        int sum = 0;
        for (int i = 0; i < kAccessCount; ++i) {
            const QelPropertyHandle& root = objects.pages[size_t(i % 1000)];
            const QelPropertyHandle p(root.GetPage(), f.ids[size_t((i / 1000 + i) % kPropertyCount)]);
            sum += p.GetFlags();
            sum += p.ModifyFlag(0x1, true);
            sum += p.IsDescendantOf(root);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kAccessCount);
}
BENCHMARK(BM_FlagsOnObjectPages)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
