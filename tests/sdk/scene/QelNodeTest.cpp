#include "QelNodeTestSupport.h"

#include "sdk/object/QelStatus.h"
#include "sdk/rigging/QelCharacter.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

// ---------------------------------------------------------------------------------------------
// Construction and the property list

struct ExpectedProperty {
    const char* name;
    const char* dataType;
    double x, y, z; // numbers, flags and enum codes in x
};

// The node's property list in declaration order, with data types and defaults.
const ExpectedProperty kExpected[] = {
    {"QuaternionInterpolate", "Enum", 0, 0, 0},  {"RotationOffset", "Vector", 0, 0, 0},
    {"RotationPivot", "Vector", 0, 0, 0},        {"ScalingOffset", "Vector", 0, 0, 0},
    {"ScalingPivot", "Vector", 0, 0, 0},         {"TranslationActive", "Bool", 0, 0, 0},
    {"TranslationMin", "Vector", 0, 0, 0},       {"TranslationMax", "Vector", 0, 0, 0},
    {"TranslationMinX", "Bool", 0, 0, 0},        {"TranslationMinY", "Bool", 0, 0, 0},
    {"TranslationMinZ", "Bool", 0, 0, 0},        {"TranslationMaxX", "Bool", 0, 0, 0},
    {"TranslationMaxY", "Bool", 0, 0, 0},        {"TranslationMaxZ", "Bool", 0, 0, 0},
    {"RotationOrder", "Enum", 0, 0, 0},          {"RotationSpaceForLimitOnly", "Bool", 0, 0, 0},
    {"RotationStiffnessX", "Number", 0, 0, 0},   {"RotationStiffnessY", "Number", 0, 0, 0},
    {"RotationStiffnessZ", "Number", 0, 0, 0},   {"AxisLen", "Number", 10, 0, 0},
    {"PreRotation", "Vector", 0, 0, 0},          {"PostRotation", "Vector", 0, 0, 0},
    {"RotationActive", "Bool", 0, 0, 0},         {"RotationMin", "Vector", 0, 0, 0},
    {"RotationMax", "Vector", 0, 0, 0},          {"RotationMinX", "Bool", 0, 0, 0},
    {"RotationMinY", "Bool", 0, 0, 0},           {"RotationMinZ", "Bool", 0, 0, 0},
    {"RotationMaxX", "Bool", 0, 0, 0},           {"RotationMaxY", "Bool", 0, 0, 0},
    {"RotationMaxZ", "Bool", 0, 0, 0},           {"InheritType", "Enum", 0, 0, 0},
    {"ScalingActive", "Bool", 0, 0, 0},          {"ScalingMin", "Vector", 0, 0, 0},
    {"ScalingMax", "Vector", 1, 1, 1},           {"ScalingMinX", "Bool", 0, 0, 0},
    {"ScalingMinY", "Bool", 0, 0, 0},            {"ScalingMinZ", "Bool", 0, 0, 0},
    {"ScalingMaxX", "Bool", 0, 0, 0},            {"ScalingMaxY", "Bool", 0, 0, 0},
    {"ScalingMaxZ", "Bool", 0, 0, 0},            {"GeometricTranslation", "Vector", 0, 0, 0},
    {"GeometricRotation", "Vector", 0, 0, 0},    {"GeometricScaling", "Vector", 1, 1, 1},
    {"MinDampRangeX", "Number", 0, 0, 0},        {"MinDampRangeY", "Number", 0, 0, 0},
    {"MinDampRangeZ", "Number", 0, 0, 0},        {"MaxDampRangeX", "Number", 0, 0, 0},
    {"MaxDampRangeY", "Number", 0, 0, 0},        {"MaxDampRangeZ", "Number", 0, 0, 0},
    {"MinDampStrengthX", "Number", 0, 0, 0},     {"MinDampStrengthY", "Number", 0, 0, 0},
    {"MinDampStrengthZ", "Number", 0, 0, 0},     {"MaxDampStrengthX", "Number", 0, 0, 0},
    {"MaxDampStrengthY", "Number", 0, 0, 0},     {"MaxDampStrengthZ", "Number", 0, 0, 0},
    {"PreferedAngleX", "Number", 0, 0, 0},       {"PreferedAngleY", "Number", 0, 0, 0},
    {"PreferedAngleZ", "Number", 0, 0, 0},       {"LookAtProperty", "object", 0, 0, 0},
    {"UpVectorProperty", "object", 0, 0, 0},     {"Show", "Bool", 1, 0, 0},
    {"NegativePercentShapeSupport", "Bool", 1, 0, 0}, {"DefaultAttributeIndex", "Integer", -1, 0, 0},
    {"Freeze", "Bool", 0, 0, 0},                 {"LODBox", "Bool", 0, 0, 0},
    {"Lcl Translation", "Lcl Translation", 0, 0, 0}, {"Lcl Rotation", "Lcl Rotation", 0, 0, 0},
    {"Lcl Scaling", "Lcl Scaling", 1, 1, 1},     {"Visibility", "Visibility", 1, 0, 0},
    {"Visibility Inheritance", "Visibility Inheritance", 1, 0, 0},
};
static_assert(sizeof kExpected / sizeof kExpected[0] == 71);

