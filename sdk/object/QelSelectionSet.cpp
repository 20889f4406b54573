#include "sdk/object/QelSelectionSet.h"

#include "sdk/core/QelMemory.h"
#include "sdk/object/QelConnectEvent.h"
#include "sdk/object/QelDataType.h"
#include "sdk/object/QelManager.h"

#include <cstring>
#include <new>
#include <utility>

QelClassId QelSelectionSet::ClassId;
QelClassId QelSelectionNode::ClassId;

namespace {

// The selection node standing for the object: the object itself when it is one, else the first
// selection node that selects it.
const QelSelectionNode* SelectionSetNodeFor(QelObject* object)
{
    if (!object) return nullptr;
    if (object->GetClassId().Is(QelSelectionNode::ClassId)) return static_cast<const QelSelectionNode*>(object);
    return object->GetDestinationObject<QelSelectionNode>(0);
}

void SelectionSetCopyIndices(QelObject* object, int kind, QelArray<int>& indices)
{
    const QelSelectionNode* node = SelectionSetNodeFor(object);
    const QelArray<int>* source = node ? node->GetIndexArray(kind) : nullptr;
    if (!source || source == &indices) return;
    const int count = source->GetCount();
    if (!indices.Resize(count)) return;
    if (count > 0)
        std::memcpy(indices.GetArray(), source->GetArray(), size_t(count) * sizeof(int));
}

} // namespace

// ---------------------------------------------------------------------------------------------
// QelSelectionSet

QelSelectionSet* QelSelectionSet::Create(QelManager* manager, const char* name)
{
    return manager ? static_cast<QelSelectionSet*>(manager->CreateObject(ClassId, name)) : nullptr;
}

QelSelectionSet* QelSelectionSet::CreateInContainer(QelObject* container, const char* name)
{
    if (!container || !container->GetManager()) return nullptr;
    return static_cast<QelSelectionSet*>(container->GetManager()->CreateObject(ClassId, name, container));
}

QelObject* QelSelectionSet::Allocate(QelManager* manager, const char* name, const QelObject* source)
{
    void* block = QelMalloc(sizeof(QelSelectionSet));
    if (!block) return nullptr;
    return CompleteAllocation(new (block) QelSelectionSet(manager, name), source);
}

void QelSelectionSet::ConstructProperties(bool first)
{
    QelCollection::ConstructProperties(first);
    bool found = false;
    SelectionSetAnnotation = QelProperty::Create(this, QelGetStandardDataType(kQelDataTypeZString),
                                                 "SelectionSetAnnotation", "", true, &found);
    if (first || !found) {
        const QelString empty;
        SelectionSetAnnotation.Set(&empty, kQelValueString, false);
    }
    SelectionSetAnnotation.ModifyFlag(kQelPropertyFlagDeclared, true);
}

void QelSelectionSet::GetSelectionNodesAndDirectObjects(QelArray<QelObject*>& nodes,
                                                        QelArray<QelObject*>& objects) const
{
    const QelProperty& root = GetRootProperty();
    const int count = root.GetSourceObjectCount();
    for (int i = 0; i < count; ++i) {
        QelObject* member = root.GetSourceObject(i);
        if (!member) continue;
        const char* className = member->GetClassId().GetName();
        const bool isNode = className && std::strcmp(className, "QelSelectionNode") == 0;
        (isNode ? nodes : objects).Add(member);
    }
}

void QelSelectionSet::GetVertexIndexArray(QelObject* object, QelArray<int>& indices) const
{
    SelectionSetCopyIndices(object, QelSelectionNode::kVertex, indices);
}

void QelSelectionSet::GetEdgeIndexArray(QelObject* object, QelArray<int>& indices) const
{
    SelectionSetCopyIndices(object, QelSelectionNode::kEdge, indices);
}

void QelSelectionSet::GetPolygonIndexArray(QelObject* object, QelArray<int>& indices) const
{
    SelectionSetCopyIndices(object, QelSelectionNode::kPolygon, indices);
}

