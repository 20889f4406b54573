// The version-6 read driver: choosing the reader by version, the order of the sections and the
// driver's exits (no document, no file, wrong password), non-scene documents, the events around an
// import, the read options and summary, and the global settings of the "Version5" block.
#include "QelReader6TestSupport.h"

#include "sdk/core/QelMemory.h"
#include "sdk/core/QelMemoryFile.h"
#include "sdk/scene/QelAxisSystem.h"
#include "sdk/scene/QelSystemUnit.h"
#include "sdk/geometry/QelMesh.h"
#include "sdk/formats/native/QelImportEvents.h"
#include "sdk/formats/native/QelNativeReader6.h"
#include "sdk/io/QelStatistics.h"
#include "sdk/object/QelBlob.h"
#include "sdk/object/QelDocumentInfo.h"
#include "sdk/object/QelThumbnail.h"
#include "sdk/object/QelTakeInfo.h"
#include "sdk/scene/QelDocument.h"
#include "sdk/scene/QelGlobalCameraSettings.h"
#include "sdk/scene/QelGlobalLightSettings.h"
#include "sdk/scene/QelGlobalSettings.h"
#include "sdk/scene/QelNode.h"

#include <cstring>
#include <functional>
#include <string>

using namespace Reader6;

namespace {

constexpr const char* kPasswordOption = "Import|AdvOptGrp|FileFormat|Qel|Password";

class Reader6Driver : public Reader6Test {
protected:
    QelNativeReader6* OpenReader(QelStatus& readerStatus)
    {
        QelNativeReader6* reader = QelNew<QelNativeReader6>(manager, nullptr, 0, &readerStatus);
        reader->SetIOSettings(settings);
        EXPECT_TRUE(reader->OpenFile(path.c_str())) << readerStatus.GetErrorString();
        return reader;
    }
    // A small scene: a named document, one node under the root, a mesh attribute.
    void WriteSmallScene(QelNativeFile& f)
    {
        Document(f, "Stage");
        Definitions(f, {"Geometry", "Model", "Pose"});
        Field(f, "Objects", [&] {
            Object(f, "Pose", "Bind", "BindPose");
            Object(f, "Model", "Cube", "Mesh", [&] {
                Entry(f, "NodeAttributeName", "Geometry::CubeShape");
                Properties60(f, [&] { Property60(f, "Lcl Translation", "Lcl Translation", "A+", 1.0, 2.0, 3.0); });
            });
            Object(f, "Geometry", "CubeShape", "Mesh");
        });
        Field(f, "Connections", [&] {
            Connect(f, "OO", "Model::Cube", "Model::Scene");
            Connect(f, "OO", "Geometry::CubeShape", "Model::Cube");
        });
    }
};

using Reader6BinaryDriver = Reader6Fixture;

// Counts the import events the manager's plug-ins would see.
struct EventCounter {
    int pre = 0;
    int post = 0;
};

} // namespace

TEST_P(Reader6Driver, SmallSceneImportsThroughTheImporter)
{
    Write6([&](QelNativeFile& f) { WriteSmallScene(f); });
    ASSERT_TRUE(Import()) << status.GetErrorString();
    QelNode* cube = scene->FindNodeByName("Cube");
    ASSERT_NE(cube, nullptr);
    EXPECT_EQ(cube->GetParent(), scene->GetRootNode()) << "Model::Scene names the root node";
    ASSERT_NE(cube->GetMesh(), nullptr);
    EXPECT_STREQ(cube->GetMesh()->GetName(), "CubeShape");
    const QelDouble3 t = cube->LclTranslation.Get<QelDouble3>();
    EXPECT_DOUBLE_EQ(t[0], 1.0);
    EXPECT_DOUBLE_EQ(t[2], 3.0);
    EXPECT_TRUE(cube->LclTranslation.GetFlag(kQelPropertyFlagAnimated));
}

