// A COLLADA document of 1M triangles (a quad grid split in two: positions, normals and UVs for
// every vertex, <triangles> with three indexed inputs): the whole read into a scene,
// libxml2's bare parse of the same bytes, and the version-7 import of the same mesh (the scene
// read from the document, written once in binary), each in bytes of its own file per second. The
// files are made once in a fresh mkdtemp folder and removed with it afterwards.
#include "platform/PlatformFileSystem.h"
#include "sdk/core/QelXmlUtils.h"
#include "sdk/formats/collada/QelColladaReader.h"
#include "sdk/formats/native/QelNativeWriter7.h"
#include "sdk/io/QelIOSettings.h"
#include "sdk/io/QelImporter.h"
#include "sdk/object/QelManager.h"
#include "sdk/object/QelStatus.h"
#include "sdk/scene/QelScene.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// libxml2 refuses text nodes over 10 MB without its "huge" option, which the SDK keeps off for
// files from outside: the grid is cut into 8 tiles of 250 x 250 quads (1,000,000 triangles), each
// a <geometry> whose largest text stays under that limit.
constexpr int kTile = 250;
constexpr int kTiles = 8;

int64_t FileSize(const std::string& path)
{
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) std::abort();
    std::fseek(f, 0, SEEK_END);
    const int64_t size = std::ftell(f);
    std::fclose(f);
    return size;
}

struct Files {
    std::string folder;
    std::string dae;
    std::string native;
    int64_t daeBytes = 0;
    int64_t nativeBytes = 0;

    Files()
    {
        if (!Platform::CreateTemporaryFolder(Platform::GetTemporaryFolder().c_str(), "daebench", folder)) std::abort();
        dae = folder + "/grid.dae";
        native = folder + "/grid.qel";
        daeBytes = MakeDocument(dae);
        QelManager* manager = QelManager::Create();
        QelScene* scene = QelScene::Create(manager, "File");
        QelStatus status;
        {
            QelColladaReader reader(manager, 0, &status);
            if (!reader.OpenFile(dae.c_str()) || !reader.Read(scene)) std::abort();
        }
        QelIOSettings* settings = QelIOSettings::Create(manager, "IOSRoot");
        QelNativeWriter7 writer(manager, nullptr, 1, 0, &status);
        writer.SetIOSettings(settings);
        if (!writer.CreateOutputFile(native.c_str()) || !writer.Write(scene) || !writer.CloseOutputFile()) std::abort();
        manager->Destroy();
        nativeBytes = FileSize(native);
    }
    ~Files() { Platform::RemoveFolderTree(folder.c_str()); }

    static int64_t MakeDocument(const std::string& path)
    {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        if (!f) std::abort();
        std::fprintf(f, "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<COLLADA version=\"1.4.1\">"
                        "<asset><unit meter=\"0.01\"/><up_axis>Y_UP</up_axis></asset><library_geometries>\n");
        for (int tile = 0; tile < kTiles; ++tile) WriteTile(f, tile);
        std::fprintf(f, "</library_geometries><library_visual_scenes><visual_scene id=\"S\">");
        for (int tile = 0; tile < kTiles; ++tile)
            std::fprintf(f, "<node id=\"tile%d\"><instance_geometry url=\"#g%d\"/></node>", tile, tile);
        std::fprintf(f, "</visual_scene></library_visual_scenes><scene><instance_visual_scene url=\"#S\"/></scene>"
                        "</COLLADA>\n");
        const int64_t size = std::ftell(f);
        std::fclose(f);
        return size;
    }

