#include "sdk/core/QelDouble4.h"
#include "sdk/core/QelMemory.h"
#include "sdk/geometry/QelBoundary.h"
#include "sdk/geometry/QelLine.h"
#include "sdk/object/QelManager.h"
#include "sdk/object/QelStringList.h"
#include "sdk/scene/QelCachedEffect.h"
#include "sdk/scene/QelLodGroup.h"
#include "sdk/scene/QelMarker.h"
#include "sdk/scene/QelNode.h"
#include "sdk/scene/QelNodeAttribute.h"
#include "sdk/scene/QelNull.h"
#include "sdk/scene/QelSkeleton.h"

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <string>
#include <vector>

namespace {

// A derived attribute registered without type names, as markers and skeletons are: it reports its
// own code and answers its type name and flags from its own slots.
class MarkerLikeAttribute : public QelNodeAttribute {
public:
    inline static QelClassId ClassId;
    QelClassId GetClassId() const override { return ClassId; }
    QelAttributeType GetAttributeType() const override { return QelAttributeType::Marker; }
    QelString GetTypeName() const override { return QelString("Marker"); }
    QelStringList GetTypeFlags() const override
    {
        QelStringList flags;
        flags.Add("Marker");
        return flags;
    }
    static QelObject* Allocate(QelManager* manager, const char* name, const QelObject* source)
    {
        void* block = QelMalloc(sizeof(MarkerLikeAttribute));
        if (!block) return nullptr;
        return CompleteAllocation(new (block) MarkerLikeAttribute(manager, name), source);
    }

protected:
    MarkerLikeAttribute(QelManager* manager, const char* name) : QelNodeAttribute(manager, name) {}
};

// A derived class that replaces nothing: it inherits the base's code.
class PlainDerivedAttribute : public QelNodeAttribute {
public:
    inline static QelClassId ClassId;
    QelClassId GetClassId() const override { return ClassId; }
    static QelObject* Allocate(QelManager* manager, const char* name, const QelObject* source)
    {
        void* block = QelMalloc(sizeof(PlainDerivedAttribute));
        if (!block) return nullptr;
        return CompleteAllocation(new (block) PlainDerivedAttribute(manager, name), source);
    }

protected:
    PlainDerivedAttribute(QelManager* manager, const char* name) : QelNodeAttribute(manager, name) {}
};

class NodeAttributeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        manager = QelManager::Create();
        ASSERT_NE(manager, nullptr);
    }
    void TearDown() override { manager->Destroy(); }

    QelManager* manager = nullptr;
};

QelDouble3 ColorOf(const QelNodeAttribute* attribute) { return attribute->Color.Get<QelDouble3>(); }

TEST(QelAttributeTypeTest, TableHoldsEveryCodeInOrder)
{
    struct Row {
        int code;
        const char* name;
        const char* subType;
        bool geometry;
    };
    const Row rows[] = {
        {0, "Unspecified", "NodeAttribute", false}, {1, "Null", "Null", false},
        {2, "Marker", nullptr, false},              {3, "Skeleton", nullptr, false},
        {4, "Mesh", "Mesh", true},                  {5, "Nurbs", "Nurb", true},
        {6, "Patch", "Patch", true},                {7, "Camera", "Camera", false},
        {8, "CameraStereo", "CameraStereo", false}, {9, "CameraSwitcher", "CameraSwitcher", false},
        {10, "Light", "Light", false},              {11, "OpticalReference", "Optical", false},
        {12, "OpticalMarker", nullptr, false},      {13, "NurbsCurve", "NurbsCurve", true},
        {14, "TrimNurbsSurface", "TrimNurbsSurface", true}, {15, "Boundary", "Boundary", true},
        {16, "NurbsSurface", "NurbsSurface", true}, {17, "Shape", "Shape", false},
        {18, "LODGroup", "LodGroup", false},        {19, "SubDiv", "Subdiv", true},
        {20, "CachedEffect", nullptr, false},       {21, "Line", "Line", true},
    };
    for (const Row& row : rows) {
        const QelAttributeTypeInfo* info = QelGetAttributeTypeInfo(row.code);
        ASSERT_NE(info, nullptr) << row.code;
        EXPECT_EQ(int(info->type), row.code);
        EXPECT_STREQ(info->name, row.name);
        if (row.subType)
            EXPECT_STREQ(info->fileSubTypeName, row.subType);
        else
            EXPECT_EQ(info->fileSubTypeName, nullptr) << row.code;
        EXPECT_EQ(QelIsGeometryAttributeType(row.code), row.geometry) << row.code;
    }
    EXPECT_EQ(QelGetAttributeTypeInfo(-1), nullptr);
    EXPECT_EQ(QelGetAttributeTypeInfo(22), nullptr);
    EXPECT_FALSE(QelIsGeometryAttributeType(22));
    EXPECT_FALSE(QelIsGeometryAttributeType(-4));
}

