// The IO settings' hot paths: 100,000 typed look-ups by "|" path on the full default option tree
// (readers and writers read every option this way), and building that tree, which every importer
// and exporter does once.
#include "sdk/io/QelIOSettings.h"
#include "sdk/object/QelManager.h"

#include <benchmark/benchmark.h>

#include <iterator>

namespace {

constexpr int kLookups = 100'000;

// Paths of the depths the readers use, from two levels to six.
constexpr const char* kBoolPaths[] = {
    "Import|IncludeGrp|Animation",
    "Import|AdvOptGrp|FileFormat|Qel|Template",
    "Export|IncludeGrp|Animation|CurveFilter|CurveFilterApplyCstKeyRed|AutoTangentsOnly",
    "Import|AdvOptGrp|FileFormat|Motion_Base|MotionActorPrefix",
    "Export|AdvOptGrp|Qel|Compress_Arrays",
};
constexpr const char* kIntPaths[] = {
    "Import|AdvOptGrp|Cache|CacheSize",
    "Export|AdvOptGrp|Qel|Compress_Level",
    "Import|AdvOptGrp|FileFormat|Qel|Model_Count",
    "Export|IncludeGrp|Animation|BakeComplexAnimation|BakeFrameEnd",
    "Import|PlugInGrp|PlugInUIWidth",
};

struct Fixture {
    QelManager* manager = QelManager::Create();
    QelIOSettings* settings = QelIOSettings::Create(manager, "IOSRoot");
    ~Fixture() { manager->Destroy(); }
};

void LookUpBoolAndIntOptions(benchmark::State& state)
{
    Fixture fixture;
    for (auto _ : state) {
        int sum = 0;
        for (int i = 0; i < kLookups / 2; ++i) {
            sum += fixture.settings->GetBoolProp(kBoolPaths[i % std::size(kBoolPaths)], false);
            sum += fixture.settings->GetIntProp(kIntPaths[i % std::size(kIntPaths)], 0);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kLookups);
}
BENCHMARK(LookUpBoolAndIntOptions)->Unit(benchmark::kMillisecond);

void LookUpMissingOptions(benchmark::State& state)
{
    Fixture fixture;
    for (auto _ : state) {
        int sum = 0;
        for (int i = 0; i < kLookups; ++i)
            sum += fixture.settings->GetIntProp("Import|AdvOptGrp|FileFormat|Qel|NoSuchOption", 1);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kLookups);
}
BENCHMARK(LookUpMissingOptions)->Unit(benchmark::kMillisecond);

// The whole tree: both default trees and every built-in format's options.
void BuildDefaultTree(benchmark::State& state)
{
    QelManager* manager = QelManager::Create();
    for (auto _ : state) {
        QelIOSettings* settings = QelIOSettings::Create(manager, "IOSRoot");
        benchmark::DoNotOptimize(settings);
        settings->Destroy();
    }
    manager->Destroy();
}
BENCHMARK(BuildDefaultTree)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
