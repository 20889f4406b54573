#include "QelSceneTestSupport.h"
#include "../object/QelObjectTestSupport.h"

#include "sdk/animation/QelAnimEvalClassic.h"
#include "sdk/animation/QelAnimStack.h"
#include "sdk/core/QelDouble4.h"
#include "sdk/core/QelIdMap.h"
#include "sdk/core/QelVector4.h"
#include "sdk/geometry/QelMesh.h"
#include "sdk/object/QelDocumentInfo.h"
#include "sdk/object/QelTakeInfo.h"
#include "sdk/scene/QelCamera.h"
#include "sdk/scene/QelGlobalCameraSettings.h"
#include "sdk/scene/QelGlobalLightSettings.h"
#include "sdk/scene/QelGlobalSettings.h"
#include "sdk/scene/QelNode.h"
#include "sdk/scene/QelScene.h"
#include "sdk/shading/QelSurfaceMaterial.h"

#include <algorithm>

namespace {

class SceneTest : public SceneTestBase {
protected:
    void SetUp() override
    {
        SceneTestBase::SetUp();
        scene = QelScene::Create(manager, "File");
        ASSERT_NE(scene, nullptr);
    }

    // A node below the root carrying a mesh whose control points are the given corners.
    QelNode* MeshNode(const char* name, const QelVector4& a, const QelVector4& b)
    {
        QelNode* node = QelNode::Create(manager, name);
        QelMesh* mesh = QelMesh::Create(manager, name);
        EXPECT_TRUE(node && mesh);
        mesh->InitControlPoints(2);
        mesh->SetControlPointAt(a, 0);
        mesh->SetControlPointAt(b, 1);
        node->SetNodeAttribute(mesh);
        EXPECT_TRUE(scene->GetRootNode()->AddChild(node));
        return node;
    }
    static void Place(QelNode* node, double x, double y, double z)
    {
        const QelDouble3 t(x, y, z);
        node->LclTranslation.Set(&t, kQelValueVector, true);
    }
    static void SetShow(QelNode* node, bool show) { node->Show.Set(&show, kQelValueBool, true); }

