// Motion-capture reads: a C3D file of 10,000 frames of 100 markers (real data, Intel form), a
// BVH file of a 100-joint chain over 10,000 frames, an HTR file of the same chain and frames, an
// AMC file of the same chain and frames after its ASF skeleton and a TRC file of the C3D's markers
// and frames, each imported into a scene through its reader (with the SDK heap's peak during the
// read), next to the version-7 import of the same animation (each scene read once and written in
// binary), in bytes of each file per second. The files are made once in a fresh mkdtemp folder and
// removed with it afterwards.
#include "BenchHeapCount.h"
#include "platform/PlatformFileSystem.h"
#include "sdk/formats/motion/QelAcclaimPlugins.h"
#include "sdk/formats/motion/QelBvhReader.h"
#include "sdk/formats/motion/QelC3dFile.h"
#include "sdk/formats/motion/QelMotionAnalysisReader.h"
#include "sdk/formats/motion/QelTrcReader.h"
#include "sdk/formats/native/QelNativeWriter7.h"
#include "sdk/io/QelIOSettings.h"
#include "sdk/io/QelImporter.h"
#include "sdk/object/QelManager.h"
#include "sdk/object/QelStatus.h"
#include "sdk/scene/QelScene.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kFrames = 10000;
constexpr int kMarkers = 100;
constexpr int kJoints = 100;

int64_t FileSize(const std::string& path)
{
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) std::abort();
    std::fseek(f, 0, SEEK_END);
    const int64_t size = std::ftell(f);
    std::fclose(f);
    return size;
}

void PutWord(std::vector<uint8_t>& out, int w)
{
    out.push_back(uint8_t(w & 0xFF));
    out.push_back(uint8_t((w >> 8) & 0xFF));
}

void PutFloat(std::vector<uint8_t>& out, float f)
{
    uint8_t b[4];
    std::memcpy(b, &f, 4);
    out.insert(out.end(), b, b + 4);
}

// One parameter entry without description; its offset word patched to its size.
void PutEntry(std::vector<uint8_t>& out, const char* name, int id, const std::vector<uint8_t>& value)
{
    out.push_back(uint8_t(std::strlen(name)));
    out.push_back(uint8_t(int8_t(id)));
    out.insert(out.end(), name, name + std::strlen(name));
    const size_t offsetAt = out.size();
    PutWord(out, 0);
    out.insert(out.end(), value.begin(), value.end());
    out.push_back(0);
    const int size = int(out.size() - offsetAt);
    out[offsetAt] = uint8_t(size & 0xFF);
    out[offsetAt + 1] = uint8_t(size >> 8);
}

int64_t MakeC3d(const std::string& path)
{
    std::vector<uint8_t> out;
    out.push_back(2);
    out.push_back(0x50);
    PutWord(out, kMarkers);
    PutWord(out, 0);
    PutWord(out, 1);
    PutWord(out, kFrames);
    PutWord(out, 0);
    PutFloat(out, -1.0f);
    const size_t dataStartAt = out.size();
    PutWord(out, 0);
    PutWord(out, 1);
    PutFloat(out, 120.0f);
    out.resize(512, 0);
    out.push_back(1);
    out.push_back(0x50);
    const size_t blocksAt = out.size();
    out.push_back(0);
    out.push_back(84);
    PutEntry(out, "POINT", -1, {});
    std::vector<uint8_t> labels = {0xFF, 2, 4, kMarkers};
    for (int m = 0; m < kMarkers; ++m) {
        char label[8];
        std::snprintf(label, sizeof label, "M%03d", m);
        labels.insert(labels.end(), label, label + 4);
    }
    PutEntry(out, "LABELS", 1, labels);
    out.resize((out.size() + 511) / 512 * 512, 0);
    const int dataStart = int(out.size() / 512) + 1;
    out[blocksAt] = uint8_t(dataStart - 2);
    out[dataStartAt] = uint8_t(dataStart & 0xFF);
    out[dataStartAt + 1] = uint8_t(dataStart >> 8);
    for (int f = 0; f < kFrames; ++f)
        for (int m = 0; m < kMarkers; ++m) {
            const double t = f / 120.0;
            PutFloat(out, float(100.0 * std::sin(t + m)));
            PutFloat(out, float(50.0 * m));
            PutFloat(out, float(1000.0 + 100.0 * std::cos(t * 2.0 + m)));
            PutFloat(out, m == 7 && f % 50 == 0 ? -1.0f : 0.0f);
        }
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file || std::fwrite(out.data(), 1, out.size(), file) != out.size()) std::abort();
    std::fclose(file);
    return int64_t(out.size());
}

