// An OBJ file of 1.5M triangles (an 875 x 874 quad grid split in two: positions, UVs and normals
// for every vertex, "f p/t/n" corners; about 159 MB): the whole read into a scene (plain, and with
// a material and texture), the text scan alone (statements split and every number of the file
// converted), and the write of the scene read from it; in bytes of the file per second. A second
// file uses 10,000 materials of one library, one face each. Reads also report the peak of the
// SDK's heap during the read, in MB and as a multiple of the file's size (counted through the
// SDK's allocation handlers, so the figure is the SDK's own memory). The files are made once in a
// fresh mkdtemp folder and removed with it afterwards.
#include "BenchHeapCount.h"
#include "platform/PlatformFileSystem.h"
#include "sdk/core/QelFile.h"
#include "sdk/core/QelMemory.h"
#include "sdk/formats/obj/QelObjReader.h"
#include "sdk/formats/obj/QelObjWriter.h"
#include "sdk/formats/obj/QelObjText.h"
#include "sdk/formats/obj/QelObjTextScanner.h"
#include "sdk/io/QelIOSettings.h"
#include "sdk/object/QelManager.h"
#include "sdk/object/QelStatus.h"
#include "sdk/scene/QelScene.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr int kColumns = 875;
constexpr int kRows = 874; // 875 x 874 quads, two triangles each: 1,529,500 triangles
constexpr int kMaterials = 10000;

struct ObjFile {
    std::string folder;
    std::string path;
    std::string texturedPath;
    int64_t bytes = 0;
    int64_t texturedBytes = 0;

    ObjFile()
    {
        if (!Platform::CreateTemporaryFolder(Platform::GetTemporaryFolder().c_str(), "objbench", folder)) std::abort();
        path = folder + "/grid.obj";
        texturedPath = folder + "/textured.obj";
        bytes = Make(path, "");
        texturedBytes = Make(texturedPath, "mtllib grid.mtl\nusemtl painted\n");
        std::FILE* library = std::fopen((folder + "/grid.mtl").c_str(), "wb");
        if (!library) std::abort();
        std::fprintf(library, "newmtl painted\nKd 1 1 1\nmap_Kd paint.png\n");
        std::fclose(library);
    }
    ~ObjFile() { Platform::RemoveFolderTree(folder.c_str()); }

    static int64_t Make(const std::string& path, const char* header)
    {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        if (!f) std::abort();
        const int n = kColumns + 1;
        std::fprintf(f, "# grid\n%sg grid\n", header);
        for (int j = 0; j <= kRows; ++j)
            for (int i = 0; i <= kColumns; ++i)
                std::fprintf(f, "v %.6f %.6f %.6f\n", i * 0.01, 0.3 * std::sin(i * 0.05) * std::cos(j * 0.07), j * 0.01);
        for (int j = 0; j <= kRows; ++j)
            for (int i = 0; i <= kColumns; ++i)
                std::fprintf(f, "vt %.6f %.6f\n", double(i) / kColumns, double(j) / kRows);
        for (int j = 0; j <= kRows; ++j)
            for (int i = 0; i <= kColumns; ++i) {
                const double nx = -0.015 * std::cos(i * 0.05) * std::cos(j * 0.07);
                const double nz = 0.021 * std::sin(i * 0.05) * std::sin(j * 0.07);
                const double length = std::sqrt(nx * nx + 1 + nz * nz);
                std::fprintf(f, "vn %.6f %.6f %.6f\n", nx / length, 1 / length, nz / length);
            }
        for (int j = 0; j < kRows; ++j)
            for (int i = 0; i < kColumns; ++i) {
                const int a = j * n + i + 1;
                const int b = a + 1;
                const int c = a + n + 1;
                const int d = a + n;
                std::fprintf(f, "f %d/%d/%d %d/%d/%d %d/%d/%d\n", a, a, a, b, b, b, c, c, c);
                std::fprintf(f, "f %d/%d/%d %d/%d/%d %d/%d/%d\n", a, a, a, c, c, c, d, d, d);
            }
        const int64_t size = std::ftell(f);
        std::fclose(f);
        return size;
    }
};

