#include "sdk/core/QelBufferedFile.h"

#include "sdk/core/QelFileUtils.h"
#include "sdk/core/QelMemory.h"
#include "platform/PlatformFileSystem.h"

#include <cstdio>

namespace {

constexpr uint64_t kLargestPlainBuffer = 32768;
constexpr uint64_t kLargeBuffer = 33554432;

// a + b, or false when it does not fit in 64 signed bits.
bool AddOffsets(int64_t a, int64_t b, int64_t& sum) { return !__builtin_add_overflow(a, b, &sum); }

} // namespace

QelBufferedFile::QelBufferedFile() = default;

QelBufferedFile::~QelBufferedFile() { QelBufferedFile::Close(); }

bool QelBufferedFile::Open(const char* path, int mode, bool binary)
{
    if (mode <= 0 || mode > 4) return false;
    if (mode == 1 && !QelFileUtils::Exists(path)) return false;
    if (mBuffer) Close();
    const int used = mode <= 2 ? 1 : mode;
    if (!QelFile::Open(path, used, true)) return false;
    return StartBuffer(used >= 3);
}

bool QelBufferedFile::CreateTemporaryBeside(const char* target, bool, QelString& temporary)
{
    if (mBuffer) Close();
    if (!QelFile::CreateTemporaryBeside(target, true, temporary)) return false;
    if (StartBuffer(true)) return true;
    QelFileUtils::Delete(temporary);
    temporary.Clear();
    return false;
}

bool QelBufferedFile::StartBuffer(bool writing)
{
    uint64_t size = mBufferSize;
    if (size == 0) size = kDefaultBufferSize;
    else if (size > kLargestPlainBuffer) size = kLargeBuffer;
    mBuffer = static_cast<unsigned char*>(QelCalloc(size_t(size), 1));
    if (!mBuffer) {
        QelFile::Close();
        return false;
    }
    // Writes leave in whole buffers already; a second buffer in the standard stream would only
    // copy them again, and its seeks reread a block of the file each time a header is patched.
    if (writing) std::setvbuf(mFile, nullptr, _IONBF, 0);
    mBufferSize = size;
    mWriting = writing;
    Drop();
    mFilePosition = 0;
    return true;
}

bool QelBufferedFile::Close()
{
    if (!mBuffer) return QelFile::Close();
    bool ok = true;
    if (mWriting) ok = Flush() && !std::ferror(mFile);
    QelFree(mBuffer);
    mBuffer = nullptr;
    mWriting = false;
    Drop();
    mFilePosition = 0;
    return QelFile::Close() && ok;
}

void QelBufferedFile::Seek(int64_t offset, int origin)
{
    if (!mBuffer) return QelFile::Seek(offset, origin);
    if (origin == 1) {
        if (!AddOffsets(offset, Tell(), offset)) return;
        origin = 0;
    }
    if (mWriting)
        SeekWriting(offset, origin);
    else
        SeekReading(offset, origin);
}

void QelBufferedFile::SeekReading(int64_t offset, int origin)
{
    if (origin == 2) {
        const int64_t before = Tell();
        Drop();
        // A failed seek must not move us to where the disk file happens to be.
        if (!Platform::SeekFile(mFile, offset, 2)) Platform::SeekFile(mFile, before, 0);
        mFilePosition = Platform::TellFile(mFile);
        return;
    }
    // Before the start there is nothing to go to; the position stays, as with a disk file.
    if (offset < 0) return;
    const int64_t start = mFilePosition - int64_t(mFill);
    if (mLoaded && offset >= start && offset < mFilePosition) {
        mCursor = uint64_t(offset - start);
        return;
    }
    Drop();
    Platform::SeekFile(mFile, offset, 0);
    mFilePosition = Platform::TellFile(mFile);
}

void QelBufferedFile::SeekWriting(int64_t offset, int origin)
{
    if (origin == 2) {
        const int64_t before = Tell();
        Flush();
        if (!Platform::SeekFile(mFile, offset, 2)) Platform::SeekFile(mFile, before, 0);
        mFilePosition = Platform::TellFile(mFile);
        return;
    }
    if (offset < 0) return;
    if (offset >= mFilePosition && uint64_t(offset - mFilePosition) <= mFill) {
        mCursor = uint64_t(offset - mFilePosition);
        return;
    }
    Flush();
    Platform::SeekFile(mFile, offset, 0);
    mFilePosition = Platform::TellFile(mFile);
}

int64_t QelBufferedFile::Tell()
{
    if (!mBuffer) return QelFile::Tell();
    if (mWriting) return mFilePosition + int64_t(mCursor);
    return mLoaded ? mFilePosition - int64_t(mFill) + int64_t(mCursor) : mFilePosition;
}

