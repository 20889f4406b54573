#include "sdk/core/QelMemoryFile.h"

#include "sdk/core/QelMemory.h"

#include <cstring>

QelMemoryFile::QelMemoryFile() = default;

QelMemoryFile::~QelMemoryFile() { QelMemoryFile::Close(); }

bool QelMemoryFile::Open(QelStream* stream, void* userData) { return false; }

bool QelMemoryFile::Open(const char* path, int mode, bool binary) { return false; }

bool QelMemoryFile::Open(void* block, uint64_t size)
{
    if (!block) return false;
    mBlock = block;
    mSize = size;
    mPosition = 0;
    mOpen = true;
    mMode = 4;
    return true;
}

bool QelMemoryFile::Close()
{
    if (mOpen) {
        mBlock = nullptr;
        mSize = 0;
        mPosition = 0;
        mOpen = false;
        mMode = 0;
    }
    return true;
}

void QelMemoryFile::Seek(int64_t offset, int origin)
{
    if (!mOpen) return;
    // Unsigned arithmetic on purpose: anything before the start wraps past the end.
    switch (origin) {
    case 0: mPosition = uint64_t(offset); break;
    case 1: mPosition += uint64_t(offset); break;
    case 2: mPosition = mSize + uint64_t(offset); break;
    default: return;
    }
    if (mPosition > mSize) mPosition = mSize;
}

int64_t QelMemoryFile::Tell() { return mOpen ? int64_t(mPosition) : 0; }

size_t QelMemoryFile::Read(void* buffer, size_t count)
{
    if (!mOpen || !buffer) return 0;
    const uint64_t left = mSize - mPosition;
    const size_t n = count < left ? count : size_t(left);
    if (n) std::memcpy(buffer, static_cast<const char*>(mBlock) + mPosition, n);
    mPosition += n;
    return n;
}

char* QelMemoryFile::ReadString(char* buffer, int size, bool wordMode)
{
    if (!mOpen || !buffer || size < 2) return nullptr;
    const uint64_t left = mSize - mPosition;
    const uint64_t limit = uint64_t(size - 1) < left ? uint64_t(size - 1) : left;
    if (limit == 0) return nullptr;
    const char* from = static_cast<const char*>(mBlock) + mPosition;
    uint64_t taken = 0;
    while (taken < limit) {
        const char c = from[taken];
        if (wordMode && c == ' ') break;
        buffer[taken++] = c;
        if (c == '\n') break;
    }
    buffer[taken] = 0;
    mPosition += taken;
    return buffer;
}

size_t QelMemoryFile::Write(const void* buffer, size_t count)
{
    if (!mOpen || !buffer) return 0;
    if (count > mSize - mPosition) {
        if (count > UINT64_MAX - mPosition || mPosition + count > SIZE_MAX) return 0;
        const uint64_t newSize = mPosition + count;
        void* grown = QelRealloc(mBlock, size_t(newSize));
        if (!grown) return 0;
        mBlock = grown;
        mSize = newSize;
    }
    if (count) std::memcpy(static_cast<char*>(mBlock) + mPosition, buffer, count);
    mPosition += count;
    return count;
}

bool QelMemoryFile::Print(const char* format, ...)
{
    if (!mOpen) return false;
    va_list args;
    va_start(args, format);
    const bool ok = PrintArgs(format, args);
    va_end(args);
    return ok;
}

bool QelMemoryFile::Truncate(int64_t size) { return false; }

bool QelMemoryFile::EndOfFile() { return mPosition >= mSize; }

int64_t QelMemoryFile::GetSize() { return int64_t(mSize); }

void QelMemoryFile::GetMemoryBuffer(void** block)
{
    if (block) *block = mBlock;
}
