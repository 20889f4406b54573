// FILEFile: a disk file over the C library's streams. Paths are UTF-8 ("\" is read as a
// separator). The open mode follows the flags: truncate "w+b" (with read) or "wb"; append "a+b"
// (with read) or "ab"; write "r+b"; otherwise "rb". Positions beyond 32 bits are available through
// the 64-bit operations; the 32-bit ones report -1 for them.
#pragma once

#include "ui/kernel/File.h"
#include "ui/kernel/String.h"

#include <cstdio>

namespace Vantorium {

class FILEFile : public File {
public:
    FILEFile(const String& path, int32_t flags);
    ~FILEFile() override;

    const char* GetFilePath() override { return FileName.ToCStr(); }
    bool IsValid() override { return Opened; }
    bool IsWritable() override { return Opened && (OpenFlags & Open_Write); }
    int32_t Tell() override;
    int64_t LTell() override;
    int32_t GetLength() override;
    int64_t LGetLength() override;
    int32_t GetErrorCode() override { return ErrorCode; }
    int32_t Write(const void* bytes, int32_t count) override;
    int32_t Read(void* buffer, int32_t count) override;
    int32_t SkipBytes(int32_t count) override;
    int32_t BytesAvailable() override;
    bool Flush() override;
    int32_t Seek(int32_t offset, int32_t origin = Seek_Set) override;
    int64_t LSeek(int64_t offset, int32_t origin = Seek_Set) override;
    bool ChangeSize(int32_t newSize) override;
    int32_t CopyFromStream(File* source, int32_t count) override { return CopyThroughWrite(source, count); }
    bool Close() override;
    int GetDescriptor() override;

    // The C library mode the flags select.
    static const char* ModeForFlags(int32_t flags);

private:
    enum { Op_None = 0, Op_Read = 1, Op_Write = 2 };

    String FileName;
    bool Opened = false;
    std::FILE* pFile = nullptr;
    int32_t OpenFlags;
    int32_t ErrorCode = 0;
    int32_t LastOp = Op_None;
};

} // namespace Vantorium
