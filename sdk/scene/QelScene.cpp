#include "sdk/scene/QelScene.h"

#include "sdk/animation/QelAnimEvalClassic.h"
#include "sdk/animation/QelAnimEvaluator.h"
#include "sdk/animation/QelAnimStack.h"
#include "sdk/core/QelIdMap.h"
#include "sdk/core/QelMemory.h"
#include "sdk/core/QelRedBlackTree.h"
#include "sdk/core/QelVector4.h"
#include "sdk/geometry/QelGeometry.h"
#include "sdk/object/QelConnectEvent.h"
#include "sdk/object/QelDocumentInfo.h"
#include "sdk/object/QelManager.h"
#include "sdk/object/QelThumbnail.h"
#include "sdk/rigging/QelCharacterPose.h"
#include "sdk/scene/QelGlobalCameraSettings.h"
#include "sdk/scene/QelGlobalLightSettings.h"
#include "sdk/scene/QelGlobalSettings.h"
#include "sdk/scene/QelNode.h"
#include "sdk/scene/QelSortObjectsForDestruction.h"

#include <new>

QelClassId QelScene::ClassId;

namespace {

constexpr const char* kSceneRootNodeName = "RootNode";
constexpr const char* kSceneGlobalSettingsName = "GlobalSettings";
constexpr const char* kSceneEvaluatorName = "QelSdkSceneEvaluator";

// One take's time warps, shared by every scene that lists it.
struct SceneTimeWarpSet {
    QelIdMap warps{20};
    int references = 1;
};

template <typename T> T* SceneMember(const QelScene* scene, int index)
{
    return index < 0 ? nullptr : static_cast<T*>(scene->GetRootProperty().GetSourceObject(T::ClassId, index));
}

// Adds the owners of every connection of the property (sources and destinations) to the list.
void SceneCollectConnected(const QelProperty& property, QelArray<QelObject*>& objects,
                           QelRedBlackTree<QelObject*>& seen)
{
    const int sources = property.GetSrcCount();
    for (int i = 0; i < sources; ++i) {
        QelObject* owner = property.GetSrc(i).GetOwner();
        if (owner && seen.Insert(owner).inserted) objects.Add(owner);
    }
    const int destinations = property.GetDstCount();
    for (int i = 0; i < destinations; ++i) {
        QelObject* owner = property.GetDst(i).GetOwner();
        if (owner && seen.Insert(owner).inserted) objects.Add(owner);
    }
}

} // namespace

QelScene::QelScene(QelManager* manager, const char* name) : QelDocument(manager, name), mTimeWarpSets(20) {}

QelScene::~QelScene() = default;

QelScene* QelScene::Create(QelManager* manager, const char* name)
{
    return manager ? static_cast<QelScene*>(manager->CreateObject(ClassId, name)) : nullptr;
}

QelScene* QelScene::Create(QelObject* container, const char* name)
{
    if (!container || !container->GetManager()) return nullptr;
    return static_cast<QelScene*>(container->GetManager()->CreateObject(ClassId, name, container));
}

QelObject* QelScene::Allocate(QelManager* manager, const char* name, const QelObject* source)
{
    void* block = QelMalloc(sizeof(QelScene));
    if (!block) return nullptr;
    auto* scene = new (block) QelScene(manager, name);
    QelObject* object = CompleteAllocation(scene, source);
    // A scene hands its settings out by reference: without them there is no scene.
    if (object && (!scene->mLightSettings || !scene->mCameraSettings)) {
        object->Destroy(false);
        return nullptr;
    }
    return object;
}

void QelScene::Construct(const QelObject* source)
{
    QelDocument::Construct(source);
    if (!GetRootProperty().IsValid()) return;
    mRootNode = QelNode::CreateInContainer(this, kSceneRootNodeName);
    mLightSettings = QelNew<QelGlobalLightSettings>();
    if (mLightSettings) mLightSettings->RestoreDefaultSettings();
    mCameraSettings = QelNew<QelGlobalCameraSettings>(this);
    QelGlobalSettings::CreateInContainer(this, kSceneGlobalSettingsName);
    mEvaluator = QelAnimEvalClassic::CreateInContainer(this, kSceneEvaluatorName);
    mCurrentStack = nullptr;

    if (!source || !source->GetClassId().Is(ClassId)) return;
    const auto* reference = static_cast<const QelScene*>(source);
    if (mLightSettings && reference->mLightSettings) *mLightSettings = *reference->mLightSettings;
    if (mCameraSettings && reference->mCameraSettings) *mCameraSettings = *reference->mCameraSettings;
    QelGlobalSettings* settings = GetGlobalSettings();
    const QelGlobalSettings* referenceSettings = reference->GetGlobalSettings();
    if (settings && referenceSettings) settings->Copy(*referenceSettings);
}

