// Writing and reading the arrays of a native mesh file: a 1000 x 1000 quad grid (1M polygons) with
// vertices, polygon vertex indices, normals by polygon vertex, UVs and UV indices, stored raw,
// compressed (zlib level 1, the writers' default) and as ASCII. Each read opens the file from disk
// (page cache) and reads every array through the file object; next to it, in the same program, the
// floor: the same arrays copied (raw) or inflated (compressed) from memory into a destination, with
// libdeflate and with zlib, and a whole-file read into new and into touched memory. Each write
// makes the file through the file object, closes it (it then replaces its target) and removes it;
// next to the compressed write, its floor: the arrays deflated from memory.
// Bytes processed are the arrays' raw bytes. The files are made in a fresh mkdtemp folder before
// the runs and removed with it afterwards.
#include "bench/BenchGridMesh.h"

#include "platform/PlatformFileSystem.h"
#include "sdk/formats/native/QelNativeFile.h"
#include "sdk/object/QelStatus.h"

#include <benchmark/benchmark.h>
#include <libdeflate.h>
#include <zlib.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

enum Kind { kRaw = 0, kCompressed = 1, kAscii = 2 };
const char* const kKindNames[] = {"raw", "compressed", "ascii"};

using namespace BenchGrid;

template <typename T> size_t Bytes(const std::vector<T>& v) { return v.size() * sizeof(T); }

size_t RawBytes(const Mesh& m)
{
    return Bytes(m.vertices) + Bytes(m.polygons) + Bytes(m.normals) + Bytes(m.uvs) + Bytes(m.uvIndices);
}

// The file's layout: Objects { Geometry { Vertices, PolygonVertexIndex, LayerElementNormal { Normals },
// LayerElementUV { UV, UVIndex } } }.
void WriteMesh(const std::string& path, const Mesh& m, int kind)
{
    QelStatus status;
    QelNativeFile file(&status);
    file.SetVersion7Mode(true);
    file.SetArrayCompression(kind == kCompressed);
    file.SetArrayCompressionLevel(1);
    if (!file.ProjectCreateWithHeader(path.c_str(), nullptr, kind != kAscii, false, nullptr)) std::abort();
    auto field = [&file](const char* name, auto write) {
        file.BeginWriteField(name);
        write();
        file.EndWriteField();
    };
    file.BeginWriteField("Objects");
    file.BeginWriteBlock();
    file.BeginWriteField("Geometry");
    file.WriteLongLong(1);
    file.WriteString("Geometry::Grid");
    file.WriteString("Mesh");
    file.BeginWriteBlock();
    field("Vertices", [&] { file.WriteArrayDouble(int(m.vertices.size() / 3), m.vertices.data(), 3); });
    field("PolygonVertexIndex", [&] { file.WriteArrayInt(int(m.polygons.size()), m.polygons.data()); });
    file.BeginWriteField("LayerElementNormal");
    file.WriteInt(0);
    file.BeginWriteBlock();
    file.WriteStringField("MappingInformationType", "ByPolygonVertex");
    field("Normals", [&] { file.WriteArrayDouble(int(m.normals.size() / 3), m.normals.data(), 3); });
    file.EndWriteBlock();
    file.EndWriteField();
    file.BeginWriteField("LayerElementUV");
    file.WriteInt(0);
    file.BeginWriteBlock();
    field("UV", [&] { file.WriteArrayDouble(int(m.uvs.size() / 2), m.uvs.data(), 2); });
    field("UVIndex", [&] { file.WriteArrayInt(int(m.uvIndices.size()), m.uvIndices.data()); });
    file.EndWriteBlock();
    file.EndWriteField();
    file.EndWriteBlock();
    file.EndWriteField();
    file.EndWriteBlock();
    file.EndWriteField();
    file.CloseProject();
    if (status.GetCode() != 0) std::abort();
}

std::vector<unsigned char> Deflate(const void* data, size_t size)
{
    uLongf length = compressBound(uLong(size));
    std::vector<unsigned char> out(length);
    if (compress2(out.data(), &length, static_cast<const Bytef*>(data), uLong(size), 1) != Z_OK) std::abort();
    out.resize(length);
    return out;
}

struct Files {
    std::string folder;
    std::string paths[3];
    Mesh mesh;
    // The arrays' raw and deflated bytes, for the floor.
    std::vector<unsigned char> stored[2][5];
    size_t sizes[5] = {};
    size_t rawBytes = 0;

    Files()
    {
        if (!Platform::CreateTemporaryFolder(Platform::GetTemporaryFolder().c_str(), "nativebench", folder)) std::abort();
        mesh = MakeMesh();
        rawBytes = RawBytes(mesh);
        for (int kind : {kRaw, kCompressed, kAscii}) {
            paths[kind] = folder + "/" + kKindNames[kind] + ".qel";
            WriteMesh(paths[kind], mesh, kind);
        }
        const std::pair<const void*, size_t> arrays[5] = {
            {mesh.vertices.data(), Bytes(mesh.vertices)}, {mesh.polygons.data(), Bytes(mesh.polygons)},
            {mesh.normals.data(), Bytes(mesh.normals)},   {mesh.uvs.data(), Bytes(mesh.uvs)},
            {mesh.uvIndices.data(), Bytes(mesh.uvIndices)}};
        for (int i = 0; i < 5; ++i) {
            const auto* bytes = static_cast<const unsigned char*>(arrays[i].first);
            sizes[i] = arrays[i].second;
            stored[0][i].assign(bytes, bytes + sizes[i]);
            stored[1][i] = Deflate(bytes, sizes[i]);
        }
    }
    ~Files() { Platform::RemoveFolderTree(folder.c_str()); }
};

Files& TheFiles()
{
    static Files files;
    return files;
}

