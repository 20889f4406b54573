// The material and texture converter: layer elements to material connections and back.
#include "sdk/formats/native/QelMaterialConverter.h"
#include "sdk/geometry/QelLayer.h"
#include "sdk/geometry/QelLayerElement.h"
#include "sdk/geometry/QelMesh.h"
#include "sdk/object/QelManager.h"
#include "sdk/scene/QelNode.h"
#include "sdk/scene/QelScene.h"
#include "sdk/shading/QelLayeredTexture.h"
#include "sdk/shading/QelSurfaceMaterial.h"
#include "sdk/shading/QelTexture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

class MaterialConverterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        manager = QelManager::Create();
        ASSERT_NE(manager, nullptr);
        scene = QelScene::Create(manager, "Scene");
        ASSERT_NE(scene, nullptr);
    }
    void TearDown() override { manager->Destroy(); }

    // A node with a mesh of the given number of triangles and an all-same material element on
    // layer 0 naming its first material.
    QelMesh* MeshNode(const char* name, int triangles, QelNode** made = nullptr)
    {
        QelNode* node = QelNode::CreateInContainer(scene, name);
        QelMesh* mesh = QelMesh::CreateInContainer(scene, "");
        mesh->InitControlPoints(3);
        for (int t = 0; t < triangles; ++t) {
            mesh->BeginPolygon();
            for (int v = 0; v < 3; ++v) mesh->AddPolygon(v);
            mesh->EndPolygon();
        }
        mesh->InitMaterialIndices(5);
        node->SetNodeAttribute(mesh);
        scene->GetRootNode()->AddChild(node);
        if (made) *made = node;
        return mesh;
    }
    QelSurfacePhong* Material(const char* name) { return QelSurfacePhong::CreateInContainer(scene, name); }
    QelTexture* Texture(const char* name) { return QelTexture::CreateInContainer(scene, name); }

    // A diffuse texture element on the layer: index-to-direct, per polygon when indices has more
    // than one entry, else for all.
    static QelLayerElementTexture* Textures(QelMesh* mesh, int layer, std::vector<QelObject*> textures,
                                            std::vector<int> indices, int blendMode = 5)
    {
        while (mesh->GetLayerCount() <= layer) mesh->CreateLayer();
        QelLayerElementTexture* element = QelLayerElementTexture::Create(mesh, "");
        mesh->GetLayer(layer)->SetTextures(14, element);
        element->SetMappingMode(indices.size() > 1 ? QelMappingMode::ByPolygon : QelMappingMode::AllSame);
        element->SetReferenceMode(QelReferenceMode::IndexToDirect);
        element->SetBlendMode(blendMode);
        for (QelObject* texture : textures) element->GetDirectArray()->Add<QelObject*>(texture);
        for (int index : indices) element->GetIndexArray()->Add<int>(index);
        return element;
    }
    static bool HasTextureElements(QelMesh* mesh)
    {
        for (int l = 0; l < mesh->GetLayerCount(); ++l)
            for (int c = 14; c <= 30; ++c)
                if (mesh->GetLayer(l)->GetTextures(c)) return true;
        return false;
    }
    static QelObject* Diffuse(QelObject* material)
    {
        return material->FindProperty("DiffuseColor").GetSourceObject(QelTexture::ClassId, 0);
    }
    static std::vector<int> MaterialIndices(QelMesh* mesh)
    {
        std::vector<int> indices;
        QelLayerElementArray* array = mesh->GetLayer(0)->GetMaterials()->GetIndexArray();
        for (int i = 0; i < array->GetCount(); ++i) indices.push_back(array->GetAt<int>(i));
        return indices;
    }

    QelManager* manager = nullptr;
    QelScene* scene = nullptr;
};

TEST_F(MaterialConverterTest, ATextureElementBecomesAConnectionOnAMaterialClone)
{
    QelNode* node = nullptr;
    QelMesh* mesh = MeshNode("Box", 1, &node);
    QelSurfacePhong* original = Material("Wood");
    original->DiffuseColor.Set(QelDouble3(0.5, 0.25, 0.125));
    node->AddMaterial(original);
    QelTexture* texture = Texture("WoodMap");
    Textures(mesh, 0, {texture}, {0});

    QelMaterialConverter converter(manager, nullptr);
    EXPECT_TRUE(converter.ConnectTexturesToMaterials(scene));
    ASSERT_EQ(node->GetMaterialCount(), 1);
    QelObject* clone = node->GetMaterial(0);
    EXPECT_NE(clone, original);
    EXPECT_STREQ(clone->GetName(), "Wood");
    EXPECT_EQ(static_cast<QelSurfacePhong*>(clone)->DiffuseColor.Get<QelDouble3>().data[1], 0.25);
    EXPECT_EQ(Diffuse(clone), texture);
    EXPECT_FALSE(HasTextureElements(mesh));
    EXPECT_EQ(MaterialIndices(mesh), std::vector<int>{0});
    // The material no node uses any more is gone.
    EXPECT_EQ(scene->GetMaterialCount(), 1);
    EXPECT_EQ(scene->GetMaterial(0), clone);
}

