// Shared pieces of the dense curve benchmarks: the key count and spacing of their curves, and the
// loop that times a filter on a working copy restored outside the timing before every run.
#pragma once

#include "sdk/core/QelTime.h"

#include <benchmark/benchmark.h>

#include <cstdint>

constexpr int kBenchCurveKeys = 10'000;
constexpr int64_t kBenchKeySpacing = QelTime::kTicksPerSecond / 30; // one key per frame at 30 fps

// Each run: `restore()` untimed, then `apply()` timed. Afterwards the counter holds `count()` (what
// the last run left) and `items` items are counted per run.
template <class Restore, class Apply, class Count>
void TimeOnRestoredCopies(benchmark::State& state, const char* counter, int64_t items, Restore restore, Apply apply,
                          Count count)
{
    for (auto _ : state) {
        state.PauseTiming();
        restore();
        state.ResumeTiming();
        benchmark::DoNotOptimize(apply());
    }
    state.counters[counter] = double(count());
    state.SetItemsProcessed(state.iterations() * items);
}