// 10,000 materials in one library and a triangle using each, in the library's order; in a folder
// of its own, so that its case writes nothing larger. Beside it, 20,000 groups of a triangle each,
// each group under one of the materials (every material twice).
constexpr int kGroups = 20000;

struct MaterialsFile {
    std::string folder;
    std::string materialsPath;
    std::string groupsPath;
    int64_t materialsBytes = 0;
    int64_t groupsBytes = 0;

    MaterialsFile()
    {
        if (!Platform::CreateTemporaryFolder(Platform::GetTemporaryFolder().c_str(), "objbench", folder)) std::abort();
        materialsPath = folder + "/materials.obj";
        std::FILE* library = std::fopen((folder + "/many.mtl").c_str(), "wb");
        std::FILE* f = std::fopen(materialsPath.c_str(), "wb");
        if (!library || !f) std::abort();
        std::fprintf(f, "mtllib many.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\n");
        for (int m = 0; m < kMaterials; ++m) {
            std::fprintf(library, "newmtl material%d\nKa 0.1 0.1 0.1\nKd %.4f 0.5 0.5\nKs 0.2 0.2 0.2\nNs 20\nillum 2\n\n", m,
                         double(m) / kMaterials);
            std::fprintf(f, "usemtl material%d\nf 1 2 3\n", m);
        }
        materialsBytes = std::ftell(f) + std::ftell(library);
        std::fclose(library);
        std::fclose(f);
        groupsPath = folder + "/groups.obj";
        f = std::fopen(groupsPath.c_str(), "wb");
        if (!f) std::abort();
        std::fprintf(f, "mtllib many.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\n");
        for (int g = 0; g < kGroups; ++g) std::fprintf(f, "g group%d\nusemtl material%d\nf 1 2 3\n", g, g % kMaterials);
        groupsBytes = std::ftell(f);
        std::fclose(f);
    }
    ~MaterialsFile() { Platform::RemoveFolderTree(folder.c_str()); }
};

ObjFile& TheFile()
{
    HeapCount::Install();
    static ObjFile file;
    return file;
}

MaterialsFile& TheMaterialsFile()
{
    HeapCount::Install();
    static MaterialsFile file;
    return file;
}

// The process's resident peak (VmHWM) in bytes, which ResetResidentPeak brings down to what is
// resident now; -1 where the system does not tell.
int64_t ResidentPeak()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::atoll(line.c_str() + 6) * 1024;
    return -1;
}
int64_t Resident()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::atoll(line.c_str() + 6) * 1024;
    return -1;
}
void ResetResidentPeak()
{
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
}

// One read of the path into a fresh scene (its destruction not timed); the SDK heap's peak during it above what was live
// before is added to peakBytes.
void ReadOnce(benchmark::State& state, const std::string& path, int64_t& peakBytes, int64_t& residentBytes)
{
    ResetResidentPeak();
    const int64_t resident = Resident();
    const int64_t before = HeapCount::StartPeak();
    QelManager* manager = QelManager::Create();
    QelScene* scene = QelScene::Create(manager, "File");
    QelStatus status;
    {
        QelObjReader reader(manager, 0, &status);
        if (!reader.OpenFile(path.c_str()) || !reader.Read(scene)) std::abort();
    }
    peakBytes = std::max(peakBytes, HeapCount::peak - before);
    if (resident >= 0) residentBytes = std::max(residentBytes, ResidentPeak() - resident);
    state.PauseTiming();
    manager->Destroy();
    state.ResumeTiming();
}

void ReportPeak(benchmark::State& state, int64_t peakBytes, int64_t residentBytes, int64_t fileBytes)
{
    state.counters["rss_peak_MB"] = double(residentBytes) / (1 << 20);
    state.counters["rss_peak_per_file_byte"] = double(residentBytes) / double(fileBytes);
    ReportHeapPeak(state, peakBytes, fileBytes);
}

