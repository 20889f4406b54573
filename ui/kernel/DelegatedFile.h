// DelegatedFile: forwards every operation to another file, whose reference it holds. Without a
// delegate every operation fails quietly.
#pragma once

#include "ui/kernel/File.h"

namespace Vantorium {

class DelegatedFile : public File {
public:
    explicit DelegatedFile(File* delegate) : pFile(delegate) {}

    const char* GetFilePath() override { return pFile ? pFile->GetFilePath() : nullptr; }
    bool IsValid() override { return pFile && pFile->IsValid(); }
    bool IsWritable() override { return pFile && pFile->IsWritable(); }
    int32_t Tell() override { return pFile ? pFile->Tell() : -1; }
    int64_t LTell() override { return pFile ? pFile->LTell() : -1; }
    int32_t GetLength() override { return pFile ? pFile->GetLength() : -1; }
    int64_t LGetLength() override { return pFile ? pFile->LGetLength() : -1; }
    int32_t GetErrorCode() override { return pFile ? pFile->GetErrorCode() : Error_FileNotFound; }
    int32_t Write(const void* bytes, int32_t count) override { return pFile ? pFile->Write(bytes, count) : -1; }
    int32_t Read(void* buffer, int32_t count) override { return pFile ? pFile->Read(buffer, count) : -1; }
    int32_t SkipBytes(int32_t count) override { return pFile ? pFile->SkipBytes(count) : -1; }
    int32_t BytesAvailable() override { return pFile ? pFile->BytesAvailable() : 0; }
    bool Flush() override { return pFile && pFile->Flush(); }
    int32_t Seek(int32_t offset, int32_t origin = Seek_Set) override { return pFile ? pFile->Seek(offset, origin) : -1; }
    int64_t LSeek(int64_t offset, int32_t origin = Seek_Set) override
    {
        return pFile ? pFile->LSeek(offset, origin) : -1;
    }
    bool ChangeSize(int32_t newSize) override { return pFile && pFile->ChangeSize(newSize); }
    int32_t CopyFromStream(File* source, int32_t count) override
    {
        return pFile ? pFile->CopyFromStream(source, count) : -1;
    }
    bool Close() override { return pFile && pFile->Close(); }
    int GetDescriptor() override { return pFile ? pFile->GetDescriptor() : -1; }

    File* GetDelegate() const { return pFile.Get(); }

protected:
    Ptr<File> pFile;
};

// A placeholder whose every operation fails; GetErrorCode reports a missing file.
class UnopenedFile : public File {
public:
    const char* GetFilePath() override { return nullptr; }
    bool IsValid() override { return false; }
    bool IsWritable() override { return false; }
    int32_t Tell() override { return 0; }
    int64_t LTell() override { return 0; }
    int32_t GetLength() override { return 0; }
    int64_t LGetLength() override { return 0; }
    int32_t GetErrorCode() override { return Error_FileNotFound; }
    int32_t Write(const void*, int32_t) override { return -1; }
    int32_t Read(void*, int32_t) override { return -1; }
    int32_t SkipBytes(int32_t) override { return 0; }
    int32_t BytesAvailable() override { return 0; }
    bool Flush() override { return false; }
    int32_t Seek(int32_t, int32_t = Seek_Set) override { return -1; }
    int64_t LSeek(int64_t, int32_t = Seek_Set) override { return -1; }
    int32_t SeekToBegin() override { return -1; }
    bool ChangeSize(int32_t) override { return false; }
    int32_t CopyFromStream(File*, int32_t) override { return -1; }
    bool Close() override { return false; }
};

} // namespace Vantorium
