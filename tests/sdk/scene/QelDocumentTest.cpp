#include "QelSceneTestSupport.h"
#include "../object/QelObjectTestSupport.h"
#include "sdk/scene/QelLibrary.h"

#include "sdk/animation/QelAnimLayer.h"
#include "sdk/animation/QelAnimStack.h"
#include "sdk/object/QelConnectionPoint.h"
#include "sdk/object/QelDocumentInfo.h"
#include "sdk/object/QelPropertyConnection.h"
#include "sdk/object/QelStatus.h"
#include "sdk/object/QelTakeInfo.h"
#include "sdk/scene/QelDocument.h"
#include "sdk/scene/QelNode.h"
#include "sdk/scene/QelNull.h"
#include "sdk/scene/QelScene.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

class DocumentTest : public SceneTestBase {
protected:
    QelDocument* NewDocument(const char* name)
    {
        QelDocument* document = QelDocument::Create(manager, name);
        EXPECT_NE(document, nullptr);
        return document;
    }
    static QelTakeInfo Take(const char* name, const char* description, int64_t stop)
    {
        QelTakeInfo take;
        take.mName = name;
        take.mDescription = description;
        take.mLocalTimeSpan = QelTimeSpan(QelTime(0), QelTime(stop));
        return take;
    }
};

TEST_F(DocumentTest, FreshDocumentHasItsOwnUnlistedInformationAndNothingElse)
{
    QelDocument* document = NewDocument("Doc");
    ASSERT_TRUE(document->SourceObject.IsValid());
    EXPECT_EQ(document->SourceObject.GetSourceObjectCount(), 0);
    EXPECT_EQ(document->GetRootCount(), 0);
    EXPECT_STREQ(document->ActiveAnimStackName.Get<QelString>().Buffer(), "");
    EXPECT_EQ(document->GetTakeInfoCount(), 0);
    EXPECT_EQ(document->GetPeripheral(), nullptr);
    ASSERT_NE(document->GetDocumentInfo(), nullptr);
    EXPECT_EQ(QelManagerTestAccess::Objects(manager).Find(document->GetDocumentInfo()), -1);
    // Documents have a list of their own.
    EXPECT_EQ(QelManagerTestAccess::Objects(manager).Find(document), -1);
    EXPECT_EQ(manager->GetDocumentCount(), kManagerLibraryCount + 1);
    EXPECT_EQ(manager->GetDocument(kManagerLibraryCount), document);
    EXPECT_EQ(manager->GetDocument(kManagerLibraryCount + 1), nullptr);
    EXPECT_EQ(manager->GetDocument(-1), nullptr);

    document->Destroy();
    EXPECT_EQ(manager->GetDocumentCount(), kManagerLibraryCount);
}

TEST_F(DocumentTest, ClearDropsMembersAndTheInformationObject)
{
    QelDocument* document = NewDocument("Doc");
    QelNode* node = QelNode::CreateInContainer(document, "Node");
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->GetDocument(), document);
    EXPECT_TRUE(document->Clear());
    EXPECT_EQ(document->GetDocumentInfo(), nullptr);
    EXPECT_TRUE(MemberNames(document).empty());
    EXPECT_EQ(node->GetDocument(), nullptr);
    // A new information object is owned from then on; the same one installed again survives.
    QelDocumentInfo* info = QelDocumentInfo::Create(manager, "Info");
    manager->UnregisterObject(info);
    document->SetDocumentInfo(info);
    document->SetDocumentInfo(info);
    EXPECT_EQ(document->GetDocumentInfo(), info);
}

