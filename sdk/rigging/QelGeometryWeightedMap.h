// QelGeometryWeightedMap: the scene object that owns a QelWeightedMapping (or none) and ties the
// two geometries it relates: the source geometry is its first source QelGeometry, the destination
// geometry its first destination QelGeometry. The mapping is always the object's own copy; it is
// freed by SetValues, Copy and Destruct.
#pragma once

#include "sdk/object/QelObject.h"

class QelGeometry;
class QelWeightedMapping;

class QelGeometryWeightedMap : public QelObject {
public:
    static QelClassId ClassId;

    static QelGeometryWeightedMap* Create(QelManager* manager, const char* name);
    // Null for a null container or one without manager.
    static QelGeometryWeightedMap* CreateInContainer(QelObject* container, const char* name);
    static QelObject* Allocate(QelManager* manager, const char* name, const QelObject* source);

    // Virtual operations.
    QelClassId GetClassId() const override { return ClassId; }
    // From another weighted map: names, values and a copy of its mapping.
    QelObject& Copy(const QelObject& other) override;
    void Construct(const QelObject* source) override;
    void Destruct(bool recursive) override;

    // Frees the owned mapping, then stores a copy of the given one (null: none). False only when
    // the copy could not be made (none is kept then).
    bool SetValues(const QelWeightedMapping* mapping);
    // The owned mapping, for reading; null when none.
    QelWeightedMapping* GetValues() const { return mMapping; }

    QelGeometry* GetSourceGeometry() const;
    QelGeometry* GetDestinationGeometry() const;

protected:
    QelGeometryWeightedMap(QelManager* manager, const char* name) : QelObject(manager, name) {}
    ~QelGeometryWeightedMap() override;

private:
    QelWeightedMapping* mMapping = nullptr;
};
