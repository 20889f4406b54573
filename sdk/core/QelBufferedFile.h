// QelBufferedFile: a disk file with its own buffer, so that many small reads or writes reach the
// disk in buffer-sized blocks; requests at least as large as the buffer bypass it. Opened by path
// only, either for reading (modes 1 and 2) or for writing (modes 3 and 4); append is refused. In
// mode 4 the bytes written can be read back (pending ones are written out first), so a writer that
// rereads what it wrote, such as a cipher, can keep the buffer.
// Read mode: while loaded, the buffer holds the mFill bytes that end at mFilePosition and mCursor
// is the read position inside them. Write mode: the buffer holds the mFill bytes that belong at
// mFilePosition, where the disk file stays, and mCursor is the write position inside them.
// Over a stream it is a plain QelFile. Small reads and writes that the buffer covers are inline.
#pragma once

#include "sdk/core/QelFile.h"

#include <cstring>

class QelBufferedFile : public QelFile {
public:
    static constexpr uint64_t kDefaultBufferSize = 8192;

    QelBufferedFile();
    ~QelBufferedFile() override;

    // Requested size for the next Open: 0 means 8,192 bytes, more than 32,768 means 32 MiB.
    // Ignored while open: the buffer in use keeps its size.
    void SetBufferSize(uint64_t size)
    {
        if (!mBuffer) mBufferSize = size;
    }
    uint64_t GetBufferSize() const { return mBufferSize; }

    using QelFile::Open;
    // The binary flag is ignored: the file is always binary. False when the buffer cannot be had.
    bool Open(const char* path, int mode, bool binary) override;
    // The same buffering over the exclusive temporary file QelFile makes.
    bool CreateTemporaryBeside(const char* target, bool binary, QelString& temporary) override;
    // Writes out pending bytes and closes the disk file; false when pending bytes were lost.
    bool Close() override;
    void Seek(int64_t offset, int origin) override;
    int64_t Tell() override;

    size_t Read(void* buffer, size_t count) final
    {
        if (mLoaded && count <= mFill - mCursor && buffer) {
            std::memcpy(buffer, mBuffer + mCursor, count);
            mCursor += count;
            return count;
        }
        return ReadMore(buffer, count);
    }

    // Result: the bytes accepted; fewer than asked only when the disk refused them.
    size_t Write(const void* buffer, size_t count) final
    {
        if (mWriting && count < mBufferSize - mCursor && buffer) {
            std::memcpy(mBuffer + mCursor, buffer, count);
            mCursor += count;
            if (mCursor > mFill) mFill = mCursor;
            return count;
        }
        return WriteMore(buffer, count);
    }

    // Read mode only: reads from the logical position through the disk file itself.
    char* ReadString(char* buffer, int size, bool wordMode) override;
    bool Print(const char* format, ...) override __attribute__((format(printf, 2, 3)));
    bool Truncate(int64_t size) override;
    bool EndOfFile() override;
    // The file's size including bytes still in the buffer.
    int64_t GetSize() override;

private:
    // The buffer for the disk file just opened; false (file closed) when it cannot be had.
    bool StartBuffer(bool writing);
    size_t ReadMore(void* buffer, size_t count);
    // Write mode: the bytes at the position, pending ones included, from the disk file.
    size_t ReadWritten(void* buffer, size_t count);
    size_t WriteMore(const void* buffer, size_t count);
    void SeekReading(int64_t offset, int origin);
    void SeekWriting(int64_t offset, int origin);
    // Writes the fill bytes at the file position and empties the buffer.
    bool Flush();
    void Drop()
    {
        mLoaded = false;
        mCursor = mFill = 0;
    }

    uint64_t mBufferSize = kDefaultBufferSize;
    unsigned char* mBuffer = nullptr;
    bool mLoaded = false;  // read mode: the buffer holds file bytes
    bool mWriting = false; // open in a write mode
    uint64_t mCursor = 0;
    uint64_t mFill = 0;
    int64_t mFilePosition = 0;
};
