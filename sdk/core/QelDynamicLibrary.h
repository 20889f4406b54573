// Loading of dynamic libraries (plug-ins and reader or writer modules). Paths are UTF-8, which is
// also the system's own encoding, so they go to the loader unchanged. Handles are opaque.
#pragma once

// Null for a null or empty path or a failed load.
void* QelLoadLibrary(const char* path);
// Null for a null handle, a null or empty name, or a missing export.
void* QelGetProcAddress(void* library, const char* name);
// False for null; otherwise whether the library was unloaded.
bool QelFreeLibrary(void* library);
