// QelShape: a blend-shape target. A geometry base (control points and layers) whose control points
// are full positions, one per control point of the base geometry, read by position by the
// evaluation. The control-point index list names the base points the shape changes; it travels
// with the points for readers, writers and converters and never holds a negative index added
// through AddControlPointIndex. The shape's channel is its one destination QelBlendShapeChannel.
#pragma once

#include "sdk/core/QelArray.h"
#include "sdk/geometry/QelGeometryBase.h"

class QelBlendShapeChannel;
class QelGeometry;

class QelShape : public QelGeometryBase {
public:
    static QelClassId ClassId;

    static QelShape* Create(QelManager* manager, const char* name);
    // Null for a null container or one without manager.
    static QelShape* CreateInContainer(QelObject* container, const char* name);
    static QelObject* Allocate(QelManager* manager, const char* name, const QelObject* source);

    // Virtual operations.
    QelClassId GetClassId() const override { return ClassId; }
    // From another shape: reset, the geometry base's copy, the other's channel (unless
    // kQelObjectFlagClassPrivate is set here), then the index list.
    QelObject& Copy(const QelObject& other) override;
    // Type 0: a copy that joins no channel, recorded in the set; others as the base.
    QelObject* Clone(int cloneType, QelObject* container = nullptr, QelCloneMap* cloneMap = nullptr) const override;
    QelStringList GetTypeFlags() const override;
    QelAttributeType GetAttributeType() const override { return QelAttributeType::Shape; }

    // Leaves at most one channel; null only disconnects. The connection result.
    bool SetBlendShapeChannel(QelBlendShapeChannel* channel);
    QelBlendShapeChannel* GetBlendShapeChannel() const;
    // The geometry of the channel's blend shape; null without channel or blend shape.
    QelGeometry* GetBaseGeometry() const;

    // A negative index is ignored.
    void AddControlPointIndex(int index);
    int GetControlPointIndicesCount() const { return mIndices.GetCount(); }
    // Null when empty.
    int* GetControlPointIndices() const { return const_cast<int*>(mIndices.GetArray()); }
    // New entries 0; the resize result.
    bool SetControlPointIndicesCount(int count);
    // Frees the index list and leaves the channel.
    void Reset();

protected:
    QelShape(QelManager* manager, const char* name) : QelGeometryBase(manager, name) {}
    ~QelShape() override;

private:
    QelArray<int> mIndices;
};
