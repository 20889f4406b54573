// What the version-7 writer changes for older targets, and that the scene is the same after the
// write: old-style light cones and character rolls, objects and properties a target does not know,
// blend-shape weights on the geometry, constrained objects turned round, outside objects collapsed
// into an "Externals" document. Every write is made twice to see that it gives the same file.
#include "QelWriter7TestSupport.h"

#include "sdk/animation/QelAnimCurve.h"
#include "sdk/animation/QelAnimCurveKey.h"
#include "sdk/animation/QelAnimLayer.h"
#include "sdk/animation/QelAnimStack.h"
#include "sdk/geometry/QelLine.h"
#include "sdk/geometry/QelMesh.h"
#include "sdk/rigging/QelBlendShape.h"
#include "sdk/rigging/QelCharacter.h"
#include "sdk/rigging/QelConstraintPosition.h"
#include "sdk/rigging/QelShape.h"
#include "sdk/scene/QelLight.h"

#include <algorithm>

using namespace QelWriter7Test;

namespace {

using Values = std::vector<std::string>;

// The last value of a record; "" when it has none.
std::string Last(const FileRecord& record) { return record.values.empty() ? "" : record.values.back(); }

bool HasConnection(const FileRecord& tree, const Values& record)
{
    const std::vector<Values> records = Connections(tree);
    return std::find(records.begin(), records.end(), record) != records.end();
}

class Writer7Adaptation : public Writer7Fixture {
protected:
    void SetUp() override
    {
        Writer7Fixture::SetUp();
        ASSERT_TRUE(scene->CreateAnimStack("Take"));
        layer = scene->FindAnimStack("Take")->GetLayer(0);
        ASSERT_NE(layer, nullptr);
    }
    void Key(QelAnimCurve* curve, int seconds, float value)
    {
        QelTime time;
        time.SetTime(0, 0, seconds, 0);
        curve->KeyAdd(time, QelAnimCurveKey(time, value));
    }
    // Writes twice for the version (binary, then ASCII twice); checks that the scene is unchanged
    // and that both ASCII files are the same. The binary file read back.
    FileRecord WriteUnchanged(const char* version)
    {
        const std::string before = SceneSnapshot(scene);
        EXPECT_TRUE(Write(scene, "out.qel", 1, version)) << status.GetErrorString();
        EXPECT_EQ(SceneSnapshot(scene), before) << version;
        EXPECT_TRUE(Write(scene, "first.qel", 0, version));
        EXPECT_TRUE(Write(scene, "second.qel", 0, version));
        EXPECT_EQ(WithoutIdentity(QelGetFile(Path("first.qel"))), WithoutIdentity(QelGetFile(Path("second.qel"))));
        EXPECT_EQ(SceneSnapshot(scene), before) << version;
        return Read("out.qel");
    }

    QelAnimLayer* layer = nullptr;
};

} // namespace

TEST_F(Writer7Adaptation, LightConesAreWrittenTheOldWayFor2012)
{
    QelLight* light = QelLight::Create(manager, "Spot");
    AddNode("Lamp", light);
    light->InnerAngle.Set(20.0);
    light->OuterAngle.Set(40.0);
    QelAnimCurve* curve = light->InnerAngle.GetCurve(layer, true);
    ASSERT_NE(curve, nullptr);
    Key(curve, 0, 10.0f);
    Key(curve, 2, 30.0f);

    for (const char* version : {"QEL201400", "QEL201300"}) {
        const FileRecord attribute = WriteUnchanged(version)["Objects"].Find("NodeAttribute", "NodeAttribute::Spot");
        EXPECT_FALSE(attribute.Property("InnerAngle").Empty()) << version;
        EXPECT_TRUE(attribute.Property("HotSpot").Empty()) << version;
    }
    const FileRecord tree = WriteUnchanged("QEL201200");
    const FileRecord& attribute = tree["Objects"].Find("NodeAttribute", "NodeAttribute::Spot");
    EXPECT_TRUE(attribute.Property("InnerAngle").Empty());
    EXPECT_TRUE(attribute.Property("OuterAngle").Empty());
    EXPECT_EQ(attribute.Property("HotSpot").values, (Values{"HotSpot", "Number", "", "A+", "20"}));
    EXPECT_EQ(attribute.Property("Cone angle").values, (Values{"Cone angle", "Number", "", "A", "40"}));
    // The old property shares the curve through a curve node of its own.
    EXPECT_EQ(tree["Objects"].Count("AnimationCurveNode"), 2);
    EXPECT_FALSE(light->FindProperty("HotSpot").IsValid());
    EXPECT_FALSE(light->FindProperty("Cone angle").IsValid());
}

