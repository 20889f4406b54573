// File: the middleware's counted, virtual file interface, through which movies, images and fonts
// are read. Failures are reported by the result (false, -1, 0 bytes) and GetErrorCode; nothing is
// logged. Sizes and positions are 32-bit in the plain operations and 64-bit in the L operations.
// File objects are not synchronised (one thread at a time); their counts are atomic.
#pragma once

#include "ui/kernel/RefCount.h"

#include <cstdint>

namespace Vantorium {

class File : public RefCountBase<File, 2> {
public:
    enum OpenFlags : int32_t {
        Open_Read = 1,
        Open_Write = 2,
        Open_Truncate = 4,
        Open_Append = 8,
        Open_Buffered = 0x20,
    };
    enum Errors : int32_t {
        Error_FileNotFound = 0x1001,
        Error_Access = 0x1002,
        Error_IOError = 0x1003,
        Error_DiskFull = 0x1004,
    };
    enum SeekOrigin : int32_t { Seek_Set = 0, Seek_Cur = 1, Seek_End = 2 };

    virtual const char* GetFilePath() = 0;
    virtual bool IsValid() = 0;
    virtual bool IsWritable() = 0;
    virtual int32_t Tell() = 0;
    virtual int64_t LTell() = 0;
    virtual int32_t GetLength() = 0;
    virtual int64_t LGetLength() = 0;
    virtual int32_t GetErrorCode() = 0;
    virtual int32_t Write(const void* bytes, int32_t count) = 0;
    virtual int32_t Read(void* buffer, int32_t count) = 0;
    virtual int32_t SkipBytes(int32_t count) = 0;
    virtual int32_t BytesAvailable() = 0;
    virtual bool Flush() = 0;
    virtual int32_t Seek(int32_t offset, int32_t origin = Seek_Set) = 0;
    virtual int64_t LSeek(int64_t offset, int32_t origin = Seek_Set) = 0;
    virtual int32_t SeekToBegin() { return Seek(0, Seek_Set); }
    virtual bool ChangeSize(int32_t newSize) = 0;
    virtual int32_t CopyFromStream(File* source, int32_t count) = 0;
    virtual bool Close() = 0;
    // The operating-system descriptor the bytes come from; -1 for files that have none (memory,
    // inflated, closed). For checks on what was really opened, never for reading around the file.
    virtual int GetDescriptor() { return -1; }

protected:
    // Copies up to count bytes from source through this file's Write, in 16384-byte chunks;
    // stops at the first short write. Returns the bytes written.
    int32_t CopyThroughWrite(File* source, int32_t count);
};

// The error code of a failed C library call, from errno.
int32_t FileErrorFromErrno(int error);

// The part of a path after its last '\' or '/' (the whole text without one).
const char* GetShortFileName(const char* path);

// count header bytes of a file: data itself when it holds at least count bytes; otherwise they are
// read into scratch and the file is put back where it was. Null for a missing or unusable file or
// when fewer bytes came.
const uint8_t* PeekFileHeader(File* file, const uint8_t* data, int32_t dataSize, uint8_t* scratch, int32_t count);

} // namespace Vantorium
