// Name interning: the SDK's pool against std::unordered_set<std::string> doing the same work.
// Each run interns 1M names: all new, all already present, or drawn from 1000 distinct names
// (the property-declaration pattern).
#include "sdk/core/QelNamePool.h"
#include "sdk/core/QelString.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace {

constexpr int kNameCount = 1000000;
constexpr int kFewNames = 1000;

const char* const kStems[] = {"Lcl Translation", "Lcl Rotation", "Lcl Scaling", "Visibility",
                              "DiffuseColor", "RotationOrder", "GeometricTranslation", "UV"};

// Names of mixed lengths, in a shuffled order so neither container sees sorted input.
std::vector<std::string> MakeNames(int count)
{
    std::vector<std::string> names;
    names.reserve(size_t(count));
    char buffer[64];
    for (int i = 0; i < count; ++i) {
        std::snprintf(buffer, sizeof buffer, "%s|%d", kStems[i % 8], i);
        names.emplace_back(buffer);
    }
    std::shuffle(names.begin(), names.end(), std::mt19937(12345));
    return names;
}

const std::vector<std::string>& DistinctNames()
{
    static const std::vector<std::string> names = MakeNames(kNameCount);
    return names;
}

// 1M picks from 1000 names.
const std::vector<std::string>& RepeatedNames()
{
    static const std::vector<std::string> names = [] {
        const std::vector<std::string> few = MakeNames(kFewNames);
        std::vector<std::string> picks;
        picks.reserve(kNameCount);
        std::mt19937 rng(777);
        for (int i = 0; i < kNameCount; ++i) picks.push_back(few[rng() % kFewNames]);
        return picks;
    }();
    return names;
}

struct StringHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};
using StdNameSet = std::unordered_set<std::string, StringHash, std::equal_to<>>;

// Find first, so a name already present costs no string copy.
const std::string* StdIntern(StdNameSet& set, const std::string& name)
{
    auto it = set.find(std::string_view(name));
    if (it == set.end()) it = set.emplace(name).first;
    return &*it;
}

void InternAll(benchmark::State& state, const std::vector<std::string>& names)
{
    for (auto _ : state) {
        QelNamePool::Create();
        for (const std::string& n : names) benchmark::DoNotOptimize(QelNamePool::Intern(n.c_str()));
        state.PauseTiming();
        QelNamePool::Destroy();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(names.size()));
}

void StdInternAll(benchmark::State& state, const std::vector<std::string>& names)
{
    for (auto _ : state) {
        auto* set = new StdNameSet;
        for (const std::string& n : names) benchmark::DoNotOptimize(StdIntern(*set, n));
        state.PauseTiming();
        delete set;
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(names.size()));
}

void BM_NamePool_Distinct(benchmark::State& state) { InternAll(state, DistinctNames()); }
void BM_StdSet_Distinct(benchmark::State& state) { StdInternAll(state, DistinctNames()); }

// Every name is already in a pool of 1M.
void BM_NamePool_AllPresent(benchmark::State& state)
{
    const auto& names = DistinctNames();
    QelNamePool::Create();
    for (const std::string& n : names) QelNamePool::Intern(n.c_str());
    for (auto _ : state)
        for (const std::string& n : names) benchmark::DoNotOptimize(QelNamePool::Intern(n.c_str()));
    QelNamePool::Destroy();
    state.SetItemsProcessed(state.iterations() * int64_t(names.size()));
}

void BM_StdSet_AllPresent(benchmark::State& state)
{
    const auto& names = DistinctNames();
    StdNameSet set;
    for (const std::string& n : names) StdIntern(set, n);
    for (auto _ : state)
        for (const std::string& n : names) benchmark::DoNotOptimize(StdIntern(set, n));
    state.SetItemsProcessed(state.iterations() * int64_t(names.size()));
}

void BM_NamePool_Repeated(benchmark::State& state) { InternAll(state, RepeatedNames()); }
void BM_StdSet_Repeated(benchmark::State& state) { StdInternAll(state, RepeatedNames()); }

} // namespace

BENCHMARK(BM_NamePool_Distinct)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StdSet_Distinct)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NamePool_AllPresent)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StdSet_AllPresent)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NamePool_Repeated)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StdSet_Repeated)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
