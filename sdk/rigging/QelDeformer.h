// QelDeformer and QelSubDeformer: the abstract bases of what deforms a geometry. A deformer is
// connected as a source of the geometry it deforms and owns its sub-deformers (sources of the
// deformer). Each answers its kind so that a geometry can filter its deformers; both keep only the
// multi-layer flag (false after Construct) and create no properties.
#pragma once

#include "sdk/object/QelObject.h"

class QelStringList;

// Leaves the object with at most one destination of the class: true at once when the target is
// already it; otherwise the current one is disconnected and the target, when not null,
// connected. The connection result (true for null).
bool QelDeformerSetSingleDestination(QelObject* object, QelObject* target, const QelClassId& classId);

// Deformer kinds answered by QelDeformer::GetDeformerType.
enum QelDeformerType : int {
    kQelDeformerUnknown = 0, // the base class; also "every kind" in geometry lookups
    kQelDeformerSkin = 1,
    kQelDeformerBlendShape = 2,
    kQelDeformerVertexCache = 3,
};

// Sub-deformer kinds answered by QelSubDeformer::GetSubDeformerType.
enum QelSubDeformerType : int {
    kQelSubDeformerUnknown = 0,
    kQelSubDeformerCluster = 1,
    kQelSubDeformerBlendShapeChannel = 2,
};

class QelDeformer : public QelObject {
public:
    static QelClassId ClassId;

    static QelDeformer* Create(QelManager* manager, const char* name);
    // Null for a null container or one without manager.
    static QelDeformer* CreateInContainer(QelObject* container, const char* name);
    static QelObject* Allocate(QelManager* manager, const char* name, const QelObject* source);

    QelClassId GetClassId() const override { return ClassId; }
    void Construct(const QelObject* source) override;
    QelStringList GetTypeFlags() const override;
    virtual QelDeformerType GetDeformerType() const { return kQelDeformerUnknown; }

    void SetMultiLayer(bool multiLayer) { mMultiLayer = multiLayer; }
    bool GetMultiLayer() const { return mMultiLayer; }

protected:
    QelDeformer(QelManager* manager, const char* name) : QelObject(manager, name) {}
    ~QelDeformer() override = default;

private:
    bool mMultiLayer = false;
};

class QelSubDeformer : public QelObject {
public:
    static QelClassId ClassId;

    static QelSubDeformer* Create(QelManager* manager, const char* name);
    // Null for a null container or one without manager.
    static QelSubDeformer* CreateInContainer(QelObject* container, const char* name);
    static QelObject* Allocate(QelManager* manager, const char* name, const QelObject* source);

    QelClassId GetClassId() const override { return ClassId; }
    void Construct(const QelObject* source) override;
    QelStringList GetTypeFlags() const override;
    virtual QelSubDeformerType GetSubDeformerType() const { return kQelSubDeformerUnknown; }

    void SetMultiLayer(bool multiLayer) { mMultiLayer = multiLayer; }
    bool GetMultiLayer() const { return mMultiLayer; }

protected:
    QelSubDeformer(QelManager* manager, const char* name) : QelObject(manager, name) {}
    ~QelSubDeformer() override = default;

private:
    bool mMultiLayer = false;
};