void ExpectPropertyList(const QelNode* node)
{
    std::vector<QelProperty> list;
    for (QelProperty p = node->GetFirstProperty(); p.IsValid(); p = node->GetNextProperty(p)) list.push_back(p);
    ASSERT_EQ(list.size(), 71u);
    for (size_t i = 0; i < list.size(); ++i) {
        const ExpectedProperty& e = kExpected[i];
        const QelProperty& p = list[i];
        SCOPED_TRACE(e.name);
        EXPECT_STREQ(p.GetName().Buffer(), e.name);
        EXPECT_STREQ(p.GetDataType().GetName(), e.dataType);
        EXPECT_TRUE(p.GetFlag(kQelPropertyFlagDeclared));
        const bool animatable = i >= 66 && i <= 69;
        EXPECT_EQ(p.GetFlag(kQelPropertyFlagAnimatable), animatable);
        const std::string type = e.dataType;
        if (type == "Vector" || type.rfind("Lcl ", 0) == 0) {
            const QelDouble3 v = p.Get<QelDouble3>();
            EXPECT_EQ(v[0], e.x);
            EXPECT_EQ(v[1], e.y);
            EXPECT_EQ(v[2], e.z);
        } else if (type == "object") {
            EXPECT_EQ(p.GetSourceObjectCount(), 0);
        } else {
            EXPECT_EQ(p.Get<double>(), e.x);
        }
    }
}

TEST_F(NodeTest, PropertyListHoldsTheTableInOrderWithDefaults)
{
    QelNode* first = NewNode("First");
    ASSERT_NE(first, nullptr);
    ExpectPropertyList(first);
    // The second node writes nothing and reads the same through the class template.
    QelNode* second = NewNode("Second");
    ExpectPropertyList(second);

    // Members name the same properties as the list.
    EXPECT_EQ(second->AxisLen, second->FindProperty("AxisLen"));
    EXPECT_EQ(second->LclScaling, second->FindProperty("Lcl Scaling"));
    EXPECT_EQ(second->DefaultAttributeIndex, second->FindProperty("DefaultAttributeIndex"));

    const std::vector<std::string> orders = {"Euler XYZ", "Euler XZY", "Euler YZX", "Euler YXZ",
                                             "Euler ZXY", "Euler ZYX", "Spheric XYZ"};
    ASSERT_EQ(second->RotationOrder.GetEnumCount(), int(orders.size()));
    for (int i = 0; i < int(orders.size()); ++i) EXPECT_EQ(second->RotationOrder.GetEnumValue(i), orders[i]);
    ASSERT_EQ(second->InheritType.GetEnumCount(), 3);
    EXPECT_STREQ(second->InheritType.GetEnumValue(2), "Rrs");
    ASSERT_EQ(second->QuaternionInterpolate.GetEnumCount(), 5);
    EXPECT_STREQ(second->QuaternionInterpolate.GetEnumValue(4), "Squad");
}

// The class template goes with the last node and the next node makes a new one: nodes made from
// each new template hold the whole table, their members naming its properties.
TEST_F(NodeTest, NodesOfARemadeClassTemplateHoldTheWholeTable)
{
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        QelNode* first = NewNode("First");
        QelNode* second = NewNode("Second");
        ASSERT_NE(second, nullptr);
        ExpectPropertyList(second);
        EXPECT_EQ(second->AxisLen, second->FindProperty("AxisLen"));
        EXPECT_EQ(second->LclScaling, second->FindProperty("Lcl Scaling"));
        EXPECT_EQ(second->DefaultAttributeIndex, second->FindProperty("DefaultAttributeIndex"));
        EXPECT_NE(second->LclScaling, first->LclScaling);
        first->Destroy();
        second->Destroy();
        ASSERT_EQ(QelNode::ClassId.GetInstanceCount(), 0);
    }
}

