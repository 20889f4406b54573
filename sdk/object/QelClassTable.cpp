#include "sdk/object/QelClassTable.h"

#include "sdk/animation/QelAnimEvalClassic.h"
#include "sdk/animation/QelAnimEvaluator.h"
#include "sdk/core/QelLogMsg.h"
#include "sdk/geometry/QelGeometry.h"
#include "sdk/geometry/QelGeometryBase.h"
#include "sdk/geometry/QelLayerContainer.h"
#include "sdk/object/QelClassRegistry.h"
#include "sdk/object/QelObject.h"
#include "sdk/scene/QelGlobalSettings.h"
#include "sdk/scene/QelNode.h"
#include "sdk/scene/QelNodeAttribute.h"

namespace {

constexpr QelClassTableRow Class(QelClassId* classId, const char* name, const QelClassId* parent,
                                 QelAllocateFunction allocate, const char* fileTypeName,
                                 const char* fileSubTypeName, const char* objectTypePrefix)
{
    return {classId, name, parent, allocate, fileTypeName, fileSubTypeName, objectTypePrefix, nullptr};
}

constexpr QelClassTableRow Step(void (*sideStep)())
{
    return {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, sideStep};
}

// Registration order is part of the contract: file-type keys go to the first class that claims
// them, and later side steps expect the classes above them.
constexpr QelClassTableRow kClassTable[] = {
    Class(&QelObject::ClassId, "QelObject", nullptr, &QelObject::Allocate, "Object", nullptr, nullptr),
    Class(&QelGlobalSettings::ClassId, "QelGlobalSettings", &QelObject::ClassId, &QelGlobalSettings::Allocate,
          "GlobalSettings", nullptr, nullptr),
    Class(&QelAnimEvaluator::ClassId, "QelAnimEvaluator", &QelObject::ClassId, nullptr, nullptr, nullptr,
          "AnimEvaluator::"),
    Class(&QelAnimEvalClassic::ClassId, "QelAnimEvalClassic", &QelAnimEvaluator::ClassId,
          &QelAnimEvalClassic::Allocate, "AnimationEvaluator", nullptr, nullptr),
    // The log-message labels follow the animation evaluator classes.
    Step(&QelLogMsg::RegisterStandardLabels),
    Class(&QelNode::ClassId, "QelNode", &QelObject::ClassId, &QelNode::Allocate, "Model", nullptr, "Model::"),
    Class(&QelNodeAttribute::ClassId, "QelNodeAttribute", &QelObject::ClassId, &QelNodeAttribute::Allocate,
          "NodeAttribute", "NodeAttribute", "NodeAttribute::"),
    Class(&QelLayerContainer::ClassId, "QelLayerContainer", &QelNodeAttribute::ClassId, &QelLayerContainer::Allocate,
          nullptr, nullptr, nullptr),
    Class(&QelGeometryBase::ClassId, "QelGeometryBase", &QelLayerContainer::ClassId, &QelGeometryBase::Allocate,
          "Geometry", nullptr, "Geometry::"),
    Class(&QelGeometry::ClassId, "QelGeometry", &QelGeometryBase::ClassId, &QelGeometry::Allocate, nullptr, nullptr,
          nullptr),
};

void RegisterRow(const QelClassTableRow& row, QelClassFileTypeSet& fileTypes)
{
    if (row.sideStep) {
        row.sideStep();
        return;
    }
    QelClassId id(row.name, row.parent ? *row.parent : QelClassId(), row.allocate, row.fileTypeName,
                  row.fileSubTypeName);
    if (id.IsValid() && !QelClassRegistry::Insert(id)) id.Destroy(); // only when out of memory
    if (id.IsValid() && !QelString::IsEmpty(row.fileTypeName)) fileTypes.Insert(id);
    *row.classId = id;
    if (row.objectTypePrefix) id.SetObjectNamePrefix(row.objectTypePrefix);
}

} // namespace

const QelClassTableRow* QelGetClassTable(int& count)
{
    count = int(sizeof kClassTable / sizeof kClassTable[0]);
    return kClassTable;
}

void QelRegisterClassTable(QelClassFileTypeSet& fileTypes)
{
    for (const QelClassTableRow& row : kClassTable) RegisterRow(row, fileTypes);
}

void QelFillFileTypeSet(QelClassFileTypeSet& fileTypes)
{
    for (const QelClassTableRow& row : kClassTable)
        if (row.classId && !QelString::IsEmpty(row.fileTypeName)) fileTypes.Insert(*row.classId);
}

bool QelIsClassTableRegistered() { return QelClassRegistry::Contains(*kClassTable[0].classId); }

void QelUnregisterClassTable()
{
    QelLogMsg::UnregisterStandardLabels();
    // The records are about to go; an id left behind would point at freed memory.
    for (const QelClassTableRow& row : kClassTable)
        if (row.classId) *row.classId = QelClassId();
}
