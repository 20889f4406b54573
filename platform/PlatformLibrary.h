// Dynamic libraries (shared objects, extension "so").
#pragma once

namespace Platform {

inline constexpr const char* kLibraryExtension = "so";

// Loads the library at a UTF-8 path, resolving every symbol now; null for a null or empty path or
// a failed load. A path without "/" is searched for the way the dynamic loader searches.
void* LibraryOpen(const char* path);
// The address of an exported symbol; null for a null library, a null or empty name, or no export.
void* LibrarySymbol(void* library, const char* name);
// Drops one load of the library; false for null or when the loader refuses.
bool LibraryClose(void* library);

} // namespace Platform
