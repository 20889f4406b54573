// The clone manager: a skinned, animated, constrained subtree with a character cloned whole (the
// clone evaluates and skins like the pattern at several times, shares none of its parts, and
// survives the pattern's destruction), the dependents each kind of pattern brings along, the
// policies of the connection pass, scene clones and asset clones.
#include "../QelTransformTestSupport.h"
#include "../animation/QelAnimLayerTestSupport.h"

#include "sdk/geometry/QelMesh.h"
#include "sdk/rigging/QelCharacter.h"
#include "sdk/rigging/QelCharacterPose.h"
#include "sdk/rigging/QelCloneManager.h"
#include "sdk/rigging/QelCluster.h"
#include "sdk/rigging/QelConstraintAim.h"
#include "sdk/rigging/QelControlSetPlug.h"
#include "sdk/rigging/QelDeformationEvaluator.h"
#include "sdk/rigging/QelSkin.h"
#include "sdk/scene/QelLibrary.h"
#include "sdk/scene/QelNode.h"
#include "sdk/scene/QelScene.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

const QelVector4 kBodyPoints[] = {{1, 0, 0, 1}, {0, 2, 0, 1}, {0, 0, 3, 1}, {1, 1, 1, 1}};
const int64_t kFrames[] = {0, 7, 30, 61};

class CloneManagerTest : public AnimLayerSceneTest {
protected:
    // Rig (animated translation) > Bone (animated rotation) > Body (skinned mesh bound to Bone);
    // Target under Rig; an aim constraint held by Rig aims Bone at Target; a character links
    // Bone and has Target as a control-set effector.
    void SetUp() override
    {
        AnimLayerSceneTest::SetUp();
        rig = Node("Rig", scene->GetRootNode());
        bone = Node("Bone", rig);
        body = Node("Body", bone);
        target = Node("Target", rig);
        ASSERT_TRUE(Animate(base, rig->LclTranslation, {1.0, 2.0, 3.0}, {0.5, 0.0, -1.0}));
        ASSERT_TRUE(Animate(base, bone->LclRotation, {0.0, 0.0, 10.0}, {0.0, 30.0, 5.0}));

        mesh = QelMesh::CreateInContainer(scene, "BodyMesh");
        skin = QelSkin::CreateInContainer(scene, "Skin");
        cluster = QelCluster::CreateInContainer(scene, "Cluster");
        ASSERT_TRUE(mesh && skin && cluster);
        ASSERT_TRUE(mesh->InitControlPoints(4));
        for (int i = 0; i < 4; ++i) mesh->SetControlPointAt(kBodyPoints[i], i);
        ASSERT_TRUE(body->AddNodeAttribute(mesh));
        ASSERT_EQ(mesh->AddDeformer(skin), 0);
        cluster->SetLink(bone);
        for (int i = 0; i < 4; ++i) cluster->AddIndexAndWeight(i, 1.0);
        ASSERT_TRUE(skin->AddCluster(cluster));

        aim = QelConstraintAim::CreateInContainer(scene, "Aim");
        ASSERT_TRUE(rig->GetRootProperty().ConnectSourceObject(aim));
        aim->SetConstrainedObject(bone);
        aim->AddConstraintSource(target, 40.0);

        character = QelCharacter::CreateInContainer(scene, "Hero");
        QelCharacterLink link;
        link.mNode = bone;
        ASSERT_TRUE(character->SetCharacterLink(9, link));
        QelControlSetEffector effector;
        effector.mNode = target;
        effector.mRActive = true;
        ASSERT_TRUE(character->GetControlSet().SetEffector(18, effector));
    }

    QelNode* Node(const char* name, QelNode* parent)
    {
        QelNode* node = QelNode::CreateInContainer(scene, name);
        EXPECT_TRUE(node && parent->AddChild(node));
        return node;
    }

    static QelAffineMatrix World(QelNode* node, int64_t frame)
    {
        return node->EvaluateGlobalTransform(Frame30(frame), 0, false, true);
    }

    static std::vector<QelVector4> Skinned(QelNode* node, QelMesh* geometry, int64_t frame)
    {
        std::vector<QelVector4> points(geometry->GetControlPoints(), geometry->GetControlPoints() + 4);
        QelDeformationEvaluator evaluator;
        EXPECT_TRUE(evaluator.Initialize(node, geometry));
        EXPECT_TRUE(evaluator.ApplySkin(points.data(), Frame30(frame)));
        return points;
    }

