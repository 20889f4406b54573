#include "sdk/core/QelClassId.h"

#include "sdk/core/QelMemory.h"

namespace {

bool LostText(const QelString& copy, const char* text) { return copy.IsEmpty() && text && *text; }

} // namespace

QelClassId::QelClassId(const char* name, const QelClassId& parent, QelAllocateFunction allocate,
                       const char* fileTypeName, const char* fileSubTypeName)
{
    QelClassIdInfo* info = QelNew<QelClassIdInfo>();
    if (!info) return;
    info->name = name;
    info->parent = parent.mInfo;
    info->allocate = allocate;
    info->fileTypeName = fileTypeName;
    info->fileSubTypeName = fileSubTypeName;
    // A copy that failed reads empty; a record under the wrong name is worse than none.
    if (LostText(info->name, name) || LostText(info->fileTypeName, fileTypeName) ||
        LostText(info->fileSubTypeName, fileSubTypeName)) {
        QelDelete(info);
        return;
    }
    mInfo = info;
}

void QelClassId::Destroy()
{
    QelClassIdInfo* info = mInfo;
    mInfo = nullptr;
    QelDelete(info);
}

const char* QelClassId::GetName() const { return mInfo ? mInfo->name.Buffer() : ""; }

QelClassId QelClassId::GetParent() const { return mInfo ? QelClassId(mInfo->parent) : QelClassId(); }

bool QelClassId::Is(const QelClassId& other) const
{
    if (!other.mInfo) return false;
    for (const QelClassIdInfo* info = mInfo; info; info = info->parent)
        if (info == other.mInfo) return true;
    return false;
}

QelObject* QelClassId::Create(QelManager* manager, const char* name, const QelObject* source) const
{
    if (!mInfo || !mInfo->allocate) return nullptr;
    return mInfo->allocate(manager, name, source);
}

bool QelClassId::SetAllocateFunction(QelAllocateFunction allocate)
{
    if (!mInfo) return false;
    mInfo->allocate = allocate;
    return true;
}

const char* QelClassId::GetFileTypeName(bool inherit) const
{
    if (!mInfo) return "";
    const QelClassIdInfo* info = mInfo;
    if (inherit)
        while (info->fileTypeName.IsEmpty() && info->parent) info = info->parent;
    return info->fileTypeName.Buffer();
}

const char* QelClassId::GetFileSubTypeName() const { return mInfo ? mInfo->fileSubTypeName.Buffer() : ""; }

bool QelClassId::SetFileTypeName(const char* name)
{
    if (!mInfo) return false;
    mInfo->fileTypeName = name;
    return true;
}

bool QelClassId::SetFileSubTypeName(const char* name)
{
    if (!mInfo) return false;
    mInfo->fileSubTypeName = name;
    return true;
}

void QelClassId::SetObjectNamePrefix(const char* prefix)
{
    if (mInfo) mInfo->objectNamePrefix = prefix;
}

const char* QelClassId::GetObjectNamePrefix() const
{
    if (!mInfo) return "";
    const QelClassIdInfo* info = mInfo;
    while (info->objectNamePrefix.IsEmpty() && info->parent) info = info->parent;
    return info->objectNamePrefix.Buffer();
}

QelPropertyHandle* QelClassId::GetClassRootProperty() const { return mInfo ? &mInfo->classRootProperty : nullptr; }

int QelClassId::IncrementInstanceCount() { return mInfo ? ++mInfo->instanceCount : 0; }

int QelClassId::DecrementInstanceCount() { return mInfo ? --mInfo->instanceCount : 0; }

int QelClassId::GetInstanceCount() const { return mInfo ? mInfo->instanceCount : 0; }
