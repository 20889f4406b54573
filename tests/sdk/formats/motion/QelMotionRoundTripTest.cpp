// Every motion format read, written with the writer's default options and read again gives back
// its joints or markers, its frame count and its keys.
#include "sdk/animation/QelAnimCurve.h"
#include "sdk/animation/QelAnimStack.h"
#include "sdk/core/QelMemory.h"
#include "sdk/formats/motion/QelAoaFile.h"
#include "sdk/formats/motion/QelBvhReader.h"
#include "sdk/formats/motion/QelBvhWriter.h"
#include "sdk/formats/motion/QelC3dFile.h"
#include "sdk/formats/motion/QelHtrWriter.h"
#include "sdk/formats/motion/QelMotionAnalysisReader.h"
#include "sdk/formats/motion/QelMotionOptions.h"
#include "sdk/formats/motion/QelTrcReader.h"
#include "sdk/formats/motion/QelTrcWriter.h"
#include "sdk/io/QelExporter.h"
#include "sdk/io/QelIOPluginRegistry.h"
#include "sdk/io/QelIOSettings.h"
#include "sdk/io/QelImporter.h"
#include "sdk/object/QelManager.h"
#include "sdk/object/QelStatus.h"
#include "sdk/scene/QelNode.h"
#include "sdk/scene/QelScene.h"

#include "platform/PlatformFileSystem.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr const char* kBvh = "HIERARCHY\n"
                             "ROOT Hips\n{\n\tOFFSET 0 0 0\n"
                             "\tCHANNELS 6 Xposition Yposition Zposition Zrotation Xrotation Yrotation\n"
                             "\tJOINT Chest\n\t{\n\t\tOFFSET 0 10 0\n\t\tCHANNELS 3 Zrotation Xrotation Yrotation\n"
                             "\t\tJOINT Neck\n\t\t{\n\t\t\tOFFSET 0 6 0\n\t\t\tCHANNELS 3 Zrotation Xrotation Yrotation\n"
                             "\t\t\tEnd Site\n\t\t\t{\n\t\t\t\tOFFSET 0 5 0\n\t\t\t}\n\t\t}\n\t}\n}\n"
                             "MOTION\nFrames: 4\nFrame Time: 0.008333\n"
                             "1 2 3 0 0 0 10 0 0 5 0 0\n"
                             "4 5 6 0 0 0 20 0 0 6 0 0\n"
                             "7 8 9 0 45 0 30 0 0 7 0 0\n"
                             "7 9 9 0 50 0 35 0 0 8 0 0\n";

constexpr const char* kHtr = "[Header]\nFileType htr\nDataType HTRS\nFileVersion 1\nNumSegments 2\nNumFrames 3\n"
                             "DataFrameRate 60\nEulerRotationOrder XYZ\nCalibrationUnits mm\nRotationUnits Degrees\n"
                             "GlobalAxisofGravity Y\nBoneLengthAxis Y\nScaleFactor 1.0\n"
                             "[SegmentNames&Hierarchy]\nUpper\tGLOBAL\nLower\tUpper\n"
                             "[BasePosition]\nUpper\t10\t20\t30\t0\t30\t0\t100\nLower\t0\t100\t0\t0\t0\t0\t50\n"
                             "[Upper]\n1\t1\t2\t3\t0\t0\t0\t1.0\n2\t4\t5\t6\t0\t10\t0\t1.0\n3\t4\t7\t6\t0\t20\t0\t1.0\n"
                             "[Lower]\n1\t0\t0\t0\t5\t0\t0\t1.0\n2\t0\t0\t0\t15\t0\t0\t1.0\n3\t0\t0\t0\t25\t0\t0\t1.0\n"
                             "[EndOfFile]\n";

constexpr const char* kTrc = "PathFileType\t4\t(X/Y/Z)\tcapture.trc\n"
                             "DataRate\tCameraRate\tNumFrames\tNumMarkers\tUnits\tOrigDataRate\tOrigDataStartFrame\tOrigNumFrames\n"
                             "100.00\t100.00\t3\t2\tmm\t100.00\t1\t3\n"
                             "Frame#\tTime\tLFHD\t\t\tRFHD\t\t\t\n\t\tX1\tY1\tZ1\tX2\tY2\tZ2\t\n\n"
                             "1\t0.000\t10.0\t20.0\t30.0\t-10.0\t5.0\t200.0\n"
                             "2\t0.010\t11.0\t21.0\t31.0\t-11.0\t6.0\t210.0\n"
                             "3\t0.020\t12.5\t22.0\t32.0\t-12.0\t7.0\t220.0\n";

