#include "sdk/core/QelFile.h"

#include "sdk/core/QelFileUtils.h"
#include "sdk/core/QelMemory.h"
#include "sdk/core/QelPath.h"
#include "sdk/core/QelStream.h"
#include "platform/PlatformFileSystem.h"

#include <climits>
#include <cstring>

namespace {

struct FileOpenMode {
    int mode;
    const char* text;
};

// Standard I/O mode text of each open mode, in mode order.
constexpr FileOpenMode kFileOpenModes[] = {
    {1, "r"}, {2, "r+"}, {3, "w"}, {4, "w+"}, {5, "a"},
};

// A stream moves at most this much per call (its counts are 32-bit), and so does the disk file
// (the system refuses a single request beyond about 2 GiB).
constexpr size_t kStreamChunk = size_t(1) << 30;
constexpr size_t kDiskChunk = size_t(1) << 30;

bool IsWordSpace(int c) { return c == ' ' || (c >= 9 && c <= 13); }

// One white-space delimited word of at most size - 1 bytes, leading white space skipped; the
// delimiter stays in the file.
char* ReadWord(char* buffer, int size, std::FILE* file)
{
    if (size < 2) return nullptr;
    int c = std::getc(file);
    while (c != EOF && IsWordSpace(c)) c = std::getc(file);
    if (c == EOF) return nullptr;
    int stored = 0;
    for (;;) {
        buffer[stored++] = char(c);
        if (stored == size - 1) break; // full: the next byte stays in the file
        c = std::getc(file);
        if (c == EOF) break;
        if (IsWordSpace(c)) {
            std::ungetc(c, file);
            break;
        }
    }
    buffer[stored] = 0;
    return buffer;
}

} // namespace

QelFile::QelFile() = default;

QelFile::~QelFile() { QelFile::Close(); }

bool QelFile::Open(QelStream* stream, void* userData)
{
    if (!stream || mOpen) return false;
    mStream = stream;
    mStreamMode = true;
    mOpen = stream->Open(userData);
    return mOpen;
}

bool QelFile::Open(const char* path, int mode, bool binary)
{
    if (!path || !*path || mStreamMode || mode < 1 || mode > 5) return false;
    if (mode == 1 && !QelFileUtils::Exists(path)) return false;
    // A folder opens for reading on this system; refuse it here as everywhere else.
    if (QelPathUtils::FolderExists(path) || Platform::IsFolder(path)) return false;
    char text[4] = {};
    std::strcpy(text, kFileOpenModes[mode - 1].text);
    if (binary) std::strcat(text, "b");
    std::FILE* file = Platform::OpenFile(path, text);
    if (!file) return false;
    if (mOpen) Close();
    mFile = file;
    mOpen = true;
    mMode = mode;
    mPath = path;
    return true;
}

bool QelFile::CreateNew(const char* path, bool binary)
{
    if (!path || !*path || mStreamMode) return false;
    // "x": the system creates the file or fails, in one step.
    std::FILE* file = Platform::OpenFile(path, binary ? "wbx" : "wx");
    if (!file) return false;
    if (mOpen) Close();
    mFile = file;
    mOpen = true;
    mMode = 3;
    mPath = path;
    return true;
}

bool QelFile::CreateTemporaryBeside(const char* target, bool binary, QelString& temporary)
{
    temporary.Clear();
    if (mStreamMode) return false;
    QelString made;
    std::FILE* file = QelFileUtils::CreateTemporaryBeside(target, binary ? "w+b" : "w+", made);
    if (!file) return false;
    if (mOpen) Close();
    mFile = file;
    mOpen = true;
    mMode = 4;
    mPath = made;
    temporary = made;
    return true;
}

bool QelFile::OpenRegular(const char* path, bool binary, int64_t maxBytes)
{
    if (!path || !*path || mStreamMode) return false;
    int64_t size = 0;
    std::FILE* file = Platform::OpenRegularFile(path, binary, maxBytes, &size);
    if (!file) return false;
    if (mOpen) Close();
    mFile = file;
    mOpen = true;
    mMode = 1;
    mPath = path;
    mReadLimit = size;
    return true;
}

bool QelFile::Close()
{
    if (!mOpen) return true;
    mOpen = false;
    if (mStreamMode) return mStream->Close();
    const bool ok = std::fclose(mFile) == 0;
    mFile = nullptr;
    mMode = 0;
    mReadLimit = -1;
    mPath.Clear();
    return ok;
}

void QelFile::Seek(int64_t offset, int origin)
{
    if (!mOpen) return;
    if (mStreamMode) {
        mStream->Seek(&offset, &origin);
        return;
    }
    Platform::SeekFile(mFile, offset, origin);
}

int64_t QelFile::Tell()
{
    if (!mOpen) return 0;
    if (mStreamMode) return mStream->GetPosition();
    return Platform::TellFile(mFile);
}

