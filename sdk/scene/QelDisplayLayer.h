// QelDisplayLayer: groups nodes for display. Its members are the nodes (source objects of its root
// property, in connection order); as an exclusive collection it takes a node only while that node
// is in no other display layer. Its four properties say whether the nodes are shown, frozen or
// drawn as boxes, and in which colour; the layer keeps no other state.
#pragma once

#include "sdk/object/QelCollection.h"

class QelDisplayLayer : public QelCollectionExclusive {
public:
    static QelClassId ClassId;

    static QelDisplayLayer* Create(QelManager* manager, const char* name);
    // Null for a null container or one without manager.
    static QelDisplayLayer* Create(QelObject* container, const char* name);
    static QelDisplayLayer* CreateInContainer(QelObject* container, const char* name)
    {
        return Create(container, name);
    }
    static QelObject* Allocate(QelManager* manager, const char* name, const QelObject* source);

    QelClassId GetClassId() const override { return ClassId; }
    void ConstructProperties(bool first) override;

    QelProperty Color;  // "Color", 0.8 0.8 0.8
    QelProperty Show;   // "Bool", true: false hides the layer's nodes
    QelProperty Freeze; // "Bool", false
    QelProperty LODBox; // "Bool", false

protected:
    QelDisplayLayer(QelManager* manager, const char* name) : QelCollectionExclusive(manager, name) {}
    ~QelDisplayLayer() override = default;
};
