// The takes of version-6 files: legacy channels into curve nodes and curves, layers, time warps,
// take files beside the scene and the take offsets; binary and ASCII.
#include "QelReader6TestSupport.h"

#include "sdk/animation/QelAnimCurve.h"
#include "sdk/animation/QelAnimCurveNode.h"
#include "sdk/animation/QelAnimLayer.h"
#include "sdk/animation/QelAnimStack.h"
#include "sdk/animation/ZFCurve.h"
#include "sdk/animation/ZFCurveNode.h"
#include "sdk/animation/ZFCurveNodeType.h"
#include "sdk/core/QelIdMap.h"
#include "sdk/core/QelMemory.h"
#include "sdk/core/QelPath.h"
#include "sdk/formats/native/QelNativeReader6.h"
#include "sdk/object/QelTakeInfo.h"
#include "sdk/rigging/QelBlendShape.h"
#include "sdk/scene/QelNode.h"

#include <string>

using namespace Reader6;

namespace {

QelTime Sec(double s) { return QelTime(int64_t(s * double(QelTime::kTicksPerSecond))); }

class Reader6Takes : public Reader6Test {
protected:
    void TearDown() override
    {
        for (ZFCurveNode* node : trees) ZFCurveNode::Destroy(node);
        Reader6Test::TearDown();
    }
    // A translation channel tree keyed on X from 0 to 10 between the times; with a layer 1 keyed too.
    ZFCurveNode* Translation(double from, double to, bool layered)
    {
        ZFCurveNode* t = ZFCurveNode::CreateForType(kZFTypeLclTranslation, "Lcl Translation");
        trees.push_back(t);
        t->CreateCurves();
        t->Get(0)->GetCurve()->AppendKey(Sec(from), 0.0f);
        t->Get(0)->GetCurve()->AppendKey(Sec(to), 10.0f);
        t->Get(1)->GetCurve()->SetDefaultValue(4.0f);
        if (layered) t->GetLayer(1, true)->Get(0)->GetCurve()->AppendKey(Sec(from), 5.0f);
        return t;
    }
    // The object record of the ball: its transform channel holds the tree.
    void BallRecord(QelNativeFile& f, ZFCurveNode* tree)
    {
        Field(f, "Model", [&] {
            Field(f, "Channel", [&] {
                tree->WriteRecord(&f, false, true, true, "Channel", true, ZFCurve::kKeyFormatAutoValues);
            }, "Transform");
            // Outside "Transform", "T" names a property called "T": there is none.
            Translation(0, 3, false)->WriteRecord(&f, false, true, true, "Channel", true,
                                     ZFCurve::kKeyFormatAutoValues);
        }, "Model::Ball");
    }
    void SceneRecords(QelNativeFile& f)
    {
        Definitions(f, {"Model"});
        Field(f, "Objects", [&] { Object(f, "Model", "Ball", "Null"); });
        Field(f, "Connections", [&] { Connect(f, "OO", "Model::Ball", "Model::Scene"); });
    }
    QelAnimCurve* BallCurve(const char* takeName, int layerIndex, int channel)
    {
        QelAnimStack* stack = scene->FindAnimStack(takeName);
        QelAnimLayer* layer = stack ? stack->GetLayer(layerIndex) : nullptr;
        QelNode* ball = scene->FindNodeByName("Ball");
        QelAnimCurveNode* node = layer && ball ? ball->LclTranslation.GetCurveNode(layer, false) : nullptr;
        return node ? node->GetCurve(channel) : nullptr;
    }
    QelNativeReader6* OpenReader(QelStatus& readerStatus)
    {
        QelNativeReader6* reader = QelNew<QelNativeReader6>(manager, nullptr, 0, &readerStatus);
        reader->SetIOSettings(settings);
        EXPECT_TRUE(reader->OpenFile(path.c_str())) << readerStatus.GetErrorString();
        EXPECT_TRUE(reader->GetReadOptions(true));
        return reader;
    }

    std::vector<ZFCurveNode*> trees;
};

} // namespace