constexpr const char* kAoa = "frames = 3 markers = 2 Hz = 60\n"
                             "1 2 3\n-4 0.5 8\n"
                             "1.5 2 3\n-4 0.75 8.25\n"
                             "2 2.5 3\n-4.5 1 8.5\n";

template <typename T> QelReader* MakeReader(QelManager* m, QelStatus* s) { return QelNew<T>(m, 0, s); }
template <typename T> QelWriter* MakeWriter(QelManager* m, QelStatus* s) { return QelNew<T>(m, 0, s); }

struct RoundTripFormat {
    const char* label;
    const char* extension;
    // The file the round trip starts from, read by the reader of sourceExtension.
    const char* source;
    const char* sourceExtension;
    QelReader* (*makeSourceReader)(QelManager*, QelStatus*);
    QelReader* (*makeReader)(QelManager*, QelStatus*);
    QelWriter* (*makeWriter)(QelManager*, QelStatus*);
    int frames;
    double tolerance;
};

const RoundTripFormat kRoundTripFormats[] = {
    {"BVH", "bvh", kBvh, "bvh", &MakeReader<QelBvhReader>, &MakeReader<QelBvhReader>, &MakeWriter<QelBvhWriter>, 4, 1e-3},
    {"HTR", "htr", kHtr, "htr", &MakeReader<QelMotionAnalysisReader>, &MakeReader<QelMotionAnalysisReader>,
     &MakeWriter<QelHtrWriter>, 3, 1e-3},
    {"AOA", "aoa", kAoa, "aoa", &MakeReader<QelAoaReader>, &MakeReader<QelAoaReader>, &MakeWriter<QelAoaWriter>, 3, 1e-3},
    {"TRC", "trc", kTrc, "trc", &MakeReader<QelTrcReader>, &MakeReader<QelTrcReader>, &MakeWriter<QelTrcWriter>, 3, 1e-3},
    // C3D starts from the markers of a TRC file, written once as C3D.
    {"C3D", "c3d", kTrc, "trc", &MakeReader<QelTrcReader>, &MakeReader<QelC3dReader>, &MakeWriter<QelC3dWriter>, 3, 1e-3},
};

// Every node's transform keys: "node/property.channel" -> (seconds, value) per key.
using Keys = std::map<std::string, std::vector<std::pair<double, double>>>;

class MotionRoundTripTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        manager = QelManager::Create();
        ASSERT_TRUE(Platform::CreateTemporaryFolder(nullptr, "qelmotionrt.", folder));
    }
    void TearDown() override
    {
        manager->Destroy();
        Platform::RemoveFolderTree(folder.c_str());
    }

    QelIOSettings* FreshSettings()
    {
        QelIOSettings* settings = QelIOSettings::Create(manager, "IOSRoot");
        manager->FillIOSettings(settings, true);
        manager->FillIOSettings(settings, false);
        return settings;
    }
    static std::string Extension(const std::string& path) { return path.substr(path.rfind('.') + 1); }
    QelScene* Read(QelReader* (*make)(QelManager*, QelStatus*), const std::string& path)
    {
        QelScene* scene = QelScene::Create(manager, "Read");
        if (throughImporter) {
            // As an application imports: the format from the extension, the importer's own settings.
            QelImporter* importer = QelImporter::Create(manager, "");
            const int id = manager->GetIOPluginRegistry()->FindReaderByExtension(Extension(path).c_str());
            const bool ok = importer->Initialize(path.c_str(), id) && importer->Import(scene);
            status = importer->GetStatus();
            importer->Destroy();
            return ok ? scene : nullptr;
        }
        QelIOSettings* settings = FreshSettings();
        QelReader* reader = make(manager, &status);
        reader->SetIOSettings(settings);
        const bool ok = reader->OpenFile(path.c_str()) && reader->GetReadOptions(false) && reader->Read(scene);
        QelDelete(reader);
        settings->Destroy();
        return ok ? scene : nullptr;
    }
    // The writer as a caller that sets nothing: its own defaults only.
    bool Write(QelWriter* (*make)(QelManager*, QelStatus*), QelScene* scene, const std::string& path)
    {
        if (throughImporter) {
            QelExporter* exporter = QelExporter::Create(manager, "");
            const int id = manager->GetIOPluginRegistry()->FindWriterByExtension(Extension(path).c_str());
            // The writer's own option defaults, as the plug-in path below takes them.
            const bool ok = exporter->Initialize(path.c_str(), id) && exporter->GetExportOptions() && exporter->Export(scene);
            status = exporter->GetStatus();
            exporter->Destroy();
            return ok;
        }
        QelIOSettings* settings = FreshSettings();
        QelWriter* writer = make(manager, &status);
        writer->SetIOSettings(settings);
        bool ok = writer->CreateOutputFile(path.c_str()) && writer->GetWriteOptions() && writer->Write(scene);
        ok = writer->CloseOutputFile() && ok;
        QelDelete(writer);
        settings->Destroy();
        return ok;
    }
    static void Put(const std::string& text, const std::string& path)
    {
        std::FILE* file = std::fopen(path.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fwrite(text.data(), 1, text.size(), file);
        std::fclose(file);
    }
    // Writes the scene with the format's writer (once into the format first when it came from
    // another), reads it back and checks both sides; returns the keys the comparison started from.
    Keys ExpectRoundTrip(const RoundTripFormat& format, QelScene* first, const std::string& staticAfterWrite = "");
    static Keys KeysOf(QelScene* scene, std::vector<std::string>& names)
    {
        Keys keys;
        QelAnimStack* stack = scene->FindAnimStack(scene->ActiveAnimStackName.GetString().Buffer());
        if (!stack) stack = scene->GetCurrentAnimationStack();
        QelAnimLayer* layer = stack ? stack->GetLayer(0) : nullptr;
        std::vector<QelNode*> pending{scene->GetRootNode()};
        while (!pending.empty()) {
            QelNode* node = pending.back();
            pending.pop_back();
            if (node != scene->GetRootNode()) names.push_back(node->GetName());
            for (QelProperty* property : {&node->LclTranslation, &node->LclRotation})
                for (const char* channel : {"X", "Y", "Z"}) {
                    QelAnimCurve* curve = layer ? property->GetCurve(layer, property->GetName(), channel, false) : nullptr;
                    if (!curve || curve->KeyGetCount() == 0) continue;
                    auto& list = keys[std::string(node->GetName()) + "/" + property->GetName().Buffer() + "." + channel];
                    for (int k = 0; k < curve->KeyGetCount(); ++k)
                        list.emplace_back(curve->KeyGetTime(k).GetSeconds(), curve->KeyGetValue(k));
                }
            for (int i = 0; i < node->GetChildCount(); ++i) pending.push_back(node->GetChild(i));
        }
        return keys;
    }

    QelManager* manager = nullptr;
    QelStatus status;
    std::string folder;
    // Reads and writes go through the importer and exporter in place of the plug-ins alone.
    bool throughImporter = false;
};

// Both sides name the same nodes and hold the same keys, within the tolerance.
void ExpectSameKeys(const std::vector<std::string>& firstNames, const Keys& before,
                    const std::vector<std::string>& secondNames, const Keys& after, double tolerance)
{
    EXPECT_EQ(secondNames, firstNames);
    ASSERT_FALSE(before.empty());
    EXPECT_EQ(after.size(), before.size());
    for (const auto& [curve, keys] : before) {
        auto found = after.find(curve);
        ASSERT_NE(found, after.end()) << curve;
        ASSERT_EQ(found->second.size(), keys.size()) << curve;
        for (size_t k = 0; k < keys.size(); ++k) {
            EXPECT_NEAR(found->second[k].first, keys[k].first, 1e-6) << curve << " key " << k;
            EXPECT_NEAR(found->second[k].second, keys[k].second, tolerance) << curve << " key " << k;
        }
    }
}

