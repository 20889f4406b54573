#include "QelObjectTestSupport.h"

#include "sdk/core/QelLogMsg.h"
#include "sdk/core/QelMessage.h"
#include "sdk/core/QelMessageEmitter.h"
#include "sdk/core/QelNamePool.h"
#include "sdk/object/QelClassTable.h"
#include "sdk/object/QelDataType.h"
#include "sdk/object/QelManager.h"
#include "sdk/object/QelObject.h"

#include "sdk/animation/ZFCurve.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

QelString LabelOf(const char* messageClass)
{
    QelLogMsg message(messageClass);
    return message.GetLabel();
}

std::vector<QelObject*> ListedObjects(const QelManager* manager)
{
    const QelArray<QelObject*>& list = QelManagerTestAccess::Objects(manager);
    return std::vector<QelObject*>(list.GetArray(), list.GetArray() + list.GetCount());
}

bool InAddressOrder(const std::vector<QelObject*>& objects)
{
    return std::is_sorted(objects.begin(), objects.end(), [](QelObject* a, QelObject* b) {
        return reinterpret_cast<uintptr_t>(a) < reinterpret_cast<uintptr_t>(b);
    });
}

class RecordingListener : public QelMessageListener {
public:
    void Receive(QelMessage* message) override { ++received; }
    int received = 0;
};

} // namespace

TEST(QelManagerProcess, VersionAndFileFormat)
{
    EXPECT_STREQ(QelManager::GetVersion(true), "2015.1.1 Release (0)");
    EXPECT_STREQ(QelManager::GetVersion(false), "2015.1.1");
    int major = 0, minor = 0, revision = -1;
    QelManager::GetFileFormatVersion(major, minor, revision);
    EXPECT_EQ(major, 7);
    EXPECT_EQ(minor, 4);
    EXPECT_EQ(revision, 0);
}

TEST(QelManagerProcess, FirstManagerSetsUpSharedStateAndLastTearsItDown)
{
    ASSERT_EQ(QelManager::GetDefaultManager(), nullptr);
    EXPECT_EQ(QelManager::GetClassCount(), 0);
    EXPECT_FALSE(QelObject::ClassId.IsValid());
    EXPECT_EQ(QelDataTypeRegistry::GetCount(), 0);

    QelManager* first = QelManager::Create();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(QelManager::GetDefaultManager(), first);
    ASSERT_TRUE(QelObject::ClassId.IsValid());
    const int classCount = QelManager::GetClassCount();
    EXPECT_GT(classCount, 0);
    EXPECT_EQ(QelManager::FindClass("QelObject"), QelObject::ClassId);
    const int dataTypeCount = first->GetDataTypeCount();
    EXPECT_EQ(dataTypeCount, int(kQelStandardDataTypeCount));
    EXPECT_NE(QelNamePool::Intern("Size"), nullptr);
    EXPECT_STREQ(LabelOf("QelLogMsg:Debug").Buffer(), "DEBUG");
    EXPECT_STREQ(LabelOf("QelLogMsg:Journal").Buffer(), "JOURNAL");

    // A second manager shares classes and data types and can map file types too.
    QelManager* second = QelManager::Create();
    ASSERT_NE(second, nullptr);
    const QelClassId objectClass = QelObject::ClassId;
    EXPECT_EQ(QelManager::GetClassCount(), classCount);
    EXPECT_EQ(second->GetDataTypeCount(), dataTypeCount);
    EXPECT_EQ(second->FindClassByFileType("Object", nullptr), objectClass);
    EXPECT_EQ(QelManager::GetDefaultManager(), first);

    // Destroying the first leaves the shared state to the survivor.
    first->Destroy();
    EXPECT_EQ(QelManager::GetDefaultManager(), second);
    EXPECT_EQ(QelObject::ClassId, objectClass);
    EXPECT_EQ(QelManager::GetClassCount(), classCount);
    EXPECT_EQ(second->GetDataTypeCount(), dataTypeCount);
    QelObject* object = QelObject::Create(second, "survivor");
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->GetManager(), second);

    second->Destroy();
    EXPECT_EQ(QelManager::GetDefaultManager(), nullptr);
    EXPECT_EQ(QelManager::GetClassCount(), 0);
    EXPECT_FALSE(QelObject::ClassId.IsValid());
    EXPECT_EQ(QelDataTypeRegistry::GetCount(), 0);
    EXPECT_FALSE(QelGetStandardDataType(kQelDataTypeNumber).IsValid());
    EXPECT_EQ(QelNamePool::Intern("Size"), nullptr);
    EXPECT_STREQ(LabelOf("QelLogMsg:Debug").Buffer(), "LOG");

    // A new first manager builds everything again.
    QelManager* again = QelManager::Create();
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(QelObject::ClassId.IsValid());
    EXPECT_EQ(QelManager::GetClassCount(), classCount);
    EXPECT_EQ(again->GetDataTypeCount(), dataTypeCount);
    again->Destroy();
    EXPECT_EQ(QelManager::GetClassCount(), 0);
}