    static void WriteTile(std::FILE* f, int tile)
    {
        const int n = kTile + 1;
        const int points = n * n;
        const double x0 = (tile % 4) * kTile;
        const double z0 = (tile / 4) * kTile;
        std::fprintf(f, "<geometry id=\"g%d\"><mesh><source id=\"p%d\"><float_array count=\"%d\">", tile, tile, points * 3);
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i) {
                const double x = x0 + i;
                const double z = z0 + j;
                std::fprintf(f, "%.6f %.6f %.6f\n", x * 0.01, 0.3 * std::sin(x * 0.05) * std::cos(z * 0.07), z * 0.01);
            }
        std::fprintf(f, "</float_array><technique_common><accessor count=\"%d\" stride=\"3\"/></technique_common>"
                        "</source>\n<source id=\"n%d\"><float_array count=\"%d\">",
                     points, tile, points * 3);
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i) {
                const double x = x0 + i;
                const double z = z0 + j;
                const double nx = -0.015 * std::cos(x * 0.05) * std::cos(z * 0.07);
                const double nz = 0.021 * std::sin(x * 0.05) * std::sin(z * 0.07);
                const double length = std::sqrt(nx * nx + 1 + nz * nz);
                std::fprintf(f, "%.6f %.6f %.6f\n", nx / length, 1 / length, nz / length);
            }
        std::fprintf(f, "</float_array><technique_common><accessor count=\"%d\" stride=\"3\"/></technique_common>"
                        "</source>\n<source id=\"t%d\"><float_array count=\"%d\">",
                     points, tile, points * 2);
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i) std::fprintf(f, "%.6f %.6f\n", double(i) / kTile, double(j) / kTile);
        std::fprintf(f, "</float_array><technique_common><accessor count=\"%d\" stride=\"2\"/></technique_common>"
                        "</source>\n<vertices id=\"v%d\"><input semantic=\"POSITION\" source=\"#p%d\"/></vertices>"
                        "<triangles count=\"%d\"><input semantic=\"VERTEX\" source=\"#v%d\" offset=\"0\"/>"
                        "<input semantic=\"NORMAL\" source=\"#n%d\" offset=\"1\"/>"
                        "<input semantic=\"TEXCOORD\" source=\"#t%d\" offset=\"2\" set=\"0\"/><p>",
                     points, tile, tile, kTile * kTile * 2, tile, tile, tile);
        for (int j = 0; j < kTile; ++j)
            for (int i = 0; i < kTile; ++i) {
                const int a = j * n + i;
                const int b = a + 1;
                const int c = a + n + 1;
                const int d = a + n;
                std::fprintf(f, "%d %d %d %d %d %d %d %d %d %d %d %d %d %d %d %d %d %d\n", a, a, a, b, b, b, c, c, c, a,
                             a, a, c, c, c, d, d, d);
            }
        std::fprintf(f, "</p></triangles></mesh></geometry>\n");
    }
};

Files& TheFiles()
{
    static Files files;
    return files;
}

// The whole read: parse, index, and the mesh with its normals and UVs.
void BM_ColladaReadScene(benchmark::State& state)
{
    Files& files = TheFiles();
    for (auto _ : state) {
        QelManager* manager = QelManager::Create();
        QelScene* scene = QelScene::Create(manager, "File");
        QelStatus status;
        {
            QelColladaReader reader(manager, 0, &status);
            if (!reader.OpenFile(files.dae.c_str()) || !reader.Read(scene)) std::abort();
        }
        state.PauseTiming();
        manager->Destroy();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * files.daeBytes);
}
BENCHMARK(BM_ColladaReadScene)->Unit(benchmark::kMillisecond)->UseRealTime();

// libxml2's parse of the same bytes into a tree, with the reader's options.
void BM_XmlParseOnly(benchmark::State& state)
{
    Files& files = TheFiles();
    for (auto _ : state) {
        xmlNode* root = QelXmlReadFileSilently(files.dae.c_str(), 0, nullptr);
        if (!root) std::abort();
        QelXmlFreeDocumentOf(root);
    }
    state.SetBytesProcessed(state.iterations() * files.daeBytes);
}
BENCHMARK(BM_XmlParseOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same mesh imported from a binary version-7 file.
void BM_NativeImportSameMesh(benchmark::State& state)
{
    Files& files = TheFiles();
    for (auto _ : state) {
        QelManager* manager = QelManager::Create();
        QelIOSettings* settings = QelIOSettings::Create(manager, "IOSRoot");
        QelScene* scene = QelScene::Create(manager, "");
        QelImporter* importer = QelImporter::Create(manager, "");
        if (!importer->Initialize(files.native.c_str(), -1, settings) || !importer->Import(scene)) std::abort();
        importer->Destroy();
        state.PauseTiming();
        manager->Destroy();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * files.nativeBytes);
}
BENCHMARK(BM_NativeImportSameMesh)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