TEST_F(DocumentTest, CreateAnimStackTwiceKeepsOneStackWithItsLayer)
{
    QelDocument* document = NewDocument("Doc");
    QelStatus status;
    ASSERT_TRUE(document->CreateAnimStack("Take 001", &status));
    EXPECT_EQ(status.GetCode(), 0);
    EXPECT_FALSE(document->CreateAnimStack("Take 001", &status));
    EXPECT_EQ(status.GetCode(), 1);
    EXPECT_STREQ(status.GetErrorString(), "An AnimStack with this name already exists: Take 001");

    EXPECT_EQ(MemberNames(document), (std::vector<std::string>{"Take 001", "Layer0"}));
    auto* stack = static_cast<QelAnimStack*>(document->GetRootProperty().GetSourceObject(QelAnimStack::ClassId, 0));
    auto* layer = static_cast<QelAnimLayer*>(document->GetRootProperty().GetSourceObject(QelAnimLayer::ClassId, 0));
    ASSERT_NE(stack, nullptr);
    ASSERT_NE(layer, nullptr);
    EXPECT_TRUE(stack->IsMember(layer));
    EXPECT_TRUE(document->HasAnimStack("Take 001"));
    EXPECT_FALSE(document->HasAnimStack("take 001"));

    QelArray<QelString*> names;
    names.Add(QelNew<QelString>("stale"));
    document->FillAnimStackNameArray(names);
    ASSERT_EQ(names.GetCount(), 1);
    EXPECT_STREQ(names[0]->Buffer(), "Take 001");
    names.DestroyItemsAndClear();

    EXPECT_FALSE(document->DestroyAnimStack("Other"));
    EXPECT_TRUE(document->DestroyAnimStack("Take 001"));
    EXPECT_FALSE(document->HasAnimStack("Take 001"));
}

TEST_F(DocumentTest, TakeInfoNeedsAStackAndReplacesByName)
{
    QelDocument* document = NewDocument("Doc");
    EXPECT_FALSE(document->SetTakeInfo(Take("Walk", "first", 10)));
    EXPECT_EQ(document->GetTakeInfoCount(), 0);

    ASSERT_TRUE(document->CreateAnimStack("Walk"));
    EXPECT_TRUE(document->SetTakeInfo(Take("Walk", "first", 10)));
    EXPECT_TRUE(document->SetTakeInfo(Take("Walk", "second", 20)));
    ASSERT_EQ(document->GetTakeInfoCount(), 1);
    QelTakeInfo* stored = document->GetTakeInfo("Walk");
    ASSERT_NE(stored, nullptr);
    EXPECT_STREQ(stored->mDescription.Buffer(), "second");
    EXPECT_EQ(document->GetTakeInfo("walk"), nullptr);

    // The stack takes the stored description.
    auto* stack = static_cast<QelAnimStack*>(document->GetRootProperty().GetSourceObject(QelAnimStack::ClassId, 0));
    EXPECT_STREQ(stack->Description.Get<QelString>().Buffer(), "second");
    EXPECT_EQ(stack->GetLocalTimeSpan().GetStop().Get(), 20);
}

TEST_F(DocumentTest, CopyAppendsTakesAfterTheOnesAlreadyHeld)
{
    QelDocument* source = NewDocument("Source");
    QelDocument* target = NewDocument("Target");
    ASSERT_TRUE(source->CreateAnimStack("Run"));
    ASSERT_TRUE(target->CreateAnimStack("Walk"));
    ASSERT_TRUE(source->SetTakeInfo(Take("Run", "run", 5)));
    ASSERT_TRUE(target->SetTakeInfo(Take("Walk", "walk", 7)));
    SceneTestPeripheral peripheral;
    source->SetPeripheral(&peripheral);
    source->ActiveAnimStackName.Set(QelString("Run"));

    target->Copy(*source);
    ASSERT_EQ(target->GetTakeInfoCount(), 2);
    EXPECT_NE(target->GetTakeInfo("Walk"), nullptr);
    EXPECT_NE(target->GetTakeInfo("Run"), source->GetTakeInfo("Run")); // a copy
    EXPECT_EQ(target->GetPeripheral(), &peripheral);
    EXPECT_STREQ(target->ActiveAnimStackName.Get<QelString>().Buffer(), "Run");
    // Members are not copied.
    EXPECT_EQ(MemberNames(target), (std::vector<std::string>{"Walk", "Layer0"}));
}