TEST_F(MaterialConverterTest, ALayerWithoutMaterialsStacksItsTexturesInALayeredTexture)
{
    QelNode* node = nullptr;
    QelMesh* mesh = MeshNode("Box", 1, &node);
    node->AddMaterial(Material("Base"));
    QelTexture* first = Texture("First");
    QelTexture* second = Texture("Second");
    Textures(mesh, 0, {first}, {0}, 5);
    Textures(mesh, 1, {second}, {0}, 12);

    QelMaterialConverter converter(manager, nullptr);
    EXPECT_TRUE(converter.ConnectTexturesToMaterials(scene));
    auto* layered = QelCast<QelLayeredTexture>(Diffuse(node->GetMaterial(0)));
    ASSERT_NE(layered, nullptr);
    EXPECT_STREQ(layered->GetName(), "NewLayeredTexture0");
    ASSERT_EQ(layered->GetLayerCount(), 2);
    EXPECT_EQ(layered->GetRootProperty().GetSourceObject(QelTexture::ClassId, 0), first);
    EXPECT_EQ(layered->GetRootProperty().GetSourceObject(QelTexture::ClassId, 1), second);
    int mode = -1;
    ASSERT_TRUE(layered->GetTextureBlendMode(1, mode));
    EXPECT_EQ(mode, 12);

    // Back: the two textures go to two layers with the layered texture's modes.
    QelMaterialConverter back(manager, nullptr);
    back.AssignTexturesToLayerElements(scene);
    ASSERT_GE(mesh->GetLayerCount(), 2);
    QelLayerElementTexture* bottom = mesh->GetLayer(0)->GetTextures(14);
    QelLayerElementTexture* top = mesh->GetLayer(1)->GetTextures(14);
    ASSERT_NE(bottom, nullptr);
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(bottom->GetDirectArray()->GetAt<QelObject*>(0), first);
    EXPECT_EQ(top->GetDirectArray()->GetAt<QelObject*>(0), second);
    EXPECT_EQ(bottom->GetBlendMode(), 5);
    EXPECT_EQ(top->GetBlendMode(), 12);
    EXPECT_EQ(Diffuse(node->GetMaterial(0)), nullptr);
}

TEST_F(MaterialConverterTest, EqualRecordsShareOneCloneAndOtherSlotsGetTheirOwn)
{
    QelSurfacePhong* shared = Material("Shared");
    QelSurfacePhong* other = Material("Other");
    QelTexture* texture = Texture("Map");
    QelNode* a = nullptr;
    QelNode* b = nullptr;
    QelNode* c = nullptr;
    Textures(MeshNode("A", 1, &a), 0, {texture}, {0});
    Textures(MeshNode("B", 1, &b), 0, {texture}, {0});
    QelMesh* meshC = MeshNode("C", 1, &c);
    Textures(meshC, 0, {texture}, {0});
    a->AddMaterial(shared);
    b->AddMaterial(shared);
    c->AddMaterial(other);
    c->AddMaterial(shared);
    meshC->GetLayer(0)->GetMaterials()->GetIndexArray()->SetAt<int>(0, 1);

    QelMaterialConverter converter(manager, nullptr);
    EXPECT_TRUE(converter.ConnectTexturesToMaterials(scene));
    EXPECT_EQ(a->GetMaterial(0), b->GetMaterial(0));
    ASSERT_EQ(c->GetMaterialCount(), 1);
    EXPECT_NE(c->GetMaterial(0), a->GetMaterial(0));
    EXPECT_STREQ(c->GetMaterial(0)->GetName(), "Shared");
    EXPECT_EQ(MaterialIndices(meshC), std::vector<int>{0});
}