    QelScene* scene = nullptr;
};

const std::vector<std::string> kNewSceneMembers = {"RootNode", "GlobalSettings", "QelSdkSceneEvaluator"};
const std::vector<std::string> kClearedSceneMembers = {"RootNode", "QelSdkSceneEvaluator", "GlobalSettings"};

TEST_F(SceneTest, NewSceneHoldsRootSettingsAndEvaluatorOnly)
{
    EXPECT_EQ(MemberNames(scene), kNewSceneMembers);
    EXPECT_EQ(scene->GetNodeCount(), 1);
    EXPECT_EQ(scene->GetNode(0), scene->GetRootNode());
    EXPECT_EQ(scene->GetNode(1), nullptr);
    EXPECT_STREQ(scene->GetRootNode()->GetName(), "RootNode");
    ASSERT_NE(scene->GetGlobalSettings(), nullptr);
    EXPECT_STREQ(scene->GetGlobalSettings()->GetName(), "GlobalSettings");
    ASSERT_NE(scene->GetAnimationEvaluator(), nullptr);
    EXPECT_TRUE(scene->GetAnimationEvaluator()->GetClassId().Is(QelAnimEvalClassic::ClassId));
    EXPECT_EQ(scene->GetCurrentAnimationStack(), nullptr);
    EXPECT_STREQ(scene->ActiveAnimStackName.Get<QelString>().Buffer(), "");
    EXPECT_NE(scene->GetDocumentInfo(), nullptr);
    EXPECT_EQ(scene->GetTakeTimeWarpSet("Take 001"), nullptr);
    EXPECT_EQ(manager->GetDocumentCount(), kManagerLibraryCount + 1);
    EXPECT_EQ(scene->GetRootNode()->GetScene(), scene);
    // The scene's nodes evaluate through the scene's evaluator.
    EXPECT_EQ(scene->GetRootNode()->GetEvaluator(), scene->GetAnimationEvaluator());

    // The seven producer cameras and their nodes exist but are no members.
    QelGlobalCameraSettings& cameras = scene->GetGlobalCameraSettings();
    for (int slot = 0; slot < QelGlobalCameraSettings::kProducerCount; ++slot) {
        QelCamera* camera = cameras.GetCameraProducer(QelGlobalCameraSettings::Producer(slot));
        ASSERT_NE(camera, nullptr) << slot;
        EXPECT_FALSE(IsMember(scene, camera));
        EXPECT_FALSE(IsMember(scene, camera->GetNode(0)));
        EXPECT_EQ(camera->GetNode(0)->GetScene(), nullptr);
    }
    EXPECT_EQ(scene->FindNodeByName("Producer Perspective", 0), nullptr);
}

TEST_F(SceneTest, ClearKeepsRootNodeAndProducerCameras)
{
    QelNode* root = scene->GetRootNode();
    // The allocator may hand the old address out again, so the id tells the objects apart.
    const int64_t oldSettingsId = scene->GetGlobalSettings()->GetUniqueID();
    QelNode* child = MeshNode("Child", {0, 0, 0, 1}, {1, 1, 1, 1});
    ASSERT_TRUE(child->AddChild(QelNode::Create(manager, "GrandChild")));
    ASSERT_TRUE(scene->CreateAnimStack("Take 001"));
    QelTakeInfo take;
    take.mName = "Take 001";
    ASSERT_TRUE(scene->SetTakeInfo(take));
    scene->ActiveAnimStackName.Set(QelString("Take 001"));
    ASSERT_NE(scene->GetCurrentAnimationStack(), nullptr);
    ASSERT_NE(scene->AddTakeTimeWarpSet("Take 001"), nullptr);
    QelCamera* front = scene->GetGlobalCameraSettings().GetCameraProducerFront();
    front->SetFarPlane(500.0);
    EXPECT_EQ(scene->GetNodeCount(), 3);
    const int objectsBefore = QelManagerTestAccess::Objects(manager).GetCount();

    EXPECT_TRUE(scene->Clear());
    EXPECT_EQ(MemberNames(scene), kClearedSceneMembers);
    EXPECT_EQ(scene->GetRootNode(), root);
    EXPECT_EQ(root->GetChildCount(), 0);
    ASSERT_NE(scene->GetGlobalSettings(), nullptr);
    EXPECT_NE(scene->GetGlobalSettings()->GetUniqueID(), oldSettingsId);
    EXPECT_EQ(scene->GetDocumentInfo(), nullptr);
    EXPECT_EQ(scene->GetTakeInfoCount(), 0);
    EXPECT_EQ(scene->GetCurrentAnimationStack(), nullptr);
    EXPECT_STREQ(scene->ActiveAnimStackName.Get<QelString>().Buffer(), "");
    EXPECT_EQ(scene->GetGlobalCameraSettings().GetCameraProducerFront(), front);
    EXPECT_DOUBLE_EQ(front->GetFarPlane(), 10000.0);
    EXPECT_NE(scene->GetTakeTimeWarpSet("Take 001"), nullptr); // untouched
    // Child, grand child, mesh, stack and layer went; a new settings object came.
    EXPECT_EQ(QelManagerTestAccess::Objects(manager).GetCount(), objectsBefore - 5);
}

// The manager's list as it was, without the objects that went: every survivor once, in its place.
std::vector<QelObject*> ListedWithout(const std::vector<QelObject*>& listed, const std::vector<QelObject*>& gone)
{
    std::vector<QelObject*> kept;
    for (QelObject* object : listed)
        if (std::find(gone.begin(), gone.end(), object) == gone.end()) kept.push_back(object);
    return kept;
}

std::vector<QelObject*> Listed(const QelManager* manager)
{
    const QelArray<QelObject*>& objects = QelManagerTestAccess::Objects(manager);
    return std::vector<QelObject*>(objects.GetArray(), objects.GetArray() + objects.GetCount());
}

TEST_F(SceneTest, TearingDownManyObjectsKeepsEverySurvivorListedAndConnected)
{
    // Hundreds of objects go at once, listed between objects that stay; a keeper outside the
    // scene holds some of the doomed materials and must lose exactly those.
    constexpr int kCount = 300;
    QelNode* keeper = QelNode::Create(manager, "Keeper");
    QelNode* top = QelNode::CreateInContainer(scene, "Top");
    ASSERT_TRUE(scene->GetRootNode()->AddChild(top));
    std::vector<QelObject*> inTree = {top};
    std::vector<QelObject*> members;
    std::vector<QelNode*> outside;
    for (int i = 0; i < kCount; ++i) {
        QelNode* child = QelNode::CreateInContainer(scene, "Child");
        QelSurfaceLambert* material = QelSurfaceLambert::CreateInContainer(scene, "Material");
        ASSERT_TRUE(child && material);
        ASSERT_TRUE(top->AddChild(child));
        ASSERT_GE(child->AddMaterial(material), 0);
        if (i % 5 == 0) ASSERT_GE(keeper->AddMaterial(material), 0);
        inTree.push_back(child);
        inTree.push_back(material);
        QelNode* member = QelNode::CreateInContainer(scene, "Member");
        ASSERT_TRUE(scene->GetRootNode()->AddChild(member));
        members.push_back(member);
        outside.push_back(QelNode::Create(manager, "Outside"));
        if (i > 0) ASSERT_TRUE(outside[i - 1]->AddChild(outside[i]));
    }

    // A recursive destroy of one node takes its tree and nothing else.
    std::vector<QelObject*> listed = Listed(manager);
    top->Destroy(true);
    EXPECT_EQ(Listed(manager), ListedWithout(listed, inTree));
    EXPECT_EQ(keeper->GetMaterialCount(), 0);
    EXPECT_EQ(scene->GetRootNode()->GetChildCount(), kCount);
    EXPECT_EQ(scene->GetRootProperty().GetSourceObjectCount(), kCount + 3);
    for (int i = 0; i + 1 < kCount; ++i) ASSERT_EQ(outside[i]->GetChild(0), outside[i + 1]);

    // Clearing takes the members and the settings object, which comes anew at the end.
    listed = Listed(manager);
    std::vector<QelObject*> cleared(members.begin(), members.end());
    cleared.push_back(scene->GetGlobalSettings());
    ASSERT_TRUE(scene->Clear());
    std::vector<QelObject*> expected = ListedWithout(listed, cleared);
    expected.push_back(scene->GetGlobalSettings());
    EXPECT_EQ(Listed(manager), expected);
    EXPECT_EQ(MemberNames(scene), kClearedSceneMembers);
    EXPECT_EQ(outside[0]->GetChildCount(true), kCount - 1);
}

TEST_F(SceneTest, CurrentStackFollowsTheActiveNameOnlyAmongSeveral)
{
    struct Case {
        std::vector<const char*> stacks;
        const char* active;
        const char* expected;
    };
    const Case cases[] = {
        {{"A", "B"}, "B", "B"},
        {{"A", "B"}, "C", "A"},
        {{"X"}, "Y", "X"},
        {{}, "A", nullptr},
    };
    for (const Case& c : cases) {
        QelScene* s = QelScene::Create(manager, "Case");
        for (const char* name : c.stacks) ASSERT_TRUE(s->CreateAnimStack(name));
        s->ActiveAnimStackName.Set(QelString(c.active));
        QelAnimStack* current = s->GetCurrentAnimationStack();
        if (c.expected)
            EXPECT_STREQ(current ? current->GetName() : "(none)", c.expected) << c.active;
        else
            EXPECT_EQ(current, nullptr);
        s->Destroy();
    }
}

TEST_F(SceneTest, CurrentStackIsCachedUntilSetOrItsStackGoes)
{
    ASSERT_TRUE(scene->CreateAnimStack("A"));
    ASSERT_TRUE(scene->CreateAnimStack("B"));
    scene->ActiveAnimStackName.Set(QelString("A"));
    QelAnimStack* a = scene->GetCurrentAnimationStack();
    ASSERT_NE(a, nullptr);
    scene->ActiveAnimStackName.Set(QelString("B"));
    EXPECT_EQ(scene->GetCurrentAnimationStack(), a);

    auto* b = static_cast<QelAnimStack*>(scene->GetRootProperty().FindSourceObject(QelAnimStack::ClassId, "B"));
    scene->SetCurrentAnimationStack(b);
    EXPECT_EQ(scene->GetCurrentAnimationStack(), b);
    EXPECT_STREQ(scene->ActiveAnimStackName.Get<QelString>().Buffer(), "B");

    // The cached stack destroyed: the cache does not keep a dangling pointer.
    EXPECT_TRUE(scene->DestroyAnimStack("B"));
    EXPECT_EQ(scene->GetCurrentAnimationStack(), a);
}

TEST_F(SceneTest, CopySharesTimeWarpSetsAndCopiesSettings)
{
    QelIdMap* warps = scene->AddTakeTimeWarpSet("Take 001");
    ASSERT_NE(warps, nullptr);
    int curve = 0;
    ASSERT_TRUE(warps->Add(1, &curve));
    scene->GetGlobalCameraSettings().GetCameraProducerFront()->SetFarPlane(500.0);
    scene->GetGlobalCameraSettings().SetDefaultViewingMode(2);
    scene->GetGlobalLightSettings().SetFogEnable(true);
    ASSERT_TRUE(scene->GetGlobalSettings()->SetSystemUnit(QelSystemUnit(100.0, 1.0)));
    QelScene* copy = QelScene::Create(manager, "Copy");
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy->AddTakeTimeWarpSet("Old"), nullptr);