TEST_P(Reader6Takes, ChannelsLayersAndLayerNamesBecomeAStack)
{
    ZFCurveNode* tree = Translation(1, 2, true);
    Write6([&](QelNativeFile& f) {
        SceneRecords(f);
        Field(f, "Takes", [&] {
            Entry(f, "Current", "Roll");
            Field(f, "Take", [&] {
                Field(f, "LayerNames", [&] {
                    Entry(f, "Version", 100);
                    Entry(f, "LN", 0, "Base");
                    Entry(f, "LN", 1, "Extra");
                    Entry(f, "CurrentLayer", 1);
                });
                BallRecord(f, tree);
            }, "Roll");
        });
    });
    ASSERT_TRUE(Import()) << status.GetErrorString();
    QelAnimStack* stack = scene->FindAnimStack("Roll");
    ASSERT_NE(stack, nullptr);
    ASSERT_EQ(stack->GetLayerCount(), 2);
    EXPECT_STREQ(stack->GetLayer(1)->GetName(), "Layer1");
    QelAnimCurve* x = BallCurve("Roll", 0, 0);
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(x->KeyGetCount(), 2);
    EXPECT_EQ(x->KeyGetTime(0), Sec(1)) << "an absolute offset of 0 leaves the keys";
    EXPECT_FLOAT_EQ(x->Evaluate(Sec(2)), 10.0f);
    EXPECT_EQ(BallCurve("Roll", 0, 1), nullptr) << "a channel without keys gets no curve";
    QelNode* ball = scene->FindNodeByName("Ball");
    QelAnimCurveNode* base = ball->LclTranslation.GetCurveNode(stack->GetLayer(0), false);
    EXPECT_FLOAT_EQ(base->GetChannelValue(1, 0.0f), 4.0f) << "the channel takes the legacy default";
    ASSERT_NE(BallCurve("Roll", 1, 0), nullptr);
    EXPECT_FLOAT_EQ(BallCurve("Roll", 1, 0)->Evaluate(Sec(1)), 5.0f);
    EXPECT_FALSE(ball->FindProperty("T").IsValid());

    const QelTakeInfo* take = scene->GetTakeInfo("Roll");
    ASSERT_NE(take, nullptr);
    ASSERT_EQ(take->mLayers.GetCount(), 2);
    EXPECT_STREQ(take->mLayers[1]->mName.Buffer(), "Extra");
    EXPECT_EQ(take->mCurrentLayer, 1);
    EXPECT_STREQ(scene->FindProperty("ActiveAnimStackName").Get<QelString>().Buffer(), "Roll");

    // Without the animation option no take is read.
    settings->SetBoolProp("Import|AdvOptGrp|FileFormat|Qel|Animation", false);
    ASSERT_TRUE(Import()) << status.GetErrorString();
    EXPECT_EQ(scene->FindAnimStack("Roll"), nullptr);
}

TEST_P(Reader6Takes, TakeFilesAndTimeWarps)
{
    // The writer names its files ".qel".
    const std::string takePath = scratch / "walk.qel";
    ZFCurveNode* warp = ZFCurveNode::Create("Slow", kZFTypeTimeWarp, 0, 0);
    trees.push_back(warp);
    warp->CreateCurves();
    warp->GetCurve()->AppendKey(Sec(0), 0.0f);
    warp->GetCurve()->AppendKey(Sec(1), 2.0f);
    ZFCurveNode* tree = Translation(0, 1, false);
    QelIdMap table;
    table.Add(uint64_t(7), warp);
    ZFCurveNode::SetTimeWarpTable(&table);
    tree->SetTimeWarp(warp);
    warp->AddReference();
    // The take file holds the content at the top of its main section.
    Write6([&](QelNativeFile& f) {
        Field(f, "TimeWarps", [&] {
            Entry(f, "Version", 100);
            Field(f, "TW", [&] {
                warp->WriteRecord(&f, false, true, true, "Channel", true, ZFCurve::kKeyFormatAutoValues);
            }, 7);
        });
        BallRecord(f, tree);
    }, nullptr, takePath);
    ZFCurveNode::SetTimeWarpTable(nullptr);
    tree->SetTimeWarp(nullptr);
    QelPathUtils::CreateFolder((scratch / "folder.tak").c_str());
    Write6([&](QelNativeFile& f) {
        SceneRecords(f);
        Field(f, "Takes", [&] {
            Field(f, "Take", [&] { Entry(f, "FileName", "walk.qel"); }, "Walk");
            // A folder named as take file is no file to read.
            Field(f, "Take", [&] { Entry(f, "FileName", "folder.tak"); }, "Odd");
        });
    });
    ASSERT_TRUE(Import()) << status.GetErrorString();
    QelAnimCurve* x = BallCurve("Walk", 0, 0);
    ASSERT_NE(x, nullptr);
    EXPECT_FLOAT_EQ(x->Evaluate(Sec(1)), 10.0f);
    QelIdMap* set = scene->GetTakeTimeWarpSet("Walk");
    ASSERT_NE(set, nullptr);
    QelAnimCurve* warpCurve = static_cast<QelAnimCurve*>(set->Find(7));
    ASSERT_NE(warpCurve, nullptr);
    EXPECT_FLOAT_EQ(warpCurve->Evaluate(Sec(1)), 2.0f);
    QelAnimCurveNode* node = scene->FindNodeByName("Ball")->LclTranslation.GetCurveNode(
        scene->FindAnimStack("Walk")->GetLayer(0), false);
    EXPECT_TRUE(node->GetRootProperty().IsConnectedSourceObject(warpCurve)) << "the warped channel's curve node";
    ASSERT_NE(scene->FindAnimStack("Odd"), nullptr);
    EXPECT_EQ(BallCurve("Odd", 0, 0), nullptr);
}

