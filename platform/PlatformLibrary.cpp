#include "platform/PlatformLibrary.h"

#include <dlfcn.h>

namespace Platform {

void* LibraryOpen(const char* path)
{
    if (!path || !*path) return nullptr;
    return dlopen(path, RTLD_NOW | RTLD_LOCAL);
}

void* LibrarySymbol(void* library, const char* name)
{
    if (!library || !name || !*name) return nullptr;
    return dlsym(library, name);
}

bool LibraryClose(void* library)
{
    if (!library) return false;
    return dlclose(library) == 0;
}

} // namespace Platform