void QelScene::ReleaseOwnedRecords()
{
    // The scene of a character pose lets its pose know it goes.
    if (auto* pose = static_cast<QelCharacterPose*>(GetUserDataPtr(kQelPoseSceneOwnerKey))) {
        pose->ForgetPoseScene(this);
        SetUserDataPtr(kQelPoseSceneOwnerKey, nullptr);
    }
    QelDelete(mLightSettings);
    mLightSettings = nullptr;
    // Destroys the producer camera nodes and the switcher's node.
    QelDelete(mCameraSettings);
    mCameraSettings = nullptr;
    ReleaseTakeTimeWarpSets();
    DestroyTakeInfos();
    // A thumbnail that only the information object holds goes with the scene.
    QelDocumentInfo* info = GetDocumentInfo();
    QelThumbnail* thumbnail = info ? info->GetSceneThumbnail() : nullptr;
    if (thumbnail) {
        const QelProperty& root = thumbnail->GetRootProperty();
        if (root.GetSrcCount() + root.GetDstCount() <= 1) thumbnail->Destroy(false);
    }
}

void QelScene::Destruct(bool recursive)
{
    mEvaluator = nullptr;
    mCurrentStack = nullptr;
    ReleaseOwnedRecords();
    if (recursive) DestroySources(false);
    mRootNode = nullptr;
    QelDocument::Destruct(recursive);
}

bool QelScene::Clear()
{
    mCurrentStack = nullptr;
    QelProperty& root = GetRootProperty();
    // The root node and the evaluator survive the clearing: cut from everything that could take
    // them along (the scene, and any member that holds them as a source).
    if (mRootNode) mRootNode->GetRootProperty().DisconnectAllDestinationObjects();
    if (mEvaluator) mEvaluator->GetRootProperty().DisconnectAllDestinationObjects();
    if (mCameraSettings) {
        // A switcher the settings adopted is a member: it must not outlive the clearing there.
        mCameraSettings->SetCameraSwitcher(nullptr);
        mCameraSettings->RestoreDefaultSettings();
    }
    DestroySources(true);
    if (mLightSettings) mLightSettings->RestoreDefaultSettings();
    ActiveAnimStackName.Set(QelString());
    DestroyTakeInfos();
    QelDocument::Clear();

    if (mRootNode) root.ConnectSourceObject(mRootNode);
    if (mEvaluator) {
        mEvaluator->Reset();
        root.ConnectSourceObject(mEvaluator);
    } else {
        mEvaluator = QelAnimEvalClassic::CreateInContainer(this, kSceneEvaluatorName);
    }
    QelGlobalSettings::CreateInContainer(this, kSceneGlobalSettingsName);
    if (QelAnimEvaluator* fallback = QelAnimEvaluator::GetDefaultEvaluator(GetManager(), false)) fallback->Reset();
    return true;
}

QelObject& QelScene::Copy(const QelObject& other)
{
    if (!CanCopyFrom(&other)) return *this;
    QelDocument::Copy(other);
    const auto& scene = static_cast<const QelScene&>(other);
    if (mLightSettings && scene.mLightSettings) *mLightSettings = *scene.mLightSettings;
    if (mCameraSettings && scene.mCameraSettings) *mCameraSettings = *scene.mCameraSettings;
    QelGlobalSettings* settings = GetGlobalSettings();
    const QelGlobalSettings* otherSettings = scene.GetGlobalSettings();
    if (settings && otherSettings) settings->Copy(*otherSettings);

    ReleaseTakeTimeWarpSets();
    // The other scene's table is only read; its lookups sort it first, which changes no entry.
    auto& sets = const_cast<QelNameMap&>(scene.mTimeWarpSets);
    for (int i = 0; i < sets.GetCount(); ++i) {
        const char* name = nullptr;
        auto* set = static_cast<SceneTimeWarpSet*>(sets.GetAt(i, &name));
        if (!set) continue;
        ++set->references;
        if (!mTimeWarpSets.Add(name, set)) --set->references;
    }
    return *this;
}

