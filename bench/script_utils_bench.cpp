// The script utilities at script speed: ByteArray's readInt, readDouble and readUTFBytes over
// 1 MB and writeInt and writeDouble filling 1 MB, each called through the VM's native call path
// as a script calls it, beside the same values moved with memcpy from the same buffer (the floor
// any reader pays); compress and uncompress of 1 MB beside zlib's compress2 and uncompress on the
// same bytes; and 100,000 Dictionary look-ups with object and Number keys beside std::unordered_map
// keyed by pointer and by double.
#include "ui/kernel/SysAllocMalloc.h"
#include "ui/kernel/System.h"
#include "ui/player/ASStringManager.h"
#include "ui/script/Multiname.h"
#include "ui/script/ScriptClass.h"
#include "ui/script/ScriptCycleCollector.h"
#include "ui/script/ScriptVM.h"
#include "ui/script/classes/flash/utils/ByteArray.h"
#include "ui/script/classes/flash/utils/Dictionary.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <vector>

using namespace Vantorium;
using namespace Vantorium::Wqo;

namespace {

constexpr size_t Megabyte = 1 << 20;

// A VM with one ByteArray (or Dictionary) and the member functions a benchmark calls.
class World {
public:
    World()
    {
        Vantorium::System::Init(SysAllocMalloc::GetSystemSingleton());
        Strings = std::make_unique<ASStringManager>();
        Collector = std::make_unique<ScriptCycleCollector>();
        VM = std::make_unique<ScriptVM>(nullptr, *Strings, *Collector);
    }
    ~World()
    {
        Kept.clear();
        VM.reset();
        Collector.reset();
        Strings.reset();
        Vantorium::System::Destroy();
    }
    ScriptObject* New(const char* name)
    {
        ScriptClass* c = VM->GetClassByName(name, std::strlen(name), VM->GetDefaultDomain());
        ScriptValue made;
        c->Construct(made, 0, nullptr, true);
        Kept.push_back(made);
        return static_cast<ScriptObject*>(made.GetObject());
    }
    ScriptValue Member(ScriptObject* object, const char* name)
    {
        ASString text(*Strings);
        text = name;
        ScriptValue function;
        object->GetProperty(Multiname(VM->GetPublicNamespace(), ScriptValue(text)), function);
        Kept.push_back(function);
        return function;
    }
    instance::ByteArray* Bytes(const std::vector<uint8_t>& content)
    {
        auto* a = static_cast<instance::ByteArray*>(New("flash.utils.ByteArray"));
        a->WriteBytesAtPosition(content.data(), content.size());
        a->SetPosition(0);
        return a;
    }

    std::unique_ptr<ASStringManager> Strings;
    std::unique_ptr<ScriptCycleCollector> Collector;
    std::unique_ptr<ScriptVM> VM;
    std::vector<ScriptValue> Kept;
};

std::vector<uint8_t> Content()
{
    std::vector<uint8_t> bytes(Megabyte);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = uint8_t('a' + (i * 7 + i / 4096) % 26);
    return bytes;
}

// n calls of a ByteArray member with the given argument (none when undefined).
template <size_t Size> void ReadLoop(benchmark::State& state, const char* member, const ScriptValue* arg)
{
    World world;
    instance::ByteArray* a = world.Bytes(Content());
    ScriptValue function = world.Member(a, member);
    const ScriptValue self(a);
    for (auto _ : state) {
        a->SetPosition(0);
        ScriptValue result;
        for (size_t i = 0; i < Megabyte / Size; ++i) world.VM->Execute(function, self, result, arg ? 1 : 0, arg);
        benchmark::DoNotOptimize(result);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Megabyte));
}

void ReadInt(benchmark::State& state) { ReadLoop<4>(state, "readInt", nullptr); }
void ReadDouble(benchmark::State& state) { ReadLoop<8>(state, "readDouble", nullptr); }
void ReadUTFBytes(benchmark::State& state)
{
    ScriptValue n;
    n.SetUInt32(64);
    ReadLoop<64>(state, "readUTFBytes", &n);
}

// The floor: the same values taken with memcpy (and the byte swap of big-endian data).
template <class T> void MemcpyRead(benchmark::State& state)
{
    const std::vector<uint8_t> bytes = Content();
    for (auto _ : state) {
        // Summed in the unsigned or floating form, so no signed overflow.
        std::conditional_t<sizeof(T) == 4, uint32_t, double> sum{};
        for (size_t i = 0; i + sizeof(T) <= bytes.size(); i += sizeof(T)) {
            std::conditional_t<sizeof(T) == 4, uint32_t, uint64_t> raw;
            std::memcpy(&raw, bytes.data() + i, sizeof(T));
            raw = sizeof(T) == 4 ? __builtin_bswap32(uint32_t(raw)) : __builtin_bswap64(raw);
            T value;
            std::memcpy(&value, &raw, sizeof(T));
            sum += decltype(sum)(value);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Megabyte));
}
void MemcpyReadInt(benchmark::State& state) { MemcpyRead<int32_t>(state); }
void MemcpyReadDouble(benchmark::State& state) { MemcpyRead<double>(state); }
void MemcpyReadText(benchmark::State& state)
{
    const std::vector<uint8_t> bytes = Content();
    char chunk[64];
    for (auto _ : state) {
        for (size_t i = 0; i < bytes.size(); i += sizeof chunk) {
            std::memcpy(chunk, bytes.data() + i, sizeof chunk);
            benchmark::DoNotOptimize(chunk);
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Megabyte));
}

