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
inline constexpr int kQelDeformerUnknown = 0; // the base class; also "every kind" in geometry lookups
inline constexpr int kQelDeformerSkin = 1;
inline constexpr int kQelDeformerBlendShape = 2;
inline constexpr int kQelDeformerVertexCache = 3;

// Sub-deformer kinds answered by QelSubDeformer::GetSubDeformerType.
inline constexpr int kQelSubDeformerUnknown = 0;
inline constexpr int kQelSubDeformerCluster = 1;
inline constexpr int kQelSubDeformerBlendShapeChannel = 2;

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
    virtual int GetDeformerType() const { return kQelDeformerUnknown; }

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
    virtual int GetSubDeformerType() const { return kQelSubDeformerUnknown; }

    void SetMultiLayer(bool multiLayer) { mMultiLayer = multiLayer; }
    bool GetMultiLayer() const { return mMultiLayer; }

protected:
    QelSubDeformer(QelManager* manager, const char* name) : QelObject(manager, name) {}
    ~QelSubDeformer() override = default;

private:
    bool mMultiLayer = false;
};