bool QelScene::ConnectNotify(const QelConnectEvent& event)
{
    // The producer cameras and their nodes belong to the camera settings: as members, clearing
    // the scene would destroy them under the settings' feet.
    if (event.kind == kQelConnectRequest && event.source && event.destination && mCameraSettings &&
        event.destination->GetHandle() == GetRootProperty().GetHandle() &&
        mCameraSettings->IsProducerObject(event.source->GetOwner()))
        return false;
    // A member stack that leaves drops out of the cache rather than stay there dangling.
    if (event.kind == kQelDisconnectEnd && event.source && event.destination &&
        event.destination->GetHandle() == GetRootProperty().GetHandle() && mCurrentStack &&
        event.source->GetOwner() == mCurrentStack)
        mCurrentStack = nullptr;
    // Nothing asks this scene's evaluator for a member that left: what it cached for it goes, or a
    // later object given its addresses would be served it.
    if (event.kind == kQelDisconnectEnd && event.source && event.destination && mEvaluator &&
        event.destination->GetHandle() == GetRootProperty().GetHandle())
        if (QelObject* member = event.source->GetOwner()) mEvaluator->ForgetObject(*member);
    return QelDocument::ConnectNotify(event);
}

// ---------------------------------------------------------------------------------------------
// Scene parts

QelGlobalSettings* QelScene::GetGlobalSettings() const { return SceneMember<QelGlobalSettings>(this, 0); }

QelAnimStack* QelScene::GetCurrentAnimationStack()
{
    if (mCurrentStack) return mCurrentStack;
    const QelProperty& root = GetRootProperty();
    const int count = root.GetSourceObjectCount(QelAnimStack::ClassId);
    if (count > 1) {
        const QelString active = ActiveAnimStackName.Get<QelString>();
        mCurrentStack = static_cast<QelAnimStack*>(root.FindSourceObject(QelAnimStack::ClassId, active.Buffer(), 0));
    }
    if (!mCurrentStack) mCurrentStack = SceneMember<QelAnimStack>(this, 0);
    return mCurrentStack;
}

void QelScene::SetCurrentAnimationStack(QelAnimStack* stack)
{
    if (stack == mCurrentStack) return;
    mCurrentStack = stack;
    if (mEvaluator) mEvaluator->Reset();
}

// ---------------------------------------------------------------------------------------------
// Typed members

int QelScene::GetNodeCount() const { return GetRootProperty().GetSourceObjectCount(QelNode::ClassId); }

QelNode* QelScene::GetNode(int index) const { return SceneMember<QelNode>(this, index); }

bool QelScene::AddNode(QelNode* node) { return GetRootProperty().ConnectSourceObject(node); }

bool QelScene::RemoveNode(QelNode* node) { return GetRootProperty().DisconnectSourceObject(node); }

int QelScene::GetGeometryCount() const { return GetRootProperty().GetSourceObjectCount(QelGeometry::ClassId); }

QelGeometry* QelScene::GetGeometry(int index) const { return SceneMember<QelGeometry>(this, index); }

bool QelScene::AddGeometry(QelGeometry* geometry) { return GetRootProperty().ConnectSourceObject(geometry); }

bool QelScene::RemoveGeometry(QelGeometry* geometry) { return GetRootProperty().DisconnectSourceObject(geometry); }

QelNode* QelScene::FindNodeByName(const QelString& name) const { return FindNodeByName(name.Buffer(), 0); }

QelNode* QelScene::FindNodeByName(const char* name, int startIndex) const
{
    if (!name || startIndex < 0) return nullptr;
    return static_cast<QelNode*>(GetRootProperty().FindSourceObject(QelNode::ClassId, name, startIndex));
}

// ---------------------------------------------------------------------------------------------
// Bounding box

bool QelScene::ComputeBoundingBox(QelVector4& lower, QelVector4& upper, QelVector4& center, bool selectedOnly,
                                  const QelTime& time)
{
    QelArray<QelNode*> nodes;
    const int count = GetNodeCount();
    for (int i = 0; i < count; ++i) {
        QelNode* node = GetNode(i);
        if (!node || (selectedOnly && !node->GetObjectFlags(kQelObjectFlag8))) continue;
        if (!node->Show.Get<bool>()) continue;
        nodes.Add(node);
    }
    if (nodes.GetCount() == 0) return false;

    const double largest = 1.7976931348623157e308;
    double low[3] = {largest, largest, largest};
    double high[3] = {-largest, -largest, -largest};
    bool any = false;
    for (int i = 0; i < nodes.GetCount(); ++i) {
        QelVector4 a;
        QelVector4 b;
        QelVector4 middle;
        if (!nodes[i]->EvaluateBoundingBox(a, b, middle, time)) continue;
        any = true;
        const double first[3] = {a.x, a.y, a.z};
        const double second[3] = {b.x, b.y, b.z};
        // Corners may come back swapped: each axis takes the smaller and the larger of the two.
        for (int k = 0; k < 3; ++k) {
            const double smaller = first[k] < second[k] ? first[k] : second[k];
            const double larger = first[k] < second[k] ? second[k] : first[k];
            if (smaller < low[k]) low[k] = smaller;
            if (larger > high[k]) high[k] = larger;
        }
    }
    lower = QelVector4(low[0], low[1], low[2], 0.0);
    upper = QelVector4(high[0], high[1], high[2], 0.0);
    center = any ? (lower + upper) / 2.0 : QelVector4(0.0, 0.0, 0.0, 0.0);
    return any;
}

