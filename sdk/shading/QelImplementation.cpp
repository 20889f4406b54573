#include "sdk/shading/QelImplementation.h"

#include "sdk/core/QelMemory.h"
#include "sdk/core/QelRedBlackTree.h"
#include "sdk/object/QelDataType.h"
#include "sdk/object/QelManager.h"
#include "sdk/scene/QelDocument.h"
#include "sdk/scene/QelLight.h"
#include "sdk/shading/QelBindingOperator.h"
#include "sdk/shading/QelBindingTable.h"
#include "sdk/shading/QelSurfaceMaterial.h"
#include "sdk/shading/QelTexture.h"

#include <cstdio>
#include <new>

QelClassId QelImplementation::ClassId;

namespace {

// Numbers of the tables and operators implementations make; shared by every manager.
int gImplementationTableCounter = 1;
int gImplementationOperatorCounter = 1;

struct ImplementationRow {
    const char* name;
    const char* value;
    QelProperty QelImplementation::*member;
};

constexpr ImplementationRow kImplementationProperties[] = {
    {QelImplementation::kShaderLanguage, "MentalRaySL", &QelImplementation::ShaderLanguage},
    {QelImplementation::kShaderLanguageVersion, "", &QelImplementation::ShaderLanguageVersion},
    {QelImplementation::kRenderAPI, "MentalRay", &QelImplementation::RenderAPI},
    {QelImplementation::kRenderAPIVersion, "", &QelImplementation::RenderAPIVersion},
    {QelImplementation::kRootBindingName, "", &QelImplementation::RootBindingName},
};

QelString ImplementationNumberedName(const char* targetName, int number)
{
    QelString name(targetName ? targetName : "");
    name += " ";
    name += number;
    return name;
}

void ImplementationSetText(QelProperty& property, const char* text)
{
    const QelString value(text ? text : "");
    property.Set(&value, kQelValueString, true);
}

// The first source of the class whose named string property equals the text.
QelObject* ImplementationFindSource(const QelObject* owner, const QelClassId& classId, const char* propertyName,
                                    const char* text)
{
    if (!text) return nullptr;
    const QelProperty& root = owner->GetRootProperty();
    const int count = root.GetSourceObjectCount(classId);
    for (int i = 0; i < count; ++i) {
        QelObject* object = root.GetSourceObject(classId, i);
        if (!object) continue;
        const QelProperty property = object->FindProperty(propertyName);
        if (property.IsValid() && property.GetString().Compare(text) == 0) return object;
    }
    return nullptr;
}

// Implementations read from a description, by manager and resolved path. Entries leave with
// their implementation, so no pointer here outlives its object.
using ImplementationCache = QelRedBlackTree<QelString, QelImplementation*>;

ImplementationCache& ImplementationReadCache()
{
    static ImplementationCache cache;
    return cache;
}

QelString ImplementationCacheKey(const QelManager* manager, const char* path)
{
    char prefix[32];
    std::snprintf(prefix, sizeof prefix, "%p|", static_cast<const void*>(manager));
    QelString key(prefix);
    key += path;
    return key;
}

} // namespace

QelImplementation::QelImplementation(QelManager* manager, const char* name) : QelObject(manager, name) {}

QelImplementation::~QelImplementation() { SetDescriptionPath(nullptr); }

void QelImplementation::SetDescriptionPath(const char* path)
{
    if (!mDescriptionPath.IsEmpty()) {
        const QelString key = ImplementationCacheKey(GetManager(), mDescriptionPath.Buffer());
        const ImplementationCache::Node* node = ImplementationReadCache().Find(key);
        if (node && node->value == this) ImplementationReadCache().RemoveKey(key);
    }
    mDescriptionPath = path ? path : "";
    if (mDescriptionPath.IsEmpty()) return;
    // The latest reader of a path takes the record.
    const QelString key = ImplementationCacheKey(GetManager(), mDescriptionPath.Buffer());
    ImplementationCache::InsertResult result = ImplementationReadCache().Insert(key, this);
    if (result.node) result.node->value = this;
}

QelImplementation* QelImplementation::FindByDescriptionPath(const QelManager* manager, const char* path)
{
    if (QelString::IsEmpty(path)) return nullptr;
    const ImplementationCache::Node* node = ImplementationReadCache().Find(ImplementationCacheKey(manager, path));
    return node ? node->value : nullptr;
}

QelImplementation* QelImplementation::Create(QelManager* manager, const char* name)
{
    return manager ? static_cast<QelImplementation*>(manager->CreateObject(ClassId, name)) : nullptr;
}

QelImplementation* QelImplementation::CreateInContainer(QelObject* container, const char* name)
{
    if (!container || !container->GetManager()) return nullptr;
    return static_cast<QelImplementation*>(container->GetManager()->CreateObject(ClassId, name, container));
}

QelObject* QelImplementation::Allocate(QelManager* manager, const char* name, const QelObject* source)
{
    void* block = QelMalloc(sizeof(QelImplementation));
    if (!block) return nullptr;
    return CompleteAllocation(new (block) QelImplementation(manager, name), source);
}

