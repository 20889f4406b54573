#include "QelGeometryTestSupport.h"

#include "sdk/core/QelVector2.h"
#include "sdk/core/QelVector4.h"
#include "sdk/geometry/QelLayerContainer.h"
#include "sdk/geometry/QelLayerElement.h"
#include "sdk/object/QelColor.h"
#include "sdk/object/QelDataType.h"
#include "sdk/scene/QelNode.h"

#include <functional>

namespace {

class LayerElementTest : public GeometryTest {
protected:
    // Elements made without owner are the test's to destroy.
    template <typename E> E* Keep(E* element)
    {
        if (element) made.push_back(element);
        return element;
    }
    void TearDown() override
    {
        for (QelLayerElement* element : made) element->Destroy();
        GeometryTest::TearDown();
    }
    std::vector<QelLayerElement*> made;
};

constexpr QelReferenceMode kDirect = QelReferenceMode::Direct;

struct ElementRow {
    const char* name;
    std::function<QelLayerElement*()> create;
    const char* dataType;
    QelValueType directType;
    QelReferenceMode referenceMode;
    int streamBytes;
};

template <typename E> QelLayerElement* Make() { return E::Create(nullptr, ""); }

std::vector<ElementRow> ElementTable()
{
    return {
        {"normal", &Make<QelLayerElementNormal>, "LayerElementNormal", kQelValueVector4, kDirect, 32},
        {"binormal", &Make<QelLayerElementBinormal>, "LayerElementBinormal", kQelValueVector4, kDirect, 32},
        {"tangent", &Make<QelLayerElementTangent>, "LayerElementTangent", kQelValueVector4, kDirect, 32},
        {"material", &Make<QelLayerElementMaterial>, "LayerElementMaterial", kQelValueReference, kDirect, 8},
        {"polygon group", &Make<QelLayerElementPolygonGroup>, "LayerElementPolygonGroup", kQelValueInteger, kDirect, 4},
        {"uv", &Make<QelLayerElementUV>, "LayerElementUV", kQelValueVector2, kDirect, 16},
        {"vertex color", &Make<QelLayerElementVertexColor>, "LayerElementVertexColor", kQelValueVector4, kDirect, 32},
        {"smoothing", &Make<QelLayerElementSmoothing>, "LayerElementSmoothing", kQelValueInteger, kDirect, 4},
        {"crease", &Make<QelLayerElementCrease>, "LayerElementCrease", kQelValueNumber, kDirect, 8},
        {"hole", &Make<QelLayerElementHole>, "LayerElementHole", kQelValueBool, kDirect, 1},
        {"visibility", &Make<QelLayerElementVisibility>, "LayerElementVisibility", kQelValueBool, kDirect, 1},
        {"texture", &Make<QelLayerElementTexture>, "LayerElementTexture", kQelValueReference,
         QelReferenceMode::IndexToDirect, 8},
    };
}

} // namespace

TEST_F(LayerElementTest, NewElementsCarryTheirDataTypeArraysAndModes)
{
    for (const ElementRow& row : ElementTable()) {
        QelLayerElement* element = Keep(row.create());
        ASSERT_NE(element, nullptr) << row.name;
        EXPECT_STREQ(element->GetDataType().GetName(), row.dataType) << row.name;
        EXPECT_EQ(element->GetMappingMode(), QelMappingMode::None) << row.name;
        EXPECT_EQ(element->GetReferenceMode(), row.referenceMode) << row.name;
        EXPECT_STREQ(element->GetName(), "") << row.name;
        EXPECT_EQ(element->GetOwner(), nullptr);
        ASSERT_NE(element->GetDirectArray(), nullptr);
        EXPECT_EQ(element->GetDirectArray()->GetValueType(), row.directType) << row.name;
        EXPECT_EQ(element->GetIndexArray()->GetValueType(), kQelValueInteger) << row.name;
        EXPECT_EQ(element->GetDirectArray()->GetCount(), 0);
        EXPECT_EQ(element->GetIndexArray()->GetCount(), 0);
    }
    auto* texture = Keep(QelLayerElementTexture::Create(nullptr, "t"));
    EXPECT_EQ(texture->GetBlendMode(), 0);
    EXPECT_EQ(texture->GetAlpha(), 1.0);
    EXPECT_STREQ(QelLayerElement::GetTextureChannelDataType(23).GetName(), "NormalMap");
    EXPECT_FALSE(QelLayerElement::GetTextureChannelDataType(13).IsValid());
    EXPECT_STREQ(QelLayerElement::TypeNames[7], "LayerElementColor");
    EXPECT_STREQ(QelLayerElement::TextureNames[16 - 14], "LayerElementEmissive_Textures");
}