int64_t MakeBvh(const std::string& path)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) std::abort();
    std::fprintf(f, "HIERARCHY\nROOT J0\n{\n\tOFFSET 0 0 0\n\tCHANNELS 6 Xposition Yposition Zposition Zrotation "
                    "Xrotation Yrotation\n");
    for (int j = 1; j < kJoints; ++j)
        std::fprintf(f, "JOINT J%d\n{\n\tOFFSET 0 2.5 0\n\tCHANNELS 3 Zrotation Xrotation Yrotation\n", j);
    std::fprintf(f, "End Site\n{\n\tOFFSET 0 2.5 0\n}\n");
    for (int j = 0; j < kJoints; ++j) std::fprintf(f, "}\n");
    std::fprintf(f, "MOTION\nFrames: %d\nFrame Time: 0.0083333\n", kFrames);
    for (int frame = 0; frame < kFrames; ++frame) {
        const double t = frame / 120.0;
        std::fprintf(f, "%.4f %.4f %.4f", std::sin(t) * 10.0, 90.0, std::cos(t) * 10.0);
        for (int j = 0; j < kJoints; ++j)
            std::fprintf(f, " %.4f %.4f %.4f", 10.0 * std::sin(t + j), 5.0 * std::cos(t * 1.5 + j), 2.0 * std::sin(t * 0.5));
        std::fprintf(f, "\n");
    }
    const int64_t size = std::ftell(f);
    std::fclose(f);
    return size;
}

int64_t MakeHtr(const std::string& path)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) std::abort();
    std::fprintf(f, "[Header]\nFileType htr\nDataType HTRS\nFileVersion 1\nNumSegments %d\nNumFrames %d\n"
                    "DataFrameRate 120\nEulerRotationOrder XYZ\nCalibrationUnits mm\nRotationUnits Degrees\n"
                    "GlobalAxisofGravity Y\nBoneLengthAxis Y\nScaleFactor 1.0\n[SegmentNames&Hierarchy]\n",
                 kJoints, kFrames);
    for (int j = 0; j < kJoints; ++j) {
        if (j == 0)
            std::fprintf(f, "J0\tGLOBAL\n");
        else
            std::fprintf(f, "J%d\tJ%d\n", j, j - 1);
    }
    std::fprintf(f, "[BasePosition]\n");
    for (int j = 0; j < kJoints; ++j) std::fprintf(f, "J%d\t0\t%d\t0\t0\t0\t0\t25\n", j, j == 0 ? 0 : 25);
    for (int j = 0; j < kJoints; ++j) {
        std::fprintf(f, "[J%d]\n", j);
        for (int frame = 0; frame < kFrames; ++frame) {
            const double t = frame / 120.0;
            std::fprintf(f, "%d\t%.4f\t%.4f\t%.4f\t%.4f\t%.4f\t%.4f\t1.0\n", frame + 1, j == 0 ? std::sin(t) * 10.0 : 0.0,
                         0.0, j == 0 ? std::cos(t) * 10.0 : 0.0, 10.0 * std::sin(t + j), 5.0 * std::cos(t * 1.5 + j),
                         2.0 * std::sin(t * 0.5));
        }
    }
    std::fprintf(f, "[EndOfFile]\n");
    const int64_t size = std::ftell(f);
    std::fclose(f);
    return size;
}

void MakeAsf(const std::string& path)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) std::abort();
    std::fprintf(f, ":version 1.10\n:name chain\n:units\n  mass 1.0\n  length 1.0\n  angle deg\n:documentation\n"
                    "  bench\n:root\n  order TX TY TZ RX RY RZ\n  axis XYZ\n  position 0 0 0\n  orientation 0 0 0\n"
                    ":bonedata\n");
    for (int j = 1; j < kJoints; ++j)
        std::fprintf(f, "  begin\n    id %d\n    name J%d\n    direction 0 1 0\n    length 2.5\n    axis 0 0 0 XYZ\n"
                        "    dof rx ry rz\n  end\n",
                     j, j);
    std::fprintf(f, ":hierarchy\n  begin\n    root J1\n");
    for (int j = 1; j + 1 < kJoints; ++j) std::fprintf(f, "    J%d J%d\n", j, j + 1);
    std::fprintf(f, "  end\n");
    std::fclose(f);
}

