// The curve record in native files: 1,000 curves of 1,000 keys (automatic keys with a user key
// every 50 and a linear one every 70, so the attribute runs vary) written as "AnimationCurve"
// blocks in the array form and read back, binary and ASCII. Each write makes the file through the
// file object and closes it; each read opens it (page cache) and reads every curve into a curve
// core. Items are keys. The files live in a fresh mkdtemp folder, removed afterwards.
#include "platform/PlatformFileSystem.h"
#include "sdk/animation/ZFCurve.h"
#include "sdk/formats/native/QelNativeFile.h"
#include "sdk/object/QelStatus.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int kCurves = 1000;
constexpr int kKeys = 1000;
constexpr int64_t kFrame = QelTime::kTicksPerSecond / 30;

struct Scene {
    std::string folder;
    std::vector<ZFCurve*> curves;

    Scene()
    {
        ZFCurve::InitializePools();
        if (!Platform::CreateTemporaryFolder(Platform::GetTemporaryFolder().c_str(), "curvebench", folder)) std::abort();
        for (int c = 0; c < kCurves; ++c) {
            ZFCurve* curve = ZFCurve::Create();
            for (int k = 0; k < kKeys; ++k) curve->AppendKey(QelTime(k * kFrame), float(std::sin(k * 0.05 + c)));
            for (int k = 0; k < kKeys; k += 50) curve->SetKeyTangentMode(k, ZFCurveKeyFlag::kTangentUser, true);
            for (int k = 25; k < kKeys; k += 70) curve->SetKeyInterpolation(k, ZFCurveKeyFlag::kLinear);
            curves.push_back(curve);
        }
    }
    ~Scene()
    {
        for (ZFCurve* c : curves) ZFCurve::Destroy(c);
        ZFCurve::ReleasePools();
        Platform::RemoveFolderTree(folder.c_str());
    }
    std::string Path(bool binary) const { return folder + (binary ? "/curves.qel" : "/curves_ascii.qel"); }

    void Write(bool binary) const
    {
        QelStatus status;
        QelNativeFile file(&status);
        file.SetVersion7Mode(true);
        if (!file.ProjectCreateWithHeader(Path(binary).c_str(), nullptr, binary, false, nullptr)) std::abort();
        file.BeginWriteField("Objects");
        file.BeginWriteBlock();
        for (const ZFCurve* curve : curves) {
            file.BeginWriteField("AnimationCurve");
            file.BeginWriteBlock();
            curve->WriteRecord(&file, false, false, ZFCurve::kKeyFormatCurrent);
            file.EndWriteBlock();
            file.EndWriteField();
        }
        file.EndWriteBlock();
        file.EndWriteField();
        file.CloseProject();
        if (status.GetCode() != 0) std::abort();
    }

    // The keys read.
    int64_t Read(bool binary, ZFCurve* into) const
    {
        QelStatus status;
        QelNativeFile file(&status);
        file.SetVersion7Mode(true);
        if (!file.ProjectOpen(Path(binary).c_str(), nullptr, false, true, nullptr)) std::abort();
        int64_t keys = 0;
        if (file.BeginReadField("Objects") && file.BeginReadBlock()) {
            while (file.BeginReadField("AnimationCurve")) {
                if (file.BeginReadBlock()) {
                    into->ReadRecordIfPresent(&file, false, false);
                    keys += into->GetKeyCount();
                    file.EndReadBlock();
                }
                file.EndReadField();
            }
            file.EndReadBlock();
        }
        file.CloseProject();
        return keys;
    }
};

Scene& TheScene()
{
    static Scene scene;
    return scene;
}

void WriteCurves(benchmark::State& state, bool binary)
{
    const Scene& scene = TheScene();
    for (auto _ : state) scene.Write(binary);
    state.SetItemsProcessed(state.iterations() * int64_t(kCurves) * kKeys);
}

void ReadCurves(benchmark::State& state, bool binary)
{
    const Scene& scene = TheScene();
    scene.Write(binary);
    ZFCurve* into = ZFCurve::Create();
    int64_t keys = 0;
    for (auto _ : state) keys = scene.Read(binary, into);
    if (keys != int64_t(kCurves) * kKeys) std::abort();
    ZFCurve::Destroy(into);
    state.SetItemsProcessed(state.iterations() * keys);
}

void WriteBinary(benchmark::State& state) { WriteCurves(state, true); }
void ReadBinary(benchmark::State& state) { ReadCurves(state, true); }
void WriteAscii(benchmark::State& state) { WriteCurves(state, false); }
void ReadAscii(benchmark::State& state) { ReadCurves(state, false); }

} // namespace

BENCHMARK(WriteBinary)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadBinary)->Unit(benchmark::kMillisecond);
BENCHMARK(WriteAscii)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadAscii)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
