// QelFile: the SDK's one virtual interface for reading and writing bytes, here over a standard
// I/O file opened by a UTF-8 path or over a caller's QelStream. QelMemoryFile and
// QelBufferedFile implement the same slots over a memory block and over an own buffer.
// Sizes and offsets are 64-bit. Failure is a value: 0 bytes, false or null; nothing throws.
// Open modes: 1 "r", 2 "r+", 3 "w", 4 "w+", 5 "a" (binary adds "b").
// A file opened over a stream stays in stream mode after Close; use a new object for a path.
#pragma once

#include "sdk/core/QelString.h"

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>

class QelStream;

class QelFile {
public:
    QelFile();
    virtual ~QelFile();
    QelFile(const QelFile&) = delete;
    QelFile& operator=(const QelFile&) = delete;

    // Over a caller's stream: the stream's Open result. Mode and path stay unset.
    virtual bool Open(QelStream* stream, void* userData);
    // False, with nothing changed, for a mode outside 1..5, a missing file in mode 1, or a folder.
    virtual bool Open(const char* path, int mode, bool binary);
    // Opens a new file for writing (as mode 3), failing when anything is at the path already, a
    // link included: what someone else made is neither replaced nor written through.
    bool CreateNew(const char* path, bool binary);
    // Opens (mode 4, "w+") the temporary file a writer fills before it takes the target's place,
    // made by QelFileUtils::CreateTemporaryBeside; its path goes to temporary. False (nothing
    // changed, temporary empty) when the target may not be replaced or the file cannot be made.
    virtual bool CreateTemporaryBeside(const char* target, bool binary, QelString& temporary);
    // For a path named inside a file (a library, an image, a medium, a reference): opens it for
    // reading only when it is a regular file of at most maxBytes, without ever blocking on what it
    // turns out to be (see Platform::OpenRegularFile); anything else fails like a missing file.
    // Reads then end at the size the file had when opened, so a file that lies about its size
    // (or keeps growing) cannot feed more than that. Use the QelNamedFileLimit bound of its kind
    // (QelFileUtils.h).
    bool OpenRegular(const char* path, bool binary, int64_t maxBytes);
    // True when nothing was open; else whether the file (or the stream) closed cleanly.
    virtual bool Close();
    // origin: 0 start, 1 current, 2 end.
    virtual void Seek(int64_t offset, int origin);
    virtual int64_t Tell();
    virtual size_t Read(void* buffer, size_t count);
    // Line mode keeps the line end (LF, CR LF or CR); word mode skips leading white space.
    virtual char* ReadString(char* buffer, int size, bool wordMode);
    virtual size_t Write(const void* buffer, size_t count);
    // The format comes from the caller's code, the data in the arguments; the whole text is
    // written. True when every byte was written.
    virtual bool Print(const char* format, ...) __attribute__((format(printf, 2, 3)));
    virtual bool Truncate(int64_t size);
    virtual bool EndOfFile();
    // The size found by seeking to the end; the position is left where it was.
    virtual int64_t GetSize();
    // Memory files hand out their block here; others leave *block alone.
    virtual void GetMemoryBuffer(void** block);

    bool IsOpen() const { return mOpen; }
    bool IsStream() const { return mStreamMode; }
    int GetMode() const { return mMode; }
    // The path while open by path, else empty.
    QelString GetFilePath() const;
    // The error indicator of the disk file (or the stream's); 0 when closed.
    int GetError();
    void ClearError();

protected:
    // The disk file's own reads and writes, in pieces the system accepts whatever the count.
    size_t ReadFromDisk(void* buffer, size_t count);
    size_t WriteToDisk(const void* buffer, size_t count);
    // Formats (no length limit) and writes the text through the virtual Write.
    bool PrintArgs(const char* format, va_list args) __attribute__((format(printf, 2, 0)));

    std::FILE* mFile = nullptr;
    QelStream* mStream = nullptr;
    bool mOpen = false;
    bool mStreamMode = false;
    int mMode = 0;
    int64_t mReadLimit = -1; // OpenRegular: the offset reads stop at
    QelString mPath;
};

