// Selection sets: a QelSelectionSet is a collection whose members are either whole objects or
// QelSelectionNode objects, each of which selects parts (vertices, edges, polygons) of one object.
// The selected object is the node's only source object; the sets holding the node are its
// destination objects. A node whose selected object is disconnected from the object's side leaves
// every selection set it belongs to.
#pragma once

#include "sdk/core/QelArray.h"
#include "sdk/object/QelCollection.h"

class QelSelectionSet : public QelCollection {
public:
    static QelClassId ClassId;

    static QelSelectionSet* Create(QelManager* manager, const char* name);
    static QelSelectionSet* CreateInContainer(QelObject* container, const char* name);
    static QelObject* Allocate(QelManager* manager, const char* name, const QelObject* source);

    QelClassId GetClassId() const override { return ClassId; }
    void ConstructProperties(bool first) override;

    // Appends, in member order, the selection nodes to the first array and every other member to
    // the second; neither array is emptied first.
    void GetSelectionNodesAndDirectObjects(QelArray<QelObject*>& nodes, QelArray<QelObject*>& objects) const;
    void GetMembersByKind(QelArray<QelObject*>& nodes, QelArray<QelObject*>& objects) const
    {
        GetSelectionNodesAndDirectObjects(nodes, objects);
    }
    // The index list of the selection node (the object itself when it is one, else its first
    // selection node) copied into the array, which takes the same count. Nothing happens when
    // there is no node, the array is the node's own, or it cannot be resized.
    void GetVertexIndexArray(QelObject* object, QelArray<int>& indices) const;
    void GetEdgeIndexArray(QelObject* object, QelArray<int>& indices) const;
    void GetPolygonIndexArray(QelObject* object, QelArray<int>& indices) const;

    // "SelectionSetAnnotation", data type "ZString".
    QelProperty SelectionSetAnnotation;

protected:
    QelSelectionSet(QelManager* manager, const char* name) : QelCollection(manager, name) {}
    ~QelSelectionSet() override = default;
};

class QelSelectionNode : public QelObject {
public:
    static QelClassId ClassId;

    // Positions of the three lists in the node's list of index arrays.
    enum IndexKind : int { kVertex = 0, kEdge = 1, kPolygon = 2, kIndexKindCount = 3 };

    static QelSelectionNode* Create(QelManager* manager, const char* name);
    static QelSelectionNode* CreateInContainer(QelObject* container, const char* name);
    static QelObject* Allocate(QelManager* manager, const char* name, const QelObject* source);

    QelClassId GetClassId() const override { return ClassId; }
    void Construct(const QelObject* source) override;
    // Copies the flag and the three index lists along with the base's names and properties.
    QelObject& Copy(const QelObject& other) override;
    // A disconnection made from the source side of the node's selected object, or of the node
    // itself, takes the node out of every selection set it belongs to.
    bool ConnectNotify(const QelConnectEvent& event) override;

    // Disconnects any earlier selected object, then connects this one as the node's source;
    // the connection's result.
    bool SetSelectionObject(QelObject* object);
    // The first source object; null when none.
    QelObject* GetSelectionObject() const;
    // The node selects an object.
    bool IsValid() const;
    // One of the three lists by kind; null for another kind or when the list could not be made.
    QelArray<int>* GetIndexArray(int kind) const;

    bool IsTheNodeInSet = false;
    QelArray<int> VertexIndexArray;
    QelArray<int> EdgeIndexArray;
    QelArray<int> PolygonIndexArray;

protected:
    QelSelectionNode(QelManager* manager, const char* name) : QelObject(manager, name) {}
    ~QelSelectionNode() override = default;

private:
    // Leaves the sets one by one; later notifications of this walk only let it go on.
    void LeaveSelectionSets();

    QelArray<QelArray<int>*> mIndexArrays; // vertex, edge, polygon; filled by Construct
    bool mLeavingSets = false;
};