// A property taken off the class template is made again on the next node, as a lookup by name
// makes it: no node is handed a property the template no longer holds.
TEST_F(NodeTest, APropertyTakenOffTheClassTemplateIsMadeAgainOnTheNextNode)
{
    QelNode* first = NewNode("First");
    ASSERT_NE(NewNode("Second"), nullptr);
    QelPropertyHandle axisLength = first->GetClassRootProperty().Find("AxisLen", true);
    ASSERT_TRUE(axisLength.IsValid());
    ASSERT_TRUE(axisLength.Destroy());
    QelNode* third = NewNode("Third");
    ASSERT_TRUE(third->AxisLen.IsValid());
    EXPECT_STREQ(third->AxisLen.GetName().Buffer(), "AxisLen");
    EXPECT_EQ(third->AxisLen, third->FindProperty("AxisLen"));
    EXPECT_EQ(third->AxisLen.Get<double>(), 10.0);
    EXPECT_EQ(third->LclScaling, third->FindProperty("Lcl Scaling"));
}

// A node made from a known class template takes the declared flag from it; where the template no
// longer carries the flag, the new node declares the property on its own page, as the first did.
TEST_F(NodeTest, ANodeDeclaresWhatItsClassTemplateNoLongerMarksDeclared)
{
    QelNode* first = NewNode("First");
    ASSERT_NE(NewNode("Second"), nullptr);
    const QelPropertyHandle axisLength = first->GetClassRootProperty().Find("AxisLen", true);
    ASSERT_TRUE(axisLength.IsValid());
    ASSERT_TRUE(axisLength.ModifyFlag(kQelPropertyFlagDeclared, false));
    ASSERT_FALSE(QelProperty(axisLength).GetFlag(kQelPropertyFlagDeclared));
    QelNode* third = NewNode("Third");
    ASSERT_NE(third, nullptr);
    EXPECT_TRUE(third->AxisLen.GetFlag(kQelPropertyFlagDeclared));
    EXPECT_EQ(third->AxisLen.GetFlagInheritType(kQelPropertyFlagDeclared), 0);
    // The rows the template still marks are inherited, not stored again.
    EXPECT_TRUE(third->LclScaling.GetFlag(kQelPropertyFlagDeclared));
    EXPECT_EQ(third->LclScaling.GetFlagInheritType(kQelPropertyFlagDeclared), 1);
    EXPECT_FALSE(first->AxisLen.GetFlag(kQelPropertyFlagDeclared));
}

// The enum texts live on the class template, shared by every node: a text taken off the list, or
// one renamed, is added back at the end by the next node, which declares every text of its rows.
TEST_F(NodeTest, ANodeAddsBackTheEnumTextsItsClassTemplateLost)
{
    QelNode* first = NewNode("First");
    ASSERT_NE(NewNode("Second"), nullptr);
    ASSERT_TRUE(first->RotationOrder.RemoveEnumValue(0));
    ASSERT_TRUE(first->InheritType.SetEnumValue(1, "Other"));
    QelNode* third = NewNode("Third");
    ASSERT_NE(third, nullptr);
    const std::vector<std::string> orders = {"Euler XZY", "Euler YZX", "Euler YXZ", "Euler ZXY",
                                             "Euler ZYX", "Spheric XYZ", "Euler XYZ"};
    ASSERT_EQ(third->RotationOrder.GetEnumCount(), int(orders.size()));
    for (int i = 0; i < int(orders.size()); ++i) EXPECT_EQ(third->RotationOrder.GetEnumValue(i), orders[i]);
    ASSERT_EQ(third->InheritType.GetEnumCount(), 4);
    EXPECT_STREQ(third->InheritType.GetEnumValue(1), "Other");
    EXPECT_STREQ(third->InheritType.GetEnumValue(3), "RSrs");
    // Lists the template still holds whole are left as they are.
    EXPECT_EQ(third->QuaternionInterpolate.GetEnumCount(), 5);
    EXPECT_EQ(first->RotationOrder.GetEnumCount(), 7);
}