TEST_F(NodeAttributeTest, NewAttributeHasTypeZeroAndOneDeclaredColor)
{
    QelNodeAttribute* attribute = QelNodeAttribute::Create(manager, "Attr");
    ASSERT_NE(attribute, nullptr);
    EXPECT_EQ(attribute->GetAttributeType(), QelAttributeType::Unspecified);
    EXPECT_EQ(attribute->GetClassId(), QelNodeAttribute::ClassId);
    EXPECT_EQ(attribute->CountProperties(), 1);
    QelProperty color = attribute->FindProperty("Color");
    ASSERT_TRUE(color.IsValid());
    EXPECT_EQ(color, attribute->Color);
    EXPECT_STREQ(color.GetDataType().GetName(), "Color");
    EXPECT_EQ(color.GetFlags(), kQelPropertyFlagDeclared);
    EXPECT_EQ(ColorOf(attribute), QelDouble3(0.8, 0.8, 0.8));
    EXPECT_EQ(attribute->GetNodeCount(), 0);
    EXPECT_EQ(attribute->GetNode(0), nullptr);
    EXPECT_EQ(attribute->GetTypeName(), "NodeAttribute");
    EXPECT_EQ(attribute->GetTypeFlags().GetCount(), 0);
    EXPECT_EQ(attribute->GetNameWithTypePrefix(), "NodeAttribute::Attr");
    EXPECT_EQ(manager->FindClassByFileType("NodeAttribute", "NodeAttribute"), QelNodeAttribute::ClassId);
    EXPECT_EQ(QelManager::FindClass("QelNodeAttribute"), QelNodeAttribute::ClassId);
}

TEST_F(NodeAttributeTest, LaterAttributesReadTheDefaultThroughTheTemplate)
{
    QelNodeAttribute* first = QelNodeAttribute::Create(manager, "First");
    QelNodeAttribute* second = QelNodeAttribute::Create(manager, "Second");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(second->Color.HasDefaultValue());
    EXPECT_EQ(ColorOf(second), QelDouble3(0.8, 0.8, 0.8));
    // A change on one object stays there.
    EXPECT_TRUE(first->Color.Set(QelDouble3(0.1, 0.2, 0.3)));
    EXPECT_EQ(ColorOf(first), QelDouble3(0.1, 0.2, 0.3));
    EXPECT_EQ(ColorOf(second), QelDouble3(0.8, 0.8, 0.8));
    EXPECT_FALSE(first->Color.HasDefaultValue());
}