size_t QelBufferedFile::ReadMore(void* buffer, size_t count)
{
    if (!mBuffer) return QelFile::Read(buffer, count);
    if (!buffer) return 0;
    if (mWriting) return ReadWritten(buffer, count);
    unsigned char* out = static_cast<unsigned char*>(buffer);
    size_t total = 0;
    for (;;) {
        if (mLoaded && mCursor < mFill) {
            uint64_t available = mFill - mCursor;
            if (count - total > available && count - total < mBufferSize && !std::feof(mFile)) {
                // A read that runs past the buffer's end refills it from the read position on, the
                // unread bytes moved to its front: readers that step back a little after such a
                // read (nested blocks, each read from its own start) then stay inside the buffer
                // instead of reading the same part of the file again.
                std::memmove(mBuffer, mBuffer + mCursor, size_t(available));
                const size_t more = std::fread(mBuffer + available, 1, size_t(mBufferSize - available), mFile);
                mFilePosition += int64_t(more);
                mCursor = 0;
                mFill = available + more;
                available = mFill;
            }
            const size_t n = count - total < available ? count - total : size_t(available);
            std::memcpy(out + total, mBuffer + mCursor, n);
            mCursor += n;
            total += n;
            if (total == count) return total;
        }
        // At the end of the file the bytes read stay, for a step back.
        if (std::feof(mFile)) return total;
        Drop();
        const size_t rest = count - total;
        if (rest >= mBufferSize) {
            const size_t n = ReadFromDisk(out + total, rest);
            mFilePosition += int64_t(n);
            return total + n;
        }
        const size_t n = std::fread(mBuffer, 1, size_t(mBufferSize), mFile);
        if (n == 0 && !std::feof(mFile)) return total; // read error
        mFilePosition += int64_t(n);
        mCursor = 0;
        mFill = n;
        mLoaded = n > 0;
    }
}

size_t QelBufferedFile::WriteMore(const void* buffer, size_t count)
{
    if (!mBuffer) return QelFile::Write(buffer, count);
    if (!mWriting || !buffer) return 0;
    const unsigned char* in = static_cast<const unsigned char*>(buffer);
    size_t done = 0;
    if (count < mBufferSize || mFill > 0) {
        const uint64_t room = mBufferSize - mCursor;
        done = count < room ? count : size_t(room);
        std::memcpy(mBuffer + mCursor, in, done);
        mCursor += done;
        if (mCursor > mFill) mFill = mCursor;
        if (done == count) return count;
    }
    if (mCursor == mBufferSize && !Flush()) return done;
    const size_t rest = count - done;
    if (rest >= mBufferSize) {
        const size_t n = WriteToDisk(in + done, rest);
        mFilePosition += int64_t(n);
        return done + n;
    }
    std::memcpy(mBuffer, in + done, rest);
    mCursor = mFill = rest;
    return count;
}

size_t QelBufferedFile::ReadWritten(void* buffer, size_t count)
{
    // Only a file opened for reading as well ("w+") gives its bytes back.
    if (mMode != 4) return 0;
    const int64_t position = Tell();
    if (!Flush()) return 0;
    // The standard stream needs a seek between writing and reading, and again before the next
    // write; the disk file stays where the buffer starts, as while writing.
    if (!Platform::SeekFile(mFile, position, 0)) return 0;
    const size_t n = ReadFromDisk(buffer, count);
    mFilePosition = position + int64_t(n);
    Platform::SeekFile(mFile, mFilePosition, 0);
    return n;
}

bool QelBufferedFile::Flush()
{
    if (mFill == 0) {
        mCursor = 0;
        return true;
    }
    const size_t n = std::fwrite(mBuffer, 1, size_t(mFill), mFile);
    mFilePosition += int64_t(n);
    const bool ok = n == mFill;
    mCursor = mFill = 0;
    return ok;
}

char* QelBufferedFile::ReadString(char* buffer, int size, bool wordMode)
{
    if (!mBuffer) return QelFile::ReadString(buffer, size, wordMode);
    if (mWriting || !buffer) return nullptr;
    if (mLoaded) {
        // The disk file is a buffer ahead; go back to where the reader is.
        const int64_t position = Tell();
        Drop();
        Platform::SeekFile(mFile, position, 0);
    }
    char* result = QelFile::ReadString(buffer, size, wordMode);
    mFilePosition = Platform::TellFile(mFile);
    return result;
}

bool QelBufferedFile::Print(const char* format, ...)
{
    if (!mOpen || !mBuffer) return false;
    va_list args;
    va_start(args, format);
    const bool ok = PrintArgs(format, args);
    va_end(args);
    return ok;
}

bool QelBufferedFile::Truncate(int64_t size) { return false; }

bool QelBufferedFile::EndOfFile()
{
    if (!mBuffer) return QelFile::EndOfFile();
    if (mWriting) return mCursor == mFill && std::feof(mFile);
    if (mLoaded) return mCursor >= mFill && std::feof(mFile);
    return std::feof(mFile) != 0;
}

int64_t QelBufferedFile::GetSize()
{
    if (!mBuffer) return QelFile::GetSize();
    if (!mWriting) return Platform::GetOpenFileSize(mFile);
    Platform::FlushFile(mFile);
    const int64_t onDisk = Platform::GetOpenFileSize(mFile);
    const int64_t buffered = mFilePosition + int64_t(mFill);
    return onDisk > buffered ? onDisk : buffered;
}
