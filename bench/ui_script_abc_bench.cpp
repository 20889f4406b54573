// Reading ABC blocks: a generated block of about 5 MB (the pools, classes, scripts and method
// bodies of a large movie) read into an AbcFile, beside a plain copy of the same bytes, the
// least any loader pays for the block; and every method body of that block traced, the work a
// movie pays at start before its code runs.
#include "ui/kernel/SysAllocMalloc.h"
#include "ui/kernel/System.h"
#include "ui/script/AbcFile.h"
#include "ui/script/AbcReader.h"
#include "ui/player/ASStringManager.h"
#include "ui/script/MethodTracer.h"
#include "ui/script/ScriptAbcFile.h"
#include "ui/script/ScriptCycleCollector.h"
#include "ui/script/ScriptVM.h"
#include "ui/script/TracedMethod.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

using namespace Vantorium;
using namespace Vantorium::Wqo;

namespace {

class Out {
public:
    void U8(uint32_t v) { Bytes.push_back(uint8_t(v)); }
    void U30(uint32_t v)
    {
        while (v >= 0x80) {
            U8((v & 0x7F) | 0x80);
            v >>= 7;
        }
        U8(v);
    }
    void Str(const std::string& s)
    {
        U30(uint32_t(s.size()));
        Bytes.insert(Bytes.end(), s.begin(), s.end());
    }
    std::vector<uint8_t> Bytes;
};

// classes classes, each with a constructor, four methods with bodies and four slots; one script
// defines them all.
std::vector<uint8_t> MakeBlock(uint32_t classes)
{
    constexpr uint32_t MethodsPerClass = 6; // instance and class initialisers, four methods
    const uint32_t names = classes * 9;     // the class, its four methods and four slots
    Out o;
    o.U8(16), o.U8(0), o.U8(46), o.U8(0);
    o.U30(1000);
    for (uint32_t i = 1; i < 1000; ++i) o.U30(i * 7919);
    o.U30(0);
    o.U30(100);
    for (uint32_t i = 1; i < 100; ++i) {
        const double d = i * 0.25;
        uint8_t b[8];
        std::memcpy(b, &d, 8);
        for (uint8_t x : b) o.U8(x);
    }
    // Strings: 1 the package, then one per name.
    o.U30(names + 2);
    o.Str("com.example.ui");
    for (uint32_t i = 0; i < names; ++i) o.Str("member_name_" + std::to_string(i));
    o.U30(3);
    o.U8(0x16), o.U30(1);
    o.U8(0x05), o.U30(0);
    o.U30(2);
    o.U30(2), o.U30(1), o.U30(2);
    // Multinames: one qualified name per string.
    o.U30(names + 1);
    for (uint32_t i = 0; i < names; ++i) o.U8(0x07), o.U30(1), o.U30(i + 2);
    const uint32_t methods = classes * MethodsPerClass + 1;
    o.U30(methods);
    for (uint32_t m = 0; m < methods; ++m) {
        o.U30(2), o.U30(0), o.U30(1), o.U30(1), o.U30(0), o.U8(0x08), o.U30(1), o.U30(3), o.U8(0x03);
    }
    o.U30(0);
    o.U30(classes);
    for (uint32_t c = 0; c < classes; ++c) {
        const uint32_t base = c * 9 + 1;
        o.U30(base), o.U30(0), o.U8(0x01), o.U30(0), o.U30(c * MethodsPerClass);
        o.U30(8);
        for (uint32_t k = 0; k < 4; ++k) o.U30(base + 1 + k), o.U8(1), o.U30(k + 1), o.U30(c * MethodsPerClass + 2 + k);
        for (uint32_t k = 0; k < 4; ++k) o.U30(base + 5 + k), o.U8(0), o.U30(k + 1), o.U30(0), o.U30(k + 1), o.U8(0x03);
    }
    for (uint32_t c = 0; c < classes; ++c) o.U30(c * MethodsPerClass + 1), o.U30(0);
    o.U30(1);
    o.U30(methods - 1);
    o.U30(classes);
    for (uint32_t c = 0; c < classes; ++c) o.U30(c * 9 + 1), o.U8(4), o.U30(c + 1), o.U30(c);
    o.U30(methods);
    for (uint32_t m = 0; m < methods; ++m) {
        o.U30(m), o.U30(8), o.U30(4), o.U30(1), o.U30(4);
        // getlocal0, pushscope, then pushes, adds and pops, returnvoid; a handler that drops
        // what it caught guards the code after the scope push.
        std::vector<uint8_t> code = {0xD0, 0x30};
        for (int k = 0; k < 40; ++k) code.insert(code.end(), {0x24, uint8_t(k), 0x24, 1, 0xA0, 0x29});
        code.push_back(0x47);
        const uint32_t handler = uint32_t(code.size());
        code.insert(code.end(), {0x29, 0x47});
        o.U30(uint32_t(code.size()));
        o.Bytes.insert(o.Bytes.end(), code.begin(), code.end());
        o.U30(1), o.U30(2), o.U30(handler), o.U30(handler), o.U30(0), o.U30(0);
        o.U30(0);
    }
    return o.Bytes;
}

struct Kernel {
    Kernel() { Vantorium::System::Init(Vantorium::SysAllocMalloc::GetSystemSingleton()); }
};

const std::vector<uint8_t>& Block()
{
    static Kernel kernel;
    static const std::vector<uint8_t> block = MakeBlock(2800);
    return block;
}

void ReadBlock(benchmark::State& state)
{
    const std::vector<uint8_t>& block = Block();
    for (auto _ : state) {
        Ptr<AbcFile> file = Ptr<AbcFile>::Adopt(new AbcFile);
        if (!AbcReader(block.data(), block.size()).ReadFile(*file)) {
            state.SkipWithError("the generated block was refused");
            break;
        }
        benchmark::DoNotOptimize(file->MethodBodies.GetSize());
    }
    state.SetBytesProcessed(state.iterations() * int64_t(block.size()));
    state.counters["block_MB"] = double(block.size()) / (1 << 20);
}

void CopyBlock(benchmark::State& state)
{
    const std::vector<uint8_t>& block = Block();
    std::vector<uint8_t> copy(block.size());
    for (auto _ : state) {
        std::memcpy(copy.data(), block.data(), block.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * int64_t(block.size()));
}

void TraceMethods(benchmark::State& state)
{
    const std::vector<uint8_t>& block = Block();
    ASStringManager strings;
    ScriptCycleCollector collector;
    {
        ScriptVM vm(nullptr, strings, collector);
        Ptr<AbcFile> data = Ptr<AbcFile>::Adopt(new AbcFile);
        if (!AbcReader(block.data(), block.size()).ReadFile(*data)) {
            state.SkipWithError("the generated block was refused");
            return;
        }
        void* memory = ScriptCollectable::AllocObject(&collector, sizeof(ScriptAbcFile));
        auto* file = new (memory) ScriptAbcFile(vm, data.Get(), vm.GetDefaultDomain());
        // The parameters name the block's own classes.
        file->RegisterClasses();
        vm.ClearExceptionPending();
        uint64_t codeBytes = 0;
        for (size_t i = 0; i < data->MethodBodies.GetSize(); ++i) codeBytes += data->MethodBodies[i]->CodeLength;
        TracedMethod out;
        for (auto _ : state) {
            for (size_t i = 0; i < data->MethodBodies.GetSize(); ++i) {
                if (!MethodTracer::Trace(*file, uint32_t(i), nullptr, out)) {
                    vm.ClearExceptionPending();
                    state.SkipWithError("a generated body was refused");
                    break;
                }
                benchmark::DoNotOptimize(out.Code.GetSize());
            }
        }
        state.SetBytesProcessed(state.iterations() * int64_t(codeBytes));
        state.counters["bodies"] = double(data->MethodBodies.GetSize());
        out.Code.Clear();
        out.Exceptions.Clear();
        file->Release();
    }
    collector.ForceCollect(nullptr, 1);
}

} // namespace

BENCHMARK(TraceMethods)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadBlock)->Unit(benchmark::kMillisecond);
BENCHMARK(CopyBlock)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