// Per element: count, items, index count, indices, two modes, name length and characters.
TEST_F(LayerElementTest, ContentStreamHoldsExactlyTheDocumentedBytesAndReadsBack)
{
    for (const ElementRow& row : ElementTable()) {
        QelLayerElement* element = Keep(row.create());
        element->SetName("abc");
        element->SetMappingMode(QelMappingMode::ByPolygonVertex);
        element->SetReferenceMode(QelReferenceMode::IndexToDirect);
        element->GetDirectArray()->AddMultiple(3);
        void* first = element->GetDirectArray()->GetItemPointer(0, kQelValueUndefined);
        ASSERT_NE(first, nullptr);
        std::memset(first, 0x5A, size_t(row.streamBytes)); // one recognisable item
        for (int i : {2, 0}) element->GetIndexArray()->Add(i);

        QelByteStream stream;
        ASSERT_TRUE(element->ContentWriteTo(stream)) << row.name;
        EXPECT_EQ(stream.bytes.size(), size_t(4 + 3 * row.streamBytes + 4 + 2 * 4 + 4 + 4 + 4 + 3)) << row.name;

        QelLayerElement* back = Keep(row.create());
        ASSERT_TRUE(back->ContentReadFrom(stream)) << row.name;
        EXPECT_TRUE(*back->GetDirectArray() == *element->GetDirectArray()) << row.name;
        EXPECT_TRUE(*back->GetIndexArray() == *element->GetIndexArray()) << row.name;
        EXPECT_EQ(back->GetMappingMode(), QelMappingMode::ByPolygonVertex);
        EXPECT_EQ(back->GetReferenceMode(), QelReferenceMode::IndexToDirect);
        EXPECT_STREQ(back->GetName(), "abc");
        EXPECT_FALSE(back->GetDirectArray()->IsLocked()) << row.name;
    }

    // The documented example: two UVs, no indices, a four-character name.
    auto* uvs = Keep(QelLayerElementUV::Create(nullptr, "map1"));
    uvs->GetDirectArray()->Add(QelVector2(0, 1));
    uvs->GetDirectArray()->Add(QelVector2(1, 0));
    QelByteStream stream;
    ASSERT_TRUE(uvs->ContentWriteTo(stream));
    EXPECT_EQ(stream.bytes.size(), 56u);
}

TEST_F(LayerElementTest, ShortOrForgedStreamsFailCleanly)
{
    auto* normals = Keep(QelLayerElementNormal::Create(nullptr, "n"));
    normals->GetDirectArray()->Add(QelVector4(1, 2, 3, 4));
    QelByteStream full;
    ASSERT_TRUE(normals->ContentWriteTo(full));
    for (size_t limit = 0; limit < full.bytes.size(); ++limit) {
        QelByteStream cut;
        cut.writeLimit = limit;
        EXPECT_FALSE(normals->ContentWriteTo(cut)) << limit;
        QelByteStream truncated;
        truncated.bytes.assign(full.bytes.begin(), full.bytes.begin() + std::ptrdiff_t(limit));
        auto* target = Keep(QelLayerElementNormal::Create(nullptr, ""));
        EXPECT_FALSE(target->ContentReadFrom(truncated)) << limit;
        EXPECT_FALSE(target->GetDirectArray()->IsLocked()) << limit;
    }

    // Counts the array refuses end the read before any allocation.
    for (int32_t count : {-1, INT32_MAX, 1 << 28}) {
        QelByteStream forged;
        forged.Put(count);
        auto* target = Keep(QelLayerElementNormal::Create(nullptr, ""));
        EXPECT_FALSE(target->ContentReadFrom(forged)) << count;
        EXPECT_EQ(target->GetDirectArray()->GetCount(), 0);
    }
    // A name longer than the stream fails too.
    QelByteStream longName;
    for (int32_t field : {0, 0, 0, 0, 1000}) longName.Put(field);
    longName.Put('x');
    EXPECT_FALSE(Keep(QelLayerElementNormal::Create(nullptr, ""))->ContentReadFrom(longName));
}