TEST_F(NodeTest, NewNodeIsAnEmptyNullNode)
{
    QelNode* node = NewNode("Node");
    EXPECT_EQ(node->GetParent(), nullptr);
    EXPECT_EQ(node->GetChildCount(), 0);
    EXPECT_EQ(node->GetNodeAttributeCount(), 0);
    EXPECT_EQ(node->GetDefaultNodeAttributeIndex(), -1);
    EXPECT_EQ(node->GetNodeAttribute(), nullptr);
    EXPECT_STREQ(node->GetTypeName().Buffer(), "Null");
    const QelStringList flags = node->GetTypeFlags();
    ASSERT_EQ(flags.GetCount(), 1);
    EXPECT_STREQ(flags[0], "Null");
    EXPECT_EQ(node->GetShadingMode(), 3);
    EXPECT_EQ(node->GetCullingMode(), 0);
    EXPECT_TRUE(node->GetVisibility());
    EXPECT_STREQ(node->GetNameWithTypePrefix().Buffer(), "Model::Node");
    EXPECT_EQ(manager->FindClass("QelNode"), QelNode::ClassId);
}

TEST_F(NodeTest, VisibilityIsHiddenOnlyAtExactZero)
{
    QelNode* node = NewNode("Node");
    EXPECT_TRUE(node->SetVisibility(false));
    EXPECT_FALSE(node->GetVisibility());
    const double values[] = {0.5, -1.0, std::nan("")};
    for (double v : values) {
        node->Visibility.Set(v);
        EXPECT_TRUE(node->GetVisibility()) << v;
    }
}

// ---------------------------------------------------------------------------------------------
// Hierarchy

TEST_F(NodeTest, AddChildMovesAChildBetweenParents)
{
    QelNode* a = NewNode("A");
    QelNode* b = NewNode("B");
    QelNode* c = NewNode("C");
    QelNode* d = NewNode("D");
    EXPECT_FALSE(a->AddChild(nullptr));
    ASSERT_TRUE(a->AddChild(c));
    ASSERT_TRUE(a->AddChild(d));
    ASSERT_TRUE(b->AddChild(c));
    EXPECT_EQ(c->GetParent(), b);
    EXPECT_EQ(a->GetChildCount(), 1);
    EXPECT_EQ(b->GetChildCount(), 1);
    // Adding to the same parent moves the child to the end.
    ASSERT_TRUE(a->AddChild(c));
    ASSERT_TRUE(a->AddChild(d));
    EXPECT_EQ(a->GetChild(0), c);
    EXPECT_EQ(a->GetChild(1), d);
    EXPECT_EQ(a->GetChild(2), nullptr);
    EXPECT_EQ(a->GetChild(-1), nullptr);
    EXPECT_EQ(b->GetChildCount(), 0);
    EXPECT_EQ(a->RemoveChild(c), c);
    EXPECT_EQ(c->GetParent(), nullptr);
    EXPECT_EQ(a->RemoveChild(nullptr), nullptr);
}

TEST_F(NodeTest, AddChildRefusesCycles)
{
    QelNode* root = NewNode("Root");
    QelNode* mid = NewNode("Mid");
    QelNode* leaf = NewNode("Leaf");
    ASSERT_TRUE(root->AddChild(mid));
    ASSERT_TRUE(mid->AddChild(leaf));

    EXPECT_FALSE(root->AddChild(root));
    EXPECT_FALSE(leaf->AddChild(mid));
    EXPECT_FALSE(leaf->AddChild(root));
    // A refused child keeps its place.
    EXPECT_EQ(mid->GetParent(), root);
    EXPECT_EQ(root->GetParent(), nullptr);
    EXPECT_EQ(root->GetChildCount(true), 2);
    EXPECT_EQ(leaf->GetChildCount(true), 0);
    // Moving a subtree below a node outside it is fine.
    QelNode* other = NewNode("Other");
    EXPECT_TRUE(other->AddChild(mid));
    EXPECT_TRUE(mid->AddChild(root));
    EXPECT_EQ(other->GetChildCount(true), 3);
}

TEST_F(NodeTest, FindChildSearchesDepthFirstInPreOrder)
{
    QelNode* root = NewNode("Root");
    QelNode* first = NewNode("First");
    QelNode* second = NewNode("Target");
    QelNode* grandchild = NewNode("Target");
    root->AddChild(first);
    root->AddChild(second);
    first->AddChild(grandchild);
    EXPECT_EQ(root->GetChildCount(false), 2);
    EXPECT_EQ(root->GetChildCount(true), 3);

    EXPECT_EQ(root->FindChild("Target", true, false), grandchild);
    EXPECT_EQ(root->FindChild("Target", false, false), second);
    grandchild->SetName("Other");
    EXPECT_EQ(root->FindChild("Other", false, false), nullptr);
    EXPECT_EQ(root->FindChild("Other", true, false), grandchild);
    EXPECT_EQ(root->FindChild("Target", true, true), grandchild); // its initial name
    EXPECT_EQ(root->FindChild("target", true, false), nullptr);
}

