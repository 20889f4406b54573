#include "ui/kernel/SysFile.h"

#include "platform/PlatformFileSystem.h"
#include "ui/kernel/BufferedFile.h"
#include "ui/kernel/FILEFile.h"

namespace Vantorium {

SysFile::SysFile() : DelegatedFile(nullptr) { BecomeUnopened(); }

SysFile::SysFile(const String& path, int32_t flags, int32_t mode) : DelegatedFile(nullptr) { Open(path, flags, mode); }

void SysFile::BecomeUnopened() { pFile = Ptr<File>::Adopt(new UnopenedFile()); }

bool SysFile::Open(const String& path, int32_t flags, int32_t mode)
{
    Ptr<File> opened = Ptr<File>::Adopt(new FILEFile(path, flags));
    if (!opened || !opened->IsValid()) {
        BecomeUnopened();
        return false;
    }
    pFile = opened;
    if (flags & Open_Buffered) {
        Ptr<File> buffered = Ptr<File>::Adopt(new BufferedFile(opened.Get()));
        if (buffered) pFile = buffered;
    }
    return true;
}

bool SysFile::Close()
{
    if (!IsValid()) return false;
    pFile->Close();
    BecomeUnopened();
    return true;
}

bool SysFile::GetFileStat(FileStat* stat, const String& path)
{
    Platform::FileStatus status;
    if (!stat || !Platform::GetFileStatus(path.ToCStr(), status)) return false;
    stat->ModifyTime = status.modificationTime;
    stat->AccessTime = status.accessTime;
    stat->FileSize = status.size;
    stat->IsRegular = status.isFile;
    return true;
}

} // namespace Vantorium