namespace {

size_t gElementReadLargest = 0;

void* ElementReadCalloc(size_t count, size_t size)
{
    gElementReadLargest = std::max(gElementReadLargest, count * size);
    return QelDefaultCalloc(count, size);
}

void* ElementReadRealloc(void* block, size_t size)
{
    gElementReadLargest = std::max(gElementReadLargest, size);
    return QelDefaultRealloc(block, size);
}

// The largest array block the reader asked for while reading the stream.
size_t LargestBlockReadingElement(QelLayerElement* element, QelByteStream& stream, bool* read)
{
    gElementReadLargest = 0;
    QelSetCallocHandler(&ElementReadCalloc);
    QelSetReallocHandler(&ElementReadRealloc);
    *read = element->ContentReadFrom(stream);
    QelSetCallocHandler(QelGetDefaultCallocHandler());
    QelSetReallocHandler(QelGetDefaultReallocHandler());
    return gElementReadLargest;
}

} // namespace

TEST_F(LayerElementTest, ForgedCountsAllocateOnlyWhatTheStreamBacks)
{
    // 2^24 normals (512 MiB) are within the array's limit, but the stream holds one.
    QelByteStream forged;
    forged.Put(int32_t(1) << 24);
    for (int i = 0; i < 4; ++i) forged.Put(1.0);
    bool read = true;
    EXPECT_LT(LargestBlockReadingElement(Keep(QelLayerElementNormal::Create(nullptr, "")), forged, &read),
              size_t(4) << 20);
    EXPECT_FALSE(read);

    // An array longer than one reading step still comes back whole.
    auto* normals = Keep(QelLayerElementNormal::Create(nullptr, "n"));
    constexpr int kCount = 100000;
    for (int i = 0; i < kCount; ++i) normals->GetDirectArray()->Add(QelVector4(i, -i, 2 * i, 1));
    QelByteStream stream;
    ASSERT_TRUE(normals->ContentWriteTo(stream));
    auto* back = Keep(QelLayerElementNormal::Create(nullptr, ""));
    LargestBlockReadingElement(back, stream, &read);
    ASSERT_TRUE(read);
    EXPECT_TRUE(*back->GetDirectArray() == *normals->GetDirectArray());
    EXPECT_FALSE(back->GetDirectArray()->IsLocked());
}

TEST_F(LayerElementTest, MemorySizeAndClear)
{
    auto* colors = Keep(QelLayerElementVertexColor::Create(nullptr, ""));
    colors->GetDirectArray()->Add(QelColor(1, 0, 0, 1));
    colors->GetIndexArray()->Add(0);
    colors->GetIndexArray()->Add(0);
    EXPECT_EQ(colors->GetMemorySize(), 32 + 8);
    auto* holes = Keep(QelLayerElementHole::Create(nullptr, ""));
    holes->GetDirectArray()->AddMultiple(3);
    EXPECT_EQ(holes->GetMemorySize(), 3);
    auto* textures = Keep(QelLayerElementTexture::Create(nullptr, ""));
    textures->GetDirectArray()->AddMultiple(2);
    EXPECT_EQ(textures->GetMemorySize(), 16 + 12);

    // Clear succeeds when either array could be cleared.
    QelLayerElementArray* direct = colors->GetDirectArray();
    QelLayerElementArray* indices = colors->GetIndexArray();
    void* held = direct->GetLocked(kQelArrayLockRead, kQelValueVector4);
    ASSERT_NE(held, nullptr);
    EXPECT_TRUE(colors->Clear());
    EXPECT_EQ(indices->GetCount(), 0);
    direct->Release(&held, kQelValueVector4);
    EXPECT_EQ(direct->GetCount(), 1);
    indices->Add(0);
    held = direct->GetLocked(kQelArrayLockRead, kQelValueVector4);
    void* heldIndex = indices->GetLocked(kQelArrayLockRead, kQelValueInteger);
    ASSERT_NE(heldIndex, nullptr);
    EXPECT_FALSE(colors->Clear());
    indices->Release(&heldIndex, kQelValueInteger);
    direct->Release(&held, kQelValueVector4);
    EXPECT_EQ(indices->GetCount(), 1);
}