size_t LongestCurve(const Keys& keys)
{
    size_t longest = 0;
    for (const auto& entry : keys) longest = std::max(longest, entry.second.size());
    return longest;
}

Keys MotionRoundTripTest::ExpectRoundTrip(const RoundTripFormat& format, QelScene* first,
                                          const std::string& staticAfterWrite)
{
    if (format.makeSourceReader != format.makeReader) {
        // Into the format once, so that both sides of the comparison come from it.
        const std::string once = folder + "/once." + format.extension;
        EXPECT_TRUE(Write(format.makeWriter, first, once)) << status.GetErrorString();
        first = Read(format.makeReader, once);
        EXPECT_NE(first, nullptr) << status.GetErrorString();
        if (!first) return {};
    }
    const std::string path = folder + "/out." + format.extension;
    EXPECT_TRUE(Write(format.makeWriter, first, path)) << status.GetErrorString();
    QelScene* second = Read(format.makeReader, path);
    EXPECT_NE(second, nullptr) << status.GetErrorString();
    if (!second) return {};
    std::vector<std::string> firstNames;
    std::vector<std::string> secondNames;
    Keys before = KeysOf(first, firstNames);
    if (!staticAfterWrite.empty())
        std::erase_if(before, [&](const auto& entry) { return entry.first.rfind(staticAfterWrite, 0) == 0; });
    ExpectSameKeys(firstNames, before, secondNames, KeysOf(second, secondNames), format.tolerance);
    return before;
}

TEST_F(MotionRoundTripTest, DefaultWritesGiveBackJointsFramesAndKeys)
{
    for (const RoundTripFormat& format : kRoundTripFormats) {
        SCOPED_TRACE(format.label);
        const std::string sourcePath = folder + "/source." + format.sourceExtension;
        Put(format.source, sourcePath);
        QelScene* first = Read(format.makeSourceReader, sourcePath);
        ASSERT_NE(first, nullptr) << status.GetErrorString();
        const Keys before = ExpectRoundTrip(format, first);
        // Every frame of the source is a key of its animated channels.
        EXPECT_EQ(LongestCurve(before), size_t(format.frames));
    }
}

TEST_F(MotionRoundTripTest, ImporterAndExporterGiveBackJointsFramesAndKeys)
{
    throughImporter = true;
    for (const RoundTripFormat& format : kRoundTripFormats) {
        SCOPED_TRACE(format.label);
        const std::string sourcePath = folder + "/source." + format.sourceExtension;
        Put(format.source, sourcePath);
        QelScene* first = Read(format.makeSourceReader, sourcePath);
        ASSERT_NE(first, nullptr) << status.GetErrorString();
        EXPECT_EQ(LongestCurve(ExpectRoundTrip(format, first)), size_t(format.frames));
    }
}

// Files as capture programs and other tools write them: each reads as its plain form does (when it
// has one) and goes through every writer of its format and back unchanged.
struct ToolFile {
    const char* label;
    const char* extension;
    std::string text;
    // The same motion in the form the round trip table starts from; empty: nothing to compare.
    std::string plain;
    int frames;
    // Curves the writer's defaults write as a static value (BVH joints below the root take
    // rotations only), left out of the round trip.
    const char* staticAfterWrite = "";
};

