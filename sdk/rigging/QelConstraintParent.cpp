#include "sdk/rigging/QelConstraintParent.h"

#include "sdk/core/QelDouble4.h"
#include "sdk/core/QelMemory.h"
#include "sdk/rigging/QelCreateProperty.h"

#include <new>

QelClassId QelConstraintParent::ClassId;

namespace {

using namespace QelPropertyRowFlags;

const QelMemberPropertyRow<QelConstraintParent> kParentProperties[] = {
    {&QelConstraintParent::ConstrainedObject, {"Constrained object (Child)", kQelDataTypeObject, {}, N}},
    {&QelConstraintParent::SourceParent, {"Source (Parent)", kQelDataTypeObject, {}, N}},
    {&QelConstraintParent::AffectTranslationX, {"AffectTranslationX", kQelDataTypeBool, {1.0}, N}},
    {&QelConstraintParent::AffectTranslationY, {"AffectTranslationY", kQelDataTypeBool, {1.0}, N}},
    {&QelConstraintParent::AffectTranslationZ, {"AffectTranslationZ", kQelDataTypeBool, {1.0}, N}},
    {&QelConstraintParent::AffectRotationX, {"AffectRotationX", kQelDataTypeBool, {1.0}, N}},
    {&QelConstraintParent::AffectRotationY, {"AffectRotationY", kQelDataTypeBool, {1.0}, N}},
    {&QelConstraintParent::AffectRotationZ, {"AffectRotationZ", kQelDataTypeBool, {1.0}, N}},
    {&QelConstraintParent::AffectScalingX, {"AffectScalingX", kQelDataTypeBool, {0.0}, N}},
    {&QelConstraintParent::AffectScalingY, {"AffectScalingY", kQelDataTypeBool, {0.0}, N}},
    {&QelConstraintParent::AffectScalingZ, {"AffectScalingZ", kQelDataTypeBool, {0.0}, N}},
};

constexpr const char* kOffsetT = ".Offset T";
constexpr const char* kOffsetR = ".Offset R";

QelString OffsetName(const char* sourceName, const char* suffix)
{
    QelString name(sourceName);
    name += suffix;
    return name;
}

} // namespace

QelObject* QelConstraintParent::Allocate(QelManager* manager, const char* name, const QelObject* source)
{
    void* block = QelMalloc(sizeof(QelConstraintParent));
    if (!block) return nullptr;
    return CompleteAllocation(new (block) QelConstraintParent(manager, name), source);
}

void QelConstraintParent::ConstructProperties(bool first)
{
    QelConstraint::ConstructProperties(first);
    QelCreateMemberProperties(this, kParentProperties, first);
}

void QelConstraintParent::AddConstraintSource(QelObject* source, double weight)
{
    if (!source) return;
    AddSource(SourceParent, source, weight);
    const QelDataType translation = QelGetStandardDataType(kQelDataTypeTranslation);
    for (const char* suffix : {kOffsetT, kOffsetR}) {
        QelProperty offset = QelProperty::Create(this, translation, OffsetName(source->GetName(), suffix).Buffer(), "");
        offset.ModifyFlag(kQelPropertyFlagAnimatable, true);
    }
    const QelVector4 zero(0.0, 0.0, 0.0, 1.0);
    SetTranslationOffset(source, zero);
    SetRotationOffset(source, zero);
}

void QelConstraintParent::SetOffset(const QelObject* source, const char* suffix, const QelVector4& offset)
{
    if (!source) return;
    QelProperty property = FindProperty(OffsetName(source->GetName(), suffix).Buffer(), true);
    if (!property.IsValid()) return;
    const QelDouble3 value(offset.x, offset.y, offset.z);
    property.Set(&value, kQelValueVector, true);
}

void QelConstraintParent::SetTranslationOffset(const QelObject* source, const QelVector4& offset)
{
    SetOffset(source, kOffsetT, offset);
}

void QelConstraintParent::SetRotationOffset(const QelObject* source, const QelVector4& offset)
{
    SetOffset(source, kOffsetR, offset);
}

QelVector4 QelConstraintParent::GetOffset(const QelObject* source, const char* suffix) const
{
    if (!source) return QelVector4(0.0, 0.0, 0.0, 1.0);
    QelString key(source->GetInitialName());
    const QelString prefix = source->GetTypePrefix();
    if (!prefix.IsEmpty()) key.FindAndReplace(prefix.Buffer(), "");
    const QelProperty property = FindProperty(OffsetName(key.Buffer(), suffix).Buffer(), true);
    if (!property.IsValid()) return QelVector4(0.0, 0.0, 0.0, 1.0);
    const QelDouble3 value = property.Get<QelDouble3>();
    return QelVector4(value[0], value[1], value[2], 1.0);
}

QelVector4 QelConstraintParent::GetTranslationOffset(const QelObject* source) const
{
    return GetOffset(source, kOffsetT);
}

QelVector4 QelConstraintParent::GetRotationOffset(const QelObject* source) const
{
    return GetOffset(source, kOffsetR);
}