TEST_F(DocumentTest, ContentMovesThroughThePeripheral)
{
    QelDocument* empty = NewDocument("Empty");
    QelStatus status(7);
    EXPECT_EQ(empty->UnloadContent(&status), 0);
    EXPECT_EQ(status.GetCode(), 7); // left alone without members

    QelDocument* document = NewDocument("Doc");
    ASSERT_NE(QelNode::CreateInContainer(document, "A"), nullptr);
    ASSERT_NE(QelNode::CreateInContainer(document, "B"), nullptr);
    EXPECT_EQ(document->UnloadContent(&status), 0);
    EXPECT_EQ(status.GetCode(), 1);
    EXPECT_STREQ(status.GetErrorString(), "There is no Off-load peripheral associated to the Document");

    SceneTestPeripheral peripheral;
    document->SetPeripheral(&peripheral);
    EXPECT_EQ(document->GetRootProperty().GetSourceObject(0)->GetPeripheral(), &peripheral);
    EXPECT_EQ(document->UnloadContent(&status), 2);
    EXPECT_EQ(status.GetCode(), 0);
    EXPECT_EQ(document->UnloadContent(&status), 0); // already unloaded: skipped, no failure
    EXPECT_EQ(status.GetCode(), 0);

    // A failing load reports once and goes on with the other members.
    peripheral.accept = false;
    EXPECT_EQ(document->LoadContent(&status), 0);
    EXPECT_EQ(status.GetCode(), 1);
    EXPECT_EQ(peripheral.loads, 2);
    peripheral.accept = true;
    EXPECT_EQ(document->LoadContent(&status), 2);
    EXPECT_EQ(status.GetCode(), 0);
}

TEST_F(DocumentTest, ObjectContentFollowsItsLockCount)
{
    QelDocument* document = NewDocument("Doc");
    QelNode* node = QelNode::CreateInContainer(document, "Node");
    EXPECT_EQ(node->ContentUnload(), 0); // no peripheral
    EXPECT_EQ(QelNode::Create(manager, "Loose")->ContentLoad(), 0);
    SceneTestPeripheral peripheral;
    document->SetPeripheral(&peripheral);
    // A loaded object raises its lock on a load, so one more unload is needed.
    EXPECT_EQ(node->ContentLoad(), 2);
    EXPECT_EQ(node->ContentUnload(), 0);
    EXPECT_EQ(peripheral.unloads, 0);
    EXPECT_EQ(node->ContentUnload(), 1);
    EXPECT_FALSE(node->IsContentLoaded());
    EXPECT_EQ(node->ContentUnload(), 2);
    EXPECT_EQ(node->ContentLoad(), 1);
    EXPECT_TRUE(node->IsContentLoaded());
    EXPECT_TRUE(node->ContentIsLocked());
    // A refusing peripheral keeps the content.
    peripheral.accept = false;
    EXPECT_EQ(node->ContentUnload(), 0);
    EXPECT_TRUE(node->IsContentLoaded());
}

TEST_F(DocumentTest, NestedDocumentsGiveTheirPathAndChain)
{
    QelDocument* outer = NewDocument("A");
    QelDocument* inner = QelDocument::Create(outer, "B");
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->GetDocument(), outer);
    EXPECT_EQ(inner->GetRootDocument(), outer);
    EXPECT_EQ(outer->GetRootDocument(), outer);
    EXPECT_STREQ(outer->GetPathName().Buffer(), "A");
    EXPECT_STREQ(inner->GetPathName().Buffer(), "A::B");

    QelArray<QelDocument*> chain;
    inner->GetDocumentChain(chain, true);
    ASSERT_EQ(chain.GetCount(), 2);
    EXPECT_EQ(chain[0], outer);
    EXPECT_EQ(chain[1], inner);
    QelDocument* other = NewDocument("X");
    chain.Clear();
    chain.Add(other);
    inner->GetDocumentChain(chain, false);
    ASSERT_EQ(chain.GetCount(), 3);
    EXPECT_EQ(chain[0], outer);
    EXPECT_EQ(chain[1], inner);
    EXPECT_EQ(chain[2], other);

    // Moving the document into another one leaves the first.
    EXPECT_TRUE(inner->SetDocument(other));
    EXPECT_EQ(inner->GetDocument(), other);
    EXPECT_FALSE(IsMember(outer, inner));
    EXPECT_TRUE(inner->SetDocument(nullptr));
    EXPECT_FALSE(inner->SetDocument(nullptr));
    EXPECT_STREQ(inner->GetPathName().Buffer(), "B");
}

