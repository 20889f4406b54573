// QelNodeAttribute: the base of everything that gives a node its content (nulls, markers,
// skeletons, geometry, cameras, lights...). A node holds an attribute as a source object of its
// root property, so the nodes holding an attribute are the attribute's destination objects of node
// class, in connection order; one attribute may be held by several nodes (instancing). Every
// attribute carries the "Color" property, declared by this base before any derived property.
#pragma once

#include "sdk/object/QelObject.h"

class QelNode;

// What an attribute is, as GetAttributeType reports it. Code 12 is reserved for marker-like
// objects that no class reports; consumers treat it like Null and Marker.
enum class QelAttributeType : int {
    Unspecified = 0,
    Null = 1,
    Marker = 2,
    Skeleton = 3,
    Mesh = 4,
    Nurbs = 5,
    Patch = 6,
    Camera = 7,
    CameraStereo = 8,
    CameraSwitcher = 9,
    Light = 10,
    OpticalReference = 11,
    OpticalMarker = 12,
    NurbsCurve = 13,
    TrimNurbsSurface = 14,
    Boundary = 15,
    NurbsSurface = 16,
    Shape = 17,
    LODGroup = 18,
    SubDiv = 19,
    CachedEffect = 20,
    Line = 21,
};

// One row per code, in code order: the enumerator's name and the registered file sub-type name of
// the class that reports it (null when that class has no type names or no class reports the code).
struct QelAttributeTypeInfo {
    QelAttributeType type;
    const char* name;
    const char* fileSubTypeName;
};
// The 22 rows; null outside 0..21.
const QelAttributeTypeInfo* QelGetAttributeTypeInfo(int type);
// Mesh, Nurbs, Patch, NurbsCurve, TrimNurbsSurface, Boundary, NurbsSurface, SubDiv and Line: the
// kinds a node hands out as its geometry (a shape is not among them).
bool QelIsGeometryAttributeType(int type);

class QelNodeAttribute : public QelObject {
public:
    static QelClassId ClassId;
    static constexpr double kDefaultColor[3] = {0.8, 0.8, 0.8};

    // QelManager::CreateObject with this class, no container and no reference source.
    static QelNodeAttribute* Create(QelManager* manager, const char* name);
    // The same in the container's manager with the container; null without container or manager.
    static QelNodeAttribute* CreateInContainer(QelObject* container, const char* name);
    static QelObject* Allocate(QelManager* manager, const char* name, const QelObject* source);

    QelClassId GetClassId() const override { return ClassId; }
    void ConstructProperties(bool first) override;
    virtual QelAttributeType GetAttributeType() const { return QelAttributeType::Unspecified; }

    // The nodes holding this attribute, in connection order; null outside 0..GetNodeCount()-1.
    int GetNodeCount() const;
    QelNode* GetNode(int index = 0) const;

    // Display colour, data type "Color".
    QelProperty Color;

protected:
    QelNodeAttribute(QelManager* manager, const char* name) : QelObject(manager, name) {}
    ~QelNodeAttribute() override;
};