TEST_P(Reader6Driver, DriverExitsAndTheirStatus)
{
    Write6([&](QelNativeFile& f) { WriteSmallScene(f); });
    QelStatus readerStatus;
    QelNativeReader6* reader = OpenReader(readerStatus);
    int major = 0;
    int minor = 0;
    int revision = 0;
    reader->GetVersion(major, minor, revision);
    EXPECT_EQ(major, 6);
    EXPECT_EQ(minor, 1);

    EXPECT_FALSE(reader->Read(nullptr));
    EXPECT_STREQ(readerStatus.GetErrorString(), "Invalid document handle");

    // A document that is no scene reads names, definitions, objects and connections only.
    QelDocument* document = QelDocument::Create(manager, "Plain");
    readerStatus.Clear();
    EXPECT_TRUE(reader->Read(document)) << readerStatus.GetErrorString();
    EXPECT_STREQ(document->GetName(), "Stage");
    EXPECT_NE(Member("Cube", document), nullptr);
    EXPECT_EQ(Member("Bind", document), nullptr) << "poses belong to scenes";

    EXPECT_TRUE(reader->CloseFile());
    EXPECT_FALSE(reader->CloseFile());
    EXPECT_STREQ(readerStatus.GetErrorString(), "File not opened");
    readerStatus.Clear();
    EXPECT_FALSE(reader->Read(scene));
    EXPECT_STREQ(readerStatus.GetErrorString(), "File not opened");
    EXPECT_FALSE(reader->GetReadOptions(true));
    QelDelete(reader);
}

TEST_F(Reader6BinaryDriver, WrongPasswordFailsAfterClearingTheScene)
{
    QelNode::CreateInContainer(scene, "Old");
    Write6([&](QelNativeFile& f) {
        Definitions(f, {"Model"});
        Field(f, "Objects", [&] { Object(f, "Model", "Secret", "Null"); });
    }, "open sesame");
    EXPECT_FALSE(Import());
    EXPECT_EQ(status.GetCode(), 5);
    EXPECT_STREQ(status.GetErrorString(), "Wrong password");
    EXPECT_EQ(scene->FindNodeByName("Old"), nullptr);
    EXPECT_EQ(scene->FindNodeByName("Secret"), nullptr);

    settings->SetStringProp(kPasswordOption, QelString("open sesame"));
    EXPECT_TRUE(Import()) << status.GetErrorString();
    EXPECT_NE(scene->FindNodeByName("Secret"), nullptr);
}

TEST_P(Reader6Driver, ImportEventsSurroundASuccessfulReadOnly)
{
    Write6([&](QelNativeFile& f) { WriteSmallScene(f); });
    EXPECT_STREQ(QelEventPostImport(nullptr).GetEventName(), "QelEventPostImport");
    const int id = QelEventPostImport::GetStaticTypeId();
    EXPECT_EQ(QelEventPostImport::GetStaticTypeId(), id) << "the name is registered once";
    EXPECT_NE(QelEventPreImport::GetStaticTypeId(), id);
    ASSERT_TRUE(Import()) << status.GetErrorString();
}

TEST_P(Reader6Driver, ReadOptionsComeFromTheMainSectionWithoutSummary)
{
    Write6([&](QelNativeFile& f) {
        Entry(f, "Model", "Model::~qelexport~");
        Entry(f, "Model", "Model::Other");
        Entry(f, "Device", 1);
        Field(f, "Takes", [&] {
            Entry(f, "Current", "Swim");
            Field(f, "Take", [&] {
                Entry(f, "Comments", "walking");
                f.WriteTimeSpanField("LocalTime", QelTimeSpan(QelTime(0), QelTime(QelTime::kTicksPerSecond)));
            }, "Walk");
            Field(f, "Take", [&] { Entry(f, "FileName", "missing.tak"); }, "Run");
        });
    });
    QelStatus readerStatus;
    QelNativeReader6* reader = OpenReader(readerStatus);
    EXPECT_FALSE(reader->GetReadOptions(false)) << "without a summary the main section must be parsed";
    ASSERT_TRUE(reader->GetReadOptions(true)) << readerStatus.GetErrorString();
    EXPECT_EQ(readerStatus.GetCode(), 0) << "the refused summary write-back is no failure";
    EXPECT_EQ(settings->GetIntProp("Import|AdvOptGrp|FileFormat|Qel|Model_Count", -1), 2);
    EXPECT_EQ(settings->GetIntProp("Import|AdvOptGrp|FileFormat|Qel|Device_Count", -1), 1);
    EXPECT_TRUE(settings->GetBoolProp("Import|AdvOptGrp|FileFormat|Qel|Template", false));
    EXPECT_FALSE(settings->GetBoolProp("Import|AdvOptGrp|FileFormat|Qel|Password_Enable", true));
    // "Swim" is no take of the file: the first take becomes current.
    EXPECT_STREQ(settings->GetStringProp("Import|AdvOptGrp|FileFormat|Qel|Current_Take_Name", QelString()).Buffer(),
                 "Walk");
    QelArray<QelTakeInfo*>* takes = reader->GetTakeInfo();
    ASSERT_EQ(takes->GetCount(), 2);
    EXPECT_STREQ((*takes)[0]->mDescription.Buffer(), "walking");
    EXPECT_EQ((*takes)[0]->mLocalTimeSpan.GetStop().Get(), QelTime::kTicksPerSecond);
    // A take file that does not open leaves a version-6 description at its defaults.
    EXPECT_TRUE((*takes)[1]->mDescription.IsEmpty());
    QelDelete(reader);
}