// ---------------------------------------------------------------------------------------------
// Time-warp sets

QelIdMap* QelScene::AddTakeTimeWarpSet(const char* takeName)
{
    if (!takeName) return nullptr;
    auto* set = QelNew<SceneTimeWarpSet>();
    if (!set) return nullptr;
    if (!mTimeWarpSets.Add(takeName, set)) {
        QelDelete(set);
        return nullptr;
    }
    return &set->warps;
}

QelIdMap* QelScene::GetTakeTimeWarpSet(const char* takeName)
{
    if (!takeName) return nullptr;
    auto* set = static_cast<SceneTimeWarpSet*>(mTimeWarpSets.Find(takeName));
    return set ? &set->warps : nullptr;
}

void QelScene::ReleaseTakeTimeWarpSets()
{
    for (int i = 0; i < mTimeWarpSets.GetCount(); ++i) {
        auto* set = static_cast<SceneTimeWarpSet*>(mTimeWarpSets.GetAt(i));
        if (set && --set->references == 0) QelDelete(set);
    }
    mTimeWarpSets.Clear();
}

// ---------------------------------------------------------------------------------------------
// Whole-scene operations

void QelScene::CollectObjects(QelArray<QelObject*>& objects) const
{
    objects.Clear();
    QelRedBlackTree<QelObject*> seen;
    QelObject* self = const_cast<QelScene*>(this);
    seen.Insert(self);
    objects.Add(self);
    const QelProperty& root = GetRootProperty();
    const int count = root.GetSourceObjectCount();
    QelArray<QelObject*> members;
    for (int i = 0; i < count; ++i) {
        QelObject* member = root.GetSourceObject(i);
        if (!member) continue;
        members.Add(member);
        if (seen.Insert(member).inserted) objects.Add(member);
    }
    for (int i = 0; i < members.GetCount(); ++i) {
        const QelObject* member = members[i];
        SceneCollectConnected(member->GetRootProperty(), objects, seen);
        for (QelProperty property = member->GetFirstProperty(); property.IsValid();
             property = member->GetNextProperty(property))
            SceneCollectConnected(property, objects, seen);
    }
}

void QelScene::DestroyAll()
{
    QelManager* manager = GetManager();
    if (manager) {
        manager->LockObjectLists();
        manager->UnregisterObject(this);
    }
    mEvaluator = nullptr;
    mCurrentStack = nullptr;
    mRootNode = nullptr;
    ReleaseOwnedRecords();

    // Every object after all those it is a source of; the ties to objects that stay are cut
    // here, with their owners told.
    QelArray<QelObject*> order;
    QelSortObjectsForDestruction(this, order);

    SetBulkTeardown(true);
    for (int i = 0; i < order.GetCount(); ++i) order[i]->ClearConnectionsSilently();
    QelArray<QelDocument*> documents;
    QelArray<QelScene*> poseScenes; // each character pose's own scene, which nothing connects
    for (int i = 1; i < order.GetCount(); ++i) {
        QelObject* object = order[i];
        if (object->GetClassId().Is(QelDocument::ClassId)) {
            documents.Add(static_cast<QelDocument*>(object));
            continue;
        }
        if (const auto* pose = QelCast<QelCharacterPose>(object))
            if (pose->GetPoseScene()) poseScenes.Add(pose->GetPoseScene());
        object->Destroy(false);
    }
    for (int i = 0; i < documents.GetCount(); ++i) {
        QelDocument* document = documents[i];
        SetBulkTeardown(false);
        if (document->GetClassId().Is(ClassId))
            static_cast<QelScene*>(document)->DestroyAll();
        else
            document->Destroy(false);
        SetBulkTeardown(true);
    }
    SetBulkTeardown(false);
    for (int i = 0; i < poseScenes.GetCount(); ++i) poseScenes[i]->Destroy(false);

    QelDocument::Destruct(true);
    if (manager) manager->UnlockObjectLists();
    this->~QelScene();
    QelFree(this);
}
