#include "platform/PlatformTempFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>

namespace Platform {

std::FILE* OpenTemporaryFile(const char* folder, const char* prefix, std::string& path)
{
    path.clear();
    if (!folder || !*folder) return nullptr;
    std::string name(folder);
    for (char& c : name)
        if (c == '\\') c = '/';
    if (name.back() != '/') name += '/';
    if (prefix) name += prefix;
    name += "XXXXXX";
    const int fd = mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) return nullptr;
    std::FILE* file = fdopen(fd, "w+b");
    if (!file) {
        close(fd);
        unlink(name.c_str());
        return nullptr;
    }
    path = std::move(name);
    return file;
}

} // namespace Platform