TEST_F(NodeTest, ChildNamesAreCopiedAndOwned)
{
    QelNode* node = NewNode("Node");
    std::string name = "Pending";
    EXPECT_EQ(node->AddChildName(name.c_str()), 0);
    name[0] = 'X';
    EXPECT_EQ(node->AddChildName("Second"), 1);
    EXPECT_EQ(node->GetChildNameCount(), 2);
    EXPECT_STREQ(node->GetChildName(0), "Pending");
    EXPECT_EQ(node->GetChildName(2), nullptr);
    EXPECT_EQ(node->GetChildName(-1), nullptr);
}

// ---------------------------------------------------------------------------------------------
// Node attributes

TEST_F(NodeTest, AddNodeAttributeSetsTheFirstAsDefault)
{
    QelNode* node = NewNode("Node");
    auto* a = NewAttribute<QelNodeAttribute>("A");
    auto* b = NewAttribute<QelNodeAttribute>("B");
    EXPECT_FALSE(node->AddNodeAttribute(nullptr));
    EXPECT_TRUE(node->AddNodeAttribute(a));
    EXPECT_EQ(node->GetDefaultNodeAttributeIndex(), 0);
    EXPECT_TRUE(node->AddNodeAttribute(b));
    EXPECT_EQ(node->GetDefaultNodeAttributeIndex(), 0);
    EXPECT_FALSE(node->AddNodeAttribute(a));
    EXPECT_EQ(node->GetNodeAttributeCount(), 2);
    EXPECT_EQ(node->GetNodeAttribute(), a);
    EXPECT_EQ(node->GetNodeAttributeByIndex(1), b);
    EXPECT_EQ(node->GetNodeAttributeByIndex(2), nullptr);
    EXPECT_EQ(node->GetNodeAttributeByIndex(-1), nullptr);
    EXPECT_EQ(a->GetNode(0), node);
    EXPECT_STREQ(node->GetTypeName().Buffer(), "NodeAttribute");
}

TEST_F(NodeTest, NodeAttributeIndexAndDefaultReportStatus)
{
    QelNode* node = NewNode("Node");
    auto* a = NewAttribute<QelNodeAttribute>("A");
    auto* stranger = NewAttribute<QelNodeAttribute>("Stranger");
    node->AddNodeAttribute(a);
    QelStatus status;
    EXPECT_EQ(node->GetNodeAttributeIndex(nullptr, &status), -1);
    EXPECT_EQ(status.GetCode(), kQelStatusInvalidParameter);
    EXPECT_EQ(node->GetNodeAttributeIndex(stranger, &status), -1);
    EXPECT_EQ(status.GetCode(), kQelStatusFailure);
    EXPECT_STREQ(status.GetErrorString(), "Cannot find node attribute");
    EXPECT_EQ(node->GetNodeAttributeIndex(a, &status), 0);
    EXPECT_TRUE(status.IsSuccess());
    for (int bad : {-1, 1}) {
        EXPECT_FALSE(node->SetDefaultNodeAttributeIndex(bad, &status));
        EXPECT_EQ(status.GetCode(), kQelStatusIndexOutOfRange);
    }
    EXPECT_TRUE(node->SetDefaultNodeAttributeIndex(0, &status));
    EXPECT_TRUE(status.IsSuccess());
}