TEST(QelManagerProcess, DefaultManagerNeverNamesADestroyedManager)
{
    struct Case {
        const char* what;
        std::vector<int> destroyOrder; // indices into three managers
        std::vector<int> defaultAfter; // default manager index after each step, -1 for none
    };
    const Case cases[] = {
        {"newest first", {2, 1, 0}, {0, 0, -1}},
        {"oldest first", {0, 1, 2}, {1, 2, -1}},
        {"middle, oldest, newest", {1, 0, 2}, {0, 2, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(QelManager::GetDefaultManager(), nullptr);
        QelManager* managers[3] = {QelManager::Create(), QelManager::Create(), QelManager::Create()};
        for (QelManager* m : managers) ASSERT_NE(m, nullptr);
        EXPECT_EQ(QelManager::GetDefaultManager(), managers[0]);
        for (size_t step = 0; step < c.destroyOrder.size(); ++step) {
            managers[c.destroyOrder[step]]->Destroy();
            const int expected = c.defaultAfter[step];
            EXPECT_EQ(QelManager::GetDefaultManager(), expected < 0 ? nullptr : managers[expected]) << step;
        }
    }
}

TEST(QelManagerProcess, ClassTableRegistersItsRowsInOrder)
{
    QelManager* manager = QelManager::Create();
    ASSERT_NE(manager, nullptr);

    // The classes built so far, in the table's order; each row's variable holds its record, and
    // the log labels step stands among them.
    const char* const expected[] = {"QelObject", "QelThumbnail", "QelDocumentInfo", "QelGeometryWeightedMap", "QelPose",
                                    "QelControlSetPlug", "QelCharacterPose", "QelIOSettings", "QelCache", "QelGlobalSettings",
                                    "QelIOBase", "QelEnvironment", "QelObjectMetaData", "QelCollection", "QelCollectionExclusive",
                                    "QelDocument", "QelScene", "QelLibrary",
                                    "QelContainer", "QelContainerTemplate", "QelSceneReference", "QelSelectionSet",
                                    "QelSelectionNode", "QelDisplayLayer",
                                    "QelAnimStack", "QelAnimLayer", "QelAnimCurveNode", "QelAnimCurveBase", "QelAnimCurve",
                                    "QelAnimCurveZFCurve", "QelAnimEvaluator", "QelAnimEvalClassic",
                                    "QelImporter", "QelExporter", "QelNode", "QelGenericNode", "QelDeformer", "QelSubDeformer", "QelConstraint", "QelVideo", "QelSurfaceMaterial", "QelNodeAttribute", "QelSkin",
                                    "QelBlendShape", "QelVertexCacheDeformer",
                                    "QelCluster", "QelBlendShapeChannel",
                                    "QelConstraintAim", "QelConstraintParent", "QelConstraintPosition",
                                    "QelConstraintRotation", "QelConstraintScale", "QelCharacter",
                                    "QelConstraintSingleChainIK", "QelConstraintCustom", "QelCachedEffect", "QelLODGroup", "QelNull", "QelMarker", "QelCamera", "QelCameraStereo", "QelCameraSwitcher",
                                    "QelLight", "QelSkeleton", "QelOpticalReference",
                                    "QelLayerContainer", "QelGeometryBase", "QelShape",
                                    "QelGeometry", "QelMesh", "QelPatch", "QelNurbs", "QelNurbsSurface", "QelNurbsCurve", "QelLine", "QelTrimNurbsSurface", "QelBoundary", "QelProceduralGeometry", "QelSubDiv", "QelImplementation", "QelBindingTableBase",
                                    "QelBindingTable", "QelBindingOperator", "QelTexture", "QelFileTexture", "QelLayeredTexture",
                                    "QelProceduralTexture", "QelSurfaceLambert", "QelSurfacePhong", "QelCameraManipulator",
                                    "QelProcessor", "QelProcessorXRefCopy", "QelProcessorXRefCopyUserLibrary",
                                    "QelProcessorShaderDependency"};
    int count = 0;
    const QelClassTableRow* rows = QelGetClassTable(count);
    std::vector<const char*> registered;
    bool stepSeen = false;
    for (int i = 0; i < count; ++i) {
        const QelClassTableRow& row = rows[i];
        if (!row.classId) {
            stepSeen = true;
            continue;
        }
        registered.push_back(row.name);
        const QelClassId id = *row.classId;
        EXPECT_TRUE(id.IsValid()) << row.name;
        EXPECT_STREQ(id.GetName(), row.name);
        EXPECT_EQ(QelManager::FindClass(row.name), id);
        EXPECT_EQ(id.GetParent(), row.parent ? *row.parent : QelClassId()) << row.name;
        if (row.fileTypeName) {
            EXPECT_STREQ(id.GetFileTypeName(false), row.fileTypeName);
            // A key an earlier row claimed stays with that row.
            QelClassId owner = id;
            for (int j = 0; j < i && owner == id; ++j) {
                const QelClassTableRow& earlier = rows[j];
                if (earlier.classId && earlier.fileTypeName &&
                    QelString(earlier.fileTypeName).Compare(row.fileTypeName) == 0 &&
                    QelString(earlier.fileSubTypeName).Compare(row.fileSubTypeName) == 0)
                    owner = *earlier.classId;
            }
            EXPECT_EQ(manager->FindClassByFileType(row.fileTypeName, row.fileSubTypeName), owner) << row.name;
        }
    }
    EXPECT_TRUE(stepSeen);
    // A mismatch must not return early: the manager below has to go for the following tests.
    EXPECT_EQ(registered.size(), std::size(expected));
    for (size_t i = 0; i < registered.size() && i < std::size(expected); ++i) {
        EXPECT_STREQ(registered[i], expected[i]);
    }
    EXPECT_EQ(QelManager::GetClassCount(), int(std::size(expected)));

    manager->Destroy();
}

TEST_F(ObjectModelTest, ClassLookupsByNameAndFileType)
{
    EXPECT_EQ(QelManager::FindClass("QelObject"), QelObject::ClassId);
    EXPECT_FALSE(QelManager::FindClass("qelobject").IsValid());
    EXPECT_FALSE(QelManager::FindClass("QelObjec").IsValid());
    EXPECT_FALSE(QelManager::FindClass(nullptr).IsValid());

    // A null sub-type and an empty one are the same key.
    EXPECT_EQ(manager->FindClassByFileType("Object", nullptr), QelObject::ClassId);
    EXPECT_EQ(manager->FindClassByFileType("Object", ""), QelObject::ClassId);
    EXPECT_FALSE(manager->FindClassByFileType("Object", "Sub").IsValid());
    EXPECT_FALSE(manager->FindClassByFileType("object", nullptr).IsValid());
    EXPECT_EQ(manager->FindClassByFileType("TestObject", nullptr), QelTestObject::ClassId);

    // Name order, byte-wise: upper case before lower case.
    const QelClassId lower = manager->RegisterRuntimeClass("QelaLower", QelObject::ClassId, nullptr, nullptr, nullptr);
    const QelClassId upper = manager->RegisterRuntimeClass("QelZUpper", QelObject::ClassId, nullptr, nullptr, nullptr);
    std::vector<std::string> names;
    for (QelClassId id = QelManager::GetNextClass(QelClassId()); id.IsValid(); id = QelManager::GetNextClass(id))
        names.emplace_back(id.GetName());
    EXPECT_EQ(int(names.size()), QelManager::GetClassCount());
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
    EXPECT_LT(std::find(names.begin(), names.end(), "QelZUpper"), std::find(names.begin(), names.end(), "QelaLower"));
    EXPECT_EQ(names.back(), "QelaLower");
    EXPECT_FALSE(QelManager::GetNextClass(lower).IsValid());
    ASSERT_TRUE(upper.IsValid());
    // A record that is not the one registered under its name has no place in the order.
    const QelClassId shadow = manager->RegisterRuntimeClass("QelZUpper", QelClassId(), nullptr, nullptr, nullptr);
    EXPECT_FALSE(QelManager::GetNextClass(shadow).IsValid());
}

TEST_F(ObjectModelTest, RuntimeClasses)
{
    const int before = QelManager::GetClassCount();

    // Without a file type, the file-type set is left alone.
    const QelClassId plain = manager->RegisterRuntimeClass("Plain", QelObject::ClassId, nullptr, nullptr, nullptr);
    ASSERT_TRUE(plain.IsValid());
    EXPECT_EQ(QelManager::GetClassCount(), before + 1);
    EXPECT_FALSE(manager->FindClassByFileType("", nullptr).IsValid());
    EXPECT_EQ(manager->CreateObject(plain, "abstract"), nullptr) << "no allocate function";
    EXPECT_EQ(QelManager::SetClassAllocator(plain, &QelObject::Allocate), plain);
    QelObject* made = manager->CreateObject(plain, "now concrete");
    ASSERT_NE(made, nullptr);
    made->Destroy();

    // A reader's class for an unknown (type, sub-type).
    const QelClassId custom =
        manager->RegisterRuntimeClass("Thing_Widget", QelObject::ClassId, &QelObject::Allocate, "Thing", "Widget");
    EXPECT_EQ(QelManager::FindClass("Thing_Widget"), custom);
    EXPECT_EQ(manager->FindClassByFileType("Thing", "Widget"), custom);
    QelObject* object = manager->CreateObject(custom, "w");
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->GetClassId(), QelObject::ClassId);
    EXPECT_EQ(object->GetRuntimeClassId(), custom);
    EXPECT_TRUE(object->IsRuntime(custom));
    EXPECT_TRUE(object->IsRuntime(QelObject::ClassId));
    EXPECT_TRUE(object->IsRuntimePlug());
    EXPECT_STREQ(object->GetTypeName().Buffer(), "Widget");

    // A taken name: the registered class stays, the new record is still handed out.
    const QelClassId shadow = manager->RegisterRuntimeClass("QelObject", QelClassId(), &QelObject::Allocate,
                                                            "Shadow", nullptr);
    ASSERT_TRUE(shadow.IsValid());
    EXPECT_NE(shadow, QelObject::ClassId);
    EXPECT_EQ(QelManager::FindClass("QelObject"), QelObject::ClassId);
    EXPECT_EQ(manager->FindClassByFileType("Shadow", nullptr), shadow);
    EXPECT_FALSE(QelManager::RegisterClassName(QelClassId()));

    // Unregistering destroys the class's objects (an object made as the class included) and
    // leaves the class that shares its name alone.
    const int live = QelTestObject::sLive;
    QelTestObject* test = NewTestObject("kept");
    ASSERT_NE(test, nullptr);
    manager->UnregisterRuntimeClass(custom);
    EXPECT_FALSE(QelManager::FindClass("Thing_Widget").IsValid());
    EXPECT_FALSE(manager->FindClassByFileType("Thing", "Widget").IsValid());
    EXPECT_EQ(ListedObjects(manager), std::vector<QelObject*>{test});
    EXPECT_EQ(QelTestObject::sLive, live + 1);

    manager->UnregisterRuntimeClass(shadow);
    EXPECT_EQ(QelManager::FindClass("QelObject"), QelObject::ClassId);
    EXPECT_EQ(manager->FindClassByFileType("Object", nullptr), QelObject::ClassId);
    EXPECT_EQ(ListedObjects(manager), std::vector<QelObject*>{test}) << "objects of other classes stay";
}

TEST(QelManagerProcess, RuntimeClassesBelongToTheManagerThatRegisteredThem)
{
    QelManager* first = QelManager::Create();
    QelManager* second = QelManager::Create();
    ASSERT_TRUE(first && second);
    const QelClassId id = second->RegisterRuntimeClass("Late", QelObject::ClassId, &QelObject::Allocate, "Late", "");
    EXPECT_EQ(second->FindClassByFileType("Late", nullptr), id);
    EXPECT_FALSE(first->FindClassByFileType("Late", nullptr).IsValid());
    EXPECT_EQ(QelManager::FindClass("Late"), id) << "names are process-wide";
    // A record whose name was taken is still released at the last teardown (LeakSanitizer).
    second->RegisterRuntimeClass("Late", QelObject::ClassId, nullptr, nullptr, nullptr);
    first->Destroy();
    second->Destroy();
}

TEST_F(ObjectModelTest, CreateObjectRegistersAndRecordsTheRuntimeClass)
{
    EXPECT_EQ(manager->CreateObject(QelClassId(), "none"), nullptr);
    EXPECT_TRUE(ListedObjects(manager).empty());

    QelTestObject* source = NewTestObject("source");
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->GetManager(), manager);
    EXPECT_EQ(source->GetRuntimeClassId(), QelTestObject::ClassId);
    EXPECT_FALSE(source->IsRuntimePlug());

    const QelClassId plug =
        manager->RegisterRuntimeClass("QelTestObject_Plug", QelTestObject::ClassId, &QelTestObject::Allocate,
                                      nullptr, nullptr);
    QelObject* plugged = manager->CreateObject(plug, "plugged");
    ASSERT_NE(plugged, nullptr);
    EXPECT_EQ(plugged->GetRuntimeClassId(), plug);

    // A reference source hands its runtime class on.
    QelObject* referencing = manager->CreateObject(QelTestObject::ClassId, "ref", nullptr, plugged);
    ASSERT_NE(referencing, nullptr);
    EXPECT_EQ(referencing->GetRuntimeClassId(), plug);
    EXPECT_EQ(referencing->GetReferenceSource(), plugged);

    EXPECT_EQ(ListedObjects(manager), (std::vector<QelObject*>{source, plugged, referencing}));
    plugged->Destroy();
    EXPECT_EQ(ListedObjects(manager), (std::vector<QelObject*>{source, referencing}));
}