TEST_F(DocumentTest, ADocumentNeverEnclosesItself)
{
    QelDocument* a = NewDocument("A");
    QelDocument* b = QelDocument::Create(a, "B");
    QelDocument* c = QelDocument::Create(b, "C");
    ASSERT_NE(c, nullptr);
    EXPECT_FALSE(b->GetRootProperty().ConnectSourceObject(a)); // direct cycle
    EXPECT_FALSE(c->GetRootProperty().ConnectSourceObject(a)); // through B
    EXPECT_FALSE(a->SetDocument(a));
    EXPECT_STREQ(c->GetPathName().Buffer(), "A::B::C");
}

TEST_F(DocumentTest, ConnectingToAMemberJoinsTheDocumentWithEverythingBelow)
{
    QelDocument* document = NewDocument("Doc");
    QelNode* parent = QelNode::CreateInContainer(document, "Parent");
    // A small hierarchy built outside, then hung below a member.
    QelNode* child = QelNode::Create(manager, "Child");
    QelNode* grandChild = QelNode::Create(manager, "GrandChild");
    ASSERT_TRUE(child->AddChild(grandChild));
    EXPECT_EQ(grandChild->GetDocument(), nullptr);
    ASSERT_TRUE(parent->AddChild(child));
    EXPECT_EQ(child->GetDocument(), document);
    EXPECT_EQ(grandChild->GetDocument(), document);
    EXPECT_EQ(MemberNames(document), (std::vector<std::string>{"Parent", "Child", "GrandChild"}));
    // Connecting again changes nothing; an object of another document stays where it is.
    QelDocument* other = NewDocument("Other");
    QelNode* foreign = QelNode::CreateInContainer(other, "Foreign");
    ASSERT_TRUE(parent->AddChild(foreign));
    EXPECT_EQ(foreign->GetDocument(), other);
    EXPECT_EQ(MemberNames(document).size(), 3u);
}

// A member connected to another member is told of its document again: one whose source has left
// the document brings it back, one without sources stays a member once.
TEST_F(DocumentTest, AMemberConnectedAgainBringsBackASourceThatLeftTheDocument)
{
    QelDocument* document = NewDocument("Doc");
    QelNode* parent = QelNode::CreateInContainer(document, "Parent");
    QelNode* member = QelNode::CreateInContainer(document, "Member");
    QelNode* lone = QelNode::CreateInContainer(document, "Lone");
    QelNull* attribute = QelNull::Create(manager, "Attribute");
    ASSERT_NE(attribute, nullptr);
    ASSERT_TRUE(member->AddNodeAttribute(attribute));
    ASSERT_EQ(attribute->GetDocument(), document);
    ASSERT_TRUE(attribute->SetDocument(nullptr));
    ASSERT_EQ(attribute->GetDocument(), nullptr);

    ASSERT_TRUE(parent->AddChild(member));
    ASSERT_TRUE(parent->AddChild(lone));
    EXPECT_EQ(attribute->GetDocument(), document);
    EXPECT_EQ(lone->GetDocument(), document);
    EXPECT_EQ(MemberNames(document), (std::vector<std::string>{"Parent", "Member", "Lone", "Attribute"}));
}

