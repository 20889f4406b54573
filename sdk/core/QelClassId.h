// Run-time class handles. A QelClassId is one pointer to a QelClassIdInfo record (null: the empty
// id); it owns nothing, copies share the record and two ids are equal exactly when they point at
// the same record. Every query on the empty id answers the neutral value ("" , null, false, 0).
// Each SDK class keeps its id in a static member named ClassId, empty until the class table fills it.
#pragma once

#include "sdk/core/QelPropertyHandle.h"
#include "sdk/core/QelString.h"

class QelManager;
class QelObject;

// Creates an object of a class: (manager, object name, reference source or null) -> object or null.
using QelAllocateFunction = QelObject* (*)(QelManager* manager, const char* name, const QelObject* source);

// One per registered class, from QelMalloc.
struct QelClassIdInfo {
    QelString name;
    QelClassIdInfo* parent = nullptr;
    QelAllocateFunction allocate = nullptr;
    QelString fileTypeName;
    QelString fileSubTypeName;
    QelString objectNamePrefix;
    QelPropertyHandle classRootProperty; // the class template, invalid while no object of the class lives
    int instanceCount = 0;
};

class QelClassId {
public:
    QelClassId() = default;
    explicit QelClassId(QelClassIdInfo* info) : mInfo(info) {}
    // Makes a new record; null type names are stored empty. The id is empty when allocation fails.
    QelClassId(const char* name, const QelClassId& parent, QelAllocateFunction allocate,
               const char* fileTypeName, const char* fileSubTypeName);

    // Destroys and frees the record and empties this id; other copies are left dangling.
    void Destroy();

    bool IsValid() const { return mInfo != nullptr; }
    QelClassIdInfo* GetInfo() const { return mInfo; }

    const char* GetName() const;
    QelClassId GetParent() const;
    // True when this class is `other` or derives from it; false when either id is empty.
    bool Is(const QelClassId& other) const;

    friend bool operator==(const QelClassId& a, const QelClassId& b) { return a.mInfo == b.mInfo; }
    friend bool operator!=(const QelClassId& a, const QelClassId& b) { return a.mInfo != b.mInfo; }

    // Runs the allocate function; null for the empty id or a class without one.
    QelObject* Create(QelManager* manager, const char* name, const QelObject* source) const;
    bool SetAllocateFunction(QelAllocateFunction allocate);

    // With inherit set, an empty own name gives the nearest ancestor's non-empty one.
    const char* GetFileTypeName(bool inherit) const;
    // Never inherited.
    const char* GetFileSubTypeName() const;
    bool SetFileTypeName(const char* name);
    bool SetFileSubTypeName(const char* name);
    void SetObjectNamePrefix(const char* prefix);
    // Always inherited from the nearest ancestor that has one.
    const char* GetObjectNamePrefix() const;

    QelPropertyHandle* GetClassRootProperty() const;

    int IncrementInstanceCount();
    int DecrementInstanceCount();
    int GetInstanceCount() const;

private:
    QelClassIdInfo* mInfo = nullptr;
};

// The object when it is not null and its class (the virtual GetClassId) is T's class or derives
// from it; otherwise null.
template <typename T, typename U> inline T* QelCast(U* object)
{
    return object && object->GetClassId().Is(T::ClassId) ? static_cast<T*>(object) : nullptr;
}

template <typename T, typename U> inline const T* QelCast(const U* object)
{
    return object && object->GetClassId().Is(T::ClassId) ? static_cast<const T*>(object) : nullptr;
}