TEST_F(Writer7Adaptation, CharacterRollsAreWrittenTheOldWayFor2012)
{
    ASSERT_EQ(scene->CreateCharacter("Hero"), 0);
    QelCharacter* hero = scene->GetCharacter(0);
    hero->FindProperty("LeftLegRoll").Set(30.0);
    hero->FindProperty("SnSScaleSpine").Set(2.0);
    const int version = hero->GetVersion();

    FileRecord character = WriteUnchanged("QEL201300")["Objects"].Find("Constraint", "Constraint::Hero");
    EXPECT_EQ(Last(character.Property("LeftLegRoll")), "30");
    EXPECT_FALSE(character.Property("SnSScaleSpine").Empty());

    character = WriteUnchanged("QEL201200")["Objects"].Find("Constraint", "Constraint::Hero");
    EXPECT_EQ(Last(character.Property("LeftLegRoll")), "70");
    EXPECT_TRUE(character.Property("SnSScaleSpine").Empty());
    EXPECT_EQ(hero->FindProperty("LeftLegRoll").Get<double>(), 30.0);
    EXPECT_EQ(hero->GetVersion(), version);
}

TEST_F(Writer7Adaptation, ObjectsAndValuesA2011TargetDoesNotKnow)
{
    QelLight* light = QelLight::Create(manager, "Area");
    QelNode* lamp = AddNode("Lamp", light);
    light->LightType.Set(3);
    lamp->FindProperty("Visibility Inheritance").Set(false);
    AddNode("Wire", QelLine::Create(manager, "WireLine"));
    // Already hidden before the write: stays hidden after it.
    QelProperty hidden = lamp->FindProperty("Freeze");
    hidden.Set(true);
    hidden.ModifyFlag(kQelPropertyFlagNotSavable, true);

    const FileRecord tree = WriteUnchanged("QEL201100");
    const FileRecord& objects = tree["Objects"];
    // A point light, the template's type: the record need not carry it.
    EXPECT_NE(Last(objects.Find("NodeAttribute", "NodeAttribute::Area").Property("LightType")), "3");
    EXPECT_FALSE(objects.Find("NodeAttribute", "NodeAttribute::Area").Empty());
    EXPECT_TRUE(objects.Find("NodeAttribute", "NodeAttribute::Area").Property("AreaLightShape").Empty());
    EXPECT_TRUE(objects.Find("Geometry", "Geometry::WireLine").Empty());
    EXPECT_TRUE(objects.Find("Model", "Model::Lamp").Property("Visibility Inheritance").Empty());
    EXPECT_TRUE(objects.Find("Model", "Model::Lamp").Property("Freeze").Empty());
    EXPECT_EQ(light->LightType.Get<int>(), 3);
    EXPECT_TRUE(hidden.GetFlag(kQelPropertyFlagNotSavable));

    const FileRecord later = WriteUnchanged("QEL201400");
    EXPECT_EQ(Last(later["Objects"].Find("NodeAttribute", "NodeAttribute::Area").Property("LightType")), "3");
    EXPECT_FALSE(later["Objects"].Find("Geometry", "Geometry::WireLine").Empty());
}

TEST_F(Writer7Adaptation, BlendShapeWeightsGoOnTheGeometryFor2011)
{
    QelMesh* mesh = QelMesh::Create(manager, "HeadMesh");
    AddNode("Head", mesh);
    QelBlendShape* blendShape = QelBlendShape::Create(manager, "Faces");
    ASSERT_GE(mesh->AddDeformer(blendShape), 0);
    QelBlendShapeChannel* channel = QelBlendShapeChannel::Create(manager, "Smile");
    ASSERT_TRUE(blendShape->AddBlendShapeChannel(channel));
    QelShape* shape = QelShape::Create(manager, "SmileShape");
    ASSERT_TRUE(channel->AddTargetShape(shape));
    scene->AddMember(shape);
    channel->DeformPercent.Set(25.0);
    QelAnimCurve* curve = channel->DeformPercent.GetCurve(layer, true);
    ASSERT_NE(curve, nullptr);
    Key(curve, 0, 0.0f);
    Key(curve, 1, 100.0f);

    const FileRecord tree = WriteUnchanged("QEL201100");
    const FileRecord& objects = tree["Objects"];
    EXPECT_EQ(objects.Find("Geometry", "Geometry::HeadMesh").Property("SmileShape").values,
              (Values{"SmileShape", "Number", "", "A+", "25"}));
    EXPECT_TRUE(objects.Find("Deformer", "Deformer::Faces").Empty());
    EXPECT_TRUE(objects.Find("Deformer", "Deformer::Smile").Empty());
    EXPECT_TRUE(objects.Find("Geometry", "Geometry::SmileShape").Empty());
    // The geometry's weight has the channel's keys; the channel's curve is not written.
    EXPECT_EQ(objects.Count("AnimationCurve"), 1);
    EXPECT_FALSE(mesh->FindProperty("SmileShape").IsValid());
    EXPECT_EQ(channel->DeformPercent.GetCurve(layer, false), curve);
}