template <size_t Size> void WriteLoop(benchmark::State& state, const char* member, const ScriptValue& value)
{
    World world;
    auto* a = static_cast<instance::ByteArray*>(world.New("flash.utils.ByteArray"));
    ScriptValue function = world.Member(a, member);
    const ScriptValue self(a);
    for (auto _ : state) {
        a->Clear();
        ScriptValue result;
        for (size_t i = 0; i < Megabyte / Size; ++i) world.VM->Execute(function, self, result, 1, &value);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Megabyte));
}
void WriteInt(benchmark::State& state)
{
    ScriptValue v;
    v.SetInt32(123456789);
    WriteLoop<4>(state, "writeInt", v);
}
void WriteDouble(benchmark::State& state)
{
    ScriptValue v;
    v.SetNumber(3.25);
    WriteLoop<8>(state, "writeDouble", v);
}
template <class T> void MemcpyWrite(benchmark::State& state)
{
    std::vector<uint8_t> bytes;
    const T value = T(3.25);
    for (auto _ : state) {
        bytes.clear();
        for (size_t i = 0; i < Megabyte / sizeof(T); ++i) {
            uint8_t raw[sizeof(T)];
            std::memcpy(raw, &value, sizeof(T));
            bytes.insert(bytes.end(), raw, raw + sizeof(T));
        }
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Megabyte));
}
void MemcpyWriteInt(benchmark::State& state) { MemcpyWrite<int32_t>(state); }
void MemcpyWriteDouble(benchmark::State& state) { MemcpyWrite<double>(state); }

void CompressUncompress(benchmark::State& state)
{
    World world;
    const std::vector<uint8_t> content = Content();
    instance::ByteArray* a = world.Bytes(content);
    for (auto _ : state) {
        a->Compress();
        a->Uncompress();
    }
    if (a->GetLength() != content.size()) state.SkipWithError("round trip lost bytes");
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Megabyte));
}
void ZlibCompressUncompress(benchmark::State& state)
{
    const std::vector<uint8_t> content = Content();
    std::vector<uint8_t> packed(compressBound(uLong(content.size()))), back(content.size());
    for (auto _ : state) {
        uLongf packedSize = uLongf(packed.size()), backSize = uLongf(back.size());
        compress2(packed.data(), &packedSize, content.data(), uLong(content.size()), 9);
        uncompress(back.data(), &backSize, packed.data(), packedSize);
        benchmark::DoNotOptimize(back.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Megabyte));
}

constexpr int LookupCount = 100000;
constexpr int KeyCount = 1000;

void DictionaryObjectKeys(benchmark::State& state)
{
    World world;
    auto* d = static_cast<instance::Dictionary*>(world.New("flash.utils.Dictionary"));
    std::vector<Multiname> names;
    for (int i = 0; i < KeyCount; ++i) {
        ScriptValue key(world.New("flash.utils.ByteArray")), value;
        value.SetInt32(i);
        names.emplace_back(world.VM->GetPublicNamespace(), key);
        d->SetProperty(names.back(), value);
    }
    for (auto _ : state) {
        ScriptValue out;
        for (int i = 0; i < LookupCount; ++i) d->GetProperty(names[size_t(i % KeyCount)], out);
        benchmark::DoNotOptimize(out);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * LookupCount);
}
void DictionaryNumberKeys(benchmark::State& state)
{
    World world;
    auto* d = static_cast<instance::Dictionary*>(world.New("flash.utils.Dictionary"));
    std::vector<Multiname> names;
    for (int i = 0; i < KeyCount; ++i) {
        ScriptValue key, value;
        key.SetNumber(i * 1.5);
        value.SetInt32(i);
        names.emplace_back(world.VM->GetPublicNamespace(), key);
        d->SetProperty(names.back(), value);
    }
    for (auto _ : state) {
        ScriptValue out;
        for (int i = 0; i < LookupCount; ++i) d->GetProperty(names[size_t(i % KeyCount)], out);
        benchmark::DoNotOptimize(out);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * LookupCount);
}
void MapPointerKeys(benchmark::State& state)
{
    std::vector<std::unique_ptr<int>> keys;
    std::unordered_map<const int*, int> map;
    for (int i = 0; i < KeyCount; ++i) {
        keys.push_back(std::make_unique<int>(i));
        map[keys.back().get()] = i;
    }
    for (auto _ : state) {
        int sum = 0;
        for (int i = 0; i < LookupCount; ++i) sum += map.find(keys[size_t(i % KeyCount)].get())->second;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * LookupCount);
}
void MapDoubleKeys(benchmark::State& state)
{
    std::unordered_map<double, int> map;
    for (int i = 0; i < KeyCount; ++i) map[i * 1.5] = i;
    for (auto _ : state) {
        int sum = 0;
        for (int i = 0; i < LookupCount; ++i) sum += map.find((i % KeyCount) * 1.5)->second;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * LookupCount);
}

} // namespace

BENCHMARK(ReadInt);
BENCHMARK(MemcpyReadInt);
BENCHMARK(ReadDouble);
BENCHMARK(MemcpyReadDouble);
BENCHMARK(ReadUTFBytes);
BENCHMARK(MemcpyReadText);
BENCHMARK(WriteInt);
BENCHMARK(MemcpyWriteInt);
BENCHMARK(WriteDouble);
BENCHMARK(MemcpyWriteDouble);
BENCHMARK(CompressUncompress);
BENCHMARK(ZlibCompressUncompress);
BENCHMARK(DictionaryObjectKeys);
BENCHMARK(MapPointerKeys);
BENCHMARK(DictionaryNumberKeys);
BENCHMARK(MapDoubleKeys);

BENCHMARK_MAIN();
