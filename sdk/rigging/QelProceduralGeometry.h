// QelProceduralGeometry: a geometry of its own class and nothing more, so that procedural geometry
// read from files keeps its identity. It behaves as QelGeometry in every other respect.
#pragma once

#include "sdk/geometry/QelGeometry.h"

class QelProceduralGeometry : public QelGeometry {
public:
    static QelClassId ClassId;

    static QelProceduralGeometry* Create(QelManager* manager, const char* name);
    // Null for a null container or one without manager.
    static QelProceduralGeometry* CreateInContainer(QelObject* container, const char* name);
    static QelObject* Allocate(QelManager* manager, const char* name, const QelObject* source);

    QelClassId GetClassId() const override { return ClassId; }

protected:
    QelProceduralGeometry(QelManager* manager, const char* name) : QelGeometry(manager, name) {}
    ~QelProceduralGeometry() override = default;
};
