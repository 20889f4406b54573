// A reader that reports one warning per missing reference: 20,000 distinct details on one entry,
// and the same again with every text given twice (each kept once).
#include "sdk/io/QelUserNotification.h"
#include "sdk/object/QelManager.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

void BM_NotificationManyDetails(benchmark::State& state)
{
    const int count = int(state.range(0));
    const int repeats = int(state.range(1));
    for (auto _ : state) {
        QelManager* manager = QelManager::Create();
        QelUserNotification* notification = QelUserNotification::GetOrCreate(manager, "", "");
        for (int r = 0; r < repeats; ++r)
            for (int i = 0; i < count; ++i) {
                const std::string text = "Missing reference #geometry-" + std::to_string(i);
                notification->AddDetail(kQelNotificationFile, QelString(text.c_str()));
            }
        benchmark::DoNotOptimize(notification->GetEntry(kQelNotificationFile)->GetDetailCount());
        manager->Destroy();
    }
    state.SetItemsProcessed(state.iterations() * count * repeats);
}
BENCHMARK(BM_NotificationManyDetails)->Args({20000, 1})->Args({20000, 2})->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
