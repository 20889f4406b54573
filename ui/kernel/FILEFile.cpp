#include "ui/kernel/FILEFile.h"

#include "platform/PlatformFileSystem.h"
#include "platform/PlatformProcess.h"

#include <cerrno>
#include <cstdint>

namespace Vantorium {
namespace {

int32_t NarrowPosition(int64_t value) { return value > INT32_MAX ? -1 : int32_t(value); }

} // namespace

const char* FILEFile::ModeForFlags(int32_t flags)
{
    if (flags & Open_Truncate) return (flags & Open_Read) ? "w+b" : "wb";
    if (flags & Open_Append) return (flags & Open_Read) ? "a+b" : "ab";
    if (flags & Open_Write) return "r+b";
    return "rb";
}

FILEFile::FILEFile(const String& path, int32_t flags) : FileName(path), OpenFlags(flags)
{
    // An empty path finds no file.
    errno = ENOENT;
    pFile = Platform::OpenFile(FileName.ToCStr(), ModeForFlags(flags));
    if (pFile) std::rewind(pFile);
    Opened = pFile != nullptr;
    ErrorCode = Opened ? 0 : FileErrorFromErrno(errno);
}

FILEFile::~FILEFile()
{
    if (pFile) std::fclose(pFile);
}

int64_t FILEFile::LTell()
{
    if (!pFile) return -1;
    const int64_t at = Platform::TellFile(pFile);
    if (at < 0) ErrorCode = FileErrorFromErrno(errno);
    return at;
}

int32_t FILEFile::Tell()
{
    const int64_t at = LTell();
    if (at > INT32_MAX) {
        ErrorCode = Error_IOError;
        return -1;
    }
    return int32_t(at);
}

int64_t FILEFile::LGetLength()
{
    const int64_t at = LTell();
    if (at < 0) return -1;
    if (!Platform::SeekFile(pFile, 0, 2)) {
        ErrorCode = FileErrorFromErrno(errno);
        return -1;
    }
    const int64_t length = LTell();
    Platform::SeekFile(pFile, at, 0);
    return length;
}

int32_t FILEFile::GetLength()
{
    const int64_t length = LGetLength();
    return length < 0 ? -1 : NarrowPosition(length);
}

int32_t FILEFile::Read(void* buffer, int32_t count)
{
    if (!pFile || count < 0 || (!buffer && count > 0)) return -1;
    if (LastOp == Op_Write) std::fflush(pFile);
    LastOp = Op_Read;
    const size_t got = std::fread(buffer, 1, size_t(count), pFile);
    // The end of the file is no failure; an error of the stream is.
    if (got < size_t(count) && std::ferror(pFile)) {
        ErrorCode = FileErrorFromErrno(errno);
        std::clearerr(pFile);
    }
    return int32_t(got);
}

int32_t FILEFile::Write(const void* bytes, int32_t count)
{
    if (!pFile || count < 0 || (!bytes && count > 0)) return -1;
    if (LastOp == Op_Read) std::fflush(pFile);
    LastOp = Op_Write;
    const size_t put = std::fwrite(bytes, 1, size_t(count), pFile);
    if (put < size_t(count)) {
        ErrorCode = FileErrorFromErrno(errno);
        std::clearerr(pFile);
    }
    return int32_t(put);
}

int64_t FILEFile::LSeek(int64_t offset, int32_t origin)
{
    if (!pFile || origin < 0 || origin > 2) return -1;
    if (origin == Seek_Set && offset == LTell()) return offset;
    if (!Platform::SeekFile(pFile, offset, origin)) {
        ErrorCode = FileErrorFromErrno(errno);
        return -1;
    }
    LastOp = Op_None;
    return LTell();
}

int32_t FILEFile::Seek(int32_t offset, int32_t origin)
{
    const int64_t at = LSeek(offset, origin);
    return at < 0 ? -1 : NarrowPosition(at);
}

int32_t FILEFile::SkipBytes(int32_t count)
{
    const int64_t from = LTell();
    if (from < 0) return -1;
    const int64_t to = LSeek(count, Seek_Cur);
    if (to < 0) return -1;
    return int32_t(to - from);
}

int32_t FILEFile::BytesAvailable()
{
    const int64_t length = LGetLength();
    const int64_t at = LTell();
    if (length < 0 || at < 0) {
        ErrorCode = FileErrorFromErrno(errno);
        return 0;
    }
    ErrorCode = 0;
    const int64_t left = length - at;
    return left > INT32_MAX ? INT32_MAX : int32_t(left < 0 ? 0 : left);
}

bool FILEFile::Flush() { return pFile && std::fflush(pFile) == 0; }

bool FILEFile::ChangeSize(int32_t newSize)
{
    ErrorCode = Error_IOError;
    return false;
}

int FILEFile::GetDescriptor() { return pFile ? Platform::DescriptorOf(pFile) : -1; }

bool FILEFile::Close()
{
    if (!pFile) return false;
    const int rc = std::fclose(pFile);
    pFile = nullptr;
    Opened = false;
    if (rc != 0) {
        ErrorCode = FileErrorFromErrno(errno);
        return false;
    }
    ErrorCode = 0;
    return true;
}

} // namespace Vantorium
