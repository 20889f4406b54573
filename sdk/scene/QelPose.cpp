#include "sdk/scene/QelPose.h"

#include "sdk/core/QelAffineMatrix.h"
#include "sdk/core/QelIdMap.h"
#include "sdk/core/QelMemory.h"
#include "sdk/geometry/QelGeometry.h"
#include "sdk/io/QelUserNotification.h"
#include "sdk/object/QelConnectEvent.h"
#include "sdk/object/QelDataType.h"
#include "sdk/object/QelManager.h"
#include "sdk/object/QelStatus.h"
#include "sdk/rigging/QelCluster.h"
#include "sdk/rigging/QelSkin.h"
#include "sdk/scene/QelNode.h"
#include "sdk/scene/QelScene.h"

#include <cstring>
#include <new>

QelClassId QelPose::ClassId;

namespace {

const QelMatrix kPoseIdentity;

constexpr const char* kPoseMessageInvalid = "Invalid bind pose object";
constexpr const char* kPoseMessageParents = "Not all the parents are stored in this BindPose";
constexpr const char* kPoseMessageLinks = "Not all the deformers are stored in this BindPose";
constexpr const char* kPoseMessageLinkParents = "Not all the deformers parents are stored in this BindPose";
constexpr const char* kPoseMessageMatrices = "The relative matrices do not match";

// The text after the first "::", the whole text without one.
const char* PoseNameTail(const char* name)
{
    if (!name) return "";
    const char* separator = std::strstr(name, "::");
    return separator ? separator + 2 : name;
}

bool PoseNamesMatch(const char* a, const char* b) { return std::strcmp(PoseNameTail(a), PoseNameTail(b)) == 0; }

enum PoseKindFilter { kPoseAnyKind, kPoseBindOnly, kPoseRestOnly };

bool PoseCollectInScene(const QelScene* scene, const QelNode* node, QelArray<QelPose*>& poses,
                        QelArray<int>& indices, PoseKindFilter filter)
{
    if (!scene || !node) return false;
    bool found = false;
    const int count = scene->GetPoseCount();
    for (int i = 0; i < count; ++i) {
        QelPose* pose = scene->GetPose(i);
        if (!pose) continue;
        if (filter == kPoseBindOnly && !pose->IsBindPose()) continue;
        if (filter == kPoseRestOnly && !pose->IsRestPose()) continue;
        const int index = pose->Find(node);
        if (index < 0) continue;
        poses.Add(pose);
        indices.Add(index);
        found = true;
    }
    return found;
}

bool PoseCollectInManager(const QelManager* manager, const QelNode* node, QelArray<QelPose*>& poses,
                          QelArray<int>& indices, PoseKindFilter filter)
{
    if (!manager || !node) return false;
    bool found = false;
    const int count = manager->GetDocumentCount();
    for (int i = 0; i < count; ++i) {
        QelDocument* document = manager->GetDocument(i);
        if (!document || !document->GetClassId().Is(QelScene::ClassId)) continue;
        if (PoseCollectInScene(static_cast<QelScene*>(document), node, poses, indices, filter)) found = true;
    }
    return found;
}

// The running state of one bind-pose validation.
struct PoseValidation {
    QelIdMap visited{20};  // node -> 1
    QelIdMap position{20}; // node -> entry index + 1 (a null value would read as absent)
    QelNode* root = nullptr;
    QelNode* sceneRoot = nullptr;
    QelStatus* status = nullptr;
    bool result = true;

