// Script number texts: ScriptNumberToString against std::to_chars (shortest form) on the same
// doubles, and the script string-to-number rule against std::from_chars on the same texts.
#include "ui/script/ScriptNumberToString.h"
#include "ui/script/ScriptValue.h"

#include <benchmark/benchmark.h>

#include <charconv>
#include <string>
#include <vector>

using namespace Vantorium::Wqo;

namespace {

std::vector<double> Doubles()
{
    return {0.1, 123.456, 1e21, 1.5e-7, 3e9, 0.30000000000000004, 2.718281828459045, 42.0, -17.25, 6.02e23};
}

std::vector<std::string> Texts()
{
    std::vector<std::string> texts;
    char buffer[64];
    for (double d : Doubles()) {
        const auto r = std::to_chars(buffer, buffer + sizeof(buffer), d);
        texts.emplace_back(buffer, r.ptr);
    }
    return texts;
}

void NumberToText(benchmark::State& state)
{
    const std::vector<double> values = Doubles();
    char buffer[ScriptNumberTextSize];
    for (auto _ : state) {
        for (double d : values) benchmark::DoNotOptimize(ScriptNumberToString(buffer, sizeof(buffer), d));
    }
    state.SetItemsProcessed(state.iterations() * int64_t(values.size()));
}

void ToCharsShortest(benchmark::State& state)
{
    const std::vector<double> values = Doubles();
    char buffer[64];
    for (auto _ : state) {
        for (double d : values) benchmark::DoNotOptimize(std::to_chars(buffer, buffer + sizeof(buffer), d).ptr);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(values.size()));
}

void TextToNumber(benchmark::State& state)
{
    const std::vector<std::string> texts = Texts();
    for (auto _ : state) {
        for (const std::string& t : texts) benchmark::DoNotOptimize(ScriptValue::StringToNumber(t.data(), t.size()));
    }
    state.SetItemsProcessed(state.iterations() * int64_t(texts.size()));
}

void FromChars(benchmark::State& state)
{
    const std::vector<std::string> texts = Texts();
    double d = 0;
    for (auto _ : state) {
        for (const std::string& t : texts) {
            std::from_chars(t.data(), t.data() + t.size(), d);
            benchmark::DoNotOptimize(d);
        }
    }
    state.SetItemsProcessed(state.iterations() * int64_t(texts.size()));
}

} // namespace

BENCHMARK(NumberToText);
BENCHMARK(ToCharsShortest);
BENCHMARK(TextToNumber);
BENCHMARK(FromChars);
BENCHMARK_MAIN();