TEST_F(NodeTest, SetNodeAttributeReplacesOrSelects)
{
    QelNode* node = NewNode("Node");
    QelNodeAttribute* held[3];
    for (int i = 0; i < 3; ++i) {
        held[i] = NewAttribute<QelNodeAttribute>(("Held" + std::to_string(i)).c_str());
        node->AddNodeAttribute(held[i]);
    }
    // Selecting one already held changes only the default.
    EXPECT_EQ(node->SetNodeAttribute(held[2]), nullptr);
    EXPECT_EQ(node->GetDefaultNodeAttributeIndex(), 2);
    EXPECT_EQ(node->GetNodeAttributeCount(), 3);

    node->SetDefaultNodeAttributeIndex(1);
    const int64_t keptId = held[1]->GetUniqueID();
    const int objectsBefore = QelManagerTestAccess::Objects(manager).GetCount();
    auto* fresh = NewAttribute<QelNodeAttribute>("Fresh");
    // The former default comes back disconnected; the two others are destroyed.
    EXPECT_EQ(node->SetNodeAttribute(fresh), held[1]);
    EXPECT_EQ(held[1]->GetUniqueID(), keptId);
    EXPECT_EQ(held[1]->GetNodeCount(), 0);
    EXPECT_EQ(QelManagerTestAccess::Objects(manager).GetCount(), objectsBefore + 1 - 2);
    EXPECT_EQ(node->GetNodeAttributeCount(), 1);
    EXPECT_EQ(node->GetNodeAttribute(), fresh);

    // Null empties the node; the next attribute added becomes the default.
    EXPECT_EQ(node->SetNodeAttribute(nullptr), fresh);
    EXPECT_EQ(node->GetNodeAttributeCount(), 0);
    EXPECT_EQ(node->GetDefaultNodeAttributeIndex(), -1);
    EXPECT_TRUE(node->AddNodeAttribute(held[1]));
    EXPECT_EQ(node->GetNodeAttribute(), held[1]);
}

TEST_F(NodeTest, SetNodeAttributeKeepsAnAttributeOtherNodesStillHold)
{
    QelNode* a = NewNode("A");
    QelNode* b = NewNode("B");
    auto* shared = NewAttribute<QelNodeAttribute>("Shared");
    auto* own = NewAttribute<QelNodeAttribute>("Own");
    a->AddNodeAttribute(own);
    a->AddNodeAttribute(shared);
    b->AddNodeAttribute(shared);
    EXPECT_EQ(a->SetNodeAttribute(NewAttribute<QelNodeAttribute>("New")), own);
    EXPECT_EQ(b->GetNodeAttribute(), shared);
    EXPECT_EQ(shared->GetNodeCount(), 1);
}

TEST_F(NodeTest, DestroyingANodeTakesOnlyAttributesNoOtherNodeHolds)
{
    QelNode* a = NewNode("A");
    QelNode* b = NewNode("B");
    QelNode* child = NewNode("Child");
    auto* own = NewAttribute<QelMesh>("Own");
    auto* shared = NewAttribute<QelNodeAttribute>("Shared");
    ASSERT_TRUE(a->AddNodeAttribute(own));
    ASSERT_TRUE(a->AddNodeAttribute(shared));
    ASSERT_TRUE(b->AddNodeAttribute(shared));
    ASSERT_TRUE(a->AddChild(child));
    QelObject* plain = NewTestObject("Plain");
    ASSERT_TRUE(a->GetRootProperty().ConnectSourceObject(plain));

    // The rule itself: attributes by their holders, whatever recursive says; the rest by recursive.
    EXPECT_TRUE(QelManager::DestroysWithOwner(a, own, false));
    EXPECT_FALSE(QelManager::DestroysWithOwner(a, shared, true));
    EXPECT_FALSE(QelManager::DestroysWithOwner(a, child, false));
    EXPECT_TRUE(QelManager::DestroysWithOwner(a, child, true));
    EXPECT_FALSE(QelManager::DestroysWithOwner(plain, own, false));

    const QelArray<QelObject*>& listed = QelManagerTestAccess::Objects(manager);
    a->Destroy(false);
    EXPECT_EQ(listed.Find(own), -1);
    ASSERT_NE(listed.Find(shared), -1);
    EXPECT_EQ(shared->GetNodeCount(), 1);
    EXPECT_EQ(b->GetNodeAttribute(), shared);
    // Not recursive: the child and the plain source stay, cut loose.
    ASSERT_NE(listed.Find(child), -1);
    EXPECT_EQ(child->GetParent(), nullptr);
    ASSERT_NE(listed.Find(plain), -1);
    EXPECT_EQ(plain->GetRootProperty().GetDstCount(), 0);

    // The last holder takes the attribute with it.
    b->Destroy(false);
    EXPECT_EQ(listed.Find(shared), -1);
}