TEST_F(ObjectModelTest, LockedRemovalsApplyAtUnlockInAddressOrder)
{
    std::vector<QelObject*> objects;
    for (int i = 0; i < 1200; ++i) objects.push_back(NewTestObject("o"));
    for (QelObject* o : objects) ASSERT_NE(o, nullptr);

    // A lock without removals still reorders the list by address at the unlock.
    manager->LockObjectLists();
    manager->UnlockObjectLists();
    std::vector<QelObject*> sorted = objects;
    std::sort(sorted.begin(), sorted.end(), [](QelObject* a, QelObject* b) {
        return reinterpret_cast<uintptr_t>(a) < reinterpret_cast<uintptr_t>(b);
    });
    EXPECT_EQ(ListedObjects(manager), sorted);

    // Nested locks: removals stay queued (the list still holds them) until the first unlock.
    manager->LockObjectLists();
    manager->LockObjectLists();
    std::vector<QelObject*> survivors;
    for (size_t i = 0; i < objects.size(); ++i) {
        if (i % 6 != 5) // 1000 removals
            objects[i]->Destroy();
        else
            survivors.push_back(objects[i]);
    }
    EXPECT_EQ(ListedObjects(manager).size(), objects.size());
    manager->UnlockObjectLists();
    std::vector<QelObject*> listed = ListedObjects(manager);
    EXPECT_EQ(int(objects.size() - listed.size()), 1000);
    EXPECT_TRUE(InAddressOrder(listed));
    std::sort(survivors.begin(), survivors.end());
    std::vector<QelObject*> listedSorted = listed;
    std::sort(listedSorted.begin(), listedSorted.end());
    EXPECT_EQ(listedSorted, survivors);

    // Removal of something not listed removes nothing.
    manager->LockObjectLists();
    manager->UnregisterObject(reinterpret_cast<QelObject*>(&listed));
    manager->UnlockObjectLists();
    manager->UnlockObjectLists(); // the count is back at zero: nothing happens
    EXPECT_EQ(ListedObjects(manager), listed);
}