    copy->Copy(*scene);
    EXPECT_EQ(copy->GetTakeTimeWarpSet("Old"), nullptr); // released first
    EXPECT_EQ(copy->GetTakeTimeWarpSet("Take 001"), warps);
    EXPECT_DOUBLE_EQ(copy->GetGlobalCameraSettings().GetCameraProducerFront()->GetFarPlane(), 500.0);
    EXPECT_NE(copy->GetGlobalCameraSettings().GetCameraProducerFront(),
              scene->GetGlobalCameraSettings().GetCameraProducerFront());
    EXPECT_EQ(copy->GetGlobalCameraSettings().GetDefaultViewingMode(), 2);
    EXPECT_TRUE(copy->GetGlobalLightSettings().GetFogEnable());
    EXPECT_DOUBLE_EQ(copy->GetGlobalSettings()->GetSystemUnit().GetScaleFactor(), 100.0);
    EXPECT_EQ(MemberNames(copy), kNewSceneMembers); // members are not copied

    // The set outlives the scene it was made in.
    scene->Destroy();
    scene = nullptr;
    QelIdMap* shared = copy->GetTakeTimeWarpSet("Take 001");
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(shared->Find(1), &curve);
}

TEST_F(SceneTest, BoundingBoxCoversShownMeshNodes)
{
    QelVector4 lower(7, 7, 7, 7);
    QelVector4 upper(8, 8, 8, 8);
    QelVector4 center(9, 9, 9, 9);
    // Only the root, which has no mesh: false with the corners at their start values.
    EXPECT_FALSE(scene->ComputeBoundingBox(lower, upper, center));
    EXPECT_DOUBLE_EQ(lower.x, 1.7976931348623157e308);
    EXPECT_DOUBLE_EQ(upper.y, -1.7976931348623157e308);
    EXPECT_DOUBLE_EQ(center.z, 0.0);

    QelNode* first = MeshNode("First", {0, 0, 0, 1}, {1, 2, 3, 1});
    QelNode* second = MeshNode("Second", {-1, -1, -1, 1}, {1, 1, 1, 1});
    Place(second, 10, 0, 0);
    // Mirrored on x: its transformed corners come back in the other order.
    const QelDouble3 mirror(-1.0, 1.0, 1.0);
    second->LclScaling.Set(&mirror, kQelValueVector, true);
    ASSERT_TRUE(scene->ComputeBoundingBox(lower, upper, center));
    EXPECT_EQ(lower, QelVector4(0, -1, -1, 0));
    EXPECT_EQ(upper, QelVector4(11, 2, 3, 0));
    EXPECT_EQ(center, QelVector4(5.5, 0.5, 1.0, 0));
    EXPECT_DOUBLE_EQ(lower.w, 0.0);

    // Selected only.
    second->SetObjectFlags(kQelObjectFlag8, true);
    ASSERT_TRUE(scene->ComputeBoundingBox(lower, upper, center, true));
    EXPECT_EQ(lower, QelVector4(9, -1, -1, 0));
    EXPECT_EQ(upper, QelVector4(11, 1, 1, 0));

    // Every node hidden: false, outputs untouched.
    for (int i = 0; i < scene->GetNodeCount(); ++i) SetShow(scene->GetNode(i), false);
    QelVector4 untouched(3, 3, 3, 3);
    QelVector4 lowerOut = untouched, upperOut = untouched, centerOut = untouched;
    EXPECT_FALSE(scene->ComputeBoundingBox(lowerOut, upperOut, centerOut));
    EXPECT_EQ(lowerOut.w, 3.0);
    EXPECT_EQ(lowerOut, untouched);
    EXPECT_EQ(upperOut, untouched);
    EXPECT_EQ(centerOut, untouched);
    (void)first;
}

