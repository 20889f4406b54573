// A COLLADA document of 1M triangles (a quad grid split in two: positions, normals and UVs for
// every vertex, <triangles> with three indexed inputs): the whole read into a scene,
// libxml2's bare parse of the same bytes, and the version-7 import of the same mesh (the scene
// read from the document, written once in binary), each in bytes of its own file per second. A
// second document holds many small items, as exporters write scenes of many objects: 4,000 boxes,
// each its own geometry, material, effect and node with an animated rotation, so that every cost
// paid per item (lookups, names, connections) shows; its read reports the SDK heap's peak too.
// The files are made once in a fresh mkdtemp folder and removed with it afterwards.
#include "BenchColladaGrid.h"
#include "BenchHeapCount.h"
#include "platform/PlatformFileSystem.h"
#include "sdk/core/QelXmlUtils.h"
#include "sdk/formats/collada/QelColladaReader.h"
#include "sdk/formats/native/QelNativeWriter7.h"
#include "sdk/io/QelIOSettings.h"
#include "sdk/io/QelImporter.h"
#include "sdk/object/QelManager.h"
#include "sdk/object/QelStatus.h"
#include "sdk/scene/QelNode.h"
#include "sdk/scene/QelScene.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

using namespace BenchColladaGrid;

constexpr int kItems = 4000;

// The many-items document; its size in bytes.
int64_t MakeManyItems(const std::string& path)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) std::abort();
    std::fprintf(f, "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<COLLADA version=\"1.4.1\">"
                    "<asset><unit meter=\"0.01\"/><up_axis>Y_UP</up_axis></asset>\n<library_effects>\n");
    for (int i = 0; i < kItems; ++i)
        std::fprintf(f, "<effect id=\"fx%d\"><profile_COMMON><technique sid=\"common\"><phong><diffuse><color>%.3f 0.5 0.25 "
                        "1</color></diffuse><shininess><float>20</float></shininess></phong></technique></profile_COMMON>"
                        "</effect>\n",
                     i, double(i % 100) / 100);
    std::fprintf(f, "</library_effects>\n<library_materials>\n");
    for (int i = 0; i < kItems; ++i)
        std::fprintf(f, "<material id=\"m%d\" name=\"Material%d\"><instance_effect url=\"#fx%d\"/></material>\n", i, i, i);
    std::fprintf(f, "</library_materials>\n<library_geometries>\n");
    static const int kFaces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (int i = 0; i < kItems; ++i) {
        std::fprintf(f, "<geometry id=\"g%d\" name=\"Box%d\"><mesh><source id=\"g%d-p\"><float_array count=\"24\">", i, i, i);
        for (int k = 0; k < 8; ++k) std::fprintf(f, "%d %d %d ", k & 1, (k >> 1) & 1, (k >> 2) & 1);
        std::fprintf(f, "</float_array><technique_common><accessor count=\"8\" stride=\"3\"/></technique_common></source>"
                        "<source id=\"g%d-n\"><float_array count=\"18\">0 0 -1 0 0 1 0 -1 0 0 1 0 -1 0 0 1 0 0</float_array>"
                        "<technique_common><accessor count=\"6\" stride=\"3\"/></technique_common></source>"
                        "<vertices id=\"g%d-v\"><input semantic=\"POSITION\" source=\"#g%d-p\"/></vertices>"
                        "<triangles material=\"mat\" count=\"12\"><input semantic=\"VERTEX\" source=\"#g%d-v\" offset=\"0\"/>"
                        "<input semantic=\"NORMAL\" source=\"#g%d-n\" offset=\"1\"/><p>",
                     i, i, i, i, i);
        for (int face = 0; face < 6; ++face) {
            const int* q = kFaces[face];
            std::fprintf(f, "%d %d %d %d %d %d %d %d %d %d %d %d ", q[0], face, q[1], face, q[2], face, q[0], face, q[2],
                         face, q[3], face);
        }
        std::fprintf(f, "</p></triangles></mesh></geometry>\n");
    }
    std::fprintf(f, "</library_geometries>\n<library_animations>\n");
    for (int i = 0; i < kItems; ++i)
        std::fprintf(f, "<animation id=\"a%d\"><source id=\"a%d-in\"><float_array count=\"4\">0 1 2 3</float_array>"
                        "<technique_common><accessor count=\"4\"/></technique_common></source>"
                        "<source id=\"a%d-out\"><float_array count=\"4\">0 360 720 1080</float_array>"
                        "<technique_common><accessor count=\"4\"/></technique_common></source>"
                        "<sampler id=\"a%d-s\"><input semantic=\"INPUT\" source=\"#a%d-in\"/>"
                        "<input semantic=\"OUTPUT\" source=\"#a%d-out\"/></sampler>"
                        "<channel source=\"#a%d-s\" target=\"box%d/rotateY.ANGLE\"/></animation>\n",
                     i, i, i, i, i, i, i, i);
    std::fprintf(f, "</library_animations>\n<library_visual_scenes><visual_scene id=\"S\">\n");
    for (int i = 0; i < kItems; ++i)
        std::fprintf(f, "<node id=\"box%d\" name=\"Box%d\"><translate sid=\"translate\">%d 0 %d</translate>"
                        "<rotate sid=\"rotateY\">0 1 0 0</rotate><instance_geometry url=\"#g%d\"><bind_material>"
                        "<technique_common><instance_material symbol=\"mat\" target=\"#m%d\"/></technique_common>"
                        "</bind_material></instance_geometry></node>\n",
                     i, i, (i % 64) * 2, (i / 64) * 2, i, i);
    std::fprintf(f, "</visual_scene></library_visual_scenes><scene><instance_visual_scene url=\"#S\"/></scene></COLLADA>\n");
    const int64_t size = std::ftell(f);
    std::fclose(f);
    return size;
}