TEST_F(NodeAttributeTest, NodesHoldingTheAttributeAreFoundInOrder)
{
    QelNodeAttribute* attribute = QelNodeAttribute::Create(manager, "Shared");
    QelNode* a = QelNode::Create(manager, "A");
    QelNode* b = QelNode::Create(manager, "B");
    ASSERT_TRUE(attribute && a && b);
    // Other destination objects are not nodes and do not count.
    QelObject* collector = QelObject::Create(manager, "Collector");
    ASSERT_TRUE(collector->GetRootProperty().ConnectSourceObject(attribute));

    ASSERT_TRUE(a->AddNodeAttribute(attribute));
    ASSERT_TRUE(b->AddNodeAttribute(attribute));
    EXPECT_EQ(attribute->GetNodeCount(), 2);
    EXPECT_EQ(attribute->GetNode(0), a);
    EXPECT_EQ(attribute->GetNode(), a);
    EXPECT_EQ(attribute->GetNode(1), b);
    EXPECT_EQ(attribute->GetNode(2), nullptr);
    EXPECT_EQ(attribute->GetNode(-1), nullptr);

    a->RemoveNodeAttribute(attribute);
    EXPECT_EQ(attribute->GetNodeCount(), 1);
    EXPECT_EQ(attribute->GetNode(0), b);
}

TEST_F(NodeAttributeTest, DerivedClassesInheritOrReplaceTheType)
{
    MarkerLikeAttribute::ClassId = manager->RegisterRuntimeClass("MarkerLike", QelNodeAttribute::ClassId,
                                                                 &MarkerLikeAttribute::Allocate, nullptr, nullptr);
    PlainDerivedAttribute::ClassId = manager->RegisterRuntimeClass(
        "PlainDerived", QelNodeAttribute::ClassId, &PlainDerivedAttribute::Allocate, "NodeAttribute", "Plain");
    QelNodeAttribute* marker =
        static_cast<QelNodeAttribute*>(manager->CreateObject(MarkerLikeAttribute::ClassId, "M"));
    QelNodeAttribute* plain =
        static_cast<QelNodeAttribute*>(manager->CreateObject(PlainDerivedAttribute::ClassId, "P"));
    ASSERT_TRUE(marker && plain);

    EXPECT_EQ(marker->GetAttributeType(), QelAttributeType::Marker);
    EXPECT_EQ(marker->GetTypeName(), "Marker");
    EXPECT_EQ(marker->GetTypeFlags().GetCount(), 1);
    EXPECT_EQ(plain->GetAttributeType(), QelAttributeType::Unspecified);
    EXPECT_EQ(plain->GetTypeName(), "Plain");
    // Every derived attribute carries "Color"; the prefix comes from the base.
    EXPECT_EQ(ColorOf(marker), QelDouble3(0.8, 0.8, 0.8));
    EXPECT_EQ(ColorOf(plain), QelDouble3(0.8, 0.8, 0.8));
    EXPECT_EQ(marker->GetNameWithTypePrefix(), "NodeAttribute::M");
    EXPECT_TRUE(marker->GetClassId().Is(QelNodeAttribute::ClassId));
}

TEST_F(NodeAttributeTest, CreateInContainer)
{
    EXPECT_EQ(QelNodeAttribute::CreateInContainer(nullptr, "x"), nullptr);
    EXPECT_EQ(QelNodeAttribute::Create(nullptr, "x"), nullptr);
    QelObject* container = QelObject::Create(manager, "Container");
    QelNodeAttribute* inside = QelNodeAttribute::CreateInContainer(container, "Inside");
    ASSERT_NE(inside, nullptr);
    EXPECT_EQ(inside->GetManager(), manager);
    EXPECT_EQ(inside->GetNodeCount(), 0);
    inside->Destroy();
    EXPECT_EQ(container->GetRootProperty().GetSourceObjectCount(), 0);
}

} // namespace

namespace {

// Every property of the object as text: name, type, flags, enumeration texts and value.
std::string DeclaredProperties(const QelObject* object)
{
    std::string text;
    for (QelProperty p = object->GetFirstProperty(); p.IsValid(); p = object->GetNextProperty(p)) {
        text += p.GetHierarchicalName().Buffer();
        text += std::string(" ") + p.GetDataType().GetName() + " " + std::to_string(unsigned(p.GetFlags())) + " [";
        for (int i = 0; i < p.GetEnumCount(); ++i) text += std::string(p.GetEnumValue(i)) + ",";
        text += std::string("] ") + p.GetString().Buffer() + "\n";
    }
    return text;
}

} // namespace