TEST_F(SceneTest, NodeBoxCoversEveryMeshButEmptyOnes)
{
    QelVector4 lower, upper, center;
    EXPECT_FALSE(scene->GetRootNode()->EvaluateBoundingBox(lower, upper, center));
    EXPECT_DOUBLE_EQ(lower.x, 1.7976931348623157e308);
    EXPECT_DOUBLE_EQ(upper.z, -1.7976931348623157e308);
    EXPECT_EQ(center, QelVector4(0, 0, 0, 0));

    QelNode* node = MeshNode("Two", {1, 1, 1, 1}, {2, 2, 2, 1});
    QelMesh* other = QelMesh::Create(manager, "Other");
    other->InitControlPoints(1);
    other->SetControlPointAt(QelVector4(4, 1, 1, 1), 0);
    ASSERT_TRUE(node->AddNodeAttribute(other));
    // Without control points a mesh would put the origin in the box.
    ASSERT_TRUE(node->AddNodeAttribute(QelMesh::Create(manager, "Empty")));
    Place(node, 0, 10, 0);
    ASSERT_TRUE(node->EvaluateBoundingBox(lower, upper, center));
    EXPECT_EQ(lower, QelVector4(1, 11, 1, 0));
    EXPECT_EQ(upper, QelVector4(4, 12, 2, 0));
    EXPECT_EQ(center, QelVector4(2.5, 11.5, 1.5, 0));
}

