#include "sdk/object/QelObject.h"

#include "sdk/core/QelMemory.h"
#include "sdk/object/QelManager.h"
#include "sdk/object/QelStringList.h"
#include "sdk/object/QelValueType.h"

#include <cstring>

QelClassId QelObject::ClassId;

namespace {

// Both process-wide, used from one thread at a time.
int64_t gNextUniqueId = 0;
int gBulkTeardown = 0;

} // namespace

QelObject::QelObject(QelManager* manager, const char* name)
    : mName(name), mManager(manager), mUniqueId(gNextUniqueId++)
{
}

QelObject::~QelObject() = default;

QelObject* QelObject::Create(QelManager* manager, const char* name)
{
    return manager ? manager->CreateObject(ClassId, name) : nullptr;
}

QelObject* QelObject::Create(QelObject* container, const char* name)
{
    if (!container || !container->GetManager()) return nullptr;
    return container->GetManager()->CreateObject(ClassId, name, container);
}

QelObject* QelObject::Allocate(QelManager* manager, const char* name, const QelObject* source)
{
    void* block = QelMalloc(sizeof(QelObject));
    if (!block) return nullptr;
    return CompleteAllocation(new (block) QelObject(manager, name), source);
}

QelObject* QelObject::CompleteAllocation(QelObject* object, const QelObject* source)
{
    object->Construct(source);
    if (!object->mRootProperty.IsValid()) {
        object->DestructAndFree(false);
        return nullptr;
    }
    object->SetObjectFlags(kQelObjectFlagNotify, true);
    return object;
}

void QelObject::Destroy(bool recursive)
{
    if (mManager) mManager->UnregisterObject(this);
    DestructAndFree(recursive);
}

void QelObject::DestructAndFree(bool recursive)
{
    Destruct(recursive);
    this->~QelObject();
    QelFree(this);
}

void QelObject::Construct(const QelObject* source)
{
    QelClassId classId = GetClassId();
    // A class that is not registered has nowhere to keep a template: no root, no object.
    if (!classId.IsValid()) return;
    QelPropertyHandle classRoot = GetClassRootProperty();
    classId.IncrementInstanceCount();

    bool first = false;
    if (source && classId.Is(source->GetClassId()) && source->mRootProperty.IsValid()) {
        // The source becomes the reference source: unchanged values follow it.
        mRootProperty = QelPropertyHandle::CreatePage(source->mRootProperty);
        mFlags = source->mFlags;
    } else {
        if (!classRoot.IsValid()) {
            classRoot = QelPropertyHandle::CreatePage(classId.GetName(), kQelValueUndefined);
            if (!classRoot.IsValid()) return;
            SetClassRootProperty(classRoot);
            first = true;
        }
        mRootProperty = QelPropertyHandle::CreatePage(classRoot);
    }
    if (!mRootProperty.IsValid()) return;

    mRootProperty.SetOwner(this);
    mRootProperty.BeginBatchLookup();
    ConstructProperties(first);
    mRootProperty.EndBatchLookup();
    // The first object's properties become the class defaults; it keeps only what it overrides.
    if (first) mRootProperty.PushToTemplate();
}

void QelObject::ConstructProperties(bool first) {}

void QelObject::Destruct(bool recursive)
{
    mRootProperty.Destroy();
    QelClassId classId = GetClassId();
    if (classId.GetInstanceCount() > 0 && classId.DecrementInstanceCount() == 0) {
        QelPropertyHandle* classRoot = classId.GetClassRootProperty();
        if (classRoot) {
            classRoot->Destroy();
            *classRoot = QelPropertyHandle();
        }
    }
}

bool QelObject::GetObjectFlag8() const { return GetObjectFlags(kQelObjectFlag8); }

void QelObject::SetObjectFlag8(bool value) { SetObjectFlags(kQelObjectFlag8, value); }

bool QelObject::ContentWriteTo(QelStream& stream) const { return false; }

bool QelObject::ContentReadFrom(const QelStream& stream) { return false; }

const char* QelObject::Localize(const char* text, const char* defaultText) const
{
    if (mManager) return mManager->Localize(text, defaultText);
    return defaultText ? defaultText : text;
}

void QelObject::Compact() {}

void QelObject::ContentClear() {}

bool QelObject::ReservedQuery() const { return false; }

QelString QelObject::GetTypeName() const { return QelString(GetRuntimeClassId().GetFileSubTypeName()); }

QelStringList QelObject::GetTypeFlags() const { return QelStringList(); }

void QelObject::SetObjectFlags(uint32_t bits, bool value)
{
    if (value)
        mFlags |= bits;
    else
        mFlags &= ~bits;
}

QelString QelObject::GetNameWithTypePrefix() const
{
    QelString result = GetTypePrefix();
    result += mName.GetCurrentName();
    return result;
}

QelString QelObject::GetNameWithoutNameSpace() const
{
    const char* nameSpace = mName.GetNameSpace();
    QelString name(mName.GetCurrentName());
    if (QelString::IsEmpty(nameSpace)) return name;
    const int at = name.Find(nameSpace);
    if (at < 0) return name;
    // Drop the name space, then the separator that followed it.
    const size_t length = std::strlen(nameSpace);
    QelString rest = name.Left(size_t(at)) + name.Mid(size_t(at) + length);
    return rest.IsEmpty() ? rest : rest.Mid(1);
}

QelArray<QelString*> QelObject::GetNameSpaceArray(char separator) const
{
    QelArray<QelString*> levels;
    mName.GetNameSpaceArray(levels, separator);
    return levels;
}

QelString QelObject::GetTypePrefix() const { return QelString(GetRuntimeClassId().GetObjectNamePrefix()); }

QelString QelObject::StripPrefix(const char* name)
{
    QelString text(name);
    const int at = text.Find("::");
    return at < 0 ? text : text.Mid(size_t(at) + 2);
}

QelString QelObject::StripToLastColon(const char* name)
{
    QelString text(name);
    const int at = text.ReverseFind(':');
    return at < 0 ? text : text.Mid(size_t(at) + 1);
}

QelClassId QelObject::GetRuntimeClassId() const { return mRuntimeClass.IsValid() ? mRuntimeClass : GetClassId(); }

QelPropertyHandle QelObject::GetClassRootProperty() const
{
    const QelPropertyHandle* root = GetClassId().GetClassRootProperty();
    return root ? *root : QelPropertyHandle();
}

void QelObject::SetClassRootProperty(const QelPropertyHandle& root) const
{
    if (QelPropertyHandle* slot = GetClassId().GetClassRootProperty()) *slot = root;
}

int QelObject::CountProperties() const
{
    int count = 0;
    for (QelPropertyHandle p = mRootProperty.GetFirstDescendant(); p.IsValid(); p = mRootProperty.GetNextDescendant(p))
        ++count;
    return count;
}

void QelObject::SetBulkTeardown(bool on) { gBulkTeardown = on ? 1 : 0; }

bool QelObject::IsBulkTeardown() { return gBulkTeardown != 0; }
