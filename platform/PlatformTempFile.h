// Temporary files that stay open: the file is made by mkostemp (mode 0600, close-on-exec) and the
// handle wraps that same descriptor, so the name is never opened a second time and nothing can be
// slipped in between creation and use. The caller deletes the file by its path when done.
#pragma once

#include <cstdio>
#include <string>

namespace Platform {

// Creates "<folder>/<prefix>XXXXXX" (folder "\" separators read as "/") and returns it open for
// reading and writing in binary mode, with its path; null (path empty) when the folder is empty
// or the file cannot be made.
std::FILE* OpenTemporaryFile(const char* folder, const char* prefix, std::string& path);

} // namespace Platform