// Opens the file and reads every array; returns a value that depends on all of them.
double ReadMesh(const std::string& path)
{
    QelStatus status;
    QelNativeFile file(&status);
    file.SetVersion7Mode(true);
    if (!file.ProjectOpen(path.c_str(), nullptr, false, true, nullptr)) std::abort();
    double sum = 0;
    int n = 0;
    auto take = [&sum, &n](const auto* values) {
        if (n == 0) std::abort();
        sum += double(values[0]) + double(values[n - 1]);
    };
    if (!file.BeginReadField("Objects") || !file.BeginReadBlock() || !file.BeginReadField("Geometry") ||
        !file.BeginReadBlock())
        std::abort();
    file.BeginReadField("Vertices");
    take(file.ReadArrayDouble(n));
    file.EndReadField();
    file.BeginReadField("PolygonVertexIndex");
    take(file.ReadArrayInt(n));
    file.EndReadField();
    file.BeginReadField("LayerElementNormal");
    file.BeginReadBlock();
    file.BeginReadField("Normals");
    take(file.ReadArrayDouble(n));
    file.EndReadField();
    file.EndReadBlock();
    file.EndReadField();
    file.BeginReadField("LayerElementUV");
    file.BeginReadBlock();
    file.BeginReadField("UV");
    take(file.ReadArrayDouble(n));
    file.EndReadField();
    file.BeginReadField("UVIndex");
    take(file.ReadArrayInt(n));
    return sum;
}

void BM_ReadMeshFile(benchmark::State& state)
{
    Files& files = TheFiles();
    const int kind = int(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(ReadMesh(files.paths[kind]));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(files.rawBytes));
    state.SetLabel(kKindNames[kind]);
}
BENCHMARK(BM_ReadMeshFile)->Arg(kRaw)->Arg(kCompressed)->Arg(kAscii)->Unit(benchmark::kMillisecond);

void BM_WriteMeshFile(benchmark::State& state)
{
    Files& files = TheFiles();
    const int kind = int(state.range(0));
    const std::string path = files.folder + "/written.qel";
    for (auto _ : state) {
        WriteMesh(path, files.mesh, kind);
        state.PauseTiming();
        Platform::RemoveFile(path.c_str());
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(files.rawBytes));
    state.SetLabel(kKindNames[kind]);
}
BENCHMARK(BM_WriteMeshFile)->Arg(kRaw)->Arg(kCompressed)->Arg(kAscii)->Unit(benchmark::kMillisecond);

// The floor of the compressed write: every array deflated from memory (zlib, level 1), as the
// writer's own deflate stream does it.
void BM_DeflateFromMemory(benchmark::State& state)
{
    Files& files = TheFiles();
    for (auto _ : state) {
        size_t stored = 0;
        for (int i = 0; i < 5; ++i) stored += Deflate(files.stored[0][i].data(), files.sizes[i]).size();
        benchmark::DoNotOptimize(stored);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(files.rawBytes));
    state.SetLabel("deflate level 1");
}
BENCHMARK(BM_DeflateFromMemory)->Unit(benchmark::kMillisecond);

// The floor: every array from memory into a destination, by memcpy (raw) or inflate (compressed).
void BM_CopyOrInflate(benchmark::State& state)
{
    Files& files = TheFiles();
    const bool compressed = state.range(0) != 0;
    const bool useZlib = state.range(1) != 0;
    std::vector<unsigned char> destination(files.sizes[2]);
    libdeflate_decompressor* d = libdeflate_alloc_decompressor();
    for (auto _ : state) {
        for (int i = 0; i < 5; ++i) {
            const std::vector<unsigned char>& in = files.stored[compressed ? 1 : 0][i];
            const size_t size = files.sizes[i];
            if (!compressed) {
                std::memcpy(destination.data(), in.data(), size);
            } else if (useZlib) {
                uLongf out = uLongf(size);
                uncompress(destination.data(), &out, in.data(), uLong(in.size()));
            } else {
                libdeflate_zlib_decompress(d, in.data(), in.size(), destination.data(), size, nullptr);
            }
            benchmark::DoNotOptimize(destination.data());
            benchmark::ClobberMemory();
        }
    }
    libdeflate_free_decompressor(d);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(files.rawBytes));
    state.SetLabel(!compressed ? "raw memcpy" : useZlib ? "compressed zlib" : "compressed libdeflate");
}
BENCHMARK(BM_CopyOrInflate)->Args({0, 0})->Args({1, 0})->Args({1, 1})->Unit(benchmark::kMillisecond);

// What any reader of the raw file pays: the whole file read into new memory, and into memory that
// was touched before.
void BM_ReadWholeFile(benchmark::State& state)
{
    Files& files = TheFiles();
    const std::string& path = files.paths[kRaw];
    const bool fresh = state.range(1) != 0;
    std::vector<unsigned char> reused;
    for (auto _ : state) {
        std::FILE* f = std::fopen(path.c_str(), "rb");
        std::fseek(f, 0, SEEK_END);
        const size_t size = size_t(std::ftell(f));
        std::fseek(f, 0, SEEK_SET);
        unsigned char* buffer = nullptr;
        if (fresh) {
            buffer = static_cast<unsigned char*>(std::malloc(size));
        } else {
            reused.resize(size);
            buffer = reused.data();
        }
        if (std::fread(buffer, 1, size, f) != size) std::abort();
        benchmark::DoNotOptimize(buffer[size - 1]);
        std::fclose(f);
        if (fresh) std::free(buffer);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(files.rawBytes));
    state.SetLabel(fresh ? "fread into new memory" : "fread into touched memory");
}
BENCHMARK(BM_ReadWholeFile)->Args({0, 1})->Args({0, 0})->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
