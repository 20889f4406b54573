// The version-7 read driver: opening through the importer, passwords, options and takes read
// before the import, global settings at open, statistics, cancelling, and the post-read passes.
#include "QelNativeTestBytes.h"
#include "QelReader7TestSupport.h"

#include "sdk/core/QelMemory.h"
#include "sdk/core/QelMemoryFile.h"
#include "sdk/formats/native/QelNativeReader7.h"
#include "sdk/io/QelStatistics.h"
#include "sdk/object/QelTakeInfo.h"
#include "sdk/rigging/QelConstraint.h"
#include "sdk/scene/QelAxisSystem.h"
#include "sdk/scene/QelCamera.h"
#include "sdk/scene/QelCameraSwitcher.h"
#include "sdk/scene/QelGlobalCameraSettings.h"
#include "sdk/scene/QelLight.h"
#include "sdk/scene/QelNode.h"

#include <cstring>

using namespace Reader7;

namespace {

constexpr const char* kPasswordOption = "Import|AdvOptGrp|FileFormat|Qel|Password";

class Reader7Driver : public Reader7Test {
protected:
    // A reader of its own over the file, as the importer would drive it.
    QelNativeReader7* OpenReader(QelStatus& readerStatus)
    {
        QelNativeReader7* reader = QelNew<QelNativeReader7>(manager, nullptr, 0, &readerStatus);
        reader->SetIOSettings(settings);
        EXPECT_TRUE(reader->OpenFile(path.c_str())) << readerStatus.GetErrorString();
        return reader;
    }
    static void Takes(QelNativeFile& f, const char* current)
    {
        Field(f, "Takes", [&] {
            Entry(f, "Current", current);
            Field(f, "Take", [&] {
                Entry(f, "FileName", "missing.tak");
                Entry(f, "Comments", "walking");
                f.WriteTimeSpanField("LocalTime", QelTimeSpan(QelTime(0), QelTime(QelTime::kTicksPerSecond)));
            }, "Walk");
            Field(f, "Take", [&] { Entry(f, "Comments", "running"); }, "Run");
            Field(f, "Take", [&] { Entry(f, "Comments", "again"); }, "Walk");
        });
    }
};

// Passwords protect binary files only, and versions the writers no longer write are made byte by byte.
using Reader7BinaryDriver = Reader7Fixture;

} // namespace

TEST_F(Reader7BinaryDriver, WrongPasswordFailsAfterClearingTheScene)
{
    QelNode::CreateInContainer(scene, "Old");
    Write([&](QelNativeFile& f) {
        Documents(f);
        Definitions(f, {"Model"});
        Field(f, "Objects", [&] { Object(f, "Model", 1, "Secret", "Null"); });
    }, 7400, "open sesame");
    EXPECT_FALSE(Import());
    EXPECT_EQ(status.GetCode(), 5);
    EXPECT_STREQ(status.GetErrorString(), "Wrong password");
    EXPECT_EQ(scene->FindNodeByName("Old"), nullptr);
    EXPECT_EQ(scene->FindNodeByName("Secret"), nullptr);

    settings->SetStringProp(kPasswordOption, QelString("open sesame"));
    EXPECT_TRUE(Import()) << status.GetErrorString();
    EXPECT_NE(scene->FindNodeByName("Secret"), nullptr);
}