TEST_F(LayerElementTest, CopyTakesTheArraysTheReferenceModeUses)
{
    auto* source = Keep(QelLayerElementCrease::Create(nullptr, "src"));
    source->GetDirectArray()->Add(0.5);
    source->GetIndexArray()->Add(0);
    source->SetMappingMode(QelMappingMode::ByEdge);
    auto* target = Keep(QelLayerElementCrease::Create(nullptr, "dst"));
    *target = *source; // direct mode: the index array is not copied
    EXPECT_EQ(target->GetDirectItem(0), 0.5);
    EXPECT_EQ(target->GetIndexCount(), 0);
    EXPECT_EQ(target->GetMappingMode(), QelMappingMode::ByEdge);
    EXPECT_STREQ(target->GetName(), "dst");
    source->SetReferenceMode(QelReferenceMode::Index);
    *target = *source;
    EXPECT_EQ(target->GetIndexCount(), 1);
    EXPECT_EQ(target->GetReferenceMode(), QelReferenceMode::Index);
}

TEST_F(LayerElementTest, OwnerListFollowsSetOwnerAndDestroy)
{
    QelLayerContainer* a = QelLayerContainer::Create(manager, "A");
    QelLayerContainer* b = QelLayerContainer::Create(manager, "B");
    QelLayerElementSmoothing* element = QelLayerElementSmoothing::Create(a, "s");
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(a->GetElementListCount(), 1);
    element->SetOwner(b);
    EXPECT_EQ(a->GetElementListCount(), 0);
    EXPECT_EQ(b->GetElementListCount(), 1);
    element->Destroy();
    EXPECT_EQ(b->GetElementListCount(), 0);
}

TEST_F(LayerElementTest, MaterialElementMirrorsAndReordersTheNodesMaterials)
{
    QelLayerContainer* mesh = QelLayerContainer::Create(manager, "Mesh");
    QelNode* node = QelNode::Create(manager, "Node");
    ASSERT_TRUE(node->GetRootProperty().ConnectSourceObject(mesh));
    QelObject* a = NewMaterial("A");
    QelObject* b = NewMaterial("B");
    QelObject* c = NewMaterial("C");
    for (QelObject* m : {a, b, c}) node->AddMaterial(m);

    QelLayerElementMaterial* element = QelLayerElementMaterial::Create(mesh, "");
    ASSERT_NE(element, nullptr);
    ASSERT_EQ(element->GetDirectCount(), 3);
    EXPECT_EQ(element->GetDirectItem(0), a);
    EXPECT_EQ(element->GetDirectItem(2), c);

    // Writing [B, A] reorders the node's connections; C stays, after them.
    QelLayerElementArray* array = element->GetDirectArray();
    array->GetStorage()->LowerCount(2); // no hooks: the write below is the only one
    void** items = static_cast<void**>(array->GetLocked(kQelArrayLockReadWrite, kQelValueReference));
    ASSERT_NE(items, nullptr);
    items[0] = b;
    items[1] = a;
    array->Release(reinterpret_cast<void**>(&items), kQelValueReference);
    ASSERT_EQ(node->GetMaterialCount(), 3);
    EXPECT_EQ(node->GetMaterial(0), b);
    EXPECT_EQ(node->GetMaterial(1), a);
    EXPECT_EQ(node->GetMaterial(2), c);

    // Bulk teardown silences both hooks.
    QelObject::SetBulkTeardown(true);
    array->SetAt<void*>(0, c);
    QelObject::SetBulkTeardown(false);
    EXPECT_EQ(node->GetMaterial(0), b);
}