    template <typename T> static T* CloneOf(const QelCloneMap& map, const QelObject* pattern)
    {
        return QelCast<T>(map.GetClone(pattern));
    }

    QelNode* rig = nullptr;
    QelNode* bone = nullptr;
    QelNode* body = nullptr;
    QelNode* target = nullptr;
    QelMesh* mesh = nullptr;
    QelSkin* skin = nullptr;
    QelCluster* cluster = nullptr;
    QelConstraintAim* aim = nullptr;
    QelCharacter* character = nullptr;
};

TEST_F(CloneManagerTest, ASkinnedAnimatedConstrainedSubtreeClonesWhole)
{
    QelCloneMap map;
    QelNode* rigClone = QelCast<QelNode>(QelCloneManager::Clone(rig, &map, scene));
    ASSERT_NE(rigClone, nullptr);
    ASSERT_NE(rigClone, rig);
    auto* boneClone = CloneOf<QelNode>(map, bone);
    auto* bodyClone = CloneOf<QelNode>(map, body);
    auto* targetClone = CloneOf<QelNode>(map, target);
    ASSERT_TRUE(boneClone && bodyClone && targetClone);

    // The hierarchy holds clones only. The rig's destinations are the scene, then the scene's
    // root node: neither is repeated, so the clone hangs nowhere.
    EXPECT_EQ(rigClone->GetParent(), nullptr);
    EXPECT_EQ(rigClone->GetScene(), scene);
    EXPECT_EQ(boneClone->GetParent(), rigClone);
    EXPECT_EQ(bodyClone->GetParent(), boneClone);
    EXPECT_EQ(rigClone->GetChildCount(), 2);
    EXPECT_EQ(rig->GetChildCount(), 2);

    // Deformers: the mesh clone has its own skin and cluster, linked to the cloned bone alone.
    auto* meshClone = QelCast<QelMesh>(bodyClone->GetNodeAttribute());
    ASSERT_NE(meshClone, nullptr);
    ASSERT_NE(meshClone, mesh);
    auto* skinClone = QelCast<QelSkin>(meshClone->GetDeformer(0));
    ASSERT_NE(skinClone, nullptr);
    ASSERT_NE(skinClone, skin);
    ASSERT_EQ(skinClone->GetClusterCount(), 1);
    QelCluster* clusterClone = skinClone->GetCluster(0);
    ASSERT_NE(clusterClone, cluster);
    EXPECT_EQ(clusterClone->GetLink(), boneClone);
    EXPECT_EQ(clusterClone->GetRootProperty().GetSourceObjectCount(), 1);
    EXPECT_EQ(cluster->GetLink(), bone);
    EXPECT_EQ(mesh->GetDeformerCount(), 1);

    // Constraint: cloned with its holder, pointing at the clones.
    QelConstraintAim* aimClone = CloneOf<QelConstraintAim>(map, aim);
    ASSERT_NE(aimClone, nullptr);
    EXPECT_TRUE(rigClone->GetRootProperty().IsConnectedSourceObject(aimClone));
    EXPECT_EQ(aimClone->GetConstrainedObject(), boneClone);
    ASSERT_EQ(aimClone->GetConstraintSourceCount(), 1);
    EXPECT_EQ(aimClone->GetConstraintSource(0), targetClone);
    EXPECT_DOUBLE_EQ(aimClone->GetSourceWeight(targetClone), 40.0);

    // Character: brought along because it links a cloned node; its links and control set hold
    // the clones.
    auto* characterClone = CloneOf<QelCharacter>(map, character);
    ASSERT_NE(characterClone, nullptr);
    QelCharacterLink link;
    ASSERT_TRUE(characterClone->GetCharacterLink(9, &link));
    EXPECT_EQ(link.mNode, boneClone);
    QelControlSetEffector effector;
    ASSERT_TRUE(characterClone->GetControlSet().GetEffector(18, &effector));
    EXPECT_EQ(effector.mNode, targetClone);
    EXPECT_TRUE(effector.mRActive);
    EXPECT_EQ(boneClone->GetCharacterLinkCount(), 1);
    ASSERT_TRUE(character->GetCharacterLink(9, &link));
    EXPECT_EQ(link.mNode, bone);

    // Animation: own curve nodes in the same layer (the same document brings no new layer).
    EXPECT_EQ(stack->GetLayerCount(), 2);
    QelAnimCurveNode* curves = rig->LclTranslation.GetCurveNode(base);
    QelAnimCurveNode* clonedCurves = rigClone->LclTranslation.GetCurveNode(base);
    ASSERT_TRUE(curves && clonedCurves);
    EXPECT_NE(curves, clonedCurves);
    EXPECT_NE(curves->GetCurve(0), clonedCurves->GetCurve(0));

    // Equal world transforms and skinned points at several times, before and after the
    // pattern is destroyed.
    std::vector<QelAffineMatrix> worlds;
    std::vector<std::vector<QelVector4>> skinned;
    for (int64_t frame : kFrames) {
        worlds.push_back(World(bone, frame));
        skinned.push_back(Skinned(body, mesh, frame));
        ExpectMatrixNear(World(boneClone, frame), worlds.back(), 1e-9, "bone");
        ExpectMatrixNear(World(bodyClone, frame), World(body, frame), 1e-9, "body");
        const std::vector<QelVector4> points = Skinned(bodyClone, meshClone, frame);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(points[i], skinned.back()[i]) << frame << " point " << i;
    }
    EXPECT_NE(worlds.front(), worlds.back()); // the times really differ

    // Moving the pattern's bone does not move the clone's skin.
    bone->LclScaling.Set(QelDouble3(2.0, 2.0, 2.0));
    EXPECT_EQ(Skinned(bodyClone, meshClone, 7)[0], skinned[1][0]);

    rig->Destroy(true);
    character->Destroy();
    for (size_t f = 0; f < std::size(kFrames); ++f) {
        ExpectMatrixNear(World(boneClone, kFrames[f]), worlds[f], 1e-9, "bone after");
        const std::vector<QelVector4> points = Skinned(bodyClone, meshClone, kFrames[f]);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(points[i], skinned[f][i]) << kFrames[f] << " point " << i;
    }
    EXPECT_EQ(clusterClone->GetLink(), boneClone);
    EXPECT_EQ(aimClone->GetConstrainedObject(), boneClone);
    ASSERT_TRUE(characterClone->GetCharacterLink(9, &link));
    EXPECT_EQ(link.mNode, boneClone);
}

