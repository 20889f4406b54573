#include "sdk/object/QelDocumentInfo.h"

#include "sdk/core/QelMemory.h"
#include "sdk/object/QelDataType.h"
#include "sdk/object/QelDateTime.h"
#include "sdk/object/QelManager.h"
#include "sdk/object/QelThumbnail.h"

#include <new>

QelClassId QelDocumentInfo::ClassId;

namespace {

enum class DocInfoKind : uint8_t { String, DateTime, Compound, Object };

struct DocInfoPropertyRow {
    const char* name;
    QelProperty QelDocumentInfo::*parent; // null: below the root
    QelStandardDataType dataType;
    DocInfoKind kind;
    QelPropertyFlags flags; // set before the default is written
    QelProperty QelDocumentInfo::*member;
};

constexpr DocInfoPropertyRow kDocInfoProperties[] = {
    {"DocumentUrl", nullptr, kQelDataTypeUrl, DocInfoKind::String, kQelPropertyFlagNone, &QelDocumentInfo::DocumentUrl},
    {"SrcDocumentUrl", nullptr, kQelDataTypeUrl, DocInfoKind::String, kQelPropertyFlagNone,
     &QelDocumentInfo::SrcDocumentUrl},
    {"Original", nullptr, kQelDataTypeCompound, DocInfoKind::Compound, kQelPropertyFlagNone, &QelDocumentInfo::Original},
    {"ApplicationVendor", &QelDocumentInfo::Original, kQelDataTypeZString, DocInfoKind::String, kQelPropertyFlagNone,
     &QelDocumentInfo::Original_ApplicationVendor},
    {"ApplicationName", &QelDocumentInfo::Original, kQelDataTypeZString, DocInfoKind::String, kQelPropertyFlagNone,
     &QelDocumentInfo::Original_ApplicationName},
    {"ApplicationVersion", &QelDocumentInfo::Original, kQelDataTypeZString, DocInfoKind::String, kQelPropertyFlagNone,
     &QelDocumentInfo::Original_ApplicationVersion},
    {"DateTime_GMT", &QelDocumentInfo::Original, kQelDataTypeDateTime, DocInfoKind::DateTime, kQelPropertyFlagNone,
     &QelDocumentInfo::Original_DateTime_GMT},
    {"FileName", &QelDocumentInfo::Original, kQelDataTypeZString, DocInfoKind::String, kQelPropertyFlagNone,
     &QelDocumentInfo::Original_FileName},
    {"LastSaved", nullptr, kQelDataTypeCompound, DocInfoKind::Compound, kQelPropertyFlagNone,
     &QelDocumentInfo::LastSaved},
    {"ApplicationVendor", &QelDocumentInfo::LastSaved, kQelDataTypeZString, DocInfoKind::String, kQelPropertyFlagNone,
     &QelDocumentInfo::LastSaved_ApplicationVendor},
    {"ApplicationName", &QelDocumentInfo::LastSaved, kQelDataTypeZString, DocInfoKind::String, kQelPropertyFlagNone,
     &QelDocumentInfo::LastSaved_ApplicationName},
    {"ApplicationVersion", &QelDocumentInfo::LastSaved, kQelDataTypeZString, DocInfoKind::String, kQelPropertyFlagNone,
     &QelDocumentInfo::LastSaved_ApplicationVersion},
    {"DateTime_GMT", &QelDocumentInfo::LastSaved, kQelDataTypeDateTime, DocInfoKind::DateTime, kQelPropertyFlagNone,
     &QelDocumentInfo::LastSaved_DateTime_GMT},
    {"DocumentEmbeddedUrl", nullptr, kQelDataTypeUrl, DocInfoKind::String, kQelPropertyFlagNotSavable,
     &QelDocumentInfo::DocumentEmbeddedUrl},
    {"SceneThumbnail", nullptr, kQelDataTypeObject, DocInfoKind::Object, kQelPropertyFlagNotSavable,
     &QelDocumentInfo::SceneThumbnail},
};

// The properties Clear writes, in its order; "DocumentUrl" and "SrcDocumentUrl" keep their values.
constexpr QelProperty QelDocumentInfo::* kDocInfoClearedProperties[] = {
    &QelDocumentInfo::Original_ApplicationName,   &QelDocumentInfo::Original_ApplicationVendor,
    &QelDocumentInfo::Original_ApplicationVersion, &QelDocumentInfo::Original_FileName,
    &QelDocumentInfo::Original_DateTime_GMT,      &QelDocumentInfo::LastSaved_ApplicationName,
    &QelDocumentInfo::LastSaved_ApplicationVendor, &QelDocumentInfo::LastSaved_ApplicationVersion,
    &QelDocumentInfo::LastSaved_DateTime_GMT,     &QelDocumentInfo::DocumentEmbeddedUrl,
};

void DocInfoWriteEmpty(QelProperty& property, bool checkEqual)
{
    if (property.GetDataType().GetType() == kQelValueDateTime) {
        const QelDateTime none;
        property.Set(&none, kQelValueDateTime, checkEqual);
    } else {
        const QelString empty;
        property.Set(&empty, kQelValueString, checkEqual);
    }
}

} // namespace

