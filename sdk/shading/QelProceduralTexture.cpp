#include "sdk/shading/QelProceduralTexture.h"

#include "sdk/core/QelMemory.h"
#include "sdk/object/QelDataType.h"
#include "sdk/object/QelManager.h"

#include <new>

QelClassId QelProceduralTexture::ClassId;

QelProceduralTexture::QelProceduralTexture(QelManager* manager, const char* name) : QelTexture(manager, name) {}

QelProceduralTexture::~QelProceduralTexture() { BlobProp = QelProperty(); }

QelProceduralTexture* QelProceduralTexture::Create(QelManager* manager, const char* name)
{
    return manager ? static_cast<QelProceduralTexture*>(manager->CreateObject(ClassId, name)) : nullptr;
}

QelProceduralTexture* QelProceduralTexture::CreateInContainer(QelObject* container, const char* name)
{
    if (!container || !container->GetManager()) return nullptr;
    return static_cast<QelProceduralTexture*>(container->GetManager()->CreateObject(ClassId, name, container));
}

QelObject* QelProceduralTexture::Allocate(QelManager* manager, const char* name, const QelObject* source)
{
    void* block = QelMalloc(sizeof(QelProceduralTexture));
    if (!block) return nullptr;
    return CompleteAllocation(new (block) QelProceduralTexture(manager, name), source);
}

void QelProceduralTexture::Construct(const QelObject* source)
{
    QelTexture::Construct(source);
    ResetBlob();
}

void QelProceduralTexture::ConstructProperties(bool first)
{
    QelTexture::ConstructProperties(first);
    bool found = false;
    BlobProp = QelProperty::Create(this, QelGetStandardDataType(kQelDataTypeBlob), "BlobProp", "", true, &found);
    if (first || !found) {
        const QelBlob empty;
        BlobProp.Set(&empty, kQelValueBlob, false);
    }
    BlobProp.ModifyFlag(kQelPropertyFlagDeclared, true);
}

void QelProceduralTexture::Reset()
{
    QelTexture::Reset();
    ResetBlob();
}

QelObject& QelProceduralTexture::Copy(const QelObject& other)
{
    if (CanCopyFrom(&other)) QelTexture::Copy(other);
    return *this;
}

void QelProceduralTexture::SetBlob(const QelBlob& blob)
{
    if (BlobProp.IsValid()) BlobProp.Set(blob);
}

QelBlob QelProceduralTexture::GetBlob() const { return BlobProp.IsValid() ? BlobProp.Get<QelBlob>() : QelBlob(); }

void QelProceduralTexture::ResetBlob()
{
    QelTexture::Reset();
    SetBlob(QelBlob());
}

bool QelProceduralTexture::IsEqual(const QelProceduralTexture& other) const
{
    return QelTexture::IsEqual(other) && GetBlob() == other.GetBlob();
}
