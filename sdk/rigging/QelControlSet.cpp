#include "sdk/rigging/QelControlSet.h"

#include "sdk/object/QelCriteria.h"
#include "sdk/rigging/QelControlSetPlug.h"
#include "sdk/scene/QelNode.h"

#include <cstring>

namespace {

constexpr const char* kEffectorNames[kQelControlSetEffectorCount] = {
    "HipsEffector",
    "LeftAnkleEffector",
    "RightAnkleEffector",
    "LeftWristEffector",
    "RightWristEffector",
    "LeftKneeEffector",
    "RightKneeEffector",
    "LeftElbowEffector",
    "RightElbowEffector",
    "ChestOriginEffector",
    "ChestEndEffector",
    "LeftFootEffector",
    "RightFootEffector",
    "LeftShoulderEffector",
    "RightShoulderEffector",
    "HeadEffector",
    "LeftHipEffector",
    "RightHipEffector",
    "LeftHandEffector",
    "RightHandEffector",
    "LeftHandThumbEffector",
    "LeftHandIndexEffector",
    "LeftHandMiddleEffector",
    "LeftHandRingEffector",
    "LeftHandPinkyEffector",
    "LeftHandExtraFingerEffector",
    "RightHandThumbEffector",
    "RightHandIndexEffector",
    "RightHandMiddleEffector",
    "RightHandRingEffector",
    "RightHandPinkyEffector",
    "RightHandExtraFingerEffector",
    "LeftFootThumbEffector",
    "LeftFootIndexEffector",
    "LeftFootMiddleEffector",
    "LeftFootRingEffector",
    "LeftFootPinkyEffector",
    "LeftFootExtraFingerEffector",
    "RightFootThumbEffector",
    "RightFootIndexEffector",
    "RightFootMiddleEffector",
    "RightFootRingEffector",
    "RightFootPinkyEffector",
    "RightFootExtraFingerEffector",
};

// The effectors whose switches are not all off after a reset: id, then translation, rotation,
// candidate translation and candidate rotation active.
struct DefaultSwitches {
    int id;
    bool tActive, rActive, candidateTActive, candidateRActive;
};
constexpr DefaultSwitches kDefaultSwitches[] = {
    {0, true, true, false, false}, {1, true, true, true, true}, {2, true, true, true, true},
    {3, true, false, true, false}, {4, true, false, true, false},
};

bool InRange(int id, int count) { return unsigned(id) < unsigned(count); }

} // namespace

QelControlSet::QelControlSet() { SetDefaultEffectorSwitches(); }

QelControlSet::~QelControlSet() { Reset(); }

void QelControlSet::AddRecord(QelNode* node, int kind, int index, int subIndex)
{
    if (node) node->AddCharacterLink(mOwner, kind, index, subIndex);
}

void QelControlSet::RemoveRecord(QelNode* node, int kind, int index, int subIndex)
{
    if (node) node->RemoveCharacterLink(mOwner, kind, index, subIndex);
}

void QelControlSet::SetDefaultEffectorSwitches()
{
    for (const DefaultSwitches& d : kDefaultSwitches) {
        QelControlSetEffector& effector = mEffectors[d.id];
        effector.mTActive = d.tActive;
        effector.mRActive = d.rActive;
        effector.mCandidateTActive = d.candidateTActive;
        effector.mCandidateRActive = d.candidateRActive;
    }
}

bool QelControlSet::SetControlSetLink(int nodeId, const QelControlSetLink& link)
{
    if (!InRange(nodeId, kQelCharacterNodeIdCount)) return false;
    QelControlSetLink& slot = mLinks[nodeId];
    RemoveRecord(slot.mNode, kQelControlSetLinkRecord, nodeId, 0);
    if (link.IsEmpty()) {
        slot.Reset();
        return true;
    }
    slot = link;
    AddRecord(slot.mNode, kQelControlSetLinkRecord, nodeId, 0);
    return true;
}

bool QelControlSet::GetControlSetLink(int nodeId, QelControlSetLink* link) const
{
    if (!InRange(nodeId, kQelCharacterNodeIdCount) || mLinks[nodeId].IsEmpty()) return false;
    if (link) *link = mLinks[nodeId];
    return true;
}

bool QelControlSet::SetEffector(int effectorId, const QelControlSetEffector& effector)
{
    if (!InRange(effectorId, kQelControlSetEffectorCount)) return false;
    QelControlSetEffector& slot = mEffectors[effectorId];
    RemoveRecord(slot.mNode, kQelControlSetEffectorRecord, effectorId, 0);
    if (!effector.mNode) {
        slot.Reset();
        return true;
    }
    slot = effector;
    AddRecord(slot.mNode, kQelControlSetEffectorRecord, effectorId, 0);
    return true;
}

bool QelControlSet::GetEffector(int effectorId, QelControlSetEffector* effector) const
{
    if (!InRange(effectorId, kQelControlSetEffectorCount) || !mEffectors[effectorId].mNode) return false;
    if (effector) *effector = mEffectors[effectorId];
    return true;
}

QelControlSetEffector QelControlSet::GetEffectorSlot(int effectorId) const
{
    return InRange(effectorId, kQelControlSetEffectorCount) ? mEffectors[effectorId] : QelControlSetEffector();
}

bool QelControlSet::SetEffectorAux(int effectorId, QelNode* node, int pivot)
{
    if (!InRange(effectorId, kQelControlSetEffectorCount) || pivot < 1 || pivot > kQelControlSetPivotCount)
        return false;
    QelNode*& slot = mPivots[effectorId][pivot - 1];
    RemoveRecord(slot, kQelControlSetPivotRecord, effectorId, pivot - 1);
    slot = node;
    AddRecord(slot, kQelControlSetPivotRecord, effectorId, pivot - 1);
    return true;
}

