#include "sdk/rigging/QelCharacter.h"

#include "sdk/core/QelMemory.h"
#include "sdk/core/QelString.h"
#include "sdk/object/QelConnectEvent.h"
#include "sdk/object/QelStringList.h"
#include "sdk/rigging/QelCloneManager.h"
#include "sdk/rigging/QelControlSetPlug.h"
#include "sdk/scene/QelNode.h"

#include <new>

QelClassId QelCharacter::ClassId;

namespace {

bool ValidNodeId(int nodeId) { return unsigned(nodeId) < unsigned(kQelCharacterNodeIdCount); }

// The node id a property's user tag names, or -1 for a tag outside 1000..1200.
int LinkIdOfTag(int tag) { return ValidNodeId(tag - 1000) ? tag - 1000 : -1; }

} // namespace

QelObject* QelCharacter::Allocate(QelManager* manager, const char* name, const QelObject* source)
{
    void* block = QelMalloc(sizeof(QelCharacter));
    if (!block) return nullptr;
    return CompleteAllocation(new (block) QelCharacter(manager, name), source);
}

void QelCharacter::Construct(const QelObject* source)
{
    QelConstraint::Construct(source);
    mVersion = kQelCharacterCurrentRollVersion;
    for (QelCharacterLink& link : mLinks) link.Reset();
    mControlSet.Reset();
    mControlSet.SetOwner(this);
    const QelDataType object = QelGetStandardDataType(kQelDataTypeObject);
    for (int id = 0; id < kQelCharacterNodeIdCount; ++id) {
        const char* nodeName = "";
        GetCharacterGroupNameByNodeId(id, nodeName);
        char name[256];
        QelSnprintf(name, sizeof name, "%sLink", nodeName);
        QelProperty property = QelProperty::Create(this, object, name, "");
        property.SetUserTag(1000 + id);
        mLinks[id].mPropertyLink = property;
    }
}

void QelCharacter::Reset()
{
    SetInitialName("");
    for (int id = 0; id < kQelCharacterNodeIdCount; ++id) {
        QelCharacterLink& link = mLinks[id];
        if (link.mNode) link.mNode->RemoveCharacterLink(this, kQelCharacterLinkRecord, id, 0);
        link.Reset();
    }
    mControlSet.Reset();
}

void QelCharacter::Destruct(bool recursive)
{
    Reset();
    QelConstraint::Destruct(recursive);
}

QelStringList QelCharacter::GetTypeFlags() const
{
    QelStringList flags;
    flags.Add("Character");
    return flags;
}

void QelCharacter::ClearNodeSlot(int kind, int index, int subIndex)
{
    if (kind == kQelCharacterLinkRecord) {
        if (ValidNodeId(index)) mLinks[index].mNode = nullptr;
        return;
    }
    mControlSet.ClearSlot(kind, index, subIndex);
}

// ---------------------------------------------------------------------------------------------
// Links

void QelCharacter::StoreLink(int nodeId, const QelCharacterLink& link)
{
    QelCharacterLink& stored = mLinks[nodeId];
    if (stored.mNode) stored.mNode->RemoveCharacterLink(this, kQelCharacterLinkRecord, nodeId, 0);
    stored = link;
    if (stored.mNode) stored.mNode->AddCharacterLink(this, kQelCharacterLinkRecord, nodeId, 0);
}

bool QelCharacter::SetCharacterLink(int nodeId, const QelCharacterLink& link, bool update)
{
    if (!ValidNodeId(nodeId)) return false;
    StoreLink(nodeId, link);
    QelProperty& property = mLinks[nodeId].mPropertyLink;
    if (update && property.IsValid()) {
        // The events of this reconnection pass through ConnectNotify and leave the link bound to
        // the new node.
        property.DisconnectAllSourceObjects();
        if (link.mNode) property.ConnectSourceObject(link.mNode);
    }
    return true;
}

bool QelCharacter::GetCharacterLink(int nodeId, QelCharacterLink* link) const
{
    if (!ValidNodeId(nodeId) || mLinks[nodeId].IsEmpty()) return false;
    if (link) *link = mLinks[nodeId];
    return true;
}

QelCharacterLink* QelCharacter::GetCharacterLink(int nodeId) { return ValidNodeId(nodeId) ? &mLinks[nodeId] : nullptr; }

// ---------------------------------------------------------------------------------------------
// Input

void QelCharacter::SetInput(int kind, QelObject* input)
{
    if (!input) return;
    if (kind == kQelCharacterInputCharacter && QelCast<QelCharacter>(input)) {
        SourceObject.SetReference(input);
        Character.SetReference(input);
    } else if (kind == kQelCharacterInputControlSet && QelCast<QelControlSetPlug>(input)) {
        SourceObject.SetReference(input);
        ControlSet.SetReference(input);
    }
}

int QelCharacter::GetInputType() const
{
    SourceObject.NotifyGetRequest();
    const QelObject* input = SourceObject.GetSourceObject(0);
    if (QelCast<QelCharacter>(input)) return kQelCharacterInputCharacter;
    if (QelCast<QelControlSetPlug>(input)) return kQelCharacterInputControlSet;
    return kQelCharacterInputNone;
}

QelObject* QelCharacter::GetInputObject() const { return SourceObject.GetSourceObject(0); }

