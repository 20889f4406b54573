// SysFile: the file the player's file opener makes. It opens a FILEFile, wraps it in a
// BufferedFile when asked, and holds an UnopenedFile whenever nothing is open, so every call on a
// file that could not be opened fails quietly with a missing-file error.
#pragma once

#include "ui/kernel/DelegatedFile.h"
#include "ui/kernel/String.h"

namespace Vantorium {

// Filled by SysFile::GetFileStat.
struct FileStat {
    int64_t ModifyTime = 0; // seconds since 1970
    int64_t AccessTime = 0; // seconds since 1970
    int64_t FileSize = 0;
    bool IsRegular = false; // a plain file, not a folder, pipe or device
};

class SysFile : public DelegatedFile {
public:
    SysFile();
    // The permission mode is kept for callers that pass one; it is not used.
    SysFile(const String& path, int32_t flags = Open_Read | Open_Buffered, int32_t mode = 0666);

    bool Open(const String& path, int32_t flags = Open_Read | Open_Buffered, int32_t mode = 0666);
    int32_t GetErrorCode() override { return pFile ? pFile->GetErrorCode() : Error_FileNotFound; }
    bool Close() override;

    static bool GetFileStat(FileStat* stat, const String& path);

private:
    void BecomeUnopened();
};

} // namespace Vantorium
