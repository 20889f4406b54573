#include "sdk/animation/QelAnimCurve.h"
#include "tests/sdk/core/QelFileTestSupport.h"
#include "sdk/animation/QelAnimCurveKey.h"
#include "sdk/animation/QelAnimLayer.h"
#include "sdk/animation/QelAnimStack.h"
#include "sdk/core/QelMemory.h"
#include "sdk/formats/motion/QelAoaFile.h"
#include "sdk/formats/motion/QelC3dFile.h"
#include "sdk/formats/motion/QelMotionOptions.h"
#include "sdk/formats/motion/QelTrcReader.h"
#include "sdk/formats/motion/QelTrcWriter.h"
#include "sdk/io/QelExporter.h"
#include "sdk/io/QelIOSettings.h"
#include "sdk/io/QelImporter.h"
#include "sdk/object/QelManager.h"
#include "sdk/object/QelStatus.h"
#include "sdk/scene/QelMarker.h"
#include "sdk/scene/QelNode.h"
#include "sdk/scene/QelScene.h"

#include "platform/PlatformFileSystem.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace {

constexpr int kFrames = 3;
// Per marker and frame, in centimetres; marker 0 is occluded on frame 1.
constexpr double kPositions[2][kFrames][3] = {{{1.5, 2.25, -3.0}, {4.0, 5.0, 6.0}, {7.125, -8.5, 9.0}},
                                              {{-10.0, 0.5, 20.0}, {-11.0, 0.75, 21.0}, {-12.0, 1.0, 22.0}}};
constexpr const char* kNodeNames[2] = {"Actor:LFHD", "RFHD"};

QelWriter* MakeTrcWriter(QelManager* m, QelStatus* s) { return QelNew<QelTrcWriter>(m, 0, s); }
QelReader* MakeTrcReader(QelManager* m, QelStatus* s) { return QelNew<QelTrcReader>(m, 0, s); }
QelWriter* MakeAoaWriter(QelManager* m, QelStatus* s) { return QelNew<QelAoaWriter>(m, 0, s, false); }
QelReader* MakeAoaReader(QelManager* m, QelStatus* s) { return QelNew<QelAoaReader>(m, 0, s, false); }
QelWriter* MakeMcdWriter(QelManager* m, QelStatus* s) { return QelNew<QelAoaWriter>(m, 0, s, true); }
QelReader* MakeMcdReader(QelManager* m, QelStatus* s) { return QelNew<QelAoaReader>(m, 0, s, true); }
QelWriter* MakeC3dWriter(QelManager* m, QelStatus* s) { return QelNew<QelC3dWriter>(m, 0, s); }
QelReader* MakeC3dReader(QelManager* m, QelStatus* s) { return QelNew<QelC3dReader>(m, 0, s); }

// What a round trip through each format gives back.
struct OpticalFormat {
    const char* label;
    const char* extension;
    QelWriter* (*makeWriter)(QelManager*, QelStatus*);
    QelReader* (*makeReader)(QelManager*, QelStatus*);
    const char* names[2];     // the names read back
    double tolerance;         // centimetres
    bool keepsGaps;           // an occluded sample reads back occluded
    bool realFormat;          // MotionC3DRealFormat for the export
};

class OpticalExportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        manager = QelManager::Create();
        settings = QelIOSettings::Create(manager, "IOSRoot");
        manager->FillIOSettings(settings, true);
        manager->FillIOSettings(settings, false);
        ASSERT_TRUE(Platform::CreateTemporaryFolder(nullptr, "qelopticaltest.", folder));
        period.SetSeconds(1.0 / 30.0);
    }
    void TearDown() override
    {
        manager->Destroy();
        Platform::RemoveFolderTree(folder.c_str());
    }

    QelScene* MarkerScene()
    {
        QelScene* source = QelScene::Create(manager, "Source");
        source->CreateAnimStack("Take");
        source->ActiveAnimStackName.Set(QelString("Take"));
        QelAnimLayer* layer = source->FindAnimStack("Take")->GetLayer(0);
        for (int m = 0; m < 2; ++m) {
            QelNode* node = QelNode::Create(manager, kNodeNames[m]);
            QelMarker* marker = QelMarker::Create(manager, "");
            marker->SetType(1);
            node->SetNodeAttribute(marker);
            node->SetObjectFlag8(true);
            source->GetRootNode()->AddChild(node);
            const char* axes[3] = {"X", "Y", "Z"};
            for (int a = 0; a < 3; ++a) {
                QelAnimCurve* curve = node->LclTranslation.GetCurve(layer, "Lcl Translation", axes[a], true);
                for (int f = 0; f < kFrames; ++f) {
                    const QelTime time(period.Get() * f);
                    curve->KeySetInterpolation(curve->KeyAdd(time, QelAnimCurveKey(time, float(kPositions[m][f][a]))), 2);
                }
            }
            QelAnimCurve* occlusion = marker->GetOcclusionProperty().GetCurve(layer, true);
            for (int f = 0; f < kFrames; ++f) {
                const QelTime time(period.Get() * f);
                const float value = m == 0 && f == 1 ? 1.0f : 0.0f;
                occlusion->KeySetInterpolation(occlusion->KeyAdd(time, QelAnimCurveKey(time, value)), 2);
            }
        }
        return source;
    }

    bool Export(const OpticalFormat& format, QelScene* source, const std::string& path, int frames = kFrames)
    {
        QelWriter* writer = format.makeWriter(manager, &status);
        writer->SetIOSettings(settings);
        bool ok = writer->CreateOutputFile(path.c_str()) && writer->GetWriteOptions();
        if (ok) {
            settings->SetIntProp(QelMotionOptions::kExportFrameCount, frames);
            settings->SetDoubleProp(QelMotionOptions::kExportFrameRate, 30.0);
            settings->SetMotionFrameRate(settings->GetExportMotionSettings(), 0, 30.0);
            settings->SetBoolProp("Export|AdvOptGrp|FileFormat|Motion_Base|MotionC3DRealFormat", format.realFormat);
            ok = writer->Write(source);
        }
        const bool closed = writer->CloseOutputFile();
        QelDelete(writer);
        return ok && closed;
    }

    bool Import(const OpticalFormat& format, QelScene* target, const std::string& path)
    {
        QelReader* reader = format.makeReader(manager, &status);
        reader->SetIOSettings(settings);
        settings->SetIntProp(QelMotionOptions::kImportFrameCount, 0);
        const bool ok = reader->OpenFile(path.c_str()) && reader->GetReadOptions(false) && reader->Read(target);
        QelDelete(reader);
        return ok;
    }

    QelManager* manager = nullptr;
    QelIOSettings* settings = nullptr;
    QelStatus status;
    std::string folder;
    QelTime period;
};

const OpticalFormat kFormats[] = {
    {"TRC", "trc", &MakeTrcWriter, &MakeTrcReader, {"LFHD", "RFHD"}, 1e-4, true, false},
    // No names and no gaps: occluded samples go out as positions.
    {"AOA", "aoa", &MakeAoaWriter, &MakeAoaReader, {"Marker1", "Marker2"}, 1e-4, false, false},
    {"MCD", "mcd", &MakeMcdWriter, &MakeMcdReader, {"Marker1", "Marker2"}, 1e-4, false, false},
    {"C3D real", "c3d", &MakeC3dWriter, &MakeC3dReader, {"LFHD", "RFHD"}, 1e-5, true, true},
    // Integer points are kept in steps of 0.014490029 cm, cut towards zero.
    {"C3D integer", "c3d", &MakeC3dWriter, &MakeC3dReader, {"LFHD", "RFHD"}, 0.0145, true, false},
};

