// QelNativeStream: the byte stream beneath a native file object. A stream either works on an SDK
// file object (a disk file, a buffered disk file, a memory block, or a caller's QelStream) or
// forwards every operation to an inner stream; the cipher stream is such a wrapper and overrides
// the byte operations. Modes: 0 closed, 1 reading, 2 writing through a caller's stream, 3 writing.
// Offsets are 64-bit. Failure is a value: 0 bytes, false, or -1 for a position.
#pragma once

#include <cstddef>
#include <cstdint>

class QelFile;
class QelStream;
class QelString;

class QelNativeStream {
public:
    enum Mode { kClosed = 0, kReading = 1, kWritingStream = 2, kWriting = 3 };

    QelNativeStream() = default;
    // A wrapper over another stream; it owns the inner stream only when told so.
    QelNativeStream(QelNativeStream* inner, bool ownsInner);
    virtual ~QelNativeStream();
    QelNativeStream(const QelNativeStream&) = delete;
    QelNativeStream& operator=(const QelNativeStream&) = delete;

    // Over a caller's stream: reading when the mode text holds "r", else writing.
    virtual bool Open(QelStream* stream, void* streamData, const char* mode);
    // By path, in an SDK file mode (1 "r", 4 "w+"...). A cache size above 0 buffers the file with
    // cacheSize KiB; 0 opens it unbuffered.
    virtual bool Open(const char* path, int mode, bool binary, int cacheSize);
    // For writing (as mode 4) the exclusive temporary file beside a target that a writer fills
    // before it takes the target's place (QelFile::CreateTemporaryBeside); its path to temporary.
    bool CreateTemporaryBeside(const char* target, int cacheSize, QelString& temporary);
    virtual bool Close();
    // origin: 0 start, 1 current, 2 end.
    virtual bool Seek(int64_t offset, int origin);
    virtual int64_t Tell();
    virtual size_t Read(void* buffer, size_t count);
    // Up to size - 1 bytes, through a line feed (kept); terminated. Null when nothing was read.
    virtual char* ReadLine(char* buffer, int size);
    virtual size_t Write(const void* buffer, size_t count);
    // Formats into at most 16383 characters and writes them; false unless all were written.
    virtual bool Print(const char* format, ...) __attribute__((format(printf, 2, 3)));
    virtual bool Truncate(int64_t size);
    virtual bool EndOfFile();
    virtual int64_t Size();
    // Hands a memory file's block to the caller (its realloc may have moved it).
    virtual void Flush(void** block);

    // Over a memory block, for reading and writing (the block may be reallocated by writes and
    // must then come from QelMalloc; take it back with Flush before closing).
    bool OpenMemory(void* block, uint64_t size);
    // Over a caller's open file object, which stays the caller's: its mode 1 reads, 3 to 5 write,
    // any other leaves the stream closed.
    bool OpenFile(QelFile* file);
    // These walk down to the innermost stream and ask its file object.
    bool IsOpen() const;
    bool HasError() const;
    void ClearError();
    QelString GetPath() const;

    int GetMode() const { return mMode; }
    int64_t GetBaseOffset() const { return mBase; }

protected:
    const QelNativeStream* Innermost() const;
    QelNativeStream* Innermost();

    int64_t mBase = 0;
    QelNativeStream* mInner = nullptr;
    int mMode = kClosed;
    QelFile* mFile = nullptr;
    bool mOwnsInner = false;
    bool mOwnsFile = false;

private:
    static QelFile* NewFile(int cacheSize);
    // Takes an open file of its own for the stream.
    void Adopt(QelFile* file, int mode)
    {
        mFile = file;
        mOwnsFile = true;
        mMode = mode;
    }
    void DropFile();
};
