#include "QelObjectTestSupport.h"

#include "sdk/object/QelDataType.h"
#include "sdk/object/QelProperty.h"
#include "sdk/object/QelSelectionSet.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<int> SelectionTestValues(const QelArray<int>& array)
{
    return std::vector<int>(array.GetArray(), array.GetArray() + array.GetCount());
}

void SelectionTestFill(QelArray<int>& array, std::initializer_list<int> values)
{
    array.Clear();
    for (int v : values) array.Add(v);
}

class QelSelectionSetTest : public ObjectModelTest {
protected:
    QelSelectionNode* NewNode(const char* name, QelObject* selected)
    {
        QelSelectionNode* node = QelSelectionNode::Create(manager, name);
        EXPECT_NE(node, nullptr);
        if (node && selected) {
            EXPECT_TRUE(node->SetSelectionObject(selected));
        }
        return node;
    }
};

TEST_F(QelSelectionSetTest, NewObjectsStartEmpty)
{
    QelSelectionSet* set = QelSelectionSet::Create(manager, "Picked");
    ASSERT_NE(set, nullptr);
    EXPECT_TRUE(set->GetClassId().Is(QelCollection::ClassId));
    EXPECT_STREQ(set->GetNameWithTypePrefix().Buffer(), "SelectionSet::Picked");
    ASSERT_TRUE(set->SelectionSetAnnotation.IsValid());
    EXPECT_EQ(set->SelectionSetAnnotation, set->FindProperty("SelectionSetAnnotation"));
    EXPECT_STREQ(set->SelectionSetAnnotation.GetDataType().GetName(), "ZString");
    EXPECT_TRUE(set->SelectionSetAnnotation.Get<QelString>().IsEmpty());
    EXPECT_TRUE(set->SelectionSetAnnotation.GetFlag(kQelPropertyFlagDeclared));

    // A second set reads the class default and keeps its own value apart.
    QelSelectionSet* other = QelSelectionSet::Create(manager, "Other");
    EXPECT_TRUE(set->SelectionSetAnnotation.Set(QelString("faces of the lid")));
    EXPECT_TRUE(other->SelectionSetAnnotation.Get<QelString>().IsEmpty());

    QelSelectionNode* node = QelSelectionNode::Create(manager, "Node");
    ASSERT_NE(node, nullptr);
    EXPECT_STREQ(node->GetNameWithTypePrefix().Buffer(), "SelectionNode::Node");
    EXPECT_FALSE(node->IsTheNodeInSet);
    EXPECT_FALSE(node->IsValid());
    EXPECT_EQ(node->GetSelectionObject(), nullptr);
    EXPECT_EQ(node->GetIndexArray(QelSelectionNode::kVertex), &node->VertexIndexArray);
    EXPECT_EQ(node->GetIndexArray(QelSelectionNode::kEdge), &node->EdgeIndexArray);
    EXPECT_EQ(node->GetIndexArray(QelSelectionNode::kPolygon), &node->PolygonIndexArray);
    EXPECT_EQ(node->GetIndexArray(3), nullptr);
    EXPECT_EQ(node->GetIndexArray(-1), nullptr);
}

TEST_F(QelSelectionSetTest, NodeSelectsOneObjectAtATime)
{
    QelTestObject* cube = NewTestObject("cube");
    QelTestObject* sphere = NewTestObject("sphere");
    QelSelectionNode* node = NewNode("node", cube);
    EXPECT_TRUE(node->IsValid());
    EXPECT_EQ(node->GetSelectionObject(), cube);

    EXPECT_TRUE(node->SetSelectionObject(sphere));
    EXPECT_EQ(node->GetSelectionObject(), sphere);
    EXPECT_EQ(node->GetRootProperty().GetSourceObjectCount(), 1);
    EXPECT_EQ(cube->GetRootProperty().GetDestinationObjectCount(), 0);

    // Null still lets the earlier object go.
    EXPECT_FALSE(node->SetSelectionObject(nullptr));
    EXPECT_FALSE(node->IsValid());
    EXPECT_EQ(sphere->GetRootProperty().GetDestinationObjectCount(), 0);
}

