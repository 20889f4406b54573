// The two public creation forms every rigging class offers, written once: an object of T's class
// through the manager without container, or in the container's manager connected to the
// container (null for a null container or one without manager).
#pragma once

#include "sdk/object/QelManager.h"
#include "sdk/object/QelObject.h"

template <typename T> T* QelCreateOfClass(QelManager* manager, const char* name)
{
    return manager ? static_cast<T*>(manager->CreateObject(T::ClassId, name)) : nullptr;
}

template <typename T> T* QelCreateOfClassInContainer(QelObject* container, const char* name)
{
    if (!container || !container->GetManager()) return nullptr;
    return static_cast<T*>(container->GetManager()->CreateObject(T::ClassId, name, container));
}