TEST_F(MaterialConverterTest, EqualLayeredTexturesOfDifferentNodesAreShared)
{
    QelTexture* first = Texture("First");
    QelTexture* second = Texture("Second");
    QelNode* nodes[2] = {};
    for (int i = 0; i < 2; ++i) {
        QelMesh* mesh = MeshNode(i ? "B" : "A", 1, &nodes[i]);
        nodes[i]->AddMaterial(Material(i ? "MB" : "MA"));
        Textures(mesh, 0, {first}, {0});
        Textures(mesh, 1, {second}, {0});
    }
    QelMaterialConverter converter(manager, nullptr);
    EXPECT_TRUE(converter.ConnectTexturesToMaterials(scene));
    QelObject* layeredA = Diffuse(nodes[0]->GetMaterial(0));
    ASSERT_NE(QelCast<QelLayeredTexture>(layeredA), nullptr);
    EXPECT_EQ(Diffuse(nodes[1]->GetMaterial(0)), layeredA);
    int layeredCount = 0;
    for (int i = 0; i < scene->GetTextureCount(); ++i) layeredCount += QelCast<QelLayeredTexture>(scene->GetTexture(i)) != nullptr;
    EXPECT_EQ(layeredCount, 1);
}

TEST_F(MaterialConverterTest, PerPolygonTexturesFollowTheirPolygonsAndShortIndexArraysArePadded)
{
    QelNode* node = nullptr;
    QelMesh* mesh = MeshNode("Box", 3, &node);
    node->AddMaterial(Material("M"));
    QelTexture* t1 = Texture("T1");
    QelTexture* t2 = Texture("T2");
    // Two indices for three polygons: the third gets -1.
    Textures(mesh, 0, {t1, t2}, {1, 0});

    QelMaterialConverter converter(manager, nullptr);
    EXPECT_TRUE(converter.ConnectTexturesToMaterials(scene));
    ASSERT_EQ(node->GetMaterialCount(), 3);
    std::vector<QelObject*> diffuse;
    for (int p : MaterialIndices(mesh)) diffuse.push_back(Diffuse(node->GetMaterial(p)));
    EXPECT_EQ(diffuse, (std::vector<QelObject*>{t2, t1, nullptr}));

    // And back: one per-polygon element with the same textures per polygon.
    QelMaterialConverter back(manager, nullptr);
    back.AssignTexturesToLayerElements(scene);
    QelLayerElementTexture* element = mesh->GetLayer(0)->GetTextures(14);
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->GetMappingMode(), QelMappingMode::ByPolygon);
    std::vector<QelObject*> assigned;
    for (int p = 0; p < 3; ++p) {
        const int index = element->GetIndexArray()->GetAt<int>(p);
        assigned.push_back(index < 0 ? nullptr : element->GetDirectArray()->GetAt<QelObject*>(index));
    }
    EXPECT_EQ(assigned, diffuse);
}