std::string Replace(std::string text, const std::string& from, const std::string& to)
{
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

std::vector<ToolFile> ToolFiles()
{
    const std::string bvh = kBvh;
    const std::string htr = kHtr;
    const std::string trc = kTrc;
    std::vector<ToolFile> files = {
        {"BVH CRLF", "bvh", Replace(bvh, "\n", "\r\n"), bvh, 4},
        {"BVH CR", "bvh", Replace(bvh, "\n", "\r"), bvh, 4},
        {"BVH spaces, no last line end", "bvh", Replace(Replace(bvh, "\t", "    "), "8 0 0\n", "8 0 0"), bvh, 4},
        {"BVH with a byte-order mark", "bvh", "\xEF\xBB\xBF" + bvh, bvh, 4},
        {"BVH blank lines after the frames", "bvh", bvh + "\n\n", bvh, 4},
        {"BVH frame time with many digits", "bvh", Replace(bvh, "0.008333\n", "0.0083333333333333\n"), "", 4},
        {"BVH number forms", "bvh",
         Replace(Replace(bvh, "1 2 3 0 0 0 10 0 0 5 0 0", "1.0e+00 2.000 3e0 -0 0.0 0 1.0e1 0 -0.0 .5e1 0 0"),
                 "4 5 6 0 0 0 20 0 0 6 0 0", "4 5 6 +0 0 0 20 1.0e-09 0 6 0 0"),
         bvh, 4},
        {"BVH joints in XYZ and YXZ order", "bvh",
         Replace(Replace(Replace(Replace(bvh, "\t\tCHANNELS 3 Zrotation Xrotation Yrotation",
                                         "\t\tCHANNELS 3 Xrotation Yrotation Zrotation"),
                                 "\t\t\tCHANNELS 3 Xrotation Yrotation Zrotation", "\t\t\tCHANNELS 3 Yrotation Xrotation Zrotation"),
                         "0 0 0 10 0 0 5 0 0\n", "0 0 0 0 0 10 0 0 5\n"),
                 "20 0 0 6 0 0\n", "0 0 20 0 0 6\n"),
         "", 4},
        {"BVH six channels on a joint", "bvh",
         Replace(Replace(Replace(Replace(Replace(bvh, "\t\tCHANNELS 3 Zrotation Xrotation Yrotation\n\t\tJOINT",
                                                 "\t\tCHANNELS 6 Xposition Yposition Zposition Zrotation Xrotation Yrotation\n\t\tJOINT"),
                                         "0 0 0 10 0 0 5", "0 0 0 0 10 0 10 0 0 5"),
                                 "0 0 0 20 0 0 6", "0 0 0 0 11 0 20 0 0 6"),
                         "0 45 0 30 0 0 7", "0 45 0 0 12 0 30 0 0 7"),
                 "0 50 0 35 0 0 8", "0 50 0 1 12 0 35 0 0 8"),
         "", 4, "Chest/Lcl Translation"},
        {"BVH six channels on every joint, positions at the offsets", "bvh",
         Replace(Replace(Replace(Replace(Replace(Replace(bvh, "\t\tCHANNELS 3 Zrotation Xrotation Yrotation\n",
                                                         "\t\tCHANNELS 6 Xposition Yposition Zposition Yrotation Xrotation Zrotation\n"),
                                                 "\t\t\tCHANNELS 3 Zrotation Xrotation Yrotation\n",
                                                 "\t\t\tCHANNELS 6 Xposition Yposition Zposition Yrotation Xrotation Zrotation\n"),
                                         " 0 0 0 10 0 0 5 0 0\n", " 0 0 0 0 10 0 0 0 10 0 6 0 0 0 5\n"),
                                 " 0 0 0 20 0 0 6 0 0\n", " 0 0 0 0 10 0 0 0 20 0 6 0 0 0 6\n"),
                         " 0 45 0 30 0 0 7 0 0\n", " 0 45 0 0 10 0 0 0 30 0 6 0 0 0 7\n"),
                 " 0 50 0 35 0 0 8 0 0\n", " 0 50 0 0 10 0 0 0 35 0 6 0 0 0 8\n"),
         bvh, 4},
        {"BVH more frame lines than counted", "bvh", Replace(bvh, "Frames: 4", "Frames: 3"), "", 3},
        {"BVH turns about every axis in YXZ order", "bvh",
         Replace(Replace(Replace(Replace(Replace(bvh, "Zrotation Xrotation Yrotation\n\tJOINT", "Yrotation Xrotation Zrotation\n\tJOINT"),
                                         "1 2 3 0 0 0", "1 2 3 170 -80 95.5"),
                                 "4 5 6 0 0 0", "4 5 6 -175 85 -100"),
                         "7 8 9 0 45 0", "7 8 9 30 60 -120"),
                 "7 9 9 0 50 0", "7 9 9 -30 89.9 179.9"),
         "", 4},
        {"BVH a root turning only", "bvh",
         Replace(Replace(Replace(Replace(Replace(bvh, "CHANNELS 6 Xposition Yposition Zposition Zrotation Xrotation Yrotation",
                                                 "CHANNELS 3 Zrotation Xrotation Yrotation"),
                                         "1 2 3 0 0 0", "0 0 0"),
                                 "4 5 6 0 0 0", "0 0 0"),
                         "7 8 9 0 45 0", "0 45 0"),
                 "7 9 9 0 50 0", "0 50 0"),
         "", 4},
        {"BVH at 90 frames a second", "bvh", Replace(bvh, "0.008333\n", "0.0111111\n"), "", 4},
        {"BVH at 24 frames a second", "bvh", Replace(bvh, "0.008333\n", "0.041667\n"), "", 4},
        {"BVH at a frame time of no whole rate", "bvh", Replace(bvh, "0.008333\n", "0.03\n"), "", 4},
        {"HTR CRLF and comments", "htr",
         "# written by a capture program\r\n" + Replace(Replace(htr, "\n", "\r\n"), "[BasePosition]", "# base\r\n[BasePosition]"),
         htr, 3},
        {"HTR header keys in another order and case", "htr",
         Replace(Replace(Replace(htr, "NumSegments 2\nNumFrames 3\n", "numframes 3\nNUMSEGMENTS 2\n"),
                         "DataFrameRate 60\n", ""),
                 "ScaleFactor 1.0\n", "ScaleFactor 1.0\nDataFrameRate 60\n"),
         htr, 3},
        {"HTR angles in radians", "htr",
         Replace(Replace(Replace(Replace(htr, "Degrees", "Radians"), "\t0\t30\t0\t100", "\t0\t0.5235987755982988\t0\t100"),
                         "0\t10\t0\t1.0\n3\t4\t7\t6\t0\t20\t0", "0\t0.17453292519943295\t0\t1.0\n3\t4\t7\t6\t0\t0.3490658503988659\t0"),
                 "1\t0\t0\t0\t5\t0\t0\t1.0\n2\t0\t0\t0\t15\t0\t0\t1.0\n3\t0\t0\t0\t25",
                 "1\t0\t0\t0\t0.08726646259971647\t0\t0\t1.0\n2\t0\t0\t0\t0.2617993877991494\t0\t0\t1.0\n3\t0\t0\t0\t0.4363323129985824"),
         htr, 3},
        {"HTR turns about every axis in ZYX order", "htr",
         Replace(Replace(Replace(htr, "EulerRotationOrder XYZ", "EulerRotationOrder ZYX"), "2\t4\t5\t6\t0\t10\t0\t1.0",
                         "2\t4\t5\t6\t170\t-80\t95.5\t1.0"),
                 "3\t4\t7\t6\t0\t20\t0\t1.0", "3\t4\t7\t6\t-175\t85\t-100\t1.0"),
         "", 3},
        {"HTR inches, a scale factor, 120 frames a second and the X bone axis", "htr",
         Replace(Replace(Replace(Replace(htr, "CalibrationUnits mm", "CalibrationUnits in"), "ScaleFactor 1.0", "ScaleFactor 2.5"),
                         "DataFrameRate 60", "DataFrameRate 120"),
                 "BoneLengthAxis Y", "BoneLengthAxis X"),
         "", 3},
        {"AOA CRLF, tabs and text before the header", "aoa",
         "Adaptive Optics\r\nsession 4\r\n" + Replace(Replace(kAoa, "\n", "\r\n"), " ", "\t"), kAoa, 3},
        {"AOA capitals and exponents", "aoa",
         Replace(Replace(Replace(kAoa, "frames = 3 markers = 2 Hz", "FRAMES = 3 MARKERS = 2 HZ"), "1.5 2 3", "1.5e0 2.0 3"),
                 "-4 0.5 8", "-4 5e-1 8"),
         kAoa, 3},
        {"TRC with a byte-order mark", "trc", "\xEF\xBB\xBF" + trc, trc, 3},
        {"HTR with a byte-order mark", "htr", "\xEF\xBB\xBF" + htr, htr, 3},
        {"AOA with a byte-order mark", "aoa", "\xEF\xBB\xBF" + std::string(kAoa), kAoa, 3},
        {"HTR a child segment listed before its parent", "htr",
         Replace(Replace(htr, "Upper\tGLOBAL\nLower\tUpper\n", "Lower\tUpper\nUpper\tGLOBAL\n"),
                 "Upper\t10\t20\t30\t0\t30\t0\t100\nLower\t0\t100\t0\t0\t0\t0\t50\n",
                 "Lower\t0\t100\t0\t0\t0\t0\t50\nUpper\t10\t20\t30\t0\t30\t0\t100\n"),
         htr, 3},
        {"HTR at 90 frames a second", "htr", Replace(htr, "DataFrameRate 60", "DataFrameRate 90"), "", 3},
        {"HTR at 100 frames a second", "htr", Replace(htr, "DataFrameRate 60", "DataFrameRate 100"), "", 3},
        {"HTR at 240 frames a second", "htr", Replace(htr, "DataFrameRate 60", "DataFrameRate 240"), "", 3},
        {"HTR at 24 frames a second", "htr", Replace(htr, "DataFrameRate 60", "DataFrameRate 24"), "", 3},
        {"HTR at 1000 frames a second", "htr", Replace(htr, "DataFrameRate 60", "DataFrameRate 1000"), "", 3},
        {"HTR at 33 frames a second", "htr", Replace(htr, "DataFrameRate 60", "DataFrameRate 33"), "", 3},
        {"TRC CRLF", "trc", Replace(trc, "\n", "\r\n"), trc, 3},
        {"TRC gaps", "trc", Replace(trc, "2\t0.010\t11.0\t21.0\t31.0\t", "2\t0.010\t\t\t\t"), "", 3},
        {"TRC frames from 101", "trc",
         Replace(Replace(Replace(trc, "\t1\t3\n", "\t101\t3\n"), "\n1\t0.000", "\n101\t1.000"),
                 "\n2\t0.010", "\n102\t1.010"),
         "", 3},
        {"TRC meters", "trc", Replace(trc, "\tmm\t", "\tm\t"), "", 3},
        {"TRC frame count below the rows", "trc", Replace(trc, "100.00\t100.00\t3\t2", "100.00\t100.00\t2\t2"), "", 2},
        {"TRC version 3, trailing tabs", "trc",
         Replace(Replace(Replace(trc, "PathFileType\t4", "PathFileType\t3"), "\tOrigDataRate\tOrigDataStartFrame\tOrigNumFrames", ""),
                 "\t100.00\t1\t3\n", "\t\n"),
         "", 3},
        {"TRC a gap on the last marker, the line cut after its fields", "trc",
         Replace(trc, "\t-11.0\t6.0\t210.0\n", "\t\t\t\n"), Replace(trc, "\t-11.0\t6.0\t210.0\n", "\t\t\t \n"), 3},
        {"TRC trailing tabs", "trc", Replace(Replace(trc, "210.0\n", "210.0\t\n"), "220.0\n", "220.0\t\t\n"), trc, 3},
    };
    return files;
}

TEST_F(MotionRoundTripTest, ToolWrittenFilesReadAsTheirPlainFormsAndRoundTrip)
{
    for (const ToolFile& file : ToolFiles()) {
        SCOPED_TRACE(file.label);
        const std::string path = folder + "/tool." + file.extension;
        Put(file.text, path);
        for (const RoundTripFormat& format : kRoundTripFormats) {
            if (std::string(format.sourceExtension) != file.extension) continue;
            SCOPED_TRACE(format.label);
            QelScene* first = Read(format.makeSourceReader, path);
            ASSERT_NE(first, nullptr) << status.GetErrorString();
            std::vector<std::string> names;
            const Keys keys = KeysOf(first, names);
            EXPECT_EQ(LongestCurve(keys), size_t(file.frames));
            if (!file.plain.empty()) {
                const std::string plainPath = folder + "/plain." + file.extension;
                Put(file.plain, plainPath);
                QelScene* plain = Read(format.makeSourceReader, plainPath);
                ASSERT_NE(plain, nullptr) << status.GetErrorString();
                std::vector<std::string> plainNames;
                ExpectSameKeys(plainNames, KeysOf(plain, plainNames), names, keys, 1e-9);
            }
            ExpectRoundTrip(format, first, file.staticAfterWrite);
        }
    }
}

} // namespace
