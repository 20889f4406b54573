// QelLine: a set of polylines. Its control points are the vertices; the point-index array lists
// control-point indices in drawing order and the end-point array holds the positions in that
// array where a polyline ends. Invariants: end points are strictly increasing and each one lies
// inside the point-index array when it is stored; indices are checked against the control points
// when they are stored.
#pragma once

#include "sdk/core/QelArray.h"
#include "sdk/geometry/QelGeometry.h"

class QelLine : public QelGeometry {
public:
    static QelClassId ClassId;
    // Point indices are ints: the largest count whose byte size still fits an int.
    static constexpr int kMaxIndices = 0x7fffffff / int(sizeof(int));

    static QelLine* Create(QelManager* manager, const char* name);
    // Null for a null container or one without manager.
    static QelLine* CreateInContainer(QelObject* container, const char* name);
    static QelObject* Allocate(QelManager* manager, const char* name, const QelObject* source);

    QelClassId GetClassId() const override { return ClassId; }
    // From another line: the geometry's copy, then both index arrays.
    QelObject& Copy(const QelObject& other) override;
    void Construct(const QelObject* source) override;
    void ConstructProperties(bool first) override;
    void Destruct(bool recursive) override;
    QelAttributeType GetAttributeType() const override { return QelAttributeType::Line; }

    // New entries 0, 0 frees the array; a negative count (or one beyond kMaxIndices) is refused.
    bool SetIndexArraySize(int count);
    int GetIndexArraySize() const { return mPointIndices.GetCount(); }
    // Stores controlPoint at position; with endPoint also appends position to the end points.
    // False for a bad position or control point; also false, with the index already stored, when
    // the end point would not be above the last one.
    bool SetPointIndexAt(int controlPoint, int position, bool endPoint = false);
    // Appends controlPoint; with endPoint the new last position becomes an end point (same rule).
    bool AddPointIndex(int controlPoint, bool endPoint = false);
    // -1 outside the array.
    int GetPointIndexAt(int position) const;
    // False when position is outside the point-index array or not above the last end point.
    bool AddEndPoint(int position);
    int GetEndPointCount() const { return mEndPoints.GetCount(); }
    // -1 outside the array.
    int GetEndPointAt(int index) const;

    // Frees the control points, both index arrays and every layer.
    void Reset();

    QelProperty Renderable;

protected:
    QelLine(QelManager* manager, const char* name) : QelGeometry(manager, name) {}
    ~QelLine() override;

private:
    bool CanAppendEndPoint(int position) const;

    QelArray<int> mPointIndices;
    QelArray<int> mEndPoints;
};
