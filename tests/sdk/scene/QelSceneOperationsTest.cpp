#include "QelSceneTestSupport.h"

#include "sdk/core/QelString.h"
#include "sdk/core/QelVector4.h"
#include "sdk/geometry/QelGeometry.h"
#include "sdk/geometry/QelLayer.h"
#include "sdk/geometry/QelLayerElement.h"
#include "sdk/geometry/QelMesh.h"
#include "sdk/object/QelDataType.h"
#include "sdk/scene/QelMarker.h"
#include "sdk/scene/QelNode.h"
#include "sdk/scene/QelNull.h"
#include "sdk/scene/QelScene.h"
#include "sdk/scene/QelSkeleton.h"
#include "sdk/shading/QelFileTexture.h"

#include <vector>

namespace {

class SceneOperationsTest : public SceneTestBase {
protected:
    void SetUp() override
    {
        SceneTestBase::SetUp();
        scene = QelScene::Create(manager, "File");
        ASSERT_NE(scene, nullptr);
        // Materials are looked up by class name; a stand-in serves until the class is built.
        materialClass = QelManager::FindClass("QelSurfaceMaterial");
        if (!materialClass.IsValid())
            materialClass = manager->RegisterRuntimeClass("QelSurfaceMaterial", QelObject::ClassId, &QelObject::Allocate,
                                                          "Material", nullptr);
        ASSERT_TRUE(materialClass.IsValid());
    }

    QelNode* AddNode(const char* name, QelNode* parent = nullptr)
    {
        QelNode* node = QelNode::CreateInContainer(scene, name);
        EXPECT_NE(node, nullptr);
        EXPECT_TRUE((parent ? parent : scene->GetRootNode())->AddChild(node));
        return node;
    }
    QelObject* AddTexture(const char* name) { return QelFileTexture::CreateInContainer(scene, name); }
    QelObject* AddMaterial(const char* name) { return manager->CreateObject(materialClass, name, scene); }
    static void Connect(QelNode* node, QelObject* object) { EXPECT_TRUE(node->GetRootProperty().ConnectSourceObject(object)); }

    // A mesh member of the scene with one layer per count asked.
    QelMesh* AddMesh(const char* name, int layers = 1)
    {
        QelMesh* mesh = QelMesh::CreateInContainer(scene, name);
        EXPECT_NE(mesh, nullptr);
        for (int i = 0; i < layers; ++i) mesh->CreateLayer();
        return mesh;
    }
    static QelLayerElementTexture* AddTextureElement(QelMesh* mesh, int layer, int channel, QelReferenceMode mode)
    {
        QelLayerElementTexture* element = QelLayerElementTexture::Create(mesh, "");
        element->SetReferenceMode(mode);
        element->SetMappingMode(QelMappingMode::ByPolygon);
        mesh->GetLayer(layer)->SetTextures(channel, element);
        return element;
    }
    static QelLayerElementMaterial* AddMaterialElement(QelMesh* mesh, QelReferenceMode mode)
    {
        QelLayerElementMaterial* element = QelLayerElementMaterial::Create(mesh, "");
        element->SetReferenceMode(mode);
        element->SetMappingMode(QelMappingMode::AllSame);
        mesh->GetLayer(0)->SetMaterials(element);
        return element;
    }
    static void SetIndices(QelLayerElement* element, std::vector<int> indices)
    {
        for (int index : indices) element->GetIndexArray()->Add<int>(index);
    }
    static std::vector<int> Indices(QelLayerElement* element)
    {
        std::vector<int> out;
        QelLayerElementArray* array = element->GetIndexArray();
        for (int i = 0; i < array->GetCount(); ++i) out.push_back(array->GetAt<int>(i));
        return out;
    }
    static std::vector<QelObject*> Direct(QelLayerElement* element)
    {
        std::vector<QelObject*> out;
        QelLayerElementArray* array = element->GetDirectArray();
        for (int i = 0; i < array->GetCount(); ++i) out.push_back(array->GetAt<QelObject*>(i));
        return out;
    }
    std::vector<QelObject*> Materials(const QelNode* node) const
    {
        std::vector<QelObject*> out;
        for (int i = 0; i < node->GetMaterialCount(); ++i) out.push_back(node->GetMaterial(i));
        return out;
    }