TEST_F(OpticalExportTest, MarkersRoundTripAsEachFormatKeepsThem)
{
    for (const OpticalFormat& format : kFormats) {
        SCOPED_TRACE(format.label);
        QelScene* source = MarkerScene();
        const std::string path = folder + "/take." + format.extension;
        ASSERT_TRUE(Export(format, source, path)) << status.GetErrorString();
        QelScene* back = QelScene::Create(manager, "Back");
        ASSERT_TRUE(Import(format, back, path)) << status.GetErrorString();
        QelAnimStack* stack = back->FindAnimStack("take");
        ASSERT_NE(stack, nullptr);
        QelAnimLayer* layer = stack->GetLayer(0);
        for (int m = 0; m < 2; ++m) {
            QelNode* node = back->GetRootNode()->FindChild(format.names[m], true);
            ASSERT_NE(node, nullptr) << format.names[m];
            const char* axes[3] = {"X", "Y", "Z"};
            QelAnimCurve* occlusion = node->GetMarker()->GetOcclusionProperty().GetCurve(layer, false);
            ASSERT_NE(occlusion, nullptr);
            for (int f = 0; f < kFrames; ++f) {
                const bool gap = format.keepsGaps && m == 0 && f == 1;
                EXPECT_EQ(occlusion->KeyGetValue(f), gap ? 1.0f : 0.0f) << m << " " << f;
                for (int a = 0; a < 3; ++a) {
                    QelAnimCurve* curve = node->LclTranslation.GetCurve(layer, "Lcl Translation", axes[a], false);
                    ASSERT_NE(curve, nullptr);
                    ASSERT_EQ(curve->KeyGetCount(), kFrames);
                    // A gap read back takes the last position seen.
                    const double expected = gap ? kPositions[m][f - 1][a] : kPositions[m][f][a];
                    EXPECT_NEAR(curve->KeyGetValue(f), expected, format.tolerance) << m << " " << f << " " << a;
                }
            }
        }
    }
}

TEST_F(OpticalExportTest, TrcTextNamesTheStartFrameAndLeavesGapsEmpty)
{
    QelScene* source = MarkerScene();
    const std::string path = folder + "/take.trc";
    ASSERT_TRUE(Export(kFormats[0], source, path)) << status.GetErrorString();
    std::string text = QelGetFile(path);
    EXPECT_NE(text.find("Frame#\tTime\tLFHD\t\t\tRFHD\t\t\t\n\t\tX1\tY1\tZ1\tX2\tY2\tZ2\t\n\n"), std::string::npos) << text;
    // Marker 0 was not seen on the second frame: three empty fields.
    EXPECT_NE(text.find("\n2\t0.033\t\t\t\t-110.00000\t7.50000\t210.00000 \n"), std::string::npos) << text;

    // Starting at 2 s at 30 frames per second is the file's frame 61.
    QelTime start;
    start.SetSeconds(2.0);
    settings->SetTimeProp(QelMotionOptions::kExportStart, start);
    ASSERT_TRUE(Export(kFormats[0], source, path)) << status.GetErrorString();
    text = QelGetFile(path);
    EXPECT_NE(text.find("30.00\t30.00\t3\t2\tmm\t30.00\t61\t3\t\n"), std::string::npos) << text;
}

TEST_F(OpticalExportTest, NoFramesNoStackAndGapsAsData)
{
    QelScene* source = MarkerScene();
    const std::string path = folder + "/take.trc";
    // No frame count: the take's own three frames.
    ASSERT_TRUE(Export(kFormats[0], source, path, 0)) << status.GetErrorString();
    const std::string take = QelGetFile(path);
    EXPECT_NE(take.find("\n3\t"), std::string::npos) << take;
    EXPECT_EQ(take.find("\n4\t"), std::string::npos) << take;

    // Without a take the markers are all seen; gaps as data likewise.
    QelScene* bare = QelScene::Create(manager, "Bare");
    QelNode* node = QelNode::Create(manager, "a:b:c");
    node->SetObjectFlag8(true);
    bare->GetRootNode()->AddChild(node);
    ASSERT_TRUE(Export(kFormats[0], bare, path)) << status.GetErrorString();
    const std::string text = QelGetFile(path);
    EXPECT_NE(text.find("Frame#\tTime\tc\t\t\t\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\n1\t0.000\t0.00000\t0.00000\t0.00000 \n"), std::string::npos) << text;
}

TEST_F(OpticalExportTest, AFailedExportLeavesTheTargetAlone)
{
    const std::string path = folder + "/kept.trc";
    {
        std::ofstream out(path);
        out << "keep";
    }
    QelTrcWriter writer(manager, 0, &status);
    writer.SetIOSettings(settings);
    ASSERT_TRUE(writer.CreateOutputFile(path.c_str()));
    EXPECT_FALSE(writer.Write(nullptr));
    EXPECT_STREQ(status.GetErrorString(), "Invalid document handle");
    EXPECT_TRUE(writer.CloseOutputFile());
    EXPECT_EQ(QelGetFile(path), "keep");
    EXPECT_FALSE(writer.CloseOutputFile());
    EXPECT_STREQ(status.GetErrorString(), "File not opened");
}