// Objects after the first of these classes (attributes and the curve geometries) take their declared properties by id from the class
// template: each reads as the first did when it was made, and each member names its own row, even
// once the first object's flags and values have changed.
TEST_F(NodeAttributeTest, LaterAttributesOfEachClassAreDeclaredAsTheFirst)
{
    struct Case {
        const char* what;
        std::function<QelNodeAttribute*(QelManager*)> make;
        std::function<std::vector<QelProperty>(QelNodeAttribute*)> members;
        std::vector<const char*> names;
    };
    const Case cases[] = {
        {"null", [](QelManager* m) { return QelNull::Create(m, "null"); },
         [](QelNodeAttribute* a) {
             auto* x = static_cast<QelNull*>(a);
             return std::vector<QelProperty>{x->Size, x->Look};
         },
         {"Size", "Look"}},
        {"skeleton", [](QelManager* m) { return QelSkeleton::Create(m, "joint"); },
         [](QelNodeAttribute* a) {
             auto* x = static_cast<QelSkeleton*>(a);
             return std::vector<QelProperty>{x->Size, x->LimbLength};
         },
         {"Size", "LimbLength"}},
        {"marker", [](QelManager* m) { return QelMarker::Create(m, "marker"); },
         [](QelNodeAttribute* a) {
             auto* x = static_cast<QelMarker*>(a);
             return std::vector<QelProperty>{x->Look, x->DrawLink, x->Size, x->ShowLabel, x->IKPivot};
         },
         {"Look", "DrawLink", "Size", "ShowLabel", "IKPivot"}},
        {"LOD group", [](QelManager* m) { return QelLODGroup::Create(m, "lod"); },
         [](QelNodeAttribute* a) {
             auto* x = static_cast<QelLODGroup*>(a);
             return std::vector<QelProperty>{x->MinMaxDistance, x->MinDistance, x->MaxDistance, x->WorldSpace};
         },
         {"MinMaxDistance", "MinDistance", "MaxDistance", "WorldSpace"}},
        {"cached effect", [](QelManager* m) { return QelCachedEffect::Create(m, "effect"); },
         [](QelNodeAttribute* a) { return std::vector<QelProperty>{static_cast<QelCachedEffect*>(a)->Category}; },
         {"Category"}},
        {"line", [](QelManager* m) { return QelLine::Create(m, "line"); },
         [](QelNodeAttribute* a) { return std::vector<QelProperty>{static_cast<QelLine*>(a)->Renderable}; },
         {"Renderable"}},
        {"boundary", [](QelManager* m) { return QelBoundary::Create(m, "boundary"); },
         [](QelNodeAttribute* a) { return std::vector<QelProperty>{static_cast<QelBoundary*>(a)->OuterBoundary}; },
         {"OuterBoundary"}},
    };
    for (const Case& c : cases) {
        QelNodeAttribute* first = c.make(manager);
        ASSERT_NE(first, nullptr) << c.what;
        const std::string declared = DeclaredProperties(first);
        for (QelProperty member : c.members(first)) {
            member.ModifyFlag(kQelPropertyFlagAnimatable, !member.GetFlag(kQelPropertyFlagAnimatable));
            member.Set(member.GetString() + "1");
        }
        ASSERT_NE(DeclaredProperties(first), declared) << c.what;
        for (int later = 0; later < 2; ++later) {
            QelNodeAttribute* object = c.make(manager);
            ASSERT_NE(object, nullptr) << c.what;
            EXPECT_EQ(DeclaredProperties(object), declared) << c.what << " " << later;
            const std::vector<QelProperty> members = c.members(object);
            ASSERT_EQ(members.size(), c.names.size()) << c.what;
            for (size_t i = 0; i < members.size(); ++i) {
                EXPECT_EQ(members[i].GetName(), c.names[i]) << c.what;
                EXPECT_EQ(members[i].GetOwner(), object) << c.what << " " << c.names[i];
            }
        }
    }
}