TEST_F(NodeTest, RecursiveDestroyOfADeepHierarchy)
{
    // Every node of the chain goes with its own attribute; one shared with a node outside the
    // chain stays with that node.
    constexpr int kDepth = 2000;
    QelNode* outside = NewNode("Outside");
    auto* shared = NewAttribute<QelNodeAttribute>("Shared");
    ASSERT_TRUE(outside->AddNodeAttribute(shared));
    QelNode* top = NewNode("Top");
    QelNode* parent = top;
    for (int i = 0; i < kDepth; ++i) {
        QelNode* node = NewNode("Link");
        ASSERT_TRUE(parent->AddChild(node));
        ASSERT_TRUE(node->AddNodeAttribute(NewAttribute<QelNodeAttribute>("Attribute")));
        parent = node;
    }
    ASSERT_TRUE(parent->AddNodeAttribute(shared));
    const QelArray<QelObject*>& listed = QelManagerTestAccess::Objects(manager);
    const int others = listed.GetCount() - (2 * kDepth + 1);
    top->Destroy(true);
    EXPECT_EQ(listed.GetCount(), others);
    ASSERT_NE(listed.Find(shared), -1);
    EXPECT_EQ(shared->GetNodeCount(), 1);
    EXPECT_EQ(outside->GetNodeAttribute(), shared);
}

TEST_F(NodeTest, RemovingAttributesShiftsTheDefault)
{
    struct Case {
        int defaultIndex;
        int removed;
        int expectedDefault; // after removal
    } cases[] = {
        {2, 0, 1}, // before the default: it keeps naming the same attribute
        {1, 1, 0}, // the default itself: the one before it
        {0, 0, 0}, // the default at 0 stays 0 and names the next one
        {0, 2, 0}, // after the default: unchanged
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.removed);
        QelNode* node = NewNode("Node");
        QelNodeAttribute* attributes[3];
        for (QelNodeAttribute*& attribute : attributes) {
            attribute = NewAttribute<QelNodeAttribute>("A");
            node->AddNodeAttribute(attribute);
        }
        node->SetDefaultNodeAttributeIndex(c.defaultIndex);
        EXPECT_EQ(node->RemoveNodeAttributeByIndex(c.removed), attributes[c.removed]);
        EXPECT_EQ(node->GetNodeAttributeCount(), 2);
        EXPECT_EQ(node->GetDefaultNodeAttributeIndex(), c.expectedDefault);
        EXPECT_EQ(node->RemoveNodeAttribute(attributes[c.removed]), nullptr);
        EXPECT_EQ(node->RemoveNodeAttributeByIndex(5), nullptr);
    }
}

TEST_F(NodeTest, TypedGettersFollowTypeAndClass)
{
    QelNode* node = NewNode("Node");
    auto* camera = NewAttribute<QelCamera>("Camera");
    auto* mesh = NewAttribute<QelMesh>("Mesh");
    node->AddNodeAttribute(camera);
    node->AddNodeAttribute(mesh);
    // Default-only getters look at the default attribute; search getters scan the list.
    EXPECT_EQ(node->GetTypedAttribute(kQelNodeGetCamera), camera);
    EXPECT_EQ(node->GetTypedAttribute(kQelNodeGetMesh), mesh);
    EXPECT_EQ(node->GetTypedAttribute(kQelNodeGetLight), nullptr);
    EXPECT_EQ(node->GetTypedAttribute(kQelNodeAttributeGetterCount), nullptr);
    node->SetDefaultNodeAttributeIndex(1);
    EXPECT_EQ(node->GetTypedAttribute(kQelNodeGetCamera), nullptr);

    // The first attribute of the mesh type decides, even when its class is a foreign one.
    QelNode* other = NewNode("Other");
    other->AddNodeAttribute(NewAttribute<QelCamera>("Camera"));
    other->AddNodeAttribute(NewAttribute<QelForeignAttribute>("Foreign"));
    other->AddNodeAttribute(NewAttribute<QelMesh>("Mesh"));
    EXPECT_EQ(other->GetTypedAttribute(kQelNodeGetMesh), nullptr);
    EXPECT_EQ(other->GetMesh<QelMesh>(), nullptr);
    EXPECT_EQ(node->GetMesh<QelMesh>(), mesh);
}

// ---------------------------------------------------------------------------------------------
// Target, materials, character links, copies

TEST_F(NodeTest, TargetAndUpNodeAreSingleSources)
{
    QelNode* node = NewNode("Node");
    QelNode* first = NewNode("First");
    QelNode* second = NewNode("Second");
    EXPECT_TRUE(node->SetTarget(first));
    EXPECT_TRUE(node->SetTarget(second));
    EXPECT_EQ(node->GetTarget(), second);
    EXPECT_EQ(node->LookAtProperty.GetSourceObjectCount(), 1);
    EXPECT_FALSE(node->SetTarget(nullptr));
    EXPECT_EQ(node->GetTarget(), nullptr);
    EXPECT_TRUE(node->SetTargetUp(first));
    EXPECT_EQ(node->GetTargetUp(), first);
    EXPECT_EQ(node->GetTarget(), nullptr);
}

