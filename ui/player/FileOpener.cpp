#include "ui/player/FileOpener.h"

#include "ui/kernel/Log.h"
#include "ui/kernel/SysFile.h"
#include "ui/player/URLBuilder.h"

namespace Vantorium::Wqo {

File* FileOpener::OpenFile(const char* url, int32_t flags, int32_t mode)
{
    FileStat stat;
    if ((flags & File::Open_Write) == 0 && (!SysFile::GetFileStat(&stat, String(url)) || !stat.IsRegular)) return nullptr;
    return new SysFile(String(url), flags, mode);
}

int64_t FileOpener::GetFileModifyTime(const char* url)
{
    FileStat stat;
    return SysFile::GetFileStat(&stat, String(url)) ? stat.ModifyTime : 0;
}

File* FileOpener::OpenFileEx(const char* url, Log* log, int32_t flags, int32_t mode)
{
    Ptr<File> file = Ptr<File>::Adopt(OpenFile(url, flags, mode));
    if (file && file->IsValid()) {
        File* out = file.Get();
        out->AddRef();
        return out;
    }
    if (log) log->LogMessageById(LogMessageId(0x31000), "Loader failed to open '%s'", url);
    return nullptr;
}

File* FileOpener::OpenFileInside(const char* url, const String& folder, Log* log)
{
    Ptr<File> file = Ptr<File>::Adopt(OpenFileEx(url, log));
    if (!file) return nullptr;
    if (!URLBuilder::OpenedInside(file.Get(), folder)) {
        if (log) log->LogMessageById(LogMessageId(0x31000), "Loader: '%s' lies outside its movie's folder once opened; not read", url);
        return nullptr;
    }
    File* out = file.Get();
    out->AddRef();
    return out;
}

} // namespace Vantorium::Wqo
