// Every motion format read, written with the writer's default options and read again gives back
// its joints or markers, its frame count and its keys.
#include "sdk/animation/QelAnimCurve.h"
#include "sdk/animation/QelAnimStack.h"
#include "sdk/core/QelMemory.h"
#include "sdk/formats/motion/QelBvhReader.h"
#include "sdk/formats/motion/QelBvhWriter.h"
#include "sdk/formats/motion/QelC3dFile.h"
#include "sdk/formats/motion/QelHtrWriter.h"
#include "sdk/formats/motion/QelMotionAnalysisReader.h"
#include "sdk/formats/motion/QelMotionOptions.h"
#include "sdk/formats/motion/QelTrcReader.h"
#include "sdk/formats/motion/QelTrcWriter.h"
#include "sdk/io/QelIOSettings.h"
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
    QelScene* Read(QelReader* (*make)(QelManager*, QelStatus*), const std::string& path)
    {
        QelScene* scene = QelScene::Create(manager, "Read");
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
        QelIOSettings* settings = FreshSettings();
        QelWriter* writer = make(manager, &status);
        writer->SetIOSettings(settings);
        bool ok = writer->CreateOutputFile(path.c_str()) && writer->GetWriteOptions() && writer->Write(scene);
        ok = writer->CloseOutputFile() && ok;
        QelDelete(writer);
        settings->Destroy();
        return ok;
    }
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
};

TEST_F(MotionRoundTripTest, DefaultWritesGiveBackJointsFramesAndKeys)
{
    for (const RoundTripFormat& format : kRoundTripFormats) {
        SCOPED_TRACE(format.label);
        const std::string sourcePath = folder + "/source." + format.sourceExtension;
        std::FILE* file = std::fopen(sourcePath.c_str(), "wb");
        std::fputs(format.source, file);
        std::fclose(file);
        QelScene* first = Read(format.makeSourceReader, sourcePath);
        ASSERT_NE(first, nullptr) << status.GetErrorString();
        if (format.makeSourceReader != format.makeReader) {
            // Into the format once, so that both sides of the comparison come from it.
            const std::string once = folder + "/once." + format.extension;
            ASSERT_TRUE(Write(format.makeWriter, first, once)) << status.GetErrorString();
            first = Read(format.makeReader, once);
            ASSERT_NE(first, nullptr) << status.GetErrorString();
        }
        const std::string path = folder + "/out." + format.extension;
        ASSERT_TRUE(Write(format.makeWriter, first, path)) << status.GetErrorString();
        QelScene* second = Read(format.makeReader, path);
        ASSERT_NE(second, nullptr) << status.GetErrorString();

        std::vector<std::string> firstNames;
        std::vector<std::string> secondNames;
        const Keys before = KeysOf(first, firstNames);
        const Keys after = KeysOf(second, secondNames);
        EXPECT_EQ(secondNames, firstNames);
        ASSERT_FALSE(before.empty());
        size_t longest = 0;
        for (const auto& [curve, keys] : before) {
            longest = std::max(longest, keys.size());
            auto found = after.find(curve);
            ASSERT_NE(found, after.end()) << curve;
            ASSERT_EQ(found->second.size(), keys.size()) << curve;
            for (size_t k = 0; k < keys.size(); ++k) {
                EXPECT_NEAR(found->second[k].first, keys[k].first, 1e-6) << curve << " key " << k;
                EXPECT_NEAR(found->second[k].second, keys[k].second, format.tolerance) << curve << " key " << k;
            }
        }
        // Every frame of the source is a key of its animated channels.
        EXPECT_EQ(longest, size_t(format.frames));
    }
}

} // namespace
