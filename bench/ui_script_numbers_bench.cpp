// Script number texts: ScriptNumberToString against std::to_chars (shortest form) on the same
// doubles, the script string-to-number rule against std::from_chars on the same texts, and the
// escape of long texts.
#include "ui/kernel/StringBuffer.h"
#include "ui/kernel/SysAllocMalloc.h"
#include "ui/kernel/System.h"
#include "ui/player/NumberUtil.h"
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

// escape() of a text of accented letters (three output bytes for two of input), into a fresh buffer.
void EscapeLongText(benchmark::State& state)
{
    static const bool kernel = (Vantorium::System::Init(Vantorium::SysAllocMalloc::GetSystemSingleton()), true);
    benchmark::DoNotOptimize(kernel);
    std::string text;
    while (text.size() < size_t(state.range(0))) text += "\xC3\xA9";
    for (auto _ : state) {
        Vantorium::StringBuffer out;
        Vantorium::Wqo::NumberUtil::EscapeText(text.data(), text.size(), out, Vantorium::Wqo::NumberUtil::EscapeSet::Escape, false);
        benchmark::DoNotOptimize(out.GetData());
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

} // namespace

BENCHMARK(NumberToText);
BENCHMARK(ToCharsShortest);
BENCHMARK(TextToNumber);
BENCHMARK(FromChars);
BENCHMARK(EscapeLongText)->Arg(4096)->Arg(16 << 20);
BENCHMARK_MAIN();