// Runs of polygons naming the same material and textures, broken by ones that differ: each
// polygon ends with the clone of its own (material, texture) pair, and a stacked layer makes its
// layered texture anew for every polygon, so the names count the polygons before it.
TEST_F(MaterialConverterTest, RunsOfEqualPolygonsKeepTheirOwnPairs)
{
    struct Case {
        const char* name;
        std::vector<int> materials;
        std::vector<int> textures;
        std::vector<int> stacked; // a second layer's texture indices, empty for none
        std::vector<const char*> expected; // per polygon "material/texture"
    };
    const Case cases[] = {
        {"one pair", {0, 0, 0, 0}, {0, 0, 0, 0}, {}, {"M0/T0", "M0/T0", "M0/T0", "M0/T0"}},
        {"texture changes", {0, 0, 0, 0}, {0, 0, 1, 1}, {}, {"M0/T0", "M0/T0", "M0/T1", "M0/T1"}},
        {"material changes", {0, 1, 1, 0}, {0, 0, 0, 0}, {}, {"M0/T0", "M1/T0", "M1/T0", "M0/T0"}},
        {"no texture between", {1, 1, 1, 1}, {0, -1, -1, 0}, {}, {"M1/T0", "M1/-", "M1/-", "M1/T0"}},
        {"stacked", {0, 0, 0, 0}, {0, 0, 0, 0}, {1, 1, 1, 0},
         {"M0/NewLayeredTexture0", "M0/NewLayeredTexture0", "M0/NewLayeredTexture0", "M0/NewLayeredTexture3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QelNode* node = nullptr;
        QelMesh* mesh = MeshNode(c.name, int(c.materials.size()), &node);
        node->AddMaterial(Material("M0"));
        node->AddMaterial(Material("M1"));
        QelLayerElementMaterial* element = mesh->GetLayer(0)->GetMaterials();
        element->SetMappingMode(QelMappingMode::ByPolygon);
        element->GetIndexArray()->Clear();
        for (int index : c.materials) element->GetIndexArray()->Add<int>(index);
        Textures(mesh, 0, {Texture("T0"), Texture("T1")}, c.textures);
        if (!c.stacked.empty()) Textures(mesh, 1, {Texture("S0"), Texture("S1")}, c.stacked);

        QelMaterialConverter converter(manager, nullptr);
        EXPECT_TRUE(converter.ConnectTexturesToMaterials(scene));
        std::vector<std::string> got;
        for (int p : MaterialIndices(mesh)) {
            QelObject* material = node->GetMaterial(p);
            QelObject* texture = material ? Diffuse(material) : nullptr;
            got.push_back(std::string(material ? material->GetName() : "?") + "/" +
                          (texture ? texture->GetName() : "-"));
        }
        EXPECT_EQ(got, std::vector<std::string>(c.expected.begin(), c.expected.end()));
        node->Destroy();
    }
}

TEST_F(MaterialConverterTest, NodesOutsideTheLayoutAreLeftAsTheyAre)
{
    QelNode* node = nullptr;
    QelMesh* mesh = MeshNode("Box", 1, &node);
    QelSurfacePhong* material = Material("M");
    node->AddMaterial(material);
    Textures(mesh, 0, {Texture("T")}, {0});
    // A material element on layer 1 too.
    mesh->CreateLayer();
    QelLayerElementMaterial* extra = QelLayerElementMaterial::Create(mesh, "");
    mesh->GetLayer(1)->SetMaterials(extra);
    extra->SetMappingMode(QelMappingMode::AllSame);
    extra->SetReferenceMode(QelReferenceMode::IndexToDirect);
    extra->GetIndexArray()->Add<int>(0);

    QelNode* good = nullptr;
    QelMesh* goodMesh = MeshNode("Good", 1, &good);
    good->AddMaterial(Material("G"));
    Textures(goodMesh, 0, {Texture("GT")}, {0});

    QelMaterialConverter converter(manager, nullptr);
    EXPECT_FALSE(converter.ConnectTexturesToMaterials(scene));
    EXPECT_EQ(node->GetMaterial(0), material);
    EXPECT_TRUE(HasTextureElements(mesh));
    EXPECT_FALSE(HasTextureElements(goodMesh));

    // Indices out of range fail the node as well.
    QelNode* bad = nullptr;
    QelMesh* badMesh = MeshNode("Bad", 1, &bad);
    bad->AddMaterial(Material("B"));
    Textures(badMesh, 0, {Texture("BT")}, {3});
    EXPECT_FALSE(QelMaterialConverter(manager, nullptr).ConnectNodeTextures(bad));
    EXPECT_TRUE(HasTextureElements(badMesh));
}

TEST_F(MaterialConverterTest, TexturesWithoutMaterialGetAMaterialNamedAfterTheNode)
{
    QelNode* node = nullptr;
    QelMesh* mesh = MeshNode("Crate", 1, &node);
    QelTexture* texture = Texture("Planks");
    Textures(mesh, 0, {texture}, {0});
    QelMaterialConverter converter(manager, nullptr);
    EXPECT_TRUE(converter.ConnectTexturesToMaterials(scene));
    ASSERT_EQ(node->GetMaterialCount(), 1);
    EXPECT_STREQ(node->GetMaterial(0)->GetName(), "CrateMat");
    EXPECT_NE(QelCast<QelSurfacePhong>(node->GetMaterial(0)), nullptr);
    EXPECT_EQ(Diffuse(node->GetMaterial(0)), texture);
}

TEST_F(MaterialConverterTest, TexturesWithoutMaterialElementGoOnTheNodesOwnMaterial)
{
    QelNode* node = nullptr;
    QelMesh* mesh = MeshNode("Crate", 1, &node);
    QelLayerElementMaterial* element = mesh->GetLayer(0)->GetMaterials();
    mesh->ForgetElement(element);
    element->Destroy();
    node->AddMaterial(Material("Own"));
    QelTexture* texture = Texture("Planks");
    Textures(mesh, 0, {texture}, {0});
    QelMaterialConverter converter(manager, nullptr);
    EXPECT_TRUE(converter.ConnectTexturesToMaterials(scene));
    ASSERT_EQ(node->GetMaterialCount(), 1);
    EXPECT_STREQ(node->GetMaterial(0)->GetName(), "Own");
    EXPECT_EQ(Diffuse(node->GetMaterial(0)), texture);
}

TEST_F(MaterialConverterTest, UVSetsAreNamedInLayerOrderAndTexturesTakeTheirName)
{
    QelNode* node = nullptr;
    QelMesh* mesh = MeshNode("Box", 1, &node);
    node->AddMaterial(Material("M"));
    mesh->InitTextureUV(2, 14);
    mesh->CreateLayer();
    QelLayerElementUV* named = QelLayerElementUV::Create(mesh, "Kept");
    mesh->GetLayer(1)->SetUVs(named, 14);
    mesh->CreateLayer();
    mesh->GetLayer(2)->SetUVs(QelLayerElementUV::Create(mesh, ""), 24);
    QelTexture* texture = Texture("T");
    Textures(mesh, 0, {texture}, {0});

    QelMaterialConverter converter(manager, nullptr);
    EXPECT_TRUE(converter.ConnectTexturesToMaterials(scene));
    EXPECT_STREQ(mesh->GetLayer(0)->GetUVs(14)->GetName(), "UVSet0");
    EXPECT_STREQ(mesh->GetLayer(1)->GetUVs(14)->GetName(), "Kept");
    // The bump-channel set moved to the diffuse slot of its layer.
    ASSERT_NE(mesh->GetLayer(2)->GetUVs(14), nullptr);
    EXPECT_STREQ(mesh->GetLayer(2)->GetUVs(14)->GetName(), "UVSet1");
    EXPECT_EQ(mesh->GetLayer(2)->GetUVs(24), nullptr);
    EXPECT_EQ(texture->UVSet.Get<QelString>(), "UVSet0");
}

TEST_F(MaterialConverterTest, BlendModesOutsideTheNumberingBecomeNoBlend)
{
    EXPECT_EQ(QelMaterialConverter::BlendModeOf(0), 0);
    EXPECT_EQ(QelMaterialConverter::BlendModeOf(30), 30);
    EXPECT_EQ(QelMaterialConverter::BlendModeOf(31), 5);
    EXPECT_EQ(QelMaterialConverter::BlendModeOf(-1), 5);
}

TEST_F(MaterialConverterTest, MaterialsNamedByElementsJoinTheirNodeAndUntexturedNodesKeepThem)
{
    // Without a texture anywhere, and beside a node whose texture moves its material onto a clone.
    for (const bool otherTextured : {false, true}) {
        SCOPED_TRACE(otherTextured);
        QelNode* node = nullptr;
        QelMesh* mesh = MeshNode("Plain", 2, &node);
        // The element names two materials the node lacks (a written array connects them: they are
        // taken off again); the node has one of its own.
        QelSurfacePhong* first = Material("First");
        QelSurfacePhong* second = Material("Second");
        QelLayerElementMaterial* element = mesh->GetLayer(0)->GetMaterials();
        element->SetMappingMode(QelMappingMode::ByPolygon);
        element->SetReferenceMode(QelReferenceMode::IndexToDirect);
        element->GetDirectArray()->Add<QelObject*>(first);
        element->GetDirectArray()->Add<QelObject*>(second);
        node->RemoveMaterial(first);
        node->RemoveMaterial(second);
        QelSurfacePhong* own = Material("Own");
        node->AddMaterial(own);
        ASSERT_EQ(node->GetMaterialCount(), 1);
        ASSERT_EQ(element->GetDirectArray()->GetCount(), 2);
        element->GetIndexArray()->Clear();
        element->GetIndexArray()->Add<int>(0);
        element->GetIndexArray()->Add<int>(1);

        QelSurfacePhong* moved = nullptr;
        if (otherTextured) {
            QelNode* other = nullptr;
            QelMesh* otherMesh = MeshNode("Painted", 1, &other);
            moved = Material("Moved");
            other->AddMaterial(moved);
            Textures(otherMesh, 0, {Texture("Paint")}, {0});
        }

        QelMaterialConverter converter(manager, nullptr);
        EXPECT_TRUE(converter.ConnectTexturesToMaterials(scene));
        ASSERT_EQ(node->GetMaterialCount(), 3);
        EXPECT_EQ(node->GetMaterial(0), own);
        EXPECT_EQ(node->GetMaterial(1), first);
        EXPECT_EQ(node->GetMaterial(2), second);
        EXPECT_EQ(MaterialIndices(mesh), (std::vector<int>{0, 1}));
        // Every material a node still uses stays; only the one its clone replaced is gone.
        std::vector<QelObject*> left;
        for (int i = 0; i < scene->GetMaterialCount(); ++i) left.push_back(scene->GetMaterial(i));
        for (QelObject* material : {static_cast<QelObject*>(own), static_cast<QelObject*>(first),
                                    static_cast<QelObject*>(second)})
            EXPECT_NE(std::find(left.begin(), left.end(), material), left.end());
        EXPECT_EQ(left.size(), size_t(otherTextured ? 4 : 3));
        if (moved) EXPECT_EQ(std::find(left.begin(), left.end(), moved), left.end());
        // A fresh scene for the next row.
        TearDown();
        SetUp();
    }
}

} // namespace