TEST_F(Reader7BinaryDriver, CallersFileObjectNeedsThePasswordToo)
{
    Write([&](QelNativeFile& f) {
        Documents(f);
        Definitions(f, {"Model"});
        Field(f, "Objects", [&] { Object(f, "Model", 1, "Secret", "Null"); });
    }, 7400, "open sesame");
    QelStatus readerStatus;
    QelNativeReader7 reader(manager, nullptr, 0, &readerStatus);
    reader.SetIOSettings(settings);
    QelStatus fileStatus;
    QelNativeFile file(&fileStatus);
    file.SetVersion7Mode(true);
    ASSERT_TRUE(file.ProjectOpen(path.c_str(), nullptr, false, true, nullptr));
    EXPECT_FALSE(reader.Read(scene, &file));
    EXPECT_EQ(readerStatus.GetCode(), 5);
    EXPECT_STREQ(readerStatus.GetErrorString(), "Wrong password");
    EXPECT_EQ(scene->FindNodeByName("Secret"), nullptr);

    settings->SetStringProp(kPasswordOption, QelString("open sesame"));
    readerStatus.Clear();
    EXPECT_TRUE(reader.Read(scene, &file)) << readerStatus.GetErrorString();
    EXPECT_NE(scene->FindNodeByName("Secret"), nullptr);
    EXPECT_FALSE(reader.Read(scene)) << "the reader has no file of its own";
    EXPECT_STREQ(readerStatus.GetErrorString(), "File not opened");

    // A file object whose password its owner checked already is read without the option.
    settings->SetStringProp(kPasswordOption, QelString());
    QelNativeFile checked(&fileStatus);
    checked.SetVersion7Mode(true);
    ASSERT_TRUE(checked.ProjectOpen(path.c_str(), nullptr, false, true, nullptr));
    ASSERT_TRUE(checked.CheckPassword("open sesame"));
    readerStatus.Clear();
    QelScene* other = QelScene::Create(manager, "Other");
    EXPECT_TRUE(reader.Read(other, &checked)) << readerStatus.GetErrorString();
    EXPECT_NE(other->FindNodeByName("Secret"), nullptr);
}

TEST_P(Reader7Driver, OptionsAndTakesAreReadBeforeTheImport)
{
    Write([&](QelNativeFile& f) {
        Entry(f, "Model", "Model::~qelexport~");
        Entry(f, "Model", "Model::Other");
        Entry(f, "Device", 1);
        Takes(f, "Run");
        Documents(f);
    });
    QelImporter* importer = QelImporter::Create(manager, "");
    ASSERT_TRUE(importer->Initialize(path.c_str(), -1, settings)) << importer->GetStatus().GetErrorString();
    ASSERT_EQ(importer->GetTakeCount(), 3);
    EXPECT_STREQ(importer->GetActiveTakeName().Buffer(), "Run");
    const QelTakeInfo* walk = importer->GetTakeInfo(0);
    EXPECT_STREQ(walk->mName.Buffer(), "Walk");
    EXPECT_STREQ(walk->mImportName.Buffer(), "Walk");
    // The take file is missing: the take's own block gives comments and times.
    EXPECT_STREQ(walk->mDescription.Buffer(), "walking");
    EXPECT_EQ(walk->mLocalTimeSpan.GetStop().Get(), QelTime::kTicksPerSecond);
    EXPECT_EQ(settings->GetIntProp("Import|AdvOptGrp|FileFormat|Qel|Model_Count", -1), 2);
    EXPECT_EQ(settings->GetIntProp("Import|AdvOptGrp|FileFormat|Qel|Device_Count", -1), 1);
    EXPECT_TRUE(settings->GetBoolProp("Import|AdvOptGrp|FileFormat|Qel|Template", false));
    EXPECT_FALSE(settings->GetBoolProp("Import|AdvOptGrp|FileFormat|Qel|Password_Enable", true));
    importer->Destroy();
}

TEST_P(Reader7Driver, AnUnknownCurrentTakeBecomesTheFirstAndUnselectedTakesAreLeftOut)
{
    Write([&](QelNativeFile& f) {
        Takes(f, "Swim");
        Documents(f);
        Definitions(f, {"AnimationStack"});
        Field(f, "Objects", [&] {
            Object(f, "AnimationStack", 1, "Walk", "");
            Object(f, "AnimationStack", 2, "Run", "");
        });
    });
    QelStatus readerStatus;
    QelNativeReader7* reader = OpenReader(readerStatus);
    ASSERT_TRUE(reader->GetReadOptions(true));
    EXPECT_STREQ(settings->GetStringProp("Import|AdvOptGrp|FileFormat|Qel|Current_Take_Name", QelString()).Buffer(),
                 "Walk");
    QelArray<QelTakeInfo*>* takes = reader->GetTakeInfo();
    ASSERT_EQ(takes->GetCount(), 3);
    (*takes)[1]->mSelected = false;
    EXPECT_TRUE(reader->Read(scene)) << readerStatus.GetErrorString();
    ASSERT_NE(scene->GetTakeInfo("Walk"), nullptr);
    // Both "Walk" records use the first description.
    EXPECT_STREQ(scene->GetTakeInfo("Walk")->mDescription.Buffer(), "walking");
    EXPECT_EQ(scene->GetTakeInfo("Run"), nullptr);
    QelDelete(reader);
}