TEST_F(LayerElementTest, UserDataColumnsAndTheirCopy)
{
    QelArray<QelDataType> types;
    types.Add(QelGetStandardDataType(kQelDataTypeInteger));
    types.Add(QelGetStandardDataType(kQelDataTypeZString));
    QelArray<const char*> names;
    names.Add("count");
    names.Add("label");
    EXPECT_EQ(QelLayerElementUserData::Create(nullptr, "u", 7, types, QelArray<const char*>()), nullptr);
    auto* data = Keep(QelLayerElementUserData::Create(nullptr, "u", 7, types, names));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->GetId(), 7);
    EXPECT_STREQ(data->GetDataType().GetName(), "LayerElementUserData");
    EXPECT_EQ(data->GetColumnCount(), 2);
    EXPECT_STREQ(data->GetColumnName(1), "label");
    EXPECT_STREQ(data->GetColumnName(2), "");
    EXPECT_EQ(data->GetDataType(0).GetType(), kQelValueInteger);
    QelLayerElementArray* counts = data->GetColumnArray(0);
    ASSERT_NE(counts, nullptr);
    EXPECT_EQ(counts->GetValueType(), kQelValueInteger);
    EXPECT_EQ(data->GetColumnArray(1), nullptr);
    EXPECT_EQ(data->GetColumnArray(5), nullptr);
    counts->Add(41);
    counts->Add(42);
    EXPECT_EQ(data->GetMemorySize(), 8 * 2 + 4 + 16 * 2 + 8 * 2);

    auto* copy = Keep(QelLayerElementUserData::CreateCopy(nullptr, data));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetId(), 7);
    EXPECT_STREQ(copy->GetColumnName(0), "count");
    ASSERT_NE(copy->GetColumnArray(0), nullptr);
    EXPECT_NE(copy->GetColumnArray(0), counts);
    EXPECT_EQ(copy->GetColumnArray(0)->GetAt<int>(1), 42);

    // The stream carries column references; reading keeps the arrays the element owns.
    QelByteStream stream;
    ASSERT_TRUE(data->ContentWriteTo(stream));
    for (size_t at = 4; at < 4 + 16; ++at) stream.bytes[at] ^= 0xFF; // forged references
    EXPECT_TRUE(data->ContentReadFrom(stream));
    EXPECT_EQ(data->GetColumnArray(0), counts);
    EXPECT_EQ(data->GetColumnArray(1), nullptr);
    QelByteStream fewer;
    fewer.Put(int32_t(1));
    fewer.Put(static_cast<void*>(nullptr));
    for (int32_t field : {0, 0, 0, 0}) fewer.Put(field);
    EXPECT_FALSE(data->ContentReadFrom(fewer));
    EXPECT_EQ(data->GetColumnArray(0), counts);
    EXPECT_EQ(counts->GetAt<int>(0), 41);

    EXPECT_TRUE(data->Clear());
    EXPECT_EQ(data->GetColumnCount(), 0);
    EXPECT_EQ(data->GetColumnArray(0), nullptr);
}

TEST_F(LayerElementTest, RemapIndexRefusesWhatItCannotConvert)
{
    auto* groups = Keep(QelLayerElementPolygonGroup::Create(nullptr, ""));
    QelLayerElementArray* index = groups->GetIndexArray();
    EXPECT_EQ(groups->RemapIndexTo(QelMappingMode::ByPolygonVertex, index), -1); // direct
    groups->SetReferenceMode(QelReferenceMode::IndexToDirect);
    groups->SetMappingMode(QelMappingMode::ByPolygonVertex);
    EXPECT_EQ(groups->RemapIndexTo(QelMappingMode::ByPolygonVertex, index), 1);
    groups->SetMappingMode(QelMappingMode::ByEdge);
    EXPECT_EQ(groups->RemapIndexTo(QelMappingMode::ByPolygonVertex, nullptr), 0);
    EXPECT_EQ(groups->RemapIndexTo(QelMappingMode::ByPolygonVertex, index), -1);
    groups->SetMappingMode(QelMappingMode::ByPolygon);
    EXPECT_EQ(groups->RemapIndexTo(QelMappingMode::ByPolygonVertex, index), 0); // owner is no mesh
}
