#include "sdk/rigging/QelConstraintAim.h"

#include "sdk/core/QelMemory.h"
#include "sdk/rigging/QelCreateProperty.h"

#include <new>

QelClassId QelConstraintAim::ClassId;

namespace {

using namespace QelPropertyRowFlags;

const QelMemberPropertyRow<QelConstraintAim> kAimProperties[] = {
    {&QelConstraintAim::ConstrainedObject, {"Constrained Object", kQelDataTypeObject, {}, N}},
    {&QelConstraintAim::AimAtObject, {"Aim At Object", kQelDataTypeObject, {}, N}},
    {&QelConstraintAim::WorldUpObject, {"World Up Object", kQelDataTypeObject, {}, N}},
    {&QelConstraintAim::WorldUpType, {"WorldUpType", kQelDataTypeEnum, {4.0}, N}},
    {&QelConstraintAim::RotationOffset, {"RotationOffset", kQelDataTypeVector, {0.0, 0.0, 0.0}, A}},
    {&QelConstraintAim::WorldUpVector, {"WorldUpVector", kQelDataTypeVector, {0.0, 1.0, 0.0}, A}},
    {&QelConstraintAim::UpVector, {"UpVector", kQelDataTypeVector, {0.0, 1.0, 0.0}, A}},
    {&QelConstraintAim::AimVector, {"AimVector", kQelDataTypeVector, {1.0, 0.0, 0.0}, A}},
    {&QelConstraintAim::AffectX, {"AffectX", kQelDataTypeBool, {1.0}, N}},
    {&QelConstraintAim::AffectY, {"AffectY", kQelDataTypeBool, {1.0}, N}},
    {&QelConstraintAim::AffectZ, {"AffectZ", kQelDataTypeBool, {1.0}, N}},
};

} // namespace

QelObject* QelConstraintAim::Allocate(QelManager* manager, const char* name, const QelObject* source)
{
    void* block = QelMalloc(sizeof(QelConstraintAim));
    if (!block) return nullptr;
    return CompleteAllocation(new (block) QelConstraintAim(manager, name), source);
}

void QelConstraintAim::ConstructProperties(bool first)
{
    QelConstraint::ConstructProperties(first);
    QelCreateMemberProperties(this, kAimProperties, first);
}