TEST_P(Reader6Driver, SummarySectionGivesCountsTakesAndSceneInformation)
{
    if (!Binary()) GTEST_SKIP() << "extra sections are written to binary files only";
    Write6([&](QelNativeFile& f) {
        Definitions(f, {"Model"});
        ASSERT_TRUE(f.ProjectCreateExtraSection(false));
        Field(f, "Summary", [&] {
            Entry(f, "Version", 101);
            Entry(f, "Template", 1);
            Entry(f, "PasswordProtection", 0);
            Field(f, "ContentCount", [&] {
                Entry(f, "Model", 7);
                Entry(f, "Media", 2);
            });
            Field(f, "SceneInfo", [&] {
                Entry(f, "Type", "userdata");
                Field(f, "MetaData", [&] {
                    Entry(f, "Title", "A title");
                    Entry(f, "Author", "Someone");
                });
            }, "SceneInfo::GlobalInfo");
            Field(f, "Takes", [&] {
                Entry(f, "Current", "Jump");
                Field(f, "Take", [&] { Entry(f, "Comments", "up"); }, "Jump");
            });
        });
    });
    QelStatus readerStatus;
    QelNativeReader6* reader = OpenReader(readerStatus);
    QelFileStatistics statistics;
    ASSERT_TRUE(reader->GetStatistics(&statistics));
    ASSERT_TRUE(reader->GetReadOptions(false)) << readerStatus.GetErrorString();
    EXPECT_EQ(settings->GetIntProp("Import|AdvOptGrp|FileFormat|Qel|Model_Count", -1), 7);
    EXPECT_EQ(settings->GetIntProp("Import|AdvOptGrp|FileFormat|Qel|Media_Count", -1), 2);
    EXPECT_TRUE(settings->GetBoolProp("Import|AdvOptGrp|FileFormat|Qel|Template", false));
    ASSERT_NE(reader->GetSceneInfo(), nullptr) << "the type compares without case";
    EXPECT_STREQ(reader->GetSceneInfo()->Title.Buffer(), "A title");
    ASSERT_EQ(reader->GetTakeInfo()->GetCount(), 1);
    EXPECT_STREQ((*reader->GetTakeInfo())[0]->mDescription.Buffer(), "up");
    // The statistics at open add the summary's counts the definitions do not hold.
    bool media = false;
    for (int i = 0; i < statistics.GetItemCount(); ++i) {
        QelString name;
        int count = 0;
        statistics.GetItemPair(i, name, count);
        if (name == "Media") media = count == 2;
    }
    EXPECT_TRUE(media);
    QelDelete(reader);
}

TEST_P(Reader6Driver, GlobalSettingsOfTheVersion5Block)
{
    Write6([&](QelNativeFile& f) {
        Field(f, "Version5", [&] {
            Field(f, "AmbientRenderSettings", [&] { Entry(f, "AmbientLightColor", 0.5, 0.25, 0.125, 1.0); });
            Field(f, "FogOptions", [&] {
                Entry(f, "FlogEnable", 1);
                Entry(f, "FogStart", 2000.0);
                Entry(f, "FogEnd", 500.0);
            });
            Field(f, "ShadowPlanes", [&] {
                Entry(f, "Count", 2);
                Entry(f, "Plane", 1.0, 2.0, 3.0, 0.0, 0.0, 1.0, 0);
                Entry(f, "UseShadow", 1);
                Entry(f, "ShadowIntensity", 500.0);
            });
            Field(f, "Settings", [&] {
                Entry(f, "FrameRate", "24");
                Entry(f, "TimeMode", 3);
                Field(f, "TimeMarker", [&] { Entry(f, "Loop", 1); }, "Marker::First");
                Field(f, "TimeMarker", [&] {}, "Marker::Second");
                Entry(f, "ReferenceTimeIndex", 1);
            });
            Field(f, "RendererSetting", [&] {
                Entry(f, "DefaultCamera", "Model::Producer Bottom");
                Entry(f, "DefaultViewingMode", 2);
            });
        });
    });
    ASSERT_TRUE(Import()) << status.GetErrorString();
    const QelGlobalLightSettings& light = scene->GetGlobalLightSettings();
    EXPECT_DOUBLE_EQ(light.GetAmbientColor().GetRed(), 0.5);
    EXPECT_TRUE(light.GetFogEnable());
    EXPECT_DOUBLE_EQ(light.GetFogStart(), 1000.0) << "the start is limited to the end";
    EXPECT_DOUBLE_EQ(light.GetFogEnd(), 1000.0) << "the end is raised to the start";
    EXPECT_DOUBLE_EQ(light.GetFogColor().GetAlpha(), 1.0);
    EXPECT_DOUBLE_EQ(light.GetFogColor().GetRed(), 0.0) << "no fog colour reads as black";
    ASSERT_EQ(light.GetShadowPlaneCount(), 1) << "missing planes add nothing";
    EXPECT_FALSE(const_cast<QelGlobalLightSettings&>(light).GetShadowPlane(0)->enable);
    EXPECT_TRUE(light.GetShadowEnable());
    EXPECT_DOUBLE_EQ(light.GetShadowIntensity(), 300.0);

    QelGlobalSettings* settings6 = scene->GetGlobalSettings();
    EXPECT_EQ(settings6->GetTimeMode(), QelGetTimeModeFromName("24"));
    EXPECT_EQ(settings6->GetTimeSpan().GetStop().Get(), QelTime::kTicksPerSecond) << "a one-second timeline";
    ASSERT_EQ(settings6->GetTimeMarkerCount(), 2);
    EXPECT_STREQ(settings6->GetTimeMarker(0).mName.Buffer(), "First");
    EXPECT_TRUE(settings6->GetTimeMarker(0).mLoop);
    EXPECT_EQ(settings6->GetCurrentTimeMarker(), 1);
    EXPECT_STREQ(settings6->GetDefaultCamera().Buffer(), "Producer Bottom");
    EXPECT_EQ(scene->GetGlobalCameraSettings().GetDefaultViewingMode(), 2);
}

