#include "sdk/formats/cache/QelStripNamespace.h"

#include "sdk/core/QelString.h"
#include "sdk/object/QelObject.h"

#include <cstring>

const char* QelStripNamespace(const char* name)
{
    if (!name) return "";
    const char* separator = std::strstr(name, "::");
    return separator ? separator + 2 : name;
}

QelString QelStripNamespace(const QelString& name) { return QelObject::StripPrefix(name); }