TEST_P(Reader7Driver, GlobalSettingsAtOpenAreLookedForWhereTheVersionKeepsThem)
{
    // Files of minor version 0 kept them inside "Objects"; the writers write no such version any
    // more, so that file is made byte by byte.
    QelNativeTest::Encoder e;
    using record = QelNativeTest::Record;
    auto settingsRecord = [&] {
        return record("GlobalSettings", {},
                      {record("Properties70", {},
                              {record("P", {e.Text("UpAxis"), e.Text("int"), e.Text("Integer"), e.Text(""), e.Int(2)}),
                               record("P", {e.Text("TimeMode"), e.Text("enum"), e.Text(""), e.Text(""), e.Int(6)})})});
    };
    struct Case {
        int version;
        bool insideObjects;
        bool found;
    };
    for (const Case c : {Case{7000, true, true}, Case{7100, false, true}, Case{7100, true, false},
                         Case{7000, false, false}}) {
        SCOPED_TRACE(testing::Message() << c.version << (c.insideObjects ? " inside" : " top"));
        QelNativeTest::FileSpec spec;
        spec.headerVersion = spec.extensionVersion = c.version;
        std::vector<record> records;
        if (c.insideObjects)
            records.push_back(record("Objects", {}, {settingsRecord()}));
        else
            records.push_back(settingsRecord());
        spec.sections = {records};
        const QelNativeTest::Bytes bytes = QelNativeTest::Build(spec);
        QelPutFile(path, std::string(bytes.begin(), bytes.end()));
        QelImporter* importer = QelImporter::Create(manager, "");
        importer->SetReadGlobalSettingsOnOpen(true);
        ASSERT_TRUE(importer->Initialize(path.c_str(), -1, settings)) << importer->GetStatus().GetErrorString();
        QelAxisSystem axis;
        QelSystemUnit unit;
        ASSERT_TRUE(importer->GetAxisInfo(&axis, &unit));
        EXPECT_EQ(axis.GetUpAxis(), c.found ? 2 : QelAxisSystem().GetUpAxis());
        int mode = 0;
        importer->GetTimeMode(mode);
        if (c.found) {
            EXPECT_EQ(mode, 6);
        }
        importer->Destroy();
    }
}

TEST_P(Reader7Driver, FileObjectsInMemoryAreImportedInPlace)
{
    Write([&](QelNativeFile& f) {
        Documents(f);
        Definitions(f, {"Model"});
        Field(f, "Objects", [&] { Object(f, "Model", 1, "FromMemory", "Null"); });
        Field(f, "Connections", [&] { Connection(f, "OO", 1, 0); });
    });
    const std::string bytes = QelGetFile(path);
    void* block = QelMalloc(bytes.size());
    std::memcpy(block, bytes.data(), bytes.size());
    QelMemoryFile* file = QelNew<QelMemoryFile>();
    ASSERT_TRUE(file->Open(block, bytes.size()));
    QelImporter* importer = QelImporter::Create(manager, "");
    ASSERT_TRUE(importer->Initialize(file, settings)) << importer->GetStatus().GetErrorString();
    EXPECT_TRUE(importer->Import(scene)) << importer->GetStatus().GetErrorString();
    importer->Destroy();
    QelFree(block);
    ASSERT_EQ(scene->GetRootNode()->GetChildCount(), 1);
    EXPECT_STREQ(scene->GetRootNode()->GetChild(0)->GetName(), "FromMemory");
}