bool QelControlSet::GetEffectorAux(int effectorId, QelNode** node, int pivot) const
{
    if (!InRange(effectorId, kQelControlSetEffectorCount) || pivot < 1 || pivot > kQelControlSetPivotCount)
        return false;
    QelNode* stored = mPivots[effectorId][pivot - 1];
    if (!stored) return false;
    if (node) *node = stored;
    return true;
}

const char* QelControlSet::GetEffectorName(int effectorId)
{
    return InRange(effectorId, kQelControlSetEffectorCount) ? kEffectorNames[effectorId] : nullptr;
}

int QelControlSet::GetEffectorIndex(const char* name)
{
    if (!name) return -1;
    for (int i = 0; i < kQelControlSetEffectorCount; ++i)
        if (std::strcmp(kEffectorNames[i], name) == 0) return i;
    return -1;
}

void QelControlSet::Reset()
{
    mType = kQelControlSetTypeNode;
    mLockXForm = false;
    mLockPick = false;
    for (int id = 0; id < kQelCharacterNodeIdCount; ++id) {
        QelControlSetLink& link = mLinks[id];
        if (!link.mNode) continue;
        RemoveRecord(link.mNode, kQelControlSetLinkRecord, id, 0);
        link.Reset();
    }
    for (int id = 0; id < kQelControlSetEffectorCount; ++id) {
        QelControlSetEffector& effector = mEffectors[id];
        RemoveRecord(effector.mNode, kQelControlSetEffectorRecord, id, 0);
        effector.Reset();
        for (int p = 0; p < kQelControlSetPivotCount; ++p) {
            QelNode*& pivot = mPivots[id][p];
            RemoveRecord(pivot, kQelControlSetPivotRecord, id, p);
            pivot = nullptr;
        }
    }
    SetDefaultEffectorSwitches();
}

void QelControlSet::ClearSlot(int kind, int index, int subIndex)
{
    switch (kind) {
    case kQelControlSetLinkRecord:
        if (InRange(index, kQelCharacterNodeIdCount)) mLinks[index].mNode = nullptr;
        break;
    case kQelControlSetEffectorRecord:
        if (InRange(index, kQelControlSetEffectorCount)) mEffectors[index].mNode = nullptr;
        break;
    case kQelControlSetPivotRecord:
        if (InRange(index, kQelControlSetEffectorCount) && InRange(subIndex, kQelControlSetPivotCount))
            mPivots[index][subIndex] = nullptr;
        break;
    default: break;
    }
}

void QelControlSet::FromPlug(QelControlSetPlug* plug)
{
    if (!plug) return;
    // Reset first: it puts the type back to 0, which would lose the plug's.
    Reset();
    mType = plug->ControlSetType.Get<int>();
    mUseAxis = plug->UseAxis.Get<bool>();
    const QelCriteria nodes = QelCriteria::ObjectType(QelNode::ClassId);
    const QelArray<QelProperty>& links = plug->GetLinkProperties();
    for (int i = 0; i < links.GetCount(); ++i) {
        const QelProperty& property = links[i];
        const int id = property.GetUserTag() - 1000;
        if (id < 0) continue;
        QelControlSetLink link;
        if (property.GetSourceObjectCount() > 0) link.mNode = static_cast<QelNode*>(property.GetSourceObject(nodes, 0));
        SetControlSetLink(id, link);
    }
    const QelArray<QelProperty>& effectors = plug->GetEffectorProperties();
    for (int i = 0; i < effectors.GetCount(); ++i) {
        const QelProperty& property = effectors[i];
        const int id = property.GetUserTag() - 1000;
        if (id < 0) continue;
        const int count = property.GetSourceObjectCount();
        for (int j = 0; j < count; ++j) {
            auto* node = static_cast<QelNode*>(property.GetSourceObject(nodes, j));
            if (j == 0) {
                QelControlSetEffector effector;
                effector.mNode = node;
                SetEffector(id, effector);
            } else {
                SetEffectorAux(id, node, j);
            }
        }
    }
}

void QelControlSet::ToPlug(QelControlSetPlug* plug) const
{
    if (!plug) return;
    plug->ControlSetType.Set(&mType, kQelValueEnum, true);
    plug->UseAxis.Set(&mUseAxis, kQelValueBool, true);
    QelArray<QelProperty>& links = plug->GetLinkProperties();
    for (int i = 0; i < links.GetCount(); ++i) {
        QelProperty& property = links[i];
        property.DisconnectAllSourceObjects();
        const int id = property.GetUserTag() - 1000;
        if (InRange(id, kQelCharacterNodeIdCount) && mLinks[id].mNode) property.ConnectSourceObject(mLinks[id].mNode);
    }
    QelArray<QelProperty>& effectors = plug->GetEffectorProperties();
    for (int i = 0; i < effectors.GetCount(); ++i) {
        QelProperty& property = effectors[i];
        property.DisconnectAllSourceObjects();
        const int id = property.GetUserTag() - 1000;
        if (!InRange(id, kQelControlSetEffectorCount)) continue;
        if (mEffectors[id].mNode) property.ConnectSourceObject(mEffectors[id].mNode);
        for (int p = 0; p < kQelControlSetPivotCount; ++p)
            if (mPivots[id][p]) property.ConnectSourceObject(mPivots[id][p]);
    }
}