// A join that reaches more objects than a handful: every one joins, each once, and an attribute
// shared by every node of the hierarchy (reached again from each of them) is one member.
TEST_F(DocumentTest, AWideAndDeepHierarchyJoinsWholeWithSharedObjectsOnce)
{
    QelDocument* document = NewDocument("Doc");
    QelNode* parent = QelNode::CreateInContainer(document, "Parent");
    QelNull* shared = QelNull::Create(manager, "Shared");
    ASSERT_NE(shared, nullptr);
    constexpr int kChain = 24;
    std::vector<QelNode*> chain;
    for (int i = 0; i < kChain; ++i) {
        QelNode* node = QelNode::Create(manager, ("Chain" + std::to_string(i)).c_str());
        QelNode* leaf = QelNode::Create(manager, ("Leaf" + std::to_string(i)).c_str());
        ASSERT_TRUE(node->AddChild(leaf));
        ASSERT_TRUE(node->AddNodeAttribute(shared));
        if (!chain.empty()) ASSERT_TRUE(chain.back()->AddChild(node));
        chain.push_back(node);
    }
    EXPECT_EQ(shared->GetDocument(), nullptr);
    ASSERT_TRUE(parent->AddChild(chain.front()));

    const std::vector<std::string> members = MemberNames(document);
    EXPECT_EQ(members.size(), size_t(1 + 2 * kChain + 1));
    for (int i = 0; i < kChain; ++i) {
        EXPECT_EQ(chain[i]->GetDocument(), document) << i;
        EXPECT_EQ(chain[i]->GetChild(0)->GetDocument(), document) << i;
    }
    EXPECT_EQ(shared->GetDocument(), document);
    EXPECT_EQ(std::count(members.begin(), members.end(), std::string("Shared")), 1);
}

// An object keeps what GetDocument and GetScene answered until its connections change: every
// kind of change is seen by the next question, in the order the answers are asked.
TEST_F(DocumentTest, TheDocumentAndSceneOfAnObjectFollowEveryChangeOfItsConnections)
{
    QelScene* first = QelScene::Create(manager, "First");
    QelScene* second = QelScene::Create(manager, "Second");
    QelDocument* plain = NewDocument("Plain");
    QelNode* node = QelNode::CreateInContainer(first, "Node");
    ASSERT_NE(node, nullptr);
    const auto expectPlace = [&](QelDocument* document, QelScene* scene) {
        EXPECT_EQ(node->GetDocument(), document);
        EXPECT_EQ(node->GetScene(), scene);
        EXPECT_EQ(node->GetRootDocument(), document);
    };
    expectPlace(first, first);

    // Moved between scenes by the document operations.
    ASSERT_TRUE(node->SetDocument(nullptr));
    expectPlace(nullptr, nullptr);
    ASSERT_TRUE(node->SetDocument(second));
    expectPlace(second, second);

    // Put in front of the node's destinations below the owners' agreement, then taken away.
    QelConnectionPoint* nodePoint = QelGetConnectionPoint(node->GetRootProperty().GetHandle(), true);
    QelConnectionPoint* firstPoint = QelGetConnectionPoint(first->GetRootProperty().GetHandle(), true);
    QelConnectionPoint* plainPoint = QelGetConnectionPoint(plain->GetRootProperty().GetHandle(), true);
    // Added behind the answers found, then taken away: the answers stand.
    ASSERT_TRUE(QelConnectionPoint::Connect(nodePoint, -1, firstPoint, -1, 0));
    expectPlace(second, second);
    ASSERT_TRUE(QelConnectionPoint::Disconnect(nodePoint, firstPoint));
    expectPlace(second, second);
    ASSERT_TRUE(QelConnectionPoint::Connect(nodePoint, 0, firstPoint, -1, 0));
    expectPlace(first, first);
    ASSERT_TRUE(QelConnectionPoint::Disconnect(nodePoint, firstPoint));
    expectPlace(second, second);
    // A document that is no scene changes the one answer only.
    ASSERT_TRUE(QelConnectionPoint::Connect(nodePoint, 0, plainPoint, -1, 0));
    expectPlace(plain, second);

    // A destination whose class changes is judged anew; so is one whose class comes back.
    second->SetRuntimeClassId(QelNode::ClassId);
    expectPlace(plain, nullptr);
    second->SetRuntimeClassId(QelScene::ClassId);
    expectPlace(plain, second);

    // Leaving the scene by the connection API; a destroyed document leaves no answer behind.
    ASSERT_TRUE(second->GetRootProperty().DisconnectSourceObject(node));
    expectPlace(plain, nullptr);
    plain->Destroy();
    expectPlace(nullptr, nullptr);
    // Where nothing was found, a document added at the end is.
    QelDocument* late = NewDocument("Late");
    QelConnectionPoint* latePoint = QelGetConnectionPoint(late->GetRootProperty().GetHandle(), true);
    ASSERT_TRUE(QelConnectionPoint::Connect(nodePoint, -1, latePoint, -1, 0));
    expectPlace(late, nullptr);
    ASSERT_TRUE(QelConnectionPoint::Disconnect(nodePoint, latePoint));
    expectPlace(nullptr, nullptr);

    // Hung below a member of a scene with its own child: both join it and report it.
    QelNode* child = QelNode::Create(manager, "Child");
    ASSERT_TRUE(node->AddChild(child));
    EXPECT_EQ(child->GetScene(), nullptr);
    ASSERT_TRUE(first->GetRootNode()->AddChild(node));
    expectPlace(first, first);
    EXPECT_EQ(child->GetScene(), first);
    EXPECT_EQ(child->GetDocument(), first);
}