TEST_F(CloneManagerTest, ADeformerHeldByAGeometryIsNotClonedByItself)
{
    // A skin whose cluster links no node: nothing it depends on leads back to its geometry.
    QelMesh* plainMesh = QelMesh::CreateInContainer(scene, "Plain");
    QelSkin* plainSkin = QelSkin::CreateInContainer(scene, "PlainSkin");
    QelCluster* plainCluster = QelCluster::CreateInContainer(scene, "PlainCluster");
    ASSERT_EQ(plainMesh->AddDeformer(plainSkin), 0);
    ASSERT_TRUE(plainSkin->AddCluster(plainCluster));
    QelCloneMap map;
    EXPECT_EQ(QelCloneManager::Clone(plainSkin, &map, scene), plainSkin);
    EXPECT_EQ(map.Find(plainSkin), nullptr);
    EXPECT_EQ(map.Find(plainCluster), nullptr);
    EXPECT_EQ(QelCloneManager::Clone(plainCluster, scene), plainCluster);
    // The skin of the fixture reaches its own mesh through the bone it is bound to: the mesh is
    // cloned, and the skin with it, once.
    QelCloneMap web;
    auto* skinClone = QelCast<QelSkin>(QelCloneManager::Clone(skin, &web, scene));
    ASSERT_NE(skinClone, nullptr);
    ASSERT_NE(skinClone, skin);
    auto* meshClone = QelCast<QelMesh>(web.GetClone(mesh));
    ASSERT_NE(meshClone, nullptr);
    EXPECT_EQ(meshClone->GetDeformer(0), skinClone);
    EXPECT_EQ(meshClone->GetDeformerCount(), 1);
    EXPECT_EQ(skinClone->GetCluster(0)->GetLink(), web.GetClone(bone));
    EXPECT_EQ(QelCloneManager::Clone(nullptr, scene), nullptr);
    // A free skin is cloned with its cluster.
    QelSkin* loose = QelSkin::CreateInContainer(scene, "Loose");
    QelCluster* looseCluster = QelCluster::CreateInContainer(scene, "LooseCluster");
    loose->AddCluster(looseCluster);
    auto* clone = QelCast<QelSkin>(QelCloneManager::Clone(loose, scene));
    ASSERT_NE(clone, nullptr);
    ASSERT_NE(clone, loose);
    ASSERT_EQ(clone->GetClusterCount(), 1);
    EXPECT_NE(clone->GetCluster(0), looseCluster);
}

