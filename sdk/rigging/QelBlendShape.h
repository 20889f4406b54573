// QelBlendShape and QelBlendShapeChannel: morph targets as a chain of connections. A blend shape
// is a deformer whose one destination is the base geometry and whose sources are its channels; a
// channel's destination is its blend shape and its sources are its target shapes (QelShape), in
// connection order. Each target has a full weight: the channel's "DeformPercent" at which that
// target is fully reached. Invariant kept by the channel's own operations: one full weight per
// target, in target order (SetFullWeightCount and the readers may break it; users check counts).
// Destroying a channel does not destroy its shapes.
#pragma once

#include "sdk/core/QelArray.h"
#include "sdk/rigging/QelDeformer.h"

class QelGeometry;
class QelShape;
class QelBlendShapeChannel;

class QelBlendShape : public QelDeformer {
public:
    static QelClassId ClassId;

    static QelBlendShape* Create(QelManager* manager, const char* name);
    // Null for a null container or one without manager.
    static QelBlendShape* CreateInContainer(QelObject* container, const char* name);
    static QelObject* Allocate(QelManager* manager, const char* name, const QelObject* source);

    // Virtual operations.
    QelClassId GetClassId() const override { return ClassId; }
    // From another blend shape: reset, names and values, then a new copy of each of its channels.
    QelObject& Copy(const QelObject& other) override;
    // Type 0 clones the blend shape and each channel (pairs recorded in the set); others as the base.
    QelObject* Clone(int cloneType, QelObject* container = nullptr, QelCloneMap* cloneMap = nullptr) const override;
    QelStringList GetTypeFlags() const override;
    int GetDeformerType() const override { return kQelDeformerBlendShape; }

    bool SetGeometry(QelGeometry* geometry);
    QelGeometry* GetGeometry() const;

    // The connection result.
    bool AddBlendShapeChannel(QelBlendShapeChannel* channel);
    // The channel when it was disconnected, else null.
    QelBlendShapeChannel* RemoveBlendShapeChannel(QelBlendShapeChannel* channel);
    int GetBlendShapeChannelCount() const;
    // Null outside 0..GetBlendShapeChannelCount()-1.
    QelBlendShapeChannel* GetBlendShapeChannel(int index) const;
    // Disconnects every channel.
    void Reset();

protected:
    QelBlendShape(QelManager* manager, const char* name) : QelDeformer(manager, name) {}
    ~QelBlendShape() override = default;
};

class QelBlendShapeChannel : public QelSubDeformer {
public:
    static QelClassId ClassId;

    static QelBlendShapeChannel* Create(QelManager* manager, const char* name);
    // Null for a null container or one without manager.
    static QelBlendShapeChannel* CreateInContainer(QelObject* container, const char* name);
    static QelObject* Allocate(QelManager* manager, const char* name, const QelObject* source);

    // Virtual operations.
    QelClassId GetClassId() const override { return ClassId; }
    // From another channel: reset, names and values, then a new copy of each target with the
    // other's full weights.
    QelObject& Copy(const QelObject& other) override;
    // Type 0 clones the channel and each target (pairs recorded in the set), keeping the full
    // weights; others as the base.
    QelObject* Clone(int cloneType, QelObject* container = nullptr, QelCloneMap* cloneMap = nullptr) const override;
    void Construct(const QelObject* source) override;
    void ConstructProperties(bool first) override;
    QelStringList GetTypeFlags() const override;
    int GetSubDeformerType() const override { return kQelSubDeformerBlendShapeChannel; }

    bool SetBlendShapeDeformer(QelBlendShape* blendShape);
    QelBlendShape* GetBlendShapeDeformer() const;

    // Appends the full weight (not range checked), then connects the shape; false without
    // connecting when the weight cannot be stored. A refused connection takes the weight back.
    bool AddTargetShape(QelShape* shape, double fullWeight = 100.0);
    // When the shape is a target: its full weight is removed and it is disconnected. The shape
    // when the disconnection succeeded, else null.
    QelShape* RemoveTargetShape(QelShape* shape);
    int GetTargetShapeCount() const;
    // Null outside 0..GetTargetShapeCount()-1.
    QelShape* GetTargetShape(int index) const;
    // -1 when the shape is not a target.
    int GetTargetShapeIndex(const QelShape* shape) const;
    // Null when there are none; GetFullWeightCount entries.
    double* GetTargetShapeFullWeights() const { return const_cast<double*>(mFullWeights.GetArray()); }
    int GetFullWeightCount() const { return mFullWeights.GetCount(); }
    // New entries 0, 0 frees the array, negative refused. The resize result.
    bool SetFullWeightCount(int count);
    // "DeformPercent" 0, no full weights, no targets.
    void Reset();

    // "Number", animatable: the channel weight in percent.
    QelProperty DeformPercent;

protected:
    QelBlendShapeChannel(QelManager* manager, const char* name) : QelSubDeformer(manager, name) {}
    ~QelBlendShapeChannel() override;

private:
    QelArray<double> mFullWeights;
};
