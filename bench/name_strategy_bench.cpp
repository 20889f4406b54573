// Object naming over a scene of 100k nodes (ten to a parent, below the root) with one node
// attribute each, where 10% of the nodes repeat a name met earlier (half of them in another letter
// case): one iteration encodes every name and decodes it back, as a write followed by a read does,
// which leaves the scene as it was for the next iteration. Measured for the native strategy and for
// the scene name converter (mode 3 then mode 7); the duplicate-name report walks the same tree.
#include "sdk/io/QelNativeNameStrategy.h"
#include "sdk/io/QelReader.h"
#include "sdk/io/QelSceneNameConverter.h"
#include "sdk/object/QelManager.h"
#include "sdk/object/QelStatus.h"
#include "sdk/scene/QelNode.h"
#include "sdk/scene/QelNull.h"
#include "sdk/scene/QelScene.h"

#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kNodeCount = 100000;

struct NamedScene {
    QelManager* manager = nullptr;
    QelScene* scene = nullptr;
    std::vector<std::string> names;

    NamedScene()
    {
        manager = QelManager::Create();
        scene = QelScene::Create(manager, "Bench");
        std::mt19937 random(7);
        std::vector<QelNode*> nodes;
        nodes.reserve(kNodeCount);
        for (int i = 0; i < kNodeCount; ++i) {
            std::string name = "node_" + std::to_string(i);
            if (i > 0 && random() % 10 == 0) {
                name = names[random() % names.size()];
                if (random() % 2) name[0] = 'N';
            }
            names.push_back(name);
            QelNode* node = QelNode::CreateInContainer(scene, name.c_str());
            QelNull* attribute = QelNull::CreateInContainer(scene, (name + "_shape").c_str());
            node->SetNodeAttribute(attribute);
            (i == 0 ? scene->GetRootNode() : nodes[size_t(i - 1) / 10])->AddChild(node);
            nodes.push_back(node);
        }
    }
    ~NamedScene() { manager->Destroy(); }
};

NamedScene& Scene()
{
    static NamedScene named;
    return named;
}

void BM_NativeEncodeDecode(benchmark::State& state)
{
    QelScene* scene = Scene().scene;
    for (auto _ : state) {
        QelNativeNameStrategy writer;
        benchmark::DoNotOptimize(writer.EncodeScene(scene));
        QelNativeNameStrategy reader;
        benchmark::DoNotOptimize(reader.DecodeScene(scene));
    }
    state.SetItemsProcessed(state.iterations() * kNodeCount);
}
BENCHMARK(BM_NativeEncodeDecode)->Unit(benchmark::kMillisecond);

void BM_ConverterEncodeDecode(benchmark::State& state)
{
    QelScene* scene = Scene().scene;
    for (auto _ : state) {
        QelSceneNameConverter(scene).Convert(3);
        QelSceneNameConverter(scene).Convert(7);
    }
    state.SetItemsProcessed(state.iterations() * kNodeCount);
}
BENCHMARK(BM_ConverterEncodeDecode)->Unit(benchmark::kMillisecond);

// A reader base with nothing of its own, for its duplicate-name report.
class ReportReader : public QelReader {
public:
    ReportReader(QelManager* manager, QelStatus* status) : QelReader(manager, 0, status) {}
    bool OpenFile(const char*) override { return false; }
    bool CloseFile() override { return true; }
    bool IsFileOpen() override { return false; }
    bool GetReadOptions(bool) override { return true; }
    bool Read(QelDocument*) override { return false; }
};

void BM_DuplicateNodeNameReport(benchmark::State& state)
{
    NamedScene& named = Scene();
    QelStatus status;
    ReportReader reader(named.manager, &status);
    for (auto _ : state) {
        QelString text;
        benchmark::DoNotOptimize(reader.ListDuplicateNodeNames(named.scene->GetRootNode(), text));
    }
    state.SetItemsProcessed(state.iterations() * kNodeCount);
}
BENCHMARK(BM_DuplicateNodeNameReport)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
