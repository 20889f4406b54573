// Exporting a scene of 10,000 objects through the version-7 writer: 5,000 nodes below the root,
// each holding a light, with their transforms, visibility, two user properties and the lights'
// intensity and colour changed from their templates, so every object writes a property block.
// Each export run writes the whole file (binary or ASCII) into a fresh mkdtemp folder and closes
// it; next to it, each import run reads the same file back into a new scene through the importer.
// The rate is objects per second.
#include "platform/PlatformFileSystem.h"
#include "sdk/core/QelDouble4.h"
#include "sdk/formats/native/QelNativeWriter7.h"
#include "sdk/io/QelIOSettings.h"
#include "sdk/io/QelImporter.h"
#include "sdk/object/QelManager.h"
#include "sdk/object/QelStatus.h"
#include "sdk/scene/QelLight.h"
#include "sdk/scene/QelNode.h"
#include "sdk/scene/QelScene.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

constexpr int kNodes = 5000; // one light per node: 10,000 objects

struct Fixture {
    Fixture()
    {
        manager = QelManager::Create();
        scene = QelScene::Create(manager, "Scene");
        settings = QelIOSettings::Create(manager, "IOSRoot");
        manager->FillIOSettings(settings, false);
        const QelDataType& number = QelGetStandardDataType(kQelDataTypeNumber);
        for (int i = 0; i < kNodes; ++i) {
            QelNode* node = QelNode::Create(manager, ("Node" + std::to_string(i)).c_str());
            scene->GetRootNode()->AddChild(node);
            node->FindProperty("Lcl Translation").Set(QelDouble3(i, 2.0 * i, -i));
            node->FindProperty("Lcl Rotation").Set(QelDouble3(0.5 * i, 0, 90));
            node->FindProperty("Lcl Scaling").Set(QelDouble3(1, 1, 1 + i % 3));
            node->FindProperty("Visibility").Set(0.5);
            QelProperty weight = QelProperty::Create(node, number, "UserWeight", "", false);
            weight.ModifyFlag(QelPropertyFlags(kQelPropertyFlagAnimatable | kQelPropertyFlagUserDefined), true);
            weight.Set(i * 0.25);
            QelProperty::Create(node, number, "UserScale", "", false).Set(2.0);
            QelLight* light = QelLight::Create(manager, ("Light" + std::to_string(i)).c_str());
            node->SetNodeAttribute(light);
            light->Intensity.Set(80.0 + i % 20);
            light->FindProperty("Color").Set(QelDouble3(1, 0.5, 0.25));
        }
        Platform::CreateTemporaryFolder(nullptr, "qelbench.", folder);
    }
    ~Fixture()
    {
        manager->Destroy();
        Platform::RemoveFolderTree(folder.c_str());
    }

    QelManager* manager = nullptr;
    QelScene* scene = nullptr;
    QelIOSettings* settings = nullptr;
    std::string folder;
};

Fixture& TheFixture()
{
    static Fixture fixture;
    return fixture;
}

void BM_Export(benchmark::State& state)
{
    Fixture& f = TheFixture();
    const int mode = int(state.range(0));
    const std::string path = f.folder + (mode ? "/scene_binary.qel" : "/scene_ascii.qel");
    for (auto _ : state) {
        QelStatus status;
        QelNativeWriter7 writer(f.manager, nullptr, mode, 0, &status);
        writer.SetIOSettings(f.settings);
        if (!writer.CreateOutputFile(path.c_str()) || !writer.Write(f.scene) || !writer.CloseOutputFile()) {
            state.SkipWithError(status.GetErrorString());
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * 2 * kNodes);
    state.SetLabel(mode ? "binary" : "ascii");
}
BENCHMARK(BM_Export)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

void BM_Import(benchmark::State& state)
{
    Fixture& f = TheFixture();
    const int mode = int(state.range(0));
    const std::string path = f.folder + (mode ? "/import_binary.qel" : "/import_ascii.qel");
    QelStatus status;
    {
        QelNativeWriter7 writer(f.manager, nullptr, mode, 0, &status);
        writer.SetIOSettings(f.settings);
        if (!writer.CreateOutputFile(path.c_str()) || !writer.Write(f.scene) || !writer.CloseOutputFile()) {
            state.SkipWithError(status.GetErrorString());
            return;
        }
    }
    for (auto _ : state) {
        QelManager* manager = QelManager::Create();
        QelScene* scene = QelScene::Create(manager, "");
        QelImporter* importer = QelImporter::Create(manager, "");
        const bool ok = importer->Initialize(path.c_str()) && importer->Import(scene);
        state.PauseTiming();
        manager->Destroy();
        state.ResumeTiming();
        if (!ok) {
            state.SkipWithError("import failed");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * 2 * kNodes);
    state.SetLabel(mode ? "binary" : "ascii");
}
BENCHMARK(BM_Import)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
