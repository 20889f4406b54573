#include "sdk/rigging/QelConstraintChannelBase.h"

#include "sdk/rigging/QelCreateProperty.h"

void QelConstraintChannelBase::ConstructProperties(bool first)
{
    QelConstraint::ConstructProperties(first);
    using namespace QelPropertyRowFlags;
    const QelMemberPropertyRow<QelConstraintChannelBase> rows[] = {
        {&QelConstraintChannelBase::ConstrainedObject, {"Constrained Object", kQelDataTypeObject, {}, N}},
        {&QelConstraintChannelBase::Source, {"Source", kQelDataTypeObject, {}, N}},
        {&QelConstraintChannelBase::AffectX, {"AffectX", kQelDataTypeBool, {1.0}, N}},
        {&QelConstraintChannelBase::AffectY, {"AffectY", kQelDataTypeBool, {1.0}, N}},
        {&QelConstraintChannelBase::AffectZ, {"AffectZ", kQelDataTypeBool, {1.0}, N}},
        {&QelConstraintChannelBase::Channel,
         {mChannelName, kQelDataTypeVector, {0.0, 0.0, 0.0}, A}},
    };
    QelCreateMemberProperties(this, rows, first);
}