void QelImplementation::ConstructProperties(bool first)
{
    QelObject::ConstructProperties(first);
    for (const ImplementationRow& row : kImplementationProperties) {
        bool found = false;
        QelProperty property =
            QelProperty::Create(this, QelGetStandardDataType(kQelDataTypeZString), row.name, "", true, &found);
        if (first || !found) {
            const QelString value(row.value);
            property.Set(&value, kQelValueString, false);
        }
        property.ModifyFlag(kQelPropertyFlagDeclared, true);
        this->*row.member = property;
    }
    QelProperty::Create(this, QelGetStandardDataType(kQelDataTypeCompound), kConstants, "", true);
}

QelProperty QelImplementation::GetConstants() const { return FindProperty(kConstants); }

QelBindingTable* QelImplementation::AddNewTable(const char* targetName, const char* targetType)
{
    const QelString name = ImplementationNumberedName(targetName, gImplementationTableCounter++);
    QelDocument* document = GetDocument();
    QelBindingTable* table = document ? QelBindingTable::CreateInContainer(document, name.Buffer())
                                      : QelBindingTable::Create(GetManager(), name.Buffer());
    if (!table) return nullptr;
    ImplementationSetText(table->TargetName, targetName);
    ImplementationSetText(table->TargetType, targetType);
    GetRootProperty().ConnectSourceObject(table);
    return table;
}

int QelImplementation::GetTableCount() const
{
    return GetRootProperty().GetSourceObjectCount(QelBindingTable::ClassId);
}

QelBindingTable* QelImplementation::GetTable(int index)
{
    return QelCast<QelBindingTable>(GetRootProperty().GetSourceObject(QelBindingTable::ClassId, index));
}

const QelBindingTable* QelImplementation::GetTable(int index) const
{
    return const_cast<QelImplementation*>(this)->GetTable(index);
}

QelBindingTable* QelImplementation::GetTableByTargetName(const char* name)
{
    return static_cast<QelBindingTable*>(
        ImplementationFindSource(this, QelBindingTable::ClassId, QelBindingTable::kTargetName, name));
}

const QelBindingTable* QelImplementation::GetTableByTargetName(const char* name) const
{
    return const_cast<QelImplementation*>(this)->GetTableByTargetName(name);
}

QelBindingTable* QelImplementation::GetTableByTargetType(const char* type)
{
    return static_cast<QelBindingTable*>(
        ImplementationFindSource(this, QelBindingTable::ClassId, QelBindingTable::kTargetType, type));
}

const QelBindingTable* QelImplementation::GetTableByTargetType(const char* type) const
{
    return const_cast<QelImplementation*>(this)->GetTableByTargetType(type);
}

QelBindingTable* QelImplementation::GetRootTable()
{
    const QelString name = RootBindingName.GetString();
    return GetTableByTargetName(name.Buffer());
}

const QelBindingTable* QelImplementation::GetRootTable() const
{
    return const_cast<QelImplementation*>(this)->GetRootTable();
}

QelBindingOperator* QelImplementation::AddNewBindingOperator(const char* targetName, const char* functionName)
{
    const QelString name = ImplementationNumberedName(targetName, gImplementationOperatorCounter++);
    QelBindingOperator* op = QelBindingOperator::Create(GetManager(), name.Buffer());
    if (!op) return nullptr;
    ImplementationSetText(op->FunctionName, functionName);
    ImplementationSetText(op->TargetName, targetName);
    GetRootProperty().ConnectSourceObject(op);
    return op;
}

int QelImplementation::GetBindingOperatorCount() const
{
    return GetRootProperty().GetSourceObjectCount(QelBindingOperator::ClassId);
}

QelBindingOperator* QelImplementation::GetOperatorByTargetName(const char* name) const
{
    return static_cast<QelBindingOperator*>(
        ImplementationFindSource(this, QelBindingOperator::ClassId, QelBindingOperator::kTargetName, name));
}

// -------------------------------------------------------------------------------------------------
// Filters

QelImplementationApiFilter::QelImplementationApiFilter(const char* renderAPI, const char* renderAPIVersion,
                                                       const char* shaderLanguage, const char* shaderLanguageVersion)
    : mRenderAPI(renderAPI), mRenderAPIVersion(renderAPIVersion), mShaderLanguage(shaderLanguage),
      mShaderLanguageVersion(shaderLanguageVersion)
{
}

namespace {

bool ImplementationCriterionMatches(const QelString& criterion, const QelProperty& property)
{
    if (criterion.Compare("*") == 0) return true;
    return property.GetString().Compare(criterion.Buffer()) == 0;
}

} // namespace

bool QelImplementationApiFilter::Accept(const QelObject* object) const
{
    const QelImplementation* implementation = QelCast<QelImplementation>(object);
    if (!implementation) return false;
    return ImplementationCriterionMatches(mShaderLanguage, implementation->ShaderLanguage) &&
           ImplementationCriterionMatches(mShaderLanguageVersion, implementation->ShaderLanguageVersion) &&
           ImplementationCriterionMatches(mRenderAPI, implementation->RenderAPI) &&
           ImplementationCriterionMatches(mRenderAPIVersion, implementation->RenderAPIVersion);
}

bool QelIsShadingObject(const QelObject* object)
{
    return QelCast<QelLight>(object) || QelCast<QelSurfaceMaterial>(object) || QelCast<QelTexture>(object);
}
