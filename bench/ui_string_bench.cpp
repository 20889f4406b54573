// The UI kernel's strings: construction and copies on the global heap, and UTF-8 decoding and
// counting throughput over mixed text, and case mapping.
#include "ui/kernel/String.h"
#include "ui/kernel/SysAllocMalloc.h"
#include "ui/kernel/System.h"
#include "ui/kernel/UTF8Util.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

// The kernel runs for the whole program; a string kept alive holds the heap's first page, so the
// loops below measure steady allocation rather than a page taken and returned each time.
struct KernelRunning {
    KernelRunning()
    {
        Vantorium::System::Init(Vantorium::SysAllocMalloc::GetSystemSingleton());
        Keep = new Vantorium::String("kept");
    }
    Vantorium::String* Keep;
};

void EnsureKernel() { static KernelRunning kernel; }

std::string MixedText(size_t bytes)
{
    const char* pieces[] = {"The quick brown fox ", "caf\xC3\xA9 ", "\xE2\x82\xAC" "42 ", "\xF0\x9F\x98\x80 ", "jumps over "};
    std::string text;
    for (size_t i = 0; text.size() < bytes; ++i) text += pieces[i % 5];
    text.resize(bytes);
    return text;
}

void StringConstruct(benchmark::State& state)
{
    EnsureKernel();
    const std::string text(size_t(state.range(0)), 'x');
    for (auto _ : state) {
        Vantorium::String s(text.c_str());
        benchmark::DoNotOptimize(s.ToCStr());
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void StringCopyShared(benchmark::State& state)
{
    EnsureKernel();
    const Vantorium::String source("a shared string of some length");
    for (auto _ : state) {
        Vantorium::String copy(source);
        benchmark::DoNotOptimize(copy.ToCStr());
    }
}

void StringAppend(benchmark::State& state)
{
    EnsureKernel();
    for (auto _ : state) {
        Vantorium::String s("name");
        for (int i = 0; i < 8; ++i) s.AppendString(".part");
        benchmark::DoNotOptimize(s.ToCStr());
    }
}

void Utf8DecodeString(benchmark::State& state)
{
    const std::string text = MixedText(size_t(state.range(0)));
    std::vector<char16_t> units(text.size() + 1);
    for (auto _ : state)
        benchmark::DoNotOptimize(Vantorium::UTF8Util::DecodeString(units.data(), text.data(), intptr_t(text.size())));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void Utf8DecodeNextChar(benchmark::State& state)
{
    const std::string text = MixedText(size_t(state.range(0)));
    for (auto _ : state) {
        const char* p = text.c_str();
        uint32_t sum = 0;
        while (uint32_t c = Vantorium::UTF8Util::DecodeNextChar(&p)) sum += c;
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void Utf8GetLength(benchmark::State& state)
{
    const std::string text = MixedText(size_t(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(Vantorium::UTF8Util::GetLength(text.data(), intptr_t(text.size())));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

// Case mapping of mixed text: the whole text is one result block however long it is.
void StringToUpper(benchmark::State& state)
{
    EnsureKernel();
    const Vantorium::String text(MixedText(size_t(state.range(0))).c_str());
    for (auto _ : state) benchmark::DoNotOptimize(text.ToUpper().ToCStr());
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

} // namespace

BENCHMARK(StringConstruct)->Arg(8)->Arg(64)->Arg(1024);
BENCHMARK(StringCopyShared);
BENCHMARK(StringAppend);
BENCHMARK(Utf8DecodeString)->Arg(65536);
BENCHMARK(Utf8DecodeNextChar)->Arg(65536);
BENCHMARK(Utf8GetLength)->Arg(65536);
BENCHMARK(StringToUpper)->Arg(4096)->Arg(1 << 20);

BENCHMARK_MAIN();