TEST_P(Reader6Takes, OffsetsMoveTheTakeToItsStart)
{
    Write6([&](QelNativeFile& f) {
        SceneRecords(f);
        Field(f, "Takes", [&] {
            Field(f, "Take", [&] { BallRecord(f, Translation(1, 2, false)); }, "Roll");
            Field(f, "Take", [&] {}, "Still");
        });
    });
    struct Case {
        int kind;
        double offset;
        double firstKey;
    };
    for (const Case c : {Case{0, 5.0, 5.0}, Case{1, 3.0, 4.0}, Case{1, 0.0, 1.0}}) {
        SCOPED_TRACE(testing::Message() << c.kind << " " << c.offset);
        QelStatus readerStatus;
        QelNativeReader6* reader = OpenReader(readerStatus);
        QelArray<QelTakeInfo*>& takes = *reader->GetTakeInfo();
        for (int i = 0; i < takes.GetCount(); ++i) {
            takes[i]->mOffsetKind = c.kind;
            takes[i]->mOffsetTime = Sec(c.offset);
        }
        ASSERT_TRUE(reader->Read(scene)) << readerStatus.GetErrorString();
        QelAnimCurve* x = BallCurve("Roll", 0, 0);
        ASSERT_NE(x, nullptr);
        EXPECT_EQ(x->KeyGetTime(0), Sec(c.firstKey));
        // A take without animation has no start to move: a relative offset shifts nothing.
        QelAnimStack* still = scene->FindAnimStack("Still");
        ASSERT_NE(still, nullptr);
        if (c.kind == 0) EXPECT_EQ(still->GetLocalTimeSpan().GetStart(), QelTime(0));
        QelDelete(reader);
    }
}

TEST_P(Reader6Takes, ShapeWeightPropertiesMoveToTheirChannels)
{
    ZFCurveNode* weight = ZFCurveNode::Create("Smile", nullptr, ZFCurveNode::kLayerNone, 0);
    trees.push_back(weight);
    weight->CreateCurves();
    weight->GetCurve()->AppendKey(Sec(0), 0.0f);
    weight->GetCurve()->AppendKey(Sec(1), 80.0f);
    Write6([&](QelNativeFile& f) {
        // The weight lives on the geometry's node, where the takes can reach it.
        Definitions(f, {"Model", "Geometry", "Deformer"});
        Field(f, "Objects", [&] {
            Object(f, "Model", "Head", "Mesh", [&] {
                Properties60(f, [&] { Property60(f, "Smile", "Number", "A+U", 40.0, 0.0, 100.0); });
            });
            Object(f, "Geometry", "Face", "Mesh");
            Object(f, "Geometry", "Smile", "Shape");
            Object(f, "Deformer", "Morph", "BlendShape");
            Object(f, "Deformer", "SmileChannel", "BlendShapeChannel");
        });
        Field(f, "Connections", [&] {
            Connect(f, "OO", "Model::Head", "Model::Scene");
            Connect(f, "OO", "Geometry::Face", "Model::Head");
            Connect(f, "OO", "Deformer::Morph", "Geometry::Face");
            Connect(f, "OO", "Deformer::SmileChannel", "Deformer::Morph");
            Connect(f, "OO", "Geometry::Smile", "Deformer::SmileChannel");
        });
        Field(f, "Takes", [&] {
            Field(f, "Take", [&] {
                Field(f, "Model", [&] {
                    weight->WriteRecord(&f, false, true, true, "Channel", true,
                                             ZFCurve::kKeyFormatAutoValues);
                }, "Model::Head");
            }, "Grin");
        });
    });
    ASSERT_TRUE(Import()) << status.GetErrorString();
    QelObject* face = scene->FindNodeByName("Head");
    auto* channel = QelCast<QelBlendShapeChannel>(Member("SmileChannel"));
    ASSERT_NE(face, nullptr);
    ASSERT_NE(channel, nullptr);
    EXPECT_FALSE(face->FindProperty("Smile").IsValid()) << "the weight property goes";
    EXPECT_DOUBLE_EQ(channel->DeformPercent.Get<double>(), 40.0);
    QelAnimCurveNode* node = channel->DeformPercent.GetCurveNode(scene->FindAnimStack("Grin")->GetLayer(0), false);
    ASSERT_NE(node, nullptr) << "its animation drives the channel's weight";
    ASSERT_NE(node->GetCurve(0), nullptr);
    EXPECT_FLOAT_EQ(node->GetCurve(0)->Evaluate(Sec(1)), 80.0f);
}

INSTANTIATE_TEST_SUITE_P(Encodings, Reader6Takes, ::testing::Bool(), Reader7EncodingName);