// Reads one file in every turn: its bytes per second and the heap peak.
void ReadEveryTurn(benchmark::State& state, const std::string& path, int64_t bytes)
{
    int64_t peak = 0;
    int64_t resident = 0;
    for (auto _ : state) ReadOnce(state, path, peak, resident);
    state.SetBytesProcessed(state.iterations() * bytes);
    ReportPeak(state, peak, resident, bytes);
}

// The whole read into a scene; with its material and texture (arg 1) the textures also move onto the
// material through the layer elements.
void BM_ObjReadScene(benchmark::State& state)
{
    ObjFile& file = TheFile();
    const bool textured = state.range(0) != 0;
    ReadEveryTurn(state, textured ? file.texturedPath : file.path, textured ? file.texturedBytes : file.bytes);
    state.SetLabel(textured ? "material and texture" : "no material");
}
BENCHMARK(BM_ObjReadScene)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// 10,000 materials named one after the other from one library: the library is read once, each
// name then found in its table (bytes of the OBJ file and the library per second).
void BM_ObjReadManyMaterials(benchmark::State& state)
{
    MaterialsFile& file = TheMaterialsFile();
    ReadEveryTurn(state, file.materialsPath, file.materialsBytes);
}
BENCHMARK(BM_ObjReadManyMaterials)->Unit(benchmark::kMillisecond)->UseRealTime();

// 20,000 groups, each its own node and mesh, under 10,000 materials: what a group costs must not
// grow with the groups and materials before it (bytes of the OBJ file per second).
void BM_ObjReadManyGroups(benchmark::State& state)
{
    MaterialsFile& file = TheMaterialsFile();
    ReadEveryTurn(state, file.groupsPath, file.groupsBytes);
}
BENCHMARK(BM_ObjReadManyGroups)->Unit(benchmark::kMillisecond)->UseRealTime();

// The text alone: every statement split off and every number on it converted.
void BM_ObjScanText(benchmark::State& state)
{
    ObjFile& file = TheFile();
    for (auto _ : state) {
        QelFile input;
        if (!input.Open(file.path.c_str(), 1, false)) std::abort();
        QelObjTextScanner scanner(input, true);
        double sum = 0;
        while (scanner.Next()) {
            std::string_view rest = scanner.Rest();
            for (std::string_view word = QelObjText::NextWord(rest); !word.empty(); word = QelObjText::NextWord(rest)) {
                int64_t index = 0;
                double value = 0;
                if (scanner.Keyword()[0] == 'f') {
                    // Corners: the three indices of "p/t/n".
                    while (QelObjText::ParseInt64(word, index)) {
                        sum += double(index);
                        if (word.empty()) break;
                        word.remove_prefix(1);
                    }
                } else if (QelObjText::ParseDouble(word, value)) {
                    sum += value;
                }
            }
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(state.iterations() * file.bytes);
    state.counters["file_MB"] = double(file.bytes) / (1 << 20);
}
BENCHMARK(BM_ObjScanText)->Unit(benchmark::kMillisecond)->UseRealTime();

// Writing the same grid back: each run reads the file into a fresh scene (not timed), then writes it
// (timed: triangulation check, material pass and the text), in bytes written per second.
void BM_ObjWriteScene(benchmark::State& state)
{
    ObjFile& file = TheFile();
    const std::string output = file.folder + "/written.obj";
    int64_t written = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QelManager* manager = QelManager::Create();
        QelScene* scene = QelScene::Create(manager, "File");
        QelStatus status;
        {
            QelObjReader reader(manager, 0, &status);
            if (!reader.OpenFile(file.path.c_str()) || !reader.Read(scene)) std::abort();
        }
        state.ResumeTiming();
        {
            QelObjWriter writer(manager, 0, &status);
            if (!writer.CreateOutputFile(output.c_str()) || !writer.Write(scene) || !writer.CloseOutputFile()) std::abort();
        }
        state.PauseTiming();
        std::FILE* f = std::fopen(output.c_str(), "rb");
        std::fseek(f, 0, SEEK_END);
        written = std::ftell(f);
        std::fclose(f);
        manager->Destroy();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * written);
}
BENCHMARK(BM_ObjWriteScene)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