// The exporter and the importer reach every marker format through the registry's rows.
TEST_F(OpticalExportTest, RegistryRowsWriteAndReadEachFormat)
{
    struct Row {
        const char* extension;
        const char* reference;
    } rows[] = {{"trc", "TRC:optical"}, {"aoa", "AOA:optical"}, {"mcd", "MCD:optical"}, {"c3d", "C3D:optical"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.extension);
        QelScene* source = MarkerScene();
        const std::string path = folder + "/registry." + row.extension;
        QelExporter* exporter = QelExporter::Create(manager, "");
        ASSERT_TRUE(exporter->Initialize(path.c_str()));
        exporter->GetIOSettings()->SetIntProp(QelMotionOptions::kExportFrameCount, kFrames);
        exporter->GetIOSettings()->SetDoubleProp(QelMotionOptions::kExportFrameRate, 30.0);
        EXPECT_TRUE(exporter->Export(source)) << exporter->GetStatus().GetErrorString();
        exporter->Destroy();
        QelScene* back = QelScene::Create(manager, "Back");
        QelImporter* importer = QelImporter::Create(manager, "");
        ASSERT_TRUE(importer->Initialize(path.c_str())) << importer->GetStatus().GetErrorString();
        EXPECT_TRUE(importer->Import(back)) << importer->GetStatus().GetErrorString();
        importer->Destroy();
        QelNode* reference = back->GetRootNode()->FindChild(row.reference, false);
        ASSERT_NE(reference, nullptr);
        EXPECT_EQ(reference->GetChildCount(), 2);
    }
}

TEST_F(OpticalExportTest, AoaHeadersAndFrames)
{
    struct Case {
        const char* label;
        const char* text;
        bool ok;
    } cases[] = {
        {"capitals", "FRAMES = 2 MARKERS = 1 HZ = 60\n1 2 3\n0 0 0\n", true},
        {"free text first", "made by hand\n\nsome more\nframes = 2 markers = 1 Hz = 60\n1 2 3\n0 0 0\n", true},
        {"no blanks around the equals signs", "frames=2 markers=1 Hz=60\n1 2 3\n0 0 0\n", false},
        {"no header", "1 2 3\n0 0 0\n", false},
        {"ends inside a frame", "frames = 2 markers = 2 Hz = 60\n1 2 3\n4 5 6\n7 8 9\n", false},
        {"rate 0", "frames = 2 markers = 1 Hz = 0\n1 2 3\n0 0 0\n", false},
        // The last frame's time would lie past the time range.
        {"frame count past the time range", "frames = 1392598707 markers = 1 Hz = 1\n1 2 3\n0 0 0\n", false},
        {"rate near 0", "frames = 3 markers = 1 Hz = 1e-12\n1 2 3\n0 0 0\n4 5 6\n", false},
    };
    for (const Case& c : cases) {
        for (bool mcd : {false, true}) {
            SCOPED_TRACE(std::string(c.label) + (mcd ? " mcd" : " aoa"));
            const std::string path = folder + (mcd ? "/walk.mcd" : "/walk.aoa");
            {
                std::ofstream out(path, std::ios::binary);
                out << c.text;
            }
            QelScene* scene = QelScene::Create(manager, "Scene");
            const OpticalFormat& format = kFormats[mcd ? 2 : 1];
            ASSERT_EQ(Import(format, scene, path), c.ok) << status.GetErrorString();
            if (!c.ok) {
                EXPECT_STREQ(status.GetErrorString(), "File is corrupted (or invalid)");
                continue;
            }
            QelNode* reference = scene->GetRootNode()->FindChild(mcd ? "MCD:optical" : "AOA:optical", false);
            ASSERT_NE(reference, nullptr);
            QelNode* marker = reference->FindChild("Marker1", false);
            ASSERT_NE(marker, nullptr);
            QelAnimLayer* layer = scene->FindAnimStack("walk")->GetLayer(0);
            QelAnimCurve* x = marker->LclTranslation.GetCurve(layer, "Lcl Translation", "X", false);
            QelAnimCurve* occlusion = marker->GetMarker()->GetOcclusionProperty().GetCurve(layer, false);
            ASSERT_EQ(x->KeyGetCount(), 2);
            // An exact zero is a sample not seen: it keeps the last position.
            EXPECT_EQ(x->KeyGetValue(1), 1.0f);
            EXPECT_EQ(occlusion->KeyGetValue(1), 1.0f);
        }
    }
}

} // namespace