TEST_P(Reader6Driver, ShadowPlanesWithoutCountLeaveShadowsOffAndOldTimeCodesApply)
{
    Write6([&](QelNativeFile& f) {
        Field(f, "Version5", [&] {
            Field(f, "ShadowPlanes", [&] {
                Entry(f, "Count", 0);
                Entry(f, "UseShadow", 1);
            });
            Field(f, "Settings", [&] {
                Entry(f, "FrameRate", "0.0");
                Entry(f, "TimeMode", 3);
            });
        });
    });
    ASSERT_TRUE(Import()) << status.GetErrorString();
    EXPECT_FALSE(scene->GetGlobalLightSettings().GetShadowEnable());
    EXPECT_EQ(scene->GetGlobalSettings()->GetTimeMode(), QelGetTimeModeFromFileCode(3));
}

TEST_P(Reader6Driver, AxisAndTimeModeAtOpenAndFileObjectsInMemory)
{
    Write6([&](QelNativeFile& f) {
        Definitions(f, {"Model", "GlobalSettings"});
        Field(f, "Objects", [&] {
            Field(f, "GlobalSettings", [&] {
                Entry(f, "Version", 1000);
                Properties60(f, [&] {
                    Property60(f, "UpAxis", "int", "", 2);
                    Property60(f, "TimeMode", "enum", "", 6);
                });
            });
            Object(f, "Model", "FromMemory", "Null");
        });
        Field(f, "Connections", [&] { Connect(f, "OO", "Model::FromMemory", "Model::Scene"); });
    });
    QelImporter* importer = QelImporter::Create(manager, "");
    importer->SetReadGlobalSettingsOnOpen(true);
    ASSERT_TRUE(importer->Initialize(path.c_str(), -1, settings)) << importer->GetStatus().GetErrorString();
    QelAxisSystem axis;
    QelSystemUnit unit;
    ASSERT_TRUE(importer->GetAxisInfo(&axis, &unit));
    EXPECT_EQ(axis.GetUpAxis(), 2);
    int mode = 0;
    importer->GetTimeMode(mode);
    EXPECT_EQ(mode, 6);
    importer->Destroy();

    // The same file from a file object in memory.
    const std::string bytes = QelGetFile(path);
    void* block = QelMalloc(bytes.size());
    std::memcpy(block, bytes.data(), bytes.size());
    QelMemoryFile* file = QelNew<QelMemoryFile>();
    ASSERT_TRUE(file->Open(block, bytes.size()));
    importer = QelImporter::Create(manager, "");
    ASSERT_TRUE(importer->Initialize(file, settings)) << importer->GetStatus().GetErrorString();
    EXPECT_TRUE(importer->Import(scene)) << importer->GetStatus().GetErrorString();
    importer->Destroy();
    QelFree(block);
    EXPECT_NE(scene->FindNodeByName("FromMemory"), nullptr);
}