    QelScene* scene = nullptr;
    QelClassId materialClass;
};

TEST_F(SceneOperationsTest, TextureLayersAfterReadingBecomeReferencesToTheNodesTextures)
{
    QelMesh* mesh = AddMesh("Mesh", 2);
    QelNode* node = AddNode("Node");
    node->SetNodeAttribute(mesh);
    QelObject* b = AddTexture("B");
    QelObject* a = AddTexture("A");
    Connect(node, b);
    Connect(node, a);

    QelLayerElementTexture* indexed = AddTextureElement(mesh, 0, 14, QelReferenceMode::Index);
    SetIndices(indexed, {1, 0, 5});
    QelLayerElementTexture* diffuse = AddTextureElement(mesh, 1, 14, QelReferenceMode::Direct);
    QelLayerElementTexture* factor = AddTextureElement(mesh, 0, 15, QelReferenceMode::Direct);
    // Index-to-direct entries already in the array are found, not appended again.
    QelLayerElementTexture* partial = AddTextureElement(mesh, 0, 16, QelReferenceMode::IndexToDirect);
    partial->GetDirectArray()->Add<QelObject*>(a);
    SetIndices(partial, {1, -1, 1});

    scene->ResolveTextureLayersAfterReading();

    EXPECT_EQ(indexed->GetReferenceMode(), QelReferenceMode::IndexToDirect);
    EXPECT_EQ(Direct(indexed), (std::vector<QelObject*>{a, b}));
    EXPECT_EQ(Indices(indexed), (std::vector<int>{0, 1, -1}));
    EXPECT_EQ(Direct(diffuse), (std::vector<QelObject*>{b, a})) << "channel 14 in direct mode takes the node's textures";
    EXPECT_EQ(Direct(factor).size(), 0u) << "other channels in direct mode stay as they are";
    EXPECT_EQ(factor->GetReferenceMode(), QelReferenceMode::Direct);
    EXPECT_EQ(Direct(partial), (std::vector<QelObject*>{a}));
    EXPECT_EQ(Indices(partial), (std::vector<int>{0, -1, 0}));
}

TEST_F(SceneOperationsTest, TextureLayersOfGeometryNoNodeHoldsAreLeftWhenReadingAndRemovedWhenWriting)
{
    QelMesh* mesh = AddMesh("Loose", 2);
    QelLayerElementTexture* indexed = AddTextureElement(mesh, 0, 14, QelReferenceMode::Index);
    SetIndices(indexed, {0});
    AddTextureElement(mesh, 1, 20, QelReferenceMode::Direct);
    scene->ResolveTextureLayersAfterReading();
    EXPECT_EQ(indexed->GetReferenceMode(), QelReferenceMode::Index);
    EXPECT_EQ(Indices(indexed), (std::vector<int>{0}));

    const int listed = mesh->GetElementListCount();
    scene->PrepareTextureLayersForWriting();
    for (int l = 0; l < 2; ++l)
        for (int t = 14; t <= 30; ++t) EXPECT_EQ(mesh->GetLayer(l)->GetTextures(t), nullptr) << l << " " << t;
    EXPECT_EQ(mesh->GetElementListCount(), listed - 2);
}

TEST_F(SceneOperationsTest, TextureLayersForWritingAreIndexToDirectWithTheirTexturesConnected)
{
    QelMesh* mesh = AddMesh("Mesh");
    QelNode* first = AddNode("First");
    QelNode* second = AddNode("Second");
    first->SetNodeAttribute(mesh);
    second->AddNodeAttribute(mesh);
    QelObject* a = AddTexture("A");
    QelObject* c = AddTexture("C");
    Connect(first, a);

    QelLayerElementTexture* direct = AddTextureElement(mesh, 0, 14, QelReferenceMode::Direct);
    direct->GetDirectArray()->Add<QelObject*>(a);
    direct->GetDirectArray()->Add<QelObject*>(c);
    QelLayerElementTexture* indexed = AddTextureElement(mesh, 0, 15, QelReferenceMode::IndexToDirect);
    indexed->GetDirectArray()->Add<QelObject*>(a);
    SetIndices(indexed, {0, 3, 1, -1});

    scene->PrepareTextureLayersForWriting();

    EXPECT_EQ(direct->GetReferenceMode(), QelReferenceMode::IndexToDirect);
    EXPECT_EQ(Indices(direct), (std::vector<int>{0, 1}));
    EXPECT_EQ(Indices(indexed), (std::vector<int>{0, -1, -1, -1}));
    for (QelNode* node : {first, second}) {
        EXPECT_TRUE(node->GetRootProperty().IsConnectedSourceObject(a)) << node->GetName();
        EXPECT_TRUE(node->GetRootProperty().IsConnectedSourceObject(c)) << node->GetName();
    }
}

TEST_F(SceneOperationsTest, MaterialLayersAfterReadingResolveIndicesAgainstTheNodesMaterials)
{
    QelMesh* mesh = AddMesh("Mesh");
    QelNode* node = AddNode("Node");
    node->SetNodeAttribute(mesh);
    QelObject* m = AddMaterial("M");
    QelObject* n = AddMaterial("N");
    Connect(node, m);
    Connect(node, n);
    QelLayerElementMaterial* element = AddMaterialElement(mesh, QelReferenceMode::Index);
    SetIndices(element, {1, 0, 7});

    scene->ResolveIndexedMaterialLayers();
    EXPECT_EQ(element->GetReferenceMode(), QelReferenceMode::IndexToDirect);
    EXPECT_EQ(Direct(element), (std::vector<QelObject*>{m, n}));
    EXPECT_EQ(Indices(element), (std::vector<int>{1, 0, -1}));

    // Mode 2 is left to the full resolve, which maps the entries again.
    element->GetIndexArray()->SetAt<int>(2, 1);
    scene->ResolveIndexedMaterialLayers();
    EXPECT_EQ(Indices(element), (std::vector<int>{1, 0, 1}));
    scene->ResolveMaterialLayersAfterReading();
    EXPECT_EQ(Indices(element), (std::vector<int>{1, 0, 1}));
    EXPECT_EQ(Materials(node), (std::vector<QelObject*>{m, n}));
}

TEST_F(SceneOperationsTest, AssetReferenceMaterialIsReplacedByOnePlaceholderOnEveryNode)
{
    QelMesh* mesh = AddMesh("Mesh");
    QelNode* first = AddNode("First");
    QelNode* second = AddNode("Second");
    first->SetNodeAttribute(mesh);
    second->AddNodeAttribute(mesh);
    // Two asset materials in a row: replacing the first must not skip the second.
    QelObject* asset = AddMaterial("Asset");
    QelObject* other = AddMaterial("OtherAsset");
    QelObject* plain = AddMaterial("Plain");
    const QelDataType& zstring = QelGetStandardDataType(kQelDataTypeZString);
    QelProperty::Create(asset, zstring, "HLVRAssetReferenceID", "").Set<QelString>(QelString("asset-7"));
    QelProperty::Create(other, zstring, "HLVRAssetReferenceID", "").Set<QelString>(QelString("asset-8"));
    for (QelNode* node : {first, second}) {
        Connect(node, asset);
        Connect(node, other);
        Connect(node, plain);
    }
    // Filled unbound: a bound empty array would first take the node's materials.
    QelLayerElementMaterial* element = AddMaterialElement(mesh, QelReferenceMode::IndexToDirect);
    element->SetOwner(nullptr, 0);
    element->GetDirectArray()->Add<QelObject*>(asset);
    element->GetDirectArray()->Add<QelObject*>(other);
    element->GetDirectArray()->Add<QelObject*>(plain);
    element->SetOwner(mesh, 0);
    SetIndices(element, {0, 1, 2});

    scene->PrepareMaterialLayersForWriting();

    EXPECT_EQ(scene->GetRootProperty().GetSourceObjectCount(materialClass), 1) << "the asset materials are gone";
    QelObject* placeholder = scene->GetRootProperty().FindSourceObject("Asset");
    QelObject* otherPlaceholder = scene->GetRootProperty().FindSourceObject("OtherAsset");
    ASSERT_NE(placeholder, nullptr);
    ASSERT_NE(otherPlaceholder, nullptr);
    EXPECT_EQ(placeholder->GetClassId(), QelObject::ClassId);
    EXPECT_FALSE(placeholder->IsRuntime(materialClass));
    const QelProperty id = placeholder->FindProperty("HLVRAssetReferenceID", zstring, true);
    ASSERT_TRUE(id.IsValid());
    EXPECT_STREQ(id.Get<QelString>().Buffer(), "asset-7");
    EXPECT_TRUE(id.GetFlag(kQelPropertyFlagDeclared));
    for (QelNode* node : {first, second}) {
        EXPECT_TRUE(node->GetRootProperty().IsConnectedSourceObject(placeholder)) << node->GetName();
        EXPECT_TRUE(node->GetRootProperty().IsConnectedSourceObject(otherPlaceholder)) << node->GetName();
        EXPECT_EQ(Materials(node), (std::vector<QelObject*>{plain})) << node->GetName();
    }
    // The element names the placeholders now, never a destroyed material.
    element->SetOwner(nullptr, 0);
    EXPECT_EQ(Direct(element), (std::vector<QelObject*>{placeholder, otherPlaceholder, plain}));
    EXPECT_EQ(Indices(element), (std::vector<int>{0, 1, 2}));
}

TEST_F(SceneOperationsTest, MirroringMaterialElementStaysEmptyAndLooseGeometryLosesItsMaterials)
{
    QelMesh* mesh = AddMesh("Mesh");
    QelNode* node = AddNode("Node");
    node->SetNodeAttribute(mesh);
    QelObject* m = AddMaterial("M");
    Connect(node, m);
    QelLayerElementMaterial* element = AddMaterialElement(mesh, QelReferenceMode::Direct);
    QelMesh* loose = AddMesh("Loose", 2);
    AddMaterialElement(loose, QelReferenceMode::IndexToDirect);
    loose->GetLayer(1)->SetMaterials(QelLayerElementMaterial::Create(loose, ""));

    scene->PrepareMaterialLayersForWriting();

    EXPECT_EQ(element->GetReferenceMode(), QelReferenceMode::IndexToDirect);
    EXPECT_EQ(element->GetOwner(), mesh);
    EXPECT_EQ(element->GetInstance(), 0);
    element->SetOwner(nullptr, 0);
    EXPECT_EQ(element->GetDirectArray()->GetCount(), 0) << "a mirroring element is emptied again";
    element->SetOwner(mesh, 0);
    EXPECT_EQ(Direct(element), (std::vector<QelObject*>{m}));
    EXPECT_EQ(Indices(element), (std::vector<int>{0}));
    EXPECT_EQ(loose->GetLayer(0)->GetMaterials(), nullptr);
    EXPECT_EQ(loose->GetLayer(1)->GetMaterials(), nullptr);
    EXPECT_EQ(loose->GetElementListCount(), 0);
}

TEST_F(SceneOperationsTest, AttributeClassIdsFollowTheTypeCodes)
{
    const struct {
        int code;
        QelClassId expected;
    } cases[] = {
        {-1, QelNodeAttribute::ClassId}, {0, QelNodeAttribute::ClassId}, {1, QelNull::ClassId},
        {2, QelMarker::ClassId},         {3, QelSkeleton::ClassId},      {4, QelMesh::ClassId},
        {12, QelMarker::ClassId},        {22, QelNodeAttribute::ClassId},
    };
    for (const auto& c : cases) EXPECT_EQ(QelScene::GetAttributeClassId(c.code), c.expected) << c.code;
}

TEST_F(SceneOperationsTest, SharedAttributeNodesEndWithTheirShowValuesAndedTogether)
{
    QelNull* shared = QelNull::CreateInContainer(scene, "Shared");
    QelNull* shown = QelNull::CreateInContainer(scene, "Shown");
    QelNull* alone = QelNull::CreateInContainer(scene, "Alone");
    std::vector<QelNode*> instances = {AddNode("I1"), AddNode("I2"), AddNode("I3")};
    for (QelNode* node : instances) node->SetNodeAttribute(shared);
    instances[1]->Show.Set<bool>(false);
    QelNode* s1 = AddNode("S1");
    QelNode* s2 = AddNode("S2");
    s1->AddNodeAttribute(shown);
    s2->AddNodeAttribute(shown);
    QelNode* single = AddNode("Single");
    single->SetNodeAttribute(alone);
    single->Show.Set<bool>(false);

    scene->SyncInstanceVisibility();

    for (QelNode* node : instances) EXPECT_FALSE(node->Show.Get<bool>()) << node->GetName();
    EXPECT_TRUE(s1->Show.Get<bool>());
    EXPECT_TRUE(s2->Show.Get<bool>());
    EXPECT_FALSE(single->Show.Get<bool>());
}

TEST_F(SceneOperationsTest, LegacySkeletonsBelowNonSkeletonsInheritRSrs)
{
    auto skeletonNode = [&](const char* name, QelNode* parent, bool older, int inherit) {
        QelNode* node = AddNode(name, parent);
        node->SetNodeAttribute(QelSkeleton::CreateInContainer(scene, name));
        node->SetOlderFileFlag(older);
        node->SetTransformationInheritType(inherit);
        return node;
    };
    QelNode* group = AddNode("Group");
    group->SetNodeAttribute(QelNull::CreateInContainer(scene, "GroupNull"));
    QelNode* top = skeletonNode("Top", nullptr, true, 2);
    QelNode* hip = skeletonNode("Hip", group, true, 2);
    QelNode* knee = skeletonNode("Knee", hip, true, 2);
    QelNode* recent = skeletonNode("Recent", group, false, 2);
    QelNode* kept = skeletonNode("Kept", group, true, 0);
    // Deeper below a skeleton, a null and then a skeleton again.
    QelNode* marker = AddNode("Between", knee);
    QelNode* toe = skeletonNode("Toe", marker, true, 2);

    scene->FixLegacySkeletonInheritTypes(scene->GetRootNode());

    const struct {
        QelNode* node;
        int inherit;
    } expected[] = {{top, 1}, {hip, 1}, {knee, 2}, {recent, 2}, {kept, 0}, {toe, 1}};
    for (const auto& e : expected) {
        int inherit = -1;
        e.node->GetTransformationInheritType(inherit);
        EXPECT_EQ(inherit, e.inherit) << e.node->GetName();
    }
}

TEST_F(SceneOperationsTest, PerCornerNormalsAreRegeneratedPerControlPoint)
{
    auto quadNode = [&](const char* name) {
        QelMesh* mesh = AddMesh(name);
        mesh->InitControlPoints(4);
        const QelVector4 corners[] = {{0, 0, 0, 1}, {1, 0, 0, 1}, {1, 1, 0, 1}, {0, 1, 0, 1}};
        for (int i = 0; i < 4; ++i) mesh->SetControlPointAt(corners[i], i);
        mesh->BeginPolygon();
        for (int i = 0; i < 4; ++i) mesh->AddPolygon(i);
        mesh->EndPolygon();
        AddNode(name)->SetNodeAttribute(mesh);
        return mesh;
    };
    QelMesh* perCorner = quadNode("PerCorner");
    ASSERT_TRUE(perCorner->GenerateNormals(true, false, false));
    perCorner->GetLayer(0)->GetNormals()->SetMappingMode(QelMappingMode::ByPolygonVertex);
    QelMesh* perPolygon = quadNode("PerPolygon");
    ASSERT_TRUE(perPolygon->GenerateNormals(true, false, false));
    perPolygon->GetLayer(0)->GetNormals()->SetMappingMode(QelMappingMode::ByPolygon);

    scene->RegenerateNormalsByControlPoint();

    EXPECT_EQ(perCorner->GetLayer(0)->GetNormals()->GetMappingMode(), QelMappingMode::ByControlPoint);
    EXPECT_EQ(perCorner->GetLayer(0)->GetNormals()->GetDirectCount(), 4);
    EXPECT_EQ(perPolygon->GetLayer(0)->GetNormals()->GetMappingMode(), QelMappingMode::ByPolygon);
}

// ---- RemapIndexTo on a mesh's by-polygon element ----

class RemapIndexTest : public SceneTestBase {
protected:
    void SetUp() override
    {
        SceneTestBase::SetUp();
        mesh = QelMesh::Create(manager, "Mesh");
        ASSERT_NE(mesh, nullptr);
        mesh->InitControlPoints(5);
        for (int size : {3, 4, 3}) {
            mesh->BeginPolygon();
            for (int v = 0; v < size; ++v) mesh->AddPolygon(v);
            mesh->EndPolygon();
        }
    }
    QelLayerElementMaterial* ByPolygon(QelLayerContainer* owner, std::vector<int> indices)
    {
        QelLayerElementMaterial* element = QelLayerElementMaterial::Create(owner, "");
        element->SetMappingMode(QelMappingMode::ByPolygon);
        element->SetReferenceMode(QelReferenceMode::IndexToDirect);
        for (int index : indices) element->GetIndexArray()->Add<int>(index);
        return element;
    }
    static std::vector<int> Indices(QelLayerElement* element)
    {
        std::vector<int> out;
        for (int i = 0; i < element->GetIndexArray()->GetCount(); ++i)
            out.push_back(element->GetIndexArray()->GetAt<int>(i));
        return out;
    }

