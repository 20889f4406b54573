// Reading the arrays of a native mesh file: a 1000 x 1000 quad grid (1M polygons) with vertices,
// polygon vertex indices, normals by polygon vertex, UVs and UV indices, stored raw and stored
// compressed (zlib level 1, the writers' default). Each run opens the file from disk (page cache)
// and reads every array through the file object; next to it, in the same program, the floor:
// the same arrays copied (raw) or inflated (compressed) from memory into a destination, with
// libdeflate and with zlib. Bytes processed are the arrays' raw bytes.
// The files are made in a fresh mkdtemp folder before the runs and removed with it afterwards.
#include "tests/sdk/formats/native/QelNativeTestBytes.h"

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
#include <vector>

namespace {

using namespace QelNativeTest;

constexpr int kGrid = 1000;

struct Mesh {
    std::vector<double> vertices;
    std::vector<int32_t> polygons;
    std::vector<double> normals;
    std::vector<double> uvs;
    std::vector<int32_t> uvIndices;
};

Mesh MakeMesh()
{
    Mesh m;
    const int n = kGrid + 1;
    auto height = [](double x, double z) { return 0.3 * std::sin(x * 0.05) * std::cos(z * 0.07); };
    for (int j = 0; j < n; ++j) {
        for (int i = 0; i < n; ++i) {
            m.vertices.insert(m.vertices.end(), {double(i), height(i, j), double(j)});
            m.uvs.insert(m.uvs.end(), {double(i) / kGrid, double(j) / kGrid});
        }
    }
    for (int j = 0; j < kGrid; ++j) {
        for (int i = 0; i < kGrid; ++i) {
            const int32_t a = j * n + i;
            const int32_t corners[4] = {a, a + 1, a + n + 1, a + n};
            for (int k = 0; k < 4; ++k) {
                const int32_t v = corners[k];
                m.polygons.push_back(k == 3 ? -v - 1 : v);
                m.uvIndices.push_back(v);
                const double x = v % n;
                const double z = v / n;
                const double dx = 0.3 * 0.05 * std::cos(x * 0.05) * std::cos(z * 0.07);
                const double dz = -0.3 * 0.07 * std::sin(x * 0.05) * std::sin(z * 0.07);
                const double length = std::sqrt(dx * dx + 1 + dz * dz);
                m.normals.insert(m.normals.end(), {-dx / length, 1 / length, -dz / length});
            }
        }
    }
    return m;
}

template <typename T> size_t Bytes(const std::vector<T>& v) { return v.size() * sizeof(T); }

size_t RawBytes(const Mesh& m)
{
    return Bytes(m.vertices) + Bytes(m.polygons) + Bytes(m.normals) + Bytes(m.uvs) + Bytes(m.uvIndices);
}

// The file's layout: Objects { Geometry { Vertices, PolygonVertexIndex, LayerElementNormal { Normals },
// LayerElementUV { UV, UVIndex } } }.
QelNativeTest::Bytes MakeFile(const Mesh& m, bool compressed)
{
    const Encoder e;
    auto array = [&](char code, const auto& values) { return compressed ? e.CompressedArray(code, values, 1) : e.Array(code, values); };
    auto field = [](const char* name, Value v) {
        Record r(name);
        r.values.push_back(std::move(v));
        return r;
    };
    Record normals("LayerElementNormal");
    normals.values = {e.Int(0)};
    normals.children = {field("MappingInformationType", e.Text("ByPolygonVertex")), field("Normals", array('d', m.normals))};
    Record uv("LayerElementUV");
    uv.values = {e.Int(0)};
    uv.children = {field("UV", array('d', m.uvs)), field("UVIndex", array('i', m.uvIndices))};
    Record geometry("Geometry");
    geometry.values = {e.Long(1), e.Text("Geometry::Grid"), e.Text("Mesh")};
    geometry.children = {field("Vertices", array('d', m.vertices)), field("PolygonVertexIndex", array('i', m.polygons)),
                         normals, uv};
    Record objects("Objects");
    objects.children = {geometry};
    FileSpec spec;
    spec.sections = {{objects}};
    return Build(spec);
}

struct Files {
    std::string folder;
    std::string raw;
    std::string compressed;
    Mesh mesh;
    // The stored array payloads, in file order, for the floor.
    std::vector<QelNativeTest::Bytes> stored[2];
    size_t rawBytes = 0;

    Files()
    {
        if (!Platform::CreateTemporaryFolder(Platform::GetTemporaryFolder().c_str(), "nativebench", folder)) std::abort();
        mesh = MakeMesh();
        rawBytes = RawBytes(mesh);
        raw = folder + "/raw.qel";
        compressed = folder + "/compressed.qel";
        Put(raw, MakeFile(mesh, false));
        Put(compressed, MakeFile(mesh, true));
        const Encoder e;
        for (int c = 0; c < 2; ++c) {
            auto add = [&](const auto& values) {
                const QelNativeTest::Bytes elements = e.Elements(values);
                stored[c].push_back(c ? Encoder::Deflate(elements, 1) : elements);
            };
            add(mesh.vertices);
            add(mesh.polygons);
            add(mesh.normals);
            add(mesh.uvs);
            add(mesh.uvIndices);
        }
    }
    ~Files() { Platform::RemoveFolderTree(folder.c_str()); }

    static void Put(const std::string& path, const QelNativeTest::Bytes& bytes)
    {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) std::abort();
        std::fclose(f);
    }
    size_t Sizes(int index) const
    {
        const size_t sizes[] = {Bytes(mesh.vertices), Bytes(mesh.polygons), Bytes(mesh.normals), Bytes(mesh.uvs),
                                Bytes(mesh.uvIndices)};
        return sizes[index];
    }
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
    const std::string& path = state.range(0) ? files.compressed : files.raw;
    for (auto _ : state) benchmark::DoNotOptimize(ReadMesh(path));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(files.rawBytes));
    state.SetLabel(state.range(0) ? "compressed" : "raw");
}
BENCHMARK(BM_ReadMeshFile)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The floor: every array from memory into a destination, by memcpy (raw) or inflate (compressed).
void BM_CopyOrInflate(benchmark::State& state)
{
    Files& files = TheFiles();
    const bool compressed = state.range(0) != 0;
    const bool useZlib = state.range(1) != 0;
    std::vector<unsigned char> destination(files.Sizes(2));
    libdeflate_decompressor* d = libdeflate_alloc_decompressor();
    for (auto _ : state) {
        for (int i = 0; i < 5; ++i) {
            const QelNativeTest::Bytes& in = files.stored[compressed ? 1 : 0][size_t(i)];
            const size_t size = files.Sizes(i);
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
    const std::string& path = state.range(0) ? files.compressed : files.raw;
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