TEST_F(ObjectModelTest, DestroyingTheManagerDestroysWhatIsStillListedEvenWhileLocked)
{
    for (int i = 0; i < 10; ++i) ASSERT_NE(NewTestObject("left"), nullptr);
    QelObject* gone = NewTestObject("gone");
    manager->LockObjectLists();
    gone->Destroy();
    EXPECT_EQ(QelTestObject::sLive, 10);
    manager->Destroy();
    manager = nullptr;
    EXPECT_EQ(QelTestObject::sLive, 0);
}

TEST_F(ObjectModelTest, ClearObjectsKeepsSystemObjectsInReverseOrder)
{
    QelObject* a = NewTestObject("a");
    QelObject* b = NewTestObject("b");
    QelObject* c = NewTestObject("c");
    QelObject* d = NewTestObject("d");
    QelObject* e = NewTestObject("e");
    ASSERT_TRUE(a && b && c && d && e);
    EXPECT_EQ(manager->AddReference(d), 0);
    EXPECT_TRUE(d->GetObjectFlags(kQelObjectFlagSystem));
    b->SetObjectFlags(kQelObjectFlagSystem, true);

    manager->ClearObjects();
    EXPECT_EQ(ListedObjects(manager), (std::vector<QelObject*>{d, b}));
    EXPECT_EQ(QelTestObject::sLive, 2);
    EXPECT_EQ(manager->GetReferenceCount(), 1);
    EXPECT_EQ(manager->GetReference(0), d);

    // A destroyed object leaves the reference list with the object list.
    d->Destroy();
    EXPECT_EQ(manager->GetReferenceCount(), 0);
    EXPECT_EQ(manager->AddReference(nullptr), -1);
    EXPECT_EQ(manager->AddReference(b), 0);
    EXPECT_TRUE(manager->RemoveReference(b));
    EXPECT_FALSE(manager->RemoveReference(b));
    EXPECT_TRUE(manager->ReleaseReference(b));
}