TEST_F(DocumentTest, ReferencesAreFoundAcrossDocuments)
{
    QelDocument* a = NewDocument("A");
    QelDocument* b = NewDocument("B");
    QelNode* original = QelNode::CreateInContainer(a, "Original");
    QelObject* reference = manager->CreateObject(QelNode::ClassId, "Reference", b, original);
    ASSERT_NE(reference, nullptr);
    ASSERT_EQ(reference->GetReferenceSource(), original);

    QelArray<QelDocument*> documents;
    EXPECT_EQ(a->GetReferencingDocuments(documents), 1);
    EXPECT_EQ(documents[0], b);
    EXPECT_EQ(b->GetReferencingDocuments(documents), 0);
    EXPECT_EQ(b->GetReferencedDocuments(documents), 1);
    EXPECT_EQ(documents[0], a);

    QelArray<QelObject*> objects;
    EXPECT_EQ(a->GetReferencingObjects(b, objects), 1);
    EXPECT_EQ(objects[0], reference);
    EXPECT_EQ(b->GetReferencedObjects(a, objects), 1);
    EXPECT_EQ(objects[0], original);
    EXPECT_EQ(a->GetReferencingObjects(nullptr, objects), 0);
    EXPECT_EQ(b->GetReferencedObjects(nullptr, objects), 0);

    // A document nested in B is searched too.
    QelDocument* nested = QelDocument::Create(b, "Nested");
    QelObject* deeper = manager->CreateObject(QelNode::ClassId, "Deeper", nested, original);
    ASSERT_NE(deeper, nullptr);
    EXPECT_EQ(a->GetReferencingDocuments(documents), 2);
    EXPECT_EQ(a->GetReferencingObjects(b, objects), 2);
}

TEST_F(DocumentTest, ClearingTheManagerKeepsSystemDocuments)
{
    QelDocument* kept = NewDocument("Kept");
    kept->SetObjectFlags(kQelObjectFlagSystem, true);
    QelDocument* gone = NewDocument("Gone");
    ASSERT_NE(QelNode::CreateInContainer(gone, "Member"), nullptr);
    manager->LockObjectLists();
    manager->ClearObjects();
    manager->UnlockObjectLists();
    // The application's system document stays with the manager's three libraries (the lock
    // left the list in address order).
    ASSERT_EQ(manager->GetDocumentCount(), 1 + kManagerLibraryCount);
    int found = 0;
    for (int i = 0; i < manager->GetDocumentCount(); ++i) {
        const QelDocument* document = manager->GetDocument(i);
        if (document == kept || document == manager->GetRootLibrary() || document == manager->GetSystemLibrary() ||
            document == manager->GetUserLibrary())
            ++found;
    }
    EXPECT_EQ(found, 1 + kManagerLibraryCount);
    EXPECT_EQ(QelManagerTestAccess::Objects(manager).GetCount(), 0);
}

TEST_F(DocumentTest, TheManagerDestroysDocumentsBeforeObjects)
{
    QelDocument* document = NewDocument("Doc");
    QelNode* node = QelNode::CreateInContainer(document, "Member");
    ASSERT_NE(node, nullptr);
    manager->Destroy();
    manager = nullptr; // a leak or a double destruction shows under the sanitizers
}

} // namespace