TEST_F(Writer7Adaptation, ConstrainedObjectsAreWrittenAsDestinations)
{
    QelNode* follower = AddNode("Follower");
    QelConstraintPosition* constraint = QelConstraintPosition::Create(manager, "Follow");
    scene->AddMember(constraint);
    QelProperty constrained = constraint->FindProperty("Constrained Object");
    ASSERT_TRUE(constrained.ConnectSourceObject(follower));

    const FileRecord tree = WriteUnchanged("QEL201400");
    const std::string constraintId = FileId(tree, "Constraint", "Constraint::Follow");
    const std::string followerId = FileId(tree, "Model", "Model::Follower");
    EXPECT_TRUE(HasConnection(tree, {"PO", constraintId, "Constrained Object", followerId}));
    EXPECT_FALSE(HasConnection(tree, {"OP", followerId, constraintId, "Constrained Object"}));
    EXPECT_EQ(constrained.GetSourceObject(0), follower);
    EXPECT_EQ(constrained.GetDestinationObjectCount(), 0);
}

TEST_F(Writer7Adaptation, OutsideObjectsAreCollapsedForTheWriteOnly)
{
    QelDocument* pack = QelDocument::Create(manager, "Pack");
    QelDocument* lib = QelDocument::Create(pack, "Lib");
    QelNode* source = QelNode::Create(manager, "Source");
    lib->AddMember(source);
    auto* copy = static_cast<QelNode*>(manager->CreateObject(QelNode::ClassId, "Copy", nullptr, source));
    ASSERT_TRUE(scene->GetRootNode()->AddChild(copy));
    const std::string libBefore = SceneSnapshot(pack);

    const FileRecord tree = WriteUnchanged("");
    EXPECT_EQ(SceneSnapshot(pack), libBefore);
    const FileRecord& documents = tree["Documents"];
    EXPECT_EQ(documents["Count"].values, Values{"4"});
    const FileRecord& mirror = documents.Find("Document", "Lib");
    ASSERT_FALSE(mirror.Empty());
    EXPECT_FALSE(documents.Find("Document", "Externals").Empty());
    EXPECT_FALSE(documents.Find("Document", "Pack").Empty());
    const FileRecord& written = tree["Objects"].Find("Model", "Model::Source");
    ASSERT_EQ(written.values.size(), 5u);
    EXPECT_EQ(written.values[3], "Doc");
    EXPECT_EQ(written.values[4], mirror.values[0]);
    EXPECT_EQ(tree["References"]["Reference"].values, (Values{"Reference_1", "Internal"}));
    EXPECT_EQ(source->GetDocument(), lib);
    EXPECT_EQ(scene->GetSourceObjectCount<QelDocument>(), 0);

    settings->SetBoolProp("Export|AdvOptGrp|Qel|COLLAPSE EXTERNALS", false);
    const FileRecord plain = WriteUnchanged("");
    EXPECT_EQ(plain["Documents"]["Count"].values, Values{"1"});
    EXPECT_EQ(plain["References"]["Reference"].values, (Values{"Reference_1", "External"}));
}

TEST_F(Writer7Adaptation, AReferenceSourceOutsideAnyDocumentFailsTheWrite)
{
    QelNode* source = QelNode::Create(manager, "Loose");
    auto* copy = static_cast<QelNode*>(manager->CreateObject(QelNode::ClassId, "Copy", nullptr, source));
    ASSERT_TRUE(scene->GetRootNode()->AddChild(copy));
    const std::string before = SceneSnapshot(scene);
    EXPECT_FALSE(Write(scene, "failed.qel"));
    EXPECT_EQ(SceneSnapshot(scene), before);
    EXPECT_EQ(source->GetDocument(), nullptr);
}
