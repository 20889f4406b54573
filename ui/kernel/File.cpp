#include "ui/kernel/File.h"

#include <cerrno>

namespace Vantorium {

int32_t FileErrorFromErrno(int error)
{
    switch (error) {
    case ENOENT:
        return File::Error_FileNotFound;
    case EACCES:
    case EPERM:
        return File::Error_Access;
    case ENOSPC:
        return File::Error_DiskFull;
    default:
        return File::Error_IOError;
    }
}

int32_t File::CopyThroughWrite(File* source, int32_t count)
{
    if (!source || count <= 0) return 0;
    uint8_t buffer[16384];
    int32_t total = 0;
    while (total < count) {
        const int32_t want = count - total < int32_t(sizeof buffer) ? count - total : int32_t(sizeof buffer);
        int32_t got = source->Read(buffer, want);
        if (got < 1) got = 0;
        const int32_t written = got ? Write(buffer, got) : 0;
        if (written > 0) total += written;
        if (written < want) break;
    }
    return total;
}

const char* GetShortFileName(const char* path)
{
    if (!path) return nullptr;
    const char* name = path;
    for (const char* p = path; *p; ++p)
        if (*p == '/' || *p == '\\') name = p + 1;
    return name;
}

const uint8_t* PeekFileHeader(File* file, const uint8_t* data, int32_t dataSize, uint8_t* scratch, int32_t count)
{
    if (!file || !file->IsValid()) return nullptr;
    if (data && dataSize >= count) return data;
    if (!scratch || count <= 0) return nullptr;
    const int64_t at = file->LTell();
    const int32_t got = file->Read(scratch, count);
    file->LSeek(at, File::Seek_Set);
    return got == count ? scratch : nullptr;
}

} // namespace Vantorium