QelDocumentInfo* QelDocumentInfo::Create(QelManager* manager, const char* name)
{
    return manager ? static_cast<QelDocumentInfo*>(manager->CreateObject(ClassId, name)) : nullptr;
}

QelDocumentInfo* QelDocumentInfo::CreateInContainer(QelObject* container, const char* name)
{
    if (!container || !container->GetManager()) return nullptr;
    return static_cast<QelDocumentInfo*>(container->GetManager()->CreateObject(ClassId, name, container));
}

QelObject* QelDocumentInfo::Allocate(QelManager* manager, const char* name, const QelObject* source)
{
    void* block = QelMalloc(sizeof(QelDocumentInfo));
    if (!block) return nullptr;
    return CompleteAllocation(new (block) QelDocumentInfo(manager, name), source);
}

QelDocumentInfo::~QelDocumentInfo()
{
    for (const DocInfoPropertyRow& row : kDocInfoProperties) this->*row.member = QelProperty();
}

void QelDocumentInfo::ConstructProperties(bool first)
{
    QelObject::ConstructProperties(first);
    for (const DocInfoPropertyRow& row : kDocInfoProperties) {
        const QelDataType& dataType = QelGetStandardDataType(row.dataType);
        bool found = false;
        QelProperty property = row.parent
                                   ? QelProperty::Create(this->*row.parent, dataType, row.name, "", true, &found)
                                   : QelProperty::Create(this, dataType, row.name, "", true, &found);
        this->*row.member = property;
        // The compounds only group their children: no value, no flag.
        if (row.kind == DocInfoKind::Compound) continue;
        if (first || !found) {
            property.ModifyFlag(row.flags, true);
            if (row.kind == DocInfoKind::Object) {
                if (property.NotifySetRequest()) property.DisconnectAllSourceObjects();
            } else {
                DocInfoWriteEmpty(property, false);
            }
        }
        property.ModifyFlag(kQelPropertyFlagDeclared, true);
    }
}

void QelDocumentInfo::Destruct(bool recursive)
{
    ClearValues(!IsBulkTeardown());
    QelObject::Destruct(recursive);
}

QelObject& QelDocumentInfo::Copy(const QelObject& other)
{
    if (!CanCopyFrom(&other)) return *this;
    QelObject::Copy(other);
    const QelDocumentInfo& info = static_cast<const QelDocumentInfo&>(other);
    Title = info.Title;
    Subject = info.Subject;
    Author = info.Author;
    Keywords = info.Keywords;
    Revision = info.Revision;
    Comment = info.Comment;
    return *this;
}

QelThumbnail* QelDocumentInfo::GetSceneThumbnail() const
{
    SceneThumbnail.NotifyGetRequest();
    QelObject* source = SceneThumbnail.GetSourceObject(0);
    if (!source || !source->GetClassId().Is(QelThumbnail::ClassId)) return nullptr;
    return static_cast<QelThumbnail*>(source);
}

void QelDocumentInfo::SetSceneThumbnail(QelThumbnail* thumbnail)
{
    if (!SceneThumbnail.NotifySetRequest()) return;
    SceneThumbnail.DisconnectAllSourceObjects();
    if (thumbnail && SceneThumbnail.ConnectSourceObject(thumbnail)) {
        SceneThumbnail.SetInheritType(0);
        SceneThumbnail.NotifyValueSet();
    }
}

void QelDocumentInfo::Clear() { ClearValues(true); }

void QelDocumentInfo::ClearValues(bool dropThumbnail)
{
    Title = QelString();
    Subject = QelString();
    Author = QelString();
    Keywords = QelString();
    Revision = QelString();
    Comment = QelString();
    if (dropThumbnail) SetSceneThumbnail(nullptr);
    for (QelProperty QelDocumentInfo::*member : kDocInfoClearedProperties) DocInfoWriteEmpty(this->*member, true);
}