TEST_P(Reader7Driver, StatisticsCountTheDefinitions)
{
    Write([&](QelNativeFile& f) {
        Documents(f);
        Field(f, "Definitions", [&] {
            Field(f, "ObjectType", [&] { Entry(f, "Count", 4); }, "Model");
            Field(f, "ObjectType", [&] { Entry(f, "Count", 2); }, "Character");
        });
    });
    QelImporter* importer = QelImporter::Create(manager, "");
    ASSERT_TRUE(importer->Initialize(path.c_str(), -1, settings));
    QelStatistics statistics;
    ASSERT_TRUE(importer->GetStatistics(&statistics));
    ASSERT_EQ(statistics.GetItemCount(), 2);
    QelString name;
    int count = 0;
    statistics.GetItemPair(1, name, count);
    EXPECT_STREQ(name.Buffer(), "Character");
    EXPECT_EQ(count, 2);
    EXPECT_EQ(statistics.GetTotalCount(), 6);
    int major = 0, minor = 0, revision = 0;
    importer->GetFileVersion(major, minor, revision);
    EXPECT_EQ(major, 7);
    EXPECT_EQ(minor, 4);
    importer->Destroy();
}

TEST_P(Reader7Driver, StoppingTheProgressCancelsTheRead)
{
    Write([&](QelNativeFile& f) {
        Documents(f);
        Definitions(f, {"Model"});
        Field(f, "Objects", [&] {
            for (int i = 0; i < 50; ++i) Object(f, "Model", 1 + i, "N" + std::to_string(i), "Null");
        });
    });
    QelImporter* importer = QelImporter::Create(manager, "");
    int calls = 0;
    importer->SetProgressCallback(
        [](void* data, float, const char*) {
            ++*static_cast<int*>(data);
            return false;
        },
        &calls);
    ASSERT_TRUE(importer->Initialize(path.c_str(), -1, settings));
    EXPECT_FALSE(importer->Import(scene));
    EXPECT_GT(calls, 0);
    EXPECT_LT(scene->GetNodeCount(), 50);
    importer->Destroy();
}

TEST_P(Reader7Driver, PostReadPassesFollowTheFileVersion)
{
    struct Case {
        int version;
        bool lights;
    };
    for (const Case c : {Case{7200, true}, Case{7300, false}, Case{7400, false}}) {
        SCOPED_TRACE(c.version);
        Write([&](QelNativeFile& f) {
            Documents(f);
            Definitions(f, {"Model", "NodeAttribute", "Constraint"});
            Field(f, "Objects", [&] {
                Object(f, "Model", 1, "Target", "Null");
                Object(f, "NodeAttribute", 2, "Lamp", "Light", [&] {
                    Properties(f, [&] {
                        P(f, "HotSpot", "Number", "", "", 12.0);
                        P(f, "Cone angle", "Number", "", "", 33.0);
                    });
                });
                Object(f, "Constraint", 3, "Follow", "Position From Positions");
            });
            Field(f, "Connections", [&] {
                Connection(f, "OO", 1, 0);
                Entry(f, "C", "PO", int64_t(3), "Constrained Object", int64_t(1));
            });
        }, c.version);
        ASSERT_TRUE(Import()) << status.GetErrorString();
        QelLight* lamp = FirstMember<QelLight>();
        ASSERT_NE(lamp, nullptr);
        EXPECT_DOUBLE_EQ(lamp->InnerAngle.Get<double>(), c.lights ? 12.0 : 0.0);
        EXPECT_DOUBLE_EQ(lamp->OuterAngle.Get<double>(), c.lights ? 33.0 : 45.0);
        // Files up to 7.4 stored the constrained object the other way round.
        QelConstraint* follow = FirstMember<QelConstraint>();
        ASSERT_NE(follow, nullptr);
        const QelProperty constrained = follow->FindProperty("Constrained Object");
        EXPECT_EQ(constrained.GetSourceObject(0), scene->FindNodeByName("Target"));
        EXPECT_EQ(constrained.GetDestinationObject(0), nullptr);
    }
}