TEST_F(CloneManagerTest, CurveNodesBringTheirLayerAndStackIntoAnotherDocument)
{
    QelAnimCurveNode* curves = rig->LclTranslation.GetCurveNode(base);
    ASSERT_NE(curves, nullptr);
    QelScene* other = QelScene::Create(manager, "Other");
    QelCloneMap map;
    auto* clone = QelCast<QelAnimCurveNode>(QelCloneManager::Clone(curves, &map, other));
    ASSERT_NE(clone, nullptr);
    ASSERT_NE(clone, curves);
    auto* layerClone = CloneOf<QelAnimLayer>(map, base);
    auto* stackClone = CloneOf<QelAnimStack>(map, stack);
    ASSERT_TRUE(layerClone && stackClone);
    EXPECT_TRUE(layerClone->IsMember(clone));
    EXPECT_TRUE(stackClone->IsMember(layerClone));
    EXPECT_EQ(clone->GetScene(), other);

    QelCloneMap same;
    ASSERT_NE(QelCloneManager::Clone(curves, &same, scene), curves);
    EXPECT_EQ(same.Find(base), nullptr);
    EXPECT_EQ(same.Find(stack), nullptr);
}

TEST_F(CloneManagerTest, ConnectionPoliciesAndExistingClones)
{
    QelCloneManager manager;
    // Destination policy 0: the clone gets no destination connections.
    QelCloneMap map;
    map.Add(target, QelCloneSetElement(kQelCloneSourceClone, 0, 0));
    ASSERT_TRUE(manager.CloneSet(map, nullptr));
    auto* bare = CloneOf<QelNode>(map, target);
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(bare->GetParent(), nullptr);
    EXPECT_EQ(bare->GetRootProperty().GetDestinationObjectCount(), 0);

    // An entry with a clone is not cloned again.
    const QelObject* first = map.GetClone(target);
    ASSERT_TRUE(manager.CloneSet(map, nullptr));
    EXPECT_EQ(map.GetClone(target), first);

    // Destination policy 1 repeats the parent but neither the scene nor, after it, its root.
    QelNode* top = QelNode::CreateInContainer(scene, "Top");
    scene->GetRootNode()->AddChild(top);
    QelCloneMap repeat;
    auto* topClone = QelCast<QelNode>(QelCloneManager::Clone(top, &repeat, nullptr));
    ASSERT_NE(topClone, nullptr);
    ASSERT_NE(topClone, top);
    EXPECT_EQ(topClone->GetParent(), nullptr);
    EXPECT_EQ(topClone->GetScene(), nullptr);
    // A node below another node keeps its parent through the same policy.
    auto* targetClone = QelCast<QelNode>(QelCloneManager::Clone(target, nullptr));
    ASSERT_NE(targetClone, target);
    EXPECT_EQ(targetClone->GetParent(), rig);
    EXPECT_EQ(rig->GetChildCount(), 3);
}

TEST_F(CloneManagerTest, SameDocumentCheck)
{
    QelCloneManager same;
    EXPECT_TRUE(same.CheckIfCloneOnSameDocument(rig, nullptr));
    QelCloneManager inScene;
    EXPECT_TRUE(inScene.CheckIfCloneOnSameDocument(rig, scene));
    QelCloneManager elsewhere;
    QelScene* other = QelScene::Create(manager, "Other");
    EXPECT_FALSE(elsewhere.CheckIfCloneOnSameDocument(rig, other));
    EXPECT_TRUE(elsewhere.CheckIfCloneOnSameDocument(nullptr, other));
    // A container that is no document counts when it lies in one of the object's documents.
    QelCloneManager viaNode;
    EXPECT_TRUE(viaNode.CheckIfCloneOnSameDocument(rig, target));
    QelCloneManager looseObject;
    EXPECT_FALSE(looseObject.CheckIfCloneOnSameDocument(QelNode::Create(manager, "Loose"), scene));
}