// The many-items document, in a folder of its own so that its case writes nothing larger.
struct ManyFile {
    std::string folder;
    std::string many;
    int64_t manyBytes = 0;

    ManyFile()
    {
        if (!Platform::CreateTemporaryFolder(Platform::GetTemporaryFolder().c_str(), "daebench", folder)) std::abort();
        many = folder + "/many.dae";
        manyBytes = MakeManyItems(many);
    }
    ~ManyFile() { Platform::RemoveFolderTree(folder.c_str()); }
};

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

};

Files& TheFiles()
{
    HeapCount::Install();
    static Files files;
    return files;
}

ManyFile& TheManyFile()
{
    HeapCount::Install();
    static ManyFile file;
    return file;
}

// Reads one document whole per turn, its root's child count checked when one is given; the SDK
// heap's peak during a read beside the speed.
void ReadDocument(benchmark::State& state, const std::string& path, int64_t bytes, int children)
{
    int64_t peak = 0;
    for (auto _ : state) {
        const int64_t before = HeapCount::StartPeak();
        QelManager* manager = QelManager::Create();
        QelScene* scene = QelScene::Create(manager, "File");
        QelStatus status;
        {
            QelColladaReader reader(manager, 0, &status);
            if (!reader.OpenFile(path.c_str()) || !reader.Read(scene)) std::abort();
            if (children >= 0 && scene->GetRootNode()->GetChildCount() != children) std::abort();
        }
        peak = std::max(peak, HeapCount::peak - before);
        state.PauseTiming();
        manager->Destroy();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * bytes);
    ReportHeapPeak(state, peak, bytes);
}

// The whole read: parse, index, and the mesh with its normals and UVs.
void BM_ColladaReadScene(benchmark::State& state)
{
    Files& files = TheFiles();
    ReadDocument(state, files.dae, files.daeBytes, -1);
}
BENCHMARK(BM_ColladaReadScene)->Unit(benchmark::kMillisecond)->UseRealTime();

// The many-items document read whole.
void BM_ColladaReadManyItems(benchmark::State& state)
{
    ManyFile& file = TheManyFile();
    ReadDocument(state, file.many, file.manyBytes, kItems);
}
BENCHMARK(BM_ColladaReadManyItems)->Unit(benchmark::kMillisecond)->UseRealTime();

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