TEST_F(NodeTest, CharacterLinksCompareAllFourFields)
{
    QelNode* node = NewNode("Node");
    // A real character: the node's destruction clears the slots its records name.
    QelCharacter* character = QelCharacter::Create(manager, "Character");
    EXPECT_EQ(node->AddCharacterLink(character, 1, 2, 3), 0);
    EXPECT_EQ(node->AddCharacterLink(character, 1, 2, 4), 1);
    EXPECT_EQ(node->FindCharacterLink(character, 1, 2, 4), 1);
    EXPECT_EQ(node->FindCharacterLink(nullptr, 1, 2, 4), -1);
    EXPECT_EQ(node->RemoveCharacterLink(character, 1, 2, 3), 0);
    EXPECT_EQ(node->RemoveCharacterLink(character, 1, 2, 3), -1);
    EXPECT_EQ(node->GetCharacterLinkCount(), 1);
    QelCharacter* out = nullptr;
    int kind = -7, index = -7, sub = -7;
    EXPECT_FALSE(node->GetCharacterLink(0, &out, &kind, nullptr, &sub));
    EXPECT_EQ(kind, -7);
    EXPECT_FALSE(node->GetCharacterLink(1, &out, &kind, &index, &sub));
    ASSERT_TRUE(node->GetCharacterLink(0, &out, &kind, &index, &sub));
    EXPECT_EQ(out, character);
    EXPECT_EQ(sub, 4);
}

TEST_F(NodeTest, CopyTakesValuesButNoConnections)
{
    QelNode* source = NewNode("Source");
    QelNode* target = NewNode("Target");
    source->AddChild(NewNode("Child"));
    source->AddNodeAttribute(NewAttribute<QelNodeAttribute>("Attribute"));
    source->SetTarget(NewNode("LookAt"));
    source->AxisLen.Set(4.0);
    source->SetShadingMode(5);
    source->SetCullingMode(2);
    source->SetRotationPivot(0, QelVector4(1, 2, 3, 1));
    source->SetScalingOffset(1, QelVector4(4, 5, 6, 1));

    target->Copy(*source);
    EXPECT_EQ(target->AxisLen.Get<double>(), 4.0);
    EXPECT_EQ(target->GetShadingMode(), 5);
    EXPECT_EQ(target->GetCullingMode(), 2);
    EXPECT_EQ(target->GetRotationPivot(0), QelVector4(1, 2, 3, 1));
    EXPECT_TRUE(target->GetTransformState().HasRotationPivot());
    EXPECT_EQ(target->GetScalingOffset(1), QelVector4(4, 5, 6, 1));
    EXPECT_STREQ(target->GetName(), "Source");
    EXPECT_EQ(target->GetChildCount(), 0);
    EXPECT_EQ(target->GetNodeAttributeCount(), 0);
    EXPECT_EQ(target->GetTarget(), nullptr);

    // From another class nothing changes.
    QelNode* untouched = NewNode("Untouched");
    untouched->Copy(*NewTestObject("Other"));
    EXPECT_STREQ(untouched->GetName(), "Untouched");
    EXPECT_EQ(untouched->AxisLen.Get<double>(), 10.0);
}

TEST_F(NodeTest, CloneWithLinksClonesTargetAndAttributes)
{
    QelNode* node = NewNode("Node");
    QelNode* lookAt = NewNode("LookAt");
    auto* attribute = NewAttribute<QelNodeAttribute>("Attribute");
    node->SetTarget(lookAt);
    node->AddNodeAttribute(attribute);
    QelNode* clone = node->CloneWithLinks();
    ASSERT_NE(clone, nullptr);
    ASSERT_NE(clone->GetTarget(), nullptr);
    EXPECT_NE(clone->GetTarget(), lookAt);
    EXPECT_STREQ(clone->GetTarget()->GetName(), "LookAt");
    ASSERT_EQ(clone->GetNodeAttributeCount(), 1);
    EXPECT_NE(clone->GetNodeAttribute(), attribute);
    EXPECT_EQ(clone->GetDefaultNodeAttributeIndex(), 0);
}

} // namespace