TEST_F(ObjectModelTest, OwnershipRuleForPlainObjects)
{
    QelObject* owner = NewTestObject("owner");
    QelObject* source = NewTestObject("source");
    ASSERT_TRUE(owner && source);
    EXPECT_FALSE(QelManager::DestroysWithOwner(nullptr, source, true));
    EXPECT_FALSE(QelManager::DestroysWithOwner(owner, nullptr, true));
    EXPECT_TRUE(QelManager::DestroysWithOwner(owner, source, true));
    EXPECT_FALSE(QelManager::DestroysWithOwner(owner, source, false));
}

TEST_F(ObjectModelTest, DataTypesThroughTheManager)
{
    const int count = manager->GetDataTypeCount();
    const QelDataType made = manager->CreateDataType("Test Distance Pair", kQelValueVector2);
    ASSERT_TRUE(made.IsValid());
    EXPECT_EQ(manager->GetDataTypeCount(), count + 1);
    EXPECT_EQ(manager->GetDataType(count), made);
    EXPECT_EQ(QelGetDataTypeFromName(manager, "test distance pair"), made);

    // A known name gives a new type that is not registered; the caller owns it.
    QelDataType twin = manager->CreateDataType("Test Distance Pair", kQelValueVector2);
    ASSERT_TRUE(twin.IsValid());
    EXPECT_NE(twin, made);
    EXPECT_EQ(manager->GetDataTypeCount(), count + 1);
    twin.Destroy();
}