TEST_F(SceneTest, TypedMembersCountSubclassesInMemberOrder)
{
    QelMesh* mesh = QelMesh::Create(manager, "Mesh");
    EXPECT_EQ(scene->GetGeometryCount(), 0);
    EXPECT_TRUE(scene->AddGeometry(mesh));
    EXPECT_EQ(scene->GetGeometryCount(), 1);
    EXPECT_EQ(scene->GetGeometry(0), mesh);
    EXPECT_EQ(scene->GetGeometry(-1), nullptr);
    QelNode* a = QelNode::Create(manager, "Same");
    QelNode* b = QelNode::Create(manager, "Same");
    EXPECT_TRUE(scene->AddNode(a));
    EXPECT_TRUE(scene->AddNode(b));
    EXPECT_EQ(scene->FindNodeByName(QelString("Same")), a);
    EXPECT_EQ(scene->FindNodeByName("Same", 2), b);
    EXPECT_EQ(scene->FindNodeByName("same", 0), nullptr);
    EXPECT_TRUE(scene->RemoveNode(a));
    EXPECT_FALSE(scene->RemoveNode(a));
    EXPECT_EQ(scene->FindNodeByName("Same", 0), b);
    EXPECT_TRUE(scene->RemoveGeometry(mesh));
    EXPECT_EQ(scene->GetGeometryCount(), 0);
}

