#include "QelGeometryTestSupport.h"

#include "sdk/core/QelVector2.h"
#include "sdk/core/QelVector4.h"
#include "sdk/geometry/QelGeometryBase.h"
#include "sdk/geometry/QelLayer.h"
#include "sdk/geometry/QelLayerContainer.h"
#include "sdk/geometry/QelLayerElement.h"
#include "sdk/scene/QelNode.h"
#include "sdk/scene/QelScene.h"
#include "sdk/shading/QelTexture.h"

#include <algorithm>

namespace {

class LayerTest : public GeometryTest {
protected:
    void SetUp() override
    {
        GeometryTest::SetUp();
        container = QelLayerContainer::Create(manager, "Container");
        ASSERT_NE(container, nullptr);
    }

    QelLayer* Layer(int index)
    {
        while (container->GetLayerCount() <= index) container->CreateLayer();
        return container->GetLayer(index);
    }

    QelLayerContainer* container = nullptr;
};

TEST_F(LayerTest, ContainerRegistersUnderNodeAttribute)
{
    EXPECT_EQ(container->GetClassId(), QelLayerContainer::ClassId);
    EXPECT_TRUE(QelLayerContainer::ClassId.Is(QelNodeAttribute::ClassId));
    EXPECT_EQ(container->GetAttributeType(), QelAttributeType::Unspecified);
    EXPECT_EQ(QelLayerContainer::Create(static_cast<QelObject*>(nullptr), "x"), nullptr);
}

TEST_F(LayerTest, LayersAppearOnDemandAndBadIndicesGiveNull)
{
    EXPECT_EQ(container->GetLayerCount(), 0);
    EXPECT_EQ(container->GetLayer(0), nullptr);
    QelObject* texture = NewTexture("Wood");
    EXPECT_EQ(container->AddTexture(texture, 2, 14), 0);
    EXPECT_EQ(container->GetLayerCount(), 3);
    EXPECT_EQ(container->AddTexture(texture, 2, 14), 0) << "the same texture keeps its index";
    EXPECT_EQ(container->AddTexture(NewTexture("Stone"), 2, 14), 1);
    EXPECT_EQ(container->AddTexture(texture, -1, 14), -1);
    EXPECT_EQ(container->GetTextureIndex("Stone", 2, 14), 1);
    EXPECT_EQ(container->GetTextureIndex("Glass", 2, 14), -1);
    EXPECT_EQ(container->GetTexture(0, 2, 14), texture);
    EXPECT_EQ(container->GetTexture(5, 2, 14), nullptr);
    EXPECT_EQ(container->GetLayer(-1), nullptr);
    EXPECT_EQ(container->GetLayer(3), nullptr);
    // Stored through the layer, the element takes the channel's data type.
    EXPECT_EQ(&Layer(2)->GetTextures(14)->GetDataType(), &QelLayerElement::GetTextureChannelDataType(14));
}

TEST_F(LayerTest, TexturesAddedInASceneAreListedThereOnce)
{
    QelScene* scene = QelScene::Create(manager, "Scene");
    QelLayerContainer* held = QelLayerContainer::CreateInContainer(scene, "Held");
    QelTexture* member = QelTexture::CreateInContainer(scene, "Member");
    QelTexture* outsider = QelTexture::Create(manager, "Outsider");
    EXPECT_EQ(held->AddTexture(member, 0, 14), 0);
    EXPECT_EQ(held->AddTexture(outsider, 0, 14), 1);
    EXPECT_EQ(scene->GetTextureCount(), 2);
    EXPECT_EQ(outsider->GetScene(), scene);
}

TEST_F(LayerTest, ChannelFourteenUVIsTheTypeSixElement)
{
    QelLayer* layer = Layer(0);
    QelLayerElementUV* diffuse = QelLayerElementUV::Create(container, "diffuse");
    QelLayerElementUV* bump = QelLayerElementUV::Create(container, "bump");
    layer->SetUVs(diffuse, 14);
    layer->SetUVs(bump, 24);
    EXPECT_EQ(layer->GetLayerElementOfType(6), diffuse);
    EXPECT_EQ(layer->GetLayerElementOfType(14, true), diffuse);
    EXPECT_EQ(layer->GetLayerElementOfType(24, true), bump);
    EXPECT_EQ(layer->GetLayerElementOfType(24, false), nullptr);
    EXPECT_EQ(layer->GetUVs(31), nullptr);
    EXPECT_EQ(layer->GetUVSetCount(), 2);
    QelArray<int> channels = layer->GetUVSetChannels();
    ASSERT_EQ(channels.GetCount(), 2);
    EXPECT_EQ(channels[0], 14);
    EXPECT_EQ(channels[1], 24);

    // Created by the layer, type 6 fills both slots too.
    QelLayer* second = Layer(1);
    QelLayerElement* created = second->CreateLayerElementOfType(6);
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(second->GetUVs(14), created);
    EXPECT_EQ(second->CreateLayerElementOfType(12), nullptr) << "user data is never made by the layer";
    EXPECT_EQ(second->CreateLayerElementOfType(31), nullptr);

    // Clearing destroys the shared element once (the sanitizer run checks) and empties both slots.
    layer->Clear();
    EXPECT_EQ(layer->GetLayerElementOfType(6), nullptr);
    EXPECT_EQ(layer->GetUVs(14), nullptr);
    EXPECT_EQ(layer->GetUVSetCount(), 0);
    EXPECT_EQ(container->GetElementListCount(), 1);
}

TEST_F(LayerTest, ElementInTwoSlotsIsDestroyedOnceAndForgottenEverywhere)
{
    QelLayerElementCrease* crease = QelLayerElementCrease::Create(container, "crease");
    ASSERT_NE(crease, nullptr);
    QelLayer* first = Layer(0);
    QelLayer* second = Layer(1);
    first->SetVertexCrease(crease);
    first->SetEdgeCrease(crease);
    second->SetEdgeCrease(crease);
    EXPECT_EQ(container->GetLayerCountOfType(10), 2);

    first->Clear();
    EXPECT_EQ(first->GetVertexCrease(), nullptr);
    EXPECT_EQ(first->GetEdgeCrease(), nullptr);
    EXPECT_EQ(second->GetEdgeCrease(), nullptr) << "no slot may keep a destroyed element";
    EXPECT_EQ(container->GetElementListCount(), 0);

    // The same through ClearLayers, with an element listed once and held in three slots.
    QelLayerElementNormal* normals = QelLayerElementNormal::Create(container, "");
    first->SetNormals(normals);
    second->SetNormals(normals);
    second->SetLayerElementOfType(normals, 2);
    EXPECT_EQ(container->AttachElement(normals), -1) << "an element is listed once";
    container->ClearLayers();
    EXPECT_EQ(container->GetLayerCount(), 0);
    EXPECT_EQ(container->GetElementListCount(), 0);
}

TEST_F(LayerTest, RemovingTrailingLayersKeepsTheirElementsListed)
{
    // An element held by a layer that stays and by one that goes, and one only the dropped layer holds.
    QelLayerElementNormal* shared = QelLayerElementNormal::Create(container, "shared");
    QelLayerElementCrease* only = QelLayerElementCrease::Create(container, "only");
    Layer(0)->SetNormals(shared);
    Layer(2)->SetNormals(shared);
    Layer(2)->SetEdgeCrease(only);
    for (const int index : {5, 1, -1}) {
        container->RemoveLayersFrom(index);
        EXPECT_EQ(container->GetLayerCount(), std::max(std::min(index, 3), 0)) << index;
        EXPECT_EQ(container->GetElementListCount(), 2) << index;
        if (container->GetLayerCount() > 0) EXPECT_EQ(container->GetLayer(0)->GetNormals(), shared) << index;
    }
    // The container's teardown still frees both once (the leak checker runs on this test).
}

TEST_F(LayerTest, UnownedElementsInSlotsAreReleasedWithTheLayers)
{
    // Made without owner, as AddMaterial with the direct flag does: no list holds them, yet the
    // container's teardown must free them (the leak checker runs on this test).
    QelLayerElementHole* hole = QelLayerElementHole::Create(nullptr, "");
    Layer(0)->SetHole(hole);
    Layer(1)->SetHole(hole);
    QelObject* material = NewMaterial("Red");
    EXPECT_EQ(container->AddMaterial(material, 1, nullptr, true), 0);
    EXPECT_EQ(container->AddMaterial(material, 1, nullptr, true), -1) << "already held";
    EXPECT_EQ(container->GetElementListCount(), 0);
    QelLayerElementMaterial* materials = Layer(1)->GetMaterials();
    ASSERT_NE(materials, nullptr);
    EXPECT_EQ(materials->GetOwner(), nullptr);
    container->ClearLayers();
    EXPECT_EQ(container->GetLayerCount(), 0);
}

TEST_F(LayerTest, TypedQueriesCountOnlyFilledSlots)
{
    Layer(0)->CreateLayerElementOfType(1);
    Layer(1);
    Layer(2)->CreateLayerElementOfType(1);
    Layer(2)->CreateLayerElementOfType(20, false);
    EXPECT_EQ(container->GetLayerCountOfType(1), 2);
    EXPECT_EQ(container->GetLayerCountOfType(1, true), 0) << "the UV flag asks for UV channels only";
    EXPECT_EQ(container->GetLayerCountOfType(20), 1);
    EXPECT_EQ(container->GetLayerCountOfType(20, true), 0);
    EXPECT_EQ(container->GetLayerIndexOfType(1, 1), 2);
    EXPECT_EQ(container->GetLayerOfType(1, 1), container->GetLayer(2));
    EXPECT_EQ(container->GetLayerOfType(2, 1), nullptr);
    EXPECT_EQ(container->GetLayerTypedIndex(2, 1), 1);
    EXPECT_EQ(container->GetLayerTypedIndex(1, 1), -1);
    EXPECT_EQ(container->GetLayerTypedIndex(7, 1), -1);
}

TEST_F(LayerTest, ConvertMaterialsToIndexedNumbersTheDirectItems)
{
    QelObject* materials[3] = {NewMaterial("A"), NewMaterial("B"), NewMaterial("C")};
    for (QelObject* material : materials) container->AddMaterial(material, 0, nullptr, true);
    EXPECT_FALSE(container->ConvertMaterialsToIndexed(1));
    ASSERT_TRUE(container->ConvertMaterialsToIndexed(0));
    QelLayerElementMaterial* element = Layer(0)->GetMaterials();
    EXPECT_EQ(element->GetReferenceMode(), QelReferenceMode::IndexToDirect);
    ASSERT_EQ(element->GetIndexCount(), 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(element->GetIndexArray()->GetAt<int>(i), i);
    EXPECT_FALSE(container->ConvertMaterialsToIndexed(0)) << "only a direct element converts";
}

TEST_F(LayerTest, IndexedTextureCountIsCappedByTheNodesTextures)
{
    QelNode* node = QelNode::Create(manager, "Node");
    ASSERT_TRUE(node->GetRootProperty().ConnectSourceObject(container));
    QelLayerElementTexture* textures = static_cast<QelLayerElementTexture*>(Layer(0)->CreateLayerElementOfType(14));
    ASSERT_NE(textures, nullptr);
    textures->SetReferenceMode(QelReferenceMode::Index);
    for (int index : {0, 0, 1}) textures->GetIndexArray()->Add<int>(index);

    node->GetRootProperty().ConnectSourceObject(NewTexture("T0"));
    EXPECT_EQ(container->GetTextureCount(0, 14), 1);
    for (int i = 1; i < 5; ++i) node->GetRootProperty().ConnectSourceObject(NewTexture("T"));
    EXPECT_EQ(container->GetTextureCount(0, 14), 2);
    EXPECT_NE(container->GetTexture(4, 0, 14), nullptr) << "index mode reads the node's textures";
    EXPECT_EQ(container->GetTextureCount(0, 15), 0);
    EXPECT_EQ(container->GetTextureCount(3, 14), 0);
}

TEST_F(LayerTest, MaterialElementFollowsTheNodeItIsConnectedTo)
{
    QelNode* first = QelNode::Create(manager, "First");
    QelNode* second = QelNode::Create(manager, "Second");
    ASSERT_TRUE(first->GetRootProperty().ConnectSourceObject(container));
    QelObject* red = NewMaterial("Red");
    QelObject* blue = NewMaterial("Blue");
    QelObject* green = NewMaterial("Green");
    first->AddMaterial(red);
    first->AddMaterial(blue);
    EXPECT_EQ(container->GetMaterialCount(0), 2);
    EXPECT_EQ(container->GetMaterialIndex("Blue", 0), 1);
    EXPECT_EQ(container->AddMaterial(green, 0), 2) << "without the direct flag it goes to the node";
    EXPECT_EQ(container->GetMaterial(2, 0), green);

    QelLayerElementMaterial* element = static_cast<QelLayerElementMaterial*>(Layer(0)->CreateLayerElementOfType(4));
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->GetOwner(), container);
    EXPECT_EQ(element->GetDirectCount(), 3) << "an empty material element shows the first node's materials";
    EXPECT_EQ(element->GetDirectItem(0), red);

    // A second node holding the geometry: the element comes back bound to the first node.
    ASSERT_TRUE(second->GetRootProperty().ConnectSourceObject(container));
    EXPECT_EQ(container->GetNodeCount(), 2);
    EXPECT_EQ(element->GetOwner(), container);
    EXPECT_EQ(element->GetInstance(), 0);
    EXPECT_EQ(element->GetDirectCount(), 3);
    EXPECT_EQ(element->GetDirectItem(2), green);
    EXPECT_EQ(container->GetElementListCount(), 1);
    EXPECT_EQ(first->GetMaterialCount(), 3);
    EXPECT_EQ(second->GetMaterialCount(), 0);
}

TEST_F(LayerTest, CopyLayersMakesIndependentElements)
{
    QelLayer* layer = Layer(0);
    QelLayerElementUV* uvs = static_cast<QelLayerElementUV*>(layer->CreateLayerElementOfType(14, true));
    uvs->SetName("map1");
    uvs->GetDirectArray()->Add<QelVector2>(QelVector2(0.25, 0.75));
    QelLayerElementTexture* textures = static_cast<QelLayerElementTexture*>(layer->CreateLayerElementOfType(16));
    textures->SetAlpha(0.5);
    QelObject* texture = NewTexture("Glow");
    textures->GetDirectArray()->Add<void*>(texture);
    QelLayerElementNormal* normals = static_cast<QelLayerElementNormal*>(layer->CreateLayerElementOfType(1));
    normals->GetDirectArray()->Add<QelVector4>(QelVector4(0, 1, 0, 1));

    QelLayerContainer* copy = QelLayerContainer::Create(manager, "Copy");
    copy->CopyLayers(*container);
    ASSERT_EQ(copy->GetLayerCount(), 1);
    const QelLayer* copied = copy->GetLayer(0);
    ASSERT_NE(copied->GetUVs(14), nullptr);
    EXPECT_NE(copied->GetUVs(14), uvs);
    EXPECT_EQ(copied->GetLayerElementOfType(6), copied->GetUVs(14));
    EXPECT_STREQ(copied->GetUVs(14)->GetName(), "map1");
    EXPECT_EQ(copied->GetUVs(14)->GetDirectItem(0).x, 0.25);
    ASSERT_NE(copied->GetTextures(16), nullptr);
    EXPECT_EQ(copied->GetTextures(16)->GetAlpha(), 0.5);
    EXPECT_EQ(copied->GetTextures(16)->GetDirectItem(0), texture);
    ASSERT_NE(copied->GetNormals(), nullptr);
    EXPECT_EQ(copied->GetNormals()->GetDirectItem(0), QelVector4(0, 1, 0, 1));
    EXPECT_EQ(copy->GetElementListCount(), 3);
    // Each side frees its own elements when it goes.
    container->ClearLayers();
    EXPECT_EQ(copied->GetNormals()->GetDirectCount(), 1);
}

TEST_F(LayerTest, LayerContentStreamRoundTripsAndStopsOnShortInput)
{
    QelLayer* layer = Layer(0);
    QelLayerElementSmoothing* smoothing = static_cast<QelLayerElementSmoothing*>(layer->CreateLayerElementOfType(8));
    for (int value : {1, 0, 1}) smoothing->GetDirectArray()->Add<int>(value);
    smoothing->SetMappingMode(QelMappingMode::ByPolygon);
    layer->CreateLayerElementOfType(14, true)->SetName("uv");

    QelByteStream stream;
    ASSERT_TRUE(layer->ContentWriteTo(stream));
    QelLayer* target = Layer(1);
    ASSERT_TRUE(target->ContentReadFrom(stream));
    ASSERT_NE(target->GetSmoothing(), nullptr);
    EXPECT_EQ(target->GetSmoothing()->GetDirectCount(), 3);
    EXPECT_EQ(target->GetSmoothing()->GetMappingMode(), QelMappingMode::ByPolygon);
    ASSERT_NE(target->GetUVs(14), nullptr);
    EXPECT_EQ(target->GetLayerElementOfType(6), target->GetUVs(14));
    EXPECT_STREQ(target->GetUVs(14)->GetName(), "uv");

    // Every truncation fails cleanly.
    for (size_t cut : {size_t(0), size_t(3), stream.bytes.size() / 2, stream.bytes.size() - 1}) {
        QelByteStream shorter;
        shorter.bytes.assign(stream.bytes.begin(), stream.bytes.begin() + long(cut));
        EXPECT_FALSE(Layer(2)->ContentReadFrom(shorter)) << cut;
    }
    QelByteStream full;
    full.writeLimit = 20;
    EXPECT_FALSE(layer->ContentWriteTo(full));
}

} // namespace
