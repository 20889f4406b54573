// A DXF drawing of 100,000 3DFACE triangles on 10 layers (a 250 x 200 quad grid on a gentle wave,
// two triangles per quad, the rows in bands of 20 per layer): the whole read into a scene by layer
// with the corner weld on, in bytes of the drawing per second, next to the version-7 import of the
// same meshes (the scene read from the drawing, written once as a binary native file), in bytes of
// that file per second; both also count faces per second. Then the weld alone on the corners of
// the first 10,000 faces: the spatial hash next to the linear search over every earlier point,
// corners per second. The read also reports the SDK heap's peak above what was live before it.
// The files are made in a fresh mkdtemp folder and removed with it afterwards.
#include "BenchHeapCount.h"
#include "platform/PlatformFileSystem.h"
#include "sdk/core/QelVector4.h"
#include "sdk/formats/dxf/QelDxfReader.h"
#include "sdk/formats/dxf/QelDxfWeldIndex.h"
#include "sdk/io/QelExporter.h"
#include "sdk/io/QelImporter.h"
#include "sdk/object/QelManager.h"
#include "sdk/object/QelStatus.h"
#include "sdk/scene/QelScene.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int kColumns = 250;
constexpr int kRows = 200; // 50,000 quads: 100,000 triangles
constexpr int kRowsPerLayer = kRows / 10;
constexpr int kFaces = kColumns * kRows * 2;
constexpr int kWeldFaces = 10000;

struct Corner {
    double x, y, z;
};

Corner At(int i, int j) { return {i * 0.1, j * 0.1, 0.5 * std::sin(i * 0.05) * std::cos(j * 0.07)}; }

int64_t SizeOf(const std::string& path)
{
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) std::abort();
    std::fseek(f, 0, SEEK_END);
    const int64_t size = std::ftell(f);
    std::fclose(f);
    return size;
}

bool ReadDrawing(QelManager* manager, QelScene* scene, const std::string& path)
{
    QelStatus status;
    QelDxfReader reader(manager, 0, &status);
    return reader.OpenFile(path.c_str()) && reader.Read(scene);
}

struct Drawing {
    std::string folder;
    std::string path;
    std::string nativePath;
    int64_t bytes = 0;
    int64_t nativeBytes = 0;
    std::vector<QelVector4> weldCorners; // scene axes, in the order the reader meets them

    Drawing()
    {
        if (!Platform::CreateTemporaryFolder(Platform::GetTemporaryFolder().c_str(), "dxfbench", folder)) std::abort();
        path = folder + "/grid.dxf";
        nativePath = folder + "/grid.qel";
        Make();
        bytes = SizeOf(path);

        QelManager* manager = QelManager::Create();
        QelScene* scene = QelScene::Create(manager, "File");
        if (!ReadDrawing(manager, scene, path)) std::abort();
        QelExporter* exporter = QelExporter::Create(manager, "");
        if (!exporter->Initialize(nativePath.c_str()) || !exporter->Export(scene)) std::abort();
        exporter->Destroy();
        manager->Destroy();
        nativeBytes = SizeOf(nativePath);
    }
    ~Drawing() { Platform::RemoveFolderTree(folder.c_str()); }

    void Face(std::FILE* f, int layer, const Corner& a, const Corner& b, const Corner& c)
    {
        std::fprintf(f, "  0\n3DFACE\n  8\nLayer%d\n", layer);
        const Corner corners[4] = {a, b, c, c};
        for (int k = 0; k < 4; ++k)
            std::fprintf(f, " 1%d\n%.6f\n 2%d\n%.6f\n 3%d\n%.6f\n", k, corners[k].x, k, corners[k].y, k, corners[k].z);
        if (int(weldCorners.size()) < kWeldFaces * 3)
            for (int k = 2; k >= 0; --k) weldCorners.push_back(QelVector4(corners[k].x, corners[k].z, -corners[k].y, 1));
    }

    void Make()
    {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        if (!f) std::abort();
        std::fprintf(f, "  0\nSECTION\n  2\nTABLES\n  0\nTABLE\n  2\nLAYER\n");
        for (int layer = 0; layer < 10; ++layer) std::fprintf(f, "  0\nLAYER\n  2\nLayer%d\n 62\n%d\n", layer, layer + 1);
        std::fprintf(f, "  0\nENDTAB\n  0\nENDSEC\n  0\nSECTION\n  2\nENTITIES\n");
        for (int j = 0; j < kRows; ++j)
            for (int i = 0; i < kColumns; ++i) {
                const int layer = j / kRowsPerLayer;
                Face(f, layer, At(i, j), At(i + 1, j), At(i + 1, j + 1));
                Face(f, layer, At(i, j), At(i + 1, j + 1), At(i, j + 1));
            }
        std::fprintf(f, "  0\nENDSEC\n  0\nEOF\n");
        std::fclose(f);
    }
};

Drawing& TheDrawing()
{
    HeapCount::Install();
    static Drawing drawing;
    return drawing;
}

void BM_DxfReadWelded(benchmark::State& state)
{
    Drawing& drawing = TheDrawing();
    int64_t peak = 0;
    int64_t before = 0;
    for (auto _ : state) {
        state.PauseTiming();
        before = HeapCount::StartPeak();
        state.ResumeTiming();
        QelManager* manager = QelManager::Create();
        QelScene* scene = QelScene::Create(manager, "File");
        if (!ReadDrawing(manager, scene, drawing.path)) std::abort();
        state.PauseTiming();
        peak = std::max(peak, HeapCount::peak - before);
        manager->Destroy();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * drawing.bytes);
    state.SetItemsProcessed(state.iterations() * kFaces);
    ReportHeapPeak(state, peak, drawing.bytes);
}
BENCHMARK(BM_DxfReadWelded)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_NativeImportOfTheSameMeshes(benchmark::State& state)
{
    Drawing& drawing = TheDrawing();
    for (auto _ : state) {
        QelManager* manager = QelManager::Create();
        QelScene* scene = QelScene::Create(manager, "File");
        QelImporter* importer = QelImporter::Create(manager, "");
        if (!importer->Initialize(drawing.nativePath.c_str()) || !importer->Import(scene)) std::abort();
        importer->Destroy();
        state.PauseTiming();
        manager->Destroy();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * drawing.nativeBytes);
    state.SetItemsProcessed(state.iterations() * kFaces);
}
BENCHMARK(BM_NativeImportOfTheSameMeshes)->Unit(benchmark::kMillisecond)->UseRealTime();

// The weld of the first 10,000 faces' corners: each corner is looked up, and appended when no
// earlier point is within the tolerance. Arg 1 hashes, arg 0 searches linearly.
void BM_DxfWeld(benchmark::State& state)
{
    const std::vector<QelVector4>& corners = TheDrawing().weldCorners;
    const bool hashed = state.range(0) != 0;
    for (auto _ : state) {
        std::vector<QelVector4> points;
        points.reserve(corners.size());
        QelDxfWeldIndex index;
        int64_t welded = 0;
        for (const QelVector4& corner : corners) {
            const int found = hashed ? index.Find(points.data(), corner)
                                     : QelDxfWeldIndex::FindLinear(points.data(), int(points.size()), corner);
            if (found >= 0) {
                welded += found;
                continue;
            }
            points.push_back(corner);
            if (hashed && !index.Add(points.data(), int(points.size()) - 1)) std::abort();
        }
        benchmark::DoNotOptimize(welded);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(corners.size()));
    state.SetLabel(hashed ? "spatial hash" : "linear");
}
BENCHMARK(BM_DxfWeld)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
