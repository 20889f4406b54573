#include "sdk/core/QelDynamicLibrary.h"

#include "platform/PlatformLibrary.h"

void* QelLoadLibrary(const char* path) { return Platform::LibraryOpen(path); }

void* QelGetProcAddress(void* library, const char* name) { return Platform::LibrarySymbol(library, name); }

bool QelFreeLibrary(void* library) { return Platform::LibraryClose(library); }