TEST_F(QelSelectionSetTest, MembersSplitIntoNodesAndWholeObjects)
{
    QelSelectionSet* set = QelSelectionSet::Create(manager, "Picked");
    QelTestObject* lamp = NewTestObject("lamp");
    QelTestObject* mesh = NewTestObject("mesh");
    QelSelectionNode* node = NewNode("node", mesh);
    QelTestObject* chair = NewTestObject("chair");
    set->AddMember(lamp);
    set->AddMember(node);
    set->AddMember(chair);

    // The arrays are appended to, not emptied first.
    QelArray<QelObject*> nodes, objects;
    objects.Add(mesh);
    set->GetSelectionNodesAndDirectObjects(nodes, objects);
    ASSERT_EQ(nodes.GetCount(), 1);
    EXPECT_EQ(nodes[0], node);
    ASSERT_EQ(objects.GetCount(), 3);
    EXPECT_EQ(objects[0], mesh);
    EXPECT_EQ(objects[1], lamp);
    EXPECT_EQ(objects[2], chair);
}

TEST_F(QelSelectionSetTest, IndexListsComeFromTheObjectsNode)
{
    QelSelectionSet* set = QelSelectionSet::Create(manager, "Picked");
    QelTestObject* mesh = NewTestObject("mesh");
    QelTestObject* bare = NewTestObject("bare");
    QelSelectionNode* node = NewNode("node", mesh);
    SelectionTestFill(node->VertexIndexArray, {4, 8, 15});
    SelectionTestFill(node->EdgeIndexArray, {16});
    SelectionTestFill(node->PolygonIndexArray, {23, 42});
    set->AddMember(node);

    struct Case {
        const char* what;
        QelObject* object;
        void (QelSelectionSet::*get)(QelObject*, QelArray<int>&) const;
        std::vector<int> expected;
    };
    const std::vector<int> untouched{-1, -1, -1, -1, -1};
    const Case cases[] = {
        {"vertices of the object", mesh, &QelSelectionSet::GetVertexIndexArray, {4, 8, 15}},
        {"edges of the object", mesh, &QelSelectionSet::GetEdgeIndexArray, {16}},
        {"polygons of the object", mesh, &QelSelectionSet::GetPolygonIndexArray, {23, 42}},
        {"the node itself", node, &QelSelectionSet::GetVertexIndexArray, {4, 8, 15}},
        {"an object without a node", bare, &QelSelectionSet::GetVertexIndexArray, untouched},
        {"no object", nullptr, &QelSelectionSet::GetPolygonIndexArray, untouched},
    };
    for (const Case& c : cases) {
        QelArray<int> indices;
        SelectionTestFill(indices, {-1, -1, -1, -1, -1}); // longer than any answer: must shrink
        (set->*c.get)(c.object, indices);
        EXPECT_EQ(SelectionTestValues(indices), c.expected) << c.what;
    }

    // The node's own list given back to it stays as it is.
    set->GetVertexIndexArray(mesh, node->VertexIndexArray);
    EXPECT_EQ(SelectionTestValues(node->VertexIndexArray), (std::vector<int>{4, 8, 15}));
    // An empty selection empties the answer.
    node->EdgeIndexArray.Clear();
    QelArray<int> edges;
    SelectionTestFill(edges, {7});
    set->GetEdgeIndexArray(mesh, edges);
    EXPECT_EQ(edges.GetCount(), 0);
}