TEST_F(SceneTest, DestroyingTheSceneTakesMembersAndProducerCameras)
{
    QelScene* other = QelScene::Create(manager, "Other");
    QelNode* child = MeshNode("Child", {0, 0, 0, 1}, {1, 1, 1, 1});
    ASSERT_TRUE(other->GetRootNode()->AddChild(QelNode::Create(manager, "OtherChild")));
    other->Destroy();
    scene->Destroy();
    scene = nullptr;
    // Members (the child's mesh included) and producer cameras with their nodes all went.
    EXPECT_EQ(QelManagerTestAccess::Objects(manager).GetCount(), 0);
    EXPECT_EQ(manager->GetDocumentCount(), kManagerLibraryCount);
    (void)child;
}

TEST_F(SceneTest, DestroyAllTakesEverythingReachableAndCutsTheRest)
{
    QelNode* child = MeshNode("Child", {0, 0, 0, 1}, {1, 1, 1, 1});
    ASSERT_TRUE(child->AddChild(QelNode::Create(manager, "GrandChild")));
    ASSERT_TRUE(scene->CreateAnimStack("Take 001"));
    ASSERT_NE(scene->AddTakeTimeWarpSet("Take 001"), nullptr);
    QelScene* nested = QelScene::Create(scene, "Nested");
    ASSERT_NE(nested, nullptr);
    ASSERT_TRUE(nested->GetRootNode()->AddChild(QelNode::Create(manager, "NestedChild")));
    // An object outside the scene that holds the child stays, without the connection.
    QelObject* holder = QelObject::Create(manager, "Holder");
    ASSERT_TRUE(holder->GetRootProperty().ConnectSourceObject(child));
    // An object that the child holds but that another outside object holds too is reached and
    // never freed of all its holders: it stays, cut from the child only.
    QelObject* shared = QelObject::Create(manager, "Shared");
    QelObject* sharer = QelObject::Create(manager, "Sharer");
    ASSERT_TRUE(shared->GetRootProperty().ConnectDestinationObject(child));
    ASSERT_TRUE(shared->GetRootProperty().ConnectDestinationObject(sharer));
    ASSERT_EQ(shared->GetDocument(), nullptr);
    ASSERT_EQ(child->GetParent(), scene->GetRootNode());

    scene->DestroyAll();
    scene = nullptr;
    EXPECT_FALSE(QelObject::IsBulkTeardown());
    EXPECT_EQ(manager->GetDocumentCount(), kManagerLibraryCount);
    const QelArray<QelObject*>& listed = QelManagerTestAccess::Objects(manager);
    ASSERT_NE(listed.Find(holder), -1);
    EXPECT_EQ(holder->GetRootProperty().GetSourceObjectCount(), 0);
    ASSERT_NE(listed.Find(shared), -1);
    ASSERT_NE(listed.Find(sharer), -1);
    EXPECT_EQ(shared->GetRootProperty().GetDestinationObjectCount(), 1);
    EXPECT_TRUE(sharer->GetRootProperty().IsConnectedSourceObject(shared));
    // Nothing of the scene (nodes, mesh, stack, layer, nested scene) is left.
    EXPECT_EQ(listed.GetCount(), 3);
}

TEST_F(SceneTest, CollectObjectsListsTheSceneMembersAndTheirNeighboursOnce)
{
    QelNode* child = MeshNode("Child", {0, 0, 0, 1}, {1, 1, 1, 1});
    QelArray<QelObject*> objects;
    scene->CollectObjects(objects);
    ASSERT_GT(objects.GetCount(), 0);
    EXPECT_EQ(objects[0], scene);
    EXPECT_NE(objects.Find(child), -1);
    EXPECT_NE(objects.Find(child->GetNodeAttribute()), -1);
    for (int i = 0; i < objects.GetCount(); ++i)
        for (int j = i + 1; j < objects.GetCount(); ++j) EXPECT_NE(objects[i], objects[j]);
}

} // namespace