    QelMesh* mesh = nullptr;
};

TEST_F(RemapIndexTest, ByPolygonIndicesRepeatOncePerCorner)
{
    QelLayerElementMaterial* element = ByPolygon(mesh, {2, 0, 1});
    EXPECT_EQ(element->RemapIndexTo(QelMappingMode::ByPolygonVertex, element->GetIndexArray()), 1);
    EXPECT_EQ(element->GetMappingMode(), QelMappingMode::ByPolygonVertex);
    EXPECT_EQ(Indices(element), (std::vector<int>{2, 2, 2, 0, 0, 0, 0, 1, 1, 1}));
    element->Destroy();

    // A polygon the old array has no index for gets none.
    QelLayerElementMaterial* shorter = ByPolygon(mesh, {4});
    EXPECT_EQ(shorter->RemapIndexTo(QelMappingMode::ByPolygonVertex, shorter->GetIndexArray()), 1);
    EXPECT_EQ(Indices(shorter), (std::vector<int>{4, 4, 4, -1, -1, -1, -1, -1, -1, -1}));
    shorter->Destroy();
}

TEST_F(RemapIndexTest, OtherTargetsOwnersAndModesAreRefusedOrLeftAlone)
{
    QelLayerElementMaterial* element = ByPolygon(mesh, {0, 1, 2});
    const struct {
        QelMappingMode target;
        int result;
    } cases[] = {
        {QelMappingMode::None, -1},   {QelMappingMode::ByControlPoint, -1}, {QelMappingMode::ByEdge, -1},
        {QelMappingMode::AllSame, -1}, {QelMappingMode::ByPolygon, 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(element->RemapIndexTo(c.target, element->GetIndexArray()), c.result) << int(c.target);
        EXPECT_EQ(element->GetMappingMode(), QelMappingMode::ByPolygon);
        EXPECT_EQ(Indices(element), (std::vector<int>{0, 1, 2}));
    }
    EXPECT_EQ(element->RemapIndexTo(QelMappingMode::ByPolygonVertex, nullptr), 0);
    element->SetReferenceMode(QelReferenceMode::Direct);
    EXPECT_EQ(element->RemapIndexTo(QelMappingMode::ByPolygonVertex, element->GetIndexArray()), -1);
    element->Destroy();

    QelGeometry* geometry = QelGeometry::Create(manager, "NotAMesh");
    QelLayerElementMaterial* foreign = ByPolygon(geometry, {0});
    EXPECT_EQ(foreign->RemapIndexTo(QelMappingMode::ByPolygonVertex, foreign->GetIndexArray()), 0);
    EXPECT_EQ(Indices(foreign), (std::vector<int>{0}));
    foreign->Destroy();
}

} // namespace