TEST_F(QelSelectionSetTest, CloneCarriesTheIndexLists)
{
    QelSelectionNode* node = NewNode("node", nullptr);
    SelectionTestFill(node->VertexIndexArray, {1, 2});
    SelectionTestFill(node->PolygonIndexArray, {9});
    node->IsTheNodeInSet = true;

    QelObject* clone = node->Clone(0);
    ASSERT_NE(clone, nullptr);
    ASSERT_TRUE(clone->GetClassId().Is(QelSelectionNode::ClassId));
    QelSelectionNode* copy = static_cast<QelSelectionNode*>(clone);
    EXPECT_EQ(SelectionTestValues(copy->VertexIndexArray), (std::vector<int>{1, 2}));
    EXPECT_EQ(copy->EdgeIndexArray.GetCount(), 0);
    EXPECT_EQ(SelectionTestValues(copy->PolygonIndexArray), (std::vector<int>{9}));
    EXPECT_TRUE(copy->IsTheNodeInSet);
    // Its own storage, and the list of lists points at it.
    EXPECT_NE(copy->VertexIndexArray.GetArray(), node->VertexIndexArray.GetArray());
    EXPECT_EQ(copy->GetIndexArray(QelSelectionNode::kVertex), &copy->VertexIndexArray);
}

TEST_F(QelSelectionSetTest, ObjectSideDisconnectionTakesTheNodeOutOfEverySet)
{
    QelTestObject* mesh = NewTestObject("mesh");
    QelSelectionNode* node = NewNode("node", mesh);
    QelSelectionSet* sets[3] = {QelSelectionSet::Create(manager, "A"), QelSelectionSet::Create(manager, "B"),
                                QelSelectionSet::Create(manager, "C")};
    QelCollection* plain = QelCollection::Create(manager, "Plain");
    for (QelSelectionSet* set : sets) set->AddMember(node);
    plain->AddMember(node);

    EXPECT_TRUE(mesh->GetRootProperty().DisconnectDestinationObject(node));
    for (QelSelectionSet* set : sets) EXPECT_FALSE(set->IsMember(node)) << set->GetName();
    EXPECT_FALSE(node->IsValid());
    // Only selection sets are left.
    EXPECT_TRUE(plain->IsMember(node));
}

TEST_F(QelSelectionSetTest, SetSideRemovalLeavesTheOtherSetsAlone)
{
    QelTestObject* mesh = NewTestObject("mesh");
    QelSelectionNode* node = NewNode("node", mesh);
    QelSelectionSet* first = QelSelectionSet::Create(manager, "First");
    QelSelectionSet* second = QelSelectionSet::Create(manager, "Second");
    first->AddMember(node);
    second->AddMember(node);

    EXPECT_TRUE(first->RemoveMember(node));
    EXPECT_TRUE(second->IsMember(node));
    EXPECT_EQ(node->GetSelectionObject(), mesh);
    // Re-selecting from the node's side is a destination-side change: the sets stay.
    QelTestObject* other = NewTestObject("other");
    EXPECT_TRUE(node->SetSelectionObject(other));
    EXPECT_TRUE(second->IsMember(node));
}

TEST_F(QelSelectionSetTest, DestroyingTheSelectedObjectEmptiesManySets)
{
    // A file can put one node into any number of sets; leaving them must not nest per set.
    constexpr int kSets = 3000;
    QelTestObject* mesh = NewTestObject("mesh");
    QelSelectionNode* node = NewNode("node", mesh);
    std::vector<QelSelectionSet*> sets;
    for (int i = 0; i < kSets; ++i) {
        sets.push_back(QelSelectionSet::Create(manager, "Set"));
        ASSERT_TRUE(sets.back()->AddMember(node));
    }
    mesh->Destroy();
    EXPECT_EQ(node->GetRootProperty().GetDestinationObjectCount(), 0);
    EXPECT_EQ(node->GetRootProperty().GetSourceObjectCount(), 0);
    EXPECT_EQ(sets.front()->GetRootProperty().GetSourceObjectCount(), 0);
    EXPECT_EQ(sets.back()->GetRootProperty().GetSourceObjectCount(), 0);
}

} // namespace
