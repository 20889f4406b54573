#include "sdk/formats/native/QelNativeStream.h"

#include "sdk/core/QelBufferedFile.h"
#include "sdk/core/QelFile.h"
#include "sdk/core/QelMemory.h"
#include "sdk/core/QelMemoryFile.h"
#include "sdk/core/QelString.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

constexpr size_t kPrintBufferSize = 16384;

} // namespace

QelNativeStream::QelNativeStream(QelNativeStream* inner, bool ownsInner) : mInner(inner), mOwnsInner(ownsInner)
{
    if (mInner) mMode = mInner->mMode;
}

QelNativeStream::~QelNativeStream()
{
    if (!mInner) Close();
    if (mOwnsInner) QelDelete(mInner);
    DropFile();
}

void QelNativeStream::DropFile()
{
    if (mOwnsFile) QelDelete(mFile);
    mFile = nullptr;
    mOwnsFile = false;
}

const QelNativeStream* QelNativeStream::Innermost() const
{
    const QelNativeStream* s = this;
    while (s->mInner) s = s->mInner;
    return s;
}

QelNativeStream* QelNativeStream::Innermost()
{
    QelNativeStream* s = this;
    while (s->mInner) s = s->mInner;
    return s;
}

bool QelNativeStream::Open(QelStream* stream, void* streamData, const char* mode)
{
    if (mInner) return mInner->Open(stream, streamData, mode);
    Close();
    auto* file = QelNew<QelFile>();
    if (!file) return false;
    if (!stream || !file->Open(stream, streamData)) {
        QelDelete(file);
        return false;
    }
    mFile = file;
    mOwnsFile = true;
    mMode = mode && std::strchr(mode, 'r') ? kReading : kWritingStream;
    return true;
}

// A buffered file when a cache size in KiB is asked for, else a plain one.
QelFile* QelNativeStream::NewFile(int cacheSize)
{
    if (cacheSize <= 0) return QelNew<QelFile>();
    auto* buffered = QelNew<QelBufferedFile>();
    if (buffered) buffered->SetBufferSize(uint64_t(cacheSize) * 1024);
    return buffered;
}

bool QelNativeStream::Open(const char* path, int mode, bool binary, int cacheSize)
{
    if (mInner) return mInner->Open(path, mode, binary, cacheSize);
    Close();
    QelFile* file = NewFile(cacheSize);
    if (!file) return false;
    if (!file->Open(path, mode, binary)) {
        QelDelete(file);
        return false;
    }
    Adopt(file, mode == 1 ? kReading : kWriting);
    return true;
}

bool QelNativeStream::CreateTemporaryBeside(const char* target, int cacheSize, QelString& temporary)
{
    if (mInner) return mInner->CreateTemporaryBeside(target, cacheSize, temporary);
    Close();
    QelFile* file = NewFile(cacheSize);
    if (!file) return false;
    if (!file->CreateTemporaryBeside(target, true, temporary)) {
        QelDelete(file);
        return false;
    }
    Adopt(file, kWriting);
    return true;
}

bool QelNativeStream::OpenMemory(void* block, uint64_t size)
{
    if (mInner) return mInner->OpenMemory(block, size);
    Close();
    auto* file = QelNew<QelMemoryFile>();
    if (!file) return false;
    if (!file->Open(block, size)) {
        QelDelete(file);
        return false;
    }
    mFile = file;
    mOwnsFile = true;
    mMode = kWriting;
    return true;
}

bool QelNativeStream::OpenFile(QelFile* file)
{
    if (mInner) return mInner->OpenFile(file);
    Close();
    if (!file || !file->IsOpen()) return false;
    const int mode = file->GetMode();
    if (mode == 1) {
        mMode = kReading;
    } else if (mode >= 3 && mode <= 5) {
        mMode = kWriting;
    } else {
        return false;
    }
    mFile = file;
    mOwnsFile = false;
    return true;
}

bool QelNativeStream::Close()
{
    if (mInner) {
        const bool ok = mInner->Close();
        mMode = kClosed;
        return ok;
    }
    bool ok = true;
    if (mFile && mOwnsFile) ok = mFile->Close();
    DropFile();
    mMode = kClosed;
    return ok;
}

bool QelNativeStream::Seek(int64_t offset, int origin)
{
    if (mInner) return mInner->Seek(offset, origin);
    if (!mFile || origin < 0 || origin > 2) return false;
    mFile->Seek(offset, origin);
    return true;
}

int64_t QelNativeStream::Tell()
{
    if (mInner) return mInner->Tell();
    return mFile ? mFile->Tell() : -1;
}

size_t QelNativeStream::Read(void* buffer, size_t count)
{
    if (mInner) return mInner->Read(buffer, count);
    return mFile ? mFile->Read(buffer, count) : 0;
}

char* QelNativeStream::ReadLine(char* buffer, int size)
{
    if (mInner) return mInner->ReadLine(buffer, size);
    if (!mFile || !buffer || size < 2) return nullptr;
    return mFile->ReadString(buffer, size, false);
}

size_t QelNativeStream::Write(const void* buffer, size_t count)
{
    if (mInner) return mInner->Write(buffer, count);
    return mFile ? mFile->Write(buffer, count) : 0;
}

bool QelNativeStream::Print(const char* format, ...)
{
    if (!format) return false;
    char text[kPrintBufferSize];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (n < 0) return false;
    const size_t length = size_t(n) < sizeof text ? size_t(n) : sizeof text - 1;
    // Through the virtual Write, so a wrapper sees formatted text like any other bytes.
    return Write(text, length) == length && size_t(n) == length;
}

bool QelNativeStream::Truncate(int64_t size)
{
    if (mInner) return mInner->Truncate(size);
    return mFile && mFile->Truncate(size);
}

bool QelNativeStream::EndOfFile()
{
    if (mInner) return mInner->EndOfFile();
    return !mFile || mFile->EndOfFile();
}

int64_t QelNativeStream::Size()
{
    if (mInner) return mInner->Size();
    return mFile ? mFile->GetSize() : 0;
}

void QelNativeStream::Flush(void** block)
{
    if (mInner) {
        mInner->Flush(block);
        return;
    }
    if (mFile && block) mFile->GetMemoryBuffer(block);
}

bool QelNativeStream::IsOpen() const
{
    const QelNativeStream* s = Innermost();
    return s->mFile && s->mFile->IsOpen();
}

bool QelNativeStream::HasError() const
{
    const QelNativeStream* s = Innermost();
    return s->mFile && s->mFile->GetError() != 0;
}

void QelNativeStream::ClearError()
{
    QelNativeStream* s = Innermost();
    if (s->mFile) s->mFile->ClearError();
}

QelString QelNativeStream::GetPath() const
{
    const QelNativeStream* s = Innermost();
    return s->mFile ? s->mFile->GetFilePath() : QelString();
}