// ---------------------------------------------------------------------------------------------
// QelSelectionNode

QelSelectionNode* QelSelectionNode::Create(QelManager* manager, const char* name)
{
    return manager ? static_cast<QelSelectionNode*>(manager->CreateObject(ClassId, name)) : nullptr;
}

QelSelectionNode* QelSelectionNode::CreateInContainer(QelObject* container, const char* name)
{
    if (!container || !container->GetManager()) return nullptr;
    return static_cast<QelSelectionNode*>(container->GetManager()->CreateObject(ClassId, name, container));
}

QelObject* QelSelectionNode::Allocate(QelManager* manager, const char* name, const QelObject* source)
{
    void* block = QelMalloc(sizeof(QelSelectionNode));
    if (!block) return nullptr;
    return CompleteAllocation(new (block) QelSelectionNode(manager, name), source);
}

void QelSelectionNode::Construct(const QelObject* source)
{
    QelObject::Construct(source);
    IsTheNodeInSet = false;
    // Exactly three entries; without room for them the list stays empty and the node answers no
    // index lists rather than stale ones.
    if (!mIndexArrays.Resize(kIndexKindCount)) return;
    mIndexArrays[kVertex] = &VertexIndexArray;
    mIndexArrays[kEdge] = &EdgeIndexArray;
    mIndexArrays[kPolygon] = &PolygonIndexArray;
}

QelObject& QelSelectionNode::Copy(const QelObject& other)
{
    if (!CanCopyFrom(&other)) return *this;
    const QelSelectionNode& node = static_cast<const QelSelectionNode&>(other);
    IsTheNodeInSet = node.IsTheNodeInSet;
    // The lists are copied whole or not at all, so a failed copy never leaves them half done.
    QelArray<int> vertices(node.VertexIndexArray), edges(node.EdgeIndexArray), polygons(node.PolygonIndexArray);
    if (vertices.GetCount() == node.VertexIndexArray.GetCount() && edges.GetCount() == node.EdgeIndexArray.GetCount() &&
        polygons.GetCount() == node.PolygonIndexArray.GetCount()) {
        VertexIndexArray = std::move(vertices);
        EdgeIndexArray = std::move(edges);
        PolygonIndexArray = std::move(polygons);
    }
    return QelObject::Copy(other);
}

bool QelSelectionNode::ConnectNotify(const QelConnectEvent& event)
{
    if (event.side == kQelConnectSideSource && event.kind == kQelDisconnectEnd && event.source &&
        event.source->IsValid()) {
        const QelObject* owner = event.source->GetOwner();
        if (owner && *event.source == owner->GetRootProperty()) LeaveSelectionSets();
    }
    return QelObject::ConnectNotify(event);
}

void QelSelectionNode::LeaveSelectionSets()
{
    // Each removal notifies this node again; the nested notification only lets the walk below go
    // on, so the depth stays one whatever the number of sets (a file can name thousands).
    if (mLeavingSets) return;
    mLeavingSets = true;
    QelProperty& root = GetRootProperty();
    while (QelSelectionSet* set = GetDestinationObject<QelSelectionSet>(0))
        if (!root.DisconnectDestinationObject(set)) break; // a set that refuses keeps the node
    mLeavingSets = false;
}

bool QelSelectionNode::SetSelectionObject(QelObject* object)
{
    QelProperty& root = GetRootProperty();
    if (root.GetSourceObjectCount() > 0) root.DisconnectAllSourceObjects();
    return object && root.ConnectSourceObject(object, 0);
}

QelObject* QelSelectionNode::GetSelectionObject() const { return GetRootProperty().GetSourceObject(0); }

bool QelSelectionNode::IsValid() const { return GetRootProperty().GetSourceObjectCount() > 0; }

QelArray<int>* QelSelectionNode::GetIndexArray(int kind) const
{
    return kind >= 0 && kind < mIndexArrays.GetCount() ? mIndexArrays[kind] : nullptr;
}