TEST_F(CloneManagerTest, SceneClonesOwnEverything)
{
    QelControlSetPlug* plug = QelControlSetPlug::CreateInContainer(scene, "Plug");
    plug->FindProperty("Hips").ConnectSourceObject(rig);
    ASSERT_TRUE(character->GetRootProperty().ConnectSourceObject(plug));
    scene->CreateCharacterPose("Pose");

    std::vector<QelAffineMatrix> worlds;
    std::vector<std::vector<QelVector4>> skinned;
    for (int64_t frame : kFrames) {
        worlds.push_back(World(bone, frame));
        skinned.push_back(Skinned(body, mesh, frame));
    }

    QelCloneMap map;
    auto* copy = QelCast<QelScene>(scene->Clone(0, nullptr, &map));
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy->GetRootNode(), nullptr);
    EXPECT_NE(copy->GetRootNode(), scene->GetRootNode());
    EXPECT_STREQ(copy->GetName(), scene->GetName());
    EXPECT_EQ(copy->GetNodeCount(), scene->GetNodeCount());
    EXPECT_EQ(copy->GetCharacterCount(), 1);
    EXPECT_EQ(copy->GetControlSetPlugCount(), 1);
    EXPECT_EQ(copy->GetCharacterPoseCount(), 1);
    ASSERT_NE(copy->GetGlobalSettings(), nullptr);
    EXPECT_NE(copy->GetGlobalSettings(), scene->GetGlobalSettings());
    ASSERT_NE(copy->GetCurrentAnimationStack(), nullptr);
    EXPECT_NE(copy->GetCurrentAnimationStack(), stack);
    QelCharacter* characterCopy = copy->GetCharacter(0);
    EXPECT_EQ(characterCopy->GetInputObject(), copy->GetControlSetPlug(0));
    QelControlSetLink fk;
    ASSERT_TRUE(characterCopy->GetControlSet().GetControlSetLink(0, &fk));
    EXPECT_EQ(fk.mNode, map.GetClone(rig));
    EXPECT_NE(copy->GetCharacterPose(0)->GetPoseScene(), scene->GetCharacterPose(0)->GetPoseScene());

    // Every member of the copy is a clone, and the pattern goes without taking any of them.
    auto* bodyCopy = CloneOf<QelNode>(map, body);
    auto* boneCopy = CloneOf<QelNode>(map, bone);
    auto* meshCopy = QelCast<QelMesh>(bodyCopy->GetNodeAttribute());
    ASSERT_TRUE(bodyCopy && boneCopy && meshCopy);
    EXPECT_EQ(bodyCopy->GetScene(), copy);
    scene->Destroy();
    scene = nullptr;
    for (size_t f = 0; f < std::size(kFrames); ++f) {
        ExpectMatrixNear(World(boneCopy, kFrames[f]), worlds[f], 1e-9, "bone");
        const std::vector<QelVector4> points = Skinned(bodyCopy, meshCopy, kFrames[f]);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(points[i], skinned[f][i]) << kFrames[f] << " point " << i;
    }
    copy->Destroy();
}

TEST_F(CloneManagerTest, AssetClonesTakeTheAssetAsReference)
{
    QelLibrary* library = QelLibrary::Create(manager, "Lib");
    EXPECT_EQ(QelLibrary::CloneAsset(nullptr, library), nullptr);
    auto* clone = QelCast<QelNode>(QelLibrary::CloneAsset(bone, library));
    ASSERT_NE(clone, nullptr);
    ASSERT_NE(clone, bone);
    EXPECT_EQ(clone->GetReferenceSource(), bone);
    EXPECT_EQ(clone->GetDocument(), library);
    // Its children came along (sources), its parent did not (destinations are not repeated).
    EXPECT_EQ(clone->GetChildCount(), 1);
    EXPECT_NE(clone->GetChild(0), body);
    EXPECT_EQ(clone->GetParent(), nullptr);
}

} // namespace