TEST_F(Reader7BinaryDriver, NewerFilesKeepTheirConstraintReferences)
{
    QelNativeTest::Encoder e;
    using record = QelNativeTest::Record;
    QelNativeTest::FileSpec spec;
    spec.headerVersion = spec.extensionVersion = 7500;
    spec.sections = {{
        record("Documents", {}, {record("Count", {e.Int(1)}),
                                 record("Document", {e.Long(1000), e.Text("S"), e.Text("Scene")}, {record("RootNode", {e.Long(0)})})}),
        record("Definitions", {}, {record("ObjectType", {e.Text("Model")}), record("ObjectType", {e.Text("Constraint")})}),
        record("Objects", {}, {record("Model", {e.Long(1), e.Text("Model::Target"), e.Text("Null")}, {}, true),
                               record("Constraint", {e.Long(3), e.Text("Constraint::Follow"), e.Text("Position From Positions")}, {}, true)}),
        record("Connections", {}, {record("C", {e.Text("OO"), e.Long(1), e.Long(0)}),
                                   record("C", {e.Text("PO"), e.Long(3), e.Text("Constrained Object"), e.Long(1)})}),
    }};
    const QelNativeTest::Bytes bytes = QelNativeTest::Build(spec);
    QelPutFile(path, std::string(bytes.begin(), bytes.end()));
    ASSERT_TRUE(Import()) << status.GetErrorString();
    QelConstraint* follow = FirstMember<QelConstraint>();
    ASSERT_NE(follow, nullptr);
    const QelProperty constrained = follow->FindProperty("Constrained Object");
    EXPECT_EQ(constrained.GetSourceObject(0), nullptr);
    EXPECT_EQ(constrained.GetDestinationObject(0), scene->FindNodeByName("Target"));
}

TEST_P(Reader7Driver, ProducerCameraNodesAndExtraSwitchersAreAdopted)
{
    scene->GetGlobalCameraSettings().CreateProducerCameras();
    Write([&](QelNativeFile& f) {
        Documents(f);
        Definitions(f, {"Model", "NodeAttribute"});
        Field(f, "Objects", [&] {
            // Nodes name their attribute's slot; files always carry it.
            auto model = [&](int64_t id, const char* name, const char* subType) {
                Object(f, "Model", id, name, subType, [&] {
                    Properties(f, [&] { P(f, "DefaultAttributeIndex", "int", "Integer", "", 0); });
                });
            };
            model(1, "Producer Top", "Camera");
            Object(f, "NodeAttribute", 2, "TopCamera", "Camera", [&] {
                Properties(f, [&] { P(f, "Position", "Vector", "", "", 1.0, 2.0, 300.0); });
            });
            model(3, "Switch A", "CameraSwitcher");
            Object(f, "NodeAttribute", 4, "SwitcherA", "CameraSwitcher");
            model(5, "Switch B", "CameraSwitcher");
            Object(f, "NodeAttribute", 6, "SwitcherB", "CameraSwitcher");
        });
        Field(f, "Connections", [&] {
            for (int node : {1, 3, 5}) {
                Connection(f, "OO", node + 1, node);
                Connection(f, "OO", node, 0);
            }
        });
    });
    ASSERT_TRUE(Import()) << status.GetErrorString();
    // The producer camera's node went; its settings are the scene's top camera's now.
    QelNode* root = scene->GetRootNode();
    ASSERT_EQ(root->GetChildCount(), 1);
    EXPECT_STREQ(root->GetChild(0)->GetName(), "Switch B");
    QelCamera* top = scene->GetGlobalCameraSettings().GetCameraProducerTop();
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->Position.Get<QelDouble3>(), QelDouble3(1.0, 2.0, 300.0));
    ASSERT_NE(top->GetNode(0), nullptr);
    EXPECT_EQ(top->GetNode(0)->LclTranslation.Get<QelDouble3>(), QelDouble3(1.0, 2.0, 300.0));
    QelCameraSwitcher* switcher = scene->GetGlobalCameraSettings().GetCameraSwitcher();
    ASSERT_NE(switcher, nullptr);
    EXPECT_STREQ(switcher->GetName(), "SwitcherB");
}

INSTANTIATE_TEST_SUITE_P(Encodings, Reader7Driver, ::testing::Values(true, false), Reader7EncodingName);