// ---------------------------------------------------------------------------------------------
// Connections

bool QelCharacter::ConnectNotify(const QelConnectEvent& event)
{
    if (event.side == kQelConnectSideDestination && event.source && event.destination) {
        QelObject* source = event.source->GetOwner();
        const bool sourceIsRoot = source && event.source->GetHandle() == source->GetRootProperty().GetHandle();
        if (event.destination->GetHandle() == GetRootProperty().GetHandle()) {
            // Something becomes a source of the character itself: a plug or a character input.
            if (event.kind == kQelConnectRequest && event.source->IsConnectedDestinationObject(this)) return false;
            if (event.kind == kQelConnectEnd && sourceIsRoot) {
                if (auto* plug = QelCast<QelControlSetPlug>(source)) {
                    if (!mKeepControlSetOnPlug) mControlSet.FromPlug(plug);
                    mKeepControlSetOnPlug = false;
                    SourceObject.SetReference(plug);
                    ControlSet.SetReference(plug);
                } else if (QelCast<QelCharacter>(source)) {
                    SetInput(kQelCharacterInputCharacter, source);
                }
            }
        } else if (sourceIsRoot && QelCast<QelNode>(source) && event.destination->GetOwner() == this) {
            const int id = LinkIdOfTag(event.destination->GetUserTag());
            if (id >= 0) {
                QelCharacterLink link = mLinks[id];
                if (event.kind == kQelConnectEnd) link.mNode = static_cast<QelNode*>(source);
                if (event.kind == kQelDisconnectBegin) link.mNode = nullptr;
                StoreLink(id, link);
            }
        }
    }
    return QelConstraint::ConnectNotify(event);
}

// ---------------------------------------------------------------------------------------------
// Copy and clone

QelObject& QelCharacter::Copy(const QelObject& other)
{
    if (!CanCopyFrom(&other)) return *this;
    QelConstraint::Copy(other);
    const auto& character = static_cast<const QelCharacter&>(other);
    for (int id = 0; id < kQelCharacterNodeIdCount; ++id) {
        if (character.mLinks[id].IsEmpty()) continue;
        QelCharacterLink link = character.mLinks[id];
        link.mNode = nullptr;
        StoreLink(id, link);
        if (mLinks[id].mPropertyLink.IsValid()) mLinks[id].mPropertyLink.DisconnectAllSourceObjects();
    }
    const QelControlSet& theirs = character.mControlSet;
    mControlSet.SetType(theirs.GetType());
    mControlSet.SetUseAxis(theirs.GetUseAxis());
    mControlSet.SetLockXForm(theirs.GetLockXForm());
    mControlSet.SetLockPick(theirs.GetLockPick());
    for (int id = 0; id < kQelCharacterNodeIdCount; ++id) {
        QelControlSetLink link;
        if (!theirs.GetControlSetLink(id, &link)) continue;
        link.mNode = nullptr;
        mControlSet.SetControlSetLink(id, link);
    }
    for (int id = 0; id < kQelControlSetEffectorCount; ++id)
        if (theirs.GetEffector(id, nullptr)) mControlSet.SetEffector(id, QelControlSetEffector());
    return *this;
}

namespace {

// The node a clone's control set takes for a node of the pattern's.
QelNode* MapNode(QelNode* node, QelObject* container, QelCloneMap* map)
{
    if (!node) return nullptr;
    if (!map) return QelCast<QelNode>(QelCloneManager::Clone(node, container));
    QelCloneMap::Node* entry = map->Find(node);
    if (!entry) return nullptr;
    if (QelNode* clone = QelCast<QelNode>(entry->value.clone)) return clone;
    QelNode* clone = QelCast<QelNode>(node->Clone(entry->value.cloneType, container, map));
    // Cloning may have added entries: the tree is looked up again rather than trusting the node.
    if ((entry = map->Find(node))) entry->value.clone = clone;
    return clone;
}

} // namespace

QelObject* QelCharacter::Clone(int cloneType, QelObject* container, QelCloneMap* cloneMap) const
{
    if (cloneType != 0) return QelConstraint::Clone(cloneType, container, cloneMap);
    bool fresh = false;
    QelCharacter* clone = QelStartOwnClone(this, container, cloneMap, fresh);
    if (!fresh) return clone;
    clone->mKeepControlSetOnPlug = GetInputType() == kQelCharacterInputControlSet;

    QelControlSet& set = clone->mControlSet;
    for (int id = 0; id < kQelCharacterNodeIdCount; ++id) {
        QelControlSetLink link;
        if (!mControlSet.GetControlSetLink(id, &link)) continue;
        link.mNode = MapNode(link.mNode, container, cloneMap);
        set.SetControlSetLink(id, link);
    }
    for (int id = 0; id < kQelControlSetEffectorCount; ++id) {
        QelControlSetEffector effector;
        if (mControlSet.GetEffector(id, &effector)) {
            effector.mNode = MapNode(effector.mNode, container, cloneMap);
            set.SetEffector(id, effector);
        }
        for (int pivot = 1; pivot <= kQelControlSetPivotCount; ++pivot) {
            QelNode* node = nullptr;
            if (mControlSet.GetEffectorAux(id, &node, pivot))
                set.SetEffectorAux(id, MapNode(node, container, cloneMap), pivot);
        }
    }
    return clone;
}
