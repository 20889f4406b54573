#include "sdk/formats/native/QelNativeCipherStream.h"

#include "sdk/core/QelMemory.h"

#include <nettle/twofish.h>

#include <cstring>

struct QelNativeCipherStream::Cipher {
    twofish_ctx context;
};

QelNativeCipherStream::QelNativeCipherStream(QelNativeStream* inner, const unsigned char key[kKeySize], bool writing)
    : QelNativeStream(inner, false)
{
    mCipher = QelNew<Cipher>();
    if (mCipher) twofish_set_key(&mCipher->context, kKeySize, key);
    mWindow = static_cast<unsigned char*>(QelMalloc(size_t(kWindowBlocks) * kBlockSize));
    if (inner) {
        mBase = inner->Tell();
        mMode = writing ? kWriting : kReading;
    }
}

QelNativeCipherStream::~QelNativeCipherStream()
{
    if (mDirty) Release();
    QelFree(mWindow);
    QelDelete(mCipher);
}

bool QelNativeCipherStream::Start()
{
    if (!mInner || !IsValid()) return false;
    mPosition = mBase;
    mCount = 0;
    mDirty = false;
    mInnerPosition = -1;
    if (!mInner->Seek(0, 2)) return false;
    const int64_t size = mInner->Tell();
    mLastBlock = size > mBase ? (size - 1 - mBase) / kBlockSize : -1;
    return MoveInner(mBase);
}

bool QelNativeCipherStream::MoveInner(int64_t offset)
{
    if (mInnerPosition == offset) return true;
    mInnerPosition = -1;
    if (!mInner->Seek(offset, 0)) return false;
    mInnerPosition = offset;
    return true;
}

unsigned char* QelNativeCipherStream::Bring(int64_t block, bool writing, bool whole)
{
    if (mCount > 0 && block >= mFirst && block < mFirst + mCount) return mWindow + (block - mFirst) * kBlockSize;
    if (mCount == 0 || block != mFirst + mCount || mCount == kWindowBlocks) {
        if (!Release()) return nullptr;
        mFirst = block;
    }
    unsigned char* plain = mWindow + mCount * kBlockSize;
    if (block > mLastBlock || (writing && whole)) {
        // Nothing stored there yet, or nothing of it kept.
        if (!writing) return nullptr;
        std::memset(plain, 0, kBlockSize);
    } else {
        unsigned char stored[kBlockSize];
        if (!MoveInner(mBase + block * kBlockSize)) return nullptr;
        const size_t got = mInner->Read(stored, kBlockSize);
        mInnerPosition = got == size_t(kBlockSize) ? mInnerPosition + kBlockSize : -1;
        if (got != size_t(kBlockSize)) {
            if (!writing) return nullptr;
            std::memset(stored + got, 0, kBlockSize - got);
        }
        twofish_decrypt(&mCipher->context, kBlockSize, plain, stored);
    }
    ++mCount;
    return plain;
}

bool QelNativeCipherStream::Release()
{
    const int64_t count = mCount;
    mCount = 0;
    if (!mDirty || count == 0) return true;
    mDirty = false;
    // Each block is enciphered on its own, so the window goes out in one piece.
    const size_t bytes = size_t(count) * kBlockSize;
    twofish_encrypt(&mCipher->context, bytes, mWindow, mWindow);
    if (!MoveInner(mBase + mFirst * kBlockSize)) return false;
    const bool ok = mInner->Write(mWindow, bytes) == bytes;
    mInnerPosition = ok ? mInnerPosition + int64_t(bytes) : -1;
    if (!ok) return false;
    if (mFirst + count - 1 > mLastBlock) mLastBlock = mFirst + count - 1;
    return true;
}

bool QelNativeCipherStream::Close()
{
    const bool stored = Release();
    mMode = kClosed;
    return stored;
}

bool QelNativeCipherStream::Seek(int64_t offset, int origin)
{
    if (!mInner) return false;
    mInnerPosition = -1;
    switch (origin) {
    case 0: mPosition = offset; return true;
    case 1: mPosition += offset; return true;
    case 2:
        // The end includes what the window holds.
        if (!Release() || !mInner->Seek(offset, 2)) return false;
        mPosition = mInner->Tell();
        return true;
    default: return false;
    }
}

int64_t QelNativeCipherStream::Tell() { return mPosition; }

size_t QelNativeCipherStream::Read(void* buffer, size_t count)
{
    if (!mInner || !IsValid() || !buffer) return 0;
    auto* out = static_cast<unsigned char*>(buffer);
    size_t done = 0;
    if (mPosition < mBase && count > 0) {
        // The plain bytes in front of the enciphered part.
        const size_t plain = size_t(mBase - mPosition) < count ? size_t(mBase - mPosition) : count;
        if (!MoveInner(mPosition)) return 0;
        const size_t got = mInner->Read(out, plain);
        mInnerPosition = -1;
        mPosition += int64_t(got);
        if (got != plain) return got;
        done = got;
    }
    while (done < count) {
        const int64_t block = (mPosition - mBase) / kBlockSize;
        const int offset = int((mPosition - mBase) % kBlockSize);
        const unsigned char* plain = Bring(block, false, false);
        if (!plain) break;
        const size_t n = count - done < size_t(kBlockSize - offset) ? count - done : size_t(kBlockSize - offset);
        std::memcpy(out + done, plain + offset, n);
        done += n;
        mPosition += int64_t(n);
    }
    return done;
}

char* QelNativeCipherStream::ReadLine(char* buffer, int size)
{
    if (!buffer || size < 2) return nullptr;
    int stored = 0;
    while (stored < size - 1) {
        char c = 0;
        if (Read(&c, 1) != 1) break;
        buffer[stored++] = c;
        if (c == '\n') break;
    }
    if (stored == 0) return nullptr;
    buffer[stored] = 0;
    return buffer;
}

size_t QelNativeCipherStream::Write(const void* buffer, size_t count)
{
    if (!mInner || !IsValid() || !buffer || mPosition < mBase) return 0;
    const auto* in = static_cast<const unsigned char*>(buffer);
    size_t done = 0;
    while (done < count) {
        const int64_t block = (mPosition - mBase) / kBlockSize;
        const int offset = int((mPosition - mBase) % kBlockSize);
        const size_t n = count - done < size_t(kBlockSize - offset) ? count - done : size_t(kBlockSize - offset);
        unsigned char* plain = Bring(block, true, offset == 0 && n == size_t(kBlockSize));
        if (!plain) break;
        std::memcpy(plain + offset, in + done, n);
        mDirty = true;
        done += n;
        mPosition += int64_t(n);
    }
    return done;
}