int64_t MakeAmc(const std::string& path)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) std::abort();
    std::fprintf(f, ":FULLY-SPECIFIED\n:DEGREES\n");
    for (int frame = 0; frame < kFrames; ++frame) {
        const double t = frame / 120.0;
        std::fprintf(f, "%d\nroot %.4f %.4f %.4f %.4f %.4f %.4f\n", frame + 1, std::sin(t) * 10.0, 90.0,
                     std::cos(t) * 10.0, 10.0 * std::sin(t), 5.0 * std::cos(t * 1.5), 2.0 * std::sin(t * 0.5));
        for (int j = 1; j < kJoints; ++j)
            std::fprintf(f, "J%d %.4f %.4f %.4f\n", j, 10.0 * std::sin(t + j), 5.0 * std::cos(t * 1.5 + j),
                         2.0 * std::sin(t * 0.5));
    }
    const int64_t size = std::ftell(f);
    std::fclose(f);
    return size;
}

int64_t MakeTrc(const std::string& path)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) std::abort();
    std::fprintf(f, "PathFileType\t4\t(X/Y/Z)\tmarkers.trc\nDataRate\tCameraRate\tNumFrames\tNumMarkers\tUnits\t"
                    "OrigDataRate\tOrigDataStartFrame\tOrigNumFrames\n120.00\t120.00\t%d\t%d\tmm\t120.00\t1\t%d\n"
                    "Frame#\tTime",
                 kFrames, kMarkers, kFrames);
    for (int m = 0; m < kMarkers; ++m) std::fprintf(f, "\tM%03d\t\t", m);
    std::fprintf(f, "\n\t");
    for (int m = 1; m <= kMarkers; ++m) std::fprintf(f, "\tX%d\tY%d\tZ%d", m, m, m);
    std::fprintf(f, "\n\n");
    for (int frame = 0; frame < kFrames; ++frame) {
        const double t = frame / 120.0;
        std::fprintf(f, "%d\t%.3f", frame + 1, t);
        for (int m = 0; m < kMarkers; ++m)
            std::fprintf(f, "\t%.5f\t%.5f\t%.5f", 100.0 * std::sin(t + m), 50.0 * m, 1000.0 + 100.0 * std::cos(t * 2.0 + m));
        std::fprintf(f, "\n");
    }
    const int64_t size = std::ftell(f);
    std::fclose(f);
    return size;
}

template <typename Reader> bool ReadInto(QelManager* manager, QelIOSettings* settings, QelScene* scene, const std::string& path)
{
    QelStatus status;
    Reader reader(manager, 0, &status);
    reader.SetIOSettings(settings);
    return reader.OpenFile(path.c_str()) && reader.GetReadOptions(false) && reader.Read(scene);
}

template <typename Reader> void WriteNative(const std::string& from, const std::string& to)
{
    QelManager* manager = QelManager::Create();
    QelIOSettings* settings = QelIOSettings::Create(manager, "IOSRoot");
    manager->FillIOSettings(settings, true);
    QelScene* scene = QelScene::Create(manager, "File");
    if (!ReadInto<Reader>(manager, settings, scene, from)) std::abort();
    QelStatus status;
    QelIOSettings* exportSettings = QelIOSettings::Create(manager, "IOSRoot");
    QelNativeWriter7 writer(manager, nullptr, 1, 0, &status);
    writer.SetIOSettings(exportSettings);
    if (!writer.CreateOutputFile(to.c_str()) || !writer.Write(scene) || !writer.CloseOutputFile()) std::abort();
    manager->Destroy();
}

struct Files {
    std::string folder, c3d, bvh, htr, trc, asf, amc, c3dNative, bvhNative;
    int64_t c3dBytes = 0, bvhBytes = 0, htrBytes = 0, trcBytes = 0, amcBytes = 0, c3dNativeBytes = 0, bvhNativeBytes = 0;

