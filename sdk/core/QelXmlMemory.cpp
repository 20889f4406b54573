#include "sdk/core/QelXmlMemory.h"

#include "sdk/core/QelMemory.h"

#include <libxml/xmlmemory.h>

bool QelInstallXmlMemoryHooks()
{
    // libxml2's atomic allocations (blocks without pointers) need nothing special here.
    const bool plain = xmlMemSetup(&QelFree, &QelMalloc, &QelRealloc, &QelStrDup) == 0;
    const bool gc = xmlGcMemSetup(&QelFree, &QelMalloc, &QelMalloc, &QelRealloc, &QelStrDup) == 0;
    return plain && gc;
}