TEST_F(ObjectModelTest, MessageEmitterKeepsItsListenersWhenReplaced)
{
    QelMessageEmitter& emitter = manager->GetMessageEmitter();
    EXPECT_EQ(&manager->GetMessageEmitter(), &emitter);
    EXPECT_EQ(emitter.GetListenerCount(), 0);
    RecordingListener one, two;
    emitter.AddListener(&one);
    emitter.AddListener(&two);

    QelMessageEmitter* replacement = QelNew<QelMessageEmitter>();
    ASSERT_NE(replacement, nullptr);
    EXPECT_TRUE(manager->SetMessageEmitter(replacement));
    EXPECT_EQ(&manager->GetMessageEmitter(), replacement);
    ASSERT_EQ(replacement->GetListenerCount(), 2);
    EXPECT_EQ(replacement->GetListener(0), &one);
    EXPECT_EQ(replacement->GetListener(1), &two);
    EXPECT_TRUE(manager->SetMessageEmitter(replacement)) << "the same emitter again changes nothing";
    EXPECT_EQ(replacement->GetListenerCount(), 2);

    EXPECT_TRUE(manager->SetMessageEmitter(nullptr));
    QelMessageEmitter& fresh = manager->GetMessageEmitter();
    ASSERT_EQ(fresh.GetListenerCount(), 2);
    fresh.Emit(QelMessage::Create("QelLogMsg:Info"));
    EXPECT_EQ(one.received, 1);
    EXPECT_EQ(two.received, 1);
}

TEST_F(ObjectModelTest, LocalizationWithoutCatalogs)
{
    EXPECT_FALSE(manager->SetLocale("fr"));
    EXPECT_STREQ(manager->Localize("x"), "x");
    EXPECT_STREQ(manager->Localize("x", "y"), "y");
}