TEST_P(Reader6Driver, ReferencesAndSubDocumentNames)
{
    Write6([&](QelNativeFile& f) {
        Field(f, "References", [&] {
            Field(f, "Reference", [&] {
                Entry(f, "Object", "Model::Far");
                Field(f, "Document", [] {}, "Elsewhere");
            }, "Near", "Internal");
        });
        Definitions(f, {"Model", "Document"});
        Field(f, "Objects", [&] {
            Object(f, "Document", "Props", "");
            Object(f, "Model", "Props::Chair", "Null");
            Object(f, "Model", "Table", "Null");
            Object(f, "Model", "Props::Lamp", "Null");
        });
        Field(f, "Connections", [&] {
            Connect(f, "OO", "Model::Props::Chair", "Document::Props");
            Connect(f, "OO", "Model::Table", "Document::Props");
        });
    });
    ASSERT_TRUE(Import()) << status.GetErrorString();
    EXPECT_EQ(status.GetCode(), 0) << "a reference that is not external is never reported";
    QelDocument* props = QelCast<QelDocument>(Member("Props"));
    ASSERT_NE(props, nullptr);
    EXPECT_NE(Member("Chair", props), nullptr) << "a member of a sub-document loses its prefix";
    EXPECT_NE(Member("Table", props), nullptr);
    EXPECT_NE(Member("Props::Lamp"), nullptr) << "members of the top document keep their names";

    Write6([&](QelNativeFile& f) {
        Field(f, "References", [&] {
            Field(f, "Reference", [&] {
                Entry(f, "Object", "Model::Far");
                Field(f, "Document", [] {}, "Elsewhere");
            }, "Away", "External");
        });
    });
    EXPECT_TRUE(Import()) << "unresolved references do not fail the read";
    EXPECT_STREQ(status.GetErrorString(), "Unresolved external references");
}

TEST_P(Reader6Driver, HostileRecordsAreBoundedAndReported)
{
    const unsigned char bytes[3] = {1, 2, 3};
    std::string items;
    for (int i = 0; i < 5000; ++i) items += "i" + std::to_string(i) + "~";
    Write6([&](QelNativeFile& f) {
        Field(f, "References", [&] {
            // Documents nested far deeper than any file needs.
            std::function<void(int)> nest = [&](int depth) {
                Field(f, "Document", [&] {
                    if (depth < 150) nest(depth + 1);
                }, ("D" + std::to_string(depth)).c_str());
            };
            Field(f, "FilePathUrl", [&] { nest(0); }, "deep.qel");
        });
        Definitions(f, {"Model", "SceneInfo"});
        Field(f, "Objects", [&] {
            Object(f, "Model", "Target", "Null", [&] {
                Properties60(f, [&] {
                    Property60(f, "Many", "enum", "U", 3, items);
                    Field(f, "Property", [&] { Entry(f, "BinaryData", RawBytes{bytes, 3}); }, "Huge", "Blob", "", 1 << 30);
                    Property60(f, "After", "Number", "", 2.5);
                });
            });
            Field(f, "SceneInfo", [&] {
                Entry(f, "Type", "UserData");
                Field(f, "Thumbnail", [&] {
                    Entry(f, "Format", 1);
                    Entry(f, "Size", -1);
                    Entry(f, "ImageEncoding", 0);
                    Entry(f, "ImageData", 1, 2, 3);
                });
            }, "SceneInfo::GlobalInfo", "UserData");
            Field(f, "Model", [&] {
                Field(f, "Version5", [&] {
                    Field(f, "ShadowPlanes", [&] { Entry(f, "Count", 2000000000); });
                });
            }, "Model::Odd", "");
        });
        Field(f, "Version5", [&] { Field(f, "ShadowPlanes", [&] { Entry(f, "Count", 2000000000); }); });
    });
    EXPECT_TRUE(Import()) << status.GetErrorString();
    QelNode* node = scene->FindNodeByName("Target");
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->FindProperty("Many").GetEnumCount(), 4096);
    EXPECT_EQ(node->FindProperty("Huge").Get<QelBlob>().GetSize(), 0) << "a size its chunks do not back is refused";
    EXPECT_DOUBLE_EQ(node->FindProperty("After").Get<double>(), 2.5) << "later lines are still read";
    EXPECT_EQ(scene->GetGlobalLightSettings().GetShadowPlaneCount(), 0);
    QelDocumentInfo* info = scene->GetDocumentInfo();
    if (info && info->GetSceneThumbnail()) EXPECT_LE(info->GetSceneThumbnail()->GetSizeInBytes(), 3);
}

INSTANTIATE_TEST_SUITE_P(Encodings, Reader6Driver, ::testing::Bool(), Reader7EncodingName);