size_t QelFile::Read(void* buffer, size_t count)
{
    if (!mOpen || !buffer || !count) return 0;
    if (!mStreamMode) return ReadFromDisk(buffer, count);
    size_t total = 0;
    while (total < count) {
        const size_t want = count - total < kStreamChunk ? count - total : kStreamChunk;
        const int got = mStream->Read(static_cast<char*>(buffer) + total, int(want));
        if (got <= 0) break;
        total += size_t(got) < want ? size_t(got) : want;
        if (size_t(got) < want) break;
    }
    return total;
}

char* QelFile::ReadString(char* buffer, int size, bool wordMode)
{
    if (!mOpen || !buffer) return nullptr;
    if (mStreamMode) return mStream->ReadString(buffer, size, wordMode);
    // Line reads are not cut at the limit, but none starts past it.
    if (mReadLimit >= 0 && Platform::TellFile(mFile) >= mReadLimit) return nullptr;
    return wordMode ? ReadWord(buffer, size, mFile) : QelFileUtils::GetLine(buffer, size, mFile);
}

size_t QelFile::Write(const void* buffer, size_t count)
{
    if (!mOpen || !buffer || !count) return 0;
    if (!mStreamMode) return WriteToDisk(buffer, count);
    size_t total = 0;
    while (total < count) {
        const size_t want = count - total < kStreamChunk ? count - total : kStreamChunk;
        const int put = mStream->Write(static_cast<const char*>(buffer) + total, int(want));
        if (put <= 0) break;
        total += size_t(put) < want ? size_t(put) : want;
        if (size_t(put) < want) break;
    }
    return total;
}

size_t QelFile::ReadFromDisk(void* buffer, size_t count)
{
    if (mReadLimit >= 0) {
        const int64_t position = Platform::TellFile(mFile);
        if (position < 0 || position >= mReadLimit) return 0;
        if (uint64_t(mReadLimit - position) < count) count = size_t(mReadLimit - position);
    }
    size_t total = 0;
    while (total < count) {
        const size_t want = count - total < kDiskChunk ? count - total : kDiskChunk;
        const size_t got = std::fread(static_cast<char*>(buffer) + total, 1, want, mFile);
        total += got;
        if (got < want) break;
    }
    return total;
}

size_t QelFile::WriteToDisk(const void* buffer, size_t count)
{
    size_t total = 0;
    while (total < count) {
        const size_t want = count - total < kDiskChunk ? count - total : kDiskChunk;
        const size_t put = std::fwrite(static_cast<const char*>(buffer) + total, 1, want, mFile);
        total += put;
        if (put < want) break;
    }
    return total;
}

bool QelFile::Print(const char* format, ...)
{
    // A stream has no formatted output of its own.
    if (!mOpen || mStreamMode) return false;
    va_list args;
    va_start(args, format);
    const bool ok = PrintArgs(format, args);
    va_end(args);
    return ok;
}

bool QelFile::PrintArgs(const char* format, va_list args)
{
    if (!format) return false;
    char local[16384];
    va_list again;
    va_copy(again, args);
    const int n = std::vsnprintf(local, sizeof local, format, args);
    bool ok = false;
    if (n >= 0 && size_t(n) < sizeof local) {
        ok = Write(local, size_t(n)) == size_t(n);
    } else if (n >= 0) {
        // Longer texts are written whole rather than cut at the local buffer.
        if (char* text = static_cast<char*>(QelMalloc(size_t(n) + 1))) {
            std::vsnprintf(text, size_t(n) + 1, format, again);
            ok = Write(text, size_t(n)) == size_t(n);
            QelFree(text);
        }
    }
    va_end(again);
    return ok;
}

bool QelFile::Truncate(int64_t size)
{
    if (!mOpen || mStreamMode) return false;
    return Platform::TruncateFile(mFile, size);
}

bool QelFile::EndOfFile()
{
    if (!mOpen || mStreamMode) return false;
    return std::feof(mFile) != 0;
}

int64_t QelFile::GetSize()
{
    if (!IsOpen()) return 0;
    const int64_t position = Tell();
    Seek(0, 2);
    const int64_t size = Tell();
    Seek(position, 0);
    return size;
}

void QelFile::GetMemoryBuffer(void** block) {}

QelString QelFile::GetFilePath() const { return mOpen ? mPath : QelString(); }

int QelFile::GetError()
{
    if (!mOpen) return 0;
    if (mStreamMode) return mStream->GetError();
    // Files over memory have no disk file and no error indicator.
    return mFile ? std::ferror(mFile) : 0;
}

void QelFile::ClearError()
{
    if (!mOpen) return;
    if (mStreamMode)
        mStream->ClearError();
    else if (mFile)
        std::clearerr(mFile);
}