    static uint64_t Key(const QelNode* node) { return uint64_t(reinterpret_cast<uintptr_t>(node)); }
    bool IsVisited(const QelNode* node) { return visited.Find(Key(node)) != nullptr; }
    void MarkVisited(const QelNode* node)
    {
        if (!IsVisited(node)) visited.Add(Key(node), reinterpret_cast<void*>(uintptr_t(1)));
    }
    bool HasEntry(const QelNode* node) { return position.Find(Key(node)) != nullptr; }
    // The node's entry index; -1 when the pose does not store it.
    int EntryOf(const QelNode* node) { return int(reinterpret_cast<uintptr_t>(position.Find(Key(node)))) - 1; }
    void Report(const char* message)
    {
        if (status) status->SetCodeAndMessage(1, message);
    }
};

QelAffineMatrix PoseAsAffine(const QelMatrix& matrix)
{
    QelAffineMatrix affine;
    std::memcpy(affine.data, matrix.data, sizeof affine.data);
    return affine;
}

// Appends the node unless the list holds it already.
void PoseListOnce(QelArray<QelNode*>& list, QelNode* node)
{
    if (list.Find(node) < 0) list.Add(node);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Creation and lifecycle

QelPose* QelPose::Create(QelManager* manager, const char* name)
{
    return manager ? static_cast<QelPose*>(manager->CreateObject(ClassId, name)) : nullptr;
}

QelPose* QelPose::Create(QelObject* container, const char* name)
{
    if (!container || !container->GetManager()) return nullptr;
    return static_cast<QelPose*>(container->GetManager()->CreateObject(ClassId, name, container));
}

QelObject* QelPose::Allocate(QelManager* manager, const char* name, const QelObject* source)
{
    void* block = QelMalloc(sizeof(QelPose));
    if (!block) return nullptr;
    return CompleteAllocation(new (block) QelPose(manager, name), source);
}

QelPose::~QelPose() { FreeEntries(); }

void QelPose::Construct(const QelObject* source)
{
    QelObject::Construct(source);
    mType = 'r';
    mRelink = false;
}

void QelPose::ConstructProperties(bool first)
{
    QelObject::ConstructProperties(first);
    bool found = false;
    Nodes = QelProperty::Create(this, QelGetStandardDataType(kQelDataTypeObject), "Nodes", "", true, &found);
    if (first || !found) {
        Nodes.ModifyFlag(kQelPropertyFlagNotSavable, true);
        Nodes.DisconnectAllSourceObjects();
    }
    Nodes.ModifyFlag(kQelPropertyFlagDeclared, true);
}

void QelPose::FreeEntries()
{
    for (int i = 0; i < mEntries.GetCount(); ++i) QelDelete(mEntries[i]);
    mEntries.Clear();
}

void QelPose::Destruct(bool recursive)
{
    FreeEntries();
    QelObject::Destruct(recursive);
}

QelString QelPose::GetTypeName() const { return QelString(mType == 'r' ? "RestPose" : "BindPose"); }

bool QelPose::ConnectNotify(const QelConnectEvent& event)
{
    // A node disconnected from "Nodes" by hand must not stay in its entry as a dangling pointer;
    // the entry stays, without node (a destroyed node's entries go through ForgetNode first). The
    // entries are matched to "Nodes" before it changes: a copy that has not relinked yet would
    // otherwise read its nodes from the shortened list, each node after the leaving one taking
    // the entry (and matrix) of the node before it.
    if (!mRebuildingNodes && event.source && event.destination && event.destination->GetHandle() == Nodes.GetHandle()) {
        if (event.kind == kQelDisconnectBegin) {
            RelinkIfNeeded();
        } else if (event.kind == kQelDisconnectEnd) {
            const QelObject* leaving = event.source->GetOwner();
            for (int i = 0; i < mEntries.GetCount(); ++i)
                if (mEntries[i]->mNode == leaving) mEntries[i]->mNode = nullptr;
        }
    }
    return QelObject::ConnectNotify(event);
}

QelObject& QelPose::Copy(const QelObject& other)
{
    if (!CanCopyFrom(&other)) return *this;
    QelObject::Copy(other);
    const auto& source = static_cast<const QelPose&>(other);
    source.RelinkIfNeeded();
    mType = source.mType == 'b' ? 'b' : 'r';
    for (int i = 0; i < source.mEntries.GetCount(); ++i) {
        const QelPoseEntry* entry = source.mEntries[i];
        const int index = Add(entry->mNode, entry->mMatrix, entry->mMatrixIsLocal, true);
        if (index >= 0) mEntries[index]->mNode = nullptr;
    }
    mRelink = true;
    return *this;
}

// ---------------------------------------------------------------------------------------------
// Entries

char QelPose::SetIsBindPose(bool isBindPose)
{
    mType = isBindPose ? 'b' : 'r';
    return mType;
}

void QelPose::RelinkNodes() const
{
    const int count = mEntries.GetCount();
    const int sources = Nodes.GetSourceObjectCount(QelNode::ClassId);
    for (int i = 0; i < count; ++i)
        mEntries[i]->mNode = i < sources ? static_cast<QelNode*>(Nodes.GetSourceObject(QelNode::ClassId, i)) : nullptr;
    mRelink = false;
}

QelPoseEntry* QelPose::EntryAt(int index) const
{
    RelinkIfNeeded();
    return index >= 0 && index < mEntries.GetCount() ? mEntries[index] : nullptr;
}

bool QelPose::CheckNodeInPose(const QelNode* node, const QelMatrix& matrix, int& index) const
{
    index = -1;
    RelinkIfNeeded();
    if (!node) return true;
    for (int i = 0; i < mEntries.GetCount(); ++i) {
        if (mEntries[i]->mNode != node) continue;
        index = i;
        return mEntries[i]->mMatrix == matrix;
    }
    return true;
}

bool QelPose::CheckNodeAgainstBindPoses(const QelNode* node, const QelMatrix& matrix, int& index) const
{
    QelManager* manager = GetManager();
    if (IsBindPose() && manager && node) {
        const int documents = manager->GetDocumentCount();
        for (int d = 0; d < documents; ++d) {
            QelDocument* document = manager->GetDocument(d);
            if (!document || !document->GetClassId().Is(QelScene::ClassId)) continue;
            const auto* scene = static_cast<const QelScene*>(document);
            const int poses = scene->GetPoseCount();
            for (int p = 0; p < poses; ++p) {
                const QelPose* other = scene->GetPose(p);
                if (!other || other == this || !other->IsBindPose() || other->GetCount() == 0) continue;
                const int found = other->Find(node);
                if (found >= 0 && other->mEntries[found]->mMatrix != matrix) return false;
            }
        }
    }
    return CheckNodeInPose(node, matrix, index);
}

int QelPose::Add(QelNode* node, const QelMatrix& matrix, bool localMatrix, bool multipleBindPoses)
{
    if (!node) return -1;
    int index = -1;
    if (!multipleBindPoses) {
        if (!CheckNodeAgainstBindPoses(node, matrix, index)) return -1;
    } else {
        CheckNodeInPose(node, matrix, index);
    }
    if (index >= 0) return index;

    auto* entry = QelNew<QelPoseEntry>();
    if (!entry) return -1;
    entry->mMatrix = matrix;
    entry->mMatrixIsLocal = localMatrix;
    entry->mNode = node;
    // The list first, so that a failure leaves no connection without entry behind.
    const int added = mEntries.Add(entry);
    if (added < 0) {
        QelDelete(entry);
        return -1;
    }
    if (!Nodes.ConnectSourceObject(node)) {
        mEntries.RemoveAt(added);
        QelDelete(entry);
        return -1;
    }
    mRelink = false;
    return added;
}

void QelPose::Remove(int index)
{
    RelinkIfNeeded();
    if (index < 0 || index >= mEntries.GetCount()) return;
    QelPoseEntry* entry = mEntries[index];
    mEntries.RemoveAt(index);
    QelDelete(entry);
    mRebuildingNodes = true;
    Nodes.DisconnectAllSourceObjects();
    for (int i = 0; i < mEntries.GetCount(); ++i)
        if (mEntries[i]->mNode) Nodes.ConnectSourceObject(mEntries[i]->mNode);
    mRebuildingNodes = false;
}

void QelPose::ForgetNode(const QelNode* node)
{
    if (!node) return;
    RelinkIfNeeded();
    for (int i = mEntries.GetCount() - 1; i >= 0; --i) {
        if (mEntries[i]->mNode != node) continue;
        QelDelete(mEntries[i]);
        mEntries.RemoveAt(i);
    }
}

QelNode* QelPose::GetNode(int index) const
{
    const QelPoseEntry* entry = EntryAt(index);
    return entry ? entry->mNode : nullptr;
}

const QelMatrix& QelPose::GetMatrix(int index) const
{
    const QelPoseEntry* entry = EntryAt(index);
    return entry ? entry->mMatrix : kPoseIdentity;
}

bool QelPose::IsLocalMatrix(int index) const
{
    const QelPoseEntry* entry = EntryAt(index);
    return entry && entry->mMatrixIsLocal;
}

QelPoseEntry* QelPose::GetEntry(int index) const { return EntryAt(index); }

QelObjectName QelPose::GetNodeName(int index) const
{
    QelObjectName name;
    const QelNode* node = GetNode(index);
    if (!node) return name;
    name.SetInitialName(node->GetInitialName());
    name.SetCurrentName(node->GetName());
    name.SetNameSpace(node->GetNameSpaceOnly().Buffer());
    return name;
}

int QelPose::Find(const QelNode* node) const
{
    RelinkIfNeeded();
    if (!node) return -1;
    for (int i = 0; i < mEntries.GetCount(); ++i)
        if (mEntries[i]->mNode == node) return i;
    return -1;
}

int QelPose::FindByName(const QelObjectName& name, int compareFlags) const
{
    RelinkIfNeeded();
    for (int i = 0; i < mEntries.GetCount(); ++i) {
        const QelNode* node = mEntries[i]->mNode;
        if (!node) continue;
        const bool initial = compareFlags & kQelPoseCompareInitialName;
        const bool current = compareFlags & kQelPoseCompareCurrentName;
        if (initial && PoseNamesMatch(node->GetInitialName(), name.GetInitialName())) return i;
        if (current && PoseNamesMatch(node->GetName(), name.GetCurrentName())) return i;
    }
    return -1;
}

// ---------------------------------------------------------------------------------------------
// Lookups across poses

bool QelPose::FindPosesWithNode(const QelScene* scene, const QelNode* node, QelArray<QelPose*>& poses,
                                QelArray<int>& indices)
{
    return PoseCollectInScene(scene, node, poses, indices, kPoseAnyKind);
}

bool QelPose::FindPosesWithNode(const QelManager* manager, const QelNode* node, QelArray<QelPose*>& poses,
                                QelArray<int>& indices)
{
    return PoseCollectInManager(manager, node, poses, indices, kPoseAnyKind);
}

bool QelPose::FindBindPosesWithNode(const QelScene* scene, const QelNode* node, QelArray<QelPose*>& poses,
                                    QelArray<int>& indices)
{
    return PoseCollectInScene(scene, node, poses, indices, kPoseBindOnly);
}

bool QelPose::FindBindPosesWithNode(const QelManager* manager, const QelNode* node, QelArray<QelPose*>& poses,
                                    QelArray<int>& indices)
{
    return PoseCollectInManager(manager, node, poses, indices, kPoseBindOnly);
}

bool QelPose::FindRestPosesWithNode(const QelScene* scene, const QelNode* node, QelArray<QelPose*>& poses,
                                    QelArray<int>& indices)
{
    return PoseCollectInScene(scene, node, poses, indices, kPoseRestOnly);
}

bool QelPose::FindRestPosesWithNode(const QelManager* manager, const QelNode* node, QelArray<QelPose*>& poses,
                                    QelArray<int>& indices)
{
    return PoseCollectInManager(manager, node, poses, indices, kPoseRestOnly);
}

// ---------------------------------------------------------------------------------------------
// Validation

QelNode* QelPose::FindSceneRoot() const
{
    const QelManager* manager = GetManager();
    const int documents = manager->GetDocumentCount();
    for (int d = 0; d < documents; ++d) {
        QelDocument* document = manager->GetDocument(d);
        if (!document || !document->GetClassId().Is(QelScene::ClassId)) continue;
        const auto* scene = static_cast<const QelScene*>(document);
        const int poses = scene->GetPoseCount();
        for (int p = 0; p < poses; ++p)
            if (scene->GetPose(p) == this) return scene->GetRootNode();
    }
    return nullptr;
}

bool QelPose::ValidateBindPose(QelNode* root, double tolerance, QelStatus* status)
{
    return ValidateBindPose(root, nullptr, nullptr, nullptr, nullptr, tolerance, status);
}

bool QelPose::ValidateBindPoseWithNotification(QelNode* root, QelUserNotification* notification, double tolerance,
                                               QelStatus* status)
{
    if (!notification) return ValidateBindPose(root, tolerance, nullptr);
    QelArray<QelNode*> lists[4];
    const bool valid = ValidateBindPose(root, &lists[0], &lists[1], &lists[2], &lists[3], tolerance, status);
    if (!valid && status) {
        if (status->GetCode() == kQelStatusFailure && std::strcmp(status->GetErrorString(), kPoseMessageInvalid) == 0)
            notification->AddDetail(kQelNotificationPoseNotBindPose, this);
        else if (status->GetCode() == kQelStatusInvalidParameter)
            notification->AddDetail(kQelNotificationPoseNullRoot);
    }
    // The lists in the order of their entries, 2 to 5.
    constexpr int kFirstListEntry = kQelNotificationPoseMissingParents;
    for (int list = 0; list < 4; ++list)
        for (int i = 0; i < lists[list].GetCount(); ++i)
            notification->AddDetail(kFirstListEntry + list, lists[list][i]);
    return valid;
}

bool QelPose::ValidateBindPose(QelNode* root, QelArray<QelNode*>* missingNodes, QelArray<QelNode*>* missingLinks,
                               QelArray<QelNode*>* missingLinkAncestors, QelArray<QelNode*>* mismatchedLinks,
                               double tolerance, QelStatus* status)
{
    if (status) status->Clear();
    if (!IsBindPose()) {
        if (status) status->SetCodeAndMessage(1, kPoseMessageInvalid);
        return false;
    }
    if (!root) {
        if (status) status->SetCode(3);
        return false;
    }
    RelinkIfNeeded();

    PoseValidation state;
    state.root = root;
    state.status = status;
    state.sceneRoot = GetManager() ? FindSceneRoot() : root->GetParent();

    for (int i = 0; i < mEntries.GetCount(); ++i)
        if (QelNode* node = mEntries[i]->mNode)
            state.position.Add(PoseValidation::Key(node), reinterpret_cast<void*>(uintptr_t(i) + 1));

    // Every stored node's ancestors up to the root must be stored.
    const bool rootIsPlain = !root->GetGeometry<QelGeometry>() && !root->GetTypedAttribute(kQelNodeGetSkeleton);
    for (int i = 0; i < mEntries.GetCount(); ++i) {
        QelNode* node = mEntries[i]->mNode;
        if (!node || state.IsVisited(node)) continue;
        state.MarkVisited(node);
        // The hierarchy holds no cycle, so this walk ends at the top.
        for (QelNode* a = node->GetParent(); a && a != root && a != state.sceneRoot; a = a->GetParent()) {
            if (state.IsVisited(a)) continue;
            state.MarkVisited(a);
            if (state.HasEntry(a)) continue;
            // A plain group straight below a plain root carries no skinning transform that the
            // pose must know; it is neither reported nor allowed to hide earlier problems.
            if (a->GetParent() == root && rootIsPlain) continue;
            state.Report(kPoseMessageParents);
            if (!missingNodes) return false;
            PoseListOnce(*missingNodes, a);
            state.result = false;
        }
    }

    // Every skin cluster link of a stored geometry must be stored, with its ancestors, and the
    // link's matrix relative to the geometry's must be the one the cluster was bound with.
    for (int j = 0; j < mEntries.GetCount(); ++j) {
        QelNode* node = mEntries[j]->mNode;
        const QelGeometry* geometry = node ? node->GetGeometry<QelGeometry>() : nullptr;
        if (!geometry) continue;
        const QelMatrix& stored = mEntries[j]->mMatrix;
        const int skins = geometry->GetDeformerCount(kQelDeformerSkin);
        for (int s = 0; s < skins; ++s) {
            const auto* skin = static_cast<const QelSkin*>(geometry->GetDeformer(s, kQelDeformerSkin));
            const int clusters = skin ? skin->GetClusterCount() : 0;
            for (int c = 0; c < clusters; ++c) {
                const QelCluster* cluster = skin->GetCluster(c);
                QelNode* link = cluster ? cluster->GetLink() : nullptr;
                if (!link) continue;
                const int linkEntry = state.EntryOf(link);
                if (linkEntry < 0) {
                    state.Report(kPoseMessageLinks);
                    if (!missingLinks) return false;
                    PoseListOnce(*missingLinks, link);
                    state.result = false;
                }
                state.MarkVisited(link);
                for (QelNode* a = link->GetParent(); a && a != root && a != state.sceneRoot; a = a->GetParent()) {
                    if (state.IsVisited(a)) continue;
                    state.MarkVisited(a);
                    if (state.HasEntry(a)) continue;
                    state.Report(kPoseMessageLinkParents);
                    if (!missingLinkAncestors) return false;
                    PoseListOnce(*missingLinkAncestors, a);
                    state.result = false;
                }
                if (linkEntry < 0) continue;
                const QelMatrix poseRelative =
                    QelMatrix(PoseAsAffine(mEntries[linkEntry]->mMatrix).Inverse()) * stored;
                const QelAffineMatrix clusterRelative =
                    cluster->GetTransformLinkMatrix().Inverse() * cluster->GetTransformMatrix();
                if (poseRelative.Compare(clusterRelative, tolerance) == 0) continue;
                state.Report(kPoseMessageMatrices);
                if (!mismatchedLinks) return false;
                mismatchedLinks->Add(link);
                state.result = false;
            }
        }
    }
    return state.result;
}