    Files()
    {
        if (!Platform::CreateTemporaryFolder(Platform::GetTemporaryFolder().c_str(), "motionbench", folder)) std::abort();
        c3d = folder + "/markers.c3d";
        bvh = folder + "/chain.bvh";
        c3dNative = folder + "/markers.qel";
        bvhNative = folder + "/chain.qel";
        c3dBytes = MakeC3d(c3d);
        bvhBytes = MakeBvh(bvh);
        htr = folder + "/chain.htr";
        trc = folder + "/markers.trc";
        htrBytes = MakeHtr(htr);
        trcBytes = MakeTrc(trc);
        asf = folder + "/chain.asf";
        amc = folder + "/chain.amc";
        MakeAsf(asf);
        amcBytes = MakeAmc(amc);
        WriteNative<QelC3dReader>(c3d, c3dNative);
        WriteNative<QelBvhReader>(bvh, bvhNative);
        c3dNativeBytes = FileSize(c3dNative);
        bvhNativeBytes = FileSize(bvhNative);
    }
    ~Files() { Platform::RemoveFolderTree(folder.c_str()); }
};

Files& TheFiles()
{
    HeapCount::Install();
    static Files files;
    return files;
}

// One timed read a turn of what `read` puts into a new scene, with the SDK heap's peak.
template <typename Read> void TimeReads(benchmark::State& state, int64_t bytes, const Read& read)
{
    int64_t peak = 0;
    for (auto _ : state) {
        const int64_t before = HeapCount::StartPeak();
        QelManager* manager = QelManager::Create();
        QelIOSettings* settings = QelIOSettings::Create(manager, "IOSRoot");
        manager->FillIOSettings(settings, true);
        QelScene* scene = QelScene::Create(manager, "File");
        if (!read(manager, settings, scene)) std::abort();
        peak = std::max(peak, HeapCount::peak - before);
        state.PauseTiming();
        manager->Destroy();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * bytes);
    ReportHeapPeak(state, peak, bytes);
}

template <typename Reader> void ReadMotion(benchmark::State& state, const std::string& path, int64_t bytes)
{
    TimeReads(state, bytes, [&](QelManager* manager, QelIOSettings* settings, QelScene* scene) {
        return ReadInto<Reader>(manager, settings, scene, path);
    });
}

// The skeleton file first, into the same settings and scene: the motion file animates its nodes.
void ReadAcclaim(benchmark::State& state, const std::string& asf, const std::string& amc, int64_t bytes)
{
    TimeReads(state, bytes, [&](QelManager* manager, QelIOSettings* settings, QelScene* scene) {
        return ReadInto<QelAsfReader>(manager, settings, scene, asf) &&
               ReadInto<QelAmcReader>(manager, settings, scene, amc);
    });
}

void ImportNative(benchmark::State& state, const std::string& path, int64_t bytes)
{
    for (auto _ : state) {
        QelManager* manager = QelManager::Create();
        QelIOSettings* settings = QelIOSettings::Create(manager, "IOSRoot");
        QelScene* scene = QelScene::Create(manager, "");
        QelImporter* importer = QelImporter::Create(manager, "");
        if (!importer->Initialize(path.c_str(), -1, settings) || !importer->Import(scene)) std::abort();
        importer->Destroy();
        state.PauseTiming();
        manager->Destroy();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * bytes);
}

void BM_C3dRead(benchmark::State& state) { ReadMotion<QelC3dReader>(state, TheFiles().c3d, TheFiles().c3dBytes); }
BENCHMARK(BM_C3dRead)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_NativeImportSameMarkers(benchmark::State& state)
{
    ImportNative(state, TheFiles().c3dNative, TheFiles().c3dNativeBytes);
}
BENCHMARK(BM_NativeImportSameMarkers)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BvhRead(benchmark::State& state) { ReadMotion<QelBvhReader>(state, TheFiles().bvh, TheFiles().bvhBytes); }
BENCHMARK(BM_BvhRead)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_HtrRead(benchmark::State& state)
{
    ReadMotion<QelMotionAnalysisReader>(state, TheFiles().htr, TheFiles().htrBytes);
}
BENCHMARK(BM_HtrRead)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_AmcRead(benchmark::State& state) { ReadAcclaim(state, TheFiles().asf, TheFiles().amc, TheFiles().amcBytes); }
BENCHMARK(BM_AmcRead)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_TrcRead(benchmark::State& state) { ReadMotion<QelTrcReader>(state, TheFiles().trc, TheFiles().trcBytes); }
BENCHMARK(BM_TrcRead)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_NativeImportSameChain(benchmark::State& state)
{
    ImportNative(state, TheFiles().bvhNative, TheFiles().bvhNativeBytes);
}
BENCHMARK(BM_NativeImportSameChain)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
