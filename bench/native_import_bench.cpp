// Importing a synthetic version-7 file of 10,000 objects through the importer: nodes and lights
// with property blocks of eight records each, class templates for both, and a connection per
// object, written once in binary and once in ASCII by the file object. Each run imports the file
// into a fresh scene; the rate is objects per second. The files are made in a fresh mkdtemp folder
// before the runs and removed with it afterwards.
#include "platform/PlatformFileSystem.h"
#include "sdk/formats/native/QelFileHeaderInfo.h"
#include "sdk/formats/native/QelNativeFile.h"
#include "sdk/io/QelIOSettings.h"
#include "sdk/io/QelImporter.h"
#include "sdk/object/QelManager.h"
#include "sdk/object/QelStatus.h"
#include "sdk/scene/QelScene.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr int kNodes = 5000; // one light per node: 10,000 objects

void WriteP(QelNativeFile& f, const char* name, const char* type, const char* flags, double value)
{
    f.BeginWriteField("P");
    f.WriteString(name);
    f.WriteString(type);
    f.WriteString("");
    f.WriteString(flags);
    f.WriteDouble(value);
    f.EndWriteField();
}

void WriteVector(QelNativeFile& f, const char* name, const char* type, double x, double y, double z)
{
    f.BeginWriteField("P");
    f.WriteString(name);
    f.WriteString(type);
    f.WriteString("");
    f.WriteString("A");
    f.WriteDouble(x);
    f.WriteDouble(y);
    f.WriteDouble(z);
    f.EndWriteField();
}

void WriteObject(QelNativeFile& f, const char* type, int64_t id, const std::string& name, const char* subType,
                 int i)
{
    f.BeginWriteField(type);
    f.WriteLongLong(id);
    f.WriteString((std::string(type) + "::" + name).c_str());
    f.WriteString(subType);
    f.BeginWriteBlock();
    f.BeginWriteField("Properties70");
    f.BeginWriteBlock();
    WriteVector(f, "Lcl Translation", "Lcl Translation", i, 2.0 * i, -i);
    WriteVector(f, "Lcl Rotation", "Lcl Rotation", 0.5 * i, 0, 90);
    WriteVector(f, "Lcl Scaling", "Lcl Scaling", 1, 1, 1 + i % 3);
    WriteP(f, "Visibility", "Visibility", "A", 0.5);
    WriteP(f, "Intensity", "Number", "A", 80.0 + i % 20);
    WriteP(f, "UserWeight", "Number", "AU", i * 0.25);
    WriteP(f, "UserScale", "Number", "U", 2.0);
    WriteVector(f, "Color", "Color", 1, 0.5, 0.25);
    f.EndWriteBlock();
    f.EndWriteField();
    f.EndWriteBlock();
    f.EndWriteField();
}

void WriteTemplate(QelNativeFile& f, const char* type, const char* className, int count)
{
    f.BeginWriteField("ObjectType");
    f.WriteString(type);
    f.BeginWriteBlock();
    f.BeginWriteField("Count");
    f.WriteInt(count);
    f.EndWriteField();
    f.BeginWriteField("PropertyTemplate");
    f.WriteString(className);
    f.BeginWriteBlock();
    f.BeginWriteField("Properties70");
    f.BeginWriteBlock();
    WriteP(f, "Visibility", "Visibility", "A", 1.0);
    WriteP(f, "TemplateOnly", "Number", "", 7.0);
    f.EndWriteBlock();
    f.EndWriteField();
    f.EndWriteBlock();
    f.EndWriteField();
    f.EndWriteBlock();
    f.EndWriteField();
}

bool WriteScene(const std::string& path, bool binary)
{
    QelStatus status;
    QelNativeFile f(&status);
    f.SetVersion7Mode(true);
    QelFileHeaderInfo info;
    info.mFileVersion = 7400;
    if (!f.ProjectCreateWithHeader(path.c_str(), nullptr, binary, false, &info)) return false;
    f.BeginWriteField("Documents");
    f.BeginWriteBlock();
    f.WriteIntField("Count", 1);
    f.BeginWriteField("Document");
    f.WriteLongLong(1);
    f.WriteString("Scene");
    f.WriteString("Scene");
    f.BeginWriteBlock();
    f.WriteLongLongField("RootNode", 0);
    f.EndWriteBlock();
    f.EndWriteField();
    f.EndWriteBlock();
    f.EndWriteField();

    f.BeginWriteField("Definitions");
    f.BeginWriteBlock();
    WriteTemplate(f, "Model", "QelNode", kNodes);
    WriteTemplate(f, "NodeAttribute", "QelLight", kNodes);
    f.EndWriteBlock();
    f.EndWriteField();

    f.BeginWriteField("Objects");
    f.BeginWriteBlock();
    for (int i = 0; i < kNodes; ++i) {
        WriteObject(f, "Model", 100 + 2 * i, "Node" + std::to_string(i), "Light", i);
        WriteObject(f, "NodeAttribute", 101 + 2 * i, "Light" + std::to_string(i), "Light", i);
    }
    f.EndWriteBlock();
    f.EndWriteField();

    f.BeginWriteField("Connections");
    f.BeginWriteBlock();
    auto connect = [&f](int64_t source, int64_t destination) {
        f.BeginWriteField("C");
        f.WriteString("OO");
        f.WriteLongLong(source);
        f.WriteLongLong(destination);
        f.EndWriteField();
    };
    // Each light to its node; the nodes form a binary tree under the root node.
    for (int i = 0; i < kNodes; ++i) {
        connect(101 + 2 * i, 100 + 2 * i);
        connect(100 + 2 * i, i == 0 ? 0 : 100 + 2 * ((i - 1) / 2));
    }
    f.EndWriteBlock();
    f.EndWriteField();
    return status.GetCode() == 0 && f.CloseProject();
}

struct Files {
    std::string folder;
    std::string binary;
    std::string ascii;
    Files()
    {
        if (!Platform::CreateTemporaryFolder(nullptr, "qelimportbench.", folder)) std::abort();
        binary = folder + "/scene_binary.qel";
        ascii = folder + "/scene_ascii.qel";
        if (!WriteScene(binary, true) || !WriteScene(ascii, false)) std::abort();
    }
    ~Files() { Platform::RemoveFolderTree(folder.c_str()); }
};

const Files& GetFiles()
{
    static const Files files;
    return files;
}

void Import(benchmark::State& state, const std::string& path)
{
    QelManager* manager = QelManager::Create();
    QelIOSettings* settings = QelIOSettings::Create(manager, "IOSRoot");
    for (auto _ : state) {
        QelScene* scene = QelScene::Create(manager, "");
        QelImporter* importer = QelImporter::Create(manager, "");
        const bool ok = importer->Initialize(path.c_str(), -1, settings) && importer->Import(scene);
        if (!ok) state.SkipWithError("import failed");
        benchmark::DoNotOptimize(scene->GetNodeCount());
        importer->Destroy();
        state.PauseTiming();
        scene->Destroy();
        state.ResumeTiming();
    }
    state.counters["objects/s"] = benchmark::Counter(double(2 * kNodes) * double(state.iterations()),
                                                     benchmark::Counter::kIsRate);
    manager->Destroy();
}

void BM_ImportBinary(benchmark::State& state) { Import(state, GetFiles().binary); }
void BM_ImportAscii(benchmark::State& state) { Import(state, GetFiles().ascii); }

} // namespace

BENCHMARK(BM_ImportBinary)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportAscii)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
