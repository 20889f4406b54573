// A COLLADA document of 1M triangles (a quad grid split in two: positions, normals and UVs for
// every vertex, <triangles> with three indexed inputs): the whole read into a scene,
// libxml2's bare parse of the same bytes, and the version-7 import of the same mesh (the scene
// read from the document, written once in binary), each in bytes of its own file per second. The
// files are made once in a fresh mkdtemp folder and removed with it afterwards.
#include "BenchColladaGrid.h"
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

using namespace BenchColladaGrid;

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