TEST(QelManagerStatic, PrefixName)
{
    struct Case {
        const char* prefix;
        const char* name;
        const char* expected;
    };
    const Case cases[] = {
        {"Model::", "Model::Cube", "Model::Cube"},
        {"Model::", "Cube", "Model::Cube"},
        {nullptr, "Model::Cube", "Cube"},
        {"", "Model::Cube", "Cube"},
        {"P::", "A::B::C", "P::B::C"},
        {"P::", "A::", ""},
        {"P::", "", ""},
        {"P::", nullptr, ""},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(QelManager::PrefixName(c.prefix, c.name).Buffer(), c.expected)
            << (c.prefix ? c.prefix : "(null)") << " + " << (c.name ? c.name : "(null)");
}

TEST_F(ObjectModelTest, NoPluginsLoaded)
{
    EXPECT_EQ(manager->GetPluginCount(), 0);
    EXPECT_EQ(manager->FindPlugin("any", "1"), nullptr);
    EXPECT_TRUE(manager->UnloadPlugins());
}

TEST(QelManagerProcess, FirstManagerCreatesTheCurvePoolsAndTheLastReleasesThem)
{
    ASSERT_EQ(ZFCurve::GetDefaultKeyAttr(), nullptr);
    QelManager* a = QelManager::Create();
    QelManager* b = QelManager::Create();
    EXPECT_NE(ZFCurve::GetDefaultKeyAttr(), nullptr);
    a->Destroy();
    EXPECT_NE(ZFCurve::GetDefaultKeyAttr(), nullptr);
    b->Destroy();
    EXPECT_EQ(ZFCurve::GetDefaultKeyAttr(), nullptr);
}

namespace {

// Lookups by name answer from the set as it is now: names asked for again and again, more of them
// than are kept at hand, and a name whose class went and came back as another record.
TEST_F(ObjectModelTest, ClassNamesFindTheRecordRegisteredNow)
{
    const char* const kBuiltIn[] = {"QelObject", "QelNode", "QelScene", "QelSurfacePhong", "QelSurfaceLambert",
                                    "QelSurfaceMaterial", "QelMesh", "QelCamera"};
    std::vector<QelClassId> expected;
    for (const char* name : kBuiltIn) {
        QelClassId found;
        for (QelClassId id = QelManager::GetNextClass(QelClassId()); id.IsValid(); id = QelManager::GetNextClass(id))
            if (std::strcmp(id.GetName(), name) == 0) found = id;
        ASSERT_TRUE(found.IsValid()) << name;
        expected.push_back(found);
    }
    for (int round = 0; round < 3; ++round)
        for (size_t i = 0; i < expected.size(); ++i) {
            const size_t k = round == 1 ? expected.size() - 1 - i : i;
            EXPECT_EQ(QelManager::FindClass(kBuiltIn[k]), expected[k]) << kBuiltIn[k];
            EXPECT_EQ(QelManager::FindClass(kBuiltIn[0]), expected[0]);
        }
    EXPECT_FALSE(QelManager::FindClass("QelNodeX").IsValid());
    EXPECT_FALSE(QelManager::FindClass("").IsValid());

    for (int turn = 0; turn < 3; ++turn) {
        const QelClassId made = manager->RegisterRuntimeClass("Comes_Back", QelObject::ClassId, &QelObject::Allocate,
                                                              nullptr, nullptr);
        ASSERT_TRUE(made.IsValid());
        EXPECT_EQ(QelManager::FindClass("Comes_Back"), made);
        EXPECT_EQ(QelManager::FindClass("Comes_Back"), made);
        manager->UnregisterRuntimeClass(made);
        EXPECT_FALSE(QelManager::FindClass("Comes_Back").IsValid());
        EXPECT_EQ(QelManager::FindClass("QelNode"), expected[1]);
    }

    // Another thread that looked names up before sees each change made since.
    auto onThread = [](const char* name) {
        QelClassId found;
        std::thread([&found, name] { found = QelManager::FindClass(name); }).join();
        return found;
    };
    const QelClassId node = onThread("QelNode");
    EXPECT_EQ(node, expected[1]);
    EXPECT_FALSE(onThread("Comes_Back").IsValid());
    const QelClassId made =
        manager->RegisterRuntimeClass("Comes_Back", QelObject::ClassId, &QelObject::Allocate, nullptr, nullptr);
    EXPECT_EQ(onThread("Comes_Back"), made);
    manager->UnregisterRuntimeClass(made);
    EXPECT_FALSE(onThread("Comes_Back").IsValid());
}

} // namespace
