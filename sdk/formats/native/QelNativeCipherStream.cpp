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
    if (inner) {
        mBase = inner->Tell();
        mMode = writing ? kWriting : kReading;
    }
}

QelNativeCipherStream::~QelNativeCipherStream()
{
    if (mDirty) Store();
    QelDelete(mCipher);
}

bool QelNativeCipherStream::Start()
{
    if (!mInner || !mCipher) return false;
    mPosition = mBase;
    mBuffered = -1;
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

bool QelNativeCipherStream::Load(int64_t block, bool zeroBeyondEnd)
{
    if (mDirty && !Store()) return false;
    mBuffered = -1;
    if (block > mLastBlock) {
        if (!zeroBeyondEnd) return false;
        std::memset(mPlain, 0, sizeof mPlain);
        mBuffered = block;
        return true;
    }
    unsigned char stored[kBlockSize];
    if (!MoveInner(mBase + block * kBlockSize)) return false;
    const size_t got = mInner->Read(stored, kBlockSize);
    mInnerPosition = got == size_t(kBlockSize) ? mInnerPosition + kBlockSize : -1;
    if (got != size_t(kBlockSize)) {
        if (!zeroBeyondEnd) return false;
        std::memset(stored + got, 0, kBlockSize - got);
    }
    twofish_decrypt(&mCipher->context, kBlockSize, mPlain, stored);
    mBuffered = block;
    return true;
}

bool QelNativeCipherStream::Store()
{
    if (!mDirty || mBuffered < 0) return true;
    unsigned char stored[kBlockSize];
    twofish_encrypt(&mCipher->context, kBlockSize, stored, mPlain);
    if (!MoveInner(mBase + mBuffered * kBlockSize)) return false;
    const bool ok = mInner->Write(stored, kBlockSize) == size_t(kBlockSize);
    mInnerPosition = ok ? mInnerPosition + kBlockSize : -1;
    if (!ok) return false;
    if (mBuffered > mLastBlock) mLastBlock = mBuffered;
    mDirty = false;
    return true;
}

bool QelNativeCipherStream::Close()
{
    const bool stored = Store();
    mBuffered = -1;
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
        if (!mInner->Seek(offset, 2)) return false;
        mPosition = mInner->Tell();
        return true;
    default: return false;
    }
}

int64_t QelNativeCipherStream::Tell() { return mPosition; }

size_t QelNativeCipherStream::Read(void* buffer, size_t count)
{
    if (!mInner || !mCipher || !buffer) return 0;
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
        if (block != mBuffered && !Load(block, false)) break;
        const size_t n = count - done < size_t(kBlockSize - offset) ? count - done : size_t(kBlockSize - offset);
        std::memcpy(out + done, mPlain + offset, n);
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
    if (!mInner || !mCipher || !buffer || mPosition < mBase) return 0;
    const auto* in = static_cast<const unsigned char*>(buffer);
    size_t done = 0;
    while (done < count) {
        const int64_t block = (mPosition - mBase) / kBlockSize;
        const int offset = int((mPosition - mBase) % kBlockSize);
        const size_t n = count - done < size_t(kBlockSize - offset) ? count - done : size_t(kBlockSize - offset);
        if (block != mBuffered) {
            const bool whole = offset == 0 && n == size_t(kBlockSize);
            if (whole) {
                if (mDirty && !Store()) break;
                mBuffered = block;
            } else if (!Load(block, true)) {
                break;
            }
        }
        std::memcpy(mPlain + offset, in + done, n);
        mDirty = true;
        done += n;
        mPosition += int64_t(n);
    }
    return done;
}
