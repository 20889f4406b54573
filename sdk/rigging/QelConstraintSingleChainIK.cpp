#include "sdk/rigging/QelConstraintSingleChainIK.h"

#include "sdk/core/QelMemory.h"
#include "sdk/rigging/QelCreateProperty.h"

#include <new>

QelClassId QelConstraintSingleChainIK::ClassId;

namespace {

using namespace QelPropertyRowFlags;

const QelMemberPropertyRow<QelConstraintSingleChainIK> kIKProperties[] = {
    {&QelConstraintSingleChainIK::FirstJoint, {"First Joint", kQelDataTypeObject, {}, N}},
    {&QelConstraintSingleChainIK::EndJoint, {"End Joint", kQelDataTypeObject, {}, N}},
    {&QelConstraintSingleChainIK::Effector, {"Effector", kQelDataTypeObject, {}, N}},
    {&QelConstraintSingleChainIK::PoleVectorObject, {"Pole Vector Object", kQelDataTypeObject, {}, N}},
    {&QelConstraintSingleChainIK::SolverType, {"SolverType", kQelDataTypeEnum, {0.0}, N}},
    {&QelConstraintSingleChainIK::PoleVectorType, {"PoleVectorType", kQelDataTypeEnum, {0.0}, N}},
    {&QelConstraintSingleChainIK::EvaluateTSAnim, {"EvaluateTSAnim", kQelDataTypeEnum, {0.0}, N}},
    {&QelConstraintSingleChainIK::PoleVector, {"PoleVector", kQelDataTypeVector, {0.0, 1.0, 0.0}, A}},
    {&QelConstraintSingleChainIK::Twist, {"Twist", kQelDataTypeNumber, {0.0}, A}},
};

} // namespace

QelObject* QelConstraintSingleChainIK::Allocate(QelManager* manager, const char* name, const QelObject* source)
{
    void* block = QelMalloc(sizeof(QelConstraintSingleChainIK));
    if (!block) return nullptr;
    return CompleteAllocation(new (block) QelConstraintSingleChainIK(manager, name), source);
}

void QelConstraintSingleChainIK::ConstructProperties(bool first)
{
    QelConstraint::ConstructProperties(first);
    QelCreateMemberProperties(this, kIKProperties, first);
}
