// Time to text and text to time, in both protocols. Per-call times; x 1e6 for a million calls.
#include "sdk/core/QelString.h"
#include "sdk/core/QelTime.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr int kTimes = 1024;

// Times spread over two hours either side of zero, with sub-frame parts.
std::vector<QelTime> SampleTimes()
{
    std::vector<QelTime> times;
    uint64_t x = 88172645463325252ull;
    for (int i = 0; i < kTimes; ++i) {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        times.emplace_back(int64_t(x % (4 * 3600 * uint64_t(QelTime::kTicksPerSecond))) -
                           2 * 3600 * QelTime::kTicksPerSecond);
    }
    return times;
}

std::vector<std::vector<char>> SampleTexts(QelTimeMode mode, QelTimeProtocol protocol)
{
    std::vector<std::vector<char>> texts;
    for (const QelTime& t : SampleTimes()) {
        std::vector<char> text(32);
        uint16_t size = 32;
        t.GetTimeString(text.data(), size, 6, mode, protocol);
        texts.push_back(std::move(text));
    }
    return texts;
}

void BM_TimeToTextBuffer(benchmark::State& state)
{
    const QelTimeMode mode = QelTimeMode(state.range(0));
    const QelTimeProtocol protocol = QelTimeProtocol(state.range(1));
    const std::vector<QelTime> times = SampleTimes();
    char buffer[32];
    size_t i = 0;
    for (auto _ : state) {
        uint16_t size = sizeof buffer;
        benchmark::DoNotOptimize(times[i++ % kTimes].GetTimeString(buffer, size, 6, mode, protocol));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_TimeToTextBuffer)
    ->ArgNames({"mode", "protocol"})
    ->Args({6, 0})
    ->Args({8, 0})
    ->Args({6, 1})
    ->Args({8, 1});

void BM_TimeToTextString(benchmark::State& state)
{
    const QelTimeMode mode = QelTimeMode(state.range(0));
    const QelTimeProtocol protocol = QelTimeProtocol(state.range(1));
    const std::vector<QelTime> times = SampleTimes();
    size_t i = 0;
    for (auto _ : state) {
        QelString text = times[i++ % kTimes].GetTimeString(0, 4, mode, protocol);
        benchmark::DoNotOptimize(text.Buffer());
    }
}
BENCHMARK(BM_TimeToTextString)->ArgNames({"mode", "protocol"})->Args({6, 0})->Args({8, 0})->Args({6, 1});

void BM_TextToTime(benchmark::State& state)
{
    const QelTimeMode mode = QelTimeMode(state.range(0));
    const QelTimeProtocol protocol = QelTimeProtocol(state.range(1));
    const std::vector<std::vector<char>> texts = SampleTexts(mode, protocol);
    QelTime t;
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(t.SetTimeString(texts[i++ % kTimes].data(), mode, protocol));
        benchmark::DoNotOptimize(t);
    }
}
BENCHMARK(BM_TextToTime)
    ->ArgNames({"mode", "protocol"})
    ->Args({6, 0})
    ->Args({8, 0})
    ->Args({6, 1})
    ->Args({8, 1});

// The decomposition under every time-code text.
void BM_GetTime(benchmark::State& state)
{
    const QelTimeMode mode = QelTimeMode(state.range(0));
    const std::vector<QelTime> times = SampleTimes();
    size_t i = 0;
    int h, m, s, f, d, r;
    for (auto _ : state) {
        benchmark::DoNotOptimize(times[i++ % kTimes].GetTime(h, m, s, f, d, r, mode));
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_GetTime)->ArgName("mode")->Arg(6)->Arg(8)->Arg(13);

} // namespace

BENCHMARK_MAIN();
