#include "sdk/scene/QelNodeAttribute.h"

#include "sdk/core/QelDouble4.h"
#include "sdk/core/QelMemory.h"
#include "sdk/object/QelDataType.h"
#include "sdk/object/QelManager.h"
#include "sdk/object/QelPropertyRowIds.h"
#include "sdk/scene/QelNode.h"

#include <new>

namespace {

constexpr QelAttributeTypeInfo kAttributeTypes[] = {
    {QelAttributeType::Unspecified, "Unspecified", "NodeAttribute"},
    {QelAttributeType::Null, "Null", "Null"},
    {QelAttributeType::Marker, "Marker", nullptr},
    {QelAttributeType::Skeleton, "Skeleton", nullptr},
    {QelAttributeType::Mesh, "Mesh", "Mesh"},
    {QelAttributeType::Nurbs, "Nurbs", "Nurb"},
    {QelAttributeType::Patch, "Patch", "Patch"},
    {QelAttributeType::Camera, "Camera", "Camera"},
    {QelAttributeType::CameraStereo, "CameraStereo", "CameraStereo"},
    {QelAttributeType::CameraSwitcher, "CameraSwitcher", "CameraSwitcher"},
    {QelAttributeType::Light, "Light", "Light"},
    {QelAttributeType::OpticalReference, "OpticalReference", "Optical"},
    {QelAttributeType::OpticalMarker, "OpticalMarker", nullptr},
    {QelAttributeType::NurbsCurve, "NurbsCurve", "NurbsCurve"},
    {QelAttributeType::TrimNurbsSurface, "TrimNurbsSurface", "TrimNurbsSurface"},
    {QelAttributeType::Boundary, "Boundary", "Boundary"},
    {QelAttributeType::NurbsSurface, "NurbsSurface", "NurbsSurface"},
    {QelAttributeType::Shape, "Shape", "Shape"},
    {QelAttributeType::LODGroup, "LODGroup", "LodGroup"},
    {QelAttributeType::SubDiv, "SubDiv", "Subdiv"},
    {QelAttributeType::CachedEffect, "CachedEffect", nullptr},
    {QelAttributeType::Line, "Line", "Line"},
};
constexpr int kAttributeTypeCount = int(sizeof kAttributeTypes / sizeof kAttributeTypes[0]);

constexpr bool AttributeRowsInCodeOrder()
{
    for (int i = 0; i < kAttributeTypeCount; ++i)
        if (int(kAttributeTypes[i].type) != i) return false;
    return true;
}
static_assert(AttributeRowsInCodeOrder() && kAttributeTypeCount == 22, "one row per attribute type, in code order");

} // namespace

const QelAttributeTypeInfo* QelGetAttributeTypeInfo(int type)
{
    return type >= 0 && type < kAttributeTypeCount ? &kAttributeTypes[type] : nullptr;
}

bool QelIsGeometryAttributeType(int type)
{
    switch (QelAttributeType(type)) {
    case QelAttributeType::Mesh:
    case QelAttributeType::Nurbs:
    case QelAttributeType::Patch:
    case QelAttributeType::NurbsCurve:
    case QelAttributeType::TrimNurbsSurface:
    case QelAttributeType::Boundary:
    case QelAttributeType::NurbsSurface:
    case QelAttributeType::SubDiv:
    case QelAttributeType::Line: return true;
    default: return false;
    }
}

QelClassId QelNodeAttribute::ClassId;

QelNodeAttribute* QelNodeAttribute::Create(QelManager* manager, const char* name)
{
    return manager ? static_cast<QelNodeAttribute*>(manager->CreateObject(ClassId, name)) : nullptr;
}

QelNodeAttribute* QelNodeAttribute::CreateInContainer(QelObject* container, const char* name)
{
    if (!container || !container->GetManager()) return nullptr;
    return static_cast<QelNodeAttribute*>(container->GetManager()->CreateObject(ClassId, name, container));
}

QelObject* QelNodeAttribute::Allocate(QelManager* manager, const char* name, const QelObject* source)
{
    void* block = QelMalloc(sizeof(QelNodeAttribute));
    if (!block) return nullptr;
    return CompleteAllocation(new (block) QelNodeAttribute(manager, name), source);
}

QelNodeAttribute::~QelNodeAttribute() { Color = QelProperty(); }

void QelNodeAttribute::ConstructProperties(bool first)
{
    QelObject::ConstructProperties(first);
    // Declared by every attribute class: one made from a known template takes it by id.
    thread_local QelPropertyRowIds<1> ids;
    ids.Begin(this, first);
    bool found = false;
    Color = ids.Declare(0, this, kQelDataTypeColor, "Color", found);
    if (first || !found) {
        Color.ModifyFlag(kQelPropertyFlagNone, true);
        const QelDouble3 color(kDefaultColor[0], kDefaultColor[1], kDefaultColor[2]);
        Color.Set(&color, kQelValueVector, false);
    }
    ids.MarkDeclared(Color);
    ids.End();
}

int QelNodeAttribute::GetNodeCount() const { return GetDestinationObjectCount<QelNode>(); }

QelNode* QelNodeAttribute::GetNode(int index) const
{
    // The destination lookup refuses a negative index too; said here so it never depends on that.
    if (index < 0) return nullptr;
    return GetDestinationObject<QelNode>(index);
}
